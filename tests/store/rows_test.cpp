// Row operations: batches and their chunks, keys, failures mid-batch, reads
// and their ordering, single-row upserts, deletes, the navigation and badge
// rows, and the sub-window rule.

#include "store_fixture.h"

#include <QObject>

#include <chrono>
#include <thread>

using namespace store_test;
using Rows = VekoDatabaseHelper::Rows;

namespace {

// About 600 bytes of JSON, like a cached chat message.
std::string messageJson(long long code) {
  // The text around the message takes 76 bytes, so with these 520 and the digits of the code a row
  // comes to 597 bytes for code 1 and 600 for code 1000. The page limit in
  // AFullDiskLeavesOnlyWholeChunks depends on this size.
  std::string text(520, 'x');
  return "{\"code\":\"" + std::to_string(code) + "\",\"roomcode\":\"5\",\"message\":\"" + text +
         "\",\"utctime\":\"2024-05-01 00:00:00.000Z\"}";
}

// Both ends are included, so messageRows(1, 10) gives ten rows. All of them are in room "5"; a
// test that needs another room changes the row afterwards.
Rows messageRows(long long from, long long to) {
  Rows rows;
  for (long long i = from; i <= to; ++i) rows.push_back(messageRow(i, "5", messageJson(i)));
  return rows;
}

// Keys are text such as "E1001", for a table whose key need not be an integer. The tag goes into
// the data, so a stored "b1001" tells which batch wrote the row last.
Rows recordRows(int from, int to, const std::string& tag) {
  Rows rows;
  for (int i = from; i <= to; ++i)
    rows.push_back(tixo::Json{{"edrcode", "E" + std::to_string(i)}, {"data", tag + std::to_string(i)}});
  return rows;
}

// Limits the file to its current size plus `extra` pages, as a full disk would.
void limitFile(VekoDatabaseHelper& db, long long extra) {
  // SQLite keeps max_page_count per connection and does not store it in the file, so it has to be
  // set on the store's own connection. Setting it through RawDb would not limit the store.
  run(db.withConnection([extra](tixo::store::Database& c) {
    tixo::store::SqlError e;
    // Pages freed by an earlier reset stay in the file and are used first.
    const auto pages = c.query("PRAGMA page_count", &e).front().begin()->get<long long>();
    const auto free = c.query("PRAGMA freelist_count", &e).front().begin()->get<long long>();
    // Free pages are taken off because they can be filled without the file growing. With 300
    // pages, 50 of them free, and extra 230, the limit is 480: 50 reused pages and 180 new ones
    // make the 230.
    c.query("PRAGMA max_page_count = " + std::to_string(pages - free + extra), &e);
    // One error object serves all three queries and is checked once here. A failed ASSERT leaves
    // only this lambda, so the calling test goes on.
    ASSERT_FALSE(e.failed()) << e.text().toStdString();
  }));
}

}  // namespace

// 2500 rows go in as chunks of 1000, 1000 and 500. The quotes, comment marks and DROP TABLE text
// in the data must come back as plain data, and null must stay null.
TEST_F(StoreTest, RowsWithQuotesCommentsAndNullsRoundTripInThreeChunks) {
  ASSERT_TRUE(opened());
  Rows rows;
  for (int i = 1; i <= 2500; ++i) {
    tixo::Json row{{"code", i},
                   {"data", "it's -- \"quoted\" '; DROP TABLE veko_room; -- 일정 " + std::to_string(i)},
                   {"modifydate", nullptr}};
    // Rows with an odd code keep the null, those with an even code get a date. The day is 1 + i %
    // 9, so it stays within 1 to 9 and fits behind the fixed "0": code 8 gives 09, code 18 gives
    // 01.
    if (i % 2 == 0) row["modifydate"] = "2024-05-0" + std::to_string(1 + i % 9) + " 10:00:00";
    rows.push_back(row);
  }
  // Labels are collected in the order the signal arrives, so the list below checks the number and
  // the order of the progress steps as well as their text.
  QStringList labels;
  QObject::connect(&provider(), &VEKO_INTERFACE_PROVIDER::changed, &provider(),
                   [&] { labels << provider().processingLabel; });

  const QString message = QStringLiteral("채팅 메시지 저장 중···");
  const int written = run(db().insertBatchInChunks(
      QStringLiteral("veko_schedulepool"), QStringLiteral("code"), rows, QStringLiteral("test"),
      VekoChunkOptions().setIsLoginTime(true).setMessage(message)));
  EXPECT_EQ(written, 2500);
  // The percentage is of rows done after each chunk: 1000 of 2500 is 40, 2000 is 80, and the last,
  // shorter chunk ends at 100.
  EXPECT_EQ(labels, QStringList({message + QStringLiteral(" (40%)"), message + QStringLiteral(" (80%)"),
                                 message + QStringLiteral(" (100%)")}));
  EXPECT_EQ(logLines(QStringLiteral("@1 insertBatchRawSQL()")).size(), 3);
  EXPECT_EQ(logLines(QStringLiteral("insertBatchInChunks: ALL_DONE 2500 records")).size(), 1);

  const Rows back = run(db().queryAllRows(QStringLiteral("veko_schedulepool"), QStringLiteral("code ASC")));
  ASSERT_EQ(back.size(), rows.size());
  // The rows were built with ascending codes and are read back by code ascending, so equal
  // positions hold the same row. ASSERT stops at the first difference instead of reporting
  // thousands.
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(back[i], rows[i]) << i;
  RawDb raw;
  EXPECT_TRUE(raw.hasTable("veko_room"));
}

