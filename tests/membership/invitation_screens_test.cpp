// The invitation screens against a loopback fake server: the card's creation
// request and sharing, the management page's lists and status changes, the
// QR scan screen's picture path and the accept page with its member form.

#include "foundation/async.h"
#include "foundation/folders.h"
#include "membership/invitation_accept_page.h"
#include "membership/invitation_card.h"
#include "membership/invitation_input_form.h"
#include "membership/invitation_page.h"
#include "membership/invite_qr_scan_view.h"
#include "membership/membership_hooks.h"
#include "membership/membership_install.h"
#include "membership_fixture.h"
#include "platform/qr_camera_fake.h"
#include "platform/qr_code.h"
#include "socket/veko_socketservice_provider.h"
#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/screens.h"
#include "widgets/fit_text_label.h"
#include "widgets/popup_item.h"
#include "widgets/shell_routes.h"
#include "widgets/snack_bar.h"
#include "widgets/veko_buttons.h"

#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace membership_test {
namespace {

using tixo::membership::InviteQrScanView;
using tixo::membership::RoomInvitationAcceptPage;
using tixo::membership::RoomInvitationPage;
using tixo::membership::RoomInvitationQRWidget;
using tixo::test::FakeAnswer;

// Builds the options for a card of the group kGroup. Mode "create" goes without an invitation, and
// the card then requests one by itself; mode "review" is given the invitation to show.
RoomInvitationQRWidget::Options cardOptions(const QString& mode, RoomInvitationPtr invitation = {},
                                            const QString& description = {}) {
  RoomInvitationQRWidget::Options o;
  o.groupcode = kGroup;
  o.groupTypeName = QStringLiteral("SCH_MIDDLE");
  o.mode = mode;
  o.invitation = std::move(invitation);
  o.description = description;
  return o;
}

// Adds the route table and the membership screens to the base fixture. They are what lets a test
// build a screen from a route name and its arguments, or push one on a real navigator.
class InvitationScreens : public MembershipTest {
 protected:
  void SetUp() override {
    // The base goes first: it points the settings at the fake server and signs in user "7", on
    // which everything built later relies.
    MembershipTest::SetUp();
    tixo::shell::installRouteTable();
    tixo::membership::installMembershipScreens();
  }

  // A picture file holding a QR code of the text.
  QString qrPicture(const QString& text) {
    // The counter gives each picture its own name, qr_1.png, then qr_2.png, so that several can be
    // queued for one test without overwriting each other.
    const QString path = dir_.filePath(QStringLiteral("qr_%1.png").arg(++pictures_));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(tixo::platform::renderQrCode(text, 400).save(path));
    return path;
  }

  // Removed with its pictures when the test object is destroyed.
  QTemporaryDir dir_;
  int pictures_ = 0;
};

// --- the card ---

TEST_F(InvitationScreens, CreatingACardSendsTheExactRequestAndListsItAsMine) {
  server.setAnswer("/api/invitation/request", FakeAnswer::json(text(invitationJson("abc"))));
  server.setAnswer("/api/invitation/getinvitations", FakeAnswer::json("[]"));
  RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  // The page asks for its list as soon as it is built; this request is let in before the creation
  // starts.
  ASSERT_TRUE(server.waitForRequests(1));
  // The chosen role travels through the route arguments to the card and comes out as
  // "usertype":"2" in the body checked below.
  page.selectRole(QStringLiteral("2"));
  page.openCreation();
  ASSERT_EQ(nav.current().name, "RoomInvitationCardPage");
  EXPECT_EQ(nav.current().args.value("description").toString(), "");
  // The fixture's navigator only records where the page wanted to go, so the test builds the card
  // page itself from the recorded name and arguments.
  std::unique_ptr<QWidget> cardPage(tixo::test::makeScreenNamed(nav.current().name, nav.current().args));
  auto* card = cardPage->findChild<RoomInvitationQRWidget*>();
  ASSERT_NE(card, nullptr);
  // The card sends its request without being asked and gets its invitation only when the answer
  // has been read, hence the wait.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return card->invitation() != nullptr; }));

  const QList<tixo::test::RecordedRequest> sent = server.requestsTo("/api/invitation/request");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json; charset=utf-8");
  // Compared as raw text, so the order of the keys counts too. The empty description of the route
  // arguments has to leave as null, not as "".
  EXPECT_EQ(sent[0].readBody(),
            R"({"invitercode":"7","groupcode":"G1","roomcode":"-1","usertype":"2","description":null})");
  EXPECT_TRUE(card->showsShareButtons());
  EXPECT_TRUE(card->invitationText().endsWith("https://invite.tixo.test/invitation/abc"));

  // The management page follows the pool at once.
  EXPECT_EQ(page.sectionTitles(), QStringList{"내가 만든 초대장"});
  // The server's list still answers [], so this row can only come from the pool that the new card
  // has filled.
  ASSERT_EQ(page.rows().size(), 1);
  EXPECT_EQ(page.rows()[0]->invitation()->requestId, "abc");
}

TEST_F(InvitationScreens, AFailedCreationShowsTheServersAnswerAndRetries) {
  // The queued answer serves the first request only; the standing answer set below it serves the
  // retry.
  server.queueAnswer("/api/invitation/request", FakeAnswer::text("busy", 500));
  server.setAnswer("/api/invitation/request", FakeAnswer::json(text(invitationJson("abc"))));
  RoomInvitationQRWidget card(cardOptions("create", {}, QStringLiteral("어서 와요")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return card.errorText().has_value(); }));
  EXPECT_EQ(*card.errorText(), "서버 오류: busy");
  // A refused creation must leave no entry behind, or the management page would list an invitation
  // that the server never made.
  EXPECT_TRUE(RoomInvitationPoolProvider::instance().getInvitesByRoom(kGroup, "-1").isEmpty());
  EXPECT_FALSE(card.showsShareButtons());
  // The retry runs the same request on the same card, with the options it was built with.
  ASSERT_TRUE(finish(card.generateInvitation()));
  EXPECT_EQ(card.invitation()->requestId, "abc");
  // The last body is the retry's: the description given at construction has survived the failure.
  EXPECT_EQ(bodiesTo("/api/invitation/request").last()["description"], "어서 와요");
}

