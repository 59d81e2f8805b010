/*
 * Paints the pictures of the shopping pages with QPainter; an asset path is only a key here and no
 * image file is read. shoppingPicture() looks the path up in a static hash and on a miss calls
 * draw(), which compares it with the known names and falls back to a plain grey image. The item
 * pictures come from the table kItems, which also serves shoppingPictureFocus() and
 * shoppingPicturePaths(), so the three agree on the items. The hash has no lock, so calls must
 * stay on one thread.
 */
#include "sidepages/shopping_pictures.h"

#include "widgets/lib_veko_ui.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace tixo::sidepages::shopping {

namespace {

// The style changes only a few parts of drawShoe(): the collar's height for boot and runner, a
// thinner sole for boot, the window for air and the studs for football. A sneaker is the plain
// shape.
enum class ShoeStyle { sneaker, runner, boot, football, air };

// Base colours only: drawShoe() derives the shading, outline, toe cap, heel and laces from them
// with lighter() and darker(). The accent also tints the lights in an item's ground.
struct ShoeColours {
  QColor upper;
  QColor accent;
  QColor sole;
};

struct ItemLook {
  // The bare file name. itemPicture() puts the folder in front before it is compared with a path,
  // and its hash chooses the pattern of lights.
  const char* file;
  QRgb groundTop;
  QRgb groundBottom;
  ShoeColours shoe;
  ShoeStyle style;
};

// The catalogue's pictures: dark grounds, so the cards' white texts read.
const ItemLook kItems[] = {
    {"eight.jpg",
     0xFF1F3B57,
     0xFF0E1B2A,
     {QColor(0xEF, 0xF3, 0xF7), QColor(0x3D, 0x9B, 0xE9), QColor(0x22, 0x2A, 0x33)},
     ShoeStyle::air},
    {"nine.jpg",
     0xFF4A2340,
     0xFF1C0D19,
     {QColor(0xF2, 0x6D, 0x8C), QColor(0xFF, 0xE0, 0x66), QColor(0xF5, 0xF5, 0xF5)},
     ShoeStyle::air},
    {"eleven.jpg",
     0xFF2E3B2C,
     0xFF121A11,
     {QColor(0xD9, 0xE8, 0x8E), QColor(0x2F, 0x4F, 0x2A), QColor(0xFA, 0xFA, 0xFA)},
     ShoeStyle::air},
    {"twelve.jpg",
     0xFF3A2A1E,
     0xFF17100A,
     {QColor(0xE8, 0xC5, 0x9A), QColor(0x8A, 0x4B, 0x20), QColor(0x30, 0x26, 0x1F)},
     ShoeStyle::air},
    {"thirteen.jpg",
     0xFF26264A,
     0xFF0F0F22,
     {QColor(0x9E, 0xA8, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x1B, 0x1B, 0x33)},
     ShoeStyle::air},
    {"two.jpg",
     0xFF5A2A1F,
     0xFF22100B,
     {QColor(0xF4, 0xF1, 0xEA), QColor(0xE0, 0x4F, 0x2F), QColor(0xF4, 0xF1, 0xEA)},
     ShoeStyle::sneaker},
    {"three.jpg",
     0xFF1E4040,
     0xFF0B1A1A,
     {QColor(0x2B, 0x2B, 0x2B), QColor(0x2E, 0xC4, 0xB6), QColor(0xEE, 0xEE, 0xEE)},
     ShoeStyle::sneaker},
    {"seven.jpg",
     0xFF44391C,
     0xFF1A150A,
     {QColor(0xF5, 0xC5, 0x18), QColor(0x1F, 0x1F, 0x1F), QColor(0xFF, 0xFF, 0xFF)},
     ShoeStyle::sneaker},
    {"ten.jpg",
     0xFF2D2346,
     0xFF110C1D,
     {QColor(0xFF, 0xFF, 0xFF), QColor(0x7E, 0x57, 0xC2), QColor(0x7E, 0x57, 0xC2)},
     ShoeStyle::boot},
    {"one.jpg",
     0xFF153A4E,
     0xFF07161F,
     {QColor(0x4F, 0xC3, 0xF7), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x8A, 0x3D)},
     ShoeStyle::runner},
    {"six.jpg",
     0xFF3B1F2B,
     0xFF160B10,
     {QColor(0xFF, 0x52, 0x52), QColor(0x21, 0x21, 0x21), QColor(0xFA, 0xFA, 0xFA)},
     ShoeStyle::runner},
    {"running2.jpg",
     0xFF233D2A,
     0xFF0C1710,
     {QColor(0x66, 0xBB, 0x6A), QColor(0xF1, 0xF8, 0xE9), QColor(0x33, 0x33, 0x33)},
     ShoeStyle::runner},
    {"football1.jpg",
     0xFF123524,
     0xFF06130C,
     {QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x96, 0x88), QColor(0x26, 0x26, 0x26)},
     ShoeStyle::football},
};

