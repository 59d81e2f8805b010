// Chat data: the unread count (both ends, the middle, read marks it does not
// hold, temporary marks), the room it shares with the room structure, the
// messages before joining, its JSON form and the deletion of its rows.

#include "chat_test_support.h"

#include "foundation/json_write.h"
#include "models/model_chat_message_table.h"
#include "models/model_room_hooks.h"
#include "models/model_room_structure.h"
#include "models/model_veko_chat_data.h"
#include "store/veko_database_helper.h"
#include "support/wait.h"

#include <qcoro/qcorotask.h>

using namespace chat_test;

namespace {

// Goes through the JSON reader, with every value given as text. The default read mark "0" lies
// below all codes used here, so every message would count as unread.
RoomMainPtr room(const char* code, const char* type, const char* lastRead = "0",
                 const char* privateType = "0") {
  return RoomMain::fromJson(
      tixo::Json{{"roomcode", code}, {"roomtype", type}, {"lastread", lastRead}, {"private", privateType}});
}

// Text and time derive from the code: "10" gives "m10" and "t10", so a test can tell from either
// which message it got. The default sender must be someone other than kMe, because a last message
// of one's own sets the count to zero.
ChatMessagePtr message(const QString& code, const QString& sender = QStringLiteral("20")) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{.code = code,
                                                         .roomcode = QStringLiteral("5"),
                                                         .usercode = sender,
                                                         .message = QStringLiteral("m") + code,
                                                         .utctime = QStringLiteral("t") + code});
}

// Keeps the order given. Position matters: the tests index the list, and the last entry decides
// several results.
ChatMessageList messages(std::initializer_list<const char*> codes) {
  ChatMessageList out;
  for (const char* c : codes) out << message(QString::fromUtf8(c));
  return out;
}

class ChatDataTest : public ChatTest {
 protected:
  // The room structure and the hook are global and outlive a test. A room left behind would be
  // picked up by the next chat data with the same code, and the hook may hold a lambda that refers
  // to a local of the finished test.
  void TearDown() override {
    tixo::models::model_hooks::roomStructure().clear();
    tixo::models::model_hooks::setSetChatLastRead({});
    ChatTest::TearDown();
  }
};

struct UnreadCase {
  std::vector<const char*> codes;
  const char* lastRead;
  int expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnreadCase. A failing case then reads like [10 11 12 ] lastRead "10" rather than as raw bytes.
void PrintTo(const UnreadCase& c, std::ostream* os) {
  *os << "[";
  for (const char* code : c.codes) *os << code << " ";
  *os << "] lastRead \"" << c.lastRead << "\"";
}

class UnreadCount : public ChatDataTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadCount, MessagesAfterTheReadMark) {
  // The codes come as a vector at run time, so messages(), which takes an initializer list, cannot
  // build this list.
  ChatMessageList list;
  for (const char* c : GetParam().codes) list << message(QString::fromUtf8(c));
  VekoChatData data(VekoChatData::Init{.messages = list, .roomInfo = room("5", "1", GetParam().lastRead)});
  // A value no case expects: the second check passes only if getUnReadCount() also writes its
  // result to the field.
  data.unreadCount = 99;
  EXPECT_EQ(data.getUnReadCount(), GetParam().expected);
  EXPECT_EQ(data.unreadCount, GetParam().expected);
}

// The count goes by comparing codes, not by finding the mark: with mark 11 and codes 10, 12, 13
// the last two are later, which gives 2. A mark that is no number is read as 99999999999, later
// than the codes here, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Marks, UnreadCount,
    ::testing::Values(UnreadCase{{"10", "11", "12"}, "10", 2},  // in the middle
                      UnreadCase{{"10", "11", "12"}, "12", 0},  // at the end
                      UnreadCase{{"10", "11", "12"}, "5", 3},   // before the first
                      UnreadCase{{"10", "11", "12"}, "", 0},    // no number: later than everything
                      UnreadCase{{"10", "11", "12"}, "abc", 0},
                      UnreadCase{{"10", "11", "12"}, "20", 0},  // after the last
                      // A read mark the chat data does not hold still counts what follows it.
                      UnreadCase{{"10", "12", "13"}, "11", 2}, UnreadCase{{"10", "12", "13"}, "9", 3},
                      UnreadCase{{"10"}, "10", 0}, UnreadCase{{}, "10", 0},
                      // A message still being sent is not an unread one.
                      UnreadCase{{"10", "temporary_code_12345", "11"}, "10", 1}));

