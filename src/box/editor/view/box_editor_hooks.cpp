#include "box/editor/view/box_editor_hooks.h"

#include "box/editor/view/box_card_preview.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace box_editor_hooks {

namespace {

// A dialog that only its buttons close: Escape and the window's close
// button do nothing.
class AlertDialog final : public QDialog {
 public:
  explicit AlertDialog(QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
  void reject() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
  }
};

QDialog* buildAlert(QWidget* context, const AskRequest& request) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new AlertDialog(window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setWindowTitle(request.title.isEmpty() ? QStringLiteral(" ") : request.title);
  dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  if (!request.title.isEmpty()) {
    auto* title = new QLabel(request.title, dialog);
    title->setFont(lib_veko_ui::vekoFont(17, QFont::Bold));
    title->setWordWrap(true);
    column->addWidget(title);
  }
  if (request.content) {
    if (QWidget* content = request.content(dialog)) column->addWidget(content, 0, Qt::AlignHCenter);
  }
  if (!request.text.isEmpty()) {
    auto* text = new QLabel(request.text, dialog);
    text->setFont(lib_veko_ui::vekoFont(14));
    text->setWordWrap(true);
    text->setMinimumWidth(260);
    text->setMaximumWidth(420);
    column->addWidget(text);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (int i = 0; i < request.buttons.size(); ++i) {
    auto* button = new QPushButton(request.buttons.at(i), dialog);
    button->setFont(lib_veko_ui::vekoFont(14, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #1E88E5; padding: 6px 12px; border: none; }"
                       "QPushButton:hover { background: #EBEBEB; border-radius: 6px; }"));
    if (i == request.buttons.size() - 1) button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(i); });
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  return dialog;
}

QCoro::Task<int> defaultAsk(QWidget* context, AskRequest request) {
  QPointer<QDialog> dialog = buildAlert(context, request);
  dialog->open();
  if (!dialog) co_return -1;
  const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
  co_return answer;
}

QCoro::Task<> defaultSnack(QWidget* context, QString text) {
  if (!context) co_return;
  QWidget* window = context->window();
  // The box's top-left corner at (width / 2 - 50, height / 2); the snack is
  // placed by its left edge and its distance from the window's bottom.
  const QSizeF size(100, 100);
  const QPointF offset(window->width() / 2.0 - 50, window->height() / 2.0 - size.height());
  auto showing = lib_veko_ui::showVekoCommonTextSnack(context, std::move(text), size, offset);
  co_await showing;
}

QCoro::Task<QStringList> defaultPickFiles(QWidget* context, bool multiple, QString groupLabel,
                                          QStringList extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setNameFilter(groupLabel + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                        QLatin1Char(')'));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  if (!dialog) co_return QStringList{};
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog || result != QDialog::Accepted) co_return QStringList{};
  co_return dialog->selectedFiles();
}

// The sheet: a scrim over the window and a full-height panel holding the
// content, up to 560 wide, centred.
class Sheet final : public QWidget {
 public:
  Sheet(QWidget* window, QWidget* content) : QWidget(window), content_(content) {
    setAttribute(Qt::WA_StyledBackground, false);
    content_->setParent(this);
    content_->show();
    place();
    window->installEventFilter(this);
  }
  void place() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    const int w = std::min(width(), 560);
    content_->setGeometry((width() - w) / 2, 12, w, height() - 12);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QPointer<QWidget> content_;
};

QCoro::Task<> defaultShowSheet(QWidget* context, QWidget* content) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window || !content) {
    delete content;
    co_return;
  }
  QPointer<Sheet> sheet = new Sheet(window, content);
  sheet->raise();
  sheet->show();
  auto* closer = new QObject(sheet);
  QObject::connect(content, SIGNAL(closeRequested()), closer, SLOT(deleteLater()));
  QObject::connect(content, &QObject::destroyed, closer, &QObject::deleteLater);
  co_await qCoro(closer, &QObject::destroyed);
  if (sheet) sheet->deleteLater();
}

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<int> ask(QWidget* context, AskRequest request) {
  auto asking =
      hooks().ask ? hooks().ask(context, std::move(request)) : defaultAsk(context, std::move(request));
  co_return co_await asking;
}

QCoro::Task<> alert(QWidget* context, QString title, QString text) {
  auto asking = ask(context, AskRequest{.title = std::move(title),
                                        .text = std::move(text),
                                        .buttons = {getLocalizedLabel(QStringLiteral("ok"))},
                                        .content = {}});
  co_await asking;
}

QCoro::Task<> showTextSnack(QWidget* context, QString text) {
  auto showing = hooks().showTextSnack ? hooks().showTextSnack(context, std::move(text))
                                       : defaultSnack(context, std::move(text));
  co_await showing;
}

QCoro::Task<QStringList> pickFiles(QWidget* context, bool multiple, QString groupLabel,
                                   QStringList extensions) {
  auto picking = hooks().pickFiles
                     ? hooks().pickFiles(context, multiple, std::move(groupLabel), std::move(extensions))
                     : defaultPickFiles(context, multiple, std::move(groupLabel), std::move(extensions));
  co_return co_await picking;
}

QCoro::Task<> showSheet(QWidget* context, QWidget* content) {
  auto showing = hooks().showSheet ? hooks().showSheet(context, content) : defaultShowSheet(context, content);
  co_await showing;
}

QWidget* makeBoxCard(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                     QWidget* parent) {
  if (hooks().makeBoxCard)
    return hooks().makeBoxCard(std::move(thumbnail), std::move(box), scale, isChatItem, parent);
  return new BoxCardPreview(std::move(thumbnail), std::move(box), scale, parent);
}

}  // namespace box_editor_hooks
