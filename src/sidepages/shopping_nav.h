#pragma once
// How the shopping pages move between each other, on the application's
// navigator: open (push), replace (the pages below stay) and close (pop),
// and "open alone", which here clears only the shopping pages: it closes
// every page above the one that holds the shopping home (the page the
// first shopping page was opened from) and opens the new page there, so
// that going back from the buy page returns to the messenger's page. When
// that page is no longer where it was, the new page is simply opened.
//
// The holding page travels with the pages' arguments (the keys below), as
// the shopping home knows it when it opens the first shopping page.

#include <QString>
#include <QVariantMap>

namespace tixo::sidepages::shopping {

inline constexpr char kBaseNameKey[] = "shoppingBase";
inline constexpr char kBaseDepthKey[] = "shoppingBaseDepth";
inline constexpr char kPictureKey[] = "picture";

// The page that holds the shopping home: its name and its place (1 for the
// navigator's first page).
struct ShoppingBase {
  QString name;
  int depth = 0;
  bool isKnown() const { return depth > 0 && !name.isEmpty(); }
};

// The navigator's top page now (what the shopping home stands on).
ShoppingBase currentBase();
ShoppingBase baseOf(const QVariantMap& args);
QVariantMap withBase(QVariantMap args, const ShoppingBase& base);

void open(const QString& page, const ShoppingBase& base, QVariantMap args = {});
void replace(const QString& page, const ShoppingBase& base, QVariantMap args = {});
void openAlone(const QString& page, const ShoppingBase& base, QVariantMap args = {});
void closePage();

}  // namespace tixo::sidepages::shopping
