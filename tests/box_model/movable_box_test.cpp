// The input item record: reading rules key by key, the 27-key stored form,
// colour texts, the older templates' maps, copies, and the maps that fail.

#include "box_test_support.h"

#include "box/model/movable_box_model.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using box_test::Doc;
using box_test::json;
using box_test::text;
using tixo::Json;

// A radio item of a stored box, every key set.
const char* const kRadioItem = R"({
  "px": 120.5, "py": 300.0, "width": 200.0, "height": 80.0, "fontscale": 1.2,
  "pageindex": 2, "index": 4, "parentindex": -1, "color": "#8EBCC9",
  "visible": true, "focus": true, "isselected": true, "type": "radio",
  "name": "참석 여부", "value": null, "bnecessity": true, "isalterflag": false,
  "limitcount": 0, "targetgroupid": 0, "targetuserid": "0",
  "targetusercodes": [], "forwardsusercodes": [],
  "listitems": [], "radioitems": [{"name": "참석", "value": true}, {"name": "불참", "value": false}],
  "formatitems": [], "formatcode": "", "align": "CENTER_LEFT"
})";

// Its first option mark: a child placed from the parent's corner.
const char* const kOptionMark = R"({
  "px": 10.0, "py": 22.0, "width": 36.0, "height": 36.0, "fontscale": 1.0,
  "pageindex": 2, "index": 5, "parentindex": 4, "color": "#FF0000",
  "visible": true, "focus": false, "isselected": false, "type": "checkbox",
  "name": "", "value": true, "bnecessity": false, "isalterflag": false,
  "limitcount": -1, "targetgroupid": 0, "targetuserid": "0",
  "targetusercodes": [], "forwardsusercodes": [], "listitems": [],
  "radioitems": [], "formatitems": [], "formatcode": "", "align": "CENTER"
})";

// A map of the older templates: twenty keys only.
const char* const kOldTemplateItem = R"({
  "px": 50.0, "py": 60.0, "width": 300.0, "height": 40.0, "pageindex": 1, "index": 0,
  "color": "#6EA9E6", "visible": true, "focus": false, "isselected": false,
  "type": "text", "name": "성명", "bnecessity": true, "isalterflag": false,
  "limitcount": 20, "targetgroupid": 0, "targetuserid": "0",
  "targetusercodes": [], "forwardsusercodes": [], "listitems": []
})";

MovableBoxDataPtr read(const char* t) {
  const Doc d(t);
  return MovableBoxData::fromJson(d.root());
}

// kOldTemplateItem with one key replaced (or removed when value is null).
std::string withKey(const char* key, const char* value) {
  Json m = json(kOldTemplateItem);
  if (value)
    m[key] = json(value);
  else
    m.erase(key);
  return text(m);
}

MovableBoxDataPtr readWith(const char* key, const char* value) {
  const Doc d(withKey(key, value));
  return MovableBoxData::fromJson(d.root());
}

TEST(MovableBoxRead, RadioItemWithEveryKey) {
  const MovableBoxDataPtr d = read(kRadioItem);
  EXPECT_EQ(d->pageIndex, 2);
  EXPECT_EQ(d->index, 4);
  EXPECT_EQ(d->parentIndex, -1);
  EXPECT_TRUE(d->isTopLevel());
  EXPECT_EQ(d->color, 0xFF8EBCC9u);
  EXPECT_DOUBLE_EQ(d->px, 120.5);
  EXPECT_DOUBLE_EQ(d->fontScale, 1.2);
  EXPECT_TRUE(d->visible);
  EXPECT_TRUE(d->focus);
  EXPECT_TRUE(d->isSelected);
  EXPECT_EQ(d->type, "radio");
  EXPECT_EQ(d->name, "참석 여부");
  EXPECT_TRUE(d->value.is_null());
  EXPECT_TRUE(d->bNecessity);
  ASSERT_EQ(d->radioItems.size(), 2);
  EXPECT_EQ(text(d->radioItems[0]), R"({"name":"참석","value":true})");
  EXPECT_EQ(d->align, "CENTER_LEFT");
  EXPECT_FALSE(d->anchorOffset);
  EXPECT_FALSE(d->anchorSize);
}

