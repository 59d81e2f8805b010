// The room background picker: palette, layout sizes, the stored choice per
// room, and the picker without a loaded preferences store.

#include "widgets/color_picker.h"
#include "misc_fixture.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a chat through the same JSON parsing that makes a room, with the group code and room type
// copied from the parsed room. The picker's storage key is formed from the group and room codes,
// so these two arguments decide which stored choice it sees.
VekoChatDataPtr chatOf(const char* group, const char* room) {
  tixo::Json map = tixo::Json::object();
  map["roomcode"] = room;
  map["groupcode"] = group;
  map["roomtype"] = "2";
  RoomMainPtr r = RoomMain::fromJson(map);
  return std::make_shared<VekoChatData>(
      VekoChatData::Init{.groupCode = r->groupCode, .roomInfo = r, .roomType = r->roomType});
}

TEST(ColorPickerLayout, PaletteAndSizes) {
  const QRgb expected[] = {0xFFC9D8EA, 0xFFFAFAFA, 0xFFE7E7E7, 0xFFCCCDD0,
                           0xFFDAD8F5, 0xFFF3DDCD, 0xFFE4C1EA, 0xFFD6E6C9};
  const QList<QColor>& palette = tixo::widgets::veko_color_picker::roomBackgroundPalette();
  ASSERT_EQ(palette.size(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(palette.at(i).rgba(), expected[i]) << i;

  struct Row {
    qreal width;
    qreal block;
  };
  // The block grows by one pixel for eight pixels of width: from 390 to 1026 is 636, and 636 / 8 =
  // 79.5 on top of 53 gives 132.5. At 126 only the 10 above and below remain, with no height left
  // for a cell.
  for (const Row& r : {Row{390, 53}, Row{1026, 132.5}, Row{126, 20}}) {
    EXPECT_DOUBLE_EQ(tixo::widgets::veko_color_picker::blockHeight(r.width), r.block) << r.width;
  }
  const QList<QRectF> cells = tixo::widgets::veko_color_picker::cellRects(390, 8);
  ASSERT_EQ(cells.size(), 8);
  EXPECT_DOUBLE_EQ(cells.first().left(), 26);         // 16 margin + 10 around the grid
  EXPECT_NEAR(cells.last().right(), 390 - 26, 1e-9);  // symmetric
  EXPECT_NEAR(cells.at(1).left() - cells.at(0).right(), 10, 1e-9);
  EXPECT_DOUBLE_EQ(cells.first().height(), 33);  // block 53 less 10 above and below
  EXPECT_EQ(tixo::widgets::veko_color_picker::cellAt(390, 8, cells.at(5).center()), 5);
  // A point at x = 5 lies left of the first cell, which starts at 26, so no cell is hit.
  EXPECT_EQ(tixo::widgets::veko_color_picker::cellAt(390, 8, QPointF(5, 20)), -1);
}

TEST(ColorPickerChoice, RememberedPerRoomAcrossARestart) {
  auto store = misc_test::openPrefs();
  std::vector<int> reported;
  {
    VekoColorPicker picker([&](int i) { reported.push_back(i); },
                           tixo::widgets::veko_color_picker::roomBackgroundPalette(), chatOf("G1", "R1"));
    EXPECT_EQ(picker.selectedIndex(), -1);  // never configured
    // The height has to follow from the same width that is given to cellRects, or the click below
    // could miss the cell as it is laid out.
    picker.resize(390, picker.heightForWidth(390));
    picker.show();
    const QRectF cell = tixo::widgets::veko_color_picker::cellRects(390, 8).at(4);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, cell.center().toPoint());
    EXPECT_EQ(picker.selectedIndex(), 4);
    misc_test::saveScreen(picker, QStringLiteral("color_picker_selected"));
  }
  EXPECT_EQ(reported, std::vector<int>{4});
  // The key joins the group and room codes, which keeps equal room codes in different groups
  // apart.
  EXPECT_EQ(store->getInt(QStringLiteral("ROOM_BG_COLOR_SELECTION_G1_R1")), 4);

  // The same room code in another group keeps its own choice.
  VekoColorPicker other(nullptr, tixo::widgets::veko_color_picker::roomBackgroundPalette(),
                        chatOf("G2", "R1"));
  EXPECT_EQ(other.selectedIndex(), -1);
  // Choosing a cell works without a callback; the choice is still stored.
  other.selectCell(7);
  EXPECT_EQ(store->getInt(QStringLiteral("ROOM_BG_COLOR_SELECTION_G2_R1")), 7);
  EXPECT_EQ(store->getInt(QStringLiteral("ROOM_BG_COLOR_SELECTION_G1_R1")), 4);

  // After a restart the store is read from its file again.
  misc_test::run(store->flush());
  // The order matters: the flush brings the choice to the file, the source lets go of its raw
  // pointer, and only then is the store destroyed and a new one opened from that file.
  misc_test::detachPrefs();
  store.reset();
  auto reopened = misc_test::openPrefs();
  VekoColorPicker again(nullptr, tixo::widgets::veko_color_picker::roomBackgroundPalette(),
                        chatOf("G1", "R1"));
  EXPECT_EQ(again.selectedIndex(), 4);
  misc_test::detachPrefs();
}

TEST(ColorPickerChoice, WithoutAStoreReportsAndMarksButStoresNothing) {
  misc_test::detachPrefs();
  // Installs a source that answers null, as opposed to having no source set.
  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource([] { return nullptr; });
  int reported = -1;
  VekoColorPicker picker([&](int i) { reported = i; },
                         tixo::widgets::veko_color_picker::roomBackgroundPalette(), chatOf("G1", "R9"));
  EXPECT_EQ(picker.selectedIndex(), -1);
  picker.selectCell(2);
  EXPECT_EQ(reported, 2);
  EXPECT_EQ(picker.selectedIndex(), 2);
  misc_test::detachPrefs();
  // A real store is opened afterwards to show that the earlier choice did not reach the file and
  // was not kept back for later.
  auto store = misc_test::openPrefs();
  EXPECT_FALSE(store->contains(QStringLiteral("ROOM_BG_COLOR_SELECTION_G1_R9")));
  misc_test::detachPrefs();
}

TEST(ColorPickerChoice, OutOfPaletteIndexIsIgnored) {
  int reported = -1;
  VekoColorPicker picker([&](int i) { reported = i; },
                         tixo::widgets::veko_color_picker::roomBackgroundPalette(), nullptr);
  // With eight colours the last valid index is 7, so 8 is the first one past the end. Neither call
  // may report or mark anything, and the picker accepts a null chat here.
  picker.selectCell(8);
  picker.selectCell(-1);
  EXPECT_EQ(reported, -1);
  EXPECT_EQ(picker.selectedIndex(), -1);
}

}  // namespace
