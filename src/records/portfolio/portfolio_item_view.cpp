/*
 * Turns one item record into a widget in two stages. rebuild() normalises the record, sets the
 * geometry and stores all that is to be shown; paintEvent() then draws from that stored state and
 * changes nothing. A group creates further views of the same class as its child widgets, and those
 * run their own rebuild() on construction. Call rebuild() after the record changes, since painting
 * alone does not recompute text, counter or signature.
 */
#include "records/portfolio/portfolio_item_view.h"

#include "box/answer/box_answer_pdf.h"
#include "box/answer/box_input_rules.h"
#include "foundation/json_write.h"
#include "records/portfolio/portfolio_item_rules.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace tixo::records::portfolio {

namespace {

bool isType(const MovableBoxData& item, const char* type) { return item.type == QLatin1String(type); }

bool isTextKind(const MovableBoxData& item) {
  return isType(item, "text") || isType(item, "number") || isType(item, "phone");
}

// The signature drawn into the size with its proportions kept.
QImage signaturePicture(const QString& svg, QSizeF box) {
  // QBuffer reads from this array through a pointer, so the array is declared first and outlives
  // it.
  QByteArray bytes = svg.toUtf8();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "svg");
  const QSize natural = reader.size();
  if (!natural.isValid() || box.width() < 1 || box.height() < 1) return QImage();
  // A 200 x 100 drawing in a 60 x 60 area is rendered at 60 x 30. A very thin one can round to a
  // zero side, which the next check turns into a null image.
  const QSize fitted = natural.scaled(box.toSize(), Qt::KeepAspectRatio);
  if (fitted.isEmpty()) return QImage();
  return box::box_answer_pdf::signatureImage(svg, fitted);
}

}  // namespace

BoxInputItem_static::BoxInputItem_static(MovableBoxDataPtr item, double scale, QPointF pageOffset,
                                         bool isReviewMode, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), scale_(scale), offset_(pageOffset), review_(isReviewMode) {
  setObjectName(QStringLiteral("portfolio_item"));
  // Only shows: taps reach the page beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  rebuild();
}

void BoxInputItem_static::rebuild() {
  if (!item_) return;
  MovableBoxData& x = *item_;
  // Has to precede the geometry and text steps: it may change a checkbox's size or a list's value,
  // which they read.
  normalizeItem(x);
  fontSize_ = box::box_input::fontSize(scale_, x.fontScale);
  border_ = portfolio::borderWidth(x, scale_);
  const box::box_input::Alignment align = box::box_input::alignmentOf(x.align);
  frameAlign_ = align.frame;
  textAlign_ = align.text;
  // The signature branch below reads contentRect(), which depends on this geometry and on border_,
  // so both are set before it.
  setGeometry(
      QRectF(x.px * scale_ + offset_.x(), x.py * scale_ + offset_.y(), x.width * scale_, x.height * scale_)
          .toRect());

  // Clears the previous build's results, because each branch below sets only the fields its type
  // uses.
  shown_.clear();
  field_ = false;
  wrapping_ = false;
  checkMark_ = false;
  white_ = false;
  counter_.reset();
  if (isTextKind(x)) {
    // The counter is taken before a hidden field's text is cleared, so a limited text without an
    // answer still shows a count such as "0/50".
    field_ = !hiddenByReview(x, review_);
    wrapping_ = wraps(x);
    shown_ = fittedText(x, widgets::lib_veko_ui::vekoFont(fontSize_), scale_);
    counter_ = counterText(x, shown_);
    if (!field_) shown_.clear();
  } else if (isType(x, "format")) {
    white_ = true;
    const QString text = box::box_input::formatDisplayText(x);
    if (!hiddenByReview(x, review_)) shown_ = text;
  } else if (isType(x, "list")) {
    white_ = true;
    listEntries_ = box::box_input::listChoices(x).choices;
    shown_ = valueText(x).value_or(QString());
  } else if (isType(x, "date")) {
    white_ = true;
    if (!hiddenByReview(x, review_)) shown_ = dateText(x).value_or(QString());
  } else if (isType(x, "checkbox")) {
    checkMark_ = portfolio::showsCheckMark(x);
  } else if (isType(x, "signature")) {
    if (x.value.is_null()) {
      // An unsigned item shows its name as text; dropping the cached picture makes paintEvent()
      // take the text path.
      shown_ = x.name;
      signature_ = QImage();
      signatureSource_.clear();
    } else {
      const QString svg = tixo::valueText(x.value);
      const QSizeF box = contentRect().size();
      // The key includes the area's size, so a change of scale renders the signature again, while
      // an unchanged rebuild reuses the picture.
      const QString key = svg + QStringLiteral("@%1x%2").arg(box.width()).arg(box.height());
      if (key != signatureSource_) {
        signature_ = signaturePicture(svg, box);
        signatureSource_ = key;
      }
    }
  }

  // The old child views are deleted before new ones are made; pointers taken earlier from
  // children() are invalid after this.
  qDeleteAll(children_);
  children_.clear();
  if (box::box_input::isGroupType(x.type)) {
    // A child's place is relative to the group's content area, one border
    // width inside the group's box; children never show review blanks.
    for (const MovableBoxDataPtr& child : BOX_INTERFACE_PROVIDER::instance().getChildrens(x.index)) {
      // With scale 2 and a border of 2, a child at px 10 lands at 10 x 2 + 2 = 22 inside the
      // group.
      auto* view = new BoxInputItem_static(child, scale_, QPointF(border_, border_), false, this);
      // A child widget added to an already visible parent stays hidden until it is shown
      // explicitly.
      view->show();
      children_ << view;
    }
  }
  update();
}

