/*
 * Builds the widgets of the shopping pages and the frame around them. The tappable ones hand mouse
 * presses and releases to a TapGesture, and a recognised tap leaves as a tapped() signal or a
 * stored callback. PictureBox fetches its image from shoppingPicture() while painting,
 * ShoppingCard stacks an overlay on such a box, and chipStrip() lines up CategoryChips in a scroll
 * area. ShoppingFrame puts the bar and the body in a column but keeps the drawer as a hidden child
 * outside that layout, so it has to place the drawer itself on opening and on resizing.
 */
#include "sidepages/shopping_parts.h"

#include "foundation/platform_kind.h"
#include "sidepages/fade_animation.h"
#include "sidepages/shopping_nav.h"
#include "sidepages/shopping_pictures.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tixo::sidepages::shopping {

namespace {

constexpr QRgb kChipGround = 0xFFEEEEEEu;
constexpr QRgb kHeartRed = 0xFFF44336u;
// Alpha is the first byte of a QRgb: 0x8A is 138 of 255, so the page shows through about 54
// percent black.
constexpr QRgb kScrim = 0x8A000000u;
constexpr int kDrawerWidth = 304;
constexpr int kDrawerHeaderHeight = 176;
constexpr int kEntryHeight = 56;

// The name serves as object name and accessible name alike; a caller that wants another accessible
// name sets it afterwards, as the back button does. Connecting clicked() is left to the caller.
QToolButton* barButton(const QString& icon, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAccessibleName(name);
  button->setAutoRaise(true);
  button->setIcon(QIcon(VekoIcons::tinted(icon, Qt::black, QSize(24, 24))));
  button->setIconSize(QSize(24, 24));
  button->setFixedSize(44, 44);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  return button;
}

// The drawer over the page: a dimmed ground and the white panel at the left.
class DrawerLayer final : public QWidget {
 public:
  explicit DrawerLayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shopping_drawer"));
  }
  // May stay empty; it is checked before the call.
  std::function<void()> onGroundTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kScrim));
  }
  void mousePressEvent(QMouseEvent* event) override {
    tap_.press(event);
    // Accepting stops the press here, so it does not travel on to the frame under the drawer.
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (tap_.release(this, event) && onGroundTap) onGroundTap();
  }

 private:
  tixo::widgets::TapGesture tap_;
};

// One entry of the drawer: an icon and a bold black label.
class DrawerEntry final : public QWidget {
 public:
  // The action may be empty: the entry then looks the same and a tap on it runs nothing.
  DrawerEntry(const QString& icon, const QString& label, std::function<void()> action, QWidget* parent)
      : QWidget(parent), action_(std::move(action)) {
    // ShoppingFrame::drawerEntry() looks entries up by this prefix plus the label, so both strings
    // must change together and labels must differ within the panel.
    setObjectName(QStringLiteral("drawer_entry_") + label);
    setAccessibleName(label);
    setFixedHeight(kEntryHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(32);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(VekoIcons::tinted(icon, QColor(0x61, 0x61, 0x61), QSize(24, 24)));
    row->addWidget(glyph);
    row->addWidget(shopLabel(label, 15, QFont::Bold, Qt::black, this), 1);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    tap_.press(event);
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // release() stands first in the condition, so the gesture sees the release even when there is
    // no action.
    if (tap_.release(this, event) && action_) action_();
  }

 private:
  std::function<void()> action_;
  tixo::widgets::TapGesture tap_;
};

}  // namespace

