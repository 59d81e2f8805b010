// The room record's reader and writer: the rules key by key, the stored form
// and its key order, round trips, and the in-place merge.

#include "room_test_support.h"

#include "foundation/labels.h"

using namespace room_test;
using tixo::Json;

namespace {

// A room as the server's room answers carry it, every key set; notices as a
// list, member codes and a one-to-one partner map as JSON values.
const char* const kFullRoom = R"({
  "groupcode": "3", "roomcode": "501", "roommain_title": "3학년 2반",
  "roomname": "우리 반", "overrideroomname": "", "displayroomname": "우리 반 방",
  "roomtype": "2", "allowchat": 1, "private": "3",
  "private_information": {"roomcode": 501, "usercode1": "7", "usercode2": "8",
                          "urcode1": "11", "urcode2": "12", "urdelyn1": "N", "urdelyn2": "N",
                          "extra": "left out"},
  "roomimage": "room501.png", "overrideroomimage": "mine.jpg", "roomimagethumb": "ignored",
  "lastread": 9001, "notification": "공지 있음",
  "notifications": [{"articlecode": 41, "roomcode": 501, "msgcode": "9000", "usercode": 7,
                     "override": "내일 준비물", "override_images": ["a.png"], "override_files": null,
                     "override_links": "[]", "state": "Y",
                     "insertdate": "2024-04-30 10:00:00.000", "modifydate": "2024-04-30 11:00:00.000"}],
  "lastreadinfo": [{"members": [{"usercode": "7", "lastread": "9001"}, {"usercode": "8", "lastread": "8990"}]}],
  "favorite": true, "pined": false, "mute": true,
  "membercodes": ["7", 8, "9"], "usercnt": 3,
  "insertdate": "2024-03-02 09:00:00.000Z", "joiningdate": "2024-03-03T10:20:30.123456Z",
  "modifydate": "2024-04-30 11:00:00.5+09:00", "del_yn": "n"
})";

class RoomReadTest : public RoomTest {};

TEST_F(RoomReadTest, FullRoomReadsEveryField) {
  // Has to be pooled before the room is read, because reading already turns the member codes into
  // users.
  const UserPtr a = member(QStringLiteral("8"), QStringLiteral("이지은"));
  const RoomMainPtr r = readRoom(kFullRoom);
  EXPECT_EQ(r->groupCode, "3");
  EXPECT_EQ(r->roomCode, "501");
  EXPECT_EQ(r->roomMainTitle, "3학년 2반");
  EXPECT_EQ(r->roomName, "우리 반");
  EXPECT_EQ(r->overrideRoomName, "");
  EXPECT_EQ(r->displayRoomName, "우리 반 방");
  EXPECT_EQ(r->roomType, "2");
  EXPECT_TRUE(r->allowChat);
  EXPECT_EQ(r->privateType, "3");
  // The partner map is reduced to seven known keys, with values turned into text: the number 501
  // becomes "501" and "extra" is dropped.
  EXPECT_EQ(r->privateInformation, json(R"({"roomcode":"501","usercode1":"7","usercode2":"8","urcode1":"11",
                                            "urcode2":"12","urdelyn1":"N","urdelyn2":"N"})"));
  EXPECT_EQ(r->roomImage, roomAddress("room501.png"));
  // The room's own picture keeps its extension, but the override is cut at the dot, so "mine.jpg"
  // becomes "mine".
  EXPECT_EQ(r->overrideRoomImage, roomAddress("mine"));
  // The thumbnail is derived from the override picture. The "roomimagethumb" value in the map has
  // no say here.
  EXPECT_EQ(r->roomImageThumb, thumbAddress("mine"));
  EXPECT_EQ(r->lastRead, "9001");
  EXPECT_EQ(r->notification, "공지 있음");
  ASSERT_EQ(r->notifications.size(), 1);
  const RoomNotice& n = r->notifications.front();
  EXPECT_EQ(n.articlecode, "41");
  EXPECT_EQ(n.roomcode, "501");
  EXPECT_EQ(n.usercode, "7");
  EXPECT_EQ(n.override, "내일 준비물");
  // Images, files and links are kept as the JSON value they arrived as, whether list, null or
  // text.
  EXPECT_EQ(n.override_images, json(R"(["a.png"])"));
  EXPECT_TRUE(n.override_files.is_null());
  EXPECT_EQ(n.override_links, Json("[]"));  // a text stays a text
  EXPECT_EQ(n.state, "Y");
  ASSERT_EQ(r->lastReadInfo.size(), 1);
  EXPECT_EQ(r->lastReadInfo.front()["members"][1]["lastread"], "8990");
  EXPECT_TRUE(r->favorite);
  EXPECT_FALSE(r->pined);
  EXPECT_TRUE(r->mute);
  EXPECT_EQ(r->memberCodes, (QStringList{"7", "8", "9"}));
  ASSERT_EQ(r->members.size(), 3);
  // Pointer comparison again: code "7" must give the signed-in user's own record.
  EXPECT_EQ(r->members[0], me_);
  EXPECT_EQ(r->members[1], a);
  EXPECT_EQ(r->members[2]->userCode, "9");  // the pool's placeholder
  // The name comes from the label table, so the expected text is looked up by key and not spelled
  // out.
  EXPECT_EQ(r->members[2]->userName, getLocalizedLabel(QStringLiteral("unknown_user")));
  EXPECT_EQ(r->insertDate.toStoredString(), "2024-03-02 09:00:00.000Z");
  // The stored form writes three fraction digits, or six when there are microseconds, and a blank
  // where the input had "T".
  EXPECT_EQ(r->joiningDate.toStoredString(), "2024-03-03 10:20:30.123456Z");
  // The offset is taken off: 11:00:00.5 at +09:00 is 02:00:00.500 in UTC.
  EXPECT_EQ(r->modifyDate.toStoredString(), "2024-04-30 02:00:00.500Z");
  EXPECT_FALSE(r->insertDate.isUtc());  // held in local time
  // The lower-case "n" reads as not deleted.
  EXPECT_FALSE(r->isDeleted);
  EXPECT_TRUE(r->memberNameText.isEmpty());
}

