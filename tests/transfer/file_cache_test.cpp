// The file caches: the index on disk, the cap and its pruning order, stale
// entries, shared and bounded downloads, and the cached download operations
// built on the general cache.

#include "transfer_test_support.h"

#include "api/download_cached.h"
#include "api/file_cache.h"
#include "api/forever_cache_manager.h"
#include "foundation/clock.h"
#include "foundation/folders.h"
#include "foundation/json_view.h"
#include "foundation/text_helpers.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace transfer_test;
using tixo::api::CachedFile;
using tixo::api::FileCache;
using tixo::api::FileCacheEvent;
using tixo::api::test::run;
using tixo::api::test::start;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Reads a stream to its end.
QCoro::Task<std::vector<FileCacheEvent>> drain(tixo::api::FileCacheStreamPtr stream) {
  // The stream pointer is a by-value parameter, so the coroutine itself keeps the stream alive
  // until the last event is read.
  std::vector<FileCacheEvent> events;
  for (;;) {
    auto reading = stream->next();
    std::optional<FileCacheEvent> event = co_await reading;
    // An empty optional marks the end of the stream. A failed download is not an end but an event
    // of its own kind.
    if (!event) break;
    events.push_back(std::move(*event));
  }
  co_return events;
}

// The file dialog callback has to return a task; this wraps an answer that is already known, where
// an empty value means that the dialog was cancelled.
QCoro::Task<std::optional<QString>> ready(std::optional<QString> value) { co_return value; }

// Task<void> as Task<int>, for the run() helper.
QCoro::Task<int> openAttachment(tixo::Json attachment) {
  auto opening = tixo::api::dio_helper::CachedDownloadProcessor(std::move(attachment));
  // An exception from the processor passes through here and ends up as the error of the pending
  // result, which the test of a broken attachment relies on.
  co_await opening;
  co_return 0;
}

int countKind(const std::vector<FileCacheEvent>& events, FileCacheEvent::Kind kind) {
  return int(std::count_if(events.begin(), events.end(),
                           [kind](const FileCacheEvent& e) { return e.kind == kind; }));
}

// The tests build their caches as locals, so a cache is destroyed before the fixture's server and
// temporary folder. The folder is new for each test, so no index is carried over.
class FileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body repeats the query, so the bytes of a saved file tell which address they came from:
    // address(3) gives "picture code=3".
    server.setResponder("/pic", [](const tixo::test::RecordedRequest& r) {
      return FakeAnswer::text("picture " + r.query, 200, "image/png");
    });
  }
  // The addresses differ only in the query, so these tests work only if the query is part of what
  // identifies a cache entry.
  QString address(int n) const {
    return server.url(QStringLiteral("/pic"), false).toString() + QStringLiteral("?code=%1").arg(n);
  }
  FakeHttpServer server;
  QTemporaryDir root;
};

TEST_F(FileCacheTest, ForeverCacheKeepsItsSettings) {
  const auto config = ForeverCacheManager::cacheConfig();
  EXPECT_EQ(config.key, QStringLiteral("foreverCache"));
  // The period is 3650 days of 86400 seconds. The general cache below keeps its files for 30 days,
  // which is 2592000 seconds.
  EXPECT_EQ(config.stalePeriodSeconds, 315360000);
  EXPECT_EQ(config.maxNrOfCacheObjects, 500);
  EXPECT_EQ(config.maxConcurrentDownloads, 10);
  EXPECT_EQ(&ForeverCacheManager::instance(), &ForeverCacheManager::instance());
  // The index lies next to the folder of the cached files, not inside it, so counting the files in
  // that folder does not count the index.
  EXPECT_EQ(ForeverCacheManager::instance().indexPath(),
            tixo::platform::appSupportDir() + QStringLiteral("/foreverCache.json"));
  const auto general = FileCache::generalConfig();
  EXPECT_EQ(general.stalePeriodSeconds, 2592000);
  EXPECT_EQ(general.maxNrOfCacheObjects, 200);
}

