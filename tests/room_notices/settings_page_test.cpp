// The room settings page against the fake server: the notice-only switch's
// request and its roll-back, the leave and a failed leave, the picture and
// title change of a public room, the colour reaching the open room, and the
// page drawn at three widths.

#include "chat_room_fixture.h"
#include "support/screen_check.h"

#include "chatroom/room_media_strips.h"
#include "chatroom/room_page_parts.h"
#include "chatroom/room_settings_page.h"
#include "foundation/preferences_store.h"
#include "models/model_group.h"
#include "platform/picture_picker_fake.h"
#include "widgets/membership_routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace chatroom_test;
using tixo::chatroom::ChatInterfaceSettingPage;
using tixo::chatroom::SettingsPageArgs;

class SettingsPage : public ChatRoomTest {
 protected:
  // Dialogs are recorded and answered in the same call, so run() on a method that asks a question
  // can finish without a tap. The two responders accept every update; a test that wants a refusal
  // queues its own answer in front of them.
  void SetUp() override {
    ChatRoomTest::SetUp();
    auto loading = tixo::PreferencesStore::getInstance();
    run(std::move(loading));
    me->userType = QStringLiteral("1");  // a teacher
    // The holder and the test share one user object, so a change the page makes to the user can be
    // read back through me.
    holder().userinfo = me;
    tixo::chatroom::setRoomDialogPresenter(
        [this](QWidget*, const tixo::chatroom::RoomDialog& d, std::function<void(int)> a) {
          dialogs.append(d);
          a(dialogAnswer);
        });
    http.setResponder("/updateroominfo",
                      [](const RecordedRequest&) { return FakeAnswer::json("[{\"result\":\"success\"}]"); });
    http.setResponder("/updateuserroominformation",
                      [](const RecordedRequest&) { return FakeAnswer::json("[{\"result\":\"success\"}]"); });
  }
  // The order matters. The presenter captures this fixture and a picker may be a local of the
  // finished test, so both are taken out first. The page goes next, while the base fixture that it
  // was working with still stands.
  void TearDown() override {
    tixo::chatroom::setRoomDialogPresenter({});
    tixo::platform::setPicturePicker(nullptr);
    page.reset();
    ChatRoomTest::TearDown();
  }
  // Replaces the page of an earlier call, so a reference returned before is no longer valid after
  // a second one. With images = 2 the strip gets the message codes "1" and "2" and the files x0
  // and x1.
  ChatInterfaceSettingPage& openPage(VekoChatDataPtr chat, int images = 0) {
    SettingsPageArgs args;
    args.chatData = std::move(chat);
    for (int i = 0; i < images; ++i) {
      args.images->append(tixo::Json{{"content_type", "IMAGE"},
                                     {"msgcode", std::to_string(i + 1)},
                                     {"file", "https://127.0.0.1:1/getimage?code=x" + std::to_string(i)},
                                     {"thumb_w128", ""}});
    }
    page = std::make_unique<ChatInterfaceSettingPage>(std::move(args));
    page->resize(390, 800);
    return *page;
  }
  // This request is a form whose roominfo field holds JSON as text, so it is decoded twice: first
  // the form, then the field. The /updateuserroominformation body is JSON itself and is parsed
  // directly in the tests.
  tixo::Json roominfoOf(const RecordedRequest& r) const {
    return tixo::parseJson(field(formOf(r.body), QStringLiteral("roominfo")).toStdString());
  }

  QList<tixo::chatroom::RoomDialog> dialogs;
  // The button number handed to each dialog's callback. With 1 the leave goes ahead and sends its
  // request.
  int dialogAnswer = 1;
  std::unique_ptr<ChatInterfaceSettingPage> page;
};

TEST_F(SettingsPage, NoticeOnlySendsAllowchatZeroAsANumberAndAppliesAfterTheAnswer) {
  VekoChatDataPtr chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                                  QStringLiteral("0"), QStringLiteral("2"));
  ChatInterfaceSettingPage& p = openPage(chat);
  ASSERT_NE(p.findChild<QWidget*>(QStringLiteral("notice_only_row")), nullptr);
  run(p.setAnnouncementRoom(true));
  const QList<RecordedRequest> sent = requestsTo("/updateroominfo");
  ASSERT_EQ(sent.size(), 1);
  const tixo::Json info = roominfoOf(sent.first());
  ASSERT_TRUE(info.contains("allowchat"));
  // The type is checked apart from the value, because the server is to get the number 0 and not
  // the text "0".
  EXPECT_TRUE(info["allowchat"].is_number_integer());
  // The sense is reversed between switch and field: notice-only on is allowchat 0, off is 1.
  EXPECT_EQ(info["allowchat"].get<int>(), 0);
  EXPECT_EQ(info.value("message", ""), "modify roomAnnouncementType");
  // The switch sends the room's present type along unchanged.
  EXPECT_EQ(info.value("roomtype", ""), "2");
  EXPECT_FALSE(chat->getRoomInfo()->allowChat);
  EXPECT_TRUE(p.isNoticeOnly());

  // No answer: the switch goes back and the room keeps its value.
  http.queueAnswer("/updateroominfo", FakeAnswer::json("{}", 500));
  // The queued answer refuses this one request. Both the switch and the room's allowChat must
  // still hold what the first, accepted request left.
  run(p.setAnnouncementRoom(false));
  EXPECT_TRUE(p.isNoticeOnly());
  EXPECT_FALSE(chat->getRoomInfo()->allowChat);
}

