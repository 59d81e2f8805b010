// Reading chat messages: kinds, the sender's picture code, links, attachments
// of every content kind with their addresses and search words, unread lists,
// dates, schedules, and the shapes that fail the read.

#include "chat_test_support.h"

#include "models/record_error.h"

using namespace chat_test;

namespace {

// The whole message object as JSON text, and the kind word that type() must give for it.
struct KindCase {
  const char* json;
  const char* kind;
};
// GoogleTest finds this by argument-dependent lookup and prints the JSON of a failing case.
// Without it the struct would show up as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.json; }

// Combines the shared fixture with a parameter, so the login and the frozen clock of
// ChatTest::SetUp are in place for each case.
class KindRead : public ChatTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindRead, TypeGivesKindWord) {
  const ChatMessagePtr m = readMessage(GetParam().json);
  EXPECT_EQ(m->type().toStdString(), GetParam().kind);
}

// The digit counts whether it comes as a number or as text. Whatever is not a known digit falls
// back to "instant": the unknown "7", the word "boxmessage" (words are not accepted on reading),
// and an integer too long for 64 bits, which must not make the read fail.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindRead,
    ::testing::Values(KindCase{R"({"type": 2})", "callmsg"}, KindCase{R"({"type": "7"})", "instant"},
                      KindCase{R"({})", "instant"}, KindCase{R"({"type": "0"})", "instant"},
                      KindCase{R"({"type": "1"})", "boxmessage"}, KindCase{R"({"type": 3})", "emoticon"},
                      KindCase{R"({"type": "boxmessage"})", "instant"},
                      KindCase{R"({"type": 123456789012345678901234567890})", "instant"}));

// The opposite direction of KindRead. A word outside the four kinds is written as "0", so it would
// come back as "instant".
TEST_F(ChatTest, KindWordsWriteTheirDigitsAndAnythingElseZero) {
  const struct {
    const char* word;
    const char* digit;
  } cases[] = {{"instant", "0"}, {"boxmessage", "1"}, {"callmsg", "2"}, {"emoticon", "3"}, {"other", "0"}};
  for (const auto& c : cases) {
    // Built through Init instead of being read, because the reader turns unknown kinds into
    // "instant" and could never deliver the word "other".
    ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1"), .type = QString::fromUtf8(c.word)});
    EXPECT_EQ(m.toJson()["type"], c.digit) << c.word;
  }
}

// A message object and the userimage expected from it, which is a code without its file extension.
struct ImageCase {
  const char* json;
  const char* code;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.json; }

class UserImageRead : public ChatTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(UserImageRead, PictureCodeOfTheSender) {
  EXPECT_EQ(readMessage(GetParam().json)->userimage.toStdString(), GetParam().code);
}

// "1234.jpg" loses its extension. An empty text falls back to the sender's code "15", while null
// or a missing key leaves the picture empty, so the three kinds of nothing must be kept apart.
// ".jpg" has nothing before its dot and yields "jpg". The number 99 is taken as the text "99".
INSTANTIATE_TEST_SUITE_P(Pictures, UserImageRead,
                         ::testing::Values(ImageCase{R"({"usercode": "15", "userimage": "1234.jpg"})",
                                                     "1234"},
                                           ImageCase{R"({"usercode": "15", "userimage": ""})", "15"},
                                           ImageCase{R"({"usercode": "15", "userimage": null})", ""},
                                           ImageCase{R"({"usercode": "15"})", ""},
                                           ImageCase{R"({"usercode": "15", "userimage": ".jpg"})", "jpg"},
                                           ImageCase{R"({"usercode": 15, "userimage": 99})", "99"}));