TEST_F(FileCacheTest, DownloadsOnceThenServesFromDiskAcrossRestarts) {
  QString file;
  {
    // The inner block destroys this cache before another one opens the same folder, so the second
    // one can learn of the entry only from disk.
    ForeverCacheManager cache(root.path());
    auto first = run(cache.getSingleFile(address(1)));
    ASSERT_TRUE(first->value) << first->error.value_or("");
    EXPECT_FALSE(first->value->fromCache);
    EXPECT_EQ(readFile(first->value->file), "picture code=1");
    EXPECT_TRUE(first->value->file.startsWith(root.path() + QStringLiteral("/foreverCache/")));
    file = first->value->file;
    auto again = run(cache.getSingleFile(address(1)));
    ASSERT_TRUE(again->value);
    EXPECT_TRUE(again->value->fromCache);
    EXPECT_EQ(server.requestCount(), 1);
    // The index must be written out before the test parses it. The cache is passed as a parameter
    // because parameters are copied into the coroutine frame, while a capture would live only in
    // the lambda object.
    auto flushed = run([](FileCache* c) -> QCoro::Task<int> {
      co_await c->flushIndex();
      co_return 0;
    }(&cache));
    ASSERT_TRUE(flushed->value);
  }
  // The index names the entry; a new instance finds it without a request.
  const tixo::JsonDocument index =
      tixo::JsonDocument::parse(readFile(root.path() + QStringLiteral("/foreverCache.json")));
  ASSERT_TRUE(index.ok());
  // The address was asked for twice but has one entry: the second request was served from it and
  // added nothing.
  EXPECT_EQ(index.root()["entries"].size(), 1u);
  EXPECT_EQ(index.root()["entries"].at(0).string("url"), address(1));
  ForeverCacheManager reopened(root.path());
  // This lookup is a plain call and not a task: it answers from what the cache holds and starts no
  // download.
  auto held = reopened.getFileFromCache(address(1));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->file, file);
  EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(FileCacheTest, The501stFilePrunesTheLeastRecentlyUsed) {
  ForeverCacheManager cache(root.path());
  // Entry 0 is finished before the others start, which makes it the least recently used one. With
  // 1 to 500 added there are 501 entries, one over the cap of 500.
  auto first = run(cache.getSingleFile(address(0)));
  ASSERT_TRUE(first->value);
  const QString oldest = first->value->file;

  std::vector<std::shared_ptr<tixo::api::test::Pending<CachedFile>>> pending;
  // All the requests are started without waiting for any of them, so the cache itself has to queue
  // what exceeds its download limit.
  for (int i = 1; i <= 500; ++i) pending.push_back(start(cache.getSingleFile(address(i))));
  // Five hundred loopback downloads: minutes on a machine busy with the
  // whole suite, seconds on a quiet one.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return std::all_of(pending.begin(), pending.end(), [](const auto& p) { return p->done(); }); },
      240s));
  for (const auto& p : pending) ASSERT_TRUE(p->value) << p->error.value_or("");

  EXPECT_EQ(cache.entryCount(), 500);
  EXPECT_FALSE(cache.contains(address(0)));
  EXPECT_TRUE(cache.contains(address(1)));
  EXPECT_TRUE(cache.contains(address(500)));
  // The upper bound checks the limit of ten; the lower bound below shows that the downloads really
  // overlapped and did not run one after another.
  EXPECT_LE(cache.peakActiveDownloads(), 10);
  EXPECT_GT(cache.peakActiveDownloads(), 1);
  // The entry leaves the index first and its file may be deleted a little later, so the deletion
  // is waited for.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !QFile::exists(oldest); }));
  EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files).size(), 500);
}

TEST_F(FileCacheTest, UseKeepsAnEntryAwayFromPruning) {
  // With room for two objects, the third download has to push one out.
  FileCache cache(tixo::api::FileCacheConfig{QStringLiteral("small"), 3600, 2, 2, root.path()});
  ASSERT_TRUE(run(cache.getSingleFile(address(1)))->value);
  ASSERT_TRUE(run(cache.getSingleFile(address(2)))->value);
  // Without this read, entry 1 would be the oldest and would be dropped when 3 arrives. The read
  // moves it behind 2, so 2 goes instead.
  ASSERT_TRUE(cache.getFileFromCache(address(1)));  // 1 is now the most recently used
  ASSERT_TRUE(run(cache.getSingleFile(address(3)))->value);
  EXPECT_TRUE(cache.contains(address(1)));
  EXPECT_FALSE(cache.contains(address(2)));
  EXPECT_TRUE(cache.contains(address(3)));
}

