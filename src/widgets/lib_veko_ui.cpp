/*
 * Builds the two themes, applies them, and makes the small widgets, fonts and texts that screens
 * share. Both themes start from fillCommon, and paletteFor then derives the Qt palette from the
 * colours set so far, so it has to run last. The themes are built at first use and stay constant,
 * while the platform hooks are one mutable object that the haptics and the text scale consult at
 * each call.
 */
#include "widgets/lib_veko_ui.h"

#include "foundation/platform_kind.h"
#include "state/veko_interface_provider.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tixo::widgets::lib_veko_ui {
namespace {

// Values are 0xAARRGGBB. QColor's own QRgb constructor ignores the alpha byte, so without fromRgba
// a value such as 0x61000000 would become opaque black.
QColor rgba(QRgb v) { return QColor::fromRgba(v); }

// The ground of every menu (the context menu's near-white).
constexpr QRgb kPopupMenuGround = 0xFFFCFCFEu;

// Settings the main and the sub-window theme share.
void fillCommon(VekoTheme& t) {
  t.iconSize = 24;
  t.cursorColor = rgba(kVekoMainColor);
  t.textSelectionColor = rgba(0x806EA9E6u);
  t.selectionHandleColor = rgba(kVekoMainColor);
  // Menus are windows of their own: a transparent one is a black box
  // wherever no compositor blends it, so every plain menu takes the ground
  // of the context menu instead.
  t.popupMenuColor = rgba(kPopupMenuGround);
  t.popupMenuTextColor = Qt::black;
  t.highlightColor = Qt::white;  // no pressed highlight on buttons (the style sheet clears it)
  t.splashColor = Qt::transparent;
  t.scaffoldBackgroundColor = Qt::white;
  t.primaryColor = Qt::white;
  t.shadowColor = rgba(0xFFBABABAu);
  t.font = vekoFont(14);
  // The menu ground is written out here as #FCFCFE and must be changed together with
  // kPopupMenuGround, which custom code reads through popupMenuColor.
  t.styleSheet = QStringLiteral(
      "QMenu { background-color: #FCFCFE; color: #000000; border: 1px solid #DADCE0; padding: 6px 0px; }"
      "QMenu::item { background-color: transparent; padding: 7px 28px 7px 16px; }"
      "QMenu::item:selected { background-color: #E8F1FB; }"
      "QMenu::item:disabled { color: #9E9E9E; }"
      "QMenu::separator { height: 1px; background-color: #E3E5E8; margin: 4px 10px; }"
      "QToolButton { background: transparent; border: none; }"
      "QToolButton:hover, QToolButton:pressed, QToolButton:checked { background: transparent; }");
}

// Gives all three colour groups the same colours first, then overrides the disabled text. The
// order matters, because the loop also writes the Disabled group.
QPalette paletteFor(const VekoTheme& t) {
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, t.scaffoldBackgroundColor);
    p.setColor(group, QPalette::Base, Qt::white);
    p.setColor(group, QPalette::AlternateBase, Qt::white);
    p.setColor(group, QPalette::Button, Qt::white);
    p.setColor(group, QPalette::WindowText, Qt::black);
    p.setColor(group, QPalette::Text, Qt::black);
    p.setColor(group, QPalette::ButtonText, Qt::black);
    p.setColor(group, QPalette::Highlight, t.textSelectionColor);
    p.setColor(group, QPalette::HighlightedText, Qt::black);
    p.setColor(group, QPalette::Shadow, t.shadowColor);
    // A default-constructed QColor is invalid, which marks a colour the theme leaves unset. The
    // sub-window theme has no hint colour, so its placeholders use the shadow colour, the same
    // grey that the main theme sets as its hint.
    p.setColor(group, QPalette::PlaceholderText, t.hintColor.isValid() ? t.hintColor : t.shadowColor);
    p.setColor(group, QPalette::Link, rgba(kVekoMainColor));
    p.setColor(group, QPalette::ToolTipBase, Qt::white);
    p.setColor(group, QPalette::ToolTipText, Qt::black);
  }
  // Without a disabled colour, as in the sub-window theme, disabled text stays black like the
  // rest.
  if (t.disabledColor.isValid()) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(QPalette::Disabled, role, t.disabledColor);
  }
  return p;
}

