// The typed operations on an attached store: reads see writes at once, kinds
// are kept apart, removal by contained text, the clear-all, and calls made
// before any store has arrived.

#include "foundation/preferences_keys.h"
#include "foundation/settings.h"
#include "prefs_fixture.h"

#include <set>

namespace prefs_test {
namespace {

namespace p = tixo::foundation::lib_veko_data_shared_preference;
using namespace std::chrono_literals;

// Drives the typed operations against a real store and looks at both of its sides: memory, through
// reads and keys(), and the file, through onDisk(). A change is in memory at once and reaches the
// file later, when the debounce runs out on the fake clock, on flush(), on an awaited write or
// when the store is destroyed. The clear-all also depends on a process-wide staff check and on a
// staff list in the settings, which takes effect only after a reload. The last test runs the same
// operations with no store attached.
std::set<QString> keysOf(const PreferencesStore& store) {
  const QStringList keys = store.keys();
  return {keys.cbegin(), keys.cend()};
}

TEST_F(PrefsTest, ReadsSeeWritesAtOnce) {
  const QString g = QStringLiteral("5"), r = QStringLiteral("6");
  p::setVekoPreferString(QStringLiteral("recent_input"), g, r, QStringLiteral("안녕"));
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("recent_input"), g, r), QStringLiteral("안녕"));
  p::setVekoPreferInt(g, r, 7);
  EXPECT_EQ(p::getVekoPreferInt(g, r), 7);

  // The awaited write changes memory before its first wait.
  QCoro::Task<> writing = p::setVekoPreferBool(QStringLiteral("notification_mute"), g, r, true);
  // A QCoro task starts running when it is called and goes on to its first suspension, so the
  // value can be read before anything has waited for the task.
  EXPECT_TRUE(p::getVekoPreferBool(QStringLiteral("notification_mute"), g, r));
  // Lets the write finish while the store is still there.
  QCoro::waitFor(writing);

  p::removeVekoPreferRecord(QStringLiteral("recent_input"), g, r);
  // The fallback "none" tells a removed record from one that holds an empty text.
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("recent_input"), g, r, QStringLiteral("none")),
            QStringLiteral("none"));
  EXPECT_FALSE(store_->contains(QStringLiteral("recent_input_5_6")));
}

TEST_F(PrefsTest, AwaitedBoolWriteIsOnDiskWhenItCompletes) {
  // The clock is frozen: the debounce never fires, so only the awaited write
  // can have put the value on disk.
  p::setVekoPreferString(QStringLiteral("recent_input"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("draft"));
  run(p::setVekoPreferBool(QStringLiteral("GAME_FLAG"), QStringLiteral("0"), QStringLiteral("0"), true));
  const PreferenceMap disk = onDisk();
  EXPECT_EQ(disk.value(QStringLiteral("GAME_FLAG_0_0")), PreferenceValue(true));
  // The awaited write saves the whole map and not just its own key, so the earlier draft reaches
  // the file with it.
  EXPECT_EQ(disk.value(QStringLiteral("recent_input_1_2")), PreferenceValue(QStringLiteral("draft")));
}

TEST_F(PrefsTest, KindsAreNeverConverted) {
  p::setVekoPreferString(QStringLiteral("GAME_FLAG"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("true"));
  // The text "true" is stored under the very key this reads, yet a value of another kind counts as
  // nothing stored and gives false.
  EXPECT_FALSE(p::getVekoPreferBool(QStringLiteral("GAME_FLAG"), QStringLiteral("0"), QStringLiteral("0")));
  // Goes to the store directly, since the typed integer write could not put a text under this key.
  store_->setString(QStringLiteral("ROOM_BG_COLOR_SELECTION_1_1"), QStringLiteral("3"));
  EXPECT_EQ(p::getVekoPreferInt(QStringLiteral("1"), QStringLiteral("1")), -1);
  store_->setBool(QStringLiteral("recent_input_1_1"), true);
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("recent_input"), QStringLiteral("1"), QStringLiteral("1"),
                                   QStringLiteral("d")),
            QStringLiteral("d"));
  // A double is not an integer either.
  store_->setDouble(QStringLiteral("ROOM_BG_COLOR_SELECTION_2_2"), 3.0);
  // Even a whole number such as 3.0 stays a double, so the read falls back to -1.
  EXPECT_EQ(p::getVekoPreferInt(QStringLiteral("2"), QStringLiteral("2")), -1);
}

