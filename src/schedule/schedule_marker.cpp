/*
 * Works out, measures and paints the small badge for a chat message's schedule state: a spinner, a
 * calendar with a count, or a check mark. Free functions turn a message into a Face and a Face
 * into a size and a picture; the widget holds the current Face and swaps it in setFace. Once bind
 * has supplied a message, a change in the schedule provider or the callback handed to the
 * extraction leads to sync, which derives the face again. A tap emits tapped and then starts an
 * extraction, provided a message is bound.
 */
#include "schedule/schedule_marker.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "schedule/schedule_extraction.h"
#include "state/model_chat_message_pool.h"
#include "state/schedule_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <exception>
#include <numbers>

namespace tixo::schedule::schedule_marker {

namespace {

constexpr QRgb kBorder = 0xFFBABABAu;
constexpr QRgb kLight = 0xFFFCFCFEu;
// The top byte is alpha: 0xC8 is 200 of 255, so the check lets some of the fill through. Convert
// it with QColor::fromRgba, because the plain QColor(QRgb) constructor drops the alpha.
constexpr QRgb kCheck = 0xC8FCFCFEu;
constexpr qreal kBorderWidth = 1;
constexpr qreal kProcessingRadius = 11;
constexpr qreal kNoneRadius = 10;
constexpr qreal kSpinnerSize = 12;
constexpr qreal kCheckSize = 12;
constexpr qreal kIconSize = 13;
constexpr qreal kPadX = 8;
constexpr qreal kPadY = 5;
constexpr int kSpinnerSteps = 12;

// The count text ignores the system text size: a fixed pixel size whose line
// is exactly the icon's height.
QFont countFont() {
  QFont font = widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  return font;
}

// Measures the very string and font that paint draws, leading space included; if the two differed,
// the count would be cut off or sit off balance in the pill.
qreal countTextWidth(int count) { return QFontMetricsF(countFont()).horizontalAdvance(countText(count)); }

// A small month sheet: a rounded frame, the header band and two rings.
void paintCalendar(QPainter& p, const QRectF& box, const QColor& color) {
  // The offsets below are fixed pixels fitted to the 13 pixel icon and do not scale. In a 13 wide
  // box the frame is 11 wide, and the dot columns sit 2.6, 5.5 and 8.4 from its left edge.
  p.save();
  QPen pen(color, 1.3);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF frame = box.adjusted(1, 2, -1, -0.5);
  p.drawRoundedRect(frame, 1.8, 1.8);
  p.drawLine(QPointF(frame.left(), frame.top() + 3.4), QPointF(frame.right(), frame.top() + 3.4));
  p.drawLine(QPointF(frame.left() + 3, box.top() + 0.6), QPointF(frame.left() + 3, frame.top() + 1.4));
  p.drawLine(QPointF(frame.right() - 3, box.top() + 0.6), QPointF(frame.right() - 3, frame.top() + 1.4));
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const qreal dot = 1.5;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QPointF c(frame.left() + 2.6 + col * 2.9, frame.top() + 5.8 + row * 2.8);
      p.drawEllipse(c, dot / 2, dot / 2);
    }
  }
  p.restore();
}

void paintCheck(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  QPen pen(color, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The points are laid out on a 24 unit grid and scaled to the box: at 12 pixels one unit is 0.5,
  // so the stroke starts 2.5 from the left and 6.25 from the top. The pen width stays 1.6 at any
  // size.
  const qreal u = box.width() / 24.0;
  QPainterPath path;
  path.moveTo(box.left() + 5 * u, box.top() + 12.5 * u);
  path.lineTo(box.left() + 10 * u, box.top() + 17.5 * u);
  path.lineTo(box.left() + 19.5 * u, box.top() + 7 * u);
  p.drawPath(path);
  p.restore();
}

// Twelve strokes, the newest opaque and the older fading.
void paintSpinner(QPainter& p, const QRectF& box, const QColor& color, int step) {
  p.save();
  p.translate(box.center());
  const qreal outer = box.width() / 2;
  const qreal inner = outer * 0.45;
  for (int i = 0; i < kSpinnerSteps; ++i) {
    QColor c = color;
    // Adding the step count before the modulo keeps the age from going negative. With step 2 and
    // stroke 5, (2 - 5 + 12) % 12 is 9, giving alpha 0.37; the oldest stroke, age 11, still has
    // 0.23.
    const int age = (step - i + kSpinnerSteps) % kSpinnerSteps;
    c.setAlphaF(1.0 - age * 0.07);
    QPen pen(c, 1);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Subtracting a quarter turn puts stroke 0 at the top; since y grows downwards, rising indexes
    // run clockwise.
    const qreal angle = i * (2 * std::numbers::pi / kSpinnerSteps) - std::numbers::pi / 2;
    p.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
               QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
  }
  p.restore();
}

}  // namespace

