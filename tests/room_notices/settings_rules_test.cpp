// The settings page's rules: who edits, the strips' sizes, the request
// maps of the switches, the leave and the picture and title change, and
// the video tiles' thumbnail address.

#include "chatroom/room_settings_rules.h"

#include "foundation/json_write.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::chatroom::settings;

// The user behind the expected texts below: "7" appears there both as editor and as usercode, and
// "G1" as groupcode.
User me() {
  User u(User::Init{.groupCode = QStringLiteral("G1"), .userCode = QStringLiteral("7")});
  return u;
}

// A room with only its code and type set; the other fields keep their defaults. Type "1" is the
// public room, and tests that need another kind pass it.
RoomMain room(const QString& type = QStringLiteral("1")) {
  RoomMain r;
  r.roomCode = QStringLiteral("900");
  r.roomType = type;
  return r;
}

// Each row is 64 high, so 2 rows give 128 and 4 give 256, but an empty strip keeps a height of 1.
// The rows do not simply grow with the count: 33 pictures take 4, 34 fall back to 1, and 69 take
// 3.
TEST(SettingsRules, PictureStripRowsAndHeights) {
  struct Case {
    qsizetype n;
    int rows;
    qreal height;
  } cases[] = {{0, 0, 1},    {1, 1, 64},  {10, 1, 64},  {11, 2, 128},
               {33, 4, 256}, {34, 1, 64}, {69, 3, 192}, {200, 4, 256}};
  for (const Case& c : cases) {
    EXPECT_EQ(mediaStripRows(c.n), c.rows) << c.n;
    EXPECT_EQ(mediaStripHeight(c.n), c.height) << c.n;
  }
}

TEST(SettingsRules, DocumentStripRowsStayBetweenOneAndTwo) {
  EXPECT_EQ(documentStripRows(1), 1);
  EXPECT_EQ(documentStripRows(4), 1);
  // Four tiles fit in a row, so the fifth document opens the second row. Nine would need a third,
  // but the count stops at 2.
  EXPECT_EQ(documentStripRows(5), 2);
  EXPECT_EQ(documentStripRows(9), 2);
  // At a width of 390 this is 352.5 / 4 = 88.125 per tile, and two rows with the extra 20 come to
  // 196.25.
  EXPECT_DOUBLE_EQ(documentTileExtent(390), (390 - 36 - 1.5) / 4);
  EXPECT_DOUBLE_EQ(documentStripHeight(9, 390), 2 * (390 - 36 - 1.5) / 4 + 20);
}

