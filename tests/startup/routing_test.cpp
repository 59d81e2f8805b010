// Notification routing (payload -> screen stack) and the device
// registration.

#include "models/model_token.h"
#include "startup_fixture.h"
#include "state/screen_handles.h"
#include "support/screens.h"
#include "widgets/navigator.h"
#include "widgets/room_routes.h"

#include <QObject>
#include <QPointer>

namespace startup_test {
namespace {

// Goes through the same fromJson as a server answer, so the fields a test leaves out hold
// memberJson's values.
UserPtr member(const std::string& group, const std::string& code) {
  return User::fromJson(memberJson(group, code));
}

// The group code and type are taken from the parsed room, not from the spec, so the chat data
// cannot disagree with the room it carries.
VekoChatDataPtr chatOf(const RoomSpec& spec, ChatMessageList messages = {}) {
  const RoomMainPtr r = RoomMain::fromJson(roomJson(spec));
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = r->groupCode, .messages = std::move(messages), .roomInfo = r, .roomType = r->roomType});
}

// The open chat room, as far as the routing asks it.
class FakeChatRoom : public QObject, public VekoChatInterfaceStateApi {
 public:
  // Shares the chat with the holder's list instead of copying it: a message appended through
  // either pointer is seen by both.
  explicit FakeChatRoom(VekoChatDataPtr chat) : chat_(std::move(chat)) {}
  VekoChatDataPtr chatData() const override { return chat_; }
  void refresh() override {}
  // Counts the reload and completes at once; no message is added to the chat, so a test reads only
  // how often it was asked.
  QCoro::Task<> update_recent_chatmessages(QString, int) override {
    ++reloads;
    co_return;
  }
  void setInactiveCif() override {}
  QCoro::Task<> sendKestilSignal(QString, std::optional<QString>) override { co_return; }
  bool isInactive() const override { return false; }
  void setInactive(bool) override {}
  int reloads = 0;

 private:
  VekoChatDataPtr chat_;
};

// Stands for the chat list below the room and counts how often the routing tells it that the user
// came back.
class FakeChatList : public QObject, public VekoChatListViewStateApi {
 public:
  void refresh() override {}
  void comeback_From_CIF() override { ++comebacks; }
  int comebacks = 0;
};

// One call of the announcePresence hook, kept as it was passed. The group code is stored apart
// from the map because the two are separate arguments.
struct Presence {
  Json map;
  QString groupCode;
};

// Puts the user "7" into two groups with different kinds of rooms, and records screens and
// presence calls instead of showing or sending them. The tables below rely on exactly these rooms.
class RoutingTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    tixo::shell::setNavigator(&nav_);
    // The hook itself is no coroutine: it records the call at once through its captured this and
    // returns the task of an inner lambda without captures, which has already finished. The base
    // TearDown resets the hooks, so this pointer does not outlive the test.
    tixo::widgets::notifications_hooks::hooks().announcePresence =
        [this](Json map, QString groupCode) -> QCoro::Task<> {
      presences_.append({std::move(map), std::move(groupCode)});
      return [](int) -> QCoro::Task<> { co_return; }(0);
    };

    // Group "3" has a public room; group "4" has personal rooms only.
    holder().userGroups = {GroupMain::fromJson(groupJson("3")), GroupMain::fromJson(groupJson("4"))};
    // The account record carries group "0", while userinfo is the member entry of group "3". The
    // pool gets an entry of the user for each of the two groups.
    holder().accountUser = member("0", "7");
    holder().userinfo = member("3", "7");
    holder().userPool.append(holder().userinfo);
    holder().userPool.append(member("4", "7"));
    holder().addChatDataInPublic(chatOf({.code = "100", .type = "1", .group = "3"}), false);
    holder().addChatDataInPersonal(chatOf({.code = "200", .type = "2", .group = "3"}), false);
    holder().addChatDataInPersonal(chatOf({.code = "400", .type = "2", .group = "4"}), false);
    holder().addChatDataInPersonal(chatOf({.code = "201", .type = "2", .group = "0", .privateType = "1"}),
                                   false);
    // Group "3" is current at the start, so a case that ends in "4" shows that the routing
    // switched the group.
    holder().setCurrentGroupInfo(holder().userGroups.first());
    // The row starts with something other than "undefined"; otherwise the check for "undefined"
    // after a move would pass without the move having written anything.
    run(holder().databaseHelper->setNaviCode(QStringLiteral("{\"type\":\"instant\"}")));
  }
  void TearDown() override {
    // The navigator is registered by pointer and nav_ is destroyed with the test object, so the
    // registration has to end here.
    tixo::shell::setNavigator(nullptr);
    StartupTest::TearDown();
  }

  QString naviRow() { return run(holder().databaseHelper->getNaviCode()); }

  tixo::shell::RecordingNavigator nav_;
  QList<Presence> presences_;
};

