/*
 * Turns what the check screen shows or has selected into a file and hands it to the user.
 * download() picks the export by the open tab; the drawing, packing and sheet writing run on
 * worker threads with copied values, and handOut() then shows, saves, opens or shares the result.
 * The screen's state is shared ground: loadResponse() puts an answer into its boxes, snapshot()
 * copies them for the worker, and the isExporting flag turns away a second export. Since the
 * screen can close during an await, the code looks at its guarded pointer to this object before
 * going on with it.
 */
#include "box/export/box_response_export.h"

#include "api/upload_paths.h"
#include "box/answer/box_answer_pdf.h"
#include "box/answer/box_response_rules.h"
#include "box/export/box_export_files.h"
#include "box/export/box_export_hooks.h"
#include "box/export/box_export_rules.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/platform_kind.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_routes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::box::box_export {

namespace {

const QString& failedText() {
  static const QString text = QStringLiteral("내려받기 실패!");
  return text;
}

const QString kPdfMime = QStringLiteral("application/pdf");
const QString kZipMime = QStringLiteral("application/zip");
const QString kSheetMime =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// QSaveFile writes to a temporary file and replaces the target in commit(), so a short write or a
// failed open leaves an earlier file untouched. The folder is created first, because QSaveFile
// does not make it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A file that cannot be opened gives the same empty result as an empty one; handOut() treats both
// as nothing to save.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The viewer's arguments are made from a download response, so the local bytes are dressed up as
// one.
void pushViewer(const QByteArray& bytes, const QString& path, const QString& fileName) {
  api::dio_helper::DownloadResponse response;
  response.data = bytes;
  response.requestPath = path;
  tixo::shell::navigator().push(pdfViewerArgs(response, fileName));
}

QString inDocuments(const QString& name) {
  return tixo::platform::noteOwnFile(
      api::dio_helper::normalizeNFD2NFC(tixo::platform::documentsDir() + QLatin1Char('/') + name));
}

// Where an export writes its file first: on the desktop a working copy in
// the temporary folder, which reaches the documents folder only once the
// user has saved it (a cancelled save dialog leaves nothing behind, and an
// earlier file of that name stays as it was); elsewhere the documents
// folder, where the file is opened from.
QString workingFile(const QString& name) {
  if (!tixo::platform::isDesktop()) return inDocuments(name);
  const QString folder = tixo::platform::tempDir() + QStringLiteral("/box_export");
  QDir().mkpath(folder);
  return api::dio_helper::normalizeNFD2NFC(folder + QLatin1Char('/') + name);
}

// Copies the items themselves, not the pointers, so the worker thread draws from its own data
// while the screen's boxes may be loaded anew. Null items are dropped.
QList<MovableBoxData> snapshot(const QList<MovableBoxDataPtr>& items) {
  QList<MovableBoxData> out;
  out.reserve(items.size());
  for (const MovableBoxDataPtr& item : items)
    if (item) out << *item;
  return out;
}

QCoro::Task<box_answer_pdf::Result> drawOffThread(QByteArray background, QList<MovableBoxData> items) {
  // The lambda captures by value, so the worker holds its own background and items even if the
  // caller goes away. Awaiting the future keeps the calling thread free during the drawing.
  QFuture<box_answer_pdf::Result> drawing =
      QtConcurrent::run([background, items] { return box_answer_pdf::drawAnswers(background, items); });
  box_answer_pdf::Result result = co_await drawing;
  co_return result;
}

// Clears the busy flag on every way out of an export.
class ExportingScope {
 public:
  explicit ExportingScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
  ~ExportingScope() { set_(false); }
  // A copy would clear the flag when it was destroyed, while the export was still running.
  ExportingScope(const ExportingScope&) = delete;
  ExportingScope& operator=(const ExportingScope&) = delete;

 private:
  std::function<void(bool)> set_;
};

}  // namespace

ResponseExport::ResponseExport(ResponseCheckState* state) : QObject(state), state_(state) {}

