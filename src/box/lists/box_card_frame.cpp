/*
 * Lays out, paints and handles input for a card widget whose content and status drawing come from
 * a subclass. The subclass hands its data to setContent(), which stores it and calls relayout();
 * that computes the part rectangles in parts_, and sizeHint(), the painting and the placing of the
 * owner's picture all read them. Painting therefore never measures the card again, and a change
 * that affects height has to go through relayout(). Pointer events end in the stored callbacks or
 * in a menu whose entries the subclass supplies and runs. The thumbnail loads on its own and
 * triggers a repaint, or a new layout when its proportions set the height.
 */
#include "box/lists/box_card_frame.h"

#include "box/lists/box_list_glyphs.h"
#include "foundation/async.h"
#include "foundation/platform_kind.h"
#include "foundation/veko_colors.h"
#include "widgets/context_menu.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tixo::box::box_card_frame {

// The switch has no default case, so a compiler with switch warnings can point here when an
// enumerator is added. For none the result is an empty name; paintBadge() returns before asking
// for it.
QString badgeGlyph(box_card::BadgeIcon icon) {
  switch (icon) {
    case box_card::BadgeIcon::signature:
      return QStringLiteral("signature");
    case box_card::BadgeIcon::document:
      return QStringLiteral("document");
    case box_card::BadgeIcon::documents:
      return QStringLiteral("documents");
    case box_card::BadgeIcon::reply:
      return QStringLiteral("reply");
    case box_card::BadgeIcon::none:
      break;
  }
  return {};
}

// Lets QTextLayout find the line breaks, but cuts the strings itself so that the last permitted
// line can be elided. With maxLines 2, "a\nb\nc" gives "a" and "b c". Empty text, a width of zero
// or less, or maxLines below 1 gives an empty list, so callers must cope with no lines.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList out;
  if (text.isEmpty() || width <= 0 || maxLines < 1) return out;
  QString shown = text;
  // QTextLayout breaks at the Unicode line separator, not at '\n'. The swap is one character for
  // one, so the positions the layout reports still index into shown.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const QFontMetricsF metrics(font);
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before textLength() is read, because it decides how much text the
    // line takes.
    line.setLineWidth(width);
    const QString part = shown.mid(line.textStart(), line.textLength());
    if (out.size() == maxLines - 1) {
      // The last line takes the rest of the text, cut with an ellipsis.
      QString rest = shown.mid(line.textStart());
      // Separators that remain in the rest become spaces, since this text is drawn as a single
      // line. The elision leaves the text unchanged when it fits.
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      out << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
      break;
    }
    QString trimmed = part;
    trimmed.remove(QChar::LineSeparator);
    out << trimmed.trimmed();
  }
  layout.endLayout();
  return out;
}

}  // namespace tixo::box::box_card_frame

using namespace tixo::box::box_card_frame;

namespace {

// The cover-fit drawing of the thumbnail: centred across, near the top
// (85 % of the way from the centre to the top edge), so a page shows its head.
void drawCoverNearTop(QPainter& p, const QImage& image, const QRectF& target) {
  // A null image has width and height 0 and would be divided by in the scale below.
  if (image.isNull() || target.isEmpty()) return;
  // The larger ratio makes the image fill the target in both directions, and the clip cuts off the
  // overflow. A 600x800 image in a 160x90 target gets k = 160/600 and is drawn about 160x213. The
  // vertical offset is (90 - 213.3) * 0.15 / 2, about -9.25, so some 9 units are hidden above and
  // 114 below.
  const qreal k = std::max(target.width() / image.width(), target.height() / image.height());
  const QSizeF drawn(image.width() * k, image.height() * k);
  const qreal x = target.left() + (target.width() - drawn.width()) / 2;
  const qreal y = target.top() + (target.height() - drawn.height()) * (1.0 - 0.85) / 2;
  p.save();
  p.setClipRect(target, Qt::IntersectClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(QPointF(x, y), drawn), image);
  p.restore();
}

}  // namespace

