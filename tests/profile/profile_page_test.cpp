// The profile page against a loopback server: saving one's own profile
// sends only what changed and shows it once the server accepted it; a
// refusal keeps the old values; blocking asks the server first and only then
// changes the lists and announces "USER_BLOCK"; "대화하기" with a member
// without a room opens a new one-to-one room.

#include "profile/profile_page.h"
#include "foundation/labels.h"
#include "profile/bottom_sheet.h"
#include "profile/profile_actions.h"
#include "profile/profile_fixture.h"
#include "profile/profile_widgets.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "support/screens.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_nav_bar.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

namespace {

using namespace profile_test;

// Decodes a form body by hand into key and value text. An empty body still splits into one empty
// part and so gives one entry under an empty key, which means that a size of 1 alone does not
// prove a field was sent.
QHash<QString, QString> formOf(const RecordedRequest& r) {
  QHash<QString, QString> out;
  for (const QByteArray& pair : r.readBody().split('&')) {
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    // Only the first '=' splits a pair, so a value may hold more of them: "a=b=c" gives the key
    // "a" and the value "b=c".
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    // The plus signs must become blanks before the percent decoding. "a+b%2Bc" then reads "a b+c";
    // in the other order the encoded plus would turn into a blank too.
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
               QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
  }
  return out;
}

// Gives each page test a group that lets members edit their data and has voice calls on, and a
// logged-in user with a known name and description. The refusal test compares against these two
// texts, so changing them here means changing them there.
class ProfilePage : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    group_ = group(kGroup);
    group_->isCanEditUserInfo = true;
    group_->enable_teethTalk = true;
    // The page gets this same group through its constructor as well, so both places agree on the
    // switches set just above.
    holder().setCurrentGroupInfo(group_);
    me_->userName = QStringLiteral("김하늘");
    me_->userDesc = QStringLiteral("국어를 가르쳐요");
  }
  // Builds a shown page for one member; passing me_ gives one's own profile. The caller owns the
  // page, and it goes with the test's locals.
  std::unique_ptr<VekoProfileView> page(UserPtr who) {
    auto p =
        std::make_unique<VekoProfileView>(who, group_, nullptr, ProfileItemWidgetType::group_userprofile);
    // The height matters beyond the layout: the panel test computes the resting place from these
    // 820 pixels.
    p->resize(390, 820);
    p->show();
    return p;
  }
  GroupMainPtr group_;
};

// Only the description is edited. The name field keeps the text the page filled in, so the record
// must not carry a name at all.
TEST_F(ProfilePage, SavingPostsOnlyTheChangedKeysAndShowsThemAfterTheAnswer) {
  server_.setAnswer("/updateuserinformation", FakeAnswer::json(R"({"result":"ok"})"));
  auto p = page(me_);
  p->onTapEdit();
  ASSERT_TRUE(p->isEditMode());
  ASSERT_NE(p->descriptionField(), nullptr);
  p->descriptionField()->setPlainText(QStringLiteral("오늘도 화이팅"));
  // The save has run to its end when its result comes back, so the checks below need no waiting.
  EXPECT_TRUE(run(p->save()));

  const QList<RecordedRequest> sent = requestsTo("updateuserinformation");
  ASSERT_EQ(sent.size(), 1);
  const QHash<QString, QString> form = formOf(sent.first());
  // The body has one field, "userinfo", and everything else is JSON text inside it.
  ASSERT_EQ(form.size(), 1);
  // With exceptions switched off, malformed text gives a discarded value instead of a throw. The
  // next check then fails and prints the text that was received.
  const Json info = Json::parse(form.value(QStringLiteral("userinfo")).toStdString(), nullptr, false);
  ASSERT_TRUE(info.is_object()) << form.value(QStringLiteral("userinfo")).toStdString();
  QStringList keys;
  for (const auto& [k, v] : info.items()) keys << QString::fromStdString(k);
  // The list is compared in order, so this also pins the order of the members. "usercode" stands
  // before "message", which only holds while Json keeps the order of insertion; a type that sorts
  // its keys would fail here.
  EXPECT_EQ(keys, (QStringList{"editor", "groupcode", "usercode", "message", "usermodifytime", "userdesc"}));
  // Codes travel as strings: a number 7 would not equal "7".
  EXPECT_EQ(info["editor"], "7");
  EXPECT_EQ(info["groupcode"], "3");
  EXPECT_EQ(info["message"], "modify userProfile infomation");
  EXPECT_EQ(info["userdesc"], "오늘도 화이팅");
  EXPECT_FALSE(p->isEditMode());
  EXPECT_EQ(p->shownDescription(), QStringLiteral("오늘도 화이팅"));
  // The page works on the user object it was given, so an accepted save reaches me_ itself and not
  // only the label on the page.
  EXPECT_EQ(me_->userDesc, QStringLiteral("오늘도 화이팅"));
}

