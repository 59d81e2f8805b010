#pragma once
// The small pop-ups of the profile, media and settings screens: a choice
// dialog (a title, a text and one or two buttons), a bottom action sheet
// (actions and a cancel button) and a short notice. Each opens as a layer
// inside the window (widgets/dialog_layer.h), never as a window of its own,
// and never blocks the event loop: the answer arrives in a callback or
// through the awaitable forms (widgets/dialog_answer.h), whatever ends the
// pop-up.
//
// The notice is a toast; tests may install a presenter that records it.
// Every text is shown in the user's language: each is looked up in the label
// table (keys and the fixed Korean texts it holds), else shown as given.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::profile::profile_dialogs {

// A dialog closed only through its buttons.
struct Choice {
  QString title;
  QString text;
  QStringList buttons;  // left to right; the answer is the pressed index
};
// An action sheet: the actions top to bottom and the cancel button under
// them; the answer is the action's index, -1 for cancel.
struct ActionSheet {
  QStringList actions;
  QString cancel;
};

using NoticePresenter = std::function<void(QWidget* context, const QString& text)>;

// Installs a notice presenter (tests); an empty function restores the toast.
void setNoticePresenter(NoticePresenter presenter);

// The answer (the pressed index; -1 for a sheet's cancel or when the
// pop-up went away unanswered) reaches `answer`, which may be empty.
void showChoice(QWidget* context, const Choice& choice, std::function<void(int)> answer);
void showSheet(QWidget* context, const ActionSheet& sheet, std::function<void(int)> answer);
// A short text over the screen (a failure the user should know of).
void showNotice(QWidget* context, const QString& text);

// The awaitable forms: the pressed index (-1 when the context went away).
QCoro::Task<int> askChoice(QWidget* context, Choice choice);
QCoro::Task<int> askSheet(QWidget* context, ActionSheet sheet);

}  // namespace tixo::profile::profile_dialogs
