/*
 * Paints a fixed-size card for one box: a picture band on top and four lines of text below. The
 * constructor starts the thumbnail load, if there is one, and each state change of that load asks
 * for a repaint. Painting takes its words from shownTexts(), so what callers read there is what
 * the card draws, apart from eliding and the placeholder for an empty description. Every measure
 * is multiplied by the one scale factor.
 */
#include "box/editor/view/box_card_preview.h"

#include "box/model/box_vocabulary.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/veko_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

// Sizes at scale 1: the card is 280 by 120 + 104 = 224; at scale 1.5 it is 420 by 336.
constexpr double kWidth = 280;
constexpr double kPictureHeight = 120;
constexpr double kTextHeight = 104;

}  // namespace

// A zero, negative or NaN scale falls back to 1, so the fixed size cannot collapse. Without a
// thumbnail address picture_ stays null and the box mark is painted instead.
BoxCardPreview::BoxCardPreview(std::optional<QString> thumbnail, BoxMainPtr box, double scale,
                               QWidget* parent)
    : QWidget(parent), box_(std::move(box)), scale_(scale > 0 ? scale : 1) {
  if (thumbnail && !thumbnail->isEmpty()) {
    picture_ = new tixo::widgets::NetworkPicture(this);
    connect(picture_, &tixo::widgets::NetworkPicture::stateChanged, this, qOverload<>(&QWidget::update));
    picture_->load(*thumbnail);
  }
  // Needs scale_ already set, since sizeHint() computes from it.
  setFixedSize(sizeHint());
}

QSize BoxCardPreview::sizeHint() const {
  return QSize(int(kWidth * scale_), int((kPictureHeight + kTextHeight) * scale_));
}

// Gives either no texts (null box) or exactly four; paintEvent() indexes them by position, so the
// order matters.
QStringList BoxCardPreview::shownTexts() const {
  if (!box_) return {};
  const QString kind = tixo::box::model::box_vocabulary::isFormType(box_->type)
                           ? getLocalizedLabel(QStringLiteral("양식 박스"))
                           : getLocalizedLabel(QStringLiteral("박스 메시지"));
  QString title = box_->title.isEmpty() ? getLocalizedLabel(QStringLiteral("제목 없음...")) : box_->title;
  // Line breaks and runs of spaces become single spaces, because the description is drawn on one
  // line.
  QString desc = box_->desc.simplified();
  return {kind, title, desc, getCountedLabel(QStringLiteral("input_item_count"), box_->contents.size())};
}

void BoxCardPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = scale_;
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 14 * s, 14 * s);
  p.fillPath(shape, Qt::white);
  p.setPen(QPen(QColor(0xFFDDDDDD), 1));
  p.drawPath(shape);

  // The picture band: the first page when loaded, else the box mark.
  const QRectF band(card.left(), card.top(), card.width(), kPictureHeight * s);
  p.save();
  // The clip keeps the square-cornered band inside the rounded outline; the restore below lifts it
  // before the texts are drawn.
  p.setClipPath(shape);
  p.fillRect(band, QColor(0xFFF2F4F7));
  // The mark also shows while the picture is loading and when loading fails.
  if (picture_ && picture_->state() == tixo::widgets::NetworkPicture::State::loaded &&
      !picture_->image().isNull()) {
    const QImage& image = picture_->image();
    const QSizeF fitted = QSizeF(image.size()).scaled(band.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(band.center().x() - fitted.width() / 2, band.top(), fitted.width(), fitted.height());
    p.drawImage(target, image);
  } else {
    const int side = int(44 * s);
    const QPixmap mark = VekoIcons::box_message(QColor(0xFF9AA4B2), QSize(side, side));
    p.drawPixmap(QPointF(band.center().x() - side / 2.0, band.center().y() - side / 2.0), mark);
  }
  p.restore();

  const QStringList texts = shownTexts();
  if (texts.size() < 4) return;
  const double left = card.left() + 14 * s;
  const double width = card.width() - 28 * s;
  // At scale 1 the rows start 10, 28, 52 and 72 below the band and the last ends at 88, within the
  // 104 of the text area.
  double y = band.bottom() + 10 * s;
  p.setPen(QColor(0xFF6EA9E6));
  p.setFont(tixo::widgets::lib_veko_ui::vekoFont(11 * s, QFont::Medium));
  p.drawText(QRectF(left, y, width, 16 * s), Qt::AlignLeft | Qt::AlignVCenter, texts.at(0));
  y += 18 * s;
  p.setPen(Qt::black);
  const QFont titleFont = tixo::widgets::lib_veko_ui::vekoFont(15 * s, QFont::Bold);
  p.setFont(titleFont);
  p.drawText(QRectF(left, y, width, 22 * s), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(titleFont).elidedText(texts.at(1), Qt::ElideRight, width));
  y += 24 * s;
  const QFont small = tixo::widgets::lib_veko_ui::vekoFont(12 * s);
  p.setFont(small);
  p.setPen(QColor(0xFF505050));
  const QString desc = texts.at(2).isEmpty() ? getLocalizedLabel(QStringLiteral("설명 없음")) : texts.at(2);
  p.drawText(QRectF(left, y, width, 18 * s), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(small).elidedText(desc, Qt::ElideRight, width));
  y += 20 * s;
  p.setPen(QColor(0xFF9E9E9E));
  p.drawText(QRectF(left, y, width, 16 * s), Qt::AlignRight | Qt::AlignVCenter, texts.at(3));
}
