/*
 * Checks small widget helpers: margins, text scale, haptics, the version line, bars, themes and
 * the processing indicator. Several of them read process-wide state, namely the hooks object, the
 * TIXO_PLATFORM variable and the interface holder, so a test writes that state first and then
 * checks the value or widget it gets. The tests that install hooks empty them again before they
 * end, because a stored lambda would otherwise reach later tests. Widgets returned as raw pointers
 * go straight into a unique_ptr, which deletes them.
 */
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Holds TIXO_PLATFORM for one block. The destructor removes the variable instead of restoring an
// earlier value, so scopes should follow one another and not nest.
class PlatformScope {
 public:
  explicit PlatformScope(const char* name) { qputenv("TIXO_PLATFORM", name); }
  ~PlatformScope() { qunsetenv("TIXO_PLATFORM"); }
};

TEST(LibVekoUi, SideMarginIsSixteenUnlessTheSafeFrameAsksForEight) {
  EXPECT_EQ(tixo::widgets::lib_veko_ui::sideDynamicMarginWidth(), 16);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::sideDynamicMarginWidth(false), 16);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::sideDynamicMarginWidth(true), 8);
  std::unique_ptr<QWidget> blank(setSideDynamicMargin(true));
  EXPECT_EQ(blank->minimumWidth(), 8);
  EXPECT_EQ(blank->maximumWidth(), 8);
}

TEST(LibVekoUi, TextScaleIsTheplatformFactorCappedAtOnePointTwo) {
  const struct {
    double platform;
    double shown;
  } cases[] = {{1.0, 1.0}, {0.8, 0.8}, {1.2, 1.2}, {1.5, 1.2}, {3.0, 1.2}};
  auto& hooks = tixo::widgets::platformUiHooks();
  for (const auto& c : cases) {
    // The factor is copied into the lambda, so the hook does not depend on the loop variable. A
    // platform factor of 1.5 comes back as 1.2, while 0.8 passes through unchanged: there is a cap
    // but no lower limit in this range.
    hooks.textScaleFactor = [f = c.platform] { return f; };
    EXPECT_DOUBLE_EQ(getTextScaleFactor(nullptr), c.shown) << c.platform;
  }
  // An empty hook is a valid state and gives the neutral factor 1.0.
  hooks.textScaleFactor = nullptr;
  EXPECT_DOUBLE_EQ(getTextScaleFactor(nullptr), 1.0);
}

TEST(LibVekoUi, HapticsRunOnPhonesOnly) {
  int clicks = 0;
  int impacts = 0;
  auto& hooks = tixo::widgets::platformUiHooks();
  hooks.selectionClick = [&] { ++clicks; };
  hooks.heavyImpact = [&] { ++impacts; };
  {
    PlatformScope desktop("windows");
    selectionHaptic();
    tixo::widgets::lib_veko_ui::heavyHaptic();
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(impacts, 0);
  {
    PlatformScope phone("android");
    selectionHaptic();
    tixo::widgets::lib_veko_ui::heavyHaptic();
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(impacts, 1);
  // The lambdas refer to the local counters, so they must be gone before this function returns.
  hooks = {};
}

TEST(LibVekoUi, VersionLineJoinsPrefixVersionAndBuild) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // The holder is shared by the whole process, and these values stay in it after the test.
  holder.packageInfo.version = QStringLiteral("2.1.0");
  holder.buildnumber = 402;
  // The separator is ".+", so "2.1.0" and 402 give "2.1.0.+402".
  EXPECT_EQ(tixo::widgets::lib_veko_ui::appVersionText(), QStringLiteral("kestil ver:2.1.0.+402"));
  std::unique_ptr<QWidget> row(appVersionWidget());
  auto* label = row->findChild<QLabel*>(QStringLiteral("appVersionLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("kestil ver:2.1.0.+402"));
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), 0x75000000u);
}

TEST(LibVekoUi, PageBarIsZeroHighAndTheTopStripTwentyFour) {
  std::unique_ptr<QWidget> bar(removedAppbar());
  EXPECT_EQ(bar->maximumHeight(), 0);
  EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(Qt::white));
  std::unique_ptr<QWidget> strip(top_blank_widget());
  EXPECT_EQ(strip->minimumHeight(), 24);
  EXPECT_EQ(strip->maximumHeight(), 24);
}

TEST(LibVekoUi, ThemesCarryTheirColoursAndAreSharedInstances) {
  const auto& main = tixo::widgets::lib_veko_ui::VekoThemeWidget();
  // Comparing addresses shows that a second call returns the same object and not an equal copy.
  EXPECT_EQ(&main, &tixo::widgets::lib_veko_ui::VekoThemeWidget());
  ASSERT_TRUE(main.colorScheme.has_value());
  const auto& s = *main.colorScheme;
  EXPECT_EQ(s.primary.rgba(), 0xFF6EA9E6u);
  EXPECT_EQ(s.background.rgba(), 0xFF6EA9E6u);
  EXPECT_EQ(s.secondary.rgba(), 0xFFBABABAu);
  EXPECT_EQ(s.error.rgba(), 0xFFB00020u);
  EXPECT_EQ(s.primaryContainer.rgba(), 0xFF1E88E5u);
  EXPECT_EQ(s.secondaryContainer.rgba(), 0xFF616161u);
  EXPECT_EQ(main.textSelectionColor.rgba(), 0x806EA9E6u);
  EXPECT_EQ(main.cursorColor.rgba(), 0xFF6EA9E6u);
  EXPECT_EQ(main.disabledColor.rgba(), 0x61000000u);
  EXPECT_EQ(main.dividerColor.rgba(), 0x1F000000u);
  EXPECT_EQ(main.hoverColor.rgba(), 0x0A000000u);
  EXPECT_EQ(main.unselectedWidgetColor.rgba(), 0x8A000000u);
  EXPECT_EQ(main.iconSize, 24);
  EXPECT_EQ(main.palette.color(QPalette::Highlight).rgba(), 0x806EA9E6u);
  EXPECT_EQ(main.palette.color(QPalette::Window), QColor(Qt::white));

  const auto& sub = tixo::widgets::lib_veko_ui::VekoThemeWidgetx();
  EXPECT_FALSE(sub.colorScheme.has_value());
  EXPECT_EQ(sub.textSelectionColor.rgba(), 0x806EA9E6u);
  EXPECT_EQ(sub.shadowColor.rgba(), 0xFFBABABAu);
  EXPECT_EQ(sub.primaryColor, QColor(Qt::white));

  QWidget top;
  tixo::widgets::lib_veko_ui::applyVekoTheme(sub, &top);
  EXPECT_EQ(top.palette().color(QPalette::Highlight).rgba(), 0x806EA9E6u);
  EXPECT_EQ(top.font().family(), tixo::widgets::lib_veko_ui::vekoFontFamily());
  // This changes the palette of the whole application and is not undone, so it comes after the
  // checks on the single widget.
  tixo::widgets::lib_veko_ui::applyVekoTheme(main, *qApp);
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), 0x806EA9E6u);
}

TEST(LibVekoUi, ProcessingIndicatorSpinsOnlyWhileItsFlagIsOn) {
  std::unique_ptr<QWidget> on(whileProcessing(true));
  std::unique_ptr<QWidget> off(whileProcessing(false));
  EXPECT_TRUE(on->property("spinning").toBool());
  EXPECT_FALSE(off->property("spinning").toBool());
  EXPECT_GE(on->minimumWidth(), 30);  // radius 15
}

}  // namespace
