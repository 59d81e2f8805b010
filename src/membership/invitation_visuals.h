#pragma once
// The drawn parts the invitation card and the accept page share: the dark
// wave of whole-group cards (FancyBlackBackground), the card's backdrop, the
// product header, the QR box and the validity line.

#include "foundation/date_time.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tixo::membership {

// The wave: (0, 0) to (w, 0) to (w, 0.75 h), a cubic curve through
// (0.75 w, 1.05 h) and (0.25 w, 0.85 h) to (0, h), closed.
QPainterPath fancyWavePath(const QSizeF& size);

class FancyBlackBackground {
 public:
  explicit FancyBlackBackground(QColor color) : color_(color) {}
  // Fills the wave; nothing else is drawn.
  void paint(QPainter& painter, const QSizeF& size) const;

 private:
  QColor color_;
};

// "유효기간: yyyy년 MM월 dd일 HH시 mm분" in local time; "만료 정보 없음"
// after the label when there is no end of validity.
QString validityLine(const std::optional<tixo::DateTime>& expiresAt);

// The QR of a text on a white rounded box (radius 24, inner margin 8) with
// a soft shadow; `side` is the code's own size.
class QrCodeBox : public QWidget {
  Q_OBJECT
 public:
  QrCodeBox(QString text, int side, QWidget* parent = nullptr);
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int side_;
};

// The card's backdrop: a light three-colour diagonal gradient, a large faint
// watermark (an icon name) at the lower right, and on whole-group cards the
// dark header (grey wave 320 x 223 under a black one 320 x 173 with rounded
// top corners). On screen the corners are rounded (radius 16); while
// `setCapturing(true)` the full rectangle is drawn, as the shared image has it.
class InvitationBackdrop : public QWidget {
  Q_OBJECT
 public:
  InvitationBackdrop(QString watermark, bool darkHeader, QWidget* parent = nullptr);
  void setCapturing(bool capturing) { capturing_ = capturing; }
  void setDarkHeader(bool on) {
    darkHeader_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString watermark_;
  bool darkHeader_;
  bool capturing_ = false;
};

// The product row: the mark (48 x 48) and, 240 wide, "veko_copy", a line
// break and the web-site address, bold, in textColor.
QWidget* brandHeader(const QColor& textColor, QWidget* parent);

}  // namespace tixo::membership
