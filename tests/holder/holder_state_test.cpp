// The holder's fields as made, its flags and their notifications, the
// preferences handle and the meal buffer.

#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "holder_fixture.h"
#include "store/veko_database_helper.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <stdexcept>

using namespace holder_test;

namespace {

// Checks a record that stands for nobody: code "0", no address and no type, yet del_yn "N", so it
// is not marked as retired. The name is left unchecked.
void expectNobody(const User& u, const QString& group) {
  EXPECT_EQ(u.groupCode, group);
  EXPECT_EQ(u.userCode, "0");
  EXPECT_EQ(u.userEmail, "");
  EXPECT_EQ(u.userType, "");
  EXPECT_EQ(u.del_yn, "N");
}

// Made before install(): the fields as the constructor sets them.
TEST(HolderInitialValues, EveryFieldStartsAsMade) {
  VEKO_INTERFACE_PROVIDER& h = VEKO_INTERFACE_INSTANCE();
  // Compared by address: the holder has to point at the shared plugin, not at one of its own. The
  // database helper below is checked the same way.
  EXPECT_EQ(h.deviceInfoPlugin, &tixo::platform::deviceInfoPlugin());
  EXPECT_EQ(h.prefs, nullptr);
  EXPECT_TRUE(h.isInitLoading);
  EXPECT_EQ(h.databaseHelper, &VekoDatabaseHelper::instance());
  EXPECT_NE(h.apiClient, nullptr);
  EXPECT_EQ(h.packageInfo.version, "Unknown");
  EXPECT_EQ(h.packageInfo.buildNumber, "Unknown");
  EXPECT_EQ(h.packageInfo.installerStore, "Unknown");
  EXPECT_EQ(h.appinfo, "");
  EXPECT_EQ(h.buildnumber, 402);
  EXPECT_EQ(h.appNamePrefix, "kestil ");
  EXPECT_EQ(h.calluuid, "");
  EXPECT_FALSE(h.deviceId.has_value());
  // empty() is also true for a JSON null, so is_object() is the check that proves an object is
  // there.
  EXPECT_TRUE(h.deviceData.is_object());
  EXPECT_TRUE(h.deviceData.empty());
  EXPECT_FALSE(h.isLoginState());
  EXPECT_TRUE(h.chatDataPublicForBox.isEmpty());
  EXPECT_TRUE(h.chatDataAll.isEmpty());
  EXPECT_TRUE(h.chatDataPublic.isEmpty());
  EXPECT_TRUE(h.chatDataPersonal.isEmpty());
  EXPECT_TRUE(h.userGroups.isEmpty());
  EXPECT_TRUE(h.recentRoomBuffer.isEmpty());
  // The two room lists are reached through pointers, which therefore have to be set from
  // construction on.
  EXPECT_TRUE(h.roomStructure.publicRooms->isEmpty());
  EXPECT_TRUE(h.roomStructure.personalRooms->isEmpty());
  EXPECT_TRUE(h.userPool.isEmpty());
  EXPECT_TRUE(h.messagePool.isEmpty());
  // Pointers, so that the loop looks at the holder's own handles and not at copies.
  for (const ScreenHandle* key :
       {&h.homeKey, &h.groupListKey, &h.groupHomeKey, &h.chatListKey, &h.chatInterfaceKey}) {
    EXPECT_FALSE(key->hasLiveState());
  }

  // ASSERT ends the test here on null; EXPECT would go on and dereference it.
  ASSERT_NE(h.currentGroupInfo, nullptr);
  EXPECT_EQ(h.currentGroupInfo->groupCode, "0");
  EXPECT_EQ(h.currentGroupInfo->type, GroupType::UNDEFINED);
  EXPECT_FALSE(h.currentGroupInfo->isGroupAdmin);
  EXPECT_FALSE(h.currentGroupInfo->available_time_start.has_value());
  EXPECT_TRUE(h.currentGroupInfo->groupMembers.isEmpty());

  ASSERT_NE(h.accountUser, nullptr);
  ASSERT_NE(h.userinfo, nullptr);
  EXPECT_NE(h.accountUser, h.userinfo);  // two records
  expectNobody(*h.accountUser, QStringLiteral("0"));
  expectNobody(*h.userinfo, QStringLiteral("0"));
  ASSERT_NE(h.unknownUser, nullptr);
  EXPECT_EQ(h.unknownUser->userCode, "0");
  // Compared with the label look-up and not with a fixed text, so the check holds in whatever
  // language the labels are in.
  EXPECT_EQ(h.unknownUser->userName, getLocalizedLabel(QStringLiteral("unknown_user")));

  EXPECT_TRUE(h.linkPreviewCache.isEmpty());
  EXPECT_TRUE(h.classInfoBuffer.isEmpty());
  EXPECT_TRUE(h.mealDataBuffer.isEmpty());
  EXPECT_EQ(h.updateState(), 0);
  EXPECT_FALSE(h.auto_navigation_flag());
  EXPECT_EQ(h.unreadTotal, 0);
  EXPECT_EQ(h.processingLabel, getLocalizedLabel(QStringLiteral("login")));
  EXPECT_FALSE(h.issubwindow);
  EXPECT_FALSE(h.isLoginProcess);
  EXPECT_FALSE(h.isDatabaseReset);
  EXPECT_TRUE(h.localUserRows.isEmpty());
  EXPECT_FALSE(h.isInstalled());
}

TEST(HolderInitialValues, TodayIsFixedAtFirstUse) {
  // Two readings of a running clock would differ; they are equal because the time of the first
  // call is kept.
  const tixo::DateTime first = VEKO_INTERFACE_PROVIDER::_todayObject();
  EXPECT_EQ(VEKO_INTERFACE_PROVIDER::_todayObject(), first);
  const QString code = VEKO_INTERFACE_PROVIDER::_todayCode();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(code).hasMatch()) << code.toStdString();
  // The code names the local day, not the UTC one: at 20:00 UTC on 31 December a machine at UTC+9
  // is already in 1 January, and the code ends in 0101.
  const tixo::DateTime::Fields f = first.toLocal().fields();
  // Month and day are padded with zeros, so 5 March 2024 gives 20240305 and the code keeps its
  // eight digits.
  EXPECT_EQ(code, QString::asprintf("%04d%02d%02d", f.year, f.month, f.day));
}