TEST(MovableBoxRead, NestedOptionMarkKeepsItsParentAndValue) {
  const MovableBoxDataPtr d = read(kOptionMark);
  EXPECT_EQ(d->parentIndex, 4);
  EXPECT_FALSE(d->isTopLevel());
  EXPECT_EQ(d->type, "checkbox");
  EXPECT_EQ(d->value, Json(true));
  EXPECT_EQ(d->color, 0xFFFF0000u);
  EXPECT_EQ(d->limitCount, -1);
  EXPECT_FALSE(d->hasLimit());
}

TEST(MovableBoxRead, OlderTemplateMapGetsTheDefaults) {
  const MovableBoxDataPtr d = read(kOldTemplateItem);
  EXPECT_DOUBLE_EQ(d->fontScale, 1.0);
  EXPECT_EQ(d->parentIndex, -1);
  EXPECT_TRUE(d->radioItems.isEmpty());
  EXPECT_TRUE(d->formatItems.isEmpty());
  EXPECT_EQ(d->formatCode, "");
  EXPECT_EQ(d->align, "CENTER");
  EXPECT_TRUE(d->value.is_null());
  EXPECT_EQ(d->limitCount, 20);
  EXPECT_TRUE(d->hasLimit());
  // Written back it has all 27 keys, "value" null among them.
  const Json out = d->toJson();
  EXPECT_EQ(out.size(), 27u);
  ASSERT_TRUE(out.contains("value"));
  EXPECT_TRUE(out["value"].is_null());
}

TEST(MovableBoxRead, MissingOptionalKeysTakeTheirDefaults) {
  EXPECT_EQ(readWith("limitcount", nullptr)->limitCount, -1);
  EXPECT_EQ(readWith("color", nullptr)->color, MovableBoxData::kDefaultColor);
  EXPECT_EQ(readWith("color", "null")->color, 0xFF6EA9E6u);
  EXPECT_EQ(readWith("type", nullptr)->type, "text");
  EXPECT_EQ(readWith("name", "null")->name, "");
  EXPECT_EQ(readWith("align", "null")->align, "CENTER");
  EXPECT_EQ(readWith("parentindex", "null")->parentIndex, -1);
  EXPECT_TRUE(readWith("targetusercodes", nullptr)->targetUserCodes.isEmpty());
  EXPECT_TRUE(readWith("forwardsusercodes", "null")->forwardsUserCodes.isEmpty());
  EXPECT_TRUE(readWith("listitems", nullptr)->listItems.isEmpty());
}

TEST(MovableBoxRead, TargetUserIdIsTakenInTextForm) {
  EXPECT_EQ(readWith("targetuserid", "0")->targetUserId, "0");
  EXPECT_EQ(readWith("targetuserid", R"("1204")")->targetUserId, "1204");
  EXPECT_EQ(readWith("targetuserid", nullptr)->targetUserId, "");
  EXPECT_EQ(readWith("targetuserid", "null")->targetUserId, "");
}

TEST(MovableBoxRead, ApprovalTargetsKeepTheirOrderAndPlaceholders) {
  const MovableBoxDataPtr d = readWith("targetusercodes", R"(["12", "UNDEFINED", "9"])");
  EXPECT_EQ(d->targetUserCodes, QStringList({"12", "UNDEFINED", "9"}));
}