TEST_F(FileCacheTest, StaleEntryIsHandedOutThenReplacedByAFreshDownload) {
  // The clock is set up before the cache, so the entry's times are already taken from it, and it
  // outlives the cache.
  tixo::test::FakeClock clock;
  FileCache cache(tixo::api::FileCacheConfig{QStringLiteral("stale"), 60, 10, 2, root.path()});
  auto first = run(cache.getSingleFile(address(7)));
  ASSERT_TRUE(first->value);

  // Fresh: the held file only, no request.
  auto fresh = run(drain(cache.getFileStream(address(7), true)));
  ASSERT_TRUE(fresh->value);
  // Only the File events are counted, so events of other kinds in the stream do not disturb the
  // check.
  EXPECT_EQ(countKind(*fresh->value, FileCacheEvent::Kind::File), 1);
  EXPECT_EQ(server.requestCount(), 1);

  // Stale (but used within the period): the held file first, then a new one.
  clock.setNowUs(clock.nowUs() + 61LL * 1000 * 1000);
  auto stale = run(drain(cache.getFileStream(address(7), true)));
  ASSERT_TRUE(stale->value);
  ASSERT_EQ(countKind(*stale->value, FileCacheEvent::Kind::File), 2);
  // The order matters to callers: the copy from disk comes first so that something can be shown at
  // once, and the downloaded one comes last.
  EXPECT_TRUE(stale->value->front().file.fromCache);
  EXPECT_FALSE(stale->value->back().file.fromCache);
  EXPECT_EQ(server.requestCount(), 2);
  // The fresh copy is stored under another path, so the old file can be removed after the entry
  // has moved on. A path kept from the first event may therefore stop existing.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !QFile::exists(first->value->file); }));

  // Unused for longer than the period: pruned when the cache next changes.
  clock.setNowUs(clock.nowUs() + 120LL * 1000 * 1000);
  // Downloading another address is the change that sets off the pruning. Entry 7 was last used 120
  // seconds ago, twice the period, so it goes although the cap of ten is far off.
  ASSERT_TRUE(run(cache.getSingleFile(address(8)))->value);
  EXPECT_FALSE(cache.contains(address(7)));
}

TEST_F(FileCacheTest, FailedDownloadIsAnErrorUnlessACopyWasHandedOut) {
  FileCache cache(tixo::api::FileCacheConfig{QStringLiteral("errors"), 60, 10, 2, root.path()});
  server.setAnswer("/gone", FakeAnswer::text("no", 404));
  const QString gone = server.url(QStringLiteral("/gone"), false).toString();
  // The stream reports the failure as an event and then ends normally, while getSingleFile below
  // turns the same failure into an error of its task.
  auto events = run(drain(cache.getFileStream(gone, false)));
  ASSERT_TRUE(events->value);
  ASSERT_EQ(events->value->size(), 1u);
  EXPECT_EQ(events->value->front().kind, FileCacheEvent::Kind::Error);
  EXPECT_FALSE(cache.contains(gone));
  EXPECT_TRUE(run(cache.getSingleFile(gone))->error);
  // No partial or temporary file stays in the cache folder.
  EXPECT_TRUE(QDir(cache.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileCacheTest, RequestsForOneAddressShareOneDownload) {
  FileCache cache(tixo::api::FileCacheConfig{QStringLiteral("shared"), 60, 10, 2, root.path()});
  // The delay of 200 ms keeps the first download running when the second request comes in;
  // otherwise the second could simply be served from disk.
  server.setAnswer("/slow", FakeAnswer::delayed(FakeAnswer::text("slow body"), 200ms));
  const QString slow = server.url(QStringLiteral("/slow"), false).toString();
  auto a = start(cache.getSingleFile(slow));
  auto b = start(cache.getSingleFile(slow));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a->done() && b->done(); }));
  ASSERT_TRUE(a->value && b->value);
  EXPECT_EQ(a->value->file, b->value->file);
  // Both callers got the same file, and the server saw one request, so the second caller joined
  // the running download.
  EXPECT_EQ(server.requestsTo("/slow").size(), 1);
}

