/*
 * Draws a row of tabs inside a horizontally scrolling area and keeps it in step with a controller
 * that holds the selected index. A left click on the strip just sets the controller's index; the
 * controller's signal then repaints the strip and scrolls the new tab into view, so a change made
 * from code takes the same path. The tab rectangles are computed once from the labels and the font
 * and serve for drawing, hit testing and scrolling alike.
 */
#include "widgets/veko_tab_bar.h"

#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kLabelInsetLeft = 5;
constexpr qreal kLabelInsetTop = 2;
constexpr qreal kCardTop = 3;
constexpr qreal kCardRadius = 8;
constexpr qreal kIndicatorThickness = 1.5;
constexpr QRgb kIndicatorColor = 0xFF1E88E5u;
constexpr qreal kDividerHeight = 0.25;
constexpr QRgb kDividerColor = 0xFFBABABAu;
constexpr QRgb kUnselected = 0x59000000u;  // black at 35 %
// The strip's height: the card's top offset, the label line and the indicator.
constexpr qreal kVerticalRoom = 16;

QFont tabFont(qreal size) { return tixo::widgets::lib_veko_ui::vekoFont(size, QFont::Medium); }

}  // namespace

// An initial index out of range is pulled to the nearest tab: 7 with a length of 3 becomes 2. A
// length of 0 gives index 0, and setIndex() then refuses every value. The inner max keeps the
// upper bound of std::clamp from falling below the lower one.
VekoTabController::VekoTabController(int length, int initialIndex, QObject* parent)
    : QObject(parent),
      length_(std::max(length, 0)),
      index_(std::clamp(initialIndex, 0, std::max(length_ - 1, 0))) {}

void VekoTabController::setIndex(int index) {
  if (index < 0 || index >= length_ || index == index_) return;
  // Stored before the signal, because a listener may read index() while the signal is being
  // delivered.
  index_ = index;
  Q_EMIT currentChanged(index_);
}

namespace tixo::widgets::custom_tab {

// A label 40 wide gives a box of 45 and a tab of 77; one 4 wide is raised to 16 and gives 48; one
// 400 wide is held at 300 and gives 332.
qreal tabWidth(const QString& label, const QFont& font) {
  const QFontMetricsF fm(font);
  const qreal labelBox =
      std::clamp(kLabelInsetLeft + fm.horizontalAdvance(label), kTabMinLabel, kTabMaxLabel);
  return kTabSideInset + labelBox + kTabSideInset;
}

}  // namespace tixo::widgets::custom_tab

