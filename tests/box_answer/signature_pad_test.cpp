// The signature pad: its SVG fits 512 x 256 around the strokes, the clear
// applies only on save, an empty pad saved removes the signature; and the
// panel as a user sees it (saved as PNG at 390, 700 and 1000 wide).

#include "box/answer/signature_panel.h"
#include "support/screen_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QList<QPointF> zigzag(QPointF from, int steps, double dx, double dy) {
  QList<QPointF> out;
  for (int i = 0; i < steps; ++i) out << from + QPointF(i * dx, (i % 2) * dy);
  return out;
}

// The document size the SVG text declares (its width and height).
QSizeF svgSize(const QString& svg) {
  static const QRegularExpression size(
      QStringLiteral(R"re(<svg[^>]*\swidth="([\d.]+)"[^>]*\sheight="([\d.]+)")re"));
  const auto m = size.match(svg);
  EXPECT_TRUE(m.hasMatch()) << svg.left(200).toStdString();
  return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

TEST(SignaturePad, TheSvgFitsFiveTwelveByTwoFiftySix) {
  // A wide and a tall signature, drawn on pads of different shapes and sizes.
  struct Case {
    double aspect;
    int width;
    QList<QPointF> points;
  };
  const QList<Case> cases{
      {2.0, 512, zigzag(QPointF(5, 40), 60, 8.4, 150)},  // edge to edge
      {2.0, 300, zigzag(QPointF(100, 20), 6, 5, 100)},   // small and tall
      {0.5, 200, zigzag(QPointF(10, 10), 30, 6, 380)},   // a tall pad
      {2.0, 512, {QPointF(256, 128)}},                   // one dot
  };
  for (const Case& c : cases) {
    SignaturePad pad(c.aspect);
    pad.resize(c.width, pad.heightForWidth(c.width));
    pad.addStroke(c.points);
    const std::optional<QString> svg = tixo::box::signature_svg::toSvg(pad.strokes());
    ASSERT_TRUE(svg);
    const QSizeF size = svgSize(*svg);
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(size.width(), 512.0 + 1e-6) << svg->left(200).toStdString();
    EXPECT_LE(size.height(), 256.0 + 1e-6) << svg->left(200).toStdString();
    EXPECT_TRUE(size.width() >= 511.5 || size.height() >= 255.5) << "fits one side exactly";
  }
  EXPECT_FALSE(tixo::box::signature_svg::toSvg({}));
}

TEST(SignaturePad, ClearingThenCancellingKeepsTheSignature) {
  auto holders = std::make_shared<tixo::box::box_answer_hooks::SignatureHolders>();
  holders->svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
  SignaturePanel panel(holders, 2.0);
  bool closed = false;
  QObject::connect(&panel, &SignaturePanel::closeRequested, [&] { closed = true; });
  ASSERT_TRUE(panel.button(QStringLiteral("지우기")));
  ASSERT_TRUE(panel.button(QStringLiteral("취소")));
  panel.pad()->addStroke(zigzag(QPointF(10, 10), 10, 10, 20));
  panel.button(QStringLiteral("지우기"))->click();
  EXPECT_TRUE(panel.pad()->isEmpty());
  panel.button(QStringLiteral("취소"))->click();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(holders->svg);
  EXPECT_TRUE(holders->svg->contains(QStringLiteral("width=\"10\"")));
}

TEST(SignaturePad, SavingKeepsTheDrawingAndAnEmptyPadRemovesIt) {
  auto holders = std::make_shared<tixo::box::box_answer_hooks::SignatureHolders>();
  {
    SignaturePanel panel(holders, 2.0);
    panel.pad()->resize(512, 256);
    panel.pad()->addStroke(zigzag(QPointF(20, 40), 20, 20, 120));
    panel.button(QStringLiteral("저장"))->click();
  }
  ASSERT_TRUE(holders->svg);
  EXPECT_TRUE(holders->svg->contains(QStringLiteral("<svg")));
  ASSERT_TRUE(holders->png);
  EXPECT_FALSE(holders->png->isNull());
  EXPECT_EQ(holders->pngOnWhite->pixelColor(0, 0), QColor(Qt::white));
  {
    SignaturePanel panel(holders, 2.0);
    panel.button(QStringLiteral("지우기"))->click();
    panel.button(QStringLiteral("저장"))->click();
  }
  EXPECT_FALSE(holders->svg);
  EXPECT_FALSE(holders->png);
}

TEST(SignaturePad, ThePanelAsShown) {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(folder);
  for (int width : {390, 700, 1000}) {
    auto holders = std::make_shared<tixo::box::box_answer_hooks::SignatureHolders>();
    SignaturePanel panel(holders, 150.0 / 60.0);
    const int column = std::min(512, width - 56);
    panel.pad()->setFixedSize(column, panel.pad()->heightForWidth(column));
    panel.setFixedWidth(column + 32);
    panel.adjustSize();
    panel.show();
    panel.pad()->addStroke(zigzag(QPointF(30, 40), 14, column / 18.0, 50));
    QCoreApplication::processEvents();
    const QImage shot = panel.grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/signature_panel_%1.png").arg(width)));
    SCOPED_TRACE(width);
    // The drawn stroke shows on the pad: dark ink on the pad's light ground.
    EXPECT_FALSE(panel.pad()->isEmpty());
    const QRect pad(panel.pad()->mapTo(&panel, QPoint(0, 0)), panel.pad()->size());
    int ink = 0;
    for (int y = pad.top(); y <= pad.bottom(); y += 2)
      for (int x = pad.left(); x <= pad.right(); x += 2)
        if (shot.pixelColor(x, y).lightness() < 80) ++ink;
    EXPECT_GT(ink, 20);
    // The three buttons under the pad, each shown whole.
    for (const char* label : {"지우기", "취소", "저장"}) {
      QPushButton* button = panel.button(QString::fromUtf8(label));
      ASSERT_TRUE(button) << label;
      EXPECT_TRUE(button->isVisible()) << label;
      EXPECT_GE(button->mapTo(&panel, QPoint(0, 0)).y(), pad.bottom()) << label;
    }
    EXPECT_LE(panel.width(), width);
    TIXO_EXPECT_ALL_SHOWN(&panel, "the signature panel at " + std::to_string(width));
  }
}

}  // namespace
