/*
 * Builds a modal notice with a title, a text and one button, and reports its end through a
 * callback that runs at most once. The button leads to accept, accept to finished, and finished
 * runs the callback and schedules the deletion.
 */
#include "widgets/notice_dialog.h"

#include "foundation/labels.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tixo::widgets {

// The returned pointer is valid only until the dialog has closed and deleted itself.
QDialog* showNoticeDialog(const domain::notice_hooks::Notice& notice, std::function<void()> closed) {
  auto* dialog = new QDialog(QApplication::activeWindow());
  dialog->setObjectName(notice.objectName);
  dialog->setModal(true);
  dialog->setWindowTitle(notice.title);

  auto* layout = new QVBoxLayout(dialog);
  auto* title = new QLabel(notice.title, dialog);
  title->setObjectName(QStringLiteral("title"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title);

  auto* content = new QLabel(notice.text, dialog);
  content->setObjectName(QStringLiteral("content"));
  // Markup in the notice text is shown literally instead of being rendered.
  content->setTextFormat(Qt::PlainText);
  content->setWordWrap(true);
  layout->addWidget(content);

  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(getLocalizedLabel(QStringLiteral("ok")), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);

  // Finished (its action, the desktop's close) or destroyed with its parent
  // window: `closed` runs on the first of the two only.
  auto once = std::make_shared<std::function<void()>>(std::move(closed));
  auto fire = [once] {
    // The callback is moved out before it is called, so if it destroys the dialog itself, the
    // nested call finds an empty function.
    if (*once) std::exchange(*once, {})();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, fire] {
    fire();
    dialog->deleteLater();
  });
  // After a normal close this finds the shared function already empty and does nothing.
  QObject::connect(dialog, &QObject::destroyed, fire);

  dialog->show();
  return dialog;
}

void installNoticeDialog() {
  domain::notice_hooks::setShow([](const domain::notice_hooks::Notice& notice, std::function<void()> closed) {
    showNoticeDialog(notice, std::move(closed));
  });
}

}  // namespace tixo::widgets
