// The settings screens: the entries by caller and rights, logout (every
// local table empty, only the version and "use_now_no_account" left in the
// preferences, the leaving signal on the socket, the start screen), a
// refused account deletion (nothing lost), and the invite row (one code per
// press, however fast the presses come).

#include "api/service_credential.h"
#include "domain/staff_checks.h"
#include "foundation/preferences_store.h"
#include "platform/secure_store.h"
#include "profile/account_actions.h"
#include "profile/profile_fixture.h"
#include "profile/settings_rules.h"
#include "profile/settings_screens.h"
#include "state/veko_auth_provider.h"
#include "store/store_schema.h"
#include "support/work_in_flight.h"
#include "widgets/dialog_layer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

using namespace profile_test;
using tixo::profile::settings_rules::Setting;

// Checks the settings rules as plain functions first, then the account actions and pages against a
// fake server, a test database and an in-memory secure store. The account tests start from one
// signed-in user whose traces lie in tables, preferences and secure store; an action runs, and the
// tests compare what is left with what went over the wire. Login state, credential and locale are
// shared by the whole process, so fixtures and tests put back what they change. In this table each
// row is one caller with its two flags; the "shopping" rows show that a caller without entries of
// its own still gets dev_debug when rnd is set.
TEST(SettingsEntries, ByCallerAndRights) {
  struct Case {
    const char* caller;
    bool rnd;
    bool admin;
    QList<Setting> entries;
  };
  using S = Setting;
  const Case cases[] = {
      {"group_list", false, true, {S::account, S::terms, S::terms2, S::opensource}},
      {"group_list", true, false, {S::account, S::terms, S::terms2, S::opensource, S::dev_debug}},
      {"chat_list", false, true, {S::account, S::group, S::userinfo}},
      {"chat_list", false, false, {S::account, S::userinfo}},
      {"box_message", true, false, {S::account, S::group, S::userinfo, S::dev_debug}},
      {"school_life", false, false, {S::account, S::userinfo}},
      {"announcement_collection_view", false, true, {S::account, S::group, S::userinfo}},
      {"shopping", false, true, {}},
      {"shopping", true, false, {S::dev_debug}},
  };
  // The checks don't stop at the first mismatch, so the streamed caller and flags are what tells
  // the failing row.
  for (const Case& c : cases)
    EXPECT_EQ(tixo::profile::settings_rules::settingEntries(QString::fromLatin1(c.caller), c.rnd, c.admin),
              c.entries)
        << c.caller << " rnd " << c.rnd << " admin " << c.admin;
}

TEST(SettingsTexts, PresenceAndVersion) {
  User me;
  me.userCode = QStringLiteral("7");
  me.userName = QStringLiteral("김하늘");
  // The page's name travels in the groupcode field, while the room and message codes stay empty
  // because no conversation is open. The build number goes out as a number here, but versionText
  // takes it as text.
  const Json m = tixo::profile::settings_rules::settingPresence(402, QStringLiteral("kestil "), me);
  EXPECT_EQ(m, (Json{{"connectionCode", "msc"},
                     {"buildnumber", 402},
                     {"appinfo", "kestil "},
                     {"usercode", "7"},
                     {"username", "김하늘"},
                     {"groupcode", "setting_screen"},
                     {"roomcode", ""},
                     {"msgcode", ""},
                     {"receivers", Json::array()},
                     {"description", "SearchVekoScreen"},
                     {"state", "online"}}));
  // The space between name and version comes from the first argument, which ends in one; the
  // function itself adds ".+" before the build number.
  EXPECT_EQ(tixo::profile::settings_rules::versionText(QStringLiteral("kestil "), QStringLiteral("2.1.0"),
                                                       QStringLiteral("402")),
            QStringLiteral("kestil 2.1.0.+402"));
  EXPECT_EQ(tixo::profile::settings_rules::providerLabel(QStringLiteral("naver")),
            QStringLiteral("계정 공급자(NAVER)"));
}

