// The reaction holder: per-symbol summaries of one message, the incremental
// room fetch against the fake server, posting and removing reactions, and
// the table mirror.

#include "holders_fixture.h"
#include "store/store_schema.h"

#include <QSignalSpy>

#include <vector>

namespace holders_test {
namespace {

// The defaults describe a live 👍 by user 7 on message 101 in room 55, so a row names only what
// differs. Designated initializers must follow the order of these fields, so moving one breaks the
// rows that use it.
struct Reaction {
  const char* code;
  const char* user = "7";
  const char* msg = "101";
  const char* room = "55";
  std::vector<const char*> symbols = {"👍"};
  const char* del = "N";
  const char* type = "MSG";
  const char* modified = "2024-03-01 10:00:00";
};

// A reaction map; with asServer the symbol list travels as JSON text, as
// the server sends it.
Json reactionMap(const Reaction& r, bool asServer = false) {
  Json info = Json::array();
  for (const char* s : r.symbols) {
    Json entry = Json::object();
    // An empty string in symbols stands for an entry without an "expression" key. The entry is
    // still written, so the holder meets it and has to skip it.
    if (*s)
      entry["expression"] = s;
    else
      entry["other"] = "x";  // an entry without a symbol
    info.push_back(entry);
  }
  Json m = Json::object();
  m["emotioncode"] = r.code;
  m["usercode"] = r.user;
  m["parenttype"] = r.type;
  m["parentcode"] = r.msg;
  m["origincode"] = r.room;
  // The list goes out as a JSON array or as text holding that array. pool() and the seeded rows
  // use the first form, server answers the second, so the tests cover both ways of reading it.
  m["emotioninfo"] = asServer ? Json(tixo::jsonText(info)) : info;
  m["insertdate"] = r.modified;
  m["modifydate"] = r.modified;
  m["del_yn"] = r.del;
  return m;
}

QByteArray answerOf(std::initializer_list<Reaction> reactions) {
  Json list = Json::array();
  for (const Reaction& r : reactions) list.push_back(reactionMap(r, true));
  return textOf(list);
}

// Puts reactions straight into the holder's pool, without a request to the server.
void pool(std::initializer_list<Reaction> reactions) {
  QList<EmotionPtr> list;
  for (const Reaction& r : reactions) list << Emotion::fromJson(reactionMap(r));
  EMOTION_INTERFACE_INSTANCE().updateOrAdd(list);
}

class EmotionHolder : public HoldersTest {
 protected:
  EMOTION_INTERFACE_PROVIDER& holder() { return EMOTION_INTERFACE_INSTANCE(); }
};

TEST_F(EmotionHolder, SummaryGroupsSymbolsInOrderOfFirstUse) {
  pool({
      {.code = "1", .user = "7", .symbols = {"👍"}},
      {.code = "2", .user = "8", .symbols = {"❤️", "👍"}},      // counts in both groups
      {.code = "3", .user = "7", .symbols = {"👍"}},                // same user again: listed once
      {.code = "4", .user = "9", .symbols = {"", "😮"}},            // an entry without a symbol is ignored
      {.code = "5", .user = "9", .symbols = {"🎉"}, .del = "Y"},    // removed: no group at all
      {.code = "6", .user = "9", .msg = "102", .symbols = {"😢"}},  // another message
      {.code = "7", .user = "9", .room = "56", .symbols = {"😢"}},  // the same code in another room
      {.code = "8", .user = "9", .room = "", .symbols = {"heart"}, .type = "SCH_MEAL"},
      {.code = "9", .user = "9", .msg = "101", .room = "55", .symbols = {"heart"}, .type = "SCH_MEAL"},
  });

  // 👍 leads because reaction 1 uses it first; ❤️ follows from 2 and 😮 from 4. Reaction 3 repeats
  // user 7, so the user is listed once, but its own code still joins the group: users 7, 8 and
  // codes 1, 2, 3. Reaction 9 has the same room and message code and is kept out by its kind
  // alone.
  const QList<EmotionGroup> groups = holder().getSummaryForMSG("55", "101");
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].expression, "👍");
  EXPECT_EQ(groups[0].usercodes, (QStringList{"7", "8"}));
  EXPECT_EQ(groups[0].emotioncodes, (QStringList{"1", "2", "3"}));
  EXPECT_EQ(groups[1].expression, "❤️");
  EXPECT_EQ(groups[1].usercodes, (QStringList{"8"}));
  EXPECT_EQ(groups[2].expression, "😮");