TEST_F(InvitationScreens, SharingWritesA1280WidePictureAndAsksToOpenAHeldOne) {
  // Inviter "7" is the signed-in user, so sharing is allowed; the status PENDING is what brings up
  // the question before it.
  const RoomInvitationPtr held = RoomInvitation::fromJson(invitationJson("abc", "7", "PENDING"));
  RoomInvitationQRWidget card(cardOptions("review", held));
  card.resize(330, 700);
  card.show();
  // The program's own temporary folder, never the system's shared one.
  const QString path = tixo::platform::tempDir() + QStringLiteral("/veko_invitation_abc.png");
  // A picture left by an earlier run would make the checks pass without anything being written.
  // The result is ignored, as there is usually no file to remove.
  QFile::remove(path);
  // One press of the first button for each of the two shares below. With a single entry the second
  // share would be answered with -1.
  answers = {0, 0};
  ASSERT_TRUE(finish(card.shareInviteCode()));
  ASSERT_EQ(shares.requests().size(), 1);
  const tixo::platform::ShareRequest& shared = shares.requests()[0];
  EXPECT_EQ(shared.files, QStringList{path});
  EXPECT_FALSE(QFile::exists(QDir::temp().filePath("veko_invitation_abc.png")));
  EXPECT_EQ(shared.mimeType, "image/png");
  EXPECT_EQ(shared.subject, "[초대장] '키보라'에서 대화해요! 김하늘 님이 초대했습니다.");
  EXPECT_EQ(shared.text, card.invitationText());
  const QImage picture(shared.files[0]);
  // The widget is 330 wide on screen; the picture's width does not follow it.
  EXPECT_EQ(picture.width(), 1280);
  // The decoder reads the link back from the shared picture.
  EXPECT_EQ(tixo::platform::decodeQrCodes(picture), QStringList{"https://invite.tixo.test/invitation/abc"});
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, "알림!");
  // A desktop has no share sheet: the user is told where the picture went.
  ASSERT_FALSE(tixo::widgets::snackBarTexts().isEmpty());
  EXPECT_EQ(tixo::widgets::snackBarTexts().last(),
            QStringLiteral("초대장 그림을 %1 에 저장했고 초대 글을 복사했습니다.")
                .arg(QDir::toNativeSeparators(tixo::platform::tempDir())));
  // A second share writes over the first: one file per invitation.
  ASSERT_TRUE(finish(card.shareInviteCode()));
  ASSERT_EQ(shares.requests().size(), 2);
  EXPECT_EQ(shares.requests()[1].files, QStringList{path});
  // The wildcard also finds a copy under a changed name, which the check of the path alone would
  // miss.
  EXPECT_EQ(
      QDir(tixo::platform::tempDir()).entryList({QStringLiteral("veko_invitation_*")}, QDir::Files).size(),
      1);
  // The picture lies outside dir_, so the test has to remove it itself.
  QFile::remove(path);
}

