// The school order of member lists.

#include "models/model_room_sort.h"
#include "models/model_user.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A field left out stays an empty text, which is a value the sort also has to place: as a number
// key it counts as 9999 and goes last, as a text key it goes first.
UserPtr member(const char* name, const char* type, const char* grade = "", const char* cls = "",
               const char* number = "", const char* dept = "", const char* duty = "",
               const char* subject = "") {
  auto u = std::make_shared<User>();
  u->userName = QString::fromUtf8(name);
  u->userType = QString::fromUtf8(type);
  u->userGrade = QString::fromUtf8(grade);
  u->userClass = QString::fromUtf8(cls);
  u->userNumber = QString::fromUtf8(number);
  u->userDept = QString::fromUtf8(dept);
  u->userDuty = QString::fromUtf8(duty);
  u->userSubject = QString::fromUtf8(subject);
  return u;
}

QStringList names(const QList<UserPtr>& users) {
  QStringList out;
  for (const UserPtr& u : users) out << u->userName;
  return out;
}

TEST(MemberSortKeys, NumberKeyAndTypeRank) {
  const struct {
    const char* text;
    std::int64_t key;
  } numbers[] = {
      {"3", 3},       {" 12 ", 12},  {"+7", 7},      {"-2", -2},  {"", 9999},
      {"3반", 9999},  {"1.5", 9999}, {"0x10", 9999}, {"-", 9999}, {"99999999999999999999", 9999},
      {"9999", 9999},
  };
  // Spaces around the digits and a leading sign are accepted. A text that is not a whole decimal
  // number, or is too large for 64 bits, gives 9999 instead of an error. The last row shows the
  // price: a real 9999 has the same key as a failed parse.
  for (const auto& n : numbers)
    EXPECT_EQ(tixo::models::model_room::safeParse(QString::fromUtf8(n.text)), n.key) << n.text;
  // The rank is not the order of the type texts: "2" comes before "1". An unknown or empty type
  // gets 4 and so ends up behind "3".
  EXPECT_EQ(tixo::models::model_room::userTypePriority("2"), 1);
  EXPECT_EQ(tixo::models::model_room::userTypePriority("1"), 2);
  EXPECT_EQ(tixo::models::model_room::userTypePriority("3"), 3);
  EXPECT_EQ(tixo::models::model_room::userTypePriority("0"), 4);
  EXPECT_EQ(tixo::models::model_room::userTypePriority(""), 4);
  EXPECT_EQ(tixo::models::model_room::toString(UserSortType::defaultType), "UserSortType.defaultType");
  EXPECT_EQ(tixo::models::model_room::toString(UserSortType::name), "UserSortType.name");
}

TEST(MemberSort, MixedSchoolList) {
  const QList<UserPtr> input = {
      member("보호자B", "3"),
      member("교사-국어", "1", "", "", "", "교무부", "담임", "국어"),
      member("학생-2학년", "2", "2", "1", "1"),
      member("기타", "0"),
      member("학생-학년없음", "2"),
      member("학생-1학년-12번", "2", "1", "3", "12"),
      member("교사-1학년", "1", "1"),
      member("학생-1학년-2번", "2", "1", "3", "2"),
      member("학생-10학년", "2", "10", "1", "1"),
      member("학생-문자학년", "2", "삼", "1", "1"),
      member("보호자A", "3", "1", "3"),
      member("교사-교무부-부장", "1", "", "", "", "교무부", "부장"),
      member("학생-3학년", "2", "3"),
  };
  // Type rank decides first, then the grade as a number, so grade 3 stands before grade 10, which
  // a text comparison would reverse. The same holds for numbers 2 and 12 within grade 1, class 3.
  const QStringList expected = {
      "학생-1학년-2번",
      "학생-1학년-12번",
      "학생-2학년",
      "학생-3학년",
      "학생-10학년",
      // missing and non-numeric grades tie on 9999; the class decides
      "학생-문자학년",
      "학생-학년없음",
      "교사-1학년",
      "교사-국어",
      "교사-교무부-부장",  // dept equal, then duty: 담임 < 부장
      "보호자A",
      "보호자B",
      "기타",
  };
  // Taken before the sort, so that a sort working in place on the caller's list would show up in
  // the second comparison.
  const QStringList before = names(input);
  EXPECT_EQ(names(tixo::models::model_room::sortUsersByType(input)), expected);
  EXPECT_EQ(names(input), before);  // the input keeps its order
}

