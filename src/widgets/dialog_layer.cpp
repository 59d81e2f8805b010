/*
 * Sizes, stacks and answers the in-window layers and builds the message dialog on them. Geometry
 * runs through fit(), reached from the setters, from show and resize events, and from the event
 * filter on the window and the card. Stacking runs through restack(), which raises the visible
 * sibling layers in the order they were created. MessageDialog fills the card once, in its
 * constructor, and each button ends the layer with its own index. askMessage awaits that index,
 * and showMessage drops it.
 */
#include "widgets/dialog_layer.h"

#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tixo::widgets {

namespace {

// Alpha comes first in a QRgb: 0x66 is 102 of 255, so the black ground covers the window at 40
// percent.
constexpr QRgb kGround = 0x66000000u;
constexpr int kMargin = 16;
constexpr int kDialogWidth = 360;
constexpr int kSheetWidth = 560;
constexpr int kRadius = 14;

quint64 nextOrder() {
  static quint64 order = 0;
  return ++order;
}

}  // namespace

// The window is passed to the base class as parent, so parentWidget() already yields it when
// window_ is set. It may be null, so window_ is tested before it is used.
DialogLayer::DialogLayer(QWidget* context, Placement placement)
    : QDialog(dialogWindowFor(context)),
      placement_(placement),
      window_(parentWidget()),
      cardWidth_(placement == Placement::centre ? kDialogWidth : kSheetWidth) {
  // A child of the window, not a window: the flags a QDialog starts with
  // make it one.
  setWindowFlags(Qt::Widget);
  setProperty(kLayerProperty, true);
  order_ = nextOrder();
  // Qt then does not erase the layer before paintEvent(), so the half-clear ground blends with the
  // screen below it.
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("dialog_card"));
  card_->setAttribute(Qt::WA_StyledBackground);
  const QString corners =
      placement == Placement::centre
          ? QStringLiteral("border-radius: %1px;").arg(kRadius)
          : QStringLiteral("border-top-left-radius: %1px; border-top-right-radius: %1px;").arg(kRadius + 2);
  // The id selector keeps the white background and the rounding on the card alone; a bare rule
  // would pass down to the widgets inside it.
  card_->setStyleSheet(QStringLiteral("#dialog_card { background: #FFFFFF; %1 }").arg(corners));
  card_->installEventFilter(this);
  if (window_) window_->installEventFilter(this);
  fit();
}

void DialogLayer::setCardWidth(int width) {
  cardWidth_ = width;
  fit();
}

void DialogLayer::setFullHeight(int topGap) {
  fullHeightGap_ = topGap;
  fit();
}

// QDialog::reject() is deliberately not called: it would end the layer with Rejected, which is 0
// and would read as a press of the first button.
void DialogLayer::reject() {
  if (cancelAnswer_) done(*cancelAnswer_);
}

bool DialogLayer::eventFilter(QObject* watched, QEvent* event) {
  // The window's new size, or the card's content asking for more room.
  if ((watched == window_ && event->type() == QEvent::Resize) ||
      (watched == card_ && event->type() == QEvent::LayoutRequest))
    fit();
  // The flag merges bursts: ten widgets added in one go queue a single restack(). A hidden layer
  // can skip this because showEvent() restacks anyway.
  if (watched == window_ && event->type() == QEvent::ChildAdded && isVisible() && !restackPosted_) {
    // Once the new part is made (it is still being constructed here).
    restackPosted_ = true;
    // With the layer as context object, Qt drops the queued call if the layer is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          restackPosted_ = false;
          restack();
        },
        Qt::QueuedConnection);
  }
  return QDialog::eventFilter(watched, event);
}

void DialogLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kGround));
}

// Raising in ascending order leaves the newest on top: with orders 1 and 2, layer 1 is raised
// first and layer 2 then goes over it. The layers are gathered in a list beforehand because
// raise() reorders the window's children, which must not happen while they are being walked.
void DialogLayer::restack() {
  if (!window_) return;
  QList<DialogLayer*> layers;
  for (QObject* child : window_->children()) {
    auto* layer = qobject_cast<DialogLayer*>(child);
    if (layer && layer->isVisible()) layers << layer;
  }
  std::sort(layers.begin(), layers.end(),
            [](const DialogLayer* a, const DialogLayer* b) { return a->order_ < b->order_; });
  for (DialogLayer* layer : layers) layer->raise();
}

