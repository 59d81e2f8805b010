// Members' search texts and the member search of the pickers: plain words
// over the display name and search text, and Korean initial consonants over
// the name.

#include "groups_fixture.h"
#include "models/group_role_mapper.h"

using namespace groups_test;

namespace {

// Expected texts take the role label from getGroupRoleDisplay, so a reworded label does not break
// them; they pin where the label stands among the other words.
QString role(GroupType type, UserType user) { return getGroupRoleDisplay(type, user).label; }

class SearchText : public GroupsTest {};

TEST_F(SearchText, WordsByGroupKindAndRole) {
  const GroupMainPtr school = group("S1", "SCH_HIGH", "한빛고");
  const GroupMainPtr corp = group("C1", "CORP", "회사");
  const GroupMainPtr family = group("F1", "FAMILY", "우리집");

  // The row keeps an Init, and the loop builds the User from it. Fields a row leaves out keep
  // their defaults, which is how cases such as "without subject" are made.
  struct Case {
    const char* name;
    GroupMainPtr group;
    User::Init user;
    // Compared character by character, spaces included. A teacher's label is followed by
    // department and duty, each with its own space, so when both are empty three spaces remain;
    // every text also ends in a space.
    QString expected;
  };
  // Grades stay as they are, classes are padded to two digits and numbers to three: "3", "2", "7"
  // give 3학년 02반 007번, while class "10" stays 10반. The subject teacher has grade "2" but no class,
  // and so gets no grade words at all. The company row fills in grade and class to show that the
  // group's kind decides, not the presence of the fields.
  const Case cases[] = {
      {"student: grade, class and number spaced and joined",
       school,
       {.groupCode = "S1",
        .userCode = "11",
        .userName = "김하늘",
        .userGrade = "3",
        .userClass = "2",
        .userNumber = "7",
        .userType = "2"},
       "한빛고 김하늘 " + role(GroupType::SCH_HIGH, UserType::MEMBER) + " 3학년 02반 007번 3학년02반007번 "},
      {"homeroom teacher without subject",
       school,
       {.groupCode = "S1",
        .userCode = "12",
        .userName = "박선생",
        .userGrade = "1",
        .userClass = "3",
        .userType = "1",
        .userDept = "교무부",
        .userDuty = "부장"},
       "한빛고 박선생 " + role(GroupType::SCH_HIGH, UserType::PRIMARY) +
           " 교무부 부장 교사 선생님 담임 1학년 03반 1학년03반 "},
      {"subject teacher without class",
       school,
       {.groupCode = "S1",
        .userCode = "13",
        .userName = "이선생",
        .userGrade = "2",
        .userType = "1",
        .userSubject = "수학"},
       "한빛고 이선생 " + role(GroupType::SCH_HIGH, UserType::PRIMARY) +
           "   교사 교과교사 교과선생님 선생님 평교사 수학 "},
      {"homeroom teacher with subject",
       school,
       {.groupCode = "S1",
        .userCode = "14",
        .userName = "최선생",
        .userGrade = "2",
        .userClass = "10",
        .userType = "1",
        .userSubject = "국어"},
       "한빛고 최선생 " + role(GroupType::SCH_HIGH, UserType::PRIMARY) +
           "   교사 교과교사 교과선생님 선생님 담임 담임선생님 국어 2학년 10반 2학년10반 "},
      {"teacher with neither class nor subject",
       school,
       {.groupCode = "S1", .userCode = "15", .userName = "정선생", .userType = "1"},
       "한빛고 정선생 " + role(GroupType::SCH_HIGH, UserType::PRIMARY) + "   "},
      {"company staff get department and duty, never grade words",
       corp,
       {.groupCode = "C1",
        .userCode = "21",
        .userName = "한대리",
        .userGrade = "3",
        .userClass = "2",
        .userType = "2",
        .userDept = "영업",
        .userDuty = "대리"},
       "회사 한대리 " + role(GroupType::CORP, UserType::MEMBER) + " 영업 대리 "},
      {"the support member's type adds nothing",
       family,
       {.groupCode = "F1", .userCode = "1", .userName = "벤지기", .userType = "0"},
       "우리집 벤지기 "},
      {"the empty type adds nothing",
       school,
       {.groupCode = "S1", .userCode = "16", .userName = "무명"},
       "한빛고 무명 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User user(c.user);
    EXPECT_EQ(VEKO_INTERFACE_PROVIDER::genSearchingTable(*c.group, user), c.expected);
  }
}

TEST_F(SearchText, LinkedMembersAreNamedByTheirRole) {
  const GroupMainPtr school = group("S1", "SCH_ELEMENTARY", "초등");
  holder().userPool.append(
      person({.groupCode = "S1", .userCode = "31", .userName = "아이", .userType = "2"}));
  holder().userPool.append(
      person({.groupCode = "S1", .userCode = "32", .userName = "삼촌", .userType = "3"}));
  // Shares user code 31 with the child but belongs to group C1. Its name must not turn up below,
  // so a link has to be resolved by group and code together.
  holder().userPool.append(
      person({.groupCode = "C1", .userCode = "31", .userName = "딴사람", .userType = "2"}));

  // The links are listed as 32, 31, 30, yet the child (31) comes before the uncle (32) in the
  // text, so the order of this list does not arrange the names. Code 30 is the guardian's own: it
  // has no entry in the pool and adds no second name.
  User guardian({.groupCode = "S1",
                 .userCode = "30",
                 .userName = "엄마",
                 .userType = "3",
                 .relationUserCodes = {"32", "31", "30"}});
  EXPECT_EQ(VEKO_INTERFACE_PROVIDER::genSearchingTable(*school, guardian),
            "초등 엄마 " + role(GroupType::SCH_ELEMENTARY, UserType::ASSOCIATE) +
                " 학부모 보호자 아이 가족 연계 연계사용자 관계 관계사용자 연결 연결사용자 삼촌 ");

  // Reuses the code S1 so that link 31 finds the child already in the pool; only the group's kind
  // differs. In a family the text has the three spaces and a single link word before the name,
  // without the guardian words of the school.
  const GroupMainPtr family = group("S1", "FAMILY", "가족방");
  User dad({.groupCode = "S1",
            .userCode = "33",
            .userName = "아빠",
            .userType = "1",
            .relationUserCodes = {"31"}});
  EXPECT_EQ(VEKO_INTERFACE_PROVIDER::genSearchingTable(*family, dad),
            "가족방 아빠 " + role(GroupType::FAMILY, UserType::PRIMARY) + "   연계사용자 아이 ");
}

class MemberSearch : public GroupsTest {
 protected:
  // Builds four members whose fields overlap on purpose: 11 and 12 share grade and class, 11 and
  // 14 share the number and the family name's first consonant. A query that drops one of its
  // conditions therefore returns a member too many.
  void SetUp() override {
    GroupsTest::SetUp();
    const GroupMainPtr school = group("S1", "SCH_HIGH", "한빛고");
    const User::Init people[] = {
        {.groupCode = "S1",
         .userCode = "11",
         .userName = "김하늘",
         .userGrade = "3",
         .userClass = "2",
         .userNumber = "7",
         .userType = "2"},
        {.groupCode = "S1",
         .userCode = "12",
         .userName = "박선생",
         .userGrade = "3",
         .userClass = "2",
         .userType = "1"},
        {.groupCode = "S1",
         .userCode = "13",
         .userName = "Kim Alex",
         .userGrade = "1",
         .userClass = "1",
         .userNumber = "12",
         .userType = "2"},
        {.groupCode = "S1",
         .userCode = "14",
         .userName = "김민수",
         .userGrade = "3",
         .userClass = "5",
         .userNumber = "7",
         .userType = "2"},
    };
    for (const User::Init& p : people) {
      const UserPtr u = person(p);
      // The text comes from the generator tested above rather than from a literal, so a change of
      // its padding or joined words also shows up in the search cases.
      u->searching_table = VEKO_INTERFACE_PROVIDER::genSearchingTable(*school, *u);
      members.append(u);
    }
  }
  // Returns the codes in the order of the result, so the comparisons check the order as well as
  // the set.
  QStringList found(const QString& query) const {
    QStringList codes;
    for (const UserPtr& u : VEKO_INTERFACE_PROVIDER::searchMembers(members, query)) codes << u->userCode;
    return codes;
  }
  QList<UserPtr> members;
};

TEST_F(MemberSearch, ByWordsAndInitialConsonants) {
  struct Case {
    const char* name;
    QString query;
    QStringList expected;
  };
  // Words match as parts of the text: "7번" is found in 007번, which 11 and 14 both have, and ㄱㅁ
  // then leaves only 14, since the initials of 11 are ㄱㅎㄴ. In "담임 3학년02반" the class fits 11 and
  // 12, but only the teacher's text has 담임. Read as a pattern, "(.*)" would match everybody; taken
  // literally it matches nobody.
  const Case cases[] = {
      {"no words keeps everybody, in order", "  ", {"11", "12", "13", "14"}},
      {"a name part", "하늘", {"11"}},
      {"joined grade and class words", "3학년02반", {"11", "12"}},
      {"spaced words must all match", "3학년 02반 007번", {"11"}},
      {"homeroom words find the teacher", "담임 3학년02반", {"12"}},
      {"initial consonants of the name", "ㄱㅎㄴ", {"11"}},
      {"initial consonants of a name's start", "ㄱ", {"11", "14"}},
      {"consonants and a word together", "ㄱㅁ 7번", {"14"}},
      {"latin letters ignore case", "ALEX", {"13"}},
      {"pattern characters are taken literally", "(.*)", {}},
      {"nobody matches", "없는사람", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(found(c.query), c.expected);
  }
}

}  // namespace
