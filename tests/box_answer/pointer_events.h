#pragma once
// The pointer as the page views get it: wheel notches at a point and a drag
// with the left button, sent straight to the widget (not to a child under
// the point).

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QWheelEvent>
#include <QWidget>

namespace box_answer_test {

inline void wheelAt(QWidget* widget, QPointF at, int notches) {
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// Pressed at `from`, moved by `by` in two steps, released there.
inline void dragOn(QWidget* widget, QPoint from, QPoint by) {
  const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
  send(QEvent::MouseMove, from + by, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

}  // namespace box_answer_test