QLabel* shopLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& colour,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Left to itself QLabel guesses the format and would render a text that looks like HTML as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(widgets::lib_veko_ui::vekoFont(size, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // Mouse events fall through to the widget beneath, so a label on a drawer entry or a card does
  // not swallow the tap.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// --- PictureBox

PictureBox::PictureBox(QString assetPath, Fit fit, QWidget* parent)
    : QWidget(parent), assetPath_(std::move(assetPath)), fit_(fit) {
  setObjectName(QStringLiteral("picture_box"));
  setAccessibleDescription(assetPath_);
}

void PictureBox::setRadius(qreal radius) {
  radius_ = radius;
  update();
}

// The room is taken from the widget's own size: a margin of 12 on a 200 by 100 widget leaves a
// picture of 176 by 76. The contents margins repeat it, so a layout set on the box stays inside
// the picture.
void PictureBox::setShadow(int margin) {
  shadow_ = margin;
  setContentsMargins(margin, margin, margin, margin);
  update();
}

void PictureBox::setGround(const QColor& colour) {
  ground_ = colour;
  update();
}

// While this is off, the mouse handlers call the base class, which ignores the event and lets it
// go on to the parent.
void PictureBox::setTappable(bool tappable) {
  tappable_ = tappable;
  setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Turns empty when the widget is not larger than twice the shadow's room; paintEvent() checks for
// that before it scales anything.
QRect PictureBox::pictureRect() const { return rect().adjusted(shadow_, shadow_, -shadow_, -shadow_); }

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = pictureRect();
  if (shadow_ > 0) {
    // A soft shadow: rounded rings fading out around the box, a little lower.
    p.setPen(Qt::NoPen);
    // The rings are filled and overlap, so the shade builds up toward the box. With shadow_ at 12
    // the outermost ring (i = 12) gets alpha 28 * (1 - 12/13), about 2, and the innermost (i = 1)
    // gets 25.
    for (int i = shadow_; i > 0; --i) {
      const double alpha = 28.0 * (1.0 - double(i) / (shadow_ + 1));
      p.setBrush(QColor(0, 0, 0, int(alpha)));
      p.drawRoundedRect(box.adjusted(-i, -i + 3, i, i + 3), radius_ + i, radius_ + i);
    }
  }
  // From here on nothing is painted outside the rounded box, which is why the shadow has to be
  // drawn before.
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  p.setClipPath(clip);
  // Painted before the image is checked, so the ground shows when there is no image and in the
  // bands that Fit::contain leaves free.
  if (ground_.alpha() > 0) p.fillRect(box, ground_);
  // The first request for a path draws the picture right here, within the paint; later ones find
  // it in the cache. The reference points into that cache, so do not hold it across another
  // shoppingPicture() call, whose insert can move entries.
  const QImage& image = shoppingPicture(assetPath_);
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF size = image.size();
  QRectF target = box;
  if (fit_ != Fit::fill) {
    const double sx = box.width() / size.width();
    const double sy = box.height() / size.height();
    // An 800 by 500 picture in a 400 by 400 box has factors 0.5 and 0.8. Cover takes 0.8 and gets
    // 640 by 400, cropped at the sides; contain takes 0.5 and gets 400 by 250, with bands above
    // and below.
    const double s = fit_ == Fit::cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF scaled(size.width() * s, size.height() * s);
    target = QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                    scaled.width(), scaled.height());
    if (fit_ == Fit::cover) {
      // The drawing's focus as near the middle as the crop allows.
      const QPointF focus = shoppingPictureFocus(assetPath_);
      // The bounds keep the picture's edges from coming inside the box. In the example above a
      // focus at 0.6625 asks for x = 200 - 424 = -224, which lies within -240 to 0, so the focus
      // lands exactly in the middle.
      const double x =
          std::clamp(box.center().x() - focus.x() * scaled.width(), box.right() - scaled.width(), box.left());
      const double y = std::clamp(box.center().y() - focus.y() * scaled.height(),
                                  box.bottom() - scaled.height(), box.top());
      target.moveTopLeft(QPointF(x, y));
    }
  }
  p.drawImage(target, image);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (!tappable_) {
    QWidget::mousePressEvent(event);
    return;
  }
  tap_.press(event);
  event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!tappable_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool tap = tap_.release(this, event);
  if (tap) Q_EMIT tapped();
}

// --- ShoppingCard

ShoppingCard::ShoppingCard(PictureBox* picture, double delay, QWidget* parent)
    : QWidget(parent), picture_(picture) {
  // Copied once: a name given to the picture after the card is built does not reach the card.
  setObjectName(picture->objectName());
  auto* cell = new QGridLayout(this);
  cell->setContentsMargins(0, 0, 0, 0);
  cell->setSpacing(0);
  picture_->setParent(this);
  // The card reports the tap, so the picture must let presses pass. The plain overlay does not
  // accept them either, and they arrive at the card.
  picture_->setTappable(false);
  cell->addWidget(FadeAnimation::wrap(delay, picture_), 0, 0);
  // Made after the picture, so it stands over it.
  overlay_ = new QWidget(this);
  overlay_->setObjectName(QStringLiteral("card_overlay"));
  cell->addWidget(overlay_, 0, 0);
}

// Lay out the returned widget on overlay(), not `element`. The picture is passed along as the one
// whose animation the element follows.
QWidget* ShoppingCard::over(double delay, QWidget* element) {
  return FadeAnimation::wrap(delay, element, picture_);
}

void ShoppingCard::setTappable(bool tappable) {
  tappable_ = tappable;
  setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ShoppingCard::mousePressEvent(QMouseEvent* event) {
  if (!tappable_) {
    QWidget::mousePressEvent(event);
    return;
  }
  tap_.press(event);
  event->accept();
}

void ShoppingCard::mouseReleaseEvent(QMouseEvent* event) {
  if (!tappable_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  if (tap_.release(this, event)) Q_EMIT tapped();
}

// --- HeartBadge

HeartBadge::HeartBadge(bool filled, QWidget* parent) : QWidget(parent), filled_(filled) {
  setObjectName(QStringLiteral("heart_badge"));
  // Called from the constructor, sizeHint() is this class's own 36 by 36; an override in a
  // subclass would not be used here.
  setFixedSize(sizeHint());
}

void HeartBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // One pixel is left free on each side so that the smoothed edge of the circle is not cut off.
  p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  const QPixmap heart =
      VekoIcons::tinted(filled_ ? QStringLiteral("favorite") : QStringLiteral("favorite_border"),
                        QColor::fromRgba(kHeartRed), QSize(20, 20));
  p.drawPixmap(QPointF((width() - 20) / 2.0, (height() - 20) / 2.0 + 1), heart);
}

// Accepting both events keeps a tap on the heart from counting as a tap on the card below it.
void HeartBadge::mousePressEvent(QMouseEvent* event) { event->accept(); }
void HeartBadge::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// --- TapLabel

void TapLabel::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  event->accept();
}

void TapLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = tap_.release(this, event);
  event->accept();
  // The signal goes out last: a slot may run any code, and neither the event nor the label is
  // touched after it.
  if (tap) Q_EMIT tapped();
}

