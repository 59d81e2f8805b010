// The signaling client's connection and its messages; the sessions' media
// steps are in signaling_media.cpp.

#include "calls/signaling.h"

#include "api/service_credential.h"
#include "calls/call_alert.h"
#include "calls/simple_web_socket.h"
#include "foundation/async.h"
#include "foundation/checked_number.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"

#include <QSysInfo>

#include <limits>

namespace tixo::calls {

namespace {

// The static is built on first use and shared by every Signaling object in the process. It is
// returned by reference so that setApologyPresenter can assign through it; an empty function means
// no presenter is set.
Signaling::ApologyPresenter& apologyPresenter() {
  static Signaling::ApologyPresenter presenter;
  return presenter;
}

// The members of a description, or nothing when it lacks one.
std::optional<platform::RtcSessionDescription> descriptionOf(tixo::JsonView data) {
  const tixo::JsonView description = data["description"];
  // Checks the types only. An empty "sdp" or "type" string passes here and is left for
  // setRemoteDescription to judge.
  if (!description.isMap() || !description["sdp"].isString() || !description["type"].isString())
    return std::nullopt;
  return platform::RtcSessionDescription{description.string("sdp"), description.string("type")};
}

// Returns void so that a handler can write "return dropped(...)" and so log and leave in one
// statement.
void dropped(const QString& type, const QString& why) {
  tixoDebugPrint(QStringLiteral("signaling: \"%1\" dropped: %2").arg(type, why));
}

}  // namespace

// Host and port are read once, so a later change of the settings does not reach this object. The
// body reads user_ and not the parameter, which has been moved from by then; a null user gives an
// empty selfId_.
Signaling::Signaling(UserPtr user, QString callType, QString callId, QSizeF screenSize, TextHandler onOpen,
                     TextHandler onClose, QObject* parent)
    : QObject(parent),
      host_(tixo::settings().signalingHost()),
      port_(tixo::settings().signalingPort()),
      user_(std::move(user)),
      callType_(std::move(callType)),
      callId_(std::move(callId)),
      screenSize_(screenSize),
      onOpen_(std::move(onOpen)),
      onClose_(std::move(onClose)) {
  // _initialize: the id this client announces and sends every message from.
  selfId_ = user_ ? user_->userCode : QString();
  credential_ = tixo::api::serviceCredential();
  // Holds the STUN server alone for now. connect() replaces the list once it has looked for the
  // TURN credential.
  iceServers_ = iceServersFor(tixo::settings().stunHost(), {}, {}, {});
  peerConnectionConstraints_ = tixo::Json::object();
  peerConnectionConstraints_["mandatory"] = tixo::Json::object();
}

// Sends no "bye". sessions_ gives up only this object's references, so a Session that a suspended
// step still holds lives until that step ends.
Signaling::~Signaling() = default;

void Signaling::setApologyPresenter(ApologyPresenter presenter) { apologyPresenter() = std::move(presenter); }

// Example: the voice word gives OfferToReceiveAudio true and OfferToReceiveVideo false; the video
// word gives true for both.
tixo::Json Signaling::constraintsFor(const QString& media) {
  bool audio = false;
  bool video = false;
  // The branch is empty on purpose: "data" keeps both flags false but still gets the full set with
  // its "mandatory" and "optional" members. Without it the word would fall to the last branch and
  // get an empty map.
  if (media == QLatin1String("data")) {
  } else if (media == QLatin1String(kVideoCall)) {
    audio = video = true;
  } else if (media == QLatin1String(kVoiceCall)) {
    audio = true;
  } else {
    return tixo::Json::object();
  }
  tixo::Json set = tixo::Json::object();
  set["mandatory"] = tixo::Json::object();
  set["mandatory"]["OfferToReceiveAudio"] = audio;
  set["mandatory"]["OfferToReceiveVideo"] = video;
  tixo::Json optional = tixo::Json::array();
  optional.push_back(tixo::Json{{"DtlsSrtpKeyAgreement", true}});
  set["optional"] = std::move(optional);
  return set;
}

// Three waits follow one another: device information, the TURN credential, the websocket's
// handshake. The socket is made only after the first two, because opened() needs deviceLabel_ and
// the sessions need the final ICE servers.
QCoro::Task<> Signaling::connect() {
  if (socket_) co_return;
  QPointer<Signaling> guard(this);

  // The label "new" announces: the computer's name.
  QString computerName;
  // A failure here must not stop the call. The name then stays empty and the host name takes its
  // place below.
  try {
    auto reading = platform::deviceInfoPlugin().windowsInfo();
    const platform::WindowsDeviceInfo info = co_await reading;
    computerName = info.computerName;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: no device information: ") + QString::fromUtf8(e.what()));
  }
  // The coroutine's frame outlives the object, so the guard has to be tested after the wait and
  // before deviceLabel_ or any other member is touched.
  if (!guard) co_return;
  if (computerName.isEmpty()) computerName = QSysInfo::machineHostName();
  deviceLabel_ = tixo::calls::deviceLabel(computerName);

  // The TURN server's credential lives in the keychain; without it the
  // TURN entry is left out.
  const QString turnHost = tixo::settings().turnHost();
  const QString turnUser = tixo::settings().turnUsername();
  QString credential;
  // The keychain is read only when both a TURN host and a user name are configured. Otherwise the
  // credential stays empty.
  if (!turnHost.isEmpty() && !turnUser.isEmpty()) {
    auto reading = platform::secureStore().read(QString::fromLatin1(kTurnCredentialKey));
    const platform::SecretRead secret = co_await reading;
    if (!guard) co_return;
    if (secret.found()) {
      credential = secret.secret;
    } else {
      tixoDebugPrint(QStringLiteral("signaling: no TURN credential (") +
                     platform::secureStoreStatusName(secret.status) + QLatin1Char(')'));
    }
  }
  iceServers_ = iceServersFor(tixo::settings().stunHost(), turnHost, turnUser, credential);

  QUrl url;
  url.setScheme(QStringLiteral("wss"));
  url.setHost(host_);
  url.setPort(port_);
  url.setPath(QString::fromLatin1(kSignalingPath));
  socket_ = new SimpleWebSocket(url, this);
  // This is the credential taken in the constructor, not one read again now, so it still belongs
  // with the selfId_ fixed at the same moment.
  socket_->credential = credential_;
  socket_->onOpen = [this] { opened(); };
  socket_->onMessage = [this](QString message) { onMessage(message); };
  socket_->onClose = [this](std::optional<int> code, std::optional<QString> reason) { closed(code, reason); };
  // Started only after the credential and the three handlers are in place, since opened() may run
  // while this coroutine is still waiting.
  auto connecting = socket_->connect();
  co_await connecting;
}

void Signaling::opened() {
  QPointer<Signaling> guard(this);
  // The callback may be unset, because the owner can assign it as late as after connect() has
  // returned. It may also destroy this object, hence the guard test before selfId_ is read.
  if (onSignalingState) onSignalingState(SignalingState::ConnectionOpen);
  if (!guard) return;
  tixo::Json data = tixo::Json::object();
  data["name"] = deviceLabel_.toStdString();
  data["id"] = selfId_.toStdString();
  data["user_agent"] = kUserAgent;
  // Goes out before onOpen_ runs, so anything the owner sends from that handler comes after the
  // announcement of this client's id.
  send("new", std::move(data));
  if (onOpen_) onOpen_(signalingStateText(SignalingState::ConnectionOpen));
}

void Signaling::closed(std::optional<int> code, std::optional<QString> reason) {
  const QString codeText = tixo::debug::text(code);
  const QString reasonText = tixo::debug::text(reason);
  tixoDebugPrint(QStringLiteral("Closed by server [") + codeText + QStringLiteral(" => ") + reasonText +
                 QStringLiteral("]!"));
  // onClose_ runs first and may destroy this object, for instance by closing the call screen. The
  // guard keeps onSignalingState from being read afterwards.
  QPointer<Signaling> guard(this);
  if (onClose_)
    onClose_(signalingStateText(SignalingState::ConnectionClosed) + QStringLiteral(" code:") + codeText +
             QStringLiteral(" reason:") + reasonText);
  if (guard && onSignalingState) onSignalingState(SignalingState::ConnectionClosed);
}

// The type parameter names the signaling message, while description.type travels inside
// "description". The receiving side's onMessage requires "from", "session_id", "media" and both
// description members to be strings, or it drops an offer.
void Signaling::sendDescription(const char* type, const Session& session,
                                const platform::RtcSessionDescription& description, const QString& media) {
  tixo::Json described = tixo::Json::object();
  described["sdp"] = description.sdp.toStdString();
  described["type"] = description.type.toStdString();
  tixo::Json data = tixo::Json::object();
  data["to"] = session.peerId.toStdString();
  data["from"] = selfId_.toStdString();
  data["description"] = std::move(described);
  data["session_id"] = session.sessionId.toStdString();
  data["media"] = media.toStdString();
  send(type, std::move(data));
}

void Signaling::send(const char* type, tixo::Json data) {
  // Without a socket the message is discarded, not queued, and nothing is logged. This is the case
  // until connect() has got past its first two waits.
  if (!socket_) return;
  tixo::Json message = tixo::Json::object();
  message["type"] = type;
  message["data"] = std::move(data);
  socket_->send(QString::fromStdString(tixo::jsonText(message)));
}

// --- sessions ---

QList<SessionPtr> Signaling::sessions() const {
  // The list is a copy, so a caller may walk it while sessions end. The Session objects themselves
  // are shared, not copied.
  return QList<SessionPtr>(sessions_.begin(), sessions_.end());
}

SessionPtr Signaling::session(const QString& sessionId) const {
  for (const SessionPtr& s : sessions_)
    if (s->sessionId == sessionId) return s;
  return nullptr;
}

// Keeps ids unique: a session with a known id replaces the old one in its place, so the order of
// first insertion stays. session() and takeSession() rely on this when they stop at the first
// match.
void Signaling::storeSession(const SessionPtr& session) {
  for (SessionPtr& s : sessions_) {
    if (s->sessionId == session->sessionId) {
      s = session;
      return;
    }
  }
  sessions_.push_back(session);
}

SessionPtr Signaling::takeSession(const QString& sessionId) {
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    if ((*it)->sessionId == sessionId) {
      // Copied before the erase, which destroys the element the iterator points to.
      SessionPtr taken = *it;
      sessions_.erase(it);
      return taken;
    }
  }
  return nullptr;
}

