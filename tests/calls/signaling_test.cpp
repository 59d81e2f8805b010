// The signaling client on the scripted WebRTC engine, with its messages
// going through the local service's relay to a bare peer.

#include "calls_support.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "support/fake_clock.h"

#include <QSignalSpy>

using namespace calls_test;
using tixo::Json;
using tixo::calls::CallState;
using tixo::calls::SessionPtr;
using tixo::platform::FakePeerConnection;
using tixo::platform::RtcIceCandidate;

namespace {

// Keeps each call state a client reports, in order of arrival, with the id of its session. After
// watch() the client's callback holds this object's address, so a log must not be copied or moved
// while it is being watched.
struct StateLog {
  QList<std::pair<QString, CallState>> entries;  // session id, state
  // Assigns the client's onCallState callback rather than adding a listener, so a second log on
  // the same client would take the reports away from the first.
  void watch(tixo::calls::Signaling& signaling) {
    signaling.onCallState = [this](SessionPtr s, CallState state) { entries.append({s->sessionId, state}); };
  }
  // Leaves out the session ids, so a test can compare the whole history with one list: a missing,
  // extra or reordered state then fails the comparison.
  QList<CallState> states() const {
    QList<CallState> out;
    for (const auto& e : entries) out << e.second;
    return out;
  }
  // Counts over the whole history, not the latest state. A wait for count == 1 therefore still
  // holds after other states have followed, and a state reported twice shows up as 2.
  int count(CallState state) const { return int(states().count(state)); }
};

// The texts a signaling object has sent of one type.
QList<Json> sentOf(const QStringList& texts, const std::string& type) {
  // Filled in sending order, so an index into the result is also the order in which the texts of
  // that type left.
  QList<Json> out;
  for (const QString& t : texts) {
    // Each recorded text is parsed, whatever its type, so a sent text that is not JSON makes the
    // parse throw and fails the test instead of being skipped.
    Json message = Json::parse(t.toStdString());
    if (message["type"] == type) out.append(message);
  }
  return out;
}

}  // namespace

