// An incoming call accepted in the platform's interface: permissions, the
// caller look-up, the call screen and the conversation opened after it.

#include "socket_proto_support.h"

using namespace socket_test;

namespace {

// Runs accepted calls through the dispatcher against hooks that log their calls, and compares the
// log with the expected steps. Two function-local statics link the hooks to the cases: heldOnClose
// keeps the call screen's close callback until a case fires it, and privateRoomAnswer is what the
// room look-up returns. A full case sets the room answer, runs catchTheCall, checks and clears the
// log, fires the callback, turns the event loop and then checks how the conversation was opened.
// The last case calls setupPrivateConversation directly and needs no callback.
std::function<void()>& heldOnClose() {
  static std::function<void()> onClose;
  return onClose;
}

// Returned by reference and read when getPrivateRoom runs, so a case can still change the answer
// after SetUp has installed the hook.
QList<RoomMainPtr>& privateRoomAnswer() {
  static QList<RoomMainPtr> rooms;
  return rooms;
}

class CallAcceptTest : public SocketProtoTest {
 protected:
  void SetUp() override {
    SocketProtoTest::SetUp();
    // Both statics outlive a case. Without this, a case could fire a callback that belongs to an
    // earlier case's dispatcher, or get its room.
    heldOnClose() = nullptr;
    privateRoomAnswer().clear();
    tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
    h.setNaviCode = [](QString text) -> QCoro::Task<> {
      record("setNaviCode(" + text + ")");
      co_return;
    };
    h.isPermissionDenied = [](QString p) -> QCoro::Task<bool> {
      record("isPermissionDenied(" + p + ")");
      // Each permission is reported as denied, so a request has to follow each query in the log.
      co_return true;
    };
    h.requestPermissionOf = [](QString p) -> QCoro::Task<> {
      record("requestPermissionOf(" + p + ")");
      co_return;
    };
    h.getUserListByGroupCode = [](QString g, QString u, bool force) -> QCoro::Task<QList<UserPtr>> {
      record("getUserListByGroupCode(" + g + ", " + u + ", " + (force ? "true" : "false") + ")");
      // Answers with user 55 whoever is asked for, so a caller missing from the pool is not found
      // in the fetched list either.
      co_return QList<UserPtr>{makeUser(g, QStringLiteral("55"), QStringLiteral("딴사람"))};
    };
    h.showCallScreen = [](UserPtr caller, tixo::Json payload, std::function<void()> onClose) {
      record("showCallScreen(" + caller->userCode + ", " +
             QString::fromStdString(tixo::jsonText(payload["id"])) + ")");
      // Keeps the callback instead of running it, which leaves the call open until the case closes
      // it.
      heldOnClose() = std::move(onClose);
      return true;
    };
    h.removeCallScreen = [] { record(QStringLiteral("removeCallScreen()")); };
    h.checkAndSetupUserPool = [](QString g, QString u) -> QCoro::Task<QList<UserPtr>> {
      record("checkAndSetupUserPool(" + g + ", " + u + ")");
      // The empty answer does not stop the conversation: the expected logs go on to getPrivateRoom
      // after it.
      co_return QList<UserPtr>{};
    };
    h.getPrivateRoom = [](QString me, QString g, QString other) -> QCoro::Task<QList<RoomMainPtr>> {
      record("getPrivateRoom(" + me + ", " + g + ", " + other + ")");
      co_return privateRoomAnswer();
    };
    h.getAndsetRoomTitle = [](VekoChatDataPtr) { record(QStringLiteral("getAndsetRoomTitle()")); };
    h.pushNewChatRoom = [](VekoChatDataPtr data) {
      const RoomMainPtr room = data->storedRoomInfo();
      record("pushNewChatRoom(" + data->roomType + ", " + room->groupCode + ", " + room->privateType + ", " +
             QString::fromStdString(tixo::jsonText(room->privateInformation)) + ", " +
             room->memberCodes.join('|') + ")");
    };
    h.moveToCIF = [](QString payload, QString description) -> QCoro::Task<> {
      record("moveToCIF(" + payload + ", " + description + ")");
      co_return;
    };
    h.refreshGroupListIfOpen = [] { record(QStringLiteral("refreshGroupListIfOpen()")); };
    caller_ = makeUser(QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("구"));
    // The pooled caller matches the payload's group 4 and its default sender 9, so those calls
    // need no fetch from the server.
    pool() = {caller_};
  }

  // The parsed text leaves msgType and senderCode empty and the arguments fill them in; passing
  // "31" as sender gives a caller outside the pool.
  static tixo::Json payload(const char* type, const char* sender = "9") {
    tixo::Json p =
        parse(R"({"msgType":"","sessionId":"s1","click_action":"","senderCode":"","uuid":"u",)"
              R"("pageRoute":"","datetime":"","userimage":"","id":"c1","msgCode":"","groupCode":"4",)"
              R"("username":"구"})");
    p["msgType"] = type;
    p["senderCode"] = sender;
    return p;
  }
  // The arguments choose the path taken afterwards: code "0" leads to a new room, "r77" goes
  // through moveToCIF, and "r78" with urdelyn1 "Y" opens the answered room as it is. The two users
  // are 7, who is logged in, and the caller 9.
  static RoomMainPtr answeredRoom(const char* code, const char* urdelyn1 = "N") {
    const tixo::JsonDocument doc =
        tixo::JsonDocument::parse(std::string(R"({"roomcode":")") + code +
                                  R"(","groupcode":"4","roomtype":"2","private":"3","private_information":)" +
                                  R"({"usercode1":"7","usercode2":"9","urdelyn1":")" + urdelyn1 + R"("}})");
    return RoomMain::fromJson(doc.root());
  }

