// A newcomer's walk through the side pages against the real localservice
// with its demo data: the demo teacher, named on the staff and R&D staff
// lists of the settings, logs in, opens the settings from the group list,
// reads the terms and the privacy policy the service's web pages hold and
// the licence list, searches the debug report and steps to a match; then
// she opens her school's shopping tab, goes from the book chip through the
// catalogue chips to a shoe, pays, and from the buy page goes back to the
// messenger. Each screen is saved at 390, 700 and 1000 pixels wide into
// "screens/".

#include "two_clients_support.h"

#include "chatlist/group_list.h"
#include "domain/staff_checks.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "profile/settings_rules.h"
#include "profile/settings_screens.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/more_page.h"
#include "shell/route_table.h"
#include "sidepages/debug_report.h"
#include "sidepages/legal_pages.h"
#include "sidepages/license_page.h"
#include "sidepages/shopping_catalogue.h"
#include "sidepages/shopping_parts.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/safe_html_view.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;
using tixo::profile::settings_rules::Setting;
using tixo::sidepages::shopping::CategoryChip;

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;

class SidePagesWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    // The web site's pages are the local service's.
    qputenv("TIXO_WEB_BASE_URL", QByteArray("https://127.0.0.1:") + QByteArray::number(service_->apiPort()));
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-sidepages");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
  }
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  bool shows(const char* name) const { return nav_->current().name == QLatin1String(name); }
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_sidepages_") + name);
  }
  // The top bar's way back of the screen on top.
  void pressBack() {
    QToolButton* back = nullptr;
    for (auto* bar : nav_->currentWidget()->findChildren<VekoNavigationBar*>()) {
      for (const char* name : {"nav_back", "nav_close"})
        if (!back) back = bar->button(QString::fromLatin1(name));
    }
    ASSERT_NE(back, nullptr) << nav_->current().name.toStdString();
    QTest::mouseClick(back, Qt::LeftButton);
    tixo::test::spinEventLoop();
  }
  void tapSetting(SettingScreen* settings, Setting setting) {
    const int index = int(settings->entries().indexOf(setting));
    ASSERT_GE(index, 0);
    QTest::mouseClick(settings->row(index), Qt::LeftButton);
  }
  // Opens a legal page from the settings and reads it.
  QString readLegalPage(SettingScreen* settings, Setting setting, const char* name) {
    tapSetting(settings, setting);
    EXPECT_TRUE(tixo::test::waitUntil([&] { return shows(name); }, kBound));
    auto* page = top<tixo::sidepages::LegalTextPage>();
    if (!page) return {};
    EXPECT_TRUE(tixo::test::waitUntil([&] { return !page->loading(); }, kBound));
    return page->view()->document()->toPlainText();
  }
  CategoryChip* chip(const QString& text) const {
    return nav_->currentWidget()->findChild<CategoryChip*>(QStringLiteral("chip_") + text);
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
};

