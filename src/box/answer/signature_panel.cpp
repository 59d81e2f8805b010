/*
 * Records pen strokes, turns them into filled shapes and hands a signature back as SVG text and
 * two pictures. SignaturePad keeps its points in pad units, 512 across, so a drawing does not
 * depend on the widget's size; painting, toSvg() and toImage() all build on the same outline().
 * SignaturePanel sets the pad above a strip of buttons and writes to the shared holders only in
 * save(). open() shows the panel in a dialog layer and waits for it to close, and install()
 * registers open() as the hook that the items call.
 */
#include "box/answer/signature_panel.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tixo::box::signature_svg {

namespace {

// Takes the direction from the previous point to the next one and turns it by 90 degrees; at
// either end the point itself stands in for the missing neighbour. A stroke running from (0, 0) to
// (10, 0) has direction (1, 0) and normal (0, 1). The stroke must not be empty.
QPointF normalAt(const Stroke& s, qsizetype i) {
  const QPointF before = s.at(std::max<qsizetype>(0, i - 1)).at;
  const QPointF after = s.at(std::min<qsizetype>(s.size() - 1, i + 1)).at;
  QPointF d = after - before;
  const double len = std::hypot(d.x(), d.y());
  // Both neighbours can lie on the same spot, as when the pen goes back on itself; a fixed normal
  // avoids dividing by zero.
  if (len <= 0) return QPointF(0, -1);
  d /= len;
  return QPointF(-d.y(), d.x());
}

// A smooth curve through the points (Catmull-Rom as cubic Béziers), from
// the path's current point, which is the first of them.
void curveThrough(QPainterPath& path, const QList<QPointF>& p) {
  // Each span's control points lie a sixth of the neighbours' chord away from its ends, so
  // adjoining spans share a tangent and meet without a corner. The end points serve as their own
  // neighbours. For (0, 0), (6, 0), (12, 0) the first span gets the controls (1, 0) and (4, 0). A
  // single point adds nothing.
  for (qsizetype i = 0; i + 1 < p.size(); ++i) {
    const QPointF p0 = p.at(std::max<qsizetype>(0, i - 1));
    const QPointF p1 = p.at(i);
    const QPointF p2 = p.at(i + 1);
    const QPointF p3 = p.at(std::min<qsizetype>(p.size() - 1, i + 2));
    path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
  }
}

// The stroke's two sides joined into one closed outline (no end discs);
// empty for a one-point stroke.
QPainterPath outline(const Stroke& s) {
  QPainterPath path;
  if (s.size() < 2) return path;
  QList<QPointF> left;
  QList<QPointF> right;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QPointF n = normalAt(s, i) * (s.at(i).width / 2);
    left << s.at(i).at + n;
    right << s.at(i).at - n;
  }
  // The outline runs out along one side and back along the other; without the reversal the joining
  // lines would cut across the stroke.
  std::reverse(right.begin(), right.end());
  path.moveTo(left.constFirst());
  curveThrough(path, left);
  path.lineTo(right.constFirst());
  curveThrough(path, right);
  path.closeSubpath();
  return path;
}

// Writes at most two decimals and drops what carries no value: 12.50 becomes 12.5 and 3.00 becomes
// 3. The loop stops once the point is gone, so 100.00 keeps the zeros of 100. A tiny negative
// number rounds to -0.00, is cut to -0 and comes out as 0.
QString num(double v) {
  QString t = QString::number(v, 'f', 2);
  while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
    t.chop(1);
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString pathData(const QPainterPath& path, const QTransform& m) {
  QStringList parts;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QPointF p = m.map(QPointF(e.x, e.y));
    if (e.type == QPainterPath::MoveToElement) {
      parts << QStringLiteral("M %1 %2").arg(num(p.x()), num(p.y()));
    } else if (e.type == QPainterPath::LineToElement) {
      parts << QStringLiteral("L %1 %2").arg(num(p.x()), num(p.y()));
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1);
      const QPainterPath::Element end = path.elementAt(i + 2);
      const QPointF q = m.map(QPointF(c2.x, c2.y));
      const QPointF r = m.map(QPointF(end.x, end.y));
      parts << QStringLiteral("C %1 %2 %3 %4 %5 %6")
                   .arg(num(p.x()), num(p.y()), num(q.x()), num(q.y()), num(r.x()), num(r.y()));
      // Qt stores a cubic as three elements, the first control point followed by two data
      // elements, so the two already read are skipped.
      i += 2;
    }
  }
  // One Z is enough because outline() builds a single subpath.
  parts << QStringLiteral("Z");
  return parts.join(QLatin1Char(' '));
}

}  // namespace

