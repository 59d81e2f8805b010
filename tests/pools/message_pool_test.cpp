// The chat message pool against a loopback server: the since codes of
// launch and later runs, the launch run's local table, the transfer into the
// pool and the rooms without duplicates (also when two syncs fetch the same
// messages), the box follow-up, the badge refresh, and failed fetches that
// leave the pool as it was.

#include "box/model/model_box_main.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "models/model_chat_message_table.h"
#include "pools_fixture.h"
#include "state/model_chat_message_pool.h"
#include "state/model_chat_message_read_ahead.h"

#include <vector>

using namespace pools_test;
using tixo::models::model_chat_message::updateChatMessagePool;
using tixo::models::model_chat_message::UpdateChatMessagePoolOptions;

namespace {

ChatMessageList messagesWithCodes(std::initializer_list<const char*> codes,
                                  const QString& room = QStringLiteral("A")) {
  ChatMessageList out;
  for (const char* c : codes) out << message(QString::fromLatin1(c), room);
  return out;
}

// The stored rows of n messages with codes 1001..1000+n, in room "A".
VekoDatabaseHelper::Rows storedRows(int n) {
  VekoDatabaseHelper::Rows rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back(tixo::models::model_chat_message::messageRow(*message(QString::number(1000 + i), "A")));
  return rows;
}

QString chatcodeOf(const RecordedRequest& r) {
  return QString::fromStdString(jsonOf(r).value("chatcode", "<absent>"));
}

UpdateChatMessagePoolOptions launchOptions(int gap) {
  UpdateChatMessagePoolOptions o;
  o.isLaunchTime = true;
  o.storeflag = true;
  o.gap = gap;
  return o;
}

}  // namespace

// --- since codes ---

TEST(MessagePoolSinceCodes, LaunchAndLaterRunsPickTheirCodesByGap) {
  ChatMessageList stored120;
  for (int i = 0; i < 120; ++i) stored120 << message(QString::number(100 + i), "A");
  struct Case {
    const char* what;
    ChatMessageList messages;
    int gap;
    const char* launch;
    const char* later;
  };
  const ChatMessagePtr temp = message(QStringLiteral("temporary_code_12345"), "A");
  const std::vector<Case> cases = {
      {"nothing held", {}, 0, "0", "0"},
      {"120 held, gap 0", stored120, 0, "219", "219"},
      {"120 held, gap 50", stored120, 50, "169", "169"},  // position 69
      {"120 held, gap 119", stored120, 119, "100", "100"},
      {"120 held, gap 500", stored120, 500, "219", "100"},  // launch: the last; later: the first
      {"negative gap", stored120, -3, "219", "219"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tixo::models::model_chat_message::launchSinceCode(c.messages, c.gap), c.launch) << c.what;
    EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode(c.messages, c.gap), c.later) << c.what;
  }

  // Later runs leave temporary codes out and sort numerically, whatever the
  // pool's order.
  const ChatMessageList pool = {message(QStringLiteral("12"), "A"), temp, message(QStringLiteral("10"), "A")};
  EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode(pool, 0), "12");
  EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode(pool, 1), "10");
  EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode(pool, 5), "10");
  EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode({temp}, 0), "0");
  const ChatMessageList numeric = messagesWithCodes({"9", "100", "25"});
  EXPECT_EQ(tixo::models::model_chat_message::laterSinceCode(numeric, 0),
            "100");  // not "9" as text order would say
  EXPECT_EQ(tixo::models::model_chat_message::numericCode(QStringLiteral("unknown")), 0);
}

TEST(MessagePoolGrouping, GroupsByRoomInOrderOfFirstMessage) {
  const ChatMessageList input = {message("1", "7"), message("2", "3"), message("3", "7")};
  const auto grouped = tixo::models::model_chat_message::chatMessageGroupByRoomCode(input);
  ASSERT_EQ(grouped.size(), 2);
  EXPECT_EQ(codesOf(grouped[0]), (QStringList{"1", "3"}));
  EXPECT_EQ(codesOf(grouped[1]), (QStringList{"2"}));
  EXPECT_TRUE(tixo::models::model_chat_message::chatMessageGroupByRoomCode({}).isEmpty());
}

// --- launch and later runs against the server ---

