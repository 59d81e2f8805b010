// The call screen's flow on both sides: permissions, the caller's request,
// connecting to signaling, the callee's acceptance and invitation, the
// call-state reactions, the caller's call-control reactions, ending, and
// the end of the signaling connection.

#include "calls/phone_screen.h"

#include "calls/call_alert.h"
#include "calls/call_rules.h"
#include "calls/call_video.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/text_helpers.h"
#include "media/media_helpers_sound.h"
#include "models/model_user_hooks.h"
#include "platform/permissions.h"
#include "platform/push.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"

#include <exception>

namespace tixo::calls {

namespace {

// The pause before a screen closes after the peer's bye.
constexpr tixo::Millis kCloseAfterBye{150};

VEKO_SOCKETSERVICE_PROVIDER& socketService() { return VEKO_SOCKETSERVICE_INSTANCE(); }

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// --- opening ---

QCoro::Task<> PhoneScreen::afterFirstFrame() {
  QPointer<PhoneScreen> self(this);
  auto asking = requestPermission();
  co_await asking;
  if (!self || closed_) co_return;
  auto hiding = foundation::lib_veko_data_foundation::hideKeyboard();
  co_await hiding;
  if (!self || closed_) co_return;
  if (isCaller()) {
    auto calling = outGoingCall();
    co_await calling;
    co_return;
  }
  localRenderer_->initialize();
  remoteRenderer_->initialize();
  auto connecting = connectSignaling();
  co_await connecting;
}

QCoro::Task<> PhoneScreen::requestPermission() {
  QPointer<PhoneScreen> self(this);
  // A refusal never stops the screen: without media no session is set up.
  try {
    if (args_.callType.contains(QLatin1String("face"))) {
      auto denied = platform::isPermissionDenied(platform::Permission::camera);
      if (co_await std::move(denied)) {
        auto asking = platform::permissions().request(platform::Permission::camera);
        co_await asking;
      }
      if (!self) co_return;
    }
    auto denied = platform::isPermissionDenied(platform::Permission::microphone);
    if (co_await std::move(denied)) {
      auto asking = platform::permissions().request(platform::Permission::microphone);
      const platform::PermissionStatus answer = co_await asking;
      if (!self) co_return;
      if (answer == platform::PermissionStatus::granted && signaling_) signaling_->micOn();
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen requestPermission: ") + errorText(e));
  }
}

QCoro::Task<> PhoneScreen::outGoingCall() {
  QPointer<PhoneScreen> self(this);
  // 1. The ring-back (a device that cannot play it plays nothing).
  ringback_->play(QString::fromLatin1(media::lib_veko_sound::kRingbackAsset), 0.7);
  // 2. A fresh call: no call messages, no media.
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  socket.callSignals.clear();
  socket.callers.clear();
  socket.setIsTalking(false);
  // 3. The request to the callee.
  CallControlFacts facts{args_.callType, args_.sessionId,
                         args_.callId,   models::model_hooks::loggedInUser(),
                         args_.peer,     state::socket_hooks::buildNumber()};
  requestSent_ = true;
  auto sending = sendCallControl(requestMessage(facts));
  co_await sending;
  if (!self || closed_) co_return;
  // 4. The renderers, then signaling.
  localRenderer_->initialize();
  remoteRenderer_->initialize();
  auto connecting = connectSignaling();
  co_await connecting;
}

QCoro::Task<> PhoneScreen::sendCallControl(tixo::Json message) {
  tixoDebugPrint(QStringLiteral("PhoneScreen sends ") + QString::fromStdString(tixo::jsonText(message)));
  try {
    auto sending = socketService().sendSignal(std::move(message));
    co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen send failed: ") + errorText(e));
  }
}

QCoro::Task<> PhoneScreen::connectSignaling() {
  QPointer<PhoneScreen> self(this);
  screenSize_ = QSizeF(size());
  if (window_ && !window_->size().isEmpty()) screenSize_ = QSizeF(window_->size());
  const UserPtr me = models::model_hooks::loggedInUser();
  auto* signaling = new Signaling(
      me, args_.callType, args_.callId, screenSize_,
      [self](QString text) {
        if (self) self->openedWebRtc(text);
      },
      [self](QString text) {
        // A screen that is gone cleared its flags when it went.
        if (self) self->closedWebRtc(text);
      });
  signaling_ = signaling;
  signaling->setCallPeer(args_.peer ? args_.peer->userCode : QString());
  // The handlers are set before the connection opens, so that nothing the
  // server sends right after the opening is missed.
  signaling->onSignalingState = [self](SignalingState state) {
    if (!self || state != SignalingState::ConnectionClosed) return;
    self->setCallFlags(false, false);
    socketService().callSignals.clear();
    self->inCall_ = false;
  };
  signaling->onCallState = [self](SessionPtr session, CallState state) {
    if (self) self->onCallState(std::move(session), state);
  };
  signaling->onPeers = [self](tixo::Json peers) {
    if (!self) return;
    // Only "self" counts: the list is the server's, passed through unread.
    self->ownPeerId_ = tixo::valueText(peers, "self");
    self->rebuild();
  };
  signaling->onLocalStream = [self](platform::MediaStreamPtr stream) {
    if (!self) return;
    self->localRenderer_->setSrcObject(std::move(stream));
    self->rebuild();
  };
  signaling->onAddRemoteStream = [self](SessionPtr, platform::MediaStreamPtr stream) {
    if (!self) return;
    self->remoteRenderer_->setSrcObject(std::move(stream));
    self->rebuild();
  };
  signaling->onRemoveRemoteStream = [self](SessionPtr, platform::MediaStreamPtr) {
    if (!self) return;
    self->remoteRenderer_->setSrcObject(nullptr);
    self->rebuild();
  };
  rebuild();
  // One turn of the event loop, then the connection.
  auto pausing = tixo::sleepFor(tixo::Millis(0));
  co_await pausing;
  if (!self || closed_ || signaling_ != signaling) co_return;
  QPointer<Signaling> guard(signaling);
  auto connecting = signaling->connect();
  co_await connecting;
  if (!self || !guard) co_return;
  rebuild();
}

// --- signaling open (the callee acts) ---

void PhoneScreen::openedWebRtc(const QString& text) {
  tixoDebugPrint(QStringLiteral("TIXO_OpenWebRTC ") + text);
  if (isCaller() || closed_) return;
  tixo::detach(afterOpened(), QStringLiteral("PhoneScreen signaling open"));
}

QCoro::Task<> PhoneScreen::afterOpened() {
  QPointer<PhoneScreen> self(this);
  // 1. In the call from here on.
  inCall_ = true;
  setCallFlags(true, true);
  if (!self) co_return;
  // 2. The caller learns that the call was taken.
  CallControlFacts facts{args_.callType, args_.sessionId,
                         args_.callId,   models::model_hooks::loggedInUser(),
                         args_.peer,     state::socket_hooks::buildNumber()};
  auto sending = sendCallControl(acceptedMessage(facts));
  co_await sending;
  if (!self || closed_) co_return;
  // 3. The invitation: the caller's code is the peer. Any other call type
  // invites nobody. The caller's signaling connection may not be up yet:
  // the signaling server keeps the offer (and the first candidates) for
  // the caller until it arrives.
  if (args_.callType != QLatin1String(kVoiceCall) && args_.callType != QLatin1String(kVideoCall)) co_return;
  const QString peer = args_.peer ? args_.peer->userCode : QString();
  if (args_.callType == QLatin1String(kVoiceCall)) {
    auto inviting = invitePeer(peer, false, false);
    co_await inviting;
  } else {
    // The camera (audio only without one); the screen only when the user
    // chose to show it.
    auto inviting = invitePeer(peer, shareScreen_, true);
    co_await inviting;
  }
}

QCoro::Task<> PhoneScreen::invitePeer(QString peerId, bool useScreen, bool useVideo) {
  QPointer<PhoneScreen> self(this);
  if (!signaling_ || peerId == ownPeerId_) co_return;
  QPointer<Signaling> signaling = signaling_;
  auto inviting =
      signaling->invite(peerId, useVideo ? QStringLiteral("video") : QStringLiteral("audio"), useScreen);
  co_await inviting;
  if (!self || !signaling || closed_) co_return;
  if (useVideo) {
    signaling->speakerOn();
  } else {
    signaling->speakerOff();
  }
  signaling->micOn();
  rebuild();
  startTimer();
}

// --- call states ---

void PhoneScreen::onCallState(SessionPtr session, CallState state) {
  tixoDebugPrint(QStringLiteral("PhoneScreen ") + args_.mode + QLatin1Char(' ') + callStateText(state));
  switch (state) {
    case CallState::CallStateNew:
      session_ = std::move(session);
      inCall_ = true;
      break;
    case CallState::CallStateRinging:
      tixo::detach(afterRinging(), QStringLiteral("PhoneScreen ringing"));
      break;
    case CallState::CallStateInvite:
      inviting_ = true;
      break;
    case CallState::CallStateConnected:
      inviting_ = false;
      inCall_ = true;
      if (!closed_) rebuild();
      break;
    case CallState::CallStateBye:
      callTimer_.stop();
      inviting_ = false;
      localRenderer_->setSrcObject(nullptr);
      remoteRenderer_->setSrcObject(nullptr);
      inCall_ = false;
      session_.reset();
      rebuild();
      tixo::detach(closeAfterBye(), QStringLiteral("PhoneScreen bye"));
      break;
  }
}

QCoro::Task<> PhoneScreen::afterRinging() {
  QPointer<PhoneScreen> self(this);
  if (isCaller()) {
    answered_ = true;
    outGoingCallAccepted();
    auto stopping = ringback_->stop();
    co_await stopping;
    if (!self) co_return;
  }
  auto accepting = accept();
  co_await accepting;
  if (!self) co_return;
  inCall_ = true;
  setCallFlags(true, true);
  socketService().callSignals.clear();
  if (!closed_) rebuild();
}

QCoro::Task<> PhoneScreen::accept() {
  if (!session_ || !signaling_) co_return;
  signaling_->accept(session_->sessionId);
  signaling_->micOn();
  startTimer();
}

void PhoneScreen::outGoingCallAccepted() {
  if (!platform::isDesktop()) setCallFlags(true, true);
}

QCoro::Task<> PhoneScreen::closeAfterBye() {
  QPointer<PhoneScreen> self(this);
  auto pausing = tixo::sleepFor(kCloseAfterBye);
  co_await pausing;
  if (self) closeScreen();
}

// --- call control from the socket service (the caller acts) ---

void PhoneScreen::processingCallSignal() {
  if (!isCaller() || closed_) return;
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  const QString trigger = socket.lastCallSignal;
  if (trigger.isEmpty()) return;
  tixoDebugPrint(QStringLiteral("PhoneScreen call signal: ") + trigger + QStringLiteral(" isTalking:") +
                 tixo::debug::text(socket.isTalking));
  // Every trigger is taken once; only a reject before the media connected
  // does something.
  socket.lastCallSignal.clear();
  if (trigger == QLatin1String("CALL_REJECT") && !socket.isTalking)
    tixo::detach(afterReject(), QStringLiteral("PhoneScreen reject"));
}

QCoro::Task<> PhoneScreen::afterReject() {
  QPointer<PhoneScreen> self(this);
  requestOver_ = true;
  socketService().callSignals.clear();
  callTimer_.stop();
  auto stopping = ringback_->stop();
  co_await stopping;
  if (!self) co_return;
  auto hanging = hangUp();
  co_await hanging;
  if (!self || closed_) co_return;
  auto showing = showRejectDialog();
  co_await showing;
}

QCoro::Task<> PhoneScreen::showRejectDialog() {
  QPointer<PhoneScreen> self(this);
  // One dialog at a time, however many rejects arrive.
  if (rejectDialogShown_) co_return;
  rejectDialogShown_ = true;
  const QString name = args_.peer ? args_.peer->userName : QString();
  auto asking = askCallAlert(
      this, getLocalizedLabel(QStringLiteral("call_not_answerable")).replace(QStringLiteral("{name}"), name));
  co_await asking;
  if (!self) co_return;
  rejectDialogShown_ = false;
  socketService().setIsCalling(false);
  closeScreen();
}

// --- ending ---

QCoro::Task<> PhoneScreen::endCall() {
  QPointer<PhoneScreen> self(this);
  if (closed_) co_return;
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  if (isCaller()) {
    // A call the callee has not taken yet is cancelled on the socket.
    if (!socket.isTalking) {
      socket.callSignals.clear();
      CallControlFacts facts{args_.callType, args_.sessionId,
                             args_.callId,   models::model_hooks::loggedInUser(),
                             args_.peer,     state::socket_hooks::buildNumber()};
      requestOver_ = true;
      auto sending = sendCallControl(cancelMessage(facts));
      co_await sending;
      if (!self) co_return;
    }
    if (!inCall_) setCallFlags(false, false);
  } else if (!inCall_) {
    setCallFlags(false, false);
    socket.callSignals.clear();
  }
  try {
    auto hanging = hangUp();
    co_await hanging;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen end: ") + errorText(e));
  }
  if (self) closeScreen();
}

QCoro::Task<> PhoneScreen::hangUp() {
  QPointer<PhoneScreen> self(this);
  callTimer_.stop();
  if (session_ && signaling_) {
    QPointer<Signaling> signaling = signaling_;
    auto ending = signaling->bye(session_->sessionId);
    co_await ending;
    if (!self) co_return;
  }
  auto telling = endPlatformCall();
  co_await telling;
  if (!self) co_return;
  socketService().setIsTalking(false);
  if (!closed_) rebuild();
}

QCoro::Task<> PhoneScreen::endPlatformCall() {
  // The phone's incoming-call interface lets go of the call too.
  if (platform::isDesktop()) co_return;
  try {
    auto ending = platform::incomingCalls().endCall(args_.callId);
    co_await ending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen endCall: ") + errorText(e));
  }
}

// --- signaling closed ---

void PhoneScreen::closedWebRtc(const QString& text) {
  tixoDebugPrint(QStringLiteral("TIXO_CloseWebRTC ") + text);
  if (closedSignalingHandled_) return;
  closedSignalingHandled_ = true;
  tixo::detach(afterClosed(), QStringLiteral("PhoneScreen signaling closed"));
}

void PhoneScreen::cancelUnansweredRequest() {
  if (!isCaller() || !requestSent_ || answered_ || requestOver_) return;
  requestOver_ = true;
  CallControlFacts facts{args_.callType, args_.sessionId,
                         args_.callId,   models::model_hooks::loggedInUser(),
                         args_.peer,     state::socket_hooks::buildNumber()};
  tixo::Json cancel = cancelMessage(facts);
  tixoDebugPrint(QStringLiteral("PhoneScreen cancels the unanswered request: ") + args_.callId);
  tixo::detach(socketService().sendSignal(std::move(cancel)), QStringLiteral("PhoneScreen cancel"));
}

QCoro::Task<> PhoneScreen::afterClosed() {
  QPointer<PhoneScreen> self(this);
  // A caller whose signaling ended before an answer could not connect:
  // the request is cancelled and she is told so in one line.
  const bool failedToConnect = isCaller() && requestSent_ && !answered_ && !requestOver_;
  // 1. The call is over.
  inCall_ = false;
  setCallFlags(false, false);
  VEKO_SOCKETSERVICE_PROVIDER& socket = socketService();
  socket.callSignals.clear();
  // 2. The end-of-call presence.
  tixo::Json presence =
      endCallPresence(models::model_hooks::loggedInUser(), state::socket_hooks::buildNumber());
  // 3. The phone's incoming-call interface first.
  auto telling = endPlatformCall();
  co_await telling;
  if (!self) co_return;
  // 4. The media go.
  if (QPointer<Signaling> signaling = signaling_)
    tixo::detach(signaling->close(), QStringLiteral("PhoneScreen signaling close"));
  releaseRenderers();
  // 5. Only a screen still shown says so and closes.
  if (closed_) co_return;
  socket.replacePresence(std::move(presence));
  try {
    auto announcing = socket.sendInitialSignalToServer(QString::fromLatin1(kEndCallGroup));
    co_await announcing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("PhoneScreen end-of-call presence: ") + errorText(e));
  }
  if (!self) co_return;
  const QPointer<QWidget> window = window_;
  closeScreen();
  if (failedToConnect) showCallNotice(window.data(), QString::fromLatin1(kCallConnectFailedLabel));
}

}  // namespace tixo::calls