// Without the force option these batches are logged as insertBatch(), not insertBatchRawSQL(). The
// second batch overlaps the first in E1001 to E1500, so 500 of its rows are updates and 500 are
// inserts.
TEST_F(StoreTest, LookupPathInsertsNewRowsAndUpdatesKnownOnes) {
  ASSERT_TRUE(opened());
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_edrmainpool"), QStringLiteral("edrcode"),
                                         recordRows(1, 1500, "a"), QStringLiteral("test"))),
            1500);
  // 1500 rows make two chunks. The count is taken before the second batch, which would add a line
  // of its own to the same log.
  EXPECT_EQ(logLines(QStringLiteral("@1 insertBatch()")).size(), 2);
  // The answer counts updated and inserted rows alike: 1000 written, though the table grows only
  // from 1500 to 2000.
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_edrmainpool"), QStringLiteral("edrcode"),
                                         recordRows(1001, 2000, "b"), QStringLiteral("test"))),
            1000);
  RawDb raw;
  EXPECT_EQ(raw.count("veko_edrmainpool"), 2000);
  // E1000 is the last key before the overlap and must keep its first value, while E1001 is the
  // first one replaced.
  EXPECT_EQ(raw.value("SELECT data FROM veko_edrmainpool WHERE edrcode = 'E1000'"), "a1000");
  EXPECT_EQ(raw.value("SELECT data FROM veko_edrmainpool WHERE edrcode = 'E1001'"), "b1001");
  EXPECT_EQ(raw.value("SELECT data FROM veko_edrmainpool WHERE edrcode = 'E2000'"), "b2000");
}

TEST_F(StoreTest, RowsWhoseKeyIsNotAnIntegerAreSkippedAndLogged) {
  ASSERT_TRUE(opened());
  for (const bool force : {true, false}) {
    SCOPED_TRACE(force ? "raw path" : "lookup path");
    // The table and the log are emptied on each pass, so the rows and the line counts below belong
    // to one path only. Both paths must treat the keys alike.
    run(db().deleteAllTableRecords(QStringLiteral("veko_messagepool")));
    debugReportsNotifier().clear();
    Rows rows;
    // Four of the eleven keys count as integers: 1, "2", "+4" and "-5". The other seven are
    // refused, among them " 6" for its leading space and 7.0, which is a floating-point value
    // although it is whole.
    const tixo::Json keys[] = {1,    "2", "temporary_code_12345", "", "null", "3.5", "+4", "-5", nullptr,
                               " 6", 7.0};
    for (const auto& key : keys)
      rows.push_back(tixo::Json{{"msgcode", key}, {"roomcode", "5"}, {"type", "0"}, {"data", "{}"}});
    const int written =
        run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"), rows,
                                     QStringLiteral("test"), VekoChunkOptions().setForce(force)));
    EXPECT_EQ(written, 4);
    RawDb raw;
    // The inner query sorts by the stored value, and "+4" comes back as 4, so accepted text keys
    // are kept as integers and not as the text that was given.
    EXPECT_EQ(
        raw.value(
            "SELECT group_concat(msgcode) FROM (SELECT msgcode FROM veko_messagepool ORDER BY msgcode)"),
        "-5,1,2,4");
    EXPECT_EQ(logLines(QStringLiteral("is not an integer")).size(), 7);
    EXPECT_EQ(logLines(QStringLiteral("is not an integer: temporary_code_12345")).size(), 1);
    EXPECT_EQ(logLines(QStringLiteral("ERROR")).size(), 0);  // no chunk failed
  }
}

