#pragma once
// What the box editor screens need of dialogs, snacks, file dialogs, sheets
// and the box card, reached through named operations:
//
//   ask             a dialog in the window that only its buttons close: an
//                   optional title, a text, a content widget, and the
//                   buttons; the answer is the pressed button's position
//                   (-1 when it went away unanswered) (widgets/dialog_layer)
//   showTextSnack   the 100 x 100 text snack at the middle of the screen
//                   ("저장하기!", "저장 실패!", "전송하기!", ...)
//   pickFiles       the file open dialog for one or several files of a type
//                   group ("PDFs", "IMAGEs") (widgets/file_dialogs)
//   showSheet       a full-height sheet over the window holding a picker
//                   (view_veko_userprofile.showVekoBottomSheet); completes
//                   when it closes
//   makeBoxCard     the box card (BoxCardWidget: thumbnail address, box,
//                   scale, in its chat form) of the send confirmation; until
//                   the box lists install theirs, a plain preview card
//
// The dialogs and the file dialog are always the shipped ones (tests press
// their buttons); the snack, sheet and card have hooks, whose empty
// function restores the default.

#include "box/model/model_box_main.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::box::box_editor_hooks {

struct AskRequest {
  QString title;  // none when empty
  QString text;
  QStringList buttons;
  // Builds the content shown between the title and the text (the send
  // preview).
  std::function<QWidget*(QWidget* parent)> content;
};

struct Hooks {
  std::function<QCoro::Task<>(QWidget* context, QString text)> showTextSnack;
  std::function<QCoro::Task<>(QWidget* context, QWidget* content)> showSheet;
  std::function<QWidget*(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                         QWidget* parent)>
      makeBoxCard;
};

Hooks& hooks();
void resetHooks();

// --- callers' side ---
QCoro::Task<int> ask(QWidget* context, AskRequest request);
// One "확인" button.
QCoro::Task<> alert(QWidget* context, QString title, QString text);
QCoro::Task<> showTextSnack(QWidget* context, QString text);
QCoro::Task<QStringList> pickFiles(QWidget* context, bool multiple, QString groupLabel,
                                   QStringList extensions);
// The sheet closes when the content emits a closeRequested() signal or is
// destroyed.
QCoro::Task<> showSheet(QWidget* context, QWidget* content);
QWidget* makeBoxCard(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                     QWidget* parent);

}  // namespace tixo::box::box_editor_hooks