// Follows an outgoing audio invite from the engine's raw offer to the message at the peer. The
// profile rewrite must reach both the sent text and the engine's own local description.
TEST_F(CallsTest, AnInvitesOfferFixesEveryProfileLevelIdAndUsesEmptyConstraints) {
  // Must be set before invite(), which makes the connection and asks it for the offer. The two
  // fmtp lines hold the id once before a ";" and once at the end of the line, so a rewrite that
  // expects only one of these endings is caught.
  engine_.onConnectionMade = [](FakePeerConnection& c) {
    c.offerSdp = QStringLiteral(
        "v=0\r\na=fmtp:102 profile-level-id=640c1f;packetization-mode=1\r\n"
        "a=fmtp:104 level-asymmetry-allowed=1;profile-level-id=640c1f\r\n");
  };
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  // detach() lets the invite run while the test goes on; the offer arriving at the peer is what
  // shows that it got this far.
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  const auto offer = peer->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(offer);
  const Json& data = (*offer)["data"];
  const std::string sdp = data["description"]["sdp"];
  EXPECT_EQ(sdp.find("640c1f"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("packetization-mode=1"), std::string::npos);
  size_t fixed = 0;
  // Steps on by one character after each hit so the same match is not found twice. With the two
  // fmtp lines above it hits twice, then find() gives npos and the loop ends with fixed == 2.
  for (size_t at = sdp.find("profile-level-id=42e032"); at != std::string::npos;
       at = sdp.find("profile-level-id=42e032", at + 1))
    ++fixed;
  EXPECT_EQ(fixed, 2u);
  EXPECT_EQ(data["description"]["type"], "offer");
  EXPECT_EQ(data["to"], kPeer);
  EXPECT_EQ(data["from"], kSelf);
  // A session id is the inviting side's id, "_" and the call id. That is why sessions started here
  // begin with kSelf, while those of an incoming offer begin with the peer's id.
  EXPECT_EQ(data["session_id"], std::string(kSelf) + "_" + kCallId);
  EXPECT_EQ(data["media"], "audio");
  // What was set locally is what was sent; the "audio" word asks for nothing.
  ASSERT_EQ(engine_.connections.size(), 1);
  const auto& connection = engine_.connections[0];
  EXPECT_EQ(connection->localDescription->sdp.toStdString(), sdp);
  // The list has one entry per offer asked of the engine, so this checks both that there was a
  // single request and that its constraints were an empty object.
  EXPECT_EQ(connection->offerConstraints, QList<Json>{Json::object()});
  EXPECT_EQ(connection->configuration["sdpSemantics"], "plan-b");
  EXPECT_EQ(log.states(), (QList<CallState>{CallState::CallStateNew, CallState::CallStateInvite}));
  EXPECT_EQ(signaling->sessions().size(), 1);
}

// Each candidate has its own delay of 1000 ms. With finds at 0 ms and 10 ms, the sends are due at
// 1000 ms and 1010 ms; one shared timer, or one restarted by each find, would send them together.
TEST_F(CallsTest, EachCandidateLeavesOnItsOwnASecondAfterItWasFound) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  // Collects texts as the socket sends them, so the timing checks do not depend on how long the
  // relay takes to pass a message on.
  QStringList sent;
  QObject::connect(signaling->socket(), &tixo::calls::SimpleWebSocket::sent,
                   [&](const QString& t) { sent << t; });
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  // Faked only once the offer has arrived, so the connection and the offer exchange are over
  // before the test takes control of time.
  tixo::test::FakeClock clock;
  auto& connection = *engine_.connections[0];
  connection.findCandidate(RtcIceCandidate{
      QStringLiteral("candidate:1 1 UDP 2015364095 127.0.0.1 40000 typ host"), QStringLiteral("audio0"), 0});
  clock.advance(10ms);
  connection.findCandidate(RtcIceCandidate{
      QStringLiteral("candidate:2 1 UDP 2015364094 127.0.0.1 40001 typ host"), QStringLiteral("audio0"), 0});
  clock.advance(989ms);  // the first was found 999 ms ago
  EXPECT_TRUE(sentOf(sent, "candidate").isEmpty());
  // Now at 1000 ms: the first candidate is due, and the second, found at 10 ms, is only 990 ms
  // old.
  clock.advance(1ms);
  ASSERT_EQ(sentOf(sent, "candidate").size(), 1);
  clock.advance(9ms);  // the second was found 999 ms ago
  EXPECT_EQ(sentOf(sent, "candidate").size(), 1);
  // Now at 1010 ms, which is exactly 1000 ms after the second candidate was found.
  clock.advance(1ms);
  ASSERT_EQ(sentOf(sent, "candidate").size(), 2);
  // Two messages at the peer, one candidate each.
  const auto first = peer->waitFor(QStringLiteral("candidate"));
  // Each waitFor() takes the next message of its type, so this call gives the second candidate and
  // not the first one again.
  const auto second = peer->waitFor(QStringLiteral("candidate"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)["data"]["candidate"]["candidate"],
            "candidate:1 1 UDP 2015364095 127.0.0.1 40000 typ host");
  EXPECT_EQ((*second)["data"]["candidate"]["candidate"],
            "candidate:2 1 UDP 2015364094 127.0.0.1 40001 typ host");
  const Json& data = (*first)["data"];
  EXPECT_EQ(data["to"], kPeer);
  EXPECT_EQ(data["from"], kSelf);
  EXPECT_EQ(data["session_id"], std::string(kSelf) + "_" + kCallId);
  EXPECT_EQ(data["candidate"]["sdpMid"], "audio0");
  EXPECT_EQ(data["candidate"]["sdpMLineIndex"], 0);
}

