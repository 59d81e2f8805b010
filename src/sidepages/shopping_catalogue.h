#pragma once
// The shopping demonstration's pages (the demo's own brand and books; the
// pages keep no state, call no server and sell nothing):
//
//   ShoppingView      the placeholder "Shopping Screen"
//   ShoppingHomePage  category chips, the recommended book, three banners
//   Air, Sneakers, Running, Football
//                     catalogue pages: chips that replace the page by
//                     another catalogue page, and the item cards
//   Shoes             the detail page of a picture, with "결재 하기"
//   BuyPage           the buy page
//
// Every page is opened by name through the navigator; Shoes takes the
// picture's asset path as "picture". A page's own chip does nothing, nor
// does the catalogue pages' drawer entry "Home"; on BuyPage it opens
// Sneakers alone (shopping_nav.h). Most elements enter with a
// FadeAnimation.

#include "sidepages/shopping_nav.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QScrollArea;

namespace tixo::sidepages::shopping {

class ShoppingFrame;

// The demo's texts.
inline constexpr char kBrand[] = "SOLEN";
inline constexpr char kAirModel[] = "Cloud Step";
QString bookHeadline();
QString bookDescription();
inline constexpr char16_t kDetailPrice[] = u"77,670원";

struct CatalogueItem {
  QString picture;  // the asset path
  QString model;
  QString price;  // as shown
  double delay;
};

enum class Catalogue { Air, Sneakers, Running, Football };

QString catalogueName(Catalogue catalogue);
// The request that opens a catalogue page over that holding page.
tixo::shell::ScreenRequest cataloguePage(Catalogue catalogue, const ShoppingBase& base);
QList<CatalogueItem> catalogueItems(Catalogue catalogue);

// The shopping home's banners: heights for the window's logical width.
inline constexpr double kBannerFactors[3] = {3522.0 / 1920.0, 3491.0 / 1920.0, 3265.0 / 1920.0};
double bannerHeight(int index, double windowWidth);

class ShoppingView : public QWidget {
  Q_OBJECT
 public:
  explicit ShoppingView(QWidget* parent = nullptr);
};

class ShoppingHomePage : public QWidget {
  Q_OBJECT
 public:
  // The more page hands its page number; the page has no use for it.
  explicit ShoppingHomePage(QWidget* parent = nullptr);

  static constexpr int kStripHeight = 36;
  static constexpr int kCardHeight = 250;

  QWidget* bookCard() const { return bookCard_; }
  QList<QWidget*> banners() const { return banners_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fitBanners();

  QWidget* bookCard_ = nullptr;
  QList<QWidget*> banners_;
  QPointer<QWidget> watchedWindow_;
};

// The four catalogue pages share this.
class CataloguePage : public QWidget {
  Q_OBJECT
 public:
  CataloguePage(Catalogue catalogue, ShoppingBase base, QWidget* parent);

  static constexpr int kStripHeight = 40;
  static constexpr int kCardHeight = 250;

  Catalogue catalogue() const { return catalogue_; }
  QList<QWidget*> cards() const { return cards_; }
  ShoppingFrame* frame() const { return frame_; }

 private:
  Catalogue catalogue_;
  ShoppingBase base_;
  QList<QWidget*> cards_;
  ShoppingFrame* frame_ = nullptr;
};

class Air final : public CataloguePage {
  Q_OBJECT
 public:
  explicit Air(ShoppingBase base = {}, QWidget* parent = nullptr)
      : CataloguePage(Catalogue::Air, std::move(base), parent) {}
};
class Sneakers final : public CataloguePage {
  Q_OBJECT
 public:
  explicit Sneakers(ShoppingBase base = {}, QWidget* parent = nullptr)
      : CataloguePage(Catalogue::Sneakers, std::move(base), parent) {}
};
class Running final : public CataloguePage {
  Q_OBJECT
 public:
  explicit Running(ShoppingBase base = {}, QWidget* parent = nullptr)
      : CataloguePage(Catalogue::Running, std::move(base), parent) {}
};
class Football final : public CataloguePage {
  Q_OBJECT
 public:
  explicit Football(ShoppingBase base = {}, QWidget* parent = nullptr)
      : CataloguePage(Catalogue::Football, std::move(base), parent) {}
};

class Shoes : public QWidget {
  Q_OBJECT
 public:
  explicit Shoes(ShoppingBase base = {}, QString picture = {}, QWidget* parent = nullptr);

  static constexpr int kBandHeight = 500;

  const QString& picture() const { return picture_; }
  QWidget* panel() const { return panel_; }
  // The only part of the white bar that takes a tap.
  QWidget* payLabel() const { return pay_; }
  QWidget* backButton() const { return back_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitPanel();

  QString picture_;
  ShoppingBase base_;
  QWidget* panel_ = nullptr;
  QWidget* pay_ = nullptr;
  QWidget* back_ = nullptr;
  QWidget* box_ = nullptr;
  QWidget* price_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

class BuyPage : public QWidget {
  Q_OBJECT
 public:
  explicit BuyPage(ShoppingBase base = {}, QWidget* parent = nullptr);
  ShoppingFrame* frame() const { return frame_; }

 private:
  ShoppingBase base_;
  ShoppingFrame* frame_ = nullptr;
};

}  // namespace tixo::sidepages::shopping
