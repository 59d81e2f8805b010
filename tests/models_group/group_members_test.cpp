// GroupMain's member operations over the user pool (a test double behind the
// holder's hooks): the derived member list, the newest member, the
// incremental fetch that merges into the pool, and the removal of repeats.

#include "foundation/clock.h"
#include "foundation/json_view.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QStringList>

namespace {

using tixo::Json;

UserPtr member(const char* json) { return User::fromJson(Json::parse(json)); }

// Keeps the order and any repeats, so comparing the result checks both. The list may hold no null
// entries.
QStringList codesOf(const QList<UserPtr>& users) {
  QStringList codes;
  for (const UserPtr& u : users) codes << u->userCode;
  return codes;
}

// One request as the fetch hook received it, with its arguments in the hook's order.
struct FetchCall {
  QString groupCode;
  QString description;
  QString since;
};

class GroupWithPool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns a copy of the list whose entries are the same shared records. Code under test can
    // therefore change a pooled member in place, but a new member reaches pool_ through the append
    // hook.
    tixo::models::model_hooks::setUserPool([this] { return pool_; });
    tixo::models::model_hooks::setAppendToUserPool([this](UserPtr u) { pool_.append(std::move(u)); });
    tixo::models::model_hooks::setRecordToUserPool([this](UserPtr u) { return record(this, std::move(u)); });
    tixo::models::model_hooks::setGetGroupUsers([this](QString g, QString d, QString s) {
      return fetch(this, std::move(g), std::move(d), std::move(s));
    });
    group_ = GroupMain::fromJson(Json::parse(R"({"groupcode": "10", "grouptype": "SCH_HIGH"})"));
  }
  // The hooks point at this fixture and would outlive it. GroupWithoutHolder also depends on their
  // being cleared.
  void TearDown() override {
    tixo::models::model_hooks::setUserPool(nullptr);
    tixo::models::model_hooks::setAppendToUserPool(nullptr);
    tixo::models::model_hooks::setRecordToUserPool(nullptr);
    tixo::models::model_hooks::setGetGroupUsers(nullptr);
  }

  // A static function with the fixture as a parameter, because a coroutine keeps its parameters in
  // its own frame. The captures of a lambda coroutine live in the lambda object instead and can be
  // gone when it resumes.
  static QCoro::Task<> record(GroupWithPool* self, UserPtr u) {
    self->recorded_ << u->userCode;
    co_return;
  }
  static QCoro::Task<QList<UserPtr>> fetch(GroupWithPool* self, QString g, QString d, QString s) {
    self->calls_.append({g, d, s});
    co_return self->answer_;
  }

  // Runs the coroutine to its end, so the tests can check the pool and the logged calls straight
  // afterwards.
  QList<UserPtr> fetchMembers(const QString& description) {
    QCoro::Task<QList<UserPtr>> task = group_->getGroupMemberList(description);
    return QCoro::waitFor(task);
  }

  // Stands in for the app's user pool; answer_ is what the next fetch returns, and calls_ and
  // recorded_ log what the group asked for and recorded, in order.
  QList<UserPtr> pool_;
  QList<UserPtr> answer_;
  QList<FetchCall> calls_;
  QStringList recorded_;
  GroupMainPtr group_;
};

// Of the six entries, one belongs to group 20, one is user "0" and one is marked deleted with a
// small "y". The others stay in pool order.
TEST_F(GroupWithPool, MembersAreThisGroupsLiveEntriesInPoolOrder) {
  pool_ = {member(R"({"groupcode": "10", "usercode": "3"})"),
           member(R"({"groupcode": "20", "usercode": "4"})"),
           member(R"({"groupcode": "10", "usercode": "0"})"),
           member(R"({"groupcode": "10", "usercode": "5", "del_yn": "y"})"),
           member(R"({"groupcode": "10", "usercode": "1"})"),
           member(R"({"groupcode": "10", "usercode": "3"})")};
  const QList<UserPtr> members = group_->getGroupMembers();
  // Repeats are kept here; deleted members and user "0" are not.
  EXPECT_EQ(codesOf(members), QStringList({"3", "1", "3"}));
  // The call also stores its result in the group's own list.
  EXPECT_EQ(codesOf(group_->groupMembers), codesOf(members));
  EXPECT_EQ(members[0], pool_[0]);  // the pooled instances
}