TEST_F(InvitationScreens, OnlyTheInviterOfAnOpenOrHeldInvitationMayShare) {
  // The inviter is the signed-in user in all three cases, so it is the status alone that hides the
  // buttons.
  for (const char* status : {"CLOSED", "REVOKED", "EXPIRED"}) {
    RoomInvitationQRWidget card(
        cardOptions("review", RoomInvitation::fromJson(invitationJson("a", "7", status))));
    EXPECT_FALSE(card.showsShareButtons()) << status;
  }
  // The other half of the rule: the status is the default OPEN, and only the inviter "9" differs
  // from the signed-in user.
  RoomInvitationQRWidget others(cardOptions("review", RoomInvitation::fromJson(invitationJson("a", "9"))));
  EXPECT_FALSE(others.showsShareButtons());
}

// --- the management page ---

TEST_F(InvitationScreens, RevokingAsksFirstAndOtherStatusesGoAtOnce) {
  server.setAnswer("/api/invitation/getinvitations",
                   FakeAnswer::json(text(Json::array({invitationJson("a")}))));
  server.setAnswer("/api/invitation/setstatus", FakeAnswer::json("{}"));
  RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.rows().size() == 1; }));
  const RoomInvitationPtr inv = page.rows()[0]->invitation();

  // An answer is an index into the buttons of the question, here {"취소", "철회"}: 0 backs out and 1
  // revokes.
  answers = {0};  // "취소"
  ASSERT_TRUE(finish(page.changeStatus(inv, QStringLiteral("REVOKED"))));
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, "초대 철회");
  EXPECT_EQ(choices[0].buttons, (QStringList{"취소", "철회"}));
  // Backing out ends the task without a request, so the server still holds the old status.
  EXPECT_TRUE(server.requestsTo("/api/invitation/setstatus").isEmpty());

  ASSERT_TRUE(finish(page.changeStatus(inv, QStringLiteral("CLOSED"))));
  // The count is still the 1 of the refused revocation.
  EXPECT_EQ(choices.size(), 1);  // no question for a closing
  ASSERT_EQ(bodiesTo("/api/invitation/setstatus").size(), 1);
  EXPECT_EQ(text(bodiesTo("/api/invitation/setstatus")[0]), R"({"request_id":"a","status":"CLOSED"})");
  // The server's list would still say OPEN, so the CLOSED on the row comes from the status change
  // itself and not from a fresh load.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return page.rows().size() == 1 && page.rows()[0]->invitation()->status == "CLOSED"; }));

  answers = {1};  // "철회"
  ASSERT_TRUE(finish(page.changeStatus(page.rows()[0]->invitation(), QStringLiteral("REVOKED"))));
  EXPECT_EQ(bodiesTo("/api/invitation/setstatus").size(), 2);
  // A revoked invitation stays in the list but loses its selector, so its status can no longer be
  // changed from the row.
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return page.rows().size() == 1 && !page.rows()[0]->hasSelector(); }));
}

TEST_F(InvitationScreens, TheStatusMenuShowsEachStatusInItsColourAndATapChoosesIt) {
  server.setAnswer("/api/invitation/getinvitations",
                   FakeAnswer::json(text(Json::array({invitationJson("a")}))));
  RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  page.resize(390, 800);
  // The page is given a size and shown because the last checks measure the instruction against its
  // laid-out width.
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.rows().size() == 1; }));
  // Found by its object name; renaming the button in the row breaks this lookup.
  auto* selector = page.rows()[0]->findChild<QToolButton*>(QStringLiteral("invitation_status"));
  ASSERT_NE(selector, nullptr);
  ASSERT_NE(selector->menu(), nullptr);
  QStringList chosen;
  QObject::connect(page.rows()[0], &tixo::membership::InvitationRow::statusChosen,
                   [&](const QString& status) { chosen << status; });
  const QList<QAction*> actions = selector->menu()->actions();
  // Guards the loop below: an empty menu would otherwise pass it without a single check.
  ASSERT_EQ(actions.size(), RoomInvitation::selectableStatuses().size());
  for (QAction* action : actions) {
    const QString status = action->data().toString();
    // Each entry is a widget action that carries its own view, as a plain menu action could not
    // have a text colour of its own here.
    auto* entry = qobject_cast<QWidgetAction*>(action);
    ASSERT_NE(entry, nullptr) << status.toStdString();
    auto* view = qobject_cast<tixo::widgets::PopupItemView*>(entry->defaultWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->look().labelColor, tixo::membership::statusLook(status)->color.rgba())
        << status.toStdString();
  }
  auto* last = qobject_cast<tixo::widgets::PopupItemView*>(
      qobject_cast<QWidgetAction*>(actions.last())->defaultWidget());
  // Emits the view's signal directly in place of a mouse press, so only the path from the tap to
  // statusChosen is tested, not the hit area.
  Q_EMIT last->tapped();
  EXPECT_EQ(chosen, QStringList{actions.last()->data().toString()});
  // The instruction under the form stays on one line.
  auto* instruction = page.findChild<tixo::widgets::FitTextLabel*>(QStringLiteral("invitation_instruction"));
  ASSERT_NE(instruction, nullptr);
  EXPECT_FALSE(instruction->wordWrap());
  // Equal texts show that nothing was cut off; the width check that follows shows that the font
  // was made small enough instead.
  EXPECT_EQ(instruction->text(), instruction->fullText()) << "scaled down rather than cut";
  // The text may be one pixel wider than its space before the check fails.
  EXPECT_LE(QFontMetrics(instruction->font()).horizontalAdvance(instruction->text()),
            instruction->contentsRect().width() + 1);
}

