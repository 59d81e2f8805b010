/*
 * Pins the exact results of the colour helpers, the divider getters and the icon loader, so that a
 * small drift in rounding, alpha or size shows up. Most tests are tables: a row holds an input
 * with the packed ARGB value or geometry expected for it, and a loop runs the rows through the
 * function under test. Random colours are checked by fixed draws where the draw can be passed in,
 * and by sampling where it cannot.
 */
#include "foundation/veko_colors.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QRgb argb(const QColor& c) { return c.rgba(); }

struct BoxTypeCase {
  const char* type;
  bool approval;
  QRgb start;
  QRgb end;
};

// Among these rows approval changes the result for FORM_BOXMESSAGE and RCV_FORM_BOXMESSAGE:
// without it they get the pairs of BOXMESSAGE and RCV_BOXMESSAGE. An empty or unknown type is no
// error and also gets the RCV_BOXMESSAGE pair.
TEST(VekoColors, BoxTypeGradientsFollowTheUpperCasedType) {
  const BoxTypeCase cases[] = {
      {"PRIVATE", false, 0xFF1578E3u, 0xFF6EA9E6u},
      {"PRIVATE", true, 0xFF1578E3u, 0xFF6EA9E6u},
      {"PRIVATE_FORM", true, 0xFF1578E3u, 0xFF6EA9E6u},
      {"PUBLIC", true, 0xFF000000u, 0xFF252525u},
      {"PUBLIC_FORM", false, 0xFF47776Bu, 0xFF60AB80u},
      {"BOXMESSAGE", true, 0xFF061C31u, 0xFF255A8Du},
      {"FORM_BOXMESSAGE", true, 0xFFFF4000u, 0xFFFF0000u},
      {"FORM_BOXMESSAGE", false, 0xFF061C31u, 0xFF255A8Du},
      {"form_boxmessage", true, 0xFFFF4000u, 0xFFFF0000u},
      {"RCV_BOXMESSAGE", true, 0xFF7B629Au, 0xFFBE3258u},
      {"RCV_FORM_BOXMESSAGE", true, 0xFFFF4000u, 0xFFFF0000u},
      {"rcv_form_boxmessage", false, 0xFF7B629Au, 0xFFBE3258u},
      {"STUDENT_HISTORY", false, 0xFFFF8900u, 0xFFE0A400u},
      {"Student_History", true, 0xFFFF8900u, 0xFFE0A400u},
      {"", false, 0xFF7B629Au, 0xFFBE3258u},
      {"SOMETHING_ELSE", true, 0xFF7B629Au, 0xFFBE3258u},
  };
  for (const auto& c : cases) {
    const QList<QColor> colors =
        VekoColors::get_colorlist_from_boxType(QString::fromUtf8(c.type), c.approval);
    // Asserted, because the next two lines index the list.
    ASSERT_EQ(colors.size(), 2) << c.type;
    EXPECT_EQ(argb(colors[0]), c.start) << c.type << " approval " << c.approval;
    EXPECT_EQ(argb(colors[1]), c.end) << c.type << " approval " << c.approval;
  }
}

// The channel weights add up to 1, so a grey's luminance is its linearised channel: 0x80 is
// 128/255 = 0.502, and ((0.502 + 0.055) / 1.055)^2.4 is about 0.216. That is why mid grey still
// gets white, and why the switch lies as high as 0xBC.
TEST(VekoColors, ContrastColorSplitsAtLuminanceOneHalf) {
  const struct {
    QRgb in;
    QRgb out;
  } cases[] = {
      {0xFF808080u, 0xFFFFFFFFu},  // luminance about 0.216
      {0xFFFFFF00u, 0xFF000000u},  // about 0.93
      {0xFFFFFFFFu, 0xFF000000u}, {0xFF000000u, 0xFFFFFFFFu},
      {0x00FFFFFFu, 0xFF000000u},  // alpha plays no part, the result is opaque
      {0xFFBCBCBCu, 0xFF000000u},  // just above one half (0.503)
      {0xFFBBBBBBu, 0xFFFFFFFFu},  // just below (0.497)
  };
  for (const auto& c : cases)
    EXPECT_EQ(argb(VekoColors::getBWContrastColor(QColor::fromRgba(c.in))), c.out) << std::hex << c.in;
  EXPECT_NEAR(VekoColors::relativeLuminance(QColor::fromRgba(0xFF808080u)), 0.216, 0.001);
}