// Both fields are changed so that a partly applied update would show in one of them. The shared
// user may change only after the server's acceptance, and with a 403 neither text may move.
TEST_F(ProfilePage, ARefusedUpdateLeavesTheOldValuesShown) {
  server_.setAnswer("/updateuserinformation", FakeAnswer::json(R"({"error":"not_allowed"})", 403));
  auto p = page(me_);
  p->onTapEdit();
  p->nameField()->setText(QStringLiteral("새 이름"));
  p->descriptionField()->setPlainText(QStringLiteral("바뀐 상태"));
  EXPECT_FALSE(run(p->save()));
  EXPECT_EQ(requestsTo("updateuserinformation").size(), 1);
  EXPECT_EQ(me_->userName, QStringLiteral("김하늘"));
  EXPECT_EQ(me_->userDesc, QStringLiteral("국어를 가르쳐요"));
  EXPECT_TRUE(p->isEditMode()) << "the edits stay for another try";
  ASSERT_EQ(notices_.size(), 1);
  // The busy mark has to be cleared on the failing way out as well as on the good one.
  EXPECT_FALSE(p->isBusy());
}

// The name is three blanks, not an empty text, so a bare test for emptiness would let it through.
// The refusal has to come from the trimmed name.
TEST_F(ProfilePage, ANameOfBlanksIsRefusedBeforeAnythingIsSent) {
  auto p = page(me_);
  p->onTapEdit();
  p->nameField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(run(p->save()));
  EXPECT_TRUE(requestsTo("updateuserinformation").isEmpty());
  // The alert opens without holding the save up, and closes with its "확인".
  ASSERT_TRUE(tixo::test::waitUntil([&] { return choices_.size() == 1; }));
  EXPECT_EQ(choices_.first().text, QStringLiteral("이름은 한 자 이상 입력해 주세요."));
  // The save has already returned false by now, while the alert lives on by itself. Waiting for it
  // to go keeps it from reaching into the next test.
  EXPECT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_TRUE(p->isEditMode());
  EXPECT_FALSE(p->isBusy());
}

// The picture is uploaded before the profile record is sent, since the record names the uploaded
// file. When the upload fails there is nothing to name, so no record may go out.
TEST_F(ProfilePage, AFailedUploadStopsTheSave) {
  server_.setAnswer("/upload_content", FakeAnswer::json(R"({"error":"storage_failed"})", 500));
  // Declared before the page, so it is destroyed after it: the picture file exists for as long as
  // the page could read it.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("me.png"));
  // Only a real picture file is needed. The pixels are left unset because no check looks at them.
  QImage(4, 4, QImage::Format_RGB32).save(picture);
  auto p = page(me_);
  p->onTapEdit();
  p->setPickedProfileImage(picture);
  EXPECT_FALSE(run(p->save()));
  EXPECT_TRUE(requestsTo("updateuserinformation").isEmpty());
  EXPECT_TRUE(p->isEditMode());
  ASSERT_EQ(notices_.size(), 1);
}

