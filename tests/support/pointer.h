#pragma once
// The pointer as a user moves it over one widget: a stroke drawn with the
// left button held (a signature on the pad), sent straight to the widget.

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace tixo::test {

// Pressed at the first point, moved through the others (a few steps
// between each two), released at the last.
inline void drawStroke(QWidget* widget, const QList<QPoint>& path) {
  if (!widget || path.isEmpty()) return;
  const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, path.first(), Qt::LeftButton);
  for (qsizetype i = 1; i < path.size(); ++i) {
    const QPoint from = path.at(i - 1);
    const QPoint to = path.at(i);
    for (int step = 1; step <= 4; ++step)
      send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, path.last(), Qt::NoButton);
}

}  // namespace tixo::test