// Compares pointers, not ids. If a session ended and a new one was stored under the same id, a
// step still working on the old one gets false and stops.
bool Signaling::holds(const SessionPtr& session) const {
  return std::find(sessions_.begin(), sessions_.end(), session) != sessions_.end();
}

// --- incoming messages ---

void Signaling::onMessage(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const tixo::JsonDocument document = tixo::JsonDocument::parse(utf8);
  const tixo::JsonView message = document.root();
  if (!document.ok() || !message.isMap()) {
    tixoDebugPrint(QStringLiteral("signaling: a message that is not a JSON object dropped"));
    return;
  }
  // A missing or non-string type becomes an empty string, matches no branch below and is ignored
  // without a log line.
  const QString type = message["type"].isString() ? message.string("type") : QString();
  const tixo::JsonView data = message["data"];
  if (type == QLatin1String("peers")) {
    if (!data.isList()) return dropped(type, QStringLiteral("no list"));
    if (!onPeers) return;
    tixo::Json peers = tixo::Json::object();
    peers["self"] = selfId_.toStdString();
    peers["peers"] = data.toJson();
    onPeers(std::move(peers));
  } else if (type == QLatin1String("offer")) {
    const auto description = descriptionOf(data);
    if (!data.isMap() || !data["from"].isString() || !data["session_id"].isString() ||
        !data["media"].isString() || !description)
      return dropped(type, QStringLiteral("a member is missing"));
    const QString from = data.string("from");
    // The underscore is part of the match: with callId_ "42", "a_42" passes and "a_142" does not.
    // An empty callId_ has its own test because the suffix would shrink to "_" and fit unrelated
    // ids. Until setCallPeer has named a peer, no offer passes.
    const QString sessionId = data.string("session_id");
    // Only the peer of this call, for a session of this call.
    if (callPeerId_.isEmpty() || from != callPeerId_ || !sessionId.endsWith(QLatin1Char('_') + callId_) ||
        callId_.isEmpty())
      return dropped(type, QStringLiteral("not from the peer of this call"));
    // A QCoro task runs at once up to its first real wait. handleOffer has therefore stored its
    // session before the next message is read, and a candidate right behind the offer finds it.
    tixo::detach(handleOffer(from, *description, data.string("media"), sessionId),
                 QStringLiteral("signaling offer"));
  } else if (type == QLatin1String("answer")) {
    const auto description = descriptionOf(data);
    if (!data.isMap() || !data["session_id"].isString() || !description)
      return dropped(type, QStringLiteral("a member is missing"));
    tixo::detach(handleAnswer(data["from"].isString() ? data.string("from") : QString(), *description,
                              data.string("session_id")),
                 QStringLiteral("signaling answer"));
  } else if (type == QLatin1String("candidate")) {
    const tixo::JsonView candidate = data["candidate"];
    if (!data.isMap() || !data["from"].isString() || !data["session_id"].isString() || !candidate.isMap() ||
        !candidate["candidate"].isString() || !candidate["sdpMLineIndex"].isInteger())
      return dropped(type, QStringLiteral("a member is missing"));
    // A whole number beyond 64 bits reads as the fallback, beyond int as well.
    const std::optional<int> line =
        tixo::checkedInt(candidate.integer("sdpMLineIndex", std::numeric_limits<std::int64_t>::max()));
    // Example: 4294967296 fits in 64 bits but not in a 32-bit int, where a plain cast would turn
    // it into 0 and name the first media line.
    if (!line) return dropped(type, QStringLiteral("the media line is out of range"));
    platform::RtcIceCandidate found{candidate.string("candidate"),
                                    candidate["sdpMid"].isString() ? candidate.string("sdpMid") : QString(),
                                    *line};
    tixo::detach(handleCandidate(data.string("from"), found, data.string("session_id")),
                 QStringLiteral("signaling candidate"));
  } else if (type == QLatin1String("leave")) {
    // Unlike the other types, "leave" carries the bare peer id as its data, not an object.
    if (!data.isString()) return dropped(type, QStringLiteral("no peer id"));
    handleLeave(data.string());
  } else if (type == QLatin1String("bye")) {
    if (!data.isMap() || !data["session_id"].isString())
      return dropped(type, QStringLiteral("no session id"));
    tixo::detach(
        handleBye(data["from"].isString() ? data.string("from") : QString(), data.string("session_id")),
        QStringLiteral("signaling bye"));
  }
  // "keepalive" and any other type: nothing.
}