  QStringList listed;
  for (const EmotionPtr& e : holder().getList("55", "101")) listed << e->emotioncode;
  // The list is per reaction, not per symbol: 4 is in it despite its entry without a symbol, while
  // the removed 5 is not.
  EXPECT_EQ(listed, (QStringList{"1", "2", "3", "4"}));
  EXPECT_TRUE(holder().getSummaryForMSG("55", "999").isEmpty());
}

TEST_F(EmotionHolder, RoomFetchAsksOnlyForChangesSinceTheNewestLiveReaction) {
  server_.setAnswer("/getemotion",
                    FakeAnswer::json(answerOf({{.code = "11", .modified = "2024-03-02 08:00:00"}})));

  // Nothing held for the room: everything is asked for.
  const QList<EmotionPtr> first = run(holder().getEmotionAsList(kMe, "55"));
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(fieldValue(server_.lastRequest(), "modifydate"), "");
  EXPECT_EQ(fieldValue(server_.lastRequest(), "origincode"), "55");
  EXPECT_EQ(fieldValue(server_.lastRequest(), "parenttype"), "MSG");

  // Once the written row is loaded, a newer removal and reactions of another
  // room or kind do not move "since".
  waitForRows(tixo::store::table::emotionpool, 1);
  run(holder().initEmotionPoolFromLocalDB());
  ASSERT_EQ(holder().emotionPoolFromLocalDB().size(), 1);
  // All three are newer than reaction 11 of 2024-03-02, so each would move "since" if it were
  // counted: 12 is removed, 13 is in another room and 14 is of another kind.
  pool({{.code = "12", .del = "Y", .modified = "2024-03-03 09:00:00"},
        {.code = "13", .room = "56", .modified = "2024-03-04 09:00:00"},
        {.code = "14", .room = "55", .type = "SCH_MEAL", .modified = "2024-03-05 09:00:00"}});
  server_.setAnswer("/getemotion", FakeAnswer::json("[]"));
  run(holder().getEmotionAsList(kMe, "55"));
  // The date goes out with milliseconds added: 08:00:00 is sent as 08:00:00.000.
  EXPECT_EQ(fieldValue(server_.lastRequest(), "modifydate"), "2024-03-02 08:00:00.000");

  // An empty room code never has a "since".
  run(holder().getEmotionAsList(kMe, ""));
  EXPECT_EQ(fieldValue(server_.lastRequest(), "modifydate"), "");

  // The fetched reaction reached the table.
  const auto rows = waitForRows(tixo::store::table::emotionpool, 1);
  // One row with code 11 is left: the three reactions that pool() put into memory are not in the
  // table.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["code"], 11);
}

TEST_F(EmotionHolder, PostingAndRemovingUpdateTheSameRecord) {
  server_.setAnswer("/setemotion", FakeAnswer::json(answerOf({{.code = "21", .symbols = {"👍"}}})));
  const QString info = QStringLiteral(R"([{"expression":"👍"}])");
  const QList<EmotionPtr> added = run(holder().setEmotionAsList("insert", kMe, "101", info, "55"));
  ASSERT_EQ(added.size(), 1);
  // Keeps the pointer so that the removal below can be shown to change this very object, not to
  // put a new one in its place.
  const EmotionPtr held = holder().emotionPool().front();
  EXPECT_EQ(holder().getSummaryForMSG("55", "101").size(), 1);
  const RecordedRequest post = server_.lastRequest();
  EXPECT_EQ(fieldValue(post, "method"), "insert");
  EXPECT_EQ(fieldValue(post, "parenttype"), "MSG");
  EXPECT_EQ(fieldValue(post, "del_yn"), "N");
  // A new reaction has no code yet, so the field is empty; the code 21 comes with the answer.
  EXPECT_EQ(fieldValue(post, "emotioncode"), "");

  server_.setAnswer(
      "/setemotion",
      FakeAnswer::json(answerOf({{.code = "21", .del = "Y", .modified = "2024-03-01 11:00:00"}})));
  // The last two arguments mark the reaction as removed and name the record to change. Removal is
  // a "modify" with "Y"; the record stays in the pool and is merely no longer listed.
  run(holder().setEmotionAsList("modify", kMe, "101", info, "55", "Y", "21"));
  EXPECT_EQ(fieldValue(server_.lastRequest(), "emotioncode"), "21");
  ASSERT_EQ(holder().emotionPool().size(), 1);
  EXPECT_EQ(holder().emotionPool().front().get(), held.get());  // updated in place
  EXPECT_EQ(held->del_yn, "Y");
  EXPECT_TRUE(holder().getList("55", "101").isEmpty());
  EXPECT_TRUE(holder().getSummaryForMSG("55", "101").isEmpty());

  // The removal is what the table keeps.
  VekoDatabaseHelper::Rows rows;
  // The table has one row before and after the removal, so counting rows cannot tell whether the
  // second write is done. The wait therefore looks for the "Y" in the stored text, and the
  // assertions below report it if that never comes.
  tixo::test::waitUntil([&] {
    rows = tableRows(tixo::store::table::emotionpool);
    return rows.size() == 1 &&
           QByteArray::fromStdString(rows[0]["data"].get<std::string>()).contains("\"Y\"");
  });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(QByteArray::fromStdString(rows[0]["data"].get<std::string>()).contains("\"del_yn\":\"Y\""));
}

