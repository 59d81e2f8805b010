// Screen handles, the refresh of the open chat room, opening a one-to-one
// conversation, and the record hooks answering through the holder.

#include "foundation/json_write.h"
#include "foundation/preferences.h"
#include "foundation/settings.h"
#include "holder_fixture.h"
#include "models/model_group_hooks.h"
#include "models/model_room_hooks.h"
#include "models/model_room_structure.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_hooks.h"
#include "support/wait.h"

#include <QObject>

#include <memory>
#include <vector>

using namespace holder_test;

namespace {

// A chat room screen's state, as far as the holder sees it.
class FakeChatRoom final : public QObject, public VekoChatInterfaceStateApi {
 public:
  // The data may be null, as in the handle test, which never asks for it.
  explicit FakeChatRoom(VekoChatDataPtr data) : data_(std::move(data)) {}
  VekoChatDataPtr chatData() const override { return data_; }
  // Counted apart from the reloads, so a test can tell which of the two ways the holder took.
  void refresh() override { ++refreshes; }
  // Ends without suspending, so the count is up as soon as the call returns.
  QCoro::Task<> update_recent_chatmessages(QString, int) override {
    ++reloads;
    co_return;
  }
  void setInactiveCif() override {}
  QCoro::Task<> sendKestilSignal(QString, std::optional<QString>) override { co_return; }
  bool isInactive() const override { return false; }
  void setInactive(bool) override {}

  int refreshes = 0;
  int reloads = 0;

 private:
  VekoChatDataPtr data_;
};

// A handle knows one state at a time. Attaching replaces it, detaching counts only for the state
// now held, and a destroyed state is dropped by itself.
TEST_F(HolderTest, ScreenHandleLetsGoWhenTheStateCloses) {
  ScreenHandle& key = holder().chatInterfaceKey;
  auto first = std::make_unique<FakeChatRoom>(nullptr);
  auto second = std::make_unique<FakeChatRoom>(nullptr);
  key.attach(first.get());
  EXPECT_EQ(key.stateAs<VekoChatInterfaceStateApi>(), first.get());
  EXPECT_EQ(key.stateAs<VekoChatListViewStateApi>(), nullptr);  // not what this state is
  // Takes over while the first is still attached, as when a new screen opens before the old one
  // has closed.
  key.attach(second.get());
  key.detach(first.get());  // the older one closing leaves the newer in place
  EXPECT_EQ(key.currentState(), second.get());
  // Destroyed without a detach(); the handle has to notice this itself, or it would answer a
  // dangling pointer.
  second.reset();
  EXPECT_FALSE(key.hasLiveState());
  EXPECT_EQ(key.stateAs<VekoChatInterfaceStateApi>(), nullptr);
}

// A room code limits the refresh to the room it names and reloads that room's recent messages.
// Without a code, whichever room is open gets a plain refresh().
TEST_F(HolderTest, RefreshOfTheOpenChatRoom) {
  holder().refreshCurrentCIF();  // no room open: nothing happens
  holder().refreshCurrentCIF(QStringLiteral("5"));

  // Lives on the stack and is still attached when the test ends; the handle lets go of it on
  // destruction.
  FakeChatRoom shown(chat(room({"5"})));
  holder().chatInterfaceKey.attach(&shown);
  holder().refreshCurrentCIF(QStringLiteral("6"));  // another room
  // Both counts start at zero and only grow, so a zero sum means that neither way was taken.
  EXPECT_EQ(shown.refreshes + shown.reloads, 0);
  holder().refreshCurrentCIF(QStringLiteral("5"));
  EXPECT_EQ(shown.reloads, 1);
  EXPECT_EQ(shown.refreshes, 0);
  holder().refreshCurrentCIF();
  EXPECT_EQ(shown.refreshes, 1);
}

// What the conversation opening asked of the later parts. Plain statics:
// the doubles are free coroutines, which may not capture.
struct Seen {
  // Nothing resets these statics, SetUp included. The exact counts and null checks in the tests
  // start from the values given here, so they need a process in which no other test has filled
  // them.
  static inline RoomMainPtr answerRoom;
  // One entry per request: the asking user, the group, the other user.
  static inline std::vector<QStringList> privateRoomAsks;
  static inline int poolUpdates = 0;
  static inline std::vector<std::pair<QString, QString>> moves;
  static inline std::vector<std::pair<QString, QString>> lastReads;
  static inline VekoChatDataPtr pushed;
  static inline bool pushedNew = false;
  // Starts as undefined, so a personal type seen later can only have come from a push.
  static inline VEKOROOMTYPE pushedType = VEKOROOMTYPE::undefined;
};

// Answers a list of one room or none. A null answerRoom gives an empty list, not a list holding a
// null.
QCoro::Task<QList<RoomMainPtr>> fakePrivateRoom(QString usercode, QString groupCode, QString otherUserCode) {
  Seen::privateRoomAsks.push_back({usercode, groupCode, otherUserCode});
  QList<RoomMainPtr> rooms;
  if (Seen::answerRoom) rooms << Seen::answerRoom;
  co_return rooms;
}

// Loads nothing, which is why the pushed chat data has no messages.
QCoro::Task<ChatMessageList> fakePoolUpdate(QString, QString) {
  ++Seen::poolUpdates;
  co_return ChatMessageList{};
}

// Keeps the payload as the text it arrives as, so a test can compare it character by character.
QCoro::Task<> fakeMove(QString payload, QString description) {
  Seen::moves.emplace_back(payload, description);
  co_return;
}

QCoro::Task<QList<tixo::Json>> fakeLastRead(QString roomcode, QString msgcode) {
  Seen::lastReads.emplace_back(roomcode, msgcode);
  co_return QList<tixo::Json>{};
}

// Puts doubles in place of the server request, the message loading, the notification routing, the
// screen push and the read mark, so a test sees which of them opening a conversation uses and with
// what values.
class PrivateConversation : public HolderTest {
 protected:
  void SetUp() override {
    // Runs first, so that nothing it sets can replace the doubles registered below.
    HolderTest::SetUp();
    tixo::state::holder_hooks::setGetPrivateRoom(&fakePrivateRoom);
    tixo::state::holder_hooks::setUpdateChatMessagePool(&fakePoolUpdate);
    tixo::state::holder_hooks::setMoveToCIF(&fakeMove);
    tixo::state::holder_hooks::setPushVekoChatInterface(
        [](QObject*, VekoChatDataPtr data, VEKOROOMTYPE type, bool isNew, bool isPrivate) {
          // Checked inside the double, and so on each push in these tests: the conversation is
          // marked by its personal type, not by this flag.
          EXPECT_FALSE(isPrivate);
          Seen::pushed = std::move(data);
          Seen::pushedNew = isNew;
          Seen::pushedType = type;
        });
    tixo::models::model_hooks::setSetChatLastRead(&fakeLastRead);
    // In group G2 while the logged-in member is in G1, so the tests show that the room is sought
    // in the other member's group.
    other_ = member(QStringLiteral("G2"), QStringLiteral("9"), QStringLiteral("민수"));
    holder().userPool.append(other_);
  }