TEST_F(PoolsTest, LaunchRunOnAnEmptyTableAsksForEverythingAndStoresTheAnswer) {
  server_.setAnswer("/getchat2Gzip",
                    FakeAnswer::json(listOf({messageJson("5", "A"), messageJson("6", "A")})));
  const ChatMessageList fetched = run(updateChatMessagePool(kMe, launchOptions(50)));
  EXPECT_EQ(codesOf(fetched), (QStringList{"5", "6"}));
  ASSERT_EQ(requestsTo("getchat2Gzip").size(), 1);
  EXPECT_EQ(chatcodeOf(requestsTo("getchat2Gzip").at(0)), "0");
  EXPECT_EQ(codesOf(holder().messagePool), (QStringList{"5", "6"}));
  // The launch run's fetch is written to the table.
  EXPECT_EQ(tableRows(tixo::store::table::messagepool, "msgcode ASC").size(), 2u);
}

TEST_F(PoolsTest, LaunchRunFillsThePoolFromTheTableAndAsksAfterTheGapCode) {
  writeRows(tixo::store::table::messagepool, "msgcode", storedRows(120));
  const ChatMessageList fetched = run(updateChatMessagePool(kMe, launchOptions(50)));
  EXPECT_TRUE(fetched.isEmpty());
  ASSERT_EQ(requestsTo("getchat2Gzip").size(), 1);
  EXPECT_EQ(chatcodeOf(requestsTo("getchat2Gzip").at(0)), "1070");  // position 69 of 1001..1120
  EXPECT_EQ(holder().messagePool.size(), 120);
  EXPECT_EQ(holder().messagePool.first()->code, "1001");
  EXPECT_EQ(tixo::models::model_chat_message::RECOREDED_MSG_POOL().size(), 120);

  // A later run asks after the newest server code the pool holds.
  holder().messagePool.append(message(QStringLiteral("temporary_code_55555"), "A"));
  run(updateChatMessagePool(kMe));
  ASSERT_EQ(requestsTo("getchat2Gzip").size(), 2);
  EXPECT_EQ(chatcodeOf(requestsTo("getchat2Gzip").at(1)), "1120");
}

// The launch fetch goes out while the stored messages are still parsed, with
// the since code of the table's keys; when the parsed messages give another
// code (a row that does not parse), it goes out again with theirs.
TEST_F(PoolsTest, TheLaunchFetchSentAheadIsSentAgainWhenTheParsedMessagesGiveAnotherCode) {
  struct Case {
    const char* what;
    int rows;
    int gap;
    int brokenCode;  // 0: every row parses
    QStringList asked;
  };
  const std::vector<Case> cases = {
      {"every row parses", 120, 50, 0, {"1070"}},
      {"fewer rows than the gap", 10, 50, 0, {"1010"}},
      {"no gap", 120, 0, 0, {"1120"}},
      {"a newer row does not parse", 120, 50, 1110, {"1070", "1069"}},
      {"an older row does not parse", 120, 50, 1005, {"1070"}},  // the gap code is the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(VekoDatabaseHelper::instance().deleteAllTableRecords(
        QString::fromLatin1(tixo::store::table::messagepool)));
    holder().messagePool.clear();
    VekoDatabaseHelper::Rows rows = storedRows(c.rows);
    if (c.brokenCode) rows[std::size_t(c.brokenCode - 1001)]["data"] = "not a message";
    writeRows(tixo::store::table::messagepool, "msgcode", rows);
    server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("2000", "A")})));
    const qsizetype before = requestsTo("getchat2Gzip").size();

    const ChatMessageList fetched = run(updateChatMessagePool(kMe, launchOptions(c.gap)));

    QStringList asked;
    const auto requests = requestsTo("getchat2Gzip");
    for (qsizetype i = before; i < requests.size(); ++i) asked << chatcodeOf(requests.at(i));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(codesOf(fetched), (QStringList{"2000"}));
    EXPECT_EQ(holder().messagePool.size(), c.rows - (c.brokenCode ? 1 : 0) + 1);
  }
}