// An empty object is a valid message: each key checked in the first half may be missing. The
// second half sends the codes partly as numbers, which must arrive as text.
TEST_F(ChatTest, PlainFieldsAndTheirDefaults) {
  const ChatMessagePtr bare = readMessage("{}");
  EXPECT_EQ(bare->code, "unknown");
  EXPECT_EQ(bare->extras().parent, "");
  // An unset value, not an empty text. The cached file path below behaves the same way, and the
  // writer turns both into null.
  EXPECT_FALSE(bare->extras().boxcode);
  EXPECT_EQ(bare->roomcode, "");
  EXPECT_EQ(bare->usercode, "");
  EXPECT_EQ(bare->username, "");
  EXPECT_EQ(bare->message, "");
  EXPECT_EQ(bare->utctime(), "");
  EXPECT_FALSE(bare->extras().cachedFilePath);
  EXPECT_FALSE(bare->isBlocked);
  EXPECT_FALSE(bare->isNoti);
  EXPECT_FALSE(bare->isMine);
  EXPECT_FALSE(bare->isFailed);
  EXPECT_FALSE(bare->isProcessing);
  EXPECT_FALSE(bare->hasSchedule);
  EXPECT_TRUE(bare->extras().linkdatas.empty());
  EXPECT_TRUE(bare->extras().unreads.isEmpty());
  EXPECT_TRUE(bare->extras().vekoSchedule.isEmpty());
  // Exact equality works only because the fixture's clock stands still; with a running clock the
  // two calls of now() would differ.
  EXPECT_EQ(bare->insertDate, tixo::DateTime::now());  // no date: the current local time

  // There is no key for isMine here. It comes out true because the sender "7" equals the code of
  // the user that SetUp logs in, and the sender "8" further down gives false.
  const ChatMessagePtr m = readMessage(
      R"({"code": 42, "parent": 40, "boxcode": 9, "roomcode": 5, "usercode": "7", "username": "김교사",
          "message": "안녕", "utctime": "2024-05-01 01:02:03.000Z", "cachedfile": "/tmp/a.pdf",
          "isblocked": true, "isnoti": true})");
  EXPECT_EQ(m->code, "42");
  EXPECT_EQ(m->extras().parent, "40");
  EXPECT_EQ(m->extras().boxcode, QStringLiteral("9"));
  EXPECT_EQ(m->roomcode, "5");
  EXPECT_EQ(m->username, "김교사");
  EXPECT_EQ(m->message, "안녕");
  EXPECT_EQ(m->extras().cachedFilePath, QStringLiteral("/tmp/a.pdf"));
  EXPECT_TRUE(m->isBlocked);
  EXPECT_TRUE(m->isNoti);
  EXPECT_TRUE(m->isMine);  // the logged-in member's code
  EXPECT_FALSE(readMessage(R"({"usercode": "8"})")->isMine);
}

// The placeholder name needs both conditions: the code is zero, as text or as number, and the name
// was sent but is empty or null. With code "15" an empty name stays empty.
TEST_F(ChatTest, EmptySenderNameOfMessageZeroIsTheUnknownUser) {
  EXPECT_EQ(readMessage(R"({"code": "0", "username": ""})")->username, "알 수 없는 사용자");
  EXPECT_EQ(readMessage(R"({"code": 0, "username": null})")->username, "알 수 없는 사용자");
  EXPECT_EQ(readMessage(R"({"code": "15", "username": ""})")->username, "");
  EXPECT_EQ(readMessage(R"({"code": "0"})")->username, "");  // absent stays empty
}

