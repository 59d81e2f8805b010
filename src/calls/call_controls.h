#pragma once
// The call screen's controls: an icon button of the call artwork (tinted
// by its state, or in its own colours) with an optional label under it,
// drawn at any scale so that the screen's entrance can grow it into place;
// and the thin progress bar shown while the call is not connected yet.

#include "foundation/clock.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

namespace tixo::calls {

// The artwork's resource paths, by the names the controls use.
QString callIconPath(const QString& name);  // "call_video_01" -> ":/assets/icons/call_video_01.svg"

class CallControl : public QWidget {
  Q_OBJECT
 public:
  // iconSize: the icon's side at scale 1 (75 for the call buttons).
  CallControl(const QString& icon, int iconSize, QWidget* parent = nullptr);

  // Tinted in this colour; unset (the default), the artwork's own colours.
  void setIconColor(const QColor& color);
  QColor iconColor() const { return iconColor_; }
  bool isTinted() const { return tinted_; }
  // A label under the icon: 75 wide, size 17, after a gap of 10.
  void setLabel(const QString& text, const QColor& color);
  const QString& label() const { return label_; }
  QColor labelColor() const { return labelColor_; }
  // The drawing scale (the entrance animation's value); the widget's size
  // follows it.
  void setScale(double scale);
  double scale() const { return scale_; }
  // The size at scale 1.
  QSize naturalSize() const;
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  // Presses it as a tap would (keyboard activation).
  void click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString icon_;
  int iconSize_;
  QColor iconColor_;
  bool tinted_ = false;
  QString label_;
  QColor labelColor_;
  double scale_ = 1.0;
  std::function<void()> onTap_;
  QPixmap cached_;
  QSize cachedSize_;
  QColor cachedColor_;
};

// 25 x 2, white on a transparent track; a segment runs along it while shown.
class CallProgressBar : public QWidget {
  Q_OBJECT
 public:
  explicit CallProgressBar(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  tixo::Timer frames_;
};

}  // namespace tixo::calls
