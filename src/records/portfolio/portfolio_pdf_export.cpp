/*
 * Draws the answers held by the box holder onto a source PDF and writes the result to the
 * documents folder, in two flows. exportBoxToPdf works on the source its caller passes and just
 * returns the outcome; ResponsePdfExport reads a cached file, keeps a busy flag and goes on to a
 * dialog, a viewer or the default application. Both copy the held items before they first wait and
 * hand the copy to drawToFile, whose worker touches no widget. So the response to export must be
 * the one loaded in the holder when the call is made.
 */
#include "records/portfolio/portfolio_pdf_export.h"

#include "api/download_names.h"
#include "api/upload_paths.h"
#include "box/answer/box_answer_pdf.h"
#include "box/export/box_export_hooks.h"
#include "box/export/box_export_rules.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/platform_kind.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_pdf_viewer.h"
#include "state/box_interface_provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::box::exportBoxToPdf {

namespace {

const QString kPdfMime = QStringLiteral("application/pdf");

// Whole or nothing: the bytes go to a temporary file beside the target,
// which is renamed into place once complete.
bool writeWhole(const QString& path, const QByteArray& bytes) {
  // QSaveFile does not create missing folders.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  // A short write stops before commit, and QSaveFile then drops its temporary file, so a file
  // already at path keeps its old content.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// An unreadable file and an empty one both come back as empty bytes; callers cannot tell them
// apart.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPdf(const QByteArray& bytes) { return bytes.startsWith("%PDF-"); }

// Clears the busy state on every way out.
class BusyScope {
 public:
  explicit BusyScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
  ~BusyScope() { release(); }
  // Lets the state go early; set_ is emptied, so the destructor does not clear it again when a
  // newer export may have set it.
  void release() {
    if (!set_) return;
    set_(false);
    set_ = nullptr;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::function<void(bool)> set_;
};

QString displayNameOf(const QString& groupCode, const QString& userCode) {
  return getUserNameFromInfomation(models::model_hooks::pickUserFromPool(groupCode, userCode));
}

}  // namespace

QString boxExportName(const BoxMain& box) {
  const QString title = api::dio_helper::normalizeNFD2NFC(box.title);
  if (box.type.contains(QLatin1String("FORM_BOXMESSAGE")))
    return box_export::pdfBaseName(title, std::nullopt);
  return box_export::pdfBaseName(title, displayNameOf(box.groupCode, box.userCode));
}

QString responseExportName(const QString& responderName, const QString& title) {
  return box_answer_pdf::exportBaseName(responderName, title, true);
}

SourceBytes sourceBytes(const std::optional<api::dio_helper::TixoFileData>& source) {
  if (!source) return {};
  const bool hasBytes = source->response && !source->response->data.isEmpty();
  const bool hasFile = !source->file.isEmpty() && QFileInfo::exists(source->file);
  if (!source->file.isEmpty()) tixoDebugBOX(QStringLiteral("exportBoxToPdf source: ") + source->file);
  if (hasBytes) return {source->response->data, {}};
  // No bytes and no error: a path that does not exist counts as having no source, while the error
  // below is for a file that exists but yields nothing.
  if (!hasFile) return {};
  const QByteArray bytes = readAll(source->file);
  if (bytes.isEmpty()) return {std::nullopt, kSourceNotAvailable};
  return {bytes, {}};
}

// Copies, not the holder's pointers, so that the worker reads a list of its own; null entries are
// dropped.
QList<MovableBoxData> heldItems() {
  QList<MovableBoxData> out;
  for (const MovableBoxDataPtr& item : BOX_INTERFACE_PROVIDER::instance().boxes)
    if (item) out << *item;
  return out;
}

QString documentsPath(const QString& name) {
  return tixo::platform::noteOwnFile(api::dio_helper::normalizeNFD2NFC(
      tixo::platform::documentsDir() + QLatin1Char('/') + name + QStringLiteral(".pdf")));
}

// Takes its arguments by value and the worker captures copies, so neither depends on the caller's
// variables once the coroutine waits. The path comes back only after drawing and writing have both
// succeeded; otherwise file is empty and error says why.
QCoro::Task<ExportOutcome> drawToFile(QByteArray source, QList<MovableBoxData> items, QString path) {
  // Drawing and writing both run on the worker: the UI thread only waits.
  QFuture<ExportOutcome> work = QtConcurrent::run([source, items, path] {
    const box_answer_pdf::Result drawn = box_answer_pdf::drawAnswers(source, items);
    if (!drawn.ok()) return ExportOutcome{std::nullopt, drawn.error};
    if (!writeWhole(path, drawn.pdf))
      return ExportOutcome{std::nullopt, QStringLiteral("cannot write ") + path};
    return ExportOutcome{path, {}};
  });
  ExportOutcome outcome = co_await work;
  co_return outcome;
}

QCoro::Task<ExportOutcome> exportBoxToPdf(BoxMainPtr box,
                                          std::optional<api::dio_helper::TixoFileData> source) {
  if (!box) co_return ExportOutcome{};
  const SourceBytes bytes = sourceBytes(source);
  if (!bytes.bytes) co_return ExportOutcome{std::nullopt, bytes.error};
  const QString path = documentsPath(boxExportName(*box));
  auto drawing = drawToFile(*bytes.bytes, heldItems(), path);
  ExportOutcome outcome = co_await drawing;
  if (!outcome.error.isEmpty()) tixoDebugPrint(QStringLiteral("exportBoxToPdf: ") + outcome.error);
  // A file that is gone by now leaves an outcome with neither file nor error.
  if (outcome.file && !QFileInfo::exists(*outcome.file)) outcome.file.reset();
  co_return outcome;
}

// --- the portfolio's download ---

ResponsePdfExport::ResponsePdfExport(QWidget* context, QObject* parent)
    : QObject(parent), context_(context) {}

void ResponsePdfExport::setBusy(bool on) {
  if (busy_ == on) return;
  busy_ = on;
  Q_EMIT busyChanged(on);
}

// The reason goes to the log; the user sees the one fixed text whatever failed.
void ResponsePdfExport::fail(const QString& why) {
  tixoDebugPrint(QStringLiteral("exportBoxResponseToPdf: ") + why);
  tixo::detach(box_export_hooks::showTextSnack(context_, kExportFailedText), QStringLiteral("export snack"));
}

QCoro::Task<std::optional<QString>> ResponsePdfExport::exportBoxResponseToPdf(BoxUserResponsePtr response) {
  QPointer<ResponsePdfExport> self(this);
  // Has to come before BusyScope: a refused second call with a scope of its own would clear the
  // busy state of the export still running.
  if (busy_ || !response) co_return std::nullopt;  // one at a time
  if (!source_ || source_->file.isEmpty() || !QFileInfo::exists(source_->file)) co_return std::nullopt;
  // The scope lives in the coroutine frame, which can outlast this object, so it reaches setBusy
  // through self.
  BusyScope busy([self](bool on) {
    if (self) self->setBusy(on);
  });
  const QByteArray source = readAll(source_->file);
  if (source.isEmpty()) {
    fail(kSourceNotAvailable);
    co_return std::nullopt;
  }
  const BoxMainPtr box = response->getParent();
  const QString title = api::dio_helper::normalizeNFD2NFC(box ? box->title : QString());
  const QList<MovableBoxData> items = heldItems();

  if (items.isEmpty()) {
    // Nothing to draw: the source itself, under the title alone.
    const QString name = box_export::pdfBaseName(title, std::nullopt);
    const QString fileName = name + QStringLiteral(".pdf");
    if (tixo::platform::isDesktop()) {
      // The dialog opens in the documents folder, which has to be there.
      QDir().mkpath(tixo::platform::documentsDir());
      auto choosing = box_export_hooks::saveFileDialog(
          context_, getLocalizedLabel(QStringLiteral("PDF 저장하기")), fileName);
      const std::optional<QString> chosen = co_await choosing;
      if (!chosen || chosen->isEmpty()) co_return std::nullopt;
      const QString path = api::dio_helper::normalizeNFD2NFC(*chosen);
      if (!writeWhole(path, source)) {
        if (self) self->fail(QStringLiteral("cannot write ") + path);
        co_return std::nullopt;
      }
      co_return path;
    }
    const QString copy = documentsPath(name);
    // No co_await has run on this path yet, so fail can be called without testing self.
    if (!writeWhole(copy, source)) {
      fail(QStringLiteral("cannot write ") + copy);
      co_return std::nullopt;
    }
    tixo::records::portfolio::pushPdfViewer(source, copy, fileName);
    if (isPdf(source)) {
      auto opening = box_export_hooks::openFile(copy);
      co_await opening;
    }
    co_return copy;
  }

  const QString name = responseExportName(displayNameOf(response->groupCode, response->userCode), title);
  const QString fileName = name + QStringLiteral(".pdf");
  const QString written = documentsPath(name);
  auto drawing = drawToFile(source, items, written);
  const ExportOutcome outcome = co_await drawing;
  // The worker does not stop when this object is destroyed, so the file may have been written all
  // the same.
  if (!self) co_return std::nullopt;
  if (!outcome.file) {
    fail(outcome.error);
    co_return std::nullopt;
  }
  // From here a new export may start while the viewer or the dialog is still open.
  busy.release();  // the documents-folder copy is written
  // drawToFile hands back a path, not bytes, so the document is read back for the viewer and for
  // the chosen copy.
  const QByteArray pdf = readAll(written);
  if (!tixo::platform::isDesktop()) {
    tixo::records::portfolio::pushPdfViewer(pdf, written, fileName);
    if (isPdf(pdf)) {
      auto opening = box_export_hooks::openFile(written);
      co_await opening;
    }
    co_return written;
  }
  auto choosing =
      box_export_hooks::saveFileDialog(context_, getLocalizedLabel(QStringLiteral("PDF 저장하기")), fileName);
  const std::optional<QString> chosen = co_await choosing;
  // Cancelling returns none, but the copy in the documents folder stays.
  if (!chosen || chosen->isEmpty()) co_return std::nullopt;
  const QString path = api::dio_helper::normalizeNFD2NFC(*chosen);
  // Choosing the documents-folder copy itself needs no second write: the file is already there.
  if (path != written && !writeWhole(path, pdf)) {
    if (self) self->fail(QStringLiteral("cannot write ") + path);
    co_return std::nullopt;
  }
  if (isPdf(pdf)) {
    auto opening = box_export_hooks::openFile(path);
    const bool opened = co_await opening;
    if (!opened) {
      auto sharing = box_export_hooks::shareFile(path, kPdfMime, title);
      co_await sharing;
    }
  }
  co_return path;
}

}  // namespace tixo::box::exportBoxToPdf
