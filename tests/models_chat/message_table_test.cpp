// The message table writer and reader over the real store: new rows against
// updates of rows stored at launch, blocked messages, codes that cannot be
// keys, and rows read back into equal records.

#include "chat_test_support.h"

#include "foundation/json_write.h"
#include "models/model_chat_message_table.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"

#include <QObject>

#include <qcoro/qcorotask.h>

using namespace chat_test;
namespace mcm = tixo::models::model_chat_message;

namespace {

// The defaults are chosen for the tests: the sender is not the logged-in member, the kind word
// differs from the digit toJson() writes for it, and the picture has null information so that it
// can be written.
ChatMessagePtr message(const char* code, const char* sender = "20", bool blocked = false,
                       const char* text = "안녕하세요") {
  return std::make_shared<ChatMessage>(
      ChatMessage::Init{.code = QString::fromUtf8(code),
                        .roomcode = QStringLiteral("5"),
                        .usercode = QString::fromUtf8(sender),
                        .username = QStringLiteral("박학생"),
                        .userimage = QStringLiteral("u20"),
                        .message = QString::fromUtf8(text),
                        .utctime = QStringLiteral("2024-05-01 00:00:00.000Z"),
                        .type = QStringLiteral("callmsg"),
                        .attachedImages = {tixo::Json{
                            {"content_type", "IMAGE"}, {"filename", "a.png"}, {"infomation", nullptr}}},
                        .isBlocked = blocked,
                        .unreads = {QStringLiteral("7")}});
}

// Adds the real database and the shared pool of recorded messages to the chat fixture.
class MessageTableTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // Runs the event loop until the opening task is done. If it fails, the fatal assertion in
    // SetUp keeps the test body from running.
    ASSERT_TRUE(QCoro::waitFor(db().database()));
  }
  void TearDown() override {
    // The pool outlives a single test. Codes left in it would turn the next test's new rows into
    // updates.
    mcm::RECOREDED_MSG_POOL().clear();
    ChatTest::TearDown();
  }
  static VekoDatabaseHelper& db() { return VekoDatabaseHelper::instance(); }
  // Sorted by code, so tests can address rows by index whatever the order of writing.
  static VekoDatabaseHelper::Rows storedRows() {
    return QCoro::waitFor(
        db().queryAllRows(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode ASC")));
  }
  // The list is taken by reference because recordMessege() removes messages from it, and the tests
  // check what is left. Events still queued are run before returning.
  static void record(ChatMessageList& list, mcm::RecordMessegeOptions options = {}) {
    QCoro::waitFor(mcm::recordMessege(list, QStringLiteral("test"), true, options));
    tixo::test::spinEventLoop();
  }
};

// The pool alone decides between the groups: 10 and 12 are in it and become updates, 11 and 13
// become inserts. Each group keeps the order of the list.
TEST_F(MessageTableTest, RowsOfCodesStoredAtLaunchAreUpdatesOthersInserts) {
  mcm::RECOREDED_MSG_POOL().set({message("10"), message("12")});
  const ChatMessageList list{message("10"), message("11"), message("12"), message("13")};
  const mcm::MessageRows rows = mcm::messageRowsOf(list);
  ASSERT_EQ(rows.insertRows.size(), 2u);
  ASSERT_EQ(rows.updateRows.size(), 2u);
  EXPECT_EQ(rows.insertRows[0]["msgcode"], "11");
  EXPECT_EQ(rows.insertRows[1]["msgcode"], "13");
  EXPECT_EQ(rows.updateRows[0]["msgcode"], "10");
  EXPECT_EQ(rows.updateRows[1]["msgcode"], "12");
  const tixo::Json& row = rows.insertRows[0];
  std::vector<std::string> keys;
  for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"msgcode", "roomcode", "type", "data"}));
  EXPECT_EQ(row["roomcode"], "5");
  EXPECT_EQ(row["type"], "callmsg");  // the kind word, not its digit
  // The data column holds the complete message as JSON text, here that of "11", the second in the
  // list. The kind thus stands in the row twice, as a word in its column and as a digit inside the
  // data.
  EXPECT_EQ(row["data"], tixo::jsonText(list[1]->toJson()));
}

