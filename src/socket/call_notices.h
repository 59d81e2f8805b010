#pragma once
// The socket service's share of voice and video calls: incoming call-control
// words ("mtfc") become lastCallSignal for the call screen, an incoming call
// accepted in the platform's incoming-call interface becomes the call screen
// in an overlay, and closing that screen opens the conversation with the
// caller.
//
// Call-control words are acted on only for the current call: the message's
// sessionId or calluuid must be the current call's and its sender the
// current call's peer. Whoever learns of a call first (the call screen when
// it places one, the push handler when one rings, catchTheCall when one is
// accepted) makes it current with setCurrentCall(); anything else is logged
// and ignored, so a stray or forged word cannot end somebody's call.
//
// A base of VEKO_SOCKETSERVICE_PROVIDER (through SocketDispatcher); the
// provider implements notifySocketListeners().

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class User;
using UserPtr = std::shared_ptr<User>;

class SocketCallNotices {
 public:
  // The call that call-control words may act on.
  struct CurrentCall {
    QString sessionId;     // the signaling session (may be empty)
    QString callId;        // the call's uuid
    QString peerUserCode;  // the other party
  };

  SocketCallNotices();
  virtual ~SocketCallNotices();
  SocketCallNotices(const SocketCallNotices&) = delete;
  SocketCallNotices& operator=(const SocketCallNotices&) = delete;

  // --- operations ---
  // An incoming "mtfc" message.
  QCoro::Task<> process_about_call(tixo::Json message);
  // The user accepted an incoming call (the call payload of the notification
  // routing: msgType, groupCode, senderCode, id, sessionId, ...).
  QCoro::Task<> catchTheCall(tixo::Json payload, QString description = QString());
  // Camera (video calls only) then microphone; refusals are ignored.
  QCoro::Task<> requestPermission(QString callType);
  // Shows the call screen in an overlay; when it closes, opens the
  // conversation with the caller.
  QCoro::Task<> showPhoneScreenOverlay(UserPtr caller, tixo::Json payload);
  // Opens the one-to-one room with the caller (a new one when none is held).
  QCoro::Task<> setupPrivateConversation(UserPtr caller);

  void setCurrentCall(CurrentCall call) { currentCall_ = std::move(call); }
  // A call that rings while another is on: its caller's cancel still ends
  // its ringing (and nothing else). The newest few are kept.
  void noteRingingCall(CurrentCall call);
  const QList<CurrentCall>& ringingCalls() const { return ringing_; }
  static constexpr int kRingingCallsKept = 8;
  void clearCurrentCall() { currentCall_.reset(); }
  const std::optional<CurrentCall>& currentCall() const { return currentCall_; }

  // isCalling=: notifies only on platforms other than the desktop ones.
  void setIsCalling(bool value);
  // setisCalling(): true without notifying.
  void setisCalling();
  // isTalking=: without notifying.
  void setIsTalking(bool value) { isTalking = value; }

  // --- state the call screen and other screens read ---
  bool isCalling = false;         // a call screen is up
  bool isTalking = false;         // the call's media are connected
  QList<UserPtr> callers;         // the caller of the accepted incoming call
  QList<tixo::Json> callSignals;  // every received call-control message
  // "CALL_READY", "CALL_TERMINATE", "CALL_REJECT", "CALL_CANCEL", or empty;
  // the call screen clears it.
  QString lastCallSignal;
  // An overlay for an accepted call is up (the service keeps one).
  bool hasCallOverlay() const { return overlayOpen_; }

 protected:
  // The provider's change notification (changed()).
  virtual void notifySocketListeners() = 0;
  // isCalling changed, on every platform (callingChanged()): what shows
  // whether a call is on follows it without the change notification, which
  // the desktop does not send for the flag.
  virtual void notifyCallingChanged() {}

  // Dies with this object; coroutines hold a weak copy and stop when it is
  // gone after a co_await.
  std::weak_ptr<int> aliveToken() const { return alive_; }

 private:
  bool callMessageIsForCurrentCall(const tixo::Json& message) const;
  // The ringing call a cancel of its caller ends, taken off the list;
  // false when the message is no such cancel.
  bool takeCancelledRingingCall(const tixo::Json& message);
  QCoro::Task<> afterOverlayClosed(UserPtr caller);

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<CurrentCall> currentCall_;
  QList<CurrentCall> ringing_;
  bool overlayOpen_ = false;
};