TEST_F(PrefsTest, RemovalByContainedText) {
  const QStringList keys = {
      QStringLiteral("tixo_service_noti_read_POPUP_20240501:1"),
      QStringLiteral("tixo_service_noti_read_FULL_SCREEN_20240502:2"),
      QStringLiteral("old_tixo_service_noti_read"),  // contained, not at the start: removed too
      QStringLiteral("tixo_service_noti_nomoreshow_POPUP_3"),
      QStringLiteral("tixo_service_noti_last__"),
      QStringLiteral("recent_input_1_2"),
  };
  // Removal looks at keys alone, so the value can be the same for all six.
  for (const QString& key : keys) store_->setBool(key, true);

  // Every text contains the empty text, so without its own rule an empty item would wipe the
  // store.
  p::removeVekoPreferByPrefix({QString()});  // an empty item removes nothing
  EXPECT_EQ(store_->keys().size(), keys.size());
  p::removeVekoPreferByPrefix({});
  EXPECT_EQ(store_->keys().size(), keys.size());

  p::removeVekoPreferByPrefix({QString(), QStringLiteral("tixo_service_noti_read")});
  // The empty item does not stop the one after it. Three keys contain "tixo_service_noti_read";
  // the nomoreshow and last keys share only the beginning and stay.
  EXPECT_EQ(keysOf(*store_), (std::set<QString>{QStringLiteral("tixo_service_noti_nomoreshow_POPUP_3"),
                                                QStringLiteral("tixo_service_noti_last__"),
                                                QStringLiteral("recent_input_1_2")}));

  // Several items, each applied in turn; the match is case-sensitive.
  p::removeVekoPreferByPrefix({QStringLiteral("NOMORESHOW"), QStringLiteral("_1_2")});
  // "NOMORESHOW" differs in case from the stored key and removes nothing; "_1_2" takes
  // recent_input_1_2.
  EXPECT_EQ(keysOf(*store_), (std::set<QString>{QStringLiteral("tixo_service_noti_nomoreshow_POPUP_3"),
                                                QStringLiteral("tixo_service_noti_last__")}));

  // The removals reach the file.
  ASSERT_TRUE(run(store_->flush()));
  const PreferenceMap disk = onDisk();
  EXPECT_EQ(std::set<QString>(disk.keyBegin(), disk.keyEnd()), keysOf(*store_));
}

// The clear-all keeps the version stamp and, for staff only, the developer
// switch as it was (false when it was absent).
struct ClearCase {
  // Becomes part of the test's name, so it has to be unique and hold only characters GoogleTest
  // accepts there.
  const char* label;
  bool staff;
  // No value means the switch's key is not stored before the clear, which is different from a
  // stored false.
  std::optional<bool> devDomainBefore;
  std::set<QString> keysAfter;
  // No value means the key must be gone afterwards.
  std::optional<bool> devDomainAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClearCase; without it a failing case is printed as raw bytes.
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.label; }

class ClearAll : public PrefsTest, public ::testing::WithParamInterface<ClearCase> {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    qputenv("TIXO_STAFF_CODES", "12,34");
    // The settings pick up the changed environment only on a reload.
    tixo::settings().reload();
  }
  void TearDown() override {
    // Undone before the base class tears down, and reloaded, so that later tests do not inherit
    // the staff list.
    qunsetenv("TIXO_STAFF_CODES");
    tixo::settings().reload();
    PrefsTest::TearDown();
  }
};

TEST_P(ClearAll, KeepsOnlyTheVersionAndTheStaffSwitch) {
  const ClearCase& c = GetParam();
  // 34 is in the list set above and 56 is not, so the real list lookup decides, not a fixed
  // answer.
  const QString signedIn = c.staff ? QStringLiteral("34") : QStringLiteral("56");
  // The code is captured by copy, because the check is kept and called later by the clear-all.
  p::setStaffCheck([signedIn] { return p::isStaffUserCode(signedIn); });

  store_->setBool(QStringLiteral("isLoginState"), true);
  store_->setBool(QStringLiteral("dev_debug_enable__"), true);
  store_->setString(QStringLiteral("edr_system_prompt_for_final__"), QStringLiteral("my prompt"));
  store_->setInt(QStringLiteral("ROOM_BG_COLOR_SELECTION_1_2"), 3);
  // An older stamp, so the check after the clear proves that the version passed in replaced it and
  // the old one was not merely kept.
  store_->setString(QStringLiteral("veko_version"), QStringLiteral("kestil 1.0.0.+1"));
  if (c.devDomainBefore) store_->setBool(QStringLiteral("dev_domain_enable__"), *c.devDomainBefore);

  run(p::clearSharedPreferences(QStringLiteral("kestil 1.2.3.+402")));

  EXPECT_EQ(keysOf(*store_), c.keysAfter);
  EXPECT_EQ(store_->getString(QStringLiteral("veko_version")), QStringLiteral("kestil 1.2.3.+402"));
  EXPECT_EQ(store_->getBool(QStringLiteral("dev_domain_enable__")), c.devDomainAfter);

  // Staff: the kept switch was awaited, so the file already holds all of it.
  // Others: the clear was awaited; the version follows with the next write.
  const PreferenceMap disk = onDisk();
  if (c.staff) {
    EXPECT_EQ(std::set<QString>(disk.keyBegin(), disk.keyEnd()), c.keysAfter);
  } else {
    // Memory already holds the new version here, while the file still shows the awaited clear.
    EXPECT_TRUE(disk.isEmpty());
    clock_.advance(PreferencesStore::kWriteDebounce);
    // Advancing the clock only makes the write due; the file changes some time later, so it is
    // polled.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !onDisk().isEmpty(); }));
    EXPECT_EQ(onDisk().value(QStringLiteral("veko_version")),
              PreferenceValue(QStringLiteral("kestil 1.2.3.+402")));
  }
}