// By the codes alone all three messages follow mark 1 and the count would be 3. The sender of the
// last one overrides that.
TEST_F(ChatDataTest, LastMessageOfMineMeansNothingUnread) {
  ChatMessageList list = messages({"10", "11"});
  list << message(QStringLiteral("12"), kMe);
  VekoChatData data(VekoChatData::Init{.messages = list, .roomInfo = room("5", "1", "1")});
  EXPECT_EQ(data.getUnReadCount(), 0);
}

// Type "2" with private "1" marks the room with oneself. Both messages come from another sender
// and follow mark 1, so without this rule the result would be 2. The method returns 0 here without
// touching the field, unlike in the ordinary case.
TEST_F(ChatDataTest, RoomWithOneselfIsNeverUnreadAndKeepsTheStoredCount) {
  VekoChatData data(
      VekoChatData::Init{.messages = messages({"10", "11"}), .roomInfo = room("5", "2", "1", "1")});
  data.unreadCount = 4;
  EXPECT_EQ(data.getUnReadCount(), 0);
  EXPECT_EQ(data.unreadCount, 4);
}

// The argument "description" makes the method log the index of the message that carries the read
// mark. Mark 11 stands at index 1, and only 12 follows it.
TEST_F(ChatDataTest, DescriptionLogsThePositionOfTheReadMessage) {
  VekoChatData data(
      VekoChatData::Init{.messages = messages({"10", "11", "12"}), .roomInfo = room("5", "1", "11")});
  EXPECT_EQ(data.getUnReadCount(QStringLiteral("description")), 1);
  EXPECT_EQ(logLines("getUnReadCount() index: 1").size(), 1);
  // roomInfo() hands out the shared room object, so a change made through it is seen by the next
  // count without a call of setRoomInfo(). No message has code 3: the index is -1, yet all three
  // messages count.
  data.roomInfo()->lastRead = QStringLiteral("3");
  EXPECT_EQ(data.getUnReadCount(QStringLiteral("description")), 3);
  EXPECT_EQ(logLines("getUnReadCount() index: -1").size(), 1);
}

TEST_F(ChatDataTest, TemporaryReadMarkMovesOnlyToALaterServerCode) {
  QStringList sent;
  // Stands in for the server call and notes each request as room/message. The empty list is the
  // answer the caller gets.
  tixo::models::model_hooks::setSetChatLastRead(
      [&sent](QString roomcode, QString msgcode) -> QCoro::Task<QList<tixo::Json>> {
        sent << roomcode + QLatin1Char('/') + msgcode;
        co_return QList<tixo::Json>{};
      });
  // The temporary mark counts as later than 500: it stays, nothing is unread.
  VekoChatData low(VekoChatData::Init{.messages = messages({"500", "501"}),
                                      .roomInfo = room("5", "1", "temporary_code_11111")});
  EXPECT_EQ(low.getUnReadCount(), 0);
  // The mark is sent by a detached call, so the event loop must run before the check. Otherwise an
  // unwanted request could still be pending and the empty list would prove nothing.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(sent.isEmpty());

  // A temporary message is taken as the candidate first: still no move.
  ChatMessageList withTemp = messages({"500"});
  // The temporary message stands second to last, the place the new mark is taken from. Were it
  // skipped in favour of another code, the request list could show it.
  withTemp << message(QStringLiteral("temporary_code_22222"), kMe) << message(QStringLiteral("501"));
  VekoChatData pending(
      VekoChatData::Init{.messages = withTemp, .roomInfo = room("5", "1", "temporary_code_1")});
  pending.getUnReadCount();
  tixo::test::spinEventLoop();
  EXPECT_TRUE(sent.isEmpty());

  // Codes beyond the mark's numeric value: the second-to-last becomes the mark.
  VekoChatData high(VekoChatData::Init{.messages = messages({"100000000001", "100000000002"}),
                                       .roomInfo = room("6", "1", "temporary_code_33333")});
  // The temporary mark is read as 99999999999, and both codes are larger, so both count. The new
  // mark arrives only after the count is done.
  EXPECT_EQ(high.getUnReadCount(), 2);  // counted against the mark still held
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !sent.isEmpty(); }));
  // The room code comes from the room record, "6"; the messages themselves carry room "5".
  EXPECT_EQ(sent, QStringList{"6/100000000001"});
  // The detached call ends by storing the room's row: let it finish here.
  EXPECT_TRUE(tixo::test::waitUntil([] {
    return !QCoro::waitFor(
                VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_room"), QString()))
                .empty();
  }));
}

