#pragma once
// The call vocabulary of the signaling client: its states, a session with
// one peer, and the pure rules (texts, the SDP fix, the announced device
// label, the ICE configuration from the settings).

#include "foundation/json.h"
#include "platform/webrtc.h"

#include <QList>
#include <QString>

#include <memory>

namespace tixo::calls {

// The call types and the media words of the call screen.
inline constexpr char kVoiceCall[] = "teethtalk";
inline constexpr char kVideoCall[] = "facetalk";

// What this client announces itself as.
inline constexpr char kUserAgent[] = "veko-talk/windows-plugin 0.0.1";

// The request path of the signaling websocket.
inline constexpr char kSignalingPath[] = "/ws";

// The keychain entry of the TURN server's credential.
inline constexpr char kTurnCredentialKey[] = "signaling_turn_credential";

enum class SignalingState { ConnectionOpen, ConnectionClosed };
enum class CallState { CallStateNew, CallStateRinging, CallStateInvite, CallStateConnected, CallStateBye };

// "SignalingState.ConnectionOpen", "CallState.CallStateBye", ...
QString signalingStateText(SignalingState state);
QString callStateText(CallState state);

// One WebRTC session with one peer.
struct Session {
  QString peerId;     // the other side's user code
  QString sessionId;  // the inviting side's user code, "_" and the call id
  platform::RtcPeerConnectionPtr peerConnection;
  platform::RtcDataChannelPtr dataChannel;
  // Candidates that arrived before the connection could take them.
  QList<platform::RtcIceCandidate> remoteCandidates;
  // The other side's description has been set: candidates go straight to
  // the connection from then on.
  bool remoteDescriptionSet = false;
};
using SessionPtr = std::shared_ptr<Session>;

// Every "profile-level-id=640c1f" of an SDP text becomes "42e032".
QString fixSdp(QString sdp);

// "veko windows(<computer name>)".
QString deviceLabel(const QString& computerName);

// The ICE configuration: a STUN entry on port 19302 when a STUN host is
// set, and a TURN entry (UDP, then TCP, on port 3478) when a TURN host,
// user name and credential are all there.
//   {"iceServers": [{"urls": "stun:<host>:19302"},
//                   {"urls": ["turn:<host>:3478?transport=udp", "turn:<host>:3478?transport=tcp"],
//                    "username": ..., "credential": ...}]}
tixo::Json iceServersFor(const QString& stunHost, const QString& turnHost, const QString& turnUser,
                         const QString& turnCredential);

// The minimum video width asked of a camera for a screen of this size:
// ceil(width / height * 640).
int minimumVideoWidth(double width, double height);

// The audio constraints of a call with the given volume.
tixo::Json audioConstraints(double volume);

}  // namespace tixo::calls