  UserPtr caller_;
  RecordingDispatcher dispatcher_;
};

TEST_F(CallAcceptTest, VideoCallFromAPooledCallerShowsTheScreenAndThenANewRoom) {
  privateRoomAnswer() = {answeredRoom("0")};
  runNow(dispatcher_.catchTheCall(payload("facetalk"), QStringLiteral("test")));
  EXPECT_EQ(hookLog(), (QStringList{"setNaviCode(undefined)", "isPermissionDenied(camera)",
                                    "requestPermissionOf(camera)", "isPermissionDenied(microphone)",
                                    "requestPermissionOf(microphone)", "showCallScreen(9, \"c1\")"}));
  ASSERT_EQ(dispatcher_.callers.size(), 1);
  EXPECT_EQ(dispatcher_.callers[0], caller_);
  ASSERT_EQ(dispatcher_.callSignals.size(), 1);
  EXPECT_EQ(dispatcher_.callSignals[0]["id"], "c1");
  EXPECT_TRUE(dispatcher_.hasCallOverlay());
  ASSERT_TRUE(dispatcher_.currentCall().has_value());
  EXPECT_EQ(dispatcher_.currentCall()->peerUserCode, "9");

  // The accepted call's words now count.
  tixo::Json ready =
      parse(R"({"connectionCode":"mtfc","callsignal":"readytotalk","sessionId":"s1","usercode":"9"})");
  // The message names session s1 and user 9, the same as the accepted payload.
  dispatcher_.dispatch(ready);
  tixo::test::spinEventLoop();
  EXPECT_EQ(dispatcher_.lastCallSignal, "CALL_READY");

  hookLog().clear();
  // Calling an empty std::function throws, so the case stops here if the screen was never shown.
  ASSERT_TRUE(heldOnClose());
  heldOnClose()();
  heldOnClose()();  // a second close does nothing more
  tixo::test::spinEventLoop();
  // The list is compared whole, so it also shows that the second close added no line. The new room
  // has type 2 and lists the caller before the user, as 9|7.
  EXPECT_EQ(hookLog(), (QStringList{"removeCallScreen()", "checkAndSetupUserPool(4, 7)",
                                    "getPrivateRoom(7, 4, 9)", "getAndsetRoomTitle()",
                                    R"(pushNewChatRoom(2, 4, 3, {"usercode1":"7","usercode2":"9"}, 9|7))",
                                    "refreshGroupListIfOpen()"}));
  EXPECT_FALSE(dispatcher_.hasCallOverlay());
  EXPECT_FALSE(dispatcher_.currentCall().has_value());
}

TEST_F(CallAcceptTest, VoiceCallAsksOnlyForTheMicrophone) {
  runNow(dispatcher_.catchTheCall(payload("teethtalk")));
  EXPECT_FALSE(hookLog().contains("isPermissionDenied(camera)"));
  EXPECT_TRUE(hookLog().contains("requestPermissionOf(microphone)"));
}

TEST_F(CallAcceptTest, ACallerTheServerDoesNotKnowShowsNothing) {
  // Caller 31 is not in the pool and the fetch brings back 55, so there is nobody to show a screen
  // for.
  runNow(dispatcher_.catchTheCall(payload("teethtalk", "31")));
  EXPECT_TRUE(hookLog().contains("getUserListByGroupCode(4, 31, true)"));  // not pooled: fetched
  EXPECT_FALSE(hookLog().join(' ').contains("showCallScreen"));
  EXPECT_TRUE(dispatcher_.callers.isEmpty());
  EXPECT_FALSE(dispatcher_.currentCall().has_value());
}

TEST_F(CallAcceptTest, AnExistingRoomIsOpenedThroughTheRouter) {
  privateRoomAnswer() = {answeredRoom("r77")};
  runNow(dispatcher_.catchTheCall(payload("teethtalk")));
  // Drops the lines of the call itself, so a match below can come only from the steps after the
  // close.
  hookLog().clear();
  heldOnClose()();
  tixo::test::spinEventLoop();
  EXPECT_TRUE(hookLog().contains(
      R"(moveToCIF({"click_action":"","groupCode":"4","roomCode":"r77","msgType":"instant","msgCode":"",)"
      R"("pageRoute":"","analytics_label":""}, groupList.setupPrivateConversation()))"));
}

TEST_F(CallAcceptTest, ARoomTheUserLeftIsOpenedAsIsAndAMissingAnswerOpensNothing) {
  privateRoomAnswer() = {answeredRoom("r78", "Y")};
  runNow(dispatcher_.setupPrivateConversation(caller_));
  // The leading 1 is the roomType of the chat data, not the "roomtype":"2" in the answer; the new
  // room in the first case is logged with 2 in this place.
  EXPECT_TRUE(
      hookLog().join(QLatin1Char('\n')).contains("pushNewChatRoom(1, 4, 3"));  // the answered room as it is

  hookLog().clear();
  privateRoomAnswer().clear();
  runNow(dispatcher_.setupPrivateConversation(caller_));
  // With no room in the answer the log ends at the look-up: nothing is pushed, moved to or
  // refreshed.
  EXPECT_EQ(hookLog(), (QStringList{"checkAndSetupUserPool(4, 7)", "getPrivateRoom(7, 4, 9)"}));
}

}  // namespace
