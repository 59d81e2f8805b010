/*
 * Ties the argument type of each side page to a function that builds its widget, so a page can be
 * opened from its arguments alone. Nothing is built during the installation; a factory makes a
 * fresh widget each time it is called and passes it no parent, which leaves its placement to the
 * caller.
 */
#include "sidepages/sidepages_install.h"

#include "sidepages/debug_report.h"
#include "sidepages/legal_pages.h"
#include "sidepages/license_page.h"
#include "sidepages/shopping_catalogue.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

namespace tixo::sidepages {

void installSidePages() {
  using namespace tixo::routes;
  using namespace shopping;
  using tixo::shell::registerScreen;
  // The arguments carry nothing this page needs; here the type alone selects the factory.
  registerScreen<DebugReportArgs>([](const DebugReportArgs&) -> QWidget* { return new DebugReport; });
  registerScreen<OpenSourceUsageArgs>(
      [](const OpenSourceUsageArgs&) -> QWidget* { return new OpenSourceUsagePage; });
  registerScreen<TermsOfServiceArgs>(
      [](const TermsOfServiceArgs&) -> QWidget* { return new TermsOfServicePage; });
  registerScreen<TermsOfService2Args>(
      [](const TermsOfService2Args&) -> QWidget* { return new TermsOfServicePage2; });
  registerScreen<ShoppingViewArgs>([](const ShoppingViewArgs&) -> QWidget* { return new ShoppingView; });
  // The more page hands its page number; the shopping home has no use for it.
  registerScreen<ShoppingHomeArgs>([](const ShoppingHomeArgs&) -> QWidget* { return new ShoppingHomePage; });
  // The page receives base() from its own arguments, so the shopping base travels along with the
  // route instead of being kept here.
  registerScreen<AirArgs>([](const AirArgs& a) -> QWidget* { return new Air(a.base()); });
  registerScreen<SneakersArgs>([](const SneakersArgs& a) -> QWidget* { return new Sneakers(a.base()); });
  registerScreen<RunningArgs>([](const RunningArgs& a) -> QWidget* { return new Running(a.base()); });
  registerScreen<FootballArgs>([](const FootballArgs& a) -> QWidget* { return new Football(a.base()); });
  // Besides the base, this page needs the picture its opener chose.
  registerScreen<ShoesArgs>([](const ShoesArgs& a) -> QWidget* { return new Shoes(a.base(), a.picture); });
  registerScreen<BuyPageArgs>([](const BuyPageArgs& a) -> QWidget* { return new BuyPage(a.base()); });
}

}  // namespace tixo::sidepages
