/*
 * Reads an xlsx workbook from memory or a file into sheets of sparse rows, within limits on size
 * and count. readXlsx() opens the zip archive, follows the relationships from the package to the
 * workbook and on to the sheet parts, loads shared strings and cell styles, and then reads the
 * sheets, whose cells refer to both by index. The larger parts stream from Archive::Part through
 * PartDevice into Xml, while one Budget counts what is kept, reports progress and notices a stop
 * request. Failures travel as ReadError and become fields of the result in readXlsx(). Rows and
 * cells stay in ascending order, which the binary searches depend on.
 */
#include "platform/xlsx_reader.h"

#include "foundation/work_progress.h"

#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace tixo::platform {

namespace {

// The namespace of the id attribute that ties a sheet element to its relationship; it is compared
// as a plain string and nothing is fetched.
constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The most that one read unpacks. It also sets how often a stop request is noticed while a part
// streams, since Budget::unpacked() runs once per chunk.
constexpr qint64 kChunk = 64 * 1024;

// The exception used inside this file. PartDevice::readData() holds it back while Qt's reader is
// on the stack, and readXlsx() finally turns it into a result.
struct ReadError {
  ReadFailure failure;
  QString text;
};

// Being [[noreturn]], this helper and the next let callers go on without a return or an else after
// a failed check.
[[noreturn]] void damaged(QString text) { throw ReadError{ReadFailure::damaged, std::move(text)}; }
[[noreturn]] void tooLarge(QString text) { throw ReadError{ReadFailure::tooLarge, std::move(text)}; }

// What the read keeps, counted against the budgets as it grows. A QString's
// block carries a header of about 24 bytes beside its UTF-16 units.
class Budget {
 public:
  Budget(const XlsxLimits& limits, tixo::WorkProgress* progress) : limits_(limits), progress_(progress) {}

  // An estimate of the heap block: "AB" counts 24 + 2 * 2 = 28 bytes. An empty text counts
  // nothing.
  static qint64 textBytes(const QString& text) { return text.isEmpty() ? 0 : 24 + 2 * text.size(); }

  // The sum only grows, as nothing kept is given back during a read. Landing exactly on the limit
  // is accepted; one byte more throws.
  void hold(qint64 bytes) {
    held_ += bytes;
    if (held_ > limits_.maxHeldBytes)
      tooLarge(QStringLiteral("the workbook holds more than %1 bytes of cells and texts")
                   .arg(limits_.maxHeldBytes));
  }
  // Checks the number of cells before their bytes, so a sheet full of tiny values can fail here
  // while the byte budget still has room.
  void holdCell(qint64 bytes) {
    if (++cells_ > limits_.maxCells)
      tooLarge(QStringLiteral("the workbook holds more than %1 cells with a value").arg(limits_.maxCells));
    hold(bytes);
  }
  // Unpacked bytes that went into the XML reader.
  void unpacked(qint64 bytes) {
    // Without a progress object there is nothing to advance and nobody to ask for a stop. With
    // one, the bytes are reported first and the stop request is looked at afterwards, which ends
    // the read by exception.
    if (!progress_) return;
    progress_->advance(bytes);
    if (progress_->stopRequested()) throw ReadError{ReadFailure::stopped, QStringLiteral("stopped")};
  }
  const XlsxLimits& limits() const { return limits_; }
  qint64 cells() const { return cells_; }
  qint64 held() const { return held_; }

