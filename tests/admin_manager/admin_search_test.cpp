// The member search: the query language over a small school (AND by blanks
// and tabs, OR by commas and line breaks, NOT by "-", column parts with
// their names in three languages), the rewrite of the search field, and the
// hint of each kind of group.

#include "admin_fixture.h"

#include "admin/admin_search.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::admin;

QStringList codes(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* c : list) out << QString::fromLatin1(c);
  return out;
}

struct QueryCase {
  const char* query;
  QStringList kept;
};

TEST(AdminSearch, TheQueriesKeepTheMembersTheyName) {
  const admin_test::Fixture school = admin_test::school();
  const QStringList all = codes({"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9"});
  const QueryCase cases[] = {
      {"", all},
      {"   ", all},
      // Search words hold 임직원 (a duty) and 담임 (a homeroom teacher).
      {"임직원 -담임", codes({"u3"})},
      {"2학년,3학년 담임", codes({"u1", "u5"})},
      // A line break is an OR; the guardian sits in the room "2학년 3반".
      {"2학년\n3학년", codes({"u1", "u4", "u5", "u6", "u8", "u9"})},
      // Padded to two characters: 3, 13 and 30 hold a 3; 1 and 4 do not.
      {"반:3", codes({"u1", "u4", "u6", "u7"})},
      // By the room's name (과학 57기 동아리) and by its code (57).
      {"방:57", codes({"u1", "u2", "u4", "u5", "u8", "u9"})},
      {"-", {}},
      {"과학,-학생", codes({"u1", "u2", "u3", "u5", "u8", "u9"})},
      {"-학생,2학년", codes({"u1", "u8"})},
      {"xyz:abc", all},
      {"ROLE:일반", codes({"u8"})},
      {"유형:일반", codes({"u8"})},
      {"-유형:일반", codes({"u1", "u2", "u3", "u4", "u5", "u6", "u7", "u9"})},
      {"유형::학생", codes({"u4", "u6", "u7", "u9"})},
      {"김\t2학년", codes({"u1"})},
      {"등록일:2024년3월", codes({"u1", "u2"})},
      {"이름:서준", codes({"u4", "u8"})},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(school.matching(QString::fromUtf8(c.query)), c.kept);
  }
}

struct ParseCase {
  const char* query;
  QStringList terms;
};

TEST(AdminSearch, TheQueryBreaksIntoTermsAtBlanksTabsAndLineBreaks) {
  const ParseCase cases[] = {
      {"a b", codes({"a", "b"})},
      {" a", codes({"a"})},
      {"a  b", codes({"a", "b"})},
      // Only the first empty word and the first empty term go.
      {"a    b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
      {"a\nb c", codes({"a,b", "c"})},
      // A line break right after a blank starts a term of its own.
      {"a \nb", codes({"a", "b"})},
      {"a\tb", codes({"a", "b"})},
      {"", {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(search::parseTerms(QString::fromUtf8(c.query)), c.terms);
  }
}

struct RewriteCase {
  const char* query;
  const char* field;  // null: the field is left as it is
};

TEST(AdminSearch, LineBreaksAndTabsAreRewrittenInTheField) {
  const RewriteCase cases[] = {
      {"2학년\n3학년", "2학년,3학년"}, {"김\t2학년", "김 2학년"}, {"a,,b\n", "a,b"}, {"\n2학년", "2학년"},
      {"2학년 3학년", nullptr},        {"2학년,3학년", nullptr},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.query);
    const QString query = QString::fromUtf8(c.query);
    const std::optional<QString> field = search::rewrittenQuery(query, search::parseTerms(query));
    if (c.field) {
      ASSERT_TRUE(field);
      EXPECT_EQ(*field, QString::fromUtf8(c.field));
    } else {
      EXPECT_FALSE(field);
    }
  }
}

TEST(AdminSearch, ColumnNamesInThreeLanguagesGiveTheirKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"이름", "username"},   {"NAME", "username"},     {"Name", "username"},
      {"名前", "username"},   {"role", "usertype"},     {"-유형", "usertype"},
      {"group", "userclass"}, {"kumi", "userclass"},    {"부서", "userdept"},
      {"업무", "userduty"},   {"방", "room"},           {"우리의_방", "room"},
      {"id", "usernumber"},   {"등록일", "insertdate"}, {"shuuseubi", "modifydate"},
      {" 이름", "undefined"}, {"xyz", "undefined"},
  };
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(search::getKeyByCellName(QString::fromUtf8(name)), QString::fromLatin1(key));
  }
}

TEST(AdminSearch, TheHintFollowsTheKindOfGroup) {
  const QString syntax =
      QStringLiteral("검색어 or 칼럼명:검색어 / AND(띄어쓰기,탭), OR(쉼표,줄넘김), NOT(-값)");
  const TypeLabels school{QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반"), {}, {}};
  const TypeLabels company{QStringLiteral("임직원"), QStringLiteral("사원"), QStringLiteral("일반"), {}, {}};
  const QString schoolHint =
      QStringLiteral("예) '교직원 -담임', '2학년,3학년 담임', '보호자', '유형:학생 -1학년 3반'\n") + syntax;
  EXPECT_EQ(search::getSearchHint(GroupType::SCH_HIGH, school), schoolHint);
  EXPECT_EQ(search::getSearchHint(GroupType::EDU_ACADEMY, school), schoolHint);
  EXPECT_EQ(
      search::getSearchHint(GroupType::CORP, company),
      QStringLiteral("예) '임직원 -사원', '영업1,영업3 과장', '일반', '유형:사원 -경영지원'\n") + syntax);
  EXPECT_EQ(search::getSearchHint(GroupType::FAMILY, school), syntax);
}

TEST(AdminSearch, ARowWithoutARoomCellCannotBeSearched) {
  InviteCode code;
  code.usercode = QStringLiteral("9");
  code.invitationname = QStringLiteral("초대");
  const GridRowPtr row = makeInviteRow(code);
  const admin_test::Fixture school = admin_test::school();
  EXPECT_THROW(search::rowTexts(*row, school.context()), search::SearchError);
}

TEST(AdminSearch, ARowsTextsAreMadeAgainOnlyWhenTheRowOrTheRoomsChange) {
  admin_test::Fixture school = admin_test::school();
  const GridRowPtr row = school.rows[3];  // 이서준, in room 57
  search::SearchContext context = school.context();
  EXPECT_TRUE(search::rowTexts(*row, context).roomsLower.contains(QStringLiteral("2학년 3반")));
  school.rooms[0]->roomName = QStringLiteral("이름 바꾼 방");
  // Same versions: the kept texts.
  EXPECT_TRUE(search::rowTexts(*row, context).roomsLower.contains(QStringLiteral("2학년 3반")));
  context.roomsVersion = 2;
  EXPECT_EQ(search::rowTexts(*row, context).roomsLower, QStringLiteral("이름 바꾼 방"));
  row->setText(Field::room, QString());
  EXPECT_TRUE(search::rowTexts(*row, context).roomsLower.isEmpty());
}

}  // namespace
