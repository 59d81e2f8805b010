#include "admin/admin_bulk_dialog.h"

#include "admin/admin_bulk_rules.h"
#include "admin/admin_glyphs.h"
#include "api/http_helper_accounts.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "platform/file_picker.h"
#include "state/model_user_pool.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"

#include <QClipboard>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace tixo::admin {

namespace {

using platform::CsvResult;
using platform::XlsxResult;

constexpr int kDialogWidth = 560;

QPushButton* bigButton(const QString& caption, const QString& small, const QString& icon, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoDefault(false);
  b->setMinimumSize(120, 150);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setAccessibleName(caption);
  b->setStyleSheet(
      QStringLiteral("QPushButton { background: #F3F5FA; border: 1px solid #DDE1EA; border-radius: 12px; }"
                     "QPushButton:hover { background: #E8ECF6; }"));
  auto* column = new QVBoxLayout(b);
  column->setContentsMargins(12, 14, 12, 12);
  column->setSpacing(6);
  auto* glyph = new QLabel(b);
  glyph->setPixmap(adminGlyph(icon, QColor(0x3D, 0x5A, 0xFE), 36));
  glyph->setAlignment(Qt::AlignCenter);
  column->addWidget(glyph);
  auto* text = new QLabel(caption, b);
  text->setAlignment(Qt::AlignCenter);
  text->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  column->addWidget(text);
  auto* line = new QLabel(small, b);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  line->setFont(widgets::lib_veko_ui::vekoFont(12));
  line->setStyleSheet(QStringLiteral("color: #666;"));
  column->addWidget(line);
  for (QLabel* l : {glyph, text, line}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

// The warning sign before the upload notices' titles.
QPixmap warningIcon() { return adminGlyph(QStringLiteral("warning"), QColor(0xF5, 0x9E, 0x0B), 24); }

QPointer<QWidget> widgetOf(const QPointer<BulkUploadDialog>& dialog) {
  return QPointer<QWidget>(dialog.data());
}

bulk::UploadContext uploadContext(const _LayoutAdminManagerViewState& state) {
  return bulk::withPictures({state.adminGroupCode(), bulk::uploadTimestamp(), state.typeLabels, {}, {}});
}

struct FileBytes {
  std::optional<QByteArray> bytes;
  QString error;
};

FileBytes readWhole(const QString& path) {
  FileBytes out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    out.error = file.errorString();
    return out;
  }
  out.bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    out.bytes.reset();
    out.error = file.errorString();
  }
  return out;
}

struct WorkbookFile {
  FileBytes file;
  XlsxResult book;
};

struct CsvFile {
  FileBytes file;
  CsvResult csv;
};

// Busy while a file is read or a notice is open over the dialog.
struct BusyScope {
  QPointer<BulkUploadDialog> dialog;
  explicit BusyScope(QPointer<BulkUploadDialog> d) : dialog(std::move(d)) {
    if (dialog) dialog->setBusy(true);
  }
  ~BusyScope() {
    if (dialog) dialog->setBusy(false);
  }
};

QCoro::Task<QString> pickOne(QPointer<BulkUploadDialog> dialog, QString filter) {
  auto picking = platform::filePicker().pickFiles(dialog, false, QString(), filter);
  const QList<platform::PickedFile> picked = co_await picking;
  co_return picked.isEmpty() ? QString() : picked.first().path;
}

QCoro::Task<> showResult(QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog,
                         int staff, int students) {
  if (!state) co_return;
  const bulk::ResultNotice notice =
      bulk::uploadResult(staff, students, state->typeLabels, models::model_user::userListWarning());
  if (!notice.confirm) {
    auto failing = showMessageDialogFail(widgetOf(dialog), notice.text);
    co_await failing;
    co_return;
  }
  auto confirming = showMessageDialogSuccess_for_upload_wholeInformations(state, dialog, notice.text);
  co_await confirming;
}

}  // namespace

