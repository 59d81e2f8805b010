// The five stored form templates: their sizes, pages, stored generations and
// what loading one into the editor does.

#include "box_editor_support.h"

#include "box/editor/box_templates.h"

#include <QMap>

using namespace box_editor_test;

namespace {

// Loads the stored form templates through the holder and checks what arrives: item counts, pages,
// parent links, values for absent keys and undo entries. Before each case the fixture signs in,
// drops the document and loads an empty list, because the cases all work on what holder() returns.
// A case then hands a stored list to loadBoxData and reads the result back from the holder's
// boxes. The last two cases load twice, to show that a load can be undone and that edits stay out
// of the stored list.
class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    signInMember();
    holder().setDocument(nullptr, false, false);
    holder().loadBoxData(std::nullopt, {});
  }
};

TEST_F(Templates, CountsPagesAndStoredGenerations) {
  struct Case {
    int n;
    qsizetype items;
    std::size_t keys;
    QMap<std::int64_t, int> pages;
  };
  // The page counts of a set add up to its item count: for set 5, 49 + 17 + 15 + 3 + 24 = 108.
  const QList<Case> cases = {
      {1, 10, 26, {{1, 10}}},
      {2, 29, 20, {{1, 29}}},
      {3, 44, 20, {{1, 44}}},
      {4, 27, 26, {{1, 27}}},
      {5, 108, 27, {{1, 49}, {2, 17}, {3, 15}, {4, 3}, {5, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const QList<tixo::Json>& stored = tixo::box::saved_data::storedData(c.n);
    ASSERT_EQ(stored.size(), c.items);
    for (qsizetype i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].size(), c.keys);
      EXPECT_EQ(stored[i]["index"].get<std::int64_t>(), i);
      EXPECT_TRUE(stored[i]["px"].is_number_float());
      // Stored as an integer but read into a string, which is why the loaded item is compared with
      // "0" further down.
      EXPECT_TRUE(stored[i]["targetuserid"].is_number_integer());
    }
    // The number passed first does not move the items: with 1, set 5 still spreads over pages 1 to
    // 5.
    ASSERT_TRUE(holder().loadBoxData(1, stored));
    EXPECT_EQ(holder().boxes.size(), c.items);
    EXPECT_TRUE(listIsSound());
    QMap<std::int64_t, int> pages;
    for (const auto& item : holder().boxes) {
      // A page met for the first time starts at 0, so an item on an unexpected page adds a key and
      // the final comparison fails.
      ++pages[item->pageIndex];
      EXPECT_EQ(item->targetUserId, QStringLiteral("0"));
      EXPECT_EQ(item->limitCount, 0);
      EXPECT_FALSE(item->visible);
      // A child lies inside its parent, on its page.
      if (item->parentIndex >= 0) {
        // parentIndex can be used as a list position because stored entry i carries index i.
        const auto& parent = holder().boxes[item->parentIndex];
        EXPECT_EQ(parent->pageIndex, item->pageIndex);
        // A child's position counts from its parent's corner, so it is held against the parent's
        // width alone, without the parent's px.
        EXPECT_LE(item->px + item->width, parent->width);
        EXPECT_LE(item->py + item->height, parent->height);
      }
    }
    EXPECT_EQ(pages, c.pages);
  }
  EXPECT_TRUE(tixo::box::saved_data::storedData(6).isEmpty());
  EXPECT_TRUE(tixo::box::saved_data::storedData(0).isEmpty());
}

TEST_F(Templates, TheReplyFormLoadsWithItsMarksUnderTheRadio) {
  // Set-up has already gone through loadBoxData, so entries are counted from here and not from
  // zero.
  const qsizetype before = holder().undoBuffer.size();
  ASSERT_TRUE(holder().loadBoxData(1, tixo::box::saved_data::stored_data1()));
  ASSERT_EQ(holder().boxes.size(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(holder().boxes[i]->index, i);
  for (int i = 7; i <= 9; ++i) {
    EXPECT_EQ(holder().boxes[i]->parentIndex, 4);
    EXPECT_EQ(holder().boxes[i]->type, QStringLiteral("checkbox"));
  }
  EXPECT_EQ(holder().boxes[4]->type, QStringLiteral("radio"));
  EXPECT_EQ(holder().boxes[4]->radioItems.size(), 3);
  EXPECT_EQ(holder().getChildrens(4).size(), 3);
  EXPECT_EQ(holder().undoBuffer.size(), before + 1);
  EXPECT_EQ(holder().undoBuffer.last().code, QStringLiteral("LOADS_BOX_DATA"));
  // The snapshot is the list as it stands after the load, with all ten items in it.
  EXPECT_EQ(holder().undoBuffer.last().snapshot.size(), 10);
}

TEST_F(Templates, OlderGenerationsReadWithTheReaderDefaults) {
  for (int n : {2, 3}) {
    holder().loadBoxData(1, tixo::box::saved_data::storedData(n));
    for (const auto& item : holder().boxes) {
      EXPECT_DOUBLE_EQ(item->fontScale, 1.0);
      EXPECT_EQ(item->parentIndex, -1);
      EXPECT_EQ(item->align, QStringLiteral("CENTER"));
      EXPECT_TRUE(item->radioItems.isEmpty());
      EXPECT_TRUE(item->formatItems.isEmpty());
      EXPECT_TRUE(item->formatCode.isEmpty());
      EXPECT_TRUE(item->value.is_null());
    }
  }
  // The two single-box radios of the application have no entries and no marks.
  for (int i : {22, 40}) {
    // The list still holds set 3, the last one the loop loaded, so 22 and 40 are positions among
    // its 44 items.
    EXPECT_EQ(holder().boxes[i]->type, QStringLiteral("radio"));
    EXPECT_TRUE(holder().getChildrens(i).isEmpty());
  }
}

TEST_F(Templates, TheFivePageSetKeepsItsPagesAndApproval) {
  ASSERT_TRUE(holder().loadBoxData(3, tixo::box::saved_data::stored_data5()));
  EXPECT_EQ(holder().undoBuffer.last().code, QStringLiteral("LOADS_BOX_DATA"));
  QList<std::int64_t> pageThree;
  for (const auto& item : holder().boxes)
    if (item->pageIndex == 3 && item->isTopLevel()) pageThree << item->index;
  // Eleven top-level items; with the four marks under item 101 they make up the 15 that set 5 has
  // on page 3.
  EXPECT_EQ(pageThree, (QList<std::int64_t>{48, 49, 50, 51, 52, 53, 54, 55, 89, 101, 107}));
  QList<std::int64_t> marks;
  for (const auto& child : holder().getChildrens(101)) marks << child->index;
  EXPECT_EQ(marks, (QList<std::int64_t>{102, 103, 104, 105}));

  const MovableBoxDataPtr approval = holder().getApprovalNode();
  ASSERT_TRUE(approval);
  EXPECT_EQ(approval->index, 3);
  EXPECT_EQ(approval->targetUserCodes, QStringList(4, QStringLiteral("UNDEFINED")));
  EXPECT_EQ(holder().getChildrens(3).size(), 4);
  int optional = 0;
  int alt = 0;
  for (const auto& item : holder().boxes) {
    optional += !item->bNecessity;
    alt += item->isAlterFlag;
  }
  EXPECT_EQ(optional, 42);
  EXPECT_EQ(alt, 9);
  EXPECT_EQ(holder().boxes[1]->formatCode, QStringLiteral("${value1}학년 ${value2}반 ${value3}번 "));
  EXPECT_EQ(holder().boxes[51]->formatItems.size(), 6);  // a number item carrying the period code
}

TEST_F(Templates, ALoadReplacesEveryPageAndUndoReturns) {
  holder().loadBoxData(1, tixo::box::saved_data::stored_data1());
  addItem(3, QStringLiteral("mine"));
  // Records the list with eleven items, ten loaded and one added, which is the state the undo
  // below has to bring back.
  holder().addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), 3);
  holder().addSelection(0);
  holder().loadBoxData(1, tixo::box::saved_data::stored_data4());
  EXPECT_EQ(holder().boxes.size(), 27);
  EXPECT_TRUE(holder().selectedBoxes.isEmpty());
  for (const auto& item : holder().boxes) EXPECT_FALSE(item->isSelected);
  holder().undo();
  EXPECT_EQ(holder().boxes.size(), 11);
  EXPECT_EQ(holder().boxes.last()->name, QStringLiteral("mine"));
}

TEST_F(Templates, EditsOfLoadedItemsNeverReachTheTemplate) {
  holder().loadBoxData(1, tixo::box::saved_data::stored_data1());
  // If the loaded item shared its entries with the stored list, the second load would bring this
  // true back.
  holder().boxes[4]->radioItems[0]["value"] = true;
  holder().boxes[0]->name = QStringLiteral("changed");
  holder().loadBoxData(1, tixo::box::saved_data::stored_data1());
  EXPECT_EQ(holder().boxes[4]->radioItems[0]["value"], tixo::Json(false));
  EXPECT_EQ(holder().boxes[0]->name, QStringLiteral("학년"));
}

}  // namespace