// A scale of zero or less becomes 1.0, so the sizes derived from it stay positive. No layout
// happens here: parts_ stays empty until the subclass calls setContent().
BoxCardFrame::BoxCardFrame(QString imageUrl, qreal width, qreal scale, bool chatItem, Callbacks callbacks,
                           QWidget* parent)
    : QWidget(parent),
      callbacks_(std::move(callbacks)),
      imageUrl_(std::move(imageUrl)),
      width_(width),
      scale_(scale > 0 ? scale : 1.0),
      chatItem_(chatItem),
      thumb_(std::make_unique<tixo::widgets::NetworkPicture>()) {
  setAttribute(Qt::WA_Hover, tixo::platform::isDesktop());
  setMouseTracking(tixo::platform::isDesktop());
  setCursor(Qt::PointingHandCursor);
  // On touch platforms a single tap opens the box, as a double tap does.
  if (!tixo::platform::isDesktop()) callbacks_.onTap = callbacks_.onDoubleTap;
  connect(thumb_.get(), &tixo::widgets::NetworkPicture::stateChanged, this, [this] {
    // The spinner exists only when load() left the picture loading, hence the null check. Any
    // other state ends the animation, including a failure.
    if (thumb_->state() != tixo::widgets::NetworkPicture::State::loading && spinner_) spinner_->stop();
    // Only the by-image height depends on the picture. The other modes keep their rectangles, and
    // a repaint is enough.
    if (content_.thumbnailByImage) relayout();
    update();
  });
  if (!imageUrl_.isEmpty()) {
    thumb_->load(imageUrl_, tixo::widgets::PictureCache::longLived);
    // load() may already have left the loading state when it returns, and then no timer is needed.
    // Each timer tick only asks for a repaint; paintThumbnail() passes the current clock time to
    // the spinner drawing.
    if (thumb_->state() == tixo::widgets::NetworkPicture::State::loading) {
      spinner_ = std::make_unique<tixo::Timer>();
      spinner_->setInterval(tixo::widgets::kAnimationFrame);
      connect(spinner_.get(), &tixo::Timer::timeout, this, qOverload<>(&QWidget::update));
      spinner_->start();
    }
  }
}

BoxCardFrame::~BoxCardFrame() = default;

void BoxCardFrame::setContent(Content content) {
  content_ = std::move(content);
  title_ = content_.title;
  date_ = content_.date;
  description_ = content_.description;
  ownerName_ = content_.ownerName;
  badge_ = content_.badge;
  // deleteLater() leaves the old picture alive until control is back in the event loop.
  // ownerPicture_ is a QPointer, so it turns null by itself then if no new owner replaces it.
  if (ownerPicture_) ownerPicture_->deleteLater();
  if (content_.owner) {
    ownerPicture_ =
        tixo::widgets::lib_veko_ui::getProfileWidget(*content_.owner, 1, {}, kOwnerPicture * scale_, this);
    // Clicks on the picture have to reach the card; otherwise a tap on the owner's face would not
    // open the box.
    ownerPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ownerPicture_->show();
  }
  relayout();
}

// Gives the fixed panel height, or adds up the rows when freeInfoHeight is set. The gaps, fonts
// and line count must match paintInfo(), which stacks the same rows from the bottom up. At scale 1
// with an owner and no description the sum is 8 + date height + 4 + 32 + 8, which leaves the date
// exactly 8 below the panel's top.
qreal BoxCardFrame::infoHeight() const {
  const qreal s = scale_;
  if (!content_.freeInfoHeight) return kListInfoHeight * s;
  qreal h = 8 * s + QFontMetricsF(tixo::widgets::lib_veko_ui::vekoFont(kDateSize * s)).height();
  if (content_.description) {
    const QFont font = tixo::widgets::lib_veko_ui::vekoFont(kTextSize * s * content_.descriptionTextScale);
    const QString text = content_.description->isEmpty() ? QStringLiteral("...") : *content_.description;
    const qsizetype lines = std::max<qsizetype>(
        1, wrappedLines(text, font, width_ * s * content_.descriptionWidthFactor, content_.descriptionLines)
               .size());
    h += 4 * s + lines * QFontMetricsF(font).lineSpacing();
  }
  if (content_.owner) h += 4 * s + kOwnerPicture * s;
  return h + 8 * s;
}

