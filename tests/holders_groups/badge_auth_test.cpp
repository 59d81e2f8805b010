// The badge holder's recount and announcement, and the sign-in holder.

#include "api/accounts_test_support.h"
#include "groups_fixture.h"
#include "state/badge_provider.h"
#include "state/model_chat_message_pool_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_auth_provider.h"

#include <QSignalSpy>

using namespace groups_test;
using holder_test::chat;
using holder_test::room;

namespace {

Badgeprovider& badges() { return BADGE_INTERFACE_INSTANCE(); }

// Unread messages are those after a room's lastread: 11 and 12 in room 1, and 21 in room 2. Room 3
// has message 30 after "0" and would raise the public count to 3 if other groups were counted.
class Badges : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    // G1: 2 unread in a public room, 1 in a personal one; G2 does not count.
    holder().addChatDataInPublic(
        chat(room({"1", "1", "G1", false, "2024-01-01T00:00:00Z", "10"}), {"10", "11", "12"}), false);
    holder().addChatDataInPersonal(
        chat(room({"2", "2", "G1", false, "2024-01-01T00:00:00Z", "20"}), {"20", "21"}), false);
    holder().addChatDataInPublic(chat(room({"3", "1", "G2", false, "2024-01-01T00:00:00Z", "0"}), {"30"}),
                                 false);
  }
  static bool recount(const QString& description, BadgeCountOptions options = {}) {
    return run(badges().updateBddgeCount(description, options));
  }
};

