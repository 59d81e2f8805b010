#pragma once
// The side pages, registered by name with the navigator (installSidePages
// is called by the shell's wiring):
//   "DebugReport"           {}                 (debug_report.h)
//   "OpenSourceUsagePage"   {}                 (license_page.h)
//   "TermsOfServicePage"    {}                 (legal_pages.h)
//   "TermsOfServicePage2"   {}
//   "ShoppingView"          {}                 (shopping_catalogue.h)
//   "ShoppingHomePage"      {number}           (its number goes unused)
//   "Air", "Sneakers", "Running", "Football", "BuyPage"
//                           {shoppingBase, shoppingBaseDepth}
//   "Shoes"                 {picture, shoppingBase, shoppingBaseDepth}

namespace tixo::sidepages {

void installSidePages();

}  // namespace tixo::sidepages