TEST_F(SettingsPage, LeavingSendsTheRoomsWithoutThisOneAndAFailedLeaveKeepsTheRoom) {
  VekoChatDataPtr chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                                  QStringLiteral("0"), QStringLiteral("2"));
  // The room stands between two others, so taking it out must also close the gap: "5,900,6"
  // becomes "5,6" with one comma.
  me->userRoomOur = QStringLiteral("5,900,6");
  ChatInterfaceSettingPage& p = openPage(chat);

  // Queued for one request only. The first leave meets the 500, and the second falls back to the
  // responder from SetUp and succeeds.
  http.queueAnswer("/updateuserroominformation", FakeAnswer::json("{}", 500));
  run(p.leaveChatRoom());
  // The question comes before the request, so it is asked even for a leave that the server then
  // refuses.
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_EQ(dialogs.first().text, QStringLiteral("채팅방에서 나가기를 선택하셨습니다. 채팅방에서 나갈까요?"));
  // The user's room list and the holder's chat are changed only after a good answer. After the
  // failure both are as before, and leaving can be tried again.
  EXPECT_EQ(me->userRoomOur, QStringLiteral("5,900,6"));
  EXPECT_NE(holder().chatDataPersonal.find(kRoom), nullptr);

  run(p.leaveChatRoom());
  const QList<RecordedRequest> sent = requestsTo("/updateuserroominformation");
  // The refused request is counted as well; the body checked below is that of the second.
  ASSERT_EQ(sent.size(), 2);
  const tixo::Json body = tixo::parseJson(sent.last().decodedBody().toStdString());
  ASSERT_TRUE(body.is_array());
  EXPECT_EQ(body[0].value("del_yn", ""), "Y");
  EXPECT_EQ(body[0].value("userroomour", ""), "5,6");
  EXPECT_EQ(me->userRoomOur, QStringLiteral("5,6"));
  EXPECT_EQ(holder().chatDataPersonal.find(kRoom), nullptr);
}

// makeRoom() without arguments gives the public room. The dialog is answered with 1 here too, yet
// nothing is sent: for this kind of room the answer does not lead to a leave.
TEST_F(SettingsPage, APublicRoomExplainsInsteadOfLeaving) {
  VekoChatDataPtr chat = makeRoom();
  ChatInterfaceSettingPage& p = openPage(chat);
  run(p.leaveChatRoom());
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs.first().text.startsWith(QStringLiteral("우리의 방은 ")));
  EXPECT_TRUE(requestsTo("/updateuserroominformation").isEmpty());
}