// Candidates and offer may arrive in either order. An early candidate has to be kept under its
// session id and applied once the offer has supplied a remote description.
TEST_F(CallsTest, ACandidateBeforeItsOfferIsAppliedRightAfterTheRemoteDescription) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  const QString line = QStringLiteral("candidate:9 1 UDP 2015364095 127.0.0.1 41000 typ host");
  peer->send(
      QStringLiteral("candidate"),
      Json{{"to", kSelf},
           {"from", kPeer},
           {"candidate", {{"candidate", line.toStdString()}, {"sdpMid", "audio0"}, {"sdpMLineIndex", 0}}},
           {"session_id", peerSession().toStdString()}});
  // Held in a placeholder session until the offer comes.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return signaling->session(peerSession()) != nullptr; }));
  EXPECT_EQ(signaling->session(peerSession())->remoteCandidates.size(), 1);
  // A candidate alone must not make a connection: there is no description yet to set on it.
  EXPECT_TRUE(engine_.connections.isEmpty());
  // Carries the same session id as the candidate, which is how the offer finds what was held for
  // it.
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
  ASSERT_EQ(engine_.connections.size(), 1);
  // The exact order matters. WebRTC refuses a remote candidate while no remote description is set,
  // so the held one has to follow setRemoteDescription. The local stream is added before both.
  const QStringList calls = engine_.connections[0]->calls;
  EXPECT_EQ(calls, (QStringList{QStringLiteral("addStream"), QStringLiteral("setRemoteDescription"),
                                QStringLiteral("addCandidate:") + line}));
  // Emptied once applied, so that a later pass over the list cannot give the engine the same
  // candidate twice.
  EXPECT_TRUE(signaling->session(peerSession())->remoteCandidates.isEmpty());
  // One New although the session already existed as a placeholder: holding a candidate is not
  // reported as a state.
  EXPECT_EQ(log.states(), (QList<CallState>{CallState::CallStateNew, CallState::CallStateRinging}));
}

TEST_F(CallsTest, OfferAndAnswerCarryTheCandidatesGatheredIntoTheDescription) {
  // The engine writes its candidates into the local description; that
  // description is what leaves, fixed as the set one was.
  const QString gathered = QStringLiteral(
      "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=fmtp:102 profile-level-id=640c1f\r\n"
      "a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host\r\n");
  // Stays set for the whole test, so the connection of the answering client further down gathers
  // the same description as the inviting one.
  engine_.onConnectionMade = [gathered](FakePeerConnection& c) { c.gatheredSdp = gathered; };
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  const auto offer = peer->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(offer);
  const std::string sdp = (*offer)["data"]["description"]["sdp"];
  EXPECT_NE(sdp.find("a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host"), std::string::npos) << sdp;
  // The gathered text holds 640c1f again, so the rewrite has to be applied to the description read
  // back after gathering, not just to the one that was set.
  EXPECT_NE(sdp.find("profile-level-id=42e032"), std::string::npos) << sdp;
  EXPECT_EQ((*offer)["data"]["description"]["type"], "offer");

  // The first client has to report its closing before it is destroyed. Both event lists are then
  // emptied, so that nothing left over from it can be taken for an event of the second client.
  tixo::detach(signaling->close(), QStringLiteral("test close"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !closed_.isEmpty(); }));
  opened_.clear();
  closed_.clear();
  signaling.reset();
  peer.reset();

  // The answering side does the same with its answer.
  auto callee = openPeer();
  auto answering = openSignaling();
  StateLog log;
  log.watch(*answering);
  callee->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession(), "audio"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
  // Called only after Ringing, when the peer's offer has been set as remote description; an answer
  // cannot be made without one.
  answering->accept(peerSession());
  const auto answer = callee->waitFor(QStringLiteral("answer"));
  ASSERT_TRUE(answer);
  const std::string answerSdp = (*answer)["data"]["description"]["sdp"];
  EXPECT_NE(answerSdp.find("a=candidate:1"), std::string::npos) << answerSdp;
  EXPECT_EQ((*answer)["data"]["description"]["type"], "answer");
}

