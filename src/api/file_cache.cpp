/*
 * Holds two tables in memory: the entries, mirrored to the index file, and the jobs, one for each
 * address being fetched or waiting. A request that needs a download goes through subscribe and
 * startQueued to runJob, which fetches the file, stores it, prunes, and then reports to each
 * stream still alive. The tables have no lock, so calls belong on one thread with a running event
 * loop; only index writes and file deletions are handed to pool threads. Coroutines that use the
 * cache after a wait first check through a QPointer that it still exists.
 */
#include "api/file_cache.h"

#include "api/download_to_file.h"
#include "api/http_client_with_timeout.h"
#include "api/upload_paths.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tixo::api {
namespace {

// Picture hosts of link previews move their files around; a few hops are
// followed, more is a loop.
constexpr int kMaxRedirects = 5;

// The general cache's settings: the cache facility's own defaults.
constexpr qint64 kGeneralStaleSeconds = 30LL * 24 * 3600;  // 2,592,000 s
constexpr int kGeneralMaxObjects = 200;
constexpr int kGeneralMaxConcurrent = 10;

// The index's own format version; an index of another version is dropped.
constexpr int kIndexVersion = 1;

}  // namespace

// --- FileCacheStream ---

void FileCacheStream::push(FileCacheEvent event) {
  if (ended_) return;
  // Set when the event is queued, not when it is read, so runJob and the destructor know of a copy
  // the reader has not fetched yet.
  if (event.kind == FileCacheEvent::Kind::File) deliveredFile_ = true;
  events_.push_back(std::move(event));
  // Through the event loop: the reader never resumes inside the producer.
  arrived_.wake();
}

// Events already queued stay readable, as next() empties the queue before it reports the end.
// Calling this again does nothing.
void FileCacheStream::end() {
  if (ended_) return;
  ended_ = true;
  arrived_.wake();
}

QCoro::Task<std::optional<FileCacheEvent>> FileCacheStream::next() {
  QPointer<FileCacheStream> self(this);
  // A wake carries no event itself, so the queue is looked at again after each one. The stream may
  // have been destroyed during the wait, hence the check before members are read.
  while (events_.empty() && !ended_) {
    auto waiting = arrived_.wait();
    co_await waiting;
    if (!self) co_return std::nullopt;
  }
  if (events_.empty()) co_return std::nullopt;
  FileCacheEvent event = std::move(events_.front());
  events_.pop_front();
  co_return event;
}

// --- FileCache ---

FileCache::FileCache(FileCacheConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
  // The folder must exist before downloads are stored in it. Pruning follows loading, so an index
  // written under a larger cap or longer period is cut to the present settings at once.
  QDir().mkpath(folder());
  loadIndex();
  prune();
}

FileCache::~FileCache() {
  // Readers of downloads that will not finish now hear of it.
  for (const std::shared_ptr<Job>& job : std::as_const(jobs_)) {
    // A job stays in jobs_ until its download is over, so this reaches the readers of waiting and
    // running downloads alike. A reader that already has a stale copy gets only the end, not an
    // error.
    for (const auto& weak : job->subscribers) {
      if (const FileCacheStreamPtr s = weak.lock()) {
        if (!s->deliveredFile()) {
          FileCacheEvent event;
          event.kind = FileCacheEvent::Kind::Error;
          event.error = QStringLiteral("the cache was closed");
          s->push(std::move(event));
        }
        s->end();
      }
    }
  }
}

FileCacheConfig FileCache::generalConfig() {
  return FileCacheConfig{
      QStringLiteral("generalCache"), kGeneralStaleSeconds, kGeneralMaxObjects, kGeneralMaxConcurrent, {}};
}

FileCache& FileCache::general() {
  static FileCache* instance = new FileCache(generalConfig());  // lives as long as the process
  return *instance;
}

QString FileCache::folder() const {
  const QString root = config_.rootFolder.isEmpty() ? tixo::platform::appSupportDir() : config_.rootFolder;
  return root + QLatin1Char('/') + config_.key;
}

// The index lies beside the folder, not in it: root "/data" and key "pics" give "/data/pics" and
// "/data/pics.json".
QString FileCache::indexPath() const {
  const QString root = config_.rootFolder.isEmpty() ? tixo::platform::appSupportDir() : config_.rootFolder;
  return root + QLatin1Char('/') + config_.key + QStringLiteral(".json");
}