// The expected keys for non-staff users, also used by the next test for a clear without a staff
// check.
const std::set<QString> kVersionOnly{QStringLiteral("veko_version")};
const std::set<QString> kVersionAndSwitch{QStringLiteral("veko_version"),
                                          QStringLiteral("dev_domain_enable__")};

INSTANTIATE_TEST_SUITE_P(
    UserKinds, ClearAll,
    ::testing::Values(ClearCase{"NormalWithSwitchOn", false, true, kVersionOnly, std::nullopt},
                      ClearCase{"NormalWithoutSwitch", false, std::nullopt, kVersionOnly, std::nullopt},
                      ClearCase{"StaffWithSwitchOn", true, true, kVersionAndSwitch, true},
                      ClearCase{"StaffWithSwitchOff", true, false, kVersionAndSwitch, false},
                      ClearCase{"StaffWithoutSwitch", true, std::nullopt, kVersionAndSwitch, false}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST_F(PrefsTest, StaffCheckFollowsTheSettingsList) {
  // The space after the comma is deliberate: 34 must still be recognised below.
  qputenv("TIXO_STAFF_CODES", "12, 34");
  tixo::settings().reload();
  EXPECT_TRUE(p::isStaffUserCode(QStringLiteral("12")));
  EXPECT_TRUE(p::isStaffUserCode(QStringLiteral("34")));
  // "1" is a part of "12" but not an entry of its own; codes are matched whole.
  EXPECT_FALSE(p::isStaffUserCode(QStringLiteral("1")));
  EXPECT_FALSE(p::isStaffUserCode(QString()));
  qunsetenv("TIXO_STAFF_CODES");
  tixo::settings().reload();
  EXPECT_FALSE(p::isStaffUserCode(QStringLiteral("12")));

  // With no staff check installed nobody counts as staff.
  store_->setBool(QStringLiteral("dev_domain_enable__"), true);
  run(p::clearSharedPreferences(QStringLiteral("v")));
  // The switch was stored as true and is gone, just as for a user who is not staff.
  EXPECT_EQ(keysOf(*store_), kVersionOnly);
}

TEST_F(PrefsTest, ClearAllSurvivesTheStoreGoingAwayWhileItWaits) {
  store_->setBool(QStringLiteral("isLoginState"), true);
  // For staff the clear has more to do after its first wait, which is the stretch the store's
  // removal has to hit.
  p::setStaffCheck([] { return true; });
  QCoro::Task<> clearing = p::clearSharedPreferences(QStringLiteral("v"));
  // The order matters: the store is detached first, so the resumed task finds no store instead of
  // one that has been destroyed.
  attach(nullptr);
  store_.reset();  // writes what it holds (the emptied store) on the way out
  QCoro::waitFor(clearing);
  // Staff would otherwise end with the version and the switch in the file. Neither is there, so
  // the rest of the clear was dropped.
  EXPECT_TRUE(onDisk().isEmpty());
}

// Uses no fixture, so it provides its own clock and detaches the store itself.
TEST(PreferencesWithoutStore, OperationsNeitherFailNorStore) {
  tixo::test::FakeClock clock;
  attach(nullptr);
  const QString g = QStringLiteral("1"), r = QStringLiteral("2");
  p::setVekoPreferString(QStringLiteral("recent_input"), g, r, QStringLiteral("x"));
  p::setVekoPreferInt(g, r, 3);
  p::removeVekoPreferRecord(QStringLiteral("recent_input"), g, r);
  p::removeVekoPreferByPrefix({QStringLiteral("recent")});
  tixo::prefs::writeBool(tixo::prefs::kIsLoginState, true);
  QCoro::Task<> setting =
      p::setVekoPreferBool(QStringLiteral("GAME_FLAG"), QStringLiteral("0"), QStringLiteral("0"), true);
  EXPECT_TRUE(setting.isReady());  // completes at once
  QCoro::Task<> clearing = p::clearSharedPreferences(QStringLiteral("v"));
  EXPECT_TRUE(clearing.isReady());
  // The write above was dropped, not queued, so even a read right after it gives the default.
  EXPECT_FALSE(p::getVekoPreferBool(QStringLiteral("GAME_FLAG"), QStringLiteral("0"), QStringLiteral("0")));
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("recent_input"), g, r, QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(p::getVekoPreferInt(g, r), -1);

  // A store that arrives later holds none of it, and nothing reached a file.
  clock.advance(10s);
  // The clock was moved on first, to give a pending write the chance to show itself.
  EXPECT_FALSE(QFile::exists(prefsPath()));
  std::unique_ptr<PreferencesStore> store = openStore();
  // Opening a store afterwards shows that the earlier calls were not replayed into it.
  EXPECT_TRUE(store->keys().isEmpty());
  // Clears the process-wide source that attach() set, since no fixture does it here.
  p::setPreferenceStoreSource({});
}

}  // namespace
}  // namespace prefs_test