// Follows one block through its three steps: the request to the server, the lists of both members,
// and the socket task that tells the two of them. The second menu then shows that the changed
// lists are what the page reads.
TEST_F(ProfilePage, BlockingAsksTheServerThenSendsTheTask) {
  server_.setAnswer("/setuserblock", FakeAnswer::json(R"({"result":"ok","method":"insert"})"));
  UserPtr other = pooled("20", "이서준");
  auto p = page(other);
  sheetAnswer_ = 0;  // "차단하기"
  run(p->openBlockMenu());
  ASSERT_EQ(sheets_.size(), 1);
  EXPECT_EQ(sheets_.first().buttons,
            (QStringList{QStringLiteral("차단하기"), getLocalizedLabel(QStringLiteral("cancel"))}));
  const QList<RecordedRequest> sent = requestsTo("setuserblock");
  ASSERT_EQ(sent.size(), 1);
  const QHash<QString, QString> form = formOf(sent.first());
  // The two channels use different words for one act: the request says "insert", the socket task
  // further down says "ADD".
  EXPECT_EQ(form.value(QStringLiteral("method")), QStringLiteral("insert"));
  EXPECT_EQ(form.value(QStringLiteral("groupcode")), QStringLiteral("3"));
  EXPECT_EQ(form.value(QStringLiteral("usercode")), QStringLiteral("7"));
  EXPECT_EQ(form.value(QStringLiteral("othercode")), QStringLiteral("20"));
  // Both sides are recorded: the blocker keeps who was blocked, and the blocked member keeps who
  // blocked them.
  EXPECT_EQ(me_->blockedUserCodes, QStringList{"20"});
  EXPECT_EQ(other->blockersUserCodes, QStringList{"7"});
  // The task travels over the socket, apart from the HTTP answer, so it may arrive after the
  // menu's run has ended. The lists above are changed within that run and need no wait.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !tasksSent("USER_BLOCK").isEmpty(); }));
  const Json task = tasksSent("USER_BLOCK").first();
  EXPECT_EQ(task["task"]["data"],
            (Json{{"method", "ADD"}, {"blocker_usercode", "7"}, {"blocked_usercode", "20"}}));
  QStringList receivers;
  for (const Json& r : task["receivers"]) receivers << QString::fromStdString(r.get<std::string>());
  // The order of the receivers is not part of the rule, so they are sorted first. The sort is by
  // text, which puts "20" before "7".
  receivers.sort();
  EXPECT_EQ(receivers, (QStringList{"20", "7"}));

  // The next menu offers the unblock.
  run(p->openBlockMenu());
  // With "20" now in the blocked list, the first button turns from "차단하기" into "차단해제".
  EXPECT_EQ(sheets_.last().buttons,
            (QStringList{QStringLiteral("차단해제"), getLocalizedLabel(QStringLiteral("cancel"))}));
}

// The sheet's answer is left at the fixture's default, which must pick the block button, as the
// single request shows. The 400 then has to stop everything that follows an accepted block.
TEST_F(ProfilePage, ARefusedBlockSendsNoTaskAndChangesNothing) {
  server_.setAnswer("/setuserblock", FakeAnswer::json(R"({"error":"invalid_block"})", 400));
  UserPtr other = pooled("20", "이서준");
  auto p = page(other);
  run(p->openBlockMenu());
  EXPECT_EQ(requestsTo("setuserblock").size(), 1);
  EXPECT_TRUE(me_->blockedUserCodes.isEmpty());
  EXPECT_TRUE(other->blockersUserCodes.isEmpty());
  ASSERT_EQ(notices_.size(), 1);
  // A task that was not sent cannot be waited for. The marker's arrival on the same socket gives a
  // fixed point, after which the two empty lists mean something.
  ASSERT_TRUE(tixo::test::socketMarkerArrives(socket_));
  EXPECT_TRUE(tasksSent("USER_BLOCK").isEmpty());
  EXPECT_TRUE(tasksSent("UPDATE_USERINFO").isEmpty());
}