TEST_F(ChatDataTest, SafeParseAndRoomTypes) {
  EXPECT_EQ(VekoChatData::safeParse(QStringLiteral("42")), 42);
  // The fallback is larger than ordinary message codes, which is what makes an unreadable read
  // mark count as later than them. It does not fit in 32 bits.
  EXPECT_EQ(VekoChatData::safeParse(QStringLiteral("abc")), 99999999999LL);
  EXPECT_EQ(VekoChatData::safeParse(QString()), 99999999999LL);
  EXPECT_EQ(tixo::models::model_veko_chat_data::parseRoomType(QStringLiteral("1")), VEKOROOMTYPE::public_);
  EXPECT_EQ(tixo::models::model_veko_chat_data::parseRoomType(QStringLiteral("2")), VEKOROOMTYPE::personal);
  EXPECT_EQ(tixo::models::model_veko_chat_data::parseRoomType(QStringLiteral("0")), VEKOROOMTYPE::undefined);
  EXPECT_EQ(tixo::models::model_veko_chat_data::parseRoomType(QString()), VEKOROOMTYPE::undefined);
}

TEST_F(ChatDataTest, DefaultsAndThePlaceholderRoom) {
  VekoChatData data;
  EXPECT_EQ(data.roomType, "1");
  EXPECT_EQ(data.groupCode, "0");
  EXPECT_FALSE(data.isJustCreated);
  EXPECT_EQ(data.unreadCount, 0);
  // Without a room given, roomInfo() still returns an object, so callers get the placeholder
  // instead of null. Its type is the text "null", while the chat data's own roomType defaults to
  // "1".
  const RoomMainPtr r = data.roomInfo();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->roomCode, "0");
  EXPECT_EQ(r->roomName, "personalchat");
  EXPECT_EQ(r->lastRead, "0");
  EXPECT_EQ(r->roomType, "null");  // the placeholder names no room type
  EXPECT_EQ(data.recentMessageTime(), "");
  EXPECT_EQ(data.recentMessageString(), "");
  EXPECT_FALSE(data.getRecentMesage());
}

TEST_F(ChatDataTest, RoomIsTheStructuresInstance) {
  RoomMainStructure& structure = tixo::models::model_hooks::roomStructure();
  const RoomMainPtr held = room("5", "1", "10");
  structure.add(room("4", "1"));
  structure.add(held);
  // Built with a separate object for the same room code. Reading through roomInfo() swaps in the
  // structure's object and stores it, so the storedRoomInfo() check has to come after it.
  VekoChatData data(VekoChatData::Init{.roomInfo = room("5", "1", "3")});
  EXPECT_EQ(data.roomInfo().get(), held.get());  // picked up on reading
  EXPECT_EQ(data.storedRoomInfo().get(), held.get());

  const RoomMainPtr fresh = room("5", "1", "12");
  data.setRoomInfo(fresh);
  EXPECT_EQ(data.roomInfo().get(), fresh.get());
  EXPECT_EQ(structure.publicRooms->at(1).get(), fresh.get());  // replaced at its place
  EXPECT_EQ(structure.publicRooms->size(), 2);

  // Type "3" belongs to neither the public nor the personal list, so neither the chat data nor the
  // structure takes the room over.
  const RoomMainPtr odd = room("5", "3");
  data.setRoomInfo(odd);
  EXPECT_EQ(data.roomInfo().get(), fresh.get());  // ignored
  EXPECT_EQ(structure.publicRooms->at(1).get(), fresh.get());

  // A personal room is looked up among the personal rooms only.
  const RoomMainPtr personal = room("8", "2");
  structure.add(personal);
  VekoChatData other(VekoChatData::Init{.roomInfo = room("8", "2", "1"), .roomType = QStringLiteral("2")});
  EXPECT_EQ(other.roomInfo().get(), personal.get());
  // The roomType defaults to "1" here, so code 8 is sought among the public rooms, where it is
  // absent.
  VekoChatData wrongList(VekoChatData::Init{.roomInfo = room("8", "1")});
  EXPECT_NE(wrongList.roomInfo().get(), personal.get());
}

