/*
 * Turns the current admin sheet into an .xlsx file at a path the user picks. The menu command
 * starts a detached coroutine that asks for the path, gathers the values into an ExportTable and
 * hands a copy to a worker, which writes the workbook and returns an error text. Gathering reads
 * the screen's state and the models; writing works on plain values. Empty texts take a second
 * pass: they go in as a marker, and once the workbook is closed its string table is reopened as a
 * zip entry and the marker taken out.
 */
#include "admin/admin_export.h"

#include "api/download_names.h"
#include "api/upload_paths.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_invitecode.h"
#include "platform/file_picker.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tixo::admin {

namespace {

constexpr char kInviteSheet[] = "신규 초대코드";
constexpr int kMaxSheetName = 31;

// The spreadsheet library leaves an empty text out (no cell at all), while
// every value of the export is a text cell, the empty ones too. They are
// written as a marker no value of the table equals, and the marker's entry
// of the workbook's string table is then emptied.
QString emptyTextMarker(const ExportTable& table) {
  QSet<QString> values(table.header.cbegin(), table.header.cend());
  for (const QStringList& row : table.rows) values.unite(QSet<QString>(row.cbegin(), row.cend()));
  QString marker = QStringLiteral("tixo-empty-text");
  // A value that reads "tixo-empty-text" moves the marker on to "tixo-empty-text-1", then
  // "tixo-empty-text-2", until one is free; the table is finite, so the loop ends. A marker equal
  // to a real value would empty that value too.
  for (int n = 1; values.contains(marker); ++n) marker = QStringLiteral("tixo-empty-text-%1").arg(n);
  return marker;
}

// Empties the marker's entry of the string table of the workbook at `path`.
QString emptyTheMarker(const QString& path, const QString& marker) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &code);
  if (!archive) return QStringLiteral("cannot open the workbook again (libzip %1)").arg(code);
  const char* part = "xl/sharedStrings.xml";
  zip_stat_t stat;
  zip_stat_init(&stat);
  zip_file_t* file = zip_stat(archive, part, 0, &stat) == 0 ? zip_fopen(archive, part, 0) : nullptr;
  if (!file || !(stat.valid & ZIP_STAT_SIZE)) {
    if (file) zip_fclose(file);
    zip_discard(archive);
    return QStringLiteral("the workbook holds no string table");
  }
  QByteArray xml(qsizetype(stat.size), Qt::Uninitialized);
  const zip_int64_t read = zip_fread(file, xml.data(), stat.size);
  zip_fclose(file);
  if (read != zip_int64_t(stat.size)) {
    zip_discard(archive);
    return QStringLiteral("cannot read the workbook's string table");
  }
  // The string table keeps each distinct text once and the cells refer to it by index, so
  // replacing this entry empties them all. The match relies on the marker needing no XML escaping
  // and having no outer spaces, which would change how its element is written.
  xml.replace("<t>" + marker.toUtf8() + "</t>", "<t></t>");
  // The buffer is read when the archive is written, at zip_close.
  zip_source_t* source = zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
  const zip_int64_t index = zip_name_locate(archive, part, 0);
  if (!source || index < 0 || zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
    // After a successful replace the archive owns the source; until then it must be freed here.
    // zip_discard drops the changes, so the file stays as it was.
    if (source) zip_source_free(source);
    zip_discard(archive);
    return QStringLiteral("cannot replace the workbook's string table");
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open and still holding the message, hence the copy
    // before the discard.
    const QString why = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    return QStringLiteral("cannot write the workbook: ") + why;
  }
  return QString();
}

}  // namespace

// With "Alpha" for A and "Beta" for B, the cell ",A,X,B" loses its empty first part, skips the
// unknown X and gives "Alpha ,Beta ,", which is cut to "Alpha ,Beta". If two rooms share a code,
// the first in the list counts.
QString exportRoomNames(const QString& roomCell, const QList<RoomMainPtr>& rooms) {
  QStringList codes = roomCell.split(u',');
  if (!codes.isEmpty() && codes.first().isEmpty()) codes.removeFirst();
  QString out;
  for (const QString& code : codes) {
    for (const RoomMainPtr& room : rooms) {
      if (room && room->roomCode == code) {
        out += room->roomName + QStringLiteral(" ,");
        break;
      }
    }
  }
  if (!out.isEmpty()) out.chop(2);
  return out;
}

