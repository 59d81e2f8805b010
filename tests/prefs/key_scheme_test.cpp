// The key scheme and the inventory of keys: how stored keys are made, and the
// value each key reads as while nothing is stored.

#include "foundation/preferences_keys.h"
#include "prefs_fixture.h"

#include <set>

namespace prefs_test {
namespace {

namespace p = tixo::foundation::lib_veko_data_shared_preference;
namespace k = tixo::prefs;

// Checks how a key's name and its two parts become the text it is stored under, and what a read
// returns before and after something is stored. The first two tests compare built keys with
// literal ones, once through the plain key builder and once through the inventory, whose entries
// may ignore or fix their parts. The later tests read through both the inventory functions and the
// typed operations, which reach the same stored keys but do not share every default. Those literal
// keys name values already on disk, so changing one cuts off what was stored under it.
struct SchemeCase {
  const char* name;
  // A part is either absent or present, and a present part may be empty. The two make different
  // keys: absent gives "x_null_null", while an empty first part gives "x__null".
  PrefPart a;
  PrefPart b;
  const char* key;
};

TEST(PreferenceKeyScheme, BuildsNamePartAPartB) {
  const SchemeCase cases[] = {
      // empty parts stay empty
      {"dev_debug_enable", QString(), QString(), "dev_debug_enable__"},
      {"dev_debug_enable", QStringLiteral(""), QStringLiteral(""), "dev_debug_enable__"},
      // parts present
      {"GAME_FLAG", QStringLiteral("0"), QStringLiteral("0"), "GAME_FLAG_0_0"},
      {"notice_enabled", QStringLiteral("12"), QStringLiteral("345"), "notice_enabled_12_345"},
      {"tixo_service_noti_read", QStringLiteral("POPUP"), QStringLiteral("20240501:77"),
       "tixo_service_noti_read_POPUP_20240501:77"},
      // absent parts are written "null"
      {"chat_FileCache", std::nullopt, QStringLiteral("9"), "chat_FileCache_null_9"},
      {"recent_input", QStringLiteral("3"), std::nullopt, "recent_input_3_null"},
      {"x", std::nullopt, std::nullopt, "x_null_null"},
      {"x", QString(), std::nullopt, "x__null"},
      // parts are taken as they are, underscores and non-ASCII included
      {"a_b", QStringLiteral("c_d"), QString(), "a_b_c_d_"},
      {"recent_input", QStringLiteral("학교"), QStringLiteral(" "), "recent_input_학교_ "},
  };
  // Joining does not escape underscores, so a key cannot be split back with certainty: "a_b" with
  // "c_d" and an empty part gives "a_b_c_d_", as "a_b_c" with "d" and an empty part would.
  for (const SchemeCase& c : cases) {
    EXPECT_EQ(p::setPreferenceCode(QString::fromUtf8(c.name), c.a, c.b), QString::fromUtf8(c.key)) << c.key;
  }
  // Callers pass plain literals for the name and the parts.
  EXPECT_EQ(p::setPreferenceCode("GAME_FLAG", "0", "0"), QStringLiteral("GAME_FLAG_0_0"));
}

TEST(PreferenceKeyScheme, InventoryEntriesMakeTheirStoredKeys) {
  struct Case {
    // A reference to the inventory's own constant, so the case works on the entry itself and not
    // on a copy.
    const k::PreferenceKey& key;
    PrefPart a;
    PrefPart b;
    const char* stored;
  };
  const Case cases[] = {
      // exact keys ignore parts
      {k::kIsLoginState, QStringLiteral("1"), QStringLiteral("2"), "isLoginState"},
      {k::kVekoVersion, QString(), QString(), "veko_version"},
      // fixed parts are filled in whatever is passed
      {k::kDevDebugEnable, QStringLiteral("x"), std::nullopt, "dev_debug_enable__"},
      {k::kDevDomainEnable, QString(), QString(), "dev_domain_enable__"},
      {k::kGameFlag, QString(), QString(), "GAME_FLAG_0_0"},
      {k::kAdvertisementFlag, std::nullopt, std::nullopt, "ADVERTISEMENT_FLAG_0_0"},
      // per room, per message and chosen parts
      {k::kRoomBgColorSelection, QStringLiteral("7"), QStringLiteral("88"), "ROOM_BG_COLOR_SELECTION_7_88"},
      {k::kChatImageCache, QStringLiteral("88"), QStringLiteral("1001"), "chat_ImageCache_88_1001"},
      {k::kServiceNotiNomoreshow, QStringLiteral("FULL_SCREEN"), QStringLiteral("5"),
       "tixo_service_noti_nomoreshow_FULL_SCREEN_5"},
      {k::kNoticeEnabled, std::nullopt, QStringLiteral("4"), "notice_enabled_null_4"},
  };
  for (const Case& c : cases) {
    // The stored text is also the failure message, which tells the cases apart within the one
    // loop.
    EXPECT_EQ(k::storedKey(c.key, c.a, c.b), QString::fromUtf8(c.stored)) << c.stored;
  }
}

TEST(PreferenceKeyScheme, InventoryHoldsEveryKeyOnceAndFindsItByName) {
  std::set<QString> names;
  for (const k::PreferenceKey* key : k::inventory()) {
    // The insertion reports false for a name already seen, so the failure names the duplicate.
    EXPECT_TRUE(names.insert(key->name.toString()).second) << key->name.toString().toStdString();
    // Compares addresses: the lookup has to return the inventory's own entry, not an equal one.
    EXPECT_EQ(k::findKey(key->name), key);
  }
  EXPECT_EQ(names.size(), k::inventory().size());
  EXPECT_EQ(k::findKey(u"no_such_key"), nullptr);
  EXPECT_EQ(k::findKey(u"notice_enabled_1_2"), nullptr);  // names, not stored keys
}

// Nothing stored, and no store at all: every key reads as its default.
class PreferenceDefaults : public PrefsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PreferenceDefaults, EveryKeyReadsItsDefault) {
  const bool withStore = GetParam();
  // Detaches the store, so the same reads run with nowhere to look.
  if (!withStore) attach(nullptr);
  const QString group = QStringLiteral("10"), room = QStringLiteral("20");
  // Collects what was really read as true. Comparing each key with its own boolDefault would not
  // notice a default changed in the inventory; the literal set checked after the loop does.
  std::set<QString> trueByDefault;
  for (const k::PreferenceKey* key : k::inventory()) {
    const std::string name = key->name.toString().toStdString();
    // There is no default branch, so a new kind of value would pass through here unchecked until
    // it gets a case.
    switch (key->kind) {
      case k::ValueKind::Bool:
        if (k::readBool(*key, group, room)) trueByDefault.insert(key->name.toString());
        EXPECT_EQ(k::readBool(*key, group, room), key->boolDefault) << name;
        break;
      case k::ValueKind::Int:
        EXPECT_EQ(k::readInt(*key, group, room), key->intDefault) << name;
        break;
      case k::ValueKind::Text:
        // Text keys carry no default of their own: the caller's fallback comes back, or an empty
        // string when none is given.
        EXPECT_EQ(k::readText(*key, group, room), QString()) << name;
        EXPECT_EQ(k::readText(*key, group, room, QStringLiteral("built-in")), QStringLiteral("built-in"))
            << name;
        break;
    }
  }
  EXPECT_EQ(trueByDefault, std::set<QString>{QStringLiteral("notice_enabled")});
  // The default is -1 because 0 is a value that can be stored, as StoredValuesOverrideDefaults
  // does.
  EXPECT_EQ(k::readInt(k::kRoomBgColorSelection, group, room), -1);
  EXPECT_TRUE(k::kEdrSystemPromptForFinal.textDefaultFromCaller);
  EXPECT_TRUE(k::kEdrSystemPromptForTcomment.textDefaultFromCaller);