// All the keys are present, the unused ones as empty strings. Cases then erase or add a key,
// because a missing msgCode and an empty one give different results.
Json payload(const char* group, const char* room, const char* type = "instant") {
  return Json{{"click_action", ""}, {"groupCode", group}, {"roomCode", room},     {"msgType", type},
              {"msgCode", ""},      {"pageRoute", ""},    {"analytics_label", ""}};
}

// An empty stack means that the payload opens nothing; the test then stops early and the fields
// after it are not compared.
struct RouteCase {
  const char* name;
  Json payload;
  QStringList stack;
  int tab = -1;                    // the group home's first tab, -1: no group home
  const char* currentGroup = "3";  // the current group afterwards
  const char* messageCode = "";    // the room's initialMessageCode
  const char* presenceRoom = "";   // the chat list announced after the room closed
};

// Test names show the case's name, not its bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// The position matters as well as the name: the table test reads the group home's arguments at
// index 1 and the room's at index 2.
const QStringList kFullStack = {"Veko_Home", "Veko_GroupHome", "VekoChatInterface"};

// A personal room's tab depends on its group: "200" in group "3" is on tab 1, behind the public
// rooms, while "400" in group "4", which has no public room, is on tab 0.
std::vector<RouteCase> routeCases() {
  Json fallback = payload("3", "200");
  // msgCode stays in the payload as an empty string, so the expected "555" can come only from the
  // lower-case key.
  fallback["msgcode"] = "555";
  Json withoutCode = payload("3", "200");
  // Erased, not emptied: the room is then expected to get the text "null", while the empty msgCode
  // of the first case gives an empty string.
  withoutCode.erase("msgCode");
  Json withCode = payload("3", "100");
  withCode["msgCode"] = "77";
  return {
      {"PersonalRoomOfGroupWithPublicRooms", payload("3", "200"), kFullStack, 1, "3", "",
       "personal_chatlist"},
      {"PublicRoom", withCode, kFullStack, 0, "3", "77", "public_chatlist"},
      {"PersonalRoomOfGroupWithoutPublicRooms", payload("4", "400"), kFullStack, 0, "4", "",
       "personal_chatlist"},
      {"RoomOfAnotherGroupSwitchesGroup", payload("3", "400"), kFullStack, 0, "4", "", "personal_chatlist"},
      // The memo room belongs to no group: the payload's group stays; the
      // tab follows the logged-in member's group, which has public rooms.
      {"MemoRoomKeepsThePayloadGroup", payload("4", "201"), kFullStack, 1, "4", "", "personal_chatlist"},
      {"LowerCaseCodeFallback", fallback, kFullStack, 1, "3", "555", "personal_chatlist"},
      {"MissingCodeReadsNull", withoutCode, kFullStack, 1, "3", "null", "personal_chatlist"},
      {"VoiceCall", payload("3", "200", "teethtalk"), {}},
      {"VideoCall", payload("3", "200", "facetalk"), {}},
      {"Background", payload("3", "200", "background"), {}},
      {"Task", payload("3", "200", "TASK"), {}},
      {"UnknownGroup", payload("8", "200"), {}},
      {"UnknownRoom", payload("3", "999"), {}},
  };
}

class RouteTableTest : public RoutingTest, public ::testing::WithParamInterface<RouteCase> {};