TEST(SettingsUserInfo, RemainingTimeAndNamesAndLines) {
  // A fixed present keeps the minutes exact; with the real clock the cases near the hour would
  // depend on how fast the test runs.
  const tixo::DateTime now = *tixo::DateTime::tryParse(QStringView(u"2024-05-01 10:00:00"));
  const auto ago = [&](int seconds) { return now.subtract(std::chrono::seconds(seconds)); };
  // A code lives 60 minutes from its creation: 15 minutes gone leaves 45.
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(15 * 60), now),
            QStringLiteral("AB12CD34 (45분 남음)"));
  // 59 minutes 30 seconds gone leaves 30 seconds, which is rounded up to 1 minute, so a code that
  // still works does not read 0.
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(59 * 60 + 30), now),
            QStringLiteral("AB12CD34 (1분 남음)"));
  // At exactly 60 minutes the code has already expired; the limit itself does not count as time
  // left.
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(60 * 60), now),
            QStringLiteral("사용기간 만료"));
  // The language decides, not the machine's zone.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(60 * 60), now),
            QStringLiteral("Expired"));
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(20 * 60), now),
            QStringLiteral("AB12CD34 (40 minutes left)"));
  // The same 30 seconds as in the Korean case, here to show that English takes the singular for 1.
  EXPECT_EQ(tixo::profile::settings_rules::remainingText(QStringLiteral("AB12CD34"), ago(59 * 60 + 30), now),
            QStringLiteral("AB12CD34 (1 minute left)"));
  EXPECT_EQ(tixo::profile::settings_rules::providerLabel(QStringLiteral("naver")),
            QStringLiteral("Account provider (NAVER)"));
  // The locale belongs to the process, and later tests compare Korean texts, so it has to go back
  // before this test ends. The checks in between are all EXPECT, which do not return early and
  // skip this line.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});

  User student;
  student.userName = QStringLiteral("하늘");
  student.userType = QStringLiteral("2");
  // The index counts from 0 and the name from 1. The user type picks the word: type "2" invites a
  // guardian, type "1" a family member.
  EXPECT_EQ(tixo::profile::settings_rules::inviteName(student, 0), QStringLiteral("하늘 의 보호자1"));
  User teacher;
  teacher.userName = QStringLiteral("선생님");
  teacher.userType = QStringLiteral("1");
  EXPECT_EQ(tixo::profile::settings_rules::inviteName(teacher, 1), QStringLiteral("선생님 의 가족2"));

  GroupMain corp(QStringLiteral("5"), QStringLiteral("회사"), QString(), QString(), false, false);
  corp.type = GroupType::CORP;
  User worker;
  worker.userName = QStringLiteral("민서");
  worker.userType = QStringLiteral("2");
  worker.userDept = QStringLiteral("기획팀");
  // The four letters as text, not a missing value: they have to be treated as an empty piece.
  worker.userDesc = QStringLiteral("null");
  tixo::profile::settings_rules::InfoLines lines =
      tixo::profile::settings_rules::informationLines(corp, worker);
  // The separator stays although the piece after it is empty, so the line ends in " / ".
  EXPECT_EQ(lines.first, QStringLiteral("민서  기획팀 / "));
  EXPECT_TRUE(lines.further.isEmpty()) << "a piece reading null shows nothing";
  GroupMain school(QStringLiteral("6"), QStringLiteral("학교"), QString(), QString(), false, false);
  school.type = GroupType::SCH_MIDDLE;
  // The copy keeps the department. In a school group the line ignores it and shows grade, class
  // and number instead: "2", "3" and "14" become 2-3-14.
  User pupil = worker;
  pupil.userGrade = QStringLiteral("2");
  pupil.userClass = QStringLiteral("3");
  pupil.userNumber = QStringLiteral("14");
  pupil.userDesc = QStringLiteral("안녕");
  lines = tixo::profile::settings_rules::informationLines(school, pupil);
  EXPECT_EQ(lines.first, QStringLiteral("민서  2-3-14"));
  EXPECT_EQ(lines.further, QStringList{"안녕"});
  User guardian = pupil;
  // Type "3" differs from the pupil in nothing else, yet grade, class and number must not show for
  // a guardian.
  guardian.userType = QStringLiteral("3");
  EXPECT_TRUE(tixo::profile::settings_rules::informationLines(school, guardian).first.isEmpty());
  EXPECT_TRUE(tixo::profile::settings_rules::showsAddRow(1, 1));
  EXPECT_FALSE(tixo::profile::settings_rules::showsAddRow(2, 1));
}

