// A walk through the membership screens against the real localservice with
// its demo data: the demo teacher creates an invitation and shares its card;
// a newly signed-up account reads the card's picture on the QR scan screen
// and accepts it with the member form, and both see the new member in the
// school. Then another new account finds the school by search and joins it
// with an invite code, and the teacher renames a group and names a meal
// admin on the group page.

#include "accounts/login_processing.h"
#include "api/http_helper.h"
#include "api/http_permission_helper.h"
#include "chatlist/group_list.h"
#include "chatlist/pickers/picker_screens.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "membership/group_board.h"
#include "membership/group_edit_page.h"
#include "membership/group_search_screen.h"
#include "membership/invitation_accept_page.h"
#include "membership/invitation_card.h"
#include "membership/invitation_input_form.h"
#include "membership/invitation_page.h"
#include "membership/invite_qr_scan_view.h"
#include "membership/membership_dialogs.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/share_sheet_fake.h"
#include "service/accounts_service_support.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/screens.h"
#include "support/sign_in.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using accounts_service_test::StateReader;

constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kTeacherPassword[] = "demo1234";
constexpr char kSchool[] = "타익소 데모중학교";

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = 60s) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  tixo::test::waitUntil([&] { return out->has_value(); }, bound);
  return *out;
}

bool finishVoid(QCoro::Task<> task, std::chrono::milliseconds bound = 60s) {
  auto done = std::make_shared<bool>(false);
  [[maybe_unused]] auto running = [](QCoro::Task<> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
    co_await t;
    *d = true;
  }(std::move(task), done);
  return tixo::test::waitUntil([&] { return *done; }, bound);
}

// Types the text key by key (QTest's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &release);
  }
}

class MembershipWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path(), /*demo=*/true);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    const QByteArray api = "127.0.0.1:" + QByteArray::number(service_->port());
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    // The service answers the invitation links itself in the demo.
    qputenv("TIXO_WEB_BASE_URL", "https://" + api);
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-membership");
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
    tixo::platform::setShareSheet(&shares_);
    // Every dialog is answered through its last button ("확인", "철회",
    // "네"); a file dialog gets the picture's path typed into it.
    answerer_.onSeen = [this](const tixo::test::SeenDialog& d) {
      if (!d.isFileDialog) dialogs_ << d.title + QLatin1Char('|') + d.text;
    };

    tixo::shell::wireApplicationServices();
    tixo::shell::installRouteTable();  // the start-up's named routes
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    frame_ = std::make_unique<QStackedWidget>();
    nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
    tixo::shell::setNavigator(nav_.get());
    frame_->resize(420, 860);
    frame_->show();
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setShareSheet(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Signs in through the one login completion, as every login screen does,
  // and leaves the group list as the only screen.
  void logIn(const QString& email, const QString& password) {
    // The e-mail sign-in's own calls, the account's credential with them.
    const QList<UserPtr> users = tixo::test::signInByEmail(email, password);
    ASSERT_EQ(users.size(), 1) << email.toStdString();
    ASSERT_TRUE(finishVoid(tixo::accounts::loginProcessing(users.first()), 90s));
    VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
    nav_->resetTo(tixo::test::screenNamed(QStringLiteral("VekoGroupListView")));
    ASSERT_EQ(holder().userinfo->userCode, users.first()->userCode);
  }

  // A new e-mail account, signed up with the code the service "mailed".
  void signUp(const QString& email) {
    tixo::api::HttpHelper http;
    finish(http.sendMail(email));
    const std::optional<QString> code = StateReader(data_.path()).mailCode(email, QStringLiteral("signup"));
    ASSERT_TRUE(code.has_value());
    const auto made = finish(http.regUser(email, QStringLiteral("pass1234"), QStringLiteral("0"), *code));
    ASSERT_TRUE(made && made->size() == 1 && made->first().resultcode == QLatin1String("0"));
  }

  QString schoolCode() {
    for (const GroupMainPtr& g : holder().userGroups)
      if (g->groupName == QString::fromUtf8(kSchool)) return g->groupCode;
    return QString();
  }

  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }

  static void save(QWidget* w, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/membership_walk/");
    QDir().mkpath(dir);
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(30ms);
    w->grab().save(dir + name);
  }

  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::FakeShareSheet shares_;
  tixo::test::DialogAnswerer answerer_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
  QStringList dialogs_;
};