TEST_F(PoolsTest, LaterRunsDoNotWriteTheTable) {
  server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("5", "A")})));
  UpdateChatMessagePoolOptions later;
  later.storeflag = true;  // ignored outside a launch run
  const ChatMessageList fetched = run(updateChatMessagePool(kMe, later));
  EXPECT_EQ(codesOf(fetched), (QStringList{"5"}));
  EXPECT_TRUE(tableRows(tixo::store::table::messagepool, "msgcode ASC").empty());
}

// --- the transfer ---

TEST_F(PoolsTest, TransferAppendsEachNewCodeOnceToThePoolAndToItsRoom) {
  const RoomMainPtr roomA = room({.code = "A"});
  const RoomMainPtr roomB = room({.code = "B", .type = "2"});
  holder().roomStructure.add(roomA);
  holder().roomStructure.add(roomB);
  const ChatMessagePtr held5 = message("5", "A");
  const ChatMessagePtr roomOnly7 = message("7", "B");  // in its room, not yet in the pool
  holder().addChatDataInPublic(chatOf(roomA, {held5}), false);
  holder().addChatDataInPersonal(chatOf(roomB, {roomOnly7}), false);
  holder().messagePool = {held5};

  server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("5", "A"), messageJson("6", "A"),
                                                              messageJson("7", "B"), messageJson("6", "A"),
                                                              messageJson("8", "Z")})));
  const ChatMessageList fetched = run(updateChatMessagePool(kMe));
  EXPECT_EQ(fetched.size(), 5);  // the answer as fetched
  EXPECT_EQ(codesOf(holder().messagePool), (QStringList{"5", "6", "7", "8"}));
  EXPECT_EQ(holder().messagePool.first(), held5);  // the held record stays
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode("A")->messages), (QStringList{"5", "6"}));
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode("B")->messages), (QStringList{"7"}));
  EXPECT_EQ(holder().getChatDataByRoomCode("B")->messages.first(), roomOnly7);
}

TEST_F(PoolsTest, TwoSyncsFetchingTheSameMessagesLeaveNoDuplicate) {
  const RoomMainPtr roomA = room({.code = "A"});
  holder().roomStructure.add(roomA);
  holder().addChatDataInPublic(chatOf(roomA), false);
  // Both requests are held until both have arrived, so both syncs resume
  // with the same answer one after the other.
  server_.setAnswer(
      "/getchat2Gzip",
      FakeAnswer::held(FakeAnswer::json(listOf({messageJson("5", "A"), messageJson("6", "A")}))));
  auto first = std::make_shared<std::optional<ChatMessageList>>();
  auto second = std::make_shared<std::optional<ChatMessageList>>();
  auto collect = [](QCoro::Task<ChatMessageList> t,
                    std::shared_ptr<std::optional<ChatMessageList>> out) -> QCoro::Task<> {
    ChatMessageList got = co_await std::move(t);
    *out = std::move(got);
  };
  [[maybe_unused]] auto a = collect(updateChatMessagePool(kMe), first);
  [[maybe_unused]] auto b = collect(updateChatMessagePool(kMe), second);
  ASSERT_TRUE(server_.waitForRequests(2));
  EXPECT_EQ(server_.releaseHeld(), 2);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return first->has_value() && second->has_value(); }));
  EXPECT_EQ(first->value().size(), 2);
  EXPECT_EQ(second->value().size(), 2);
  EXPECT_EQ(codesOf(holder().messagePool), (QStringList{"5", "6"}));
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode("A")->messages), (QStringList{"5", "6"}));
}

// --- failures ---

TEST_F(PoolsTest, FailedOrUnreadableFetchesLeaveThePoolAsItWas) {
  const RoomMainPtr roomA = room({.code = "A"});
  holder().roomStructure.add(roomA);
  const ChatMessagePtr held = message("5", "A");
  holder().addChatDataInPublic(chatOf(roomA, {held}), false);
  holder().messagePool = {held};

  struct Case {
    const char* what;
    FakeAnswer answer;
    bool throws;
  };
  const std::vector<Case> cases = {
      {"server error", FakeAnswer::json(R"({"error":"x"})", 500), false},
      {"not JSON", FakeAnswer::json("<html>oops</html>"), true},
      {"not a list", FakeAnswer::json(R"({"code":"6"})"), true},
      {"a message of the wrong shape", FakeAnswer::json(R"([{"code":"6","roomcode":"A","username":7}])"),
       true},
      {"connection dropped", FakeAnswer::closed(), false},
  };
  for (const Case& c : cases) {
    server_.setAnswer("/getchat2Gzip", c.answer);
    if (c.throws) {
      EXPECT_FALSE(errorOf(updateChatMessagePool(kMe)).empty()) << c.what;
    } else {
      EXPECT_TRUE(run(updateChatMessagePool(kMe)).isEmpty()) << c.what;
    }
    EXPECT_EQ(codesOf(holder().messagePool), (QStringList{"5"})) << c.what;
    EXPECT_EQ(codesOf(holder().getChatDataByRoomCode("A")->messages), (QStringList{"5"})) << c.what;
  }
  settle();
  EXPECT_TRUE(BadgeDouble::updates.isEmpty());  // nothing new, nothing recounted
}

