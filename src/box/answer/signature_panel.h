#pragma once
// SignaturePanel: the dialog in which a user signs a signature item of a
// box (and an approver his slot of an approval item). The item hands in
// the holders of its signature and its width / height; the panel draws the
// pad in that proportion and hands the signature back as SVG text (and two
// PNG pictures of it) when the user saves.
//
//   "취소"         closes; the holders keep what they held
//   "지우기"       clears the pad; the holders change only if the user then
//                  saves (so "지우기" followed by "취소" keeps the signature)
//   "모바일 서명"  no action yet
//   "저장"         the pad's SVG into the holders (an empty pad empties them,
//                  removing the signature) and closes
//
// SignaturePad is the drawing surface: black strokes whose width follows the
// pen's speed (1 to 10), smoothed, exported as SVG text whose document just
// fits 512 x 256 around the strokes (border 10), one filled outline path
// and a circle at either end per stroke.

#include "box/answer/box_answer_hooks.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace tixo::box::signature_svg {

struct Point {
  QPointF at;        // pad units: the pad is 512 wide, whatever its size on screen
  double width = 3;  // the pen's width there, 1 to 10
};
using Stroke = QList<Point>;

inline constexpr double kMinWidth = 1;
inline constexpr double kMaxWidth = 10;
inline constexpr double kPadUnits = 512;

// The filled outline of a stroke (its two sides joined by smooth curves)
// with a disc at either end; a one-point stroke is one disc.
QPainterPath strokeShape(const Stroke& stroke);
// The SVG text of the strokes (see above); none without strokes.
std::optional<QString> toSvg(const QList<Stroke>& strokes);
// The strokes drawn black into a picture of the given size (the pad's
// proportions), on transparent or on white.
QImage toImage(const QList<Stroke>& strokes, QSize size, bool onWhite);

}  // namespace tixo::box::signature_svg

class SignaturePad : public QWidget {
  Q_OBJECT
 public:
  explicit SignaturePad(double aspectRatio, QWidget* parent = nullptr);

  const QList<tixo::box::signature_svg::Stroke>& strokes() const { return strokes_; }
  bool isEmpty() const { return strokes_.isEmpty(); }
  void clear();
  // Adds a whole stroke (the pointer's path in widget pixels); tests and
  // tablets use it.
  void addStroke(const QList<QPointF>& widgetPoints);

  double aspectRatio() const { return aspectRatio_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointF toPad(QPointF widgetPoint) const;
  void extend(QPointF widgetPoint, qint64 ms);

  double aspectRatio_;
  QList<tixo::box::signature_svg::Stroke> strokes_;
  bool drawing_ = false;
  qint64 lastMs_ = 0;
};

class SignaturePanel : public QWidget {
  Q_OBJECT
 public:
  // The column is 512 wide (less on a narrow window); the pad has the
  // item's proportions (width / height).
  SignaturePanel(tixo::box::box_answer_hooks::SignatureHoldersPtr holders, double aspectRatio,
                 QWidget* parent = nullptr);

  SignaturePad* pad() const { return pad_; }
  QPushButton* button(const QString& label) const;
  // The buttons' actions, as the buttons run them.
  void cancel();
  void clearPad();
  void save();

 Q_SIGNALS:
  void closeRequested();

 private:
  tixo::box::box_answer_hooks::SignatureHoldersPtr holders_;
  SignaturePad* pad_ = nullptr;
  QList<QPushButton*> buttons_;
};

namespace tixo::box::signature_panel {

// Shows the panel as a layer in the context's window that only its buttons
// close; completes when it closes (or goes away with its window or screen).
QCoro::Task<> open(QWidget* context, box_answer_hooks::SignatureHoldersPtr holders, double aspectRatio);
// Makes the fill-in items open this panel (box_answer_hooks).
void install();

}  // namespace tixo::box::signature_panel
