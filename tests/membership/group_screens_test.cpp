// The group screens against a loopback fake server: the invite-code entry
// and the staff search, the group page's saves and role sections, the member
// self-update form and the invite-code share card.

#include "accounts/qr_login_hooks.h"
#include "api/download_files.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "membership/group_board.h"
#include "membership/group_edit_page.h"
#include "membership/group_search_screen.h"
#include "membership/invite_code_share.h"
#include "membership/membership_hooks.h"
#include "membership/membership_install.h"
#include "membership/user_self_update_form.h"
#include "membership_fixture.h"
#include "state/model_wrappers.h"
#include "state/veko_auth_provider.h"
#include "support/screens.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace membership_test {
namespace {

using tixo::membership::GroupEditPage;
using tixo::membership::SearchVekoScreen;
using tixo::test::FakeAnswer;

// What the hook doubles saw.
QStringList storedCredentials;
QStringList loggedInCodes;
// One call of the group task hook: the group it was sent for and whether it followed a creation or
// an edit.
struct Task {
  QString groupcode;
  GroupEditViewType mode;
};
// The hook doubles capture nothing and write to these file-wide lists, so SetUp has to empty them
// before each test.
QList<Task> groupTasks;

// Decodes a form body into a map. A "+" is turned into a space before the percent decoding,
// because QUrlQuery leaves it as it is; done afterwards, it would also hit a real plus that was
// sent as %2B. So "a+b%2Bc" becomes "a b+c". If a key is repeated, the last value stays.
QMap<QString, QString> formOf(const tixo::test::RecordedRequest& r) {
  QMap<QString, QString> out;
  for (const auto& [k, v] :
       QUrlQuery(QString::fromUtf8(r.readBody()).replace(u'+', u' ')).queryItems(QUrl::FullyDecoded))
    out.insert(k, v);
  return out;
}

// Adds the real screens and recording hook doubles to the membership fixture. A double notes its
// call and completes at once, so a test can check that the step was reached without doing the work
// behind it.
class GroupScreens : public MembershipTest {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so the hooks installed here live within its
    // lifetime.
    MembershipTest::SetUp();
    tixo::shell::installRouteTable();
    tixo::membership::installMembershipScreens();
    storedCredentials.clear();
    loggedInCodes.clear();
    groupTasks.clear();
    tixo::accounts::qr_login_hooks::setStoreCredential(
        [](QString usercode, QString credential) -> QCoro::Task<bool> {
          storedCredentials << usercode + QLatin1Char('=') + credential;
          co_return true;
        });
    tixo::accounts::qr_login_hooks::setLoginProcessing([](UserPtr user) -> QCoro::Task<> {
      loggedInCodes << user->userCode;
      co_return;
    });
    tixo::membership::membership_hooks::setSendGroupTask(
        [](QString groupcode, GroupEditViewType mode, QStringList) -> QCoro::Task<> {
          groupTasks.append({groupcode, mode});
          co_return;
        });
  }
  void TearDown() override {
    tixo::accounts::qr_login_hooks::setStoreCredential({});
    tixo::accounts::qr_login_hooks::setLoginProcessing({});
    tixo::membership::membership_hooks::setSendGroupTask({});
    // The member picker and the upload are set by single tests only. Clearing them here spares
    // those tests the clean-up, even when an ASSERT ends them early.
    tixo::membership::membership_hooks::setPickMembers({});
    tixo::membership::membership_hooks::setUploadGroupImage({});
    // The login interface is shared by all tests, and the credential test leaves it signed in.
    VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
    MembershipTest::TearDown();
  }
  // User code "0" stands for nobody being signed in; the code check then sends an empty usercode.
  // The current user and the account user point to the same record.
  void signOut() {
    holder().userinfo = member(QStringLiteral("0"), QStringLiteral("0"), "", "3");
    holder().accountUser = holder().userinfo;
  }
  // Builds the server's answer to a code check, a list with one entry. Result "0" is used for a
  // member's code and "2" for a link code. Without a credential the key is left out altogether,
  // not sent as an empty string.
  static QByteArray codeAnswer(const char* result, const char* usercode, const char* credential = nullptr) {
    Json e{{"resultcode", result},         {"istempuser", "1"},         {"invitercode", "7"},
           {"usercode", usercode},         {"groupcode", "G1"},         {"groupname", "타익소중학교"},
           {"invitationcode", "13572468"}, {"invitationname", "한지민"}};
    if (credential) e["credential"] = credential;
    return text(Json::array({e}));
  }
};

// --- the invite-code entry ---