// drawBookSet() uses fixed coordinates made for this size, such as a shelf 800 wide that ends at
// 430 + 70 = 500, so a new size means changing those too.
constexpr QSize kItemSize(800, 500);
// Used for drawing the shoe and for the focus that cropping aims at, so moving the shoe moves the
// crop with it.
constexpr QRectF kShoeBox(290, 110, 480, 290);
// Banner texts and margins are placed in pixels for this width; only the height varies from banner
// to banner.
constexpr int kBannerWidth = 960;

QFont font(qreal size, QFont::Weight weight) { return widgets::lib_veko_ui::vekoFont(size, weight); }

void fillGround(QPainter& p, const QRect& box, QColor top, QColor bottom) {
  QLinearGradient ground(box.topLeft(), box.bottomLeft());
  ground.setColorAt(0, top);
  ground.setColorAt(1, bottom);
  p.fillRect(box, ground);
}

// Soft round lights in the ground.
void drawLights(QPainter& p, const QRect& box, QColor tint, int seed) {
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 7; ++i) {
    // The places come from a formula and not from a random source, so a seed gives the same lights
    // each time. fmod keeps the fraction below 1: with seed 0 the first light sits at 0.13 of the
    // width and the second at 0.13 + 0.37 * 1.618, about 0.73.
    const double fx = std::fmod(0.13 + 0.37 * (i + seed) * 1.618, 1.0);
    const double fy = std::fmod(0.21 + 0.29 * (i + 2 * seed) * 1.414, 1.0);
    // Three radii take turns: 0.06, 0.11 and 0.16 of the height, which is 30, 55 and 80 pixels in
    // an item picture.
    const double r = box.height() * (0.06 + 0.05 * ((i + seed) % 3));
    // The factor 0.7 keeps the centres in the upper part of the box.
    QRadialGradient light(QPointF(box.left() + fx * box.width(), box.top() + fy * box.height() * 0.7), r);
    QColor c = tint;
    c.setAlpha(70);
    light.setColorAt(0, c);
    // The colour fades to nothing at the rim, so the circle has no visible edge.
    c.setAlpha(0);
    light.setColorAt(1, c);
    p.setBrush(light);
    p.drawEllipse(light.center(), r, r);
  }
  p.restore();
}