TEST(MovableBoxRead, VisibleIsTrueOnlyForTrueAndTheNumberOne) {
  const struct {
    const char* value;  // nullptr: key missing
    bool visible;
  } cases[] = {{"true", true},  {"1", true},      {"1.0", true},        {"false", false},
               {"0", false},    {"2", false},     {R"("true")", false}, {R"("1")", false},
               {"null", false}, {nullptr, false}, {"[]", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(readWith("visible", c.value)->visible, c.visible) << (c.value ? c.value : "missing");
  }
}

TEST(MovableBoxRead, FloatingFieldsAlsoTakeWholeNumbers) {
  const MovableBoxDataPtr d = readWith("px", "50");
  EXPECT_DOUBLE_EQ(d->px, 50.0);
}

TEST(MovableBoxRead, MapsThatCannotBeRead) {
  const struct {
    const char* key;
    const char* value;  // nullptr: key removed
  } cases[] = {
      {"px", nullptr},
      {"py", R"("60")"},
      {"width", "null"},
      {"height", "true"},
      {"pageindex", nullptr},
      {"pageindex", "1.5"},
      {"index", R"("0")"},
      {"targetgroupid", nullptr},
      {"focus", nullptr},
      {"isselected", R"("false")"},
      {"bnecessity", "1"},
      {"isalterflag", "null"},
      {"fontscale", R"("1.0")"},
      {"parentindex", "1.0"},
      {"limitcount", R"("20")"},
      {"type", "5"},
      {"name", "[]"},
      {"formatcode", "0"},
      {"align", "{}"},
      {"color", "123"},
      {"color", R"("#GGGGGG")"},
      {"color", R"("")"},
      {"targetusercodes", R"("[]")"},
      {"forwardsusercodes", "{}"},
      {"listitems", "null"},
      {"listitems", R"("[]")"},
      {"listitems", "[1]"},
      {"radioitems", R"([{"name": "a"}, "b"])"},
      {"formatitems", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(readWith(c.key, c.value), tixo::RecordError)
        << c.key << " = " << (c.value ? c.value : "missing");
  }
  EXPECT_THROW(read("[]"), tixo::RecordError);
}

// A place or size beyond the page space's bound would be past any int once
// scaled to pixels: the item fails its read (and costs only itself where
// items are read); an honest far one, thousands of pages down, reads.
TEST(MovableBoxRead, PlacesAndSizesBeyondThePageSpaceFail) {
  const struct {
    const char* key;
    const char* value;
    bool reads;
  } cases[] = {
      {"px", "1e300", false},  {"py", "-1e300", false},         {"width", "2147483648.0", false},
      {"width", "1e7", true},  {"height", "10000000.5", false}, {"fontscale", "1e300", false},
      {"py", "5000000", true}, {"px", "-12.5", true},
  };
  for (const auto& c : cases) {
    if (c.reads)
      EXPECT_NO_THROW(readWith(c.key, c.value)) << c.key << " = " << c.value;
    else
      EXPECT_THROW(readWith(c.key, c.value), tixo::RecordError) << c.key << " = " << c.value;
  }
}

TEST(MovableBoxWrite, TwentySevenKeysInTheirOrder) {
  const Json out = read(kRadioItem)->toJson();
  const std::vector<std::string> expected = {"px",
                                             "py",
                                             "width",
                                             "height",
                                             "fontscale",
                                             "pageindex",
                                             "index",
                                             "parentindex",
                                             "color",
                                             "visible",
                                             "focus",
                                             "isselected",
                                             "type",
                                             "name",
                                             "value",
                                             "bnecessity",
                                             "isalterflag",
                                             "limitcount",
                                             "targetgroupid",
                                             "targetuserid",
                                             "targetusercodes",
                                             "forwardsusercodes",
                                             "listitems",
                                             "radioitems",
                                             "formatitems",
                                             "formatcode",
                                             "align"};
  EXPECT_EQ(box_test::keysOf(out), expected);
}

TEST(MovableBoxWrite, RoundTripOfTopLevelAndNestedItems) {
  for (const char* fixture : {kRadioItem, kOptionMark}) {
    const Json first = read(fixture)->toJson();
    const Json second = MovableBoxData::fromJson(first)->toJson();
    EXPECT_EQ(text(first), text(second));
    // Only the selection flag differs from the stored map.
    Json expected = json(fixture);
    expected["isselected"] = false;
    EXPECT_EQ(first, expected);
  }
}

TEST(MovableBoxWrite, FloatsStayFloatsAndSelectionIsNeverStored) {
  MovableBoxData d;
  d.px = 10;
  d.py = 20;
  d.width = 100;
  d.height = 100;
  d.isSelected = true;
  d.focus = true;
  const std::string t = text(d.toJson());
  EXPECT_NE(t.find(R"("px":10.0,"py":20.0,"width":100.0,"height":100.0,"fontscale":1.0)"), std::string::npos)
      << t;
  EXPECT_NE(t.find(R"("focus":true,"isselected":false)"), std::string::npos) << t;
  EXPECT_NE(t.find(R"("targetuserid":"0")"), std::string::npos) << t;
}

TEST(MovableBoxCopy, ArgumentsReplaceOnlyTheirFields) {
  MovableBoxDataPtr d = read(kOptionMark);
  d->anchorOffset = QPointF(1, 2);
  d->anchorSize = QSizeF(3, 4);
  d->targetUserId = QStringLiteral("55");
  d->targetGroupId = 9;

  const MovableBoxDataPtr renamed = d->copyWith({.name = QStringLiteral("새 이름")});
  EXPECT_NE(renamed.get(), d.get());
  EXPECT_EQ(renamed->name, "새 이름");
  EXPECT_EQ(renamed->value, Json(true));  // kept
  EXPECT_FALSE(renamed->anchorOffset);
  EXPECT_FALSE(renamed->anchorSize);
  EXPECT_DOUBLE_EQ(renamed->px, d->px);
  EXPECT_EQ(renamed->index, d->index);
  EXPECT_EQ(renamed->pageIndex, d->pageIndex);
  EXPECT_EQ(renamed->targetUserId, "55");
  EXPECT_EQ(renamed->targetGroupId, 9);
  EXPECT_EQ(d->name, "");  // the source is untouched

  const MovableBoxDataPtr resized =
      d->copyWith({.height = 50.0, .parentIndex = 7, .type = QStringLiteral("signature"), .width = 60.0});
  EXPECT_DOUBLE_EQ(resized->width, 60.0);
  EXPECT_DOUBLE_EQ(resized->height, 50.0);
  EXPECT_EQ(resized->parentIndex, 7);
  EXPECT_EQ(resized->type, "signature");
}

TEST(MovableBoxCopy, EmptyTextClearsTheValueOtherValuesReplaceIt) {
  const MovableBoxDataPtr d = read(kOptionMark);
  EXPECT_TRUE(d->copyWith({.value = Json("")})->value.is_null());
  EXPECT_EQ(d->copyWith({.value = Json("홍길동")})->value, Json("홍길동"));
  EXPECT_EQ(d->copyWith({.value = Json(false)})->value, Json(false));
  EXPECT_EQ(d->copyWith({.value = Json::array()})->value, Json::array());
  EXPECT_EQ(d->copyWith({})->value, Json(true));
}

TEST(MovableBoxCopy, ListsOfTheCopyAreItsOwn) {
  const MovableBoxDataPtr d = read(kRadioItem);
  const MovableBoxDataPtr copy = d->copyWith({.targetUserCodes = QStringList{"12"}});
  copy->radioItems[0]["value"] = false;
  EXPECT_EQ(d->radioItems[0]["value"], Json(true));
  EXPECT_EQ(copy->targetUserCodes, QStringList{"12"});
  EXPECT_TRUE(d->targetUserCodes.isEmpty());
}

// --- colour texts ---

TEST(ColorUtilsText, ColourTextsRead) {
  const struct {
    const char* text;
    QRgb color;
  } cases[] = {
      {"#8EBCC9", 0xFF8EBCC9},
      {"8EBCC9", 0xFF8EBCC9},
      {"#8ebcc9", 0xFF8EBCC9},
      {"#808EBCC9", 0x808EBCC9},
      {"808EBCC9", 0x808EBCC9},
      {"#FFF", 0x00000FFF},
      {"FFF", 0x00000FFF},
      {"#ABCDE", 0x0FFABCDE},
      {"#000000", 0xFF000000},
      {"1#23456", 0xFF123456},
      // Six characters with the "#" get the prefix too: "ff" + "8EBCC".
      {"#8EBCC", 0x0FF8EBCC},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorUtils::colorFromString(QString::fromLatin1(c.text)), c.color) << c.text;
  }
}

TEST(ColorUtilsText, TextsThatAreNotColoursFail) {
  for (const char* bad : {"#GGGGGG", "", "#", "##123456", "#12 456", "-123456", "#FFFFFFFFFFFFFFFFF"}) {
    const QString t = QString::fromLatin1(bad);
    EXPECT_THROW(ColorUtils::colorFromString(t), tixo::RecordError) << bad;
    EXPECT_FALSE(ColorUtils::tryColorFromString(t)) << bad;
  }
}

TEST(ColorUtilsText, ColoursWriteWithoutAlpha) {
  const struct {
    QRgb color;
    const char* text;
  } cases[] = {{0xFF8EBCC9, "#8EBCC9"}, {0x808EBCC9, "#8EBCC9"}, {0x00000FFF, "#000FFF"},
               {0xFF000000, "#000000"}, {0x00000000, "#000000"}, {0xFFABCDEF, "#ABCDEF"}};
  for (const auto& c : cases) EXPECT_EQ(ColorUtils::colorToHex(c.color).toStdString(), c.text);
}

TEST(ColorUtilsText, AColourWrittenAndReadBackIsOpaque) {
  MovableBoxDataPtr d = read(kOldTemplateItem);
  d->color = 0x808EBCC9;
  const MovableBoxDataPtr back = MovableBoxData::fromJson(d->toJson());
  EXPECT_EQ(back->color, 0xFF8EBCC9u);
  EXPECT_EQ(d->toJson()["color"], Json("#8EBCC9"));
}

}  // namespace
