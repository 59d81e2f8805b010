/*
 * Turns a laid-out bubble into QPainter calls. paintBubble walks the elements in order, so later
 * ones land on top, and looks up each kind in one shared table of functions. The painters keep
 * nothing between calls: geometry and colours come from the element, and pictures are asked for
 * again on each paint from the context's source, whose state decides between the image, a
 * substitute and a waiting look. Elements share one QPainter, so a painter that changes pen,
 * brush, clip or transform does so between save and restore. setElementPainter replaces a table
 * slot for later drawings.
 */
#include "bubble/bubble_paint.h"

#include "bubble/bubble_media.h"
#include "bubble/bubble_style.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace tixo::bubble {

namespace {

// A rectangle with only the corners named in the bit mask rounded. The radius is cut to half the
// shorter side so that neighbouring arcs cannot overlap: a 100 x 20 rectangle asked for radius 16
// gets 10.
QPainterPath roundedPath(const QRectF& r, qreal radius, quint8 corners) {
  QPainterPath path;
  const qreal rad = std::min({radius, r.width() / 2, r.height() / 2});
  if (rad <= 0 || corners == 0) {
    path.addRect(r);
    return path;
  }
  const qreal tl = corners & kTopLeft ? rad : 0;
  const qreal tr = corners & kTopRight ? rad : 0;
  const qreal bl = corners & kBottomLeft ? rad : 0;
  const qreal br = corners & kBottomRight ? rad : 0;
  // Runs clockwise from the top edge. arcTo measures angles counter-clockwise from three o'clock,
  // so each corner sweeps -90 and starts where the edge before it ended: 90 at the top right, 0,
  // 270, then 180 at the top left. Its square is twice the radius wide because it bounds the whole
  // circle.
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

// A soft shadow without a blur pass: a few widening, fading outlines. The
// list paints many rows a frame; a real blur would cost a buffer per row.
void paintShadow(QPainter& p, const QRectF& r, qreal radius, quint8 corners, const QPointF& offset,
                 int alpha) {
  p.save();
  p.setPen(Qt::NoPen);
  // Widest and faintest first: for alpha 34 the outlines grow by 3.6, 2.4 and 1.2 with alphas 8,
  // 11 and 17 (integer division). They overlap, so the shade deepens towards the shape. The radius
  // grows along with the outline to keep the corners concentric. The shape itself must be painted
  // afterwards, as the shadow also fills the area beneath it.
  for (int i = 3; i >= 1; --i) {
    const qreal grow = i * 1.2;
    p.setBrush(QColor(0, 0, 0, alpha / (i + 1)));
    p.drawPath(roundedPath(r.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow, corners));
  }
  p.restore();
}

void drawCoverImage(QPainter& p, const QImage& image, const QRectF& target) {
  tixo::widgets::drawCover(p, image, target);
}

// Shows the whole image, centred, with the spare room left unpainted: a 200 x 100 image in a 64 x
// 64 target becomes 64 x 32 with 16 free above and below.
void drawContained(QPainter& p, const QImage& image, const QRectF& target) {
  if (image.isNull()) return;
  const QSizeF s = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
  const QRectF r(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(r, image);
  p.restore();
}

// Scaled to the frame's width, centred in its height.
void drawToWidth(QPainter& p, const QImage& image, const QRectF& target) {
  if (image.isNull() || image.width() <= 0) return;
  // The height follows from the aspect ratio and may exceed the target, hence the clip below. A
  // 400 x 800 image in a 200 x 300 target is drawn 200 x 400 and loses 50 at the top and at the
  // bottom; a flat image leaves bands free instead.
  const qreal h = target.width() * image.height() / image.width();
  const QRectF r(target.left(), target.center().y() - h / 2, target.width(), h);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setClipRect(target, Qt::IntersectClip);
  p.drawImage(r, image);
  p.restore();
}

// The icon is requested for the box's shorter side and centred by its device-independent size; its
// raw pixel size would put it off centre on a high-density screen. A null icon draws nothing.
void drawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& box) {
  const QPixmap icon = bubbleIcon(name, color, std::min(box.width(), box.height()));
  if (icon.isNull()) return;
  const QSizeF s = icon.deviceIndependentSize();
  p.drawPixmap(QPointF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2), icon);
}

void paintSearchFrame(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  // setAlphaF replaces the alpha the element's colour came with, so the fill is always half opaque
  // and the outline 85 percent.
  QColor fill = e.color;
  fill.setAlphaF(0.5);
  QColor line = e.color;
  line.setAlphaF(0.85);
  p.save();
  p.setPen(QPen(line, 0.5));
  p.setBrush(fill);
  p.drawRect(e.rect);
  p.restore();
}

void paintDatePill(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  paintShadow(p, e.rect, e.rect.height() / 2, kAllCorners, QPointF(0, 1), 18);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kPillGround));
  p.drawRoundedRect(e.rect, e.rect.height() / 2, e.rect.height() / 2);
  p.restore();
  // The icon takes 12 after a margin of 10 and the text follows after 4, so the text starts 26
  // from the pill's left edge. The pill's width has to allow for that, as nothing is clipped here.
  const QRectF icon(e.rect.left() + 10, e.rect.center().y() - 6, 12, 12);
  drawIcon(p, QStringLiteral("calendar"), QColor::fromRgba(kPillInk), icon);
  if (e.text) {
    e.text->draw(p, QPointF(icon.right() + 4, e.rect.center().y() - e.text->size().height() / 2));
  }
}