// Absent values don't all read alike. The room code, group code, type and name become the word
// "null", the other texts become "" and the kind and the mark become "0". An isEmpty() check on
// the first four doesn't find a missing value.
TEST_F(RoomReadTest, EmptyMapGivesTheDefaults) {
  const RoomMainPtr r = readRoom("{}");
  EXPECT_EQ(r->roomCode, "null");
  EXPECT_EQ(r->groupCode, "null");
  EXPECT_EQ(r->roomType, "null");
  EXPECT_EQ(r->roomName, "null");
  // The display name doesn't take over the word "null" that the missing room name reads as.
  EXPECT_EQ(r->displayRoomName, "");
  EXPECT_EQ(r->roomMainTitle, "");
  EXPECT_EQ(r->overrideRoomName, "");
  EXPECT_EQ(r->privateType, "0");
  EXPECT_EQ(r->lastRead, "0");
  EXPECT_EQ(r->notification, "");
  EXPECT_TRUE(r->allowChat);
  EXPECT_FALSE(r->favorite || r->pined || r->mute || r->isDeleted);
  EXPECT_TRUE(r->memberCodes.isEmpty());
  EXPECT_TRUE(r->members.isEmpty());
  EXPECT_TRUE(r->notifications.isEmpty());
  EXPECT_TRUE(r->lastReadInfo.isEmpty());
  EXPECT_EQ(r->privateInformation, Json::object());
  // Taken after the room was read and still expected to be the same moment, so the test needs a
  // clock that stands still.
  const tixo::DateTime now = tixo::DateTime::now();
  EXPECT_TRUE(r->insertDate.isAtSameMomentAs(now));
  EXPECT_TRUE(r->joiningDate.isAtSameMomentAs(now));
  EXPECT_TRUE(r->modifyDate.isAtSameMomentAs(now));
}

// One picture case. An empty expected address means no picture at all, which differs from the
// address built for an empty code, as the "null" case shows.
struct ImageCase {
  const char* name;
  const char* members;  // JSON members after "roomcode": "77"
  QString roomImage;
  QString overrideRoomImage;
  QString thumb;
};

