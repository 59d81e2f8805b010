#pragma once
// The client side of the calls' signaling protocol. One Signaling object
// exists per open call screen: it owns one websocket to the signaling
// server (SimpleWebSocket), the WebRTC sessions of the call, the local media
// stream and the remote streams, and the media switches (microphone,
// speaker, camera, video sending). Call control (ringing, accepting,
// rejecting) travels on the socket service's connection, not here: this
// object carries presence on the signaling server, offers, answers, ICE
// candidates and the end of a session.
//
// Wire format: one websocket text message per signaling message, one JSON
// object {"type": ..., "data": ...}. A message that is not such an object,
// or lacks the members its type reads, is logged and dropped.
//
// An offer is answered only when it comes from the peer of this call
// (setCallPeer) and its session id ends with "_" + the call id; any other
// offer is dropped before media are opened for it.
//
// The peer-connection configuration keeps "sdpSemantics": "plan-b" for
// engines that read it; the GStreamer engine always writes unified-plan SDP.
//
// Everything runs on the UI thread. The object may be destroyed while its
// steps are under way; they stop at their next wait.

#include "calls/call_types.h"
#include "models/model_user.h"
#include "platform/webrtc.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tixo::calls {

class SimpleWebSocket;

class Signaling : public QObject {
  Q_OBJECT
 public:
  using TextHandler = std::function<void(QString)>;

  // Makes the object; nothing is sent. selfId is the user's user code. The
  // login credential the program holds now (tixo::api::serviceCredential())
  // is the one its websocket presents: the signaling server takes the id
  // "new" announces only from that credential's user.
  Signaling(UserPtr user, QString callType, QString callId, QSizeF screenSize, TextHandler onOpen,
            TextHandler onClose, QObject* parent = nullptr);
  ~Signaling() override;

  // --- the protocol ---
  // Reads the ICE servers (the TURN credential from the keychain) and the
  // device label, opens the websocket and waits until the opening
  // handshake has finished or failed.
  QCoro::Task<> connect();
  // Starts a session with peerId and sends an offer (media "audio", "video"
  // or "data"; useScreen: screen capture instead of the camera).
  QCoro::Task<> invite(QString peerId, QString media, bool useScreen);
  // Answers the offer of that session with media = callType.
  void accept(const QString& sessionId);
  // Sends "bye" and closes that session (it stays in sessions()).
  QCoro::Task<> bye(QString sessionId);
  // Ends every session, releases the local stream and closes the websocket.
  QCoro::Task<> close();
  // Opens the local media (none on failure, which is logged).
  QCoro::Task<platform::MediaStreamPtr> createStream(QString media, bool useScreen);
  QString setCreateSessionId() const { return selfId_ + QLatin1Char('_') + callId_; }

  // The peer whose offers this object answers (the other side of the call).
  void setCallPeer(const QString& peerId) { callPeerId_ = peerId; }
  const QString& callPeer() const { return callPeerId_; }

  // --- media operations: without a local stream they do nothing ---
  void micOn();
  void speakerOn();
  void speakerOff();
  void switchMicState();
  void toggleVideoTransmission();
  bool switchSpeaker();
  void switchCamera();
  void cameraOff();
  bool getCamState();

  // --- what the owner reads ---
  const QString& selfId() const { return selfId_; }
  SimpleWebSocket* socket() const { return socket_; }
  const QString& host() const { return host_; }
  int port() const { return port_; }
  const UserPtr& user() const { return user_; }
  const QString& callType() const { return callType_; }
  const QString& callId() const { return callId_; }
  QSizeF screenSize() const { return screenSize_; }
  bool isSpeakerOn() const { return isSpeakerOn_; }
  bool isVideoOn() const { return isVideoOn_; }
  bool isMicOn() const { return isMicOn_; }
  bool isCameraSwitched() const { return isCameraSwitched_; }
  bool isCamOn() const { return isCamOn_; }
  // In insertion order.
  QList<SessionPtr> sessions() const;
  SessionPtr session(const QString& sessionId) const;
  const platform::MediaStreamPtr& localStream() const { return localStream_; }
  const QList<platform::MediaStreamPtr>& remoteStreams() const { return remoteStreams_; }
  const tixo::Json& iceServers() const { return iceServers_; }
  const tixo::Json& peerConnectionConstraints() const { return peerConnectionConstraints_; }
  // The offer/answer constraint set of a media word ("data", "facetalk",
  // "teethtalk"; any other word: an empty map).
  static tixo::Json constraintsFor(const QString& media);
  // The device label announced in "new" (set by connect()).
  const QString& deviceLabel() const { return deviceLabel_; }