// Runs the same incoming call once per call type. The type given to the client, not the media word
// of the offer, is what the answer carries back.
TEST_F(CallsTest, TheAnswerUsesTheCallTypesConstraintsAndSwitchesTheMicOn) {
  // video serves twice: it picks the media word of the peer's offer and is the expected
  // OfferToReceiveVideo, so facetalk expects true and teethtalk false.
  struct Case {
    QString callType;
    bool video;
  };
  for (const Case& c : {Case{QStringLiteral("teethtalk"), false}, Case{QStringLiteral("facetalk"), true}}) {
    SCOPED_TRACE(c.callType.toStdString());
    // The engine outlives a round, so the connections of the round before are dropped first.
    engine_.connections.clear();
    auto peer = openPeer();
    auto signaling = openSignaling(c.callType);
    StateLog log;
    log.watch(*signaling);
    peer->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession(), c.video ? "video" : "audio"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
    signaling->accept(peerSession());
    const auto answer = peer->waitFor(QStringLiteral("answer"));
    ASSERT_TRUE(answer);
    const Json& data = (*answer)["data"];
    EXPECT_EQ(data["media"], c.callType.toStdString());
    EXPECT_EQ(data["session_id"], peerSession().toStdString());
    EXPECT_EQ(data["to"], kPeer);
    EXPECT_EQ(data["description"]["type"], "answer");
    const Json expected =
        Json{{"mandatory", {{"OfferToReceiveAudio", true}, {"OfferToReceiveVideo", c.video}}},
             {"optional", Json::array({{{"DtlsSrtpKeyAgreement", true}}})}};
    // One entry means one answer was made. Audio is asked for with both call types; only the video
    // flag differs between them.
    EXPECT_EQ(engine_.connections.last()->answerConstraints, QList<Json>{expected});
    EXPECT_TRUE(signaling->isMicOn());
    tixo::detach(signaling->close(), QStringLiteral("test close"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !closed_.isEmpty(); }));
    // Both lists last across rounds. A closing left in closed_ would satisfy the next round's wait
    // at once, before its own client had closed.
    opened_.clear();
    closed_.clear();
  }
}

// An offer counts only if sender and session id both fit this call. Each bad offer here breaks one
// of these conditions and must leave no session, connection or microphone request behind.
TEST_F(CallsTest, OnlyTheCallsPeerGetsAnAnswerForASessionOfThisCall) {
  auto stranger = openPeer(QStringLiteral("300"));
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  // Another member, and the peer with a session of another call.
  stranger->send(QStringLiteral("offer"), offerFrom(QStringLiteral("300"), QStringLiteral("300_") + kCallId));
  // The right sender and a well-formed id, but with another call after the "_".
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, QStringLiteral("200_another-call")));
  // Ends in the right call id but lacks the separator, so a check that looks only at the ending of
  // the session id would let it through.
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, QStringLiteral("200") + kCallId));  // no "_"
  // The peer's offer for this call comes after them on the same relay.
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession()));
  // The valid offer went out last on the peer's socket, so by the time it rings the peer's two bad
  // ones are through. Without such a marker the counts below could pass simply because nothing had
  // arrived yet.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
  ASSERT_EQ(signaling->sessions().size(), 1);
  EXPECT_EQ(signaling->sessions()[0]->sessionId, peerSession());
  EXPECT_EQ(engine_.connections.size(), 1);
  EXPECT_EQ(engine_.userMediaRequests.size(), 1);  // no microphone opened for the others
  // accept() too answers only the session of this call.
  signaling->accept(QStringLiteral("300_") + kCallId);
  // Comes after the refused accept(), so the peer's answer also marks the point by which the wrong
  // one would have had its effect.
  signaling->accept(peerSession());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  EXPECT_TRUE(stranger->receivedOf(QStringLiteral("answer")).isEmpty());
}

// The peer goes away without a "bye", by closing its socket. The leave message names a member, not
// a session, so the client has to find the sessions that belong to that member.
TEST_F(CallsTest, ThePeersLeaveReportsByeOnceAndClosesItsSession) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
  signaling->accept(peerSession());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  peer->close();  // the relay tells the other side
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateBye) == 1; }));
  // Waited for separately from the Bye report, so the test does not depend on which of the two
  // comes first.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return engine_.connections[0]->closed; }));
  EXPECT_TRUE(signaling->sessions().isEmpty());
  // With its last session gone the client lets go of the local stream, exactly once.
  EXPECT_EQ(engine_.streams[0]->disposals, 1);
  // A "leave" of a peer without sessions reports nothing more.
  signaling->onMessage(QStringLiteral("{\"type\":\"leave\",\"data\":\"200\"}"));
  // Gives queued work a chance to run before the count is checked, so a late second report would
  // be seen.
  tixo::test::spinEventLoop();
  EXPECT_EQ(log.count(CallState::CallStateBye), 1);
}