// The list keeps its order while dropping repeats, and the number 6 becomes "6". Unlike links and
// attachments, a list packed into JSON text is not unpacked here; it counts as no unreads and does
// not throw.
TEST_F(ChatTest, UnreadsKeepFirstOccurrencesAndRefuseJsonText) {
  EXPECT_EQ(readMessage(R"({"unreads": ["5", "5", 6, "5"]})")->extras().unreads, (QStringList{"5", "6"}));
  EXPECT_TRUE(readMessage(R"({"unreads": "[\"5\"]"})")->extras().unreads.isEmpty());
  EXPECT_TRUE(readMessage(R"({"unreads": null})")->extras().unreads.isEmpty());
}

// A text ending in Z is converted to local time: 14:07 UTC is 23:07 in Seoul, nine hours ahead,
// and writing it gives the UTC text again. A text without an offset is already local and keeps
// hour 14. Text that is no date falls back to now, whereas null or a number throws, as the failure
// cases at the end show.
TEST_F(ChatTest, InsertDateIsReadAsLocalTime) {
  const ChatMessagePtr utc = readMessage(R"({"insertdate": "2024-03-05 14:07:09.120Z"})");
  EXPECT_FALSE(utc->insertDate.isUtc());
  EXPECT_EQ(utc->insertDate.toStoredString(), "2024-03-05 14:07:09.120Z");
  EXPECT_EQ(utc->insertDate.hour(), 23);  // Seoul

  const ChatMessagePtr local = readMessage(R"({"insertdate": "2024-03-05T14:07:09.123456"})");
  EXPECT_EQ(local->insertDate.hour(), 14);
  // The fraction .123456 splits into 123 milliseconds and 456 microseconds; microsecond() gives
  // just the last three digits.
  EXPECT_EQ(local->insertDate.microsecond(), 456);

  const ChatMessagePtr bad = readMessage(R"({"insertdate": "yesterday"})");
  EXPECT_EQ(bad->insertDate, tixo::DateTime::now());
}

// --- links ---

TEST_F(ChatTest, LinksReadTheSameAsListOrJsonText) {
  // The first link has a key the reader does not know and lacks some that it does. The second is
  // nearly empty, to show what gets filled in.
  const char* list =
      R"({"linkdatas": [{"url": "https://a.example", "title": "A", "mimetype": ["text/html"],
                          "image": {"width": 10}, "extra": 1},
                         {"title": null, "homepage": 7}]})";
  const ChatMessagePtr fromList = readMessage(list);
  tixo::Json asText = json(list);
  // Replaces the list by its own serialized text and leaves the rest of the message alone, so a
  // difference between the two reads can only come from unpacking that text.
  asText["linkdatas"] = asText["linkdatas"].dump();
  const ChatMessagePtr fromText = ChatMessage::fromJson(asText);

  // Fatal on purpose, since the lines below index into the list.
  ASSERT_EQ(fromList->extras().linkdatas.size(), 2u);
  EXPECT_EQ(fromList->extras().linkdatas, fromText->extras().linkdatas);
  const tixo::Json& first = fromList->extras().linkdatas[0];
  // Missing texts become the four-letter text "null", not a JSON null, while the unknown key
  // "extra" is dropped. A missing image, checked on the second link, is a real null.
  EXPECT_EQ(first, json(R"({"title": "A", "description": "null", "mimetype": ["text/html"],
                             "url": "https://a.example", "homepage": "null", "thumbimage": "null",
                             "image": {"width": 10}})"));
  // Exactly the seven keys, in their order.
  std::vector<std::string> keys;
  // Iteration follows the order in which the keys are held, so this pins the sequence as well as
  // the set.
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"title", "description", "mimetype", "url", "homepage",
                                            "thumbimage", "image"}));
  const tixo::Json& second = fromList->extras().linkdatas[1];
  EXPECT_EQ(second["mimetype"], tixo::Json::array());  // none sent
  EXPECT_TRUE(second["image"].is_null());
  EXPECT_EQ(second["homepage"], "7");
}

// Four values that mean no links without failing: empty text, null, a single object, and a text
// holding a single object. Text that is not JSON at all, or a list with a non-object in it, throws
// instead.
TEST_F(ChatTest, EmptyOrOtherLinkValuesGiveNoLinks) {
  EXPECT_TRUE(readMessage(R"({"linkdatas": ""})")->extras().linkdatas.empty());
  EXPECT_TRUE(readMessage(R"({"linkdatas": null})")->extras().linkdatas.empty());
  EXPECT_TRUE(readMessage(R"({"linkdatas": {"url": "x"}})")->extras().linkdatas.empty());
  EXPECT_TRUE(readMessage(R"({"linkdatas": "{\"url\": \"x\"}"})")->extras().linkdatas.empty());
}

// --- attachments ---

TEST_F(ChatTest, FileWithoutContentDataGetsTheFileAddressAndSearchWords) {
  // Without content_data the entry is still complete: the address is built from the kind and the
  // stored filename, the thumbnails are empty because this is no picture, and the information is
  // null.
  const ChatMessagePtr m =
      readMessage(R"({"code": "11", "attachedfiles": [{"content_type": "VIDEO", "filename": "a.mp4"}]})");
  ASSERT_EQ(m->extras().attachedVideos.size(), 1u);
  const tixo::Json& e = m->extras().attachedVideos[0];
  EXPECT_EQ(QString::fromStdString(e["file"].get<std::string>()),
            apiBase() + "/getfile?type=attachment&content_type=VIDEO&code=a.mp4");
  EXPECT_EQ(e["thumb_w128"], "");
  EXPECT_EQ(e["thumb_w256"], "");
  EXPECT_TRUE(e["infomation"].is_null());
  // The two spaces after VIDEO surround the file's display name, which would come from
  // content_data and is empty here. The stored name "a.mp4" is not used in its place.
  EXPECT_EQ(m->extras().searching_table, "첨부파일 VIDEO  동영상파일 ");
}

TEST_F(ChatTest, ImageEntryCarriesTheMessageAndItsAddresses) {
  const ChatMessagePtr m = readMessage(
      R"({"code": "11", "usercode": "20", "username": "박학생", "utctime": "2024-05-01 00:00:00.000Z",
          "attachedimages": [
            {"content_type": "IMAGE", "filename": "h1.png", "content_data": {"filename": "cat.png", "filesize": 3}},
            {"filename": "h2.jpg"}]})");
  // The second picture is the one examined: it has neither kind nor content_data, so the entry
  // shows the defaults.
  ASSERT_EQ(m->extras().attachedImages.size(), 2u);
  const tixo::Json& e = m->extras().attachedImages[1];
  // The address names the logged-in member "7", who fetches the picture, while the entry's own
  // usercode stays the sender "20".
  const QString base = apiBase() + "/getimage?usercode=7&type=";
  const tixo::Json expected{
      {"content_type", "IMAGE"},
      {"infomation", nullptr},
      {"msgcode", "11"},
      {"usercode", "20"},
      {"userinfomation", "박학생"},
      {"index", 0},
      {"fileindex", 1},
      {"file", (base + "chat&code=h2.jpg").toStdString()},
      {"thumb_w128", (base + "chat_thumb_w128&code=h2.jpg").toStdString()},
      {"thumb_w256", (base + "chat_thumb_w256&code=h2.jpg").toStdString()},
      {"filename", "h2.jpg"},
      {"utctime", "2024-05-01 00:00:00.000Z"},
  };
  // fileindex is the place in the sent list, hence 1 for the second picture. IMAGE is filled in
  // although that element names no kind.
  EXPECT_EQ(e, expected);
  EXPECT_EQ(e.dump(), expected.dump());  // key order too
  EXPECT_EQ(m->extras().attachedImages[0]["infomation"], json(R"({"filename": "cat.png", "filesize": 3})"));
  // For pictures of this list the display name follows the search words, and nothing separates one
  // picture from the next. Files in "attachedfiles" put the name before the words instead.
  EXPECT_EQ(m->extras().searching_table,
            "첨부파일 IMAGE 이미지 사진 그림 cat.png첨부파일 IMAGE 이미지 사진 그림 ");
}