TEST_F(InvitationScreens, OthersInvitationsShowOnlyToAdministrators) {
  server.setAnswer(
      "/api/invitation/getinvitations",
      FakeAnswer::json(text(Json::array({invitationJson("mine"), invitationJson("theirs", "9")}))));
  // The fixture makes the user an administrator of the group, so the right is taken away before
  // the first page is built.
  holder().userGroups.first()->isGroupAdmin = false;
  {
    // This page lives in its own block and is gone before the right is given back; the second page
    // is then built with the new value from the start.
    RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.rows().isEmpty(); }));
    EXPECT_EQ(page.sectionTitles(), QStringList{"내가 만든 초대장"});
    EXPECT_EQ(page.pageTitle(), "그룹 초대장 만들기");
  }
  holder().userGroups.first()->isGroupAdmin = true;
  RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.rows().size() == 2; }));
  EXPECT_EQ(page.sectionTitles(), (QStringList{"내가 만든 초대장", "다른 사용자의 초대장"}));
  // Another member's card opens the sharing notice, not the card.
  page.openInvitation(page.rows()[1]->invitation());
  // No answer is queued, so the presenter replies -1, as if the notice had been dismissed.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return choices.size() == 1; }));
  EXPECT_EQ(choices[0].title, "공유 권한 안내");
  EXPECT_NE(nav.current().name, "RoomInvitationCardPage");
  // Rows follow the order of the sections: one's own invitations first, then those of others.
  page.openInvitation(page.rows()[0]->invitation());
  EXPECT_EQ(nav.current().name, "RoomInvitationCardPage");
  EXPECT_EQ(nav.current().args.value("mode"), "review");
}

TEST_F(InvitationScreens, AFailedLoadLeavesThePoolAlone) {
  // Fills the pool before the page exists, so that there is something a failed load could wrongly
  // wipe.
  RoomInvitationPoolProvider::instance().setInvitations(kGroup, "-1",
                                                        {RoomInvitation::fromJson(invitationJson("held"))});
  server.setAnswer("/api/invitation/getinvitations", FakeAnswer::text("down", 500));
  RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  ASSERT_TRUE(server.waitForRequests(1));
  // The row looks the same before and after the failure, so there is nothing on the page to poll
  // for. Without this wait the checks could run before the refusal had any effect.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // the refusal has been read
  ASSERT_EQ(page.rows().size(), 1);
  EXPECT_EQ(page.rows()[0]->invitation()->requestId, "held");
  // A room page has its own titles.
  RoomInvitationPage room(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("55"));
  EXPECT_EQ(room.pageTitle(), "초대장 만들기");
  // The pool is kept by group and room: the invitation held for room "-1" does not show up in room
  // "55".
  EXPECT_TRUE(room.rows().isEmpty());
  // 150 characters go in and the counter stops at 100, so a text set by code is limited like a
  // typed one.
  room.setDescriptionText(QString(150, QLatin1Char('x')));
  EXPECT_EQ(room.counterText(), "100 / 100");
}

// --- the scan screen ---

