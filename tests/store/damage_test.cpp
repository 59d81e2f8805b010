// Damage found after the open: pages of a table that the open step never
// reads, found by a statement of any operation or by the integrity check.
// The file goes aside, a fresh one is made with the stored login, and the
// cache's contents are left to be fetched again. Also: who may read the
// cache's files.

#include "store_fixture.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>
#include <vector>

#include <sqlite3.h>

using namespace store_test;

namespace {

const std::string kLoginData = R"({"usercode":"7","username":"김선생","email":"kim@example.org"})";

// Overwrites the root page of the table with bytes SQLite cannot read as a
// b-tree page, behind the store's back but on its worker, with the file
// checkpointed first and the page cache emptied after, so the next statement
// reads the damaged page from the disk.
void damageTable(VekoDatabaseHelper& helper, const std::string& table) {
  run(helper.withConnection([table](tixo::store::Database& db) {
    tixo::store::SqlError e;
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)", &e);
    ASSERT_FALSE(e.failed()) << e.text().toStdString();
    const auto root = db.query("SELECT rootpage FROM sqlite_master WHERE name = ?", &e, {tixo::Json(table)});
    const auto pageSize = db.query("PRAGMA page_size", &e);
    ASSERT_EQ(root.size(), 1u);
    ASSERT_EQ(pageSize.size(), 1u);
    const long long page = root.front()["rootpage"].get<long long>();
    const long long size = pageSize.front().begin()->get<long long>();
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * size));
    ASSERT_EQ(file.write(QByteArray(qsizetype(size), char(0xA5))), size);
    file.close();
    sqlite3_db_release_memory(db.handle());
  }));
}

tixo::store::Rows messages(int n, long long from) {
  tixo::store::Rows rows;
  for (int i = 0; i < n; ++i)
    rows.push_back(messageRow(from + i, "5", R"({"message":")" + std::string(200, 'm') + R"("})"));
  return rows;
}

tixo::store::Rows boxes(int n) {
  tixo::store::Rows rows;
  for (int i = 0; i < n; ++i)
    rows.push_back(tixo::Json{{"boxcode", 100 + i},
                              {"groupcode", "3"},
                              {"usercode", "7"},
                              {"type", "DOC"},
                              {"data", std::string(300, 'b')}});
  return rows;
}

QStringList asideFiles() {
  return QDir(tixo::platform::appSupportDir())
      .entryList({QStringLiteral("kestil.db.damaged-*")}, QDir::Files);
}

struct DamageCase {
  const char* name;
  const char* table;  // whose pages are damaged
  // Meets the damage; answers what the operation itself reported.
  std::function<void(VekoDatabaseHelper&)> meet;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPages : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPages, AreMovedAsideAndAFreshCacheKeepsTheLogin) {
  const DamageCase& c = GetParam();
  tixo::test::FakeClock clock;  // 2024-05-01T00:00:00Z
  ASSERT_TRUE(opened());
  ASSERT_EQ(run(db().insert(QStringLiteral("veko_user"), QStringLiteral("7"),
                            tixo::Json{{"usercode", "7"}, {"data", kLoginData}})),
            1);
  ASSERT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messages(3000, 1), QStringLiteral("fill"))),
            3000);
  ASSERT_EQ(run(db().upsertBatchRawSQL(QStringLiteral("fill"), boxes(200), QStringLiteral("veko_boxpool"),
                                       QStringLiteral("boxcode"))),
            200);
  damageTable(db(), c.table);
  QSignalSpy rebuilt(&db(), &VekoDatabaseHelper::cacheWasRebuilt);

  c.meet(db());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return rebuilt.count() >= 1; })) << "no rebuild";
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_TRUE(rebuilt.at(0).at(0).toBool()) << "the login was not kept";

  // The damaged file is kept aside for a look; the fresh one holds the login
  // and nothing else of what the old one held.
  const QStringList aside = asideFiles();
  QString kept;
  for (const QString& name : aside)
    if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))) kept = name;
  EXPECT_TRUE(kept.startsWith(QStringLiteral("kestil.db.damaged-20240501-")))
      << aside.join(u' ').toStdString();
  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA user_version"), "261002");
  EXPECT_EQ(raw.value("PRAGMA quick_check"), "ok");
  ASSERT_EQ(raw.count("veko_user"), 1);
  EXPECT_EQ(raw.value("SELECT data FROM veko_user WHERE usercode = '7'"), kLoginData);
  EXPECT_EQ(raw.count("veko_messagepool"), 0);
  EXPECT_EQ(raw.count("veko_boxpool"), 0);

  // The store goes on in the fresh file: what is fetched again is kept.
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messages(10, 5000), QStringLiteral("refetch"))),
            10);
  EXPECT_EQ(raw.count("veko_messagepool"), 10);
  EXPECT_EQ(run(db().queryAllRows(QStringLiteral("veko_user"), QStringLiteral("usercode ASC"))).size(), 1u);
  tixo::test::spinEventLoop();
  EXPECT_EQ(rebuilt.count(), 1);  // the fresh file raises no alarm of its own
}

