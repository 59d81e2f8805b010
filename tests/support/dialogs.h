#pragma once
// Driving the shipped dialogs as a user does: find the dialog in front (a
// layer inside a window or a dialog window of its own), read what it shows,
// press its button by its text, type a path into a file dialog. Nothing is
// replaced: the clicks and keys reach the real widgets.
//
// DialogAnswerer answers the dialogs that open while it lives, by the
// buttons it was told to press, for tests whose steps run a whole flow at
// once; a walk presses each button itself with pressDialogButton.

#include "support/wait.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;

namespace tixo::test {

// What a dialog shows.
struct SeenDialog {
  QString name;   // its object name
  QString title;  // its "dialog_title" label, else the window title
  // The texts of its other visible labels, top to bottom, one a line; for
  // a file dialog, the name in its file name field.
  QString text;
  // Its visible buttons' texts (mnemonic marks removed), top to bottom,
  // left to right.
  QStringList buttons;
  bool isFileDialog = false;
  // It holds a content widget of its own (a message dialog's preview
  // card); the content's labels and buttons are not among the above.
  bool hasContent = false;
};

// The visible dialogs; the one in front (the last one shown over the
// active window) last.
QList<QDialog*> openDialogs();
QDialog* frontDialog();
SeenDialog describe(QDialog* dialog);
// The dialog's visible button with this text (mnemonic marks ignored).
QAbstractButton* dialogButton(QDialog* dialog, const QString& text);

// Waits for a dialog in front and returns what it shows.
std::optional<SeenDialog> waitForDialog(std::chrono::milliseconds bound = kWaitBound);
// Waits until no dialog is open.
bool waitForNoDialog(std::chrono::milliseconds bound = kWaitBound);
// Waits for a dialog in front with a visible, enabled button labelled
// `text` and clicks it. False when none came within the bound.
bool pressDialogButton(const QString& text, std::chrono::milliseconds bound = kWaitBound);
// Waits for a file dialog in front, types `path` into its file name field
// and presses its accept button ("Open", "Save").
bool chooseInFileDialog(const QString& path, std::chrono::milliseconds bound = kWaitBound);
// Waits for a file dialog in front and presses its "Cancel".
bool cancelFileDialog(std::chrono::milliseconds bound = kWaitBound);

class DialogAnswerer : public QObject {
 public:
  DialogAnswerer();
  ~DialogAnswerer() override;

  // The button each next dialog gets pressed, by its text or, for an
  // entry "#n", by its position; once they run out, the button at
  // `fallbackIndex` (from the left; -1: the last one).
  QStringList presses;
  int fallbackIndex = -1;
  // What each next file dialog gets typed; an empty entry, or none left,
  // cancels it. `fileFor`, when set, answers instead (empty: cancel).
  QStringList files;
  std::function<QString(const SeenDialog&)> fileFor;
  // Told of every dialog before it is answered.
  std::function<void(const SeenDialog&)> onSeen;
  // Every dialog answered, in order.
  QList<SeenDialog> seen;

  QStringList texts() const;
  QStringList titles() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answer(QPointer<QDialog> dialog);
};

}  // namespace tixo::test