 private:
  const XlsxLimits& limits_;
  tixo::WorkProgress* progress_;
  qint64 held_ = 0;
  qint64 cells_ = 0;
};

// The archive, opened over the bytes (which outlive it).
class Archive {
 public:
  Archive(const QByteArray& bytes, const XlsxLimits& limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from the caller's bytes, so
    // these must stay unchanged while the archive is open.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) damaged(QStringLiteral("cannot open the archive: ") + errorText(&error));
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
      // A failed open leaves the source with the caller, whereas a successful one hands it to the
      // archive, so it is freed by hand on this path alone.
      zip_source_free(source);
      damaged(QStringLiteral("not an xlsx workbook (") + errorText(&error) + u')');
    }
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    if (entries < 0 || entries > limits_.maxEntries) {
      // The destructor does not run for a constructor that throws.
      zip_discard(archive_);
      archive_ = nullptr;
      tooLarge(QStringLiteral("too many entries in the archive (%1)").arg(entries));
    }
  }
  ~Archive() {
    // zip_discard closes without writing anything back and frees the source along with the
    // archive.
    if (archive_) zip_discard(archive_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool has(const QString& name) const { return locate(name) >= 0; }

  // The size the archive declares for the part (0 when unknown): for the
  // progress only, never trusted as a bound.
  qint64 declaredSize(const QString& name) const {
    const zip_int64_t index = locate(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
      return 0;
    // Capped at the part limit, so that an absurd declared size cannot spoil the progress total;
    // reading past that limit would fail anyway.
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits_.maxPartSize)));
  }

  // One part as it unpacks, a chunk at a time, within the part and total
  // bounds; none when the archive has no such entry.
  class Part {
   public:
    // Takes over the open zip file and closes it with zip_fclose. The part refers back to its
    // archive for the running total and the error text, so it has to be destroyed before the
    // archive is.
    Part(Archive& archive, zip_file_t* file, QString name)
        : archive_(archive), file_(file, &zip_fclose), name_(std::move(name)) {}
    const QString& name() const { return name_; }
    // Up to max bytes into buffer; 0 at the end.
    qint64 read(char* buffer, qint64 max) {
      const zip_int64_t got = zip_fread(file_.get(), buffer, zip_uint64_t(max));
      if (got < 0)
        damaged(QStringLiteral("cannot unpack ") + name_ + QStringLiteral(": ") + archive_.archiveError());
      // Counts the bytes that really came out, for this part and for the archive as a whole. The
      // checks come after the chunk was unpacked, so a limit can be overrun by at most one call's
      // worth before the exception.
      size_ += got;
      archive_.total_ += got;
      if (size_ > archive_.limits_.maxPartSize)
        tooLarge(QStringLiteral("part %1 unpacks to more than %2 bytes")
                     .arg(name_)
                     .arg(archive_.limits_.maxPartSize));
      if (archive_.total_ > archive_.limits_.maxTotalSize)
        tooLarge(
            QStringLiteral("the workbook unpacks to more than %1 bytes").arg(archive_.limits_.maxTotalSize));
      return qint64(got);
    }

   private:
    Archive& archive_;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file_;
    QString name_;
    qint64 size_ = 0;
  };

  std::optional<Part> open(const QString& name) {
    const zip_int64_t index = locate(name);
    // A missing part gives an empty optional and leaves the decision to the caller: the strings
    // and styles may be absent, a sheet may not. An entry that exists but cannot be opened counts
    // as damage.
    if (index < 0) return std::nullopt;
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!file) damaged(QStringLiteral("cannot unpack ") + name + QStringLiteral(": ") + archiveError());
    return std::optional<Part>(std::in_place, *this, file, name);
  }

  // A small part whole (the relationships, the workbook's sheet list).
  std::optional<QByteArray> read(const QString& name) {
    std::optional<Part> part = open(name);
    if (!part) return std::nullopt;
    QByteArray out;
    // The loop ends at a read of 0 bytes; a failed read does not come back as a negative count but
    // throws from Part::read().
    char buffer[kChunk];
    while (const qint64 got = part->read(buffer, kChunk)) out.append(buffer, qsizetype(got));
    return out;
  }

 private:
  zip_int64_t locate(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    // The exact spelling wins. Only when it is not found does the second lookup ignore case, for
    // archives whose entry names differ in case from their relationships.
    zip_int64_t index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return index;
  }
  static QString errorText(zip_error_t* error) {
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    // Releases what the error holds, so an error object can be turned into text just once.
    zip_error_fini(error);
    return text;
  }
  QString archiveError() const { return QString::fromUtf8(zip_strerror(archive_)); }

  const XlsxLimits& limits_;
  zip_t* archive_ = nullptr;
  qint64 total_ = 0;
};