// Writes code 10 twice with different texts. The pool is set in between, so the second call
// handles it as an update while 11 is inserted in the same call.
TEST_F(MessageTableTest, BothGroupsEndAsOneRowPerCode) {
  ChatMessageList first{message("10", "20", false, "처음")};
  record(first);
  mcm::RECOREDED_MSG_POOL().set({message("10")});
  ChatMessageList second{message("10", "20", false, "고침"), message("11")};
  record(second);

  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 2u);
  // Goes through valueText, so the comparison is made on text and does not depend on the JSON type
  // of the column's value.
  EXPECT_EQ(tixo::valueText(rows[0]["msgcode"]), "10");
  const ChatMessageList back = mcm::parseChatMessageRows(rows);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0]->message, "고침");  // the update replaced the stored row
}

// Being blocked is not enough to be dropped; the sender must also be someone else. Of the two
// blocked messages, 11 comes from "20" and goes, 12 comes from the member "7" and stays.
TEST_F(MessageTableTest, BlockedMessagesOfOthersAreNeitherStoredNorKept) {
  ChatMessageList list{message("10"), message("11", "20", true), message("12", "7", true), message("13")};
  record(list);
  // The caller's own list shrinks from four to three, not just the set of stored rows.
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->code, "10");
  EXPECT_EQ(list[1]->code, "12");  // blocked, but the logged-in member's own
  EXPECT_EQ(list[2]->code, "13");
  const ChatMessageList back = mcm::parseChatMessageRows(storedRows());
  QStringList codes;
  for (const auto& m : back) codes << m->code;
  EXPECT_EQ(codes, (QStringList{"10", "12", "13"}));
}

TEST_F(MessageTableTest, CodesThatCannotBeKeysAreLeftOutAndTheRestStored) {
  // Besides a temporary code, this includes "unknown", the code that reading gives a message sent
  // without one.
  ChatMessageList list{message("10"), message("temporary_code_12345", "7"), message("unknown"),
                       message("11")};
  record(list);
  EXPECT_EQ(list.size(), 4);  // only blocked messages leave the caller's list
  EXPECT_EQ(storedRows().size(), 2u);
  EXPECT_EQ(logLines("skipped a message whose code is not a number: temporary_code_12345").size(), 1);
  EXPECT_EQ(logLines("skipped a message whose code is not a number: unknown").size(), 1);
  EXPECT_EQ(logLines("ChatMessage.recordMessege() chatMessageList: 4 enable_update true isLoginProcess false "
                     "isFroce false whenRecored false desc:test")
                .size(),
            1);
}

// Codes 101 to 130 all have three digits, so sorting by code gives the order of the list and the
// two can be compared index by index.
TEST_F(MessageTableTest, RowsReadBackEqual) {
  ChatMessageList list;
  for (int i = 1; i <= 30; ++i) {
    ChatMessagePtr m = message(std::to_string(100 + i).c_str());
    // Steps of 1001 microseconds give each message its own milliseconds and microseconds: the
    // third is 3003 microseconds past the frozen time, so .003003 must survive the store.
    m->insertDate = tixo::DateTime::now().add(std::chrono::microseconds(i * 1001));
    // All seven link keys are present, so reading back has no gap to fill that would make the
    // texts differ.
    m->editExtras().linkdatas.push_back(tixo::Json{{"title", "T"},
                                                   {"description", "D"},
                                                   {"mimetype", tixo::Json::array()},
                                                   {"url", "https://a.example"},
                                                   {"homepage", "h"},
                                                   {"thumbimage", "t"},
                                                   {"image", nullptr}});
    list << m;
  }
  record(list);
  const auto rows = storedRows();
  ASSERT_EQ(rows.size(), 30u);
  // The awaitable reader is used here; the other tests call parseChatMessageRows() directly.
  const ChatMessageList back = QCoro::waitFor(mcm::parseChatMessages(rows));
  ASSERT_EQ(back.size(), 30);
  for (qsizetype i = 0; i < back.size(); ++i) {
    EXPECT_EQ(tixo::jsonText(back[i]->toJson()), tixo::jsonText(list[i]->toJson())) << i;
    EXPECT_TRUE(back[i]->insertDate.isAtSameMomentAs(list[i]->insertDate));
  }
}