// The result says whether the counts were taken as changed. The first recount goes from 0 and 0 to
// 2 and 1, the second finds the same, and force makes a third one count as a change regardless.
TEST_F(Badges, AnnouncesOnlyChangedCountsUnlessForced) {
  QSignalSpy changed(&badges(), &Badgeprovider::changed);
  EXPECT_TRUE(recount(QStringLiteral("start")));
  EXPECT_EQ(badges().publicBadgeCount, 2);
  EXPECT_EQ(badges().personalBadgeCount, 1);
  EXPECT_EQ(badges().groupBadgeInfo.publicUnread, 2);
  EXPECT_EQ(changed.count(), 1);

  EXPECT_FALSE(recount(QStringLiteral("again")));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(recount(QStringLiteral("forced"), {.force = true}));
  EXPECT_EQ(changed.count(), 2);

  // Stored without notifying; with both codes the system badge is asked too.
  holder().getChatDataByRoomCode(QStringLiteral("1"))->getRoomInfo()->lastRead = QStringLiteral("12");
  // True although no signal follows: useNotify silences the announcement, not the storing or the
  // result.
  EXPECT_TRUE(recount(QStringLiteral("quiet"),
                      {.groupCode = kGroup, .roomCode = QStringLiteral("1"), .useNotify = false}));
  EXPECT_EQ(badges().publicBadgeCount, 0);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(Badges, NoGroupMeansNoRecountEvenWhenForced) {
  // Group code "0" means that no group is chosen. This is decided before force is looked at, so
  // the counts keep their initial zeros.
  holder().userinfo->groupCode = QStringLiteral("0");
  QSignalSpy changed(&badges(), &Badgeprovider::changed);
  EXPECT_FALSE(recount(QStringLiteral("no group"), {.force = true}));
  EXPECT_EQ(badges().publicBadgeCount, 0);
  EXPECT_EQ(badges().groupBadgeInfo.personalUnread, 0);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(Badges, TheLogLineNeedsADescriptionAndAChange) {
  tixo::api::test::ReportCapture report;
  // The counts do change here, from 0 and 0 to 2 and 1, so the missing description alone keeps the
  // line out.
  recount(QString());
  EXPECT_FALSE(report.all().contains(QStringLiteral("Badgeprovider.updateBddgeCount()")));
  // The other half of the rule: a description is given, but the counts are those of the call
  // before.
  recount(QStringLiteral("same counts"));
  EXPECT_FALSE(report.all().contains(QStringLiteral("same counts")));
  // Force is enough for the line to read "isChanged: true", although the counts are the same as
  // before.
  recount(QStringLiteral("tab"), {.force = true, .groupCode = kGroup, .roomCode = QStringLiteral("1")});
  EXPECT_TRUE(report.all().contains(QStringLiteral(
      "Badgeprovider.updateBddgeCount() [groupCode:G1,roomCode:1] description: tab groupCode:G1 debugCount:3 "
      "isChanged: true")))
      << report.all().toStdString();
}

// Takes ready counts without looking at the chat data.
TEST_F(Badges, SetTakesTheCountsAndNotifiesWhenAsked) {
  QSignalSpy changed(&badges(), &Badgeprovider::changed);
  badges().updateBadgeCountFunction({.publicUnread = 4, .personalUnread = 5}, false);
  EXPECT_EQ(badges().publicBadgeCount, 4);
  EXPECT_EQ(badges().personalBadgeCount, 5);
  EXPECT_EQ(changed.count(), 0);
  // The same 4 and 5 again, and still a signal: unlike a recount, this call does not compare with
  // the stored counts.
  badges().updateBadgeCountFunction({.publicUnread = 4, .personalUnread = 5});
  EXPECT_EQ(changed.count(), 1);
}

// The two sets of hooks are the ways other parts reach the badge holder; the counts and signals
// seen here show that both end at the same instance.
TEST_F(Badges, TheMessagePoolAndTheSocketReachThisHolder) {
  QSignalSpy changed(&badges(), &Badgeprovider::changed);
  tixo::state::model_chat_message_pool_hooks::updateBadgeCountFunction(
      {.publicUnread = 7, .personalUnread = 8}, true);
  EXPECT_EQ(badges().publicBadgeCount, 7);
  EXPECT_EQ(
      tixo::state::model_chat_message_pool_hooks::storedBadgeCounts(),
      (tixo::state::model_chat_message_pool_hooks::GroupBadgeInfo{.publicUnread = 7, .personalUnread = 8}));
  tixo::state::model_chat_message_pool_hooks::badgeNotifyListeners();
  EXPECT_EQ(changed.count(), 2);

  // Counts from the chat data anew, so the 7 and 8 set by hand give way to 2 and 1; that is a
  // change and brings the third signal.
  EXPECT_TRUE(run(
      tixo::state::socket_hooks::updateBddgeCount(QStringLiteral("socket"))));  // back to the held chat data
  EXPECT_EQ(badges().publicBadgeCount, 2);
  tixo::state::socket_hooks::badgeNotifyListeners();
  // Two signals through the message pool's hooks, one from the recount and one from the socket's
  // own notify call.
  EXPECT_EQ(changed.count(), 4);
}

// The setter does not compare with the current value, so listeners must expect repeats: setting
// false, true and true gives three signals of both kinds. The test needs a holder that nobody has
// signed in before.
TEST(SignIn, EverySetNotifiesEvenWithTheSameValue) {
  VekoAuthProvider& auth = VEKO_LOGIN_INTERFACE();
  EXPECT_FALSE(auth.isSignedIn());
  QSignalSpy changed(&auth, &VekoAuthProvider::changed);
  QSignalSpy switched(&auth, &VekoAuthProvider::signedInChanged);
  auth.setIsSignedIn(false);
  auth.setIsSignedIn(true);
  auth.setIsSignedIn(true);
  EXPECT_TRUE(auth.isSignedIn());
  EXPECT_EQ(changed.count(), 3);
  ASSERT_EQ(switched.count(), 3);
  // The first index picks the emission and the second its argument, so each signal carries the
  // value just set.
  EXPECT_EQ(switched.at(0).at(0).toBool(), false);
  EXPECT_EQ(switched.at(2).at(0).toBool(), true);
}

}  // namespace