BulkUploadDialog::BulkUploadDialog(_LayoutAdminManagerViewState& state, QWidget* context)
    : DialogLayer(context), state_(&state) {
  setObjectName(QStringLiteral("admin_bulk_upload"));
  setCardWidth(kDialogWidth);
  auto* column = new QVBoxLayout(card());
  column->setContentsMargins(22, 16, 22, 18);
  column->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("일괄 등록/변경")), card());
  title->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  titleRow->addWidget(title, 1);
  auto* close = new QPushButton(card());
  close->setObjectName(QStringLiteral("admin_bulk_upload_close"));
  close->setIcon(adminMenuIcon(QStringLiteral("icon_pop"), 0xFF666666u));
  close->setIconSize(QSize(22, 22));
  close->setFixedSize(30, 30);
  close->setFlat(true);
  close->setAccessibleName(QStringLiteral("닫기"));
  connect(close, &QPushButton::clicked, this, [this] { done(0); });
  titleRow->addWidget(close);
  column->addLayout(titleRow);

  const QString ours = getLocalizedLabel(QStringLiteral("public_chatlist"));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  reset_ = bigButton(ours + QLatin1Char('\n') + getLocalizedLabel(QStringLiteral("처음으로 만들기")),
                     getLocalizedLabel(QStringLiteral("(새 학년 또는 전체 리셋)")),
                     QStringLiteral("restart_alt"), card());
  reset_->setObjectName(QStringLiteral("admin_bulk_reset"));
  partial_ =
      bigButton(ours + QLatin1Char('\n') + getLocalizedLabel(QStringLiteral("추가 및 변경하기")),
                getLocalizedLabel(QStringLiteral("(사용자 일부 수정/추가)")), QStringLiteral("edit"), card());
  partial_->setObjectName(QStringLiteral("admin_bulk_partial"));
  // Not offered yet: drawn at half opacity, a tap does nothing.
  auto* dim = new QGraphicsOpacityEffect(partial_);
  dim->setOpacity(0.5);
  partial_->setGraphicsEffect(dim);
  partial_->setCursor(Qt::ArrowCursor);
  row->addWidget(reset_);
  row->addWidget(partial_);
  column->addLayout(row);
  connect(reset_, &QPushButton::clicked, this, [this] {
    if (busy_ || !state_) return;
    tixo::detach(
        bulk_upload_wholeUserInformations_And_PublicRoomSetup(state_, QPointer<BulkUploadDialog>(this)),
        QStringLiteral("bulk registration"));
  });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  cancel_ = new QPushButton(getLocalizedLabel(QStringLiteral("cancel")), card());
  cancel_->setObjectName(QStringLiteral("admin_bulk_cancel"));
  cancel_->setAutoDefault(false);
  cancel_->setMinimumSize(90, 38);
  cancel_->setFont(widgets::lib_veko_ui::vekoFont(14));
  connect(cancel_, &QPushButton::clicked, this, [this] { done(0); });
  bottom->addWidget(cancel_);
  column->addLayout(bottom);
}

namespace {

QCoro::Task<> runUploadDialog(QPointer<_LayoutAdminManagerViewState> state, QPointer<QWidget> context) {
  if (!state) co_return;
  auto* dialog = new BulkUploadDialog(*state, context);
  auto asking = tixo::widgets::askDialog(dialog, context);
  co_await asking;
}

}  // namespace

void showUploadFileDialog(_LayoutAdminManagerViewState& state, QWidget* context) {
  tixo::detach(runUploadDialog(QPointer<_LayoutAdminManagerViewState>(&state), QPointer<QWidget>(context)),
               QStringLiteral("showUploadFileDialog"));
}