// Times are compared as parsed times: as plain text, "garbage" would sort above every date and
// win. Group 20's later time is ignored, which leaves user 3.
TEST_F(GroupWithPool, NewestMemberByParsedTime) {
  // With no member of the group in the pool the answer is a null pointer, so callers have to check
  // it.
  EXPECT_EQ(GroupMain::getMostRecentlyUpdatedMember(QStringLiteral("10")), nullptr);
  pool_ = {member(R"({"groupcode": "10", "usercode": "1", "usermodifytime": "garbage"})"),
           member(R"({"groupcode": "10", "usercode": "2", "usermodifytime": "2024-01-02 00:00:00"})"),
           member(R"({"groupcode": "20", "usercode": "9", "usermodifytime": "2030-01-01 00:00:00"})"),
           member(R"({"groupcode": "10", "usercode": "3", "usermodifytime": "2024-01-03T00:00:00Z"})"),
           member(R"({"groupcode": "10", "usercode": "4", "usermodifytime": "2024-01-02 12:00:00"})")};
  EXPECT_EQ(GroupMain::getMostRecentlyUpdatedMember(QStringLiteral("10"))->userCode, "3");
  // Times that do not parse rank last, but a group of only those still answers.
  pool_ = {member(R"({"groupcode": "10", "usercode": "1", "usermodifytime": ""})")};
  EXPECT_EQ(GroupMain::getMostRecentlyUpdatedMember(QStringLiteral("10"))->userCode, "1");
  EXPECT_TRUE(group_->groupMembers.isEmpty());  // not touched
}

// With no member to take a time from, the since text is empty, which asks for everyone. The
// caller's word is wrapped, so "home" is sent as "getGroupMemberList(home)".
TEST_F(GroupWithPool, FetchWithoutPoolMembersAsksForAll) {
  answer_ = {member(R"({"groupcode": "10", "usercode": "7", "usermodifytime": "2024-05-01 00:00:00"})"),
             member(R"({"groupcode": "10", "usercode": "0"})")};
  const QList<UserPtr> members = fetchMembers(QStringLiteral("home"));
  ASSERT_EQ(calls_.size(), 1);
  EXPECT_EQ(calls_[0].groupCode, "10");
  EXPECT_EQ(calls_[0].description, "getGroupMemberList(home)");
  EXPECT_EQ(calls_[0].since, "");
  EXPECT_EQ(codesOf(members), QStringList({"7"}));
  EXPECT_EQ(codesOf(pool_), QStringList({"7"}));  // user "0" is never pooled
  EXPECT_EQ(recorded_, QStringList({"7"}));
}

// Of the two held members, user 5 is the newer, so its time is sent. The answer then covers the
// three outcomes: 5 is updated, 6 is added, and 4 is marked deleted.
TEST_F(GroupWithPool, FetchSinceNewestAndMergeInPlace) {
  const UserPtr held = member(R"({"groupcode": "10", "usercode": "5", "username": "old",
                                  "usermodifytime": "2024-04-01 10:00:00"})");
  pool_ = {member(R"({"groupcode": "10", "usercode": "4", "usermodifytime": "2024-03-01 10:00:00"})"), held};
  answer_ = {member(R"({"groupcode": "10", "usercode": "5", "username": "new",
                        "usermodifytime": "2024-05-01 10:00:00"})"),
             member(R"({"groupcode": "10", "usercode": "6", "usermodifytime": "2024-05-01 11:00:00"})"),
             member(R"({"groupcode": "10", "usercode": "4", "del_yn": "Y"})")};
  const QList<UserPtr> members = fetchMembers(QStringLiteral("x"));
  ASSERT_EQ(calls_.size(), 1);
  EXPECT_EQ(calls_[0].since, "2024-04-01 10:00:00");  // the newest member's text as held
  // The held record is updated in place, the new one appended.
  ASSERT_EQ(pool_.size(), 3);
  // The pooled pointer must stay the same, so that whoever else holds this record sees the new
  // name.
  EXPECT_EQ(pool_[1], held);
  EXPECT_EQ(held->userName, "new");
  // Deleted members are recorded too, in the order of the answer. User 4 also stays in the pool,
  // which is why it has three entries, and is left out when the member list is built.
  EXPECT_EQ(recorded_, QStringList({"5", "6", "4"}));
  // Member 4 left the group.
  EXPECT_EQ(codesOf(members), QStringList({"5", "6"}));
}

