// The shopping demonstration: the entrance animation's timing on the fake
// clock, the banners' heights, the chips that replace the catalogue page,
// the detail page and the buy page, which clear only the shopping pages.

#include "sidepages_fixture.h"

#include "sidepages/fade_animation.h"
#include "sidepages/shopping_catalogue.h"
#include "sidepages/shopping_parts.h"
#include "sidepages/shopping_pictures.h"
#include "sidepages/sidepages_install.h"
#include "support/screens.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace tixo::sidepages;
using namespace tixo::sidepages::shopping;

TEST(FadeTiming, StartsAfterHalfTheDelayInMilliseconds) {
  // One unit of delay is worth 500 ms: 0.25 gives 125 ms and 2.1 gives 1050 ms.
  EXPECT_EQ(fadeStartDelay(0.25), 125ms);
  EXPECT_EQ(fadeStartDelay(1.9), 950ms);
  EXPECT_EQ(fadeStartDelay(2.1), 1050ms);
  EXPECT_EQ(fadeStartDelay(0.0), 0ms);
  EXPECT_EQ(fadeStartDelay(0.001), 1ms);  // 0.5 ms rounds away from zero
}

// The argument is the time since the element started, without its delay. Opacity rises evenly from
// 0 to 1 in the first 500 ms, then y goes from -30 to 0 in the next 500 ms. The two never overlap.
TEST(FadeTiming, FadesInThenSlidesDown) {
  EXPECT_DOUBLE_EQ(fadeValuesAt(0).opacity, 0.0);
  EXPECT_DOUBLE_EQ(fadeValuesAt(0).y, -30.0);
  EXPECT_DOUBLE_EQ(fadeValuesAt(250).opacity, 0.5);
  EXPECT_DOUBLE_EQ(fadeValuesAt(250).y, -30.0);  // still up while it fades in
  EXPECT_DOUBLE_EQ(fadeValuesAt(500).opacity, 1.0);
  EXPECT_DOUBLE_EQ(fadeValuesAt(500).y, -30.0);
  // The ease-out curve: past the middle of the slide at its midpoint.
  EXPECT_GT(fadeValuesAt(750).y, -15.0);
  // An even slide would stand at -15 after 750 ms. The curve has to be beyond that, yet not at its
  // end.
  EXPECT_LT(fadeValuesAt(750).y, 0.0);
  EXPECT_DOUBLE_EQ(fadeValuesAt(1000).y, 0.0);
  // Times after the end keep the final values, so a late tick does no harm.
  EXPECT_DOUBLE_EQ(fadeValuesAt(5000).opacity, 1.0);
}

class Shopping : public ::testing::Test {
 protected:
  // The side pages are installed before anything is pushed, because the tests push screens by name
  // and expect the real widgets, such as Shoes, on the stack.
  void SetUp() override {
    installSidePages();
    nav_ = std::make_unique<tixo::shell::StackNavigator>(&stack_);
    tixo::shell::setNavigator(nav_.get());
    stack_.resize(390, 960);
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    // The navigator goes before the widgets it manages. Deleting a page also takes it out of the
    // QStackedWidget, so widget(0) is a new one each time and the loop ends.
    nav_.reset();
    while (stack_.count() > 0) delete stack_.widget(0);
    tixo::test::spinEventLoop();
  }

  template <typename W>
  W* top() const {
    // Gives null when the page on top is of another type, which is why the tests check the result
    // before using it.
    return qobject_cast<W*>(stack_.currentWidget());
  }
  // The page that holds the shopping home, as the group home holds it.
  ShoppingHomePage* openHome() {
    // The shopping home is a child of the second page and not a page of the stack. It never
    // appears in stackNames(), and two names are what "back at the home" looks like in the tests
    // below.
    nav_->push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
    nav_->push(tixo::test::screenNamed(QStringLiteral("Veko_GroupHome")));
    home_ = new ShoppingHomePage(stack_.currentWidget());
    // The home is sized by hand since it was put into the page without a layout.
    home_->resize(390, 900);
    stack_.show();
    home_->show();
    tixo::test::spinEventLoop();
    return home_;
  }
  static CategoryChip* chip(QWidget* page, const QString& text) {
    // Chips are found by an object name made from their label, such as "chip_Air". An unknown
    // label gives null.
    return page->findChild<CategoryChip*>(QStringLiteral("chip_") + text);
  }

