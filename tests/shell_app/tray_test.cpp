// The desktop shell's tray rules: tooltip and icon from the unread count, the
// menu, the click events and what a menu action tells the open chat room.

#include "foundation/labels_locale.h"
#include "platform/tray_fake.h"
#include "shell/system_tray.h"
#include "shell/tixo_for_desktop.h"
#include "shell_test_support.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/screen_handles.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace tixo::shell;
using shell_test::run;
using tixo::platform::FakeSystemTray;
using tixo::platform::FakeWindowHandle;

namespace {

// The expected strings in these tests are Korean, so each test starts from a freshly reset locale
// set to ko/KR. The reset in TearDown keeps that choice from leaking into whichever test runs next
// in the same process.
class KoreanLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    tixo::app_locale::resetForTests();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  }
  void TearDown() override { tixo::app_locale::resetForTests(); }
};

// The open chat room as the tray sees it.
class FakeChatRoom : public QObject, public VekoChatInterfaceStateApi {
 public:
  VekoChatDataPtr chatData() const override { return nullptr; }
  void refresh() override {}
  // The fake coroutines log and return without awaiting anything, so the order of entries in calls
  // is the order in which the tray made its calls.
  QCoro::Task<> update_recent_chatmessages(QString description, int gap) override {
    calls << QStringLiteral("reload %1 gap %2").arg(description).arg(gap);
    co_return;
  }
  void setInactiveCif() override { calls << QStringLiteral("setInactiveCif"); }
  // An absent override is written as "none", which lets a test tell "no room code given" from a
  // code such as "hidden".
  QCoro::Task<> sendKestilSignal(QString description, std::optional<QString> overrideRoomCode) override {
    calls << QStringLiteral("signal %1 override %2")
                 .arg(description, overrideRoomCode.value_or(QStringLiteral("none")));
    co_return;
  }
  bool isInactive() const override { return inactive; }
  void setInactive(bool value) override {
    inactive = value;
    calls << QStringLiteral("inactive %1").arg(value ? QStringLiteral("true") : QStringLiteral("false"));
  }
  QStringList calls;
  bool inactive = false;
};

// The tray and window pointers are borrowed: shellTray receives the owning pointers, so both are
// valid only while shellTray lives.
struct TrayUnderTest {
  FakeSystemTray* tray;
  FakeWindowHandle* window;
  std::unique_ptr<TixoSystemTray> shellTray;
};

TrayUnderTest makeTray(int unread) {
  auto tray = std::make_unique<FakeSystemTray>();
  auto window = std::make_unique<FakeWindowHandle>();
  // The raw pointers are taken before the moves in the next statement; afterwards the local
  // unique_ptrs are null.
  TrayUnderTest t{tray.get(), window.get(), nullptr};
  t.shellTray = std::make_unique<TixoSystemTray>(std::move(tray), std::move(window));
  // The count source goes in before initSystemTray so that the first icon and tool tip already
  // reflect it: makeTray(3) comes up with the new-message icon.
  t.shellTray->setUnreadCountSource([unread] { return unread; });
  run(t.shellTray->initSystemTray());
  return t;
}

}  // namespace

using Tray = KoreanLabels;

TEST_F(Tray, TooltipAndIconFollowTheUnreadCount) {
  struct Case {
    int unread;
    QString icon;
    QString toolTip;
  };
  const QString plain = QStringLiteral("assets/appicon/app_icon_256.ico");
  const QString fresh = QStringLiteral("assets/appicon/app_icon_256_new.ico");
  const QString description = QStringLiteral("학교 공동체를 위한 메신저 플랫폼 '키보라'");
  // A negative count behaves like zero, 1 is the first count that switches icon and text, and a
  // large count is printed in full: 1200 has neither a cap nor a thousands separator.
  const Case cases[] = {
      {-2, plain, description},
      {0, plain, description},
      {1, fresh, QStringLiteral("키보라 (새 메시지 1개)")},
      {3, fresh, QStringLiteral("키보라 (새 메시지 3개)")},
      {1200, fresh, QStringLiteral("키보라 (새 메시지 1200개)")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trayIconForUnread(c.unread), c.icon) << c.unread;
    EXPECT_EQ(trayToolTipForUnread(c.unread), c.toolTip) << c.unread;
  }
}

TEST_F(Tray, TheTrayCarriesTheRulesAndTheMenu) {
  TrayUnderTest t = makeTray(3);
  EXPECT_EQ(t.tray->icon, QStringLiteral("assets/appicon/app_icon_256_new.ico"));
  EXPECT_EQ(t.tray->toolTip, QStringLiteral("키보라 (새 메시지 3개)"));
  EXPECT_TRUE(t.tray->title.isEmpty());
  // The positions matter to the menu test further down: 0 opens, 1 folds, 2 is the separator and 3
  // closes.
  EXPECT_EQ(t.tray->menuLabels(), (QStringList{QStringLiteral("키보라 열기"), QStringLiteral("접어두기"),
                                               QStringLiteral("-"), QStringLiteral("닫기")}));

  t.tray->emitEvent(QStringLiteral("click"));
  EXPECT_EQ(t.window->calls, QStringList{QStringLiteral("show")});
  t.tray->emitEvent(QStringLiteral("right-click"));
  EXPECT_EQ(t.tray->menuPopUps, 1);
  // A double-click must add nothing, so both counters are expected to stay at the 1 left by the
  // earlier click and right-click.
  t.tray->emitEvent(QStringLiteral("double-click"));
  EXPECT_EQ(t.window->calls.size(), 1);
  EXPECT_EQ(t.tray->menuPopUps, 1);
}