TEST_F(GroupScreens, OnlyEightCharactersGoToTheCheck) {
  // An answer is ready, so the zero requests below come from the length check and not from a
  // server that could not reply. Seven and nine characters end the call quietly.
  server.setAnswer("/ckinvitecode", FakeAnswer::json("[]"));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("1234567"));
  EXPECT_FALSE(screen.codeLooksComplete());
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  screen.codeField()->setText(QStringLiteral("123456789"));
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  EXPECT_EQ(server.requestCount(), 0);
  screen.codeField()->setText(QStringLiteral("12345678"));
  EXPECT_TRUE(screen.codeLooksComplete());
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  const auto sent = server.requestsTo("/ckinvitecode");
  ASSERT_EQ(sent.size(), 1);
  // The whole map is compared, so an additional form field would fail the test as well.
  EXPECT_EQ(formOf(sent[0]), (QMap<QString, QString>{{"usercode", "7"}, {"invitecode", "12345678"}}));
  EXPECT_FALSE(screen.isBusy());
  EXPECT_TRUE(choices.isEmpty());  // an empty answer shows nothing
}

TEST_F(GroupScreens, AnUnknownCodeWarnsAndKeepsTheScreen) {
  server.setAnswer("/ckinvitecode", FakeAnswer::json(R"([{"resultcode":"1"}])"));
  // The screen under test is built directly and is not part of the navigator. These named entries
  // stand in for the stack, and closing the screen shows as one entry fewer.
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("SearchVekoScreen")));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("ABCDEFGH"));
  // The answer for the coming prompt has to be in place before the check starts, because the call
  // does not end until the prompt is answered.
  answers = {0};
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, "잠깐만요!");
  EXPECT_EQ(choices[0].text, "등록된 초대코드가 아니에요! 입력한 코드가 정확한지 확인보세요!");
  EXPECT_EQ(nav.entries().size(), 2);
  EXPECT_FALSE(screen.isBusy());
  // The typed code stays in the field, so the user can correct it instead of entering it again.
  EXPECT_EQ(screen.codeField()->text(), "ABCDEFGH");
}

TEST_F(GroupScreens, AMembersCodeWithoutACredentialSignsNobodyIn) {
  signOut();
  server.setAnswer("/ckinvitecode", FakeAnswer::json(codeAnswer("0", "55")));
  // The user record is offered although it must not be asked for. A wrong request would succeed
  // and then show up in the lists checked below.
  server.setAnswer("/getuser",
                   FakeAnswer::json(R"([{"usercode":"55","groupcode":"0","username":"한지민"}])"));
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("SearchVekoScreen")));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("13572468"));
  answers = {0};
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  // The signed-out user's "0" does not reach the server; the field is sent empty.
  EXPECT_EQ(formOf(server.requestsTo("/ckinvitecode")[0]).value("usercode"), "");
  EXPECT_TRUE(server.requestsTo("/getuser").isEmpty());
  EXPECT_TRUE(loggedInCodes.isEmpty());
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  // The welcome is shown even though nobody was signed in, since the server accepted the code
  // itself.
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].text, "한지민 님 반갑습니다.\n이제 타익소중학교의 '벤'이 열립니다.");
  EXPECT_EQ(nav.stackNames(), QStringList{"Veko_Home"});  // the screen closed after the welcome
}

TEST_F(GroupScreens, AMembersCodeWithACredentialSignsInThroughTheLoginCompletion) {
  signOut();
  server.setAnswer("/ckinvitecode", FakeAnswer::json(codeAnswer("0", "55", "one-time-secret")));
  server.setAnswer("/getuser",
                   FakeAnswer::json(R"([{"usercode":"55","groupcode":"0","username":"한지민"}])"));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("13572468"));
  answers = {0};
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  // A credential leads to three effects: it is stored for user 55, that user's record is fetched,
  // and the record is handed to the login completion.
  EXPECT_EQ(storedCredentials, QStringList{"55=one-time-secret"});
  EXPECT_EQ(formOf(server.requestsTo("/getuser")[0]).value("usercode"), "55");
  EXPECT_EQ(loggedInCodes, QStringList{"55"});
  // The login double only records the code, so the signed-in state was set outside it.
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
}

TEST_F(GroupScreens, ASignedInMembersCodeChangesNobody) {
  // The answer is the same as in the test before, credential included. Being signed in is the only
  // difference, and it is enough for the credential to be ignored. The welcome still appears once.
  server.setAnswer("/ckinvitecode", FakeAnswer::json(codeAnswer("0", "55", "one-time-secret")));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("13572468"));
  answers = {0};
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  EXPECT_TRUE(storedCredentials.isEmpty());
  EXPECT_TRUE(loggedInCodes.isEmpty());
  EXPECT_EQ(holder().userinfo->userCode, kMe);
  EXPECT_EQ(choices.size(), 1);
}