// --- follow-ups ---

TEST_F(PoolsTest, BoxMessagesBringTheirBoxIntoTheBoxPoolWhenLive) {
  auto box = BoxMain::reset(kGroup, kOther);
  box->boxCode = QStringLiteral("77");
  box->type = QStringLiteral("BOXMESSAGE");
  box->delYn = QStringLiteral("N");
  const Json liveBox = box->toJson();
  box->boxCode = QStringLiteral("78");
  box->delYn = QStringLiteral("Y");
  const Json deletedBox = box->toJson();
  server_.setResponder("/getboxbycode", [=](const RecordedRequest& r) {
    const bool asks77 = r.body.contains("boxcode=77");
    return FakeAnswer::json(listOf({asks77 ? liveBox : deletedBox}));
  });
  server_.setAnswer("/getchat2Gzip",
                    FakeAnswer::json(listOf({messageJson("5", "A", kOther, QStringLiteral("77")),
                                             messageJson("6", "A", kOther, QStringLiteral("78")),
                                             messageJson("7", "A", kOther, QStringLiteral(""))})));
  run(updateChatMessagePool(kMe));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return requestsTo("getboxbycode").size() >= 2; }));
  settle();
  EXPECT_EQ(requestsTo("getboxbycode").size(), 2);  // an empty box code names no box
  ASSERT_TRUE(BOX_INTERFACE_INSTANCE().findBox(QStringLiteral("77")));
  EXPECT_FALSE(BOX_INTERFACE_INSTANCE().findBox(QStringLiteral("78")));
  EXPECT_EQ(logLines(QStringLiteral("ChatMessage.updateChatMessagePool.updateBoxPool() boxcodes:")).size(),
            1);

  // A box the pool holds is not asked for again.
  server_.setAnswer("/getchat2Gzip",
                    FakeAnswer::json(listOf({messageJson("9", "A", kOther, QStringLiteral("77"))})));
  run(updateChatMessagePool(kMe));
  settle();
  EXPECT_EQ(requestsTo("getboxbycode").size(), 2);
}

TEST_F(PoolsTest, BadgeRefreshRecountsAfterTheSyncAndAnnouncesOnlyChanges) {
  const RoomMainPtr roomA = room({.code = "A", .lastread = "4"});
  holder().roomStructure.add(roomA);
  holder().addChatDataInPublic(chatOf(roomA), false);
  server_.setAnswer("/getchat2Gzip",
                    FakeAnswer::json(listOf({messageJson("5", "A"), messageJson("6", "A")})));
  run(updateChatMessagePool(kMe));
  EXPECT_TRUE(BadgeDouble::updates.isEmpty());  // queued, not run inside the sync
  settle();
  ASSERT_EQ(BadgeDouble::updates.size(), 1);
  EXPECT_EQ(BadgeDouble::updates.at(0).publicUnread, 2);
  EXPECT_EQ(BadgeDouble::updates.at(0).personalUnread, 0);

  // The same counts again: nothing announced.
  server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("6", "A")})));
  run(updateChatMessagePool(kMe));
  settle();
  EXPECT_EQ(BadgeDouble::updates.size(), 1);

  // Without a group only the listeners hear of it.
  holder().userinfo = member(QStringLiteral("0"), kMe);
  server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("7", "A")})));
  run(updateChatMessagePool(kMe));
  settle();
  EXPECT_EQ(BadgeDouble::updates.size(), 1);
  EXPECT_EQ(BadgeDouble::notifications, 1);
}