TEST_F(Tray, AnIconThatCannotBeSetKeepsThePreviousState) {
  TrayUnderTest t = makeTray(0);
  const QString before = t.tray->toolTip;
  t.tray->failIcon = true;
  // The count changes while setting the icon fails. The tool tip must not run ahead of the icon,
  // so it keeps the text for 0 instead of announcing 5.
  t.shellTray->setUnreadCountSource([] { return 5; });
  run(t.shellTray->updateSystemTray());
  EXPECT_EQ(t.tray->toolTip, before);
  EXPECT_EQ(t.tray->icon, QStringLiteral("assets/appicon/app_icon_256.ico"));
  t.tray->failIcon = false;
  // The count is still 5 here. The second update must go through all the same, so a failed attempt
  // may not be remembered as already applied.
  run(t.shellTray->updateSystemTray());
  EXPECT_EQ(t.tray->toolTip, QStringLiteral("키보라 (새 메시지 5개)"));
}

TEST_F(Tray, MenuActionsChangeTheWindowThenTellTheOpenChatRoom) {
  TrayUnderTest t = makeTray(0);
  // No room shown: only the window changes.
  t.tray->menu[1].action();
  EXPECT_EQ(t.window->calls, QStringList{QStringLiteral("hide")});

  FakeChatRoom room;
  VEKO_INTERFACE_INSTANCE().chatInterfaceKey.attach(&room);
  t.tray->menu[1].action();  // fold
  tixo::test::spinEventLoop();
  EXPECT_EQ(room.calls, (QStringList{QStringLiteral("signal systemTray:do hiddend override hidden"),
                                     QStringLiteral("inactive true")}));
  // Cleared between actions, so each expectation covers one action. Opening is the one action that
  // also reloads messages, and it does so after the room is active again.
  room.calls.clear();
  t.tray->menu[0].action();  // open
  tixo::test::spinEventLoop();
  EXPECT_EQ(room.calls, (QStringList{QStringLiteral("signal systemTray:do open override none"),
                                     QStringLiteral("inactive false"),
                                     QStringLiteral("reload systemTray:do open gap 10")}));
  room.calls.clear();
  t.tray->menu[3].action();  // close
  tixo::test::spinEventLoop();
  EXPECT_EQ(room.calls, (QStringList{QStringLiteral("signal systemTray:do closed override systemTray_closed"),
                                     QStringLiteral("inactive true")}));
  // The window's calls were not cleared: the first "hide" comes from the action without a room,
  // the other three from the actions with one.
  EXPECT_EQ(t.window->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("hide"),
                                          QStringLiteral("show"), QStringLiteral("close")}));
  // The room is a local object, so it is detached before it goes out of scope. The checks above
  // are EXPECTs, which let the test run on to this line even when one fails.
  VEKO_INTERFACE_INSTANCE().chatInterfaceKey.detach(&room);
}

TEST_F(Tray, TheDesktopShellFollowsTheBadgeHolderWithoutATrayIcon) {
  // The offscreen platform has no tray: the rules run all the same.
  TixoForDesktop shell;
  shell.show();
  tixo::test::spinEventLoop();
  ASSERT_NE(shell.systemTray(), nullptr);
  // The shell's tray object exists although it holds no platform tray, so the computed tool tip
  // and icon are read from the object itself.
  EXPECT_EQ(shell.systemTray()->tray(), nullptr);
  EXPECT_EQ(shell.systemTray()->toolTip(), QStringLiteral("학교 공동체를 위한 메신저 플랫폼 '키보라'"));
  EXPECT_TRUE(downloadsDirectory().has_value());
  shell.systemTray()->setUnreadCountSource([] { return 2; });
  // The badge holder's signal stands in for a real change of count; the event loop then runs so
  // that the update it starts can finish before the checks.
  Q_EMIT Badgeprovider::instance().changed();
  tixo::test::spinEventLoop();
  EXPECT_EQ(shell.systemTray()->toolTip(), QStringLiteral("키보라 (새 메시지 2개)"));
  EXPECT_EQ(shell.systemTray()->iconPath(), QStringLiteral("assets/appicon/app_icon_256_new.ico"));
}

TEST_F(Tray, AClosedShellClearsTheTalkingFlag) {
  // The flag lives in a process-wide instance, so it outlasts the shell. The inner scope below
  // builds and destroys a shell, and its destruction must lower the flag.
  VEKO_SOCKETSERVICE_PROVIDER::instance().setIsTalking(true);
  { TixoForDesktop shell; }
  EXPECT_FALSE(VEKO_SOCKETSERVICE_PROVIDER::instance().isTalking);
}
