// The incoming dispatch: connectionCode and task code to the hooks they
// reach, with the words the screens read and the notifications.

#include "socket_proto_support.h"

using namespace socket_test;

namespace {

// Feeds JSON messages to the dispatcher and compares what comes out: the hook calls with their
// arguments, the chat and task words, and the number of notifications. SetUp installs recording
// hooks, and dispatchText parses a message, dispatches it and turns the event loop so that the
// handlers can finish before the checks. A table covers the routing by connectionCode and task
// code. The cases after it cover read marks, sound and muting on a held room, a hook that throws,
// and a dispatcher destroyed while its handler still waits.
QString b(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Every hook the handlers reach writes one line into the log.
void installRecordingHooks() {
  // A reference to the shared hooks, not a copy, so these assignments take effect at once and a
  // case can later replace a single hook and keep the rest.
  tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
  h.getChatSchedules2 = [](QString u) -> QCoro::Task<tixo::Json> {
    record("getChatSchedules2(" + u + ")");
    co_return tixo::Json::array();
  };
  h.getEmotionAsList = [](QString r, QString u) -> QCoro::Task<tixo::Json> {
    record("getEmotionAsList(" + r + ", " + u + ")");
    co_return tixo::Json::array();
  };
  h.updateBoxPool = [](QString g) -> QCoro::Task<> {
    record("updateBoxPool(" + g + ")");
    co_return;
  };
  h.getGroup = [](QString u) -> QCoro::Task<QList<GroupMainPtr>> {
    record("getGroup(" + u + ")");
    // One group is enough to follow: its count shows up as "1 groups" in the line the next hook
    // writes.
    co_return QList<GroupMainPtr>{
        std::make_shared<GroupMain>(QStringLiteral("3"), QString(), QString(), QString(), false, false)};
  };
  h.set_UserGroups_And_Update_UserPool = [](QList<GroupMainPtr> groups, bool fromDatabase) -> QCoro::Task<> {
    record(QStringLiteral("set_UserGroups_And_Update_UserPool(%1 groups, %2)")
               .arg(groups.size())
               .arg(b(fromDatabase)));
    co_return;
  };
  h.getRoomStructure = [](QString u) -> QCoro::Task<> {
    record("getRoomStructure(" + u + ")");
    co_return;
  };
  h.postProcessRoomStructure = []() -> QCoro::Task<> {
    record(QStringLiteral("postProcessRoomStructure()"));
    co_return;
  };
  h.updateBddgeCount = [](QString label) -> QCoro::Task<bool> {
    // The label is logged because it tells which step asked for the recount, such as USER_ENTERING
    // #1 with a room and #2 without one.
    record("updateBddgeCount(" + label + ")");
    co_return true;
  };
  h.badgeNotifyListeners = [] { record(QStringLiteral("badgeNotifyListeners()")); };
  // Room r1 counts as open throughout, which is why the room info row for r1 ends in
  // refreshOpenChatRoom() and the one for r2 does not.
  h.openChatRoomCode = [] { return std::optional<QString>(QStringLiteral("r1")); };
  h.refreshOpenChatRoom = [] { record(QStringLiteral("refreshOpenChatRoom()")); };
  h.runTime_TargetUserInformationUpdate = [](QString g, QString u) -> QCoro::Task<QList<UserPtr>> {
    record("runTime_TargetUserInformationUpdate(" + g + ", " + u + ")");
    co_return QList<UserPtr>{};
  };
  h.update_ChatData_LastRead_ByRoomCode = [](QString r, bool all, bool notify, QString u) -> QCoro::Task<> {
    record("update_ChatData_LastRead_ByRoomCode(" + r + ", " + b(all) + ", " + b(notify) + ", " + u + ")");
    co_return;
  };
  h.checkAndSetupUserPool = [](QString g, QString u) -> QCoro::Task<QList<UserPtr>> {
    record("checkAndSetupUserPool(" + g + ", " + u + ")");
    // Answers with a user built from the codes asked for, so the sender is found; the empty answer
    // has a case of its own below.
    co_return QList<UserPtr>{makeUser(g, u, QStringLiteral("구"))};
  };
  h.vekoSoundPlay = [] { record(QStringLiteral("vekoSoundPlay()")); };
  h.isNotificationMuted = [](QString g, QString r) {
    // Writes no log line, so asking about muting does not disturb the expected hook lists. The key
    // is group and room joined, for example "3/r1".
    return SocketProtoTest::mutedRooms().contains(g + "/" + r);
  };
}

class DispatchTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    installRecordingHooks();
    // The set is static and would otherwise carry a muted room over into the next case.
    mutedRooms().clear();
  }
  void dispatchText(const char* text) {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
    // A failed ASSERT leaves this helper but not the case that called it; the text is printed to
    // show which message did not parse.
    ASSERT_TRUE(doc.ok()) << text;
    dispatcher_.dispatch(doc.root());
    // The handlers are coroutines, so what they do after a wait needs the event loop to turn
    // before the case checks it.
    tixo::test::spinEventLoop();
  }
  RecordingDispatcher dispatcher_;
};

