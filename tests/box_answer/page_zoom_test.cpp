// The zoom and pan of the box page areas (PageZoom) and the page area's
// border and information bar rules, as pure functions.

#include "box/answer/page_zoom.h"
#include "box/answer/box_response_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tixo::box::box_answer::PageZoom;

const QSizeF kArea(1000, 800);

TEST(PageZoom, StaysBetweenAFifthAndTwentyTimes) {
  PageZoom z;
  z.zoomAt(QPointF(500, 400), 100, kArea);
  EXPECT_DOUBLE_EQ(z.zoom(), 20.0);
  z.zoomAt(QPointF(500, 400), 2, kArea);
  EXPECT_DOUBLE_EQ(z.zoom(), 20.0);
  z.zoomAt(QPointF(500, 400), 1e-6, kArea);
  EXPECT_DOUBLE_EQ(z.zoom(), 0.2);
  // A factor that is no number changes nothing.
  z.zoomAt(QPointF(500, 400), std::nan(""), kArea);
  z.zoomAt(QPointF(500, 400), 0, kArea);
  EXPECT_DOUBLE_EQ(z.zoom(), 0.2);
  z.reset();
  EXPECT_TRUE(z.isIdentity());
}

// The wheel zooms by exp(scroll / 200): a notch counts 20 pixels, a
// touchpad's own pixels win over its angle.
TEST(PageZoom, TheWheelStep) {
  struct Case {
    QPoint angle;
    QPoint pixels;
    double factor;
  };
  const Case cases[] = {
      {{0, 120}, {}, std::exp(0.1)},       {{0, -120}, {}, std::exp(-0.1)},     {{0, 360}, {}, std::exp(0.3)},
      {{0, 120}, {0, 200}, std::exp(1.0)}, {{0, 0}, {0, -50}, std::exp(-0.25)},
  };
  for (const Case& c : cases) EXPECT_NEAR(PageZoom::wheelFactor(c.angle, c.pixels), c.factor, 1e-12);

  PageZoom z;
  EXPECT_FALSE(z.wheel(QPoint(), QPoint(), QPointF(10, 10), kArea));  // a sideways scroll
  EXPECT_TRUE(z.wheel(QPoint(0, 120), QPoint(), QPointF(10, 10), kArea));
  EXPECT_NEAR(z.zoom(), std::exp(0.1), 1e-12);
  // Ten notches out from the floor change nothing.
  z.zoomAt(QPointF(), 0.0001, kArea);
  EXPECT_FALSE(z.wheel(QPoint(0, -1200), QPoint(), QPointF(10, 10), kArea));
}

// The page point under the pointer stays under it while zooming in and out.
TEST(PageZoom, ThePointUnderThePointerStays) {
  PageZoom z;
  const QPointF pointer(300, 200);
  const QPointF under = z.unmap(pointer);
  for (double factor : {2.0, 1.5, 3.0, 0.5}) {
    z.zoomAt(pointer, factor, kArea);
    EXPECT_NEAR(z.unmap(pointer).x(), under.x(), 1e-9);
    EXPECT_NEAR(z.unmap(pointer).y(), under.y(), 1e-9);
  }
  // The fitted page follows the same mapping.
  const QRectF fitted(217.3, 0, 565.4, 800);
  const QRectF shown = z.shown(fitted);
  EXPECT_NEAR(shown.width(), fitted.width() * z.zoom(), 1e-9);
  EXPECT_NEAR(shown.left(), fitted.left() * z.zoom() + z.pan().x(), 1e-9);
}

