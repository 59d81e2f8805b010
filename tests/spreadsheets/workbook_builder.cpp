/*
 * Turns fragments of sheet XML into the bytes of an .xlsx file. The cell helpers write cell XML,
 * workbookParts wraps it into the named parts of a package, and zipParts packs those with libzip
 * in memory. Because the part list is an ordinary value between the last two steps, a test can
 * drop, replace or add parts before packing. Cell text and sheet names are escaped, while sheet
 * data, shared strings, styles, references and number values go in as given, so malformed markup
 * can be passed through.
 */
#include "workbook_builder.h"

#include <zip.h>

#include <stdexcept>

namespace spreadsheet_test {

QByteArray zipParts(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) throw std::runtime_error("zip source");
  // zip_close gives up the archive's reference to the target. This extra one keeps the buffer
  // alive so that the finished bytes can be read back below.
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip open");
  for (const auto& [name, bytes] : parts) {
    // The archive reads the data when it is closed; `parts` outlives that.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    // On success the archive owns the source, so it isn't freed here. The flag marks the entry
    // name as UTF-8.
    zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  }
  // The entries are compressed and written only now, so errors in doing that surface here and not
  // while adding.
  if (zip_close(archive) != 0) throw std::runtime_error("zip close");
  // Reopened for reading: seeking to the end gives the archive's length, and seeking back lets the
  // read start at its first byte.
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  zip_source_read(target, out.data(), zip_uint64_t(size));
  zip_source_close(target);
  // Drops the reference taken by zip_source_keep, which releases the buffer; `out` has its own
  // copy by then.
  zip_source_free(target);
  return out;
}

// An apostrophe is left as it is, so attribute values built from this text must stand in double
// quotes, as the sheet names do.
QByteArray xmlText(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

Parts workbookParts(const QList<QPair<QString, QByteArray>>& sheets, const QByteArray& sharedStrings,
                    const QByteArray& styles) {
  Parts parts;
  parts.append({QStringLiteral("[Content_Types].xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
  parts.append(
      {QStringLiteral("_rels/.rels"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"});
  QByteArray book =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
  QByteArray rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 0; i < sheets.size(); ++i) {
    // One number ties three places together: the first sheet gets sheetId 1, relationship rId1 and
    // the part sheet1.xml. If they drift apart, the sheet can't be found from the workbook.
    const QByteArray n = QByteArray::number(i + 1);
    book +=
        "<sheet name=\"" + xmlText(sheets.at(i).first) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    // Two parts are already in the list, so the first sheet is always at index 2. A test that
    // edits the sheet in place relies on this position.
    parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                      sheets.at(i).second + "</sheetData></worksheet>"});
  }
  book += "</sheets></workbook>";
  // The same emptiness test decides on the relationship here and on the part below, so either both
  // exist or neither does. The ids rIdS and rIdT can't clash with the numbered ones of the sheets.
  if (!sharedStrings.isEmpty())
    rels +=
        "<Relationship Id=\"rIdS\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>";
  if (!styles.isEmpty())
    rels +=
        "<Relationship Id=\"rIdT\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
  rels += "</Relationships>";
  parts.append({QStringLiteral("xl/workbook.xml"), book});
  parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
  if (!sharedStrings.isEmpty())
    parts.append({QStringLiteral("xl/sharedStrings.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                      sharedStrings + "</sst>"});
  if (!styles.isEmpty())
    parts.append({QStringLiteral("xl/styles.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                      styles + "</styleSheet>"});
  return parts;
}

QByteArray inlineCell(const QString& ref, const QString& text) {
  // xml:space="preserve" marks blanks at the ends as content, so a text such as " 3-2 " can be
  // expected back whole.
  return "<c r=\"" + ref.toUtf8() + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xmlText(text) +
         "</t></is></c>";
}

QByteArray numberCell(const QString& ref, const QString& value, int style) {
  QByteArray out = "<c r=\"" + ref.toUtf8() + "\"";
  // Style 0 is written out as s="0"; only a negative index leaves the attribute off. The value is
  // passed on as spelled, so "2.50" reaches the reader with its trailing zero.
  if (style >= 0) out += " s=\"" + QByteArray::number(style) + "\"";
  return out + "><v>" + value.toUtf8() + "</v></c>";
}

}  // namespace spreadsheet_test