// In a personal room the member count decides: two members may not edit, even if one is a teacher,
// while three may. In a public room the count does not help; thirty members without the teacher
// flag still get false.
TEST(SettingsRules, WhoMayEditTheRoom) {
  struct Case {
    EditRight r;
    bool can;
  } cases[] = {
      {{.isGroupAdmin = true}, true},
      {{.isTeacher = true, .isPublicRoom = true}, true},
      {{.isTeacher = true, .isPersonalRoom = true, .memberCount = 2}, false},
      {{.isPersonalRoom = true, .memberCount = 2}, false},
      {{.isPersonalRoom = true, .memberCount = 3}, true},
      {{.isPublicRoom = true, .memberCount = 30}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canEditRoom(c.r), c.can);
  // Type "3" shows the invitation only through the first flag, while for type "0" the second flag
  // is enough.
  EXPECT_FALSE(showsInvitation(false, true, QStringLiteral("3")));
  EXPECT_TRUE(showsInvitation(true, false, QStringLiteral("3")));
  EXPECT_TRUE(showsInvitation(false, true, QStringLiteral("0")));
  EXPECT_TRUE(showsSwitches(true, QStringLiteral("0")));
  EXPECT_FALSE(showsSwitches(true, QStringLiteral("3")));
  // Either condition suffices: type "1", or the flag with another type.
  EXPECT_TRUE(leaveOnlyExplains(QStringLiteral("1"), false));
  EXPECT_TRUE(leaveOnlyExplains(QStringLiteral("0"), true));
  EXPECT_FALSE(leaveOnlyExplains(QStringLiteral("0"), false));
}

TEST(SettingsRules, NoticeOnlyCommentsByGroupKind) {
  EXPECT_EQ(noticeOnlyComment(GroupType::SCH_HIGH, true),
            QStringLiteral("공지 전용방은 교직원만 메시지를 보낼 수 있습니다."));
  EXPECT_EQ(noticeOnlyComment(GroupType::CORP, true),
            QStringLiteral("공지 전용방은 사원/일반 사용자는 메시지 보기만 허용됩니다."));
  EXPECT_EQ(noticeOnlyComment(GroupType::FAMILY, true),
            QStringLiteral("공지 전용방은 가족구성원만 메시지를 보낼 수 있습니다."));
  // With false as the second argument the school's own sentence gives way to the general one about
  // the managers.
  EXPECT_EQ(noticeOnlyComment(GroupType::SCH_HIGH, false),
            QStringLiteral("공지 전용방은 운영진만 메시지를 보낼 수 있습니다."));
}

TEST(SettingsRules, TheNoticeOnlySwitchSendsAllowchatAsANumber) {
  // Comparing the whole text pins the order of the keys as well as the values, and shows 0 without
  // quotes.
  const std::string on = tixo::jsonText(announcementRoomInfo(me(), room(QStringLiteral("2")), true));
  EXPECT_EQ(
      on,
      R"({"editor":"7","groupcode":"G1","roomcode":"900","roomtype":"2","allowchat":0,"usercode":"7","message":"modify roomAnnouncementType"})");
  EXPECT_NE(tixo::jsonText(announcementRoomInfo(me(), room(), false)).find(R"("allowchat":1)"),
            std::string::npos);
  // Here roomtype is the new type, not the present one: a room of type "2" switched to public
  // sends "1".
  EXPECT_EQ(
      tixo::jsonText(publicRoomTypeInfo(me(), room(QStringLiteral("2")), true)),
      R"({"editor":"7","groupcode":"G1","roomcode":"900","roomtype":"1","usercode":"7","message":"modify roomType"})");
}

// The list is treated as whole entries, so removing one takes its comma with it. A list with only
// this room becomes empty, and one without it comes back unchanged.
TEST(SettingsRules, LeavingTakesOutTheFirstOccurrenceOnly) {
  EXPECT_EQ(userRoomsWithout(QStringLiteral("5,900,7,900"), QStringLiteral("900")),
            QStringLiteral("5,7,900"));
  EXPECT_EQ(userRoomsWithout(QStringLiteral("900"), QStringLiteral("900")), QString());
  EXPECT_EQ(userRoomsWithout(QStringLiteral("5,6"), QStringLiteral("900")), QStringLiteral("5,6"));
  // leaveRequest puts the given list in as it is. The caller has to take the room out with
  // userRoomsWithout first.
  const tixo::Json body =
      leaveRequest(me(), QStringLiteral("5,6"), QStringLiteral("900"), QStringLiteral("G1"));
  EXPECT_EQ(
      tixo::jsonText(body),
      R"([{"editor":"7","roomcode":"900","userroomour":"5,6","groupcode":"G1","usercode":"7","del_yn":"Y","message":""}])");
}

TEST(SettingsRules, ThePictureAndTitleMapCarriesOnlyWhatWasGiven) {
  // nullopt leaves the key out altogether, while an empty string is sent as an empty value, as the
  // next case shows for roomname.
  EXPECT_EQ(
      tixo::jsonText(roomInformation(me(), room(), std::nullopt, QStringLiteral("새 제목"))),
      R"({"editor":"7","groupcode":"G1","roomcode":"900","roomtype":"1","usercode":"7","message":"modify roomInformation","roomname":"새 제목"})");
  const tixo::Json both = roomInformation(me(), room(), QStringLiteral("ab12.png"), QString());
  EXPECT_EQ(both.value("roomimage", ""), "ab12.png");
  EXPECT_EQ(both.value("roomname", "x"), "");
  EXPECT_EQ(uploadedImageCode(QStringLiteral("ab12.png")), QStringLiteral("ab12"));
  // A name without a dot is already the code and passes through whole.
  EXPECT_EQ(uploadedImageCode(QStringLiteral("ab12")), QStringLiteral("ab12"));
}

TEST(SettingsRules, TheShownRoomPicture) {
  RoomMain r = room(QStringLiteral("2"));
  r.roomImage = QStringLiteral("https://x/room");
  r.memberCodes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
  // With true the room's own picture is held back, but an override set on the room is shown all
  // the same, as the last check proves.
  EXPECT_EQ(shownRoomImage(r, true), QString());
  EXPECT_EQ(shownRoomImage(r, false), QStringLiteral("https://x/room"));
  r.overrideRoomImage = QStringLiteral("https://x/mine");
  EXPECT_EQ(shownRoomImage(r, true), QStringLiteral("https://x/mine"));
}

TEST(SettingsRules, VideoTilesShowTheServersThumbnail) {
  tixo::Json video{{"file", "https://h/getfile?type=attachment&content_type=VIDEO&code=abc.mp4"},
                   {"thumb_w128", ""},
                   {"infomation", {{"content_type", "VIDEO"}}}};
  // The address is built from the code in the file's query. The function also writes it back into
  // the map, so the caller's JSON is changed by the call.
  const QString shown = videoThumbnailAddress(video);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/getimage?type=video_thumb_w128&code=abc.mp4")))
      << shown.toStdString();
  EXPECT_EQ(QString::fromStdString(video.value("thumb_w64", "")), shown);

  // A thumbnail address whose code is the text "null" counts as no thumbnail, and the code is
  // taken from the file instead.
  tixo::Json nulled{{"file", "https://h/getfile?code=real.mp4"},
                    {"thumb_w128", "https://h/getimage?type=chat_thumb_w128&code=null"},
                    {"infomation", {{"content_type", "VIDEO"}}}};
  EXPECT_TRUE(videoThumbnailAddress(nulled).endsWith(QStringLiteral("code=real.mp4")));

  tixo::Json bare{{"file", "https://h/getimage?code=p.png"}};
  EXPECT_EQ(videoThumbnailAddress(bare), QStringLiteral("https://h/getimage?code=p.png"));
  // An item without infomation is treated as a picture: its file address comes back unchanged, and
  // the missing object is filled in with the type IMAGE.
  EXPECT_EQ(bare["infomation"].value("content_type", ""), "IMAGE");
}

}  // namespace