// An empty word means that the handler must leave the word alone, and 0 notifications that the
// listeners hear nothing.
struct DispatchCase {
  const char* name;
  const char* message;
  QStringList hooks;  // in call order
  const char* chatWord;
  const char* taskWord;
  int notifications;
};

TEST_F(DispatchTest, ConnectionCodeAndTaskCodeReachTheirHooks) {
  // Rows that differ in one detail mark out the rules. The outer taskcode does the routing, and
  // one found only inside the task map does nothing. Codes may be numbers: roomcode 42 reaches its
  // hook as text, and usercode 7 still counts as the user. The usertype may not: "2" is handled,
  // but the number 2 and the text "5" are not. Group updates need a groupcode and accept the
  // method UPATE, but ignore DELETE.
  const DispatchCase cases[] = {
      {"schedule",
       R"({"connectionCode":"mts","taskcode":"SCHEDULE","task":{"taskcode":"SCHEDULE","data":{"roomcode":"r1"}}})",
       {"getChatSchedules2(7)"},
       "",
       "TASK_UPDATE_SCHEDULE",
       1},
      {"emotion",
       R"({"connectionCode":"mts","taskcode":"EMOTION","task":{"taskcode":"EMOTION","data":{"roomcode":42}}})",
       {"getEmotionAsList(42, 7)"},
       "",
       "TASK_UPDATE_EMOTION",
       1},
      {"box",
       R"({"connectionCode":"mts","taskcode":"BOXMESSAGE","task":{"taskcode":"BOXMESSAGE","data":{"method":"STATUS"}}})",
       {"updateBoxPool()"},
       "",
       "TASK_UPDATEBOXPOOL",
       1},
      {"notice set",
       R"({"connectionCode":"mts","taskcode":"notice_registration","task":{"taskcode":"notice_registration","data":{}}})",
       {},
       "",
       "TASK_NOTICE_REGSTRATION",
       1},
      {"notice off",
       R"({"connectionCode":"mts","taskcode":"notice_disable","task":{"taskcode":"notice_disable","data":{}}})",
       {},
       "",
       "TASK_NOTICE_DISABLE",
       1},
      {"notice gone",
       R"({"connectionCode":"mts","taskcode":"notice_delete","task":{"taskcode":"notice_delete","data":{}}})",
       {},
       "",
       "TASK_NOTICE_DELETED",
       1},
      {"group update spelled UPATE",
       R"({"connectionCode":"mts","taskcode":"UPDATE_GROUPINFO","task":{"taskcode":"UPDATE_GROUPINFO","data":{"method":"UPATE","groupcode":5}}})",
       {"getGroup(7)", "set_UserGroups_And_Update_UserPool(1 groups, false)"},
       "",
       "TASK_UPDATE_GROUPINFO",
       1},
      {"group create",
       R"({"connectionCode":"mts","taskcode":"CREATE_GROUPINFO","task":{"taskcode":"CREATE_GROUPINFO","data":{"method":"CREATE","groupcode":"5"}}})",
       {"getGroup(7)", "set_UserGroups_And_Update_UserPool(1 groups, false)"},
       "",
       "TASK_CREATE_GROUPINFO",
       1},
      {"group method DELETE",
       R"({"connectionCode":"mts","taskcode":"UPDATE_GROUPINFO","task":{"taskcode":"UPDATE_GROUPINFO","data":{"method":"DELETE","groupcode":"5"}}})",
       {},
       "",
       "",
       0},
      {"group without code",
       R"({"connectionCode":"mts","taskcode":"UPDATE_GROUPINFO","task":{"taskcode":"UPDATE_GROUPINFO","data":{"method":"UPDATE"}}})",
       {},
       "",
       "",
       0},
      {"group delete task",
       R"({"connectionCode":"mts","taskcode":"DELETE_GROUPINFO","task":{"taskcode":"DELETE_GROUPINFO","data":{"method":"DELETE","groupcode":"5"}}})",
       {},
       "",
       "",
       0},
      {"room info",
       R"({"connectionCode":"mts","taskcode":"UPDATE_ROOMINFO","task":{"taskcode":"UPDATE_ROOMINFO","data":{"groupcode":"3","roomcode":"r1"}}})",
       {"getRoomStructure(7)", "postProcessRoomStructure()", "updateBddgeCount()", "refreshOpenChatRoom()"},
       "",
       "TASK_UPDATE_ROOMINFO",
       1},
      {"room info of a room not open",
       R"({"connectionCode":"mts","taskcode":"UPDATE_ROOMINFO","task":{"taskcode":"UPDATE_ROOMINFO","data":{"roomcode":"r2"}}})",
       {"getRoomStructure(7)", "postProcessRoomStructure()", "updateBddgeCount()"},
       "",
       "TASK_UPDATE_ROOMINFO",
       1},
      {"user info",
       R"({"connectionCode":"mts","taskcode":"UPDATE_USERINFO","task":{"taskcode":"UPDATE_USERINFO","data":{"groupcode":"3","usertype":"2","usercode":"9"}}})",
       {"runTime_TargetUserInformationUpdate(3, 9)"},
       "",
       "TASK_UPDATE_USERINFO",
       1},
      {"user info with a number type",
       R"({"connectionCode":"mts","taskcode":"UPDATE_USERINFO","task":{"taskcode":"UPDATE_USERINFO","data":{"groupcode":"3","usertype":2,"usercode":"9"}}})",
       {},
       "",
       "",
       0},
      {"user info of another type",
       R"({"connectionCode":"mts","taskcode":"UPDATE_USERINFO","task":{"taskcode":"UPDATE_USERINFO","data":{"groupcode":"3","usertype":"5","usercode":"9"}}})",
       {},
       "",
       "",
       0},
      {"user info lacking a member",
       R"({"connectionCode":"mts","taskcode":"UPDATE_USERINFO","task":{"taskcode":"UPDATE_USERINFO","data":{"groupcode":"3","usercode":"9"}}})",
       {},
       "",
       "",
       0},
      {"I entered a room",
       R"({"connectionCode":"mts","taskcode":"USER_ENTERING","task":{"taskcode":"USER_ENTERING","data":{"method":"USER_ENTERING","groupcode":"3","roomcode":"r1","usercode":7}}})",
       {"update_ChatData_LastRead_ByRoomCode(r1, true, true, 7)",
        "updateBddgeCount(process_about_task() USER_ENTERING #1 ENDL)", "refreshOpenChatRoom()"},
       "",
       "",
       0},
      {"another member entered",
       R"({"connectionCode":"mts","taskcode":"USER_ENTERING","task":{"taskcode":"USER_ENTERING","data":{"roomcode":"r1","usercode":"9"}}})",
       {},
       "",
       "",
       0},
      {"entering without a room",
       R"({"connectionCode":"mts","taskcode":"USER_ENTERING","task":{"taskcode":"USER_ENTERING","data":{"usercode":"7"}}})",
       {"updateBddgeCount(process_about_task() USER_ENTERING #2 ENDL)"},
       "",
       "",
       0},
      {"task code only inside the task map",
       R"({"connectionCode":"mts","task":{"taskcode":"SCHEDULE","data":{}}})",
       {},
       "",
       "",
       0},
      {"task that is not a map",
       R"({"connectionCode":"mts","taskcode":"SCHEDULE","task":"SCHEDULE"})",
       {},
       "",
       "",
       0},
      {"member joined",
       R"({"connectionCode":"mic","groupcode":"3","roomcode":"r9","usercode":"9"})",
       {"checkAndSetupUserPool(3, 9)"},
       "INCOMMING",
       "",
       1},
      {"chat notice for a room not held",
       R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r9","usercode":"9","msgcode":"m1"})",
       {"checkAndSetupUserPool(3, 9)", "updateBddgeCount(process_about_chatmessage() ENDL)"},
       "NEW_CHAT_ROOM",
       "",
       1},
      {"presence is only logged", R"({"connectionCode":"msc","groupcode":"3"})", {}, "", "", 0},
      {"unknown connection code",
       R"({"connectionCode":"xyz","taskcode":"SCHEDULE","task":{"data":{}}})",
       {},
       "",
       "",
       0},
      {"heartbeat echo", R"({"connectionCode":"heartbeat","usercode":"7"})", {}, "", "", 0},
      {"no connection code",
       R"({"taskcode":"SCHEDULE","task":{"taskcode":"SCHEDULE","data":{}}})",
       {},
       "",
       "",
       0},
      {"connection code not a text",
       R"({"connectionCode":7,"taskcode":"SCHEDULE","task":{"data":{}}})",
       {},
       "",
       "",
       0},
      {"not a map", R"(["mts"])", {}, "", "", 0},
  };
  for (const DispatchCase& c : cases) {
    // Adds the row's name to any failure inside this pass, since the rows share the same checks.
    SCOPED_TRACE(c.name);
    hookLog().clear();
    // One dispatcher serves all the rows. Clearing the words and the count keeps a row that
    // expects nothing from seeing what the row before it left.
    dispatcher_.lastChatSignal.clear();
    dispatcher_.lastTaskSignal.clear();
    dispatcher_.notifications = 0;
    dispatchText(c.message);
    // Compares the whole list, so an extra call or a changed order fails as well as a missing one.
    EXPECT_EQ(hookLog(), c.hooks);
    EXPECT_EQ(dispatcher_.lastChatSignal, QString::fromUtf8(c.chatWord));
    EXPECT_EQ(dispatcher_.lastTaskSignal, QString::fromUtf8(c.taskWord));
    EXPECT_EQ(dispatcher_.notifications, c.notifications);
  }
}