// One file kind, the list its entry must land in, and the search words that follow its name.
struct ContentKindCase {
  const char* kind;  // nullptr: no "content_type"
  // A pointer to a data member, so one test body can check whichever list the case names through
  // the .* operator.
  ChatMessage::EntryList ChatMessage::Extras::*list;
  const char* words;
};
void PrintTo(const ContentKindCase& c, std::ostream* os) { *os << (c.kind ? c.kind : "(no kind)"); }

class ContentKindRead : public ChatTest, public ::testing::WithParamInterface<ContentKindCase> {};

TEST_P(ContentKindRead, FileLandsInItsKindsList) {
  const ContentKindCase& c = GetParam();
  tixo::Json element{{"filename", "f.bin"}, {"content_data", {{"filename", "원본.bin"}}}};
  // For the case without a kind the key is left out altogether. Sending null instead would make
  // the read throw.
  if (c.kind) element["content_type"] = c.kind;
  // A picture is always sent along with the file, so the test also shows how the two sources share
  // the image list.
  tixo::Json map{{"code", "3"},
                 {"attachedimages", tixo::Json::array({{{"filename", "first.png"}}})},
                 {"attachedfiles", tixo::Json::array({element})}};
  const ChatMessagePtr m = ChatMessage::fromJson(map);
  const auto& list = m->extras().*(c.list);
  // Files of kind IMAGE join the picture from "attachedimages", which makes two entries; the other
  // lists hold the file alone.
  const std::size_t expected = c.list == &ChatMessage::Extras::attachedImages ? 2u : 1u;
  ASSERT_EQ(list.size(), expected);
  // The picture list is read first, so the file's entry is the last one even when both share a
  // list.
  const tixo::Json& e = list.back();
  const QString kind = c.kind ? QString::fromUtf8(c.kind) : QStringLiteral("IMAGE");
  // Counted within "attachedfiles", so it is 0 even where the entry stands second in the shared
  // image list.
  EXPECT_EQ(e["fileindex"], 0);
  if (kind == "IMAGE") {
    EXPECT_EQ(QString::fromStdString(e["file"].get<std::string>()),
              apiBase() + "/getimage?usercode=7&type=chat&code=f.bin");
    EXPECT_NE(e["thumb_w128"], "");
  } else {
    EXPECT_EQ(QString::fromStdString(e["file"].get<std::string>()),
              apiBase() + "/getfile?type=attachment&content_type=" + kind + "&code=f.bin");
    EXPECT_EQ(e["thumb_w256"], "");
  }
  // Only the end is compared, because the words for first.png come before it in the same text.
  EXPECT_TRUE(m->extras().searching_table.endsWith(QStringLiteral("첨부파일 ") + kind + " 원본.bin" +
                                                   QString::fromUtf8(c.words)))
      << m->extras().searching_table.toStdString();
}