class HolderFlags : public HolderTest {};

TEST_F(HolderFlags, PreferencesBeforeTheStoreArriveYieldDefaults) {
  holder().prefs = nullptr;  // not attached yet
  // With no store to read, loading has to leave the flag at false instead of dereferencing the
  // null pointer.
  run(holder().loadFromPrefs());
  EXPECT_FALSE(holder().isLoginState());
  run(holder()._saveToPrefs(true));  // skipped, without failing
  EXPECT_FALSE(holder().isGame());
  EXPECT_FALSE(holder().isOnCommercial());
}

TEST_F(HolderFlags, InitializeAttachesTheProcessStoreAndServesThePreferences) {
  // The store arrives some time after install(), so a test that uses prefs has to wait for it
  // first.
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  tixo::PreferencesStore* store = holder().prefs;
  EXPECT_EQ(tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore(), store);
  run(holder().initialize());  // asked again: the same store
  EXPECT_EQ(holder().prefs, store);

  // Written past the holder, straight into the store, so a true flag below can only come from
  // loadFromPrefs().
  store->setBool(QStringLiteral("isLoginState"), true);
  run(holder().loadFromPrefs());
  EXPECT_TRUE(holder().isLoginState());

  // Made after the load, so the count covers the setter alone.
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);
  holder().setIsLoginState(false);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(holder().isLoginState());
  // The setter hands back no task to wait for, so the stored value is polled. The flag itself has
  // already changed when the setter returns.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return store->getBool(QStringLiteral("isLoginState")) == false; }));
}

TEST_F(HolderFlags, GameAndAdvertisementFlagsFollowTheirPreferences) {
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  tixo::PreferencesStore* store = holder().prefs;
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);

  holder().setIsGame(true);
  // Read back without waiting, unlike the login flag: the value is in the store once the setter
  // has returned.
  EXPECT_EQ(store->getBool(QStringLiteral("GAME_FLAG_0_0")), true);
  EXPECT_EQ(changed.count(), 0);  // the game flag notifies nobody
  store->setBool(QStringLiteral("GAME_FLAG_0_0"), false);
  EXPECT_FALSE(holder().isGame());  // read anew each time

  holder().setIsOnCommercial(true);
  EXPECT_EQ(store->getBool(QStringLiteral("ADVERTISEMENT_FLAG_0_0")), true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(holder().isOnCommercial());
}

TEST_F(HolderFlags, NavigationFlagNotifiesOnlyOnChangeAndListenerErrorsStayInside) {
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);
  holder().setAuto_navigation_flag(false);  // its current value
  EXPECT_EQ(changed.count(), 0);
  holder().setAuto_navigation_flag(true);
  EXPECT_EQ(changed.count(), 1);

  // Connected after the spy. Qt calls slots in the order of their connection, so the spy has
  // counted a signal before this listener throws.
  const auto connection = QObject::connect(&holder(), &VEKO_INTERFACE_PROVIDER::changed,
                                           [] { throw std::runtime_error("listener fault"); });
  EXPECT_NO_THROW(holder().setAuto_navigation_flag(false));
  // The new value stands although the listener threw; the same holds for the update state below.
  EXPECT_FALSE(holder().auto_navigation_flag());
  EXPECT_NO_THROW(holder().setUpdateState(3));
  EXPECT_EQ(holder().updateState(), 3);
  EXPECT_NO_THROW(holder().setKbdfocused(QVariant(true)));
  QObject::disconnect(connection);
  // One signal from switching the flag on, then one from each of the three calls made while the
  // throwing listener was connected: the flag off, the update state and the keyboard focus.
  EXPECT_EQ(changed.count(), 4);
}

TEST_F(HolderFlags, AppBadgeCountIsZero) {
  EXPECT_EQ(run(holder().setAppBadgeCount(QStringLiteral("test"))), 0);
}

// Entries are matched by the text of their group code, so the number 7 and the string "7" name the
// same group. A match is replaced where it stands; anything else is appended.
TEST_F(HolderFlags, MealBufferReplacesByGroupCodeAsText) {
  holder().setMealDataBuffer(tixo::Json{{"groupcode", "7"}, {"meal", "a"}});
  holder().setMealDataBuffer(tixo::Json{{"groupcode", "8"}, {"meal", "b"}});
  // Takes the place of the entry for "7" at index 0, so the size stays 2 and the entry for "8"
  // keeps index 1.
  holder().setMealDataBuffer(tixo::Json{{"groupcode", 7}, {"meal", "c"}});
  ASSERT_EQ(holder().mealDataBuffer.size(), 2);
  EXPECT_EQ(holder().mealDataBuffer[0]["meal"], "c");
  // The entry is held as it was given: its code stays a number, and text is used for the
  // comparison alone.
  EXPECT_EQ(holder().mealDataBuffer[0]["groupcode"], 7);
  EXPECT_EQ(holder().mealDataBuffer[1]["meal"], "b");
  holder().setMealDataBuffer(tixo::Json{{"meal", "no group"}});  // "null" matches nothing held
  EXPECT_EQ(holder().mealDataBuffer.size(), 3);
}

}  // namespace