  // Declared before the navigator, which holds a pointer to it, so that it is destroyed after it.
  // home_ does not own its page; the parent widget does.
  QStackedWidget stack_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  ShoppingHomePage* home_ = nullptr;
};

TEST_F(Shopping, AnElementStaysHiddenForItsDelayThenFadesInAndSlidesIntoPlace) {
  // The fake clock is created before the animations, and time then passes only through advance(),
  // so the exact millisecond limits below can be checked.
  tixo::test::FakeClock clock;
  QWidget page;
  auto* late = FadeAnimation::wrap(2.1, new QLabel(QStringLiteral("late"), &page));
  auto* first = FadeAnimation::wrap(0.0, new QLabel(QStringLiteral("first"), &page));
  page.show();
  FadeAnimation* animation = FadeAnimation::of(late);
  ASSERT_NE(animation, nullptr);
  // The whole course for a delay of 2.1: hidden until 1050 ms, fading until 1550 ms, sliding until
  // 2050 ms. The steps below stop right before and right on these limits.
  EXPECT_EQ(animation->startDelay(), 1050ms);
  clock.advance(1ms);
  EXPECT_GT(FadeAnimation::visibleOpacity(first), 0.0);  // delay 0 starts at once
  // Now at 1049 ms, one before the start.
  clock.advance(1048ms);
  EXPECT_DOUBLE_EQ(animation->current().opacity, 0.0);
  EXPECT_DOUBLE_EQ(animation->current().y, -30.0);
  clock.advance(1ms);  // 1050 ms
  EXPECT_TRUE(animation->hasStarted());
  clock.advance(250ms);
  EXPECT_DOUBLE_EQ(animation->current().opacity, 0.5);
  clock.advance(250ms);  // 1550 ms
  EXPECT_DOUBLE_EQ(animation->current().opacity, 1.0);
  EXPECT_DOUBLE_EQ(animation->current().y, -30.0);
  // At 2049 ms, one millisecond before the end, the element must still be a little above its
  // place.
  clock.advance(499ms);
  EXPECT_LT(animation->current().y, 0.0);
  clock.advance(1ms);  // 2050 ms
  EXPECT_DOUBLE_EQ(animation->current().y, 0.0);
  EXPECT_TRUE(animation->isFinished());
  // Resizing does not play it again.
  page.resize(700, 300);
  tixo::test::spinEventLoop();
  EXPECT_DOUBLE_EQ(animation->current().opacity, 1.0);
}

// A card's text stands over the card (never inside it) and follows it:
// only as visible as both allow, moved by both, drawn as it is once both
// have played.
TEST_F(Shopping, AnElementOverAnotherFollowsIt) {
  tixo::test::FakeClock clock;
  QWidget page;
  auto* card = FadeAnimation::wrap(1.1, new QWidget(&page));
  // The text is a sibling of the card, both children of the page. The third argument ties them
  // together: it makes the card's animation the carrier of the text's.
  auto* text = FadeAnimation::wrap(1.0, new QLabel(QStringLiteral("brand"), &page), card);
  page.show();
  FadeAnimation* own = FadeAnimation::of(text);
  ASSERT_EQ(own->carrier(), FadeAnimation::of(card));
  clock.advance(525ms);  // the text 25 ms in, the card not yet started
  // The text started at 500 ms, so 25 of its 500 ms of fading give 0.05. The card starts at 550
  // ms.
  EXPECT_DOUBLE_EQ(own->current().opacity, 0.05);
  // The opacities multiply: 0.05 times the card's 0 is 0. The offsets add up: -30 and -30 make
  // -60.
  EXPECT_DOUBLE_EQ(FadeAnimation::visibleOpacity(text), 0.0);
  EXPECT_DOUBLE_EQ(own->drawn().y, -60.0);
  clock.advance(275ms);  // the text 300 ms in, the card 250 ms
  // At 800 ms the text has faded for 300 ms (0.6) and the card for 250 ms (0.5), which makes 0.3
  // together.
  EXPECT_NEAR(FadeAnimation::visibleOpacity(text), 0.6 * 0.5, 1e-9);
  clock.advance(725ms);  // the text done at 1500 ms, the card slides on until 1550 ms
  EXPECT_TRUE(own->isFinished());
  // Finished concerns the element's own animation; settled means that its carrier has played as
  // well. In between the text is fully opaque but still moves with the card.
  EXPECT_FALSE(own->isSettled());
  EXPECT_DOUBLE_EQ(own->drawn().opacity, 1.0);
  EXPECT_LT(own->drawn().y, 0.0);
  clock.advance(25ms);
  EXPECT_TRUE(own->isSettled());
  EXPECT_DOUBLE_EQ(own->drawn().y, 0.0);
}

