#pragma once
// Bulk registration (showUploadFileDialog): the dialog with its reset
// button ("우리의 방\n처음으로 만들기") and the dimmed partial-change button,
// then the file picker for one .xlsx workbook or the first of two .csv
// files. The files are read on a worker, their size checked before a byte is
// read and what they hold within the readers' budgets; a file that cannot be
// read for any reason shows the read-error notice in the user's language.
// The rules of admin_bulk_rules fill the upload lists, also on a worker.
// Meanwhile the dialog shows how far the read and the rules got, and its
// "취소" stops them (the dialog stays, for another file). The confirmation
// names the counts (and the people set aside as duplicates) and its "확인"
// replaces the roster with one "resetusers" request. Nothing is sent before
// that "확인". A refused request shows the failure notice and keeps the
// roster and the lists as they were; the dialogs stay open for another try.

#include "admin/admin_manager_state.h"
#include "widgets/dialog_layer.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tixo {
class Timer;
class WorkProgress;
}  // namespace tixo

namespace tixo::admin {

class BulkUploadDialog : public tixo::widgets::DialogLayer {
  Q_OBJECT
 public:
  // The stages of a run, as its progress shows them.
  enum Stage { readingFile = 1, fetchingMembers = 2, checkingRows = 3 };

  BulkUploadDialog(_LayoutAdminManagerViewState& state, QWidget* context);
  ~BulkUploadDialog() override;
  QPushButton* resetButton() const { return reset_; }
  QPushButton* partialButton() const { return partial_; }
  QPushButton* cancelButton() const { return cancel_; }
  QWidget* progressPanel() const { return progressPanel_; }
  QLabel* progressLabel() const { return progressLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  // A file is being read or a notice is open over the dialog.
  bool busy() const { return busy_; }
  void setBusy(bool on);

  // Work that shows its progress here until endWork(): "취소" asks it to
  // stop instead of closing the dialog, and closing the dialog stops it.
  std::shared_ptr<tixo::WorkProgress> beginWork(Stage stage);
  void setStage(Stage stage, qint64 total = 0);
  void endWork();
  bool working() const { return bool(work_); }
  // What the panel shows now (also on every tick while work runs).
  void showProgress();

 Q_SIGNALS:
  // "취소" (or the close button) while work runs.
  void stopRequested();

 private:
  void cancelPressed();
  void updateReset();

  QPointer<_LayoutAdminManagerViewState> state_;
  QPushButton* reset_ = nullptr;
  QPushButton* partial_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QGraphicsOpacityEffect* resetDim_ = nullptr;
  QWidget* progressPanel_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  tixo::Timer* ticker_ = nullptr;
  std::shared_ptr<tixo::WorkProgress> work_;
  bool busy_ = false;
};

void showUploadFileDialog(_LayoutAdminManagerViewState& state, QWidget* context);

// The reset button: the picker, then the workbook or the CSV path.
QCoro::Task<> bulk_upload_wholeUserInformations_And_PublicRoomSetup(
    QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog);
// One CSV file; pass is "", "teacher" or "student" (the table read from
// the first file), cntTypeCount the records that file added.
QCoro::Task<> _csv_uploasd_process(QPointer<_LayoutAdminManagerViewState> state,
                                   QPointer<BulkUploadDialog> dialog, QString path, int cntTypeCount = 0,
                                   QString pass = QString());

// The notices, over `context`; each completes when it closes.
QCoro::Task<> showMessageDialogFail(QPointer<QWidget> context, QString message);
QCoro::Task<> showReadErrorNotice(QPointer<QWidget> context, QString message);
// The confirmation: "확인" sends the upload list (true once the server took
// it), "취소" empties the lists.
QCoro::Task<bool> showMessageDialogSuccess_for_upload_wholeInformations(
    QPointer<_LayoutAdminManagerViewState> state, QPointer<BulkUploadDialog> dialog, QString message);

}  // namespace tixo::admin
