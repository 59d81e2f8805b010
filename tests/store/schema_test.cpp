// The database file, its schema version, creation, upgrade, reset, the table
// check and the handling of a damaged or older file.

#include "store_fixture.h"

#include <QDir>
#include <QSignalSpy>

using namespace store_test;

namespace {

// Drives the store's database open, table check and reset against real SQLite files and checks
// what ends up on disk. A typical test first shapes the file through a raw connection, then lets
// the store open it, then reads the result back through another raw connection, the provider
// flags, the reset signal and the log. The order matters: the version stamp and tables must be in
// the file before the first store call, because the open decides from them whether to create,
// reset, restamp or move the file. The two name lists separate the tables made by the open itself
// from those added only by a later table check.
const std::vector<std::string> kBaseTables = {"veko_badge",       "veko_boxpool",     "veko_boxresponsepool",
                                              "veko_edrmainpool", "veko_emotionpool", "veko_messagepool",
                                              "veko_navigation",  "veko_room",        "veko_schedulepool",
                                              "veko_user",        "veko_userpool"};

// These seven are absent after an open or a reset and appear once the CHECK_ALL pass has run.
// Their order here is free, since the list is merged and sorted before it is compared.
const std::vector<std::string> kCheckedPools = {
    "veko_edractivitycontentpool", "veko_edractivitypool", "veko_edrfinalpool", "veko_edrpermissionpool",
    "veko_edrsectionpool",         "veko_edrtabpool",      "veko_edruserpool"};

// Takes its argument by value, so the caller's list stays as it was. Table lists are compared as
// whole vectors, order included; kBaseTables is compared without this call and must therefore stay
// alphabetical.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A file as an older build left it: its own version, a logged-in user, rooms
// (without the state column) and messages.
void writeOlderFile(int version) {
  // Call this before the store opens the file, as the stamped version decides which path the open
  // takes. Only three tables are made, so navigation and badge rows found later must come from the
  // store.
  RawDb raw;
  raw.exec("CREATE TABLE veko_user (usercode TEXT NOT NULL, data TEXT NOT NULL)");
  raw.exec("INSERT INTO veko_user VALUES ('77', '{\"usercode\":\"77\"}')");
  raw.exec(
      "CREATE TABLE veko_room (roomcode INTEGER PRIMARY KEY, type TEXT NOT NULL, lastread TEXT NOT NULL, "
      "data TEXT NOT NULL)");
  raw.exec("INSERT INTO veko_room VALUES (5, '1', '0', '{}')");
  raw.exec(
      "CREATE TABLE veko_messagepool (msgcode INTEGER PRIMARY KEY, roomcode TEXT NOT NULL, type TEXT NOT "
      "NULL, data TEXT NOT NULL)");
  raw.exec("INSERT INTO veko_messagepool VALUES (9, '5', '0', '{}')");
  raw.exec("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace

TEST_F(StoreTest, FreshFolderGivesTheVersionTablesTriggerAndSeeds) {
  // Proves that the file found after the open was made by that open and not left by an earlier
  // test.
  ASSERT_FALSE(QFile::exists(dbPath()));
  ASSERT_TRUE(opened());
  EXPECT_EQ(VekoDatabaseHelper::getSafeStoragePath(), tixo::platform::appSupportDir());
  ASSERT_TRUE(QFile::exists(dbPath()));

  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  // WAL mode is stored in the file itself, which is why a separate connection can see it.
  EXPECT_EQ(raw.value("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.tables(), kBaseTables);  // the full creation makes the eleven base tables
  EXPECT_EQ(raw.value("SELECT id || '|' || roomcode FROM veko_navigation"), "0|undefined");
  EXPECT_EQ(raw.value("SELECT id || '|' || count FROM veko_badge"), "0|0");
  EXPECT_EQ(raw.value("SELECT name FROM sqlite_master WHERE type='trigger'"), "update_modifyDate");
  EXPECT_EQ(raw.value("SELECT group_concat(name) FROM pragma_table_info('veko_room')"),
            "roomcode,type,lastread,data,state");

  // The start-up table check completes the other seven record pools.
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  std::vector<std::string> all = kBaseTables;
  all.insert(all.end(), kCheckedPools.begin(), kCheckedPools.end());
  // Eleven base tables plus seven checked pools give eighteen names, and the vector comparison
  // also fails on an unexpected extra table.
  EXPECT_EQ(raw.tables(), sorted(all));
  EXPECT_EQ(raw.count("veko_navigation"), 1);  // the existing seed rows are left alone
  EXPECT_EQ(raw.count("veko_badge"), 1);
  // Creating a file from nothing does not count as a reset.
  EXPECT_FALSE(provider().isDatabaseReset);
}

TEST_F(StoreTest, OlderVersionIsResetInsideTheOpenKeepingTheUser) {
  writeOlderFile(251001);
  // The spy has to be attached before the open, because the signal is emitted during it and would
  // otherwise be missed.
  QSignalSpy resets(&db(), &VekoDatabaseHelper::cacheWasReset);
  ASSERT_TRUE(opened());

  // The reset has finished before the database is handed out.
  EXPECT_EQ(resets.count(), 1);
  EXPECT_TRUE(provider().isLoginProcess);
  EXPECT_TRUE(provider().isDatabaseReset);
  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  EXPECT_EQ(raw.value("SELECT usercode FROM veko_user"), "77");
  // Room 5 and message 9 from the older file are gone, while user 77 survived the same reset.
  EXPECT_EQ(raw.count("veko_room"), 0);
  EXPECT_EQ(raw.count("veko_messagepool"), 0);
  EXPECT_EQ(raw.count("veko_navigation"), 1);
  EXPECT_EQ(raw.count("veko_badge"), 1);
  // The older veko_room had no state column, so finding it shows that the table was rebuilt and
  // not merely emptied.
  EXPECT_EQ(raw.value("SELECT count(*) FROM pragma_table_info('veko_room') WHERE name='state'"), "1");
  EXPECT_EQ(logLines(QStringLiteral("_onUpgradeDB: ver: 261002 oldVersion: 251001")).size(), 1);
}

TEST_F(StoreTest, NewerVersionKeepsItsRowsAndIsStamped) {
  writeOlderFile(300000);
  ASSERT_TRUE(opened());
  RawDb raw;
  // 300000 is above 261002, so the open takes the downgrade path: the rows stay and only the stamp
  // is rewritten. The next open then sees a matching version.
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  EXPECT_EQ(raw.count("veko_room"), 1);
  EXPECT_EQ(raw.count("veko_messagepool"), 1);
  EXPECT_FALSE(provider().isDatabaseReset);
  EXPECT_EQ(logLines(QStringLiteral("_onDowngradeDB: true ver: 261002 oldVersion: 300000")).size(), 1);
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndAFreshCacheMade) {
  // 51 bytes repeated 200 times give 10200 bytes, well past SQLite's 100-byte header, and they do
  // not start with its format string. The file is thus rejected for its content and not for being
  // too short.
  const QByteArray garbage = QByteArray("this is not a database, only text that ends up here").repeated(200);
  QFile file(dbPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(garbage);
  file.close();
  QFile wal(dbPath() + QStringLiteral("-wal"));  // a stale companion must not reach the fresh file
  ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
  wal.write("stale");
  wal.close();

  // The fixed clock must exist before the open, because the date in the moved file's name is taken
  // from it: 2024-05-01 becomes 20240501.
  tixo::test::FakeClock clock;  // 2024-05-01T00:00:00Z
  ASSERT_TRUE(opened());

  const QStringList aside =
      QDir(tixo::platform::appSupportDir()).entryList({QStringLiteral("kestil.db.damaged-*")}, QDir::Files);
  QString kept;
  // A moved -wal companion would match the same name filter, so it is skipped to find the main
  // file. If nothing was moved, kept stays empty and the prefix check below fails.
  for (const QString& name : aside)
    if (!name.endsWith(QLatin1String("-wal"))) kept = name;
  EXPECT_TRUE(kept.startsWith(QStringLiteral("kestil.db.damaged-20240501-")))
      << aside.join(u' ').toStdString();
  QFile freshWal(dbPath() + QStringLiteral("-wal"));
  // A -wal file may rightly exist here, since the new database runs in WAL mode, or may be absent.
  // Only its content matters: it must not be the stale one.
  if (freshWal.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(freshWal.readAll().startsWith("stale"));
  }
  QFile keptFile(tixo::platform::appSupportDir() + u'/' + kept);
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  // The damaged file is kept byte for byte, so its content can still be examined afterwards.
  EXPECT_EQ(keptFile.readAll(), garbage);

  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  EXPECT_EQ(raw.tables(), kBaseTables);
  EXPECT_EQ(logLines(QStringLiteral("moved aside")).size(), 1);
}

TEST_F(StoreTest, ZeroFilledHeaderIsMovedAsideToo) {
  QFile file(dbPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // All 8192 bytes are 0xff, so the file has a plausible size but no SQLite header string, and it
  // takes the same path as the text file above.
  file.write(QByteArray(8192, '\xff'));
  file.close();
  ASSERT_TRUE(opened());
  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  EXPECT_EQ(logLines(QStringLiteral("moved aside")).size(), 1);
}

TEST_F(StoreTest, OlderCopyInTheLegacyFolderIsMovedWhenNoneIsInPlace) {
  const QString legacy = tixo::platform::appSupportDir() + QStringLiteral("/databases");
  QDir().mkpath(legacy);
  {
    // The inner block ends this connection before the store looks for the file, so nothing of the
    // test still holds it when it is moved.
    RawDb old(legacy + QStringLiteral("/kestil.db"));
    old.exec("CREATE TABLE veko_user (usercode TEXT NOT NULL, data TEXT NOT NULL)");
    old.exec("INSERT INTO veko_user VALUES ('8', '{}')");
    // The stamp equals the current version, so neither the upgrade nor the downgrade path runs and
    // the user row shows the move alone.
    old.exec("PRAGMA user_version = 261002");
  }
  ASSERT_TRUE(opened());
  EXPECT_FALSE(QFile::exists(legacy + QStringLiteral("/kestil.db")));
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT usercode FROM veko_user"), "8");
}

TEST_F(StoreTest, OlderCopyIsDeletedWhenOneIsInPlace) {
  const QString legacy = tixo::platform::appSupportDir() + QStringLiteral("/databases");
  QDir().mkpath(legacy);
  {
    RawDb old(legacy + QStringLiteral("/kestil.db"));
    old.exec("CREATE TABLE veko_user (usercode TEXT NOT NULL, data TEXT NOT NULL)");
    // The two files hold different users, so the final query tells which one was used. A result of
    // exactly "current" also rules out a merge of both.
    old.exec("INSERT INTO veko_user VALUES ('old', '{}')");
    RawDb current;
    current.exec("CREATE TABLE veko_user (usercode TEXT NOT NULL, data TEXT NOT NULL)");
    current.exec("INSERT INTO veko_user VALUES ('current', '{}')");
    current.exec("PRAGMA user_version = 261002");
  }
  ASSERT_TRUE(opened());
  EXPECT_FALSE(QFile::exists(legacy + QStringLiteral("/kestil.db")));
  RawDb raw;
  EXPECT_EQ(raw.value("SELECT group_concat(usercode) FROM veko_user"), "current");
}

TEST_F(StoreTest, RoomStateColumnJoinsATableThatHoldsRooms) {
  // A current-version file whose veko_room predates the state column.
  {
    RawDb raw;
    raw.exec(
        "CREATE TABLE veko_room (roomcode INTEGER PRIMARY KEY, type TEXT NOT NULL, lastread TEXT NOT NULL, "
        "data TEXT NOT NULL)");
    raw.exec("INSERT INTO veko_room VALUES (1, '1', '0', '{}'), (2, '2', '0', '{}')");
    raw.exec("PRAGMA user_version = 261002");
  }
  // No explicit open comes first; the table check opens the database itself. As the stamp is
  // current there is no reset, so the column has to be added to the existing table.
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  RawDb raw;
  // Both rooms were stored without a state, and each now reads N, so existing rows receive the
  // default as well as new ones.
  EXPECT_EQ(raw.value("SELECT group_concat(state) FROM veko_room"), "N,N");
  // The hand-made file had no veko_badge, so the check created the table together with its seed
  // row.
  EXPECT_EQ(raw.value("SELECT id || '|' || count FROM veko_badge"), "0|0");
}

TEST_F(StoreTest, ResetEmptiesDropsAndRebuilds) {
  ASSERT_TRUE(opened());
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  {
    RawDb raw;
    raw.exec("INSERT INTO veko_user VALUES ('1', '{}')");
    raw.exec("INSERT INTO veko_messagepool VALUES (3, '1', '0', '{}')");
    raw.exec("INSERT INTO veko_emotionpool (code, data) VALUES (4, '{}')");
    raw.exec("INSERT INTO veko_edrtabpool VALUES ('t1', '{}')");
    // The seed row is changed rather than added to, so that reading "undefined" after the reset
    // proves it was written anew.
    raw.exec("UPDATE veko_navigation SET roomcode = 'x'");
  }
  QSignalSpy resets(&db(), &VekoDatabaseHelper::cacheWasReset);

  run(db().resetDatabase(true));  // keeping the logged-in user
  {
    RawDb raw;
    EXPECT_EQ(raw.count("veko_user"), 1);
    EXPECT_EQ(raw.count("veko_messagepool"), 0);
    EXPECT_EQ(raw.count("veko_emotionpool"), 0);
    EXPECT_EQ(raw.value("SELECT roomcode FROM veko_navigation"), "undefined");
    // veko_edrtabpool held a row and is now missing altogether: the reset drops the checked pools
    // and rebuilds only the base tables.
    EXPECT_EQ(raw.tables(), kBaseTables);  // the other record pools wait for the next check
  }
  EXPECT_EQ(resets.count(), 1);
  // The logged count is the number of rows really removed, here the single message inserted above.
  EXPECT_EQ(
      logLines(QStringLiteral("deleteAllTableRecords() [DELETE FROM veko_messagepool] ---> 1 rows deleted"))
          .size(),
      1);

  // Without the argument the user row goes too, and the signal is emitted again, bringing the
  // spy's total to two.
  run(db().resetDatabase());  // keeping nothing
  RawDb raw;
  EXPECT_EQ(raw.count("veko_user"), 0);
  EXPECT_EQ(resets.count(), 2);
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));
  EXPECT_TRUE(raw.hasTable("veko_edrtabpool"));
}

TEST_F(StoreTest, TableCheckByNameRunsItsCreatorUntilTheTableIsKnown) {
  ASSERT_TRUE(opened());
  // The table already exists from the open, so this call serves to set the in-memory flag that the
  // next steps depend on.
  run(db().initNewTables(QStringLiteral("veko_navigation")));  // found: the flag is set
  {
    RawDb raw;
    raw.exec("DROP TABLE veko_navigation");
  }
  run(db().initNewTables(QStringLiteral("veko_navigation")));  // the flag holds: nothing runs
  RawDb raw;
  // The flag is trusted without looking at the file again, so a table dropped by another
  // connection stays missing after a check by name.
  EXPECT_FALSE(raw.hasTable("veko_navigation"));
  run(db().initNewTables(QStringLiteral("CHECK_ALL")));  // every creator runs
  EXPECT_TRUE(raw.hasTable("veko_navigation"));
  // The creator also restores the seed row, not just the empty table.
  EXPECT_EQ(raw.value("SELECT roomcode FROM veko_navigation WHERE id = 0"), "undefined");
}

TEST_F(StoreTest, DeletingFromAMissingBaseTableCreatesTheBaseTablesFirst) {
  ASSERT_TRUE(opened());
  {
    RawDb raw;
    raw.exec("DROP TABLE veko_room");
  }
  run(db().deleteAllTableRecords(QStringLiteral("veko_room")));
  RawDb raw;
  EXPECT_TRUE(raw.hasTable("veko_room"));
  // The log reports a successful delete of 0 rows, which shows that the table was created before
  // the DELETE ran and not after it failed.
  EXPECT_EQ(logLines(QStringLiteral("[DELETE FROM veko_room] ---> 0 rows deleted")).size(), 1);
  // A missing record pool outside the full creation logs the failed DELETE.
  run(db().deleteAllTableRecords(QStringLiteral("veko_edrtabpool")));
  // No table check has run in this test, so this pool was never made, and creating the base tables
  // does not supply it.
  EXPECT_EQ(
      logLines(QStringLiteral("ERROR deleteAllTableRecords() [DELETE FROM veko_edrtabpool] ---> failed"))
          .size(),
      1);
}

TEST_F(StoreTest, PrintDatabaseInfoListsEveryTableWithItsCount) {
  ASSERT_TRUE(opened());
  run(db().printDatabaseInfo());
  EXPECT_EQ(logLines(QStringLiteral("📌 Database Version: 261002")).size(), 1);
  EXPECT_EQ(logLines(QStringLiteral("📂 Table: veko_navigation — 총 1개 레코드")).size(), 1);
  // The shared prefix matches one line per table. Only the open has run, so the total is the
  // eleven base tables.
  EXPECT_EQ(logLines(QStringLiteral("📂 Table: ")).size(), int(kBaseTables.size()));
}

TEST_F(StoreTest, ConcurrentFirstCallsShareOneOpen) {
  // Both calls are made before either result is awaited, so the second can arrive while the first
  // open is still under way.
  auto a = db().database();
  auto b = db().database();
  EXPECT_TRUE(QCoro::waitFor(a));
  EXPECT_TRUE(QCoro::waitFor(b));
  // Lets work still queued in the event loop finish, so that a late error line would be in the log
  // before it is counted.
  tixo::test::spinEventLoop();
  EXPECT_EQ(logLines(QStringLiteral("CREATE TABLE ERROR")).size(), 0);  // created once
}
