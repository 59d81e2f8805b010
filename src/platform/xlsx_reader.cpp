#include "platform/xlsx_reader.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace tixo::platform {

namespace {

constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct ReadError {
  QString text;
};

// The archive, opened over the bytes (which outlive it).
class Archive {
 public:
  Archive(const QByteArray& bytes, const XlsxLimits& limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) throw ReadError{QStringLiteral("cannot open the archive: ") + errorText(&error)};
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
      zip_source_free(source);
      throw ReadError{QStringLiteral("not an xlsx workbook (") + errorText(&error) + u')'};
    }
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    if (entries < 0 || entries > limits_.maxEntries) {
      // The destructor does not run for a constructor that throws.
      zip_discard(archive_);
      archive_ = nullptr;
      throw ReadError{QStringLiteral("too many entries in the archive (%1)").arg(entries)};
    }
  }
  ~Archive() {
    if (archive_) zip_discard(archive_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool has(const QString& name) const { return locate(name) >= 0; }

  // The unpacked part; none when the archive has no such entry.
  std::optional<QByteArray> read(const QString& name) {
    const zip_int64_t index = locate(name);
    if (index < 0) return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!file)
      throw ReadError{QStringLiteral("cannot unpack ") + name + QStringLiteral(": ") + archiveError()};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closing(file, &zip_fclose);
    QByteArray out;
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
      if (got < 0)
        throw ReadError{QStringLiteral("cannot unpack ") + name + QStringLiteral(": ") + archiveError()};
      if (got == 0) break;
      total_ += got;
      if (out.size() + got > limits_.maxPartSize)
        throw ReadError{
            QStringLiteral("part %1 unpacks to more than %2 bytes").arg(name).arg(limits_.maxPartSize)};
      if (total_ > limits_.maxTotalSize)
        throw ReadError{
            QStringLiteral("the workbook unpacks to more than %1 bytes").arg(limits_.maxTotalSize)};
      out.append(buffer, qsizetype(got));
    }
    return out;
  }

 private:
  zip_int64_t locate(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return index;
  }
  static QString errorText(zip_error_t* error) {
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    zip_error_fini(error);
    return text;
  }
  QString archiveError() const { return QString::fromUtf8(zip_strerror(archive_)); }

  const XlsxLimits& limits_;
  zip_t* archive_ = nullptr;
  qint64 total_ = 0;
};

// A reader that refuses document type declarations, so that no entity,
// internal or external, is ever declared or expanded.
class Xml {
 public:
  Xml(const QByteArray& bytes, QString part) : reader_(bytes), part_(std::move(part)) {}
  QXmlStreamReader& reader() { return reader_; }

  // The next start element (false at the end of the document).
  bool nextStart() {
    while (!reader_.atEnd()) {
      const auto token = reader_.readNext();
      if (token == QXmlStreamReader::DTD)
        throw ReadError{part_ + QStringLiteral(": document type declarations are not accepted")};
      if (token == QXmlStreamReader::EntityReference)
        throw ReadError{part_ + QStringLiteral(": entity references are not accepted")};
      if (token == QXmlStreamReader::StartElement) return true;
    }
    check();
    return false;
  }
  // Reads on to the end of the current element; calls `start` for every
  // start element inside it (which may read that element further itself).
  template <typename F>
  void within(F&& start) {
    int depth = 1;
    while (depth > 0) {
      if (reader_.atEnd()) break;
      const auto token = reader_.readNext();
      if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        throw ReadError{part_ + QStringLiteral(": entities are not accepted")};
      if (token == QXmlStreamReader::StartElement) {
        // true: the callee read the element to its end.
        if (!start()) ++depth;
      } else if (token == QXmlStreamReader::EndElement) {
        --depth;
      }
    }
    check();
  }
  // The text of the current element, children included (its end read).
  QString text() {
    QString out;
    int depth = 1;
    while (depth > 0 && !reader_.atEnd()) {
      const auto token = reader_.readNext();
      if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        throw ReadError{part_ + QStringLiteral(": entities are not accepted")};
      if (token == QXmlStreamReader::Characters) out += reader_.text();
      if (token == QXmlStreamReader::StartElement) ++depth;
      if (token == QXmlStreamReader::EndElement) --depth;
    }
    check();
    return out;
  }
  void skip() {
    reader_.skipCurrentElement();
    check();
  }
  void check() {
    if (reader_.hasError())
      throw ReadError{part_ + QStringLiteral(": ") + reader_.errorString() +
                      QStringLiteral(" (line %1)").arg(reader_.lineNumber())};
  }
  QString attribute(QLatin1StringView name) const { return reader_.attributes().value(name).toString(); }