  // --- callbacks the owner sets after connect() has returned ---
  std::function<void(SignalingState)> onSignalingState;
  std::function<void(SessionPtr, CallState)> onCallState;
  std::function<void(platform::MediaStreamPtr)> onLocalStream;
  std::function<void(SessionPtr, platform::MediaStreamPtr)> onAddRemoteStream;
  std::function<void(SessionPtr, platform::MediaStreamPtr)> onRemoveRemoteStream;
  std::function<void(tixo::Json)> onPeers;

  // The apology shown when an offer cannot be made (an in-window alert over
  // the application's root screen with one "ok" button); tests replace it.
  using ApologyPresenter = std::function<void(const QString& text)>;
  static void setApologyPresenter(ApologyPresenter presenter);
  // Shows the apology (through the presenter when one is set).
  static void apologize();

  // Handles one received text as the websocket hands it over (public for
  // the transport and for tests of message handling).
  void onMessage(const QString& text);

 private:
  void opened();
  void closed(std::optional<int> code, std::optional<QString> reason);
  void send(const char* type, tixo::Json data);
  // "offer" or "answer" with the session's peer, ids and media word.
  void sendDescription(const char* type, const Session& session,
                       const platform::RtcSessionDescription& description, const QString& media);

  QCoro::Task<SessionPtr> createSession(SessionPtr given, QString media, QString peerId, bool useScreen,
                                        QString sessionId);
  QCoro::Task<> createOffer(SessionPtr session, QString media);
  // The description as set, with the local candidates gathered by now
  // written in when the engine keeps them there.
  static QCoro::Task<platform::RtcSessionDescription> withGatheredCandidates(
      SessionPtr session, platform::RtcSessionDescription set);
  QCoro::Task<> createAnswer(SessionPtr session, QString media);
  QCoro::Task<> openDataChannel(SessionPtr session);
  QCoro::Task<> closeSession(SessionPtr session);
  QCoro::Task<> applyQueuedCandidates(SessionPtr session);

  QCoro::Task<> handleOffer(QString from, platform::RtcSessionDescription description, QString media,
                            QString sessionId);
  QCoro::Task<> handleAnswer(QString from, platform::RtcSessionDescription description, QString sessionId);
  QCoro::Task<> handleCandidate(QString from, platform::RtcIceCandidate candidate, QString sessionId);
  void handleLeave(const QString& peerId);
  QCoro::Task<> handleBye(QString from, QString sessionId);

  void storeSession(const SessionPtr& session);
  SessionPtr takeSession(const QString& sessionId);
  bool holds(const SessionPtr& session) const;
  // Disables every local track now and stops it 300 ms later.
  void stopLocalTracksSoon();
  void localCandidateFound(const QPointer<Signaling>& self, const std::weak_ptr<Session>& session,
                           platform::RtcIceCandidate candidate);
  platform::MediaStreamTrackPtr firstAudioTrack() const;
  platform::MediaStreamTrackPtr firstVideoTrack() const;

  QString selfId_;
  QString credential_;
  SimpleWebSocket* socket_ = nullptr;
  QString host_;
  int port_ = 0;
  UserPtr user_;
  QString callType_;
  QString callId_;
  QSizeF screenSize_;
  bool isSpeakerOn_ = false;
  bool isVideoOn_ = false;
  bool isMicOn_ = false;
  bool isCameraSwitched_ = false;
  bool isCamOn_ = false;
  std::vector<SessionPtr> sessions_;
  platform::MediaStreamPtr localStream_;
  QList<platform::MediaStreamPtr> remoteStreams_;
  TextHandler onOpen_;
  TextHandler onClose_;
  tixo::Json iceServers_;
  tixo::Json peerConnectionConstraints_;
  QString callPeerId_;
  QString deviceLabel_;
};

}  // namespace tixo::calls