// The random name means a new download never lands on the file of an older entry, which may still
// be in use. The extension comes from the path alone, without the query; ".JPG" becomes ".jpg",
// while an extension of nine letters is dropped.
QString FileCache::fileNameFor(const QString& url) {
  // Keep a short, plain extension so that viewers recognise the file.
  static const QRegularExpression plain(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
  QString extension = dio_helper::fileExtension(QUrl(url).path());
  if (!plain.match(extension).hasMatch()) extension.clear();
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension.toLower();
}

// A missing or unreadable index leaves the cache empty, and so does one that does not parse or has
// another version. Single bad entries are skipped and the rest are kept.
void FileCache::loadIndex() {
  QFile file(indexPath());
  if (!file.open(QIODevice::ReadOnly)) return;
  const JsonDocument doc = JsonDocument::parse(file.readAll());
  if (!doc.ok() || !doc.root().isMap() || doc.root().integer("version") != kIndexVersion) {
    tixoDebugDIO(QStringLiteral("cache index dropped: ") + indexPath());
    return;
  }
  for (const JsonView item : doc.root()["entries"].items()) {
    Entry e;
    e.url = item.string("url");
    e.relativePath = item.string("path");
    e.validTillMs = item.integer("validTill");
    e.touchedMs = item.integer("touched");
    e.touchSeq = item.integer("seq");
    e.length = item.integer("length");
    // Only plain names inside the folder are trusted from the index.
    if (e.url.isEmpty() || e.relativePath.isEmpty() || e.relativePath.contains(QLatin1Char('/')) ||
        e.relativePath.contains(QLatin1Char('\\')) || e.relativePath.startsWith(QLatin1Char('.'))) {
      continue;
    }
    if (!QFileInfo::exists(folder() + QLatin1Char('/') + e.relativePath)) continue;
    // New touches must sort after all loaded ones: sequences 4, 9 and 7 make the next one 10.
    nextSeq_ = std::max(nextSeq_, e.touchSeq + 1);
    entries_.insert(e.url, e);
  }
}

// Lets one save loop run at a time. Changes made during a write only raise a flag, so ten of them
// lead to one further write rather than ten.
void FileCache::scheduleIndexSave() {
  if (saveRunning_) {
    saveAgain_ = true;
    return;
  }
  saveRunning_ = true;
  tixo::detach(saveIndexLoop(), QStringLiteral("file cache index save"));
}

QCoro::Task<> FileCache::saveIndexLoop() {
  QPointer<FileCache> self(this);
  do {
    // Cleared before the entries are read, so a change made during the write raises it again and
    // brings another round. Clearing it after the write would lose that change.
    saveAgain_ = false;
    // These pointers into entries_ hold only while the hash is unchanged. The text is therefore
    // finished before the co_await below, where other code can run.
    std::vector<const Entry*> ordered;
    ordered.reserve(size_t(entries_.size()));
    for (const Entry& e : entries_) ordered.push_back(&e);
    std::sort(ordered.begin(), ordered.end(),
              [](const Entry* a, const Entry* b) { return a->touchSeq < b->touchSeq; });
    Json list = Json::array();
    for (const Entry* e : ordered) {
      list.push_back(Json{{"url", e->url.toStdString()},
                          {"path", e->relativePath.toStdString()},
                          {"validTill", e->validTillMs},
                          {"touched", e->touchedMs},
                          {"seq", e->touchSeq},
                          {"length", e->length}});
    }
    const QByteArray text = QByteArray::fromStdString(
        jsonText(Json{{"version", kIndexVersion}, {"key", config_.key.toStdString()}, {"entries", list}}));
    const QString path = indexPath();
    // Written whole or not at all, off the UI thread.
    auto writing = QtConcurrent::run([path, text] {
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly)) return false;
      file.write(text);
      return file.commit();
    });
    const bool saved = co_await writing;
    if (!self) co_return;
    if (!saved) tixoDebugDIO(QStringLiteral("cache index not saved: ") + path);
  } while (saveAgain_);
  // Must be reset before the wake, because flushIndex waits again for as long as it is set.
  saveRunning_ = false;
  saved_.wake();
  Q_EMIT indexSaved();
}

// Returns at once when no save is running. It loops because another save may have begun before
// this coroutine resumes.
QCoro::Task<> FileCache::flushIndex() {
  QPointer<FileCache> self(this);
  while (self && saveRunning_) {
    auto saved = saved_.wait();
    co_await saved;
  }
}

// Marks a use, which delays pruning but does not make the entry fresh again; validTillMs stays.
// The index is not saved here, so callers schedule that.
void FileCache::touch(Entry& entry) {
  entry.touchedMs = tixo::clock::nowMs();
  entry.touchSeq = nextSeq_++;
}

// Deletes in the background and ignores failures. Only the list is captured, so the work can
// outlast the cache.
void FileCache::removeFiles(QStringList paths) {
  if (paths.isEmpty()) return;
  [[maybe_unused]] auto removing = QtConcurrent::run([paths] {
    for (const QString& p : paths) QFile::remove(p);
  });
}