ResponseExport& ResponseExport::of(ResponseCheckState* state) {
  // One exporter exists per state object. The constructor makes the state its parent, so the next
  // call finds it here and it is deleted along with the state.
  if (auto* held = state->findChild<ResponseExport*>(QString(), Qt::FindDirectChildrenOnly)) return *held;
  return *new ResponseExport(state);
}

void ResponseExport::setExporting(bool on) {
  // The signal goes out only on a real change, so setting the same value again does not stir the
  // screen.
  if (!state_ || state_->isExporting == on) return;
  state_->isExporting = on;
  Q_EMIT state_->changed();
}

// The reason goes to the log, while the user sees one fixed text. The snack is detached, so the
// failing export can return without waiting for it.
void ResponseExport::fail(const QString& why) {
  tixoDebugPrint(QStringLiteral("Error during export: ") + why);
  tixo::detach(box_export_hooks::showTextSnack(context_, failedText()), QStringLiteral("export snack"));
}

std::optional<QString> ResponseExport::authorName(const BoxUserResponsePtr& response) const {
  if (!response) return std::nullopt;
  // The answer's own box goes before the one on screen. For a form box no name is returned, which
  // makes pdfBaseName() use the bare title.
  const BoxMainPtr parent =
      response->parentBox() ? response->parentBox() : (state_ ? state_->boxMain() : nullptr);
  if (parent && parent->type.contains(QLatin1String("FORM_BOXMESSAGE"))) return std::nullopt;
  return getUserNameFromInfomation(
      models::model_hooks::pickUserFromPool(response->groupCode, response->userCode));
}

QCoro::Task<std::optional<QString>> ResponseExport::handOut(QString written, QString dialogTitle,
                                                            QString suggestedName, QString mimeType,
                                                            QString subject) {
  // Dialogs can stay open longer than the screen, so members such as context_ are used after an
  // await only once this pointer has been tested.
  QPointer<ResponseExport> self(this);
  if (!tixo::platform::isDesktop()) {
    // Off the desktop a PDF is shown in the viewer page; every file is then
    // opened from the documents folder (an executable kind never is).
    const QByteArray bytes = readBytes(written);
    if (mimeType == kPdfMime) pushViewer(bytes, written, suggestedName);
    // A PDF is opened outside the viewer only if its bytes start with the PDF signature, so an
    // unreadable file, which gives no bytes, is not passed on. Other kinds are opened without this
    // test.
    if (mimeType != kPdfMime || bytes.startsWith("%PDF-")) {
      auto opening = box_export_hooks::openFile(written);
      co_await opening;
    }
    co_return written;
  }
  auto choosing = box_export_hooks::saveFileDialog(context_, dialogTitle, suggestedName);
  const std::optional<QString> chosen = co_await choosing;
  // The working copy goes, whatever the dialog answered.
  const QByteArray bytes = readBytes(written);
  QFile::remove(written);
  if (!chosen || chosen->isEmpty()) co_return std::nullopt;
  const QString path = api::dio_helper::normalizeNFD2NFC(*chosen);
  // The documents folder keeps a copy of what was saved, as where the
  // export is opened from there.
  if (!bytes.isEmpty() && path != inDocuments(suggestedName)) writeBytes(inDocuments(suggestedName), bytes);
  // Empty bytes mean the working copy could not be read; that counts as a failed save, so no empty
  // file is written at the chosen path.
  if (bytes.isEmpty() || !writeBytes(path, bytes)) {
    tixoDebugPrint(QStringLiteral("Error during export: cannot write ") + path);
    if (self)
      tixo::detach(box_export_hooks::showTextSnack(context_, QStringLiteral("저장 실패!")),
                   QStringLiteral("export snack"));
    co_return std::nullopt;
  }
  // Where it went, and the way to it.
  if (self) box_export_hooks::showSavedSnack(context_, path);
  auto opening = box_export_hooks::openFile(path);
  const bool opened = co_await opening;
  // Sharing is the fallback for a system that cannot open the file. The path is returned either
  // way, since the file has been saved by now.
  if (!opened) {
    auto sharing = box_export_hooks::shareFile(path, mimeType, subject);
    co_await sharing;
  }
  co_return path;
}