QString exportSheetName(const QString& title) {
  static const QString kInvalid = QStringLiteral("[]:*?/\\");
  bool valid =
      !title.isEmpty() && title.size() <= kMaxSheetName && !title.startsWith(u'\'') && !title.endsWith(u'\'');
  for (QChar c : title)
    if (kInvalid.contains(c) || c.unicode() < 0x20) valid = false;
  if (valid) return title;
  // Leading apostrophes go before the cut and trailing ones after it, since the cut can leave an
  // apostrophe at the end. The title 'a/b' with its apostrophes becomes a_b.
  QString name;
  for (QChar c : title) name += (kInvalid.contains(c) || c.unicode() < 0x20) ? QChar(u'_') : c;
  while (name.startsWith(u'\'')) name.remove(0, 1);
  if (name.size() > kMaxSheetName) {
    name.truncate(kMaxSheetName);
    // The length counts UTF-16 units, so the cut can split a surrogate pair; the lone first half
    // is dropped, leaving 30 units.
    if (name.at(name.size() - 1).isHighSurrogate()) name.chop(1);
  }
  while (name.endsWith(u'\'')) name.chop(1);
  return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// An index outside the tabs gives an empty sheetName, which runExport takes as nothing to write;
// exportSheetName itself never returns an empty name. Header, widths and row values line up by
// position, so a column added to one must be added to the others.
ExportTable exportTable(const _LayoutAdminManagerViewState& state, int sheetIndex) {
  ExportTable table;
  if (sheetIndex < 0 || sheetIndex >= state.sheetTabs.size()) return table;
  const QString title = state.sheetTabs.at(sheetIndex).title;
  table.sheetName = exportSheetName(title);
  if (title == QString::fromUtf8(kInviteSheet)) {
    table.header = {QStringLiteral("이름"),  QStringLiteral("과목"), QStringLiteral("학년"),
                    QStringLiteral("반"),    QStringLiteral("번호"), QStringLiteral("코드"),
                    QStringLiteral("생성일")};
    table.widths = {18, 11, 5, 3, 5, 25, 25};
    for (const InviteCodePtr& code : models::model_invitecode::inviteCodeListResult()) {
      if (!code) continue;
      table.rows.append({code->invitationname, code->subject, code->usergrade, code->userclass,
                         code->usernumber, code->invitationcode, code->insertdate});
    }
    return table;
  }
  table.header = {
      QStringLiteral("이름"),   QStringLiteral("유형"),  QStringLiteral("부서명"),
      QStringLiteral("업무"),   QStringLiteral("과목"),  QStringLiteral("학년"),
      QStringLiteral("반"),     QStringLiteral("번호"),  getLocalizedLabel(QStringLiteral("public_chatlist")),
      QStringLiteral("등록일"), QStringLiteral("수정일")};
  table.widths = {18, 7, 15, 31, 11, 5, 3, 5, 36, 25, 25};
  if (sheetIndex >= state.sheetRows.size()) return table;
  for (const GridRowPtr& row : state.sheetRows.at(sheetIndex)) {
    if (!row || !row->checked) continue;
    table.rows.append({row->text(Field::username), row->text(Field::usertype), row->text(Field::userdept),
                       row->text(Field::userduty), row->text(Field::subject), row->text(Field::usergrade),
                       row->text(Field::userclass), row->text(Field::usernumber),
                       exportRoomNames(row->text(Field::room), state.adminRoomList),
                       row->text(Field::insertdate), row->text(Field::modifydate)});
  }
  return table;
}

// Builds a ".part" file beside the target, so the target is touched only once the workbook is
// complete. Of several errors the first is reported, as later ones may merely follow from it.
QString writeExportWorkbook(const QString& path, const ExportTable& table) {
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath())) return QStringLiteral("cannot make the folder of ") + path;
  const QString partial = path + QStringLiteral(".part");
  QFile::remove(partial);
  const QByteArray file = QFile::encodeName(partial);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return QStringLiteral("cannot create the workbook");
  const QByteArray name = table.sheetName.toUtf8();
  lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
  if (!sheet) {
    workbook_close(book);
    QFile::remove(partial);
    return QStringLiteral("cannot add the sheet ") + table.sheetName;
  }
  QString error;
  const QString marker = emptyTextMarker(table);
  bool emptyWritten = false;
  auto put = [&](int row, int column, const QString& given) {
    const QString& text = given.isEmpty() ? marker : given;
    emptyWritten = emptyWritten || given.isEmpty();
    const QByteArray utf8 = text.left(32767).toUtf8();
    const lxw_error e =
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr);
    if (e != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(e));
  };
  for (int c = 0; c < table.header.size(); ++c) put(0, c, table.header.at(c));
  for (int r = 0; r < table.rows.size(); ++r)
    for (int c = 0; c < table.rows.at(r).size(); ++c) put(r + 1, c, table.rows.at(r).at(c));
  for (int c = 0; c < table.widths.size(); ++c)
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), table.widths.at(c), nullptr);
  worksheet_activate(sheet);
  // workbook_close writes the file and frees the book even when it fails, so book and sheet must
  // not be used after it, and the marker can be emptied only from here on.
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(closed));
  if (error.isEmpty() && emptyWritten) error = emptyTheMarker(partial, marker);
  if (!error.isEmpty()) {
    QFile::remove(partial);
    return QStringLiteral("cannot write the workbook: ") + error;
  }
  // QFile::rename does not overwrite, so a file at the target has to go first.
  QFile::remove(path);
  if (!QFile::rename(partial, path)) {
    QFile::remove(partial);
    return QStringLiteral("cannot move the workbook to ") + path;
  }
  return QString();
}