// 3000 rows are offered where only the first chunk of 1000 fits. A chunk that runs out of room
// must leave none of its rows behind, on the raw path and on the lookup path.
TEST_F(StoreTest, AFullDiskLeavesOnlyWholeChunks) {
  struct Case {
    const char* name;
    QString table;
    QString key;
    bool force;
  };
  const Case cases[] = {
      {"raw path", QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"), true},
      {"lookup path", QStringLiteral("veko_edrmainpool"), QStringLiteral("edrcode"), false},
  };
  ASSERT_TRUE(opened());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(db().resetDatabase());
    // At SQLite's default page of 4096 bytes, six such rows fit on a page, so one chunk takes
    // about 167 pages before any index and two would take about 334. A change of row size, chunk
    // size or page size calls for a new limit.
    limitFile(db(), 230);  // room for one chunk of 1000 rows of ~600 bytes, not two
    Rows rows;
    for (int i = 1; i <= 3000; ++i) {
      if (c.force)
        rows.push_back(messageRow(i, "5", messageJson(i)));
      else
        rows.push_back(tixo::Json{{"edrcode", std::to_string(100000 + i)}, {"data", messageJson(i)}});
    }
    debugReportsNotifier().clear();
    const int written = run(db().insertBatchInChunks(c.table, c.key, rows, QStringLiteral("test"),
                                                     VekoChunkOptions().setForce(c.force)));
    EXPECT_EQ(written, 1000);
    RawDb raw;
    const std::string table = c.table.toStdString();
    const std::string key = c.key.toStdString();
    EXPECT_EQ(raw.count(table), 1000);
    // The lookup table has text keys, so both ends are cast to integers and compared as numbers.
    // Together with the count of 1000, the range proves that the first chunk is there whole and
    // nothing of a later one.
    EXPECT_EQ(raw.value("SELECT min(CAST(" + key + " AS INTEGER)) || '-' || max(CAST(" + key +
                        " AS INTEGER)) FROM " + table),
              c.force ? "1-1000" : "100001-101000");
    EXPECT_GE(logLines(QStringLiteral("full")).size(), 2)
        << debugReportsNotifier().lines().join(u'\n').toStdString();
    // A full disk must not lead to the row-by-row retry. Single rows could still fit into the
    // pages left over, and part of a chunk would stay in the table.
    EXPECT_EQ(logLines(QStringLiteral("retried row by row")).size(), 0);
    // The limit stays on the connection until it is set again, so it is lifted before the next
    // case resets the database.
    limitFile(db(), 1000000);
  }
}

// One row that breaks a constraint makes the statement for its whole chunk fail. The retry row by
// row then saves the other 999 and leaves out the bad one alone.
TEST_F(StoreTest, ChunkRefusedForOneRowIsRetriedRowByRow) {
  ASSERT_TRUE(opened());
  Rows rows = messageRows(1, 1000);
  // Codes start at 1 and indexes at 0, so index 500 is the row with msgcode 501, the key looked
  // for in the table and in the log below.
  rows[500]["data"] = nullptr;  // NOT NULL: this row alone cannot go in
  const int written =
      run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"), rows,
                                   QStringLiteral("test"), VekoChunkOptions().setForce(true)));
  EXPECT_EQ(written, 999);
  RawDb raw;
  EXPECT_EQ(raw.count("veko_messagepool"), 999);
  EXPECT_EQ(raw.value("SELECT count(*) FROM veko_messagepool WHERE msgcode = 501"), "0");
  EXPECT_EQ(logLines(QStringLiteral("ERROR: insertBatchRawSQL() enableUpdate: true updateCase:false table: "
                                    "veko_messagepool uniqueColumn: msgcode rows.length: 1000"))
                .size(),
            1);
  // The summary names the refused key, which is how a maintainer finds the row that cost the chunk
  // its fast path.
  EXPECT_EQ(logLines(QStringLiteral("999 written, 1 refused [501]")).size(), 1);

  // The lookup path: a stray value among the rows is refused alone.
  Rows records = recordRows(1, 2, "r");
  // The stray value is a JSON string, not an object, so it has no key to look up. It sits between
  // two good rows to show that the one after it is still written.
  records.insert(records.begin() + 1, tixo::Json("not a row"));
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_edrmainpool"), QStringLiteral("edrcode"),
                                         records, QStringLiteral("test"))),
            2);
  EXPECT_EQ(raw.count("veko_edrmainpool"), 2);
}