// A part fed to QXmlStreamReader as it unpacks. A bound met while reading
// cannot travel as an exception through Qt's reader: the device records it,
// ends its data, and the reader's wrapper throws it.
class PartDevice : public QIODevice {
 public:
  // Unbuffered, so that QIODevice keeps no second copy of the data and what is counted as unpacked
  // goes straight to the reader.
  PartDevice(Archive::Part& part, Budget& budget) : part_(part), budget_(budget) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  const std::optional<ReadError>& failure() const { return failure_; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // Once a limit was met the device stays failed, however often the reader asks again, and the
    // first failure is the one kept.
    if (failure_) return -1;
    try {
      const qint64 got = part_.read(data, std::min(max, kChunk));
      budget_.unpacked(got);
      return got;
    } catch (const ReadError& e) {
      failure_ = e;
      return -1;
    }
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Archive::Part& part_;
  Budget& budget_;
  std::optional<ReadError> failure_;
};

// A reader that refuses document type declarations, so that no entity,
// internal or external, is ever declared or expanded.
class Xml {
 public:
  // A part read whole.
  Xml(const QByteArray& bytes, QString part, qsizetype maxText)
      : reader_(bytes), part_(std::move(part)), maxText_(maxText) {}
  // A part read as it unpacks.
  Xml(PartDevice& device, QString part, qsizetype maxText)
      : reader_(&device), device_(&device), part_(std::move(part)), maxText_(maxText) {}
  QXmlStreamReader& reader() { return reader_; }

  // The next start element (false at the end of the document).
  bool nextStart() {
    while (!reader_.atEnd()) {
      const auto token = reader_.readNext();
      // Refusing the declaration itself is enough to keep custom entities out. Predefined ones
      // such as &amp; and numeric character references arrive as ordinary characters and are not
      // affected.
      if (token == QXmlStreamReader::DTD)
        damaged(part_ + QStringLiteral(": document type declarations are not accepted"));
      if (token == QXmlStreamReader::EntityReference)
        damaged(part_ + QStringLiteral(": entity references are not accepted"));
      if (token == QXmlStreamReader::StartElement) return true;
    }
    check();
    return false;
  }
  // Reads on to the end of the current element; calls `start` for every
  // start element inside it (which may read that element further itself).
  template <typename F>
  void within(F&& start) {
    // Starts at 1 for the element already entered. A start tag the callee did not finish adds one
    // and its end tag takes it off again, so the loop stops just behind the end of the outer
    // element. A callee that returns true without having read its element to the end would upset
    // this count.
    int depth = 1;
    while (depth > 0) {
      if (reader_.atEnd()) break;
      const auto token = reader_.readNext();
      if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        damaged(part_ + QStringLiteral(": entities are not accepted"));
      if (token == QXmlStreamReader::StartElement) {
        // true: the callee read the element to its end.
        if (!start()) ++depth;
      } else if (token == QXmlStreamReader::EndElement) {
        --depth;
      }
    }
    // The loop also leaves when the input breaks off or is malformed, so the reader's error has to
    // be looked at before the caller uses what it gathered.
    check();
  }
  // The text of the current element, children included (its end read).
  QString text() {
    QString out;
    int depth = 1;
    while (depth > 0 && !reader_.atEnd()) {
      const auto token = reader_.readNext();
      if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        damaged(part_ + QStringLiteral(": entities are not accepted"));
      if (token == QXmlStreamReader::Characters) {
        // One text may arrive in several pieces. Checking the length after each piece stops an
        // oversized text while it grows, not after it was collected whole.
        out += reader_.text();
        checkLength(out.size());
      }
      if (token == QXmlStreamReader::StartElement) ++depth;
      if (token == QXmlStreamReader::EndElement) --depth;
    }
    check();
    return out;
  }
  void checkLength(qsizetype length) const {
    if (length > maxText_)
      tooLarge(part_ + QStringLiteral(": a text of more than %1 characters").arg(maxText_));
  }
  void skip() {
    reader_.skipCurrentElement();
    check();
  }
  void check() {
    // A bound the device met ended its data: that, not the end it caused.
    if (device_ && device_->failure()) throw *device_->failure();
    if (reader_.hasError())
      damaged(part_ + QStringLiteral(": ") + reader_.errorString() +
              QStringLiteral(" (line %1)").arg(reader_.lineNumber()));
  }
  // Valid only while the reader stands on the start element, so callers fetch attributes before
  // they read on. The result is a copy and outlives the next token.
  QString attribute(QLatin1StringView name) const { return reader_.attributes().value(name).toString(); }

