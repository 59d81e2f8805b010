// The callee's side as a phone runs it (the platform override and the
// doubles of the phone's permission prompts and incoming-call interface):
// the accepted call asks for the camera, then the microphone, opens the
// screen in mode "accept" and, when it closes, the one-to-one room with
// the caller; a "cancel" ends the interface's entry of that call.

#include "call_screen_support.h"

#include "chatlist/group_list_intake.h"
#include "foundation/platform_kind.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/permissions_fake.h"
#include "platform/push_fake.h"
#include "shell/app_wiring.h"
#include "shell/tixo_for_mobile.h"

using namespace call_screen_test;

namespace {

// A function-local static, so the hook lambdas can write to it without capturing the fixture. It
// outlives a single test, which is why SetUp() clears it.
QStringList& hookLog() {
  static QStringList log;
  return log;
}

// Adds the phone's surroundings to the base fixture: the platform override, recording doubles for
// permissions and incoming calls, and stubbed hooks that stand in for the server and the room
// screens. Tests read the doubles' records and hookLog() to see what the app did and in which
// order.
class PhonePath : public CallScreenTest {
 protected:
  void SetUp() override {
    // The base comes first because peer_, which it provides, is copied into the hooks' caller
    // below.
    CallScreenTest::SetUp();
    qputenv("TIXO_PLATFORM", "android");
    hookLog().clear();
    // Both start as denied, so the app has to ask. A permission granted from the start would leave
    // no request whose order could be checked.
    permissions_.statuses = {
        {tixo::platform::Permission::camera, tixo::platform::PermissionStatus::denied},
        {tixo::platform::Permission::microphone, tixo::platform::PermissionStatus::denied}};
    // The facilities are registered by address. The doubles are members of the fixture, so
    // TearDown() must unregister them before they are destroyed.
    tixo::platform::setPermissionFacility(&permissions_);
    tixo::platform::setIncomingCallFacility(&incoming_);
    tixo::shell::wireCallHooks();
    // The stubs are assigned after wireCallHooks(), so they stand whatever that wiring has put
    // into the same fields.
    tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
    // Static so that the lambda below can use it without a capture. A static is initialised just
    // once, hence the separate assignment that gives it the current test's peer.
    static UserPtr caller;
    caller = peer_;
    h.isDesktopPlatform = &tixo::platform::isDesktop;  // as the shipped wiring has it
    // The stubbed coroutines return without suspending, so no server is needed and they add no
    // wait of their own.
    h.setNaviCode = [](QString) -> QCoro::Task<> { co_return; };
    h.getUserListByGroupCode = [](QString, QString, bool) -> QCoro::Task<QList<UserPtr>> {
      co_return QList<UserPtr>{caller};
    };
    h.checkAndSetupUserPool = [](QString, QString) -> QCoro::Task<QList<UserPtr>> {
      co_return QList<UserPtr>{};
    };
    h.getPrivateRoom = [](QString me, QString group, QString other) -> QCoro::Task<QList<RoomMainPtr>> {
      // The log line keeps the argument order of user, group and other user, so a swapped pair of
      // codes shows up in the comparison.
      hookLog() << QStringLiteral("getPrivateRoom ") + me + QLatin1Char(' ') + group + QLatin1Char(' ') +
                       other;
      // No room with the caller yet: a new one opens.
      auto room = std::make_shared<RoomMain>();
      room->roomCode = QStringLiteral("0");
      co_return QList<RoomMainPtr>{room};
    };
    h.getAndsetRoomTitle = [](VekoChatDataPtr) {};
    h.pushNewChatRoom = [](VekoChatDataPtr data) {
      hookLog() << QStringLiteral("pushNewChatRoom ") +
                       data->storedRoomInfo()->memberCodes.join(QLatin1Char('|'));
    };
    h.refreshGroupListIfOpen = [] {};
    // The group list intake has a hook table of its own, so its setNaviCode is stubbed separately
    // from the one above. TearDown() resets that table.
    tixo::chatlist::group_list_intake::hooks().setNaviCode = [](QString) -> QCoro::Task<> { co_return; };
  }
  void TearDown() override {
    // What SetUp() installed is removed before the base fixture tears down, while the doubles
    // still exist.
    tixo::chatlist::group_list_intake::resetHooks();
    tixo::platform::setIncomingCallFacility(nullptr);
    tixo::platform::setPermissionFacility(nullptr);
    CallScreenTest::TearDown();
  }

  // The push of the caller's request as the phone's call handlers show it.
  void ring(const char* callType) {
    // callType goes in as msgType and decides between a voice and a video call. Session and sender
    // are both the caller, so the accepted call leads back to that user.
    const tixo::Json signal{{"data",
                             {{"id", kCallId},
                              {"username", "이서준"},
                              {"handle", "얼굴벤"},
                              {"sessionId", kPeer},
                              {"groupCode", kMyGroup},
                              {"msgType", callType},
                              {"senderCode", kPeer},
                              {"userimage", ""}}}};
    // The task is not awaited: ring() returns right after handing the call to the recording
    // interface, and the tests wait for the effects they need.
    auto showing = incoming_.showCallkitIncoming(tixo::shell::setupCallKitParams(signal));
    Q_UNUSED(showing);
  }