// With updates turned off, a key that is already there is a conflict. Codes 1 to 10 exist, so the
// chunk of 20 fails as a whole, and the retry adds only 11 to 20.
TEST_F(StoreTest, PlainInsertKeepsRowsAlreadyThere) {
  ASSERT_TRUE(opened());
  run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                               messageRows(1, 10), QStringLiteral("test"),
                               VekoChunkOptions().setForce(true)));
  Rows second;
  // The second batch uses room "6", so the room tells which batch a stored row came from.
  for (long long i = 1; i <= 20; ++i) second.push_back(messageRow(i, "6", "new"));
  const int written = run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"),
                                                   QStringLiteral("msgcode"), second, QStringLiteral("test"),
                                                   VekoChunkOptions().setForce(true).setEnableUpdate(false)));
  // Only rows that were really added are counted, so the ten kept rows are not part of the answer.
  EXPECT_EQ(written, 10);
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT count(*) FROM veko_messagepool WHERE roomcode = '5'"), "10");
  EXPECT_EQ(raw.value("SELECT count(*) FROM veko_messagepool WHERE roomcode = '6'"), "10");
  EXPECT_EQ(
      logLines(QStringLiteral("ERROR: insertBatchRawSQL() enableUpdate: false updateCase:false")).size(), 1);
}

TEST_F(StoreTest, UpsertUpdatesKnownKeysAndDeleteRecordRemovesARoom) {
  ASSERT_TRUE(opened());
  Rows boxes;
  for (int i = 1; i <= 3; ++i)
    boxes.push_back(tixo::Json{{"boxcode", std::to_string(i)},
                               {"groupcode", "g"},
                               {"usercode", "u"},
                               {"type", "1"},
                               {"data", "v1"}});
  EXPECT_EQ(run(db().upsertBatchRawSQL(QStringLiteral("d"), boxes, QStringLiteral("veko_boxpool"),
                                       QStringLiteral("boxcode"))),
            3);
  // The same keys are sent again with new data. The answer is 3 once more, as updated rows count
  // as written, and there must still be three rows.
  for (auto& b : boxes) b["data"] = "v2";
  EXPECT_EQ(run(db().upsertBatchRawSQL(QStringLiteral("d"), boxes, QStringLiteral("veko_boxpool"),
                                       QStringLiteral("boxcode"))),
            3);
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT group_concat(boxcode || data) FROM veko_boxpool"), "1v2,2v2,3v2");
  // The codes were given as text, "1" to "3"; the column stores them as integers.
  EXPECT_EQ(raw.value("SELECT typeof(boxcode) FROM veko_boxpool LIMIT 1"), "integer");

  Rows messages = messageRows(1, 4);
  // Index 2 is the row with msgcode 3. Moving it to room "6" leaves 1, 2 and 4 in room "5".
  messages[2]["roomcode"] = "6";
  run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"), messages,
                               QStringLiteral("test"), VekoChunkOptions().setForce(true)));
  // The second argument is a room code and not a row's key: "5" removes all three messages of that
  // room, and message 3 stays.
  run(db().deleteRecord(QStringLiteral("veko_messagepool"), QStringLiteral("5")));
  EXPECT_EQ(raw.value("SELECT group_concat(msgcode) FROM veko_messagepool"), "3");
  run(db().deleteRecord(QStringLiteral("veko_boxpool"), QStringLiteral("5")));  // no roomcode column
  EXPECT_EQ(logLines(QStringLiteral("deleteRecord 실패: refused")).size(), 1);
}