QPainterPath strokeShape(const Stroke& stroke) {
  QPainterPath shape = outline(stroke);
  shape.setFillRule(Qt::WindingFill);
  // An empty stroke has no first point to read, so it leaves here with an empty shape.
  if (stroke.isEmpty()) return shape;
  const auto disc = [&shape](const Point& p) { shape.addEllipse(p.at, p.width / 2, p.width / 2); };
  disc(stroke.constFirst());
  if (stroke.size() > 1) disc(stroke.constLast());
  return shape;
}

std::optional<QString> toSvg(const QList<Stroke>& strokes) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  for (const Stroke& s : strokes) {
    for (const Point& p : s) {
      // Half of kMaxWidth, so the bounds cover even the widest pen at the outermost points. It
      // also makes w and h at least 10, which keeps the divisions below away from zero.
      const double r = 5;
      if (!any) {
        minX = p.at.x() - r, minY = p.at.y() - r, maxX = p.at.x() + r, maxY = p.at.y() + r;
        any = true;
      }
      minX = std::min(minX, p.at.x() - r);
      minY = std::min(minY, p.at.y() - r);
      maxX = std::max(maxX, p.at.x() + r);
      maxY = std::max(maxY, p.at.y() + r);
    }
  }
  if (!any) return std::nullopt;
  const double w = maxX - minX;
  const double h = maxY - minY;
  // The largest scale at which the bounds fit 512 x 256. A single dot has bounds of 10 x 10, so
  // fit is 25.6 and the document becomes 256 x 256.
  const double fit = std::min(512 / w, 256 / h);
  const double docW = w * fit;
  const double docH = h * fit;
  // The strokes inside the document with a border of 10.
  const double border = 10;
  // The side with less room decides. Bounds of 400 x 50 give a document of 512 x 64 and k =
  // min(492 / 400, 44 / 50) = 0.88.
  double k = std::min((docW - 2 * border) / w, (docH - 2 * border) / h);
  // A long flat line can make the document too low for two borders: bounds of 320 x 10 give a
  // height of 16, and (16 - 20) / 10 is negative. The border is then given up and the strokes fill
  // the document.
  if (!(k > 0)) k = fit;
  // Centres the scaled bounds and moves their corner to the origin. In the 400 x 50 case the
  // drawing is 352 x 44, leaving 80 at the left and right and 10 above and below.
  const double dx = (docW - w * k) / 2 - minX * k;
  const double dy = (docH - h * k) / 2 - minY * k;
  const QTransform m(k, 0, 0, k, dx, dy);

  QStringList lines;
  lines << QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
  lines << QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">)")
               .arg(num(docW), num(docH));
  lines << QStringLiteral(R"(<g fill="#000000">)");
  const auto circle = [&](const Point& p) {
    const QPointF c = m.map(p.at);
    lines << QStringLiteral(R"(<circle cx="%1" cy="%2" r="%3"/>)")
                 .arg(num(c.x()), num(c.y()), num(p.width / 2 * k));
  };
  for (const Stroke& s : strokes) {
    if (s.isEmpty()) continue;
    const QPainterPath path = outline(s);
    // A one-point stroke has an empty outline and is written as its circle alone.
    if (!path.isEmpty()) lines << QStringLiteral(R"(<path d="%1"/>)").arg(pathData(path, m));
    circle(s.constFirst());
    if (s.size() > 1) circle(s.constLast());
  }
  lines << QStringLiteral("</g>") << QStringLiteral("</svg>");
  return lines.join(QLatin1Char('\n'));
}