  tixo::platform::RecordingPermissions permissions_;
  tixo::platform::RecordingIncomingCalls incoming_;
};

TEST_F(PhonePath, AnAcceptedCallAsksCameraThenMicrophoneAndOpensTheRoomOnClose) {
  tixo::chatlist::group_list_intake::GroupListIntake intake(window_.get());
  // The intake starts listening before the call is shown and accepted, so that the accept event
  // finds a listener.
  intake.listenerEvent();
  ring("facetalk");
  ASSERT_TRUE(incoming_.accept(QString::fromLatin1(kCallId)));
  ASSERT_TRUE(waitFor([] { return tixo::calls::currentPhoneScreen() != nullptr; }));
  tixo::calls::PhoneScreen* screen = tixo::calls::currentPhoneScreen();
  // The app's own path opened this screen and not openCaller(), so the fixture's pointer is set by
  // hand.
  screen_ = screen;
  EXPECT_EQ(screen->mode(), QStringLiteral("accept"));
  EXPECT_EQ(screen->callType(), QStringLiteral("facetalk"));
  EXPECT_EQ(screen->callId(), QLatin1String(kCallId));
  EXPECT_EQ(screen->sessionId(), QLatin1String(kPeer));
  QStringList requests;
  // The record can hold other calls besides requests, such as status checks, so just the requests
  // are kept. Comparing the whole list proves their order and that nothing else was asked for.
  for (const QString& call : permissions_.calls)
    if (call.startsWith(QLatin1String("request"))) requests << call;
  EXPECT_EQ(requests, (QStringList{"request camera", "request microphone"}));

  // The callee tells the caller it took the call once its signaling is open.
  ASSERT_TRUE(waitFor([&] { return !sentSignals("CALL_ACCEPTED").isEmpty(); }));
  // The message spells this key "reciver", so the lookup has to use the same spelling. Its value
  // is the callee's own code.
  EXPECT_EQ(text(sentSignals("CALL_ACCEPTED").first(), "reciver"), QLatin1String(kMe));
  EXPECT_TRUE(socket().isCalling);

  child<tixo::calls::CallControl>("call_end")->click();
  ASSERT_TRUE(waitFor([] { return tixo::calls::currentPhoneScreen() == nullptr; }));
  // The room opens after the screen has gone, in two logged steps, so the log is waited for
  // separately from the closing.
  ASSERT_TRUE(waitFor([] { return hookLog().size() >= 2; }));
  // User 100 looks in group 10 for a room with 200. As none exists, a new one opens whose member
  // list puts the caller first: 200|100.
  EXPECT_EQ(hookLog(), (QStringList{QStringLiteral("getPrivateRoom 100 10 200"),
                                    QStringLiteral("pushNewChatRoom 200|100")}));
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
  // The phone's interface let go of the call.
  EXPECT_TRUE(incoming_.ended.contains(QLatin1String(kCallId)));
}

TEST_F(PhonePath, ACancelEndsTheInterfacesEntryOfThatCall) {
  ring("teethtalk");
  // ring() goes straight to the interface double, so the call is made the current one by hand
  // here. The cancel below names the same call and the same peer.
  socket().setCurrentCall(
      {QString::fromLatin1(kPeer), QString::fromLatin1(kCallId), QString::fromLatin1(kPeer)});
  auto telling = socket().process_about_call(fromPeer("cancel"));
  ASSERT_TRUE(waitFor([&] { return !incoming_.ended.isEmpty(); }));
  EXPECT_EQ(incoming_.ended, QStringList{QString::fromLatin1(kCallId)});
}

TEST_F(PhonePath, TheCallersCancelEndsTheRingingCallThePushShowed) {
  // Shown by the phone's push handler, as the push of a call arrives:
  // nothing else has made that call the current one.
  const tixo::Json push{{"data",
                         {{"id", kCallId},
                          {"username", "이서준"},
                          {"sessionId", kMe},
                          {"groupCode", kMyGroup},
                          {"msgType", "teethtalk"},
                          {"senderCode", kPeer}}}};
  // Unlike ring(), this goes through the shell's own handler, which has to remember the call and
  // its sender for a later cancel to match.
  auto showing = tixo::shell::showCallkitIncoming(push);
  ASSERT_TRUE(waitFor([&] { return !incoming_.incoming.isEmpty(); }));
  // A cancel of another call, or from somebody else, ends nothing.
  auto other = socket().process_about_call(fromPeer("cancel", "5d0c7a52-0000-4000-8000-000000000000"));
  tixo::Json forged = fromPeer("cancel");
  // The call id stays right and just the sender changes to 300, so this word fails on the sender
  // alone.
  forged["usercode"] = "300";
  auto forging = socket().process_about_call(forged);
  // That nothing happens cannot be waited for, so the loop runs for a fixed 50 ms to give a wrong
  // ending time to show itself.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_TRUE(incoming_.ended.isEmpty());
  auto telling = socket().process_about_call(fromPeer("cancel"));
  ASSERT_TRUE(waitFor([&] { return !incoming_.ended.isEmpty(); }));
  // Comparing the whole list shows that the call was ended exactly once.
  EXPECT_EQ(incoming_.ended, QStringList{QString::fromLatin1(kCallId)});
}

TEST_F(PhonePath, APushWhileACallIsOnLeavesThatCallTheCurrentOne) {
  // This makes kCallId with kPeer the current call; the push that follows carries another id and
  // another sender.
  openCaller();
  const tixo::Json push{{"data",
                         {{"id", "5d0c7a52-0000-4000-8000-000000000000"},
                          {"username", "정민서"},
                          {"sessionId", kMe},
                          {"groupCode", kMyGroup},
                          {"msgType", "teethtalk"},
                          {"senderCode", "300"}}}};
  auto showing = tixo::shell::showCallkitIncoming(push);
  ASSERT_TRUE(waitFor([&] { return !incoming_.incoming.isEmpty(); }));
  // Checked with an assertion because the next lines dereference the current call.
  ASSERT_TRUE(socket().currentCall());
  EXPECT_EQ(socket().currentCall()->callId, QLatin1String(kCallId));
  EXPECT_EQ(socket().currentCall()->peerUserCode, QLatin1String(kPeer));
}

TEST_F(PhonePath, ASecondCallersCancelEndsOnlyItsRinging) {
  openCaller();
  const char kSecond[] = "5d0c7a52-0000-4000-8000-000000000000";
  const tixo::Json push{{"data",
                         {{"id", kSecond},
                          {"username", "정민서"},
                          {"sessionId", kMe},
                          {"groupCode", kMyGroup},
                          {"msgType", "teethtalk"},
                          {"senderCode", "300"}}}};
  auto showing = tixo::shell::showCallkitIncoming(push);
  ASSERT_TRUE(waitFor([&] { return !incoming_.incoming.isEmpty(); }));
  // Its id from the call's own peer, and a word of the second call's
  // caller naming another id, end nothing.
  tixo::Json wrongSender = fromPeer("cancel", kSecond);
  tixo::Json wrongCall = fromPeer("cancel", "0f0f0f0f-0000-4000-8000-000000000000");
  wrongCall["usercode"] = "300";
  // The first word pairs the second call's id with the wrong sender, the other pairs sender 300
  // with a wrong id. Half a match must not be enough.
  for (const tixo::Json& word : {wrongSender, wrongCall}) {
    auto telling = socket().process_about_call(word);
  }
  tixo::test::runEventLoopFor(50ms);
  EXPECT_TRUE(incoming_.ended.isEmpty());
  tixo::Json cancel = fromPeer("cancel", kSecond);
  // Now id and sender both belong to the second call, so this word ends its ringing.
  cancel["usercode"] = "300";
  auto telling = socket().process_about_call(cancel);
  ASSERT_TRUE(waitFor([&] { return !incoming_.ended.isEmpty(); }));
  EXPECT_EQ(incoming_.ended, QStringList{QString::fromLatin1(kSecond)});
  // The call that is on goes on untouched.
  EXPECT_TRUE(screen_);
  EXPECT_TRUE(socket().isCalling);
  ASSERT_TRUE(socket().currentCall());
  EXPECT_EQ(socket().currentCall()->callId, QLatin1String(kCallId));
  // The second caller's cancel must not be left behind as a signal, where it could be taken for
  // one about the call that is on. The ended call must also leave the list of ringing ones.
  EXPECT_TRUE(socket().lastCallSignal.isEmpty());
  EXPECT_TRUE(socket().ringingCalls().isEmpty());
}

TEST_F(PhonePath, ASecondCallWhileOneIsOnOpensNothing) {
  openCaller();
  tixo::calls::PhoneScreen* first = screen_.data();
  // Both ways of opening a call screen are tried, and the screen has to remain the same object
  // after each.
  EXPECT_FALSE(
      tixo::calls::showAcceptedCallScreen(peer_, tixo::Json{{"msgType", "teethtalk"}, {"id", "other"}}, {}));
  EXPECT_EQ(tixo::calls::currentPhoneScreen(), first);
  auto opening = tixo::calls::showCallScreenOver(window_.get(), tixo::calls::acceptedCallArgs(peer_, {}));
  // The task is finished as soon as it is returned: the refusal happens before the coroutine first
  // suspends, so no event loop run is needed.
  EXPECT_TRUE(opening.isReady());
  EXPECT_EQ(tixo::calls::currentPhoneScreen(), first);
}

TEST_F(PhonePath, ARefusedMicrophoneStillOpensTheScreen) {
  // The refusal is set before the call opens, as the prompt comes during the opening. The request
  // signal still has to go out and the screen must not close.
  permissions_.answers = {{tixo::platform::Permission::microphone, tixo::platform::PermissionStatus::denied}};
  openCaller();
  ASSERT_TRUE(waitFor([&] { return !sentSignals("request").isEmpty(); }));
  EXPECT_TRUE(screen_);
  EXPECT_EQ(closes_, 0);
  EXPECT_TRUE(permissions_.calls.contains(QStringLiteral("request microphone")));
}

}  // namespace
