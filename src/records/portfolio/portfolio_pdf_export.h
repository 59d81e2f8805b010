#pragma once
// The portfolio's PDF exports: the answers of the response loaded in the box
// holder drawn onto the pages of the box's source PDF (box_answer_pdf's
// drawAnswers, on a worker thread, texts by the answers' one layout rule)
// and written into the documents folder.
// They sit in the namespace of the box editor's picture PDF
// (generateImagePdf, box/editor/box_image_pdf.h).
//
//   exportBoxToPdf          before the AI analysis uploads the file; the name is the box title,
//                           "[" + owner + "]" in front unless the type holds
//                           "FORM_BOXMESSAGE" or the title holds it already;
//                           the source is the download's bytes, else the
//                           cached file. An empty item list writes the
//                           source's pages unchanged under the name.
//   ResponsePdfExport::exportBoxResponseToPdf
//                           the portfolio's download; the name always
//                           "[" + responder + "]" + title; the source is the
//                           cached file. On the desktop the save dialog
//                           "PDF 저장하기" follows, then the file is opened
//                           with its default application (the share sheet
//                           when that fails); elsewhere the PDF viewer page
//                           is pushed with the bytes under the file's name
//                           and the documents-folder copy is opened.
//
// Names go through the safe-name rule; files are written whole or not at all
// (a temporary file renamed into place); only a file starting with "%PDF-"
// is handed to the system to open. A picture that cannot be rasterised
// (a signature of width 0, or smaller than 1 pixel after the scale-up:
// "Invalid image dimensions.") fails the export with "내려받기 실패!".
// One response export runs at a time; its busy state is cleared on every
// way out.

#include "api/download_cached.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "box/model/movable_box_model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::box::exportBoxToPdf {

inline const QString kSourceNotAvailable = QStringLiteral("PDF_SOURCE_NOT_AVAILABLE");
inline const QString kExportFailedText = QStringLiteral("내려받기 실패!");

struct ExportOutcome {
  std::optional<QString> file;  // the written file
  QString error;                // why it failed; empty on success or no source
};

// The file name (no extension) of exportBoxToPdf: see above.
QString boxExportName(const BoxMain& box);
// The file name (no extension) of the response export.
QString responseExportName(const QString& responderName, const QString& title);
// The source bytes of exportBoxToPdf: the download's bytes when not empty,
// else the cached file's; none without a usable source; the error
// kSourceNotAvailable when the cached file has gone.
struct SourceBytes {
  std::optional<QByteArray> bytes;
  QString error;
};
SourceBytes sourceBytes(const std::optional<api::dio_helper::TixoFileData>& source);
// The items of the box holder as values (what the export draws).
QList<MovableBoxData> heldItems();
// The answers drawn on a worker thread; the document's bytes, or the error.
QCoro::Task<ExportOutcome> drawToFile(QByteArray source, QList<MovableBoxData> items, QString path);
// The documents-folder path of an export name (".pdf" added).
QString documentsPath(const QString& name);

QCoro::Task<ExportOutcome> exportBoxToPdf(BoxMainPtr box,
                                          std::optional<api::dio_helper::TixoFileData> source);

class ResponsePdfExport : public QObject {
  Q_OBJECT
 public:
  explicit ResponsePdfExport(QWidget* context, QObject* parent = nullptr);

  // The source the portfolio view shows (its cached file is read).
  void setSource(std::optional<api::dio_helper::TixoFileData> source) { source_ = std::move(source); }
  bool isBusy() const { return busy_; }

  // See above; the file saved for the user, or none.
  QCoro::Task<std::optional<QString>> exportBoxResponseToPdf(BoxUserResponsePtr response);

 Q_SIGNALS:
  void busyChanged(bool busy);

 private:
  void setBusy(bool on);
  void fail(const QString& why);

  QPointer<QWidget> context_;
  std::optional<api::dio_helper::TixoFileData> source_;
  bool busy_ = false;
};

}  // namespace tixo::box::exportBoxToPdf
