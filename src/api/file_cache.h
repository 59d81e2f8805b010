#pragma once
// A URL-keyed cache of downloaded files on disk, with a JSON index.
//
// Given an address it delivers a local file holding that address's content,
// downloading it when it holds no fresh copy. An entry is fresh for the
// cache's stale period after it was downloaded; a stale copy is still handed
// out first (so a picture shows at once) while a fresh download replaces it.
// At most `maxNrOfCacheObjects` entries are kept: after every change the
// entries not used within the stale period go, then the least recently used
// beyond the cap. At most `maxConcurrentDownloads` downloads run at once; the
// others wait in order, and requests for an address already being fetched
// share that download. Files land in the cache folder only when complete.
//
// Two instances live in the program: FileCache::general() for attachments and
// documents, and ForeverCacheManager (forever_cache_manager.h) for pictures.

#include "api/download_stream.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tixo::api {

struct FileCacheConfig {
  QString key;                    // names the folder and the index ("<key>.json")
  qint64 stalePeriodSeconds = 0;  // an entry is fresh this long after its download
  int maxNrOfCacheObjects = 0;
  int maxConcurrentDownloads = 0;
  QString rootFolder;  // where the folder and the index live; empty: the app-support folder
};

struct CachedFile {
  QString file;  // absolute path of the local copy
  QString url;
  qint64 validTillMs = 0;  // fresh until then (time facility, ms since the epoch)
  bool fromCache = false;  // a copy that was already held when it was asked for
};

struct FileCacheEvent {
  enum class Kind { Progress, File, Error };
  Kind kind = Kind::Progress;
  qint64 downloaded = 0;  // Progress: bytes so far
  qint64 total = 0;       // Progress: bytes in all, 0 when the server does not say
  CachedFile file;        // File
  QString error;          // Error
};

class FileCacheError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The events for one address in order; ends after the last one.
class FileCacheStream : public QObject {
  Q_OBJECT
 public:
  // The next event, or nothing once the stream has ended.
  QCoro::Task<std::optional<FileCacheEvent>> next();

  void push(FileCacheEvent event);
  void end();
  bool hasEnded() const { return ended_ && events_.empty(); }
  bool wantsProgress() const { return withProgress_; }
  void setWantsProgress(bool on) { withProgress_ = on; }
  bool deliveredFile() const { return deliveredFile_; }

 private:
  Waker arrived_;
  std::deque<FileCacheEvent> events_;
  bool ended_ = false;
  bool withProgress_ = false;
  bool deliveredFile_ = false;
};
using FileCacheStreamPtr = std::shared_ptr<FileCacheStream>;

class FileCache : public QObject {
  Q_OBJECT
 public:
  explicit FileCache(FileCacheConfig config, QObject* parent = nullptr);
  ~FileCache() override;

  // The default cache of attachments and documents: 30 days, 200 entries.
  static FileCache& general();
  static FileCacheConfig generalConfig();

  const FileCacheConfig& config() const { return config_; }
  QString folder() const;
  QString indexPath() const;

  // The held copy (fresh or stale) whose file still exists, or nothing.
  std::optional<CachedFile> getFileFromCache(const QString& url);
  // The address's events: the held copy at once when there is one; then, when
  // it is missing or stale, the download's progress (when asked for) and its
  // file, or an error when the download fails and no copy was handed out.
  FileCacheStreamPtr getFileStream(const QString& url, bool withProgress);
  // A fresh copy: the held one, else a download. Throws FileCacheError.
  QCoro::Task<CachedFile> getSingleFile(QString url);
  // Downloads the address now, whatever is held. Throws FileCacheError.
  QCoro::Task<CachedFile> downloadFile(QString url);

  // Drops every entry and its file.
  void emptyCache();
  int entryCount() const { return int(entries_.size()); }
  bool contains(const QString& url) const { return entries_.contains(url); }
  int activeDownloads() const { return active_; }
  // The most downloads that ever ran at once (diagnostics and tests).
  int peakActiveDownloads() const { return peakActive_; }
  // Resolves when the index on disk is up to date.
  QCoro::Task<> flushIndex();

 Q_SIGNALS:
  void indexSaved();

 private:
  struct Entry {
    QString url;
    QString relativePath;
    qint64 validTillMs = 0;
    qint64 touchedMs = 0;
    qint64 touchSeq = 0;  // orders touches within one millisecond
    qint64 length = 0;
  };
  struct Job {
    QString url;
    std::vector<std::weak_ptr<FileCacheStream>> subscribers;
    bool started = false;
  };

  void loadIndex();
  void scheduleIndexSave();
  QCoro::Task<> saveIndexLoop();
  void touch(Entry& entry);
  void prune();
  void removeFiles(QStringList paths);
  CachedFile toCachedFile(const Entry& entry, bool fromCache) const;
  void subscribe(const QString& url, const FileCacheStreamPtr& stream);
  void startQueued();
  QCoro::Task<> runJob(std::shared_ptr<Job> job);
  static QString fileNameFor(const QString& url);

  FileCacheConfig config_;
  QHash<QString, Entry> entries_;
  qint64 nextSeq_ = 1;
  QHash<QString, std::shared_ptr<Job>> jobs_;
  std::deque<std::shared_ptr<Job>> queue_;
  int active_ = 0;
  int peakActive_ = 0;
  bool saveRunning_ = false;
  bool saveAgain_ = false;
  Waker saved_;
};

// Installs the general cache's emptying as lib_veko_data_foundation's
// clearAppCacheAll(); the start-up code calls it once.
void installGeneralCacheClearer();

}  // namespace tixo::api