// A shoe seen from its side, toe to the right, filling the box.
void drawShoe(QPainter& p, const QRectF& box, const ShoeColours& c, ShoeStyle style) {
  // The restore at the end gives the caller back its own origin, pen, brush and render hints.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  const double w = box.width();
  const double h = box.height();
  // Shapes are given as fractions of the box, counted from its top left corner, so one drawing
  // serves boxes of different sizes and shapes. In a box of 480 by 290, at(0.5, 0.5) is the point
  // (240, 145).
  const auto at = [w, h](double x, double y) { return QPointF(x * w, y * h); };

  // The shadow on the floor.
  QRadialGradient shadow(at(0.5, 0.93), w * 0.5);
  shadow.setColorAt(0, QColor(0, 0, 0, 120));
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(at(0.5, 0.93), w * 0.48, h * 0.07);

  // A smaller value is higher up: in a box 290 high the boot's collar starts 29 pixels from the
  // top, the runner's 87.
  const double collar = style == ShoeStyle::boot ? 0.10 : (style == ShoeStyle::runner ? 0.30 : 0.24);
  QPainterPath upper;
  // The outline runs from the bottom of the heel up to the collar, along it, down over the instep
  // to the toe and back along the ground line.
  upper.moveTo(at(0.06, 0.78));
  upper.cubicTo(at(0.04, 0.55), at(0.07, collar + 0.05), at(0.16, collar));
  upper.lineTo(at(0.34, collar - 0.02));
  upper.cubicTo(at(0.38, collar + 0.12), at(0.46, 0.42), at(0.56, 0.44));
  upper.cubicTo(at(0.74, 0.47), at(0.92, 0.55), at(0.96, 0.70));
  upper.cubicTo(at(0.98, 0.76), at(0.96, 0.80), at(0.90, 0.80));
  upper.lineTo(at(0.06, 0.80));
  upper.closeSubpath();
  QLinearGradient upperShade(at(0, 0.2), at(0, 0.8));
  upperShade.setColorAt(0, c.upper.lighter(115));
  upperShade.setColorAt(1, c.upper.darker(112));
  p.setBrush(upperShade);
  p.setPen(QPen(c.upper.darker(140), w * 0.004));
  p.drawPath(upper);

  // The toe cap and the heel counter.
  p.setPen(Qt::NoPen);
  // Painted after the upper, in a darker shade of its colour, so both patches lie on top of it.
  p.setBrush(c.upper.darker(118));
  QPainterPath toe;
  toe.moveTo(at(0.78, 0.52));
  toe.cubicTo(at(0.90, 0.56), at(0.97, 0.64), at(0.96, 0.74));
  toe.lineTo(at(0.80, 0.76));
  toe.closeSubpath();
  p.drawPath(toe);
  QPainterPath heel;
  heel.moveTo(at(0.06, 0.78));
  heel.cubicTo(at(0.04, 0.6), at(0.07, 0.45), at(0.13, 0.40));
  heel.lineTo(at(0.20, 0.78));
  heel.closeSubpath();
  p.drawPath(heel);

  // The brand's stripe: a wave from the heel to the laces.
  QPainterPath stripe;
  stripe.moveTo(at(0.16, 0.70));
  stripe.cubicTo(at(0.32, 0.50), at(0.52, 0.50), at(0.70, 0.64));
  stripe.cubicTo(at(0.52, 0.58), at(0.34, 0.60), at(0.20, 0.74));
  stripe.closeSubpath();
  p.setBrush(c.accent);
  p.drawPath(stripe);

  // Laces.
  p.setPen(QPen(c.accent.lighter(130), w * 0.010, Qt::SolidLine, Qt::RoundCap));
  // Five short strokes, each 0.055 further right and 0.022 lower than the last, so the row goes
  // down with the instep.
  for (int i = 0; i < 5; ++i) {
    const double x = 0.40 + i * 0.055;
    const double y = 0.40 + i * 0.022;
    p.drawLine(at(x - 0.02, y + 0.02), at(x + 0.03, y - 0.02));
  }

  // The sole.
  QRectF sole(at(0.045, 0.78), QSizeF(w * 0.93, h * (style == ShoeStyle::boot ? 0.09 : 0.11)));
  p.setPen(Qt::NoPen);
  p.setBrush(c.sole);
  p.drawRoundedRect(sole, h * 0.04, h * 0.04);
  p.setBrush(c.sole.darker(135));
  // A darker strip along the lowest 0.03 of the height, inside the sole.
  p.drawRoundedRect(QRectF(sole.left(), sole.bottom() - h * 0.03, sole.width(), h * 0.03), h * 0.015,
                    h * 0.015);
  if (style == ShoeStyle::air) {
    // The window onto the cushion.
    QLinearGradient air(at(0.16, 0.80), at(0.36, 0.86));
    air.setColorAt(0, QColor(180, 230, 255, 230));
    air.setColorAt(1, QColor(90, 170, 230, 230));
    p.setBrush(air);
    // Reaches from 0.795 to 0.86 of the height, inside the sole's 0.78 to 0.89.
    p.drawRoundedRect(QRectF(at(0.14, 0.795), QSizeF(w * 0.22, h * 0.065)), h * 0.03, h * 0.03);
  }
  if (style == ShoeStyle::football) {
    p.setBrush(c.sole.darker(160));
    // The studs begin at 0.88, just above the sole's lower edge at 0.89, so they join it without a
    // gap.
    for (double x : {0.14, 0.26, 0.62, 0.74, 0.86})
      p.drawRoundedRect(QRectF(at(x, 0.88), QSizeF(w * 0.035, h * 0.05)), 3, 3);
  }
  p.restore();
}

