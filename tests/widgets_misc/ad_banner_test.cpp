// The advertisement banner: the switch, the counter cycle, the colour and
// sentence rotation on the time facility, the text contrast and the tap.

#include "widgets/ad_banner.h"
#include "foundation/settings.h"
#include "foundation/veko_colors.h"
#include "misc_fixture.h"
#include "state/veko_interface_provider.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tixo::widgets::lib_Advertisement_Widgets::BannerSources;

// Runs the banner on a fake clock with scripted colours, lead words and phrases, so that a test
// can state the exact sentence and colour for a given second. The draw counters show how often the
// banner asked for something new.
class AdBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = misc_test::openPrefs();
    // Predictable random parts: colours in turn, lead word n, numbered phrases.
    BannerSources s;
    // Draws 0, 1 and 2 give 0xFF102030, 0xFFF0F0E0 and 0xFF102030 again, so two successive draws
    // always differ.
    s.color = [this] { return colors_.at(colorDraws_++ % colors_.size()); };
    // The banner passes the number of lead words and gets an index below it. The first draw gives
    // index 0, the second index 1, matching the sentences expected below.
    s.leadWordIndex = [this](int count) {
      EXPECT_EQ(count, 10);
      return leadDraws_++ % count;
    };
    s.phrase = [this] { return QStringLiteral("문구%1").arg(phraseDraws_++); };
    // Records the address and reports success, so a tap in a test starts no browser.
    s.openUrl = [this](const QUrl& u) {
      opened_ << u;
      return true;
    };
    tixo::widgets::lib_Advertisement_Widgets::setBannerSources(s);
  }
  void TearDown() override {
    // The sources capture this fixture, so they are replaced before it is destroyed.
    tixo::widgets::lib_Advertisement_Widgets::setBannerSources({});
    // The preference source holds a raw pointer to store_, so it is cleared while the store still
    // exists.
    misc_test::detachPrefs();
  }
  void switchOn(bool on) { store_->setBool(QStringLiteral("ADVERTISEMENT_FLAG_0_0"), on); }

  // Declared first: the banners' timers must not outlive their clock.
  tixo::test::FakeClock clock_;
  // Members are destroyed in reverse order, so the store goes before the clock.
  std::unique_ptr<tixo::PreferencesStore> store_;
  QList<QColor> colors_ = {QColor::fromRgba(0xFF102030u), QColor::fromRgba(0xFFF0F0E0u)};
  int colorDraws_ = 0;
  int leadDraws_ = 0;
  int phraseDraws_ = 0;
  QList<QUrl> opened_;
};

// The counter runs from 0 to 15, which makes sixteen values: the fifteenth step shows 15 and the
// sixteenth returns to 0. The wrap sends its notice like any other step, hence 20 notices for 20
// steps.
TEST(AdvertisementCounter, SixteenStepsACycle) {
  AdvertisementTimer counter;
  int notices = 0;
  QObject::connect(&counter, &AdvertisementTimer::changed, [&] { ++notices; });
  std::vector<int> seen;
  for (int i = 0; i < 20; ++i) {
    counter.incrementTimer();
    seen.push_back(counter.timer());
  }
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(notices, 20);
}

TEST(AdvertisementBannerRules, LeadWordsInOrder) {
  const QStringList& w = tixo::widgets::lib_Advertisement_Widgets::leadWords();
  ASSERT_EQ(w.size(), 10);
  EXPECT_EQ(w.at(0), QStringLiteral("오늘도"));
  EXPECT_EQ(w.at(3), QStringLiteral("어쩔 수 없이"));
  EXPECT_EQ(w.at(7), QStringLiteral("믿기지 않을 만큼"));
  EXPECT_EQ(w.at(9), QStringLiteral("주옥같이"));
}

TEST(AdvertisementBannerRules, TextIsWhiteOnDarkAndBlackOnLight) {
  struct Row {
    QRgb card;
    QRgb text;
  };
  const Row rows[] = {{0xFF000000, 0xFFFFFFFF}, {0xFF102030, 0xFFFFFFFF}, {0xFF3050A0, 0xFFFFFFFF},
                      {0xFFFFFFFF, 0xFF000000}, {0xFFF0F0E0, 0xFF000000}, {0xFFFFEB3B, 0xFF000000}};
  // The sources are set before the banner is built because it takes its colour while being
  // constructed. The counter is declared before the banner that points to it, so it is destroyed
  // after it.
  for (const Row& r : rows) {
    AdvertisementTimer counter;
    BannerSources s;
    s.color = [&] { return QColor::fromRgba(r.card); };
    tixo::widgets::lib_Advertisement_Widgets::setBannerSources(s);
    AdvertisementBanner banner(GroupType::SCH_HIGH, &counter);
    EXPECT_EQ(banner.textColor().rgba(), r.text) << std::hex << r.card;
    EXPECT_EQ(banner.textColor(), VekoColors::getBWContrastColor(QColor::fromRgba(r.card)));
  }
  // The last colour source refers to the loop variable, which is gone by now, so it must not stay
  // installed.
  tixo::widgets::lib_Advertisement_Widgets::setBannerSources({});
}