TEST_F(MembershipWalk, TheTeacherInvitesANewAccountThroughTheQrCardAndBothSeeTheMember) {
  // The teacher opens the school's invitations and creates one for a student.
  logIn(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword));
  const QString school = schoolCode();
  ASSERT_FALSE(school.isEmpty());
  const QString teacher = holder().userinfo->userCode;
  nav_->push(tixo::test::screenNamed(QStringLiteral("RoomInvitationPage"),
                                     {{QStringLiteral("groupcode"), school},
                                      {QStringLiteral("groupType"), QStringLiteral("SCH_MIDDLE")},
                                      {QStringLiteral("roomcode"), QStringLiteral("-1")}}));
  auto* page = top<tixo::membership::RoomInvitationPage>();
  ASSERT_NE(page, nullptr);
  // The demo invitations arrive first.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->rows().size() == 3; }));
  save(frame_.get(), QStringLiteral("1_invitations.png"));
  auto* create = page->findChild<CustomButton*>(QStringLiteral("invitation_create"));
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  auto* cardPage = top<tixo::membership::InvitationCardPage>();
  ASSERT_NE(cardPage, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return cardPage->card()->invitation() != nullptr; }))
      << (cardPage->card()->errorText() ? cardPage->card()->errorText()->toStdString() : std::string());
  const QString requestId = cardPage->card()->invitation()->requestId;
  save(frame_.get(), QStringLiteral("2_invitation_card.png"));
  auto* share = cardPage->findChild<CustomButton*>(QStringLiteral("invitation_share"));
  ASSERT_TRUE(share && share->isVisible());
  QTest::mouseClick(share, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shares_.requests().size() == 1; }));
  const QString picture = shares_.requests()[0].files[0];
  EXPECT_EQ(QImage(picture).width(), 1280);
  // Back on the management page the new card is the teacher's newest.
  nav_->pop();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->rows().size() == 4; }));
  EXPECT_EQ(page->rows().first()->invitation()->requestId, requestId);

  // A newly signed-up account reads the picture on the QR scan screen.
  signUp(QStringLiteral("newcomer@demo.tixo"));
  logIn(QStringLiteral("newcomer@demo.tixo"), QStringLiteral("pass1234"));
  const QString newcomer = holder().userinfo->userCode;
  EXPECT_TRUE(schoolCode().isEmpty());
  nav_->push(tixo::test::screenNamed(QStringLiteral("/invite_qr_scan")));
  auto* scan = top<tixo::membership::InviteQrScanView>();
  ASSERT_NE(scan, nullptr);
  save(frame_.get(), QStringLiteral("3_scan.png"));
  answerer_.files = {picture};
  QTest::mouseClick(scan->pickTile(), Qt::LeftButton);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return top<tixo::membership::RoomInvitationAcceptPage>() != nullptr; }));
  auto* accept = top<tixo::membership::RoomInvitationAcceptPage>();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return accept->invitation() != nullptr; }));
  EXPECT_EQ(accept->invitation()->requestId, requestId);
  EXPECT_EQ(accept->group()->groupName, QString::fromUtf8(kSchool));
  save(frame_.get(), QStringLiteral("4_accept.png"));
  QTest::mouseClick(accept->acceptButton(), Qt::LeftButton);
  tixo::membership::InvitationInputForm* form = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (form = frame_->findChild<tixo::membership::InvitationInputForm*>()); }));
  typeText(form->nameField()->lineEdit(), QStringLiteral("정하늘"));
  form->gradeField()->setValue(QStringLiteral("2"));
  typeText(form->classField()->lineEdit(), QStringLiteral("3"));
  typeText(form->numberField()->lineEdit(), QStringLiteral("7"));
  save(frame_.get(), QStringLiteral("5_member_form.png"));
  auto* submit = form->findChild<CustomButton*>(QStringLiteral("invitation_form_submit"));
  ASSERT_NE(submit, nullptr);
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return accept->isDone(); }));
  EXPECT_EQ(accept->resultWord(), QStringLiteral("ACCEPT_INVITATION"));
  save(frame_.get(), QStringLiteral("6_accepted.png"));
  // The newcomer is in the school; the page closes by itself.
  EXPECT_EQ(schoolCode(), school);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<tixo::membership::InviteQrScanView>() != nullptr; }));
  ASSERT_TRUE(socket_.waitForReceived("UPDATE_GROUPINFO"));

  // The teacher sees the new member in the school.
  logIn(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return holder().PickUserFromPool(school, newcomer)->userName == QStringLiteral("정하늘"); }));
  EXPECT_EQ(holder().PickUserFromPool(school, newcomer)->userType, "2");
  EXPECT_EQ(holder().userinfo->userCode, teacher);
}