TEST_F(FileCacheTest, CacheClosedMidDownloadEndsItsReadersAndKeepsNoFile) {
  server.setAnswer("/slow", FakeAnswer::delayed(FakeAnswer::text("slow body"), 300ms));
  const QString slow = server.url(QStringLiteral("/slow"), false).toString();
  // The cache is held by a pointer so that the test can destroy it at a chosen moment, while the
  // reader is still waiting.
  auto cache = std::make_unique<FileCache>(
      tixo::api::FileCacheConfig{QStringLiteral("closing"), 60, 10, 2, root.path()});
  // The path is copied now because the folder is inspected after the cache is gone.
  const QString folder = cache->folder();
  auto events = start(drain(cache->getFileStream(slow, false)));
  // Waiting for the request makes sure that the reset falls into a running download and not before
  // it.
  ASSERT_TRUE(server.waitForRequests(1));
  cache.reset();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return events->done(); }));
  ASSERT_TRUE(events->value);
  ASSERT_EQ(events->value->size(), 1u);
  // The reader gets an error event followed by the end of the stream, so a caller waiting in
  // next() is not left hanging when the cache goes away.
  EXPECT_EQ(events->value->front().kind, FileCacheEvent::Kind::Error);
  // The answer is due 300 ms after the request, so 600 ms leave time for a late arrival that might
  // still write a file.
  tixo::test::runEventLoopFor(600ms);  // the answer arrives after the cache is gone
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// --- the cached download operations over the general cache ---

class CachedDownloadTest : public FileCacheTest {
 protected:
  SnackRecorder snack;
};

TEST_F(CachedDownloadTest, DocumentsCopyAndSyntheticResponse) {
  // The name is reduced to its last part here too, so "../notes.txt" lands in the documents folder
  // and not above it.
  auto result = run(
      tixo::api::dio_helper::downloadAndSaveFile_with_Caching(address(3), QStringLiteral("../notes.txt")));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  const QString saved = tixo::platform::documentsDir() + QStringLiteral("/notes.txt");
  EXPECT_EQ(result->value->statusCode, 200);
  EXPECT_EQ(result->value->statusMessage, QStringLiteral("OK"));
  // The response is built from the saved file, so its request path holds the place on disk and not
  // the address.
  EXPECT_EQ(result->value->requestPath, saved);
  EXPECT_EQ(result->value->data, "picture code=3");
  EXPECT_EQ(readFile(saved), "picture code=3");
  EXPECT_GE(snack.removes, 1);

  server.setAnswer("/missing", FakeAnswer::text("no", 404));
  auto failed = run(tixo::api::dio_helper::downloadAndSaveFile_with_Caching(
      server.url(QStringLiteral("/missing"), false).toString(), QStringLiteral("x.txt")));
  // This operation ends in an error when the download fails. The variant in the next test returns
  // an empty value for the same 404, so callers cannot treat the two alike.
  EXPECT_TRUE(failed->error);
  EXPECT_FALSE(QFile::exists(tixo::platform::documentsDir() + QStringLiteral("/x.txt")));
}

TEST_F(CachedDownloadTest, DocumentReadGivesTheCachedFileAndTheBytes) {
  auto data =
      run(tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(address(4), QStringLiteral("bg.pdf")));
  ASSERT_TRUE(data->value && *data->value);
  const tixo::api::dio_helper::TixoFileData& d = **data->value;
  ASSERT_TRUE(d.response);
  EXPECT_EQ(d.response->data, "picture code=4");
  EXPECT_EQ(d.response->requestPath, tixo::platform::documentsDir() + QStringLiteral("/bg.pdf"));
  // The result names two places: the file field points into the general cache, while the
  // response's request path names the documents folder.
  EXPECT_TRUE(d.file.startsWith(FileCache::general().folder()));
  EXPECT_EQ(snack.shows, 0);

  server.setAnswer("/missing", FakeAnswer::text("no", 404));
  auto none = run(tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(
      server.url(QStringLiteral("/missing"), false).toString(), QStringLiteral("bg.pdf")));
  ASSERT_TRUE(none->value);
  // The outer value is present and the inner one is empty: the task ran to its end but has no
  // data.
  EXPECT_FALSE(*none->value);
}

