/*
 * Decodes the whole input to UTF-16 first, then walks it once, one character at a time, with a few
 * flags for the quoting state. Characters gather in current; endField() turns them into a field,
 * keep() charges it to the limits and adds it to the row, and endRow() moves the row to the
 * result. Limits and stop requests leave the walk by throwing a ReadFailure, caught in readCsv()
 * itself.
 */
#include "platform/csv_reader.h"

#include "foundation/work_progress.h"

#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <new>

namespace tixo::platform {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// [+-]digits[.digits][e[+-]digits], or [+-].digits..., nothing else (no
// blanks).
bool numberForm(QStringView text, bool& integer) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "+" fail.
  qsizetype digits = 0;
  while (i < n && isAsciiDigit(text.at(i))) ++i, ++digits;
  integer = true;
  if (i < n && text.at(i) == u'.') {
    integer = false;
    ++i;
    while (i < n && isAsciiDigit(text.at(i))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
    integer = false;
    ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
    qsizetype exponent = 0;
    while (i < n && isAsciiDigit(text.at(i))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == n;
}

QString shortest(double value) {
  // Below 1e15 a whole double fits qint64 exactly, so the cast is exact: "1e3" becomes "1000".
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(qint64(value));
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15)
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

CsvField unquotedField(QString text) {
  CsvField field;
  bool integer = false;
  if (!text.isEmpty() && numberForm(text, integer)) {
    bool ok = false;
    // The text comes from the integer, not the double, so long numbers keep their digits:
    // "9007199254740993" keeps its text although number rounds to 9007199254740992.
    if (integer) {
      const qint64 whole = text.toLongLong(&ok);
      if (ok) {
        field.isNumber = true;
        field.number = double(whole);
        field.text = QString::number(whole);
        return field;
      }
    }
    // Also takes integers too long for qint64. A value beyond double's range, such as "1e999",
    // stays plain text.
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value)) {
      field.isNumber = true;
      field.number = value;
      field.text = shortest(value);
      return field;
    }
  }
  field.text = std::move(text);
  return field;
}

}  // namespace

bool CsvField::isWholeNumber() const {
  // Judges the value, not the spelling: "7.0" and "1e3" are whole too.
  return isNumber && std::isfinite(number) && number == std::floor(number);
}

CsvResult readCsv(const QByteArray& bytes, const CsvLimits& limits, tixo::WorkProgress* progress) {
  CsvResult result;
  // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
  // back for a next chunk.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text;
  try {
    text = decoder.decode(bytes);
  } catch (const std::bad_alloc&) {
    result.failure = ReadFailure::tooLarge;
    result.error = QStringLiteral("not enough memory to read the file");
    return result;
  }
  if (decoder.hasError()) {
    result.failure = ReadFailure::damaged;
    result.error = QStringLiteral("not UTF-8 text");
    return result;
  }
  const qsizetype n = text.size();
  // Progress counts QChars of the decoded text, as the loop index does, not bytes.
  if (progress) progress->beginStage(progress->stage(), n);
  QList<CsvRow> rows;
  CsvRow row;
  QString current;
  bool quoted = false;    // the field began with a quote
  bool inQuotes = false;  // inside the quoted part
  bool fieldStarted = false;
  // Empty fields not kept yet: only a field holding something after them
  // in the same row makes them count.
  qsizetype pendingEmpty = 0;
  qint64 fields = 0;
  qint64 held = 0;
  // Adds the empty fields waiting before this one, then the field itself. For "a,,b,," the row
  // becomes a, "", b: the gap is filled when b arrives, and the last two empties are dropped by
  // endRow().
  const auto keep = [&](CsvField field) {
    for (; pendingEmpty > 0; --pendingEmpty) {
      ++fields;
      held += qint64(sizeof(CsvField));
      row.append(CsvField{});
    }
    ++fields;
    // A QChar takes two bytes, so "abc" is charged 24 + 6 on top of the struct.
    held += qint64(sizeof(CsvField)) + (field.text.isEmpty() ? 0 : 24 + 2 * field.text.size());
    if (fields > limits.maxFields) throw ReadFailure::tooLarge;
    if (held > limits.maxHeldBytes) throw ReadFailure::tooLarge;
    row.append(std::move(field));
  };
  const auto endField = [&] {
    // Quoted content stays text, so a quoted 07 keeps its zero. An empty quoted field joins the
    // pending ones and loses its quoted mark.
    if (quoted) {
      CsvField field;
      field.text = current;
      field.quoted = true;
      if (field.text.isEmpty())
        ++pendingEmpty;
      else
        keep(std::move(field));
    } else if (current.isEmpty()) {
      ++pendingEmpty;
    } else {
      keep(unquotedField(current));
    }
    current.clear();
    quoted = inQuotes = fieldStarted = false;
  };
  const auto endRow = [&] {
    // Must come before the reset, since it may add one more pending empty. A line with only CR LF
    // still gives a row, without fields.
    endField();
    pendingEmpty = 0;
    held += qint64(sizeof(CsvRow));
    rows.append(std::move(row));
    row = CsvRow();
  };
  try {
    for (qsizetype i = 0; i < n; ++i) {
      // Looks once every 65,536 characters. A pair skipped by ++i can step over such an index, and
      // the check then waits for the next.
      if (progress && (i & 0xFFFF) == 0) {
        progress->setDone(i);
        if (progress->stopRequested()) throw ReadFailure::stopped;
      }
      const QChar c = text.at(i);
      if (inQuotes) {
        if (c == u'"') {
          if (i + 1 < n && text.at(i + 1) == u'"') {
            current += u'"';
            ++i;
          } else {
            // fieldStarted stays set, so later quotes in this field are ordinary characters:
            // "a"b"c" reads as ab"c".
            inQuotes = false;
          }
        } else {
          current += c;
        }
        continue;
      }
      if (c == u',') {
        endField();
      } else if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
        ++i;
        endRow();
      } else if (c == u'"' && !fieldStarted) {
        quoted = inQuotes = fieldStarted = true;
      } else {
        current += c;
        fieldStarted = true;
      }
    }
    // The last row, unless the file ended with its row's CR LF.
    if (fieldStarted || !row.isEmpty() || pendingEmpty > 0 || !current.isEmpty()) endRow();
  } catch (ReadFailure failure) {
    result.failure = failure;
    result.error = failure == ReadFailure::stopped
                       ? QStringLiteral("stopped")
                       : QStringLiteral("the file holds more than %1 fields or %2 bytes of them")
                             .arg(limits.maxFields)
                             .arg(limits.maxHeldBytes);
    return result;
  } catch (const std::bad_alloc&) {
    result.failure = ReadFailure::tooLarge;
    result.error = QStringLiteral("not enough memory to read the file");
    return result;
  }
  if (progress) progress->setDone(n);
  // Rows are handed over only here, so a stopped or failed read leaves none behind, not a partial
  // list.
  result.rows = std::move(rows);
  return result;
}

CsvResult readCsvFile(const QString& path, const CsvLimits& limits, tixo::WorkProgress* progress) {
  const BoundedFile file = readBoundedFile(path, limits.maxFileSize);
  // An empty file does have bytes, so it goes on to readCsv() and gives zero rows without a
  // failure.
  if (!file.bytes) {
    CsvResult result;
    result.failure = file.failure;
    result.error = file.error;
    return result;
  }
  return readCsv(*file.bytes, limits, progress);
}

QString csvText(const CsvRow& row, int column) {
  if (column < 0 || column >= row.size()) return QString();
  return row.at(column).text;
}

}  // namespace tixo::platform