// A picture in a circle. The pale ground shows when the image is null and through transparent
// parts. The first restore drops the clip before the border is stroked, and the half-pixel inset
// keeps the whole 1 wide line inside the rectangle.
void paintRound(QPainter& p, const QRectF& r, const QImage& image, const QColor& border) {
  p.save();
  QPainterPath clip;
  clip.addEllipse(r);
  p.setClipPath(clip, Qt::IntersectClip);
  p.fillRect(r, QColor::fromRgba(0xFFFCFCFE));
  if (!image.isNull()) drawCoverImage(p, image, r);
  p.restore();
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(border, 1));
  p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  p.restore();
}

// Asking for the picture also starts its load. While it loads, or without a source, the image
// stays null and only the pale disc with its border appears; a failed load shows the default
// profile picture.
void paintAvatar(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  QImage image;
  if (c.pictures) {
    const PictureSource::Picture pic = c.pictures->picture(e.address);
    if (pic.state == PictureSource::State::loaded) image = pic.image;
    if (pic.state == PictureSource::State::failed) image = VekoDefault::profile_default();
  }
  paintRound(p, e.rect, image, QColor::fromRgba(0xFFBABABA));
}

void paintText(QPainter& p, const Element& e, const BubbleLayout& layout, const PaintContext& c) {
  if (!e.text) return;
  // The message text is recognised by address, not by content, so this painter must receive the
  // element that sits in layout.elements; a copy would lose its selection and caret. textElement
  // must be negative or a valid index.
  const bool isMessage = layout.textElement >= 0 && &layout.elements[std::size_t(layout.textElement)] == &e;
  if (isMessage) {
    e.text->draw(p, e.rect.topLeft(), c.selectionStart, c.selectionEnd, selectionColor(layout.isMine));
    // Drawn after the text, in a colour that contrasts with the side's bubble: white on the own
    // side, the own bubble's colour on the other.
    if (c.caret >= 0) {
      const QRectF caret = e.text->caretRect(c.caret).translated(e.rect.topLeft());
      p.fillRect(caret, layout.isMine ? QColor(Qt::white) : QColor::fromRgba(kOwnBubble));
    }
    return;
  }
  // Buttons and labels keep their text at the element's inner origin.
  e.text->draw(p, e.rect.topLeft());
}

void paintButton(QPainter& p, const Element& e, const BubbleLayout& layout, const PaintContext& c) {
  // Also compared by address. The index is checked against the element count first, so an index
  // left from a longer layout presses nothing.
  const bool pressed = c.pressedIndex >= 0 && std::size_t(c.pressedIndex) < layout.elements.size() &&
                       &layout.elements[std::size_t(c.pressedIndex)] == &e;
  if (pressed) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 24));
    p.drawRoundedRect(e.rect, 16, 16);
    p.restore();
  }
  if (e.text) e.text->draw(p, QPointF(e.rect.left() + 5, e.rect.center().y() - e.text->size().height() / 2));
}

void paintMarkdown(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  if (e.markdown) e.markdown->draw(p, e.rect.topLeft());
}

void paintTail(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  const QPixmap tail = bubbleIcon(QStringLiteral("chatbubble_end_effector"), e.color, e.rect.width());
  if (tail.isNull()) return;
  p.save();
  // The x axis is flipped about the rectangle's right edge: pixmap column 0 lands on that edge and
  // higher columns run to the left.
  if (e.tag == 1) {
    // The own side's tail is the mirror image, peeking out on the right.
    p.translate(e.rect.right(), e.rect.top());
    p.scale(-1, 1);
    p.drawPixmap(QPointF(0, 0), tail);
  } else {
    p.drawPixmap(e.rect.topLeft(), tail);
  }
  p.restore();
}