// The move runs to its end inside run(), although the room is still on the recorded stack. One
// call is therefore enough to check both the screens and the steps that follow the room's closing.
TEST_P(RouteTableTest, PayloadGivesTheStack) {
  const RouteCase& c = GetParam();
  run(NotificationsProvider::instance().moveToCIF(QString::fromStdString(tixo::jsonText(c.payload)),
                                                  QStringLiteral("test")));

  // Holds for every case, also for calls and unknown rooms: the pending row is used up even when
  // no screen opens.
  EXPECT_EQ(naviRow(), QStringLiteral("undefined"));
  EXPECT_EQ(nav_.stackNames(), c.stack);
  if (c.stack.isEmpty()) {
    EXPECT_TRUE(presences_.isEmpty());
    return;
  }
  const auto& entries = nav_.entries();
  EXPECT_EQ(entries.at(1).args.value(QStringLiteral("initialTab")).toInt(), c.tab);
  EXPECT_EQ(holder().fnCurrentGroupInfo()->groupCode, QString::fromLatin1(c.currentGroup));
  // Reads the arguments back as the type the room screen takes; the asserts stop the test before
  // an absent value or a null chat is dereferenced.
  const auto room = tixo::shell::readArgs<tixo::routes::ChatRoomArgs>(entries.at(2).args);
  ASSERT_TRUE(room);
  ASSERT_NE(room->chatData, nullptr);
  EXPECT_EQ(room->chatData->roomInfo()->roomCode,
            QString::fromStdString(c.payload.value("roomCode", std::string())));
  EXPECT_EQ(entries.at(2).args.value(QStringLiteral("initialMessageCode")).toString(),
            QString::fromUtf8(c.messageCode));
  ASSERT_EQ(presences_.size(), 1);
  EXPECT_EQ(presences_.first().map.value("roomcode", std::string()), c.presenceRoom);
  // The announced group is the payload's, not the current one. For payload group "3" with room
  // "400" the current group becomes "4", yet "3" is announced.
  EXPECT_EQ(presences_.first().groupCode,
            QString::fromStdString(c.payload.value("groupCode", std::string())));
  EXPECT_FALSE(holder().auto_navigation_flag());
}

// The case name becomes part of the test name, where gtest accepts only ASCII letters, digits and
// underscores, and it must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Routes, RouteTableTest, ::testing::ValuesIn(routeCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A move that ends at the group lookup leaves the flag set, unlike a completed route, which clears
// it. The log text is matched as a substring, its trailing space included, so rewording the
// message breaks this test.
TEST_F(RoutingTest, UnknownGroupIsLoggedAndLeavesTheFlagSet) {
  run(NotificationsProvider::instance().moveToCIF(
      QString::fromStdString(tixo::jsonText(payload("8", "200")))));
  EXPECT_FALSE(logLines(QStringLiteral("moveToCIF() 그룹을 찾을 수 없음.. 확인요! ")).isEmpty());
  EXPECT_TRUE(holder().auto_navigation_flag());
}

// The first text does not parse at all, the second is valid JSON of the wrong kind. The row is
// written anew in each round, since the round before leaves it at "undefined".
TEST_F(RoutingTest, PayloadThatIsNotAnObjectFailsAfterClearingTheRow) {
  for (const char* text : {"not json", "[1, 2]"}) {
    run(holder().databaseHelper->setNaviCode(QStringLiteral("pending")));
    const std::string error = errorOf(NotificationsProvider::instance().moveToCIF(QString::fromUtf8(text)));
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(naviRow(), QStringLiteral("undefined")) << text;
  }
  EXPECT_TRUE(nav_.stackNames().isEmpty());
}

// reloads is the exact number of reload calls expected from the open room, not a minimum.
struct OpenRoomCase {
  const char* name;
  Json payload;
  int reloads;
};

void PrintTo(const OpenRoomCase& c, std::ostream* os) { *os << c.name; }

// The test puts message "51" into the room first, so "51" needs no reload and "52" does. A missing
// code reads as "null", which matches no message and reloads too. A call payload opens nothing in
// the route table, but here it reloads the room already shown.
std::vector<OpenRoomCase> openRoomCases() {
  Json loaded = payload("3", "200");
  loaded["msgCode"] = "51";
  Json fresh = payload("3", "200");
  fresh["msgCode"] = "52";
  Json withoutCode = payload("3", "200");
  withoutCode.erase("msgCode");
  return {{"MessageAlreadyLoaded", loaded, 0},
          {"NewMessage", fresh, 1},
          {"MissingCodeReadsNull", withoutCode, 1},
          {"CallForTheOpenRoom", payload("3", "200", "teethtalk"), 1}};
}