// The server answers with the room code "0", which the page has to take as no room yet. It then
// builds the room's data itself and hands it to the push hook as new.
TEST_F(ProfilePage, ChatWithAMemberWithoutARoomOpensANewOneToOneRoom) {
  server_.setAnswer("/getprivateroom", FakeAnswer::json(R"([{"roomcode":"0"}])"));
  // The defaults are the opposite of what is expected below, so a flag that was not passed on
  // would fail the test.
  struct Pushed {
    VekoChatDataPtr chat;
    bool isNew = false;
    bool isPrivate = true;
  };
  // Being empty means that the hook has not run yet, which a default-made value could not tell
  // apart from a real call.
  std::optional<Pushed> pushed;
  tixo::state::holder_hooks::setPushVekoChatInterface(
      [&pushed](QObject*, VekoChatDataPtr chat, VEKOROOMTYPE, bool isNew, bool isPrivate) {
        pushed = Pushed{std::move(chat), isNew, isPrivate};
      });
  UserPtr other = pooled("20", "이서준");
  auto p = page(other);
  ASSERT_NE(p->actionRow(), nullptr);
  QToolButton* chat = p->actionRow()->button(tixo::profile::profile_rules::ActionEntry::chat);
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->text(), QStringLiteral("대화하기"));
  QTest::mouseClick(chat, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pushed.has_value(); }));
  // The hook is shared by the whole process and its callback refers to the local above, so it is
  // emptied before that local goes.
  tixo::state::holder_hooks::setPushVekoChatInterface({});

  const QHash<QString, QString> form = formOf(requestsTo("getprivateroom").first());
  EXPECT_EQ(form.value(QStringLiteral("usercode")), QStringLiteral("7"));
  EXPECT_EQ(form.value(QStringLiteral("otherusercode")), QStringLiteral("20"));
  EXPECT_EQ(form.value(QStringLiteral("groupcode")), QStringLiteral("3"));
  EXPECT_TRUE(pushed->isNew);
  // The flag stays false even for a room of two. What marks the room's kind is in its own fields,
  // checked below.
  EXPECT_FALSE(pushed->isPrivate);
  const RoomMainPtr room = pushed->chat->storedRoomInfo();
  EXPECT_EQ(room->privateType, QStringLiteral("3"));
  EXPECT_EQ(room->roomType, QStringLiteral("2"));
  EXPECT_EQ(room->groupCode, QStringLiteral("3"));
  // The order of the two codes counts: first the logged-in user, then the member whose profile was
  // open.
  EXPECT_EQ(room->privateInformation, (Json{{"usercode1", "7"}, {"usercode2", "20"}}));
  QStringList members = room->memberCodes;
  members.sort();
  EXPECT_EQ(members, (QStringList{"20", "7"}));
  EXPECT_EQ(nav_.stackNames(), QStringList()) << "the profile page is not closed by the room";
}

// The fixture's group has voice calls on, yet one's own profile shows no call entry: there the
// edit entry takes its place.
TEST_F(ProfilePage, OwnProfileHasNoMenuAndOtherProfilesHaveOne) {
  auto mine = page(me_);
  // A null button means that the bar was built without it, not that it is hidden.
  EXPECT_EQ(mine->topBar()->button(QStringLiteral("nav_custom_menu")), nullptr);
  ASSERT_NE(mine->actionRow(), nullptr);
  EXPECT_EQ(mine->actionRow()->entries(), (QList<tixo::profile::profile_rules::ActionEntry>{
                                              tixo::profile::profile_rules::ActionEntry::chat,
                                              tixo::profile::profile_rules::ActionEntry::edit}));
  auto theirs = page(pooled("20", "이서준"));
  EXPECT_NE(theirs->topBar()->button(QStringLiteral("nav_custom_menu")), nullptr);
  EXPECT_EQ(theirs->actionRow()->entries(), (QList<tixo::profile::profile_rules::ActionEntry>{
                                                tixo::profile::profile_rules::ActionEntry::chat,
                                                tixo::profile::profile_rules::ActionEntry::voiceCall}));
  // The support member has no panel.
  auto support = page(pooled("1", "키보라"));
  EXPECT_EQ(support->panelWidget(), nullptr);
}