QImage toImage(const QList<Stroke>& strokes, QSize size, bool onWhite) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(onWhite ? Qt::white : Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Both axes use the scale of the width, so the picture's height has to follow the pad's
  // proportions or strokes are cut off or leave a blank band.
  p.scale(size.width() / kPadUnits, size.width() / kPadUnits);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (const Stroke& s : strokes) p.drawPath(strokeShape(s));
  return image;
}

}  // namespace tixo::box::signature_svg

// --- the pad ---

SignaturePad::SignaturePad(double aspectRatio, QWidget* parent)
    : QWidget(parent), aspectRatio_(aspectRatio > 0 && std::isfinite(aspectRatio) ? aspectRatio : 2.0) {
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QSize SignaturePad::sizeHint() const { return QSize(512, heightForWidth(512)); }

// The constructor replaces a ratio that is not positive and finite by 2, so this division is well
// defined; a width of 512 then gives a height of 256.
int SignaturePad::heightForWidth(int width) const { return int(std::lround(width / aspectRatio_)); }

void SignaturePad::clear() {
  strokes_.clear();
  // Ends a stroke still under way, so further moves with the button held add nothing until the
  // next press.
  drawing_ = false;
  update();
  Q_EMIT changed();
}

// The inverse of the scaling in paintEvent(), with one factor for both axes. On a pad 256 pixels
// wide the factor is 2, and (100, 50) becomes (200, 100). A pad without width uses 1 instead of
// dividing by zero.
QPointF SignaturePad::toPad(QPointF widgetPoint) const {
  const double k = width() > 0 ? tixo::box::signature_svg::kPadUnits / width() : 1.0;
  return widgetPoint * k;
}

// Appends a point to the last stroke, with a width derived from the speed since the last point
// kept. The callers start a stroke with one point first, so constLast() has something to read.
void SignaturePad::extend(QPointF widgetPoint, qint64 ms) {
  if (strokes_.isEmpty()) return;
  tixo::box::signature_svg::Stroke& s = strokes_.last();
  const QPointF at = toPad(widgetPoint);
  const tixo::box::signature_svg::Point& last = s.constLast();
  const double distance = std::hypot(at.x() - last.at.x(), at.y() - last.at.y());
  // Steps under half a unit are dropped without touching lastMs_, so the time they took counts
  // towards the next point that is kept.
  if (distance < 0.5) return;
  // At least one millisecond, since two events can carry the same time.
  const double dt = std::max<qint64>(1, ms - lastMs_);
  const double speed = distance / double(dt);
  // Slow lines are wide, fast ones thin; smoothed so the width flows.
  const double target = std::clamp(7.0 / (1.0 + speed), tixo::box::signature_svg::kMinWidth,
                                   tixo::box::signature_svg::kMaxWidth);
  // The old width weighs 0.6 and the new target 0.4. From width 4, a step of 8 units in 16 ms has
  // speed 0.5 and target 4.67, giving about 4.27.
  const double width = std::clamp(last.width * 0.6 + target * 0.4, tixo::box::signature_svg::kMinWidth,
                                  tixo::box::signature_svg::kMaxWidth);
  s.append({at, width});
  lastMs_ = ms;
}

void SignaturePad::addStroke(const QList<QPointF>& widgetPoints) {
  if (widgetPoints.isEmpty()) return;
  strokes_.append(tixo::box::signature_svg::Stroke{{toPad(widgetPoints.constFirst()), 4}});
  lastMs_ = 0;
  qint64 ms = 0;
  // Replays the path as if a point came every 16 ms. lastMs_ was set to 0 to match this made-up
  // clock, so widths depend on the spacing of the points and not on when the call is made.
  for (qsizetype i = 1; i < widgetPoints.size(); ++i) extend(widgetPoints.at(i), ms += 16);
  update();
  Q_EMIT changed();
}

void SignaturePad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(rect(), 16, 16);
  QColor mark(0xE0, 0xE0, 0xE0);
  mark.setAlphaF(0.35f);
  p.setPen(mark);
  QFont font = tixo::widgets::lib_veko_ui::vekoFont(std::min(64.0, height() * 0.6), QFont::Bold);
  p.setFont(font);
  p.drawText(rect(), Qt::AlignCenter, getLocalizedLabel(QStringLiteral("서명하기")));
  // Set before the scaling, while coordinates are still widget pixels; strokes dragged beyond the
  // edge stay stored but are not painted there.
  p.setClipRect(rect());
  const double k = width() / tixo::box::signature_svg::kPadUnits;
  p.scale(k, k);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // as_const keeps the loop from detaching the list, which would copy it if it were shared.
  for (const tixo::box::signature_svg::Stroke& s : std::as_const(strokes_))
    p.drawPath(tixo::box::signature_svg::strokeShape(s));
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  drawing_ = true;
  lastMs_ = tixo::clock::monotonicMs();
  // The stroke gets its first point at once, so a click without movement leaves a dot. changed()
  // waits for the release.
  strokes_.append(tixo::box::signature_svg::Stroke{{toPad(event->position()), 4}});
  update();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
  if (!drawing_) return;
  extend(event->position(), tixo::clock::monotonicMs());
  update();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
  if (!drawing_ || event->button() != Qt::LeftButton) return;
  drawing_ = false;
  // Takes in the final position, which may lie beyond the last move event.
  extend(event->position(), tixo::clock::monotonicMs());
  update();
  Q_EMIT changed();
}

