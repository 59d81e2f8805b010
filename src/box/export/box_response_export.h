#pragma once
// The check screen's exports: the menu bar's download button and what it
// starts. One answer as a PDF (the answers on screen drawn onto the
// background by box_answer_pdf), several answers as one PDF each, packed
// into a ZIP archive, and all submitted answers as a spreadsheet. Files
// are written into the documents folder first; on the desktop the user
// then picks the final place, the file is copied there and opened with its
// default application (offered on the share sheet when that fails).
//
// The drawing, the archive and the workbook are made on a worker thread;
// the screen shows its busy indicator (the state's isExporting) and, for a
// batch, a progress snack. One export runs at a time; every way out clears
// isExporting, and a failure says "내려받기 실패!" (never a success).
//
// A batch shows each answer on the screen in turn as it is drawn (values,
// sketches, tab label), as if it had been opened; file names are made
// unique within the batch, so two authors of one name give two files.

#include "box/check/response_check_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::box::box_export {

class ResponseExport : public QObject {
  Q_OBJECT
 public:
  // The exporter of a check screen's state, made on first use (a child of
  // the state, so it ends with it).
  static ResponseExport& of(ResponseCheckState* state);

  // The widget the dialogs and snacks open over.
  void setContext(QWidget* w) { context_ = w; }

  // The download button: by the selected content tab, the data sheet as a
  // spreadsheet, the page's answer as a PDF, or the answers picked in the
  // response list (one: opened and exported as a PDF; more: one ZIP; one
  // the viewer may not see: the refusal and nothing). Nothing while the
  // status view is on.
  QCoro::Task<> download();

  // The answers on screen as a PDF named after the response's author; the
  // chosen file (desktop) or the documents-folder file; none when there is
  // no background, the dialog was cancelled or it failed.
  QCoro::Task<std::optional<QString>> exportBoxToPdf(BoxUserResponsePtr response);
  // One PDF per answer in the documents folder, in order; empty without a
  // background or on failure.
  QCoro::Task<QStringList> exportSelectedBoxToPdf(QList<BoxUserResponsePtr> responses);
  // Those PDFs in one archive "<title>_<yyyyMMdd>.zip".
  QCoro::Task<std::optional<QString>> exportSelectedBoxToZip(QList<BoxUserResponsePtr> responses);
  // The submitted answers of the box as "<title>.xlsx"; none for a box
  // without items, a cancelled dialog or a failure.
  QCoro::Task<std::optional<QString>> esportBoxToExcel(BoxMainPtr box);

 private:
  explicit ResponseExport(ResponseCheckState* state);
  QCoro::Task<std::optional<QStringList>> drawBatch(QList<BoxUserResponsePtr> responses);
  // Shows the answer on the screen as the batch draws it.
  void loadResponse(const BoxUserResponsePtr& response);
  std::optional<QString> authorName(const BoxUserResponsePtr& response) const;
  // Copies the documents-folder file to a place the user picks and opens
  // it there; the chosen path or none.
  QCoro::Task<std::optional<QString>> handOut(QString written, QString dialogTitle, QString suggestedName,
                                              QString mimeType, QString subject);
  void setExporting(bool on);
  void fail(const QString& why);

  QPointer<ResponseCheckState> state_;
  QPointer<QWidget> context_;
};

}  // namespace tixo::box::box_export