// Zoomed in the page keeps covering the area; at the fit it does not move;
// zoomed out it stays inside the area.
TEST(PageZoom, ThePanIsBounded) {
  struct Case {
    double zoom;
    QPointF drag;
    QPointF pan;  // after the drag, starting from a zoom about the centre
  };
  const Case cases[] = {
      {1, {300, -200}, {0, 0}},     {2, {5000, 5000}, {0, 0}},       {2, {-5000, -5000}, {-1000, -800}},
      {2, {100, 50}, {-400, -350}}, {0.5, {5000, 5000}, {500, 400}}, {0.5, {-5000, -5000}, {0, 0}},
  };
  for (const Case& c : cases) {
    PageZoom z;
    z.zoomAt(QPointF(500, 400), c.zoom, kArea);
    z.press(QPointF(500, 400));
    z.move(QPointF(500, 400) + c.drag, kArea);
    EXPECT_EQ(z.release(), PageZoom::Release::pan) << c.zoom;
    EXPECT_NEAR(z.pan().x(), c.pan.x(), 1e-9) << c.zoom << " " << c.drag.x();
    EXPECT_NEAR(z.pan().y(), c.pan.y(), 1e-9) << c.zoom << " " << c.drag.y();
  }
}

// A press released within 4 pixels is a tap and moves nothing; a release
// without a press is nothing.
TEST(PageZoom, ATapIsNoPan) {
  PageZoom z;
  z.zoomAt(QPointF(500, 400), 2, kArea);
  const QPointF before = z.pan();
  z.press(QPointF(100, 100));
  EXPECT_FALSE(z.move(QPointF(102, 102), kArea));
  EXPECT_FALSE(z.isPanning());
  EXPECT_EQ(z.release(), PageZoom::Release::tap);
  EXPECT_EQ(z.pan(), before);
  EXPECT_EQ(z.release(), PageZoom::Release::none);
  EXPECT_FALSE(z.move(QPointF(300, 300), kArea));
  // A drag that comes back where it started was still a pan.
  z.press(QPointF(100, 100));
  EXPECT_TRUE(z.move(QPointF(130, 100), kArea));
  z.move(QPointF(100, 100), kArea);
  EXPECT_EQ(z.release(), PageZoom::Release::pan);
  EXPECT_EQ(z.pan(), before);
}

TEST(PageArea, TheWorkspaceBorder) {
  struct Case {
    bool workSpaceOn, pageLoaded, preview;
    QRgb color;
  };
  const Case cases[] = {
      {false, true, true, 0x00000000u}, {true, false, false, 0x00000000u}, {false, false, false, 0x00000000u},
      {true, true, true, 0xFF505050u},  {true, true, false, 0xFF1E88E5u},
  };
  for (const Case& c : cases) {
    const QColor color = tixo::box::box_response::workspaceBorder(c.workSpaceOn, c.pageLoaded, c.preview);
    if (qAlpha(c.color) == 0)
      EXPECT_EQ(color.alpha(), 0);
    else
      EXPECT_EQ(color.rgba(), c.color);
  }
}

TEST(PageArea, WhereTheInformationStands) {
  struct Case {
    bool desktop, subWindow, portrait;
    double width;
    bool iPad;
    bool bar, form;
  };
  const Case cases[] = {
      // The desktop: only the sub window has the bar.
      {true, false, false, 1000, false, false, false},
      {true, true, false, 1000, false, true, false},
      {true, true, true, 390, false, true, false},
      // Phones and tablets.
      {false, false, true, 390, false, false, true},
      {false, false, true, 800, false, true, false},
      {false, false, true, 800, true, false, true},
      {false, false, false, 1000, false, false, false},
      {false, false, true, 720, false, false, false},
      {false, true, true, 390, false, true, false},
  };
  for (const Case& c : cases) {
    const tixo::box::box_response::InformationPlacement got =
        tixo::box::box_response::informationPlacement(c.desktop, c.subWindow, c.portrait, c.width, c.iPad);
    EXPECT_EQ(got.bar, c.bar) << c.desktop << c.subWindow << c.portrait << " " << c.width << c.iPad;
    EXPECT_EQ(got.form, c.form) << c.desktop << c.subWindow << c.portrait << " " << c.width << c.iPad;
  }
}

}  // namespace
