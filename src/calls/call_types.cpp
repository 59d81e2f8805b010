/*
 * Builds the texts, the SDP rewrite and the JSON settings that a WebRTC call needs, each computed
 * from its arguments alone. No function here depends on another or keeps state, so they can be
 * called in any order.
 */
#include "calls/call_types.h"

#include <cmath>

namespace tixo::calls {

QString signalingStateText(SignalingState state) {
  switch (state) {
    case SignalingState::ConnectionOpen:
      return QStringLiteral("SignalingState.ConnectionOpen");
    case SignalingState::ConnectionClosed:
      return QStringLiteral("SignalingState.ConnectionClosed");
  }
  // The switch has no default, so a compiler can warn when an enumerator is added without a text;
  // only a value outside the enumeration gets here, and it yields an empty string.
  return {};
}

QString callStateText(CallState state) {
  switch (state) {
    case CallState::CallStateNew:
      return QStringLiteral("CallState.CallStateNew");
    case CallState::CallStateRinging:
      return QStringLiteral("CallState.CallStateRinging");
    case CallState::CallStateInvite:
      return QStringLiteral("CallState.CallStateInvite");
    case CallState::CallStateConnected:
      return QStringLiteral("CallState.CallStateConnected");
    case CallState::CallStateBye:
      return QStringLiteral("CallState.CallStateBye");
  }
  return {};
}

QString fixSdp(QString sdp) {
  // The match is case-sensitive and leaves every other profile as it was. The text came in by
  // value, so the caller's own string is unchanged.
  sdp.replace(QStringLiteral("profile-level-id=640c1f"), QStringLiteral("profile-level-id=42e032"));
  return sdp;
}

QString deviceLabel(const QString& computerName) {
  return QStringLiteral("veko ") + QStringLiteral("windows") + QLatin1Char('(') + computerName +
         QLatin1Char(')');
}

tixo::Json iceServersFor(const QString& stunHost, const QString& turnHost, const QString& turnUser,
                         const QString& turnCredential) {
  tixo::Json servers = tixo::Json::array();
  // The two entries are independent; with neither configured the result still holds "iceServers"
  // as an empty array.
  if (!stunHost.isEmpty()) {
    tixo::Json stun = tixo::Json::object();
    stun["urls"] = (QStringLiteral("stun:") + stunHost + QStringLiteral(":19302")).toStdString();
    servers.push_back(std::move(stun));
  }
  // TURN is all or nothing: a host without user name or credential adds no entry.
  if (!turnHost.isEmpty() && !turnUser.isEmpty() && !turnCredential.isEmpty()) {
    tixo::Json turn = tixo::Json::object();
    tixo::Json urls = tixo::Json::array();
    urls.push_back(
        (QStringLiteral("turn:") + turnHost + QStringLiteral(":3478?transport=udp")).toStdString());
    urls.push_back(
        (QStringLiteral("turn:") + turnHost + QStringLiteral(":3478?transport=tcp")).toStdString());
    // One entry lists both transports, so they share the user name and credential set below.
    turn["urls"] = std::move(urls);
    turn["username"] = turnUser.toStdString();
    turn["credential"] = turnCredential.toStdString();
    servers.push_back(std::move(turn));
  }
  tixo::Json configuration = tixo::Json::object();
  configuration["iceServers"] = std::move(servers);
  return configuration;
}

// Written as !(x > 0), the test turns away NaN as well as zero and negative sides before the
// division.
int minimumVideoWidth(double width, double height) {
  // A screen without a height asks for a square picture.
  if (!(height > 0) || !(width > 0)) return 640;
  // Rounding up keeps the width from falling below the screen's ratio: 1920 x 1080 gives 1137.8
  // and so 1138, while 1080 x 1920 gives 360.
  return int(std::ceil(width / height * 640.0));
}

tixo::Json audioConstraints(double volume) {
  tixo::Json audio = tixo::Json::object();
  audio["autoGainControl"] = true;
  audio["channelCount"] = 2;
  audio["echoCancellation"] = true;
  audio["latency"] = 0;
  audio["noiseSuppression"] = true;
  audio["sampleRate"] = 48000;
  audio["sampleSize"] = 16;
  // The one member that varies; it is passed on as given, without a range check.
  audio["volume"] = volume;
  return audio;
}

}  // namespace tixo::calls