TEST_F(MembershipWalk, ANewUserFindsTheSchoolJoinsByCodeAndTheTeacherEditsTheGroup) {
  // A new account on the staff list (the group search is a staff tool) finds
  // the demo school by name.
  signUp(QStringLiteral("family@demo.tixo"));
  {
    tixo::api::HttpHelper http;
    const auto users = finish(http.loginUser(QStringLiteral("family@demo.tixo"), QStringLiteral("pass1234")));
    ASSERT_TRUE(users && !users->isEmpty());
    qputenv("TIXO_STAFF_CODES", users->first()->userCode.toUtf8());
    tixo::settings().reload();
  }
  logIn(QStringLiteral("family@demo.tixo"), QStringLiteral("pass1234"));
  const QString me = holder().userinfo->userCode;
  nav_->push(tixo::test::screenNamed(QStringLiteral("SearchVekoScreen")));
  auto* search = top<tixo::membership::SearchVekoScreen>();
  ASSERT_NE(search, nullptr);
  typeText(search->keywordField(), QStringLiteral("타익소"));
  QTest::keyClick(search->keywordField(), Qt::Key_Return);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !search->resultCards().isEmpty(); }));
  EXPECT_EQ(search->resultCards().first()->options().name, QString::fromUtf8(kSchool));
  save(frame_.get(), QStringLiteral("7_search.png"));
  // Not a member yet: the card does not open the school.
  QTest::mouseClick(search->resultCards().first(), Qt::LeftButton);
  // The point: nothing may happen in this time.
  tixo::test::runEventLoopFor(100ms);
  EXPECT_EQ(top<tixo::membership::SearchVekoScreen>(), search);

  // The family code of the demo student links the account to the school.
  search->clearSearch();
  ASSERT_NE(search->codeField(), nullptr);
  typeText(search->codeField(), QStringLiteral("24681357"));
  save(frame_.get(), QStringLiteral("8_invite_code.png"));
  auto* ok = search->findChild<QPushButton*>(QStringLiteral("invite_code_ok"));
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<tixo::membership::SearchVekoScreen>() == nullptr; }))
      << dialogs_.join(" / ").toStdString();
  ASSERT_FALSE(dialogs_.isEmpty());
  EXPECT_TRUE(dialogs_.last().contains("연계사용자 등록을 마쳤어요")) << dialogs_.last().toStdString();
  // Back on the group list, the school is in it at once, without a refresh.
  auto* list = top<VekoGroupListView>();
  ASSERT_NE(list, nullptr);
  QStringList listed;
  for (const GroupMainPtr& g : list->groupList())
    if (g) listed << g->groupName;
  EXPECT_TRUE(listed.contains(QString::fromUtf8(kSchool))) << listed.join(',').toStdString();
  save(frame_.get(), QStringLiteral("8b_joined_group_list.png"));
  tixo::api::HttpHelper http;
  const auto joined = finish(http.getGroup(me));
  ASSERT_TRUE(joined && joined->size() == 1);
  EXPECT_EQ(joined->first()->groupName, QString::fromUtf8(kSchool));
  qunsetenv("TIXO_STAFF_CODES");
  tixo::settings().reload();

  // The teacher renames the school on its group page and names a meal admin.
  logIn(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword));
  const QString school = schoolCode();
  ASSERT_TRUE(holder().getUserGroup(school).first()->isGroupAdmin);
  // The school's members reach the pool in the background after the login.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const UserPtr& u : holder().getUserGroup(school).first()->getGroupMembers())
      if (u->userName == QStringLiteral("박지훈")) return true;
    return false;
  }));
  nav_->push(tixo::test::screenNamed(
      QStringLiteral("GroupEditPage"),
      {{QStringLiteral("mode"), QStringLiteral("edit")}, {QStringLiteral("groupcode"), school}}));
  auto* edit = top<tixo::membership::GroupEditPage>();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return edit->admins().size() == 1; }));
  edit->nameField()->selectAll();
  typeText(edit->nameField(), QStringLiteral("타익소 데모중학교 본교"));
  ASSERT_TRUE(edit->showsSaveButton());
  auto* saveButton = edit->findChild<CustomButton*>(QStringLiteral("group_save"));
  ASSERT_NE(saveButton, nullptr);
  save(frame_.get(), QStringLiteral("9_group_edit.png"));
  QTest::mouseClick(saveButton, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !edit->showsSaveButton() && !edit->isSaving(); }));
  EXPECT_EQ(holder().getUserGroup(school).first()->groupName, "타익소 데모중학교 본교");
  const auto renamed = finish(http.getGroup(holder().userinfo->userCode));
  ASSERT_TRUE(renamed && !renamed->isEmpty());
  EXPECT_EQ(renamed->first()->groupName, "타익소 데모중학교 본교");

  // "관리자 추가" of the meal admins: the picker lists the school's staff.
  QPushButton* addMealAdmin = nullptr;
  for (QPushButton* b : edit->findChildren<QPushButton*>(QStringLiteral("role_add")))
    addMealAdmin = b;  // the second section's
  ASSERT_NE(addMealAdmin, nullptr);
  QTest::mouseClick(addMealAdmin, Qt::LeftButton);
  VekoPickUserView* picker = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    picker = frame_->findChild<VekoPickUserView*>();
    return picker && !picker->isLoading();
  }));
  int colleague = -1;
  for (int i = 0; i < picker->shownEntries().size(); ++i)
    if (picker->shownEntries()[i]->userName == QStringLiteral("박지훈")) colleague = i;
  ASSERT_GE(colleague, 0) << "the picker lists " << picker->shownEntries().size();
  save(frame_.get(), QStringLiteral("10_meal_admin_picker.png"));
  picker->tapRow(colleague);
  ASSERT_TRUE(finishVoid(picker->complete()));
  // The demo teacher is the school's meal admin already; the colleague joins.
  UserPtr added;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const UserPtr& u : edit->mealAdmins())
      if (u->userName == QStringLiteral("박지훈")) added = u;
    return added != nullptr;
  }));
  EXPECT_EQ(edit->mealAdmins().size(), 2);
  tixo::api::HttpPermissionHelper roles;
  const auto held = finish(roles.fetchGroupRoles(school));
  ASSERT_TRUE(held.has_value());
  QStringList words;
  for (const tixo::Json& r : *held)
    words << tixo::valueText(r, "ROLE") + QLatin1Char(':') + tixo::valueText(r, "USER_CODE");
  EXPECT_TRUE(words.contains(QStringLiteral("meal_admin:") + added->userCode))
      << words.join(',').toStdString();
  save(frame_.get(), QStringLiteral("11_group_edited.png"));
}

}  // namespace
