// Identity and role tests against the logged-in member, and the linked
// members looked up in the pool (both through the holder's hooks, here
// doubles).

#include "foundation/json_view.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

using tixo::Json;

// Installs a logged-in member and a small pool behind the process-wide hooks. The pool is a hash
// keyed "group/code", such as "10/200", so equal user codes in different groups stay apart.
class UserWithPool : public ::testing::Test {
 protected:
  void SetUp() override {
    me_ = User::fromJson(Json::parse(R"({"groupcode": "10", "usercode": "100", "usertype": "3",
                                         "relationusercodes": ["200", "100", "300"]})"));
    add(R"({"groupcode": "10", "usercode": "200", "username": "하윤", "usertype": "2"})");
    add(R"({"groupcode": "10", "usercode": "300", "username": "가온", "usertype": "2"})");
    add(R"({"groupcode": "10", "usercode": "400", "username": "선생", "usertype": "1"})");
    // Code "0" is really held by the pool, so its absence from the relations further down cannot
    // come from a failed lookup.
    add(R"({"groupcode": "10", "usercode": "0", "username": "nobody"})");
    add(R"({"groupcode": "20", "usercode": "500", "usertype": "1"})");
    tixo::models::model_hooks::setLoggedInUser([this] { return me_; });
    tixo::models::model_hooks::setPickUserFromPool(
        [this](const QString& g, const QString& u, bool) -> UserPtr {
          // A miss gives a null pointer from the hash and falls through to the placeholder, so
          // this hook answers with a record for codes it does not hold too.
          if (UserPtr held = pool_.value(g + QLatin1Char('/') + u)) return held;
          return tixo::models::model_hooks::placeholderUser(g, u);  // as the interface holder answers
        });
  }
  void TearDown() override {
    // Both lambdas capture this, and the fixture is destroyed after each test. Hooks left in place
    // would then read freed members, and the test without a holder would not see the defaults.
    tixo::models::model_hooks::setLoggedInUser(nullptr);
    tixo::models::model_hooks::setPickUserFromPool(nullptr);
  }
  void add(const char* json) {
    UserPtr u = User::fromJson(Json::parse(json));
    pool_.insert(u->groupCode + QLatin1Char('/') + u->userCode, u);
  }

  UserPtr me_;
  QHash<QString, UserPtr> pool_;
};

TEST_F(UserWithPool, MeAndMyCode) {
  EXPECT_TRUE(tixo::models::model_user::isMe(*me_));
  // The group plays no part in the comparison: code 100 in group 99 is still me.
  EXPECT_TRUE(tixo::models::model_user::isMe(
      *User::fromJson(Json::parse(R"({"groupcode": "99", "usercode": "100"})"))));
  EXPECT_TRUE(tixo::models::model_user::isNotMe(*pool_.value("10/200")));
  EXPECT_TRUE(tixo::models::model_user::isMyCode(QStringLiteral("100")));
  EXPECT_FALSE(tixo::models::model_user::isMyCode(QStringLiteral("200")));
  // Having no code counts as not mine, so the positive and the negative test stay exact opposites
  // for nullopt as well.
  EXPECT_FALSE(tixo::models::model_user::isMyCode(std::nullopt));
  EXPECT_TRUE(tixo::models::model_user::isNotMyCode(std::nullopt));
  EXPECT_TRUE(tixo::models::model_user::isNotMyCode(QStringLiteral("200")));
  EXPECT_FALSE(tixo::models::model_user::isNotMyCode(QStringLiteral("100")));
}

TEST_F(UserWithPool, RolesAndPoolLookups) {
  EXPECT_TRUE(tixo::models::model_user::isTeacher(*pool_.value("10/400")));
  EXPECT_TRUE(tixo::models::model_user::isStudent(*pool_.value("10/200")));
  EXPECT_TRUE(tixo::models::model_user::isGuest(*me_));
  EXPECT_TRUE(tixo::models::model_user::isTeacherCode(QStringLiteral("400")));
  EXPECT_FALSE(tixo::models::model_user::isTeacherCode(QStringLiteral("200")));
  // Looked up in my group only; a member the pool does not hold is not a
  // teacher (the placeholder has type "3").
  EXPECT_FALSE(tixo::models::model_user::isTeacherCode(QStringLiteral("500")));
  EXPECT_FALSE(tixo::models::model_user::isTeacherCode(QStringLiteral("12345")));
  // Family means being in my relation list: 300 is there, while 400 is in the same group but not
  // listed.
  EXPECT_TRUE(tixo::models::model_user::isFamilyUserCode(QStringLiteral("300")));
  EXPECT_FALSE(tixo::models::model_user::isFamilyUserCode(QStringLiteral("400")));
}

TEST_F(UserWithPool, RelationsSortedByNameWithoutOwnCode) {
  // A record whose list still holds its own code (set after reading).
  me_->relationUserCodes = QStringList({"200", "100", "300", "0", "999"});
  const QList<UserPtr> relations = me_->userRelations();
  EXPECT_EQ(me_->relationUserCodes, QStringList({"200", "300", "0", "999"}));  // changed for good
  // Five codes were set. The call removes the own code 100 from the record itself and skips "0",
  // which leaves 200, 300 and 999.
  ASSERT_EQ(relations.size(), 3);
  // "0" is left out; the placeholder for 999 is taken, with the localized name.
  QStringList codes;
  for (const UserPtr& u : relations) codes << u->userCode;
  QStringList names;
  for (const UserPtr& u : relations) names << u->userName;
  // The placeholder's name depends on the language, so its position cannot be written down.
  // Comparing with a sorted copy checks the order without knowing the name.
  QStringList sortedNames = names;
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(names, sortedNames);
  EXPECT_TRUE(codes.contains("999"));
  EXPECT_EQ(relations[codes.indexOf("999")]->userType, "3");
  EXPECT_EQ(codes.indexOf("300"), codes.indexOf("200") - 1);  // 가온 before 하윤
}

TEST(UserWithoutHolder, DefaultsAnswerAsAnEmptyHolder) {
  EXPECT_EQ(tixo::models::model_hooks::loggedInUser()->userCode, "0");
  EXPECT_FALSE(tixo::models::model_user::isMyCode(QStringLiteral("5")));
  // The default hook also gives a record and not null. It carries the codes asked for and is
  // marked deleted in both the text and the flag, with a name ready to show.
  const UserPtr p = tixo::models::model_hooks::pickUserFromPool(QStringLiteral("3"), QStringLiteral("5"));
  EXPECT_EQ(p->groupCode, "3");
  EXPECT_EQ(p->userCode, "5");
  EXPECT_EQ(p->userType, "3");
  EXPECT_EQ(p->del_yn, "Y");
  EXPECT_TRUE(p->isDeleted);
  EXPECT_FALSE(p->userName.isEmpty());
  // This compares addresses, not contents. The first record is still held by p, so its address
  // cannot be reused and a difference really means a second record.
  EXPECT_NE(p, tixo::models::model_hooks::pickUserFromPool(QStringLiteral("3"),
                                                           QStringLiteral("5")));  // never pooled
  EXPECT_FALSE(tixo::models::model_user::isTeacherCode(QStringLiteral("5")));
}

}  // namespace
