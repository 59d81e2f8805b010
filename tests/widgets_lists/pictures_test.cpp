// Network pictures of the lists: the round thumbnail loads through the
// picture cache without blocking and shows its ring until then, falls back
// on failure, and the composite avatar picks its members from the pool.

#include "widgets_lists_support.h"

#include "state/veko_interface_provider.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace widgets_lists_test;
using Showing = tixo::widgets::NetworkPictureWidget::Showing;
using tixo::widgets::MultipleProfileKind;

class PicturesTest : public ::testing::Test {
 protected:
  // The picture cache is reached through a static call, so it outlives a single test. Clearing it
  // first keeps a picture loaded by one test from being shown at once in the next, where the
  // placeholder state is expected.
  void SetUp() override { tixo::widgets::NetworkPicture::clearMemoryCache(); }
  // GoogleTest builds a new fixture object for each test, so the request log read through server()
  // covers one test, which the count of 1 below relies on.
  PictureServer pictures;
};

TEST_F(PicturesTest, ThumbnailShowsTheRingThenThePicture) {
  // The last two arguments multiply to the side of the square: 1 x 50 gives 50 pixels.
  std::unique_ptr<CommonProfileThumbImage> thumb(tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(
      pictures.address(Qt::red), 1, std::nullopt, {}, 1, 50));
  EXPECT_EQ(thumb->size(), QSize(50, 50));
  // The load is asynchronous: the constructor returned before any byte came.
  EXPECT_EQ(thumb->showing(), Showing::placeholder);
  showAt(thumb.get(), 50, 50);
  // ASSERT stops the test here, because the pixel checks below mean nothing until the picture has
  // arrived.
  ASSERT_TRUE(settle([&] { return thumb->showing() == Showing::picture; }));
  const QImage shot = thumb->grab().toImage();
  // (25, 25) is the centre of the box. The corner point (1, 1) lies about 34 pixels from it, well
  // outside the circle of radius 25.
  EXPECT_EQ(shot.pixelColor(25, 25), QColor(Qt::red));
  // Round: the corner stays unpainted.
  EXPECT_NE(shot.pixelColor(1, 1), QColor(Qt::red));
  savePng(thumb.get(), QStringLiteral("thumbnail_loaded"));

  // A second thumbnail of the same address shows the picture at once.
  std::unique_ptr<CommonProfileThumbImage> again(
      tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(pictures.address(Qt::red)));
  // No event loop turn happens between construction and this check, so the picture can only have
  // come from the memory cache; the request count on the next line confirms that the server was
  // asked once.
  EXPECT_EQ(again->showing(), Showing::picture);
  EXPECT_EQ(pictures.server().requestsTo("/pic").size(), 1);
}

// Three routes to the error state: a failed load without a default, an empty address, and a failed
// load with a default picture supplied by the caller.
TEST_F(PicturesTest, FailuresShowTheGivenDefaultOrTheProfileDefault) {
  std::unique_ptr<CommonProfileThumbImage> broken(
      tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(pictures.missing()));
  std::unique_ptr<CommonProfileThumbImage> empty(
      tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(QString()));
  QImage green(8, 8, QImage::Format_ARGB32_Premultiplied);
  green.fill(Qt::green);
  std::unique_ptr<CommonProfileThumbImage> custom(
      tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(pictures.missing(), 1, green, {}, 2, 20));
  // Checked without waiting: an empty address leaves nothing to load, so the state is already
  // error after construction. The two missing addresses need the event loop to deliver their
  // failure first.
  EXPECT_EQ(empty->showing(), Showing::error);
  EXPECT_EQ(custom->side(), 40);  // size x scale
  ASSERT_TRUE(
      settle([&] { return broken->showing() == Showing::error && custom->showing() == Showing::error; }));
  EXPECT_EQ(broken->look().errorImage, VekoDefault::profile_default());
  // QImage compares by content, so this holds for a copy of the green picture as well.
  EXPECT_EQ(custom->look().errorImage, green);
  showAt(custom.get(), 40, 40);
  EXPECT_EQ(custom->grab().toImage().pixelColor(20, 20), QColor(Qt::green));
}

TEST_F(PicturesTest, ThumbnailTapsCallTheProfileAction) {
  int taps = 0;
  std::unique_ptr<CommonProfileThumbImage> thumb(tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(
      QString(), 1, std::nullopt, [&taps] { ++taps; }));
  showAt(thumb.get(), 34, 34);
  // In a 34 pixel box, (2, 2) is about 21 pixels from the centre and so outside the inscribed
  // circle of radius 17. The tap must count all the same.
  QTest::mouseClick(thumb.get(), Qt::LeftButton, {}, QPoint(2, 2));  // anywhere in the box
  EXPECT_EQ(taps, 1);
}