QCoro::Task<> bulk_upload_wholeUserInformations_And_PublicRoomSetup(
    QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog) {
  if (!state || !dialog) co_return;
  BusyScope busy(dialog);
  auto picking = pickOne(dialog, QStringLiteral("xlsx, csv (*.xlsx *.csv)"));
  const QString path = co_await picking;
  if (path.isEmpty() || !state || !dialog) co_return;
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
  if (extension == u"csv") {
    auto reading = _csv_uploasd_process(state, dialog, path);
    co_await reading;
    co_return;
  }
  QFuture<WorkbookFile> work = QtConcurrent::run([path] {
    WorkbookFile out;
    out.file = readWhole(path);
    if (out.file.bytes) out.book = platform::readXlsx(*out.file.bytes);
    return out;
  });
  const WorkbookFile read = co_await work;
  if (!state || !dialog) co_return;
  if (!read.file.bytes) {
    const QString text = getLocalizedLabel(QString::fromUtf8(bulk::kFileUnreadable)) + read.file.error;
    tixoDebugPrint(text);
    auto showing = showReadErrorNotice(widgetOf(dialog), text);
    co_await showing;
    co_return;
  }
  if (!read.book.workbook) {
    const QString text = getLocalizedLabel(QString::fromUtf8(bulk::kFileUnreadable)) + read.book.error;
    tixoDebugPrint(QStringLiteral("excel.tables: error ") + read.book.error);
    auto showing = showReadErrorNotice(widgetOf(dialog), text);
    co_await showing;
    co_return;
  }
  const platform::XlsxWorkbook& book = *read.book.workbook;
  if (std::optional<QString> problem = bulk::workbookSheetsProblem(book, state->typeLabels)) {
    auto failing = showMessageDialogFail(widgetOf(dialog), *problem);
    co_await failing;
    co_return;
  }
  auto fetching = models::model_user::getGroupUserList(state->adminGroupCode());
  co_await fetching;
  if (!state || !dialog) co_return;
  // The rows are read on a worker into lists of its own, which then become
  // the upload lists (the first known sheet empties them in any case).
  struct Rows {
    QList<UserPtr> upload, warning;
    bulk::SheetsRead sheets;
  };
  const bulk::UploadContext context = uploadContext(*state);
  const platform::XlsxWorkbook workbook = book;
  QFuture<Rows> reading = QtConcurrent::run([workbook, context] {
    Rows rows;
    rows.sheets = bulk::readWorkbookSheets(workbook, context, rows.upload, rows.warning);
    return rows;
  });
  const Rows rows = co_await reading;
  if (!state || !dialog) co_return;
  models::model_user::userListUpload() = rows.upload;
  models::model_user::userListWarning() = rows.warning;
  const bulk::SheetsRead& sheets = rows.sheets;
  if (sheets.failure) {
    auto failing = showMessageDialogFail(widgetOf(dialog), *sheets.failure);
    co_await failing;
    co_return;
  }
  auto showing = showResult(state, dialog, sheets.staff, sheets.students);
  co_await showing;
}

QCoro::Task<> _csv_uploasd_process(QPointer<_LayoutAdminManagerViewState> state,
                                   QPointer<BulkUploadDialog> dialog, QString path, int cntTypeCount,
                                   QString pass) {
  if (!state || !dialog) co_return;
  QFuture<CsvFile> work = QtConcurrent::run([path] {
    CsvFile out;
    out.file = readWhole(path);
    if (out.file.bytes) out.csv = platform::readCsv(*out.file.bytes);
    return out;
  });
  const CsvFile read = co_await work;
  if (!state || !dialog) co_return;
  if (!read.file.bytes) {
    // The file vanished or is locked since it was picked.
    const QString text = getLocalizedLabel(QString::fromUtf8(bulk::kFileUnreadable)) + read.file.error;
    tixoDebugPrint(text);
    auto showing = showReadErrorNotice(widgetOf(dialog), text);
    co_await showing;
    co_return;
  }
  if (!read.csv.rows) {
    auto failing = showMessageDialogFail(widgetOf(dialog), QString::fromUtf8(bulk::kCsvNotUtf8));
    co_await failing;
    co_return;
  }
  const QList<platform::CsvRow>& rows = *read.csv.rows;
  const bulk::CsvTableAt table = bulk::findCsvTable(rows);
  const bulk::UploadContext context = uploadContext(*state);
  QList<UserPtr>& upload = models::model_user::userListUpload();
  QList<UserPtr>& warning = models::model_user::userListWarning();
  const QString csvFilter = QStringLiteral("csv (*.csv)");

  // The rows are read on a worker, over copies of the lists the first file
  // filled; the copies then become the lists.
  struct Read {
    QList<UserPtr> upload, warning;
    int added = 0;
  };
  auto readTable = [&](bool staffTable) {
    const QList<platform::CsvRow> fields = rows;
    const QList<UserPtr> upload0 = upload, warning0 = warning;
    const bulk::CoordPos pos = table.pos;
    const int count = cntTypeCount;
    return QtConcurrent::run([fields, upload0, warning0, pos, count, context, staffTable] {
      Read r{upload0, warning0, 0};
      r.added = staffTable ? bulk::csv_upload_teacherData(pos, count, fields, context, r.upload, r.warning)
                           : bulk::csv_upload_studentData(pos, count, fields, context, r.upload, r.warning);
      return r;
    });
  };
  int staff = pass == u"teacher" ? cntTypeCount : 0;
  if (table.table == bulk::CsvTable::staff && pass != u"teacher") {
    QFuture<Read> reading = readTable(true);
    const Read r = co_await reading;
    if (!state || !dialog) co_return;
    upload = r.upload;
    warning = r.warning;
    staff = r.added;
    if (pass.isEmpty()) {
      auto picking = pickOne(dialog, csvFilter);
      const QString next = co_await picking;
      if (!state || !dialog) co_return;
      if (next.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        auto chaining = _csv_uploasd_process(state, dialog, next, staff, QStringLiteral("teacher"));
        co_await chaining;
        co_return;
      }
    }
  }
  int students = pass == u"student" ? cntTypeCount : 0;
  if (table.table == bulk::CsvTable::students && pass != u"student") {
    QFuture<Read> reading = readTable(false);
    const Read r = co_await reading;
    if (!state || !dialog) co_return;
    upload = r.upload;
    warning = r.warning;
    students = r.added;
    if (pass.isEmpty()) {
      auto picking = pickOne(dialog, csvFilter);
      const QString next = co_await picking;
      if (!state || !dialog) co_return;
      if (next.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        auto chaining = _csv_uploasd_process(state, dialog, next, students, QStringLiteral("student"));
        co_await chaining;
        co_return;
      }
    }
  }
  auto showing = showResult(state, dialog, staff, students);
  co_await showing;
}