// Parameters are taken by value because onMessage detaches the task and returns; references to its
// locals would dangle after the first wait. The SessionPtr held here likewise keeps the Session
// alive if it is removed meanwhile.
QCoro::Task<> Signaling::handleOffer(QString from, platform::RtcSessionDescription description, QString media,
                                     QString sessionId) {
  QPointer<Signaling> guard(this);
  SessionPtr session = this->session(sessionId);
  // A session without a peer connection may be a placeholder made by handleCandidate, so it is
  // taken over together with its queued candidates. One that has a connection is not negotiated
  // again.
  if (session && session->peerConnection) {
    dropped(QStringLiteral("offer"), QStringLiteral("the session is already set up"));
    co_return;
  }
  if (!session) {
    // Held at once, so candidates that arrive while the media open are kept.
    session = std::make_shared<Session>();
    session->peerId = from;
    session->sessionId = sessionId;
    storeSession(session);
  } else if (session->peerId != from) {
    // Candidates another sender left under this id are not this peer's.
    session->remoteCandidates.clear();
    session->peerId = from;
  }
  // Stays null when createSession throws, which ends the handling at the test below.
  SessionPtr made;
  try {
    auto setting = createSession(session, media, from, false, sessionId);
    made = co_await setting;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: the session for an offer failed: ") +
                   QString::fromUtf8(e.what()));
  }
  if (!guard || !made) co_return;
  if (!holds(made)) {
    // Ended (bye, leave, close) while its media opened.
    auto closing = made->peerConnection->close();
    co_await closing;
    co_return;
  }
  try {
    auto setting = made->peerConnection->setRemoteDescription(description);
    co_await setting;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: the offer's description failed: ") +
                   QString::fromUtf8(e.what()));
    co_return;
  }
  if (!guard || !holds(made)) co_return;
  // Set before the queue is emptied. From here handleCandidate passes candidates straight to the
  // connection; with the flag still false, a late one would join a queue that has already been
  // flushed.
  made->remoteDescriptionSet = true;
  auto applying = applyQueuedCandidates(made);
  co_await applying;
  if (!guard || !holds(made)) co_return;
  // Reported only now because WebRTC can make an answer only once the remote offer is set. The
  // first callback may destroy this object, so the guard is tested again before the second.
  if (onCallState) onCallState(made, CallState::CallStateNew);
  if (guard && onCallState) onCallState(made, CallState::CallStateRinging);
}