// --- the panel ---

namespace {

QImage svgPicture(const QString& svg, QSize box) {
  QByteArray bytes = svg.toUtf8();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "svg");
  const QSize natural = reader.size().isValid() ? reader.size() : box;
  // The size has to be set before read(), so that the vector drawing is rendered at its final
  // size. A 256 x 256 document in a box of 176 x 80 becomes 80 x 80. A failed read returns a null
  // image, which the caller handles.
  reader.setScaledSize(natural.scaled(box, Qt::KeepAspectRatio));
  return reader.read();
}

// Rounds only the outer corners of the first and last button, so that the row, laid out without
// spacing, looks like one strip.
QString stripButtonStyle(bool first, bool last) {
  QString radius;
  if (first) radius += QStringLiteral("border-top-left-radius: 13px; border-bottom-left-radius: 13px;");
  if (last) radius += QStringLiteral("border-top-right-radius: 13px; border-bottom-right-radius: 13px;");
  return QStringLiteral(
             "QPushButton { background: black; color: white; border: none; padding: 0 16px;"
             " min-height: 32px; %1 }"
             " QPushButton:hover { background: #303030; }")
      .arg(radius);
}

}  // namespace

SignaturePanel::SignaturePanel(tixo::box::box_answer_hooks::SignatureHoldersPtr holders, double aspectRatio,
                               QWidget* parent)
    : QWidget(parent), holders_(std::move(holders)) {
  setObjectName(QStringLiteral("signature_panel"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#signature_panel { background: #E0E0E0; border-radius: 16px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  pad_ = new SignaturePad(aspectRatio, this);
  column->addWidget(pad_);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  // The order matters: the connections below pick the buttons by index, and the first and last get
  // the rounded ends.
  const QStringList labels{
      getLocalizedLabel(QStringLiteral("cancel")), getLocalizedLabel(QStringLiteral("지우기")),
      getLocalizedLabel(QStringLiteral("모바일 서명")), getLocalizedLabel(QStringLiteral("save_label"))};
  for (qsizetype i = 0; i < labels.size(); ++i) {
    auto* b = new QPushButton(labels.at(i), this);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Medium));
    b->setStyleSheet(stripButtonStyle(i == 0, i == labels.size() - 1));
    row->addWidget(b);
    buttons_ << b;
  }
  connect(buttons_[0], &QPushButton::clicked, this, &SignaturePanel::cancel);
  connect(buttons_[1], &QPushButton::clicked, this, &SignaturePanel::clearPad);
  connect(buttons_[3], &QPushButton::clicked, this, &SignaturePanel::save);
  column->addLayout(row);
  // Shows the signature already held, for comparison with the new one; the pad itself starts
  // empty. The picture is made once here and does not follow the drawing.
  if (holders_ && holders_->svg && !holders_->svg->isEmpty()) {
    auto* preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("signature_preview"));
    preview->setFixedSize(192, 96);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background: white; border-radius: 8px; }"));
    const QImage picture = svgPicture(*holders_->svg, QSize(192 - 16, 96 - 16));
    if (picture.isNull()) {
      preview->setText(QStringLiteral("parsing data(svg)"));
    } else {
      preview->setPixmap(QPixmap::fromImage(picture));
    }
    column->addWidget(preview, 0, Qt::AlignRight);
  }
}