TEST_F(SidePagesWalk, TheTeacherReadsTheLegalPagesAndLicencesSearchesTheReportAndShops) {
  ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));

  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kTeacherEmail, kPassword))
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
  // The demo teacher is on both staff lists of the settings.
  const QByteArray teacher = VEKO_INTERFACE_INSTANCE().userinfo->userCode.toUtf8();
  qputenv("TIXO_STAFF_CODES", teacher);
  qputenv("TIXO_STAFF_RND_CODES", teacher);
  tixo::settings().reload();
  ASSERT_TRUE(isCORVEX_CREW_RND());

  // The settings from the group list's top bar.
  auto* groups = top<VekoGroupListView>();
  ASSERT_NE(groups, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !groups->showsSplash(); }, kBound));
  QToolButton* settingsButton = nullptr;
  for (auto* bar : groups->findChildren<VekoNavigationBar*>())
    if (!settingsButton) settingsButton = bar->button(QStringLiteral("nav_settings"));
  ASSERT_NE(settingsButton, nullptr);
  QTest::mouseClick(settingsButton, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }, kBound));
  auto* settings = top<SettingScreen>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->entries(), (QList<Setting>{Setting::account, Setting::terms, Setting::terms2,
                                                 Setting::opensource, Setting::dev_debug}));
  saveWidths(QStringLiteral("settings"));

  // The terms and the privacy policy, from the service's web pages.
  const QString terms = readLegalPage(settings, Setting::terms, "TermsOfServicePage");
  EXPECT_TRUE(terms.contains(QStringLiteral("제1조 (목적)"))) << terms.toStdString();
  EXPECT_FALSE(terms.contains(QStringLiteral("공지사항")));  // the site's menu is left out
  saveWidths(QStringLiteral("terms"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));
  const QString privacy = readLegalPage(settings, Setting::terms2, "TermsOfServicePage2");
  EXPECT_TRUE(privacy.contains(QStringLiteral("처리하는 개인정보의 항목"))) << privacy.toStdString();
  saveWidths(QStringLiteral("privacy"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));

  // The licence list, one entry opened.
  tapSetting(settings, Setting::opensource);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("OpenSourceUsagePage"); }));
  auto* licenses = top<tixo::sidepages::OpenSourceUsagePage>();
  ASSERT_NE(licenses, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !licenses->loading(); }, kBound));
  const QStringList titles = licenses->entryTitles();
  EXPECT_TRUE(titles.contains(QStringLiteral("libQt6Core")));
  EXPECT_EQ(titles.last(), QStringLiteral("PDF 라이브러리 및 기타 링크된 라이브러리"));
  saveWidths(QStringLiteral("licenses"));
  QTest::mouseClick(licenses->entry(0)->header(), Qt::LeftButton);
  ASSERT_NE(licenses->entry(0)->body(), nullptr);
  saveWidths(QStringLiteral("licenses_open"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));

  // The debug report of this run, searched.
  tapSetting(settings, Setting::dev_debug);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("DebugReport"); }));
  auto* report = top<tixo::sidepages::DebugReport>();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->debugSwitch(), nullptr);
  EXPECT_GT(report->model()->rowCount(), 0);
  report->searchField()->setFocus();
  QTest::keyClicks(report->searchField(), QStringLiteral("socket"));
  ASSERT_FALSE(report->matchLines().isEmpty()) << "no socket line in the report";
  QTest::mouseClick(report->nextButton(), Qt::LeftButton);
  // The list scrolls to the highlighted line.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return report->highlightedLine().has_value() && report->list()->isLineVisible(*report->highlightedLine());
  }));
  EXPECT_TRUE(report->counter()->text().contains(QStringLiteral(" / ")));
  saveWidths(QStringLiteral("debug_report"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoGroupListView"); }));

  // The school's shopping tab, which staff see.
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return home->tabs().contains(TabKind::shopping); }, kBound));
  const int shoppingTab = int(home->tabs().indexOf(TabKind::shopping));
  QTest::mouseClick(home->navigationBar(), Qt::LeftButton, {},
                    home->navigationBar()->itemRect(shoppingTab).center());
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return qobject_cast<MoreView*>(home->body()) != nullptr; }, kBound));
  auto* more = qobject_cast<MoreView*>(home->body());
  auto* shop = qobject_cast<tixo::sidepages::shopping::ShoppingHomePage*>(more->shoppingPage());
  ASSERT_NE(shop, nullptr) << "the shopping home is a placeholder";
  // For the pictures alone: the shop's network pictures come in and fade in.
  tixo::test::runEventLoopFor(1500ms);
  saveWidths(QStringLiteral("shopping_home"));

  QTest::mouseClick(shop->findChild<CategoryChip*>(QStringLiteral("chip_도서")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Sneakers"); }));
  for (const char* next : {"Football", "Running", "Air"}) {
    QTest::mouseClick(chip(QString::fromLatin1(next)), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows(next); }));
  }
  EXPECT_EQ(nav_->stackNames(), (QStringList{"VekoGroupListView", "Veko_GroupHome", "Air"}));
  // For the pictures alone: the shop's network pictures come in and fade in.
  tixo::test::runEventLoopFor(2500ms);
  saveWidths(QStringLiteral("shopping_air"));
  auto* air = top<tixo::sidepages::shopping::Air>();
  ASSERT_NE(air, nullptr);
  QTest::mouseClick(air->cards()[2], Qt::LeftButton, {}, QPoint(40, 200));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Shoes"); }));
  // For the pictures alone: the shop's network pictures come in and fade in.
  tixo::test::runEventLoopFor(2000ms);
  saveWidths(QStringLiteral("shopping_detail"));
  auto* shoes = top<tixo::sidepages::shopping::Shoes>();
  ASSERT_NE(shoes, nullptr);
  QTest::mouseClick(shoes->payLabel(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("BuyPage"); }));
  EXPECT_EQ(nav_->stackNames(), (QStringList{"VekoGroupListView", "Veko_GroupHome", "BuyPage"}));
  saveWidths(QStringLiteral("shopping_buy"));

  // Back to the messenger, with the desktop's back key, and its chats.
  QTest::keyClick(nav_->currentWidget(), Qt::Key_Escape);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
  const int chats = int(home->tabs().indexOf(TabKind::personal));
  QTest::mouseClick(home->navigationBar(), Qt::LeftButton, {},
                    home->navigationBar()->itemRect(chats).center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return home->selectedKind() == TabKind::personal; }, kBound));
  saveWidths(QStringLiteral("back_in_the_messenger"));
}

}  // namespace