class OpenRoomTest : public RoutingTest, public ::testing::WithParamInterface<OpenRoomCase> {};

// The payloads all name room "200", which is also the room on screen. The stack starts with that
// single screen, so a second room pushed on top or a return to the home screen would show in the
// names.
TEST_P(OpenRoomTest, ReloadsOnlyForANewMessageAndKeepsTheStack) {
  const VekoChatDataPtr shown = holder().chatDataPersonal.find(QStringLiteral("200"));
  // Appended to the object that the holder's list and the fake room share, so the routing finds
  // the message whichever way it looks.
  shown->messages.append(ChatMessage::fromJson(messageJson("51", "200")));
  FakeChatRoom room(shown);
  holder().chatInterfaceKey.attach(&room);
  nav_.resetTo(tixo::test::screenNamed(QStringLiteral("VekoChatInterface")));

  run(NotificationsProvider::instance().moveToCIF(
      QString::fromStdString(tixo::jsonText(GetParam().payload))));

  EXPECT_EQ(room.reloads, GetParam().reloads);
  EXPECT_EQ(nav_.stackNames(), QStringList{"VekoChatInterface"});
  EXPECT_EQ(naviRow(), QStringLiteral("undefined"));
  EXPECT_FALSE(holder().auto_navigation_flag());
}

INSTANTIATE_TEST_SUITE_P(OpenRoom, OpenRoomTest, ::testing::ValuesIn(openRoomCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Takes over the step into the group and keeps only the codes it was given; a null group or chat
// is recorded as an empty string.
class FakeGroupList : public QObject, public VekoGroupListViewStateApi {
 public:
  QCoro::Task<> refreshList() override { co_return; }
  QCoro::Task<> moveToGroup(GroupMainPtr group, VekoChatDataPtr chatDriver) override {
    moved = group ? group->groupCode : QString();
    room = chatDriver ? chatDriver->storedRoomInfo()->roomCode : QString();
    co_return;
  }
  QString moved;
  QString room;
};

// Holds the move at the point where the room is open, checks that nothing after it has run, then
// closes the room and checks each return step.
TEST_F(RoutingTest, ReturnStepsRunOnlyAfterTheUserLeavesTheRoom) {
  // Plays the room's widget. It is deleted by hand further down, and that deletion is the user
  // leaving the room.
  auto* screen = new QObject;
  const QPointer<QObject> guard(screen);
  tixo::widgets::notifications_hooks::hooks().waitForRouteClosed = [guard](QWidget*) {
    return tixo::widgets::notifications_hooks::untilDestroyed(guard.data());
  };
  FakeChatList chatList;
  holder().chatListKey.attach(&chatList);

  bool done = false;
  // The flag is a parameter and not a capture: parameters are copied into the coroutine frame,
  // while captures would be gone with the temporary lambda before the move resumes.
  auto routing = [](bool* flag) -> QCoro::Task<> {
    auto moving = NotificationsProvider::instance().moveToCIF(
        QString::fromStdString(tixo::jsonText(payload("3", "100"))), QStringLiteral("test"));
    co_await moving;
    *flag = true;
  }(&done);

  // Three screens are the home, the group home and the room, so the move has now reached its wait.
  ASSERT_TRUE(tixo::test::waitUntil([this] { return nav_.stackNames().size() == 3; }));
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));  // the move stays pending
  EXPECT_FALSE(done);
  EXPECT_TRUE(presences_.isEmpty());
  EXPECT_EQ(chatList.comebacks, 0);
  EXPECT_TRUE(holder().auto_navigation_flag());

  delete screen;
  ASSERT_TRUE(tixo::test::waitUntil([&done] { return done; }));
  // Exactly one announcement, asserted before the reference into the list is taken.
  ASSERT_EQ(presences_.size(), 1);
  const Json& map = presences_.first().map;
  EXPECT_EQ(map.value("connectionCode", std::string()), "msc");
  // Room "100" is public, so the user is announced as back in the public list.
  EXPECT_EQ(map.value("roomcode", std::string()), "public_chatlist");
  EXPECT_EQ(map.value("groupcode", std::string()), "3");
  EXPECT_EQ(map.value("usercode", std::string()), "7");
  EXPECT_EQ(map.value("state", std::string()), "online");
  EXPECT_EQ(chatList.comebacks, 1);
  EXPECT_FALSE(holder().auto_navigation_flag());
}