// The leading space is the gap between icon and digits, so 3 becomes " 3"; paint adds no other
// spacing there.
QString countText(int count) { return QLatin1Char(' ') + QString::number(count); }

Face faceOf(const ChatMessage& message) {
  Face face;
  const QList<VekoSchedulePtr>& schedules = message.extras().vekoSchedule;
  face.past = schedule_extraction::isPastSchedule(schedules);
  // Processing wins over a count: a message that already has schedules shows the spinner while it
  // is being worked on, and the count keeps its default.
  if (message.isProcessing) {
    face.kind = FaceKind::processing;
  } else if (!schedules.isEmpty()) {
    face.kind = FaceKind::count;
    face.count = int(schedules.size());
  }
  return face;
}

// The border lies inside the returned size. Processing gives 24 by 24 and none 22 by 22; a count
// is 25 high and 31 plus the text width wide, rounded up so that the digits fit.
QSize sizeOf(const Face& face) {
  const qreal border = 2 * kBorderWidth;
  switch (face.kind) {
    case FaceKind::processing:
      return QSize(int(2 * kProcessingRadius + border), int(2 * kProcessingRadius + border));
    case FaceKind::count:
      return QSize(int(std::ceil(2 * kPadX + kIconSize + countTextWidth(face.count) + border)),
                   int(2 * kPadY + kIconSize + border));
    case FaceKind::none:
      break;
  }
  return QSize(int(2 * kNoneRadius + border), int(2 * kNoneRadius + border));
}

void paint(QPainter& p, QPointF origin, const Face& face, int spinnerStep) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QSize size = sizeOf(face);
  const QRectF outer(origin, QSizeF(size));
  const QRectF inner = outer.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
  const QColor dark = Qt::black;
  const QColor light = QColor::fromRgba(kLight);
  p.setPen(Qt::NoPen);
  // The border is not stroked: the whole shape is filled in the border colour, and the inner
  // shape, one pixel smaller on each side, is painted over it.
  p.setBrush(QColor::fromRgba(kBorder));
  if (face.kind == FaceKind::count) {
    p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    p.setBrush(face.past ? light : dark);
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    const QColor ink = face.past ? dark : light;
    const QRectF icon(inner.left() + kPadX, inner.top() + kPadY, kIconSize, kIconSize);
    paintCalendar(p, icon, ink);
    p.setPen(ink);
    p.setFont(countFont());
    const QRectF textBox(icon.right(), icon.top(), inner.right() - kPadX - icon.right(), kIconSize);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, countText(face.count));
  } else {
    p.drawEllipse(outer);
    if (face.kind == FaceKind::processing) {
      // The spinner strokes are light whether past or not, so a past face takes the grey border
      // colour here instead of the light fill, on which they would vanish.
      p.setBrush(face.past ? QColor::fromRgba(kBorder) : dark);
      p.drawEllipse(inner);
      const QRectF spin(inner.center().x() - kSpinnerSize / 2, inner.center().y() - kSpinnerSize / 2,
                        kSpinnerSize, kSpinnerSize);
      paintSpinner(p, spin, light, spinnerStep);
    } else {
      p.setBrush(face.past ? light : dark);
      p.drawEllipse(inner);
      const QRectF check(inner.center().x() - kCheckSize / 2, inner.center().y() - kCheckSize / 2, kCheckSize,
                         kCheckSize);
      paintCheck(p, check, QColor::fromRgba(kCheck));
    }
  }
  p.restore();
}

Placement placementOf(const ChatMessage& message, bool isOwn, bool hasLinkPreview) {
  Placement placement;
  const bool hasSchedules = !message.extras().vekoSchedule.isEmpty();
  // The hint and the count exclude each other: the hint needs the flag set and an empty schedule
  // list, the count a filled list. An unset flag counts as false.
  placement.hintMarker = message.hasSchedule.value_or(false) && !hasSchedules;
  placement.countMarker = hasSchedules;
  placement.hintRight = isOwn ? 11 : 3;
  // This depends on the flag alone, so the padding stays at 14 when the hint gives way to the
  // count.
  placement.bubbleRightPadding = message.hasSchedule.value_or(false) ? 14 : 0;
  placement.countLeadingSpace = !isOwn && !hasLinkPreview ? 5 : 0;
  placement.countTrailingSpace = isOwn ? 8 : 0;
  return placement;
}

}  // namespace tixo::schedule::schedule_marker

namespace {
// Twelve ticks of 80 ms make one full turn in 960 ms.
constexpr tixo::Millis kSpinnerTick{80};
}

ScheduleMarker::ScheduleMarker(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("schedule_marker"));
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setToolTip(getLocalizedLabel(QStringLiteral("일정 확인")));
  // Gives the widget the default face's size at once, since setFace returns early for an equal
  // face and anchors later resizes on the current geometry.
  resize(sizeHint());
  spinner_ = new tixo::Timer(this);
  spinner_->setInterval(kSpinnerTick);
  connect(spinner_, &tixo::Timer::timeout, this, [this] {
    // The 12 has to match kSpinnerSteps; with another modulus the ring would jump at each wrap.
    spinnerStep_ = (spinnerStep_ + 1) % 12;
    update();
  });
}