// A bye has different effects by direction: ours closes the connection but keeps the session entry
// and reports no state, while the peer's removes the entry and reports Bye.
TEST_F(CallsTest, ByeFromThePeerEndsTheSessionAndOwnByeKeepsIt) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  peer->send(QStringLiteral("offer"), offerFrom(kPeer, peerSession()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateRinging) == 1; }));
  signaling->accept(peerSession());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));

  // Our own bye: the peer hears it, the session closes but stays.
  tixo::detach(signaling->bye(peerSession()), QStringLiteral("test bye"));
  const auto bye = peer->waitFor(QStringLiteral("bye"));
  ASSERT_TRUE(bye);
  // Compares the whole data object, so an additional field would fail as well as a missing one.
  EXPECT_EQ((*bye)["data"], (Json{{"session_id", peerSession().toStdString()}, {"from", kSelf}}));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return engine_.connections[0]->closed; }));
  // The entry is still listed although its connection is closed, which is what lets the peer's bye
  // below find a session to remove.
  EXPECT_EQ(signaling->sessions().size(), 1);
  EXPECT_EQ(log.count(CallState::CallStateBye), 0);

  // The peer's bye removes it and reports it.
  signaling->onMessage(QString::fromStdString(tixo::jsonText(
      Json{{"type", "bye"}, {"data", {{"session_id", peerSession().toStdString()}, {"from", kPeer}}}})));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateBye) == 1; }));
  EXPECT_TRUE(signaling->sessions().isEmpty());
  // A bye for a session that is not there changes nothing.
  signaling->onMessage(
      QStringLiteral("{\"type\":\"bye\",\"data\":{\"session_id\":\"x_y\",\"from\":\"200\"}}"));
  tixo::test::spinEventLoop();
  EXPECT_EQ(log.count(CallState::CallStateBye), 1);
}

// The answer with the unknown id is sent first on the same socket, so once the right one connects
// the other has already been passed over.
TEST_F(CallsTest, TheAnswerOfAnInviteConnectsAndAnUnknownOneIsIgnored) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  const QString ownSession = QString::fromLatin1(kSelf) + QLatin1Char('_') + kCallId;
  const Json description = {{"sdp", "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"}, {"type", "answer"}};
  peer->send(QStringLiteral("answer"), Json{{"to", kSelf},
                                            {"from", kPeer},
                                            {"description", description},
                                            {"session_id", "100_unknown"},
                                            {"media", "teethtalk"}});
  peer->send(QStringLiteral("answer"), Json{{"to", kSelf},
                                            {"from", kPeer},
                                            {"description", description},
                                            {"session_id", ownSession.toStdString()},
                                            {"media", "teethtalk"}});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return log.count(CallState::CallStateConnected) == 1; }));
  // The session id shows that Connected was reported for the invited session and not for
  // "100_unknown".
  EXPECT_EQ(log.entries.last().first, ownSession);
  EXPECT_EQ(engine_.connections[0]->remoteDescription->type, QStringLiteral("answer"));
  EXPECT_EQ(signaling->sessions().size(), 1);
}

