#pragma once
// The calls' alert: a layer inside the application's root window (a dimmed
// ground under a card with the text and one button labelled with the
// localized "ok"), never a window of its own. The button, or Escape,
// closes it. Without any window it is only logged.

#include "foundation/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace tixo::calls {

// The apology shown when a call's offer cannot be made.
inline constexpr char kCallApology[] =
    "죄송합니다. 통화 연결을 실패했습니다. 다시 시도해 주세요. 매끄러운 통화 연결을 위해 더 노력하겠습니다.";

// Opens the alert over the root window; returns the layer (null without a
// window).
QWidget* showCallAlert(const QString& text);

// The reject alert of a call: the same layer over the window of `over`
// (the root window when null) on a darker ground (black at 45 %) that
// keeps its taps; completes when the layer has gone, whatever took it away
// (its button, Escape, the window closing). At once without any window.
QCoro::Task<> askCallAlert(QWidget* over, QString text);

// Completes once the object has been destroyed (at once when it is gone
// already).
QCoro::Task<> untilDestroyed(QObject* object);

// The window the calls' layers lie in: the window of `context` when
// given, else the snacks' context, the active or the first visible
// top-level window.
QWidget* callRootWindow(QWidget* context = nullptr);

// The object name the layer carries, for walks that find it.
inline constexpr char kCallAlertName[] = "call_alert";

// One short line near the bottom of the window (the root window when
// `window` is null) for kCallNoticeTime, over everything, taking no taps:
// what a caller reads when her call ended without a word from the other
// side. The text is looked up in the label table.
QWidget* showCallNotice(QWidget* window, const QString& label);
inline constexpr char kCallNoticeName[] = "call_notice";
inline constexpr tixo::Millis kCallNoticeTime{3500};

}  // namespace tixo::calls