TEST_F(DispatchTest, BadgeRefreshWithoutAGroupNotifiesTheBadgeHolder) {
  // The message below is the same as in the table's row for a room not held, where the count was
  // updated through updateBddgeCount. Being logged in with group "0" is the difference that sends
  // the refresh to the badge holder instead.
  setLoggedIn(makeUser(QStringLiteral("0"), kMyCode, QStringLiteral("나")));
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r9","usercode":"9","msgcode":"m1"})");
  EXPECT_EQ(hookLog(), (QStringList{"checkAndSetupUserPool(3, 9)", "badgeNotifyListeners()"}));
}

TEST_F(DispatchTest, ChatNoticesSetTheWordTheReadMarkAndTheSound) {
  // The room starts with member 7 alone and the mark m0, so both the added sender and a moved mark
  // can be seen.
  const RoomMainPtr room = holdRoom(QStringLiteral("r1"), {QStringLiteral("7")});
  room->lastRead = QStringLiteral("m0");

  // Another member's message: a new member code, the sound, the read members kept.
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"9","msgcode":"m1",)"
               R"("currenttime_members":["7",9]})");
  EXPECT_EQ(dispatcher_.lastChatSignal, "NEW_MESSAGE");
  EXPECT_EQ(room->memberCodes, (QStringList{"7", "9"}));
  EXPECT_TRUE(hookLog().contains("vekoSoundPlay()"));
  // A message from someone else leaves the user's read mark where it was.
  EXPECT_EQ(room->lastRead, "m0");
  ASSERT_EQ(dispatcher_.messageReadMembers.size(), 1);
  // The notice gave the members as "7" and the number 9; both are kept as text.
  EXPECT_EQ(textOf(dispatcher_.messageReadMembers[0]), R"({"msgcode":"m1","members":["7","9"]})");
  EXPECT_EQ(dispatcher_.notifications, 1);

  // The user's own message: the read mark moves, no sound.
  hookLog().clear();
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"7","msgcode":"m2"})");
  EXPECT_EQ(dispatcher_.lastChatSignal, "NEW_MY_MESSAGE");
  EXPECT_EQ(room->lastRead, "m2");
  EXPECT_FALSE(hookLog().contains("vekoSoundPlay()"));
  // The list grows by one entry per notice, so this is the second. The notice named no members,
  // which gives an empty list and not a missing one.
  EXPECT_EQ(textOf(dispatcher_.messageReadMembers[1]), R"({"msgcode":"m2","members":[]})");

  // An already-read notice moves the mark whoever sent it.
  for (const char* word : {"chat_alreadyread", "NEW_MESSAGE_ALREDYREAD"}) {
    // Kept in a named string because dispatchText receives a bare pointer into it.
    const std::string text =
        std::string(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"9",)") +
        R"("msgcode":"m3","taskcode":")" + word + R"("})";
    dispatchText(text.c_str());
    // Two different incoming task codes end in the same chat word.
    EXPECT_EQ(dispatcher_.lastChatSignal, "NEW_MESSAGE_ALREDYREAD") << word;
    EXPECT_EQ(room->lastRead, "m3");
    // Moves the mark back so that the second spelling has to move it to m3 again by itself.
    room->lastRead = QStringLiteral("m2");
  }

  // A muted room, by its flag or by its preference, plays nothing.
  hookLog().clear();
  room->mute = true;
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"9","msgcode":"m4"})");
  // The flag is cleared before the preference is set, so each notice is silenced by one of the two
  // alone.
  room->mute = false;
  mutedRooms().insert(QStringLiteral("3/r1"));
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"9","msgcode":"m5"})");
  // Muting stops the sound but not the word: the notice is still handled as a new message.
  EXPECT_EQ(dispatcher_.lastChatSignal, "NEW_MESSAGE");
  EXPECT_FALSE(hookLog().contains("vekoSoundPlay()"));
}

