// The store itself: what reaches the file and when, what survives a reload,
// and what happens to a file that cannot be trusted.

#include "foundation/preferences_keys.h"
#include "prefs_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/resource.h>
#include <csignal>
#include <limits>

namespace prefs_test {
namespace {

using namespace std::chrono_literals;

int reportLinesContaining(const QString& text) {
  int n = 0;
  for (const QString& line : debugReportsNotifier().lines()) n += line.contains(text) ? 1 : 0;
  return n;
}

QStringList folderEntries() {
  return QDir(tixo::platform::appSupportDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST_F(PrefsTest, ValuesAndKindsSurviveAReload) {
  const PreferenceMap values = {
      {QStringLiteral("isLoginState"), true},
      {QStringLiteral("GAME_FLAG_0_0"), false},
      {QStringLiteral("zero"), qint64(0)},
      {QStringLiteral("ROOM_BG_COLOR_SELECTION_1_2"), qint64(-1)},
      {QStringLiteral("big"), std::numeric_limits<qint64>::max()},
      {QStringLiteral("beyond double"), qint64((1LL << 53) + 1)},
      {QStringLiteral("whole float"), 57.0},  // must come back a float, not 57
      {QStringLiteral("tenth"), 0.1},
      {QStringLiteral("tiny"), 1e-7},
      {QStringLiteral("negative"), -2.5},
      {QStringLiteral("text"), QStringLiteral("한글 \"quoted\" \\ \n\t end")},
      {QStringLiteral("empty text"), QString()},
      {QStringLiteral("emoji 😀 key"), QStringLiteral("😀")},
      {QStringLiteral("list"), QStringList{QStringLiteral("a"), QString(), QStringLiteral("b,c")}},
      {QStringLiteral("empty list"), QStringList{}},
  };
  for (auto it = values.cbegin(); it != values.cend(); ++it) store_->setValue(it.key(), it.value());
  ASSERT_TRUE(run(store_->flush()));
  store_.reset();

  std::unique_ptr<PreferencesStore> reloaded = openStore();
  EXPECT_EQ(reloaded->keys(), values.keys());
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    const std::optional<PreferenceValue> v = reloaded->value(it.key());
    ASSERT_TRUE(v) << it.key().toStdString();
    EXPECT_EQ(v->index(), it.value().index()) << it.key().toStdString();
    EXPECT_EQ(*v, it.value()) << it.key().toStdString();
  }
  EXPECT_EQ(reloaded->getDouble(QStringLiteral("whole float")), 57.0);
  EXPECT_EQ(reloaded->getInt(QStringLiteral("whole float")), std::nullopt);
  EXPECT_TRUE(fileBytes().contains("\"whole float\":57.0"));
}

TEST_F(PrefsTest, ManySetsWithinTheDebounceMakeOneWrite) {
  QSignalSpy writes(store_.get(), &PreferencesStore::written);
  for (int i = 0; i < 200; ++i) {
    store_->setString(QStringLiteral("recent_input_1_2"), QStringLiteral("typing %1").arg(i));
    store_->setInt(QStringLiteral("counter"), i);
    clock_.advance(1ms);  // a burst spread over time, all within one debounce
  }
  clock_.advance(PreferencesStore::kWriteDebounce - 201ms);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_EQ(writes.count(), 0);
  EXPECT_FALSE(QFile::exists(prefsPath()));

  // The writes go out one after the other: once the last value is on disk,
  // a write started before it (too early) would have been counted as well.
  clock_.advance(1ms);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return writes.count() >= 1 && onDisk().value(QStringLiteral("counter")) == PreferenceValue(qint64(199));
  }));
  EXPECT_EQ(writes.count(), 1);
  EXPECT_TRUE(writes.at(0).at(0).toBool());
  const PreferenceMap disk = onDisk();
  EXPECT_EQ(disk.value(QStringLiteral("counter")), PreferenceValue(qint64(199)));
  EXPECT_EQ(disk.value(QStringLiteral("recent_input_1_2")), PreferenceValue(QStringLiteral("typing 199")));
  EXPECT_FALSE(store_->hasUnsavedChanges());

  // Nothing changed since: no more writes however long it waits (counted
  // once the next change's write is on disk, which comes after any other).
  clock_.advance(60s);
  EXPECT_EQ(writes.count(), 1);

  // The next change starts a new debounce.
  store_->setBool(QStringLiteral("later"), true);
  clock_.advance(PreferencesStore::kWriteDebounce);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return writes.count() >= 2 && onDisk().value(QStringLiteral("later")) == PreferenceValue(true);
  }));
  EXPECT_EQ(writes.count(), 2);
}

