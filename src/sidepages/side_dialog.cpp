/*
 * Shows an alert as a child widget laid over the whole window and lets a coroutine wait for its
 * answer. The coroutine creates a latch, gives the layer a callback that fires it, shows the layer
 * and awaits the latch's signal. A button press answers with its index and then closes the layer.
 * A layer that is destroyed without a press answers -1 from its destructor, so the waiting code
 * still gets a result.
 */
#include "sidepages/side_dialog.h"

#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>

namespace tixo::sidepages {

namespace {

// The top byte is the alpha: 0x66 is 102 of 255, so the page shows through black at 40 percent.
constexpr QRgb kScrim = 0x66000000u;
constexpr int kCardWidth = 300;
constexpr int kCardRadius = 14;
constexpr int kMargin = 16;

// Fires once with the answer; the awaiting code holds it.
class AnswerLatch : public QObject {
  Q_OBJECT
 public:
  void fire(int index) {
    // Only the first answer counts; a later one neither changes the value nor emits again.
    if (done) return;
    value = index;
    done = true;
    Q_EMIT answered();
  }
  int value = -1;
  bool done = false;
 Q_SIGNALS:
  void answered();
};

class AlertLayer final : public QWidget {
 public:
  AlertLayer(QWidget* window, QWidget* context, const QString& text, const QStringList& buttons,
             std::function<void(int)> answer)
      : QWidget(window), context_(context), answer_(std::move(answer)) {
    setObjectName(QStringLiteral("side_alert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("side_alert_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#side_alert_card { background: #FFFFFF; border-radius: %1px; }"
                                       "QPushButton { border: none; padding: 10px 14px; font-size: 15px;"
                                       " color: #1E6FBF; }"
                                       "QPushButton:hover { background: #F1F3F5; }")
                            .arg(kCardRadius));
    card->setFixedWidth(kCardWidth);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 24, 14, 10);
    column->setSpacing(18);
    auto* label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("side_alert_text"));
    // Plain text keeps a message that happens to contain markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(widgets::lib_veko_ui::vekoFont(15));
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
      auto* button = new QPushButton(buttons[i], card);
      button->setObjectName(QStringLiteral("side_alert_button_%1").arg(i));
      button->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Medium));
      button->setCursor(Qt::PointingHandCursor);
      // The loop index serves as both the object name's suffix and the answer: with the buttons
      // {"No", "Yes"}, pressing "Yes" gives 1.
      connect(button, &QPushButton::clicked, this, [this, i] { finish(i); });
      row->addWidget(button);
    }
    column->addLayout(row);
    window->installEventFilter(this);
    fit();
  }
  // Covers the endings without a press, such as the window deleting its children; after a press
  // the callback is already empty and this does nothing.
  ~AlertLayer() override { answerOnce(-1); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fit();
    // The resize is only observed; the window still handles it itself.
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kScrim));
  }
  // Accepting the press keeps a click on the dimmed ground from reaching the window behind, and it
  // does not close the alert.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    fit();
    setFocus();
  }

 private:
  void fit() {
    if (QWidget* over = parentWidget()) setGeometry(over->rect());
    raise();
  }
  void answerOnce(int index) {
    if (!answer_) return;
    // The callback is taken out and the member emptied before the call, so a second answer
    // arriving during it finds nothing to run.
    auto fn = std::move(answer_);
    answer_ = {};
    fn(index);
  }
  void finish(int index) {
    // The page behind may have closed while the alert stood.
    answerOnce(context_ ? index : -1);
    close();
  }

  QPointer<QWidget> context_;
  std::function<void(int)> answer_;
};

}  // namespace

QCoro::Task<int> askAlert(QWidget* context, QString text, QStringList buttons) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return -1;
  auto latch = std::make_unique<AnswerLatch>();
  // The window owns the layer and this coroutine owns the latch, so the callback holds a QPointer
  // and drops an answer that comes after the latch is gone.
  auto* layer =
      new AlertLayer(window, context, text, buttons, [p = QPointer<AnswerLatch>(latch.get())](int i) {
        if (p) p->fire(i);
      });
  // The page going away answers for it.
  QObject::connect(context, &QObject::destroyed, layer, &QWidget::close);
  layer->show();
  // A signal emitted before the wait begins would be missed, so an answer already given is read
  // directly instead of awaited.
  if (!latch->done) {
    auto answered = qCoro(latch.get(), &AnswerLatch::answered);
    co_await answered;
  }
  co_return latch->value;
}

}  // namespace tixo::sidepages

#include "side_dialog.moc"