// The pool itself keeps both entries with code 2; repeats are removed from the group's list, where
// the later record stays.
TEST_F(GroupWithPool, EmptyAnswerRebuildsFromTheUnchangedPool) {
  pool_ = {member(R"({"groupcode": "10", "usercode": "2"})"),
           member(R"({"groupcode": "10", "usercode": "2"})")};
  const QList<UserPtr> members = fetchMembers(QStringLiteral("x"));
  EXPECT_EQ(pool_.size(), 2);
  EXPECT_EQ(codesOf(members), QStringList({"2"}));  // repeats removed
  EXPECT_EQ(members[0], pool_[1]);
  EXPECT_TRUE(recorded_.isEmpty());
}

QCoro::Task<QList<UserPtr>> slowAnswer(QString, QString, QString) {
  // Any pause will do: the case drops the group before the event loop runs
  // again, so the answer always comes after the drop.
  co_await tixo::sleepFor(std::chrono::milliseconds(20));
  co_return QList<UserPtr>{member(R"({"groupcode": "10", "usercode": "3"})")};
}

// The task is paused in the fetch when the test lets go of its reference to the group. The rest of
// the coroutine must therefore not rely on the caller to keep the group alive, and still has to
// merge the answer and return it.
TEST_F(GroupWithPool, GroupDroppedWhileTheRequestIsOut) {
  tixo::models::model_hooks::setGetGroupUsers(slowAnswer);
  QCoro::Task<QList<UserPtr>> task = group_->getGroupMemberList(QStringLiteral("x"));
  group_.reset();  // the group list let go of the group meanwhile
  EXPECT_EQ(codesOf(QCoro::waitFor(task)), QStringList({"3"}));
}

// Without hooks the fetch finishes with an empty list, and the current group is a placeholder with
// code "0" instead of a null pointer, so its fields can be read.
TEST(GroupWithoutHolder, DefaultHooksAnswerNothing) {
  const GroupMainPtr g = GroupMain::fromJson(Json::parse(R"({"groupcode": "10"})"));
  QCoro::Task<QList<UserPtr>> task = g->getGroupMemberList(QStringLiteral("x"));
  EXPECT_TRUE(QCoro::waitFor(task).isEmpty());
  EXPECT_TRUE(g->getGroupMembers().isEmpty());
  EXPECT_EQ(tixo::models::model_hooks::fnCurrentGroupInfo()->groupCode, "0");
  EXPECT_EQ(tixo::models::model_hooks::fnCurrentGroupInfo()->type, GroupType::UNDEFINED);
}

// The later record of user 5 takes the first one's place at the front, ahead of 7. The deleted
// entry 8 goes, and the deleted repeat of 7 neither replaces nor removes the live one, which
// leaves second5 and then seven.
TEST(GroupRemoveDuplicates, FirstPlaceLastRecord) {
  GroupMain g(QStringLiteral("10"), QString(), QString(), QString(), false, false);
  const UserPtr first5 = member(R"({"usercode": "5", "username": "older"})");
  const UserPtr second5 = member(R"({"usercode": "5", "username": "newer"})");
  const UserPtr seven = member(R"({"usercode": "7"})");
  const UserPtr gone = member(R"({"usercode": "8", "del_yn": "Y"})");
  const UserPtr goneRepeat = member(R"({"usercode": "7", "del_yn": "y"})");
  g.groupMembers = {first5, gone, seven, second5, goneRepeat};
  g.removeDuplicatedMembers();
  ASSERT_EQ(g.groupMembers.size(), 2);
  EXPECT_EQ(g.groupMembers[0], second5);
  EXPECT_EQ(g.groupMembers[1], seven);

  g.groupMembers.clear();
  g.removeDuplicatedMembers();
  EXPECT_TRUE(g.groupMembers.isEmpty());
}

}  // namespace