class CustomTabStrip : public QWidget {
 public:
  CustomTabStrip(const QStringList& labels, VekoTabController* controller, qreal fontSize, QWidget* parent)
      : QWidget(parent), labels_(labels), controller_(controller), font_(tabFont(fontSize)) {
    qreal x = 0;
    for (const QString& label : labels_) {
      const qreal w = tixo::widgets::custom_tab::tabWidth(label, font_);
      rects_ << QRectF(x, 0, w, height_());
      x += w;
    }
    natural_ = x;
    setFixedHeight(int(std::ceil(height_())));
    // Stops the resizable scroll area from squeezing the strip below its tabs, which is what makes
    // wide tabs scroll.
    setMinimumWidth(int(std::ceil(natural_)));
    setCursor(Qt::PointingHandCursor);
    if (controller_)
      connect(controller_, &VekoTabController::currentChanged, this, qOverload<>(&QWidget::update));
  }
  const QList<QRectF>& rects() const { return rects_; }
  qreal natural() const { return natural_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font_);
    const QFontMetricsF fm(font_);
    const int selected = controller_ ? controller_->index() : 0;
    for (int i = 0; i < rects_.size(); ++i) {
      const QRectF tab = rects_[i];
      const QRectF card = tab.adjusted(0, kCardTop, 0, 0);
      QPainterPath path;
      path.moveTo(card.left(), card.bottom());
      path.lineTo(card.left(), card.top() + kCardRadius);
      // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
      // from the left edge up to the top.
      path.arcTo(QRectF(card.left(), card.top(), 2 * kCardRadius, 2 * kCardRadius), 180, -90);
      path.lineTo(card.right() - kCardRadius, card.top());
      path.arcTo(QRectF(card.right() - 2 * kCardRadius, card.top(), 2 * kCardRadius, 2 * kCardRadius), 90,
                 -90);
      path.lineTo(card.right(), card.bottom());
      path.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPath(path);

      const qreal labelBox = tab.width() - 2 * tixo::widgets::custom_tab::kTabSideInset;
      const QRectF labelRect(tab.left() + tixo::widgets::custom_tab::kTabSideInset + kLabelInsetLeft,
                             card.top() + kLabelInsetTop, labelBox - kLabelInsetLeft, fm.height());
      // The clip must not outlast the label, or the indicator drawn below would be cut away; save
      // and restore see to that.
      p.save();
      p.setClipRect(labelRect);  // one line, clipped
      p.setPen(i == selected ? QColor(Qt::black) : QColor::fromRgba(kUnselected));
      p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, labels_[i]);
      p.restore();
      if (i == selected) {
        p.fillRect(QRectF(tab.left(), height() - kIndicatorThickness, tab.width(), kIndicatorThickness),
                   QColor::fromRgba(kIndicatorColor));
      }
    }
    p.fillRect(QRectF(0, height() - kDividerHeight, width(), kDividerHeight),
               QColor::fromRgba(kDividerColor));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !controller_) return;
    for (int i = 0; i < rects_.size(); ++i) {
      // Edges count as inside, so a click exactly on the border of two tabs goes to the left one.
      if (rects_[i].contains(event->position())) {
        controller_->setIndex(i);
        return;
      }
    }
  }

 private:
  qreal height_() const {
    return kCardTop + kLabelInsetTop + QFontMetricsF(font_).height() + kVerticalRoom / 2;
  }

  QStringList labels_;
  QPointer<VekoTabController> controller_;
  QFont font_;
  QList<QRectF> rects_;
  qreal natural_ = 0;
};

CustomTabBar::CustomTabBar(QStringList labels, VekoTabController* controller, qreal fontSize,
                           std::optional<qreal> maxWidth, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), controller_(controller), maxWidth_(maxWidth) {
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolled by wheel or by bringing the selected tab into view; no bar.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the strip grow to the bar's width, so the divider runs on past the last tab.
  scroll_->setWidgetResizable(true);
  strip_ = new CustomTabStrip(labels_, controller_, fontSize, scroll_);
  scroll_->setWidget(strip_);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedHeight(strip_->height());
  if (maxWidth_) {
    setFixedWidth(int(std::lround(*maxWidth_)));
  } else {
    setFixedWidth(int(std::ceil(strip_->natural())));
  }
  // No layout manages the scroll area; setting its geometry once is enough because both sides of
  // the bar were fixed just above.
  scroll_->setGeometry(rect());
  if (controller_) {
    connect(controller_, &VekoTabController::currentChanged, this, [this](int index) {
      const QRectF r = strip_->rects().value(index);
      // For a tab from 77 to 154 the centre is 115 and the margin 38, which brings 77 to 153 into
      // view.
      scroll_->ensureVisible(int(r.center().x()), 0, int(r.width() / 2), 0);
    });
  }
}

QList<QRectF> CustomTabBar::tabRects() const { return strip_->rects(); }
qreal CustomTabBar::naturalWidth() const { return strip_->natural(); }
QWidget* CustomTabBar::strip() const { return strip_; }
QSize CustomTabBar::sizeHint() const { return size(); }

namespace tixo::widgets::custom_tab {
CustomTabBar* buildCustomTabBar(const QStringList& labels, VekoTabController* controller, qreal fontSize,
                                std::optional<qreal> constraintMaxWidth, QWidget* parent) {
  return new CustomTabBar(labels, controller, fontSize, constraintMaxWidth, parent);
}
}  // namespace tixo::widgets::custom_tab