 private:
  QXmlStreamReader reader_;
  PartDevice* device_ = nullptr;
  QString part_;
  qsizetype maxText_;
};

// Excel writes characters XML cannot hold as "_xHHHH_".
QString decodeEscapes(QString text) {
  if (!text.contains(QStringLiteral("_x"))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The pattern is seven characters long: in "_x000D_" the hex digits sit at i + 2 to i + 5 and
    // the closing underscore at i + 6. Adding 6 here and 1 in the loop header steps behind it.
    // Anything that does not parse as hex is copied unchanged.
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
      // Xml::text() limits a single run; this limits the joined text, which many short runs could
      // otherwise push past the maximum.
      xml.checkLength(out.size());
      return true;
    }
    if (name == u"rPh" || name == u"phoneticPr" || name == u"rPr") {
      xml.skip();
      return true;
    }
    return false;
  });
  // Decoded after joining, and once, so that characters produced by decoding are not taken for the
  // start of another escape.
  return decodeEscapes(out);
}

// The shared strings, each counted against the memory budget as it is kept
// (every cell that names one shares its text).
QStringList sharedStrings(Archive::Part& part, Budget& budget) {
  QStringList out;
  PartDevice device(part, budget);
  Xml xml(device, QStringLiteral("sharedStrings"), budget.limits().maxTextLength);
  while (xml.nextStart()) {
    // Other start elements, such as the enclosing sst, are passed over and their children still
    // visited. An item with no text is kept as an empty string, since cells refer to these strings
    // by position.
    if (xml.reader().name() != u"si") continue;
    out.append(stringItem(xml));
    budget.hold(qint64(sizeof(QString)) + Budget::textBytes(out.constLast()));
  }
  return out;
}

