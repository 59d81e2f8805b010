// Writing chat messages: key order, round trips through the stored form for
// every kind and content kind, the stored attachment form (with and without
// content data), and entries that cannot be written.

#include "chat_test_support.h"

#include "foundation/json_write.h"

using namespace chat_test;

namespace {

// Collects the keys in iteration order, so comparing the result checks the sequence and also that
// no key is extra or missing.
std::vector<std::string> keysOf(const tixo::Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Even a message read from nothing but its code writes all nineteen keys, so whoever reads the
// stored form finds each of them, with null for values that were not set.
TEST_F(ChatTest, WriterKeysInTheirFixedOrder) {
  const tixo::Json j = readMessage(R"({"code": "1"})")->toJson();
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"parent", "code", "boxcode", "isblocked", "roomcode",
                                                 "usercode", "message", "utctime", "username", "userimage",
                                                 "linkdatas", "attachedimages", "cachedfile", "attachedfiles",
                                                 "isnoti", "unreads", "type", "schedule", "insertdate"}));
  EXPECT_TRUE(j["boxcode"].is_null());
  EXPECT_TRUE(j["cachedfile"].is_null());
  EXPECT_EQ(j["insertdate"], "2024-05-01 00:00:00.000Z");  // the frozen now, in UTC
}

// Stored dates are in UTC: 23:07 at +09:00 becomes 14:07Z. The fraction .12 is padded to the
// milliseconds .120, and six digits are written only when there are microseconds, as in .120034.
TEST_F(ChatTest, InsertDateWritesMicrosecondsOnlyWhenPresent) {
  EXPECT_EQ(readMessage(R"({"insertdate": "2024-03-05 23:07:09.12+09:00"})")->toJson()["insertdate"],
            "2024-03-05 14:07:09.120Z");
  EXPECT_EQ(readMessage(R"({"insertdate": "2024-03-05 14:07:09.120034Z"})")->toJson()["insertdate"],
            "2024-03-05 14:07:09.120034Z");
}

// A message with everything filled in, of the given kind digit.
tixo::Json fullMessage(const char* type) {
  // Each file kind appears once, and its content_data ranges from complete (VIDEO) to empty
  // (ARCHIVE), so that writing has to fill different gaps for each. Tests rely on the position and
  // order of these files.
  tixo::Json j = json(R"({
    "parent": "40", "code": "41", "boxcode": "9", "isblocked": true, "roomcode": "5", "usercode": "20",
    "message": "자료 보냅니다 https://a.example", "utctime": "2024-05-01 00:00:00.000Z",
    "username": "박학생", "userimage": "abc.png",
    "linkdatas": [{"title": "A", "description": "d", "mimetype": ["text/html"], "url": "https://a.example",
                   "homepage": "https://a.example", "thumbimage": "t", "image": {"width": 3}}],
    "attachedimages": [{"content_type": "IMAGE", "filename": "img1.png",
                        "content_data": {"content_type": "IMAGE", "filename": "사진.png", "extension": "png",
                                         "identifier": "id1", "filesize": 100}}],
    "cachedfile": "/data/a.pdf",
    "attachedfiles": [
      {"content_type": "VIDEO", "filename": "v.mp4", "content_data": {"content_type": "VIDEO", "filename": "v.mp4",
                                                                      "extension": "mp4", "identifier": null, "filesize": 7}},
      {"content_type": "SOUND", "filename": "s.mp3", "content_data": {"filename": "노래.mp3"}},
      {"content_type": "DOCUMENT", "filename": "d.pdf", "content_data": {"extension": "pdf", "filesize": 1.5}},
      {"content_type": "ARCHIVE", "filename": "z.zip", "content_data": {}},
      {"content_type": "EXECUTEABLE", "filename": "x.exe", "content_data": {"identifier": 4}},
      {"content_type": "UNDEFINED", "filename": "u.dat", "content_data": {"content_type": "UNDEFINED"}}],
    "isnoti": true, "unreads": ["7", "8"],
    "schedule": [{"id": 1, "usercode": "20", "paren_type": "CHAT", "parent_code": 41, "groupcode": "3",
                  "origin_code": 5, "title": "발표", "start": "2024-05-03T10:00:00", "end": "2024-05-03T11:30:00",
                  "location": "강당", "description": null, "is_deleted": false}],
    "insertdate": "2024-04-30 23:59:58.123456Z"})");
  // Set as text, the same form in which toJson() writes the kind.
  j["type"] = type;
  return j;
}