void DialogLayer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fit();
  restack();
  // Enter presses the default button, Escape reaches reject().
  QWidget* first = nullptr;
  for (QPushButton* button : card_->findChildren<QPushButton*>()) {
    if (button->isDefault()) first = button;
  }
  if (first) {
    first->setFocus();
  } else {
    // Without a default button the layer itself takes the focus; otherwise keys could still go to
    // a widget of the screen below.
    setFocus();
  }
}

// Accepting the press stops it from travelling on to the window. Presses that the card's widgets
// ignore also arrive here, hence the test that the point lies outside the card.
void DialogLayer::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (placement_ == Placement::bottom && cancelAnswer_ &&
      !card_->geometry().contains(event->position().toPoint()))
    done(*cancelAnswer_);
}

void DialogLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

void DialogLayer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fit();
}

// Setting a geometry can lead back here through resizeEvent() or the event filter. Both
// setGeometry() calls are therefore made only on a real change, which ends the recursion.
void DialogLayer::fit() {
  if (window_ && geometry() != window_->rect()) setGeometry(window_->rect());
  const bool centre = placement_ == Placement::centre;
  // A 360 wide dialog stays 360 in a window of 1000, shrinks to 268 in one of 300 (16 off each
  // side) and never goes below 200 for lack of room. A sheet has no side margins and may fill the
  // width.
  const int w =
      centre ? std::min(cardWidth_, std::max(200, width() - 2 * kMargin)) : std::min(cardWidth_, width());
  int h = card_->sizeHint().height();
  // Wrapped text grows taller as the card narrows, so the height has to be asked for at the width
  // just chosen; the plain size hint assumes a width of its own.
  if (QLayout* layout = card_->layout(); layout && layout->hasHeightForWidth())
    h = layout->totalHeightForWidth(w);
  h = std::max(h, card_->minimumHeight());
  // In a window 600 high a dialog is capped at 568 and a sheet at 584, so a strip of the ground
  // stays visible.
  h = std::min(h, std::max(80, height() - (centre ? 2 * kMargin : kMargin)));
  // Applied last, so it replaces both the content height and the cap: a gap of 50 in a window of
  // 600 gives 550. Zero is a valid gap; the negative default means the content decides.
  if (fullHeightGap_ >= 0) h = std::max(80, height() - fullHeightGap_);
  const int x = (width() - w) / 2;
  const int y = centre ? std::max(kMargin, (height() - h) / 2) : std::max(0, height() - h);
  if (card_->geometry() != QRect(x, y, w, h)) card_->setGeometry(x, y, w, h);
}

// --- the message dialog ---

