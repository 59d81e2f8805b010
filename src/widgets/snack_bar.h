#pragma once
// The snack bar: a short text on a dark bar over the foot of the window for
// a few seconds, as a child of the window (never a window of its own). One
// bar at a time per window: a new text replaces the one on show. The text
// is plain and keeps its line breaks. The text and the action's label are
// shown in the user's language: each is looked up in the label table, so a
// caller may pass a key or a fixed Korean text the table holds.

#include "foundation/clock.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;

namespace tixo::widgets {

inline constexpr tixo::Millis kSnackBarDuration{4000};

// Shows the text over the foot of context's window (the active window when
// there is no context); the bar, or null when there is no window.
QLabel* showSnackBar(QWidget* context, const QString& text, tixo::Millis duration = kSnackBarDuration);
// The same with one action at the bar's right end ("snack_action"): a tap
// runs it and closes the bar.
QLabel* showSnackBar(QWidget* context, const QString& text, const QString& actionLabel,
                     std::function<void()> action, tixo::Millis duration = kSnackBarDuration);
// The bar the window shows now, or null.
QLabel* currentSnackBar(QWidget* window);
// Every text shown (as shown, in the user's language), oldest first (the
// walks read what was said).
QStringList& snackBarTexts();

}  // namespace tixo::widgets
