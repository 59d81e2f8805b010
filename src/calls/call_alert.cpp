/*
 * Puts the calls' alert and their short notice line into an existing window as child widgets. Both
 * ways to open the alert find a window through callRootWindow, build an AlertLayer in it, show it
 * and give it the focus, so that Escape reaches it. showCallAlert returns the layer at once, while
 * askCallAlert waits in untilDestroyed until the layer object is gone. The layer deletes itself on
 * closing, so a pointer to it that is kept needs a guard such as QPointer.
 */
#include "calls/call_alert.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tixo::calls {

namespace {

// Black at 40 %: the alpha byte 0x66 is 102 of 255.
constexpr QRgb kScrim = 0x66000000u;
constexpr QRgb kDarkScrim = 0x73000000u;  // black at 45 %
constexpr int kCardWidth = 320;
constexpr int kMargin = 16;

// Covers its parent window and follows that window's size through an event filter. The window must
// not be null, since the constructor installs the filter on it. As a child, the layer also goes
// when the window is destroyed.
class AlertLayer : public QWidget {
 public:
  AlertLayer(QWidget* window, const QString& text, QRgb scrim) : QWidget(window), scrim_(scrim) {
    setObjectName(QString::fromLatin1(kCallAlertName));
    // With this set, close() is enough to end the layer: the button and Escape both rely on it for
    // the deletion that askCallAlert waits for.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("call_alert_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#call_alert_card { background: #FFFFFF; border-radius: 14px; }"
                       "QPushButton { border: none; padding: 12px; color: #1F6FEB; }"
                       "QPushButton:hover { background: #F1F3F5; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 22, 20, 8);
    column->setSpacing(14);
    // A fixed text the label table holds shows in the user's language.
    auto* label = new QLabel(getLocalizedLabel(text), card);
    label->setObjectName(QStringLiteral("call_alert_text"));
    label->setWordWrap(true);
    label->setFont(widgets::lib_veko_ui::vekoFont(15));
    column->addWidget(label);
    auto* ok = new QPushButton(foundation::veko_localization::getLocalizedLabel(QStringLiteral("ok")), card);
    ok->setObjectName(QStringLiteral("call_alert_ok"));
    ok->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
    ok->setCursor(Qt::PointingHandCursor);
    column->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, this, &QWidget::close);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // Must be set before fit() runs, because fit() uses card_ without a check.
    card_ = card;
    window->installEventFilter(this);
    fit();
  }

 protected:
  // The window already has its new size when its resize event arrives, so fit() reads the new
  // rectangle. The event is passed on, not swallowed, and the window still handles it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fit();
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(scrim_));
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }  // the ground keeps the taps

 private:
  void fit() {
    if (QWidget* over = parentWidget()) setGeometry(over->rect());
    // 320 wide where there is room, otherwise the window less both margins, but not under 200: a
    // window 300 wide gives 268, one 180 wide gives 200. The width is fixed first because the
    // height below is computed from it.
    card_->setFixedWidth(std::min(kCardWidth, std::max(200, width() - 2 * kMargin)));
    // The wrapped text sets the card's height for its width.
    if (QLayout* column = card_->layout()) card_->setFixedHeight(column->totalHeightForWidth(card_->width()));
    // Brings the layer above siblings that were added to the window or raised since the last fit.
    raise();
  }

  QRgb scrim_;
  QWidget* card_ = nullptr;
};

}  // namespace

QCoro::Task<> untilDestroyed(QObject* object) {
  // Looked at on every turn of a short pause: a layer may go from inside
  // any of its own handlers, so nothing of its own is relied on.
  QPointer<QObject> watched(object);
  // QPointer turns null when the object is destroyed, so the loop ends at the first look after
  // that, about 30 ms later at most while the event loop is free. A null object ends it without a
  // pause.
  while (watched) {
    auto pausing = tixo::sleepFor(tixo::Millis(30));
    co_await pausing;
  }
}

QWidget* callRootWindow(QWidget* context) {
  if (context) return context->window();
  if (QWidget* snacks = tixo::widgets::snackContext()) return snacks->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return w;
  return nullptr;
}

// The text is taken by value so that the coroutine owns it across its wait; `over` is used before
// the first suspension and not afterwards.
QCoro::Task<> askCallAlert(QWidget* over, QString text) {
  QWidget* window = callRootWindow(over);
  if (!window) {
    tixoDebugPrint(QStringLiteral("call alert without a window: ") + text);
    co_return;
  }
  // Guarded because show() and setFocus() run event handlers; if the layer were gone by then,
  // data() gives null and the wait ends at once.
  QPointer<QWidget> layer(new AlertLayer(window, text, kDarkScrim));
  layer->show();
  layer->setFocus();
  // The layer deletes itself when it closes; its parent window takes it
  // along when that goes first.
  auto closing = untilDestroyed(layer.data());
  co_await closing;
}

QWidget* showCallAlert(const QString& text) {
  QWidget* window = callRootWindow();
  if (!window) {
    tixoDebugPrint(QStringLiteral("call alert without a window: ") + text);
    return nullptr;
  }
  auto* layer = new AlertLayer(window, text, kScrim);
  layer->show();
  layer->setFocus();
  return layer;
}

QWidget* showCallNotice(QWidget* window, const QString& label) {
  if (!window) window = callRootWindow();
  const QString text = getLocalizedLabel(label);
  if (!window) {
    tixoDebugPrint(QStringLiteral("call notice without a window: ") + text);
    return nullptr;
  }
  auto* line = new QLabel(text, window);
  line->setObjectName(QString::fromLatin1(kCallNoticeName));
  line->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  line->setStyleSheet(QStringLiteral(
      "QLabel { background: rgba(20, 22, 28, 230); color: #FFFFFF; border-radius: 18px; padding: 10px 18px; "
      "font-size: 15px; }"));
  // Leaves at least 24 free on each side: a window 400 wide allows 352. The limit comes before
  // adjustSize(), which wraps the text within it, and move() then needs the resulting size to
  // centre the line and keep it 72 above the bottom.
  line->setMaximumWidth(std::max(120, window->width() - 48));
  line->adjustSize();
  line->move((window->width() - line->width()) / 2, window->height() - line->height() - 72);
  line->show();
  line->raise();
  tixo::Timer::singleShot(kCallNoticeTime, line, [line] { line->deleteLater(); });
  return line;
}

}  // namespace tixo::calls