// The taps that rebuild the page come from inside its parts: the action
// row's Edit, and the edit bar's ✕ after an empty name's alert. The part
// that was tapped outlives its own click (its button still finishes the
// release) and goes only once the event loop runs; the page then shows the
// new parts alone.
TEST_F(ProfilePage, APartThatRebuildsThePageOutlivesItsOwnTap) {
  auto p = page(me_);
  ASSERT_NE(p->actionRow(), nullptr);
  // A QPointer turns null when its object is destroyed, so the test can ask whether a part still
  // lives without touching freed memory.
  const QPointer<QToolButton> edit = p->actionRow()->button(tixo::profile::profile_rules::ActionEntry::edit);
  const QPointer<QWidget> panel = p->panelWidget();
  const QPointer<VekoNavigationBar> viewBar = p->topBar();
  ASSERT_TRUE(edit && panel && viewBar);
  // The press and the release are delivered before this call returns, so the page has been rebuilt
  // from within the button's own handler by the next line.
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_TRUE(p->isEditMode());
  EXPECT_TRUE(edit && panel && viewBar) << "deleted inside the click that rebuilt the page";
  EXPECT_FALSE(panel && panel->isVisible());
  EXPECT_EQ(p->panelWidget(), nullptr);
  // Both bars are alive here, so different addresses prove a new bar. After the deletion the same
  // address could be handed out again.
  EXPECT_NE(p->topBar(), viewBar.data());
  // Objects given to deleteLater wait for a deferred-delete event, which the test must deliver
  // itself because no event loop is running around it. The null receiver means every object that
  // is waiting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(edit || panel || viewBar) << "the old parts stay";
  // Hidden children are counted too, so an old bar left behind would make this 2.
  EXPECT_EQ(p->findChildren<VekoNavigationBar*>().size(), 1);

  // The name emptied, the check mark, the alert's answer, and ✕.
  p->nameField()->clear();
  // The bar is asked for anew, since the one held from before the rebuild is gone.
  QTest::mouseClick(p->topBar()->button(QStringLiteral("nav_confirm")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return choices_.size() == 1; }));
  // The refused save has to end first. The busy mark checked at the end can then only come from
  // the ✕.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !p->isBusy(); }));
  // The page was shown without the navigator, so two screens are stacked by hand. Closing must
  // take exactly the upper one away.
  nav_.push(tixo::test::screenNamed(QStringLiteral("Veko_GroupHome")));
  nav_.push(tixo::test::screenNamed(QStringLiteral("VekoProfileView")));
  QTest::mouseClick(p->topBar()->button(QStringLiteral("nav_close")), Qt::LeftButton);
  EXPECT_EQ(nav_.stackNames(), QStringList{"Veko_GroupHome"});
  EXPECT_TRUE(p->isBusy()) << "a second ✕ would close another page";
}

// The picture and the name stand on the page's middle at every width, for
// one's own profile, another's and the edit form.
TEST_F(ProfilePage, ThePictureAndTheNameAreCentredAtEveryWidth) {
  // One page goes through all three widths, so the parts have to move again on each resize and not
  // only stand right when first built.
  for (const bool own : {true, false}) {
    auto p = page(own ? me_ : pooled("20", "이서준"));
    for (int width : {390, 700, 1000}) {
      p->resize(width, 820);
      // A resize only posts the new layout. Without this the positions read below could still
      // belong to the former width.
      QCoreApplication::processEvents();
      for (const char* part : {"profile_picture", "profile_name"}) {
        auto* w = p->findChild<QWidget*>(QString::fromLatin1(part));
        ASSERT_NE(w, nullptr) << part;
        // The parts sit inside other widgets, so their middle is mapped to the page before
        // comparing. The tolerance of 1 covers whole-pixel rounding: a part 100 wide at x 145 has
        // its centre at 145 + 49 = 194, while half of 390 is 195.
        const int centre = w->mapTo(p.get(), w->rect().center()).x();
        EXPECT_NEAR(centre, width / 2, 1) << part << " own " << own << " at " << width;
      }
    }
  }
}

TEST_F(ProfilePage, ThePanelRestsAboveTheBottomAndAFastPullDownCloses) {
  nav_.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav_.push(tixo::test::screenNamed(QStringLiteral("VekoProfileView")));
  auto p = page(pooled("20", "이서준"));
  // The resting place is the page's height less the strip kept at the bottom.
  EXPECT_DOUBLE_EQ(p->panel().restTop, 820 - p->bottomReserve());
  // Negative steps go up. The panel follows above its rest, and the small step back down below
  // must not close the page.
  p->dragBy(-40, -40);
  EXPECT_LT(p->panel().top, p->panel().restTop);
  p->dragBy(10, 10);
  EXPECT_EQ(nav_.stackNames().size(), 2);
  p->dragBy(200, 60);
  EXPECT_EQ(nav_.stackNames(), QStringList{"Veko_Home"});
}

}  // namespace