// Signs in user 7 with data in every place a logout has to clear: three tables, two preferences,
// the held credential and its stored copy. Tests can so tell an account that left completely from
// one that was kept completely.
class Account : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // The preferences load in the background, and the lines below write through this pointer. A
    // failed ASSERT here ends SetUp, and the test body is then not run.
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    me_->userName = QStringLiteral("김하늘");
    me_->userEmail = QStringLiteral("teacher@demo.tixo");
    me_->accountProvider = QStringLiteral("email");
    // This flag sits in a singleton outside the holder, so it is set here and checked apart from
    // isLoginState.
    VekoAuthProvider::instance().setIsSignedIn(true);
    // Something in every table the account's use fills.
    run(VekoDatabaseHelper::instance().insert(QStringLiteral("veko_user"), QStringLiteral("usercode"),
                                              Json{{"usercode", "7"}, {"data", "{}"}}));
    writeRows("veko_messagepool", "msgcode",
              {Json{{"msgcode", 11}, {"roomcode", "101"}, {"type", "0"}, {"data", "{}"}}});
    writeRows("veko_room", "roomcode",
              {Json{{"roomcode", 101}, {"type", "1"}, {"lastread", "0"}, {"data", "{}"}, {"state", "N"}}});
    // An unsent draft: personal data that a logout must remove and a refused deletion must keep.
    holder().prefs->setString(QStringLiteral("recent_input_3_101"), QStringLiteral("쓰던 글"));
    holder().prefs->setBool(QStringLiteral("isLoginState"), true);
    // Her login credential, held and kept as her sign-in left it.
    tixo::platform::setSecureStore(&keychain_);
    // The credential is held twice, in memory for requests and in the secure store under the
    // user's key. The tests check both places, since clearing one does not show that the other is
    // clear.
    tixo::api::setServiceCredential(QStringLiteral("cred-7"));
    EXPECT_EQ(run(keychain_.write(tixo::api::credentialKey(QStringLiteral("7")), QStringLiteral("cred-7"))),
              tixo::platform::SecureStoreStatus::ok);
  }
  void TearDown() override {
    // Both settings are process-wide and would reach the next test. They go before the base
    // TearDown and before keychain_ is destroyed, so nothing is left pointing at it.
    tixo::api::clearServiceCredential();
    tixo::platform::setSecureStore(nullptr);
    ProfileTest::TearDown();
  }
  QString keychainEntry() const {
    // A missing key gives an empty string, which is how the tests see that the entry is gone.
    return keychain_.entries().value(tixo::api::credentialKey(QStringLiteral("7")));
  }
  tixo::platform::MemorySecureStore keychain_;
  // The rows of every table but the navigation and badge tables, whose
  // single seeded row (no room, no count) the store makes with them.
  int rowsInAllTables() {
    int n = 0;
    // The list comes from the schema itself, so a table added there is counted without a change
    // here.
    for (const tixo::store::TableDef& t : tixo::store::allTables()) {
      const VekoDatabaseHelper::Rows rows = tableRows(t.name, t.columns.front().name);
      const std::string name = t.name;
      if (name == "veko_navigation" || name == "veko_badge") {
        // These two may keep their seeded row, so they are checked here and left out of the sum;
        // otherwise a complete logout could not give 0.
        EXPECT_LE(rows.size(), 1u) << name;
        // Each default equals the accepted value, so a column that a table lacks passes and one
        // condition serves both tables. A row with a real roomcode or a count of 2 fails.
        for (const Json& r : rows)
          EXPECT_TRUE(r.value("roomcode", "undefined") == "undefined" && r.value("count", 0) == 0)
              << r.dump();
        continue;
      }
      n += int(rows.size());
    }
    return n;
  }
};

