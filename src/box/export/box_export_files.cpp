/*
 * Both writers build their output under path + ".part" and give it the real name by a rename, once
 * the library's close call has reported success. That close call does the real writing, to the
 * archive in writeZip() and to the workbook in writeSheet(), so errors can surface as late as
 * there. A library error is turned into the returned text, and an empty text means success.
 */
#include "box/export/box_export_files.h"

#include "foundation/debug_channels.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tixo::box::box_export {

namespace {

// The message belongs to the archive, so it is copied here; callers fetch it before zip_discard()
// frees the archive.
QString zipError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

// The Unix permission bits of a file as QFileInfo reports them.
quint32 modeOf(const QFileInfo& info) {
  // Qt's flags have another bit layout than st_mode, so each bit is carried over by itself: read
  // and write for the owner plus read for group and others gives octal 0644.
  const QFile::Permissions p = info.permissions();
  quint32 mode = 0;
  if (p & QFile::ReadOwner) mode |= S_IRUSR;
  if (p & QFile::WriteOwner) mode |= S_IWUSR;
  if (p & QFile::ExeOwner) mode |= S_IXUSR;
  if (p & QFile::ReadGroup) mode |= S_IRGRP;
  if (p & QFile::WriteGroup) mode |= S_IWGRP;
  if (p & QFile::ExeGroup) mode |= S_IXGRP;
  if (p & QFile::ReadOther) mode |= S_IROTH;
  if (p & QFile::WriteOther) mode |= S_IWOTH;
  if (p & QFile::ExeOther) mode |= S_IXOTH;
  return mode;
}

}  // namespace

QString writeZip(const QString& path, const QList<ZipEntry>& entries) {
  // Written beside the target and moved over it at the end, so a failure
  // leaves the earlier archive (or nothing), never half of one.
  const QString partial = path + QStringLiteral(".part");
  QFile::remove(partial);
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // Without an archive there is nothing to ask for a message, so a temporary zip_error_t turns the
  // bare code into text, copied before zip_error_fini() releases it.
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return QStringLiteral("cannot create the archive: ") + text;
  }
  for (const ZipEntry& entry : entries) {
    const QFileInfo info(entry.path);
    // libzip reads the file's bytes in zip_close(), so the file must stay in place until then.
    // Start 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.path).constData(), 0, -1);
    if (!source) {
      const QString text = zipError(archive);
      zip_discard(archive);
      return QStringLiteral("cannot read ") + entry.path + QStringLiteral(": ") + text;
    }
    const QByteArray name = entry.name.toUtf8();
    // ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry, so the caller must pass
    // unique names to keep every file.
    const zip_int64_t at =
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (at < 0) {
      const QString text = zipError(archive);
      // The archive takes over a source only when the add succeeds; after a failure it is still
      // ours to free.
      zip_source_free(source);
      zip_discard(archive);
      return QStringLiteral("cannot add ") + entry.name + QStringLiteral(": ") + text;
    }
    const zip_uint64_t index = zip_uint64_t(at);
    // The PDFs are compressed already; storing them keeps the export fast.
    zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    zip_file_set_mtime(archive, index, time_t(info.lastModified().toSecsSinceEpoch()), 0);
    // The Unix mode sits in the upper 16 bits: a regular file with 0644 is octal 100644, stored as
    // 0x81A40000.
    zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFREG | modeOf(info)) << 16);
  }
  if (zip_close(archive) != 0) {
    const QString text = zipError(archive);
    // A failed zip_close() leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    QFile::remove(partial);
    return QStringLiteral("cannot write the archive: ") + text;
  }
  // QFile::rename() refuses to overwrite, so an existing file has to go first.
  QFile::remove(path);
  if (!QFile::rename(partial, path)) {
    QFile::remove(partial);
    return QStringLiteral("cannot move the archive to ") + path;
  }
  return {};
}

QString cellText(const QString& text) {
  if (text.size() <= kMaxCellLength) return text;
  qsizetype end = kMaxCellLength;
  // When the last unit kept, at index 32766, is the first half of a surrogate pair, the text ends
  // at 32766 units, since half a pair has no valid UTF-8 form.
  if (text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

QString writeSheet(const QString& path, const SheetTable& table) {
  const QString partial = path + QStringLiteral(".part");
  QFile::remove(partial);
  const QByteArray file = QFile::encodeName(partial);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return QStringLiteral("cannot create the workbook");
  // The new workbook's own empty sheet stays; the answers go to "DATA".
  workbook_add_worksheet(book, nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "DATA");
  constexpr lxw_color_t kBorder = 0xBABABA;

  lxw_format* head = workbook_add_format(book);
  format_set_bold(head);
  format_set_font_color(head, LXW_COLOR_WHITE);
  format_set_bg_color(head, 0x505050);
  format_set_pattern(head, LXW_PATTERN_SOLID);
  format_set_align(head, LXW_ALIGN_CENTER);
  format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
  format_set_border(head, LXW_BORDER_THIN);
  format_set_border_color(head, kBorder);

  lxw_format* cell = workbook_add_format(book);
  format_set_font_color(cell, LXW_COLOR_BLACK);
  format_set_bg_color(cell, 0xF44336);
  format_set_pattern(cell, LXW_PATTERN_SOLID);
  format_set_align(cell, LXW_ALIGN_LEFT);
  format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(cell);
  format_set_border(cell, LXW_BORDER_THIN);
  format_set_border_color(cell, kBorder);

  QString error;
  auto put = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
    const QString held = cellText(text);
    if (held.size() != text.size())
      tixoDebugPrint(QStringLiteral("writeSheet() cell R%1C%2 cut from %3 to %4 characters")
                         .arg(row + 1)
                         .arg(col + 1)
                         .arg(text.size())
                         .arg(held.size()));
    const QByteArray utf8 = held.toUtf8();
    const lxw_error e = worksheet_write_string(sheet, row, col, utf8.constData(), format);
    // The first error is kept, so a later one does not hide the cause.
    if (e != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(e));
  };
  for (qsizetype c = 0; c < table.header.size(); ++c) {
    put(0, lxw_col_t(c), table.header.at(c), head);
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 100, nullptr);
  }
  for (qsizetype r = 0; r < table.rows.size(); ++r) {
    const QStringList& row = table.rows.at(r);
    for (qsizetype c = 0; c < table.header.size(); ++c)
      put(lxw_row_t(r + 1), lxw_col_t(c), row.value(c), cell);
  }
  worksheet_activate(sheet);
  // workbook_close() also frees the workbook with its sheets and formats, so it runs even after a
  // cell error, and none of them may be used below.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(closed));
  if (!error.isEmpty()) {
    QFile::remove(partial);
    return QStringLiteral("cannot write the workbook: ") + error;
  }
  QFile::remove(path);
  if (!QFile::rename(partial, path)) {
    QFile::remove(partial);
    return QStringLiteral("cannot move the workbook to ") + path;
  }
  return {};
}

}  // namespace tixo::box::box_export
