#include "support/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace tixo::test {

namespace {

QString plain(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

// A message dialog marks the content widget it holds.
bool isContent(const QWidget* w) { return w->property("dialogContent").toBool(); }

// The dialog's own, not those of a dialog or a content widget inside it.
template <typename W>
QList<W*> ownVisible(QDialog* dialog) {
  QList<W*> out;
  for (W* w : dialog->findChildren<W*>()) {
    if (!w->isVisibleTo(dialog)) continue;
    QWidget* up = w->parentWidget();
    while (up && up != dialog && !qobject_cast<QDialog*>(up) && !isContent(up)) up = up->parentWidget();
    if (up == dialog) out << w;
  }
  std::sort(out.begin(), out.end(), [dialog](const W* a, const W* b) {
    const QPoint pa = a->mapTo(dialog, QPoint(0, 0));
    const QPoint pb = b->mapTo(dialog, QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return out;
}

bool visibleDialog(QWidget* w) {
  auto* dialog = qobject_cast<QDialog*>(w);
  return dialog && dialog->isVisible();
}

}  // namespace

QList<QDialog*> openDialogs() {
  QList<QDialog*> out;
  QWidget* active = QApplication::activeWindow();
  QList<QWidget*> windows = QApplication::topLevelWidgets();
  // The active window's dialogs come last: they are in front.
  std::stable_sort(windows.begin(), windows.end(),
                   [active](QWidget* a, QWidget* b) { return a != active && b == active; });
  for (QWidget* window : windows) {
    if (!window->isVisible()) continue;
    if (visibleDialog(window)) out << static_cast<QDialog*>(window);
    // Layers in the window, in their stacking order (raise() puts a layer
    // last among its siblings).
    for (QDialog* layer : window->findChildren<QDialog*>()) {
      if (!layer->isWindow() && layer->isVisible() && layer->window() == window) out << layer;
    }
  }
  // A modal dialog window stands in front of everything else.
  if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
    out.removeAll(modal);
    out << modal;
  }
  return out;
}

QDialog* frontDialog() {
  const QList<QDialog*> open = openDialogs();
  return open.isEmpty() ? nullptr : open.last();
}

SeenDialog describe(QDialog* dialog) {
  SeenDialog seen;
  if (!dialog) return seen;
  seen.name = dialog->objectName();
  seen.isFileDialog = qobject_cast<QFileDialog*>(dialog) != nullptr;
  for (const QWidget* w : dialog->findChildren<QWidget*>())
    if (isContent(w)) seen.hasContent = true;
  QStringList lines;
  for (QLabel* label : ownVisible<QLabel>(dialog)) {
    if (label->objectName() == QLatin1String("dialog_title")) {
      seen.title = label->text();
    } else if (!label->text().isEmpty()) {
      lines << label->text();
    }
  }
  if (seen.title.isEmpty() && dialog->isWindow()) seen.title = dialog->windowTitle().trimmed();
  seen.text = lines.join(QLatin1Char('\n'));
  // A file dialog's text is the name in its file name field.
  if (seen.isFileDialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.text = name ? name->text() : QString();
  }
  for (QAbstractButton* button : ownVisible<QAbstractButton>(dialog))
    if (!button->text().isEmpty()) seen.buttons << plain(button->text());
  return seen;
}

QAbstractButton* dialogButton(QDialog* dialog, const QString& text) {
  if (!dialog) return nullptr;
  for (QAbstractButton* button : ownVisible<QAbstractButton>(dialog))
    if (plain(button->text()) == plain(text)) return button;
  return nullptr;
}

std::optional<SeenDialog> waitForDialog(std::chrono::milliseconds bound) {
  if (!waitUntil([] { return frontDialog() != nullptr; }, bound)) return std::nullopt;
  return describe(frontDialog());
}

bool waitForNoDialog(std::chrono::milliseconds bound) {
  return waitUntil([] { return openDialogs().isEmpty(); }, bound);
}

bool pressDialogButton(const QString& text, std::chrono::milliseconds bound) {
  QPointer<QAbstractButton> button;
  const bool found = waitUntil(
      [&] {
        button = dialogButton(frontDialog(), text);
        return button && button->isEnabled();
      },
      bound);
  if (!found) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

namespace {

QFileDialog* waitForFileDialog(std::chrono::milliseconds bound) {
  QPointer<QFileDialog> dialog;
  waitUntil(
      [&] {
        dialog = qobject_cast<QFileDialog*>(frontDialog());
        return dialog != nullptr;
      },
      bound);
  return dialog;
}

QAbstractButton* fileDialogButton(QFileDialog* dialog, bool accept) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!box) return nullptr;
  for (QAbstractButton* button : box->buttons()) {
    const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
    if (accept && role == QDialogButtonBox::AcceptRole) return button;
    if (!accept && role == QDialogButtonBox::RejectRole) return button;
  }
  return nullptr;
}

// Typing goes to the window in front and to its focused field: the dialog
// is made the active window (as the user's click on it does) and its name
// field takes the focus, both waited for as the window system reports them.
// A window's activation comes from the window system after it is shown, and
// may still be on its way (or go to the window behind, shown just before)
// when the dialog is answered. A name typed into a dialog that is not active
// is not the dialog's choice: without the focus in its name field, the
// dialog keeps the rows it selected for the typed name, offers those
// instead and leaves its accept button off.
bool focusNameField(QFileDialog* dialog, QLineEdit* name) {
  if (!dialog->isActiveWindow()) dialog->activateWindow();
  if (!waitUntil([&] { return dialog->isActiveWindow(); })) return false;
  name->setFocus(Qt::OtherFocusReason);
  return waitUntil([&] { return name->hasFocus(); });
}

// Replaces the name field's text as the input method (or a paste) hands a
// text over: typed key by key, each "/" would already move the dialog into
// that folder and select its rows.
void enterText(QLineEdit* name, const QString& text) {
  name->selectAll();
  QTest::keyClick(name, Qt::Key_Backspace);
  QInputMethodEvent typing;
  typing.setCommitString(text);
  QApplication::sendEvent(name, &typing);
}

// Presses the accept button once the dialog has taken the typed text in
// (it enables the button when the text names something it may accept).
bool pressAccept(QFileDialog* dialog) {
  QAbstractButton* accept = fileDialogButton(dialog, true);
  if (!accept || !waitUntil([&] { return accept->isEnabled(); })) return false;
  QTest::mouseClick(accept, Qt::LeftButton);
  return true;
}

bool typeInto(QFileDialog* dialog, const QString& path) {
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name || !focusNameField(dialog, name)) return false;
  enterText(name, path);
  const QPointer<QFileDialog> shown(dialog);
  if (!pressAccept(dialog)) return false;
  // Taken: the dialog closes (it stays open when it did not take the name,
  // a folder it moved into, say).
  return waitUntil([&] { return !shown || !shown->isVisible(); });
}

bool cancel(QFileDialog* dialog) {
  QAbstractButton* button = fileDialogButton(dialog, false);
  if (!button) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

}  // namespace

bool chooseInFileDialog(const QString& path, std::chrono::milliseconds bound) {
  QFileDialog* dialog = waitForFileDialog(bound);
  return dialog && typeInto(dialog, path);
}

bool cancelFileDialog(std::chrono::milliseconds bound) {
  QFileDialog* dialog = waitForFileDialog(bound);
  return dialog && cancel(dialog);
}

// --- answering as dialogs open ---

DialogAnswerer::DialogAnswerer() { qApp->installEventFilter(this); }

DialogAnswerer::~DialogAnswerer() { qApp->removeEventFilter(this); }

QStringList DialogAnswerer::texts() const {
  QStringList out;
  for (const SeenDialog& d : seen) out << d.text;
  return out;
}

QStringList DialogAnswerer::titles() const {
  QStringList out;
  for (const SeenDialog& d : seen) out << d.title;
  return out;
}

bool DialogAnswerer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* dialog = qobject_cast<QDialog*>(watched)) {
      // Answered from the event loop, once whoever opened it waits.
      QTimer::singleShot(0, this, [this, d = QPointer<QDialog>(dialog)] { answer(d); });
    }
  }
  return false;
}