// Runs the logout without a page and then looks at each place the account left a trace: tables,
// preferences, holder, sign-in flag, screens and socket.
TEST_F(Account, LogoutEmptiesEveryTableKeepsOnlyTheVersionAndSaysGoodbye) {
  // Without rows at the start, the 0 below would prove nothing.
  ASSERT_GE(rowsInAllTables(), 3);
  EXPECT_TRUE(run(tixo::profile::account_actions::logout(nullptr)));

  EXPECT_EQ(rowsInAllTables(), 0);
  QStringList keys = holder().prefs->keys();
  // Sorted so that the comparison does not depend on the order in which the store lists its keys.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"use_now_no_account__", "veko_version"}));
  EXPECT_EQ(holder().prefs->getBool(QStringLiteral("use_now_no_account__")), std::optional<bool>(false));
  EXPECT_TRUE(
      holder().prefs->getString(QStringLiteral("veko_version"))->startsWith(QStringLiteral("kestil ")));
  // Code "0" stands for nobody, for the user as for the group. The holder keeps a placeholder user
  // instead of a null pointer, so code that reads userinfo goes on working.
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("0"));
  EXPECT_EQ(holder().fnCurrentGroupInfo()->groupCode, QStringLiteral("0"));
  EXPECT_FALSE(holder().isLoginState());
  EXPECT_FALSE(VekoAuthProvider::instance().isSignedIn());
  EXPECT_EQ(nav_.stackNames(), QStringList{"TixoForDesktop"});

  // The message reaches the test server some time after logout() has returned, so it is waited
  // for.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const Json& m : socketReceived())
      if (m.value("state", "") == "terminate") return true;
    return false;
  }));
  // Other messages may lie in between; the checks hold for every terminate message received.
  for (const Json& m : socketReceived()) {
    if (m.value("state", "") != "terminate") continue;
    EXPECT_EQ(m.value("groupcode", ""), "LOGOUT()");
    // The default "x" makes a missing description fail, since only an empty one that was really
    // sent equals "".
    EXPECT_EQ(m.value("description", "x"), "");
    // The holder already has user "0" at this point, but the message must still name the account
    // that left.
    EXPECT_EQ(m.value("usercode", ""), "7");
  }
}

// The service ends the credential while the account is still on this
// device (the call goes before anything is cleared), and whatever it
// answers, the credential leaves this device with the rest.
TEST_F(Account, LogoutRevokesTheCredentialFirstAndDropsItWhateverTheServiceSays) {
  struct Case {
    const char* what;
    FakeAnswer answer;
  };
  const Case cases[] = {
      {"revoked", FakeAnswer::json(R"({"ok":true})")},
      {"already dead", FakeAnswer::json(R"({"error":"unauthorized","reason":"revoked"})", 401)},
      {"the service unreachable", FakeAnswer::closed()},
      {"a server error", FakeAnswer::json("{}", 500)},
  };
  // One logout for each kind of answer: success, refusal, a broken connection and a server error
  // must all end in the same local state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before has logged her out, so user, login state and both copies of the credential
    // are put back first; otherwise the second round would have nothing to revoke.
    holder().userinfo = me_;
    holder().accountUser = me_;
    holder().setIsLoginState(true);
    tixo::api::setServiceCredential(QStringLiteral("cred-7"));
    ASSERT_EQ(run(keychain_.write(tixo::api::credentialKey(QStringLiteral("7")), QStringLiteral("cred-7"))),
              tixo::platform::SecureStoreStatus::ok);
    // Set from inside the responder, at the moment the request is being answered. It starts as
    // false in each round, so it also fails if the call never comes.
    bool signedInAtTheCall = false;
    server_.setResponder("/api/sauth/revoke", [&](const tixo::test::RecordedRequest&) {
      signedInAtTheCall = holder().isLoginState() && holder().userinfo->userCode == QStringLiteral("7");
      return c.answer;
    });
    // Drops the requests of earlier rounds, so that the count of 1 below is about this logout
    // alone.
    server_.clearRequests();
    EXPECT_TRUE(run(tixo::profile::account_actions::logout(nullptr)));
    const auto revokes = requestsTo("api/sauth/revoke");
    ASSERT_EQ(revokes.size(), 1);
    EXPECT_EQ(revokes.first().header("Authorization"), "Bearer cred-7");
    EXPECT_TRUE(signedInAtTheCall);
    EXPECT_FALSE(tixo::api::hasServiceCredential());
    EXPECT_TRUE(keychainEntry().isEmpty());
    EXPECT_EQ(nav_.stackNames(), QStringList{"TixoForDesktop"});
  }
}

// A blank email and no provider count as no account. The logout button is there all the same, and
// it is the press that finds this out: it explains itself and clears nothing, because someone
// without a registered account could not sign in again to get the data back.
TEST_F(Account, NoLogoutWithoutAnAccount) {
  me_->userEmail = QStringLiteral("  ");
  me_->accountProvider.clear();
  AccountSetup_Page page;
  page.resize(390, 800);
  page.show();
  ASSERT_NE(page.logoutButton(), nullptr);
  QTest::mouseClick(page.logoutButton(), Qt::LeftButton);
  // The dialog opens after the click has returned, so the recorded question is waited for.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return choices_.size() == 1; }));
  EXPECT_TRUE(choices_.first().text.startsWith(QStringLiteral("등록된 계정이 없어.")));
  EXPECT_EQ(choices_.first().buttons, QStringList{QStringLiteral("확인")});
  // Its "확인" closes it, and the page works on: a second press asks again.
  EXPECT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_FALSE(page.isBusy());
  QTest::mouseClick(page.logoutButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return choices_.size() == 2; }));
  EXPECT_TRUE(tixo::test::waitForNoDialog());
  // The login and the seeded rows are still there after two presses.
  EXPECT_TRUE(holder().isLoginState());
  EXPECT_GE(rowsInAllTables(), 3);
}