TEST(MemberSort, TextKeysAreCodeUnitOrder) {
  // All five share the type and have no grade, class or number, so the text keys decide. "z" leads
  // through its dept although its name is the last one, and "ab" follows "a" because "art" is
  // before "math". The name is compared after these keys.
  const QList<UserPtr> input = {
      member("kim", "1", "", "", "", "b"),
      member("Kim", "1", "", "", "", "b"),
      member("z", "1", "", "", "", "a"),
      member("ab", "1", "", "", "", "b", "", "math"),
      member("a", "1", "", "", "", "b", "", "art"),
  };
  // dept a < b; then subject "" < "art" < "math"; then "Kim" < "kim".
  EXPECT_EQ(names(tixo::models::model_room::sortUsersByType(input)),
            QStringList({"z", "Kim", "kim", "a", "ab"}));
}

TEST(MemberSort, GradeTiesWithExactly9999) {
  // The empty grade and the written 9999 give equal keys, so the name puts "a-9999" ahead of
  // "b-empty", against their input order. 9998 is still a smaller key and comes first.
  const QList<UserPtr> input = {member("b-empty", "2", ""), member("a-9999", "2", "9999"),
                                member("c-9998", "2", "9998")};
  EXPECT_EQ(names(tixo::models::model_room::sortUsersByType(input)),
            QStringList({"c-9998", "a-9999", "b-empty"}));
}

TEST(MemberSort, ByNameAlone) {
  // Sorting by type would give exactly the reverse, as the ranks of these three are 1, 4 and 2.
  // The expected order therefore shows that the type is ignored here.
  const QList<UserPtr> input = {member("다", "2", "1"), member("가", "0"), member("나", "1")};
  EXPECT_EQ(names(tixo::models::model_room::sortUsersByType(input, UserSortType::name)),
            QStringList({"가", "나", "다"}));
  EXPECT_TRUE(tixo::models::model_room::sortUsersByType({}).isEmpty());
  EXPECT_TRUE(tixo::models::model_room::sortUsersByType({}, UserSortType::name).isEmpty());
}

TEST(MemberSort, AnyElementThroughItsUser) {
  // Entries of a tree: the user is found by code, once per entry.
  std::map<QString, UserPtr> byCode = {
      {"t", member("teacher", "1")}, {"s", member("student", "2", "1")}, {"g", member("guardian", "3")}};
  int lookups = 0;
  const QStringList entries = {"g", "t", "s"};
  const QStringList sorted = tixo::models::model_room::sortListByUser(entries, [&](const QString& code) {
    ++lookups;
    return byCode.at(code);
  });
  EXPECT_EQ(sorted, QStringList({"s", "t", "g"}));
  // One lookup per entry means the users are fetched before comparing. Fetching inside the
  // comparison would need at least four lookups for three entries.
  EXPECT_EQ(lookups, 3);
  EXPECT_EQ(entries, QStringList({"g", "t", "s"}));

  // A function that hands out a new record per call keeps it alive while sorting.
  struct Entry {
    QString name;
    QString type;
  };
  const QList<Entry> fresh = {{"b", "3"}, {"a", "2"}};
  const QList<Entry> out = tixo::models::model_room::sortListByUser(fresh, [](const Entry& e) {
    auto u = std::make_shared<User>();
    u->userName = e.name;
    u->userType = e.type;
    return u;
  });
  EXPECT_EQ(out[0].name, "a");
  // By reference, as room members are held.
  const QList<User> plain = {*member("y", "3"), *member("x", "2")};
  // The return type is spelled out because a lambda without it would return a copy of the member
  // instead of a reference to the list's element.
  const QList<User> plainSorted =
      tixo::models::model_room::sortListByUser(plain, [](const User& u) -> const User& { return u; });
  EXPECT_EQ(plainSorted[0].userName, "x");
}

}  // namespace