namespace {

using namespace profile_test;

// Adds nothing to the common fixture: each test makes its own group and switches on the calls it
// needs before building a page.
class ProfileCalls : public ProfileTest {};

TEST_F(ProfileCalls, TheVoiceEntryOpensTheCallScreenThenTheRoom) {
  auto g = group(kGroup);
  g->enable_teethTalk = true;
  holder().setCurrentGroupInfo(g);
  UserPtr other = pooled("20", "이서준");
  // The page is not shown here. Its action row exists once the constructor is done, and the clicks
  // are sent straight to the button.
  VekoProfileView page(other, g, nullptr, ProfileItemWidgetType::group_userprofile);
  QToolButton* voice = page.actionRow()->button(tixo::profile::profile_rules::ActionEntry::voiceCall);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->text(), QStringLiteral("말벤"));

  VEKO_SOCKETSERVICE_INSTANCE().isCalling = true;  // a call is on: nothing opens
  QTest::mouseClick(voice, Qt::LeftButton);
  // The point: nothing may happen in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(nav_.stackNames().isEmpty());
  // The service is one object for the whole process, so the mark is taken back before the click
  // that should work.
  VEKO_SOCKETSERVICE_INSTANCE().isCalling = false;

  QTest::mouseClick(voice, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_.current().name == QLatin1String("PhoneScreen"); }));
  const QVariantMap args = nav_.current().args;
  EXPECT_EQ(args.value(QStringLiteral("mode")).toString(), QStringLiteral("request"));
  EXPECT_EQ(args.value(QStringLiteral("callType")).toString(), QStringLiteral("teethtalk"));
  EXPECT_EQ(args.value(QStringLiteral("sessionId")).toString(), QStringLiteral("20"));
  // Text that is no valid id parses to a null QUuid, whose version is unknown. This one check
  // therefore covers both the form of the id and its being random.
  EXPECT_EQ(QUuid::fromString(args.value(QStringLiteral("callId")).toString()).version(), QUuid::Random);
  // When the call screen has closed, the one-to-one room is looked up.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !requestsTo("getprivateroom").isEmpty(); }));
}

// A call screen that stays until the test takes it away.
QPointer<QObject>& heldCallScreen() {
  // The pointer turns null by itself when the screen is deleted, which lets the waiting loop below
  // tell a new screen from the former one.
  static QPointer<QObject> screen;
  return screen;
}
QCoro::Task<> holdCallScreen(QObject*, tixo::routes::PhoneScreenArgs) {
  // The screen has no parent, so it lives until the test deletes it.
  QObject* screen = new QObject;
  heldCallScreen() = screen;
  auto closing = tixo::widgets::notifications_hooks::untilDestroyed(screen);
  // The task stays suspended here while the call is on. Deleting the screen lets it finish, and
  // the code that opened the call then goes on to the room.
  co_await closing;
}

// The room opens after a call only from the profile that placed it: one
// closed meanwhile opens nothing over what the user went to.
TEST_F(ProfileCalls, ACallEndedAfterItsProfileClosedOpensNoRoom) {
  auto g = group(kGroup);
  g->enable_teethTalk = true;
  holder().setCurrentGroupInfo(g);
  UserPtr other = pooled("20", "이서준");
  tixo::profile::profile_actions::setShowCallScreen(&holdCallScreen);
  // The second round is the counterpart of the first: the same steps with the page alive must ask
  // for a room. It shows that the silence of the first round comes from the closed page.
  for (const bool closedMeanwhile : {true, false}) {
    SCOPED_TRACE(closedMeanwhile ? "the profile closed" : "the profile still there");
    auto page =
        std::make_unique<VekoProfileView>(other, g, nullptr, ProfileItemWidgetType::group_userprofile);
    QToolButton* voice = page->actionRow()->button(tixo::profile::profile_rules::ActionEntry::voiceCall);
    ASSERT_NE(voice, nullptr);
    QTest::mouseClick(voice, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([] { return !heldCallScreen().isNull(); }));
    // Requests pile up over both rounds, so each round compares with its own starting count.
    const qsizetype before = requestsTo("getprivateroom").size();
    // The page must go before the call screen does; that order is the case under test.
    if (closedMeanwhile) page.reset();
    delete heldCallScreen().data();
    if (closedMeanwhile) {
      // The point: no room is asked for in this time.
      tixo::test::runEventLoopFor(std::chrono::milliseconds(300));
      EXPECT_EQ(requestsTo("getprivateroom").size(), before);
    } else {
      EXPECT_TRUE(tixo::test::waitUntil([&] { return requestsTo("getprivateroom").size() > before; }));
    }
  }
  // The replaced call screen is kept outside the test, so it is reset for the tests that follow.
  tixo::profile::profile_actions::setShowCallScreen({});
}