// A room picture needs text before its first dot: "abc.png" is kept whole, while "abc", ".png" and
// the number 12 fall back to the room code 77. An explicit null gives no picture. An override
// loses its extension, and ".jpg" gives "jpg". The thumbnail follows the override if there is one,
// otherwise the room picture.
TEST_F(RoomReadTest, PictureCodes) {
  const std::vector<ImageCase> cases = {
      {"absent", "", roomAddress("77"), "", thumbAddress("77")},
      {"null", R"(, "roomimage": null)", "", "", thumbAddress("")},
      {"null with override", R"(, "roomimage": null, "overrideroomimage": "me.png")", "", roomAddress("me"),
       thumbAddress("me")},
      {"empty text", R"(, "roomimage": "")", roomAddress("77"), "", thumbAddress("77")},
      {"no dot", R"(, "roomimage": "abc")", roomAddress("77"), "", thumbAddress("77")},
      {"one dot", R"(, "roomimage": "abc.png")", roomAddress("abc.png"), "", thumbAddress("abc.png")},
      {"leading dot", R"(, "roomimage": ".png")", roomAddress("77"), "", thumbAddress("77")},
      {"two dots", R"(, "roomimage": "a.b.png")", roomAddress("a.b.png"), "", thumbAddress("a.b.png")},
      {"override empty", R"(, "overrideroomimage": "")", roomAddress("77"), "", thumbAddress("77")},
      {"override leading dot", R"(, "overrideroomimage": ".jpg")", roomAddress("77"), roomAddress("jpg"),
       thumbAddress("jpg")},
      {"number code", R"(, "roomimage": 12)", roomAddress("77"), "", thumbAddress("77")},
  };
  for (const ImageCase& c : cases) {
    // The members are pasted in directly after the room code, so a non-empty fragment has to begin
    // with a comma. The "absent" case leaves just the room code.
    const std::string text = std::string(R"({"roomcode": "77")") + c.members + "}";
    const RoomMainPtr r = readRoom(text.c_str());
    EXPECT_EQ(r->roomImage, c.roomImage) << c.name;
    EXPECT_EQ(r->overrideRoomImage, c.overrideRoomImage) << c.name;
    EXPECT_EQ(r->roomImageThumb, c.thumb) << c.name;
  }
}

// On reading, a number above zero allows chat, so 0.5 and 2 do while 0 and -1 don't. Absent and
// null both allow it.
TEST_F(RoomReadTest, AllowChatAndFlags) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"{}", true},
      {R"({"allowchat": null})", true},
      {R"({"allowchat": 0})", false},
      {R"({"allowchat": 1})", true},
      {R"({"allowchat": 2})", true},
      {R"({"allowchat": 0.5})", true},
      {R"({"allowchat": -1})", false},
  };
  for (const auto& [text, allowed] : cases) {
    const RoomMainPtr r = readRoom(text);
    EXPECT_EQ(r->allowChat, allowed) << text;
    // The writer reduces the value to 0 or 1: a room read with 2 is written with 1, and the
    // original number is lost.
    EXPECT_EQ(r->toJson()["allowchat"], allowed ? 1 : 0) << text;
  }
  // The deleted mark is read without regard to case.
  EXPECT_TRUE(readRoom(R"({"del_yn": "y"})")->isDeleted);
  EXPECT_FALSE(readRoom(R"({"del_yn": null})")->isDeleted);
  EXPECT_FALSE(readRoom(R"({"favorite": null, "pined": 1})")->pined);  // only JSON booleans
}