// Stacks header, thumbnail and information panel and resizes the widget to them. It needs content_
// and, in by-image mode, the loaded picture.
void BoxCardFrame::relayout() {
  const qreal s = scale_;
  const qreal w = width_ * s;
  const Margins& m = content_.margins;
  qreal thumbH = kListThumbnailHeight * s;
  if (content_.thumbnailSixteenNine) thumbH = w * 9 / 16;
  // This mode wins over the 16:9 flag. At width 160 a 300x600 picture gives 320, which is also the
  // limit of twice the width; a 300x900 one would give 480 and is held at 320. Until the picture
  // arrives the height is 16:9, here 90, and the stateChanged handler lays the card out again.
  if (content_.thumbnailByImage) {
    const QImage& image = thumb_->image();
    thumbH = !image.isNull() && image.width() > 0 ? std::min(w * 2, w * image.height() / image.width())
                                                  : w * 9 / 16;
  }
  Parts p;
  const qreal headerH = kHeaderHeight * s;
  const qreal infoH = infoHeight();
  p.card = QRectF(m.left * s, m.top * s, w, headerH + thumbH + infoH);
  p.header = QRectF(p.card.topLeft(), QSizeF(w, headerH));
  p.thumbnail = QRectF(p.card.left(), p.header.bottom(), w, thumbH);
  p.info = QRectF(p.card.left(), p.thumbnail.bottom(), w, infoH);
  // The badge grows with the card but does not shrink below scale 1. With radius 12 at scale 1, r
  // is 18 and the circle starts 25 - 18 = 7 below the card's top. At scale 0.5 the header half is
  // 12.5, the difference is negative, and the circle sits at the top edge.
  const qreal bs = std::max<qreal>(1.0, s);
  const qreal r = content_.badgeRadius * bs * 1.5;
  p.badge = QRectF(p.card.right() - 6 * s - 2 * r, p.card.top() + std::max<qreal>(0, headerH / 2 - r), 2 * r,
                   2 * r);
  parts_ = p;
  // sizeHint() reads parts_, so the assignment above has to come first.
  setFixedSize(sizeHint());
  // resizeEvent() also places the picture, but Qt sends no resize when the size stays the same,
  // for example when only the owner changed.
  placeOwnerPicture();
  update();
}

void BoxCardFrame::placeOwnerPicture() {
  if (!ownerPicture_) return;
  const qreal s = scale_;
  const QRectF row(parts_.info.left() + 10 * s, parts_.info.bottom() - 8 * s - kOwnerPicture * s,
                   kOwnerPicture * s, kOwnerPicture * s);
  ownerPicture_->setGeometry(row.toAlignedRect());
}

// Rounds up so that a fractional scale does not cut the last pixel. With default margins, width
// 160 and the fixed heights at scale 1 the result is 165 x 209.
QSize BoxCardFrame::sizeHint() const {
  const Margins& m = content_.margins;
  return QSize(int(std::ceil((m.left + m.right) * scale_ + parts_.card.width())),
               int(std::ceil((m.top + m.bottom) * scale_ + parts_.card.height())));
}

