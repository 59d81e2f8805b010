/*
 * Shows a card in a random colour with a group headline, a random sentence and a seconds counter,
 * and opens a web address when it is tapped. ADVERTISEMENT_FRAME_STD reads the commercial switch
 * and builds a frame holding one counter and one banner. The banner's two timers drive it: one
 * draws a new colour and sentence, the other advances the counter, whose signal only repaints.
 * Painting changes no state; it reads the stored colour and sentence and the counter's value. The
 * random draws and the URL opener go through one shared BannerSources object, so replacing it
 * affects banners that already exist.
 */
#include "widgets/ad_banner.h"

#include "foundation/debug_channels.h"
#include "foundation/phrase_gen.h"
#include "foundation/settings.h"
#include "foundation/veko_colors.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The test comes after the increment and is strict, so 15 is still shown: 14 becomes 15, then 15
// becomes 16 and at once 0. The signal also goes out on the wrap.
void AdvertisementTimer::incrementTimer() {
  ++timer_;
  if (timer_ > kCycle) timer_ = 0;
  Q_EMIT changed();
}

namespace tixo::widgets::lib_Advertisement_Widgets {
namespace {

// Built at the first call, so it exists whichever function asks for it first.
BannerSources& sources() {
  static BannerSources s;
  return s;
}

QColor drawColor() {
  const auto& fn = sources().color;
  return fn ? fn() : VekoColors::getRandomColor();
}

// The index is not checked here. QStringList::value gives an empty string for one outside the
// list, so a replaced leadWordIndex that returns too large a number yields a sentence without a
// lead word, not a crash.
QString drawSentence() {
  const QStringList& words = leadWords();
  const auto& pick = sources().leadWordIndex;
  const int n =
      pick ? pick(int(words.size())) : int(foundation::random_word_kor::systemRandom()(words.size()));
  const QString lead = words.value(n);
  const auto& phrase = sources().phrase;
  return lead + QLatin1Char(' ') +
         (phrase ? phrase() : foundation::random_word_kor::phraseGenerator().generatePhraseRandom());
}

}  // namespace

const QStringList& leadWords() {
  static const QStringList words = {
      QStringLiteral("오늘도"),       QStringLiteral("내일도"),           QStringLiteral("띡봐도"),
      QStringLiteral("어쩔 수 없이"), QStringLiteral("빈틈없이"),         QStringLiteral("기원전부터"),
      QStringLiteral("헐~"),          QStringLiteral("믿기지 않을 만큼"), QStringLiteral("틀림없이"),
      QStringLiteral("주옥같이"),
  };
  return words;
}

// Replaces the whole set. A member left empty in the new set returns to its default even if the
// previous set had filled it.
void setBannerSources(BannerSources s) { sources() = std::move(s); }
const BannerSources& bannerSources() { return sources(); }

QUrl productUrl() {
  const tixo::Settings& settings = tixo::settings();
  return QUrl(settings.value(QStringLiteral("productWebUrl"), settings.webBaseUrl()));
}

// The switch is read once, when the frame is built. Turning it on or off later does not change an
// existing frame; the screen has to ask for a new one.
QWidget* ADVERTISEMENT_FRAME_STD(GroupType type, QWidget* parent) {
  auto* frame = new QWidget(parent);
  if (!VEKO_INTERFACE_INSTANCE().isOnCommercial()) {
    frame->setFixedSize(0, 0);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return frame;
  }
  frame->setObjectName(QStringLiteral("AdvertisementFrame"));
  // The counter lives with the frame; the banner below reads it.
  auto* counter = new AdvertisementTimer(frame);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AdvertisementBanner(type, counter, frame));
  return frame;
}

}  // namespace tixo::widgets::lib_Advertisement_Widgets

using namespace tixo::widgets::lib_Advertisement_Widgets;

