// The user pool: look-ups through its index, PickUserFromPool, the pool
// table row of recordToUserPool, and the current group.

#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "holder_fixture.h"
#include "store/veko_database_helper.h"

using namespace holder_test;

namespace {

class PickUser : public HolderTest {
 protected:
  // Three entries in this order: G1/9, the retired G1/10 and G2/9. The index tests count on these
  // positions, and the code "9" in two groups shows that a user code alone identifies nobody.
  void SetUp() override {
    HolderTest::SetUp();
    holder().userPool.append(member(kGroup, QStringLiteral("9"), QStringLiteral("민수")));
    holder().userPool.append(
        member(kGroup, QStringLiteral("10"), QStringLiteral("퇴직"), QStringLiteral("Y")));
    holder().userPool.append(member(QStringLiteral("G2"), QStringLiteral("9"), QStringLiteral("민수2")));
  }
};

TEST_F(PickUser, AnswersThePooledRecordTheAccountOrAPlaceholder) {
  struct Case {
    const char* name;
    QString group;
    QString code;
    bool withretired;
    QString expectedName;  // empty: the placeholder
    bool isAccount = false;
  };
  // The own code gives the account in group "0" but a placeholder in G1: being logged in there
  // does not help when the pool has no such entry. A retired member is a placeholder too unless
  // withretired is set.
  const Case cases[] = {
      {"pooled member", kGroup, QStringLiteral("9"), false, QStringLiteral("민수")},
      {"same code in another group", QStringLiteral("G2"), QStringLiteral("9"), false,
       QStringLiteral("민수2")},
      {"retired member", kGroup, QStringLiteral("10"), false, QString()},
      {"retired member withretired", kGroup, QStringLiteral("10"), true, QStringLiteral("퇴직")},
      {"group 0 and my code", QStringLiteral("0"), kMe, false, QStringLiteral("나"), true},
      {"group 0 and code 0", QStringLiteral("0"), QStringLiteral("0"), false, QString()},
      {"my code in a group the pool lacks me in", kGroup, kMe, false, QString()},
      {"unknown member", kGroup, QStringLiteral("404"), false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserPtr u = holder().PickUserFromPool(c.group, c.code, c.withretired);
    ASSERT_NE(u, nullptr);
    // Asked first, because the account row has an expected name as well and would otherwise be
    // sought in the pool, which does not hold it.
    if (c.isAccount) {
      EXPECT_EQ(u, holder().accountUser);
    } else if (!c.expectedName.isEmpty()) {
      EXPECT_EQ(u->userName, c.expectedName);
      // find() takes no account of del_yn, so it also answers the retired member, whom
      // PickUserFromPool hides by default.
      EXPECT_EQ(u, holder().userPool.find(c.group, c.code));  // the pooled instance itself
    } else {
      // A placeholder carries the codes that were asked for and is marked "Y", so callers get a
      // record to show and never a null.
      EXPECT_EQ(u->groupCode, c.group);
      EXPECT_EQ(u->userCode, c.code);
      EXPECT_EQ(u->userName, getLocalizedLabel(QStringLiteral("unknown_user")));
      EXPECT_EQ(u->userType, "3");
      EXPECT_EQ(u->del_yn, "Y");
    }
  }
  EXPECT_EQ(holder().userPool.size(), 3);  // no placeholder was pooled
}

// G1/10 is pooled twice, retired at index 1 and live at index 3. The default look-up passes over
// the first and answers the live one; with withretired the first in pool order wins, retired or
// not.
TEST_F(PickUser, FirstLiveEntryWinsWhenAPairIsPooledTwice) {
  holder().userPool.append(member(kGroup, QStringLiteral("10"), QStringLiteral("복직")));
  EXPECT_EQ(holder().PickUserFromPool(kGroup, QStringLiteral("10"))->userName, "복직");
  EXPECT_EQ(holder().PickUserFromPool(kGroup, QStringLiteral("10"), true)->userName, "퇴직");
}

TEST_F(PickUser, IndexFollowsRemovalsAndCodesChangedInPlace) {
  UserPool& pool = holder().userPool;
  pool.removeAt(0);
  EXPECT_EQ(pool.find(kGroup, QStringLiteral("9")), nullptr);
  // G2/9 stood at index 2 and moved down by one with the removal, so the index has to correct the
  // positions behind the gap too.
  EXPECT_EQ(pool.indexOf(QStringLiteral("G2"), QStringLiteral("9")), 1);

  // A record whose group changed in place is found under its new pair after
  // reindex(), and no stale hit is answered before.
  pool.at(1)->groupCode = QStringLiteral("G3");
  // The record no longer carries G2, so a hit under the old pair must be dropped even before the
  // index is rebuilt.
  EXPECT_EQ(pool.find(QStringLiteral("G2"), QStringLiteral("9")), nullptr);
  pool.reindex();
  EXPECT_EQ(pool.find(QStringLiteral("G3"), QStringLiteral("9"))->userName, "민수2");

  // Replaces the retired G1/10, now at the front. Changes made through the pool keep the index
  // right by themselves; only codes edited inside a record need reindex().
  pool.replaceAt(0, member(kGroup, QStringLiteral("11"), QStringLiteral("새")));
  EXPECT_EQ(pool.find(kGroup, QStringLiteral("10")), nullptr);
  EXPECT_EQ(pool.indexOf(kGroup, QStringLiteral("11")), 0);
  pool.clear();
  EXPECT_EQ(pool.find(kGroup, QStringLiteral("11")), nullptr);
}

// Group and user codes are a pair, not one text: a "/" inside a code never
// makes two members one ("a/b" + "c" against "a" + "b/c").
TEST_F(PickUser, CodesHoldingTheSeparatorStayApart) {
  UserPool& pool = holder().userPool;
  // Joined with a slash, this pair and the next would both read "a/b/c", and one member would be
  // answered for the other.
  pool.append(member(QStringLiteral("a/b"), QStringLiteral("c"), QStringLiteral("첫째")));
  pool.append(member(QStringLiteral("a"), QStringLiteral("b/c"), QStringLiteral("둘째")));
  ASSERT_TRUE(pool.find(QStringLiteral("a/b"), QStringLiteral("c")));
  ASSERT_TRUE(pool.find(QStringLiteral("a"), QStringLiteral("b/c")));
  EXPECT_EQ(pool.find(QStringLiteral("a/b"), QStringLiteral("c"))->userName, "첫째");
  EXPECT_EQ(pool.find(QStringLiteral("a"), QStringLiteral("b/c"))->userName, "둘째");
  // Part of a code is no match: group "a" has a "b/c" but no "b".
  EXPECT_EQ(pool.find(QStringLiteral("a"), QStringLiteral("b")), nullptr);
}

class RecordToUserPool : public HolderTest {
 protected:
  // The stored row of that key, or null.
  static tixo::Json row(const QString& key) {
    // Reads the whole table and searches it here. The usercode column holds group and user
    // together, such as "G1/9".
    const auto rows = run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_userpool"), QString()));
    for (const tixo::Json& r : rows) {
      // The default covers a row without the column, which then reads as empty and does not throw.
      if (r.value("usercode", std::string()) == key.toStdString()) return r;
    }
    // Becomes a JSON null, so callers tell a missing row by is_object() being false.
    return nullptr;
  }
};

// Recording removes the address of anybody but the logged-in member, and does so before the row is
// written, so neither the record nor the table keeps it.
TEST_F(RecordToUserPool, WritesTheRowAndBlanksOtherMembersEmail) {
  const UserPtr other = member(kGroup, QStringLiteral("9"), QStringLiteral("민수"), QStringLiteral("N"),
                               QStringLiteral("minsu@x"));
  run(holder().recordToUserPool(other));
  EXPECT_EQ(other->userEmail, "");  // in the record itself
  const tixo::Json stored = row(QStringLiteral("G1/9"));
  ASSERT_TRUE(stored.is_object());
  // The data column holds the user as JSON text, which has to be parsed before fromJson can read
  // it.
  const UserPtr back = User::fromJson(tixo::Json::parse(stored["data"].get<std::string>()));
  EXPECT_EQ(back->userCode, "9");
  EXPECT_EQ(back->groupCode, "G1");
  EXPECT_EQ(back->userName, "민수");
  EXPECT_EQ(back->userEmail, "");

  // The logged-in member keeps the address; a second write replaces the row.
  const UserPtr me = member(kGroup, kMe, QStringLiteral("나"), QStringLiteral("N"), QStringLiteral("me@x"));
  run(holder().recordToUserPool(me));
  // Changed between the two writes, so the name read back tells which of them the table kept.
  me->userName = QStringLiteral("나2");
  run(holder().recordToUserPool(me));
  EXPECT_EQ(me->userEmail, "me@x");
  const tixo::Json mine = row(QStringLiteral("G1/7"));
  ASSERT_TRUE(mine.is_object());
  const UserPtr myBack = User::fromJson(tixo::Json::parse(mine["data"].get<std::string>()));
  EXPECT_EQ(myBack->userEmail, "me@x");
  EXPECT_EQ(myBack->userName, "나2");
  const auto rows = run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_userpool"), QString()));
  // Three writes leave two rows, G1/9 and G1/7, because the second write for "7" added none.
  EXPECT_EQ(rows.size(), 2u);
}

// The list's entry is the record others point at, so new data for a listed group is copied into it
// and that entry, not the new record, becomes the current group.
TEST_F(HolderTest, CurrentGroupIsTheGroupListsEntryOfItsCode) {
  const GroupMainPtr listed =
      GroupMain::fromJson(tixo::Json{{"groupcode", "G1"}, {"groupname", "학교"}, {"grouptype", "default"}});
  holder().userGroups = {listed};
  // The holder's own record answers while the list has no entry of the current code.
  EXPECT_EQ(holder().fnCurrentGroupInfo()->groupCode, "0");  // no entry of code "0"

  const GroupMainPtr fresh = GroupMain::fromJson(
      tixo::Json{{"groupcode", "G1"}, {"groupname", "새 이름"}, {"grouptype", "default"}});
  holder().setCurrentGroupInfo(fresh);
  EXPECT_EQ(listed->groupName, "새 이름");  // the entry took the data
  // Not fresh, although that was the one passed in: both codes are "G1", so the listed entry
  // stands for it.
  EXPECT_EQ(holder().fnCurrentGroupInfo(), listed);
  EXPECT_EQ(holder().currentGroupInfo, listed);
}

}  // namespace
