#pragma once
// The shopping pages' pictures, drawn by the program itself (no picture
// file of anyone else's): each asset path of the pages names one drawing,
// made once at its own size and kept. The shoes are the made-up brand's
// ("SOLEN"), the book set is a made-up author's, the banners announce the
// demo shop. A path the pages do not name gives a plain grey picture.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace tixo::sidepages::shopping {

// The pictures' asset paths.
inline constexpr char kBannerA[] = "assets/shopping/a.png";
inline constexpr char kBannerB[] = "assets/shopping/b.png";
inline constexpr char kBannerC[] = "assets/shopping/c.png";
inline constexpr char kBookSet[] = "assets/shopping/books/bookset.jpg";
inline constexpr char kDrawerHeader[] = "assets/shopping/images/header.jpg";

// The catalogue item picture "assets/shopping/images/<file>".
QString itemPicture(const QString& file);

// The drawing of an asset path.
const QImage& shoppingPicture(const QString& assetPath);
// The point of the drawing a cropped view keeps in its middle where it can
// (the shoe of an item picture), as fractions of its size.
QPointF shoppingPictureFocus(const QString& assetPath);

// Every asset path the pages use.
QStringList shoppingPicturePaths();

}  // namespace tixo::sidepages::shopping