// Compares with the text on the button, so the label must be passed as localized, not as its key.
// Returns null when none matches.
QPushButton* SignaturePanel::button(const QString& label) const {
  for (QPushButton* b : buttons_)
    if (b->text() == label) return b;
  return nullptr;
}

void SignaturePanel::cancel() { Q_EMIT closeRequested(); }

void SignaturePanel::clearPad() {
  // Only the pad: the signature the item holds goes only when the user
  // saves the cleared pad, so a clear followed by cancel loses nothing.
  pad_->clear();
}

void SignaturePanel::save() {
  if (holders_) {
    // toSvg() gives nothing for a pad without strokes, and the pictures are then emptied too, so
    // the three holders agree.
    const std::optional<QString> svg = tixo::box::signature_svg::toSvg(pad_->strokes());
    holders_->svg = svg;
    if (svg) {
      // The pictures are 512 wide whatever the pad's size on screen, so they are drawn at scale 1;
      // a ratio of 2 gives 512 x 256.
      const QSize size(int(tixo::box::signature_svg::kPadUnits),
                       pad_->heightForWidth(int(tixo::box::signature_svg::kPadUnits)));
      holders_->png = tixo::box::signature_svg::toImage(pad_->strokes(), size, false);
      holders_->pngOnWhite = tixo::box::signature_svg::toImage(pad_->strokes(), size, true);
    } else {
      holders_->png.reset();
      holders_->pngOnWhite.reset();
    }
  }
  // Emitted last, so the holders are filled before the dialog closes and open() resumes.
  Q_EMIT closeRequested();
}

namespace tixo::box::signature_panel {

QCoro::Task<> open(QWidget* context, box_answer_hooks::SignatureHoldersPtr holders, double aspectRatio) {
  // A layer in the window that only the panel's buttons close.
  auto* layer = new tixo::widgets::DialogLayer(context);
  layer->setObjectName(QStringLiteral("signature_dialog"));
  // The panel draws its own rounded ground.
  layer->card()->setStyleSheet(QStringLiteral("#dialog_card { background: transparent; }"));
  auto* layout = new QVBoxLayout(layer->card());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new SignaturePanel(std::move(holders), aspectRatio, layer->card());
  layout->addWidget(panel);
  // Scaled down to fit the window: the pad keeps its proportions.
  const QWidget* window = layer->parentWidget();
  const int available = window ? std::max(240, window->width() - 24) : 544;
  // The 32 is the panel's left and right margin of 16 each, added back for the card's width below.
  const int columnWidth = std::min(512, available - 32);
  const int maxPad = window ? std::max(120, window->height() - 220) : 400;
  int padWidth = columnWidth;
  // A pad too tall for the window is narrowed instead of squashed. In a window of 400 x 500 the
  // column is 344 and maxPad 280; with ratio 1 the pad would be 344 high, so its width becomes
  // 280.
  if (panel->pad()->heightForWidth(padWidth) > maxPad)
    padWidth = std::max(120, int(maxPad * panel->pad()->aspectRatio()));
  panel->pad()->setFixedSize(padWidth, panel->pad()->heightForWidth(padWidth));
  layer->setCardWidth(columnWidth + 32);
  QObject::connect(panel, &SignaturePanel::closeRequested, layer, &QDialog::accept);
  auto asking = tixo::widgets::askDialog(layer, context);
  co_await asking;
}

void install() {
  // The lambda captures nothing, so the registered hook depends on no object's lifetime.
  box_answer_hooks::setOpenSignaturePanel([](QWidget* context, box_answer_hooks::SignatureHoldersPtr holders,
                                             double aspectRatio) -> QCoro::Task<> {
    return signature_panel::open(context, std::move(holders), aspectRatio);
  });
}

}  // namespace tixo::box::signature_panel