namespace {

// Both pointers are guarded because the screen may be destroyed while the dialog is open or the
// worker runs. They are taken by value so that they live in the coroutine's frame.
QCoro::Task<> runExport(QPointer<_LayoutAdminManagerViewState> state, QPointer<QWidget> context) {
  if (!state || state->sheetTabs.isEmpty()) co_return;
  const int asked = state->currentSheetIndex;
  if (asked < 0 || asked >= state->sheetTabs.size()) co_return;
  const QString title = state->sheetTabs.at(asked).title;
  auto choosing = platform::chooseSavePath(context, title + QStringLiteral(" 엑셀 파일로 저장하기"),
                                           api::dio_helper::safeBaseName(title + QStringLiteral(".xlsx")));
  const std::optional<QString> path = co_await choosing;
  if (!path || path->isEmpty() || !state) co_return;
  // The current sheet again: another may have been chosen meanwhile.
  const ExportTable table = exportTable(*state, state->currentSheetIndex);
  // Empty only when the current index no longer points at a tab.
  if (table.sheetName.isEmpty()) co_return;
  const QString written = api::dio_helper::normalizeNFD2NFC(*path);
  // The worker gets copies of the path and the table, so it never reads the state, which may
  // change or vanish meanwhile.
  QFuture<QString> writing =
      QtConcurrent::run([written, table] { return writeExportWorkbook(written, table); });
  const QString error = co_await writing;
  if (error.isEmpty()) co_return;
  tixoDebugPrint(QStringLiteral("exportCurrentSheetToExcel: ") + error);
  // The user chose a file and waits for it: say that it was not written.
  if (context) tixo::widgets::showSnackBar(context, getLocalizedLabel(QStringLiteral("sheet_export_failed")));
}

}  // namespace

void exportCurrentSheetToExcel(_LayoutAdminManagerViewState& state, QWidget* context) {
  tixo::detach(runExport(QPointer<_LayoutAdminManagerViewState>(&state), QPointer<QWidget>(context)),
               QStringLiteral("exportCurrentSheetToExcel"));
}

}  // namespace tixo::admin