// Makes one answer the content of the shared boxes, from which the PDF exports then take their
// snapshot. The order matters: boxes emptied, old values cleared, new values laid over the items,
// boxes loaded again. The response and state_ are used without a test, so callers must make sure
// that neither is null.
void ResponseExport::loadResponse(const BoxUserResponsePtr& response) {
  ResponseCheckState& s = *state_;
  BOX_INTERFACE_PROVIDER& holder = s.boxInterface();
  // The document is held before loadBoxData() is called with nothing, and the steps below work on
  // this held pointer.
  const BoxMainPtr doc = holder.boxDocument;
  holder.loadBoxData(std::nullopt, {});
  if (doc) {
    // Cleared first, so an answer that is not submitted shows (and exports)
    // nothing of the answer drawn before it.
    for (tixo::Json& item : doc->contents)
      if (item.is_object()) item["value"] = nullptr;
    // An answer in another status stops at the cleared values, so its boxes stay empty and the
    // export gives the background alone.
    if (response->status == QLatin1String("DONE")) {
      box_response::overrideValues(doc->contents, response->response);
      s.contentTabIndex = box_check::pageTabIndexAfterOpen(s.isFormBox, int(s.contentTabs.size()));
      holder.loadBoxData(s.current_PageNumber, doc->contents);
    }
  }
  s.selectedResponseUser = models::model_hooks::pickUserFromPool(response->groupCode, response->userCode);
  // Without a current page the sketches of page 1 are taken.
  holder.setSketches(response->getSketchData(s.current_PageNumber.value_or(1)));
  s.pageTabLabel = s.isFormBox ? (doc ? doc->title : s.boxMain()->title)
                               : getUserNameFromInfomation(s.selectedResponseUser);
  Q_EMIT s.changed();
}