// "DOC" is not a known kind: its entry goes to the undefined list, yet its address and search
// words keep the text DOC. A file with no kind at all is treated as a picture.
INSTANTIATE_TEST_SUITE_P(
    ContentKinds, ContentKindRead,
    ::testing::Values(ContentKindCase{"IMAGE", &ChatMessage::Extras::attachedImages, " 이미지 사진 그림 "},
                      ContentKindCase{nullptr, &ChatMessage::Extras::attachedImages, " 이미지 사진 그림 "},
                      ContentKindCase{"VIDEO", &ChatMessage::Extras::attachedVideos, " 동영상파일 "},
                      ContentKindCase{"SOUND", &ChatMessage::Extras::attachedSounds,
                                      " 음악 음원 사운드파일 "},
                      ContentKindCase{"DOCUMENT", &ChatMessage::Extras::attachedDocuments, " 문서파일 "},
                      ContentKindCase{"ARCHIVE", &ChatMessage::Extras::attachedArchives, " 압축파일 "},
                      ContentKindCase{"EXECUTEABLE", &ChatMessage::Extras::attachedExecutables, " 실행파일 "},
                      ContentKindCase{"UNDEFINED", &ChatMessage::Extras::attachedUndefined, " 파일 "},
                      ContentKindCase{"DOC", &ChatMessage::Extras::attachedUndefined, " 파일 "}));

// Both lists may arrive packed into a text and are then unpacked like the links. An empty text
// means no attachments.
TEST_F(ChatTest, AttachmentListsAlsoArriveAsJsonText) {
  const ChatMessagePtr m = readMessage(
      R"({"attachedimages": "[{\"filename\": \"a.png\"}]",
          "attachedfiles": "[{\"content_type\": \"SOUND\", \"filename\": \"b.mp3\"}]"})");
  EXPECT_EQ(m->extras().attachedImages.size(), 1u);
  EXPECT_EQ(m->extras().attachedSounds.size(), 1u);
  EXPECT_TRUE(readMessage(R"({"attachedimages": "", "attachedfiles": []})")->extras().attachedImages.empty());
}

// --- schedules ---

TEST_F(ChatTest, SchedulesAreReadThroughTheScheduleRecord) {
  // Each element becomes a schedule record whose fields are checked directly. A null schedule
  // gives an empty list, but the text "[]" is refused, so this key has no packed form.
  const ChatMessagePtr m = readMessage(
      R"({"code": "12", "schedule": [{"id": 3, "title": "회의", "start": "2024-05-02T14:00:00",
                                       "parent_code": 12, "origin_code": 5, "paren_type": "CHAT"}]})");
  ASSERT_EQ(m->extras().vekoSchedule.size(), 1);
  EXPECT_EQ(m->extras().vekoSchedule[0]->title, "회의");
  EXPECT_EQ(m->extras().vekoSchedule[0]->originCode, 5);
  EXPECT_TRUE(readMessage(R"({"schedule": null})")->extras().vekoSchedule.isEmpty());
}

// --- failures ---

class ReadFailure : public ChatTest, public ::testing::WithParamInterface<const char*> {};

// Whatever goes wrong, even the inner parse of a packed text, must surface as RecordError, so that
// callers have one type to catch.
TEST_P(ReadFailure, ShapeTheReaderRefuses) {
  EXPECT_THROW(readMessage(GetParam()), tixo::RecordError) << GetParam();
}

// Several cases differ in one detail from input that is accepted above: 2.0 against 2, a null type
// or content_data against a missing one, a null date against an unreadable text. Names and
// messages must be text although codes may be numbers, and flags must be real booleans, so "true"
// and 1 both fail.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ReadFailure,
    ::testing::Values(R"({"type": null})", R"({"type": 2.0})", R"({"type": true})", R"({"username": 5})",
                      R"({"message": 5})", R"({"utctime": ["x"]})", R"({"insertdate": null})",
                      R"({"insertdate": 20240501})", R"({"isblocked": "true"})", R"({"isnoti": 1})",
                      R"({"schedule": "[]"})", R"({"schedule": [1]})",
                      R"({"schedule": [{"title": "no start"}]})", R"({"attachedimages": ["a.png"]})",
                      R"({"attachedfiles": [3]})",
                      R"({"attachedfiles": [{"content_type": 5, "filename": "a"}]})",
                      R"({"attachedfiles": [{"content_type": null, "filename": "a"}]})",
                      R"({"attachedimages": [{"filename": "a", "content_data": null}]})",
                      R"({"attachedfiles": [{"content_type": "VIDEO", "content_data": "x"}]})",
                      R"({"linkdatas": "not json"})", R"({"linkdatas": [5]})"));

}  // namespace
