/*
 * Builds two small widgets that mix layout, hand placement and painting. The empty-state panel
 * stacks a picture and a text in a column, while its spinning indicator stays outside that column
 * and is placed again on each resize. The icon widget paints its icon itself and keeps the count
 * badge as a child, also placed on resize. Both optional children are null when not wanted, so the
 * resize handlers test for them first.
 */
#include "widgets/list_card_panels.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/veko_nav_bar.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kPictureSide = 250;
constexpr int kTextSize = 14;
constexpr int kTextMaxLines = 20;
constexpr QRgb kTextColor = 0xBA000000u;  // black at 73 %
constexpr int kBadgeBoxWidth = 50;
constexpr QRgb kMaterialRed = 0xFFF44336u;
constexpr qreal kBadgeScale = 0.7;

class PictureView : public QWidget {
 public:
  PictureView(QImage image, qreal side, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    // Widgets have whole-pixel sizes, so the side is rounded to the nearest: 99.6 becomes 100. The
    // fixed size keeps the column from stretching the picture.
    const int s = int(std::lround(side));
    setFixedSize(s, s);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    tixo::widgets::drawCover(p, image_, QRectF(rect()));
  }

 private:
  QImage image_;
};

}  // namespace

VekoEmptyInformation::VekoEmptyInformation(QString text, std::optional<QColor> color, bool processing,
                                           std::optional<qreal> size, std::optional<QColor> textColor,
                                           QWidget* parent)
    : QWidget(parent), color_(color) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // This stretch and the equal one after the text share the spare height, which keeps picture and
  // text together in the middle.
  column->addStretch(1);
  const QImage& drawing = VekoDefault::emptyLineDrawing();
  // A tint needs its size; without one the picture keeps the usual side.
  const qreal side = color ? size.value_or(kPictureSide) : kPictureSide;
  picture_ = new PictureView(color ? tixo::widgets::tinted(drawing, *color) : drawing, side, this);
  column->addWidget(picture_, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  text_ = new tixo::widgets::TextLines(std::move(text),
                                       tixo::widgets::lib_veko_ui::vekoFont(kTextSize, QFont::ExtraLight),
                                       textColor.value_or(QColor::fromRgba(kTextColor)), kTextMaxLines,
                                       Qt::AlignHCenter, tixo::widgets::TextLines::Overflow::ellipsis, this);
  column->addWidget(text_);
  column->addStretch(1);
  if (processing) {
    indicator_ = tixo::widgets::lib_veko_ui::whileProcessing(true, this);
    // The indicator shares its parent with the picture and the text, so it has to be on top of the
    // sibling order to be seen over them.
    indicator_->raise();
  }
}

void VekoEmptyInformation::paintEvent(QPaintEvent*) {
  if (!color_) return;
  QPainter p(this);
  p.fillRect(rect(), *color_);
}

void VekoEmptyInformation::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the indicator, so without this it would not stay centred when the panel
  // changes size.
  if (indicator_) {
    const QSize hint = indicator_->sizeHint();
    indicator_->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                            hint.height());
  }
}

TixoBadgeIcon::TixoBadgeIcon(int count, QIcon icon, int iconSize, QWidget* parent)
    : QWidget(parent), count_(count), icon_(std::move(icon)), iconSize_(iconSize) {
  // The count is read once, here: a widget made with 0 or less never gets a badge, and a new count
  // needs a new widget.
  if (count_ > 0) {
    badge_ = new VekoCountLabel(count_, QColor::fromRgba(kMaterialRed), true, this);
    badge_->setScale(kBadgeScale);
  }
  setFixedWidth(kBadgeBoxWidth);
}

// The height never falls below 24, even for a smaller icon; the width repeats the fixed width set
// in the constructor.
QSize TixoBadgeIcon::sizeHint() const { return {kBadgeBoxWidth, std::max(iconSize_, 24)}; }

void TixoBadgeIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Centres the icon with whole-pixel arithmetic: in the 50-wide box a 24-pixel icon starts at (50
  // - 24) / 2 = 13.
  icon_.paint(&p, QRect((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_));
}

void TixoBadgeIcon::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (badge_) {
    const QSize hint = badge_->sizeHint();
    badge_->setGeometry(width() - hint.width(), 0, hint.width(), hint.height());
  }
}

namespace tixo::widgets::lib_veko_ui {
VekoEmptyInformation* vekoEmptyInformationWidget(const QString& text, std::optional<QColor> color,
                                                 bool processing, std::optional<qreal> size,
                                                 std::optional<QColor> textColor, QWidget* parent) {
  return new VekoEmptyInformation(text, color, processing, size, textColor, parent);
}
TixoBadgeIcon* tixo_badgeIcon_Widget(int count, const QIcon& icon, QWidget* parent) {
  return new TixoBadgeIcon(count, icon, 24, parent);
}
}  // namespace tixo::widgets::lib_veko_ui