TEST_F(DispatchTest, ChatNoticeWithAnEmptyPoolAnswerLeavesTheWord) {
  holdRoom(QStringLiteral("r1"), {QStringLiteral("7")});
  tixo::state::socket_hooks::hooks().checkAndSetupUserPool =
      [](QString, QString) -> QCoro::Task<QList<UserPtr>> { co_return QList<UserPtr>{}; };
  // Starts from a word this notice would not set, so leaving it alone can be told apart from
  // writing NEW_MESSAGE.
  dispatcher_.lastChatSignal = QStringLiteral("INCOMMING");
  dispatchText(R"({"connectionCode":"mcm","groupcode":"3","roomcode":"r1","usercode":"9","msgcode":"m1"})");
  EXPECT_EQ(dispatcher_.lastChatSignal, "INCOMMING");
  EXPECT_EQ(dispatcher_.notifications, 1);  // still recounted and notified
}

TEST_F(DispatchTest, MemberIncomeOfTheUserMovesTheReadMarkToTheLastMessage) {
  const RoomMainPtr room = holdRoom(QStringLiteral("r1"), {QStringLiteral("9")});
  room->lastRead = QStringLiteral("m1");
  // The shared pointer leads to the data of the held room, so messages appended here are the ones
  // the handler finds.
  const VekoChatDataPtr data = chatData().value(QStringLiteral("r1"));
  for (const char* code : {"m1", "m2"}) {
    data->messages.append(
        std::make_shared<ChatMessage>(ChatMessage::Init{.code = QString::fromLatin1(code)}));
  }
  dispatchText(R"({"connectionCode":"mic","groupcode":"3","roomcode":"r1","usercode":"7"})");
  // The notice carries no msgcode; the mark goes from m1 to m2 because m2 is the last message
  // held.
  EXPECT_EQ(room->lastRead, "m2");
  EXPECT_EQ(room->memberCodes, (QStringList{"9", "7"}));
  EXPECT_EQ(dispatcher_.lastChatSignal, "INCOMMING");
}

