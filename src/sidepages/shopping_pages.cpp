// The shopping home, the placeholder and the catalogue pages.

#include "foundation/labels.h"
#include "sidepages/fade_animation.h"
#include "sidepages/shopping_catalogue.h"
#include "sidepages/shopping_parts.h"
#include "sidepages/shopping_pictures.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tixo::sidepages::shopping {

namespace {

constexpr int kCardMarginX = 16;
constexpr int kCardSpacing = 16;
constexpr int kCardRadius = 20;
// Room left for the shadow on every side of a card. A card's height is kCardHeight plus twice
// this, 250 + 16 = 266, and its row's side margins shrink by the same amount, 16 - 8 = 8, so the
// picture itself keeps the intended size and distance from the page's edge.
constexpr int kShadow = 8;
// Just the alpha byte is used, 0x8C = 140, as the fourth value of the strip's rgba(); the strip's
// black is written in the style sheet itself.
constexpr QRgb kStripShade = 0x8C000000u;

// Builds the vertical scroll area shared by the home and the catalogue pages. The content widget
// and its column come back through the two pointers, which are written unconditionally and so must
// not be null. As the area is resizable, the content takes the viewport's width and grows
// downwards with its rows.
QScrollArea* pageScroll(QWidget* parent, QWidget** content, QVBoxLayout** column) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(QStringLiteral("shopping_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  *content = new QWidget(scroll);
  (*content)->setObjectName(QStringLiteral("shopping_content"));
  paintWhite(*content);
  *column = new QVBoxLayout(*content);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(0);
  // The column is already installed by now, as QScrollArea requires of a widget that is to show
  // its layout; from here the scroll area owns the content.
  scroll->setWidget(*content);
  return scroll;
}

// A label on a translucent black strip.
QWidget* shadedStrip(const QString& text, qreal size, QWidget* parent) {
  auto* strip = new QWidget(parent);
  strip->setObjectName(QStringLiteral("shaded_strip"));
  strip->setAttribute(Qt::WA_StyledBackground);
  // A press on the strip or its label goes to what lies behind it, so the text does not block taps
  // on the card.
  strip->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The rule is tied to the object name so that the label inside does not draw a second
  // background; the name set above and this selector must stay the same.
  strip->setStyleSheet(QStringLiteral("#shaded_strip { background: rgba(0, 0, 0, %1); border-radius: 6px; }")
                           .arg(qAlpha(kStripShade)));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(10, 6, 10, 6);
  auto* label = shopLabel(text, size, QFont::Normal, Qt::white, strip);
  label->setWordWrap(true);
  row->addWidget(label);
  return strip;
}

}  // namespace

QString bookHeadline() { return QStringLiteral("문학상 수상 작가 한서윤 소설 선집 6권 세트"); }

QString bookDescription() {
  return QStringLiteral(
      "《바람의 정원》 《별을 세는 밤》 《푸른 항구》 《여름 도서관》 《종이 비행기》 《마지막 편지》. "
      "전 6권. 지은이 한서윤. 펴낸 곳 해오름출판사·책마루. 2023년 11월 20일 펴냄.\n");
}

QString catalogueName(Catalogue catalogue) {
  switch (catalogue) {
    case Catalogue::Air:
      return QStringLiteral("Air");
    case Catalogue::Sneakers:
      return QStringLiteral("Sneakers");
    case Catalogue::Running:
      return QStringLiteral("Running");
    case Catalogue::Football:
      return QStringLiteral("Football");
  }
  return {};
}

// Couples a catalogue value to the screen its argument type names. The base is passed through
// unchanged, which is how it reaches the pages opened later.
tixo::shell::ScreenRequest cataloguePage(Catalogue catalogue, const ShoppingBase& base) {
  switch (catalogue) {
    case Catalogue::Air:
      return page<AirArgs>(base);
    case Catalogue::Sneakers:
      return page<SneakersArgs>(base);
    case Catalogue::Running:
      return page<RunningArgs>(base);
    case Catalogue::Football:
      // Leaves the switch for the last return, so a request is built for whatever value comes in.
      break;
  }
  return page<FootballArgs>(base);
}

// The items come in the order the page stacks them. A price carries its currency sign already, 130
// becoming "130$", and the delay is the one handed to the item's card; equal delays, like the
// first three of Air, let cards enter together.
QList<CatalogueItem> catalogueItems(Catalogue catalogue) {
  const auto item = [](const char* file, const QString& model, const QString& price, double delay) {
    return CatalogueItem{itemPicture(QString::fromLatin1(file)), model, price, delay};
  };
  const QString sample = QString::fromLatin1(kAirModel);
  const auto dollars = [](int n) { return QString::number(n) + u'$'; };
  switch (catalogue) {
    case Catalogue::Air:
      return {item("eight.jpg", sample, dollars(130), 1.9), item("nine.jpg", sample, dollars(130), 1.9),
              item("eleven.jpg", QStringLiteral("Air"), dollars(160), 1.9),
              item("twelve.jpg", sample, dollars(130), 2.0), item("thirteen.jpg", sample, dollars(130), 2.1)};
    case Catalogue::Sneakers:
      return {item("two.jpg", QStringLiteral("Sneakers"), QStringLiteral("100$"), 1.1),
              item("three.jpg", QStringLiteral("Sneakers"), QStringLiteral("100$"), 1.2),
              item("seven.jpg", QStringLiteral("Sneakers"), QStringLiteral("100$"), 1.3),
              item("ten.jpg", QStringLiteral("Sneakers"), QStringLiteral("100$"), 1.4)};
    case Catalogue::Running:
      return {item("one.jpg", QStringLiteral("Run"), QStringLiteral("60$"), 1.1),
              item("six.jpg", QStringLiteral("Run"), QStringLiteral("60$"), 1.2),
              item("running2.jpg", QStringLiteral("Run"), QStringLiteral("60$"), 1.3)};
    case Catalogue::Football:
      return {item("football1.jpg", QStringLiteral("Football"), QStringLiteral("200$"), 1.1)};
  }
  return {};
}

// The index must be 0 to 2, as it is not checked against the three factors. For a window 400 wide,
// banner 0 is 400 * 3522 / 1920 = 733.75 high, which fitBanners rounds to 734.
double bannerHeight(int index, double windowWidth) { return windowWidth * kBannerFactors[index]; }

// --- ShoppingView

ShoppingView::ShoppingView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ShoppingView"));
  paintWhite(this);
  auto* column = new QVBoxLayout(this);
  auto* text = shopLabel(QStringLiteral("Shopping Screen"), 24, QFont::Normal, Qt::black, this);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
}