// Feeds bad texts straight to onMessage(), as if the socket had delivered them. None may throw,
// create a session, touch the engine or report a state.
TEST_F(CallsTest, MalformedMessagesAreDroppedWithoutEffect) {
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  // The relay's own "peers" may come at any time; only lists get through.
  QList<Json> peersSeen;
  signaling->onPeers = [&](Json peers) { peersSeen.append(std::move(peers)); };
  // Each text misses in its own way: not JSON, JSON but not an object, a required field absent, a
  // field of the wrong kind, or a type that calls for no action.
  const QStringList texts = {
      QStringLiteral("not json at all"),
      QStringLiteral("[1,2,3]"),
      QStringLiteral("\"offer\""),
      QStringLiteral("{\"type\":\"peers\",\"data\":{}}"),
      QStringLiteral("{\"type\":\"offer\",\"data\":{\"from\":\"200\",\"session_id\":\"200_") + kCallId +
          QStringLiteral("\",\"description\":{\"sdp\":\"v=0\",\"type\":\"offer\"}}}"),  // no media
      QStringLiteral("{\"type\":\"offer\",\"data\":{\"from\":\"200\",\"session_id\":\"200_") + kCallId +
          QStringLiteral("\",\"media\":\"audio\",\"description\":\"v=0\"}}"),  // description not a map
      QStringLiteral("{\"type\":\"candidate\",\"data\":{\"from\":\"200\",\"session_id\":\"s\","
                     "\"candidate\":{\"candidate\":\"c\",\"sdpMid\":\"0\"}}}"),  // no line index
      QStringLiteral("{\"type\":\"answer\",\"data\":{\"session_id\":\"s\"}}"),
      QStringLiteral("{\"type\":\"bye\",\"data\":\"s\"}"),
      QStringLiteral("{\"type\":\"leave\",\"data\":{\"id\":\"200\"}}"),
      QStringLiteral("{\"type\":\"keepalive\",\"data\":{}}"),
      QStringLiteral("{\"type\":\"surprise\",\"data\":{}}"),
  };
  for (const QString& text : texts) signaling->onMessage(text);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(signaling->sessions().isEmpty());
  EXPECT_TRUE(engine_.connections.isEmpty());
  EXPECT_TRUE(engine_.userMediaRequests.isEmpty());
  EXPECT_TRUE(log.entries.isEmpty());
  // Does not expect an empty list, since the relay may have sent a "peers" of its own; it checks
  // that the one above, with a map instead of a list, did not get through.
  for (const Json& peers : peersSeen) EXPECT_TRUE(peers["peers"].is_array()) << peers.dump();
  // A well-formed "peers" reaches its callback with the own id beside it.
  Json seen;
  // Takes the place of the collecting callback. The result is compared right after onMessage(),
  // without running the event loop, so the callback has to be called before onMessage() returns.
  signaling->onPeers = [&](Json peers) { seen = std::move(peers); };
  signaling->onMessage(QStringLiteral("{\"type\":\"peers\",\"data\":[{\"id\":\"200\"}]}"));
  EXPECT_EQ(seen, (Json{{"self", kSelf}, {"peers", Json::array({{{"id", "200"}}})}}));
}

// When the engine cannot make an offer, the user gets the apology text and the peer hears nothing
// of the attempt.
TEST_F(CallsTest, AFailedOfferShowsTheApologyAndSendsNothing) {
  engine_.onConnectionMade = [](FakePeerConnection& c) { c.failOffer = true; };
  auto peer = openPeer();
  auto signaling = openSignaling();
  QStringList sent;
  QObject::connect(signaling->socket(), &tixo::calls::SimpleWebSocket::sent,
                   [&](const QString& t) { sent << t; });
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !apologies_.isEmpty(); }));
  EXPECT_EQ(apologies_, QStringList{QString::fromUtf8(tixo::calls::kCallApology)});
  EXPECT_TRUE(sentOf(sent, "offer").isEmpty());
}

TEST_F(CallsTest, AnInviteWithoutMediaStoresReportsAndSendsNothing) {
  // Both sources fail, so a fallback from camera to screen would still show as a display request
  // in the counts below.
  engine_.failUserMedia = true;
  engine_.failDisplayMedia = true;
  auto peer = openPeer();
  auto signaling = openSignaling();
  StateLog log;
  log.watch(*signaling);
  bool done = false;
  // The client and the flag are passed as parameters, not captured. A coroutine copies its
  // parameters into its frame, but captures live in the lambda object, which is gone at the end of
  // this statement while the invite may still be suspended.
  tixo::detach(
      [](tixo::calls::Signaling* s, bool* flag) -> QCoro::Task<> {
        auto inviting = s->invite(QString::fromLatin1(kPeer), QStringLiteral("video"), false);
        co_await inviting;
        *flag = true;
      }(signaling.get(), &done),
      QStringLiteral("test invite"));
  // The invite has to finish even though it got no media; if it hung, done would stay false and
  // the wait would fail.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return done; }));
  // The camera failed; the screen is not captured in its place.
  EXPECT_EQ(engine_.userMediaRequests.size(), 1);
  EXPECT_EQ(engine_.displayMediaRequests.size(), 0);
  EXPECT_TRUE(signaling->sessions().isEmpty());
  EXPECT_TRUE(log.entries.isEmpty());
  // The connection exists although no media was obtained, so it is made before the media request
  // fails and must be cleaned up afterwards.
  ASSERT_EQ(engine_.connections.size(), 1);
  EXPECT_TRUE(engine_.connections[0]->closed);  // the connection made for it is released
}