TEST(VekoColors, TintAndBrightnessAndMixFollowTheirRounding) {
  // With one argument the result is one fifth colour and four fifths white, made opaque: 0x15 is
  // 21, and 21 * 0.2 + 255 * 0.8 = 208.2, kept as 0xD0. Transparent black counts as black and
  // gives 204 = 0xCC.
  EXPECT_EQ(argb(VekoColors::mixColors(QColor::fromRgba(0xFF1578E3u))), 0xFFD0E4F9u);
  EXPECT_EQ(argb(VekoColors::mixColors(QColor::fromRgba(0x00000000u))), 0xFFCCCCCCu);

  // Channels are held to 0..255 after the multiplication: 0x80 * 2 = 256 becomes 255, and 100 * -1
  // becomes 0 instead of wrapping.
  const struct {
    QRgb in;
    double factor;
    QRgb out;
  } brightness[] = {
      {0x80FF8000u, 2.0, 0xFFFFFF00u},                                    // clamped, alpha forced opaque
      {0xFF646464u, 0.5, 0xFF323232u},  {0xFF030303u, 0.5, 0xFF010101u},  // 1.5 truncates to 1
      {0xFF646464u, -1.0, 0xFF000000u}, {0xFF646464u, 0.0, 0xFF000000u},
  };
  for (const auto& c : brightness)
    EXPECT_EQ(argb(VekoColors::adjustBrightness(QColor::fromRgba(c.in), c.factor)), c.out)
        << std::hex << c.in << " x " << c.factor;

  const QColor a = QColor::fromRgba(0x10203040u);
  const QColor b = QColor::fromRgba(0x80C0D0E0u);
  // t weighs the first colour and 1 - t the second; both alphas are dropped. A t outside 0..1 is
  // not clamped: at 2.0 red is 32 * 2 - 192 = -128, whose low byte is 0x80.
  const struct {
    double t;
    QRgb out;
  } mixes[] = {
      {1.0, 0xFF203040u},                       // a made opaque
      {0.0, 0xFFC0D0E0u},                       // b made opaque
      {0.5, 0xFF708090u}, {0.25, 0xFF98A8B8u},  // 0x20*.25+0xC0*.75 = 152 = 0x98
      {2.0, 0xFF8090A0u},                       // -128, -112, -96 keep their low 8 bits
  };
  for (const auto& c : mixes)
    EXPECT_EQ(argb(tixo::foundation::lib_veko_colors::mixColors(a, b, c.t)), c.out) << c.t;
  // Halves go away from zero: 1 * 0.5 + 0 * 0.5 = 0.5 -> 1.
  EXPECT_EQ(qRed(argb(tixo::foundation::lib_veko_colors::mixColors(QColor::fromRgba(0xFF010000u),
                                                                   QColor::fromRgba(0xFF000000u), 0.5))),
            1);
}

// The rows follow 0xFFBABABA plus the draw in unsigned 32-bit arithmetic. 0xBABABA + 0x454545 =
// 0xFFFFFF, so a draw one higher carries through the alpha byte and wraps to 0, a fully
// transparent colour.
TEST(VekoColors, RandomColorWrapsThroughTheAlphaByte) {
  const struct {
    quint32 draw;
    QRgb out;
  } cases[] = {
      {0u, 0xFFBABABAu},
      {0x00454545u, 0xFFFFFFFFu},
      {0x00454546u, 0x00000000u},
      {VekoColors::kRandomColorDraws - 1, 0xFF989896u},
  };
  for (const auto& c : cases) EXPECT_EQ(argb(VekoColors::randomColorFromDraw(c.draw)), c.out);

  for (int i = 0; i < 2000; ++i) {
    const quint32 v = argb(VekoColors::getRandomColor());
    // The wrapped range leaves one gap, 0xFF989897 to 0xFFBABAB9, so a valid value lies on either
    // side of it.
    EXPECT_TRUE(v >= 0xFFBABABAu || v <= 0xFF989896u) << std::hex << v;
  }
}

TEST(VekoColors, MidToneColorStaysBetween64And191AndOpaque) {
  int low = 255;
  int high = 0;
  for (int i = 0; i < 5000; ++i) {
    const QRgb v = argb(VekoColors::geRandomColor());
    ASSERT_EQ(qAlpha(v), 0xFF);
    for (int c : {qRed(v), qGreen(v), qBlue(v)}) {
      ASSERT_GE(c, 64);
      ASSERT_LE(c, 191);
      low = std::min(low, c);
      high = std::max(high, c);
    }
  }
  // Both ends of the range are reachable (15000 draws make missing one unlikely).
  EXPECT_EQ(low, 64);
  EXPECT_EQ(high, 191);
}

