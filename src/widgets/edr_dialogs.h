#pragma once
// The school-record screens' dialog helpers, shared with the portfolio
// screens:
//   - the loading dialog: a modal layer with a message over the dark ground
//     of the window, which the user cannot dismiss (no Escape, no tap);
//     closing it closes that very layer, never another one opened above it;
//   - the error snack: the text on a red bar with a close icon;
//   - the memo dialog "선생님 메모 수정하기": a text field with the starting
//     text and "저장하기", which shows "변경사항을 저장 중 입니다" while the
//     save function runs and closes when it succeeds. A save that fails (an
//     error, or a refusal: the save function answers false) keeps the dialog
//     open with the edited text and "저장에 실패했습니다. 다시 시도해주세요.".

#include "models/model_user.h"
#include "widgets/dialog_layer.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tixo::widgets::loading_dialog {

// Shows the loading layer in the window of `context`; null when there is no
// window to stand in.
QPointer<tixo::widgets::DialogLayer> showLoadingDialog(QWidget* context, const QString& message);
// Closes the layer showLoadingDialog returned (nothing when it is gone).
void closeLoadingDialog(const QPointer<tixo::widgets::DialogLayer>& dialog);

}  // namespace tixo::widgets::loading_dialog

namespace tixo::widgets::showMySnackBar {

// The error bar over the foot of context's window; null without a window.
QLabel* showErrorSnackBar(QWidget* context, const QString& text);

}  // namespace tixo::widgets::showMySnackBar

namespace tixo::widgets::edr_memo {

// Keys of the label table, shown in the user's language.
inline constexpr auto kTitle = "선생님 메모 수정하기";
inline constexpr auto kSave = "저장하기";
inline constexpr auto kSaving = "변경사항을 저장 중 입니다";
inline constexpr auto kSaveFailed = "저장에 실패했습니다. 다시 시도해주세요.";

// Stores the edited text; true when it was stored. An exception counts as
// a failure as well.
using SaveFn = std::function<QCoro::Task<bool>(QString text)>;

// The memo dialog (a layer in the window of `context`); shown and awaited by
// showEditTcommentModal.
class EditTcommentDialog : public tixo::widgets::DialogLayer {
  Q_OBJECT
 public:
  EditTcommentDialog(QWidget* context, SaveFn save, const QString& startText, const UserPtr& user);

  QString text() const;
  bool isSaving() const { return saving_; }

 private:
  QCoro::Task<> save();

  SaveFn save_;
  QPlainTextEdit* field_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* error_ = nullptr;
  bool saving_ = false;
};

}  // namespace tixo::widgets::edr_memo

// Shows the memo dialog and completes when it has closed (saved, or closed
// with "×").
QCoro::Task<> showEditTcommentModal(QWidget* context, tixo::widgets::edr_memo::SaveFn save, QString startText,
                                    UserPtr user);
