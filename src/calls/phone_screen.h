#pragma once
// PhoneScreen: the screen of one one-to-one call, voice ("teethtalk") or
// video ("facetalk"), on either side: mode "request" for the caller (opened
// from a member's profile), mode "accept" for the callee (opened when the
// phone's incoming-call interface reports an accepted call).
//
// The screen is a layer inside the application's window, above everything
// in it, drawn over a transparent ground: the application stays visible
// wherever the screen draws nothing (calls/call_screen_overlay.h opens and
// removes it). A call uses two channels: call control ("mtfc" request,
// accepted, cancel, reject) on the socket service's connection, and media
// negotiation on the signaling websocket (calls/signaling.h), one Signaling
// object per screen.
//
// The flow (phone_screen_flow.cpp):
//   caller: opening -> ringing (request sent, ring-back playing, waiting for
//           the callee's offer) -> connected (offer answered, clock
//           running) -> ended; from ringing the end button cancels, a reject
//           shows the reject dialog, a closed signaling connection ends it.
//   callee: opening -> inviting (accepted sent, offer sent, clock running)
//           -> connected (answer received) -> ended.
// The socket service's isCalling is true from the opening until the call
// ends, isTalking from the answer (caller) or the acceptance (callee).
// Every way out of the screen (end button, the peer's bye, the reject
// dialog, a closed signaling connection, the layer being removed) clears
// both, lets go of the media and closes the signaling connection.
//
// The layout (phone_screen_layout.cpp): the minimised clock chip (voice
// calls only), the voice layout over the blurred window, the video layout
// with its two views; a black cover while the proximity sensor reports the
// phone at the ear.
//
// Everything runs on the UI thread. The screen may be removed while its
// steps wait; they stop at their next wait.

#include "calls/call_types.h"
#include "foundation/clock.h"
#include "foundation/json.h"
#include "models/model_user.h"
#include "widgets/calls_routes.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

enum class AppLifecycleState;

namespace tixo::media::lib_veko_sound {
class LoopingSound;
}

namespace tixo::calls {

class CallControl;
class CallProgressBar;
class CallVideoView;
class Signaling;
class VideoRenderer;

class PhoneScreen : public QWidget {
  Q_OBJECT
 public:
  // The layer over `window` (its child); onClose is the opener's removal of
  // the screen, called once when the call screen ends.
  PhoneScreen(QWidget* window, tixo::routes::PhoneScreenArgs args, std::function<void()> onClose);
  ~PhoneScreen() override;

  // The object name the layer carries.
  static constexpr char kObjectName[] = "PhoneScreen";

  // --- what the opener gave ---
  const UserPtr& user() const { return args_.peer; }
  const QString& callId() const { return args_.callId; }
  const QString& callType() const { return args_.callType; }
  const QString& mode() const { return args_.mode; }
  const QString& sessionId() const { return args_.sessionId; }
  bool isCaller() const;
  bool isVoiceCall() const;

  // --- the screen's state ---
  int elapsedSeconds() const { return elapsedSeconds_; }
  Signaling* signaling() const { return signaling_; }
  const QString& ownPeerId() const { return ownPeerId_; }
  bool inCall() const { return inCall_; }
  const SessionPtr& session() const { return session_; }
  bool inviting() const { return inviting_; }
  bool isMinimized() const { return isMinimized_; }
  bool controlsHidden() const { return controlsHidden_; }
  bool viewsSwapped() const { return viewsSwapped_; }
  bool proximityNear() const { return proximityNear_; }
  bool rejectDialogShown() const { return rejectDialogShown_; }
  bool timerStarted() const { return timerStarted_; }
  bool isCallTimerRunning() const;
  // The entrance animation's value, 0.0 to 1.0 over 500 ms.
  double entrance() const { return entrance_; }
  // The call screen has ended (its onClose has run).
  bool hasClosed() const { return closed_; }
  media::lib_veko_sound::LoopingSound* ringbackPlayer() const { return ringback_; }
  VideoRenderer* localRenderer() const { return localRenderer_; }
  VideoRenderer* remoteRenderer() const { return remoteRenderer_; }

  // The form the screen draws now.
  enum class Form { minimized, voice, video };
  Form form() const;

  // --- the controls ---
  // The caller's request has been answered by the callee (her offer came).
  bool wasAnswered() const { return answered_; }

  // The end button: for a caller whose media are not connected the cancel
  // message first; then the media session ends and the screen closes.
  QCoro::Task<> endCall();
  // Ends the media session (the clock stops, "bye" goes out, isTalking
  // clears).
  QCoro::Task<> hangUp();
  // The media switches: forwarded to the signaling object when it exists.
  void switchMicState();
  void toggleVideoTransmission();
  void switchSpeaker();
  void switchCamera();
  // The layout switches.
  void switchViews();
  void toggleMinimized();
  void toggleControls();