TEST_F(Shopping, TheStartDelayBeginsWhenTheElementIsFirstShown) {
  tixo::test::FakeClock clock;
  QWidget page;
  auto* later = FadeAnimation::wrap(0.25, new QLabel(QStringLiteral("x"), &page));
  // This second passes before the page is shown and must not count towards the delay, which is 125
  // ms for 0.25.
  clock.advance(1000ms);
  EXPECT_FALSE(FadeAnimation::of(later)->hasStarted());
  page.show();
  clock.advance(124ms);
  EXPECT_FALSE(FadeAnimation::of(later)->hasStarted());
  clock.advance(1ms);
  EXPECT_TRUE(FadeAnimation::of(later)->hasStarted());
}

TEST_F(Shopping, TheBannersFollowTheWindowsWidth) {
  // The height is the width times the picture's own proportions: 390 * 3522 / 1920 = 715.40625 for
  // the first banner.
  EXPECT_DOUBLE_EQ(bannerHeight(0, 390), 715.40625);
  EXPECT_DOUBLE_EQ(bannerHeight(1, 390), 709.109375);
  EXPECT_DOUBLE_EQ(bannerHeight(2, 390), 663.203125);
  ShoppingHomePage* home = openHome();
  ASSERT_EQ(home->banners().size(), 3);
  // Widgets have whole pixels, so the exact heights above arrive here rounded.
  EXPECT_EQ(home->banners()[0]->height(), 715);
  EXPECT_EQ(home->banners()[1]->height(), 709);
  EXPECT_EQ(home->banners()[2]->height(), 663);
  stack_.resize(700, 960);
  tixo::test::spinEventLoop();
  EXPECT_EQ(home->banners()[0]->height(), qRound(700 * 3522.0 / 1920.0));
}

TEST_F(Shopping, TheHomesChipsOpenTheCataloguePagesAndTheBookOpensTheDetailPage) {
  ShoppingHomePage* home = openHome();
  struct Step {
    const char* chip;
    const char* page;
  };
  // The Korean chips of the home open pages whose names are the English catalogue names, for
  // example "도서" opens Sneakers.
  for (const Step& step :
       {Step{"도서", "Sneakers"}, Step{"문구", "Football"}, Step{"강의", "Running"}, Step{"기타", "Air"}}) {
    QTest::mouseClick(chip(home, QString::fromUtf8(step.chip)), Qt::LeftButton);
    EXPECT_EQ(nav_->stackNames(),
              (QStringList{"Veko_Home", "Veko_GroupHome", QString::fromLatin1(step.page)}));
    // Goes back to the home so that the next chip starts from the same two pages.
    nav_->pop();
  }
  QTest::mouseClick(chip(home, QStringLiteral("전체")), Qt::LeftButton);
  EXPECT_EQ(nav_->stackNames().size(), 2);
  // Clicks at a given point of the card, since mouseClick would otherwise hit its centre. The card
  // passes its picture on to the detail page as an argument.
  QTest::mouseClick(home->bookCard(), Qt::LeftButton, {}, QPoint(60, 200));
  ASSERT_EQ(nav_->current().name, QStringLiteral("Shoes"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("picture")).toString(), QString::fromLatin1(kBookSet));
  // The heart on the card does nothing.
  nav_->pop();
  // A click on the heart must not reach the card beneath it, or the detail page would be a third
  // name on the stack.
  QTest::mouseClick(home->bookCard()->findChild<HeartBadge*>(), Qt::LeftButton);
  EXPECT_EQ(nav_->stackNames().size(), 2);
}