 private:
  QXmlStreamReader reader_;
  QString part_;
};

// Excel writes characters XML cannot hold as "_xHHHH_".
QString decodeEscapes(QString text) {
  if (!text.contains(QStringLiteral("_x"))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
      bool ok = false;
      const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(char16_t(code));
        i += 6;
        continue;
      }
    }
    out += text.at(i);
  }
  return out;
}

// The text runs of a string item (<si> or <is>): plain <t> or rich-text
// runs <r><t>, joined; phonetic runs (<rPh>) are left out.
QString stringItem(Xml& xml) {
  QString out;
  xml.within([&] {
    const auto name = xml.reader().name();
    if (name == u"t") {
      out += xml.text();
      return true;
    }
    if (name == u"rPh" || name == u"phoneticPr" || name == u"rPr") {
      xml.skip();
      return true;
    }
    return false;
  });
  return decodeEscapes(out);
}

QStringList sharedStrings(const QByteArray& bytes) {
  QStringList out;
  Xml xml(bytes, QStringLiteral("sharedStrings"));
  while (xml.nextStart()) {
    if (xml.reader().name() == u"si") out.append(stringItem(xml));
  }
  return out;
}

// The date flag of every cell style (cellXfs, by index).
QList<bool> styleDates(const QByteArray& bytes) {
  QHash<int, QString> formats;
  QList<bool> dates;
  Xml xml(bytes, QStringLiteral("styles"));
  while (xml.nextStart()) {
    const auto name = xml.reader().name();
    if (name == u"numFmt") {
      formats.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(),
                     xml.attribute(QLatin1StringView("formatCode")));
    } else if (name == u"cellStyleXfs" || name == u"dxfs") {
      xml.skip();
    } else if (name == u"cellXfs") {
      xml.within([&] {
        if (xml.reader().name() != u"xf") return false;
        const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
        dates.append(isDateFormat(id, formats.value(id)));
        xml.skip();
        return true;
      });
    }
  }
  return dates;
}

struct SheetEntry {
  QString name;
  QString relation;
};

QString resolveTarget(const QString& base, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  return QDir::cleanPath(base + target);
}

QHash<QString, QString> relationships(const QByteArray& bytes, const QString& base) {
  QHash<QString, QString> out;
  Xml xml(bytes, QStringLiteral("relationships"));
  while (xml.nextStart()) {
    if (xml.reader().name() == u"Relationship")
      out.insert(xml.attribute(QLatin1StringView("Id")),
                 resolveTarget(base, xml.attribute(QLatin1StringView("Target"))));
  }
  return out;
}

QString officeDocumentPath(Archive& archive) {
  const QString fallback = QStringLiteral("xl/workbook.xml");
  std::optional<QByteArray> rels = archive.read(QStringLiteral("_rels/.rels"));
  if (!rels) return fallback;
  Xml xml(*rels, QStringLiteral("_rels/.rels"));
  while (xml.nextStart()) {
    if (xml.reader().name() == u"Relationship" &&
        xml.attribute(QLatin1StringView("Type")).endsWith(u"/officeDocument"))
      return resolveTarget(QString(), xml.attribute(QLatin1StringView("Target")));
  }
  return fallback;
}

QString numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(qint64(value));
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15)
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

