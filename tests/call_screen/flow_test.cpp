// The call screen's flow on the real socket service and signaling relay:
// the caller's request, the reject alert, the end button before and after
// media, the peer's bye, a signaling connection that ends, the callee's
// session id.

#include "call_screen_support.h"

#include "support/fake_clock.h"

#include <QPushButton>
#include <QTcpServer>

#include <functional>

using namespace call_screen_test;

namespace {

// Runs the call screen through whole calls and judges it from outside: by the messages the fake
// socket server recorded, by what a bare peer on the relay received, and by the isCalling and
// isTalking flags on the shared socket service. The first two tests check plain functions; the
// others open a screen over the fixture's window, wait until its request or its signaling object
// exists, and only then act. What must happen is polled for, while what must not happen gets a
// fixed stretch of event loop, since absence can't be waited for. The fixture's closes_ counts the
// screen's close callback.
TEST(CallClock, ReadsMinutesAndSecondsOfTheHour) {
  const struct {
    qint64 seconds;
    const char* shown;
  } cases[] = {{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"}};
  // The hour is dropped, not carried into the minutes: 3725 s is 1 h 2 min 5 s and reads 02:05,
  // and a full 3600 s starts again at 00:00.
  for (const auto& c : cases) EXPECT_EQ(tixo::calls::intToTimeLeft(c.seconds), QString::fromLatin1(c.shown));
}

// Compares whole key lists, so an added, missing or moved member fails the test even when its
// value would be right.
TEST(CallMessages, CarryTheirMembersInOrder) {
  const UserPtr me = member(kMe, QStringLiteral("김교사"));
  const UserPtr peer = member(kPeer, QStringLiteral("이서준"));
  // Positional initialisation: the session id and the call id are both strings here, so swapping
  // them would still compile.
  const tixo::calls::CallControlFacts facts{QStringLiteral("teethtalk"),
                                            QString::fromLatin1(kPeer),
                                            QString::fromLatin1(kCallId),
                                            me,
                                            peer,
                                            kBuild};
  // The part shared by the request and the cancel. The order is not alphabetical, so the
  // comparison also relies on the JSON type keeping members as they were inserted.
  const QStringList tail{"calltype", "callsignal", "sessionId", "calluuid", "reciver",
                         "username", "userimage",  "usercode",  "groupcode"};
  const tixo::Json request = tixo::calls::requestMessage(facts);
  EXPECT_EQ(keysOf(request), QStringList{"connectionCode"} + tail);
  EXPECT_EQ(text(request, "reciver"), QLatin1String(kPeer));
  EXPECT_EQ(text(request, "callsignal"), QLatin1String("request"));
  const tixo::Json accepted = tixo::calls::acceptedMessage(facts);
  // The same facts give a different receiver here: the request names the peer, 200, while the
  // accepted message names the local user, 100.
  EXPECT_EQ(text(accepted, "reciver"), QLatin1String(kMe));
  EXPECT_EQ(text(accepted, "callsignal"), QLatin1String("CALL_ACCEPTED"));
  const tixo::Json cancel = tixo::calls::cancelMessage(facts);
  // The build number sits between connectionCode and the shared tail, not at the end.
  EXPECT_EQ(keysOf(cancel), (QStringList{"connectionCode", "buildnumber"} + tail));
  EXPECT_EQ(cancel["buildnumber"], kBuild);
  const tixo::Json presence = tixo::calls::endCallPresence(me, kBuild);
  EXPECT_EQ(keysOf(presence), (QStringList{"connectionCode", "buildnumber", "description", "usercode",
                                           "username", "groupcode", "roomcode", "msgcode", "state"}));
}

using CallFlow = CallScreenTest;

TEST_F(CallFlow, TheCallerSendsTheRequestToThePeerAndRingsBack) {
  tixo::calls::PhoneScreen* screen = openCaller();
  // Read without waiting: the flag must already be up when opening returns.
  EXPECT_TRUE(socket().isCalling);
  ASSERT_TRUE(waitFor([&] { return !sentSignals("request").isEmpty(); }));
  const tixo::Json request = sentSignals("request").first();
  const QStringList keys = keysOf(request);
  // The screen's members lead, in their order; the service adds its own after.
  EXPECT_EQ(keys.mid(0, 10), (QStringList{"connectionCode", "calltype", "callsignal", "sessionId", "calluuid",
                                          "reciver", "username", "userimage", "usercode", "groupcode"}));
  EXPECT_EQ(text(request, "reciver"), QLatin1String(kPeer));
  EXPECT_EQ(text(request, "calluuid"), QLatin1String(kCallId));
  EXPECT_EQ(text(request, "usercode"), QLatin1String(kMe));
  ASSERT_TRUE(screen->ringbackPlayer());
  EXPECT_TRUE(screen->ringbackPlayer()->isPlaying());
  EXPECT_DOUBLE_EQ(screen->ringbackPlayer()->volume(), 0.7);
}

TEST_F(CallFlow, ARejectShowsOneAlertAndAnotherCallsRejectIsIgnored) {
  openCaller();
  ASSERT_TRUE(waitFor([&] { return screen_->signaling() != nullptr; }));
  // Same peer and same word as the real reject below, so the call id is the only thing that can
  // make the screen ignore it. The word is handed straight to the service and does not pass
  // through the fake server.
  auto other = socket().process_about_call(fromPeer("CALL_REJECT", "00000000-0000-4000-8000-000000000000"));
  // The point: nothing may happen in this time.
  tixo::test::runEventLoopFor(100ms);
  EXPECT_TRUE(alerts().isEmpty());
  auto first = socket().process_about_call(fromPeer("CALL_REJECT"));
  ASSERT_TRUE(waitFor([&] { return !alerts().isEmpty(); }));
  auto second = socket().process_about_call(fromPeer("CALL_REJECT"));
  // The point: no second alert comes in this time.
  tixo::test::runEventLoopFor(200ms);
  ASSERT_EQ(alerts().size(), 1);
  auto* label = alerts().first()->findChild<QLabel*>(QStringLiteral("call_alert_text"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("이서준 님이 전화를 받을 수 없습니다."));
  // The alert alone does not close the screen; the close callback comes only after its ok button
  // is clicked.
  EXPECT_EQ(closes_, 0);
  alerts().first()->findChild<QPushButton*>(QStringLiteral("call_alert_ok"))->click();
  ASSERT_TRUE(waitFor([&] { return closes_ == 1; }));
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
}

TEST_F(CallFlow, TheOtherTriggersLeaveTheCallerUnchanged) {
  openCaller();
  ASSERT_TRUE(waitFor([&] { return screen_->signaling() != nullptr; }));
  for (const char* word : {"CALL_CANCEL", "CALL_READY", "CALL_TERMINATE"}) {
    auto telling = socket().process_about_call(fromPeer(word));
    // The point: nothing may happen in this time.
    tixo::test::runEventLoopFor(50ms);
    // No word may stay behind in lastCallSignal, where the next turn of the loop would find it.
    EXPECT_TRUE(socket().lastCallSignal.isEmpty()) << word;
  }
  EXPECT_EQ(closes_, 0);
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_TRUE(socket().isCalling);
}

TEST_F(CallFlow, TheEndButtonBeforeMediaCancelsWithTheBuildNumber) {
  openCaller();
  // The click comes only after the server has the request, so there is something to cancel.
  ASSERT_TRUE(waitFor([&] { return !sentSignals("request").isEmpty(); }));
  ASSERT_TRUE(waitFor([&] { return screen_->signaling() != nullptr; }));
  child<tixo::calls::CallControl>("call_end")->click();
  ASSERT_TRUE(waitFor([&] { return closes_ == 1; }));
  // Waited for apart from the close: the cancel still has to cross the loopback connection, so the
  // server may record it later than the callback runs.
  ASSERT_TRUE(waitFor([&] { return !sentSignals("cancel").isEmpty(); }));
  const tixo::Json cancel = sentSignals("cancel").first();
  // Only the leading members are compared, because the service appends its own to what the screen
  // sends.
  EXPECT_EQ(keysOf(cancel).mid(0, 2), (QStringList{"connectionCode", "buildnumber"}));
  EXPECT_EQ(cancel["buildnumber"], kBuild);
  EXPECT_EQ(text(cancel, "reciver"), QLatin1String(kPeer));
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
}

TEST_F(CallFlow, AfterMediaTheEndButtonSendsOnlyBye) {
  openCaller();
  auto peer = peerOnRelay();
  // Sent without waiting for the screen's own signaling; the relay holds the offer if the screen
  // has not announced itself yet.
  peer->send(QStringLiteral("offer"), offer());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  // Media counts as connected once both the talking flag is up and the call timer runs; from here
  // the end button takes the bye path instead of the cancel.
  ASSERT_TRUE(waitFor([&] { return socket().isTalking && screen_->timerStarted(); }));
  EXPECT_FALSE(screen_->ringbackPlayer()->isPlaying());
  child<tixo::calls::CallControl>("call_end")->click();
  const auto bye = peer->waitFor(QStringLiteral("bye"));
  ASSERT_TRUE(bye);
  EXPECT_EQ((*bye)["data"]["from"], kMe);
  ASSERT_TRUE(waitFor([&] { return closes_ == 1; }));
  // The point: no cancel follows in this time.
  tixo::test::runEventLoopFor(200ms);
  EXPECT_TRUE(sentSignals("cancel").isEmpty());
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
}

TEST_F(CallFlow, ThePeersByeClosesTheScreen150msLater) {
  openCaller();
  auto peer = peerOnRelay();
  peer->send(QStringLiteral("offer"), offer());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  ASSERT_TRUE(waitFor([&] { return screen_->session() != nullptr; }));
  // Installed before the bye, so that the closing delay is started on this clock and moves only by
  // advance(). The connection set-up above runs on real time.
  tixo::test::FakeClock clock;
  // The callee's code, an underscore and the call id, 200_7f1d..., the same id that offer()
  // carries, so the bye names the running session.
  const std::string session = std::string(kPeer) + "_" + kCallId;
  peer->send(QStringLiteral("bye"), tixo::Json{{"session_id", session}, {"from", kPeer}});
  // The session goes at once, while the screen itself stays for the delay: still open at 149 ms,
  // closed at 150 ms.
  ASSERT_TRUE(waitFor([&] { return screen_->session() == nullptr; }));
  EXPECT_FALSE(screen_->inCall());
  clock.advance(149ms);
  EXPECT_EQ(closes_, 0);
  clock.advance(1ms);
  EXPECT_EQ(closes_, 1);
}

TEST_F(CallFlow, ASignalingConnectionThatEndsSendsTheEndOfCallPresenceOnce) {
  // Nothing listens on the signaling port: the connection fails at once.
  QTcpServer closed;
  // Without a port given, the system picks a free one. Closing the server again leaves a number
  // that refuses connections.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  // Replaces the address set in SetUp and reloads the settings; it has to come before the screen
  // opens its signaling connection.
  pointSignalingAt(port);
  openCaller();
  ASSERT_TRUE(waitFor([&] { return closes_ == 1; }));
  ASSERT_TRUE(waitFor([&] {
    for (const tixo::Json& m : sent("msc"))
      if (text(m, "groupcode") == QLatin1String("phonescreen.endcall")) return true;
    return false;
  }));
  // The point: nothing further comes in this time.
  tixo::test::runEventLoopFor(300ms);
  int endCalls = 0;
  for (const tixo::Json& m : sent("msc")) {
    // Other presence messages may share the msc code, so only those of the end-of-call group are
    // counted.
    if (text(m, "groupcode") != QLatin1String("phonescreen.endcall")) continue;
    ++endCalls;
    EXPECT_EQ(text(m, "msgcode"), QLatin1String("CALL_ENDED"));
    EXPECT_EQ(text(m, "usercode"), QLatin1String(kMe));
  }
  EXPECT_EQ(endCalls, 1);
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
  // The callee stops ringing, and the caller reads why the screen went.
  ASSERT_EQ(sentSignals("cancel").size(), 1);
  EXPECT_EQ(text(sentSignals("cancel").first(), "calluuid"), QLatin1String(kCallId));
  EXPECT_EQ(text(sentSignals("cancel").first(), "reciver"), QLatin1String(kPeer));
  // Looked up in the window, not in the screen, because the line has to outlast the closed screen.
  QLabel* line = window_->findChild<QLabel*>(QString::fromLatin1(tixo::calls::kCallNoticeName));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), QStringLiteral("통화 연결에 실패했습니다."));
  EXPECT_TRUE(window_->rect().contains(line->geometry()));
}

// However the caller's screen goes before an answer, the request is
// cancelled once; a rejected or answered request is not, and only a call
// that could not connect leaves the line.
TEST_F(CallFlow, EveryWayOutBeforeAnAnswerCancelsTheRequestOnce) {
  // One way for the screen to go, with the number of cancels the server should then have recorded.
  struct Way {
    const char* name;
    std::function<void()> leave;
    int cancels;
  };
  const Way ways[] = {
      {"the end button", [this] { child<tixo::calls::CallControl>("call_end")->click(); }, 1},
      {"the layer removed", [] { tixo::calls::removeCallScreen(); }, 1},
      {"the screen deleted", [this] { delete screen_.data(); }, 1},
      {"a reject, then ok",
       [this] {
         auto rejecting = socket().process_about_call(fromPeer("CALL_REJECT"));
         ASSERT_TRUE(waitFor([&] { return !alerts().isEmpty(); }));
         alerts().first()->findChild<QPushButton*>(QStringLiteral("call_alert_ok"))->click();
       },
       0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Drops the messages of the pass before, whose request and cancel would otherwise satisfy the
    // waits and the count of this one.
    tcp_.clearReceived();
    // Gives every pass the same current call, whatever the last way out left of it.
    socket().clearCurrentCall();
    socket().setCurrentCall(
        {QString::fromLatin1(kPeer), QString::fromLatin1(kCallId), QString::fromLatin1(kPeer)});
    openCaller();
    ASSERT_TRUE(waitFor([&] { return !sentSignals("request").isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return screen_ && screen_->signaling() != nullptr; }));
    way.leave();
    // Some ways delete the screen and others only close it, so the null check comes first and
    // guards the call to hasClosed().
    ASSERT_TRUE(waitFor([&] { return screen_.isNull() || screen_->hasClosed(); }));
    // The point: no second cancel follows in this time.
    tixo::test::runEventLoopFor(200ms);
    EXPECT_EQ(sentSignals("cancel").size(), way.cancels);
    EXPECT_EQ(window_->findChild<QLabel*>(QString::fromLatin1(tixo::calls::kCallNoticeName)), nullptr);
    EXPECT_FALSE(socket().isCalling);
    // The close callback only counts here, so a screen that merely closed still exists. Deleting a
    // null pointer does nothing, which covers the ways that already removed it. Running the posted
    // events then keeps this pass's leftovers out of the next.
    delete screen_.data();
    tixo::test::processReadyEvents();
  }
}

TEST_F(CallFlow, AnAnsweredRequestIsNeverCancelled) {
  openCaller();
  auto peer = peerOnRelay();
  peer->send(QStringLiteral("offer"), offer());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  ASSERT_TRUE(waitFor([&] { return screen_->wasAnswered(); }));
  // The callee's media went before the caller's end: the screen goes by
  // the layer's removal, with media never connected on this side.
  socket().setIsTalking(false);
  // With the talking flag down, only the fact that the request was answered can hold the cancel
  // back.
  tixo::calls::removeCallScreen();
  ASSERT_TRUE(waitFor([&] { return screen_.isNull(); }));
  // The point: no cancel follows in this time.
  tixo::test::runEventLoopFor(200ms);
  EXPECT_TRUE(sentSignals("cancel").isEmpty());
}

TEST_F(CallFlow, ACalleeWithoutASessionIdUsesUndefined) {
  // The message has no session id member, and the result is the literal text "undefined", not an
  // empty string.
  const tixo::routes::PhoneScreenArgs args = tixo::calls::acceptedCallArgs(
      peer_, tixo::Json{{"msgType", "teethtalk"}, {"id", kCallId}, {"senderCode", kPeer}});
  EXPECT_EQ(args.sessionId, QStringLiteral("undefined"));
  EXPECT_EQ(args.mode, QStringLiteral("accept"));
  // The screen applies the same rule itself when it is handed an empty session id.
  tixo::calls::PhoneScreen* screen = open(QStringLiteral("accept"), QStringLiteral("teethtalk"), QString());
  EXPECT_EQ(screen->sessionId(), QStringLiteral("undefined"));
}

// The roles are turned round: the screen of user 100 is the callee, and the bare peer 200 plays
// the caller.
TEST_F(CallFlow, TheCalleesOfferWaitsOnTheRelayForACallerNotYetConnected) {
  // The callee took the call before the caller's signaling connection was
  // up: it offers at once, and the relay keeps the offer for the caller.
  tixo::calls::PhoneScreen* screen = open(QStringLiteral("accept"), QStringLiteral("teethtalk"));
  ASSERT_TRUE(waitFor([&] { return !sentSignals("CALL_ACCEPTED").isEmpty(); }));
  ASSERT_TRUE(waitFor([&] { return screen->timerStarted(); }));
  // The server's answer to its "new" names it alone.
  EXPECT_TRUE(waitFor([&] { return screen->ownPeerId() == QLatin1String(kMe); }));
  // The caller arrives: the offer reaches it right after its own list.
  tixo::test::SignalingPeer caller(service_.signalingPort());
  ASSERT_TRUE(caller.open(credentialOf(kPeer)));
  caller.announce(QString::fromLatin1(kPeer));
  const auto offered = caller.waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(text((*offered)["data"], "from"), QLatin1String(kMe));
  EXPECT_EQ(text((*offered)["data"], "media"), QStringLiteral("audio"));
  // The session id starts with the offering side's code, so here it is 100_7f1d..., where offer()
  // has 200_.
  EXPECT_EQ(text((*offered)["data"], "session_id"), QString::fromLatin1(kMe) + '_' + kCallId);
  // The relay's list must come before the stored offer.
  EXPECT_EQ(text(caller.received().first(), "type"), QStringLiteral("peers"));
  // Later arrivals invite nobody again.
  tixo::test::SignalingPeer other(service_.signalingPort());
  ASSERT_TRUE(other.open(credentialOf(QStringLiteral("300"))));
  other.announce(QStringLiteral("300"));
  // Once the third peer has its list, the relay has taken its arrival in, so the quiet time that
  // follows covers the moment at which a second offer could go out.
  ASSERT_TRUE(other.waitFor(QStringLiteral("peers")));
  tixo::test::runEventLoopFor(100ms);
  EXPECT_EQ(caller.receivedOf(QStringLiteral("offer")).size(), 1);
  EXPECT_TRUE(other.receivedOf(QStringLiteral("offer")).isEmpty());
}

TEST_F(CallFlow, RemovingTheLayerClearsTheCallFlags) {
  openCaller();
  ASSERT_TRUE(waitFor([&] { return screen_->signaling() != nullptr; }));
  // Raised by hand, since no media connects in this test; otherwise the check that isTalking is
  // cleared would pass without the removal doing anything.
  socket().setIsTalking(true);
  tixo::calls::removeCallScreen();
  ASSERT_TRUE(waitFor([&] { return screen_.isNull(); }));
  EXPECT_FALSE(socket().isCalling);
  EXPECT_FALSE(socket().isTalking);
  // The record of the current screen must be emptied too, not left pointing at the deleted one.
  EXPECT_EQ(tixo::calls::currentPhoneScreen(), nullptr);
}

}  // namespace