// Removes by last use, not by download time: first the entries untouched for longer than the stale
// period, then the least recently used above the cap. With 203 entries left and a cap of 200,
// three go.
void FileCache::prune() {
  const qint64 now = tixo::clock::nowMs();
  // Seconds become milliseconds here: 2,592,000 s is 2,592,000,000 ms. An entry last touched
  // exactly that long ago stays, since the comparison is strict.
  const qint64 unusedBefore = now - config_.stalePeriodSeconds * 1000;
  QStringList doomed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->touchedMs < unusedBefore) {
      doomed << folder() + QLatin1Char('/') + it->relativePath;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (entries_.size() > config_.maxNrOfCacheObjects) {
    std::vector<const Entry*> byUse;
    byUse.reserve(size_t(entries_.size()));
    for (const Entry& e : entries_) byUse.push_back(&e);
    std::sort(byUse.begin(), byUse.end(), [](const Entry* a, const Entry* b) {
      return a->touchedMs != b->touchedMs ? a->touchedMs < b->touchedMs : a->touchSeq < b->touchSeq;
    });
    const qsizetype excess = entries_.size() - config_.maxNrOfCacheObjects;
    // The addresses are copied out first, because removing from the hash would invalidate the
    // pointers in byUse.
    QStringList urls;
    for (qsizetype i = 0; i < excess; ++i) {
      doomed << folder() + QLatin1Char('/') + byUse[size_t(i)]->relativePath;
      urls << byUse[size_t(i)]->url;
    }
    for (const QString& u : urls) entries_.remove(u);
  }
  if (!doomed.isEmpty()) {
    removeFiles(doomed);
    scheduleIndexSave();
  }
}

CachedFile FileCache::toCachedFile(const Entry& entry, bool fromCache) const {
  return CachedFile{folder() + QLatin1Char('/') + entry.relativePath, entry.url, entry.validTillMs,
                    fromCache};
}

std::optional<CachedFile> FileCache::getFileFromCache(const QString& url) {
  auto it = entries_.find(url);
  if (it == entries_.end()) return std::nullopt;
  // The file can vanish without the index knowing, so its presence is checked at each lookup and a
  // dead entry is dropped, which makes the caller download again.
  if (!QFileInfo::exists(folder() + QLatin1Char('/') + it->relativePath)) {
    entries_.erase(it);
    scheduleIndexSave();
    return std::nullopt;
  }
  touch(*it);
  scheduleIndexSave();
  return toCachedFile(*it, true);
}

// For a copy valid until 1000, a request at 999 gets that file and the end; at 1000 it gets the
// stale file first and then joins a download. The held file is pushed before subscribing, so a
// failing download already finds deliveredFile() set.
FileCacheStreamPtr FileCache::getFileStream(const QString& url, bool withProgress) {
  auto stream = std::make_shared<FileCacheStream>();
  stream->setWantsProgress(withProgress);
  const std::optional<CachedFile> held = getFileFromCache(url);
  if (held) {
    FileCacheEvent event;
    event.kind = FileCacheEvent::Kind::File;
    event.file = *held;
    stream->push(std::move(event));
    if (tixo::clock::nowMs() < held->validTillMs) {
      stream->end();
      return stream;
    }
  }
  subscribe(url, stream);
  return stream;
}

void FileCache::subscribe(const QString& url, const FileCacheStreamPtr& stream) {
  // Creates an empty slot for a new address; an address already waiting or running yields its
  // existing job, and nothing more is queued.
  std::shared_ptr<Job>& job = jobs_[url];
  if (!job) {
    job = std::make_shared<Job>();
    job->url = url;
    queue_.push_back(job);
  }
  // Added before startQueued so that the job never starts without its reader. The pointer is weak:
  // a reader that drops its stream is passed over, and the download goes on.
  job->subscribers.push_back(stream);
  startQueued();
}

void FileCache::startQueued() {
  // A limit of zero or less counts as one, or the queue would never move. With a limit of 10 and
  // 12 addresses, ten start and two wait until runJob calls this again.
  while (active_ < std::max(1, config_.maxConcurrentDownloads) && !queue_.empty()) {
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->started = true;
    // Counted before the coroutine is started, so the loop condition sees the slot as taken.
    ++active_;
    peakActive_ = std::max(peakActive_, active_);
    tixo::detach(runJob(std::move(job)), QStringLiteral("file cache download"));
  }
}