// Needs a session with a peer connection whose remote description is set; both callers see to
// that. Candidates are added as detached tasks, so one that is refused does not hold up the rest.
QCoro::Task<> Signaling::applyQueuedCandidates(SessionPtr session) {
  // The exchange empties the session's queue in the same step, so no candidate can be applied
  // twice.
  const QList<platform::RtcIceCandidate> queued = std::exchange(session->remoteCandidates, {});
  for (const platform::RtcIceCandidate& candidate : queued)
    tixo::detach(session->peerConnection->addCandidate(candidate),
                 QStringLiteral("signaling queued candidate"));
  // With no co_await in the body, this statement is what makes the function a coroutine.
  co_return;
}

QCoro::Task<> Signaling::handleAnswer(QString from, platform::RtcSessionDescription description,
                                      QString sessionId) {
  QPointer<Signaling> guard(this);
  SessionPtr session = this->session(sessionId);
  if (!session) co_return;  // an answer for a session this side does not hold
  if (!from.isEmpty() && from != session->peerId) {
    dropped(QStringLiteral("answer"), QStringLiteral("not from the session's peer"));
    co_return;
  }
  if (session->peerConnection) {
    try {
      auto setting = session->peerConnection->setRemoteDescription(description);
      co_await setting;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("signaling: the answer's description failed: ") +
                     QString::fromUtf8(e.what()));
      co_return;
    }
    // A session that ended during the wait is not reported as connected.
    if (!guard || !holds(session)) co_return;
    session->remoteDescriptionSet = true;
    auto applying = applyQueuedCandidates(session);
    co_await applying;
    if (!guard) co_return;
  }
  // Means that the answer has been handled, not that media flow: nothing here waits for ICE to
  // finish.
  if (onCallState) onCallState(session, CallState::CallStateConnected);
}