TEST_F(GroupScreens, ALinkCodeNamesTheIssuer) {
  server.setAnswer("/ckinvitecode", FakeAnswer::json(codeAnswer("2", "0")));
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("SearchVekoScreen")));
  SearchVekoScreen screen;
  screen.codeField()->setText(QStringLiteral("24681357"));
  answers = {0};
  ASSERT_TRUE(finish(screen.checkInviteCode()));
  ASSERT_EQ(choices.size(), 1);
  // The answer's invitationname is 한지민, yet the message has to name 김하늘, so the name is not taken
  // from that field.
  EXPECT_TRUE(choices[0].text.startsWith(
      "김하늘 님과 연계사용자 등록을 마쳤어요.\n 이제, 타익소중학교로 이동하셔서"));
  EXPECT_EQ(nav.stackNames(), QStringList{"Veko_Home"});
}

// --- the staff search ---

TEST_F(GroupScreens, StaffSearchShowsSortedGroupsTwoARowAndSkipsARepeat) {
  // The staff codes are read from the environment, and settings already loaded do not see the
  // change until the reload. The test user counts as staff from then on.
  qputenv("TIXO_STAFF_CODES", kMe.toUtf8());
  tixo::settings().reload();
  Json answer = Json::array();
  // The names arrive unsorted, and the entry with code "0" added below has to be dropped, which
  // leaves five groups.
  for (const char* name : {"마", "가", "다", "나", "라"})
    answer.push_back(
        Json{{"groupcode", std::string("9") + name}, {"grouptype", "CORP"}, {"groupname", name}});
  answer.push_back(Json{{"groupcode", "0"}, {"grouptype", "CORP"}, {"groupname", "없음"}});
  server.setAnswer("/searchgroup", FakeAnswer::json(text(answer)));
  SearchVekoScreen screen;
  screen.keywordField()->setText(QStringLiteral("학교"));
  ASSERT_TRUE(finish(screen.searchGroups()));
  // The keyword has not changed, so the second search sends no request.
  ASSERT_TRUE(finish(screen.searchGroups()));
  EXPECT_EQ(server.requestsTo("/searchgroup").size(), 1);
  EXPECT_TRUE(screen.showsResults());
  // Five cards, two in a row, make rows of 2, 2 and 1.
  EXPECT_EQ(screen.resultRows(), 3);
  QStringList names;
  for (const auto* card : screen.resultCards()) names << card->options().name;
  EXPECT_EQ(names, (QStringList{"가", "나", "다", "라", "마"}));
  // Folding the list takes the cards away.
  screen.toggleExpanded();
  EXPECT_EQ(screen.resultRows(), 0);
  EXPECT_TRUE(screen.resultCards().isEmpty());
  // Clearing ends the result view and also empties the result list kept in the shared model, which
  // outlives this screen.
  screen.clearSearch();
  EXPECT_FALSE(screen.showsResults());
  EXPECT_TRUE(tixo::models::model_group::groupListSearch().isEmpty());
  qunsetenv("TIXO_STAFF_CODES");
}

TEST_F(GroupScreens, OpeningAResultOpensOnlyTheUsersOwnGroups) {
  SearchVekoScreen screen;
  // The user does not belong to G9, so nothing opens. The busy state has to end on this path too,
  // or the screen would stay blocked.
  ASSERT_TRUE(finish(screen.openGroup(QStringLiteral("G9"))));
  EXPECT_TRUE(nav.entries().isEmpty());
  EXPECT_FALSE(screen.isBusy());
  ASSERT_TRUE(finish(screen.openGroup(kGroup)));
  EXPECT_EQ(nav.current().name, "Veko_GroupHome");
  EXPECT_FALSE(screen.isBusy());
}

TEST_F(GroupScreens, TheBoardOpensTheCreatePageForItsType) {
  SearchVekoScreen screen;
  auto* board = screen.findChild<tixo::membership::GroupPinterestBoard*>();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->tiles().size(), 6);
  // 599 is the last width below the first step of the grid, which gives four columns.
  board->resize(599, 600);
  EXPECT_EQ(board->columns(), 4);
  screen.openCreateView(GroupType::CHURCH);
  EXPECT_EQ(nav.current().name, "GroupEditPage");
  EXPECT_EQ(nav.current().args.value("mode"), "create");
  // The chosen type travels to the create page as its text code in the route's arguments.
  EXPECT_EQ(nav.current().args.value("grouptype"), "CHURCH");
}

// --- the group page ---