// With a group list attached no group home is pushed: the list receives group "4" and room "400",
// and the room lies directly on the home screen.
TEST_F(RoutingTest, OpenGroupListOpensTheGroupItselfAndTheRoomOnTop) {
  FakeGroupList groupList;
  holder().groupListKey.attach(&groupList);

  run(NotificationsProvider::instance().moveToCIF(
      QString::fromStdString(tixo::jsonText(payload("4", "400")))));

  EXPECT_EQ(nav_.stackNames(), (QStringList{"Veko_Home", "VekoChatInterface"}));
  EXPECT_EQ(groupList.moved, QStringLiteral("4"));
  EXPECT_EQ(groupList.room, QStringLiteral("400"));
}

// The first check needs a provider whose context has not been set yet; reading it then throws
// instead of returning null.
TEST_F(RoutingTest, ContextMustBeSetBeforeItIsRead) {
  EXPECT_THROW(NotificationsProvider::getContext(), std::logic_error);
  QObject screen;
  NotificationsProvider::setContext(&screen);
  EXPECT_EQ(NotificationsProvider::getContext(), &screen);
}

// given is the id the caller passes, deviceOfPlatform the one the device double reports; an empty
// string there stands for a platform without an id.
struct TokenCase {
  const char* name;
  const char* usercode;
  std::optional<QString> given;
  const char* deviceOfPlatform;
  const char* sentUuid;  // nullptr: no request
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class DeviceRegistrationTest : public StartupTest, public ::testing::WithParamInterface<TokenCase> {};

// The outcome is read in two places: the request body shows which id was sent, and the token list
// shows what was kept of the answer.
TEST_P(DeviceRegistrationTest, RegistersWithTheIdItHas) {
  const TokenCase& c = GetParam();
  server_.setAnswer("/set_deviceinformation", FakeAnswer::json(R"([{"usercode": "7", "uuid": "x"}])"));
  holder().userinfo = member("3", "7");
  // Without the holder's own id, only the argument and the device double are left as sources.
  holder().deviceId.reset();
  device_.info.deviceId = QString::fromLatin1(c.deviceOfPlatform);
  // A leftover entry makes the replacement visible: the list must end up empty when nothing is
  // sent, and otherwise hold only the "7" of the server's answer.
  Token old;
  old.usercode = QStringLiteral("old");
  tixo::models::model_token::tokenList() = {old};

  run(NotificationsProvider::saveFMCToken(QString::fromLatin1(c.usercode), c.given));

  const QList<RecordedRequest> sent = requestsTo("set_deviceinformation");
  if (!c.sentUuid) {
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(tixo::models::model_token::tokenList().isEmpty());
    return;
  }
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent.first().decodedBody().contains(QByteArray("uuid=") + c.sentUuid))
      << sent.first().body.toStdString();
  ASSERT_EQ(tixo::models::model_token::tokenList().size(), 1);
  EXPECT_EQ(tixo::models::model_token::tokenList().first().usercode, QStringLiteral("7"));
}

// In GivenId the platform reports "other", so a sent "dev-1" proves that the argument wins. User
// code "0" sends nothing even though both ids are there.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DeviceRegistrationTest,
    ::testing::Values(TokenCase{"NobodyLoggedIn", "0", QStringLiteral("dev-1"), "dev-1", nullptr},
                      TokenCase{"GivenId", "7", QStringLiteral("dev-1"), "other", "dev-1"},
                      TokenCase{"IdFromThePlatform", "7", std::nullopt, "dev-2", "dev-2"},
                      TokenCase{"NoIdAnywhere", "7", std::nullopt, "", nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace startup_test