// Two writes of one row while the file opens: the first waits for the
// opening, which ends on the worker while the UI thread is busy; the second
// comes before the first has gone on. The newer value is what the row keeps.
TEST_F(StoreTest, WritesOfOneRowLandInTheOrderMadeAcrossTheOpening) {
  // Both writes use boxcode "1" and differ only in the data, so the single row left at the end
  // shows which of them landed last.
  const auto box = [](const char* data) {
    return Rows{
        tixo::Json{{"boxcode", "1"}, {"groupcode", "g"}, {"usercode", "u"}, {"type", "1"}, {"data", data}}};
  };
  // There is no call to opened() before this. It would finish the opening first, and the first
  // write would have nothing to wait for. A QCoro task starts running when it is made, so this
  // write is under way before run() waits for it.
  auto first = db().upsertBatchRawSQL(QStringLiteral("d"), box("older"), QStringLiteral("veko_boxpool"),
                                      QStringLiteral("boxcode"));
  // A busy UI thread: the opening ends on the worker meanwhile, and its
  // answer waits in the event queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto second = db().upsertBatchRawSQL(QStringLiteral("d"), box("newer"), QStringLiteral("veko_boxpool"),
                                       QStringLiteral("boxcode"));
  // Both must report one row written. An older value left out altogether would also leave "newer"
  // in the table, but its count would not be 1.
  EXPECT_EQ(run(std::move(first)), 1);
  EXPECT_EQ(run(std::move(second)), 1);
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT group_concat(boxcode || data) FROM veko_boxpool"), "1newer");
}

// An ordering becomes part of the SQL text and cannot be bound as a value, so it is checked
// against the table's columns first. What does not pass gives an empty result and one log line,
// and no statement is run.
TEST_F(StoreTest, ReadsWithAnUnknownOrderingAreRefusedNotExecuted) {
  ASSERT_TRUE(opened());
  run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                               messageRows(1, 3), QStringLiteral("test"), VekoChunkOptions().setForce(true)));
  const QString refused[] = {
      QStringLiteral("msgcode; DROP TABLE veko_room"),
      QStringLiteral("msgcode ASC; DELETE FROM veko_messagepool"),
      QStringLiteral("(SELECT 1)"),
      QStringLiteral("nosuchcolumn"),
      QStringLiteral("msgcode ASCENDING"),
      QStringLiteral("msgcode DESC NULLS"),
      QStringLiteral("1"),
      QStringLiteral(","),
      QStringLiteral("msgcode -- comment"),
  };
  for (const QString& orderBy : refused) {
    SCOPED_TRACE(orderBy.toStdString());
    // Each ordering must produce its own refusal, so lines from the one before are dropped.
    debugReportsNotifier().clear();
    EXPECT_TRUE(run(db().queryAllRows(QStringLiteral("veko_messagepool"), orderBy)).empty());
    EXPECT_EQ(logLines(QStringLiteral("ERROR queryAllRows() failed: refused")).size(), 1);
  }
  RawDb raw;
  // The table named in the DROP and the rows named in the DELETE are still there, which shows that
  // the refused text never reached SQLite.
  EXPECT_TRUE(raw.hasTable("veko_room"));
  EXPECT_EQ(raw.count("veko_messagepool"), 3);

  struct Accepted {
    QString orderBy;
    std::vector<long long> codes;
  };
  // An empty ordering is allowed, column names and directions may be in either case, and several
  // columns may be joined by commas. All three rows are in room "5", so in the last case the
  // second column decides and gives 3, 2, 1.
  const Accepted accepted[] = {
      {QStringLiteral(""), {1, 2, 3}},
      {QStringLiteral("msgcode DESC"), {3, 2, 1}},
      {QStringLiteral("MSGCODE asc"), {1, 2, 3}},
      {QStringLiteral("roomcode ASC, msgcode DESC"), {3, 2, 1}},
  };
  for (const auto& a : accepted) {
    SCOPED_TRACE(a.orderBy.toStdString());
    const Rows rows = run(db().queryAllRows(QStringLiteral("veko_messagepool"), a.orderBy));
    std::vector<long long> codes;
    for (const auto& r : rows) codes.push_back(r["msgcode"].get<long long>());
    EXPECT_EQ(codes, a.codes);
  }
  // sqlite_master exists in every SQLite file and has rows here, so the empty answer means that
  // the store turned the table name down.
  EXPECT_TRUE(run(db().queryAllRows(QStringLiteral("sqlite_master"), QString())).empty());
}

