#pragma once
// The preferences file: one JSON object of key -> value in the app-support
// folder. Values keep their kind: true/false, integers, floats (written with
// their fraction, "57.0", so they read back as floats), texts and lists of
// texts. These functions touch only their arguments and the file, so the
// store runs them on a worker thread.
//
// A file that cannot be trusted (not JSON, not an object, cut short, too
// large) is never read in part: the reader moves it aside under a name with
// the time and reports it, and the caller starts from the defaults. An entry
// whose value is of no held kind (null, an object, a list holding other
// things than texts) is dropped on its own and counted.

#include <QMap>
#include <QString>
#include <QStringList>

#include <variant>

namespace tixo {

using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList>;
using PreferenceMap = QMap<QString, PreferenceValue>;

namespace prefs_file {

// A preferences file larger than this was not written by this store.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

struct ReadOutcome {
  enum class State {
    Missing,     // no file yet: defaults
    Loaded,      // read; `skipped` entries were dropped
    Damaged,     // not trusted; moved to `movedTo` (empty when even that failed)
    Unreadable,  // exists but could not be opened; left where it is
  };
  State state = State::Missing;
  PreferenceMap values;
  int skipped = 0;
  QString detail;   // what was wrong, for the log line
  QString movedTo;  // where a damaged file now lies
};

// Reads the file at path. A damaged file is renamed to path + ".damaged-" +
// stamp (with "-2", "-3", ... when that name is taken).
ReadOutcome readFile(const QString& path, const QString& stamp);

// The parsed values of a file's text; false when the text is not a JSON object.
bool parse(const QByteArray& text, PreferenceMap& values, int& skipped, QString& detail);

// The file's text: keys in order, one entry per line.
QByteArray serialize(const PreferenceMap& values);

struct WriteOutcome {
  bool ok = false;
  QString error;
};

// Replaces the file atomically (QSaveFile): readers see the old text or the
// new one, never a part of either, even when the write fails midway.
WriteOutcome writeFile(const QString& path, const PreferenceMap& values);

}  // namespace prefs_file
}  // namespace tixo