// --- CategoryChip

CategoryChip::CategoryChip(const QString& text, qreal textSize, bool current, QSize slot, QWidget* parent)
    : QWidget(parent), text_(text), textSize_(textSize), current_(current), slot_(slot) {
  setObjectName(QStringLiteral("chip_") + text);
  setAccessibleName(text);
  setFixedSize(slot);
  setCursor(Qt::PointingHandCursor);
}

void CategoryChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (current_) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kChipGround));
    // The ground is 4 pixels lower than the chip and its radius is half of that height, which
    // makes the ends half circles: a chip 50 high gets a ground 46 high with radius 23.
    p.drawRoundedRect(QRectF(rect()).adjusted(3, 2, -3, -2), height() / 2.0 - 2, height() / 2.0 - 2);
  }
  p.setPen(Qt::black);
  p.setFont(widgets::lib_veko_ui::vekoFont(textSize_));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

void CategoryChip::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  event->accept();
}

void CategoryChip::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = tap_.release(this, event);
  if (tap) Q_EMIT tapped();
}

QScrollArea* chipStrip(const QList<ChipEntry>& chips, int height, double slotFactor, QWidget* parent) {
  auto* strip = new QScrollArea(parent);
  strip->setObjectName(QStringLiteral("chip_strip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setFixedHeight(height);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row grows to the width of the strip but cannot shrink below its fixed-size chips; when
  // they need more room than the strip has, it scrolls.
  strip->setWidgetResizable(true);
  strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* row = new QWidget(strip);
  row->setObjectName(QStringLiteral("chip_row"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  // The slot's width follows from the strip's height: 50 with a factor of 2.2 gives slots of 110
  // by 50.
  const QSize slot(int(std::lround(height * slotFactor)), height);
  for (const ChipEntry& entry : chips) {
    auto* chip = new CategoryChip(entry.text, entry.textSize, entry.current, slot, row);
    // The chip is also the context object, so the connection ends with it.
    if (entry.action) QObject::connect(chip, &CategoryChip::tapped, chip, entry.action);
    line->addWidget(FadeAnimation::wrap(entry.delay, chip));
  }
  // Takes up the spare width, so a few chips stay together at the left.
  line->addStretch(1);
  // QScrollArea wants the row's layout in place before this call, and owns the row afterwards.
  strip->setWidget(row);
  return strip;
}

// --- ShoppingFrame

ShoppingFrame::ShoppingFrame(const QString& title, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = whiteColumn(this);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("shopping_app_bar"));
  bar->setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(0);
  if (tixo::platform::isDesktop()) {
    // The desktop has no system back: the bar shows the way back (Escape
    // goes back too).
    backButton_ = barButton(QStringLiteral("arrow_back"), QStringLiteral("shopping_back"), bar);
    backButton_->setAccessibleName(QStringLiteral("back"));
    connect(backButton_, &QToolButton::clicked, this, [] { closePage(); });
    row->addWidget(backButton_);
  }
  drawerButton_ = barButton(QStringLiteral("menu"), QStringLiteral("open_drawer"), bar);
  connect(drawerButton_, &QToolButton::clicked, this, [this] { openDrawer(); });
  row->addWidget(drawerButton_);
  auto* titleLabel = shopLabel(title, kTitleSize, QFont::Normal, Qt::black, bar);
  titleLabel->setObjectName(QStringLiteral("shopping_title"));
  row->addSpacing(12);
  row->addWidget(titleLabel, 1);
  row->addWidget(barButton(QStringLiteral("notifications"), QStringLiteral("notifications"), bar));
  row->addWidget(barButton(QStringLiteral("shopping_cart"), QStringLiteral("shopping_cart"), bar));
  column->addWidget(bar);

  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  // The stretch gives the body the height that the bar leaves.
  column->addLayout(body_, 1);

  auto* layer = new DrawerLayer(this);
  layer->onGroundTap = [this] { closeDrawer(); };
  drawer_ = layer;
  // A child of the layer, so it is shown and hidden along with it.
  panel_ = new QWidget(layer);
  panel_->setObjectName(QStringLiteral("shopping_drawer_panel"));
  paintWhite(panel_);
  auto* list = new QVBoxLayout(panel_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  auto* header = new PictureBox(QString::fromLatin1(kDrawerHeader), PictureBox::Fit::fill, panel_);
  header->setObjectName(QStringLiteral("drawer_header"));
  header->setFixedHeight(kDrawerHeaderHeight);
  list->addWidget(header);
  list->addSpacing(8);
  list->addWidget(new DrawerEntry(
      QStringLiteral("home"), QStringLiteral("Home"),
      [this] {
        closeDrawer();
        // Looked up at the tap, so setHomeAction() works at any time after construction.
        if (home_) home_();
      },
      panel_));
  list->addWidget(new DrawerEntry(QStringLiteral("settings"), QStringLiteral("Setting"), {}, panel_));
  list->addWidget(new DrawerEntry(QStringLiteral("pages"), QStringLiteral("Products"), {}, panel_));
  list->addStretch(1);
  // Without an explicit hide the layer would appear together with the frame.
  layer->hide();
}

// isVisible() also depends on the parents, so this is false while the frame itself is not shown,
// even after openDrawer().
bool ShoppingFrame::drawerOpen() const { return drawer_->isVisible(); }

void ShoppingFrame::openDrawer() {
  drawer_->setGeometry(rect());
  // At least 56 pixels of ground stay free beside the panel for the closing tap: a frame 320 wide
  // gets a panel of 264, one of 400 gets the full 304. Below 56 the width stops at 0.
  panel_->setGeometry(0, 0, std::min(kDrawerWidth, std::max(0, width() - 56)), height());
  drawer_->show();
  // Widgets that the page adds to the body later are stacked above the drawer, so it is brought to
  // the front at each opening.
  drawer_->raise();
}

void ShoppingFrame::closeDrawer() { drawer_->hide(); }

// Null when no entry has this label.
QWidget* ShoppingFrame::drawerEntry(const QString& label) const {
  return panel_->findChild<QWidget*>(QStringLiteral("drawer_entry_") + label);
}

void ShoppingFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the drawer; opening it again fits the ground and the panel to the new size.
  if (drawer_->isVisible()) openDrawer();
}

}  // namespace tixo::sidepages::shopping