// Column, table and key names go into the SQL text too. Each of the three calls gets one of them
// wrong, and each must write nothing and log one refusal.
TEST_F(StoreTest, UnknownTablesAndColumnsAreRefused) {
  ASSERT_TRUE(opened());
  const tixo::Json badColumn{{"msgcode", 1}, {"roomcode", "5"}, {"type", "0"}, {"data) VALUES (1); --", "x"}};
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         Rows{badColumn}, QStringLiteral("test"),
                                         VekoChunkOptions().setForce(true))),
            0);
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_nothing"), QStringLiteral("msgcode"),
                                         messageRows(1, 2), QStringLiteral("test"))),
            0);
  EXPECT_EQ(
      run(db().upsertBatchRawSQL(QStringLiteral("d"), messageRows(1, 2), QStringLiteral("veko_messagepool"),
                                 QStringLiteral("msgcode) DO NOTHING; --"))),
      0);
  EXPECT_EQ(logLines(QStringLiteral("refused")).size(), 3);
  RawDb raw;
  EXPECT_EQ(raw.count("veko_messagepool"), 0);
}

TEST_F(StoreTest, InsertAndUpdateUserKeyedByUsercode) {
  ASSERT_TRUE(opened());
  const QString user = QStringLiteral("veko_user");
  // The number answered is no count of rows written: the second insert, which adds a single row,
  // answers 2. Inserting key 77 again updates the row in place and answers 1.
  EXPECT_EQ(run(db().insert(user, QStringLiteral("77"), tixo::Json{{"usercode", "77"}, {"data", "a"}})), 1);
  EXPECT_EQ(run(db().insert(user, QStringLiteral("78"), tixo::Json{{"usercode", "78"}, {"data", "a"}})), 2);
  EXPECT_EQ(run(db().insert(user, QStringLiteral("77"), tixo::Json{{"usercode", "77"}, {"data", "b"}})), 1);
  EXPECT_EQ(run(db().updateUser(tixo::Json{{"usercode", "78"}, {"data", "c"}})), 1);
  // updateUser does not add a missing row. For 79 it answers 0, and the check below finds only 77
  // and 78.
  EXPECT_EQ(run(db().updateUser(tixo::Json{{"usercode", "79"}, {"data", "c"}})), 0);
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT group_concat(usercode || data) FROM veko_user"), "77b,78c");
  // A write that insert() does not carry out answers -1, which cannot be mistaken for the positive
  // answers above.
  EXPECT_EQ(run(db().insert(QStringLiteral("veko_room"), QStringLiteral("1"), tixo::Json{{"roomcode", 1}})),
            -1);
}

TEST_F(StoreTest, MemberRowUpdateSetsModifyDate) {
  ASSERT_TRUE(opened());
  const QString pool = QStringLiteral("veko_userpool");
  EXPECT_EQ(run(db().insert(pool, QStringLiteral("g/1"), tixo::Json{{"usercode", "g/1"}, {"data", "x"}})), 1);
  {
    // An old date put in place without the trigger firing.
    RawDb raw;
    // With the trigger in place, the UPDATE below would get the current time instead of the old
    // date. It is dropped for that one statement and then made again from the store's own SQL, so
    // the store's next write meets the usual trigger.
    raw.exec("DROP TRIGGER update_modifyDate");
    raw.exec("UPDATE veko_userpool SET modifyDate = '2000-01-01 00:00:00'");
    raw.exec(tixo::store::userPoolTriggerSql(false));
  }
  EXPECT_EQ(run(db().insert(pool, QStringLiteral("g/1"), tixo::Json{{"usercode", "g/1"}, {"data", "y"}})), 1);
  RawDb raw;
  const std::string modified = raw.value("SELECT modifyDate FROM veko_userpool");
  // The fixed old date makes the check independent of timing. Two writes within one second would
  // get equal timestamps, and nothing could be told from them.
  EXPECT_NE(modified, "2000-01-01 00:00:00");
  EXPECT_GE(modified.substr(0, 4), "2024");  // CURRENT_TIMESTAMP, UTC
  EXPECT_EQ(raw.value("SELECT data FROM veko_userpool"), "y");
  EXPECT_EQ(raw.count("veko_userpool"), 1);
}