TEST_F(GroupScreens, AnEditSendsOnlyChangedKeysAndTheTaskFollows) {
  server.setAnswer("/api/group/update/G1", FakeAnswer::json(R"({"success":true})"));
  // The page loads the holders of its roles on its own, so this request needs an answer although
  // the test does not check it.
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[]})"));
  GroupEditPage page(GroupEditViewType::edit, holder().userGroups.first());
  EXPECT_EQ(page.titleText(), "그룹 정보 변경");
  // The save button follows the tracked changes: hidden on opening, shown after an edit, and
  // hidden again once the save has succeeded.
  EXPECT_FALSE(page.showsSaveButton());
  page.setName(QStringLiteral("타익소중학교 본교"));
  EXPECT_TRUE(page.showsSaveButton());
  ASSERT_TRUE(finish(page.submit()));
  QList<Json> sent = bodiesTo("/api/group/update/G1");
  ASSERT_EQ(sent.size(), 1);
  QStringList keys;
  for (const auto& [k, v] : sent[0].items()) keys << QString::fromStdString(k);
  // Only the name was edited. The first save of an opened group still carries "properties",
  // because the opening snapshot lacks the permission part.
  EXPECT_EQ(keys, (QStringList{"group_name", "properties"}));
  EXPECT_EQ(sent[0]["group_name"], "타익소중학교 본교");
  // The record in the shared holder takes the new name after the server has accepted it, so other
  // screens see it without a reload.
  EXPECT_EQ(holder().userGroups.first()->groupName, "타익소중학교 본교");
  ASSERT_EQ(groupTasks.size(), 1);
  EXPECT_EQ(groupTasks[0].mode, GroupEditViewType::edit);
  EXPECT_FALSE(page.showsSaveButton());
  EXPECT_EQ(tixo::membership::snackTexts().last(), "저장되었습니다");

  // The saved state is the new basis for comparison. The name is now equal to it, and the second
  // save sends the properties alone.
  page.setVideoCall(true);
  ASSERT_TRUE(finish(page.submit()));
  sent = bodiesTo("/api/group/update/G1");
  ASSERT_EQ(sent.size(), 2);
  keys.clear();
  for (const auto& [k, v] : sent[1].items()) keys << QString::fromStdString(k);
  EXPECT_EQ(keys, QStringList{"properties"});
  EXPECT_EQ(sent[1]["properties"]["communication_method"]["video_call"], true);
}

TEST_F(GroupScreens, ACreationSendsTheWholeBodyAndTurnsIntoTheEditPage) {
  // The server gives the new code as the number 31; the page keeps it as the text "31" and uses it
  // in the address of later updates.
  server.setAnswer("/api/group/create", FakeAnswer::json(R"({"success":true,"groupcode":31})"));
  server.setAnswer("/api/group/update/31", FakeAnswer::json(R"({"success":true})"));
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[]})"));
  GroupEditPage page(GroupEditViewType::create, GroupEditPage::blankGroup(GroupType::CORP));
  EXPECT_EQ(page.titleText(), "그룹 만들기");
  EXPECT_FALSE(page.showsRoleSections());
  page.setName(QStringLiteral("타익소 주식회사"));
  answers = {0};
  // The name is set but the description is missing, so a prompt appears and no request goes out.
  ASSERT_TRUE(finish(page.submit()));
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, "그룹 정보 미입력");
  EXPECT_TRUE(server.requestsTo("/api/group/create").isEmpty());

  page.setDescription(QStringLiteral("데모 회사입니다"));
  ASSERT_TRUE(finish(page.submit()));
  const QList<Json> created = bodiesTo("/api/group/create");
  ASSERT_EQ(created.size(), 1);
  QStringList keys;
  for (const auto& [k, v] : created[0].items()) keys << QString::fromStdString(k);
  EXPECT_EQ(keys, (QStringList{"adminusername", "adminusercode", "group_type", "group_name", "group_desc",
                               "group_image", "homepage", "properties"}));
  EXPECT_EQ(created[0]["adminusercode"], "7");
  EXPECT_EQ(created[0]["properties"]["communication_method"]["voice_call"], false);
  // The page is not replaced after the creation. The same object switches to editing, shows the
  // role sections, which need an existing group, and locks the type.
  EXPECT_EQ(page.mode(), GroupEditViewType::edit);
  EXPECT_EQ(page.group()->groupCode, "31");
  EXPECT_EQ(page.titleText(), "그룹 정보 변경");
  EXPECT_TRUE(page.showsRoleSections());
  ASSERT_EQ(groupTasks.size(), 1);
  EXPECT_EQ(groupTasks[0].mode, GroupEditViewType::create);
  EXPECT_EQ(groupTasks[0].groupcode, "31");
  EXPECT_FALSE(page.typeListEnabled());

  // The creation sent the full properties, permission included, so they are already part of the
  // saved state. The first edit after it sends just the homepage, unlike the first edit of a group
  // opened from the list.
  page.setHomepage(QStringLiteral("https://corp.example"));
  ASSERT_TRUE(finish(page.submit()));
  const QList<Json> updated = bodiesTo("/api/group/update/31");
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(text(updated[0]), R"({"homepage":"https://corp.example"})");
}