TEST_F(DispatchTest, AHookThatThrowsEndsOnlyThatMessage) {
  tixo::state::socket_hooks::hooks().updateBoxPool = [](QString) -> QCoro::Task<> {
    throw std::runtime_error("box sync failed");
    // Never reached, but it makes the lambda a coroutine. The exception is then kept in the task
    // and comes out where the handler awaits it, not out of the call to the hook.
    co_return;
  };
  dispatchText(
      R"({"connectionCode":"mts","taskcode":"BOXMESSAGE","task":{"taskcode":"BOXMESSAGE","data":{}}})");
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_UPDATEBOXPOOL");  // set before the sync
  // The notification comes after the sync, so the exception skips it while the word set earlier
  // stays.
  EXPECT_EQ(dispatcher_.notifications, 0);
  // The same dispatcher takes the next message, which shows that the failure left it able to work.
  dispatchText(R"({"connectionCode":"mts","taskcode":"SCHEDULE","task":{"taskcode":"SCHEDULE","data":{}}})");
  EXPECT_EQ(dispatcher_.lastTaskSignal, "TASK_UPDATE_SCHEDULE");
}

// Counts its notifications in a counter that outlives it.
class CountingDispatcher : public SocketDispatcher {
 public:
  // The counter is borrowed, not owned, and has to live longer than the dispatcher.
  explicit CountingDispatcher(int* notified) : notified_(notified) {}

