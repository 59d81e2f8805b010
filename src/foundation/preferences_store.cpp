#include "foundation/preferences_store.h"

#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/worker_pools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace tixo {
namespace {

using prefs_file::ReadOutcome;
using prefs_file::WriteOutcome;

PreferencesStore*& processStore() {
  static PreferencesStore* store = nullptr;  // lives as long as the process
  return store;
}

// The one load of the process-wide store, shared by every caller that asks
// while it runs.
std::optional<QFuture<ReadOutcome>>& processLoad() {
  static std::optional<QFuture<ReadOutcome>> load;
  return load;
}

QFuture<ReadOutcome> startLoad(const QString& path) {
  // The time in a damaged file's new name comes from the time facility, so
  // that it is "now" for tests as well.
  const QString stamp =
      QDateTime::fromMSecsSinceEpoch(clock::nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  return QtConcurrent::run([path, stamp] { return prefs_file::readFile(path, stamp); });
}

void logLoad(const QString& path, const ReadOutcome& outcome) {
  switch (outcome.state) {
    case ReadOutcome::State::Missing:
      return;
    case ReadOutcome::State::Loaded:
      if (outcome.skipped > 0) {
        tixoDebugPrint(QStringLiteral("preferences: %1 entries of no known kind dropped from %2")
                           .arg(outcome.skipped)
                           .arg(path));
      }
      return;
    case ReadOutcome::State::Damaged:
      if (outcome.movedTo.isEmpty()) {
        tixoDebugPrint(
            QStringLiteral("preferences: damaged file %1 (%2) could not be moved aside; defaults apply")
                .arg(path, outcome.detail));
      } else {
        tixoDebugPrint(QStringLiteral("preferences: damaged file (%1) moved to %2; defaults apply")
                           .arg(outcome.detail, outcome.movedTo));
      }
      return;
    case ReadOutcome::State::Unreadable:
      tixoDebugPrint(
          QStringLiteral("preferences: cannot read %1 (%2); defaults apply").arg(path, outcome.detail));
      return;
  }
}

}  // namespace

PreferencesStore::PreferencesStore(QString filePath, PreferenceMap values)
    : path_(std::move(filePath)), values_(std::move(values)) {
  writer_.setMaxThreadCount(1);
  writer_.setObjectName(QStringLiteral("preferences"));
  tixo::worker_pools::track(&writer_);
  debounce_.setSingleShot(true);
  debounce_.setInterval(kWriteDebounce);
  connect(&debounce_, &Timer::timeout, this, [this] { startWrite(); });
  if (QCoreApplication* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushNow(); });
  }
}

PreferencesStore::~PreferencesStore() { flushNow(); }

QString PreferencesStore::defaultFilePath() {
  return platform::appSupportDir() + QStringLiteral("/preferences.json");
}

PreferencesStore* PreferencesStore::loadedInstance() { return processStore(); }

QCoro::Task<PreferencesStore*> PreferencesStore::getInstance() {
  if (PreferencesStore* store = processStore()) co_return store;
  const QString path = defaultFilePath();
  if (!processLoad()) processLoad() = startLoad(path);
  QFuture<ReadOutcome> loading = *processLoad();
  ReadOutcome outcome = co_await loading;
  // The first caller to resume makes the store; the others find it.
  if (!processStore()) {
    logLoad(path, outcome);
    processStore() = new PreferencesStore(path, std::move(outcome.values));
  }
  co_return processStore();
}

QCoro::Task<std::unique_ptr<PreferencesStore>> PreferencesStore::open(QString filePath) {
  QFuture<ReadOutcome> loading = startLoad(filePath);
  ReadOutcome outcome = co_await loading;
  logLoad(filePath, outcome);
  co_return std::unique_ptr<PreferencesStore>(new PreferencesStore(filePath, std::move(outcome.values)));
}

std::optional<PreferenceValue> PreferencesStore::value(const QString& key) const {
  const auto it = values_.constFind(key);
  if (it == values_.cend()) return std::nullopt;
  return it.value();
}

void PreferencesStore::setValue(const QString& key, PreferenceValue value) {
  values_.insert(key, std::move(value));
  changed();
}

void PreferencesStore::remove(const QString& key) {
  if (values_.remove(key) > 0) changed();
}

void PreferencesStore::clear() {
  values_.clear();
  changed();
}

void PreferencesStore::changed() {
  ++changeSeq_;
  // Started by the first change, not restarted by later ones: a long burst
  // still reaches the disk within one debounce time.
  if (!debounce_.isActive()) debounce_.start();
}

QFuture<WriteOutcome> PreferencesStore::startWrite() {
  debounce_.stop();
  if (changeSeq_ == queuedSeq_) {
    // Memory is what the newest write holds (or what was loaded).
    if (hasWrite_) return lastWrite_;
    return QtFuture::makeReadyFuture(WriteOutcome{true, {}});
  }
  const quint64 seq = changeSeq_;
  queuedSeq_ = seq;
  // The worker gets its own copy of the values (an implicitly shared copy:
  // later changes here detach from it).
  const QString path = path_;
  const PreferenceMap snapshot = values_;
  lastWrite_ =
      QtConcurrent::run(&writer_, [path, snapshot] { return prefs_file::writeFile(path, snapshot); });
  hasWrite_ = true;
  auto* watcher = new QFutureWatcher<WriteOutcome>(this);  // dies with the store
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, seq] {
    const WriteOutcome outcome = watcher->result();
    watcher->deleteLater();
    writeFinished(seq, outcome.ok, outcome.error);
  });
  watcher->setFuture(lastWrite_);
  return lastWrite_;
}

void PreferencesStore::writeFinished(quint64 seq, bool ok, const QString& error) {
  if (ok) {
    failing_ = false;
  } else {
    if (!failing_) tixoDebugPrint(QStringLiteral("preferences: cannot write %1: %2").arg(path_, error));
    failing_ = true;
    // Memory is not on disk: let the next change, flush or exit try again.
    if (queuedSeq_ == seq) queuedSeq_ = 0;
  }
  Q_EMIT written(ok);
}

QCoro::Task<bool> PreferencesStore::flush() {
  QFuture<WriteOutcome> pending = startWrite();
  // Only the future is touched after this point: the store may be gone.
  const WriteOutcome outcome = co_await pending;
  co_return outcome.ok;
}

bool PreferencesStore::flushNow() {
  debounce_.stop();
  writer_.waitForDone();
  // A failed write whose report has not come back yet counts as not written.
  const bool lastOk = !hasWrite_ || lastWrite_.result().ok;
  if (changeSeq_ == queuedSeq_ && lastOk) return true;
  const WriteOutcome outcome = prefs_file::writeFile(path_, values_);
  queuedSeq_ = outcome.ok ? changeSeq_ : 0;
  lastWrite_ = QtFuture::makeReadyFuture(outcome);
  hasWrite_ = true;
  if (!outcome.ok)
    tixoDebugPrint(QStringLiteral("preferences: cannot write %1: %2").arg(path_, outcome.error));
  return outcome.ok;
}

}  // namespace tixo