// The date flag of every cell style (cellXfs, by index).
QList<bool> styleDates(Archive::Part& part, Budget& budget) {
  QHash<int, QString> formats;
  QList<bool> dates;
  PartDevice device(part, budget);
  Xml xml(device, QStringLiteral("styles"), budget.limits().maxTextLength);
  while (xml.nextStart()) {
    const auto name = xml.reader().name();
    if (name == u"numFmt") {
      const QString code = xml.attribute(QLatin1StringView("formatCode"));
      budget.hold(Budget::textBytes(code));
      // Custom codes must be known before the cellXfs that name them, because the flag is worked
      // out as each xf is read. An id that was not listed gives an empty code, and isDateFormat()
      // then judges by the number alone.
      formats.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(), code);
    } else if (name == u"cellStyleXfs" || name == u"dxfs") {
      // Skipped whole: a dxf can carry its own numFmt, which would overwrite an entry in formats,
      // and a cell's style index counts the xf elements of cellXfs, not those of cellStyleXfs.
      xml.skip();
    } else if (name == u"cellXfs") {
      xml.within([&] {
        if (xml.reader().name() != u"xf") return false;
        const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
        dates.append(isDateFormat(id, formats.value(id)));
        budget.hold(1);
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

// Gives an archive entry name without a leading slash. With base "xl/", the target
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/styles.xml" becomes
// "xl/styles.xml"; cleanPath also folds "../" steps.
QString resolveTarget(const QString& base, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  return QDir::cleanPath(base + target);
}

QHash<QString, QString> relationships(const QByteArray& bytes, const QString& base,
                                      const XlsxLimits& limits) {
  QHash<QString, QString> out;
  Xml xml(bytes, QStringLiteral("relationships"), limits.maxTextLength);
  while (xml.nextStart()) {
    if (xml.reader().name() == u"Relationship")
      out.insert(xml.attribute(QLatin1StringView("Id")),
                 resolveTarget(base, xml.attribute(QLatin1StringView("Target"))));
  }
  return out;
}

// The package relationships name the main part, which need not have the usual path. That path is
// used when the relationships are absent or list no office document.
QString officeDocumentPath(Archive& archive, const XlsxLimits& limits) {
  const QString fallback = QStringLiteral("xl/workbook.xml");
  std::optional<QByteArray> rels = archive.read(QStringLiteral("_rels/.rels"));
  if (!rels) return fallback;
  Xml xml(*rels, QStringLiteral("_rels/.rels"), limits.maxTextLength);
  while (xml.nextStart()) {
    if (xml.reader().name() == u"Relationship" &&
        xml.attribute(QLatin1StringView("Type")).endsWith(u"/officeDocument"))
      return resolveTarget(QString(), xml.attribute(QLatin1StringView("Target")));
  }
  return fallback;
}

QString numberText(double value) {
  // Whole numbers below 1e15 print as integers, so 42.0 becomes "42"; in that range a double holds
  // integers exactly and the cast cannot overflow. Other values use the shortest digits that read
  // back as the same double, plain for 0.25 and with an exponent for 1e20.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(qint64(value));
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15)
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The value of one <c> element (its end read); empty when it holds none.
// `shared`: its text is a shared string's (held once for every cell).
XlsxCell cellOf(Xml& xml, const QString& sheetName, const QStringList& strings, const QList<bool>& dates,
                bool& shared) {
  shared = false;
  // Both attributes are fetched before within() moves the reader off the start tag of the cell.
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
      // Other children, a formula for example, are skipped. What is kept is the value stored
      // beside it.
      xml.skip();
    }
    return true;
  });
  XlsxCell cell;
  if (type == u"s") {
    if (hasValue) {
      bool ok = false;
      const int at = value.trimmed().toInt(&ok);
      // The index comes from the file, so it is checked before use. With three strings, 0 to 2 are
      // accepted and "3" fails the whole read.
      if (!ok || at < 0 || at >= strings.size())
        damaged(sheetName + QStringLiteral(": shared string %1 does not exist").arg(value));
      cell.kind = XlsxCell::Kind::text;
      cell.text = strings.at(at);
      shared = true;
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
      // A cell without a style attribute uses style 0. An index past the list leaves the date flag
      // off and does not fail the read.
      const int styleIndex = style.isEmpty() ? 0 : style.toInt();
      cell.kind = XlsxCell::Kind::number;
      cell.number = number;
      cell.text = numberText(number);
      cell.dateFormatted = styleIndex >= 0 && styleIndex < dates.size() && dates.at(styleIndex);
    } else {
      cell.kind = XlsxCell::Kind::text;
      cell.text = value;
    }
  }
  return cell;
}

XlsxSheet readSheet(Archive::Part& part, const QString& name, const QStringList& strings,
                    const QList<bool>& dates, Budget& budget) {
  const XlsxLimits& limits = budget.limits();
  XlsxSheet sheet;
  sheet.name = name;
  PartDevice device(part, budget);
  Xml xml(device, name, limits.maxTextLength);
  int rowIndex = -1;
  while (xml.nextStart()) {
    if (xml.reader().name() != u"row") continue;
    const QString r = xml.attribute(QLatin1StringView("r"));
    // File rows count from 1, these indexes from 0: r="3" gives 2. A row without a number follows
    // the previous one. Text that is not a number converts to 0, becomes -1 and is refused below.
    const int listed = r.isEmpty() ? rowIndex + 1 : r.toInt() - 1;
    // Gaps between rows are fine and the same row may come again, but an earlier one is refused,
    // since rows are appended and must stay sorted.
    if (listed < 0 || listed >= limits.maxRows || listed < rowIndex)
      damaged(name + QStringLiteral(": row %1 out of order").arg(r));
    rowIndex = listed;
    // Counted before the cells are seen, so a listed row without values still adds to the sheet's
    // height.
    sheet.rowCount = std::max(sheet.rowCount, rowIndex + 1);
    // The row's last column so far (a row may be listed twice in a row).
    int column = -1;
    // Taking the last cell is valid because a row is stored together with its first cell, so no
    // stored row is empty.
    if (!sheet.rows.isEmpty() && sheet.rows.constLast().index == rowIndex)
      column = sheet.rows.constLast().cells.constLast().column;
    xml.within([&] {
      if (xml.reader().name() != u"c") return false;
      const QString ref = xml.attribute(QLatin1StringView("r"));
      int refRow = rowIndex;
      // The default for a cell without a reference: the column right after the previous cell, or 0
      // at the start of a row. A reference that is present replaces it and must name the current
      // row.
      int at = column + 1;
      if (!ref.isEmpty() && (!parseCellReference(ref, refRow, at) || refRow != rowIndex))
        damaged(name + QStringLiteral(": cell reference ") + ref + QStringLiteral(" does not read"));
      if (at >= limits.maxColumns) damaged(name + QStringLiteral(": too many columns"));
      // A spreadsheet program writes each row's cells left to right; a cell
      // to the left of one already read would have to be put before it.
      if (at <= column) damaged(name + QStringLiteral(": cell %1 out of order").arg(ref));
      column = at;
      sheet.columnCount = std::max(sheet.columnCount, column + 1);
      bool shared = false;
      XlsxCell cell = cellOf(xml, name, strings, dates, shared);
      // A cell that carries just a style is not stored and costs no budget, but it has already
      // moved the column on and may have widened the sheet.
      if (cell.kind == XlsxCell::Kind::empty) return true;
      const bool newRow = sheet.rows.isEmpty() || sheet.rows.constLast().index != rowIndex;
      // The text of a shared string was charged when sharedStrings() kept it, and QString copies
      // share their data. An inline text is charged to its own cell.
      const qint64 own = shared ? 0 : Budget::textBytes(cell.text);
      // Charged before the row or the cell is appended, so the sheet does not grow past the
      // budget. The first cell of a row also pays for the row.
      budget.holdCell(qint64(sizeof(XlsxRow::Entry)) + own + (newRow ? qint64(sizeof(XlsxRow)) : 0));
      if (newRow) sheet.rows.append(XlsxRow{rowIndex, {}});
      sheet.rows.last().cells.append(XlsxRow::Entry{column, std::move(cell)});
      return true;
    });
  }
  return sheet;
}

XlsxWorkbook readWorkbook(const QByteArray& bytes, Budget& budget, tixo::WorkProgress* progress) {
  const XlsxLimits& limits = budget.limits();
  Archive archive(bytes, limits);
  const QString workbookPath = officeDocumentPath(archive, limits);
  std::optional<QByteArray> workbook = archive.read(workbookPath);
  if (!workbook) damaged(QStringLiteral("the workbook part is missing (") + workbookPath + u')');
  // For "xl/workbook.xml" the base is "xl/" and the relationships are looked for at
  // "xl/_rels/workbook.xml.rels". A workbook at the top level has an empty base.
  const qsizetype slash = workbookPath.lastIndexOf(u'/');
  const QString base = slash < 0 ? QString() : workbookPath.left(slash + 1);
  const QString relsPath =
      base + QStringLiteral("_rels/") + workbookPath.mid(slash + 1) + QStringLiteral(".rels");
  std::optional<QByteArray> rels = archive.read(relsPath);
  if (!rels) damaged(QStringLiteral("the workbook's relationships are missing"));
  const QHash<QString, QString> targets = relationships(*rels, base, limits);

  QList<SheetEntry> entries;
  {
    Xml xml(*workbook, QStringLiteral("workbook"), limits.maxTextLength);
    while (xml.nextStart()) {
      if (xml.reader().name() != u"sheet") continue;
      SheetEntry entry;
      entry.name = xml.attribute(QLatin1StringView("name"));
      for (const QXmlStreamAttribute& a : xml.reader().attributes()) {
        // The attribute is matched by namespace, or by the prefix r when the namespace is a
        // different one. An id without either is passed over.
        if (a.name() == u"id" && (a.namespaceUri() == QLatin1String(kRelationships) || a.prefix() == u"r"))
          entry.relation = a.value().toString();
      }
      entries.append(entry);
      if (entries.size() > limits.maxSheets) tooLarge(QStringLiteral("too many sheets"));
    }
  }

  QString stringsPath;
  QString stylesPath;
  for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
    // These two parts are recognised by the end of their path, in any letter case. Both may be
    // missing.
    if (it.value().endsWith(QStringLiteral("sharedStrings.xml"), Qt::CaseInsensitive))
      stringsPath = it.value();
    else if (it.value().endsWith(QStringLiteral("styles.xml"), Qt::CaseInsensitive))
      stylesPath = it.value();
  }
  QStringList sheetPaths;
  for (const SheetEntry& entry : entries) {
    const QString target = targets.value(entry.relation);
    // All sheets are resolved before the first one is read, so a broken link fails early. The
    // paths stay in step with entries, index by index.
    if (target.isEmpty()) damaged(QStringLiteral("sheet ") + entry.name + QStringLiteral(" has no part"));
    sheetPaths << target;
  }
  if (progress) {
    // By the unpacked bytes of the parts the cells come from and read through.
    qint64 total = 0;
    // Adds up the parts that go through PartDevice, as those are the ones that advance the
    // progress. The workbook and relationship parts are read whole without advancing it and are
    // left out.
    for (const QString& path : sheetPaths) total += archive.declaredSize(path);
    if (!stringsPath.isEmpty()) total += archive.declaredSize(stringsPath);
    if (!stylesPath.isEmpty()) total += archive.declaredSize(stylesPath);
    progress->beginStage(progress->stage(), total);
  }

  QStringList strings;
  QList<bool> dates;
  // Strings and styles have to be complete before the first sheet, because cellOf() looks both up
  // by index. Without a strings part the list is empty, and a cell that names a shared string
  // fails the read.
  if (!stringsPath.isEmpty()) {
    if (std::optional<Archive::Part> part = archive.open(stringsPath)) strings = sharedStrings(*part, budget);
  }
  if (!stylesPath.isEmpty()) {
    if (std::optional<Archive::Part> part = archive.open(stylesPath)) dates = styleDates(*part, budget);
  }

  XlsxWorkbook out;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const SheetEntry& entry = entries.at(i);
    std::optional<Archive::Part> part = archive.open(sheetPaths.at(i));
    if (!part)
      damaged(QStringLiteral("sheet ") + entry.name + QStringLiteral(" is missing (") + sheetPaths.at(i) +
              u')');
    out.sheets.append(readSheet(*part, entry.name, strings, dates, budget));
  }
  return out;
}

}  // namespace