TEST_F(Shopping, ChipsReplaceSoTheLastCataloguePageStandsOnTheHome) {
  ShoppingHomePage* home = openHome();
  QTest::mouseClick(chip(home, QStringLiteral("도서")), Qt::LeftButton);
  for (const char* next : {"Football", "Running", "Air"}) {
    // The page is looked up anew in each round: a chip puts another page in place of the one it
    // was clicked on, so a pointer kept from the last round would no longer be valid.
    QWidget* page = stack_.currentWidget();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(chip(page, QString::fromLatin1(next)), Qt::LeftButton);
    tixo::test::spinEventLoop();
  }
  // Four catalogue pages were opened one after the other and just the last is left, so a single
  // pop leads back to the home.
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome", "Air"}));
  auto* air = top<Air>();
  ASSERT_NE(air, nullptr);
  EXPECT_EQ(air->cards().size(), 5);
  // Its own chip and "All" change nothing.
  QTest::mouseClick(chip(air, QStringLiteral("Air")), Qt::LeftButton);
  QTest::mouseClick(chip(air, QStringLiteral("All")), Qt::LeftButton);
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome", "Air"}));
  nav_->pop();
  EXPECT_EQ(nav_->current().name, QStringLiteral("Veko_GroupHome"));
}

TEST_F(Shopping, TheCataloguesHoldTheirCardsAndMarkTheirOwnChip) {
  const struct {
    Catalogue catalogue;
    int cards;
  } cases[] = {
      {Catalogue::Air, 5}, {Catalogue::Sneakers, 4}, {Catalogue::Running, 3}, {Catalogue::Football, 1}};
  for (const auto& c : cases) {
    // Built without the navigator, as the contents do not depend on how the page was opened.
    CataloguePage page(c.catalogue, {}, nullptr);
    EXPECT_EQ(page.cards().size(), c.cards);
    EXPECT_TRUE(chip(&page, catalogueName(c.catalogue))->isCurrent());
    EXPECT_FALSE(chip(&page, QStringLiteral("All"))->isCurrent());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("shopping_title"))->text(), QStringLiteral("Shoes"));
  }
  const QList<CatalogueItem> air = catalogueItems(Catalogue::Air);
  EXPECT_EQ(air[2].model, QStringLiteral("Air"));
  EXPECT_EQ(air[2].price, QStringLiteral("160$"));
  EXPECT_EQ(air[0].price, QStringLiteral("130$"));
  // The latest delay in this catalogue. Its card starts at 1050 ms and is done at 2050 ms, which
  // the 2500 ms of the paint test below must cover.
  EXPECT_DOUBLE_EQ(air[4].delay, 2.1);
  for (const QString& path : shoppingPicturePaths())
    EXPECT_FALSE(shoppingPicture(path).isNull()) << path.toStdString();
}

