/*
 * Turns the shopping pages' moves into calls on the application's navigator and keeps no state of
 * its own; openAlone relies on a base that currentBase read before the first shopping page was
 * pushed.
 */
#include "sidepages/shopping_nav.h"

#include "widgets/navigator.h"

namespace tixo::sidepages::shopping {

ShoppingBase currentBase() {
  const QStringList names = tixo::shell::navigator().stackNames();
  if (names.isEmpty()) return {};
  return {names.last(), int(names.size())};
}

void open(const tixo::shell::ScreenRequest& page) { tixo::shell::navigator().push(page); }

void replace(const tixo::shell::ScreenRequest& page) { tixo::shell::navigator().replace(page); }

void openAlone(const tixo::shell::ScreenRequest& page, const ShoppingBase& base) {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  const QStringList names = nav.stackNames();
  // Depth counts from 1, so depth 2 is names[1]; testing the size first keeps the index in range.
  const bool baseHolds = base.isKnown() && names.size() >= base.depth && names[base.depth - 1] == base.name;
  if (baseHolds) {
    while (nav.stackNames().size() > base.depth) {
      const qsizetype before = nav.stackNames().size();
      nav.pop();
      // A pop that removes nothing would otherwise loop forever.
      if (nav.stackNames().size() == before) break;
    }
  }
  nav.push(page);
}

void closePage() { tixo::shell::navigator().pop(); }

}  // namespace tixo::sidepages::shopping