// The fallback goes one way: a screen that fails is replaced by the camera, while a failed camera
// is not replaced by the screen.
TEST_F(CallsTest, AScreenThatCannotBeCapturedFallsBackToTheCamera) {
  engine_.failDisplayMedia = true;
  auto peer = openPeer();
  auto signaling = openSignaling(QStringLiteral("facetalk"));
  tixo::detach(signaling->invite(kPeer, QStringLiteral("video"), true), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  // One request of each kind: the screen is tried once, then the camera once, with no repeats.
  EXPECT_EQ(engine_.displayMediaRequests.size(), 1);
  EXPECT_EQ(engine_.userMediaRequests.size(), 1);
  ASSERT_TRUE(signaling->localStream());
  EXPECT_EQ(signaling->localStream()->getVideoTracks().size(), 1);
}

TEST_F(CallsTest, ADataInviteOpensItsChannelWithoutMedia) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("data"), false), QStringLiteral("test invite"));
  const auto offer = peer->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(offer);
  EXPECT_EQ((*offer)["data"]["media"], "data");
  EXPECT_TRUE(engine_.userMediaRequests.isEmpty());
  const auto& connection = *engine_.connections[0];
  // The channel has to exist before the offer is made, because WebRTC describes data transport in
  // an offer only if a channel was created by then.
  EXPECT_EQ(connection.calls.first(), QStringLiteral("createDataChannel"));
  ASSERT_TRUE(connection.dataChannel);
  EXPECT_EQ(connection.dataChannel->label(), QStringLiteral("fileTransfer"));
  EXPECT_TRUE(connection.dataChannel->init.ordered);
  EXPECT_EQ(connection.dataChannel->init.maxRetransmits, 30);
  // WebRTC allows a limit on retransmits or on packet lifetime, not both, so with 30 retransmits
  // the lifetime stays at -1.
  EXPECT_EQ(connection.dataChannel->init.maxPacketLifeTime, -1);
  EXPECT_EQ(connection.dataChannel->init.protocol, QStringLiteral("sctp"));
  EXPECT_FALSE(connection.dataChannel->init.negotiated);
  EXPECT_EQ(connection.dataChannel->init.id, 0);
  // Unlike the audio invite, whose constraints are empty, a data invite says outright that it
  // receives neither audio nor video.
  const Json expected = Json{{"mandatory", {{"OfferToReceiveAudio", false}, {"OfferToReceiveVideo", false}}},
                             {"optional", Json::array({{{"DtlsSrtpKeyAgreement", true}}})}};
  EXPECT_EQ(connection.offerConstraints, QList<Json>{expected});
  EXPECT_EQ(signaling->session(QString::fromLatin1(kSelf) + '_' + kCallId)->dataChannel,
            connection.dataChannel);
}

// Closing has two stages. Tracks are muted, the stream is disposed of and sessions and connections
// end right away; the tracks themselves are stopped after a delay, and running close() twice must
// not repeat any of it.
TEST_F(CallsTest, CloseDisablesTracksStopsThemLaterAndEndsEverything) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  auto track = engine_.lastTrack(QStringLiteral("audio"));
  ASSERT_TRUE(track);
  // Faked before close() so that the delayed stop waits for advance(); otherwise the "not yet
  // stopped" check below would race with real time.
  tixo::test::FakeClock clock;
  tixo::detach(signaling->close(), QStringLiteral("test close"));
  tixo::test::spinEventLoop();
  EXPECT_FALSE(track->enabled());
  EXPECT_FALSE(track->isStopped());
  EXPECT_EQ(engine_.streams[0]->disposals, 1);
  EXPECT_FALSE(signaling->localStream());
  EXPECT_TRUE(signaling->sessions().isEmpty());
  EXPECT_TRUE(engine_.connections[0]->closed);
  // Reaches the end of the delay: the track was still running at 0 ms and has to be stopped by 300
  // ms.
  clock.advance(300ms);
  EXPECT_TRUE(track->isStopped());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !closed_.isEmpty(); }));
  // A second close finds nothing.
  tixo::detach(signaling->close(), QStringLiteral("test close again"));
  tixo::test::spinEventLoop();
  EXPECT_EQ(engine_.streams[0]->disposals, 1);
  // Still one closing event: the second close() neither disposes of the stream again nor reports
  // another closing.
  EXPECT_EQ(closed_.size(), 1);
}