VekoTheme makeMainTheme() {
  VekoTheme t;
  t.name = QStringLiteral("VekoThemeWidget");
  fillCommon(t);
  t.canvasColor = Qt::white;
  t.cardColor = Qt::white;
  t.dialogBackgroundColor = Qt::white;
  t.hintColor = rgba(0xFFBABABAu);
  t.disabledColor = rgba(0x61000000u);
  t.dividerColor = rgba(0x1F000000u);
  t.focusColor = rgba(0x1F000000u);
  t.hoverColor = rgba(0x0A000000u);
  t.indicatorColor = rgba(0xFF6200EEu);
  t.primaryColorDark = rgba(0xFF3700B3u);
  t.primaryColorLight = rgba(0xFFBB86FCu);
  t.secondaryHeaderColor = rgba(0xFFEEEEEEu);
  t.unselectedWidgetColor = rgba(0x8A000000u);
  VekoColorScheme s;
  s.primary = rgba(kVekoMainColor);
  s.onPrimary = Qt::white;
  s.secondary = rgba(0xFFBABABAu);
  s.onSecondary = Qt::white;
  s.error = rgba(0xFFB00020u);
  s.onError = Qt::white;
  s.background = rgba(kVekoMainColor);
  s.onBackground = Qt::black;
  s.surface = Qt::white;
  s.onSurface = Qt::black;
  s.primaryContainer = rgba(0xFF1E88E5u);
  s.secondaryContainer = rgba(0xFF616161u);
  t.colorScheme = s;
  // Copies the scaffold, selection, shadow, hint and disabled colours; a change made to those
  // fields after this call would not reach the palette.
  t.palette = paletteFor(t);
  return t;
}

// Fields that fillCommon does not set stay invalid colours here, and colorScheme stays empty, so
// code that paints with them has to check first.
VekoTheme makeSubWindowTheme() {
  VekoTheme t;
  t.name = QStringLiteral("VekoThemeWidgetx");
  fillCommon(t);
  t.palette = paletteFor(t);
  return t;
}

// The busy indicator: an arc that turns while its flag is on.
class ProcessingIndicator : public QWidget {
 public:
  static constexpr int kRadius = 15;
  static constexpr tixo::Millis kFrame{50};  // 20 frames a second is smooth enough for a spinner
  static constexpr int kStep = 30;           // degrees per frame

  ProcessingIndicator(bool spinning, QWidget* parent) : QWidget(parent), timer_(this) {
    // The circle is 30 across and its pen of 3 reaches 1.5 beyond it on each side, 33 in all, so
    // 34 holds it uncut.
    setMinimumSize(2 * kRadius + 4, 2 * kRadius + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("processing"));
    setProperty("spinning", spinning);
    timer_.setInterval(kFrame);
    // Twelve steps of 30 degrees at 50 ms each make one turn in 600 ms; the modulo keeps the angle
    // from growing.
    connect(&timer_, &tixo::Timer::timeout, this, [this] {
      angle_ = (angle_ + kStep) % 360;
      update();
    });
    // The flag is read only here. With false the timer stays off and the arc is painted standing
    // still at angle 0.
    if (spinning) timer_.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();
    const QRectF circle(c.x() - kRadius, c.y() - kRadius, 2 * kRadius, 2 * kRadius);
    QPen pen(rgba(kVekoMainColor), 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // drawArc counts in sixteenths of a degree, counterclockwise. The negated start makes the arc
    // turn clockwise, and the span of 270 degrees leaves a quarter open: at angle 30 the call gets
    // -480 and 4320.
    p.drawArc(circle, -angle_ * 16, 270 * 16);
  }

 private:
  tixo::Timer timer_;
  int angle_ = 0;
};

// A negative width or height leaves that side to the layout, while 0 fixes it at zero;
// removedAppbar relies on the difference.
QWidget* blank(int w, int h, QWidget* parent) {
  auto* widget = new QWidget(parent);
  if (w >= 0) widget->setFixedWidth(w);
  if (h >= 0) widget->setFixedHeight(h);
  return widget;
}

}  // namespace

const VekoTheme& VekoThemeWidget() {
  static const VekoTheme theme = makeMainTheme();
  return theme;
}

const VekoTheme& VekoThemeWidgetx() {
  static const VekoTheme theme = makeSubWindowTheme();
  return theme;
}