// The order of choice is "displayroomname" if the key is present, even when empty, then a
// non-empty override, then the room name. A null room name gives "" and not "null".
TEST_F(RoomReadTest, DisplayName) {
  const std::vector<std::pair<const char*, QString>> cases = {
      {R"({"roomname": "서버 이름"})", "서버 이름"},
      {R"({"roomname": "서버 이름", "overrideroomname": ""})", "서버 이름"},
      {R"({"roomname": "서버 이름", "overrideroomname": "내 이름"})", "내 이름"},
      {R"({"roomname": "서버 이름", "overrideroomname": "내 이름", "displayroomname": ""})", ""},
      {R"({"roomname": null})", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(readRoom(text)->displayRoomName, name) << text;
}

TEST_F(RoomReadTest, PrivateInformationOnlyForOneToOneRooms) {
  // The partner map is dropped on reading for a kind other than "3", here "1".
  EXPECT_EQ(readRoom(R"({"private": "1", "private_information": {"usercode2": "8"}})")->privateInformation,
            Json::object());
  const RoomMainPtr partial = readRoom(R"({"private": "3", "private_information": {"usercode2": 8}})");
  EXPECT_EQ(partial->privateInformation["usercode2"], "8");
  EXPECT_EQ(partial->privateInformation["urcode1"], "null");
  // Once a map is given, the seven keys are present: one from the input and six filled with
  // "null". Code that reads them must expect that word.
  EXPECT_EQ(partial->privateInformation.size(), 7U);
  // Without a map nothing is filled in and the result is an empty object, so a lookup by key needs
  // a check first.
  EXPECT_EQ(readRoom(R"({"private": "3"})")->privateInformation, Json::object());
}

TEST_F(RoomReadTest, Dates) {
  const tixo::DateTime now = tixo::DateTime::now();
  // The modify date never falls back to the insert date when it is absent.
  const RoomMainPtr noModify = readRoom(R"({"insertdate": "2024-01-01 00:00:00.000Z"})");
  // The absent joining date takes the insert date.
  EXPECT_EQ(noModify->joiningDate.toStoredString(), "2024-01-01 00:00:00.000Z");
  EXPECT_TRUE(noModify->modifyDate.isAtSameMomentAs(now));
  // An unreadable joining or modify date does.
  const RoomMainPtr bad =
      readRoom(R"({"insertdate": "2024-01-01 00:00:00Z", "joiningdate": "soon", "modifydate": null})");
  // A text that doesn't parse, here "soon", is treated like an absent joining date.
  EXPECT_EQ(bad->joiningDate.toStoredString(), "2024-01-01 00:00:00.000Z");
  // A present key with null falls back to the insert date, while a missing key gives now. For this
  // field the two must not be merged into one case.
  EXPECT_EQ(bad->modifyDate.toStoredString(), "2024-01-01 00:00:00.000Z");
  // Without an insert date both fall back to now.
  const RoomMainPtr none = readRoom(R"({"joiningdate": "", "modifydate": "x"})");
  EXPECT_TRUE(none->joiningDate.isAtSameMomentAs(now));
  EXPECT_TRUE(none->modifyDate.isAtSameMomentAs(now));
  // A zone-less text is local (Seoul) time.
  EXPECT_EQ(readRoom(R"({"insertdate": "2024-01-01 09:00:00"})")->insertDate.toStoredString(),
            "2024-01-01 00:00:00.000Z");
}

TEST_F(RoomReadTest, NoticesAsListOrJsonText) {
  const char* entry =
      R"({"articlecode": "1", "msgcode": 5, "state": "Y", "modifydate": "2024-04-01 00:00:00"})";
  const std::string asList = std::string(R"({"notifications": [)") + entry + "]}";
  // The array's text is wrapped in a JSON string and written out again, which quotes and escapes
  // it. The member then holds a text that is itself JSON.
  const std::string asText =
      std::string(R"({"notifications": )") + tixo::jsonText(Json(std::string("[") + entry + "]")) + "}";
  // Both forms have to give the same notice, so one set of checks serves for the two.
  for (const std::string& text : {asList, asText}) {
    const RoomMainPtr r = readRoom(text.c_str());
    ASSERT_EQ(r->notifications.size(), 1) << text;
    EXPECT_EQ(r->notifications[0].msgcode, "5");
    EXPECT_EQ(r->notifications[0].usercode, "null");  // absent members read as "null"
    // The absent image list reads as a JSON null, unlike the plain text members, which read as the
    // word "null".
    EXPECT_TRUE(r->notifications[0].override_images.is_null());
  }
  // Nothing here may throw. The last text is valid JSON but an object, and only a list counts.
  for (const char* empty : {R"({"notifications": ""})", R"({"notifications": null})",
                            R"({"notifications": "not json"})", R"({"notifications": "{}"})"}) {
    EXPECT_TRUE(readRoom(empty)->notifications.isEmpty()) << empty;
  }
}

// Reading makes one member per code, so a code given twice gives two entries. The distinct list
// comes from memberSetupCompletion().
TEST_F(RoomReadTest, MemberCodesOnlyAsJsonValues) {
  const RoomMainPtr twice = readRoom(R"({"groupcode": "3", "membercodes": ["5", "5"]})");
  EXPECT_EQ(twice->memberCodes, (QStringList{"5", "5"}));
  EXPECT_EQ(twice->members.size(), 2);
  EXPECT_EQ(twice->memberSetupCompletion().size(), 1);
  EXPECT_EQ(twice->memberCodes.size(), 2);  // the codes stay as read
  // Unlike the notices, member codes written as a JSON text aren't parsed and count as none.
  const RoomMainPtr text = readRoom(R"({"membercodes": "[\"5\"]"})");
  EXPECT_TRUE(text->memberCodes.isEmpty());
  EXPECT_TRUE(readRoom(R"({"membercodes": null})")->members.isEmpty());
}

// The list is taken whole or not at all: a single bad item also costs the good ones beside it.
TEST_F(RoomReadTest, LastReadInfoItems) {
  // Maps and JSON texts of maps are taken.
  const RoomMainPtr mixed =
      readRoom(R"({"lastreadinfo": [{"members": []}, "{\"members\": [{\"usercode\": \"7\"}]}"]})");
  ASSERT_EQ(mixed->lastReadInfo.size(), 2);
  // The second item was a text and has been parsed, so it can be read like the first.
  EXPECT_EQ(mixed->lastReadInfo[1]["members"][0]["usercode"], "7");
  // One item of another kind drops the whole list, with a log line.
  const RoomMainPtr bad = readRoom(R"({"lastreadinfo": [{"members": []}, 5]})");
  EXPECT_TRUE(bad->lastReadInfo.isEmpty());
  const QStringList lines = logLines(QStringLiteral("ERROR: RoomMain.fromJson() json[lastreadinfo]:"));
  ASSERT_EQ(lines.size(), 1);
  // The log line names the kind of the offending value, "int" for the 5.
  EXPECT_TRUE(lines[0].contains(QStringLiteral("Unexpected type in lastreadinfo list: int")))
      << lines[0].toStdString();
  // The text does parse, but to a list and not to a map, so it is refused as well.
  EXPECT_TRUE(readRoom(R"({"lastreadinfo": ["[1]"]})")->lastReadInfo.isEmpty());
  // A JSON text of the whole list is no list: empty, without a log line.
  debugReportsNotifier().clear();
  // The log was emptied first, because the lines of the failed reads above also contain
  // "lastreadinfo" and would spoil the check that follows.
  EXPECT_TRUE(readRoom(R"({"lastreadinfo": "[{\"members\": []}]"})")->lastReadInfo.isEmpty());
  EXPECT_TRUE(logLines(QStringLiteral("lastreadinfo")).isEmpty());
}

// The expected keys aren't in alphabetical order, so the JSON type has to keep insertion order.
// Adding or moving a key in the writer changes this list.
TEST_F(RoomReadTest, StoredFormKeysInOrder) {
  const Json j = readRoom(kFullRoom)->toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {
      "groupcode",       "roomcode",          "roommain_title", "roomname",    "overrideroomname",
      "displayroomname", "roomtype",          "allowchat",      "private",     "private_information",
      "roomimage",       "overrideroomimage", "roomimagethumb", "lastread",    "notification",
      "notifications",   "lastreadinfo",      "favorite",       "pined",       "mute",
      "membercodes",     "usercnt",           "insertdate",     "joiningdate", "modifydate",
      "del_yn"};
  EXPECT_EQ(keys, expected);
  // Pictures are held as full addresses but written as bare codes, so that the reader can build
  // the addresses again.
  EXPECT_EQ(j["roomimage"], "room501.png");
  EXPECT_EQ(j["overrideroomimage"], "mine");
  EXPECT_EQ(j["roomimagethumb"], "mine");
  EXPECT_EQ(j["usercnt"], 3);
  EXPECT_EQ(j["membercodes"], json(R"(["7","8","9"])"));
  EXPECT_EQ(j["favorite"], true);
  // Written in upper case although the input had "n".
  EXPECT_EQ(j["del_yn"], "N");
  EXPECT_EQ(j["joiningdate"], "2024-03-03 10:20:30.123456Z");
  std::vector<std::string> noticeKeys;
  for (auto it = j["notifications"][0].begin(); it != j["notifications"][0].end(); ++it)
    noticeKeys.push_back(it.key());
  EXPECT_EQ(noticeKeys, (std::vector<std::string>{"articlecode", "roomcode", "msgcode", "usercode",
                                                  "override", "override_images", "override_files",
                                                  "override_links", "state", "insertdate", "modifydate"}));
  // The number 41 became text on reading and is written as text, so the stored form is more
  // uniform than the server's.
  EXPECT_EQ(j["notifications"][0]["articlecode"], "41");
}

TEST_F(RoomReadTest, RoundTripThroughTheStoredForm) {
  const RoomMainPtr a = readRoom(kFullRoom);
  const RoomMainPtr b = RoomMain::fromJson(a->toJson());
  // Compares the stored forms, which covers the written keys without naming each field.
  EXPECT_EQ(b->toJson(), a->toJson());
  // Checked to the microsecond so that a loss in the date text would show.
  EXPECT_EQ(b->modifyDate.microsecondsSinceEpoch(), a->modifyDate.microsecondsSinceEpoch());
  ASSERT_EQ(b->members.size(), a->members.size());
  // Members aren't stored as records. They are looked up again by code, which is why the second
  // room shares the pooled user with the first.
  EXPECT_EQ(b->members[0], me_);  // the pooled record itself
  EXPECT_EQ(b->members[2]->userCode, "9");

  // An empty picture address is written "" and read back as the room-code
  // picture.
  const RoomMainPtr noPicture = readRoom(R"({"roomcode": "9", "roomimage": null})");
  const RoomMainPtr back = RoomMain::fromJson(noPicture->toJson());
  EXPECT_EQ(noPicture->toJson()["roomimage"], "");
  EXPECT_EQ(back->roomImage, roomAddress("9"));
  // "private_information" is written whatever the kind but read for "3" only.
  noPicture->privateInformation = json(R"({"usercode2": "8"})");
  // The room was read without a "private" key and so has kind "0". The writer still puts out the
  // map, and the reader then drops it because of that kind.
  EXPECT_EQ(noPicture->toJson()["private_information"], json(R"({"usercode2": "8"})"));
  EXPECT_EQ(RoomMain::fromJson(noPicture->toJson())->privateInformation, Json::object());
}

TEST_F(RoomReadTest, TableRow) {
  RoomMainPtr r = readRoom(kFullRoom);
  // The input says "n", so the flag is set by hand to tell the state column's "Y" from its usual
  // "N".
  r->isDeleted = true;
  const Json row = r->tableRow();
  std::vector<std::string> keys;
  for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"roomcode", "type", "lastread", "data", "state"}));
  EXPECT_EQ(row["roomcode"], "501");
  EXPECT_EQ(row["type"], "2");
  EXPECT_EQ(row["lastread"], "9001");
  EXPECT_EQ(row["state"], "Y");
  // The data text is parsed before the comparison, so its spacing doesn't matter. It holds the
  // complete stored form, which repeats the values of the other columns.
  EXPECT_EQ(Json::parse(row["data"].get<std::string>()), r->toJson());
}