AdvertisementBanner::AdvertisementBanner(GroupType type, AdvertisementTimer* counter, QWidget* parent)
    : QWidget(parent),
      type_(type),
      counter_(counter),
      timer_(new tixo::Timer(this)),
      countTimer_(new tixo::Timer(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // 64 plus twice 2.5 gives a fixed height of 69; sizeHint computes the same sum, so the two must
  // change together.
  setFixedHeight(int(kCardHeight + 2 * kVerticalSpace));
  setCursor(Qt::PointingHandCursor);
  // The first colour and sentence are drawn here because the colour timer first fires only after a
  // full period.
  bannerColor_ = drawColor();
  rebuild();

  connect(timer_, &tixo::Timer::timeout, this, [this] { nextColor(); });
  timer_->start(kColorPeriod);
  // The two timers run independently. The counter needs 16 ticks for a cycle and the colour
  // changes every 15 seconds, so they drift apart: at the first change the counter shows 15, at
  // the second, after 30 ticks, 14.
  connect(countTimer_, &tixo::Timer::timeout, this, [this] {
    // The counter belongs to the frame, not to the banner, and may be deleted first; the QPointer
    // then reads as null.
    if (counter_) counter_->incrementTimer();
  });
  countTimer_->start(kCountPeriod);
  // The inner part follows the counter with the same colour and sentence.
  if (counter_) connect(counter_, &AdvertisementTimer::changed, this, qOverload<>(&QWidget::update));
}

AdvertisementBanner::~AdvertisementBanner() {
  timer_->stop();
  countTimer_->stop();
}

bool AdvertisementBanner::colorTimerActive() const { return timer_->isActive(); }
bool AdvertisementBanner::countTimerActive() const { return countTimer_->isActive(); }

void AdvertisementBanner::nextColor() {
  bannerColor_ = drawColor();
  rebuild();
}

// Counter ticks call update() directly and not this method; otherwise the sentence would change
// every second.
void AdvertisementBanner::rebuild() {
  sentence_ = drawSentence();
  update();
}

QColor AdvertisementBanner::textColor() const { return VekoColors::getBWContrastColor(bannerColor_); }

QString AdvertisementBanner::headline() const {
  return QStringLiteral("광고: ") + tixo::models::group_type::toString(type_);
}

QString AdvertisementBanner::counterText() const {
  return QString::number(counter_ ? counter_->timer() : 0) + QStringLiteral("/15'");
}

// In widget coordinates, used for both painting and hit testing. At a width of 390 the card is 358
// wide and starts at x 16, y 2.5.
QRectF AdvertisementBanner::cardRect() const {
  return QRectF(kSideSpace, kVerticalSpace, width() - 2 * kSideSpace, kCardHeight);
}

QSize AdvertisementBanner::sizeHint() const {
  constexpr int kTypicalWidth = 390;  // the phone layout's width
  return {kTypicalWidth, int(kCardHeight + 2 * kVerticalSpace)};
}

void AdvertisementBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF card = cardRect();
  constexpr qreal kCornerRadius = 5;
  constexpr qreal kBorderWidth = 0.5;
  // fromRgba keeps the alpha of 0x10; the QColor constructor that takes a QRgb would ignore it and
  // draw an opaque border.
  p.setPen(QPen(QColor::fromRgba(kBorderColor), kBorderWidth));
  p.setBrush(bannerColor_);
  p.drawRoundedRect(card, kCornerRadius, kCornerRadius);

  const QColor ink = textColor();
  p.setPen(ink);
  QFont head = tixo::widgets::lib_veko_ui::vekoFont(16, QFont::Black);
  QFont body = tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Black);
  body.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  const QFontMetricsF headMetrics(head);
  const QFontMetricsF bodyMetrics(body);
  const qreal total = headMetrics.height() + bodyMetrics.height();
  // Centres the two lines as one block. With line heights of 20 and 18 the block is 38 high,
  // leaving 13 above it inside the 64 high card.
  const qreal top = card.top() + (card.height() - total) / 2;
  p.setFont(head);
  p.drawText(QRectF(card.left(), top, card.width(), headMetrics.height()), Qt::AlignCenter, headline());
  p.setFont(body);
  const QRectF bodyRect(card.left(), top + headMetrics.height(), card.width(), bodyMetrics.height());
  p.drawText(bodyRect, Qt::AlignCenter, bodyMetrics.elidedText(sentence_, Qt::ElideRight, card.width()));

  constexpr qreal kCounterInset = 5;
  QFont small = tixo::widgets::lib_veko_ui::vekoFont(10);
  p.setFont(small);
  const QFontMetricsF smallMetrics(small);
  const QString count = counterText();
  const qreal w = smallMetrics.horizontalAdvance(count);
  // drawText with a point takes the baseline, so the descent is subtracted to keep the lowest
  // strokes 5 above the card's bottom edge.
  p.drawText(
      QPointF(card.right() - kCounterInset - w, card.bottom() - kCounterInset - smallMetrics.descent()),
      count);
}

// Acts on release, and only inside the card, so the margins do not react and a press dragged off
// the card is dropped.
void AdvertisementBanner::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !cardRect().contains(event->position())) return;
  const QUrl url = productUrl();
  const auto& open = bannerSources().openUrl;
  const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
  if (!opened) tixoDebugPrint(url.toString(), QStringLiteral("advertisement address not opened:"));
}