QCoro::Task<> FileCache::runJob(std::shared_ptr<Job> job) {
  QPointer<FileCache> self(this);
  // Captures the job and not the cache, so progress can still be reported once the cache is gone.
  const auto onProgress = [job](qint64 downloaded, qint64 total) {
    for (const auto& weak : job->subscribers) {
      if (const FileCacheStreamPtr s = weak.lock(); s && s->wantsProgress()) {
        FileCacheEvent event;
        event.kind = FileCacheEvent::Kind::Progress;
        event.downloaded = downloaded;
        event.total = total;
        s->push(std::move(event));
      }
    }
  };
  DownloadOptions options;
  options.headTimeout = kRequestTimeout;
  options.maxRedirects = kMaxRedirects;
  auto downloading = downloadToTemporaryFile(QUrl(job->url), folder(), onProgress, options);
  const FileDownload download = co_await downloading;
  // With the cache destroyed there is no index to enter the file in, so the temporary file is
  // deleted. Only locals may be used on this path.
  if (!self) {
    if (download.ok) QFile::remove(download.temporaryPath);
    co_return;
  }
  // The slot and the job are released on success and failure alike. From here a new request for
  // this address starts its own download instead of joining one that is over.
  --active_;
  jobs_.remove(job->url);

  std::optional<CachedFile> stored;
  QString error = download.error;
  if (download.ok) {
    const QString name = fileNameFor(job->url);
    if (QFile::rename(download.temporaryPath, folder() + QLatin1Char('/') + name)) {
      Entry entry;
      entry.url = job->url;
      entry.relativePath = name;
      entry.length = download.bytes;
      entry.validTillMs = tixo::clock::nowMs() + config_.stalePeriodSeconds * 1000;
      touch(entry);
      // The old path has to be read before the insert below overwrites the entry. The old file
      // goes only after its successor is in place.
      if (const auto old = entries_.constFind(job->url); old != entries_.constEnd()) {
        removeFiles({folder() + QLatin1Char('/') + old->relativePath});
      }
      entries_.insert(job->url, entry);
      stored = toCachedFile(entry, false);
      // Runs after the insert so that the new entry counts: 200 held plus a new address makes 201,
      // and one goes. prune saves the index only when it removes something, hence the call that
      // follows.
      prune();
      scheduleIndexSave();
    } else {
      QFile::remove(download.temporaryPath);
      error = QStringLiteral("the downloaded file could not be stored");
    }
  }
  if (!stored)
    tixoDebugDIO(QStringLiteral("cache download failed: ") + job->url + QStringLiteral(" ") + error);

  for (const auto& weak : job->subscribers) {
    const FileCacheStreamPtr s = weak.lock();
    if (!s) continue;
    FileCacheEvent event;
    // A stored file goes to each live stream, including those that began with a stale copy.
    // Afterwards each one is ended, whatever the outcome, so no reader is left waiting.
    if (stored) {
      event.kind = FileCacheEvent::Kind::File;
      event.file = *stored;
      s->push(std::move(event));
    } else if (!s->deliveredFile()) {
      // A stale copy already handed out stands; otherwise the failure is news.
      event.kind = FileCacheEvent::Kind::Error;
      event.error = error;
      s->push(std::move(event));
    }
    s->end();
  }
  startQueued();
}

// Joins a download already under way for the address. The local shared pointer keeps the stream
// alive, since the job holds only a weak one. The address is taken by value because the coroutine
// outlives the caller's argument.
QCoro::Task<CachedFile> FileCache::downloadFile(QString url) {
  auto stream = std::make_shared<FileCacheStream>();
  subscribe(url, stream);
  for (;;) {
    auto reading = stream->next();
    std::optional<FileCacheEvent> event = co_await reading;
    if (!event) throw FileCacheError("the download ended without a file: " + url.toStdString());
    if (event->kind == FileCacheEvent::Kind::File) co_return event->file;
    if (event->kind == FileCacheEvent::Kind::Error) throw FileCacheError(event->error.toStdString());
  }
}

// Unlike getFileStream it never returns a stale copy: when the download fails it throws, even if
// an older file is held.
QCoro::Task<CachedFile> FileCache::getSingleFile(QString url) {
  const std::optional<CachedFile> held = getFileFromCache(url);
  if (held && tixo::clock::nowMs() < held->validTillMs) co_return *held;
  auto downloading = downloadFile(url);
  CachedFile file = co_await downloading;
  co_return file;
}

// The paths are collected before the entries are cleared. Downloads under way carry on and store
// their files afterwards; their random names keep them clear of the deletions running in the
// background.
void FileCache::emptyCache() {
  QStringList doomed;
  for (const Entry& e : entries_) doomed << folder() + QLatin1Char('/') + e.relativePath;
  entries_.clear();
  removeFiles(doomed);
  scheduleIndexSave();
}

namespace {
// Finishes when no index save is running any more; it does not wait for the files to be deleted.
QCoro::Task<> emptyGeneralCache() {
  FileCache::general().emptyCache();
  auto flushing = FileCache::general().flushIndex();
  co_await flushing;
}
}  // namespace

// Hands over only the function, so this call does not itself create the general cache.
void installGeneralCacheClearer() {
  foundation::lib_veko_data_foundation::setAppCacheClearer(emptyGeneralCache);
}

}  // namespace tixo::api