TEST(VekoDivider, EachGetterBuildsItsLine) {
  const struct {
    const char* name;
    VekoDividerLine* (*make)();
    Qt::Orientation orientation;
    qreal thickness;
    QRgb color;
    int inset;
  } cases[] = {
      {"h1wgrey25_forever", &VekoDivider::divider_h1wgrey25_forever, Qt::Horizontal, 1, 0x409E9E9Eu, 0},
      {"h1wgrey25", &VekoDivider::divider_h1wgrey25, Qt::Horizontal, 1, 0x409E9E9Eu, 16},
      {"h1grey_forever", &VekoDivider::divider_h1grey_forever, Qt::Horizontal, 1, 0x20000000u, 0},
      {"h1white50_forever", &VekoDivider::divider_h1white50_forever, Qt::Horizontal, 1, 0x80FFFFFFu, 0},
      {"h05_wgrey25_forever", &VekoDivider::divider_h05_wgrey25_forever, Qt::Horizontal, 0.5, 0x409E9E9Eu, 0},
      {"161grey", &VekoDivider::divider_161grey, Qt::Horizontal, 1, 0x0D000000u, 16},
      {"w1grey_forever", &VekoDivider::divider_w1grey_forever, Qt::Vertical, 1, 0x20000000u, 0},
      {"h1black12", &VekoDivider::divider_h1black12, Qt::Horizontal, 1, 0x1F000000u, 16},
      {"h1white50", &VekoDivider::divider_h1white50, Qt::Horizontal, 1, 0x80FFFFFFu, 16},
  };
  for (const auto& c : cases) {
    // The caller owns what a getter returns. Both lines must be alive at the comparison, or a
    // reused address could make two separate objects look the same.
    std::unique_ptr<VekoDividerLine> line(c.make());
    std::unique_ptr<VekoDividerLine> again(c.make());
    EXPECT_NE(line.get(), again.get()) << c.name << ": a new element on every read";
    EXPECT_EQ(line->orientation(), c.orientation) << c.name;
    EXPECT_DOUBLE_EQ(line->thickness(), c.thickness) << c.name;
    EXPECT_EQ(line->lineColor().rgba(), c.color) << c.name;
    EXPECT_EQ(line->endInset(), c.inset) << c.name;
    // The resize asks for 200 by 200, yet the thin side must stay at 1 pixel. Widget sizes are
    // whole numbers, so the half-pixel line shows its 0.5 only in lineRect.
    line->resize(200, 200);
    const QRectF r = line->lineRect();
    if (c.orientation == Qt::Horizontal) {
      EXPECT_EQ(line->height(), 1) << c.name;
      EXPECT_DOUBLE_EQ(r.left(), c.inset) << c.name;
      // The inset comes off both ends: at a width of 200 an inset of 16 leaves 168.
      EXPECT_DOUBLE_EQ(r.width(), line->width() - 2 * c.inset) << c.name;
      EXPECT_DOUBLE_EQ(r.height(), c.thickness) << c.name;
    } else {
      EXPECT_EQ(line->width(), 1) << c.name;
      EXPECT_DOUBLE_EQ(r.height(), line->height()) << c.name;
    }
  }
}

TEST(VekoIcons, IconsAreDrawnInTheGivenColourAtTheirSize) {
  const QPixmap box = VekoIcons::box_message(QColor::fromRgba(0xFFD71010u));
  ASSERT_FALSE(box.isNull());
  EXPECT_EQ(box.deviceIndependentSize().toSize(), QSize(24, 24));
  const QPixmap big = VekoIcons::box_message(Qt::black, QSize(48, 48));
  EXPECT_EQ(big.deviceIndependentSize().toSize(), QSize(48, 48));
  const QPixmap room = VekoIcons::make_chatroom(QColor::fromRgba(0xFF00AA00u));
  ASSERT_FALSE(room.isNull());
  EXPECT_EQ(room.deviceIndependentSize().toSize(), QSize(24, 24));

  for (const auto& [pixmap, rgb] : {std::pair{box, QRgb(0xFFD71010u)}, std::pair{room, QRgb(0xFF00AA00u)}}) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb px = image.pixel(x, y);
        // Antialiased edges are partly transparent and their channels can shift by rounding, so
        // only nearly opaque pixels are compared.
        if (qAlpha(px) < 250) continue;
        ++drawn;
        EXPECT_EQ(px | 0xFF000000u, rgb);
      }
    // Without this count an empty drawing would skip every pixel and pass.
    EXPECT_GT(drawn, 20) << "the drawing has solid strokes";
  }
  EXPECT_EQ(VekoIcons::box_message_label(), QStringLiteral("veko_box_message"));
  EXPECT_EQ(VekoIcons::make_chatroom_label(), QStringLiteral("veko_make_chatroom"));
}

TEST(VekoIcons, EveryBarGlyphAndTheLogoCanBeRead) {
  for (const char* name :
       {"door", "close", "arrow_back", "search", "qr_viewfinder", "refresh", "schedule", "add", "person_add",
        "qr_code", "settings", "shopping_cart", "density_medium", "check", "menu"})
    EXPECT_FALSE(VekoIcons::tinted(QString::fromUtf8(name), Qt::black, QSize(24, 24)).isNull()) << name;
  const QPixmap logo = VekoIcons::original(QStringLiteral("sorvani_logo_dark_var"), 26);
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(qRound(logo.deviceIndependentSize().height()), 26);
  EXPECT_GT(logo.deviceIndependentSize().width(), 26);
  // An unknown name gives a null pixmap, which is what makes the isNull checks above meaningful.
  EXPECT_TRUE(VekoIcons::tinted(QStringLiteral("no_such_icon"), Qt::black, QSize(24, 24)).isNull());
}

}  // namespace