TEST_F(SettingsPage, APublicRoomsPictureAndTitleGoOutInTwoRequests) {
  VekoChatDataPtr chat = makeRoom();
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("room.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  // The picker lives on this test's stack and only its address is installed, so it must outlast
  // every pickImage() call below. TearDown takes the address out again.
  tixo::platform::FakePicturePicker picker;
  picker.setStanding(QStringList{picture});
  tixo::platform::setPicturePicker(&picker);
  // The name in this answer is used twice: whole, as roomimage in both requests, and without its
  // extension, as the code at the end of the picture's address.
  http.setAnswer("/upload_content", FakeAnswer::json(R"({"filename":"ab12.png"})"));

  ChatInterfaceSettingPage& p = openPage(chat);
  ASSERT_TRUE(p.canEditRoom());
  // The same method opens and submits the edit. Outside edit mode it only enters it; inside, it
  // sends what was given, or stays when there is nothing to send.
  run(p.setRoomInfomation());  // into edit mode
  ASSERT_TRUE(p.isEditMode());
  run(p.setRoomInfomation());  // nothing given: stays, sends nothing
  EXPECT_TRUE(p.isEditMode());
  EXPECT_TRUE(requestsTo("/updateroominfo").isEmpty());

  run(p.pickImage());
  ASSERT_NE(p.titleField(), nullptr);
  p.titleField()->setText(QStringLiteral("3학년 2반"));
  // QLineEdit emits no textEdited for setText, so the test hands the title to the buffer itself,
  // as the page would have it after typing.
  p.updateRoomNameBuffer(QStringLiteral("3학년 2반"));
  run(p.setRoomInfomation());
  // The second request may still be on its way when run() returns, so it is waited for before
  // either body is read.
  ASSERT_TRUE(settle([&] { return !requestsTo("/updateuserroominformation").isEmpty(); }));

  const QList<RecordedRequest> first = requestsTo("/updateroominfo");
  ASSERT_EQ(first.size(), 1);
  const tixo::Json info = roominfoOf(first.first());
  EXPECT_EQ(info.value("roomimage", ""), "ab12.png");
  EXPECT_EQ(info.value("roomname", ""), "3학년 2반");
  EXPECT_EQ(info.value("message", ""), "modify roomInformation");
  const tixo::Json second =
      tixo::parseJson(requestsTo("/updateuserroominformation").first().decodedBody().toStdString());
  ASSERT_TRUE(second.is_array());
  // The default "x" tells a missing key from an empty value: roomname must be present and empty
  // here, although the first request carried the new title.
  EXPECT_EQ(second[0].value("roomname", "x"), "");
  EXPECT_EQ(second[0].value("roomimage", ""), "ab12.png");
  const RoomMainPtr room = chat->getRoomInfo();
  // The room takes the title from the edit, not the empty name of the second request.
  EXPECT_EQ(room->overrideRoomName, QStringLiteral("3학년 2반"));
  EXPECT_TRUE(room->overrideRoomImage.endsWith(QStringLiteral("code=ab12")));
  EXPECT_FALSE(p.isEditMode());
}

// The upload comes before the update, because the update needs the file name that the upload
// returns. When the upload is refused there is no name, so /updateroominfo is not called and the
// room keeps its picture.
TEST_F(SettingsPage, AFailedUploadSendsNothing) {
  VekoChatDataPtr chat = makeRoom();
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("room.png"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  tixo::platform::FakePicturePicker picker;
  picker.setStanding(QStringList{picture});
  tixo::platform::setPicturePicker(&picker);
  http.setAnswer("/upload_content", FakeAnswer::json("{}", 500));
  ChatInterfaceSettingPage& p = openPage(chat);
  const QString before = chat->getRoomInfo()->overrideRoomImage;
  // The three steps are entering edit mode, choosing the picture and submitting. The refusal comes
  // only in the last one or in the choice before it; the checks hold for both.
  run(p.setRoomInfomation());
  run(p.pickImage());
  run(p.setRoomInfomation());
  EXPECT_TRUE(requestsTo("/updateroominfo").isEmpty());
  EXPECT_EQ(chat->getRoomInfo()->overrideRoomImage, before);
}

TEST_F(SettingsPage, TheColourReachesTheOpenRoom) {
  poolMessages(2);
  VekoChatDataPtr chat = makeRoom();
  // The room and the settings page are built on the same chat data, with the room opened first, so
  // the page's choice has an open room to reach.
  VekoChatInterfaceState& room = open(chat);
  ChatInterfaceSettingPage& p = openPage(chat);
  p.selectColor(4);
  EXPECT_EQ(room.backgroundColorIndex(), 4);
  EXPECT_EQ(room.backgroundColor(), QColor::fromRgba(0xFFDAD8F5u));
}

// The invitation row answers a tap anywhere on it: on its title, its
// explanation, its arrow and the blank between them.
TEST_F(SettingsPage, ATapAnywhereOnTheInvitationRowOpensTheInvitations) {
  VekoChatDataPtr chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                                  QStringLiteral("0"), QStringLiteral("2"));
  ChatInterfaceSettingPage& p = openPage(chat);
  // The row gets its real geometry only once the page is shown and the pending events have run.
  // The points below are computed from that geometry.
  p.show();
  tixo::test::processReadyEvents();
  auto* row = p.findChild<QWidget*>(QStringLiteral("invitation_row"));
  ASSERT_NE(row, nullptr);
  const QList<QLabel*> parts = row->findChildren<QLabel*>();
  // findChildren searches the whole row, so any label added to it, however deep, breaks this count
  // and must be added here.
  ASSERT_EQ(parts.size(), 3);  // title, explanation, arrow
  struct Spot {
    const char* what;
    QPoint at;  // in the row
  };
  QList<Spot> spots;
  for (QLabel* w : parts)
    spots.append(Spot{w->pixmap().isNull() ? "a text" : "the arrow", w->mapTo(row, w->rect().center())});
  // Three quarters across at half height is taken as the blank between the texts and the arrow; at
  // a page width of 390 the point must stay clear of both.
  spots.append(Spot{"the blank right of the texts", QPoint(row->width() * 3 / 4, row->height() / 2)});
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.what);
    const qsizetype before = navigator.entries().size();
    // childAt finds the child under the point, as a real tap would, and gives null where the row
    // has none. The assertion therefore also demands that the blank is covered by a child.
    QWidget* hit = row->childAt(spot.at);
    ASSERT_NE(hit, nullptr);
    // mouseClick takes a point in the clicked widget's own coordinates, so the spot is mapped from
    // the row into the child.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(row, spot.at));
    // Exactly one more entry: a tap handled by both the child and the row would push the screen
    // twice and fail here.
    ASSERT_EQ(navigator.entries().size(), before + 1);
    EXPECT_EQ(navigator.current().name, tixo::shell::screenName<tixo::routes::RoomInvitationArgs>());
  }
}

