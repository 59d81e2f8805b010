#include "box/answer/box_response_hooks.h"

#include "platform/system_launcher.h"
#include "widgets/lib_veko_ui.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace box_response_hooks {

namespace {

// A dialog that only its buttons close: Escape and the window's close
// button do nothing.
class ButtonsOnlyDialog final : public QDialog {
 public:
  explicit ButtonsOnlyDialog(QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
  void reject() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
  }
};

QDialog* buildDialog(QWidget* context, const QString& title, const QString& text,
                     const QStringList& buttons) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new ButtonsOnlyDialog(window);
  dialog->setObjectName(QStringLiteral("box_response_dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
  dialog->setStyleSheet(QStringLiteral("#box_response_dialog { background: white; }"));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  if (!title.isEmpty()) {
    auto* heading = new QLabel(title, dialog);
    heading->setFont(lib_veko_ui::vekoFont(17, QFont::Bold));
    heading->setWordWrap(true);
    column->addWidget(heading);
  }
  auto* body = new QLabel(text, dialog);
  body->setFont(lib_veko_ui::vekoFont(14));
  body->setWordWrap(true);
  body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  body->setMinimumWidth(260);
  body->setMaximumWidth(420);
  column->addWidget(body);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(buttons.at(i), dialog);
    button->setFont(lib_veko_ui::vekoFont(14, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #1E88E5; padding: 6px 12px; border: none; }"
                       "QPushButton:hover { background: #EBEBEB; border-radius: 6px; }"));
    if (i == buttons.size() - 1) button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(i); });
    row->addWidget(button);
  }
  column->addLayout(row);
  return dialog;
}

QCoro::Task<int> defaultAsk(QWidget* context, QString title, QString text, QStringList buttons) {
  QPointer<QDialog> dialog = buildDialog(context, title, text, buttons);
  dialog->open();
  const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
  co_return answer;
}

QCoro::Task<> defaultSnack(QWidget* context, QString text) {
  if (!context) co_return;
  QWidget* window = context->window();
  // Half the screen's width less 50 across, half its height down; the snack
  // is placed by its left edge and its distance from the window's bottom.
  const QSizeF size(100, 100);
  const QPointF offset(window->width() / 2.0 - 50, window->height() / 2.0 - size.height());
  auto showing = lib_veko_ui::showVekoCommonTextSnack(context, std::move(text), size, offset);
  co_await showing;
}

QCoro::Task<std::optional<QString>> defaultSaveDialog(QWidget* context, QString title,
                                                      QString suggestedName) {
  QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(suggestedName);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return dialog->selectedFiles().constFirst();
}

QCoro::Task<bool> defaultOpenFile(QString path) {
  auto opening = tixo::platform::systemLauncher().openFile(std::move(path));
  const bool opened = co_await opening;
  co_return opened;
}

}  // namespace

Hooks& hooks() {
  static Hooks table;
  return table;
}

void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<int> ask(QWidget* context, QString title, QString text, QStringList buttons) {
  if (hooks().ask) {
    auto asking = hooks().ask(context, std::move(title), std::move(text), std::move(buttons));
    const int answer = co_await asking;
    co_return answer;
  }
  auto asking = defaultAsk(context, std::move(title), std::move(text), std::move(buttons));
  const int answer = co_await asking;
  co_return answer;
}

QCoro::Task<> showTextSnack(QWidget* context, QString text) {
  auto showing = hooks().showTextSnack ? hooks().showTextSnack(context, std::move(text))
                                       : defaultSnack(context, std::move(text));
  co_await showing;
}

QCoro::Task<std::optional<QString>> saveFileDialog(QWidget* context, QString title, QString suggestedName) {
  auto asking = hooks().saveFileDialog
                    ? hooks().saveFileDialog(context, std::move(title), std::move(suggestedName))
                    : defaultSaveDialog(context, std::move(title), std::move(suggestedName));
  std::optional<QString> path = co_await asking;
  co_return path;
}

QCoro::Task<bool> openFile(QString path) {
  auto opening = hooks().openFile ? hooks().openFile(std::move(path)) : defaultOpenFile(std::move(path));
  const bool opened = co_await opening;
  co_return opened;
}

}  // namespace box_response_hooks
