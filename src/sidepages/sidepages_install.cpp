#include "sidepages/sidepages_install.h"

#include "shell/navigator.h"
#include "sidepages/debug_report.h"
#include "sidepages/legal_pages.h"
#include "sidepages/license_page.h"
#include "sidepages/shopping_catalogue.h"

namespace tixo::sidepages {

void installSidePages() {
  using tixo::shell::registerScreen;
  registerScreen(QStringLiteral("DebugReport"),
                 [](const QVariantMap&) -> QWidget* { return new DebugReport; });
  registerScreen(QStringLiteral("OpenSourceUsagePage"),
                 [](const QVariantMap&) -> QWidget* { return new OpenSourceUsagePage; });
  registerScreen(QStringLiteral("TermsOfServicePage"),
                 [](const QVariantMap&) -> QWidget* { return new TermsOfServicePage; });
  registerScreen(QStringLiteral("TermsOfServicePage2"),
                 [](const QVariantMap&) -> QWidget* { return new TermsOfServicePage2; });
  registerScreen(QStringLiteral("ShoppingView"),
                 [](const QVariantMap&) -> QWidget* { return new shopping::ShoppingView; });
  registerScreen(QStringLiteral("ShoppingHomePage"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::ShoppingHomePage(args); });
  registerScreen(QStringLiteral("Air"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::Air(args); });
  registerScreen(QStringLiteral("Sneakers"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::Sneakers(args); });
  registerScreen(QStringLiteral("Running"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::Running(args); });
  registerScreen(QStringLiteral("Football"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::Football(args); });
  registerScreen(QStringLiteral("Shoes"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::Shoes(args); });
  registerScreen(QStringLiteral("BuyPage"),
                 [](const QVariantMap& args) -> QWidget* { return new shopping::BuyPage(args); });
}

}  // namespace tixo::sidepages