XlsxSheet readSheet(const QByteArray& bytes, const QString& name, const QStringList& strings,
                    const QList<bool>& dates, const XlsxLimits& limits) {
  XlsxSheet sheet;
  sheet.name = name;
  Xml xml(bytes, name);
  int rowIndex = -1;
  while (xml.nextStart()) {
    if (xml.reader().name() != u"row") continue;
    const QString r = xml.attribute(QLatin1StringView("r"));
    rowIndex = r.isEmpty() ? rowIndex + 1 : r.toInt() - 1;
    if (rowIndex < 0 || rowIndex >= limits.maxRows || rowIndex < sheet.rows.size() - 1)
      throw ReadError{name + QStringLiteral(": row %1 out of order").arg(r)};
    while (sheet.rows.size() <= rowIndex) sheet.rows.append(QList<XlsxCell>());
    QList<XlsxCell>& row = sheet.rows[rowIndex];
    int column = -1;
    xml.within([&] {
      if (xml.reader().name() != u"c") return false;
      const QString ref = xml.attribute(QLatin1StringView("r"));
      int refRow = rowIndex;
      if (ref.isEmpty()) {
        ++column;
      } else if (!parseCellReference(ref, refRow, column) || refRow != rowIndex) {
        throw ReadError{name + QStringLiteral(": cell reference ") + ref + QStringLiteral(" does not read")};
      }
      if (column >= limits.maxColumns) throw ReadError{name + QStringLiteral(": too many columns")};
      const QString type = xml.attribute(QLatin1StringView("t"));
      const QString style = xml.attribute(QLatin1StringView("s"));
      QString value;
      bool hasValue = false;
      QString inlineText;
      bool hasInline = false;
      xml.within([&] {
        const auto child = xml.reader().name();
        if (child == u"v") {
          value = xml.text();
          hasValue = true;
        } else if (child == u"is") {
          inlineText = stringItem(xml);
          hasInline = true;
        } else {
          xml.skip();
        }
        return true;
      });
      XlsxCell cell;
      const int styleIndex = style.isEmpty() ? 0 : style.toInt();
      if (type == u"s") {
        if (hasValue) {
          bool ok = false;
          const int at = value.trimmed().toInt(&ok);
          if (!ok || at < 0 || at >= strings.size())
            throw ReadError{name + QStringLiteral(": shared string %1 does not exist").arg(value)};
          cell.kind = XlsxCell::Kind::text;
          cell.text = strings.at(at);
        }
      } else if (type == u"inlineStr") {
        if (hasInline) {
          cell.kind = XlsxCell::Kind::text;
          cell.text = inlineText;
        }
      } else if (type == u"str" || type == u"d") {
        if (hasValue) {
          cell.kind = XlsxCell::Kind::text;
          cell.text = decodeEscapes(value);
        }
      } else if (type == u"b") {
        if (hasValue) {
          cell.kind = XlsxCell::Kind::boolean;
          cell.number = value.trimmed() == u"1" ? 1 : 0;
          cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
      } else if (type == u"e") {
        if (hasValue) {
          cell.kind = XlsxCell::Kind::error;
          cell.text = value;
        }
      } else if (hasValue) {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok) {
          cell.kind = XlsxCell::Kind::number;
          cell.number = number;
          cell.text = numberText(number);
          cell.dateFormatted = styleIndex >= 0 && styleIndex < dates.size() && dates.at(styleIndex);
        } else {
          cell.kind = XlsxCell::Kind::text;
          cell.text = value;
        }
      }
      while (row.size() <= column) row.append(XlsxCell());
      row[column] = std::move(cell);
      sheet.columnCount = std::max(sheet.columnCount, column + 1);
      return true;
    });
  }
  return sheet;
}

