/*
 * Builds a dialog from a title and a list of labels, waits for it to close and hands back the
 * index of the clicked row. chooseOption() is a coroutine: it wires the rows to a shared result,
 * suspends while the dialog is open and reads the result after it resumes. A file-wide pointer
 * also notes the dialog, which is how currentOptionDialog() finds it.
 */
#include "schedule/schedule_option_dialog.h"

#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tixo::schedule::schedule_dialogs {

namespace {

// Becomes null by itself once the dialog is destroyed; a later dialog overwrites it.
QPointer<QDialog> openDialog;

constexpr int kRowHeight = 48;
constexpr int kMinWidth = 260;

QPushButton* row(const QString& label, const QString& name, bool bold, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setObjectName(name);
  button->setFlat(true);
  button->setMinimumHeight(kRowHeight);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(widgets::lib_veko_ui::vekoFont(15, bold ? QFont::Bold : QFont::Normal));
  button->setStyleSheet(
      QStringLiteral("QPushButton { text-align: center; border: none; border-radius: 10px;"
                     " color: #202020; background: transparent; padding: 0 16px; }"
                     "QPushButton:hover { background: #EEF3FA; }"));
  return button;
}

}  // namespace

QCoro::Task<int> chooseOption(QWidget* context, QString title, QStringList labels, QString cancelLabel) {
  QWidget* owner = context ? context->window() : nullptr;
  QPointer<QDialog> dialog = new QDialog(owner);
  dialog->setObjectName(QStringLiteral("schedule_option_dialog"));
  dialog->setWindowTitle(title);
  dialog->setMinimumWidth(kMinWidth);
  dialog->setStyleSheet(QStringLiteral("QDialog { background: #FCFCFE; }"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(2);
  auto* heading = new QLabel(title, dialog);
  heading->setObjectName(QStringLiteral("option_title"));
  heading->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  heading->setAlignment(Qt::AlignCenter);
  heading->setMinimumHeight(36);
  layout->addWidget(heading);
  // Starts at -1 and changes only on an option click, so closing in another way answers -1. Shared
  // ownership keeps the value readable even after the dialog and its handlers are gone.
  auto chosen = std::make_shared<int>(-1);
  for (int i = 0; i < labels.size(); ++i) {
    // The callers match the answer by its index, so the fixed texts they
    // hand over show in the user's language.
    QPushButton* b = row(getLocalizedLabel(labels[i]), QStringLiteral("option_%1").arg(i), false, dialog);
    // With the dialog as context the handler is disconnected when the dialog dies, so the raw
    // pointer d is not used after that. i is copied: the third row stores 2.
    QObject::connect(b, &QPushButton::clicked, dialog, [d = dialog.data(), chosen, i] {
      *chosen = i;
      d->accept();
    });
    layout->addWidget(b);
  }
  // An empty label, the default, leaves out both the gap and the row.
  if (!cancelLabel.isEmpty()) {
    layout->addSpacing(8);
    QPushButton* cancel = row(getLocalizedLabel(cancelLabel), QStringLiteral("option_cancel"), true, dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(cancel);
  }
  dialog->setWindowModality(Qt::WindowModal);
  openDialog = dialog;
  auto asking = tixo::widgets::askDialog(dialog, context);
  co_await asking;
  co_return *chosen;
}

QDialog* currentOptionDialog() { return openDialog.data(); }

}  // namespace tixo::schedule::schedule_dialogs