TEST_F(Shopping, PayingOpensTheBuyPageRightOnThePageHoldingTheHome) {
  ShoppingHomePage* home = openHome();
  QTest::mouseClick(chip(home, QStringLiteral("도서")), Qt::LeftButton);
  auto* sneakers = top<Sneakers>();
  ASSERT_NE(sneakers, nullptr);
  sneakers->resize(390, 960);
  QTest::mouseClick(sneakers->cards()[1], Qt::LeftButton, {}, QPoint(40, 200));
  ASSERT_EQ(nav_->current().name, QStringLiteral("Shoes"));
  auto* shoes = top<Shoes>();
  ASSERT_NE(shoes, nullptr);
  // The picture of the second card travels to the detail page; the price there is the same for any
  // picture.
  EXPECT_EQ(shoes->picture(), itemPicture(QStringLiteral("three.jpg")));
  // The same texts whatever the picture.
  EXPECT_NE(shoes->findChild<QLabel*>(QStringLiteral("detail_price")), nullptr);
  EXPECT_EQ(shoes->findChild<QLabel*>(QStringLiteral("detail_price"))->text(), QStringLiteral("77,670원"));
  // Only the label takes the tap, not the rest of the white bar.
  QWidget* bar = shoes->findChild<QWidget*>(QStringLiteral("pay_bar"));
  ASSERT_NE(bar, nullptr);
  // Near the bar's left edge, beside the label.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, bar->height() / 2));
  EXPECT_EQ(nav_->current().name, QStringLiteral("Shoes"));
  QTest::mouseClick(shoes->payLabel(), Qt::LeftButton);
  tixo::test::spinEventLoop();
  // Paying removes Sneakers and Shoes together and puts the buy page directly on Veko_GroupHome,
  // so that going back cannot lead into the finished purchase.
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome", "BuyPage"}));
  // The buy page's drawer "Home" opens Sneakers in the same place.
  auto* buy = top<BuyPage>();
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->findChild<QLabel*>(QStringLiteral("buy_text"))->text(), QStringLiteral("Buy Page"));
  QTest::mouseClick(buy->frame()->drawerButton(), Qt::LeftButton);
  ASSERT_TRUE(buy->frame()->drawerOpen());
  // These two drawer entries lead nowhere, so the buy page has to stay on top.
  QTest::mouseClick(buy->frame()->drawerEntry(QStringLiteral("Setting")), Qt::LeftButton);
  QTest::mouseClick(buy->frame()->drawerEntry(QStringLiteral("Products")), Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, QStringLiteral("BuyPage"));
  QTest::mouseClick(buy->frame()->drawerEntry(QStringLiteral("Home")), Qt::LeftButton);
  tixo::test::spinEventLoop();
  // Sneakers takes the buy page's place instead of being put on it, so the stack still has three
  // names and one pop leaves the shop.
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome", "Sneakers"}));
  // And back is the messenger.
  nav_->pop();
  EXPECT_EQ(nav_->current().name, QStringLiteral("Veko_GroupHome"));
}

// The desktop has no system back: the catalogue and buy pages show a back
// button, and Escape goes back as well. A phone has its own back and no
// such button.
TEST_F(Shopping, TheCatalogueAndBuyPagesGoBackByTheirButtonAndEscapeOnTheDesktop) {
  ShoppingHomePage* home = openHome();
  QTest::mouseClick(chip(home, QStringLiteral("도서")), Qt::LeftButton);
  auto* sneakers = top<Sneakers>();
  ASSERT_NE(sneakers, nullptr);
  QToolButton* back = sneakers->frame()->backButton();
  ASSERT_NE(back, nullptr);
  // Visibility and positions are checked next, so the page has to be laid out first.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(back->isVisible());
  EXPECT_LT(back->x(), sneakers->frame()->drawerButton()->x()) << "the way back leads the bar";
  QTest::mouseClick(back, Qt::LeftButton);
  tixo::test::spinEventLoop();
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome"}));

  // Escape leaves a catalogue page that a chip put in place of another.
  QTest::mouseClick(chip(home, QStringLiteral("기타")), Qt::LeftButton);
  // Running replaces Air, so one Escape must lead to the home and not back to Air.
  QTest::mouseClick(chip(stack_.currentWidget(), QStringLiteral("Running")), Qt::LeftButton);
  tixo::test::spinEventLoop();
  ASSERT_EQ(nav_->current().name, QStringLiteral("Running"));
  QTest::keyClick(stack_.currentWidget(), Qt::Key_Escape);
  tixo::test::spinEventLoop();
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome"}));

  // The buy page, alone above the holding page: back returns there, by the
  // button and by Escape.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "the button");
    QTest::mouseClick(home->bookCard(), Qt::LeftButton, {}, QPoint(60, 200));
    tixo::test::spinEventLoop();
    ASSERT_NE(top<Shoes>(), nullptr);
    QTest::mouseClick(top<Shoes>()->payLabel(), Qt::LeftButton);
    tixo::test::spinEventLoop();
    auto* buy = top<BuyPage>();
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(buy->frame()->backButton(), nullptr);
    EXPECT_TRUE(buy->frame()->backButton()->isVisible());
    if (byEscape) {
      QTest::keyClick(buy, Qt::Key_Escape);
    } else {
      QTest::mouseClick(buy->frame()->backButton(), Qt::LeftButton);
    }
    tixo::test::spinEventLoop();
    EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome"}));
  }

  // The platform is read while a page is constructed: the two pages are built between setting and
  // unsetting the variable, and what they hold is checked afterwards. On a phone the button is not
  // created at all, not merely hidden.
  qputenv("TIXO_PLATFORM", "android");
  BuyPage phone;
  Sneakers phoneCatalogue;
  qunsetenv("TIXO_PLATFORM");
  EXPECT_EQ(phone.frame()->backButton(), nullptr);
  EXPECT_EQ(phoneCatalogue.frame()->backButton(), nullptr);
}