TEST_F(InvitationScreens, APictureOfAnInvitationOpensItsAcceptPage) {
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(text(invitationJson("abc"))));
  tixo::shell::StackNavigator* stack = nullptr;
  QStackedWidget frame;
  stack = new tixo::shell::StackNavigator(&frame);
  // A real stack replaces the recorder, because this test needs the pages to be built and later
  // closed.
  tixo::shell::setNavigator(stack);
  stack->push(tixo::routes::InviteQrScanRouteArgs{});
  auto* view = qobject_cast<InviteQrScanView*>(stack->currentWidget());
  ASSERT_NE(view, nullptr);
  // The fixture sets the platform to linux, where the screen has no camera and works from picked
  // pictures.
  EXPECT_FALSE(view->hasCamera());
  picker.queue(QStringList{qrPicture(QStringLiteral("https://invite.tixo.test/invitation/abc"))});
  ASSERT_TRUE(finish(view->pickImageAndScan()));
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(server.lastRequest().method, "GET");
  // The request id is the last part of the link's path, here "abc".
  EXPECT_EQ(server.lastRequest().target, "/api/invitation/getinvitation?request_id=abc");
  EXPECT_EQ(stack->current().name, "RoomInvitationAcceptPage");
  // The screen stays busy while the accept page lies over it, so no second code is taken
  // meanwhile.
  EXPECT_TRUE(view->isProcessing());
  // Closing the page makes the screen ready again.
  stack->pop();
  // Carries out pending deleteLater calls now; they would otherwise wait for the event loop, and
  // processEvents does not run them in every case.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !view->isProcessing(); }));
  // The fixture's navigator is put back before the stack is deleted, so that the global pointer
  // never refers to a deleted object.
  tixo::shell::setNavigator(&nav);
  delete stack;
}

TEST_F(InvitationScreens, PicturesOfOtherHostsEmptyIdsOrNoCodeOpenNothing) {
  InviteQrScanView view;
  // The pictures are handed out in the order they are queued, one for each scan: first the foreign
  // host, then the right host with an empty id.
  picker.queue(QStringList{qrPicture(QStringLiteral("https://elsewhere.example/invitation/abc"))});
  picker.queue(QStringList{qrPicture(QStringLiteral("https://invite.tixo.test/invitation/"))});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(finish(view.pickImageAndScan()));
  EXPECT_FALSE(view.isProcessing());
  EXPECT_TRUE(nav.entries().isEmpty());
  // Both links are turned down from their text alone, before anything is asked of the server.
  EXPECT_EQ(server.requestCount(), 0);

  // A picture without a code says so.
  QImage blank(200, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const QString blankPath = dir_.filePath("blank.png");
  blank.save(blankPath);
  picker.queue(QStringList{blankPath});
  answers = {0};
  ASSERT_TRUE(finish(view.pickImageAndScan()));
  // The count of 1 also proves that the two refused links above brought up no dialog.
  ASSERT_EQ(choices.size(), 1);
  EXPECT_EQ(choices[0].title, "알림");
  EXPECT_EQ(choices[0].text, "QR 코드를 인식하지 못했습니다.");
  // A picker that cannot open says so too.
  picker.queue(tixo::platform::FakePicturePicker::Unsupported{"no dialog"});
  answers = {0};
  ASSERT_TRUE(finish(view.pickImageAndScan()));
  EXPECT_EQ(choices.last().text, "파일 선택 중 오류가 발생했습니다.");
  EXPECT_FALSE(view.isProcessing());
}

TEST_F(InvitationScreens, ALoginCodeAsksBeforeTheApprovalPage) {
  InviteQrScanView view;
  // The last part of the path, "r1", is the request id that reaches the approval page.
  const QString login = QStringLiteral("https://127.0.0.1:%1/sauth/login/r1").arg(server.port());
  answers = {0};  // "취소"
  // Hands the text straight to the screen, past camera and picture.
  view.onManualDetect(login);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !view.isProcessing(); }));
  ASSERT_EQ(choices.size(), 1);
  EXPECT_TRUE(nav.entries().isEmpty());
  answers = {1};
  // The same code is taken a second time: a refusal leaves the screen ready and does not remember
  // the code.
  view.onManualDetect(login);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !nav.entries().isEmpty(); }));
  EXPECT_EQ(nav.current().name, "LoginApprovePage");
  EXPECT_EQ(nav.current().args.value("requestId"), "r1");
}

