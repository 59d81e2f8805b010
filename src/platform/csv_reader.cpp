#include "platform/csv_reader.h"

#include <QLocale>
#include <QStringDecoder>

#include <cmath>

namespace tixo::platform {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// [+-]digits[.digits][e[+-]digits], or [+-].digits..., nothing else (no
// blanks).
bool numberForm(QStringView text, bool& integer) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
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
    if (integer) {
      const qint64 whole = text.toLongLong(&ok);
      if (ok) {
        field.isNumber = true;
        field.number = double(whole);
        field.text = QString::number(whole);
        return field;
      }
    }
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
  return isNumber && std::isfinite(number) && number == std::floor(number);
}

CsvResult readCsv(const QByteArray& bytes) {
  CsvResult result;
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    result.error = QStringLiteral("not UTF-8 text");
    return result;
  }
  QList<CsvRow> rows;
  CsvRow row;
  QString current;
  bool quoted = false;    // the field began with a quote
  bool inQuotes = false;  // inside the quoted part
  bool fieldStarted = false;
  auto endField = [&] {
    if (quoted) {
      CsvField field;
      field.text = current;
      field.quoted = true;
      row.append(field);
    } else {
      row.append(unquotedField(current));
    }
    current.clear();
    quoted = inQuotes = fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    rows.append(row);
    row.clear();
  };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (inQuotes) {
      if (c == u'"') {
        if (i + 1 < n && text.at(i + 1) == u'"') {
          current += u'"';
          ++i;
        } else {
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
  if (fieldStarted || !row.isEmpty() || !current.isEmpty()) endRow();
  result.rows = std::move(rows);
  return result;
}

QString csvText(const CsvRow& row, int column) {
  if (column < 0 || column >= row.size()) return QString();
  return row.at(column).text;
}

}  // namespace tixo::platform
