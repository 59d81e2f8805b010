#pragma once
// A tap on a widget: the left button pressed and released inside it. The
// custom-painted widgets that act on a tap keep one of these.

#include <QMouseEvent>
#include <QWidget>

namespace tixo::widgets {

class TapGesture {
 public:
  void press(const QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }
  // True when this release ends a tap that began on the widget.
  bool release(const QWidget* widget, const QMouseEvent* event) {
    const bool tapped =
        pressed_ && event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
    pressed_ = false;
    return tapped;
  }
  bool isPressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

}  // namespace tixo::widgets