TEST_F(InvitationScreens, ThePhoneCameraTakesOneCodeAtATime) {
  // Must be set before the view is built, since the view decides in its constructor whether it has
  // a camera. TearDown removes the variable.
  qputenv("TIXO_PLATFORM", "android");
  tixo::platform::FakeQrCamera* camera = nullptr;
  // The factory notes the camera it makes, so that the test can feed it frames. It holds a
  // reference to a local variable and is therefore taken out again at the end.
  tixo::platform::setQrCameraFactory([&camera](QObject* parent) {
    camera = new tixo::platform::FakeQrCamera(parent);
    return camera;
  });
  tixo::test::FakeClock clock;
  // From here on time moves only through advance(), which makes the 300 ms pauses exact.
  tixo::clock::setSource(&clock);
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(text(invitationJson("abc"))));
  {
    InviteQrScanView view;
    ASSERT_TRUE(view.hasCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isRunning());
    // A code without text and a text of no known form are both passed over, and the screen stays
    // ready.
    camera->capture({std::nullopt});
    camera->capture({QStringLiteral("hello")});
    EXPECT_FALSE(view.isProcessing());
    // A signature code shows the mark for 300 ms, then scanning resumes.
    camera->capture({QStringLiteral("signature:xyz")});
    EXPECT_TRUE(view.isDetected());
    clock.advance(300ms);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !view.isProcessing(); }));
    // An invitation: a burst of frames opens one page.
    camera->capture({QStringLiteral("https://invite.tixo.test/invitation/abc")});
    // The second frame comes before the clock has moved, while the first is still being handled,
    // and is dropped.
    camera->capture({QStringLiteral("https://invite.tixo.test/invitation/abc")});
    clock.advance(300ms);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !nav.entries().isEmpty(); }));
    EXPECT_EQ(nav.entries().size(), 1);
    EXPECT_EQ(nav.current().name, "RoomInvitationAcceptPage");
  }
  // The clock is a local object, so the global source lets go of it before the test returns. The
  // view that used it has already gone with its block.
  tixo::clock::setSource(nullptr);
  tixo::platform::setQrCameraFactory({});
}

// --- the accept page ---

class AcceptPage : public InvitationScreens {
 protected:
  void SetUp() override {
    InvitationScreens::SetUp();
    // The invitee: signed in, in no group yet.
    holder().userinfo = member(QStringLiteral("0"), QStringLiteral("21"), "새친구", "3");
    holder().accountUser = holder().userinfo;
    // With no groups left, the user does not count as a member of G1, which is what brings up the
    // form.
    holder().userGroups.clear();
  }
  // Takes its own copy of the invitation and adds the group's details, from which the form's
  // header can name a group the invitee has not joined.
  Json withGroupInfo(Json invitation) {
    invitation["groupinfo"] =
        Json{{"groupcode", "G1"}, {"grouptype", "SCH_MIDDLE"}, {"groupname", "타익소중학교"}};
    return invitation;
  }
};