void applyVekoTheme(const VekoTheme& theme, QApplication& app) {
  QApplication::setPalette(theme.palette);
  QApplication::setFont(theme.font);
  app.setStyleSheet(theme.styleSheet);
}

// A null widget is ignored.
void applyVekoTheme(const VekoTheme& theme, QWidget* topLevel) {
  if (!topLevel) return;
  topLevel->setPalette(theme.palette);
  topLevel->setFont(theme.font);
  topLevel->setStyleSheet(theme.styleSheet);
}

QString vekoFontFamily() { return QStringLiteral("Noto Sans CJK KR"); }

QFont vekoFont(qreal pixelSize, QFont::Weight weight) {
  QFont f(vekoFontFamily());
  // Rounds to whole pixels, 13.5 becoming 14, and keeps at least 1 because Qt refuses a pixel size
  // of zero or less.
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setWeight(weight);
  return f;
}

void VekoSnackCompleter::complete() {
  if (completed_) return;
  // Set before the signal, so a slot that calls complete() again returns at once and isCompleted()
  // is already true for listeners.
  completed_ = true;
  Q_EMIT completed();
}

// On desktop this returns before looking at the hook, so even an installed hook is not called
// there. Elsewhere an empty hook is skipped, since calling an empty std::function throws.
void selectionHaptic() {
  if (tixo::platform::isDesktop()) return;
  if (auto& hook = tixo::widgets::platformUiHooks().selectionClick) hook();
}

void heavyHaptic() {
  if (tixo::platform::isDesktop()) return;
  if (auto& hook = tixo::widgets::platformUiHooks().heavyImpact) hook();
}

int sideDynamicMarginWidth(bool userSafeFrame) { return userSafeFrame ? 8 : 16; }

QWidget* setSideDynamicMargin(bool userSafeFrame, QWidget* parent) {
  return blank(sideDynamicMarginWidth(userSafeFrame), -1, parent);
}

// Infinite and NaN factors count as 1.0. Only the upper end is limited: 1.5 becomes 1.2, while
// 0.85 stays 0.85.
double capTextScale(double platformFactor) {
  if (!std::isfinite(platformFactor)) return 1.0;
  return std::min(platformFactor, kMaxTextScale);
}

// The widget is not used, so the result is the same for every context; with no hook installed it
// is 1.0.
double getTextScaleFactor(QWidget*) {
  auto& hook = tixo::widgets::platformUiHooks().textScaleFactor;
  return capTextScale(hook ? hook() : 1.0);
}

// Reads the interface holder at each call, but the label in appVersionWidget keeps the text it was
// built with.
QString appVersionText() {
  const auto& holder = VEKO_INTERFACE_INSTANCE();
  return holder.appNamePrefix + QStringLiteral("ver:") + holder.packageInfo.version + QStringLiteral(".+") +
         QString::number(holder.buildnumber);
}

QWidget* appVersionWidget(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(blank(16, -1, row));
  auto* label = new QLabel(appVersionText(), row);
  label->setObjectName(QStringLiteral("appVersionLabel"));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, rgba(0x75000000u));  // black at 46 %
  label->setPalette(pal);
  // The stretch gives the label all the width between the two blanks, which is what lets its right
  // alignment show.
  layout->addWidget(label, 1);
  layout->addWidget(blank(16, -1, row));
  return row;
}

QWidget* removedAppbar(QWidget* parent) {
  auto* bar = blank(-1, 0, parent);
  bar->setObjectName(QStringLiteral("removedAppbar"));
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, Qt::white);
  bar->setPalette(pal);
  return bar;
}

QWidget* top_blank_widget(QWidget* parent) {
  auto* strip = blank(-1, kTopBlankHeight, parent);
  strip->setObjectName(QStringLiteral("top_blank_widget"));
  return strip;
}

QWidget* whileProcessing(bool flag, QWidget* parent) { return new ProcessingIndicator(flag, parent); }

}  // namespace tixo::widgets::lib_veko_ui

namespace tixo::widgets {

// Returns the shared object itself, so a hook assigned through the reference takes effect at the
// next haptic or text scale call.
PlatformUiHooks& platformUiHooks() {
  static PlatformUiHooks hooks;
  return hooks;
}

}  // namespace tixo::widgets