TEST_F(CallsTest, RemoteStreamsAreReportedKeptAndDroppedById) {
  auto peer = openPeer();
  auto signaling = openSignaling();
  QList<QString> added;
  QList<QString> removed;
  signaling->onAddRemoteStream = [&](SessionPtr, tixo::platform::MediaStreamPtr s) { added << s->id(); };
  signaling->onRemoveRemoteStream = [&](SessionPtr, tixo::platform::MediaStreamPtr s) { removed << s->id(); };
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  // Has no tracks, since reporting and removal are checked here through the stream's id alone.
  auto remote = std::make_shared<tixo::platform::FakeMediaStream>(
      QStringLiteral("remote-1"), QList<tixo::platform::MediaStreamTrackPtr>{});
  engine_.connections[0]->receiveStream(remote);
  EXPECT_EQ(added, QList<QString>{QStringLiteral("remote-1")});
  ASSERT_EQ(signaling->remoteStreams().size(), 1);
  engine_.connections[0]->endStream(remote);
  EXPECT_EQ(removed, QList<QString>{QStringLiteral("remote-1")});
  EXPECT_TRUE(signaling->remoteStreams().isEmpty());
}

TEST_F(CallsTest, TheTurnCredentialComesFromTheKeychainAndIsNeverLogged) {
  DEBUGFLAG = true;  // the report keeps every line from here on
  qputenv("TIXO_STUN_HOST", "stun.example");
  qputenv("TIXO_TURN_HOST", "turn.example");
  qputenv("TIXO_TURN_USERNAME", "abcdefghij");
  // The variables take effect through reload(), so it has to follow qputenv() and come before the
  // client builds its configuration.
  tixo::settings().reload();
  tixo::detach(
      store_.write(QString::fromLatin1(tixo::calls::kTurnCredentialKey), QStringLiteral("klmnopqrst")),
      QStringLiteral("test keychain"));
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  // One STUN entry, then one TURN entry. The host alone is configured; the "stun:" prefix and port
  // 19302 are added, so "stun.example" becomes "stun:stun.example:19302".
  const Json& servers = engine_.connections[0]->configuration["iceServers"];
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0]["urls"], "stun:stun.example:19302");
  EXPECT_EQ(servers[1]["username"], "abcdefghij");
  EXPECT_EQ(servers[1]["credential"], "klmnopqrst");
  engine_.connections[0]->findCandidate(
      RtcIceCandidate{QStringLiteral("candidate:1 1 UDP 2015364095 127.0.0.1 40000 typ host"), {}, 0});
  // No clock is faked here, so this wait also covers the second for which a candidate is held
  // back.
  ASSERT_TRUE(peer->waitFor(QStringLiteral("candidate")));
  // Shows first that the log did record lines during the call; without this, the search for the
  // credential below would also pass on an empty report.
  ASSERT_TRUE(
      std::any_of(debugReportsNotifier().lines().begin(), debugReportsNotifier().lines().end(),
                  [](const QString& line) { return line.contains(QStringLiteral("ICE candidate")); }));
  for (const QString& line : debugReportsNotifier().lines())
    EXPECT_FALSE(line.contains(QStringLiteral("klmnopqrst"))) << line.toStdString();
}

TEST_F(CallsTest, WithoutAKeychainEntryTheTurnServerIsLeftOut) {
  // Environment variables last for the whole process, so a STUN host set by another test has to be
  // removed for the empty list below to hold.
  qunsetenv("TIXO_STUN_HOST");
  qputenv("TIXO_TURN_HOST", "turn.example");
  qputenv("TIXO_TURN_USERNAME", "abcdefghij");
  tixo::settings().reload();
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  // Host and user name are set but the credential is not, so the TURN server is dropped as a whole
  // instead of being listed without one. With no STUN host either, nothing remains.
  EXPECT_TRUE(engine_.connections[0]->configuration["iceServers"].empty());
}