TEST_F(PicturesTest, ProfileWidgetUsesTheUserThumbnail) {
  User user;
  // Both addresses are set and differ, so the check on the address can tell which of the two was
  // chosen.
  user.userImageThumb = pictures.address(Qt::blue);
  user.userImage = pictures.address(Qt::yellow);
  std::unique_ptr<CommonProfileThumbImage> thumb(tixo::widgets::lib_veko_ui::getProfileWidget(user));
  EXPECT_EQ(thumb->side(), 58);
  EXPECT_EQ(thumb->picture().address(), user.userImageThumb);
}

TEST_F(PicturesTest, ImageContainerTakesTheLightAddressOffWifi) {
  // The arguments are the full address, the light address and whether Wi-Fi is on. An empty light
  // address falls back to the full one even off Wi-Fi.
  EXPECT_EQ(VekoImageContainer::chosenAddress("full", "light", false), QStringLiteral("light"));
  EXPECT_EQ(VekoImageContainer::chosenAddress("full", "light", true), QStringLiteral("full"));
  EXPECT_EQ(VekoImageContainer::chosenAddress("full", "", false), QStringLiteral("full"));
  std::unique_ptr<VekoImageContainer> empty(
      tixo::widgets::lib_veko_ui::veko_buildImageContainer(QString(), QString(), 200, 50, 8));
  // Without an address the requested height of 50 becomes 100, while the box with addresses below
  // keeps its 80. The state is fixed, not error as for a thumbnail with an empty address.
  EXPECT_EQ(empty->size(), QSize(200, 100));
  EXPECT_EQ(empty->showing(), Showing::fixed);
  std::unique_ptr<VekoImageContainer> box(tixo::widgets::lib_veko_ui::veko_buildImageContainer(
      pictures.address(Qt::red), pictures.address(Qt::blue), 120, 80, 8));
  EXPECT_EQ(box->size(), QSize(120, 80));
  EXPECT_EQ(box->requestedAddress(), pictures.address(Qt::blue));  // the socket service starts off Wi-Fi
}

TEST_F(PicturesTest, PlaceholderSizes) {
  std::unique_ptr<PlaceholderCNI> plain(tixo::widgets::lib_veko_ui::placeholderCNI());
  std::unique_ptr<PlaceholderCNI> wide(tixo::widgets::lib_veko_ui::placeholderCNI(160));
  // Without a width the box is a 24 pixel square; with one the height follows at 16:9, so 160
  // gives 90.
  EXPECT_EQ(plain->size(), QSize(24, 24));
  EXPECT_EQ(wide->size(), QSize(160, 90));
}

// Signs in and pools members 21 to 25 with one plain colour each, so that a single pixel of an
// avatar tells whose picture a tile shows.
class CompositeAvatarTest : public PicturesTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so the cache is cleared only if it is called here.
    PicturesTest::SetUp();
    signIn();
    const QColor colors[] = {Qt::red, Qt::blue, Qt::green, Qt::magenta, Qt::cyan};
    // 21 is red, 22 blue, 23 green, 24 magenta and 25 cyan.
    for (int i = 0; i < 5; ++i) pooled(QString::number(21 + i), pictures.address(colors[i]));
  }
};