class RoundTrip : public ChatTest, public ::testing::WithParamInterface<const char*> {};

// Follows three generations: the message as first read, the one read from its stored form, and a
// third read from the second's stored form. The first may still gain information by being written;
// from the second on nothing may change.
TEST_P(RoundTrip, ReadBackFromItsOwnStoredForm) {
  const ChatMessagePtr first = ChatMessage::fromJson(fullMessage(GetParam()));
  const tixo::Json written = first->toJson();
  const ChatMessagePtr again = ChatMessage::fromJson(written);

  EXPECT_EQ(again->code, "41");
  EXPECT_EQ(again->extras().parent, "40");
  EXPECT_EQ(again->extras().boxcode, QStringLiteral("9"));
  EXPECT_EQ(again->roomcode, "5");
  EXPECT_EQ(again->usercode, "20");
  EXPECT_EQ(again->username, "박학생");
  // The sent "abc.png" lost its extension in the first read, and the bare "abc" must survive the
  // second unharmed.
  EXPECT_EQ(again->userimage, "abc");
  EXPECT_EQ(again->message, first->message);
  EXPECT_EQ(again->utctime(), first->utctime());
  EXPECT_EQ(again->type(), first->type());
  EXPECT_EQ(again->extras().linkdatas, first->extras().linkdatas);
  EXPECT_EQ(again->extras().cachedFilePath, QStringLiteral("/data/a.pdf"));
  EXPECT_TRUE(again->isBlocked);
  EXPECT_TRUE(again->isNoti);
  EXPECT_EQ(again->extras().unreads, (QStringList{"7", "8"}));
  // Compares the instant rather than its text form. The microseconds are checked separately
  // because they are the part easily lost when the date is written.
  EXPECT_TRUE(again->insertDate.isAtSameMomentAs(first->insertDate));
  EXPECT_EQ(again->insertDate.microsecond(), 456);
  ASSERT_EQ(again->extras().vekoSchedule.size(), 1);
  EXPECT_EQ(again->extras().vekoSchedule[0]->toJson(), first->extras().vekoSchedule[0]->toJson());
  // Attachments keep their kind, name and address; their information comes
  // back completed, after which a further round changes nothing.
  const ChatMessagePtr third = ChatMessage::fromJson(again->toJson());
  // Walks the seven attachment lists through pointers to members; fullMessage puts exactly one
  // entry in each.
  for (auto list : {&ChatMessage::Extras::attachedImages, &ChatMessage::Extras::attachedVideos,
                    &ChatMessage::Extras::attachedSounds, &ChatMessage::Extras::attachedDocuments,
                    &ChatMessage::Extras::attachedArchives, &ChatMessage::Extras::attachedExecutables,
                    &ChatMessage::Extras::attachedUndefined}) {
    const auto& a = first->extras().*list;
    const auto& b = again->extras().*list;
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The information is left out of this comparison, since it legitimately grows: the archive
    // starts with an empty object and comes back with five keys. fileindex stays equal because the
    // stored list has the files in the order fullMessage sends them.
    for (const char* key : {"content_type", "filename", "file", "thumb_w128", "fileindex", "msgcode"})
      EXPECT_EQ(a[0][key], b[0][key]) << key;
    // By now the information is complete, so whole entries can be compared.
    EXPECT_EQ(third->extras().*list, b);
  }
  // Compared with the second generation, not the first: d.pdf is sent without a display name, so
  // the first search text lacks it, but writing fills the name in and later reads include it.
  EXPECT_EQ(third->extras().searching_table, again->extras().searching_table);
  // The stored form is stable once written.
  EXPECT_EQ(tixo::jsonText(again->toJson()), tixo::jsonText(written));
}

