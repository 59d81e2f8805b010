/*
 * Replaces the roster of a group from an xlsx file or up to two csv files. The dialog's reset
 * button starts a detached coroutine that picks a file, has workers read and check it, fills the
 * shared upload and warning lists of model_user, and asks for confirmation before anything is
 * sent. Worker and dialog share one WorkProgress: the worker reports to it, the dialog polls it
 * and asks for a stop through it. The window can go away during any wait, so the coroutines hold
 * guarded pointers and test them again after waiting.
 */
#include "admin/admin_bulk_dialog.h"

#include "admin/admin_bulk_rules.h"
#include "admin/admin_glyphs.h"
#include "api/http_helper_accounts.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/work_progress.h"
#include "platform/file_picker.h"
#include "state/model_user_pool.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <new>

namespace tixo::admin {

namespace {

using platform::CsvResult;
using platform::XlsxResult;

constexpr int kDialogWidth = 560;

// A push button draws just one icon and one text, so the glyph, the caption and the small line are
// labels laid out on top of an empty button.
QPushButton* bigButton(const QString& caption, const QString& small, const QString& icon, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoDefault(false);
  b->setMinimumSize(120, 150);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The button has no text of its own, so without this a screen reader would have no name for it.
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
  // The labels cover most of the button. Made transparent for the mouse, they leave hover, cursor
  // and clicks to the button beneath.
  for (QLabel* l : {glyph, text, line}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

// The warning sign before the upload notices' titles.
QPixmap warningIcon() { return adminGlyph(QStringLiteral("warning"), QColor(0xF5, 0x9E, 0x0B), 24); }

QPointer<QWidget> widgetOf(const QPointer<BulkUploadDialog>& dialog) {
  return QPointer<QWidget>(dialog.data());
}

// Gathers what the rules need from the view state on the window's thread; workers get the finished
// value and never touch the state. It is called once per file, so a second csv file takes its own
// uploadTimestamp().
bulk::UploadContext uploadContext(const _LayoutAdminManagerViewState& state) {
  return bulk::withPictures({state.adminGroupCode(), bulk::uploadTimestamp(), state.typeLabels, {}, {}});
}

constexpr tixo::Millis kProgressTick{100};

// A label of the table with its "{name}" places filled in.
QString filled(const char* key, std::initializer_list<std::pair<const char*, QString>> values) {
  // Places are filled one after the other, so "{size}" with the value "50 MB" becomes "50 MB"
  // wherever it occurs. A place without a value in the list stays visible in the text.
  QString text = getLocalizedLabel(QString::fromLatin1(key));
  for (const auto& [name, value] : values)
    text.replace(QLatin1Char('{') + QString::fromLatin1(name) + QLatin1Char('}'), value);
  return text;
}

// Shifting by 20 divides by 1048576 and rounds down: 52428800 bytes give "50 MB", 1572864 bytes
// give "1 MB".
QString megabytes(qint64 bytes) { return QString::number(bytes >> 20) + QStringLiteral(" MB"); }

// The read-error notice's text for a file that could not be read: the
// notice's first line and why, both in the user's language (what the reader
// said goes to the log).
QString readErrorText(platform::ReadFailure failure, qint64 maxFileSize, qint64 maxCells) {
  QString why;
  switch (failure) {
    case platform::ReadFailure::fileTooLarge:
      why = filled("upload_read_too_large", {{"size", megabytes(maxFileSize)}});
      break;
    case platform::ReadFailure::tooLarge:
      why = filled("upload_read_too_much", {{"cells", QLocale(QLocale::English).toString(maxCells)}});
      break;
    case platform::ReadFailure::damaged:
      why = getLocalizedLabel(QStringLiteral("upload_read_damaged"));
      break;
    case platform::ReadFailure::unreadable:
    case platform::ReadFailure::none:
    case platform::ReadFailure::stopped:
      // What the system said is in its own language (and in the log).
      why = getLocalizedLabel(QStringLiteral("upload_read_failed"));
      break;
  }
  return getLocalizedLabel(QString::fromUtf8(bulk::kFileUnreadable)) + why;
}

// A read on the worker never throws at the one who waits for it: whatever
// goes wrong there is a failed read.
template <typename Result>
Result failedRead(platform::ReadFailure failure, QString error) {
  // The workbook or rows of the result stay unset, and that is what the callers test to recognise
  // a failed read.
  Result result;
  result.failure = failure;
  result.error = std::move(error);
  return result;
}

// Runs the read on a worker. Running out of memory there is a read too
// large; any other throw is the `thrown` failure with what was said.
template <typename Result, typename Read>
QFuture<Result> readOnWorker(Read read, platform::ReadFailure thrown) {
  // The reader is moved into the task, and with it the path, limits and progress it captured by
  // value, so the worker needs nothing from the dialog and can outlive it.
  return QtConcurrent::run([read = std::move(read), thrown]() -> Result {
    try {
      return read();
    } catch (const std::bad_alloc&) {
      // This handler has to stand before the one for std::exception, which is a base of
      // std::bad_alloc and would otherwise catch it and report the wrong failure.
      return failedRead<Result>(platform::ReadFailure::tooLarge, QStringLiteral("not enough memory"));
    } catch (const std::exception& e) {
      return failedRead<Result>(thrown, QString::fromUtf8(e.what()));
    }
  });
}

// Busy while a file is read or a notice is open over the dialog.
struct BusyScope {
  QPointer<BulkUploadDialog> dialog;
  explicit BusyScope(QPointer<BulkUploadDialog> d) : dialog(std::move(d)) {
    // The scope lives in the coroutine's frame, so the flag is cleared on every way out, early
    // co_return and exceptions included.
    if (dialog) dialog->setBusy(true);
  }
  ~BusyScope() {
    if (dialog) dialog->setBusy(false);
  }
};

// The progress shown on the dialog while a file is read and its rows are
// checked; ended before any notice opens over the dialog.
class WorkScope {
 public:
  WorkScope(QPointer<BulkUploadDialog> dialog, BulkUploadDialog::Stage stage) : dialog_(std::move(dialog)) {
    if (dialog_) progress_ = dialog_->beginWork(stage);
    // Without a dialog there is no progress to share, so an own one is made: progress() is never
    // null and workers can use it unchecked.
    if (!progress_) progress_ = std::make_shared<tixo::WorkProgress>();
  }
  ~WorkScope() { end(); }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

  // The scope keeps its own reference, so the progress and its stop request can still be read
  // after end() made the dialog drop it.
  const std::shared_ptr<tixo::WorkProgress>& progress() const { return progress_; }
  // "취소" was pressed, or the dialog went.
  bool stopped() const { return !dialog_ || progress_->stopRequested(); }
  void setStage(BulkUploadDialog::Stage stage, qint64 total = 0) {
    if (dialog_) dialog_->setStage(stage, total);
  }
  void end() {
    // end() runs before a notice opens and once more in the destructor. The flag makes the second
    // call do nothing, so it can never end work that a later scope began on the same dialog.
    if (ended_) return;
    ended_ = true;
    if (dialog_) dialog_->endWork();
  }

 private:
  QPointer<BulkUploadDialog> dialog_;
  std::shared_ptr<tixo::WorkProgress> progress_;
  bool ended_ = false;
};

// Yields the path of the single file picked, or an empty string when the picker was closed without
// a choice.
QCoro::Task<QString> pickOne(QPointer<BulkUploadDialog> dialog, QString filter) {
  auto picking = platform::filePicker().pickFiles(dialog, false, QString(), filter);
  const QList<platform::PickedFile> picked = co_await picking;
  co_return picked.isEmpty() ? QString() : picked.first().path;
}

QCoro::Task<> showResult(QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog,
                         int staff, int students) {
  // The state supplies the type labels for the notice, so nothing can be shown once it is gone.
  if (!state) co_return;
  const bulk::ResultNotice notice =
      bulk::uploadResult(staff, students, state->typeLabels, models::model_user::userListWarning());
  // Without `confirm` the notice is only told and the run ends there. Only the other branch leads
  // to the question that can send the roster.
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
  // Unlike the cancel button, this closes the dialog even while work is running. The stop request
  // reaches the worker and the signal releases a wait for the member list; only then does the
  // dialog go.
  connect(close, &QPushButton::clicked, this, [this] {
    if (work_) {
      work_->requestStop();
      Q_EMIT stopRequested();
    }
    done(0);
  });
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
  // The button takes ownership of the effect, so it needs no deletion here.
  partial_->setGraphicsEffect(dim);
  partial_->setCursor(Qt::ArrowCursor);
  // While a run goes on the reset button looks as unavailable as the
  // partial one.
  resetDim_ = new QGraphicsOpacityEffect(reset_);
  resetDim_->setOpacity(0.5);
  // Installed once and then only switched on and off by updateReset(). Taking the effect off the
  // button would delete it and leave resetDim_ dangling.
  resetDim_->setEnabled(false);
  reset_->setGraphicsEffect(resetDim_);
  row->addWidget(reset_);
  row->addWidget(partial_);
  column->addLayout(row);
  connect(reset_, &QPushButton::clicked, this, [this] {
    // The button is dimmed but never disabled, so clicks still arrive during a run. This check is
    // what keeps a second run from starting.
    if (busy_ || work_ || !state_) return;
    tixo::detach(
        bulk_upload_wholeUserInformations_And_PublicRoomSetup(state_, QPointer<BulkUploadDialog>(this)),
        QStringLiteral("bulk registration"));
  });

  // How far the read and the rules got, while they run.
  progressPanel_ = new QWidget(card());
  progressPanel_->setObjectName(QStringLiteral("admin_bulk_progress"));
  auto* progressColumn = new QVBoxLayout(progressPanel_);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  progressColumn->setSpacing(6);
  progressLabel_ = new QLabel(progressPanel_);
  progressLabel_->setFont(widgets::lib_veko_ui::vekoFont(13));
  progressLabel_->setStyleSheet(QStringLiteral("color: #444;"));
  progressLabel_->setWordWrap(true);
  progressColumn->addWidget(progressLabel_);
  progressBar_ = new QProgressBar(progressPanel_);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(8);
  // A thousand steps for a whole stage, matching the scaling in showProgress().
  progressBar_->setRange(0, 1000);
  progressBar_->setStyleSheet(
      QStringLiteral("QProgressBar { background: #E8ECF6; border: none; border-radius: 4px; }"
                     "QProgressBar::chunk { background: #3D5AFE; border-radius: 4px; }"));
  progressColumn->addWidget(progressBar_);
  progressPanel_->hide();
  column->addWidget(progressPanel_);
  ticker_ = new tixo::Timer(this);
  ticker_->setInterval(kProgressTick);
  // Polling instead of signals from the worker: the worker only updates the shared progress, and
  // widgets are touched on the window's thread alone. The timer runs only between beginWork() and
  // endWork().
  connect(ticker_, &tixo::Timer::timeout, this, [this] { showProgress(); });

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  cancel_ = new QPushButton(getLocalizedLabel(QStringLiteral("cancel")), card());
  cancel_->setObjectName(QStringLiteral("admin_bulk_cancel"));
  cancel_->setAutoDefault(false);
  cancel_->setMinimumSize(90, 38);
  cancel_->setFont(widgets::lib_veko_ui::vekoFont(14));
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelPressed(); });
  bottom->addWidget(cancel_);
  column->addLayout(bottom);
}

// The worker has its own reference to the progress, so it can still look at it after the dialog is
// gone.
BulkUploadDialog::~BulkUploadDialog() {
  // A worker still reading finds its stop at its next look.
  if (work_) work_->requestStop();
}

// A plain flag, not a count: one scope per run sets it, and a second scope nested inside would
// clear it at its end while the outer run still goes on.
void BulkUploadDialog::setBusy(bool on) {
  busy_ = on;
  updateReset();
}

void BulkUploadDialog::updateReset() {
  // Dimmed as the partial button is (a disabled button's grey text would
  // make it look less available than that one); a tap meanwhile does
  // nothing.
  const bool free = !busy_ && !work_;
  resetDim_->setEnabled(!free);
  reset_->setCursor(free ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BulkUploadDialog::cancelPressed() {
  // The button has two meanings. With nothing running it closes the dialog; during work it only
  // stops the work.
  if (!work_) {
    done(0);
    return;
  }
  // The work ends at its next look at the progress; the dialog stays for
  // another file.
  work_->requestStop();
  // Shows the stopping text at once instead of at the next tick.
  showProgress();
  // The stop request is only seen by code that looks at the progress. The wait for the member list
  // does not, so it is woken by this signal.
  Q_EMIT stopRequested();
}

// Each piece of work gets a fresh progress, so a stop asked of an earlier one cannot end the new
// one. work_ has to be set before updateReset() and showProgress(), as both read it. A total of 0
// marks the size as unknown and gives the moving bar.
std::shared_ptr<tixo::WorkProgress> BulkUploadDialog::beginWork(Stage stage) {
  work_ = std::make_shared<tixo::WorkProgress>();
  work_->beginStage(stage, 0);
  progressPanel_->show();
  updateReset();
  showProgress();
  ticker_->start();
  return work_;
}

void BulkUploadDialog::setStage(Stage stage, qint64 total) {
  // After endWork() there is no progress to change, so a late call is ignored.
  if (!work_) return;
  work_->beginStage(stage, total);
  showProgress();
}

void BulkUploadDialog::endWork() {
  // Drops only the dialog's reference and asks for no stop; a worker or scope that still holds the
  // progress can go on using it.
  work_.reset();
  ticker_->stop();
  progressPanel_->hide();
  updateReset();
}

void BulkUploadDialog::showProgress() {
  if (!work_) return;
  // Tested before the stage, so that the stage text cannot replace the stopping text at the next
  // tick.
  if (work_->stopRequested()) {
    progressLabel_->setText(getLocalizedLabel(QStringLiteral("upload_progress_stopping")));
    // For QProgressBar an empty range of 0 to 0 means a moving bar without a value.
    progressBar_->setRange(0, 0);
    return;
  }
  const qint64 total = work_->total();
  switch (work_->stage()) {
    case checkingRows:
      // The count is capped at the total so the text never claims more rows than there are: 201
      // done of 200 reads as 200.
      progressLabel_->setText(
          filled("upload_progress_rows",
                 {{"done", QLocale(QLocale::English).toString(std::min(work_->done(), total))},
                  {"total", QLocale(QLocale::English).toString(total)}}));
      break;
    case fetchingMembers:
      progressLabel_->setText(getLocalizedLabel(QStringLiteral("upload_progress_members")));
      break;
    default:
      progressLabel_->setText(getLocalizedLabel(QStringLiteral("upload_progress_reading")));
      break;
  }
  // Busy (a moving bar) while the size of the stage is not known.
  if (total <= 0) {
    progressBar_->setRange(0, 0);
  } else {
    // An earlier stage of unknown size may have left the range at 0 to 0, so it is set again
    // before the value. A fraction of 0.25 gives 250 of 1000.
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(int(work_->fraction() * 1000));
  }
}

namespace {

QCoro::Task<> runUploadDialog(QPointer<_LayoutAdminManagerViewState> state, QPointer<QWidget> context) {
  // The dialog takes the state by reference, so a state that is already gone has to be caught
  // here.
  if (!state) co_return;
  auto* dialog = new BulkUploadDialog(*state, context);
  auto asking = tixo::widgets::askDialog(dialog, context);
  co_await asking;
}

}  // namespace

// Returns at once; the dialog runs in a detached coroutine. The arguments are wrapped in guarded
// pointers because either can be destroyed before that coroutine ends.
void showUploadFileDialog(_LayoutAdminManagerViewState& state, QWidget* context) {
  tixo::detach(runUploadDialog(QPointer<_LayoutAdminManagerViewState>(&state), QPointer<QWidget>(context)),
               QStringLiteral("showUploadFileDialog"));
}

namespace {

// The member list of the group, which the upload replaces. The rules do not
// need it, so a failed fetch is logged and the upload goes on.
QCoro::Task<> fetchMembers(QString groupCode) {
  // A failure ends in the log and not in a throw, which is what lets openWhenFetched() reach its
  // finish() and release the wait even when the fetch failed.
  try {
    auto fetching = models::model_user::getGroupUserList(groupCode);
    co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("bulk registration: the member list did not load: ") +
                   QString::fromUtf8(e.what()));
  }
}

// Opens the gate once the member list is in (or failed to come).
QCoro::Task<> openWhenFetched(std::shared_ptr<QPromise<void>> gate, QString groupCode) {
  auto fetching = fetchMembers(groupCode);
  co_await fetching;
  // After a stop the gate is already open; finishing a finished promise again has no effect.
  gate->finish();
}

// The member list, or "취소" (or the dialog's end), whichever comes first:
// a stop never waits for the network.
QCoro::Task<> fetchMembersUnlessStopped(QPointer<BulkUploadDialog> dialog, QString groupCode) {
  // The gate is a promise without a value that three parties can finish: the fetch, the stop
  // signal and the end of the dialog. They share ownership, so whichever comes last still finds it
  // alive.
  auto gate = std::make_shared<QPromise<void>>();
  gate->start();
  QFuture<void> opened = gate->future();
  if (!dialog) co_return;
  // Both connections are made before the fetch starts, so no stop can slip through between the
  // start and the wait.
  const QMetaObject::Connection stop = QObject::connect(dialog.data(), &BulkUploadDialog::stopRequested,
                                                        dialog.data(), [gate] { gate->finish(); });
  const QMetaObject::Connection gone =
      QObject::connect(dialog.data(), &QObject::destroyed, [gate] { gate->finish(); });
  // Detached, so that a stop ends the wait but not the request, which runs to its end in the
  // background.
  tixo::detach(openWhenFetched(gate, std::move(groupCode)), QStringLiteral("bulk registration members"));
  // The wait does not tell which party opened the gate, so the caller has to check the dialog and
  // stopped() afterwards.
  co_await opened;
  // The dialog stays open for another file after a stop. Without this, each run would leave
  // connections on it that keep an old gate alive.
  QObject::disconnect(stop);
  QObject::disconnect(gone);
}

// The read-error notice for a read that failed, in the user's language;
// what the reader said goes to the log.
QCoro::Task<> showReadFailure(QPointer<BulkUploadDialog> dialog, platform::ReadFailure failure, QString error,
                              qint64 maxFileSize, qint64 maxCells) {
  tixoDebugPrint(QStringLiteral("excel.tables: error ") + error);
  const QString text = readErrorText(failure, maxFileSize, maxCells);
  tixoDebugPrint(text);
  auto showing = showReadErrorNotice(widgetOf(dialog), text);
  co_await showing;
}

}  // namespace

// One run from the click to the notice: pick, read, check the sheets, refresh the member list,
// check the rows, publish the lists, show the result. A csv file leaves for its own routine after
// the first step. Each wait can end with the state or the dialog gone or a stop asked for, so the
// test after it has to come before either is used. A stop ends the run silently and leaves the
// dialog open.
QCoro::Task<> bulk_upload_wholeUserInformations_And_PublicRoomSetup(
    QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog) {
  if (!state || !dialog) co_return;
  // Held until the coroutine ends, so the reset button also refuses clicks while the file picker
  // or a notice is open.
  BusyScope busy(dialog);
  auto picking = pickOne(dialog, QStringLiteral("xlsx, csv (*.xlsx *.csv)"));
  const QString path = co_await picking;
  if (path.isEmpty() || !state || !dialog) co_return;
  // The last dot counts, and case does not: "roster.v2.XLSX" gives "xlsx". A name without a dot
  // gives an empty extension. Everything except "csv" is read as a workbook.
  const qsizetype dot = path.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
  if (extension == u"csv") {
    // This branch comes before the WorkScope below because the csv routine opens its own on the
    // same dialog.
    auto reading = _csv_uploasd_process(state, dialog, path);
    co_await reading;
    co_return;
  }
  WorkScope work(dialog, BulkUploadDialog::readingFile);
  // The same limits go to the reader and into the error text, so the sizes named to the user are
  // the ones that were applied.
  const platform::XlsxLimits limits;
  const std::shared_ptr<tixo::WorkProgress> progress = work.progress();
  QFuture<XlsxResult> unpacking = readOnWorker<XlsxResult>(
      [path, limits, progress] { return platform::readXlsxFile(path, limits, progress.get()); },
      platform::ReadFailure::damaged);
  const XlsxResult read = co_await unpacking;
  if (!state || !dialog || work.stopped()) co_return;
  if (!read.workbook) {
    // The progress panel has to be gone before the notice opens. Otherwise the cancel button would
    // still count as a stop for work that is over.
    work.end();
    auto failing = showReadFailure(dialog, read.failure, read.error, limits.maxFileSize, limits.maxCells);
    co_await failing;
    co_return;
  }
  const platform::XlsxWorkbook& book = *read.workbook;
  // Checked before the member list is fetched, so a workbook with the wrong sheets is turned down
  // without a network request.
  if (std::optional<QString> problem = bulk::workbookSheetsProblem(book, state->typeLabels)) {
    work.end();
    auto failing = showMessageDialogFail(widgetOf(dialog), *problem);
    co_await failing;
    co_return;
  }
  work.setStage(BulkUploadDialog::fetchingMembers);
  auto fetching = fetchMembersUnlessStopped(dialog, state->adminGroupCode());
  co_await fetching;
  if (!state || !dialog || work.stopped()) co_return;
  // The rows are read on a worker into lists of its own, which then become
  // the upload lists (the first known sheet empties them in any case).
  struct Rows {
    QList<UserPtr> upload, warning;
    bulk::SheetsRead sheets;
    bool failed = false;
  };
  work.setStage(BulkUploadDialog::checkingRows);
  // Made here, on the window's thread, because it reads the view state.
  const bulk::UploadContext context = uploadContext(*state);
  // The worker gets its own copy of the book, since `book` refers to a value in this coroutine's
  // frame.
  const platform::XlsxWorkbook workbook = book;
  QFuture<Rows> checking = QtConcurrent::run([workbook, context, progress] {
    Rows rows;
    try {
      // The progress goes along so that the rules can report rows and notice a stop, which comes
      // back as sheets.stopped.
      rows.sheets = bulk::readWorkbookSheets(workbook, context, rows.upload, rows.warning, progress.get());
    } catch (const std::bad_alloc&) {
      rows.failed = true;
    }
    return rows;
  });
  const Rows rows = co_await checking;
  // The shared lists have not been touched so far, so a stop up to this point leaves them as they
  // were.
  if (!state || !dialog || work.stopped() || rows.sheets.stopped) co_return;
  work.end();
  if (rows.failed) {
    auto failing = showReadFailure(dialog, platform::ReadFailure::tooLarge,
                                   QStringLiteral("not enough memory"), limits.maxFileSize, limits.maxCells);
    co_await failing;
    co_return;
  }
  // Both lists are replaced together and on the window's thread. The confirmation later sends
  // whatever the upload list holds, and the result notice reads the warnings.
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

// Reads one csv table and may call itself once for a second file. An empty `pass` marks the first
// file; "teacher" or "student" names the table already read, and cntTypeCount is its row count.
// Example: a staff file adds 12, the next call gets 12 and "teacher", its student file adds 300,
// and the result is shown for 12 and 300. A non-empty `pass` asks for no further file, so the
// chain ends after two.
QCoro::Task<> _csv_uploasd_process(QPointer<_LayoutAdminManagerViewState> state,
                                   QPointer<BulkUploadDialog> dialog, QString path, int cntTypeCount,
                                   QString pass) {
  if (!state || !dialog) co_return;
  WorkScope work(dialog, BulkUploadDialog::readingFile);
  const platform::CsvLimits limits;
  const std::shared_ptr<tixo::WorkProgress> progress = work.progress();
  // A throw counts as `unreadable` here, not as `damaged` as for workbooks, because `damaged`
  // leads to the encoding notice below.
  QFuture<CsvResult> parsing = readOnWorker<CsvResult>(
      [path, limits, progress] { return platform::readCsvFile(path, limits, progress.get()); },
      platform::ReadFailure::unreadable);
  const CsvResult read = co_await parsing;
  if (!state || !dialog || work.stopped()) co_return;
  if (read.failure == platform::ReadFailure::damaged) {
    work.end();
    auto failing = showMessageDialogFail(widgetOf(dialog), QString::fromUtf8(bulk::kCsvNotUtf8));
    co_await failing;
    co_return;
  }
  if (!read.rows) {
    // Too large, or vanished or locked since it was picked.
    work.end();
    auto failing = showReadFailure(dialog, read.failure, read.error, limits.maxFileSize, limits.maxFields);
    co_await failing;
    co_return;
  }
  const QList<platform::CsvRow>& rows = *read.rows;
  const bulk::CsvTableAt table = bulk::findCsvTable(rows);
  const bulk::UploadContext context = uploadContext(*state);
  // References to the shared lists: took() replaces the contents through them, and the second file
  // starts from what the first one left.
  QList<UserPtr>& upload = models::model_user::userListUpload();
  QList<UserPtr>& warning = models::model_user::userListWarning();
  const QString csvFilter = QStringLiteral("csv (*.csv)");

  // The rows are read on a worker, over copies of the lists the first file
  // filled; the copies then become the lists.
  struct Read {
    QList<UserPtr> upload, warning;
    int added = 0;
    bool failed = false;
  };
  // Copies everything the worker needs before it starts, and the inner lambda captures by value.
  // Qt lists share their data until one side changes it, so the copies are cheap and the worker's
  // additions do not show in the shared lists.
  auto readTable = [&](bool staffTable) {
    work.setStage(BulkUploadDialog::checkingRows);
    const QList<platform::CsvRow> fields = rows;
    const QList<UserPtr> upload0 = upload, warning0 = warning;
    const bulk::CoordPos pos = table.pos;
    const int count = cntTypeCount;
    return QtConcurrent::run([fields, upload0, warning0, pos, count, context, staffTable, progress] {
      Read r{upload0, warning0, 0, false};
      try {
        r.added = staffTable ? bulk::csv_upload_teacherData(pos, count, fields, context, r.upload, r.warning,
                                                            progress.get())
                             : bulk::csv_upload_studentData(pos, count, fields, context, r.upload, r.warning,
                                                            progress.get());
      } catch (const std::bad_alloc&) {
        r.failed = true;
      }
      return r;
    });
  };
  // What a table's rows came to: false when the run ends here.
  const auto took = [&](const Read& r) -> bool {
    // Checked before anything is stored, so a stopped run does not change the lists.
    if (!state || !dialog || work.stopped()) return false;
    work.end();
    // The false of a failed read differs from that of a stop only by r.failed, which the callers
    // use to decide whether a notice is due.
    if (r.failed) return false;
    // The copies already hold the earlier file's entries along with the new ones, so assigning
    // them loses nothing.
    upload = r.upload;
    warning = r.warning;
    return true;
  };
  // In a second pass the count of the first file is carried over from the argument instead of
  // being read again.
  int staff = pass == u"teacher" ? cntTypeCount : 0;
  // A second staff file after a first one is not read: the test on `pass` skips it, and the result
  // is shown with the first count.
  if (table.table == bulk::CsvTable::staff && pass != u"teacher") {
    QFuture<Read> reading = readTable(true);
    const Read r = co_await reading;
    if (!took(r)) {
      if (r.failed && dialog) {
        auto failing =
            showReadFailure(dialog, platform::ReadFailure::tooLarge, QStringLiteral("not enough memory"),
                            limits.maxFileSize, limits.maxFields);
        co_await failing;
      }
      co_return;
    }
    staff = r.added;
    // Only the first file offers a second one; without this test the picker would come back after
    // each file.
    if (pass.isEmpty()) {
      auto picking = pickOne(dialog, csvFilter);
      const QString next = co_await picking;
      if (!state || !dialog) co_return;
      // A cancelled picker gives an empty path, which fails this test like any other file type.
      // The run then goes on to the result with the staff alone.
      if (next.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        auto chaining = _csv_uploasd_process(state, dialog, next, staff, QStringLiteral("teacher"));
        co_await chaining;
        co_return;
      }
    }
  }
  // The mirror of the staff part, for the case that the student file was picked first.
  int students = pass == u"student" ? cntTypeCount : 0;
  if (table.table == bulk::CsvTable::students && pass != u"student") {
    QFuture<Read> reading = readTable(false);
    const Read r = co_await reading;
    if (!took(r)) {
      if (r.failed && dialog) {
        auto failing =
            showReadFailure(dialog, platform::ReadFailure::tooLarge, QStringLiteral("not enough memory"),
                            limits.maxFileSize, limits.maxFields);
        co_await failing;
      }
      co_return;
    }
    students = r.added;
    if (pass.isEmpty()) {
      auto picking = pickOne(dialog, csvFilter);
      const QString next = co_await picking;
      if (!state || !dialog) co_return;
      if (next.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        // With 300 students read, the next call gets 300 and "student"; it then reads a staff
        // table and shows the result for both.
        auto chaining = _csv_uploasd_process(state, dialog, next, students, QStringLiteral("student"));
        co_await chaining;
        co_return;
      }
    }
  }
  // Needed for a file whose table was not read, where took() never ended the work. In the other
  // cases it does nothing.
  work.end();
  auto showing = showResult(state, dialog, staff, students);
  co_await showing;
}

QCoro::Task<> showMessageDialogFail(QPointer<QWidget> context, QString message) {
  tixo::widgets::MessageRequest request;
  request.titleIcon = warningIcon();
  request.title = QString::fromUtf8(bulk::kFailTitle);
  request.text = message;
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  // Dismissing the notice counts as its one button, so the wait ends either way.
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
  // The coroutine is detached and the dialog closes meanwhile, so the view is checked here and
  // again after loading.
  if (!state) co_return;
  auto loading = state->infomation_update();
  co_await loading;
  if (!state || !state->mounted()) co_return;
  // Opened only after the load, so that the sheet is built from the new roster.
  state->openAllContentsSheet();
  state->rebuild();
}

}  // namespace

// Asks, sends, and asks again after a failed send, with the same message and the same list. True
// comes back only once the service has taken the roster; false means that the user declined or
// that the view or dialog went away.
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
    // Answers are button positions: 0 is cancel, 1 is ok. Everything but a clear ok declines.
    if (answer != 1) {
      // Declining drops the prepared lists. A failed send does not come through here, which is why
      // the next round still has its records.
      models::model_user::userListUpload().clear();
      models::model_user::userListWarning().clear();
      models::model_user::userListDownload().clear();
      models::model_user::userListUploadDept().clear();
      co_return false;
    }
    // A whole school's records are written on a worker, not on the window's
    // thread.
    const QList<UserPtr> records = models::model_user::userListUpload();
    // The worker encodes its own copy of the list, so the shared one stays free for the window's
    // thread.
    QFuture<QByteArray> encoding = QtConcurrent::run([records] { return bulk::uploadJson(records); });
    const QByteArray json = co_await encoding;
    if (!state || !dialog) co_return false;
    // C++ does not allow co_await inside a catch handler, so the handlers only record what
    // happened and the notice is awaited after them.
    bool sent = false;
    bool tooLarge = false;
    QString why;
    try {
      auto sending = models::model_user::resetUserList(json);
      co_await sending;
      sent = true;
    } catch (const api::HttpOperationError& e) {
      why = QString::fromUtf8(e.what());
      // 413 is the HTTP status for a request body larger than the server accepts. It selects the
      // notice that names the size instead of the advice to try again later.
      tooLarge = e.status() == 413;
      tixoDebugPrint(QStringLiteral("resetusers refused (%1, %2 bytes): ").arg(e.status()).arg(json.size()) +
                     why);
    } catch (const std::exception& e) {
      why = QString::fromUtf8(e.what());
      tixoDebugPrint(QStringLiteral("resetusers refused: ") + why);
    }
    if (!state || !dialog) co_return false;
    if (sent) {
      // Clears the view of the old roster first; reloadRoster() then fills it again.
      if (state->mounted()) {
        state->resetAllContent();
        state->rebuild();
      }
      // Detached, so the dialog can close now instead of waiting for the new roster.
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
    // Once the notice is closed the loop starts over with the confirmation, where the user can
    // send again or cancel.
    co_await failing;
  }
}

}  // namespace tixo::admin
