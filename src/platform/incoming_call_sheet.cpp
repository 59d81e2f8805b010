/*
 * Draws the overlays of a ringing and of a missed call as child widgets laid over a window. The
 * sheet and the notice each install an event filter on that window and follow its size, since no
 * layout of the window manages them. The sheet passes its buttons' clicks on as accepted() and
 * declined() and stays open; the notice removes itself when pressed. The button faces and the
 * notice's mark share the handset() path, which is drawn around the origin, so the painter is
 * moved into place first.
 */
#include "platform/incoming_call_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tixo::platform {

namespace {

const QColor kAcceptFace(0x30, 0xA4, 0x6C);
const QColor kDeclineFace(0xE5, 0x48, 0x4D);

// The colour goes into the palette's WindowText role, which QLabel uses for plain text. Word wrap
// lets a long name take more lines instead of widening the sheet.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
              QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont font = l->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  l->setFont(font);
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, color);
  l->setPalette(palette);
  l->setAlignment(Qt::AlignHCenter);
  l->setWordWrap(true);
  return l;
}

// The caller's initial on a round plate, where no picture is given.
class InitialPlate : public QWidget {
 public:
  InitialPlate(const QString& name, QWidget* parent) : QWidget(parent), initial_(name.left(1)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5B, 0x6B, 0x8C));
    p.drawEllipse(rect());
    QFont font = p.font();
    // Two fifths of the height: 52 pixels on a plate of side 132.
    font.setPixelSize(height() * 2 / 5);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, initial_);
  }

 private:
  QString initial_;
};

// A handset lying with its ear to the left, in a box of side s centred on
// the origin.
QPainterPath handset(qreal s) {
  QPainterPath path;
  // Half the handset's width. For s = 26 it is 10.92, so the shape spans about 22 pixels, and the
  // coordinates below are fractions of it.
  const qreal r = s * 0.42;
  path.moveTo(-r, -r * 0.15);
  path.cubicTo(-r * 0.75, -r * 0.75, r * 0.75, -r * 0.75, r, -r * 0.15);
  path.lineTo(r * 0.95, r * 0.25);
  path.lineTo(r * 0.5, r * 0.3);
  path.lineTo(r * 0.45, -r * 0.05);
  path.cubicTo(r * 0.2, -r * 0.2, -r * 0.2, -r * 0.2, -r * 0.45, -r * 0.05);
  path.lineTo(-r * 0.5, r * 0.3);
  path.lineTo(-r * 0.95, r * 0.25);
  path.closeSubpath();
  return path;
}

}  // namespace

// Builds the sheet but does not show it; if the window is already visible, the caller has to call
// show(). The parameter is moved from, so the body reads look_ only.
IncomingCallSheet::IncomingCallSheet(QWidget* window, IncomingCallLook look)
    : QWidget(window), look_(std::move(look)), window_(window) {
  setObjectName(QString::fromLatin1(kIncomingCallSheetName));
  setAttribute(Qt::WA_StyledBackground, false);
  setAccessibleName(look_.callerName);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  // The three stretches, 12, 30 and 8, share out the spare height: of 500 free pixels 120 go above
  // the kind of call, 300 between name and buttons and 80 below.
  column->addStretch(12);

  QLabel* kind = label(look_.kindText, 15, QFont::Normal, QColor(255, 255, 255, 0xB0), this);
  kind->setObjectName(QStringLiteral("incoming_call_kind"));
  column->addWidget(kind);
  column->addSpacing(28);

  QWidget* picture = look_.picture ? look_.picture : new InitialPlate(look_.callerName, this);
  // Stored back so that look().picture names the widget on show even when the plate stands in. As
  // a child of the sheet it is deleted with it.
  look_.picture = picture;
  picture->setParent(this);
  picture->setObjectName(QStringLiteral("incoming_call_picture"));
  picture->setFixedSize(kPictureSide, kPictureSide);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  QLabel* name = label(look_.callerName, 28, QFont::DemiBold, Qt::white, this);
  name->setObjectName(QStringLiteral("incoming_call_name"));
  column->addWidget(name);
  column->addStretch(30);

  decline_ = new CallActionButton(CallActionButton::Glyph::hangUp, kDeclineFace, this);
  accept_ = new CallActionButton(
      look_.video ? CallActionButton::Glyph::camera : CallActionButton::Glyph::handset, kAcceptFace, this);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(24, 0, 24, 0);
  buttons->addWidget(buttonColumn(decline_, look_.declineText, "incoming_call_decline"));
  buttons->addStretch(1);
  buttons->addWidget(buttonColumn(accept_, look_.acceptText, "incoming_call_accept"));
  column->addLayout(buttons);
  column->addStretch(8);

  connect(accept_, &QPushButton::clicked, this, &IncomingCallSheet::accepted);
  connect(decline_, &QPushButton::clicked, this, &IncomingCallSheet::declined);

  // Without a window there is nothing to cover or to follow, and the sheet keeps its default
  // geometry.
  if (window_) {
    setGeometry(window_->rect());
    window_->installEventFilter(this);
  }
  raise();
}