TEST_F(ProfileCalls, OnTheDesktopTheCallEntriesDimWhileACallIsOn) {
  // The desktop's flag changes without the socket service's change
  // notification; the entries follow it all the same.
  auto g = group(kGroup);
  g->enable_teethTalk = true;
  // Both kinds of call are switched on so that both entries stand in the row.
  g->enable_faceTalk = true;
  holder().setCurrentGroupInfo(g);
  VekoProfileView page(pooled("20", "이서준"), g, nullptr, ProfileItemWidgetType::group_userprofile);
  // A button without an effect counts as fully opaque, and so does a missing button. The dimmed
  // check in the middle is what shows that both entries are there.
  const auto opacityOf = [&](tixo::profile::profile_rules::ActionEntry entry) {
    QToolButton* b = page.actionRow()->button(entry);
    auto* effect = b ? qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
  };
  // The checks below hold for the desktop's behaviour alone, so the test stops if it runs as
  // another platform.
  ASSERT_TRUE(tixo::state::socket_hooks::isDesktopPlatform());
  int changes = 0;
  // The page is the connection's context, so the connection ends with it while the service lives
  // on.
  QObject::connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::changed, &page,
                   [&] { ++changes; });
  for (auto entry : {tixo::profile::profile_rules::ActionEntry::voiceCall,
                     tixo::profile::profile_rules::ActionEntry::videoCall})
    EXPECT_DOUBLE_EQ(opacityOf(entry), 1.0);
  VEKO_SOCKETSERVICE_INSTANCE().setisCalling();
  for (auto entry : {tixo::profile::profile_rules::ActionEntry::voiceCall,
                     tixo::profile::profile_rules::ActionEntry::videoCall})
    EXPECT_DOUBLE_EQ(opacityOf(entry), kCallingOpacity);
  EXPECT_DOUBLE_EQ(opacityOf(tixo::profile::profile_rules::ActionEntry::chat), 1.0);
  VEKO_SOCKETSERVICE_INSTANCE().setIsCalling(false);
  for (auto entry : {tixo::profile::profile_rules::ActionEntry::voiceCall,
                     tixo::profile::profile_rules::ActionEntry::videoCall})
    EXPECT_DOUBLE_EQ(opacityOf(entry), 1.0);
  // The change notification itself stays the phones' own.
  EXPECT_EQ(changes, 0);
}

TEST_F(ProfileCalls, ABottomSheetClosesOnAFastPullDownUnlessTold) {
  nav_.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav_.push(tixo::test::screenNamed(QStringLiteral("VekoBottomSheet")));
  {
    // The second argument says whether a pull may close the sheet; the sheet below is built with
    // false.
    VekoBottomSheet sheet(new QWidget, true);
    sheet.dragUpdate(10);  // slow: stays
    EXPECT_EQ(nav_.stackNames().size(), 2);
    sheet.dragUpdate(30);
    EXPECT_EQ(nav_.stackNames(), QStringList{"Veko_Home"});
  }
  // The inner block has destroyed the first sheet by now, so only the fixed one can react to the
  // last pull.
  nav_.push(tixo::test::screenNamed(QStringLiteral("VekoBottomSheet")));
  VekoBottomSheet fixed(new QWidget, false);
  // This step is far above the 30 that closed the first sheet, so only the switch can be holding
  // it open.
  fixed.dragUpdate(200);
  EXPECT_EQ(nav_.stackNames().size(), 2);
}

}  // namespace