TEST_F(CachedDownloadTest, DesktopSaveWithTargetDialogAndLaunch) {
  QStringList opened;
  int dialogs = 0;
  std::optional<QString> dialogAnswer;
  // The slots are, in order, the dialog, opening, revealing and sharing. The dialog callback reads
  // dialogAnswer when it is called, so changing that variable later changes the next answer.
  tixo::api::dio_helper::setDownloadPlatform({[&](QString, QString suggested) {
                                                ++dialogs;
                                                // Both uses of the dialog below pass
                                                // "../../etc/passwd", and both must offer only its
                                                // last part as the suggestion.
                                                EXPECT_EQ(suggested, QStringLiteral("passwd"));
                                                return ready(dialogAnswer);
                                              },
                                              [&opened](QString p) {
                                                opened << p;
                                                return true;
                                              },
                                              {},
                                              {}});
  const QString target = root.filePath(QStringLiteral("saved.txt"));
  // A given target makes the dialog unnecessary, and the false at the end turns off the opening,
  // so neither callback is called.
  auto given = run(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(
      target, address(5), QStringLiteral("x"), false));
  ASSERT_TRUE(given->value && *given->value) << given->error.value_or("");
  EXPECT_EQ(readFile(target), "picture code=5");
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(opened.isEmpty());

  // Cancelled dialog: nothing, and no snack.
  snack.shows = 0;
  // Without a target the dialog is asked, and it is still set to give no answer. The cancel is an
  // empty value and not an error.
  auto cancelled = run(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(
      std::nullopt, address(5), QStringLiteral("../../etc/passwd")));
  ASSERT_TRUE(cancelled->value);
  EXPECT_FALSE(*cancelled->value);
  EXPECT_EQ(snack.shows, 0);

  // The attachment open: dialog, save, launch.
  dialogAnswer = root.filePath(QStringLiteral("chosen.pdf"));
  // The name suggested in the dialog comes from the filename inside "infomation", and the content
  // goes to the path that the dialog returns.
  tixo::Json attachment{{"file", address(6).toStdString()},
                        {"content_type", "DOCUMENT"},
                        {"infomation", tixo::Json{{"filename", "../../etc/passwd"}}}};
  auto processed = run(openAttachment(attachment));
  EXPECT_FALSE(processed->error) << processed->error.value_or("");
  EXPECT_EQ(readFile(*dialogAnswer), "picture code=6");
  EXPECT_EQ(opened, QStringList{*dialogAnswer});

  // An attachment that has only a file value ends in an error, so the caller hears about it.
  auto broken = run(openAttachment(tixo::Json{{"file", "x"}}));
  EXPECT_TRUE(broken->error);
  // The callbacks refer to locals of this test and must not stay installed after it.
  tixo::api::dio_helper::setDownloadPlatform({});
}

// What the desktop download with its opening ended in: the saved path, or
// the kind of failure with the path an OpenError names.
QCoro::Task<QString> saveAndOpenOutcome(QString target, QString address) {
  // The first matching handler wins, so the specific OpenError has to be caught ahead of the
  // general one; it is the only one that carries the path of the saved file.
  try {
    auto downloading = tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(
        target, address, QStringLiteral("x"), true);
    const std::optional<tixo::api::dio_helper::DownloadResponse> response = co_await downloading;
    co_return response ? QStringLiteral("saved ") + response->requestPath : QStringLiteral("cancelled");
  } catch (const tixo::api::dio_helper::OpenError& e) {
    co_return QStringLiteral("not opened ") + e.savedPath();
  } catch (const std::exception&) {
    co_return QStringLiteral("failed");
  }
}

// "Open" of a file nothing can open (no application for its kind): the file
// is saved, but the download is no success, and its snack never shows the
// check mark; a file that opens gets it.
TEST_F(CachedDownloadTest, AnOpenThatNothingTakesFailsWithoutTheCheckMark) {
  struct Case {
    const char* name;
    bool opens;
    const char* outcome;
  };
  for (const Case& c : {Case{"report.pdf", false, "not opened "}, Case{"notes.pdf", true, "saved "}}) {
    SCOPED_TRACE(c.name);
    QStringList offered;
    // The callback refers to this round's list and case, so a new one is installed in every round.
    tixo::api::dio_helper::setDownloadPlatform({{},
                                                [&offered, &c](QString p) {
                                                  offered << p;
                                                  return c.opens;
                                                },
                                                {},
                                                {}});
    // Values left from the round before could include a finished one and would make the check
    // below pass or fail for the wrong reason.
    snack.values.clear();
    const QString target = root.filePath(QString::fromLatin1(c.name));
    auto outcome = run(saveAndOpenOutcome(target, address(8)));
    ASSERT_TRUE(outcome->value) << outcome->error.value_or("");
    // The expected text ends in the target for both outcomes, so the path carried by the OpenError
    // is checked as well as the kind of failure.
    EXPECT_EQ(*outcome->value, QString::fromLatin1(c.outcome) + target);
    EXPECT_EQ(offered, QStringList{target});
    EXPECT_EQ(readFile(target), "picture code=8");  // saved either way
    // A value of 1 or more is what puts the check mark on the snack, so it may be recorded only
    // when the file was opened.
    const bool checked =
        std::any_of(snack.values.begin(), snack.values.end(), [](double v) { return v >= 1; });
    EXPECT_EQ(checked, c.opens) << snack.values.size();
  }
  tixo::api::dio_helper::setDownloadPlatform({});
}