  // A one-to-one room of "7" and "9" as the server describes it. user1 is the first participant
  // and the other becomes the second; urdelyn1 and urdelyn2 belong to them in that order, with "Y"
  // for one who left. So ("32", "Y", "N", "9") is a room that "9" left and "7" is still in.
  static RoomMainPtr serverRoom(const char* code, const char* urdelyn1, const char* urdelyn2,
                                const char* user1 = "7") {
    tixo::Json map = tixo::Json::object();
    map["roomcode"] = code;
    map["roomtype"] = "2";
    map["groupcode"] = "G2";
    map["private"] = "3";
    // Comes back as the message code of the read mark: opening room 31 records the pair 31 and 44.
    map["lastread"] = "44";
    map["private_information"] = {{"roomcode", code},
                                  {"usercode1", user1},
                                  {"usercode2", std::string(user1) == "7" ? "9" : "7"},
                                  {"urdelyn1", urdelyn1},
                                  {"urdelyn2", urdelyn2}};
    return RoomMain::fromJson(map);
  }

  UserPtr other_;
};

// Room code "0" is the server's way of saying that the two have no room yet. The holder then makes
// the room data itself and opens the screen directly.
TEST_F(PrivateConversation, ARoomNotOnTheServerOpensLocallyWithBothMembers) {
  Seen::answerRoom = serverRoom("0", "N", "N");
  QObject screen;
  run(holder().goto_PrivateConversation_ChatInterface(&screen, other_));
  ASSERT_EQ(Seen::privateRoomAsks.size(), 1u);
  // The user's own code first, then the group of the other member, not the user's current one.
  EXPECT_EQ(Seen::privateRoomAsks[0], (QStringList{kMe, QStringLiteral("G2"), QStringLiteral("9")}));
  ASSERT_NE(Seen::pushed, nullptr);
  EXPECT_TRUE(Seen::pushedNew);
  EXPECT_EQ(Seen::pushedType, VEKOROOMTYPE::personal);
  EXPECT_EQ(Seen::pushed->groupCode, "G2");
  EXPECT_EQ(Seen::pushed->roomType, "2");
  EXPECT_TRUE(Seen::pushed->messages.isEmpty());
  const RoomMainPtr r = Seen::pushed->storedRoomInfo();
  EXPECT_EQ(r->groupCode, "G2");
  EXPECT_EQ(r->roomType, "2");
  EXPECT_EQ(r->privateType, "3");
  // Just the two participants. The server's answer also carried a room code and the two leaving
  // marks, so this equality shows that the record was built anew.
  EXPECT_EQ(r->privateInformation, (tixo::Json{{"usercode1", "7"}, {"usercode2", "9"}}));
  EXPECT_EQ(r->memberCodes, (QStringList{kMe, QStringLiteral("9")}));
  // The messages are asked for even though the room is new.
  EXPECT_EQ(Seen::poolUpdates, 1);
  EXPECT_TRUE(Seen::lastReads.empty());  // no read mark for a room the server lacks
  EXPECT_TRUE(Seen::moves.empty());
}

// "7" is the first participant here, so urdelyn1 "Y" means that the logged-in user left. The room
// exists on the server, and so it gets a read mark.
TEST_F(PrivateConversation, ARoomTheUserLeftOpensLocallyFromTheServersData) {
  Seen::answerRoom = serverRoom("31", "Y", "N");
  run(holder().goto_PrivateConversation_ChatInterface(nullptr, other_));
  ASSERT_NE(Seen::pushed, nullptr);
  // The same instance as the answer: the room structure holds no room 31 that would have to be
  // kept instead.
  EXPECT_EQ(Seen::pushed->storedRoomInfo(), Seen::answerRoom);
  EXPECT_EQ(Seen::pushed->storedRoomInfo()->privateType, "3");
  ASSERT_EQ(Seen::lastReads.size(), 1u);
  EXPECT_EQ(Seen::lastReads[0], (std::pair{QStringLiteral("31"), QStringLiteral("44")}));
  EXPECT_TRUE(Seen::moves.empty());
}

// Screens may already point at the held record, so the answer's data goes into it and the answer
// itself is not used as the room.
TEST_F(PrivateConversation, ALeftRoomTheStructureHoldsIsUpdatedInPlace) {
  // Differs from the answer in two values, the name and the first participant's leaving mark, so
  // the update can be seen in both.
  const RoomMainPtr held = serverRoom("31", "N", "N");
  held->roomName = QStringLiteral("예전 이름");
  holder().roomStructure.personalRooms->append(held);
  Seen::answerRoom = serverRoom("31", "Y", "N");
  Seen::answerRoom->roomName = QStringLiteral("지금 이름");

  run(holder().goto_PrivateConversation_ChatInterface(nullptr, other_));

  ASSERT_NE(Seen::pushed, nullptr);
  EXPECT_EQ(Seen::pushed->storedRoomInfo(), held);  // the instance the screens hold
  // The list still holds the old instance; putting the answer in its place would leave earlier
  // holders of the pointer with outdated data.
  EXPECT_EQ(holder().roomStructure.personalRooms->find(QStringLiteral("31")), held);
  EXPECT_EQ(held->roomName, QStringLiteral("지금 이름"));
  EXPECT_EQ(tixo::valueText(held->privateInformation, "urdelyn1"), QStringLiteral("Y"));
}

TEST_F(PrivateConversation, AnyOtherRoomOpensThroughTheNotificationRouting) {
  // The logged-in user is the second participant and has not left; the
  // first one left.
  Seen::answerRoom = serverRoom("32", "Y", "N", "9");
  // What decides is the mark of the logged-in user, not that of the first participant: the "Y"
  // belongs to "9", so the room counts as one the user is in.
  run(holder().goto_PrivateConversation_ChatInterface(nullptr, other_));
  EXPECT_EQ(Seen::pushed, nullptr);
  ASSERT_EQ(Seen::moves.size(), 1u);
  // Compared as text, so the order of the keys, the missing spaces and the empty fields all count.
  EXPECT_EQ(Seen::moves[0].first.toStdString(),
            R"({"groupCode":"G2","roomCode":"32","msgType":"instant","click_action":"","msgCode":"",)"
            R"("pageRoute":"","analytics_label":""})");
  EXPECT_EQ(Seen::moves[0].second, "goto_PrivateConversation_ChatInterface: ourPrivateRoom.roomCode: 32");
  // On this way the holder does not load the messages before handing over.
  EXPECT_EQ(Seen::poolUpdates, 0);
}

// Two ways to end without a push: the server answers no room at all, or the screen goes away
// during the waiting.
TEST_F(PrivateConversation, NoAnswerOrAClosedScreenOpensNothing) {
  Seen::answerRoom = nullptr;
  run(holder().goto_PrivateConversation_ChatInterface(nullptr, other_));
  EXPECT_EQ(Seen::pushed, nullptr);
  EXPECT_TRUE(Seen::moves.empty());

  // With a live screen this answer would open the room locally, as in the first test, so the
  // closed screen alone is what prevents the push.
  Seen::answerRoom = serverRoom("0", "N", "N");
  auto screen = std::make_unique<QObject>();
  // A plain lambda that returns the double's task. Not being a coroutine itself it may capture,
  // and screen outlives the run() below.
  tixo::state::holder_hooks::setUpdateChatMessagePool([&screen](QString, QString) {
    screen.reset();  // the screen closes while the messages load
    return fakePoolUpdate(QString(), QString());
  });
  // The raw pointer dangles once the loading hook has run, so the holder must track the object's
  // life and ask again after the wait. A screen that was null from the start is another case: the
  // tests above push with nullptr.
  run(holder().goto_PrivateConversation_ChatInterface(screen.get(), other_));
  EXPECT_EQ(Seen::pushed, nullptr);
}

// The model code reaches the holder through these hooks. Pointers are compared, not contents, to
// show that the hooks hand out the holder's own records and not copies.
TEST_F(HolderTest, RecordHooksAnswerThroughTheHolder) {
  const UserPtr pooled = member(kGroup, QStringLiteral("9"), QStringLiteral("민수"));
  holder().userPool.append(pooled);
  EXPECT_EQ(tixo::models::model_hooks::pickUserFromPool(kGroup, QStringLiteral("9")), pooled);
  // Group "0" with the user's own code leads to the account record, which is not in the pool.
  EXPECT_EQ(tixo::models::model_hooks::pickUserFromPool(QStringLiteral("0"), kMe), holder().accountUser);
  EXPECT_EQ(tixo::models::model_hooks::loggedInUser(), holder().userinfo);
  EXPECT_TRUE(tixo::models::model_user::isMyCode(kMe));
  EXPECT_EQ(&tixo::models::model_hooks::roomStructure(), &holder().roomStructure);
  EXPECT_EQ(tixo::models::model_hooks::userPool(), holder().userPool.list());
  EXPECT_EQ(tixo::models::model_hooks::findInUserPool(kGroup, QStringLiteral("9")), pooled);

  // Added through the hook and then looked up through the holder, which shows that both work on
  // one pool.
  const UserPtr joined = member(kGroup, QStringLiteral("12"));
  tixo::models::model_hooks::appendToUserPool(joined);
  EXPECT_EQ(holder().PickUserFromPool(kGroup, QStringLiteral("12")), joined);

  const UserPtr withMail =
      member(kGroup, QStringLiteral("13"), QStringLiteral("x"), QStringLiteral("N"), QStringLiteral("x@y"));
  // "13" is not the logged-in member, so recording blanks the address in the passed record itself.
  run(tixo::models::model_hooks::recordToUserPool(withMail));
  EXPECT_EQ(withMail->userEmail, "");

  // Code "0" is that of the holder's initial current group, so this entry of the list is the one
  // answered.
  const GroupMainPtr listed = GroupMain::fromJson(tixo::Json{{"groupcode", "0"}, {"grouptype", "default"}});
  holder().userGroups = {listed};
  EXPECT_EQ(tixo::models::model_hooks::fnCurrentGroupInfo(), listed);
}

TEST_F(HolderTest, PreferencesUseTheHoldersStoreAndItsStaffCheck) {
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  EXPECT_EQ(tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore(), holder().prefs);
  // The clear-all keeps a staff member's developer switch; the logged-in
  // member "7" is staff here.
  qputenv("TIXO_STAFF_CODES", "7");
  // Reads the settings anew, which is how the variable set just above takes effect; it has to come
  // after it.
  tixo::settings().reload();
  holder().prefs->setBool(QStringLiteral("dev_domain_enable__"), true);
  // An ordinary key beside the developer switch, to show that the clearing does remove things and
  // spares the switch.
  holder().prefs->setBool(QStringLiteral("other"), true);
  run(tixo::foundation::lib_veko_data_shared_preference::clearSharedPreferences(QStringLiteral("v1")));
  EXPECT_EQ(holder().prefs->getBool(QStringLiteral("dev_domain_enable__")), true);
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("other")));
}

}  // namespace