bool XlsxCell::isWholeNumber() const {
  // The same bound as in numberText(), so a cell for which this holds has plain integer text when
  // it was read from a file.
  return kind == Kind::number && std::isfinite(number) && number == std::floor(number) &&
         std::fabs(number) < 1e15;
}

const XlsxCell* XlsxRow::cell(int column) const {
  // Binary search, which relies on the ascending columns kept by readSheet() and append(). A gap
  // gives null. The pointer leads into the row's own list and may not be used once that list has
  // changed.
  const auto it = std::lower_bound(cells.cbegin(), cells.cend(), column,
                                   [](const Entry& e, int c) { return e.column < c; });
  return it != cells.cend() && it->column == column ? &it->cell : nullptr;
}

const XlsxRow* XlsxSheet::row(int index) const {
  // Rows are stored by index, not by position: if just rows 0 and 5 hold cells, row(5) finds the
  // second entry and row(1) gives null.
  const auto it = std::lower_bound(rows.cbegin(), rows.cend(), index,
                                   [](const XlsxRow& r, int i) { return r.index < i; });
  return it != rows.cend() && it->index == index ? &*it : nullptr;
}

const XlsxCell* XlsxSheet::cell(int row, int column) const {
  const XlsxRow* held = this->row(row);
  return held ? held->cell(column) : nullptr;
}