TEST_F(CachedDownloadTest, DesktopDownloadOpensTheFreshCopyThatFollowsAStaleOne) {
  QStringList opened;
  tixo::api::dio_helper::setDownloadPlatform({{},
                                              [&opened](QString p) {
                                                opened << p;
                                                return true;
                                              },
                                              {},
                                              {}});
  const QString target = root.filePath(QStringLiteral("report.pdf"));
  // The last argument is left out here, and the file is opened all the same: opening is the
  // default.
  auto first = run(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address(5),
                                                                                   QStringLiteral("x")));
  ASSERT_TRUE(first->value && *first->value) << first->error.value_or("");
  EXPECT_EQ(opened, QStringList{target});

  // Stale now: the held copy is saved and opened at once; the fresh
  // download, held back until then, is saved over it and opened as well.
  server.queueAnswer("/pic", FakeAnswer::held(FakeAnswer::text("fresh picture", 200, "image/png")));
  // The clock is replaced only after the first download, and it starts one second beyond the
  // 30-day period, so the stored entry is stale at once. The factors turn seconds into
  // microseconds.
  tixo::test::FakeClock clock(tixo::clock::nowUs() +
                              (FileCache::generalConfig().stalePeriodSeconds + 1) * 1000LL * 1000);
  // The task is started and not run to its end, because it finishes only if the loop below keeps
  // moving the clock.
  auto again = start(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address(5),
                                                                                     QStringLiteral("x")));
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    clock.advance(std::chrono::milliseconds(50));  // the snack's settling pause runs on this clock
    return again->done();
  }));
  ASSERT_TRUE(again->value && *again->value) << again->error.value_or("");
  EXPECT_EQ((*again->value)->data, "picture code=5");  // the held copy
  EXPECT_EQ(opened.size(), 2);
  // The refresh has to have reached the server before the release, so that there is a held answer
  // to let go.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server.heldCount() == 1; }));
  server.releaseHeld();
  // The task is already done by now, so the third save and opening come from work that goes on
  // after its result was handed out.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return opened.size() == 3; }));
  EXPECT_EQ(opened, (QStringList{target, target, target}));
  EXPECT_EQ(readFile(target), "fresh picture");
  tixo::api::dio_helper::setDownloadPlatform({});
}

TEST_F(CachedDownloadTest, AStaleCopyReplacedWhileItIsSavedStillEndsInASavedFile) {
  tixo::api::dio_helper::setDownloadPlatform({{}, [](QString) { return true; }, {}, {}});
  const QString target = root.filePath(QStringLiteral("notes.pdf"));
  ASSERT_TRUE(run(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address(7),
                                                                                  QStringLiteral("x")))
                  ->value);
  // The fresh download lands at once and the cache drops the stale file,
  // whenever the save of the stale copy is at that moment.
  server.queueAnswer("/pic", FakeAnswer::text("fresh notes", 200, "image/png"));
  tixo::test::FakeClock clock(tixo::clock::nowUs() +
                              (FileCache::generalConfig().stalePeriodSeconds + 1) * 1000LL * 1000);
  auto again = start(tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address(7),
                                                                                     QStringLiteral("x")));
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    clock.advance(std::chrono::milliseconds(50));
    return again->done();
  }));
  // Only a present result is required, not which copy it carries, since that depends on the
  // timing.
  ASSERT_TRUE(again->value && *again->value) << again->error.value_or("");
  // The refresh may finish after the task, so the target is polled until it holds the fresh bytes.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return readFile(target) == "fresh notes"; }));
  tixo::api::dio_helper::setDownloadPlatform({});
}