TEST_F(EmotionHolder, NothingIsSentForNobodyButListenersHear) {
  QSignalSpy spy(&holder(), &EMOTION_INTERFACE_PROVIDER::changed);
  const int before = server_.requestCount();
  // User "0" and an empty symbol list are both turned away before a request is made. Each still
  // sends one changed signal, hence the count of 2.
  EXPECT_TRUE(
      run(holder().setEmotionAsList("insert", "0", "101", R"([{"expression":"👍"}])", "55")).isEmpty());
  EXPECT_TRUE(run(holder().setEmotionAsList("insert", kMe, "101", "", "55")).isEmpty());
  EXPECT_EQ(server_.requestCount(), before);
  EXPECT_EQ(spy.count(), 2);

  // A failing server is no change either.
  server_.setAnswer("/getemotion", FakeAnswer::json(R"({"error":"x"})", 500));
  // An error answer ends in an empty list and leaves the pool as it was.
  EXPECT_TRUE(run(holder().getEmotionAsList(kMe, "55")).isEmpty());
  EXPECT_TRUE(holder().emotionPool().isEmpty());
}

TEST_F(EmotionHolder, MealReactionsStayOutOfMessageSummaries) {
  server_.setAnswer(
      "/setemotion",
      FakeAnswer::json(
          answerOf({{.code = "31", .msg = "101", .room = "", .symbols = {"heart"}, .type = "SCH_MEAL"}})));
  // setEmotion returns the maps of the answer instead of reactions, and sends the kind SCH_MEAL
  // and the method "insert" without being given either.
  const QList<Json> maps = run(holder().setEmotion(kMe, "101", R"([{"expression":"heart"}])", "N", ""));
  ASSERT_EQ(maps.size(), 1);
  EXPECT_EQ(maps[0]["parenttype"], "SCH_MEAL");
  const RecordedRequest post = server_.lastRequest();
  EXPECT_EQ(fieldValue(post, "parenttype"), "SCH_MEAL");
  EXPECT_EQ(fieldValue(post, "method"), "insert");
  EXPECT_EQ(fieldValue(post, "origincode"), "");
  EXPECT_EQ(holder().emotionPool().size(), 1);
  // The empty room and the code 101 both fit the held reaction, so only its kind can keep it out
  // of the summary.
  EXPECT_TRUE(holder().getSummaryForMSG("", "101").isEmpty());
}

TEST_F(EmotionHolder, TheTableIsLoadedOnceOldestChangeFirst) {
  VekoDatabaseHelper::Rows rows;
  // Stored with the newer change first, so the order expected below must come from sorting by date
  // and not from the order of the rows.
  for (const Reaction& r : {Reaction{.code = "41", .modified = "2024-03-05 10:00:00"},
                            Reaction{.code = "42", .modified = "2024-03-01 10:00:00"}}) {
    Json row = Json::object();
    row["code"] = r.code;
    row["data"] = tixo::jsonText(reactionMap(r));
    rows.push_back(row);
  }
  // Writes the rows past the holder, as if an earlier session had left them; "code" is the column
  // that identifies a row.
  run(VekoDatabaseHelper::instance().upsertBatchRawSQL("seed", rows, "veko_emotionpool", "code"));

  server_.setAnswer("/getemotion", FakeAnswer::json("[]"));
  // Nothing has loaded the table explicitly: the fetch does it itself, and does so before it works
  // out "since".
  run(holder().getEmotionAsList(kMe, "55"));
  ASSERT_EQ(holder().emotionPool().size(), 2);
  EXPECT_EQ(holder().emotionPool()[0]->emotioncode, "42");
  EXPECT_EQ(holder().emotionPool()[1]->emotioncode, "41");
  // Compares addresses: after the load both accessors return the same list, not two equal ones.
  EXPECT_EQ(&holder().emotionPool(), &holder().emotionPoolFromLocalDB());
  // "since" came from the loaded rows.
  EXPECT_EQ(fieldValue(server_.lastRequest(), "modifydate"), "2024-03-05 10:00:00.000");
}

}  // namespace
}  // namespace holders_test