TEST_F(SettingsPage, ThePageRendersAtThreeWidths) {
  VekoChatDataPtr chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                                  QStringLiteral("0"), QStringLiteral("2"));
  auto group = holder().fnCurrentGroupInfo();
  // The group's kind decides texts on the page, such as the notice-only explanation, so it is set
  // before any page is built.
  group->type = GroupType::SCH_HIGH;
  SettingsPageArgs args;
  args.chatData = chat;
  for (int i = 0; i < 14; ++i)
    args.images->append(tixo::Json{{"msgcode", std::to_string(i + 1)}, {"file", ""}, {"thumb_w128", ""}});
  // The file name and extension sit in the nested infomation object, and its key must keep this
  // spelling. The long name tests how the tile copes with text wider than itself.
  args.documents->append(tixo::Json{{"msgcode", "30"},
                                    {"file", ""},
                                    {"time", "2024-05-01 01:00:00.000Z"},
                                    {"infomation",
                                     {{"content_type", "DOCUMENT"},
                                      {"filename", "가정통신문_5월_현장체험학습_안내.pdf"},
                                      {"extension", "pdf"}}}});
  args.documents->append(tixo::Json{
      {"msgcode", "31"},
      {"file", ""},
      {"time", "2024-05-02 01:00:00.000Z"},
      {"infomation", {{"content_type", "DOCUMENT"}, {"filename", "시간표.xlsx"}, {"extension", "xlsx"}}}});
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  for (int width : {390, 700, 1000}) {
    // Each width gets a page of its own, so no layout or edit state carries over from the width
    // before.
    SettingsPageArgs copy = args;
    ChatInterfaceSettingPage p(copy);
    p.resize(width, 1000);
    p.show();
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(100ms);
    EXPECT_TRUE(p.grab().save(dir + QStringLiteral("room_settings_%1.png").arg(width)));
    SCOPED_TRACE(width);
    // The picture strip holds the fourteen pictures, the document strip the
    // two documents; the page itself fits the window.
    tixo::chatroom::MediaStrip* pictures = p.strip(tixo::chatroom::StripKind::images);
    tixo::chatroom::MediaStrip* documents = p.strip(tixo::chatroom::StripKind::documents);
    ASSERT_TRUE(pictures);
    ASSERT_TRUE(documents);
    EXPECT_TRUE(pictures->isVisible());
    EXPECT_TRUE(documents->isVisible());
    // Counts the items the strip was given, not the tiles on the screen, so the number is the same
    // at each width.
    EXPECT_EQ(pictures->args().items->size(), 14);
    EXPECT_EQ(documents->args().items->size(), 2);
    EXPECT_GT(pictures->tileSide(), 0);
    EXPECT_FALSE(p.isEditMode());
    TIXO_EXPECT_ALL_SHOWN(&p, "the room settings at " + std::to_string(width));
    // Edit mode is drawn at the narrowest width only. It comes last in the loop because it changes
    // the page that the checks above expect outside edit mode.
    if (width == 390) {
      run(p.setRoomInfomation());
      // For the picture alone: what it shows settles (layouts, fades) in this time.
      tixo::test::runEventLoopFor(50ms);
      EXPECT_TRUE(p.grab().save(dir + QStringLiteral("room_settings_edit_%1.png").arg(width)));
      EXPECT_TRUE(p.isEditMode());
      ASSERT_TRUE(p.titleField());
      EXPECT_TRUE(p.titleField()->isVisible());
      TIXO_EXPECT_ALL_SHOWN(&p, "the room settings in edit mode at 390");
    }
  }
}

}  // namespace