void paintGround(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  // Comes before the transparency check, so a fully transparent ground can still cast a shadow.
  if (e.shadow) paintShadow(p, e.rect, e.radius, e.corners, QPointF(0, 2), 34);
  if (e.color.alpha() == 0) return;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawPath(roundedPath(e.rect, e.radius, e.corners));
  p.restore();
}

void paintDivider(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  p.fillRect(e.rect, e.color);
}

void paintReplyPanel(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  if (e.color.alpha() == 0) return;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawPath(roundedPath(e.rect, e.radius, e.corners));
  p.restore();
}

void paintThumb(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  PictureSource::Picture pic;
  if (c.pictures) pic = c.pictures->picture(e.address);
  // A radius of at least half the width means a round thumbnail, for instance 20 on a width of 40.
  // It goes through paintRound with the element's colour as its border, and shows no ring while
  // loading.
  if (e.radius >= e.rect.width() / 2) {
    QImage image = pic.state == PictureSource::State::loaded ? pic.image : QImage();
    if (pic.state == PictureSource::State::failed) image = VekoDefault::profile_default();
    paintRound(p, e.rect, image, e.color);
    return;
  }
  const QPainterPath path = roundedPath(e.rect, e.radius, kAllCorners);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawPath(path);
  p.setClipPath(path, Qt::IntersectClip);
  if (pic.state == PictureSource::State::loaded) {
    drawCoverImage(p, pic.image, e.rect);
  } else if (pic.state == PictureSource::State::failed) {
    drawCoverImage(p, VekoDefault::profile_default(), e.rect);
  } else {
    // Also reached without a picture source, because a default Picture is in the loading state.
    paintRing(p, QRectF(e.rect.center() - QPointF(8, 8), QSizeF(16, 16)), QColor::fromRgba(kRingColor), 2,
              c.spinnerAngle);
  }
  p.restore();
  // The border is stroked once the clip is gone; inside it, the outer half of the line would be
  // cut off.
  p.save();
  p.setPen(QPen(e.color, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

void paintIconElement(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  drawIcon(p, e.label, e.color, e.rect);
}

void paintFrame(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  if (e.shadow) paintShadow(p, e.rect, e.radius, e.corners, QPointF(1, 1), 60);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawPath(roundedPath(e.rect, e.radius, e.corners));
  p.restore();
}

void paintPicture(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  const PictureSource::Picture pic = c.pictures ? c.pictures->picture(e.address) : PictureSource::Picture{};
  p.save();
  p.setClipPath(roundedPath(e.rect, e.radius, e.corners), Qt::IntersectClip);
  if (pic.state == PictureSource::State::loaded) {
    // Tag 1 shows the whole picture with room to spare; other tags fill the width and crop the
    // height.
    if (e.tag == 1) {
      drawContained(p, pic.image, e.rect);
    } else {
      drawToWidth(p, pic.image, e.rect);
    }
  } else if (pic.state == PictureSource::State::failed) {
    // The substitute is at most 64 wide and keeps 8 free above and below in low frames: a height
    // of 150 gives 64, a height of 60 gives 44.
    const qreal side = std::min<qreal>(64, e.rect.height() - 16);
    drawContained(p, VekoDefault::profile_default(),
                  QRectF(e.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
  } else {
    paintRing(p, QRectF(e.rect.center() - QPointF(12, 12), QSizeF(24, 24)), QColor::fromRgba(kRingColor), 2,
              c.spinnerAngle);
  }
  p.restore();
}

void paintSvg(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  // The drawing is requested and placed at this fixed side, centred in the element whatever the
  // element's size; the clip cuts what sticks out.
  const int side = int(kSvgSide);
  const PictureSource::Picture pic = c.pictures ? c.pictures->svg(e.address, side) : PictureSource::Picture{};
  p.save();
  p.setClipPath(roundedPath(e.rect, e.radius, e.corners), Qt::IntersectClip);
  // An element without a valid colour gets no ground, so what was painted earlier shows through
  // the drawing.
  if (e.kind == ElementKind::svgPicture && e.color.isValid()) p.fillRect(e.rect, e.color);
  const QRectF box(e.rect.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
  if (pic.state == PictureSource::State::loaded) {
    drawContained(p, pic.image, box);
  } else if (pic.state == PictureSource::State::failed) {
    drawIcon(p, QStringLiteral("broken_image"), QColor::fromRgba(0xFFBABABA), box);
  } else {
    paintRing(p, QRectF(e.rect.center() - QPointF(12, 12), QSizeF(24, 24)), QColor::fromRgba(kRingColor), 2,
              c.spinnerAngle);
  }
  p.restore();
}

// movieFrame starts the animation when needed. Until it delivers a frame, and also when it fails,
// the same address is painted as a still picture, which loads that picture too. The still follows
// the element's tag, while frames go through drawCoverImage.
void paintGif(QPainter& p, const Element& e, const BubbleLayout& layout, const PaintContext& c) {
  PictureSource::Picture pic;
  if (c.pictures) pic = c.pictures->movieFrame(e.address);
  if (pic.state != PictureSource::State::loaded && c.pictures) {
    // Until the player runs, the picture itself.
    Element still = e;
    still.kind = ElementKind::picture;
    paintPicture(p, still, layout, c);
    return;
  }
  p.save();
  p.setClipPath(roundedPath(e.rect, e.radius, e.corners), Qt::IntersectClip);
  drawCoverImage(p, pic.image, e.rect);
  p.restore();
}

void paintGifBadge(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  QColor ink = QColor::fromRgba(kRingColor);
  ink.setAlpha(128);
  p.save();
  // Difference mixing depends on the pixels already there, so the badge must come after its
  // picture in the element order. The restore brings back normal mixing for the elements that
  // follow.
  p.setCompositionMode(QPainter::CompositionMode_Difference);
  drawIcon(p, QStringLiteral("gif"), ink, e.rect);
  p.restore();
}

void paintLinkGround(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  paintShadow(p, e.rect, e.radius, kAllCorners, QPointF(0, 2), 30);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(roundedPath(e.rect, e.radius, kAllCorners));
  p.restore();
}

void paintLinkPlaceholder(QPainter& p, const QRectF& r) {
  p.fillRect(r, QColor::fromRgba(kLinkPlaceholder));
  const qreal side = std::min<qreal>(64, r.height() - 8);
  drawIcon(p, QStringLiteral("link"), QColor::fromRgba(kLinkPlaceholderIcon),
           QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

void paintLinkPicture(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  p.save();
  p.setClipPath(roundedPath(e.rect, e.radius, e.corners), Qt::IntersectClip);
  p.fillRect(e.rect, e.color);
  // An empty address is settled here without asking the source. Loading and failed look alike on
  // purpose of layout: neither shows a ring, so only a loaded picture changes the look.
  if (e.address.isEmpty() || !c.pictures) {
    paintLinkPlaceholder(p, e.rect);
  } else {
    const PictureSource::Picture pic = c.pictures->picture(e.address);
    if (pic.state == PictureSource::State::loaded) {
      drawCoverImage(p, pic.image, e.rect);
    } else {
      // Loading, or a picture that cannot be loaded: the placeholder.
      paintLinkPlaceholder(p, e.rect);
    }
  }
  p.restore();
}

void paintSpinner(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  paintRing(p, e.rect, e.color, 1, c.spinnerAngle);
}

void paintSystemLine(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  if (!e.text) return;
  const qreal iconSide = 14;
  // Icon, gap and text are centred as one group. In a row 300 wide with text 81 wide the group is
  // 100: the icon starts at 100 and the text at 119.
  const qreal w = iconSide + 5 + e.text->size().width();
  const qreal x = e.rect.center().x() - w / 2;
  drawIcon(p, QStringLiteral("cube"), QColor::fromRgba(kPillInk),
           QRectF(x, e.rect.center().y() - iconSide / 2, iconSide, iconSide));
  e.text->draw(p, QPointF(x + iconSide + 5, e.rect.center().y() - e.text->size().height() / 2));
}

void paintFileCard(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  paintShadow(p, e.rect, e.radius, kAllCorners, QPointF(0, 2), 30);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(e.color);
  p.drawPath(roundedPath(e.rect, e.radius, kAllCorners));
  p.restore();
}

void paintShareButton(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  const qreal side = 24;
  const QRectF circle(e.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  // The 1.2 enlargement of the whole button.
  p.save();
  // Moving the origin to the centre and back makes the button grow evenly about its middle: the
  // circle of 24 appears 28.8 wide and can reach past an element rectangle that is smaller.
  p.translate(e.rect.center());
  p.scale(1.2, 1.2);
  p.translate(-e.rect.center());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 191));
  p.drawEllipse(circle);
  drawIcon(p, QStringLiteral("share"), QColor::fromRgba(kShareIcon),
           QRectF(circle.center() - QPointF(7, 7), QSizeF(14, 14)));
  p.restore();
}

void paintWelcomePicture(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  const QPainterPath path = roundedPath(e.rect, e.radius, kAllCorners);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawPath(path);
  p.setClipPath(path, Qt::IntersectClip);
  drawContained(p, VekoDefault::emptyLineDrawing(), e.rect.adjusted(24, 24, -24, -24));
  p.restore();
  p.save();
  p.setPen(QPen(QColor::fromRgba(0xFFBABABA), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

// Room for every element kind (bubble_layout.h), with some to spare.
using Table = std::array<ElementPainter, 64>;
// Kinds serve directly as indexes into the table. This guards the others only as long as
// welcomePicture has the highest value, so a kind added after it must take its place here.
static_assert(std::size_t(ElementKind::welcomePicture) < std::tuple_size_v<Table>);
Table& painters() {
  // Built on first use, so setElementPainter works even before anything was drawn. Slots not named
  // below stay null, and paintBubble skips elements of those kinds.
  static Table table = [] {
    Table t{};
    t[int(ElementKind::searchFrame)] = paintSearchFrame;
    t[int(ElementKind::datePill)] = paintDatePill;
    t[int(ElementKind::avatar)] = paintAvatar;
    t[int(ElementKind::text)] = paintText;
    t[int(ElementKind::markdown)] = paintMarkdown;
    t[int(ElementKind::tail)] = paintTail;
    t[int(ElementKind::ground)] = paintGround;
    t[int(ElementKind::divider)] = paintDivider;
    t[int(ElementKind::replyPanel)] = paintReplyPanel;
    t[int(ElementKind::thumb)] = paintThumb;
    t[int(ElementKind::icon)] = paintIconElement;
    t[int(ElementKind::pictureFrame)] = paintFrame;
    t[int(ElementKind::picture)] = paintPicture;
    t[int(ElementKind::svgPicture)] = paintSvg;
    t[int(ElementKind::gifPicture)] = paintGif;
    t[int(ElementKind::gifBadge)] = paintGifBadge;
    t[int(ElementKind::linkGround)] = paintLinkGround;
    t[int(ElementKind::linkPicture)] = paintLinkPicture;
    t[int(ElementKind::spinner)] = paintSpinner;
    t[int(ElementKind::button)] = paintButton;
    t[int(ElementKind::systemLine)] = paintSystemLine;
    t[int(ElementKind::fileCard)] = paintFileCard;
    t[int(ElementKind::shareButton)] = paintShareButton;
    t[int(ElementKind::welcomePicture)] = paintWelcomePicture;
    return t;
  }();
  return table;
}

}  // namespace

// Applies to every bubble drawn afterwards, not to a single layout. A null painter hides the kind.
// The kind's value must lie below the table's size, as the index is not checked.
void setElementPainter(ElementKind kind, ElementPainter painter) { painters()[std::size_t(kind)] = painter; }

// Both colours are translucent so that the bubble stays visible beneath; fromRgba reads the alpha
// from the top byte, here 0x66, or 102 of 255.
QColor selectionColor(bool mine) { return mine ? QColor(255, 255, 255, 110) : QColor::fromRgba(0x666EA9E6); }

void paintRing(QPainter& p, const QRectF& box, const QColor& color, qreal stroke, int angle) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const qreal inset = stroke / 2;
  // drawArc counts in sixteenths of a degree, counter-clockwise, so the negated start turns the
  // ring clockwise as the angle grows: 90 starts at -1440. The inset of half the stroke keeps the
  // line within the box.
  p.drawArc(box.adjusted(inset, inset, -inset, -inset), -angle * 16, 270 * 16);
  p.restore();
}

void paintBubble(QPainter& painter, const BubbleLayout& layout, const PaintContext& context) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const Table& table = painters();
  bool moved = false;
  // Iterates by reference because paintText and paintButton compare element addresses with those
  // in the layout.
  for (const Element& e : layout.elements) {
    const ElementPainter paint = table[std::size_t(e.kind)];
    if (!paint) continue;
    // The transform changes only where swiping and fixed elements meet. Going back to the saved
    // state drops the previous transform, but also the render hints, which is why they are set
    // again.
    if (e.swipes != moved) {
      painter.restore();
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      if (e.swipes) {
        // The transform set last acts first on a point: it is scaled about scaleOrigin, then
        // shifted, so the swipe distance itself is not scaled. With origin x 100, scale 0.5 and
        // offset -40, x 60 goes to 80 and then to 40.
        painter.translate(context.swipeOffset, 0);
        if (layout.rowScale != 1) {
          painter.translate(layout.scaleOrigin);
          painter.scale(layout.rowScale, layout.rowScale);
          painter.translate(-layout.scaleOrigin);
        }
      }
      moved = e.swipes;
    }
    paint(painter, e, layout, context);
  }
  painter.restore();
}

}  // namespace tixo::bubble