// A default, a bad value and a missing row are kept apart: a new file gives "undefined" and 0, a
// count that cannot be used gives 0, and a deleted row gives an empty string or -1.
TEST_F(StoreTest, NavigationAndBadgeRows) {
  ASSERT_TRUE(opened());
  EXPECT_EQ(run(db().getNaviCode()), QStringLiteral("undefined"));
  // The value mixes double and single quotes, so it comes back unchanged only if it is stored as
  // it is.
  const QString pending = QStringLiteral("{\"type\":\"instant\",\"data\":\"{'roomCode':'5'}\"}");
  run(db().setNaviCode(pending));
  EXPECT_EQ(run(db().getNaviCode()), pending);
  EXPECT_EQ(logLines(QStringLiteral("setNaviCode() recored()")).size(), 1);

  EXPECT_EQ(run(db().getBadgeCount()), 0);
  run(db().setBadgeCount(7));
  EXPECT_EQ(run(db().getBadgeCount()), 7);
  run(db().setBadgeCount(-5));
  EXPECT_EQ(run(db().getBadgeCount()), 0);  // a negative count reads as 0
  RawDb raw;
  raw.exec("UPDATE veko_badge SET count = 'abc'");
  EXPECT_EQ(run(db().getBadgeCount()), 0);  // unparsable text reads as 0
  raw.exec("UPDATE veko_badge SET count = '12'");
  EXPECT_EQ(run(db().getBadgeCount()), 12);
  raw.exec("DELETE FROM veko_badge");
  // With no row at all the answer is -1, so a caller can tell this from a real count of 0.
  EXPECT_EQ(run(db().getBadgeCount()), -1);
  raw.exec("DELETE FROM veko_navigation");
  EXPECT_EQ(run(db().getNaviCode()), QString());
}

// Whether the read ends with StoreReadError.
template <typename T>
bool refused(QCoro::Task<T> task) {
  // The task is a parameter, so it is moved into the coroutine's frame and lives as long as the
  // waiting does. The lambda captures nothing that could go out of scope before it.
  auto catching = [](QCoro::Task<T> t) -> QCoro::Task<bool> {
    try {
      // The value read is dropped, since only the way the task ends matters. An exception of
      // another type is not caught here and so does not pass for a refusal.
      co_await std::move(t);
    } catch (const StoreReadError&) {
      co_return true;
    }
    co_return false;
  };
  return run(catching(std::move(task)));
}

TEST_F(StoreTest, ANavigationOrBadgeReadTheFileRefusesReachesTheCaller) {
  ASSERT_TRUE(opened());
  // The read works before the file is changed, so the refusals below come from the changes made in
  // between.
  EXPECT_EQ(run(db().getNaviCode()), QStringLiteral("undefined"));
  {
    RawDb raw;
    // Renaming the column and dropping the table make the statements themselves fail. That differs
    // from a deleted row, where the statement succeeds and finds nothing.
    raw.exec("ALTER TABLE veko_navigation RENAME COLUMN roomcode TO gone");
    raw.exec("DROP TABLE veko_badge");
  }
  // Not an empty answer that would read as "nothing pending" or "no count".
  EXPECT_TRUE(refused(db().getNaviCode()));
  EXPECT_TRUE(refused(db().getBadgeCount()));
}

