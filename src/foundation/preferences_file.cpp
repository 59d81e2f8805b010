/*
 * Turns a map of preference values into JSON text and back, and moves that text from and to disk.
 * Reading goes through a size limit and a parse that drops single entries it cannot hold; when the
 * text as a whole is refused, the file is renamed so that the next read does not meet it again.
 * Writing serialises the whole map and replaces the file in one step. No state is kept between
 * calls: results, counts and error texts go back through outcome structs and output parameters.
 */
#include "foundation/preferences_file.h"

#include "foundation/json_view.h"
#include "foundation/json_write.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <string>

namespace tixo::prefs_file {
namespace {

// Enough numbered names to get past any leftovers of earlier damage.
constexpr int kMaxAsideAttempts = 100;

// The value of one entry, or false when it is of no held kind.
bool valueOf(const JsonView& v, PreferenceValue& out) {
  switch (v.type()) {
    case JsonType::Boolean:
      out = v.toBoolean();
      return true;
    case JsonType::Integer:
      if (v.isBigInteger()) return false;
      // toInteger() gives its fallback for a value beyond int64 (a large
      // unsigned one): two different fallbacks both coming back means that.
      if (v.toInteger(0) == 0 && v.toInteger(1) == 1) return false;
      out = qint64(v.toInteger());
      return true;
    case JsonType::Float:
      out = v.toNumber();
      return true;
    case JsonType::String:
      out = v.string();
      return true;
    case JsonType::List: {
      QStringList items;
      for (JsonView item : v.items()) {
        // One item of another kind refuses the whole list: ["a", 1] counts as one skipped entry
        // and is not cut down to ["a"].
        if (!item.isString()) return false;
        items << item.string();
      }
      out = items;
      return true;
    }
    case JsonType::Absent:
    case JsonType::Null:
    case JsonType::Map:
      return false;
  }
  return false;
}

void appendValue(std::string& out, const PreferenceValue& value) {
  // get_if matches the exact alternative held, so a bool is never written as a number and the
  // order of these tests does not matter.
  if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (const qint64* n = std::get_if<qint64>(&value)) {
    out += std::to_string(*n);
  } else if (const double* d = std::get_if<double>(&value)) {
    // Whole floats keep their ".0" so that they read back as floats; a
    // non-finite one has no JSON form and is written as null (dropped on read).
    if (std::isfinite(*d)) {
      appendDoubleText(out, *d);
    } else {
      out += "null";
    }
  } else if (const QString* s = std::get_if<QString>(&value)) {
    appendJsonString(out, s->toStdString());
  } else if (const QStringList* list = std::get_if<QStringList>(&value)) {
    out += '[';
    for (qsizetype i = 0; i < list->size(); ++i) {
      if (i > 0) out += ',';
      appendJsonString(out, list->at(i).toStdString());
    }
    out += ']';
  }
}

QString moveAside(const QString& path, const QString& stamp) {
  const QString base = path + QStringLiteral(".damaged-") + stamp;
  for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
    const QString target = attempt == 1 ? base : base + u'-' + QString::number(attempt);
    if (QFileInfo::exists(target)) continue;
    // QFile::rename() does not overwrite an existing file, so an earlier damaged copy survives
    // even if the name was taken after the check above.
    if (QFile::rename(path, target)) return target;
    // The name was free and the rename still failed, so further numbers are not tried; the empty
    // result tells the caller that the file was not moved.
    break;
  }
  return {};
}

}  // namespace

bool parse(const QByteArray& text, PreferenceMap& values, int& skipped, QString& detail) {
  // The outputs are reset first, so they describe this text alone whatever the caller passed in;
  // detail is set only on failure.
  values.clear();
  skipped = 0;
  const JsonDocument doc = JsonDocument::parse(text);
  if (!doc.ok()) {
    detail = doc.error().isEmpty() ? QStringLiteral("not JSON") : doc.error();
    return false;
  }
  const JsonView root = doc.root();
  if (!root.isMap()) {
    detail = QStringLiteral("not a JSON object");
    return false;
  }
  for (auto [key, value] : root.members()) {
    PreferenceValue v;
    if (!valueOf(value, v)) {
      ++skipped;
      continue;
    }
    // insert() replaces, so if a key comes up twice the later value stays.
    values.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), std::move(v));
  }
  return true;
}

ReadOutcome readFile(const QString& path, const QString& stamp) {
  ReadOutcome outcome;
  QFile file(path);
  // No file is not an error: the outcome keeps its initial state, Missing, with an empty map.
  if (!file.exists()) return outcome;
  if (!file.open(QIODevice::ReadOnly)) {
    outcome.state = ReadOutcome::State::Unreadable;
    outcome.detail = file.errorString();
    return outcome;
  }
  QByteArray text;
  bool tooLarge = file.size() > kMaxFileBytes;
  if (!tooLarge) {
    // One byte more than the limit is asked for, so a file that grew after size() was read is
    // still caught: exactly kMaxFileBytes bytes pass, one more is too large.
    text = file.read(kMaxFileBytes + 1);
    tooLarge = text.size() > kMaxFileBytes;
  }
  // Closed before moveAside(), because Windows generally refuses to rename a file that is still
  // open.
  file.close();
  if (tooLarge) {
    outcome.detail = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
  } else if (parse(text, outcome.values, outcome.skipped, outcome.detail)) {
    outcome.state = ReadOutcome::State::Loaded;
    return outcome;
  }
  outcome.state = ReadOutcome::State::Damaged;
  outcome.values.clear();
  outcome.skipped = 0;
  outcome.movedTo = moveAside(path, stamp);
  return outcome;
}

// QMap iterates in key order, so equal maps give equal text. An empty map gives an opening and a
// closing brace on two lines, which parse() accepts as an object without entries.
QByteArray serialize(const PreferenceMap& values) {
  std::string out = "{";
  bool first = true;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    out += first ? "\n" : ",\n";
    first = false;
    appendJsonString(out, it.key().toStdString());
    out += ':';
    appendValue(out, it.value());
  }
  out += "\n}\n";
  return QByteArray(out.data(), qsizetype(out.size()));
}

WriteOutcome writeFile(const QString& path, const PreferenceMap& values) {
  WriteOutcome outcome;
  const QByteArray text = serialize(values);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    outcome.error = file.errorString();
    return outcome;
  }
  // The preferences name the signed-in account: the owner's alone (0600),
  // set on the new copy before it replaces the old file.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (file.write(text) != text.size()) {
    outcome.error = file.errorString();
    file.cancelWriting();
    return outcome;
  }
  // Until commit() the text lies in a temporary file; only this call puts it at path, so the
  // failures above leave the old file as it was.
  if (!file.commit()) {
    outcome.error = file.errorString();
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace tixo::prefs_file