TEST_F(AcceptPage, ANonMemberFillsTheFormAndTheGroupTaskFollowsTheAcceptance) {
  tixo::test::FakeTcpServer socket;
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket.port()));
  // The settings are read again so that the new socket address takes effect; it was not known when
  // the fixture loaded them.
  tixo::settings().reload();
  server.setAnswer("/api/invitation/getinvitation",
                   FakeAnswer::json(text(withGroupInfo(invitationJson("abc")))));
  server.setAnswer("/api/invitation/accept", FakeAnswer::json(R"({"status":"ACCEPT_INVITATION"})"));
  server.setAnswer(
      "/getgroup2Gzip",
      FakeAnswer::gzipJson(R"([{"groupcode":"G1","grouptype":"SCH_MIDDLE","groupname":"타익소중학교"}])"));
  QWidget window;
  window.resize(420, 800);
  // The page belongs to the window, and the form is later looked up under the window rather than
  // under the page.
  auto* page = new RoomInvitationAcceptPage(QStringLiteral("abc"), &window);
  page->resize(420, 800);
  window.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->invitation() != nullptr; }));
  EXPECT_FALSE(page->isMember());
  EXPECT_TRUE(page->isGroupInvitation());
  EXPECT_EQ(page->titleText(), "그룹 초대장");
  EXPECT_FALSE(page->showsInformation());

  // Started without waiting: the process pauses until the form is submitted, and the test itself
  // has to do that, so finish() would only run into its time limit.
  tixo::detach(page->acceptInvitationProcess(), QStringLiteral("test.accept"));
  tixo::membership::InvitationInputForm* form = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (form = window.findChild<tixo::membership::InvitationInputForm*>()); }));
  EXPECT_EQ(page->buttonText(), "승인 중...");
  EXPECT_EQ(form->headerText(), "타익소중학교 (중학교)");
  EXPECT_EQ(form->shownFields(), (QStringList{"이름 *", "사용자 유형 *", "학년", "반", "번호"}));
  // A refused submission leaves the form open with its errors, so the same form can be filled in
  // and sent below.
  EXPECT_FALSE(form->submit());  // name and grade are required
  EXPECT_EQ(form->nameField()->errorText(), "필수 입력항목입니다.");
  EXPECT_EQ(form->gradeField()->errorText(), "필수 입력항목입니다.");
  // Each error goes as soon as its field is filled, before OK is pressed again;
  // a blank name is no name.
  form->nameField()->setText(QStringLiteral("   "));
  EXPECT_EQ(form->nameField()->errorText(), "필수 입력항목입니다.");
  // The spaces around the name are cut off: the body sent further down holds "새친구" alone.
  form->nameField()->setText(QStringLiteral("  새친구  "));
  EXPECT_EQ(form->nameField()->errorText(), "");
  EXPECT_EQ(form->gradeField()->errorText(), "필수 입력항목입니다.");
  form->gradeField()->setValue(QStringLiteral("2"));
  EXPECT_EQ(form->gradeField()->errorText(), "");
  form->classField()->setText(QStringLiteral("3"));
  ASSERT_TRUE(form->submit());

  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->isDone(); }));
  const QList<Json> accepted = bodiesTo("/api/invitation/accept");
  ASSERT_EQ(accepted.size(), 1);
  // The role "2" comes from the invitation, not from the user's own type "3". Fields left empty
  // are sent as empty strings rather than left out.
  EXPECT_EQ(text(accepted[0]),
            R"({"request_id":"abc","usercode":"21","information":{"username":"새친구","userdescription":"",)"
            R"("usertype":"2","usergrade":"2","userclass":"3","usernumber":"","userdept":"","userduty":"",)"
            R"("usersubject":""}})");
  EXPECT_EQ(page->resultText(), "초대를 수락했습니다.");
  // SetUp had emptied the groups, so this one comes from the group list fetched after the
  // acceptance.
  EXPECT_EQ(holder().getUserGroup("G1").size(), 1);
  ASSERT_TRUE(socket.waitForReceived("UPDATE_GROUPINFO"));
  const QByteArray task = socket.received();
  EXPECT_TRUE(task.contains(R"("connectionCode":"mts")"));
  EXPECT_TRUE(task.contains(R"("data":{"method":"UPDATE","groupcode":"G1"})"));
  // The provider is a single shared instance and outlives this test; it is shut down before the
  // local fake server it is connected to goes away.
  VEKO_SOCKETSERVICE_PROVIDER::instance().dispose();
}

TEST_F(AcceptPage, AMemberSendsNoInformationAndRefusalsShowTheBody) {
  holder().userGroups = {group("G1", "SCH_MIDDLE")};
  // Room "55" in place of "-1" makes this an invitation to a chat room, which changes the title.
  server.setAnswer("/api/invitation/getinvitation",
                   FakeAnswer::json(text(invitationJson("abc", "7", "OPEN", "2024-05-01T00:00:00Z",
                                                        "2024-05-08T00:00:00Z", "55"))));
  // The first attempt meets the 500 and the second the standing answer, so one page goes through
  // refusal and retry.
  server.queueAnswer("/api/invitation/accept", FakeAnswer::text("Internal Server Error", 500));
  server.setAnswer("/api/invitation/accept", FakeAnswer::json(R"({"status":"ALREADY_EXISTED"})"));
  RoomInvitationAcceptPage page(QStringLiteral("abc"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.invitation() != nullptr; }));
  EXPECT_TRUE(page.isMember());
  EXPECT_EQ(page.titleText(), "채팅방 초대장");
  ASSERT_TRUE(finish(page.acceptInvitationProcess()));
  EXPECT_EQ(bodiesTo("/api/invitation/accept")[0]["information"], nullptr);
  // The body is not JSON and so yields no status word of its own; its text is still shown to the
  // user in the snack bar.
  EXPECT_EQ(page.errorWord(), QStringLiteral("INVALID_RESPONSE"));
  EXPECT_EQ(tixo::membership::snackTexts(), QStringList{"승인 실패: Internal Server Error"});
  EXPECT_FALSE(page.isProcessing());
  EXPECT_FALSE(page.isDone());
  // The test waits for isDone() and not for the end of the task, because the page stays open for a
  // while after its verdict.
  tixo::detach(page.acceptInvitationProcess(), QStringLiteral("test.accept"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.isDone(); }));
  EXPECT_EQ(page.resultText(), "이미 참여 중인 그룹/채팅방입니다.");
}