class RoomMergeTest : public RoomTest {};

TEST_F(RoomMergeTest, MapOfTheStoredFormReplacesFields) {
  const RoomMainPtr held = readRoom(kFullRoom);
  const RoomMainPtr fresh = readRoom(R"({
    "groupcode": "3", "roomcode": "999", "roomname": "새 이름", "displayroomname": "새 표시",
    "roomtype": "1", "allowchat": 0, "private": "0", "roomimage": "new.png", "overrideroomimage": "",
    "lastread": "9100", "notifications": [], "favorite": false, "pined": true, "mute": false,
    "membercodes": ["8", "8"], "insertdate": "2024-01-01 00:00:00Z", "joiningdate": "2024-01-02 00:00:00Z",
    "modifydate": "2024-05-01 00:00:00.000001Z", "del_yn": "Y"})");
  // The map comes from another room's toJson() and so carries each key of the stored form. Partial
  // maps follow other rules and are tested below.
  held->setFromMap(fresh->toJson());
  // The map says "999", but a merge must not turn a held room into another one.
  EXPECT_EQ(held->roomCode, "501");  // never changes
  EXPECT_EQ(held->roomName, "새 이름");
  EXPECT_EQ(held->displayRoomName, "새 표시");
  EXPECT_EQ(held->roomType, "1");
  EXPECT_FALSE(held->allowChat);
  EXPECT_EQ(held->roomImage, roomAddress("new.png"));
  EXPECT_EQ(held->overrideRoomImage, "");
  // The old thumbnail came from the override "mine". With that cleared, the thumbnail goes back to
  // the room picture.
  EXPECT_EQ(held->roomImageThumb, thumbAddress("new.png"));
  EXPECT_EQ(held->lastRead, "9100");
  EXPECT_TRUE(held->notifications.isEmpty());
  EXPECT_TRUE(held->pined);
  EXPECT_FALSE(held->favorite);
  EXPECT_EQ(held->memberCodes, (QStringList{"8", "8"}));
  // Here the merge differs from a first read: "8" given twice makes one member, while the codes
  // keep both entries.
  EXPECT_EQ(held->members.size(), 1);  // rebuilt, distinct
  EXPECT_TRUE(held->isDeleted);
  EXPECT_EQ(held->modifyDate.toStoredString(), "2024-05-01 00:00:00.000001Z");
  EXPECT_EQ(held->joiningDate.toStoredString(), "2024-01-02 00:00:00.000Z");
}