// Cuts the provider connection before the members are destroyed; QObject's own disconnect comes
// later, when the handler would find them gone.
ScheduleMarker::~ScheduleMarker() { disconnect(holderConnection_); }

// May be called again for another message: the earlier connection is dropped first, so one
// provider change runs the handler once. A null bubble makes the marker stand in for it.
void ScheduleMarker::bind(ChatMessagePtr message, QWidget* bubble, std::function<void()> rebuild,
                          std::shared_ptr<const ScheduleParser> parser) {
  message_ = std::move(message);
  bubble_ = bubble ? bubble : this;
  rebuild_ = std::move(rebuild);
  parser_ = std::move(parser);
  disconnect(holderConnection_);
  holderConnection_ =
      connect(&SCHEDULE_INTERFACE_INSTANCE(), &SCHEDULE_INTERFACE_PROVIDER::changed, this, [this] {
        if (message_) {
          // Runs before sync because the face is read from the message's schedules. A
          // std::exception is logged here instead of escaping through the signal, and sync still
          // follows.
          try {
            tixo::models::model_chat_message::getSchedulesFromPool(*message_);
          } catch (const std::exception& e) {
            tixoDebugSCHEDULE(QStringLiteral("schedule marker: ") + QString::fromUtf8(e.what()));
          }
        }
        sync();
      });
  sync();
}

// Without a message the last face stays.
void ScheduleMarker::sync() {
  if (message_) setFace(tixo::schedule::schedule_marker::faceOf(*message_));
}

void ScheduleMarker::setFace(const tixo::schedule::schedule_marker::Face& face) {
  if (face == face_) return;
  // Both sizes have to be compared before face_ is replaced; sizeHint below then reports the new
  // one.
  const bool resized =
      tixo::schedule::schedule_marker::sizeOf(face) != tixo::schedule::schedule_marker::sizeOf(face_);
  face_ = face;
  if (resized) {
    updateGeometry();
    // Placed by hand (the hint over the bubble's corner): grow and shrink
    // about the bottom-right corner it is anchored at.
    QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!layout || layout->indexOf(this) < 0) {
      const QRect old = geometry();
      const QSize size = sizeHint();
      // QRect::right() is left plus width minus 1, hence the + 1. A 24 wide marker at x 100 has
      // right 123; shrunk to 22 it moves to 123 + 1 - 22 = 102, and its right edge stays put.
      setGeometry(QRect(old.right() + 1 - size.width(), old.bottom() + 1 - size.height(), size.width(),
                        size.height()));
    }
  }
  updateSpinner();
  update();
}

QSize ScheduleMarker::sizeHint() const { return tixo::schedule::schedule_marker::sizeOf(face_); }

void ScheduleMarker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QSize size = tixo::schedule::schedule_marker::sizeOf(face_);
  // Centres the face when the widget is larger than the face needs.
  const QPointF origin((width() - size.width()) / 2.0, (height() - size.height()) / 2.0);
  tixo::schedule::schedule_marker::paint(p, origin, face_, spinnerStep_);
}

void ScheduleMarker::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void ScheduleMarker::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs a left press on the marker and a left release inside it; dragging off before
  // letting go cancels it.
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (!tap) return;
  Q_EMIT tapped();
  if (message_) runExtraction();
}

void ScheduleMarker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateSpinner();
}

void ScheduleMarker::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateSpinner();
}

// Keeps the timer running just while a processing face is visible, which is why show, hide and
// face changes all end here. A timer already active is left alone, so repeated calls do not
// disturb its tick.
void ScheduleMarker::updateSpinner() {
  const bool turning = face_.kind == tixo::schedule::schedule_marker::FaceKind::processing && isVisible();
  if (turning && !spinner_->isActive()) spinner_->start();
  if (!turning) spinner_->stop();
}

void ScheduleMarker::runExtraction() {
  // The extraction may outlive the marker, so the callback checks this guarded pointer before
  // sync. The bubble's rebuild is held as a copy taken at the tap: it still runs after the marker
  // is gone, and a later bind does not replace it.
  QPointer<ScheduleMarker> self(this);
  tixo::schedule::schedule_extraction::BubbleLink link;
  link.bubble = bubble_;
  link.rebuild = [self, rebuild = rebuild_] {
    if (self) self->sync();
    if (rebuild) rebuild();
  };
  tixo::detach(tixo::schedule::schedule_extraction::extractSchedules(
                   message_, tixo::schedule::schedule_extraction::Trigger::marker, std::move(link), parser_),
               QStringLiteral("schedule marker extraction"));
}