TEST_F(MessageTableTest, LoginWritesShowTheSavingLabel) {
  QStringList labels;
  VEKO_INTERFACE_PROVIDER& provider = VEKO_INTERFACE_PROVIDER::instance();
  // Notes the label at each change signal, since afterwards only the latest one could be seen.
  QObject::connect(&provider, &VEKO_INTERFACE_PROVIDER::changed, &provider,
                   [&] { labels << provider.processingLabel; });
  ChatMessageList list{message("10"), message("11")};
  record(list, {.isLoginTime = true});
  ASSERT_FALSE(labels.isEmpty());
  // Only the beginning is fixed; what follows it in the label is left open.
  EXPECT_TRUE(labels.back().startsWith(QStringLiteral("채팅 메시지 저장 중···")))
      << labels.back().toStdString();
}

// A bad row costs only itself, and the rows around it keep their order.
TEST_F(MessageTableTest, ReaderSkipsNullDataAndDamagedRows) {
  const std::string good1 = tixo::jsonText(message("1")->toJson());
  const std::string good2 = tixo::jsonText(message("3")->toJson());
  // Rows 1 and 3 are good. Row 2 has null data and row 6 has no data key, and both are passed over
  // silently. Row 4 is valid JSON with a flag that is not a boolean, and row 5 is not JSON.
  VekoDatabaseHelper::Rows rows{
      tixo::Json{{"msgcode", 1}, {"data", good1}},
      tixo::Json{{"msgcode", 2}, {"data", nullptr}},
      tixo::Json{{"msgcode", 4}, {"data", "{\"isnoti\": \"yes\"}"}},
      tixo::Json{{"msgcode", 5}, {"data", "not json"}},
      tixo::Json{{"msgcode", 6}},
      tixo::Json{{"msgcode", 3}, {"data", good2}},
  };
  const ChatMessageList back = mcm::parseChatMessageRows(rows);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0]->code, "1");
  EXPECT_EQ(back[1]->code, "3");
  // Only the two damaged rows, 4 and 5, are reported; having no data is not an error.
  EXPECT_EQ(logLines("ChatMessage.parseChatMessages() skipped row ").size(), 2);
}

// Codes are told apart as texts, as the pool was given them: a number
// written another way ("012", "+12") is another code, and long or odd codes
// are kept as they are.
TEST_F(MessageTableTest, RecordedPoolKnowsEveryCodeAsWritten) {
  mcm::RecordedMessagePool& pool = mcm::RECOREDED_MSG_POOL();
  // A mix of plain, signed, zero-padded, very long and non-numeric codes, all of which must be
  // found again.
  const QStringList stored{QStringLiteral("12"),
                           QStringLiteral("-7"),
                           QStringLiteral("0"),
                           QStringLiteral("9223372036854775807"),
                           QStringLiteral("007"),
                           QStringLiteral("unknown"),
                           QStringLiteral("123456789012345678")};
  ChatMessageList messages;
  // Not in code order: the pool does not rely on it.
  for (auto it = stored.rbegin(); it != stored.rend(); ++it)
    messages.append(message(it->toLatin1().constData()));
  pool.set(messages);
  // No two codes may be merged into one entry, so the pool keeps all seven.
  EXPECT_EQ(pool.size(), stored.size());
  for (const QString& code : stored) EXPECT_TRUE(pool.containsCode(code)) << code.toStdString();
  // Near misses of the stored codes: "7" against "007" and "-7", "00" and "-0" against "0", a long
  // number differing only in its last digit, and "unknown2", which merely begins like a stored
  // code.
  for (const char* absent : {"012", "+12", "7", "-0", "00", "13", "9223372036854775806", "", "unknown2"})
    EXPECT_FALSE(pool.containsCode(QString::fromLatin1(absent))) << absent;
}

// set() replaces the content instead of adding to it: after the second call 11 is gone and the
// size is 1. The lookup by code must follow each change, or old codes would still count as stored.
TEST_F(MessageTableTest, RecordedPoolIndexFollowsItsList) {
  mcm::RecordedMessagePool& pool = mcm::RECOREDED_MSG_POOL();
  // Holds because the fixture clears the shared pool after each test.
  EXPECT_TRUE(pool.isEmpty());
  pool.set({message("10"), message("11")});
  EXPECT_TRUE(pool.containsCode(QStringLiteral("11")));
  EXPECT_FALSE(pool.containsCode(QStringLiteral("12")));
  pool.set({message("12")});
  EXPECT_FALSE(pool.containsCode(QStringLiteral("11")));
  EXPECT_EQ(pool.size(), 1);
  pool.clear();
  EXPECT_FALSE(pool.containsCode(QStringLiteral("12")));
}

}  // namespace
