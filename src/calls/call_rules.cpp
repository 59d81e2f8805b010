/*
 * Turns the facts of a call into JSON messages, and plain numbers into labels, colours and
 * rectangles, without keeping any state between calls. The request, accepted and cancel messages
 * write their leading members first and then share one filler, differing in signal word and
 * receiver. The video geometry rests on one orientation test, which picks both the scale and the
 * shape of the small view.
 */
#include "calls/call_rules.h"

#include "foundation/json_write.h"

#include <algorithm>
#include <cmath>

namespace tixo::calls {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// A missing user yields an empty code, so the messages keep the member with an empty text instead
// of dropping it.
QString codeOf(const UserPtr& user) { return user ? user->userCode : QString(); }

// The members every call-control message carries after its leading ones.
void fillCallMembers(tixo::Json& m, const CallControlFacts& f, const char* signal, const QString& receiver) {
  m["calltype"] = utf8(f.callType);
  m["callsignal"] = signal;
  m["sessionId"] = utf8(f.sessionId);
  m["calluuid"] = utf8(f.callId);
  m["reciver"] = utf8(receiver);
  m["username"] = utf8(f.me ? f.me->userName : QString());
  m["userimage"] = utf8(f.me ? f.me->userImage : QString());
  m["usercode"] = utf8(codeOf(f.me));
  m["groupcode"] = utf8(f.peer ? f.peer->groupCode : QString());
}

}  // namespace

QString intToTimeLeft(qint64 seconds) {
  // C++ keeps the sign of the dividend in %, so the added hour brings negative input into 0..3599:
  // -1 becomes 3599 and reads "59:59".
  const qint64 s = ((seconds % 3600) + 3600) % 3600;
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

tixo::Json requestMessage(const CallControlFacts& facts) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "mtfc";
  fillCallMembers(m, facts, "request", codeOf(facts.peer));
  return m;
}

tixo::Json acceptedMessage(const CallControlFacts& facts) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "mtfc";
  fillCallMembers(m, facts, "CALL_ACCEPTED", codeOf(facts.me));
  return m;
}

tixo::Json cancelMessage(const CallControlFacts& facts) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "mtfc";
  m["buildnumber"] = facts.buildNumber;
  fillCallMembers(m, facts, "cancel", codeOf(facts.peer));
  return m;
}

tixo::Json endCallPresence(const UserPtr& me, int buildNumber) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "msc";
  m["buildnumber"] = buildNumber;
  m["description"] = "endcall";
  m["usercode"] = utf8(codeOf(me));
  m["username"] = utf8(me ? me->userName : QString());
  m["groupcode"] = kEndCallGroup;
  m["roomcode"] = "";
  m["msgcode"] = kCallEnded;
  m["state"] = "online";
  return m;
}

QColor switchIconColor(bool hasSignaling, bool on) {
  // 0.1 * 255 is 25.5, which lround takes to 26; a plain cast would give 25.
  if (!hasSignaling) return QColor(255, 255, 255, int(std::lround(0.1 * 255)));
  // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would replace with
  // full opacity.
  return on ? QColor(Qt::white) : QColor::fromRgba(0x5AFFFFFFu);
}

QColor minimiseIconColor(bool inCall) {
  return inCall ? QColor::fromRgba(0x50FFFFFFu) : QColor(255, 255, 255, int(std::lround(0.1 * 255)));
}

QColor callLabelColor(bool inCall) {
  return inCall ? QColor::fromRgba(0x80FFFFFFu) : QColor(255, 255, 255, int(std::lround(0.1 * 255)));
}

QColor plainLabelColor() { return QColor::fromRgba(0x80FFFFFFu); }

QColor videoCaptionColor() { return QColor::fromRgba(0xAAFFFFFFu); }

bool isLandscape(QSizeF screen) { return screen.width() > screen.height(); }

// The shorter side sets the scale, and a square screen counts as portrait. 1920 x 1080 gives 1080
// / 390, about 2.77.
double videoScale(QSizeF screen) { return (isLandscape(screen) ? screen.height() : screen.width()) / 390.0; }

QRectF smallViewRect(QSizeF screen) {
  // Only the size is scaled, the margins are not: a 1170 x 2532 screen has scale 3 and a 270 x 480
  // view at (20, 64).
  const double k = videoScale(screen);
  if (isLandscape(screen)) return QRectF(20, 16, 160 * k, 90 * k);
  return QRectF(20, 64, 90 * k, 160 * k);
}

QRectF coverSource(QSizeF picture, QSizeF view) {
  // A size with a side of zero or less would lead to a division by zero below, so the whole
  // picture is returned.
  if (picture.isEmpty() || view.isEmpty()) return QRectF(QPointF(0, 0), picture);
  // The larger ratio fills both directions. A 640 x 480 picture in a 100 x 200 view has ratios
  // 0.156 and 0.417; the second shows 240 x 480 of it, starting 200 from the left.
  const double scale = std::max(view.width() / picture.width(), view.height() / picture.height());
  const QSizeF shown(view.width() / scale, view.height() / scale);
  return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
                shown);
}

double easeInOutExpo(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // The ends are returned exactly because the formulas only come near them: at 0 the first would
  // give about 0.0005.
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  // Both halves meet at 0.5 and mirror each other: 0.25 gives 0.015625 and 0.75 gives 0.984375.
  if (t < 0.5) return std::pow(2.0, 20.0 * t - 10.0) / 2.0;
  return (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
}

}  // namespace tixo::calls