void DialogAnswerer::answer(QPointer<QDialog> dialog) {
  if (!dialog || !dialog->isVisible()) return;
  const SeenDialog shown = describe(dialog);
  seen << shown;
  if (onSeen) onSeen(shown);
  if (!dialog || !dialog->isVisible()) return;
  if (auto* file = qobject_cast<QFileDialog*>(dialog.data())) {
    QString path;
    if (fileFor) {
      path = fileFor(shown);
    } else if (!files.isEmpty()) {
      path = files.takeFirst();
    }
    if (path.isEmpty() || !typeInto(file, path)) cancel(file);
    return;
  }
  QAbstractButton* button = nullptr;
  const QList<QAbstractButton*> buttons = [&] {
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : ownVisible<QAbstractButton>(dialog))
      if (!b->text().isEmpty()) out << b;
    return out;
  }();
  if (!presses.isEmpty()) {
    const QString wanted = presses.takeFirst();
    if (wanted.startsWith(QLatin1Char('#'))) {
      button = buttons.value(wanted.mid(1).toInt());
    } else {
      button = dialogButton(dialog, wanted);
    }
  } else if (!buttons.isEmpty()) {
    button = fallbackIndex < 0 ? buttons.last() : buttons.value(fallbackIndex);
  }
  if (button) QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace tixo::test