// Needs no guard, since no member of this object is used after the wait and the local SessionPtr
// keeps the Session alive.
QCoro::Task<> Signaling::handleCandidate(QString from, platform::RtcIceCandidate candidate,
                                         QString sessionId) {
  SessionPtr session = this->session(sessionId);
  if (!session) {
    // A placeholder until its offer arrives.
    session = std::make_shared<Session>();
    session->peerId = from;
    session->sessionId = sessionId;
    session->remoteCandidates.append(candidate);
    storeSession(session);
    co_return;
  }
  if (from != session->peerId) {
    dropped(QStringLiteral("candidate"), QStringLiteral("not from the session's peer"));
    co_return;
  }
  // Both tests are needed: while the media open there is no connection yet, and a connection
  // refuses candidates before its remote description is set. handleOffer or handleAnswer applies
  // the queue later.
  if (!session->peerConnection || !session->remoteDescriptionSet) {
    session->remoteCandidates.append(candidate);
    co_return;
  }
  try {
    auto adding = session->peerConnection->addCandidate(candidate);
    co_await adding;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: a candidate was refused: ") + QString::fromUtf8(e.what()));
  }
}

void Signaling::handleLeave(const QString& peerId) {
  // The sessions with that peer end as if it had hung up.
  QList<SessionPtr> ending;
  // The matches are gathered first because takeSession erases from sessions_, which would
  // invalidate a loop running over it.
  for (const SessionPtr& s : sessions_)
    if (s->peerId == peerId) ending.append(s);
  QPointer<Signaling> guard(this);
  for (const SessionPtr& s : ending) {
    if (!guard) return;
    // Removed before the callback, so the owner no longer finds it in sessions() and any step
    // waiting on it sees holds() fail.
    takeSession(s->sessionId);
    if (onCallState) onCallState(s, CallState::CallStateBye);
    // Detached so that the next session of this peer ends without waiting for this one to close.
    if (guard) tixo::detach(closeSession(s), QStringLiteral("signaling leave"));
  }
}

