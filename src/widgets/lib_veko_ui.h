#pragma once
// The look every screen shares and a few small display helpers: the themes of
// the main window and of sub windows, the one process-wide snack overlay (a
// check mark, or a message with optional progress, floated over the current
// screen), a toast, a busy indicator, the selection haptic, bar margins, the
// capped text scale, the version line, the zero-height page bar and the blank
// strip above bars on desktop platforms.
//
// The free functions live in lib_veko_ui and are also reachable unqualified,
// as screens call them.

#include "api/upload_progress.h"
#include "foundation/clock.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QApplication;

namespace tixo::widgets::lib_veko_ui {

// ---- Themes ---------------------------------------------------------------

// The colour scheme of the main theme (sub windows have none).
struct VekoColorScheme {
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor onSecondary;
  QColor error;
  QColor onError;
  QColor background;
  QColor onBackground;
  QColor surface;
  QColor onSurface;
  QColor primaryContainer;
  QColor secondaryContainer;
};

// A theme as Qt applies it: palette, font and style sheet, plus the named
// colours that custom-painted widgets read.
struct VekoTheme {
  QString name;
  QPalette palette;
  QFont font;
  QString styleSheet;
  int iconSize = 24;
  QColor primaryColor;
  QColor cursorColor;
  QColor textSelectionColor;
  QColor selectionHandleColor;
  QColor canvasColor;
  QColor cardColor;
  QColor dialogBackgroundColor;
  QColor scaffoldBackgroundColor;
  QColor highlightColor;
  QColor splashColor;
  QColor shadowColor;
  QColor hintColor;
  QColor disabledColor;
  QColor dividerColor;
  QColor focusColor;
  QColor hoverColor;
  QColor indicatorColor;
  QColor primaryColorDark;
  QColor primaryColorLight;
  QColor secondaryHeaderColor;
  QColor unselectedWidgetColor;
  QColor popupMenuColor;
  QColor popupMenuTextColor;
  std::optional<VekoColorScheme> colorScheme;
};

// The main window's theme and the sub windows' theme; built once, shared.
const VekoTheme& VekoThemeWidget();
const VekoTheme& VekoThemeWidgetx();

// Applies a theme to the whole application, or to one top-level widget and
// its children.
void applyVekoTheme(const VekoTheme& theme, QApplication& app);
void applyVekoTheme(const VekoTheme& theme, QWidget* topLevel);

// The main colour of the system (primary, cursor, selection, badges, checks).
inline constexpr QRgb kVekoMainColor = 0xFF6EA9E6u;
// The UI fonts ("NotoSansKR-Regular" / "-Bold" stand for this family).
QString vekoFontFamily();
// A font of the family at a pixel size and weight.
QFont vekoFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// ---- Snacks ---------------------------------------------------------------

// What a message snack can wait for: a caller completes it when the work the
// snack announces is done.
class VekoSnackCompleter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isCompleted() const { return completed_; }
  // Fires completed() the first time; later calls change nothing.
  void complete();
 Q_SIGNALS:
  void completed();

 private:
  bool completed_ = false;
};

// A value from 0 to 1 that notifies on change (the transfer progress holder).
using VekoProgressNotifier = tixo::api::TransferProgress;

// The check-mark snack: shown on the context's window for 600 ms, then removed.
// `size` is the box; `offset` places its left edge at offset.x() from the left
// and its bottom edge at offset.y() from the bottom of the window.
QCoro::Task<> showVekoCommonSnack(QWidget* context, QSizeF size, QPointF offset);

// The message snack (AnimatedIconOverlay). It ends when the completer completes
// (at most 10 s), or with a progress notifier when the value reaches 1, stalls
// for more than 3 s or runs more than 10 s in all, or else after 600 ms.
// Completes after the snack is removed. The text is looked up in the label
// table and shown in the user's language (as given when the table lacks it).
QCoro::Task<> showVekoCommonTextSnack(QWidget* context, QString text, QSizeF size, QPointF offset,
                                      QPointer<VekoSnackCompleter> completer = {},
                                      QPointer<VekoProgressNotifier> progressNotifier = {});

