#pragma once
// The calls' alert: a layer inside the application's root window (a dimmed
// ground under a card with the text and one button labelled with the
// localized "ok"), never a window of its own. The button, or Escape,
// closes it. Without any window it is only logged.

#include <QString>

class QWidget;

namespace tixo::calls {

// The apology shown when a call's offer cannot be made.
inline constexpr char kCallApology[] =
    "죄송합니다. 통화 연결을 실패했습니다. 다시 시도해 주세요. 매끄러운 통화 연결을 위해 더 노력하겠습니다.";

// Opens the alert over the root window; returns the layer (null without a
// window).
QWidget* showCallAlert(const QString& text);

// The object name the layer carries, for walks that find it.
inline constexpr char kCallAlertName[] = "call_alert";

}  // namespace tixo::calls