QCoro::Task<> showMessageDialogFail(QPointer<QWidget> context, QString message) {
  tixo::widgets::MessageRequest request;
  request.titleIcon = warningIcon();
  request.title = QString::fromUtf8(bulk::kFailTitle);
  request.text = message;
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.cancelAnswer = 0;
  request.name = QStringLiteral("admin_upload_fail");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  co_await asking;
}

QCoro::Task<> showReadErrorNotice(QPointer<QWidget> context, QString message) {
  // The administrator can paste the error where help is asked for.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(message);
  tixo::widgets::MessageRequest request;
  request.text = message;
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.cancelAnswer = 0;
  request.name = QStringLiteral("admin_upload_read_error");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  co_await asking;
}

namespace {

// The new roster loaded, then shown on the all-members sheet (the sheets of
// the old rooms were closed).
QCoro::Task<> reloadRoster(QPointer<_LayoutAdminManagerViewState> state) {
  if (!state) co_return;
  auto loading = state->infomation_update();
  co_await loading;
  if (!state || !state->mounted()) co_return;
  state->openAllContentsSheet();
  state->rebuild();
}

}  // namespace

QCoro::Task<bool> showMessageDialogSuccess_for_upload_wholeInformations(
    QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog, QString message) {
  for (;;) {
    if (!state || !dialog) co_return false;
    tixo::widgets::MessageRequest request;
    request.titleIcon = warningIcon();
    request.title = QString::fromUtf8(bulk::kConfirmTitle);
    request.text = message;
    // The counts and the room notice are read line by line, never broken.
    request.wrapText = false;
    request.buttons = {getLocalizedLabel(QStringLiteral("cancel")), getLocalizedLabel(QStringLiteral("ok"))};
    request.name = QStringLiteral("admin_upload_confirm");
    auto asking = tixo::widgets::askMessage(dialog, std::move(request));
    const int answer = co_await asking;
    if (!state || !dialog) co_return false;
    if (answer != 1) {
      models::model_user::userListUpload().clear();
      models::model_user::userListWarning().clear();
      models::model_user::userListDownload().clear();
      models::model_user::userListUploadDept().clear();
      co_return false;
    }
    const QByteArray json = bulk::uploadJson(models::model_user::userListUpload());
    bool sent = false;
    bool tooLarge = false;
    QString why;
    try {
      auto sending = models::model_user::resetUserList(json);
      co_await sending;
      sent = true;
    } catch (const api::HttpOperationError& e) {
      why = QString::fromUtf8(e.what());
      tooLarge = e.status() == 413;
      tixoDebugPrint(QStringLiteral("resetusers refused (%1, %2 bytes): ").arg(e.status()).arg(json.size()) +
                     why);
    } catch (const std::exception& e) {
      why = QString::fromUtf8(e.what());
      tixoDebugPrint(QStringLiteral("resetusers refused: ") + why);
    }
    if (!state || !dialog) co_return false;
    if (sent) {
      if (state->mounted()) {
        state->resetAllContent();
        state->rebuild();
      }
      tixo::detach(reloadRoster(state), QStringLiteral("bulk registration reload"));
      dialog->done(1);
      co_return true;
    }
    // Nothing changed on the server: the roster stays as it is and the same
    // list may be sent again. A roster larger than the service takes is
    // named as such: waiting would not mend it.
    auto failing = showMessageDialogFail(
        widgetOf(dialog),
        tooLarge ? bulk::rosterTooLargeText(json.size())
                 : QStringLiteral("등록 정보를 보내지 못했습니다. 기존 사용자 목록은 그대로입니다. "
                                  "잠시 후 다시 시도해 주세요."));
    co_await failing;
  }
}

}  // namespace tixo::admin