TEST_F(GroupScreens, AnUnknownTypeCodeIsLoggedAndNeverSent) {
  server.setAnswer("/api/group/create", FakeAnswer::json(R"({"success":true,"groupcode":32})"));
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[]})"));
  // Both parts have to be in the same line, so a log entry of another screen that holds the code
  // does not count.
  const auto logged = [](const char* code) {
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(QStringLiteral("GroupEditPage")) &&
          line.contains(QStringLiteral("Invalid group type code: ") + QString::fromLatin1(code)))
        return true;
    return false;
  };
  DEBUGFLAG = true;  // the report keeps the log lines
  debugReportsNotifier().clear();
  // A create route naming a type nobody knows opens a community page and says so.
  std::unique_ptr<QWidget> made(GroupEditPage::fromArgs(tixo::routes::GroupEditArgs{
      .mode = QStringLiteral("create"), .grouptype = QStringLiteral("SCH_KINDER")}));
  // The route function returns a plain QWidget, which the unique_ptr owns; the cast only gives
  // access to the page's own methods.
  auto* page = qobject_cast<GroupEditPage*>(made.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->values().typeCode, QStringLiteral("COMMUNITY"));
  EXPECT_TRUE(logged("SCH_KINDER"));
  // A known choice is taken; an unknown one leaves the type as it was, in a log line.
  page->chooseType(QStringLiteral("CORP"));
  // CORP is chosen first so that the kept type can be told apart from the COMMUNITY fallback.
  // After the unknown choice it must still be CORP.
  page->chooseType(QStringLiteral("BOWLING_CLUB"));
  EXPECT_EQ(page->values().typeCode, QStringLiteral("CORP"));
  EXPECT_TRUE(logged("BOWLING_CLUB"));
  page->setName(QStringLiteral("볼링 동호회"));
  page->setDescription(QStringLiteral("주말마다 모여요"));
  ASSERT_TRUE(finish(page->submit()));
  const QList<Json> created = bodiesTo("/api/group/create");
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(created[0]["group_type"], "CORP");
  EXPECT_EQ(page->group()->groupCode, "32");
  // The accepted type is also the one on the group that the page holds after the creation.
  EXPECT_EQ(page->group()->type, GroupType::CORP);
}

TEST_F(GroupScreens, AFailedSaveKeepsTheChangesAndAFailedUploadKeepsThePicture) {
  server.setAnswer("/api/group/update/G1", FakeAnswer::text("no", 500));
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[]})"));
  GroupEditPage page(GroupEditViewType::edit, holder().userGroups.first());
  page.setName(QStringLiteral("바뀐 이름"));
  ASSERT_TRUE(finish(page.submit()));
  // The server's 500 ends in a message and not in an exception. The button stays for another try,
  // the held record keeps its old name, and no task is sent.
  EXPECT_EQ(tixo::membership::snackTexts().last(), "오류 발생");
  EXPECT_TRUE(page.showsSaveButton());
  EXPECT_EQ(holder().userGroups.first()->groupName, "타익소중학교");
  EXPECT_TRUE(groupTasks.isEmpty());

  QTemporaryDir dir;
  const QString picked = dir.filePath("picked.png");
  // A tall picture of 1000x4000 has to be cropped, so picking it goes through the preparation that
  // writes a JPEG to the temporary directory. That is the file removed at the end of the test.
  QImage(1000, 4000, QImage::Format_RGB32).save(picked);
  picker.queue(QStringList{picked});
  ASSERT_TRUE(finish(page.pickImage()));
  EXPECT_TRUE(page.changedFields().contains("group_image"));
  // An empty address from the upload means that it failed. The save then stops before its own
  // request, because the body would have no address for the new picture.
  tixo::membership::membership_hooks::setUploadGroupImage(
      [](QString) -> QCoro::Task<QString> { co_return QString(); });
  const int before = server.requestCount();
  ASSERT_TRUE(finish(page.submit()));
  EXPECT_EQ(server.requestCount(), before);  // nothing sent without the upload
  EXPECT_EQ(tixo::membership::snackTexts().last(), "오류 발생");
  EXPECT_FALSE(page.isSaving());
  // The picture is still marked as changed, so the next save can try the upload again.
  EXPECT_TRUE(page.changedFields().contains("group_image"));
  QFile::remove(QDir::temp().filePath("picked_resized.jpg"));
}

