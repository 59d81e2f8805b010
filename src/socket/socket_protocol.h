#pragma once
// The shapes of the socket protocol: the `connectionCode` words, the
// server's plain control words, the task codes, the message builders (each
// puts its members in the order the peers expect, since the message's
// identity is a hash of its text) and that identity, the `qid`.
//
// Every builder answers a tixo::Json object; sendSignal (the provider)
// stamps issubwindow, uuid, usercode, buildnumber and qid afterwards.

#include "foundation/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tixo::socket::socket_protocol {

// --- words ---
inline constexpr std::string_view kPresence = "msc";
inline constexpr std::string_view kTask = "mts";
inline constexpr std::string_view kMemberIncome = "mic";
inline constexpr std::string_view kChatMessage = "mcm";
inline constexpr std::string_view kCallControl = "mtfc";
// The relay's push of a call to its callee ({"data": the call's payload}),
// where no push service exists; only the phone layout reads it.
inline constexpr std::string_view kCallPush = "push";
inline constexpr std::string_view kHeartbeat = "heartbeat";

// The server's plain control words (a chunk that is one of these is no JSON).
inline constexpr std::string_view kReqDeviceInfo = "req_deviceInfo";
inline constexpr std::string_view kReqInfo = "REQINFO";
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kCheckin = "checkin";
inline constexpr std::string_view kCheckinOk = "checkinok";
bool isControlWord(std::string_view text);

// A chat notice carries this many UTF-16 units of the message text.
inline constexpr qsizetype kChatNoticeTextUnits = 20;

// --- identity ---
// The 30-bit message identity: Jenkins one-at-a-time over the UTF-16 code
// units of the JSON text (32-bit unsigned arithmetic), low 30 bits, 0
// replaced by 1.
std::uint32_t qidHash(QStringView text);
// The same over UTF-8 text, without building a QString (ill-formed bytes
// count as U+FFFD, as the decoder would read them).
std::uint32_t qidHashUtf8(std::string_view utf8);
// When the message has no `qid`, adds the hash of its compact text as `qid`
// (a JSON number). Answers the hash of the text as it was before this call,
// which the queue compares with the queued messages' qids.
std::uint32_t stampQid(tixo::Json& message);

// The first n UTF-16 units of text (the whole text when shorter), one unit
// fewer when the cut would split a surrogate pair.
QString cutUtf16(const QString& text, qsizetype n);

// The room-notice task code for the notice's new state: "Y" and any
// unexpected state "notice_registration", "N" "notice_disable", "D"
// "notice_delete".
QString articleTaskCode(const QString& state);

// --- builders ---
// The initial shared presence message.
tixo::Json initialPresence(int buildnumber, const QString& appinfo);

// Heartbeats, values taken from the presence message (which the heartbeat
// has updated first); currentedrcode only when a record is open.
tixo::Json heartbeatShort(const tixo::Json& presence, const std::optional<QString>& currentedrcode,
                          std::int64_t count);
tixo::Json heartbeatFull(const tixo::Json& presence, const std::optional<QString>& currentedrcode,
                         std::int64_t count);

// The offline and terminate messages (no connectionCode).
tixo::Json stateMessage(const QString& appinfo, const QString& groupcode, const QString& usercode,
                        bool issubwindow, const QString& state, const QString& description);

// A task broadcast ("mts").
tixo::Json taskMessage(int buildnumber, const QString& usercode, const QString& groupcode,
                       const std::optional<QStringList>& target_roomcodes, const QStringList& receivers,
                       bool issubwindow, const QString& taskcode, const tixo::Json& data);

// The school-record task ("mts" with `edrinfo`).
struct EdrTask {
  QString appinfo;
  QString username;
  QString usercode;
  bool issubwindow = false;
  QString groupcode;
  QString edrcode;  // the open record
  QString tabcode;
  QString scope;                    // the `updatescope` word
  std::optional<QString> dataCode;  // none writes the word null into `key`
  QString description;              // left out when empty
};
tixo::Json edrTaskMessage(const EdrTask& task);

// A room-notice announcement ("msc" carrying a task).
tixo::Json articleMessage(int buildnumber, const QString& usercode, const QString& groupcode,
                          const QString& roomcode, bool issubwindow, const QString& taskcode,
                          const tixo::Json& data);

// The presence of a desktop sub-window screen.
tixo::Json subWindowPresence(int buildnumber, const QString& usercode, const QString& username,
                             const QString& groupcode, const QString& roomcode);

// A chat notice ("mcm"): with text after a stored message, without text (and
// with receivers) for a guarded send.
tixo::Json chatNotice(int buildnumber, const QString& usercode, const QString& username,
                      const QString& groupcode, const QString& roomcode, const QString& msgcode,
                      const QStringList& receivers, const std::optional<QString>& text);

// Call control ("mtfc"); buildnumber left out when none.
struct CallControl {
  std::optional<int> buildnumber;
  QString calltype;
  QString callsignal;
  QString sessionId;
  QString calluuid;
  QString reciver;
  QString username;
  QString userimage;
  QString usercode;
  QString groupcode;
};
tixo::Json callControlMessage(const CallControl& call);

// A JSON list of texts.
tixo::Json textList(const QStringList& texts);

}  // namespace tixo::socket::socket_protocol