TEST_F(Shopping, TheDetailPagesBackArrowClosesIt) {
  ShoppingHomePage* home = openHome();
  QTest::mouseClick(home->bookCard(), Qt::LeftButton, {}, QPoint(60, 200));
  auto* shoes = top<Shoes>();
  ASSERT_NE(shoes, nullptr);
  QTest::mouseClick(shoes->backButton(), Qt::LeftButton);
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Veko_GroupHome"}));
}

TEST_F(Shopping, PayingWithoutAKnownHomePageOpensTheBuyPageOnTop) {
  // Veko_GroupHome is missing from this stack, so there is no known page to clear down to. The buy
  // page then goes on top and the detail page stays beneath it.
  nav_->push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav_->push(tixo::test::screenNamed(QStringLiteral("Shoes")));
  auto* shoes = top<Shoes>();
  ASSERT_NE(shoes, nullptr);
  shoes->resize(390, 960);
  stack_.show();
  tixo::test::spinEventLoop();
  QTest::mouseClick(shoes->payLabel(), Qt::LeftButton);
  EXPECT_EQ(nav_->stackNames(), (QStringList{"Veko_Home", "Shoes", "BuyPage"}));
}

// What Qt says while the pages are drawn (QPainter refuses a device that is
// already being painted: what nested graphics effects lead to).
class PaintWarnings {
 public:
  // Starts with an empty list and keeps the handler that was installed before, which the
  // destructor puts back. Copying is forbidden because a second destructor would restore it again.
  PaintWarnings() {
    seen().clear();
    previous_ = qInstallMessageHandler(&PaintWarnings::handle);
  }
  ~PaintWarnings() { qInstallMessageHandler(previous_); }
  PaintWarnings(const PaintWarnings&) = delete;
  PaintWarnings& operator=(const PaintWarnings&) = delete;
  // Static, because Qt's message handler is a plain function without an object to write to. The
  // list therefore outlasts the instance, which is why the constructor clears it.
  static QStringList& seen() {
    static QStringList messages;
    return messages;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Keeps warnings and anything more serious that mention painting. Nothing is forwarded, so
    // other messages are not printed while an instance lives.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        message.contains(QLatin1String("Paint"), Qt::CaseInsensitive))
      seen() << message;
  }
  QtMessageHandler previous_;
};