void XlsxSheet::append(int row, int column, XlsxCell cell) {
  // Cells must come row by row and left to right, without repeats. The check is gone in builds
  // without assertions, so the caller has to keep the order that the lookups need.
  Q_ASSERT(rows.isEmpty() || rows.constLast().index < row ||
           (rows.constLast().index == row && rows.constLast().cells.constLast().column < column));
  rowCount = std::max(rowCount, row + 1);
  columnCount = std::max(columnCount, column + 1);
  if (rows.isEmpty() || rows.constLast().index != row) rows.append(XlsxRow{row, {}});
  rows.last().cells.append(XlsxRow::Entry{column, std::move(cell)});
}

XlsxResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits, tixo::WorkProgress* progress) {
  XlsxResult result;
  Budget budget(limits, progress);
  try {
    // The workbook is assigned when the whole read has succeeded. After a failure it stays as
    // constructed, with no half-read sheets in it.
    result.workbook = readWorkbook(bytes, budget, progress);
    result.cellsHeld = budget.cells();
    result.bytesHeld = budget.held();
  } catch (const ReadError& e) {
    result.failure = e.failure;
    result.error = e.text;
  } catch (const std::bad_alloc&) {
    // Within the budgets this should not happen; if it does, the read fails
    // as one past them does.
    result.failure = ReadFailure::tooLarge;
    result.error = QStringLiteral("not enough memory to read the workbook");
  }
  return result;
}