  // The typed operations: false, -1 (not 0), the given default.
  EXPECT_FALSE(p::getVekoPreferBool(QStringLiteral("notice_enabled"), group, room));
  EXPECT_FALSE(p::getVekoPreferBool(QStringLiteral("dev_debug_enable"), QString(), QString()));
  // The integer operations take no name; they always work on ROOM_BG_COLOR_SELECTION with the two
  // parts.
  EXPECT_EQ(p::getVekoPreferInt(group, room), -1);
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("recent_input"), group, room), QString());
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("edr_system_prompt_for_final"), QString(), QString(),
                                   QStringLiteral("built-in prompt")),
            QStringLiteral("built-in prompt"));
}

// Bool() yields false, then true, so the suite runs once as NoStore and once as EmptyStore.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutStore, PreferenceDefaults, ::testing::Bool(),
                         [](const auto& tc) { return tc.param ? "EmptyStore" : "NoStore"; });

// Each value whose default matters is stored as something a careless read could take for "nothing
// stored": false over true, 0 over -1, and an empty text over a fallback.
TEST_F(PrefsTest, StoredValuesOverrideDefaults) {
  const QString group = QStringLiteral("1"), room = QStringLiteral("2");
  k::writeBool(k::kNoticeEnabled, group, room, false);
  k::writeInt(k::kRoomBgColorSelection, group, room, 0);
  k::writeText(k::kEdrSystemPromptForFinal, QString());
  k::writeBool(k::kIsLoginState, true);

  EXPECT_FALSE(k::readBool(k::kNoticeEnabled, group, room));
  EXPECT_TRUE(k::readBool(k::kNoticeEnabled, group, QStringLiteral("3")));  // another room
  EXPECT_EQ(p::getVekoPreferInt(group, room), 0);
  // A stored empty text is a value, not "nothing stored".
  EXPECT_EQ(p::getVekoPreferString(QStringLiteral("edr_system_prompt_for_final"), QString(), QString(),
                                   QStringLiteral("built-in prompt")),
            QString());
  EXPECT_TRUE(store_->getBool(QStringLiteral("isLoginState")).value_or(false));
  // Written without parts, the key still ends in two underscores, because its parts are fixed as
  // empty.
  EXPECT_TRUE(store_->contains(QStringLiteral("edr_system_prompt_for_final__")));
  EXPECT_TRUE(store_->contains(QStringLiteral("notice_enabled_1_2")));

  k::remove(k::kNoticeEnabled, group, room);
  // After the removal the default, true, shows again instead of the false that was stored.
  EXPECT_TRUE(k::readBool(k::kNoticeEnabled, group, room));
}

}  // namespace
}  // namespace prefs_test