// --- ShoppingHomePage

ShoppingHomePage::ShoppingHomePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ShoppingHomePage"));
  paintWhite(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
  outer->addWidget(pageScroll(this, &content, &column));

  // The outer call fixes the catalogue, while the inner function asks for the base when the chip
  // is tapped. At that moment the top page is the one holding this home, and its name and depth
  // travel on with the request; in the constructor the stack could still be different.
  const auto openPage = [](Catalogue catalogue) {
    return [catalogue] { open(cataloguePage(catalogue, currentBase())); };
  };
  column->addWidget(
      chipStrip({{getLocalizedLabel(QStringLiteral("전체")), 16, true, 0.25, {}},
                 {getLocalizedLabel(QStringLiteral("도서")), 14, false, 0.3, openPage(Catalogue::Sneakers)},
                 {getLocalizedLabel(QStringLiteral("문구")), 14, false, 0.4, openPage(Catalogue::Football)},
                 {getLocalizedLabel(QStringLiteral("강의")), 14, false, 0.5, openPage(Catalogue::Running)},
                 {getLocalizedLabel(QStringLiteral("기타")), 14, false, 0.6, openPage(Catalogue::Air)}},
                kStripHeight, 2.0, content));

  // The recommended book.
  auto* picture = new PictureBox(QString::fromLatin1(kBookSet), PictureBox::Fit::contain);
  picture->setObjectName(QStringLiteral("book_card"));
  picture->setGround(Qt::white);
  picture->setRadius(kCardRadius);
  picture->setShadow(kShadow);
  auto* card = new ShoppingCard(picture, 0.0, content);
  card->setTappable(true);
  card->setFixedHeight(kCardHeight + 2 * kShadow);
  connect(card, &ShoppingCard::tapped, card,
          [] { open(page<ShoesArgs>(currentBase(), QString::fromLatin1(kBookSet))); });
  QWidget* layer = card->overlay();
  auto* inside = new QVBoxLayout(layer);
  // Adding kShadow measures the insets from the picture's edge rather than from the card's, which
  // is 8 further out.
  inside->setContentsMargins(kShadow + 16, kShadow + 14, kShadow + 14, kShadow + 16);
  auto* top = new QHBoxLayout;
  top->addWidget(card->over(0.1, shopLabel(getLocalizedLabel(QStringLiteral("도서 추천")), 24, QFont::Bold,
                                           Qt::black, layer)),
                 0, Qt::AlignTop);
  top->addStretch(1);
  top->addWidget(card->over(0.2, new HeartBadge(true, layer)), 0, Qt::AlignTop);
  inside->addLayout(top);
  inside->addStretch(1);
  inside->addWidget(card->over(0.1, shadedStrip(bookHeadline(), 20, layer)));
  inside->addSpacing(28);
  bookCard_ = card;
  auto* cardRow = new QHBoxLayout;
  cardRow->setContentsMargins(kCardMarginX - kShadow, 4, kCardMarginX - kShadow, 4);
  cardRow->addWidget(bookCard_);
  column->addLayout(cardRow);

  // The order must match kBannerFactors, since fitBanners pairs banner i with factor i.
  for (const char* path : {kBannerA, kBannerB, kBannerC}) {
    auto* banner = new PictureBox(QString::fromLatin1(path), PictureBox::Fit::contain, content);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGround(Qt::white);
    column->addWidget(banner);
    banners_.append(banner);
  }
  fitBanners();
}