TEST_F(ChatDataTest, MessagesBeforeJoiningAreDropped) {
  const RoomMainPtr r = room("5", "2");
  r->joiningDate = *tixo::DateTime::local(2024, 5, 1, 10);
  ChatMessageList list = messages({"1", "2", "3", "4"});
  // The list holds shared pointers, so dates set here also reach the chat data. Each message is
  // judged by its own date, not its position: the fourth is last in the list but 30 hours too
  // early, and goes.
  list[0]->insertDate = r->joiningDate.subtract(std::chrono::seconds(1));
  list[1]->insertDate = r->joiningDate;  // at the joining time: kept
  list[2]->insertDate = r->joiningDate.add(std::chrono::hours(1));
  list[3]->insertDate = r->joiningDate.subtract(std::chrono::hours(30));
  VekoChatData data(VekoChatData::Init{.messages = list, .roomInfo = r, .roomType = QStringLiteral("2")});
  data.removeMessagesBeforeJoin();
  ASSERT_EQ(data.messages.size(), 2);
  EXPECT_EQ(data.messages[0]->code, "2");
  EXPECT_EQ(data.messages[1]->code, "3");
  EXPECT_EQ(data.recentMessageTime(), "t3");
  EXPECT_EQ(data.recentMessageString(), "m3");
  // Removal changes the chat data's own list only. The local one still has message 3 at index 2,
  // and both point to the same object.
  EXPECT_EQ(data.getRecentMesage().get(), list[2].get());
}

TEST_F(ChatDataTest, JsonFormAndShow) {
  VekoChatData data(VekoChatData::Init{
      .groupCode = QStringLiteral("3"), .messages = messages({"10", "11"}), .roomInfo = room("5", "2")});
  const tixo::Json j = data.toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The keys are compared in the order written, so reordering them in toJson() fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"roomInfo", "roomType", "messages", "groupCode"}));
  // Written from the chat data's own field, which keeps its default, and not from the room, whose
  // type is "2".
  EXPECT_EQ(j["roomType"], "1");
  EXPECT_EQ(j["groupCode"], "3");
  ASSERT_EQ(j["messages"].size(), 2u);
  EXPECT_EQ(j["messages"][1]["code"], "11");
  EXPECT_EQ(j["roomInfo"]["roomcode"], "5");
  data.show();
  EXPECT_EQ(logLines("codes: [10, 11]").size(), 1);
}

TEST_F(ChatDataTest, RemovingDeletesOnlyThisRoomsRows) {
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  ASSERT_TRUE(QCoro::waitFor(db.database()));
  const RoomMainPtr five = room("5", "1");
  const RoomMainPtr six = room("6", "1");
  QCoro::waitFor(five->record());
  QCoro::waitFor(six->record());
  ChatMessageList list = messages({"10", "11"});
  ChatMessage other(ChatMessage::Init{.code = QStringLiteral("12"), .roomcode = QStringLiteral("6")});
  // Rows of two rooms go into the table: messages 10 and 11 of room 5, and 12 of room 6, which has
  // to survive.
  ChatMessageList all = list;
  all << std::make_shared<ChatMessage>(other);
  QCoro::waitFor(tixo::models::model_chat_message::recordMessege(all, QStringLiteral("test"), true));

  VekoChatData data(VekoChatData::Init{.messages = list, .roomInfo = five});
  EXPECT_TRUE(QCoro::waitFor(data.removeChatData()));
  EXPECT_EQ(data.messages.size(), 2);  // memory is left alone
  const auto remaining = [&db](const char* table) {
    return QCoro::waitFor(db.queryAllRows(QString::fromLatin1(table), QString())).size();
  };
  // Polled, so the check does not rely on the message rows being gone the moment removeChatData()
  // finishes. The one left is message 12.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return remaining("veko_messagepool") == 1; }));
  EXPECT_EQ(remaining("veko_room"), 1u);
  const auto rooms = QCoro::waitFor(db.queryAllRows(QStringLiteral("veko_room"), QString()));
  EXPECT_EQ(tixo::valueText(rooms.front()["roomcode"]), "6");
}

}  // namespace