TEST_F(CachedDownloadTest, CachedFileFromUrl) {
  // An empty address gives an empty value without reaching the server, as the request count shows.
  auto none = run(tixo::api::dio_helper::getCachedFileFromUrl(QString()));
  ASSERT_TRUE(none->value);
  EXPECT_FALSE(*none->value);
  EXPECT_EQ(server.requestCount(), 0);

  auto got = run(tixo::api::dio_helper::getCachedFileFromUrl(address(9)));
  ASSERT_TRUE(got->value && *got->value);
  EXPECT_EQ(readFile(**got->value), "picture code=9");
  auto again = run(tixo::api::dio_helper::getCachedFileFromUrl(address(9)));
  // The second call returns the same path as the first, and the request count stays at 1, so the
  // file came from the cache.
  EXPECT_EQ(**again->value, **got->value);
  EXPECT_EQ(server.requestCount(), 1);

  // Two failed attempts give nothing.
  server.setAnswer("/broken", FakeAnswer::text("no", 500));
  auto failed = run(
      tixo::api::dio_helper::getCachedFileFromUrl(server.url(QStringLiteral("/broken"), false).toString()));
  ASSERT_TRUE(failed->value);
  EXPECT_FALSE(*failed->value);
  // The address is tried again once after the first failure, and the caller sees only the empty
  // value.
  EXPECT_EQ(server.requestsTo("/broken").size(), 2);
}

TEST_F(CachedDownloadTest, ClearingTheAppCacheEmptiesTheGeneralCacheOnly) {
  // This connects the general cache to the app-wide clearing and has to be done before
  // clearAppCacheAll runs below.
  tixo::api::installGeneralCacheClearer();
  auto got = run(tixo::api::dio_helper::getCachedFileFromUrl(address(11)));
  ASSERT_TRUE(got->value && *got->value);
  // This cache has its own folder and index under the temporary root, so its entry must survive
  // the clearing.
  ForeverCacheManager pictures(root.path());
  ASSERT_TRUE(run(pictures.getSingleFile(address(12)))->value);

  auto cleared = run([]() -> QCoro::Task<int> {
    co_await tixo::foundation::lib_veko_data_foundation::clearAppCacheAll();
    co_return 0;
  }());
  ASSERT_TRUE(cleared->value);
  EXPECT_EQ(FileCache::general().entryCount(), 0);
  // The entry count is zero as soon as the clearing returns, but the file may still be on its way
  // out.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !QFile::exists(**got->value); }));
  EXPECT_EQ(pictures.entryCount(), 1);
}

TEST_F(CachedDownloadTest, SaveFileWritesANewCopyAndOffersIt) {
  QStringList shared;
  // Only the fourth slot is filled: it receives the bytes, their type and a name, which are joined
  // into one string for the checks below.
  tixo::api::dio_helper::setDownloadPlatform(
      {{}, {}, {}, [&shared](QByteArray bytes, QString mime, QString name) {
         shared << name + QLatin1Char('|') + mime + QLatin1Char('|') + QString::fromUtf8(bytes);
       }});
  auto saved = run(tixo::api::dio_helper::SaveFile("%PDF-1.4", QStringLiteral("portfolio.pdf")));
  ASSERT_TRUE(saved->value);
  EXPECT_TRUE(*saved->value);
  auto again = run(tixo::api::dio_helper::SaveFile("%PDF-1.5", QStringLiteral("portfolio.pdf")));
  ASSERT_TRUE(again->value && *again->value);
  // The two saves used different bytes, so this shows that the second went to a numbered copy and
  // left the first as it was.
  EXPECT_EQ(readFile(tixo::platform::documentsDir() + QStringLiteral("/portfolio.pdf")), "%PDF-1.4");
  EXPECT_EQ(readFile(tixo::platform::documentsDir() + QStringLiteral("/portfolio (1).pdf")), "%PDF-1.5");
  ASSERT_EQ(shared.size(), 2);
  // Only the type and the bytes are checked here; the name passed along is left open.
  EXPECT_TRUE(shared[0].endsWith(QStringLiteral("|application/pdf|%PDF-1.4")));
  tixo::api::dio_helper::setDownloadPlatform({});
}

}  // namespace
