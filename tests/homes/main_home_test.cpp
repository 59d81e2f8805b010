// The main home: it always shows the group list, holds the home handle and
// becomes the current screen context once shown.

#include "homes_fixture.h"

#include "shell/main_home.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_nav_bar.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace homes_test {
namespace {

class MainHomeTest : public HomesTest {};

TEST_F(MainHomeTest, ShowsTheGroupList) {
  Veko_Home home;
  EXPECT_EQ(home.pageIndex(), 0);
  EXPECT_EQ(Veko_Home::pageNames().first(), QStringLiteral("VekoGroupListView"));
  // Not registered yet: the placeholder of the group list stands in.
  EXPECT_EQ(home.page()->objectName(), QStringLiteral("VekoGroupListView"));
  EXPECT_EQ(holder().homeKey.currentState(), &home);
}

TEST_F(MainHomeTest, BecomesTheScreenContextAfterItsFirstFrame) {
  auto home = std::make_unique<Veko_Home>();
  home->show();
  EXPECT_FALSE(NotificationsProvider::hasContext());
  ASSERT_TRUE(tixo::test::waitUntil([] { return NotificationsProvider::hasContext(); }));
  EXPECT_EQ(NotificationsProvider::getContext(), home.get());
  home.reset();
  EXPECT_FALSE(holder().homeKey.hasLiveState());
}

TEST_F(MainHomeTest, InstallRegistersTheHomeScreens) {
  tixo::shell::installHomeScreens();
  for (const char* name : {"Veko_Home", "Veko_GroupHome", "MoreView", "UnderMaintenance"}) {
    EXPECT_TRUE(tixo::shell::hasScreen(QString::fromLatin1(name))) << name;
  }
  std::unique_ptr<QWidget> home(tixo::test::makeScreenNamed(QStringLiteral("Veko_Home")));
  EXPECT_NE(qobject_cast<Veko_Home*>(home.get()), nullptr);
}

TEST_F(MainHomeTest, RenderedMainHome) {
  tixo::test::registerScreenNamed(QStringLiteral("VekoGroupListView"), [](const QVariantMap&) -> QWidget* {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VekoNavigationBar(VekoAppBarType::grouplist_home, QStringLiteral("그룹")));
    auto* label = new QLabel(QStringLiteral("그룹 목록"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return page;
  });
  Veko_Home home;
  home.resize(390, 760);
  home.show();
  tixo::test::spinEventLoop(10);
  saveScreen(home, QStringLiteral("main_home"));
  // The group list fills the home, its bar and its list on show.
  ASSERT_TRUE(home.page());
  EXPECT_EQ(home.page()->geometry(), home.rect());
  EXPECT_TRUE(home.page()->isVisible());
  EXPECT_TRUE(tixo::test::showsText(&home, QStringLiteral("그룹 목록")));
  TIXO_EXPECT_ALL_SHOWN(&home, "the main home at 390");
}

}  // namespace
}  // namespace homes_test
