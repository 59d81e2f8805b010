// Display orders from outside: a number beyond int (1e300 was undefined
// behaviour when cut to int, 2^31 wrapped to the front) places its record
// after all its siblings on the editor's outline and among a member's
// notes, and is written back as the sender wrote it; the honest orders
// beside it keep their places.

#include "records/data/edr_records.h"
#include "records/editor/edr_outline.h"
#include "state/edr_providers.h"

#include "foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using tixo::Json;
using tixo::records::editor::edr_editor::buildRows;
using tixo::records::editor::edr_editor::Row;
using tixo::records::editor::edr_editor::Sources;

constexpr int kUnplaced = EdrRecord::kUnplacedOrder;

Json withOrder(Json map, Json order) {
  map["displayorder"] = std::move(order);
  return map;
}

TEST(RecordOrders, AnOrderBeyondIntIsUnplaced) {
  struct Case {
    const char* what;
    Json order;
    int read;
  };
  const Case cases[] = {
      {"1e300", 1e300, kUnplaced},
      {"-1e300", -1e300, kUnplaced},
      {"NaN", std::nan(""), kUnplaced},
      {"2^31", std::int64_t(1) << 31, kUnplaced},
      {"-2^31 - 1", -(std::int64_t(1) << 31) - 1, kUnplaced},
      {"2^64 - 1", std::numeric_limits<std::uint64_t>::max(), kUnplaced},
      {"digits beyond int", "99999999999", kUnplaced},
      {"-2^31, the lowest int", -(std::int64_t(1) << 31), std::numeric_limits<int>::min()},
      {"3", 3, 3},
      {"2.7, its fraction cut", 2.7, 2},
      {"-5", -5, -5},
      {"the digits 4", "4", 4},
      {"a text that is no number", "넷", 0},
      {"null", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json section = withOrder(Json{{"no", "5"}, {"title", "가"}, {"tabcode", "T"}}, c.order);
    EXPECT_EQ(EdrSection::fromJson(section)->displayorder, c.read);
    const Json note = withOrder(
        Json{{"no", "8"}, {"activitycode", "A"}, {"studentusercode", "20"}, {"content", "x"}}, c.order);
    EXPECT_EQ(EdrActivityContent::fromJson(note)->displayorder, c.read);
  }
}

TEST(RecordOrders, AnUnplacedOrderIsWrittenBackAsTheSenderWroteIt) {
  const EdrSectionPtr far = EdrSection::fromJson(
      Json::parse(R"({"no": "5", "title": "가", "tabcode": "T", "displayorder": 1e300})"));
  EXPECT_EQ(far->toJson()["displayorder"], Json(1e300));
  // Moved among its siblings, it has a place of its own.
  far->displayorder = 2;
  EXPECT_EQ(far->toJson()["displayorder"], Json(2));
  const EdrActivityContentPtr note = EdrActivityContent::fromJson(Json::parse(
      R"({"no": "8", "activitycode": "A", "studentusercode": "20", "content": "x", "displayorder": 2147483648})"));
  EXPECT_EQ(note->toJson()["displayorder"], Json(std::int64_t(1) << 31));
  const EdrSectionPtr honest =
      EdrSection::fromJson(Json::parse(R"({"no": "6", "title": "나", "tabcode": "T", "displayorder": "3"})"));
  EXPECT_EQ(honest->toJson()["displayorder"], Json(3));
}

// The editor's outline: sections by display order, then code; the
// unplaced ones after every placed one, among themselves by code. A
// member's notes the same.
TEST(RecordOrders, UnplacedRecordsSortAfterTheirSiblings) {
  const Json tab = Json::parse(R"({"no": "T", "title": "탭", "edrcode": "E", "displayorder": 0})");
  EDR_TAB_INSTANCE().mergeByCode({EdrTab::fromJson(tab)});
  const struct {
    const char* no;
    Json order;
  } sections[] = {
      {"1", 1e300}, {"2", 2}, {"3", -1e300}, {"4", std::int64_t(1) << 31}, {"5", 1}, {"6", "3"}, {"7", -7},
  };
  QList<EdrSectionPtr> sectionRecords;
  for (const auto& s : sections)
    sectionRecords << EdrSection::fromJson(
        withOrder(Json{{"no", s.no}, {"title", std::string("절") + s.no}, {"tabcode", "T"}}, s.order));
  EDR_SECTION_INSTANCE().mergeByCode(sectionRecords);
  EDR_ACTIVITY_INSTANCE().mergeByCode({EdrActivity::fromJson(
      Json::parse(R"({"no": "A", "title": "활동", "sectioncode": "5", "displayorder": 0})"))});
  EDR_MAIN_INSTANCE().currentEdrCode = QStringLiteral("E");  // the open document
  EDR_USER_INSTANCE().mergeByCode({tixo::records::model_edr_user::fromJson(Json::parse(
      R"({"no": "M", "edrcode": "E", "groupcode": "G", "usercode": "20", "username": "이하나", "del_yn": "N"})"))});
  QList<EdrActivityContentPtr> notes;
  const struct {
    const char* no;
    Json order;
    const char* content;
  } noteRows[] = {
      {"81", 1e300, "먼"}, {"82", 1, "첫"}, {"83", std::int64_t(1) << 31, "더 먼"}, {"84", 2, "둘"}};
  for (const auto& n : noteRows)
    notes << EdrActivityContent::fromJson(withOrder(
        Json{{"no", n.no}, {"activitycode", "A"}, {"studentusercode", "20"}, {"content", n.content}},
        n.order));
  EDR_ACTIVITY_CONTENT_INSTANCE().mergeByCode(notes);

  const QList<Row> rows = buildRows(QStringLiteral("E"), tixo::records::editor::edr_editor::processHolders());
  QStringList sectionOrder;
  QStringList memberNotes;
  for (const Row& r : rows) {
    if (r.kind == Row::Kind::section) sectionOrder << r.code;
    if (r.kind == Row::Kind::member) memberNotes = r.notes;
  }
  EXPECT_EQ(sectionOrder, (QStringList{"7", "5", "2", "6", "1", "3", "4"}));
  EXPECT_EQ(memberNotes, (QStringList{"첫", "둘", "먼", "더 먼"}));
}

}  // namespace