TEST_F(Account, ARefusedDeletionKeepsTheLoginAndEveryPieceOfData) {
  // The HTTP request itself succeeds; the refusal is the resultcode "1" in the body, where "0"
  // means deleted.
  server_.setAnswer(
      "/deluser",
      FakeAnswer::json(R"([{"resultcode":"1","email":"teacher@demo.tixo","message":"not_registered"}])"));
  // Compared with itself afterwards, so the test does not depend on how many rows the base fixture
  // adds.
  const int before = rowsInAllTables();
  // The failure notice shows once the question has closed, never over its
  // text.
  bool questionOpenAtNotice = false;
  // This takes the place of the presenter set before, so it has to record the text in notices_
  // itself; the check on the notice further down reads that list.
  tixo::profile::profile_dialogs::setNoticePresenter([&](QWidget*, const QString& text) {
    notices_ << text;
    // The question is a widget of its own, so every widget of the application is searched for a
    // dialog layer that is still visible.
    for (QWidget* w : QApplication::allWidgets())
      if (qobject_cast<tixo::widgets::DialogLayer*>(w) && w->isVisible()) questionOpenAtNotice = true;
  });
  AccountSetup_Page page;
  page.resize(390, 800);
  page.show();
  // The answer is the index of a button: 0 is "아니오" and 1 is "네", as the button list below shows.
  choiceAnswer_ = 1;  // "네"
  EXPECT_FALSE(run(page.pressDeletion()));
  EXPECT_FALSE(questionOpenAtNotice);
  ASSERT_EQ(choices_.size(), 1);
  EXPECT_EQ(choices_.first().buttons, (QStringList{"아니오", "네"}));
  EXPECT_EQ(requestsTo("deluser").size(), 1);
  EXPECT_EQ(rowsInAllTables(), before);
  EXPECT_EQ(holder().userinfo, me_);
  EXPECT_TRUE(holder().isLoginState());
  EXPECT_TRUE(VekoAuthProvider::instance().isSignedIn());
  EXPECT_TRUE(holder().prefs->contains(QStringLiteral("recent_input_3_101")));
  // The page was built directly, not through navigation, so an empty stack means that no other
  // screen was opened, the start screen included.
  EXPECT_TRUE(nav_.stackNames().isEmpty());
  ASSERT_EQ(notices_.size(), 1);
  EXPECT_EQ(notices_.first(), QStringLiteral("회원 탈퇴 작업에 실패하였습니다.\n 재시도 하시기 바랍니다."));
  EXPECT_FALSE(page.isBusy());
  // The account goes on: so does its credential.
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("cred-7"));
  EXPECT_EQ(keychainEntry(), QStringLiteral("cred-7"));
  EXPECT_EQ(requestsTo("deluser").first().header("Authorization"), "Bearer cred-7");
}

// Takes the same path as the refused deletion, with resultcode "0": now the local data goes as it
// does after a logout.
TEST_F(Account, AnAcceptedDeletionLeavesTheDeviceLikeALogout) {
  server_.setAnswer(
      "/deluser",
      FakeAnswer::json(R"([{"resultcode":"0","email":"teacher@demo.tixo","message":"deleted"}])"));
  choiceAnswer_ = 1;
  EXPECT_TRUE(run(tixo::profile::account_actions::deleteAccount(nullptr, true)));
  EXPECT_EQ(rowsInAllTables(), 0);
  // The placeholder user that takes her place has "." as its name.
  EXPECT_EQ(holder().userinfo->userName, QStringLiteral("."));
  EXPECT_EQ(nav_.stackNames(), QStringList{"TixoForDesktop"});
  // The service holds a deleted account's credentials for nothing: only
  // this device's copy was left to drop, and it is gone.
  EXPECT_EQ(requestsTo("deluser").first().header("Authorization"), "Bearer cred-7");
  EXPECT_TRUE(requestsTo("api/sauth/revoke").isEmpty());
  EXPECT_FALSE(tixo::api::hasServiceCredential());
  EXPECT_TRUE(keychainEntry().isEmpty());
}