TEST_F(GroupScreens, ThreePickedAdminsAreGrantedInOrderAndARefusalIsSkipped) {
  // The three have to be in the user pool, because the picker double further down fetches them
  // from there by code.
  holder().userPool.append(member(kGroup, "21", "이서준", "1"));
  holder().userPool.append(member(kGroup, "22", "최지우", "1"));
  holder().userPool.append(member(kGroup, "23", "정민서", "1"));
  server.setAnswer(
      "/api/role/list",
      FakeAnswer::json(
          R"({"success":true,"data":[{"ROLE":"admin","USER_CODE":"7"},{"ROLE":"meal_admin","USER_CODE":"21"}]})"));
  // Only user 22 is refused. Standing between two accepted users, this shows whether a refusal
  // stops the rest.
  server.setResponder("/api/role/assign", [](const tixo::test::RecordedRequest& r) {
    const Json body = Json::parse(r.readBody().toStdString());
    return FakeAnswer::json(body["user_code"] == "22" ? R"({"success":false})" : R"({"success":true})");
  });
  tixo::membership::membership_hooks::setPickMembers(
      [](QWidget*, GroupMainPtr, QStringList excluded, QStringList types) -> QCoro::Task<QList<UserPtr>> {
        // The users left out are the current holders of the role being granted. User 21 is a meal
        // admin already and can still be picked as an admin.
        EXPECT_EQ(excluded, QStringList{"7"});
        EXPECT_EQ(types, (QStringList{"2", "3"}));
        auto& h = VEKO_INTERFACE_INSTANCE();
        co_return QList<UserPtr>{h.PickUserFromPool("G1", "21"), h.PickUserFromPool("G1", "22"),
                                 h.PickUserFromPool("G1", "23")};
      });
  GroupEditPage page(GroupEditViewType::edit, holder().userGroups.first());
  // The role list arrives after the page is built, so the test has to wait before it reads the
  // holders.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.admins().size() == 1; }));
  EXPECT_EQ(page.mealAdmins().size(), 1);
  EXPECT_EQ(page.values().mealAdminCodes, QStringList{"21"});
  EXPECT_TRUE(page.showsMealAdminSection());
  ASSERT_TRUE(finish(page.addRoleHolders(QStringLiteral("admin"))));
  const QList<Json> assigned = bodiesTo("/api/role/assign");
  // One request goes out for each picked user, in the order of picking, and the refusal of 22 does
  // not keep 23 from being asked for.
  ASSERT_EQ(assigned.size(), 3);
  QStringList order;
  for (const Json& a : assigned) order << QString::fromStdString(a["user_code"].get<std::string>());
  EXPECT_EQ(order, (QStringList{"21", "22", "23"}));
  EXPECT_EQ(text(assigned[0]),
            R"({"target_type":"group","target_code":"G1","user_code":"21","role":"admin","grant_by":"7"})");
  QStringList admins;
  for (const UserPtr& u : page.admins()) admins << u->userCode;
  // User 7 was there before, and 21 and 23 are added after him. The refused 22 must not appear,
  // even though he was picked.
  EXPECT_EQ(admins, (QStringList{"7", "21", "23"}));
  // One task for each granted role, so two for the three requests.
  EXPECT_EQ(groupTasks.size(), 2);

  server.setAnswer("/api/role/revoke", FakeAnswer::json(R"({"success":true})"));
  ASSERT_TRUE(finish(page.removeRoleHolder(QStringLiteral("meal_admin"), page.mealAdmins().first())));
  EXPECT_TRUE(page.mealAdmins().isEmpty());
  // The codes are kept in the page's values as well, and the request body's permission part is
  // made from those. Both have to be emptied, or a later save would send the removed user again.
  EXPECT_TRUE(page.values().mealAdminCodes.isEmpty());
  // A middle school keeps its meal-admin section even without holders.
  EXPECT_TRUE(page.showsMealAdminSection());
}

TEST_F(GroupScreens, TheClosePromptSavesOnYesAndLeavesOnNo) {
  server.setAnswer("/api/group/update/G1", FakeAnswer::json(R"({"success":true})"));
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[]})"));
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("GroupEditPage")));
  GroupEditPage page(GroupEditViewType::edit, holder().userGroups.first());
  ASSERT_TRUE(finish(page.closePrompt()));  // nothing changed: it closes
  EXPECT_EQ(nav.entries().size(), 1);
  // The first prompt closed the screen and took its entry off the stack, so a new entry is pushed
  // for the next round.
  nav.push(tixo::test::screenNamed(QStringLiteral("GroupEditPage")));
  page.setName(QStringLiteral("새 이름"));
  // -1 is a prompt that was dismissed without a choice. The page stays open, and the single update
  // counted at the end shows that nothing was saved here.
  answers = {-1};
  ASSERT_TRUE(finish(page.closePrompt()));
  EXPECT_EQ(nav.entries().size(), 2);
  // Answer 1 saves first and closes afterwards, with one update and one entry less.
  answers = {1};
  ASSERT_TRUE(finish(page.closePrompt()));
  EXPECT_EQ(bodiesTo("/api/group/update/G1").size(), 1);
  EXPECT_EQ(nav.entries().size(), 1);
}

// --- the member self-update form ---