namespace {

// A text whose lines stay whole: as tall as the text, scrolling sideways
// (its bar then below it) only when the card is narrower than its lines.
class SidewaysText final : public QScrollArea {
 public:
  SidewaysText(QLabel* text, QWidget* parent) : QScrollArea(parent), text_(text) {
    setObjectName(QStringLiteral("dialog_text_area"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // The area does not resize its widget, so the label must have its full size before it is
    // handed over; fitHeight() and sizeHint() read that size.
    text->adjustSize();
    setWidget(text);
    // On the card's white: the scroll area would fill the text with the
    // window's grey.
    text->setAutoFillBackground(false);
    fitHeight();
  }
  QSize sizeHint() const override { return {text_->width(), height()}; }
  // A minimum width of 0 lets the layout squeeze the area below the text's width, which is what
  // makes it scroll instead of widening the card.
  QSize minimumSizeHint() const override { return {0, height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    fitHeight();
  }

 private:
  void fitHeight() {
    // A text 500 wide and 60 high in an area 360 wide gets 60 plus the bar's height; at 500 or
    // wider it gets just 60. The new height causes another resize, but the width is unchanged, so
    // the second pass finds nothing to do.
    const bool sideways = text_->width() > width();
    const int h = text_->height() + (sideways ? horizontalScrollBar()->sizeHint().height() : 0);
    if (height() != h) setFixedHeight(h);
  }
  QLabel* text_;
};

}  // namespace

MessageDialog::MessageDialog(QWidget* context, const MessageRequest& request)
    : DialogLayer(context, Placement::centre) {
  setObjectName(request.name.isEmpty() ? QStringLiteral("message_dialog") : request.name);
  setCancelAnswer(request.cancelAnswer);
  auto* column = new QVBoxLayout(card());
  column->setContentsMargins(24, 20, 20, 12);
  column->setSpacing(14);
  if (!request.title.isEmpty()) {
    auto* title = new QLabel(getLocalizedLabel(request.title), card());
    title->setObjectName(QStringLiteral("dialog_title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(lib_veko_ui::vekoFont(17, QFont::Bold));
    title->setWordWrap(true);
    if (request.titleIcon.isNull()) {
      column->addWidget(title);
    } else {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      auto* icon = new QLabel(card());
      icon->setObjectName(QStringLiteral("dialog_title_icon"));
      icon->setPixmap(request.titleIcon);
      icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      row->addWidget(icon, 0, Qt::AlignTop);
      row->addWidget(title, 1);
      column->addLayout(row);
    }
  }
  if (request.content) {
    // The function may return null, in which case no row is added.
    if (QWidget* content = request.content(card())) {
      content->setProperty("dialogContent", true);
      column->addWidget(content, 0, Qt::AlignHCenter);
    }
  }
  if (!request.text.isEmpty()) {
    auto* text = new QLabel(getLocalizedLabel(request.text), card());
    text->setObjectName(QStringLiteral("dialog_text"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(lib_veko_ui::vekoFont(14));
    text->setWordWrap(request.wrapText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (request.wrapText) {
      column->addWidget(text);
    } else {
      column->addWidget(new SidewaysText(text, card()));
      // Room for the longest line and the card's margins, as the window allows.
      const QMargins m = column->contentsMargins();
      // A longest line of 500 gives 500 + 24 + 20 = 544, while short lines keep the usual 360.
      // fit() still caps the result to the window.
      setCardWidth(std::max(kDialogWidth, text->sizeHint().width() + m.left() + m.right()));
    }
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addStretch(1);
  for (int i = 0; i < request.buttons.size(); ++i) {
    auto* button = new QPushButton(getLocalizedLabel(request.buttons.at(i)), card());
    button->setObjectName(QStringLiteral("dialog_button_%1").arg(i));
    button->setFont(lib_veko_ui::vekoFont(14, QFont::Medium));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #1E88E5; padding: 8px 14px; border: none; }"
                       "QPushButton:hover, QPushButton:focus { background: #EEF3FA; border-radius: 6px; }"));
    // In a QDialog push buttons are auto-default, and focusing one would take the default role
    // away from the button chosen below.
    button->setAutoDefault(false);
    // With three buttons and no choice given, index 2 becomes the default. An index outside the
    // list marks none, and showEvent() then focuses the layer.
    if (i == request.defaultButton.value_or(int(request.buttons.size()) - 1)) button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, i] { done(i); });
    row->addWidget(button);
  }
  column->addLayout(row);
}

// The request is taken by value so that the coroutine's own frame holds it, whatever the caller
// does with its copy.
QCoro::Task<int> askMessage(QWidget* context, MessageRequest request) {
  auto* dialog = new MessageDialog(context, request);
  auto asking = askDialog(dialog, context);
  const int answer = co_await asking;
  co_return answer;
}

QCoro::Task<> showMessage(QWidget* context, QString title, QString text, QString button) {
  MessageRequest request;
  request.title = std::move(title);
  request.text = std::move(text);
  // No cancel answer is set, so Escape does not close this dialog; its one button does.
  request.buttons = {button.isEmpty() ? getLocalizedLabel(QStringLiteral("ok")) : std::move(button)};
  auto asking = askMessage(context, std::move(request));
  co_await asking;
}

}  // namespace tixo::widgets