XlsxWorkbook readWorkbook(const QByteArray& bytes, const XlsxLimits& limits) {
  Archive archive(bytes, limits);
  const QString workbookPath = officeDocumentPath(archive);
  std::optional<QByteArray> workbook = archive.read(workbookPath);
  if (!workbook) throw ReadError{QStringLiteral("the workbook part is missing (") + workbookPath + u')'};
  const qsizetype slash = workbookPath.lastIndexOf(u'/');
  const QString base = slash < 0 ? QString() : workbookPath.left(slash + 1);
  const QString relsPath =
      base + QStringLiteral("_rels/") + workbookPath.mid(slash + 1) + QStringLiteral(".rels");
  std::optional<QByteArray> rels = archive.read(relsPath);
  if (!rels) throw ReadError{QStringLiteral("the workbook's relationships are missing")};
  const QHash<QString, QString> targets = relationships(*rels, base);

  QList<SheetEntry> entries;
  {
    Xml xml(*workbook, QStringLiteral("workbook"));
    while (xml.nextStart()) {
      if (xml.reader().name() != u"sheet") continue;
      SheetEntry entry;
      entry.name = xml.attribute(QLatin1StringView("name"));
      for (const QXmlStreamAttribute& a : xml.reader().attributes()) {
        if (a.name() == u"id" && (a.namespaceUri() == QLatin1String(kRelationships) || a.prefix() == u"r"))
          entry.relation = a.value().toString();
      }
      entries.append(entry);
      if (entries.size() > limits.maxSheets) throw ReadError{QStringLiteral("too many sheets")};
    }
  }

  QStringList strings;
  QList<bool> dates;
  for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
    if (it.value().endsWith(QStringLiteral("sharedStrings.xml"), Qt::CaseInsensitive)) {
      if (std::optional<QByteArray> part = archive.read(it.value())) strings = sharedStrings(*part);
    } else if (it.value().endsWith(QStringLiteral("styles.xml"), Qt::CaseInsensitive)) {
      if (std::optional<QByteArray> part = archive.read(it.value())) dates = styleDates(*part);
    }
  }

  XlsxWorkbook out;
  for (const SheetEntry& entry : entries) {
    const QString target = targets.value(entry.relation);
    if (target.isEmpty())
      throw ReadError{QStringLiteral("sheet ") + entry.name + QStringLiteral(" has no part")};
    std::optional<QByteArray> part = archive.read(target);
    if (!part)
      throw ReadError{QStringLiteral("sheet ") + entry.name + QStringLiteral(" is missing (") + target +
                      u')'};
    out.sheets.append(readSheet(*part, entry.name, strings, dates, limits));
  }
  return out;
}

}  // namespace

bool XlsxCell::isWholeNumber() const {
  return kind == Kind::number && std::isfinite(number) && number == std::floor(number) &&
         std::fabs(number) < 1e15;
}

const XlsxCell* XlsxSheet::cell(int row, int column) const {
  if (row < 0 || row >= rows.size() || column < 0) return nullptr;
  const QList<XlsxCell>& cells = rows.at(row);
  if (column >= cells.size()) return nullptr;
  return &cells.at(column);
}

XlsxResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits) {
  XlsxResult result;
  try {
    result.workbook = readWorkbook(bytes, limits);
  } catch (const ReadError& e) {
    result.error = e.text;
  }
  return result;
}

bool isDateFormat(int numFmtId, const QString& formatCode) {
  if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
      (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
    return true;
  if (formatCode.isEmpty()) return false;
  // Letters inside quotes, after a backslash or in brackets (colours,
  // conditions, locales) are not format letters; elapsed time ([h]) is.
  QString letters;
  const QString code = formatCode.toLower();
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (c == u'"') {
      const qsizetype end = code.indexOf(u'"', i + 1);
      i = end < 0 ? code.size() : end;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i + 1);
      const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
      if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
          QStringLiteral("hms").contains(inside.at(0)))
        letters += inside.at(0);
      i = end < 0 ? code.size() : end;
    } else {
      letters += c;
    }
  }
  letters.remove(QStringLiteral("general"));
  letters.remove(QStringLiteral("e+"));
  letters.remove(QStringLiteral("e-"));
  for (QChar c : letters)
    if (QStringLiteral("ymdhs").contains(c)) return true;
  return false;
}

bool parseCellReference(QStringView reference, int& row, int& column) {
  qsizetype i = 0;
  qint64 col = 0;
  while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
    col = col * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    if (col > 1 << 20) return false;
    ++i;
  }
  if (i == 0 || i == reference.size()) return false;
  bool ok = false;
  const int r = reference.mid(i).toInt(&ok);
  if (!ok || r < 1) return false;
  row = r - 1;
  column = int(col - 1);
  return true;
}

}  // namespace tixo::platform