// One run for each kind digit that the reader knows.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip, ::testing::Values("0", "1", "2", "3"));

// Gaps in content_data are filled from the entry: kind and name are copied, the extension is taken
// from the end of the name, identifier becomes null and filesize 0. Values that were sent win over
// the filled ones.
TEST_F(ChatTest, StoredAttachmentsFillContentDataFromTheEntry) {
  const tixo::Json j = ChatMessage::fromJson(fullMessage("0"))->toJson();
  // This picture came with all five values, so it must be stored exactly as sent.
  EXPECT_EQ(j["attachedimages"], json(R"([{"content_type": "IMAGE", "filename": "img1.png",
      "content_data": {"content_type": "IMAGE", "filename": "사진.png", "extension": "png", "identifier": "id1",
                       "filesize": 100}}])"));
  const tixo::Json files = j["attachedfiles"];
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[0]["content_type"], "VIDEO");
  // The display name sent in content_data stays inside, beside the different stored name s.mp3
  // outside. Just the missing values are added.
  EXPECT_EQ(files[1], json(R"({"content_type": "SOUND", "filename": "s.mp3", "content_data": {
      "content_type": "SOUND", "filename": "노래.mp3", "extension": "mp3", "identifier": null, "filesize": 0}})"));
  // The fractional size must pass through as it is, without being rounded to an integer.
  EXPECT_EQ(files[2]["content_data"], json(R"({"content_type": "DOCUMENT", "filename": "d.pdf",
      "extension": "pdf", "identifier": null, "filesize": 1.5})"));
  // The empty object is the extreme case: each value comes from the entry or from a default, with
  // "zip" cut from "z.zip".
  EXPECT_EQ(files[3]["content_data"], json(R"({"content_type": "ARCHIVE", "filename": "z.zip",
      "extension": "zip", "identifier": null, "filesize": 0})"));
  // Sent as a number and kept as a number; identifiers are not turned into text.
  EXPECT_EQ(files[4]["content_data"]["identifier"], 4);
  EXPECT_EQ(files[5]["content_type"], "UNDEFINED");
  // Addresses, thumbnails and indexes belong to the entry in memory and are not stored. Reading
  // builds them again.
  for (const auto& f : files)
    EXPECT_EQ(keysOf(f), (std::vector<std::string>{"content_type", "filename", "content_data"}));
}

// The entry has no name of its own and its information holds a null one, so the name is taken from
// the code at the end of the address: "code=abc.png" gives "abc.png" and from that the extension
// "png".
TEST_F(ChatTest, ImageNameComesFromTheAddressWhenInformationIsGiven) {
  // Only a code is given; the entries are then put in by hand through editExtras(), which allows
  // shapes the reader would never produce.
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1")});
  m.editExtras().attachedImages.push_back(
      tixo::Json{{"content_type", "IMAGE"},
                 {"file", "https://h/getimage?usercode=7&type=chat&code=abc.png"},
                 {"infomation", {{"filename", nullptr}}}});
  const tixo::Json stored = m.toJson()["attachedimages"];
  EXPECT_EQ(stored, json(R"([{"content_type": "IMAGE", "filename": "abc.png", "content_data": {
      "content_type": "IMAGE", "filename": "abc.png", "extension": "png", "identifier": null, "filesize": 0}}])"));
}

