#pragma once
// The call screen's pure rules: the clock's label, the call-control and
// end-of-call messages as the screen builds them, the colours of its
// switches and the geometry of its video layout.

#include "foundation/json.h"
#include "models/model_user.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tixo::calls {

inline constexpr char kModeRequest[] = "request";
inline constexpr char kModeAccept[] = "accept";

// The group word of the end-of-call presence, and its message code.
inline constexpr char kEndCallGroup[] = "phonescreen.endcall";
inline constexpr char kCallEnded[] = "CALL_ENDED";
// The label of the one line a caller sees when her call could not connect.
inline constexpr char kCallConnectFailedLabel[] = "call_connect_failed";

// The seconds modulo one hour as "mm:ss" (hours are not shown: 3600 s is
// "00:00" again).
QString intToTimeLeft(qint64 seconds);

// The call-control messages, members in the order the screen builds them
// (the socket service adds its own after them):
//   request:  connectionCode, calltype, callsignal "request", sessionId,
//             calluuid, reciver (the peer), username, userimage, usercode,
//             groupcode (the peer's group)
//   accepted: the same with callsignal "CALL_ACCEPTED" and reciver the
//             user's own code
//   cancel:   connectionCode, buildnumber, then as the request with
//             callsignal "cancel"
struct CallControlFacts {
  QString callType;
  QString sessionId;
  QString callId;
  UserPtr me;    // the logged-in user
  UserPtr peer;  // the other party
  int buildNumber = 0;
};
tixo::Json requestMessage(const CallControlFacts& facts);
tixo::Json acceptedMessage(const CallControlFacts& facts);
tixo::Json cancelMessage(const CallControlFacts& facts);

// The end-of-call presence: connectionCode "msc", buildnumber, description
// "endcall", usercode, username, groupcode "phonescreen.endcall", roomcode
// "", msgcode "CALL_ENDED", state "online".
tixo::Json endCallPresence(const UserPtr& me, int buildNumber);

// --- colours ---
// A switch's icon: white at 10 % while there is no signaling yet, white
// when on, 0x5AFFFFFF when off.
QColor switchIconColor(bool hasSignaling, bool on);
// The minimise icon: white at 10 % until the call is in progress, then
// 0x50FFFFFF.
QColor minimiseIconColor(bool inCall);
// The video and mute labels: 0x80FFFFFF while in call, else white at 10 %.
QColor callLabelColor(bool inCall);
// The speaker and minimise labels.
QColor plainLabelColor();
// The video layout's name and clock.
QColor videoCaptionColor();

// --- the video layout ---
// The scale of the video layout: height / 390 in landscape, width / 390 in
// portrait.
double videoScale(QSizeF screen);
bool isLandscape(QSizeF screen);
// The small view: 20 from the left and 64 (portrait) or 16 (landscape) from
// the top, 90 x 160 (portrait) or 160 x 90 (landscape) times the scale.
QRectF smallViewRect(QSizeF screen);
// The part of a picture of that size that covers a view of that size,
// centred (cropped, never letter-boxed).
QRectF coverSource(QSizeF picture, QSizeF view);

// The entrance animation's curve: ease-in-out, exponential.
double easeInOutExpo(double t);

}  // namespace tixo::calls