// Putting the button into the holder's layout makes it a child of the holder, which belongs to the
// sheet, so accept_ and decline_ live as long as the sheet does. The caption's object name is the
// button's with "_text" added.
QWidget* IncomingCallSheet::buttonColumn(QPushButton* button, const QString& text, const char* name) {
  auto* holder = new QWidget(this);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(text);
  button->setFixedSize(kButtonSide, kButtonSide);
  button->setCursor(Qt::PointingHandCursor);
  column->addWidget(button, 0, Qt::AlignHCenter);
  QLabel* caption = label(text, 15, QFont::Medium, Qt::white, holder);
  caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("_text"));
  column->addWidget(caption);
  return holder;
}

bool IncomingCallSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Resize) setGeometry(window_->rect());
    // Over whatever the window shows, a call screen that opens later too.
    if (event->type() == QEvent::ChildAdded) raise();
  }
  // The event is only observed: the base class returns false, and the window still handles its own
  // resize and new children.
  return QWidget::eventFilter(watched, event);
}

void IncomingCallSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient ground(0, 0, 0, height());
  ground.setColorAt(0.0, QColor(0x23, 0x2B, 0x3D));
  ground.setColorAt(1.0, QColor(0x0B, 0x0E, 0x15));
  p.fillRect(rect(), ground);
}

void IncomingCallSheet::mousePressEvent(QMouseEvent* event) {
  // The application under the sheet gets no taps while it rings.
  event->accept();
}

CallActionButton::CallActionButton(Glyph glyph, QColor face, QWidget* parent)
    : QPushButton(parent), glyph_(glyph), face_(face) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
}

void CallActionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // QPushButton's own painting is not called, so the pressed state has to be shown here, by a
  // darker face.
  p.setBrush(isDown() ? face_.darker(120) : face_);
  p.drawEllipse(rect());
  p.translate(rect().center() + QPointF(0.5, 0.5));
  p.setBrush(Qt::white);
  // The glyph's box: 39.6 pixels on a button of side 72.
  const qreal s = width() * 0.55;
  switch (glyph_) {
    case Glyph::handset:
      // Negative angles turn counterclockwise in Qt. The tilt tells the accept handset from the
      // hang-up one, which lies level.
      p.rotate(-40);
      p.drawPath(handset(s));
      break;
    case Glyph::hangUp:
      p.drawPath(handset(s));
      break;
    case Glyph::camera: {
      // The body reaches from -0.45s to 0.17s and the lens starts at 0.22s, which leaves a gap of
      // about 2 pixels at s = 39.6.
      const QRectF body(-s * 0.45, -s * 0.25, s * 0.62, s * 0.5);
      p.drawRoundedRect(body, s * 0.08, s * 0.08);
      QPainterPath lens;
      lens.moveTo(s * 0.22, -s * 0.05);
      lens.lineTo(s * 0.45, -s * 0.2);
      lens.lineTo(s * 0.45, s * 0.2);
      lens.lineTo(s * 0.22, s * 0.05);
      lens.closeSubpath();
      p.drawPath(lens);
      break;
    }
  }
}

MissedCallNotice::MissedCallNotice(QWidget* window, const QString& title, const QString& callerName)
    : QWidget(window), window_(window), title_(title), callerName_(callerName) {
  setObjectName(QStringLiteral("missed_call_notice"));
  setAccessibleName(text());
  if (window_) window_->installEventFilter(this);
  place();
  raise();
}

QString MissedCallNotice::text() const { return title_ + QStringLiteral(" · ") + callerName_; }

void MissedCallNotice::place() {
  if (!window_) return;
  // Margins of 12 pixels at the top and both sides: a window 360 wide gives a notice of 336 by 56.
  setGeometry(12, 12, window_->width() - 24, 56);
}

bool MissedCallNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void MissedCallNotice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x24, 0x30, 0xF0));
  p.drawRoundedRect(QRectF(rect()), 14, 14);
  // A red handset mark, then the line.
  p.save();
  p.translate(30, height() / 2.0);
  p.setBrush(kDeclineFace);
  p.drawPath(handset(26));
  // Undoes the shift to the mark; the text rectangle below is given in widget coordinates.
  p.restore();
  QFont font = p.font();
  font.setPixelSize(15);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(Qt::white);
  // The text starts at 56, clear of the mark, and stops 12 short of the right edge: 268 pixels in
  // a notice 336 wide. A longer line is cut with an ellipsis.
  p.drawText(QRectF(56, 0, width() - 68, height()), Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 68));
}

void MissedCallNotice::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Hidden at once, because deleteLater() acts only when control is back in the event loop; a
  // direct delete would destroy the notice inside its own handler. A raw pointer to it goes stale
  // after the press.
  hide();
  deleteLater();
}

}  // namespace tixo::platform