class SelfUpdate : public GroupScreens {
 protected:
  void SetUp() override {
    GroupScreens::SetUp();
    // The record is a user of type "2" at a middle school, the combination that shows grade, class
    // and number. Its name is the value that the changes are compared with.
    record = member(kGroup, kMe, "김하늘", "2");
    record->userGrade = QStringLiteral("2");
    record->userClass = QStringLiteral("3");
    record->userNumber = QStringLiteral("1");
    // Editing is allowed by a flag on the group. It is turned on here, and the last test turns it
    // off for its second form.
    holder().userGroups.first()->isCanEditUserInfo = true;
  }
  UserPtr record;
};

TEST_F(SelfUpdate, ARefusedUpdateSaysSoAndKeepsTheRecord) {
  server.setAnswer("/updateuserinformation", FakeAnswer::json(R"({"error":"not_allowed"})", 403));
  QList<Json> saved;
  tixo::membership::UserSelfUpdateForm form(holder().userGroups.first(), record, [&](Json c) { saved << c; });
  EXPECT_EQ(form.shownFields(), (QStringList{"이름 *", "상태 정보 / 메모", "학년", "반", "번호"}));
  form.nameField()->setText(QStringLiteral("  김하늘2 "));
  // The save is started without waiting for it, because isSaving() has to be read while the
  // request is still open.
  tixo::detach(form.save(), QStringLiteral("test.save"));
  EXPECT_TRUE(form.isSaving());  // held until the answer
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !form.isSaving(); }));
  ASSERT_FALSE(tixo::membership::snackTexts().isEmpty());
  EXPECT_TRUE(tixo::membership::snackTexts().last().startsWith("업데이트 실패"));
  // The record is changed only after the server accepts, so a refusal with 403 leaves it alone,
  // and the caller's function is not called.
  EXPECT_EQ(record->userName, "김하늘");
  EXPECT_TRUE(saved.isEmpty());
  const auto sent = server.requestsTo("/updateuserinformation");
  ASSERT_EQ(sent.size(), 1);
  // Of all the shown fields only the trimmed name is sent, next to the two codes that identify the
  // record.
  EXPECT_EQ(formOf(sent[0]).value("userinfo"), R"({"groupcode":"G1","usercode":"7","username":"김하늘2"})");
}

TEST_F(SelfUpdate, ASavedChangeReachesTheRecordAndTheCaller) {
  server.setAnswer("/updateuserinformation", FakeAnswer::json(R"({"result":"ok"})"));
  QList<Json> saved;
  tixo::membership::UserSelfUpdateForm form(holder().userGroups.first(), record, [&](Json c) { saved << c; });
  form.memoField()->setText(QStringLiteral("  오늘도 화이팅 "));
  ASSERT_TRUE(finish(form.save()));
  EXPECT_EQ(record->userDesc, "오늘도 화이팅");
  ASSERT_EQ(saved.size(), 1);
  // The caller receives the same trimmed changes that were applied to the record.
  EXPECT_EQ(text(saved[0]), R"({"groupcode":"G1","usercode":"7","userdesc":"오늘도 화이팅"})");
  // The record now holds the saved memo, so the second save finds no difference. It says so in a
  // message and sends nothing, and the request count stays at one.
  ASSERT_TRUE(finish(form.save()));
  EXPECT_EQ(tixo::membership::snackTexts().last(), "변경된 내용이 없습니다.");
  EXPECT_EQ(server.requestsTo("/updateuserinformation").size(), 1);
}

TEST_F(SelfUpdate, RequiredFieldsAndALockedGroup) {
  tixo::membership::UserSelfUpdateForm form(holder().userGroups.first(), record, {});
  // A class of spaces counts as empty. The field shows the error and the save ends before any
  // request.
  form.classField()->setText(QStringLiteral("  "));
  ASSERT_TRUE(finish(form.save()));
  EXPECT_EQ(form.classField()->errorText(), "필수 입력항목입니다.");
  EXPECT_EQ(server.requestCount(), 0);

  holder().userGroups.first()->isCanEditUserInfo = false;
  // A second form is built after the flag has changed, so that it opens locked, with its notice
  // and a read-only name.
  tixo::membership::UserSelfUpdateForm locked(holder().userGroups.first(), record, {});
  EXPECT_TRUE(locked.showsNotice());
  EXPECT_TRUE(locked.nameField()->lineEdit()->isReadOnly());
  // Read-only stops typing but not a text set by the program. The field really holds another name
  // here, so the save itself has to leave it out.
  locked.nameField()->setText(QStringLiteral("다른 이름"));
  ASSERT_TRUE(finish(locked.save()));
  EXPECT_EQ(tixo::membership::snackTexts().last(), "변경된 내용이 없습니다.");
  EXPECT_EQ(server.requestCount(), 0);
}

// --- the invite-code card ---