// One row of the table: the server's answer and the line the page must show for it. The name only
// labels the case in test output.
struct LoadCase {
  const char* name;
  int status;
  QByteArray body;
  const char* line;
};
// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class AcceptPageLoads : public AcceptPage, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AcceptPageLoads, ShowTheLineOfTheAnswer) {
  const LoadCase& c = GetParam();
  // Refusals are sent as plain text even where the body holds JSON, so the error word has to be
  // found in the body itself.
  server.setAnswer("/api/invitation/getinvitation",
                   c.status == 200 ? FakeAnswer::json(c.body) : FakeAnswer::text(c.body, c.status));
  RoomInvitationAcceptPage page(QStringLiteral("abc"));
  ASSERT_TRUE(server.waitForRequests(1));
  // Two cases expect the line to stay at the waiting text, so a changed line cannot serve as the
  // signal that the answer was read.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // the answer has been read
  EXPECT_EQ(page.informationText(), QString::fromUtf8(c.line));
  EXPECT_EQ(page.showsButton(), c.status == 200);
}

// The error word counts for 400 and 403. A 500 keeps the waiting line although its body names
// CLOSED, and so does a 403 without JSON. An expired invitation arrives with 200 and therefore
// keeps its button.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptPageLoads,
    ::testing::Values(
        LoadCase{"InvalidId", 400, R"({"error":"INVALID_ID"})", "유효하지 않은 요청입니다."},
        LoadCase{"Held", 403, R"({"error":"PENDING"})", "보류 중인 초대장입니다. 초대자에게 확인하세요."},
        LoadCase{"NotJson", 403, "nope", "잠시만 기다려주세요."},
        LoadCase{"ServerDown", 500, R"({"error":"CLOSED"})", "잠시만 기다려주세요."},
        LoadCase{"ExpiredStillOffersTheButton", 200,
                 QByteArray::fromStdString(tixo::jsonText(invitationJson("abc", "7", "EXPIRED"))),
                 "유효기간이 만료되었습니다."}));

TEST_F(AcceptPage, NobodySignedInIsAskedToSignInFirst) {
  // User code "0" stands for nobody signed in. Only userinfo is replaced; accountUser keeps code
  // "21", so the check cannot rest on that one.
  holder().userinfo = member(QStringLiteral("0"), QStringLiteral("0"), "", "3");
  server.setAnswer("/api/invitation/getinvitation",
                   FakeAnswer::json(text(withGroupInfo(invitationJson("abc")))));
  RoomInvitationAcceptPage page(QStringLiteral("abc"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.invitation() != nullptr; }));
  answers = {0};
  ASSERT_TRUE(finish(page.acceptInvitationProcess()));
  ASSERT_EQ(choices.size(), 1);
  EXPECT_TRUE(choices[0].text.contains("로그인"));
  // Turning down the question ends the process before the acceptance is sent, and the page can be
  // used again.
  EXPECT_TRUE(server.requestsTo("/api/invitation/accept").isEmpty());
  EXPECT_FALSE(page.isProcessing());
}

TEST_F(AcceptPage, ClosesItselfThreeSecondsAfterTheVerdict) {
  holder().userGroups = {group("G1", "SCH_MIDDLE")};
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(text(invitationJson("abc"))));
  // An answer without a status still counts as a verdict: the page is done, shows no text and
  // closes like the others.
  server.setAnswer("/api/invitation/accept", FakeAnswer::json("{}"));
  tixo::test::FakeClock clock;
  tixo::clock::setSource(&clock);
  // Two entries are laid down so that closing is visible as the count going from 2 to 1, with the
  // scan screen left.
  nav.push(tixo::test::screenNamed(QStringLiteral("InviteQrScanView")));
  nav.push(tixo::test::screenNamed(QStringLiteral("RoomInvitationAcceptPage")));
  {
    RoomInvitationAcceptPage page(QStringLiteral("abc"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.invitation() != nullptr; }));
    tixo::detach(page.acceptInvitationProcess(), QStringLiteral("test.accept"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.isDone(); }));
    EXPECT_EQ(page.resultWord(), QStringLiteral("UNKNOWN_JSON_ERROR"));
    EXPECT_EQ(page.resultText(), "");
    // 2900 ms is just short of the three seconds; the 200 ms that follow bring the total to 3100
    // and past them.
    clock.advance(2900ms);
    EXPECT_EQ(nav.entries().size(), 2);
    clock.advance(200ms);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return nav.entries().size() == 1; }));
  }
  // The page is already gone with its block, so nothing is still waiting on the fake clock when it
  // is detached.
  tixo::clock::setSource(nullptr);
}

}  // namespace
}  // namespace membership_test