TEST_F(PrefsTest, ChangesDuringAWriteReachTheFileInOrder) {
  store_->setInt(QStringLiteral("n"), 1);
  QCoro::Task<bool> first = store_->flush();
  store_->setInt(QStringLiteral("n"), 2);  // while the first write may still run
  QCoro::Task<bool> second = store_->flush();
  EXPECT_TRUE(QCoro::waitFor(second));
  EXPECT_TRUE(QCoro::waitFor(first));
  EXPECT_EQ(onDisk().value(QStringLiteral("n")), PreferenceValue(qint64(2)));

  // A flush with nothing new does not write again.
  QSignalSpy writes(store_.get(), &PreferencesStore::written);
  tixo::test::spinEventLoop();
  writes.clear();
  EXPECT_TRUE(run(store_->flush()));
  EXPECT_EQ(writes.count(), 0);
}

// The preferences name the signed-in account: the file is the owner's
// alone, also when an older build left it readable for everyone.
TEST_F(PrefsTest, TheFileIsTheOwnersOnly) {
  writeFile(R"({"isLoginState":true})");
  ASSERT_TRUE(QFile::setPermissions(prefsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther));
  store_->setString(QStringLiteral("veko_version"), QStringLiteral("kestil 1.0.0.+402"));
  ASSERT_TRUE(run(store_->flush()));
  const QFileDevice::Permissions mode =
      QFileInfo(prefsPath()).permissions() &
      ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
  EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PrefsTest, TheDestructorWritesWhatIsPending) {
  store_->setString(QStringLiteral("veko_version"), QStringLiteral("kestil 1.0.0.+402"));
  store_->remove(QStringLiteral("absent"));
  EXPECT_TRUE(store_->hasUnsavedChanges());
  attach(nullptr);
  store_.reset();  // the frozen clock never fired the debounce
  EXPECT_EQ(onDisk(), (PreferenceMap{{QStringLiteral("veko_version"), QStringLiteral("kestil 1.0.0.+402")}}));
}

TEST_F(PrefsTest, FlushNowAtExitWritesPendingChanges) {
  store_->setBool(QStringLiteral("socketisClosed"), true);
  // What aboutToQuit runs.
  EXPECT_TRUE(store_->flushNow());
  EXPECT_EQ(onDisk().value(QStringLiteral("socketisClosed")), PreferenceValue(true));
  EXPECT_FALSE(store_->hasUnsavedChanges());
}

struct DamageCase {
  const char* label;
  QByteArray text;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideLoggedOnceAndDefaultsApply) {
  DEBUGFLAG = true;  // so that the report keeps the general channel's lines
  debugReportsNotifier().clear();
  tixo::test::FakeClock clock;  // 2024-05-01T00:00:00Z names the moved file
  writeFile(GetParam().text);

  std::unique_ptr<PreferencesStore> store = openStore();
  attach(store.get());
  EXPECT_TRUE(store->keys().isEmpty());
  EXPECT_FALSE(tixo::prefs::readBool(tixo::prefs::kIsLoginState));

  const QString aside = prefsPath() + QStringLiteral(".damaged-20240501-000000");
  EXPECT_FALSE(QFile::exists(prefsPath()));
  EXPECT_EQ(fileBytes(aside), GetParam().text);  // kept as it was
  EXPECT_EQ(reportLinesContaining(QStringLiteral("damaged file")), 1);
  EXPECT_EQ(reportLinesContaining(aside), 1);

  // The store carries on: the next write makes a sound file.
  store->setBool(QStringLiteral("isLoginState"), true);
  ASSERT_TRUE(run(store->flush()));
  EXPECT_EQ(onDisk(), (PreferenceMap{{QStringLiteral("isLoginState"), true}}));
  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource({});
  DEBUGFLAG = false;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile,
                         ::testing::Values(DamageCase{"Empty", QByteArray()},
                                           DamageCase{"CutShort", R"({"isLoginState":true,"rec)"},
                                           DamageCase{"NotJson", "isLoginState=true"},
                                           DamageCase{"NotAnObject", "[true, 1]"},
                                           DamageCase{"Garbage", QByteArray("\x00\xff\xfe{\x01", 5)},
                                           DamageCase{"TrailingText", R"({"a":1} {"b":2})"}),
                         [](const auto& tc) { return std::string(tc.param.label); });

TEST(DamagedFileName, ASecondDamageAtTheSameTimeGetsItsOwnName) {
  tixo::test::FakeClock clock;
  const QString aside = prefsPath() + QStringLiteral(".damaged-20240501-000000");
  writeFile("first", aside);
  writeFile("second");
  std::unique_ptr<PreferencesStore> store = openStore();
  EXPECT_TRUE(store->keys().isEmpty());
  EXPECT_EQ(fileBytes(aside), QByteArray("first"));
  EXPECT_EQ(fileBytes(aside + QStringLiteral("-2")), QByteArray("second"));
}