 protected:
  void notifySocketListeners() override { ++*notified_; }

 private:
  int* notified_;
};

// Taking the pointer by value gives the coroutine its own share of the flag, so it can still be
// written after the caller is gone.
QCoro::Task<tixo::Json> reloadAfterAWhile(std::shared_ptr<bool> done) {
  // Any pause will do: the dispatcher is destroyed before the event loop runs
  // again, so the answer always comes after it is gone.
  co_await tixo::sleepFor(std::chrono::milliseconds(20));
  *done = true;
  co_return tixo::Json::array();
}

TEST_F(DispatchTest, HandlersStopWhenTheDispatcherIsGoneMidway) {
  // The schedule reload completes only after the dispatcher is destroyed.
  auto reloaded = std::make_shared<bool>(false);
  tixo::state::socket_hooks::hooks().getChatSchedules2 = [reloaded](QString) {
    // Passes the task on and is no coroutine itself, so the waiting work does not depend on the
    // lambda or its capture.
    return reloadAfterAWhile(reloaded);
  };
  int notified = 0;
  {
    // Lives just for this block. The event loop does not turn before the block ends, so the
    // handler is still waiting for its 20 ms reload when the dispatcher and the parsed document
    // are destroyed.
    CountingDispatcher shortLived(&notified);
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(
        R"({"connectionCode":"mts","taskcode":"SCHEDULE","task":{"taskcode":"SCHEDULE","data":{}}})");
    shortLived.dispatch(doc.root());
  }
  // Waits for the reload and not for a notification, because the expected outcome is that none
  // comes.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return *reloaded; }));
  tixo::test::spinEventLoop();  // the handler's end runs now; a use after free fails under ASan
  // The same kind of message gives one notification in the table; here the handler has to notice
  // that its dispatcher is gone and stop before that step.
  EXPECT_EQ(notified, 0);
}

}  // namespace