// Chooses the export by the role of the open tab: the data sheet gives a workbook, a page gives a
// PDF of the selected response, and any other tab exports the answers checked in the response
// list. One checked answer becomes a PDF, two or more a ZIP archive.
QCoro::Task<> ResponseExport::download() {
  if (!state_ || state_->isStatusView) co_return;
  ResponseCheckState* s = state_;
  const QStringList labels = s->contentTabLabels();
  tixoDebugPrint(
      QStringLiteral("선택된 탭: %1 %2").arg(s->contentTabIndex).arg(labels.value(s->contentTabIndex)));
  const box_check::ContentTab role = s->selectedContentRole();
  if (role == box_check::ContentTab::DataSheet) {
    auto exporting = esportBoxToExcel(s->boxMain());
    co_await exporting;
    co_return;
  }
  if (role == box_check::ContentTab::Page) {
    auto exporting = exportBoxToPdf(s->selectedResponse);
    co_await exporting;
    co_return;
  }
  // The response list: the checked answers, under the rule that guards
  // opening one.
  const QList<tixo::Json>& selection =
      s->ADCP ? s->ADCP->currentSelectionBoxResponseRTreeNodes : QList<tixo::Json>{};
  // The conditional above yields a value, and the const reference keeps that copy alive to the end
  // of the coroutine, so "first" below stays valid if the provider's selection changes meanwhile.
  if (selection.isEmpty()) co_return;
  const BoxMainPtr box = s->boxMain();
  if (!box) co_return;
  const tixo::Json& first = selection.first();
  const User me = *models::model_hooks::loggedInUser();
  QList<BoxUserResponsePtr> collected;
  bool refused = false;
  if (first.is_object() && first.contains("responselist") && first.at("responselist").is_array()) {
    for (const tixo::Json& entry : first.at("responselist")) {
      if (!entry.is_string()) continue;
      const QString code = selectedUserCode(QString::fromStdString(entry.get<std::string>()));
      const BoxUserResponsePtr r = lastResponseOf(*box, code);
      // Stops the collecting but keeps what was found so far: if the third code has no answer in
      // this box, the first two are still exported.
      if (!r) break;  // not an answer of the box on screen
      // The user's own answer needs no permission check; for others the facts are gathered and
      // judged by mayViewResponse().
      if (r->userCode != me.userCode) {
        const UserPtr author = models::model_hooks::pickUserFromPool(r->groupCode, r->userCode);
        box_check::AccessFacts facts;
        facts.isMyBox = s->isMyBox;
        facts.responderIsFamily = models::model_user::isFamilyUserCode(r->userCode);
        facts.ownerIsTeacher = models::model_user::isTeacherCode(box->userCode);
        facts.iAmTeacher = me.userType == QLatin1String("1");
        facts.responderIsTeacher = author && author->userType == QLatin1String("1");
        facts.isMyApprovalTurn = s->isMyApprovalTurn;
        facts.isForwardTarget = s->isForwardTarget;
        facts.isApprovalViewer = s->isApprovalViewer;
        facts.boxType = box->type;
        if (!box_check::mayViewResponse(facts)) {
          // One answer that may not be viewed refuses the whole download: the alert is shown and
          // the answers collected before it are not exported either.
          refused = true;
          break;
        }
      }
      collected << r;
    }
  }
  if (refused) {
    auto telling = box_export_hooks::alert(
        context_,
        QStringLiteral("다른 사람의 응답은 내려받을 수 없습니다. 선택을 해제하고 다시 시도해주세요."));
    co_await telling;
    co_return;
  }
  if (collected.size() >= 2) {
    auto exporting = exportSelectedBoxToZip(collected);
    co_await exporting;
    co_return;
  }
  if (collected.size() == 1) {
    // The single answer is put on screen first, because exportBoxToPdf() draws the boxes as they
    // stand and uses its argument just for the author's name.
    s->selectedResponse = collected.first();
    loadResponse(collected.first());
    auto exporting = exportBoxToPdf(collected.first());
    co_await exporting;
  }
}

QCoro::Task<std::optional<QString>> ResponseExport::exportBoxToPdf(BoxUserResponsePtr response) {
  QPointer<ResponseExport> self(this);
  // Without a background PDF there is nothing to draw on, and a running export must end before
  // another may start; both cases return none without a message.
  if (!state_ || state_->pdfFileData.isEmpty() || state_->isExporting) co_return std::nullopt;
  // The scope lives in the coroutine frame, so the flag stays set through the drawing, the save
  // dialog and the opening, and is cleared on each co_return. The callback holds a guarded
  // pointer, as the object may be gone by then.
  ExportingScope busy([self](bool on) {
    if (self) self->setExporting(on);
  });
  const BoxMainPtr doc =
      state_->boxInterface().boxDocument ? state_->boxInterface().boxDocument : state_->boxMain();
  const QString title = api::dio_helper::normalizeNFD2NFC(doc ? doc->title : QString());
  // Taken before the first await, so a later change on the screen does not reach this export.
  const QList<MovableBoxData> items = snapshot(state_->boxInterface().boxes);
  QByteArray pdf = state_->pdfFileData;
  // A box without items hands its background out unchanged, under its title.
  const QString base = pdfBaseName(title, items.isEmpty() ? std::nullopt : authorName(response));
  if (!items.isEmpty()) {
    auto drawing = drawOffThread(pdf, items);
    const box_answer_pdf::Result result = co_await drawing;
    if (!self || !state_) co_return std::nullopt;
    if (!result.ok()) {
      fail(result.error);
      co_return std::nullopt;
    }
    pdf = result.pdf;
  }
  const QString written = workingFile(base + QStringLiteral(".pdf"));
  if (!writeBytes(written, pdf)) {
    fail(QStringLiteral("cannot write ") + written);
    co_return std::nullopt;
  }
  auto handing = handOut(written, getLocalizedLabel(QStringLiteral("PDF 저장하기")),
                         base + QStringLiteral(".pdf"), kPdfMime, title);
  std::optional<QString> out = co_await handing;
  co_return out;
}

