#pragma once
// The key-value preferences store: every small persistent setting of the
// application under a text key, with typed values (bool, integer, float,
// text, list of texts).
//
// Reads are served from memory and see every write at once. A write changes
// memory at once and is persisted in the background: a short debounce on the
// time facility gathers bursts (an input field saved on every keystroke) into
// one write, which runs on the store's own worker thread with a copy of the
// values and replaces the file atomically. flush() writes now and completes
// when the file holds what memory held; flushNow() does the same blocking, for
// the end of the process (it runs at QCoreApplication::aboutToQuit and in the
// destructor).
//
// The store is obtained asynchronously: getInstance() loads the process-wide
// store off the UI thread on first use and completes with it; later calls
// complete with the same store. open() makes an independent store on a
// given file (tests, tools).
//
// A key holds one kind of value; a typed read of a key that holds another
// kind yields nothing, as for an absent key (values are never converted).
//
// Everything here is called on the UI thread.

#include "foundation/clock.h"
#include "foundation/preferences_file.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tixo {

class PreferencesStore : public QObject {
  Q_OBJECT
 public:
  // Changes made within this time go to disk in one write. Short enough that
  // a crash loses little, long enough to gather a typing burst.
  static constexpr Millis kWriteDebounce{500};

  // The process-wide store, loaded on first use (concurrent callers share one
  // load); lives as long as the process.
  static QCoro::Task<PreferencesStore*> getInstance();
  // The process-wide store once loaded, else nullptr.
  static PreferencesStore* loadedInstance();
  // The file of the process-wide store: "preferences.json" in the app-support folder.
  static QString defaultFilePath();

  // A store on the given file, loaded off the UI thread.
  static QCoro::Task<std::unique_ptr<PreferencesStore>> open(QString filePath);

  ~PreferencesStore() override;
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  QString filePath() const { return path_; }

  // --- reads (from memory) ---
  bool contains(const QString& key) const { return values_.contains(key); }
  QStringList keys() const { return values_.keys(); }
  std::optional<PreferenceValue> value(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const { return typed<bool>(key); }
  std::optional<qint64> getInt(const QString& key) const { return typed<qint64>(key); }
  std::optional<double> getDouble(const QString& key) const { return typed<double>(key); }
  std::optional<QString> getString(const QString& key) const { return typed<QString>(key); }
  std::optional<QStringList> getStringList(const QString& key) const { return typed<QStringList>(key); }

  // --- writes (memory now, disk after the debounce) ---
  void setValue(const QString& key, PreferenceValue value);
  void setBool(const QString& key, bool value) { setValue(key, value); }
  void setInt(const QString& key, qint64 value) { setValue(key, value); }
  void setDouble(const QString& key, double value) { setValue(key, value); }
  void setString(const QString& key, const QString& value) { setValue(key, value); }
  void setStringList(const QString& key, const QStringList& value) { setValue(key, value); }
  void remove(const QString& key);
  void clear();

  // Writes what memory holds now, unless the file already holds it (or a
  // write of it is under way), and completes with whether the file holds it.
  QCoro::Task<bool> flush();
  // The same, blocking until done. For the end of the process.
  bool flushNow();

  // Memory holds changes that no finished or running write covers.
  bool hasUnsavedChanges() const { return changeSeq_ != queuedSeq_; }

 Q_SIGNALS:
  // One background write finished (ok: the file now holds its values).
  void written(bool ok);

 private:
  explicit PreferencesStore(QString filePath, PreferenceMap values);

  template <typename T>
  std::optional<T> typed(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.cend()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it.value())) return *v;
    return std::nullopt;
  }

  void changed();
  // Queues a write of the current values unless one covers them already;
  // returns the newest write.
  QFuture<prefs_file::WriteOutcome> startWrite();
  void writeFinished(quint64 seq, bool ok, const QString& error);

  QString path_;
  PreferenceMap values_;
  Timer debounce_;
  // One worker, so that writes reach the file in the order they were made.
  QThreadPool writer_;
  quint64 changeSeq_ = 0;                        // counts changes to memory
  quint64 queuedSeq_ = 0;                        // the change the newest queued write covers
  QFuture<prefs_file::WriteOutcome> lastWrite_;  // the newest write, when hasWrite_
  bool hasWrite_ = false;
  bool failing_ = false;  // the last write failed (logged once until one succeeds)
};

}  // namespace tixo