INSTANTIATE_TEST_SUITE_P(
    Store, DamagedPages,
    ::testing::Values(
        DamageCase{"ReadOfTheDamagedTable", "veko_messagepool",
                   [](VekoDatabaseHelper& h) {
                     EXPECT_TRUE(run(h.queryAllRows(QStringLiteral("veko_messagepool"),
                                                    QStringLiteral("msgcode ASC")))
                                     .empty());
                   }},
        DamageCase{"WriteIntoTheDamagedTable", "veko_messagepool",
                   [](VekoDatabaseHelper& h) {
                     EXPECT_EQ(run(h.insertBatchInChunks(QStringLiteral("veko_messagepool"),
                                                         QStringLiteral("msgcode"), messages(5, 10),
                                                         QStringLiteral("more"))),
                               0);
                   }},
        DamageCase{"ReadBesideTheWorker", "veko_messagepool",
                   [](VekoDatabaseHelper& h) {
                     QFuture<bool> reading = h.readTextChunksAside(
                         QStringLiteral("veko_messagepool"), {QStringLiteral("data")},
                         QStringLiteral("msgcode ASC"), 4096, [](tixo::store::TextRows&&) {});
                     EXPECT_TRUE(tixo::test::waitUntil([&] { return reading.isFinished(); }));
                     EXPECT_FALSE(reading.result());
                   }},
        DamageCase{"IntegrityCheckOfATableNothingReads", "veko_boxpool",
                   [](VekoDatabaseHelper& h) {
                     // Every operation of the load passes the damaged table by.
                     EXPECT_EQ(run(h.queryAllRows(QStringLiteral("veko_user"), QStringLiteral(""))).size(),
                               1u);
                     EXPECT_FALSE(run(h.checkIntegrity()));
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// At a start on a damaged file the load's reads beside the worker, the
// database report and the integrity check all meet the same damage: the
// file goes aside once, and the fresh file made then is not taken for the
// damaged one when their reports come in after it.
TEST_F(StoreTest, ManyReportsOfOneDamageMoveOnlyThatFileAside) {
  tixo::test::FakeClock clock;
  ASSERT_TRUE(opened());
  ASSERT_EQ(run(db().insert(QStringLiteral("veko_user"), QStringLiteral("7"),
                            tixo::Json{{"usercode", "7"}, {"data", kLoginData}})),
            1);
  ASSERT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messages(3000, 1), QStringLiteral("fill"))),
            3000);
  damageTable(db(), "veko_messagepool");
  QSignalSpy rebuilt(&db(), &VekoDatabaseHelper::cacheWasRebuilt);

  std::vector<QFuture<bool>> reads;
  for (int i = 0; i < 3; ++i)
    reads.push_back(db().readTextChunksAside(QStringLiteral("veko_messagepool"), {QStringLiteral("data")},
                                             QStringLiteral("msgcode ASC"), 4096,
                                             [](tixo::store::TextRows&&) {}));
  reads.push_back(db().readTextChunksAsideInParts(QStringLiteral("veko_messagepool"),
                                                  {QStringLiteral("data")}, QStringLiteral("msgcode ASC"), 4,
                                                  4096, [](int, tixo::store::TextRows&&) {}));
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return std::all_of(reads.begin(), reads.end(), [](const QFuture<bool>& f) { return f.isFinished(); });
  }));
  for (const QFuture<bool>& read : reads) EXPECT_FALSE(read.result());
  // The start-up's check, on whichever file is there by then.
  run(db().checkIntegrity());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return rebuilt.count() >= 1; })) << "no rebuild";
  // The reports reach the worker through the UI thread: once they are
  // handed on, a job queued after them has run after them.
  tixo::test::spinEventLoop();
  run(db().withConnection([](tixo::store::Database&) {}));
  tixo::test::spinEventLoop();

  EXPECT_EQ(rebuilt.count(), 1);
  QStringList files;
  for (const QString& name : asideFiles())
    if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))) files << name;
  EXPECT_EQ(files.size(), 1) << files.join(u' ').toStdString();
  EXPECT_EQ(logLines(QStringLiteral("moved aside")).size(), 1)
      << logLines(QStringLiteral("moved aside")).join(u'\n').toStdString();

  // The fresh file is sound, keeps the login and what is fetched again, and
  // the next check leaves it where it is.
  EXPECT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messages(10, 5000), QStringLiteral("refetch"))),
            10);
  EXPECT_TRUE(run(db().checkIntegrity()));
  tixo::test::spinEventLoop();
  EXPECT_EQ(rebuilt.count(), 1);
  RawDb raw;
  EXPECT_EQ(raw.value("PRAGMA quick_check"), "ok");
  EXPECT_EQ(raw.value("SELECT data FROM veko_user WHERE usercode = '7'"), kLoginData);
  EXPECT_EQ(raw.count("veko_messagepool"), 10);
}