TEST_F(CompositeAvatarTest, LayoutForOneToFourPictures) {
  struct Case {
    const char* name;
    QStringList codes;
    MultipleProfileKind kind;
    int pictures;
  };
  // The codes include the signed-in user, who gets no tile once there are two or more others. The
  // last row has five others but four tiles, so 25 is left out.
  const Case cases[] = {
      {"avatar_1_me_only", {kMe}, MultipleProfileKind::single, 1},
      {"avatar_2_me_and_one", {kMe, "21"}, MultipleProfileKind::single, 1},
      {"avatar_3_two_tiles", {kMe, "21", "22"}, MultipleProfileKind::member2build, 2},
      {"avatar_4_three_tiles", {kMe, "21", "22", "23"}, MultipleProfileKind::member3build, 3},
      {"avatar_5_four_tiles", {kMe, "21", "22", "23", "24", "25"}, MultipleProfileKind::member4build, 4},
  };
  QWidget strip;
  auto* row = new QHBoxLayout(&strip);
  QList<MultipleProfile*> avatars;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The strip is the parent and owns the avatars; the raw pointers in the list stay valid while
    // it lives.
    auto* avatar = new MultipleProfile(kGroup, c.codes, &strip);
    row->addWidget(avatar);
    avatars << avatar;
    EXPECT_EQ(avatar->kind(), c.kind);
    EXPECT_EQ(avatar->pictures().size(), c.pictures);
    EXPECT_EQ(avatar->size(), QSize(50, 50));
  }
  showAt(&strip, 320, 70);
  // Waits until no picture is still loading. Grabbing earlier could catch a ring instead of a
  // colour.
  ASSERT_TRUE(settle([&] {
    for (auto* a : avatars)
      for (auto* p : a->pictures())
        if (p->showing() == Showing::placeholder) return false;
    return true;
  }));
  // Avatars were appended in table order, so the same index finds the matching file name.
  for (int i = 0; i < avatars.size(); ++i) EXPECT_TRUE(savePng(avatars[i], QString::fromUtf8(cases[i].name)));
  savePng(&strip, QStringLiteral("avatars_all"));
  // Only me: the default profile picture; me and one other: the other's picture.
  EXPECT_EQ(avatars[0]->pictures()[0]->showing(), Showing::fixed);
  EXPECT_EQ(avatars[1]->otherPictures(), QStringList{pictures.address(Qt::red)});
  EXPECT_EQ(avatars[1]->grab().toImage().pixelColor(25, 25), QColor(Qt::red));
  // Four tiles: others[0..3] row by row.
  const QImage four = avatars[4]->grab().toImage();
  // The sample points sit near the middle of each quarter of the 50 pixel avatar.
  EXPECT_EQ(four.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(four.pixelColor(37, 12), QColor(Qt::blue));
  EXPECT_EQ(four.pixelColor(12, 37), QColor(Qt::green));
  EXPECT_EQ(four.pixelColor(37, 37), QColor(Qt::magenta));
  // Three tiles: others[0] on top, others[2] bottom left, others[1] bottom right.
  const QImage three = avatars[3]->grab().toImage();
  // The three tiles overlap, so each point is taken where one tile alone lies: the lower tiles
  // start at y = 22, which leaves y = 8 to the top one.
  EXPECT_EQ(three.pixelColor(28, 8), QColor(Qt::red));
  EXPECT_EQ(three.pixelColor(6, 44), QColor(Qt::green));
  EXPECT_EQ(three.pixelColor(44, 44), QColor(Qt::blue));
}

TEST_F(CompositeAvatarTest, CodeZeroIsDroppedAndUnknownCodesStillCount) {
  // Dropping "0" leaves three members, me and two others, hence two tiles.
  MultipleProfile dropped(kGroup, {QStringLiteral("0"), kMe, QStringLiteral("21"), QStringLiteral("22")});
  EXPECT_EQ(dropped.members().size(), 3);
  EXPECT_EQ(dropped.kind(), MultipleProfileKind::member2build);
  EXPECT_EQ(dropped.otherPictures(), (QStringList{pictures.address(Qt::red), pictures.address(Qt::blue)}));

  // Codes that are not in the pool still become members carrying their code, so the layout follows
  // the length of the list and not what the pool holds.
  MultipleProfile unknown(kGroup, {kMe, QStringLiteral("98"), QStringLiteral("99")});
  ASSERT_EQ(unknown.members().size(), 3);
  EXPECT_EQ(unknown.members()[1]->userCode, QStringLiteral("98"));
  EXPECT_EQ(unknown.kind(), MultipleProfileKind::member2build);
  // Placeholders have no picture: their tiles end on the fallback picture.
  ASSERT_TRUE(settle([&] {
    for (auto* p : unknown.pictures())
      if (p->showing() != Showing::error) return false;
    return true;
  }));
}

TEST_F(CompositeAvatarTest, AMemberListedTwiceLeavesNoTileReadingPastTheOthers) {
  // The kind follows the three listed codes and asks for two tiles, but leaving me out leaves one
  // other. The second tile must get an empty address instead of an index past the end.
  MultipleProfile twice(kGroup, {kMe, kMe, QStringLiteral("21")});
  EXPECT_EQ(twice.kind(), MultipleProfileKind::member2build);
  EXPECT_EQ(twice.otherPictures().size(), 1);
  ASSERT_EQ(twice.pictures().size(), 2);
  EXPECT_EQ(twice.pictures()[1]->picture().address(), QString());
}

TEST_F(CompositeAvatarTest, ARoomWhoseOnlyOtherHasNoPictureShowsTheDefault) {
  // Member 30 is in the pool but has an empty picture address, so the single tile shows the fixed
  // default without a load.
  pooled(QStringLiteral("30"), QString());
  MultipleProfile avatar(kGroup, {kMe, QStringLiteral("30")});
  ASSERT_EQ(avatar.pictures().size(), 1);
  EXPECT_EQ(avatar.pictures()[0]->showing(), Showing::fixed);
}

}  // namespace