TEST(PreferencesFile, EntriesOfNoHeldKindAreDroppedAlone) {
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  writeFile(R"({"a":true,"b":null,"c":{"x":1},"d":[1,"x"],"e":"ok","f":18446744073709551615,"g":-3})");
  std::unique_ptr<PreferencesStore> store = openStore();
  EXPECT_EQ(store->keys(), (QStringList{QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("g")}));
  EXPECT_EQ(store->getInt(QStringLiteral("g")), -3);
  EXPECT_TRUE(QFile::exists(prefsPath()));  // a readable file stays where it is
  EXPECT_EQ(reportLinesContaining(QStringLiteral("4 entries of no known kind")), 1);
  DEBUGFLAG = false;
}

TEST(PreferencesFile, RepeatedKeysKeepTheLastValue) {
  PreferenceMap values;
  int skipped = 0;
  QString detail;
  ASSERT_TRUE(tixo::prefs_file::parse(R"({"a":1,"a":2})", values, skipped, detail));
  EXPECT_EQ(values, (PreferenceMap{{QStringLiteral("a"), qint64(2)}}));
}

TEST(PreferencesFile, NonFiniteFloatsAreWrittenAsNullAndDroppedOnRead) {
  const QByteArray text =
      tixo::prefs_file::serialize({{QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()},
                                   {QStringLiteral("inf"), -std::numeric_limits<double>::infinity()},
                                   {QStringLiteral("ok"), 1.5}});
  PreferenceMap values;
  int skipped = 0;
  QString detail;
  ASSERT_TRUE(tixo::prefs_file::parse(text, values, skipped, detail)) << text.toStdString();
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(values, (PreferenceMap{{QStringLiteral("ok"), 1.5}}));
}

// A write that fails midway (here: the file size limit is hit) leaves the
// previous file whole and no partial file beside it.
TEST_F(PrefsTest, AFailedWriteLeavesThePreviousFileWhole) {
  store_->setString(QStringLiteral("small"), QStringLiteral("kept"));
  ASSERT_TRUE(run(store_->flush()));
  const QByteArray before = fileBytes();
  ASSERT_FALSE(before.isEmpty());
  const QStringList entriesBefore = folderEntries();

  constexpr rlim_t kLimit = 4096;  // well below the text written next
  ASSERT_LT(before.size(), qsizetype(kLimit));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
  rlimit small = old;
  small.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  QSignalSpy writes(store_.get(), &PreferencesStore::written);
  store_->setString(QStringLiteral("large"), QString(64 * 1024, u'x'));
  const bool ok = run(store_->flush());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

  EXPECT_FALSE(ok);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return writes.count() == 1; }));
  EXPECT_FALSE(writes.at(0).at(0).toBool());
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(folderEntries(), entriesBefore);
  EXPECT_EQ(reportLinesContaining(QStringLiteral("cannot write")), 1);
  EXPECT_TRUE(store_->hasUnsavedChanges());  // memory still differs from the file
  std::unique_ptr<PreferencesStore> other = openStore();
  EXPECT_EQ(other->keys(), QStringList{QStringLiteral("small")});
  other.reset();

  // With room again, the next flush writes everything.
  EXPECT_TRUE(run(store_->flush()));
  EXPECT_EQ(onDisk().value(QStringLiteral("large")), PreferenceValue(QString(64 * 1024, u'x')));
  DEBUGFLAG = false;
}

TEST(ProcessStore, ArrivesAsynchronouslyAndIsTheSameForEveryCaller) {
  writeFile(R"({"isLoginState":true})");
  EXPECT_EQ(PreferencesStore::loadedInstance(), nullptr);
  EXPECT_EQ(tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore(), nullptr);

  // Two requests while it loads (as the holder's factory makes on every call).
  QCoro::Task<PreferencesStore*> first = PreferencesStore::getInstance();
  QCoro::Task<PreferencesStore*> second = PreferencesStore::getInstance();
  // Until it arrives, reads give defaults and writes go nowhere.
  EXPECT_FALSE(tixo::prefs::readBool(tixo::prefs::kIsLoginState));
  tixo::foundation::lib_veko_data_shared_preference::setVekoPreferString(
      QStringLiteral("recent_input"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("lost"));

  PreferencesStore* a = QCoro::waitFor(first);
  PreferencesStore* b = QCoro::waitFor(second);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(PreferencesStore::loadedInstance(), a);
  PreferencesStore* c = run(PreferencesStore::getInstance());
  EXPECT_EQ(c, a);
  EXPECT_EQ(a->filePath(), prefsPath());

  // The default source is the process-wide store once it has arrived.
  EXPECT_EQ(tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore(), a);
  EXPECT_TRUE(tixo::prefs::readBool(tixo::prefs::kIsLoginState));
  EXPECT_FALSE(a->contains(QStringLiteral("recent_input_1_2")));
  EXPECT_TRUE(run(a->flush()));
}

}  // namespace
}  // namespace prefs_test