// Removes the snack that is shown, if any.
void removeVekoSnackOverlay();

// The snack widget that is shown now, or null (for tests and screenshots).
QWidget* currentVekoSnack();

// Timing of the snacks.
inline constexpr tixo::Millis kCheckSnackDuration{600};
inline constexpr tixo::Millis kTextSnackDuration{600};
inline constexpr tixo::Millis kTextFlagOff{500};
inline constexpr tixo::Millis kCompleterTimeout{10000};
inline constexpr tixo::Millis kProgressPoll{100};
inline constexpr qint64 kProgressStallMs = 3000;
inline constexpr qint64 kProgressTotalMs = 10000;

// ---- Small display helpers -------------------------------------------------

enum class ToastGravity { top, center, bottom };

// A toast of the long duration at the given gravity: black text on white,
// over the current screen (none when no window is shown); the text in the
// user's language, as the snacks take it.
void toastInfo(const QString& text, ToastGravity gravity = ToastGravity::center);
inline constexpr tixo::Millis kToastLong{3500};

// A centred spinning activity indicator of radius 15, turning while `flag`.
QWidget* whileProcessing(bool flag, QWidget* parent = nullptr);

// A selection-click haptic; nothing on desktop platforms.
void selectionHaptic();
// A heavy haptic impact; nothing on desktop platforms.
void heavyHaptic();

// A blank 8 wide when userSafeFrame, else 16 wide.
int sideDynamicMarginWidth(bool userSafeFrame = false);
QWidget* setSideDynamicMargin(bool userSafeFrame = false, QWidget* parent = nullptr);

// The platform's text scale factor of the context, at most 1.2.
inline constexpr double kMaxTextScale = 1.2;
double capTextScale(double platformFactor);
double getTextScaleFactor(QWidget* context);

// The version text: app-info prefix + "ver:" + version + ".+" + build number
// (kestil ver:2.1.0.+402), and the row showing it right-aligned.
QString appVersionText();
QWidget* appVersionWidget(QWidget* parent = nullptr);

// The zero-height white page bar of pages that draw VekoNavigationBar in
// their body instead.
QWidget* removedAppbar(QWidget* parent = nullptr);

// The 24-high blank strip above bars on desktop platforms.
inline constexpr int kTopBlankHeight = 24;
QWidget* top_blank_widget(QWidget* parent = nullptr);

}  // namespace tixo::widgets::lib_veko_ui

using tixo::widgets::lib_veko_ui::appVersionWidget;
using tixo::widgets::lib_veko_ui::getTextScaleFactor;
using tixo::widgets::lib_veko_ui::removedAppbar;
using tixo::widgets::lib_veko_ui::removeVekoSnackOverlay;
using tixo::widgets::lib_veko_ui::selectionHaptic;
using tixo::widgets::lib_veko_ui::setSideDynamicMargin;
using tixo::widgets::lib_veko_ui::showVekoCommonSnack;
using tixo::widgets::lib_veko_ui::showVekoCommonTextSnack;
using tixo::widgets::lib_veko_ui::toastInfo;
using tixo::widgets::lib_veko_ui::top_blank_widget;
using tixo::widgets::lib_veko_ui::whileProcessing;

namespace tixo::widgets {

// Hooks to the platform that this machine lacks; the defaults do nothing
// (haptics) or report the neutral value (text scale 1.0).
struct PlatformUiHooks {
  std::function<void()> selectionClick;
  std::function<void()> heavyImpact;
  std::function<double()> textScaleFactor;
};
PlatformUiHooks& platformUiHooks();

// The widget snacks without a screen of their own are shown on (the upload
// and download progress): by default the navigator's top screen, else the
// active window, else the first visible top-level widget.
using SnackContextProvider = std::function<QWidget*()>;
void setSnackContextProvider(SnackContextProvider provider);
QWidget* snackContext();

// Points the transfer progress snack (api/upload_progress.h) at the one global
// snack overlay. The start-up calls it once.
void installSnackPresenter();

}  // namespace tixo::widgets