TEST_F(GroupScreens, TheSharedCardIsFourTimesTheSavedOne) {
  QTemporaryDir dir;
  const QString target = dir.filePath("saved.png");
  tixo::api::dio_helper::DownloadPlatform platform;
  QString suggested;
  // The double stands in for the save dialog: it notes the suggested name and returns the target
  // path. It refers to local variables, so the platform has to be reset before the test ends.
  platform.saveFileDialog = [&target, &suggested](QString,
                                                  QString name) -> QCoro::Task<std::optional<QString>> {
    suggested = name;
    co_return std::optional<QString>(target);
  };
  tixo::api::dio_helper::setDownloadPlatform(platform);
  auto code = std::make_shared<InviteCode>();
  code->invitationcode = QStringLiteral("24681357");
  code->invitationname = QStringLiteral("이서준");
  UserPtr user = member(kGroup, kMe, "김하늘", "2");
  tixo::membership::InviteCode_Share share(holder().userGroups.first(), code, user);
  // The card is shown at a fixed size so that both pictures are drawn from the same layout.
  share.resize(390, 820);
  share.show();
  ASSERT_TRUE(finish(share.saveInviteCode()));
  ASSERT_TRUE(finish(share.shareInviteCode()));
  // The middle part is the code's invitation name, 이서준, and not the user 김하늘 who shares it.
  EXPECT_EQ(suggested, "초대코드_이서준_24681357.png");
  const QImage saved(target);
  ASSERT_EQ(shares.requests().size(), 1);
  const QImage shared(shares.requests()[0].files[0]);
  ASSERT_FALSE(saved.isNull());
  // The factor applies to each side, so a card saved 300 pixels wide is shared 1200 pixels wide.
  EXPECT_EQ(shared.width(), saved.width() * 4);
  EXPECT_EQ(shared.height(), saved.height() * 4);
  EXPECT_EQ(shares.requests()[0].subject, "[벤 초대장]");
  EXPECT_TRUE(
      shares.requests()[0].text.contains("김하늘 님이 타익소중학교에 초대하였습니다.\n 초대코드:24681357"));
  // The shared picture is written outside the test's own directory, so it is deleted here once it
  // has been read.
  QFile::remove(shares.requests()[0].files[0]);
  tixo::api::dio_helper::setDownloadPlatform({});
}

// --- opened by name from the settings ---

TEST_F(GroupScreens, TheSettingsOpenTheirScreensByNameWithTheirRecords) {
  const GroupMainPtr held = holder().userGroups.first();
  const UserPtr me = holder().userinfo;
  const UserPtr colleague = member(kGroup, QStringLiteral("9"), "박지훈", "2");

  // Screens opened by name take their arguments as variants. The group goes in as a shared
  // pointer, so the page works on that very object and not on a copy.
  std::unique_ptr<QWidget> edit(tixo::test::makeScreenNamed(
      QStringLiteral("GroupEditPage"), {{QStringLiteral("mode"), QStringLiteral("edit")},
                                        {QStringLiteral("group"), QVariant::fromValue(held)}}));
  auto* page = qobject_cast<tixo::membership::GroupEditPage*>(edit.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->group(), held);  // the held record itself, so its edits show everywhere

  // Here the invite code is passed as JSON text while group and user are passed as records, so the
  // screen has to parse it before it can draw the card.
  std::unique_ptr<QWidget> share(tixo::test::makeScreenNamed(
      QStringLiteral("InviteCode_Share"),
      {{QStringLiteral("group"), QVariant::fromValue(held)},
       {QStringLiteral("inviteCode"),
        QStringLiteral(R"({"invitationcode":"24681357","invitationname":"이서준"})")},
       {QStringLiteral("user"), QVariant::fromValue(colleague)}}));
  auto* card = qobject_cast<tixo::membership::InviteCode_Share*>(share.get());
  ASSERT_NE(card, nullptr);
  // The name is that of the user passed in, neither the signed-in user nor the code's invitation
  // name. His type "2" gives the guardian wording.
  EXPECT_EQ(card->cardLine(), "타익소중학교에서 박지훈 님이 보호자로 초대했습니다.");
  QStringList shown;
  for (const QLabel* label : card->cardArea()->findChildren<QLabel*>()) shown << label->text();
  // Spaces are removed first, so a code drawn with gaps between its digits is still found. The bar
  // between the labels keeps the end of one text from joining the start of the next into a false
  // match.
  EXPECT_TRUE(shown.join('|').remove(' ').contains(QStringLiteral("24681357")))
      << shown.join('|').toStdString();

  std::unique_ptr<QWidget> self(tixo::test::makeScreenNamed(
      QStringLiteral("UserSelfUpdateForm"), {{QStringLiteral("group"), QVariant::fromValue(held)},
                                             {QStringLiteral("user"), QVariant::fromValue(me)}}));
  // The name opens a page around the form, so the fields are reached through form().
  auto* form = qobject_cast<tixo::membership::UserSelfUpdatePage*>(self.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->form()->nameField()->text(), me->userName);
}

}  // namespace
}  // namespace membership_test