// Uses the window's width, not the page's, so the heights stay right when the page fills just part
// of the window. The call from the constructor may still see a provisional window; showing and
// resizing correct it.
void ShoppingHomePage::fitBanners() {
  const QWidget* top = window();
  const double width = top ? top->width() : this->width();
  for (int i = 0; i < banners_.size(); ++i)
    banners_[i]->setFixedHeight(int(std::lround(bannerHeight(i, width))));
}

// The page can be placed in a window, or moved to another, after it is built, so the window to
// watch is settled at each show.
void ShoppingHomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The banners follow the window's width, wherever this page sits in it.
  if (QWidget* top = window(); top != watchedWindow_) {
    // The former window's resizes no longer concern this page. The pointer is a QPointer and reads
    // null if that window has been destroyed meanwhile.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    // A page that is its own window needs no filter, because resizeEvent already covers it.
    if (top && top != this) top->installEventFilter(this);
  }
  fitBanners();
}

bool ShoppingHomePage::eventFilter(QObject* watched, QEvent* event) {
  // The window has its new size before the resize event is sent, so the width read here is
  // current. The event is then passed on, not consumed.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) fitBanners();
  return QWidget::eventFilter(watched, event);
}

void ShoppingHomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitBanners();
}

// --- CataloguePage

CataloguePage::CataloguePage(Catalogue catalogue, ShoppingBase holder, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), base_(std::move(holder)) {
  setObjectName(catalogueName(catalogue));
  paintWhite(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame_ = new ShoppingFrame(QStringLiteral("Shoes"), this);
  outer->addWidget(frame_);
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
  frame_->body()->addWidget(pageScroll(frame_, &content, &column));

  // "All" has an empty action and enters at 1.0; the catalogue chips follow at 1.1, 1.2, 1.3 and
  // 1.4, in the order given below rather than that of the enum.
  QList<ChipEntry> chips{{QStringLiteral("All"), 20, false, 1.0, {}}};
  const Catalogue order[] = {Catalogue::Sneakers, Catalogue::Football, Catalogue::Running, Catalogue::Air};
  double delay = 1.1;
  for (Catalogue other : order) {
    std::function<void()> action;
    // The page's own chip stays put; another one takes this page's place.
    if (other != catalogue) {
      // The action holds copies instead of this page, which it is about to replace. Handing the
      // same base on means that after several changes of catalogue the detail and buy pages still
      // know the page that holds the home.
      const ShoppingBase base = base_;
      action = [other, base] { replace(cataloguePage(other, base)); };
    }
    chips.append({catalogueName(other), 17, other == catalogue, delay, std::move(action)});
    delay += 0.1;
  }
  column->addWidget(chipStrip(chips, kStripHeight, 2.2, content));

  for (const CatalogueItem& item : catalogueItems(catalogue)) {
    auto* picture = new PictureBox(item.picture, PictureBox::Fit::cover);
    picture->setObjectName(QStringLiteral("item_card"));
    picture->setRadius(kCardRadius);
    picture->setShadow(kShadow);
    auto* card = new ShoppingCard(picture, item.delay, content);
    card->setTappable(true);
    card->setFixedHeight(kCardHeight + 2 * kShadow);
    // The item belongs to a temporary list that is gone once the loop ends, so the tap handler
    // needs its own copy of the path.
    const QString path = item.picture;
    const ShoppingBase base = base_;
    // Opens over this page, unlike the chips, so going back from the picture returns to the
    // catalogue.
    connect(card, &ShoppingCard::tapped, card, [path, base] { open(page<ShoesArgs>(base, path)); });
    QWidget* layer = card->overlay();
    auto* inside = new QVBoxLayout(layer);
    inside->setContentsMargins(kShadow + 20, kShadow + 16, kShadow + 16, kShadow + 16);
    inside->setSpacing(0);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(
        card->over(1.0, shopLabel(QString::fromLatin1(kBrand), 30, QFont::Bold, Qt::white, layer)));
    names->addWidget(card->over(1.1, shopLabel(item.model, 20, QFont::Normal, Qt::white, layer)));
    top->addLayout(names);
    top->addStretch(1);
    top->addWidget(card->over(1.2, new HeartBadge(false, layer)), 0, Qt::AlignTop);
    inside->addLayout(top);
    // Takes the free height between the names and the price, which keeps the price at the card's
    // bottom.
    inside->addStretch(1);
    inside->addWidget(card->over(1.2, shopLabel(item.price, 30, QFont::Bold, Qt::white, layer)), 0,
                      Qt::AlignLeft);
    cards_.append(card);
    auto* row = new QHBoxLayout;
    // The column has no spacing of its own, so half of it goes above and half below a card:
    // neighbours stand 8 + 8 = 16 apart, and the first card is 8 below the chips.
    row->setContentsMargins(kCardMarginX - kShadow, kCardSpacing / 2, kCardMarginX - kShadow,
                            kCardSpacing / 2);
    row->addWidget(card);
    column->addLayout(row);
  }
  // Absorbs the height left over in a tall window; without it a short list, such as Football's
  // single card, would not stay at the top.
  column->addStretch(1);
}

}  // namespace tixo::sidepages::shopping