void BoxCardFrame::paintHeader(QPainter& p, const QRectF& r) {
  const qreal s = scale_;
  const QList<QColor> colors =
      VekoColors::get_colorlist_from_boxType(content_.headerType, content_.headerApproval);
  QLinearGradient gradient(r.topLeft(), r.bottomRight());
  // value() returns an invalid colour instead of asserting when the list has fewer than two
  // entries.
  gradient.setColorAt(0, colors.value(0));
  gradient.setColorAt(1, colors.value(1));
  p.fillRect(r, gradient);
  const qreal icon = 24 * s;
  const QRectF iconRect(r.left() + 12 * s, r.center().y() - icon / 2, icon, icon);
  const QPixmap glyph = content_.historyIcon
                            ? tixo::box::box_list_glyphs::glyph(QStringLiteral("history_edu"), Qt::white,
                                                                QSize(int(icon), int(icon)))
                            : VekoIcons::box_message(Qt::white, QSize(int(icon), int(icon)));
  p.drawPixmap(iconRect.toAlignedRect(), glyph);
  QFont font = tixo::widgets::lib_veko_ui::vekoFont(kTitleSize * s, QFont::Bold);
  // The icon and its gaps take 12 + 24 + 8 = 44 on the left, so 21 of the 65 stay free on the
  // right. A 160 wide card has 95 for the title.
  const qreal textW = (width_ - 65) * s;
  const QStringList lines = wrappedLines(title_, font, textW, 2);
  const QFontMetricsF fm(font);
  const qreal blockH = lines.size() * fm.lineSpacing();
  qreal y = r.center().y() - blockH / 2;
  p.setFont(font);
  p.setPen(Qt::white);
  for (const QString& line : lines) {
    p.drawText(QRectF(iconRect.right() + 8 * s, y, textW, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    y += fm.lineSpacing();
  }
}

void BoxCardFrame::paintThumbnail(QPainter& p, const QRectF& r) {
  using State = tixo::widgets::NetworkPicture::State;
  // With an empty address load() was never called, so the state is set to failed here to reach the
  // default picture instead of the spinner.
  const State state = imageUrl_.isEmpty() ? State::failed : thumb_->state();
  if (state == State::loaded) {
    drawCoverNearTop(p, thumb_->image(), r);
    return;
  }
  if (state == State::loading || state == State::idle) {
    p.fillRect(r, QColor(0xD0, 0xD4, 0xDA));
    tixo::widgets::paintSpinner(p, r.center(), tixo::clock::monotonicMs());
    return;
  }
  // The default picture is a drawing, not a page: it shows whole in the middle.
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  tixo::widgets::drawCover(p, VekoDefault::school_default(), r);
  p.restore();
}

// Draws the rows from the bottom up: owner, description, date. Each optional row moves bottom
// upwards, so the date ends just above whatever is shown. With an owner at scale 1 the next row
// ends 8 + 32 + 4 = 44 above the panel's lower edge.
void BoxCardFrame::paintInfo(QPainter& p, const QRectF& r) {
  const qreal s = scale_;
  const qreal left = r.left() + 10 * s;
  qreal bottom = r.bottom() - 8 * s;
  if (content_.owner) {
    const qreal top = bottom - kOwnerPicture * s;
    const QFont font = tixo::widgets::lib_veko_ui::vekoFont(kTextSize * s, QFont::Medium);
    p.setFont(font);
    p.setPen(QColor(0x33, 0x33, 0x33));
    const qreal x = left + kOwnerPicture * s + 6 * s;
    // The clamp keeps the width from going negative on cards narrower than 131. At width 160 the
    // name has 29.
    const qreal w = std::max<qreal>(0, (width_ - 131) * s);
    p.drawText(QRectF(x, top, w, kOwnerPicture * s), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(ownerName_, Qt::ElideRight, w));
    bottom = top - 4 * s;
  }
  if (description_) {
    const QFont font = tixo::widgets::lib_veko_ui::vekoFont(kTextSize * s * content_.descriptionTextScale);
    const QFontMetricsF fm(font);
    const qreal w = width_ * s * content_.descriptionWidthFactor;
    const QString text = description_->isEmpty() ? QStringLiteral("...") : *description_;
    const QStringList lines = wrappedLines(text, font, w, content_.descriptionLines);
    qreal y = bottom - lines.size() * fm.lineSpacing();
    p.setFont(font);
    p.setPen(QColor(0x55, 0x55, 0x55));
    for (const QString& line : lines) {
      p.drawText(QRectF(left, y, w, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += fm.lineSpacing();
    }
    bottom -= lines.size() * fm.lineSpacing() + 4 * s;
  }
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(kDateSize * s);
  const QFontMetricsF fm(font);
  const qreal w = r.width() - 20 * s - content_.dateReserve * s;
  p.setFont(font);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawText(QRectF(left, bottom - fm.height(), w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             fm.elidedText(date_, Qt::ElideRight, w));
}

// Takes the same lower limit of 1 for its scale as relayout(), so icon and circle keep their
// proportion: size 14 gives a 21 pixel icon in a circle 36 across.
void BoxCardFrame::paintBadge(QPainter& p, const QRectF& r) {
  if (badge_ == tixo::box::box_card::BadgeIcon::none) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (!content_.badgeClear) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(r);
  }
  const qreal bs = std::max<qreal>(1.0, scale_);
  const int icon = int(std::round(content_.badgeIconSize * bs * 1.5));
  const QPixmap glyph =
      tixo::box::box_list_glyphs::glyph(badgeGlyph(badge_), QColor::fromRgba(kBadgeIcon), icon);
  p.drawPixmap(QRectF(r.center() - QPointF(icon / 2.0, icon / 2.0), QSizeF(icon, icon)).toAlignedRect(),
               glyph);
  p.restore();
}

// The order decides what covers what: shadow, clipped card body, status, ring, badge. The clip
// rounds the corners of header, thumbnail and panel, and it is lifted before paintStatus(), so the
// subclass's drawing is not cut to the card.
void BoxCardFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = scale_;
  const qreal radius = kCornerRadius * s;
  QPainterPath card;
  card.addRoundedRect(parts_.card, radius, radius);
  if (!chatItem_) {
    // A light shadow under the tile.
    p.fillPath(card.translated(0, 1.5 * s), QColor(0, 0, 0, 24));
    p.fillPath(card.translated(0, 0.5 * s), QColor(0, 0, 0, 16));
  }
  p.save();
  p.setClipPath(card);
  p.fillRect(parts_.card, Qt::white);
  paintHeader(p, parts_.header);
  paintThumbnail(p, parts_.thumbnail);
  paintInfo(p, parts_.info);
  p.restore();
  if (chatItem_) {
    p.setPen(QPen(QColor(0, 0, 0, 30), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
  }
  paintStatus(p);
  const QColor ring = ringColor();
  // To show no ring a subclass must return a transparent colour; a default QColor() is invalid but
  // still reports alpha 255.
  if (!chatItem_ && ring.alpha() > 0) {
    // A pen stroke is centred on its path. Moving the path inwards by half the pen width, 1.5 at
    // scale 1, keeps the whole ring inside the card.
    const qreal half = kRingWidth * s / 2;
    QPainterPath ringPath;
    ringPath.addRoundedRect(parts_.card.adjusted(half, half, -half, -half), radius - half, radius - half);
    p.setPen(QPen(ring, kRingWidth * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ringPath);
  }
  paintBadge(p, parts_.badge);
}

void BoxCardFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOwnerPicture();
}

void BoxCardFrame::tap() {
  if (callbacks_.onTap) callbacks_.onTap();
}

void BoxCardFrame::doubleTap() {
  if (callbacks_.onDoubleTap) callbacks_.onDoubleTap();
}

void BoxCardFrame::secondaryTap() {
  if (callbacks_.onSecondaryTap) callbacks_.onSecondaryTap();
}

void BoxCardFrame::openMenuAt(QPoint global, bool fromLongPress) {
  const QList<tixo::box::box_card::MenuEntry> entries = menuFor(fromLongPress);
  if (entries.isEmpty()) return;
  QList<TixoPopupMenuItem> items;
  items.reserve(entries.size());
  for (const tixo::box::box_card::MenuEntry& entry : entries) {
    items.append(TixoPopupMenuItem(
        [self = QPointer<BoxCardFrame>(this), entry] {
          vekoContextMenu().close();
          if (self) self->runMenuEntry(entry);
        },
        entry.label, tixo::box::box_list_glyphs::menuIcon(entry.icon)));
  }
  tixo::detach(vekoContextMenu().show(this, global, std::move(items)), QStringLiteral("box card menu"));
}

// A right press opens the menu at once, while secondaryTap() waits for the release. On touch
// platforms a left press starts the long-press timer, which is created once and then reused.
void BoxCardFrame::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  if (event->button() == Qt::RightButton) {
    openMenuAt(event->globalPosition().toPoint(), /*fromLongPress=*/false);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && !tixo::platform::isDesktop()) {
    pressGlobal_ = event->globalPosition().toPoint();
    longPressFired_ = false;
    if (!longPress_) {
      longPress_ = std::make_unique<tixo::Timer>();
      longPress_->setSingleShot(true);
      connect(longPress_.get(), &tixo::Timer::timeout, this, [this] {
        // Marks the press as used up, so the release that follows does not count as a tap as well.
        // A press let go after 300 ms stops the timer first and can still be a tap.
        longPressFired_ = true;
        if (callbacks_.onLongPress) callbacks_.onLongPress();
        openMenuAt(pressGlobal_, /*fromLongPress=*/true);
      });
    }
    longPress_->start(kLongPress);
  }
  event->accept();
}

void BoxCardFrame::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    event->accept();
  } else {
    // A request from the keyboard has no mouse press before it and no menu opened by one, so it is
    // passed on to the parent.
    event->ignore();
  }
}

void BoxCardFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (longPress_) longPress_->stop();
  if (event->button() == Qt::RightButton) {
    secondaryTap();
    event->accept();
    return;
  }
  const bool tapped = tap_.release(this, event);
  if (tapped && !longPressFired_) tap();
  longPressFired_ = false;
  event->accept();
}

void BoxCardFrame::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // On touch platforms the first tap already opened the box.
  if (tixo::platform::isDesktop()) doubleTap();
  event->accept();
}

void BoxCardFrame::mouseMoveEvent(QMouseEvent* event) {
  // Covers a pointer that moves over the card without hovered_ having been set on entry. The check
  // avoids a repaint on every move.
  if (tixo::platform::isDesktop() && !hovered_) {
    hovered_ = true;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void BoxCardFrame::enterEvent(QEnterEvent* event) {
  if (tixo::platform::isDesktop()) {
    hovered_ = true;
    update();
  }
  QWidget::enterEvent(event);
}

void BoxCardFrame::leaveEvent(QEvent* event) {
  if (tixo::platform::isDesktop()) {
    hovered_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}