TEST_F(Shopping, EveryPageEntersWithoutAnyAnimatedElementInsideAnother) {
  tixo::test::FakeClock clock;
  ShoppingHomePage* home = openHome();
  const PaintWarnings warnings;
  // The page on top, drawn on screen and into a picture every 100 ms of its
  // entrance, until every animation has played.
  const auto enter = [&](const QString& name) {
    // The assertions in this lambda leave the lambda and not the test, so the remaining pages are
    // still checked after a failure.
    QWidget* page = stack_.currentWidget();
    ASSERT_NE(page, nullptr) << name.toStdString();
    // 25 steps of 100 ms make 2500 ms, longer than the 2050 ms that the longest delay, 2.1, needs
    // to play out.
    for (int step = 0; step < 25; ++step) {
      clock.advance(100ms);
      // repaint() draws at once, where update() would merge the steps into one later drawing. Each
      // step must really be painted for a warning to appear.
      stack_.repaint();
      (void)stack_.grab();
    }
    for (FadeAnimation* animation : page->findChildren<FadeAnimation*>()) {
      EXPECT_TRUE(animation->isFinished()) << name.toStdString();
      QWidget* element = qobject_cast<QWidget*>(animation->parent());
      ASSERT_NE(element, nullptr);
      // Walks from the animated element up to the page; no widget on the way may have an animation
      // of its own. An element that should move with another is tied to it as its carrier instead
      // of being placed inside it.
      for (QWidget* w = element->parentWidget(); w && w != page; w = w->parentWidget())
        EXPECT_EQ(FadeAnimation::of(w), nullptr)
            << name.toStdString() << ": " << element->metaObject()->className() << " "
            << element->objectName().toStdString() << " inside the animated " << w->metaObject()->className()
            << " " << w->objectName().toStdString();
    }
    EXPECT_TRUE(PaintWarnings::seen().isEmpty())
        << name.toStdString() << ": " << PaintWarnings::seen().size() << " warnings, the first "
        << PaintWarnings::seen().value(0).toStdString();
    // Cleared so that the next page answers for its own warnings only.
    PaintWarnings::seen().clear();
  };
  // The home sits in the group home's page; it is drawn with it.
  enter(QStringLiteral("ShoppingHomePage"));
  for (const char* chipText : {"도서", "문구", "강의", "기타"}) {
    QTest::mouseClick(chip(home, QString::fromUtf8(chipText)), Qt::LeftButton);
    tixo::test::spinEventLoop();
    enter(nav_->current().name);
    nav_->pop();
    tixo::test::spinEventLoop();
  }
  QTest::mouseClick(home->bookCard(), Qt::LeftButton, {}, QPoint(60, 200));
  tixo::test::spinEventLoop();
  ASSERT_EQ(nav_->current().name, QStringLiteral("Shoes"));
  enter(QStringLiteral("Shoes"));
  QTest::mouseClick(top<Shoes>()->payLabel(), Qt::LeftButton);
  tixo::test::spinEventLoop();
  ASSERT_EQ(nav_->current().name, QStringLiteral("BuyPage"));
  enter(QStringLiteral("BuyPage"));
}

TEST_F(Shopping, RenderedAtPhoneAndDesktopWidths) {
  tixo::test::FakeClock clock;
  ShoppingHomePage* home = openHome();
  const auto shoot = [&](const QString& name) {
    // Long enough for every entrance to end, as the longest takes 2050 ms, so the pictures show
    // the pages at rest.
    clock.advance(3000ms);
    for (int width : {390, 700}) {
      stack_.resize(width, 960);
      tixo::test::spinEventLoop();
      sidepages_test::saveScreen(stack_, QStringLiteral("shopping_%1_%2").arg(name).arg(width));
    }
    // Back to phone width, so the clicks that follow meet the layout they were written for.
    stack_.resize(390, 960);
    tixo::test::spinEventLoop();
  };
  shoot(QStringLiteral("home"));
  QTest::mouseClick(chip(home, QStringLiteral("기타")), Qt::LeftButton);
  shoot(QStringLiteral("air"));
  // Half-way in, the cards are still fading.
  QTest::mouseClick(chip(stack_.currentWidget(), QStringLiteral("Sneakers")), Qt::LeftButton);
  clock.advance(900ms);
  sidepages_test::saveScreen(stack_, QStringLiteral("shopping_sneakers_entering_390"));
  shoot(QStringLiteral("sneakers"));
  QTest::mouseClick(top<Sneakers>()->frame()->drawerButton(), Qt::LeftButton);
  shoot(QStringLiteral("drawer"));
  // The drawer is closed again before a card on the page behind it is clicked.
  top<Sneakers>()->frame()->closeDrawer();
  QTest::mouseClick(top<Sneakers>()->cards()[0], Qt::LeftButton, {}, QPoint(40, 200));
  shoot(QStringLiteral("detail"));
  QTest::mouseClick(top<Shoes>()->payLabel(), Qt::LeftButton);
  shoot(QStringLiteral("buy"));
  // This page is not reached by a click in this test, so it is pushed by name.
  nav_->push(tixo::test::screenNamed(QStringLiteral("ShoppingView")));
  shoot(QStringLiteral("placeholder"));
}

}  // namespace