// An information key that is present but null is a normal state, the one a read without
// content_data leaves behind, and must still be written in full.
TEST_F(ChatTest, AttachmentsWithoutInformationAreWrittenFromKindAndName) {
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1")});
  m.editExtras().attachedImages.push_back(
      tixo::Json{{"content_type", nullptr}, {"filename", "p.jpeg"}, {"infomation", nullptr}});
  m.editExtras().attachedDocuments.push_back(
      tixo::Json{{"content_type", "DOCUMENT"}, {"filename", "계획서.hwp"}, {"infomation", nullptr}});
  const tixo::Json j = m.toJson();
  // The null kind of the picture becomes IMAGE outside, while the inner content_type keeps the
  // null.
  EXPECT_EQ(j["attachedimages"], json(R"([{"content_type": "IMAGE", "filename": "p.jpeg", "content_data": {
      "content_type": null, "filename": "p.jpeg", "extension": "jpeg", "identifier": null, "filesize": 0}}])"));
  // A file without content data is kept, not lost.
  EXPECT_EQ(j["attachedfiles"],
            json(R"([{"content_type": "DOCUMENT", "filename": "계획서.hwp", "content_data": {
      "content_type": "DOCUMENT", "filename": "계획서.hwp", "extension": "hwp", "identifier": null,
      "filesize": 0}}])"));
  // The result alone would not show a complaint made along the way, so the log is checked for
  // errors too.
  EXPECT_TRUE(logLines("ERROR ChatMessage toJson()").isEmpty());
}

// One entry that cannot be written must not cost the others or make toJson() throw. A missing
// information key differs from a null one here: it leaves the entry out.
TEST_F(ChatTest, EntriesThatCannotBeWrittenAreLeftOutAndLogged) {
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1")});
  m.editExtras().attachedImages.push_back(
      tixo::Json{{"content_type", "IMAGE"}, {"filename", "silent.png"}});  // no infomation
  // Information that is neither an object nor null counts as an error and is logged.
  m.editExtras().attachedImages.push_back(tixo::Json{{"filename", "bad.png"}, {"infomation", "text"}});
  m.editExtras().attachedImages.push_back(tixo::Json{{"filename", "ok.png"}, {"infomation", nullptr}});
  m.editExtras().attachedVideos.push_back(
      tixo::Json{{"content_type", "VIDEO"}, {"filename", "v.mp4"}});  // no infomation
  // No name and no address to take one from, so there is nothing to store the file under.
  m.editExtras().attachedSounds.push_back(
      tixo::Json{{"content_type", "SOUND"}, {"infomation", tixo::Json::object()}});
  // An empty information object is enough as long as the name is there; this file must survive its
  // broken neighbours.
  m.editExtras().attachedArchives.push_back(
      tixo::Json{{"content_type", "ARCHIVE"}, {"filename", "a.zip"}, {"infomation", tixo::Json::object()}});

  const tixo::Json j = m.toJson();
  ASSERT_EQ(j["attachedimages"].size(), 1u);
  EXPECT_EQ(j["attachedimages"][0]["filename"], "ok.png");
  ASSERT_EQ(j["attachedfiles"].size(), 1u);
  EXPECT_EQ(j["attachedfiles"][0]["filename"], "a.zip");
  // Of the two pictures left out, only bad.png is logged; the one without the information key is
  // skipped silently. For files both failures are logged, the video without information and the
  // sound without a name. Each line is counted from zero because SetUp clears the report.
  EXPECT_EQ(logLines("ERROR ChatMessage toJson() _attachedimages_converted_raw: ").size(), 1);
  EXPECT_EQ(logLines("ERROR ChatMessage toJson() _attachedfiles_converted_raw: ").size(), 2);
}

TEST_F(ChatTest, EntriesOfTheSendPathAreWrittenFromTheirFourKeys) {
  // The send path puts its own entries: only kind, name, address and
  // information count.
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("temporary_code_12345"),
                                  .attachedUndefined = {tixo::Json{{"content_type", "UNDEFINED"},
                                                                   {"filename", "notes.txt"},
                                                                   {"path", "/home/u/notes.txt"},
                                                                   {"infomation", {{"filesize", 12}}}}}});
  // The local path does not reach the stored form, the given size 12 is kept, and the extension
  // "txt" comes from the name.
  EXPECT_EQ(m.toJson()["attachedfiles"], json(R"([{"content_type": "UNDEFINED", "filename": "notes.txt",
      "content_data": {"content_type": "UNDEFINED", "filename": "notes.txt", "extension": "txt",
                       "identifier": null, "filesize": 12}}])"));
}

}  // namespace