// Each writing call is made once with the sub-window flag set, and the whole content of the file
// is compared before and after. The calls must also answer as if nothing was written: -1 for
// single rows, 0 for batches.
TEST_F(StoreTest, SubWindowWritesChangeNothing) {
  ASSERT_TRUE(opened());
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                               messageRows(1, 3), QStringLiteral("test"), VekoChunkOptions().setForce(true)));
  run(db().insert(QStringLiteral("veko_user"), QStringLiteral("77"),
                  tixo::Json{{"usercode", "77"}, {"data", "a"}}));
  auto snapshot = [] {
    // The file is read afresh on every call. Each cell is joined with its table's name, and null
    // is written out so that it differs from an empty text.
    RawDb raw;
    std::string all;
    for (const auto& t : raw.tables())
      for (const auto& r : raw.rows("SELECT * FROM " + t + " ORDER BY rowid"))
        for (const auto& cell : r) all += t + ":" + cell.value_or("<null>") + "|";
    // A table without rows adds no cells to the text. The number of tables is added so that
    // creating or dropping an empty one shows as well.
    return all + std::to_string(raw.tables().size());
  };
  const std::string before = snapshot();

  // The flag is set only after the tables and rows are in place, because those writes would
  // otherwise be turned away too.
  provider().issubwindow = true;
  const QString user = QStringLiteral("veko_user");
  EXPECT_EQ(run(db().insert(user, QStringLiteral("77"), tixo::Json{{"usercode", "77"}, {"data", "b"}})), -1);
  EXPECT_EQ(run(db().insert(user, QStringLiteral("80"), tixo::Json{{"usercode", "80"}, {"data", "b"}})), -1);
  EXPECT_EQ(run(db().updateUser(tixo::Json{{"usercode", "77"}, {"data", "c"}})), -1);
  // Codes 1 to 3 exist and 4 to 10 do not, so an update and an insert would each show in the
  // snapshot.
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messageRows(1, 10), QStringLiteral("test"),
                                         VekoChunkOptions().setIsLoginTime(true))),
            0);
  EXPECT_EQ(run(db().upsertBatchRawSQL(QStringLiteral("d"), messageRows(1, 10),
                                       QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"))),
            0);
  run(db().deleteRecord(QStringLiteral("veko_messagepool"), QStringLiteral("5")));
  run(db().setNaviCode(QStringLiteral("x")));
  run(db().setBadgeCount(9));
  run(db().deleteAllTableRecords(QStringLiteral("veko_messagepool")));
  run(db().resetDatabase());
  run(db().dropTables(false));
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  EXPECT_EQ(snapshot(), before);

  // Reads work as in the main window; the navigation target is the main window's.
  EXPECT_EQ(run(db().queryAllRows(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode ASC"))).size(),
            3u);
  EXPECT_EQ(run(db().getBadgeCount()), 0);
  // The answer is empty, although a main window reads "undefined" from a file where no target has
  // been set.
  EXPECT_EQ(run(db().getNaviCode()), QString());
  // In a sub-window the answer is true even for a table that does not exist, so it cannot be used
  // there to find out whether a table is present.
  EXPECT_TRUE(run(db().doesTableExist(QStringLiteral("veko_nothing"))));
}

// A file with an older version number and only one table is made before the store opens it. The
// sub-window must neither raise the version nor add tables, yet it can still read the rows.
TEST_F(StoreTest, SubWindowLeavesAnOlderFileAsItIs) {
  {
    RawDb raw;
    raw.exec("CREATE TABLE veko_user (usercode TEXT NOT NULL, data TEXT NOT NULL)");
    raw.exec("INSERT INTO veko_user VALUES ('77', '{}')");
    raw.exec("PRAGMA user_version = 251001");
  }
  // The flag has to be set before opened(), because it is the opening itself that must leave the
  // file alone.
  provider().issubwindow = true;
  ASSERT_TRUE(opened());
  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "251001");
  EXPECT_EQ(raw.tables(), std::vector<std::string>{"veko_user"});
  // The reset flag is shared through the provider, so it too must stay unset when a sub-window
  // meets an older file.
  EXPECT_FALSE(provider().isDatabaseReset);
  EXPECT_EQ(run(db().queryAllRows(QStringLiteral("veko_user"), QStringLiteral("usercode ASC"))).size(), 1u);
}

TEST_F(StoreTest, EmptyBatchWritesAndLogsNothing) {
  ASSERT_TRUE(opened());
  // The log is emptied after the opening, so only lines from the two empty batches can be counted.
  // Both calls must return 0 without logging a chunk or a summary.
  debugReportsNotifier().clear();
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         Rows{}, QStringLiteral("test"))),
            0);
  EXPECT_EQ(run(db().upsertBatchRawSQL(QStringLiteral("d"), Rows{}, QStringLiteral("veko_boxpool"),
                                       QStringLiteral("boxcode"))),
            0);
  EXPECT_EQ(logLines(QStringLiteral("[DEBUG_LOCAL_DB]")).size(), 0);
}