QImage drawItem(const ItemLook& look) {
  QImage image(kItemSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect box(QPoint(0, 0), kItemSize);
  fillGround(p, box, QColor::fromRgba(look.groundTop), QColor::fromRgba(look.groundBottom));
  // The remainder gives a seed from 0 to 4 that depends on the name alone, so an item's lights do
  // not change when the table is reordered.
  drawLights(p, box, look.shoe.accent, int(qHash(QByteArray(look.file)) % 5));
  // Up and to the right: the card's price stands at its lower left.
  drawShoe(p, kShoeBox, look.shoe, look.style);
  // Ends the painting before the image is handed out; otherwise the painter would still be active
  // on it at the return.
  p.end();
  return image;
}

// Six spines of a made-up author's novels and their slipcase.
QImage drawBookSet() {
  QImage image(kItemSize, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect box(QPoint(0, 0), kItemSize);
  fillGround(p, box, QColor(0xF3, 0xE9, 0xD8), QColor(0xD9, 0xC4, 0xA3));
  // The shelf.
  p.fillRect(QRect(0, 430, 800, 70), QColor(0x8D, 0x6E, 0x4C));
  p.fillRect(QRect(0, 430, 800, 8), QColor(0x6F, 0x54, 0x38));
  const QColor spines[] = {QColor(0x2E, 0x4A, 0x62), QColor(0x8E, 0x3B, 0x46), QColor(0x3F, 0x6E, 0x4E),
                           QColor(0xC0, 0x8A, 0x2E), QColor(0x5B, 0x4B, 0x8A), QColor(0x2F, 0x2F, 0x2F)};
  // Goes by index with the spines above; the loop counts to 6, so both lists need six entries.
  const char16_t* titles[] = {u"바람의 정원", u"별을 세는 밤", u"푸른 항구",
                              u"여름 도서관", u"종이 비행기",  u"마지막 편지"};
  for (int i = 0; i < 6; ++i) {
    // Odd books start 14 lower and are 14 shorter, so tall and short ones alike stand on the shelf
    // at y = 430: 150 + 280 and 164 + 266. A step of 66 with a width of 60 leaves gaps of 6, and
    // the last book ends at 750.
    const QRectF spine(360 + i * 66, 150 + (i % 2) * 14, 60, 280 - (i % 2) * 14);
    p.setPen(Qt::NoPen);
    p.setBrush(spines[i]);
    p.drawRoundedRect(spine, 4, 4);
    p.setBrush(spines[i].lighter(140));
    p.drawRect(QRectF(spine.left(), spine.top() + 22, spine.width(), 6));
    p.drawRect(QRectF(spine.left(), spine.bottom() - 30, spine.width(), 6));
    p.save();
    // With the origin at the spine's centre and a quarter turn, the title runs from top to bottom.
    p.translate(spine.center());
    p.rotate(90);
    p.setPen(QColor(0xFF, 0xF8, 0xE7));
    p.setFont(font(20, QFont::Bold));
    // After the turn the spine's height is the length of the line. 36 pixels are kept free at each
    // end, which holds the title clear of the two light bands.
    p.drawText(QRectF(-spine.height() / 2 + 36, -spine.width() / 2, spine.height() - 72, spine.width()),
               Qt::AlignCenter, QString::fromUtf16(titles[i]));
    p.restore();
  }
  // The slipcase, leaning.
  p.save();
  p.translate(120, 170);
  // Turns about the slipcase's own top left corner, because the origin was moved there first; its
  // texts lean with it.
  p.rotate(-6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x3A, 0x4D));
  p.drawRoundedRect(QRectF(0, 0, 200, 270), 6, 6);
  p.setBrush(QColor(0xE9, 0xC4, 0x6A));
  p.drawRect(QRectF(0, 200, 200, 12));
  p.setPen(QColor(0xFF, 0xF8, 0xE7));
  p.setFont(font(26, QFont::Bold));
  p.drawText(QRectF(0, 40, 200, 60), Qt::AlignCenter, QStringLiteral("한서윤"));
  p.setFont(font(18, QFont::Normal));
  p.drawText(QRectF(0, 100, 200, 80), Qt::AlignCenter, QStringLiteral("소설 선집\n전 6권"));
  p.restore();
  p.end();
  return image;
}

QImage drawHeader() {
  // The drawer stretches this picture over its header: at 304 by 176 the 2 to 1 drawing is
  // squeezed to about 1.73 to 1.
  QImage image(QSize(800, 400), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect box(0, 0, 800, 400);
  fillGround(p, box, QColor(0x26, 0x32, 0x38), QColor(0x10, 0x16, 0x19));
  drawLights(p, box, QColor(0x6E, 0xA9, 0xE6), 3);
  drawShoe(p, QRectF(330, 90, 440, 260),
           {QColor(0xF5, 0xF5, 0xF5), QColor(0x6E, 0xA9, 0xE6), QColor(0x33, 0x33, 0x33)},
           ShoeStyle::sneaker);
  p.setPen(Qt::white);
  p.setFont(font(72, QFont::Black));
  p.drawText(QRectF(40, 60, 400, 110), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SOLEN"));
  p.setFont(font(28, QFont::Normal));
  p.drawText(QRectF(44, 170, 400, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("걷는 날을 가볍게"));
  p.end();
  return image;
}

struct BannerLook {
  // Height divided by width: 3522 / 1920 on a width of 960 gives a banner 1761 high.
  double factor;
  QRgb top;
  QRgb bottom;
  // These texts are read without a length, so each must end in a zero character, as a u"" literal
  // does.
  const char16_t* kicker;
  const char16_t* headline;
  const char16_t* line;
};

// `kind` chooses the art below the texts and the seed of the lights (1, 3 or 5). Values other than
// 0 and 1 get the laptop.
QImage drawBanner(const BannerLook& look, int kind) {
  const QSize size(kBannerWidth, int(std::lround(kBannerWidth * look.factor)));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect box(QPoint(0, 0), size);
  fillGround(p, box, QColor::fromRgba(look.top), QColor::fromRgba(look.bottom));
  drawLights(p, box, QColor(255, 255, 255), kind * 2 + 1);
  p.setPen(QColor(255, 255, 255, 220));
  p.setFont(font(44, QFont::Bold));
  p.drawText(QRectF(80, 140, size.width() - 160, 70), Qt::AlignLeft, QString::fromUtf16(look.kicker));
  p.setPen(Qt::white);
  p.setFont(font(108, QFont::Black));
  // The headline may wrap within y 230 to 630; the line under it starts at 660 whatever the
  // headline's length.
  p.drawText(QRectF(70, 230, size.width() - 140, 400), Qt::AlignLeft | Qt::TextWordWrap,
             QString::fromUtf16(look.headline));
  p.setFont(font(40, QFont::Normal));
  p.drawText(QRectF(80, 660, size.width() - 160, 200), Qt::AlignLeft | Qt::TextWordWrap,
             QString::fromUtf16(look.line));
  // The art begins below the texts and ends 200 above the lower edge. In a banner 1761 high that
  // is a field of 800 by 661, so a banner must be well over 1100 high to have room for it.
  const QRectF art(80, 900, size.width() - 160, size.height() - 1100);
  if (kind == 0) {
    // The shoe takes the middle 70 percent of the field's height, so it is not stretched too tall.
    drawShoe(p, art.adjusted(0, art.height() * 0.15, 0, -art.height() * 0.15),
             {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x70, 0x43), QColor(0x26, 0x32, 0x38)},
             ShoeStyle::runner);
  } else if (kind == 1) {
    // A stack of notebooks and pencils.
    p.setPen(Qt::NoPen);
    const QColor covers[] = {QColor(0xFF, 0xD5, 0x4F), QColor(0x4D, 0xB6, 0xAC), QColor(0xF0, 0x62, 0x92),
                             QColor(0x79, 0x86, 0xCB)};
    for (int i = 0; i < 4; ++i) {
      // The stack is built from the bottom up: each notebook is 90 high and lies 100 above the
      // last, 18 further right.
      const QRectF book(art.left() + 60 + i * 18, art.bottom() - 110 - i * 100, art.width() - 240, 90);
      p.setBrush(covers[i]);
      p.drawRoundedRect(book, 12, 12);
      p.setBrush(QColor(255, 255, 255, 200));
      p.drawRect(QRectF(book.right() - 40, book.top() + 10, 14, book.height() - 20));
    }
    for (int i = 0; i < 3; ++i) {
      // Each pencil has its own origin and turn (12, 18 and 24 degrees), so the state is put back
      // before the next one.
      p.save();
      p.translate(art.right() - 120 + i * 40, art.top() + 80);
      p.rotate(12 + i * 6);
      p.setBrush(QColor(0xFF, 0xCA, 0x28));
      p.drawRect(QRectF(0, 0, 28, 420));
      p.setBrush(QColor(0xF5, 0xD0, 0xA9));
      QPainterPath tip;
      tip.moveTo(0, 420);
      tip.lineTo(28, 420);
      tip.lineTo(14, 470);
      tip.closeSubpath();
      p.drawPath(tip);
      p.restore();
    }
  } else {
    // A laptop playing a lesson.
    p.setPen(Qt::NoPen);
    // The height follows the width: a field 800 wide gives a screen of 720 by about 446.
    const QRectF screen(art.left() + 40, art.top() + 60, art.width() - 80, (art.width() - 80) * 0.62);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(screen, 20, 20);
    p.setBrush(QColor(0xE3, 0xF2, 0xFD));
    p.drawRoundedRect(screen.adjusted(24, 24, -24, -24), 8, 8);
    p.setBrush(QColor(0x42, 0xA5, 0xF5));
    QPainterPath play;
    const QPointF c = screen.center();
    play.moveTo(c + QPointF(-50, -70));
    play.lineTo(c + QPointF(80, 0));
    play.lineTo(c + QPointF(-50, 70));
    play.closeSubpath();
    p.drawPath(play);
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    // The base sticks out 60 on each side of the screen, from x = 60 to 900 in a banner 960 wide.
    p.drawRoundedRect(QRectF(screen.left() - 60, screen.bottom() + 10, screen.width() + 120, 40), 16, 16);
  }
  p.end();
  return image;
}

// What draw() returns for a path it does not know, so a wrong name shows up as a light grey
// picture instead of an empty box.
QImage drawPlain() {
  QImage image(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xBD, 0xBD, 0xBD));
  return image;
}

// Compares whole paths, capitals included. The fixed pictures are tried first, then the items one
// by one; this runs once per path, because shoppingPicture() keeps the result.
QImage draw(const QString& path) {
  if (path == QLatin1String(kBannerA))
    return drawBanner({3522.0 / 1920.0, 0xFF37474F, 0xFF102027, u"SOLEN 새 학기", u"가볍게 달리는 봄",
                       u"러닝화 전 품목 2만 원 할인"},
                      0);
  if (path == QLatin1String(kBannerB))
    return drawBanner({3491.0 / 1920.0, 0xFF00695C, 0xFF003D33, u"문구 기획전", u"공책 한 권의 시작",
                       u"학급 단체 주문은 배송비 무료"},
                      1);
  if (path == QLatin1String(kBannerC))
    return drawBanner({3265.0 / 1920.0, 0xFF283593, 0xFF0D1448, u"온라인 강의", u"방학에 듣는 수업",
                       u"과목별 입문 강의 모음"},
                      2);
  if (path == QLatin1String(kBookSet)) return drawBookSet();
  if (path == QLatin1String(kDrawerHeader)) return drawHeader();
  for (const ItemLook& look : kItems) {
    if (path == itemPicture(QString::fromLatin1(look.file))) return drawItem(look);
  }
  return drawPlain();
}

}  // namespace

// The one place that knows the items' folder. Drawing, focus and list build their keys through it,
// so they keep matching if it changes.
QString itemPicture(const QString& file) { return QStringLiteral("assets/shopping/images/") + file; }

const QImage& shoppingPicture(const QString& assetPath) {
  static QHash<QString, QImage> drawn;
  auto it = drawn.find(assetPath);
  // insert() returns the place of the new entry, so a hit and a miss end in the same return.
  if (it == drawn.end()) it = drawn.insert(assetPath, draw(assetPath));
  return *it;
}

// Given as fractions of the picture, so PictureBox can apply it at whatever scale it draws.
// Banners, the book set, the drawer's header and unknown paths use the middle.
QPointF shoppingPictureFocus(const QString& assetPath) {
  for (const ItemLook& look : kItems) {
    // The shoe's centre is (530, 255) in a picture of 800 by 500, which gives (0.6625, 0.51).
    if (assetPath == itemPicture(QString::fromLatin1(look.file)))
      return {kShoeBox.center().x() / kItemSize.width(), kShoeBox.center().y() / kItemSize.height()};
  }
  return {0.5, 0.5};
}

// Lists the paths that draw() has a picture of its own for. A new item in kItems appears here by
// itself; a new fixed picture has to be added both here and in draw().
QStringList shoppingPicturePaths() {
  QStringList out{QString::fromLatin1(kBannerA), QString::fromLatin1(kBannerB), QString::fromLatin1(kBannerC),
                  QString::fromLatin1(kBookSet), QString::fromLatin1(kDrawerHeader)};
  for (const ItemLook& look : kItems) out << itemPicture(QString::fromLatin1(look.file));
  return out;
}

}  // namespace tixo::sidepages::shopping