  // The user chose to show the screen instead of the camera in a video call
  // (no control offers it yet; the callee's video is its camera).
  void setShareScreenForVideo(bool on) { shareScreen_ = on; }

  // The application's lifecycle (hidden during a video call on a phone
  // switches the camera off).
  void didChangeAppLifecycleState(AppLifecycleState state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // --- flow (phone_screen_flow.cpp) ---
  QCoro::Task<> afterFirstFrame();
  QCoro::Task<> requestPermission();
  QCoro::Task<> outGoingCall();
  QCoro::Task<> sendCallControl(tixo::Json message);
  QCoro::Task<> connectSignaling();
  void openedWebRtc(const QString& text);
  void closedWebRtc(const QString& text);
  QCoro::Task<> afterOpened();
  QCoro::Task<> afterClosed();
  QCoro::Task<> invitePeer(QString peerId, bool useScreen, bool useVideo);
  void onCallState(SessionPtr session, CallState state);
  QCoro::Task<> afterRinging();
  QCoro::Task<> accept();
  void outGoingCallAccepted();
  void processingCallSignal();
  QCoro::Task<> afterReject();
  QCoro::Task<> showRejectDialog();
  QCoro::Task<> closeAfterBye();
  QCoro::Task<> endPlatformCall();
  void startTimer();
  void tick();
  void releaseRenderers();
  void setCallFlags(bool talking, bool calling);
  // Calls onClose once.
  // Cancels the caller's request unless it was answered or is over
  // (sent without waiting: the screen may be going).
  void cancelUnansweredRequest();
  void closeScreen();
  void dispose();

  // --- layout (phone_screen_layout.cpp) ---
  void buildControls();
  // Brings every control to the state (colours, visibility) and places it.
  void rebuild();
  void relayout();
  void layoutVoice(double a);
  void layoutVideo(double a);
  void layoutMinimized();
  void refreshBackdrop();
  void entranceTick();
  void fitToWindow();

  tixo::routes::PhoneScreenArgs args_;
  std::function<void()> onClose_;
  QPointer<QWidget> window_;

  // The screen state, in the order the call flow names it.
  std::function<void()> proximitySubscription_;
  tixo::Timer callTimer_;
  int elapsedSeconds_ = 0;
  QPointer<Signaling> signaling_;
  QString ownPeerId_;
  media::lib_veko_sound::LoopingSound* ringback_ = nullptr;
  VideoRenderer* localRenderer_ = nullptr;
  VideoRenderer* remoteRenderer_ = nullptr;
  bool inCall_ = false;
  SessionPtr session_;
  QSizeF screenSize_;
  bool inviting_ = false;
  tixo::Timer entranceTimer_;
  qint64 entranceStartMs_ = -1;
  double entrance_ = 0.0;
  bool isMinimized_ = false;
  bool controlsHidden_ = false;
  bool viewsSwapped_ = false;
  bool proximityNear_ = false;
  bool rejectDialogShown_ = false;
  bool timerStarted_ = false;

  bool shareScreen_ = false;
  bool closed_ = false;
  bool disposed_ = false;
  // The caller's side of the request: sent, answered by the callee's
  // offer, or over (cancelled or rejected). A request that was neither
  // answered nor over when the screen goes is cancelled then.
  bool requestSent_ = false;
  bool answered_ = false;
  bool requestOver_ = false;
  bool closedSignalingHandled_ = false;
  bool renderersReleased_ = false;
  QMetaObject::Connection socketConnection_;
  QMetaObject::Connection lifecycleConnection_;

  // The controls (made once; each form shows its own).
  QWidget* peerCard_ = nullptr;
  QWidget* clockLabel_ = nullptr;
  CallProgressBar* progress_ = nullptr;
  CallControl* panelVideo_ = nullptr;
  CallControl* panelMute_ = nullptr;
  CallControl* panelSpeaker_ = nullptr;
  CallControl* panelMinimise_ = nullptr;
  CallControl* rowSpeaker_ = nullptr;
  CallControl* rowVideo_ = nullptr;
  CallControl* rowMute_ = nullptr;
  CallControl* endButton_ = nullptr;
  CallControl* cameraSwitch_ = nullptr;
  CallVideoView* largeView_ = nullptr;
  CallVideoView* smallView_ = nullptr;
  QWidget* nameCaption_ = nullptr;
  QWidget* clockCaption_ = nullptr;
  QWidget* chip_ = nullptr;
  QWidget* chipLabel_ = nullptr;
  QWidget* proximityCover_ = nullptr;
  QImage backdrop_;  // the window under the layer, shrunk
  qint64 backdropAtMs_ = -1;
};

// The open call screen of this process (there is at most one), or null.
PhoneScreen* currentPhoneScreen();

}  // namespace tixo::calls