// Draws the answers one after another, since they all pass through the same shared boxes. It
// returns none after a failure and an empty list when there is no background to draw on. The busy
// flag is left to the caller.
QCoro::Task<std::optional<QStringList>> ResponseExport::drawBatch(QList<BoxUserResponsePtr> responses) {
  QPointer<ResponseExport> self(this);
  QStringList files;
  if (!state_ || state_->pdfFileData.isEmpty()) co_return files;
  QPointer<widgets::lib_veko_ui::VekoSnackCompleter> done =
      new widgets::lib_veko_ui::VekoSnackCompleter(this);
  QPointer<widgets::lib_veko_ui::VekoProgressNotifier> progress =
      new widgets::lib_veko_ui::VekoProgressNotifier(getLocalizedLabel(QStringLiteral("downloading")), this);
  // Detached, so the snack runs beside the loop; completing "done" is what ends it. Each return
  // from here on therefore has to call finish() first.
  tixo::detach(box_export_hooks::showProgressSnack(context_, getLocalizedLabel(QStringLiteral("downloading")),
                                                   done, progress),
               QStringLiteral("export progress"));
  // Captures the two guarded pointers and not this object, so it can still be called after the
  // object, their parent, has been destroyed: both are null then and nothing happens.
  auto finish = [done, progress] {
    if (done) {
      done->complete();
      done->deleteLater();
    }
    if (progress) {
      progress->release();
      progress->deleteLater();
    }
  };
  const BoxMainPtr doc =
      state_->boxInterface().boxDocument ? state_->boxInterface().boxDocument : state_->boxMain();
  const QString title = api::dio_helper::normalizeNFD2NFC(doc ? doc->title : QString());
  const QByteArray background = state_->pdfFileData;
  QStringList names;
  // Null answers get a name too, although the loop below skips them, so that names.at(i) belongs
  // to responses.at(i). Making the names unique up front keeps two answers by one author from
  // writing to the same file.
  for (const BoxUserResponsePtr& r : std::as_const(responses))
    names << pdfBaseName(title, authorName(r)) + QStringLiteral(".pdf");
  names = uniqueNames(names);
  for (qsizetype i = 0; i < responses.size(); ++i) {
    const BoxUserResponsePtr& r = responses.at(i);
    if (!r) continue;
    loadResponse(r);
    // Copied right after loading, before the await gives other code a chance to change the boxes.
    const QList<MovableBoxData> items = snapshot(state_->boxInterface().boxes);
    QByteArray pdf = background;  // nothing submitted: the background alone
    if (!items.isEmpty()) {
      auto drawing = drawOffThread(background, items);
      const box_answer_pdf::Result result = co_await drawing;
      // finish() comes before the return here as well, because the state may be gone while this
      // object and its snack are still there.
      if (!self || !state_) {
        finish();
        co_return std::nullopt;
      }
      if (!result.ok()) {
        finish();
        tixoDebugPrint(QStringLiteral("Error during export: ") + result.error);
        co_return std::nullopt;
      }
      pdf = result.pdf;
    }
    const QString written = workingFile(names.at(i));
    if (!writeBytes(written, pdf)) {
      finish();
      tixoDebugPrint(QStringLiteral("Error during export: cannot write ") + written);
      co_return std::nullopt;
    }
    files << written;
    // With four answers the values are 0, 0.25, 0.5 and 0.75; the end is signalled by finish(),
    // not by a value of 1.
    if (progress) progress->setValue(double(i) / double(responses.size()));
  }
  finish();
  co_return files;
}