QCoro::Task<> Signaling::handleBye(QString from, QString sessionId) {
  SessionPtr session = this->session(sessionId);
  if (!session) co_return;
  if (!from.isEmpty() && from != session->peerId) {
    dropped(QStringLiteral("bye"), QStringLiteral("not from the session's peer"));
    co_return;
  }
  // Drops the list's reference; the local session pointer keeps the object alive for the callback
  // and for closeSession.
  takeSession(sessionId);
  QPointer<Signaling> guard(this);
  if (onCallState) onCallState(session, CallState::CallStateBye);
  if (!guard) co_return;
  auto closing = closeSession(session);
  co_await closing;
}

// --- the apology ---

void Signaling::apologize() {
  const QString text = QString::fromUtf8(kCallApology);
  if (apologyPresenter()) {
    apologyPresenter()(text);
    return;
  }
  showCallAlert(text);
}

QCoro::Task<> Signaling::createOffer(SessionPtr session, QString media) {
  if (!session->peerConnection) {
    tixoDebugPrint(QStringLiteral("_createOffer() 실패: RTCPeerConnection이 null입니다."));
    co_return;
  }
  QPointer<Signaling> guard(this);
  try {
    auto offering = session->peerConnection->createOffer(constraintsFor(media));
    platform::RtcSessionDescription offer = co_await offering;
    // Rewritten before setLocalDescription, so that the local engine and the peer work from the
    // same text.
    offer.sdp = fixSdp(offer.sdp);
    auto setting = session->peerConnection->setLocalDescription(offer);
    co_await setting;
    if (!guard) co_return;
    auto gathering = withGatheredCandidates(session, offer);
    // The offer is sent only after this step, so the candidates gathered by now can travel inside
    // it.
    const platform::RtcSessionDescription sent = co_await gathering;
    if (!guard) co_return;
    sendDescription("offer", *session, sent, media);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: the offer failed: ") + QString::fromUtf8(e.what()));
    // A failure at any step above lands here with no offer sent. If the object is gone, so is its
    // call, and no alert is shown.
    if (guard) apologize();
  }
}

}  // namespace tixo::calls