// --- schedules of a message ---

TEST_F(PoolsTest, SchedulesOfAMessageDropDeletedOnesAndMarkTheMessage) {
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  const ChatMessagePtr m = message("5", "A");
  EXPECT_TRUE(tixo::models::model_chat_message::getSchedulesFromPool(*m).isEmpty());
  EXPECT_FALSE(m->hasSchedule.has_value());  // nothing found: left unset

  tixo::foundation::lib_veko_data_shared_preference::setVekoPreferString(
      QStringLiteral("chat_TempVekoSchedule"), QStringLiteral("A"), QStringLiteral("5"),
      QStringLiteral(
          R"([{"id":1,"start":"2024-05-02T09:00:00Z","title":"gone","is_deleted":true,"parent_type":"CHAT"}])"));
  QList<VekoSchedulePtr>& schedules = tixo::models::model_chat_message::getSchedulesFromPool(*m);
  EXPECT_TRUE(schedules.isEmpty());
  EXPECT_EQ(&schedules, &m->extras().vekoSchedule);  // the message's own list
  EXPECT_EQ(m->hasSchedule, true);

  tixo::foundation::lib_veko_data_shared_preference::setVekoPreferString(
      QStringLiteral("chat_TempVekoSchedule"), QStringLiteral("A"), QStringLiteral("5"),
      QStringLiteral("{not a list"));
  EXPECT_THROW(tixo::models::model_chat_message::getSchedulesFromPool(*m), std::exception);
}

// --- the launch read started early ---

TEST_F(PoolsTest, LaunchRunTakesTheReadAheadOrReadsAgainAfterAWrite) {
  writeRows(tixo::store::table::messagepool, "msgcode", storedRows(120));

  // Untouched table: the records read ahead are the launch's.
  tixo::models::model_chat_message::readAheadStoredMessages();
  run(updateChatMessagePool(kMe, launchOptions(50)));
  EXPECT_EQ(holder().messagePool.size(), 120);
  EXPECT_TRUE(logLines(QStringLiteral("not read ahead")).isEmpty());

  // A row written after the read began is not lost: the launch reads again.
  holder().messagePool.clear();
  tixo::models::model_chat_message::readAheadStoredMessages();
  VekoDatabaseHelper::Rows late;
  late.push_back(tixo::models::model_chat_message::messageRow(*message(QStringLiteral("1121"), "A")));
  writeRows(tixo::store::table::messagepool, "msgcode", std::move(late));
  run(updateChatMessagePool(kMe, launchOptions(50)));
  EXPECT_EQ(holder().messagePool.size(), 121);
  EXPECT_EQ(holder().messagePool.last()->code, "1121");
  EXPECT_FALSE(logLines(QStringLiteral("not read ahead")).isEmpty());
}

TEST_F(PoolsTest, LaunchRunOrdersRecordsByTheirCodesWhenRowsDisagree) {
  // Row keys and the codes in their data run in opposite directions, and one
  // row's data is damaged: the pool is in code order without it.
  VekoDatabaseHelper::Rows rows;
  const char* codes[] = {"30", "20", "10"};
  for (int i = 0; i < 3; ++i) {
    tixo::Json row =
        tixo::models::model_chat_message::messageRow(*message(QString::fromLatin1(codes[i]), "A"));
    row["msgcode"] = i + 1;
    rows.push_back(std::move(row));
  }
  rows.push_back(tixo::Json{{"msgcode", 4}, {"roomcode", "A"}, {"type", "0"}, {"data", "{not json"}});
  writeRows(tixo::store::table::messagepool, "msgcode", std::move(rows));

  run(updateChatMessagePool(kMe, launchOptions(0)));
  EXPECT_EQ(codesOf(holder().messagePool), (QStringList{"10", "20", "30"}));
  // The fetch sent ahead asked after the newest key; the parsed messages
  // give another code, so it went out again with theirs.
  const auto asked = requestsTo("getchat2Gzip");
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(chatcodeOf(asked.at(0)), "4");
  EXPECT_EQ(chatcodeOf(asked.at(1)), "30");
  EXPECT_FALSE(logLines(QStringLiteral("skipped row 4")).isEmpty());
}