// A missing key leaves its field as it was, except for the three dates.
TEST_F(RoomMergeTest, PartialMaps) {
  const RoomMainPtr r = readRoom(kFullRoom);
  const QString picture = r->roomImage;
  // The "usercnt" of 99 has no effect on the members: the three codes stay as they are.
  r->setFromMap(json(R"({"roomname": "x", "allowchat": "1", "usercnt": 99})"));
  EXPECT_EQ(r->roomImage, picture);  // no "roomimage": kept
  EXPECT_TRUE(r->allowChat);
  EXPECT_EQ(r->memberCodes.size(), 3);
  // The three dates are always set: to now without dates.
  EXPECT_TRUE(r->insertDate.isAtSameMomentAs(tixo::DateTime::now()));
  EXPECT_TRUE(r->modifyDate.isAtSameMomentAs(tixo::DateTime::now()));

  r->setFromMap(json(R"({"roomimage": null, "allowchat": 2, "del_yn": null})"));
  // A null picture clears the address, while a missing key above kept it.
  EXPECT_EQ(r->roomImage, "");
  // Stricter than the first read, where 2 allows chat. The same server value can therefore give
  // different results through fromJson and setFromMap.
  EXPECT_FALSE(r->allowChat);  // only 1 or "1" allow
  EXPECT_FALSE(r->isDeleted);

  // The image code takes the map's room code, not the held one.
  r->setFromMap(json(R"({"roomcode": "600", "roomimage": "", "roomimagethumb": ""})"));
  // An empty picture code falls back to a room code, and the "600" in the map is used for that
  // although the room remains 501.
  EXPECT_EQ(r->roomImage, roomAddress("600"));
  EXPECT_EQ(r->roomImageThumb, thumbAddress("600"));
  EXPECT_EQ(r->roomCode, "501");

  // Values of other kinds leave their field.
  r->setFromMap(json(R"({"membercodes": "[]", "favorite": "yes", "private_information": 3})"));
  // The text "[]" isn't parsed as a list. If it were, the three codes would be gone.
  EXPECT_EQ(r->memberCodes.size(), 3);
  // The text "yes" is no JSON boolean, so the true from the first read stands. It isn't converted,
  // and it doesn't reset the flag to false either.
  EXPECT_TRUE(r->favorite);
  EXPECT_EQ(r->privateInformation["usercode2"], "8");
}

// The trailing underscore of public_ is there because "public" is a C++ keyword. It must not
// appear in the text form.
TEST(RoomKinds, TextForms) {
  EXPECT_EQ(tixo::models::model_room::toString(VEKOROOMTYPE::public_), "VEKOROOMTYPE.public");
  EXPECT_EQ(tixo::models::model_room::toString(VEKOROOMTYPE::personal), "VEKOROOMTYPE.personal");
  EXPECT_EQ(tixo::models::model_room::toString(VEKOROOMTYPE::roomAll), "VEKOROOMTYPE.roomAll");
  EXPECT_EQ(tixo::models::model_room::toString(VEKOROOMTYPE::undefined), "VEKOROOMTYPE.undefined");
  // Fixes the relative order of the kinds, not their numbers: public_ stays before personal, and
  // undefined after roomAll.
  EXPECT_LT(int(VEKOROOMTYPE::public_), int(VEKOROOMTYPE::personal));
  EXPECT_LT(int(VEKOROOMTYPE::roomAll), int(VEKOROOMTYPE::undefined));
}

}  // namespace
