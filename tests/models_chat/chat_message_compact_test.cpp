// How a message record holds its time text, its kind word and its rarely
// set members: whatever the form inside, the record reads and writes the
// values it was given.

#include "chat_test_support.h"

#include "foundation/json_write.h"

using namespace chat_test;

namespace {

struct TimeCase {
  const char* text;
  bool keptAsText;  // false: held as its instant (or, empty, not at all)
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TimeText : public ChatTest, public ::testing::WithParamInterface<TimeCase> {};

// Held as an instant or as text, the time reads back as it came, from the
// wire and from the send path, and is written out unchanged.
TEST_P(TimeText, ReadsAndWritesBackAsItCame) {
  const QString text = QString::fromUtf8(GetParam().text);
  tixo::Json map = {{"code", "5"}, {"utctime", GetParam().text}};
  const ChatMessagePtr read = ChatMessage::fromJson(map);
  EXPECT_EQ(read->utctime(), text);
  EXPECT_EQ(read->toJson()["utctime"], GetParam().text);
  EXPECT_EQ(read->extras().utctimeText.isEmpty(), !GetParam().keptAsText);

  ChatMessage made(ChatMessage::Init{.code = QStringLiteral("6"), .utctime = text});
  EXPECT_EQ(made.utctime(), text);
  EXPECT_EQ(ChatMessage::fromJson(made.toJson())->utctime(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TimeText,
    ::testing::Values(TimeCase{"2024-05-01 03:00:00.000Z", false},     // the server's form
                      TimeCase{"2024-05-01 03:00:00.123456Z", false},  // microseconds
                      TimeCase{"1969-12-31 23:59:59.999Z", false},     // before the epoch
                      TimeCase{"2024-05-01 03:00:00.000", true},       // local time
                      TimeCase{"2024-05-01T03:00:00Z", true},          // another form of an instant
                      TimeCase{"2024-05-01 03:00:00.100000Z", true},   // not as DateTime writes it
                      TimeCase{"2024-05-01 12:00:00.000+09:00", true}, TimeCase{"어제", true},
                      TimeCase{"", false}));

TEST_F(ChatTest, ChangingTheTimeReplacesEitherForm) {
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1"), .utctime = QStringLiteral("어제")});
  m.setUtctime(QStringLiteral("2024-05-01 03:00:00.000Z"));
  EXPECT_EQ(m.utctime(), "2024-05-01 03:00:00.000Z");
  EXPECT_TRUE(m.extras().utctimeText.isEmpty());  // the old text is not kept beside it
  m.setUtctime(QStringLiteral("오늘"));
  EXPECT_EQ(m.utctime(), "오늘");
  m.setUtctime(QString());
  EXPECT_TRUE(m.utctime().isEmpty());
  EXPECT_TRUE(m.extras().empty());
}

TEST_F(ChatTest, AKindWordOfItsOwnIsKeptAndWrittenAsZero) {
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1"), .type = QStringLiteral("notice")});
  EXPECT_EQ(m.type(), "notice");
  EXPECT_EQ(m.toJson()["type"], "0");
  m.setType(tixo::models::model_chat_message::kKindCallMsg);
  EXPECT_EQ(m.type(), tixo::models::model_chat_message::kKindCallMsg);
  EXPECT_TRUE(m.extras().typeText.isEmpty());
  EXPECT_EQ(m.toJson()["type"], "2");
}

TEST_F(ChatTest, APlainMessageHasNoExtrasAndACopyOwnsItsOwn) {
  const ChatMessagePtr plain =
      readMessage(R"({"code": "1", "message": "안녕", "utctime": "2024-05-01 03:00:00.000Z", "parent": "",
                      "boxcode": null, "unreads": [], "linkdatas": [], "schedule": []})");
  EXPECT_TRUE(plain->extras().empty());
  EXPECT_TRUE(plain->attachmentsOfKind(tixo::models::model_chat_message::kContentImage).empty());

  ChatMessage original(ChatMessage::Init{.code = QStringLiteral("2"),
                                         .boxcode = QStringLiteral("B1"),
                                         .utctime = QStringLiteral("어제"),
                                         .unreads = {QStringLiteral("8")}});
  ChatMessage copy = original;
  copy.editExtras().unreads << QStringLiteral("9");
  copy.editExtras().boxcode.reset();
  copy.setUtctime(QStringLiteral("오늘"));
  EXPECT_EQ(original.extras().unreads, QStringList{"8"});
  EXPECT_EQ(original.extras().boxcode, QStringLiteral("B1"));
  EXPECT_EQ(original.utctime(), "어제");
  EXPECT_EQ(copy.extras().unreads, (QStringList{"8", "9"}));

  copy = original;
  EXPECT_EQ(copy.extras().unreads, QStringList{"8"});
  EXPECT_EQ(copy.utctime(), "어제");
}

}  // namespace