XlsxResult readXlsxFile(const QString& path, const XlsxLimits& limits, tixo::WorkProgress* progress) {
  const BoundedFile file = readBoundedFile(path, limits.maxFileSize);
  // A file that could not be read, or was refused by the size limit, passes its failure on before
  // any archive code runs.
  if (!file.bytes) {
    XlsxResult result;
    result.failure = file.failure;
    result.error = file.error;
    return result;
  }
  return readXlsx(*file.bytes, limits, progress);
}

bool isDateFormat(int numFmtId, const QString& formatCode) {
  // These number ranges are taken as dates or times whatever the format code says. Other ids are
  // judged by their code, and an empty code means no date.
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
      // An unclosed quote or bracket swallows the rest of the code; the loop then ends normally.
      i = end < 0 ? code.size() : end;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // Skips the character that follows as well: a backslash makes it literal, an underscore
      // leaves a gap of its width and an asterisk repeats it as filling.
      ++i;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i + 1);
      const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
      // Accepts brackets that hold one repeated letter out of h, m and s. "[hh]" adds an h and
      // marks a time, while "[red]" mixes letters and adds nothing, although it contains a d.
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
  // One date or time letter is enough: "yyyy-mm-dd" gives true, "#,##0.00" gives false.
  for (QChar c : letters)
    if (QStringLiteral("ymdhs").contains(c)) return true;
  return false;
}

bool parseCellReference(QStringView reference, int& row, int& column) {
  qsizetype i = 0;
  qint64 col = 0;
  while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
    // Reads the letters as base 26 with digits 1 to 26. "AB12" gives 1 and then 1 * 26 + 2 = 28,
    // so column 27, and its row becomes 11.
    col = col * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
    // Stops a long run of letters well before the number could overflow. The caller still applies
    // its own column limit.
    if (col > 1 << 20) return false;
    ++i;
  }
  // Both halves are required: "12" has no letters and "AB" has no number. On failure row and
  // column keep the values they came with.
  if (i == 0 || i == reference.size()) return false;
  bool ok = false;
  const int r = reference.mid(i).toInt(&ok);
  if (!ok || r < 1) return false;
  row = r - 1;
  column = int(col - 1);
  return true;
}

}  // namespace tixo::platform