QCoro::Task<QStringList> ResponseExport::exportSelectedBoxToPdf(QList<BoxUserResponsePtr> responses) {
  auto drawing = drawBatch(std::move(responses));
  const std::optional<QStringList> files = co_await drawing;
  // A failed batch and an empty one look the same to the caller: both give an empty list.
  co_return files.value_or(QStringList{});
}

QCoro::Task<std::optional<QString>> ResponseExport::exportSelectedBoxToZip(
    QList<BoxUserResponsePtr> responses) {
  QPointer<ResponseExport> self(this);
  if (!state_ || state_->pdfFileData.isEmpty() || state_->isExporting) co_return std::nullopt;
  ExportingScope busy([self](bool on) {
    if (self) self->setExporting(on);
  });
  auto drawing = drawBatch(std::move(responses));
  const std::optional<QStringList> files = co_await drawing;
  if (!self || !state_) co_return std::nullopt;
  // drawBatch() logs its failures but shows the user nothing, so the message is raised here, for a
  // failed batch and for one without files.
  if (!files || files->isEmpty()) {
    fail(QStringLiteral("no PDF was made"));
    co_return std::nullopt;
  }
  const BoxMainPtr box = state_->boxMain();
  const QString title = box ? box->title : QString();
  const tixo::DateTime now = tixo::DateTime::now();
  const QDate today(now.year(), now.month(), now.day());
  const QString name = zipName(title, today);
  const QString written = workingFile(name);
  QList<ZipEntry> entries;
  // Entries carry the bare file name, so the archive has no folders. The names are distinct
  // because drawBatch() made them so.
  for (const QString& file : *files) entries << ZipEntry{QFileInfo(file).fileName(), file};
  QFuture<QString> packing = QtConcurrent::run([written, entries] { return writeZip(written, entries); });
  // The PDFs must stay on disk until this await is over, since writeZip() reads them while it
  // closes the archive. Their removal comes before the check of self, so the working copies go
  // even if the screen was closed meanwhile.
  const QString error = co_await packing;
  // On the desktop the answers' PDFs were working copies of the archive.
  if (tixo::platform::isDesktop())
    for (const QString& file : *files) QFile::remove(file);
  if (!self || !state_) co_return std::nullopt;
  if (!error.isEmpty()) {
    fail(error);
    co_return std::nullopt;
  }
  auto handing =
      handOut(written, getLocalizedLabel(QStringLiteral("선택된 응답 저장하기")), name, kZipMime, title);
  std::optional<QString> out = co_await handing;
  co_return out;
}

QCoro::Task<std::optional<QString>> ResponseExport::esportBoxToExcel(BoxMainPtr box) {
  QPointer<ResponseExport> self(this);
  // A box without items would give a sheet without columns, so it is turned away together with a
  // missing box and a running export.
  if (!state_ || !box || box->contents.isEmpty() || state_->isExporting) co_return std::nullopt;
  ExportingScope busy([self](bool on) {
    if (self) self->setExporting(on);
  });
  const QString title = api::dio_helper::normalizeNFD2NFC(box->title);
  const QString name = sheetName(title);
  const QString written = workingFile(name);
  // The table is built here, before the worker starts, so the worker gets plain texts and does not
  // reach into the box records.
  const SheetTable table = sheetTable(*box);
  QFuture<QString> writing = QtConcurrent::run([written, table] { return writeSheet(written, table); });
  const QString error = co_await writing;
  if (!self || !state_) co_return std::nullopt;
  if (!error.isEmpty()) {
    fail(error);
    co_return std::nullopt;
  }
  // The last argument is the subject, which handOut() uses only if the file cannot be opened and
  // is shared instead.
  auto handing = handOut(written, getLocalizedLabel(QStringLiteral("엑셀로 저장하기")), name, kSheetMime,
                         title + QStringLiteral(" 응답 데이터 시트"));
  std::optional<QString> out = co_await handing;
  co_return out;
}

}  // namespace tixo::box::box_export
