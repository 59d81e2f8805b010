/*
 * Paints a member row by hand around a single child widget, the picture, and turns mouse input
 * into a callback and signals. The check state is pulled: refresh() copies it from the holder or
 * the model into checked_, and paintEvent() draws only that copy. A tap does not change the tick
 * itself, so code that changes the state must call refresh() afterwards.
 */
#include "widgets/edr_list_card.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/profile_thumbnail.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kCardPadding = 10;
constexpr int kTickSide = 22;
constexpr QRgb kSubtitleColor = 0xFF808080u;
constexpr QRgb kTickColor = tixo::widgets::lib_veko_ui::kVekoMainColor;
constexpr QRgb kUntickedColor = 0xFFBABABAu;
}  // namespace

VekoEdrListCardWidget::VekoEdrListCardWidget(QString subtitle, EdrUserProvider* memberHolder,
                                             QString userImage, VekoListCardModel* checkModel,
                                             std::function<void()> onTap, QString checkKey, QString thumbnail,
                                             QString title, QColor titleColor, QWidget* parent)
    : QWidget(parent),
      subtitle_(std::move(subtitle)),
      memberHolder_(memberHolder),
      userImage_(std::move(userImage)),
      checkModel_(checkModel),
      onTap_(std::move(onTap)),
      checkKey_(std::move(checkKey)),
      thumbnail_(std::move(thumbnail)),
      title_(std::move(title)),
      titleColor_(titleColor) {
  setObjectName(QStringLiteral("VekoEdrListCardWidget"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  // The right margin of 10 + 22 + 10 = 42 keeps the layout clear of the painted tick. paintEvent()
  // reserves the same space, so the two must change together.
  row->setContentsMargins(kCardPadding, 0, kCardPadding + kTickSide + kCardPadding, 0);
  CommonProfileThumbImage::Options look;
  look.size = kPictureSide;
  // The thumbnail when there is one: the card is small.
  auto* picture = new CommonProfileThumbImage(thumbnail_.isEmpty() ? userImage_ : thumbnail_, look, this);
  // Lets clicks on the picture through to the card, which would otherwise not see them as taps.
  picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(picture);
  row->addStretch(1);
  refresh();
}

// A holder wins over a model even when it lacks the key, which then counts as unchecked. Both are
// QPointers, so a destroyed holder reads as null and the model, if there is one, is asked instead.
bool VekoEdrListCardWidget::readCheckState() const {
  if (memberHolder_) return memberHolder_->checkState.value(checkKey_, false);
  if (checkModel_) return checkModel_->getCheckState(checkKey_);
  return false;
}

void VekoEdrListCardWidget::setTexts(QString title, QString subtitle, QColor titleColor) {
  title_ = std::move(title);
  subtitle_ = std::move(subtitle);
  titleColor_ = titleColor;
  refresh();
}

void VekoEdrListCardWidget::refresh() {
  checked_ = readCheckState();
  // The title is painted and not held by a label, so assistive tools learn it only from here.
  setAccessibleName(title_);
  update();
}

QSize VekoEdrListCardWidget::sizeHint() const {
  constexpr int kTypicalWidth = 320;
  return {kTypicalWidth, kHeight};
}

void VekoEdrListCardWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // In a card 320 wide the text runs from 60 to 278. Below a width of 102 the difference would
  // turn negative, hence the floor of 0 for the box.
  const qreal textLeft = kCardPadding + kPictureSide + kCardPadding;
  const qreal textRight = width() - kCardPadding - kTickSide - kCardPadding;
  const QRectF textBox(textLeft, 0, std::max<qreal>(0, textRight - textLeft), height());
  const QFont titleFont = tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold);
  const QFont subFont = tixo::widgets::lib_veko_ui::vekoFont(12);
  const QFontMetricsF tm(titleFont);
  const QFontMetricsF sm(subFont);
  // The subtitle's own trailing line break adds no visible line.
  const QString subtitle = subtitle_.trimmed();
  // The lines are centred as one block, so a title without a subtitle sits in the middle of the
  // card.
  const qreal total = tm.height() + (subtitle.isEmpty() ? 0 : sm.height());
  const qreal top = (height() - total) / 2;
  p.setFont(titleFont);
  p.setPen(titleColor_);
  p.drawText(QRectF(textBox.left(), top, textBox.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText(title_, Qt::ElideRight, textBox.width()));
  if (!subtitle.isEmpty()) {
    p.setFont(subFont);
    p.setPen(QColor::fromRgba(kSubtitleColor));
    // One line of height is reserved, so only the first line of a subtitle is drawn: "A\nB" shows
    // "A".
    p.drawText(QRectF(textBox.left(), top + tm.height(), textBox.width(), sm.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(subtitle.split(QLatin1Char('\n')).first(), Qt::ElideRight, textBox.width()));
  }
  // With a height of 60 the tick starts at y = 19, and in a card 320 wide at x = 288.
  const QRectF tick(width() - kCardPadding - kTickSide, (height() - kTickSide) / 2.0, kTickSide, kTickSide);
  tixo::widgets::paintGlyph(
      p, checked_ ? tixo::widgets::Glyph::checkCircleOutline : tixo::widgets::Glyph::radioOff, tick,
      QColor::fromRgba(checked_ ? kTickColor : kUntickedColor));
}

// Acts on release, so a user who pressed by mistake can slide off the card and let go without
// effect. The callback runs before the signal, so slots of tapped() see what it has changed.
void VekoEdrListCardWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // The action may close the screen that holds the card.
  QPointer<VekoEdrListCardWidget> self(this);
  if (onTap_) onTap_();
  if (self) Q_EMIT tapped();
}

// The point is in screen coordinates, ready for placing a menu. Accepting the event keeps it from
// going on to the parent widget.
void VekoEdrListCardWidget::contextMenuEvent(QContextMenuEvent* event) {
  Q_EMIT secondaryTapped(event->globalPos());
  event->accept();
}
