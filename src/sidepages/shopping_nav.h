#pragma once
// How the shopping pages move between each other, on the application's
// navigator: open (push), replace (the pages below stay) and close (pop),
// and "open alone", which here clears only the shopping pages: it closes
// every page above the one that holds the shopping home (the page the
// first shopping page was opened from) and opens the new page there, so
// that going back from the buy page returns to the messenger's page. When
// that page is no longer where it was, the new page is simply opened.
//
// The holding page travels with the pages' typed arguments, as the
// shopping home knows it when it opens the first shopping page.

#include "widgets/navigator.h"
#include "widgets/screen_args.h"

#include <QString>

namespace tixo::sidepages::shopping {

// The page that holds the shopping home: its name and its place (1 for the
// navigator's first page).
struct ShoppingBase {
  QString name;
  int depth = 0;
  bool isKnown() const { return depth > 0 && !name.isEmpty(); }
};

// The arguments every shopping page takes: the holding page and, for the
// detail page, the picture it shows.
template <const char* Name>
struct ShoppingPageArgs {
  static constexpr const char* kScreen = Name;
  QString baseName{};
  int baseDepth = 0;
  QString picture{};
  ShoppingBase base() const { return {baseName, baseDepth}; }
  static constexpr auto fields() {
    using tixo::shell::arg;
    return std::tuple{arg("shoppingBase", &ShoppingPageArgs::baseName),
                      arg("shoppingBaseDepth", &ShoppingPageArgs::baseDepth),
                      arg("picture", &ShoppingPageArgs::picture)};
  }
};

inline constexpr char kAirScreen[] = "Air";
inline constexpr char kSneakersScreen[] = "Sneakers";
inline constexpr char kRunningScreen[] = "Running";
inline constexpr char kFootballScreen[] = "Football";
inline constexpr char kShoesScreen[] = "Shoes";
inline constexpr char kBuyPageScreen[] = "BuyPage";
using AirArgs = ShoppingPageArgs<kAirScreen>;
using SneakersArgs = ShoppingPageArgs<kSneakersScreen>;
using RunningArgs = ShoppingPageArgs<kRunningScreen>;
using FootballArgs = ShoppingPageArgs<kFootballScreen>;
using ShoesArgs = ShoppingPageArgs<kShoesScreen>;
using BuyPageArgs = ShoppingPageArgs<kBuyPageScreen>;

// The request for a shopping page over that holding page.
template <typename A>
tixo::shell::ScreenRequest page(const ShoppingBase& base, const QString& picture = {}) {
  return tixo::shell::screen(A{.baseName = base.name, .baseDepth = base.depth, .picture = picture});
}

// The navigator's top page now (what the shopping home stands on).
ShoppingBase currentBase();

void open(const tixo::shell::ScreenRequest& page);
void replace(const tixo::shell::ScreenRequest& page);
void openAlone(const tixo::shell::ScreenRequest& page, const ShoppingBase& base);
void closePage();

}  // namespace tixo::sidepages::shopping