QRectF BoxInputItem_static::contentRect() const {
  return QRectF(rect()).adjusted(border_, border_, -border_, -border_);
}

// The tick fills a square of 24 x scale, placed by the frame alignment inside the border and one
// more scale of padding. In a 36-unit checkbox at scale 1 the inner area runs from 2 to 34, so the
// square starts at 2 for left, 6 for centre and 10 for right.
void BoxInputItem_static::paintCheckMark(QPainter& p, QRectF area) const {
  const double side = 24 * scale_;
  QRectF mark(0, 0, side, side);
  const QRectF inner = area.adjusted(scale_, scale_, -scale_, -scale_);
  const Qt::Alignment a = frameAlign_;
  // Starts centred; an edge flag overrides its own axis only, so centre flags need no test.
  double x = inner.center().x() - side / 2;
  double y = inner.center().y() - side / 2;
  if (a & Qt::AlignLeft) x = inner.left();
  if (a & Qt::AlignRight) x = inner.right() - side;
  if (a & Qt::AlignTop) y = inner.top();
  if (a & Qt::AlignBottom) y = inner.bottom() - side;
  mark.moveTopLeft(QPointF(x, y));
  QPainterPath path;
  // The tick's corners are fractions of the side, so its shape holds at every scale.
  path.moveTo(mark.left() + side * 0.18, mark.top() + side * 0.54);
  path.lineTo(mark.left() + side * 0.40, mark.top() + side * 0.75);
  path.lineTo(mark.left() + side * 0.84, mark.top() + side * 0.28);
  QPen pen(Qt::black, std::max(1.0, side * 0.12));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// A tick or a signature picture ends the painting early; everything else goes through the text and
// counter steps.
void BoxInputItem_static::paintEvent(QPaintEvent*) {
  if (!item_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const MovableBoxData& x = *item_;
  const QRectF content = contentRect();
  if (white_) p.fillRect(rect(), Qt::white);
  p.setClipRect(rect());
  if (checkMark_) {
    paintCheckMark(p, content);
    return;
  }
  if (isType(x, "signature") && !signature_.isNull()) {
    const QSizeF size = QSizeF(signature_.size());
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(content.center());
    p.drawImage(target, signature_);
    return;
  }
  QRectF area = content;
  // Dates keep one extra scale of padding inside the border.
  if (isType(x, "date")) area = content.adjusted(scale_, scale_, -scale_, -scale_);
  if (!shown_.isEmpty()) {
    p.setFont(widgets::lib_veko_ui::vekoFont(fontSize_));
    p.setPen(Qt::black);
    // The vertical place comes from the frame's alignment, the horizontal one from the text's.
    const Qt::Alignment vertical = frameAlign_ & Qt::AlignVertical_Mask;
    int flags = int(textAlign_ | vertical);
    flags |= wrapping_ ? int(Qt::TextWordWrap | Qt::TextWrapAnywhere) : int(Qt::TextSingleLine);
    p.drawText(area, flags, shown_);
  }
  // Tested apart from the text, so the counter is drawn even when shown_ is empty.
  if (counter_) {
    p.setFont(widgets::lib_veko_ui::vekoFont(12 * scale_));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(content, int(Qt::AlignRight | Qt::AlignBottom), *counter_);
  }
}

}  // namespace tixo::records::portfolio
