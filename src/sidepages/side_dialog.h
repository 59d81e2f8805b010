#pragma once
// The side pages' alert: a text and its buttons left to right on a white
// card over a dimmed ground, a layer inside the window (never a window of
// its own, never blocking the event loop). It closes only through its
// buttons; the answer is the pressed button's index, -1 when the window or
// the page it belongs to went away first.
//
// The layer's object name is "side_alert"; its buttons are named
// "side_alert_button_<index>".

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tixo::sidepages {

QCoro::Task<int> askAlert(QWidget* context, QString text, QStringList buttons);

}  // namespace tixo::sidepages