TEST_F(Account, TheAccountRowsSayWhatIsRegistered) {
  // Changed before the page is built, because the page is not shown here and its texts are read
  // right after construction.
  holder().accountUser->accountProvider = QStringLiteral("naver");
  holder().accountUser->hasPassword = false;
  AccountSetup_Page page;
  EXPECT_EQ(page.providerLabel(), QStringLiteral("계정 공급자(NAVER)"));
  EXPECT_EQ(page.emailHint(), QStringLiteral("teacher@demo.tixo"));
  EXPECT_EQ(page.passwordHint(), QStringLiteral("등록된 비밀번호 없음"));
  EXPECT_NE(page.logoutButton(), nullptr);
}

TEST_F(Account, ADoubleClickOnTheInviteRowMakesOneCode) {
  // The 400 ms keep the first request open while the second click arrives. With an immediate
  // answer the page might already have moved on, and the test would not see two presses at once.
  server_.setAnswer(
      "/setinvitecodeforrelationuser",
      FakeAnswer::delayed(FakeAnswer::json(R"([{"resultcode":"0","invitationcode":"AB12CD34",)"
                                           R"("invitationname":"김하늘 의 가족1","usercode":"0"}])"),
                          std::chrono::milliseconds(400)));
  UserInformationSetting page;
  page.resize(390, 800);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return page.addButton() != nullptr && !requestsTo("getinvitationsforuser").isEmpty(); }));
  // The invitations' answer is in, and the page built on it.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  tixo::test::processReadyEvents();
  // Fetched only after the page has taken in the invitations, since a button from before that
  // could have been replaced.
  QPushButton* invite = page.addButton();
  ASSERT_NE(invite, nullptr);
  QTest::mouseClick(invite, Qt::LeftButton);
  QTest::mouseClick(invite, Qt::LeftButton);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return nav_.current().name == QLatin1String("InviteCode_Share"); }));
  // A second click's request would have gone out with the first; once none
  // is in flight, it and its answer would both be in.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  const QList<RecordedRequest> sent = requestsTo("setinvitecodeforrelationuser");
  ASSERT_EQ(sent.size(), 1);
  // Parsing without exceptions: a malformed body gives a discarded value, which then fails
  // is_array() instead of throwing out of the test.
  const Json body = Json::parse(sent.first().readBody().toStdString(), nullptr, false);
  ASSERT_TRUE(body.is_array());
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].value("istempuser", ""), "2");
  EXPECT_EQ(body[0].value("usertype", ""), "3");
  // The first invitation gets number 1, from index 0 as in the inviteName checks.
  EXPECT_EQ(body[0].value("invitationname", ""), "김하늘 의 가족1");
  EXPECT_TRUE(body[0]["use_yn"].is_null());
  // One entry also shows that the share screen was opened once, not once for each click.
  EXPECT_EQ(nav_.stackNames(), QStringList{"InviteCode_Share"});
}

}  // namespace

namespace {

using namespace profile_test;

// Builds on the base fixture and not on Account, so no login data is seeded.
class AccountLoggedOut : public ProfileTest {};

TEST_F(AccountLoggedOut, TheGuideAndTheLoginButtonsShowAndNoAccountActions) {
  // Both users are replaced before the page is built, because the page decides in its constructor
  // which buttons exist. Unlike the blank email above, the default user gets no logout button at
  // all.
  holder().userinfo = tixo::profile::settings_rules::defaultUser(false);
  holder().accountUser = tixo::profile::settings_rules::defaultUser(false);
  AccountSetup_Page page;
  EXPECT_EQ(page.emailHint(), QStringLiteral("등록된 계정이 없습니다."));
  EXPECT_TRUE(page.passwordHint().isEmpty());
  EXPECT_EQ(page.logoutButton(), nullptr);
  EXPECT_EQ(page.deletionButton(), nullptr);
  ASSERT_NE(page.findChild<QWidget*>(QStringLiteral("login_guide")), nullptr);
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  // Saving a picture does not create folders, so the folder is made first.
  QDir().mkpath(dir);
  // Nothing is checked in this loop; it leaves one picture for each width to be looked at.
  for (int width : {390, 700, 1000}) {
    page.resize(width, 820);
    page.show();
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
    page.grab().save(dir + QStringLiteral("account_logged_out_%1.png").arg(width));
  }
}

}  // namespace