TEST_F(AdBannerTest, SwitchOffMeansNoBannerNoTimerNoSpace) {
  switchOn(false);
  // Taken after the switch is written, since storing the setting may itself leave a timer pending.
  const int before = clock_.pendingTimers();
  QWidget screen;
  auto* layout = new QVBoxLayout(&screen);
  QWidget* frame =
      tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(GroupType::SCH_HIGH, &screen);
  layout->addWidget(frame);
  // A frame is returned even when the switch is off, so callers can add it to a layout without a
  // check; its maximum size of 0 by 0 keeps it from taking space.
  EXPECT_EQ(frame->maximumSize(), QSize(0, 0));
  EXPECT_TRUE(frame->findChildren<AdvertisementBanner*>().isEmpty());
  EXPECT_TRUE(frame->findChildren<AdvertisementTimer*>().isEmpty());
  EXPECT_EQ(clock_.pendingTimers(), before);
}

TEST_F(AdBannerTest, CountsEverySecondAndChangesColourEveryFifteen) {
  switchOn(true);
  std::unique_ptr<QWidget> frame(
      tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(GroupType::SCH_HIGH));
  auto* banner = frame->findChild<AdvertisementBanner*>();
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(frame->findChild<AdvertisementTimer*>(), nullptr);
  EXPECT_EQ(banner->height(), 69);
  EXPECT_EQ(banner->headline(), QStringLiteral("광고: GroupType.SCH_HIGH"));
  EXPECT_EQ(banner->counterText(), QStringLiteral("0/15'"));
  EXPECT_EQ(banner->bannerColor().rgba(), 0xFF102030u);
  EXPECT_EQ(banner->textColor(), QColor(Qt::white));
  EXPECT_EQ(banner->sentence(), QStringLiteral("오늘도 문구0"));

  // The counter goes 1 to 15 and then 0, while the colour changes once at 15 s and would next
  // change at 30 s. The two cycles are 16 and 15 seconds long, so they drift apart.
  clock_.advance(tixo::Millis(16000));
  EXPECT_EQ(banner->counterText(), QStringLiteral("0/15'"));  // 16 ticks: a whole cycle
  EXPECT_EQ(banner->bannerColor().rgba(), 0xFFF0F0E0u);       // changed at 15 s
  EXPECT_EQ(banner->textColor(), QColor(Qt::black));
  EXPECT_EQ(banner->sentence(), QStringLiteral("내일도 문구1"));
  // Now 20 s have passed: 20 ticks less one cycle of 16 leave 4.
  clock_.advance(tixo::Millis(4000));
  EXPECT_EQ(banner->counterText(), QStringLiteral("4/15'"));  // not reset by the colour change
  // One draw when the banner was built and one at 15 s.
  EXPECT_EQ(colorDraws_, 2);                                  // the colour changed once
  frame->resize(390, 69);
  frame->show();
  misc_test::saveScreen(*frame, QStringLiteral("ad_banner_light"));
}

TEST_F(AdBannerTest, ARebuildDrawsANewSentenceAndKeepsTheColour) {
  switchOn(true);
  std::unique_ptr<QWidget> frame(
      tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(GroupType::CORP));
  auto* banner = frame->findChild<AdvertisementBanner*>();
  ASSERT_NE(banner, nullptr);
  const QColor colour = banner->bannerColor();
  const QString first = banner->sentence();
  // Rebuilding draws the next lead word and phrase, so the sentence must differ, while the colour
  // is left to its own 15-second change.
  banner->rebuild();
  EXPECT_NE(banner->sentence(), first);
  EXPECT_EQ(banner->bannerColor(), colour);
  // The counter's second ticks repaint without a new sentence.
  const QString now = banner->sentence();
  // Three ticks stay well short of the colour change at 15 s, so whatever changes here comes from
  // the counter alone.
  clock_.advance(tixo::Millis(3000));
  EXPECT_EQ(banner->sentence(), now);
  EXPECT_EQ(banner->counterText(), QStringLiteral("3/15'"));
  frame->resize(390, 69);
  frame->show();
  misc_test::saveScreen(*frame, QStringLiteral("ad_banner_dark"));
}

TEST_F(AdBannerTest, RemovingTheFrameStopsItsTimers) {
  switchOn(true);
  const int before = clock_.pendingTimers();  // the store's pending write, if any
  QWidget* frame = tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(GroupType::FAMILY);
  // A banner that is switched on adds exactly two pending timers, and deleting the frame has to
  // remove both.
  EXPECT_EQ(clock_.pendingTimers(), before + 2);
  delete frame;
  EXPECT_EQ(clock_.pendingTimers(), before);
  clock_.advance(tixo::Millis(30000));  // nothing fires on a deleted banner
}

TEST_F(AdBannerTest, TapOpensTheProductAddress) {
  switchOn(true);
  // The address comes from the environment through the settings, so they are reloaded after the
  // variable is set and again after it is removed, to leave later reads unaffected.
  qputenv("TIXO_PRODUCT_WEB_URL", "https://127.0.0.1:9/product");
  tixo::settings().reload();
  std::unique_ptr<QWidget> frame(
      tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(GroupType::SCH_MIDDLE));
  frame->resize(390, 69);
  frame->show();
  auto* banner = frame->findChild<AdvertisementBanner*>();
  ASSERT_NE(banner, nullptr);
  QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(8, 30));  // in the side space: nothing
  EXPECT_TRUE(opened_.isEmpty());
  // The card is narrower than the banner, so the click point is taken from its rectangle instead
  // of a fixed position.
  QTest::mouseClick(banner, Qt::LeftButton, {}, banner->cardRect().center().toPoint());
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_.first().toString(), QStringLiteral("https://127.0.0.1:9/product"));
  qunsetenv("TIXO_PRODUCT_WEB_URL");
  tixo::settings().reload();
}

}  // namespace
