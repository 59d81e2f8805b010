// GroupType's codes and names, and the role words by group kind in the
// label table's languages.

#include "foundation/labels_locale.h"
#include "models/group_role_mapper.h"
#include "models/group_type.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the code table. The text is a plain pointer, so a row may only hold a string literal
// or other storage that outlives the test run.
struct CodeCase {
  const char* code;
  GroupType expected;
};

class ServerCodes : public ::testing::TestWithParam<CodeCase> {};

// Two pairs of codes share a value: "SCH_ACADEMY" and "EDU_ACADEMY" both give EDU_ACADEMY, and
// "default" gives UNDEFINED just as "UNDEFINED" does. Reading is therefore not one-to-one, and a
// code can't be recovered from its value.
TEST_P(ServerCodes, ReadAsTheirValue) {
  const CodeCase c = GetParam();
  EXPECT_EQ(GroupTypeConverter::fromServerCode(QString::fromUtf8(c.code)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerCodes,
    ::testing::Values(
        CodeCase{"SCH_ELEMENTARY", GroupType::SCH_ELEMENTARY}, CodeCase{"SCH_MIDDLE", GroupType::SCH_MIDDLE},
        CodeCase{"SCH_HIGH", GroupType::SCH_HIGH}, CodeCase{"SCH_ALTERNATIVE", GroupType::SCH_ALTERNATIVE},
        CodeCase{"SCH_UNIVERSITY", GroupType::SCH_UNIVERSITY},
        CodeCase{"SCH_INTERNATIONAL", GroupType::SCH_INTERNATIONAL},
        CodeCase{"SCH_ACADEMY", GroupType::EDU_ACADEMY}, CodeCase{"EDU_ACADEMY", GroupType::EDU_ACADEMY},
        CodeCase{"CORP", GroupType::CORP}, CodeCase{"CHURCH", GroupType::CHURCH},
        CodeCase{"COMMUNITY", GroupType::COMMUNITY}, CodeCase{"FAMILY", GroupType::FAMILY},
        CodeCase{"UNDEFINED", GroupType::UNDEFINED}, CodeCase{"default", GroupType::UNDEFINED},
        // Blanks around a code are trimmed.
        CodeCase{" EDU_ACADEMY ", GroupType::EDU_ACADEMY}, CodeCase{"\tCORP\n", GroupType::CORP}));

class UnknownCodes : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownCodes, FailWithTheCodeAsPassed) {
  const QString code = QString::fromUtf8(GetParam());
  // The message matters as well as the type, so the exception is caught by hand instead of with
  // EXPECT_THROW. An exception of another type isn't handled here and fails the test through
  // gtest.
  try {
    GroupTypeConverter::fromServerCode(code);
    // Reached only when the call returns normally. Without this line an accepted code would let
    // the test pass with nothing checked.
    FAIL() << "accepted " << GetParam();
  } catch (const tixo::RecordError& e) {
    // Compared byte for byte as UTF-8. For " corp " the message has to end in "code:  corp ", with
    // both blanks kept, and for "" it ends right after the colon and its blank.
    EXPECT_EQ(std::string(e.what()), std::string("Invalid group type code: ") + GetParam());
  }
}

// Comparison is case-sensitive; the message keeps the untrimmed code.
INSTANTIATE_TEST_SUITE_P(Table, UnknownCodes,
                         ::testing::Values("sch_high", "Default", "DEFAULT", " corp ", "", "   ", "SCHOOL",
                                           "학교", "SCH_HIGH2"));

// Ties three things together: the enum's numeric order, the order of kAll and the spelling of each
// name. A value that is added, removed or moved needs the same change in this list.
TEST(GroupTypeNames, OrderNamesAndTextForms) {
  const std::vector<const char*> names = {
      "SCH_ELEMENTARY", "SCH_MIDDLE", "SCH_HIGH", "SCH_ALTERNATIVE", "SCH_UNIVERSITY", "SCH_INTERNATIONAL",
      "EDU_ACADEMY",    "CORP",       "CHURCH",   "COMMUNITY",       "FAMILY",         "UNDEFINED"};
  // Must stop the test on a mismatch, because the loop indexes kAll up to names.size() and a
  // shorter kAll would be read past its end.
  ASSERT_EQ(tixo::models::group_type::kAll.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const GroupType t = tixo::models::group_type::kAll[i];
    // The values have to run from 0 without gaps, in list order: SCH_ELEMENTARY is 0, CORP is 7
    // and UNDEFINED is 11.
    EXPECT_EQ(static_cast<std::size_t>(t), i);
    EXPECT_EQ(tixo::models::group_type::name(t), names[i]);
    // The text form puts the type's name in front, so CORP becomes "GroupType.CORP".
    EXPECT_EQ(tixo::models::group_type::toString(t),
              QStringLiteral("GroupType.") + QString::fromLatin1(names[i]));
    // Every value reads back from its own name.
    EXPECT_EQ(GroupTypeConverter::fromServerCode(tixo::models::group_type::nameText(t)), t);
  }
}

// The role words of one group family, for PRIMARY, MEMBER and ASSOCIATE.
struct RoleTexts {
  const char* label;
  const char* description;
};
// One language and one family of group kinds that share the same three pairs of words. Several
// kinds in "types" means that each of them must give exactly these texts.
struct FamilyCase {
  const char* lang;
  std::vector<GroupType> types;
  RoleTexts primary, member, associate;
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of
// FamilyCase. It prints the first kind alone, which makes the school row read "ko SCH_ELEMENTARY",
// and it needs at least one kind because front() on an empty vector is undefined.
void PrintTo(const FamilyCase& c, std::ostream* os) {
  *os << c.lang << " " << tixo::models::group_type::name(c.types.front());
}

class RoleWords : public ::testing::TestWithParam<FamilyCase> {
 protected:
  // The language is set outside the fixture and would carry over into the next test. TearDown also
  // runs after a failed check, so the reset doesn't depend on the test's outcome.
  void TearDown() override { tixo::app_locale::resetForTests(); }
};

TEST_P(RoleWords, ByGroupKindAndRoleClass) {
  const FamilyCase& c = GetParam();
  // Has to come before the lookups, since the words follow the language that is set when
  // getGroupRoleDisplay is called.
  tixo::app_locale::set(tixo::AppLocale::fromName(QString::fromLatin1(c.lang)));
  const std::pair<UserType, RoleTexts> roles[] = {
      {UserType::PRIMARY, c.primary}, {UserType::MEMBER, c.member}, {UserType::ASSOCIATE, c.associate}};
  // Each kind is checked with each role: the school family has 7 kinds and 3 roles, which gives 21
  // lookups with two texts each.
  for (const GroupType t : c.types) {
    for (const auto& [role, texts] : roles) {
      const GroupUserRoleDisplay d = getGroupRoleDisplay(t, role);
      // The kind and the role number are added to the failure text because the case's own printout
      // names just the first kind of the family.
      EXPECT_EQ(d.label, QString::fromUtf8(texts.label))
          << tixo::models::group_type::name(t) << " " << int(role);
      EXPECT_EQ(d.description, QString::fromUtf8(texts.description))
          << tixo::models::group_type::name(t) << " " << int(role);
    }
  }
}

// EDU_ACADEMY belongs here although its name lacks the SCH_ prefix: it takes the school words. A
// school kind missing from this list would go unchecked by the school rows.
const std::vector<GroupType> kSchools = {GroupType::SCH_ELEMENTARY, GroupType::SCH_MIDDLE,
                                         GroupType::SCH_HIGH,       GroupType::SCH_ALTERNATIVE,
                                         GroupType::SCH_UNIVERSITY, GroupType::SCH_INTERNATIONAL,
                                         GroupType::EDU_ACADEMY};

INSTANTIATE_TEST_SUITE_P(
    Table, RoleWords,
    ::testing::Values(
        FamilyCase{
            "ko", kSchools, {"교직원", "학교 임직원"}, {"학생", "학생"}, {"일반", "보호자/일반 구성원"}},
        FamilyCase{"en",
                   kSchools,
                   {"Teacher", "School staff"},
                   {"Student", "Student"},
                   {"General", "Guardian / General member"}},
        FamilyCase{"ko",
                   {GroupType::CORP},
                   {"임직원", "기업 주요 기능 운영"},
                   {"사원", "일반 부서 업무 참여"},
                   {"일반", "조회 전용 또는 외부 접근"}},
        FamilyCase{"en",
                   {GroupType::CORP},
                   {"Executive", "Manages core corporate functions"},
                   {"Staff", "Participates in general departmental work"},
                   {"General", "View-only or external access"}},
        FamilyCase{"ko",
                   {GroupType::CHURCH},
                   {"임직원", "예배 및 교회 관리 담당"},
                   {"성도", "교회 행사 및 예배 참여"},
                   {"일반", "열람 또는 외부 참가자"}},
        FamilyCase{"vi",
                   {GroupType::CHURCH},
                   {"Nhân sự", "Quản lý lễ và điều hành nhà thờ"},
                   {"Tín đồ", "Tham gia lễ và sự kiện nhà thờ"},
                   {"Thành viên chung", "Chỉ xem hoặc người ngoài tham gia"}},
        FamilyCase{"ko",
                   {GroupType::COMMUNITY, GroupType::UNDEFINED},
                   {"운영진", "모임 운영자"},
                   {"정회원", "공지 및 콘텐츠 관리"},
                   {"일반회원", "일반 모임 참여자"}},
        FamilyCase{"en",
                   {GroupType::COMMUNITY, GroupType::UNDEFINED},
                   {"Administrator", "Group operator"},
                   {"Full Member", "Manages announcements and content"},
                   {"Regular Member", "General participant"}},
        FamilyCase{"ko",
                   {GroupType::FAMILY},
                   {"가족", "모임 구성원"},
                   {"손님", "초대받은 손님"},
                   {"기타", "관찰 또는 기타 참여자"}},
        FamilyCase{"ja",
                   {GroupType::FAMILY},
                   {"家族", "家族グループの構成員"},
                   {"ゲスト", "招待されたゲスト"},
                   {"その他", "観察者またはその他の参加者"}}));

// A plain TEST without the RoleWords fixture, so no TearDown restores the language and the test
// has to do it itself.
TEST(RoleWordsLookup, FollowTheLocaleAtTheTimeOfTheCall) {
  tixo::app_locale::set(tixo::AppLocale::fromName(u"ko"));
  EXPECT_EQ(getGroupRoleDisplay(GroupType::FAMILY, UserType::ASSOCIATE).label, "기타");
  // The same kind and role are asked for again under another language. Words kept from the first
  // call would still give the Korean text here.
  tixo::app_locale::set(tixo::AppLocale::fromName(u"en"));
  EXPECT_EQ(getGroupRoleDisplay(GroupType::FAMILY, UserType::ASSOCIATE).label, "Other");
  // Any role text of the user record maps onto the three role classes.
  EXPECT_EQ(getGroupRoleDisplay(GroupType::UNDEFINED,
                                tixo::models::model_user::userTypeFromText(QStringLiteral("relation")))
                .label,
            "Regular Member");
  // The checks above are EXPECTs, which carry on after a failure, so a wrong word doesn't skip
  // this reset.
  tixo::app_locale::resetForTests();
}

}  // namespace