TEST_F(StoreTest, ASoundFilePassesTheIntegrityCheckUntouched) {
  ASSERT_TRUE(opened());
  ASSERT_EQ(run(db().insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                         messages(50, 1), QStringLiteral("fill"))),
            50);
  QSignalSpy rebuilt(&db(), &VekoDatabaseHelper::cacheWasRebuilt);
  EXPECT_TRUE(run(db().checkIntegrity()));
  tixo::test::spinEventLoop();
  EXPECT_EQ(rebuilt.count(), 0);
  EXPECT_TRUE(asideFiles().isEmpty());
  EXPECT_EQ(RawDb().count("veko_messagepool"), 50);
}

// The cache and the preferences name the account: the folders that hold
// them and the files are the owner's alone, also where an older build made
// them readable for everyone.
TEST(PrivateFiles, CacheFilesAndTheirFoldersAreTheOwnersOnly) {
  const QString root = qEnvironmentVariable("TIXO_DATA_DIR");
  ASSERT_FALSE(root.isEmpty());
  const QString support = root + QStringLiteral("/support");
  ASSERT_TRUE(QDir().mkpath(support));
  const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                    QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(support, open));  // 0755, as an older build made it
  QFile older(support + QStringLiteral("/kestil.db"));
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));  // an empty file: a new database to SQLite
  older.close();
  ASSERT_TRUE(QFile::setPermissions(older.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));

  VekoDatabaseHelper& helper = VekoDatabaseHelper::instance();
  ASSERT_TRUE(run(helper.database()));
  ASSERT_EQ(run(helper.insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"),
                                           messages(20, 1), QStringLiteral("fill"))),
            20);

  const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const auto unixBits = [](const QString& path) {
    // The owner, group and other bits (Qt's user bits mirror the owner's).
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
  };
  EXPECT_EQ(unixBits(tixo::platform::appSupportDir()), ownerOnlyFolder);
  EXPECT_EQ(unixBits(tixo::platform::tempDir()), ownerOnlyFolder);
  for (const char* name : {"kestil.db", "kestil.db-wal", "kestil.db-shm"}) {
    const QString path = support + u'/' + QLatin1String(name);
    ASSERT_TRUE(QFile::exists(path)) << name;
    EXPECT_EQ(unixBits(path), ownerOnlyFile) << name;
  }
}

}  // namespace
