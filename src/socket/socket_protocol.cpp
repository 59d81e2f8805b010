/*
 * Builds the JSON messages of the socket connection and supplies the helpers around them: the
 * control-word test, the qid hash and a text cut that keeps surrogate pairs whole. The builders
 * share no state: each fills a new object from its arguments, and the heartbeats copy fields out
 * of a presence object such as the one initialPresence makes. Several optional values leave out
 * their key when absent, so receivers see no null for them. stampQid belongs after a message is
 * complete, because its hash covers the whole serialized text.
 */
#include "socket/socket_protocol.h"

#include "foundation/json_write.h"

#include <array>

namespace tixo::socket::socket_protocol {

namespace {

tixo::Json js(const QString& s) { return tixo::Json(s.toStdString()); }

// A member of the presence message as it is, or the empty text when absent.
tixo::Json presenceValue(const tixo::Json& presence, const char* key) {
  // The value keeps its JSON type, so a list stays a list. A presence that is not an object gives
  // "" for every key.
  if (presence.is_object()) {
    auto it = presence.find(key);
    if (it != presence.end()) return *it;
  }
  return tixo::Json("");
}

// One step of the one-at-a-time mix.
constexpr std::uint32_t mix(std::uint32_t h, std::uint32_t unit) {
  // Unsigned arithmetic wraps at 32 bits by the language rules, and the hash depends on that.
  h += unit;
  h += h << 10;
  h ^= h >> 6;
  return h;
}

constexpr std::uint32_t finish(std::uint32_t h) {
  // For the text "a" these steps give 0xCA2E9442 and the mask leaves 0x0A2E9442. For an empty text
  // the value stays 0, so 1 is returned.
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  // The peers keep qids as 30-bit values; 0 means "no qid" to them.
  h &= 0x3FFFFFFFu;
  return h == 0 ? 1u : h;
}

}  // namespace

bool isControlWord(std::string_view text) {
  static constexpr std::array kWords{kReqDeviceInfo, kReqInfo, kOk, kCheckin, kCheckinOk};
  for (std::string_view w : kWords) {
    // Only the whole text counts: with a trailing space or newline it is no control word.
    if (w == text) return true;
  }
  return false;
}

std::uint32_t qidHash(QStringView text) {
  std::uint32_t h = 0;
  // Works on UTF-16 units, so a character stored as a surrogate pair is mixed in twice, once per
  // half.
  for (QChar c : text) h = mix(h, c.unicode());
  return finish(h);
}

std::uint32_t qidHashUtf8(std::string_view utf8) {
  // The loop below reads the bytes after a lead byte without testing for the end, so only valid
  // UTF-8 may reach it. Other input is decoded to a QString first, where replacement characters
  // stand for the bad bytes, and is hashed from there.
  if (!tixo::isValidUtf8(utf8)) {
    const QString decoded = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return qidHash(decoded);
  }
  std::uint32_t h = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    // The lead byte tells the length, and the low six bits of each later byte are joined on. 0xC3
    // 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, and 0xEA 0xB0 0x80 gives 0xAC00.
    std::uint32_t cp = *p;
    if (cp < 0x80) {
      ++p;
    } else if (cp < 0xE0) {
      cp = ((cp & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else if (cp < 0xF0) {
      cp = ((cp & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      p += 3;
    } else {
      cp = ((cp & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      p += 4;
    }
    // Split into the pair that a QString would hold, to match qidHash: U+1F600 leaves 0xF600,
    // which gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      h = mix(h, 0xD800u + (cp >> 10));
      h = mix(h, 0xDC00u + (cp & 0x3FFu));
    } else {
      h = mix(h, cp);
    }
  }
  return finish(h);
}

std::uint32_t stampQid(tixo::Json& message) {
  // Serialized before the qid is added, so the hash does not cover it. A message that already has
  // a qid keeps it, and the returned value is then the hash of the text with that qid inside.
  const std::string text = tixo::jsonText(message);
  const std::uint32_t hash = qidHashUtf8(text);
  if (message.is_object() && !message.contains("qid")) message["qid"] = hash;
  return hash;
}

QString cutUtf16(const QString& text, qsizetype n) {
  if (n <= 0) return QString();
  if (text.size() <= n) return text;
  // With n = 3, "ab" followed by U+1F600 has 4 units; units 2 and 3 are the pair, so the cut moves
  // to 2 and "ab" is returned. at(cut) is in range because the text is longer than n here.
  qsizetype cut = n;
  // A high surrogate as the last unit kept would leave half a character,
  // which no UTF-8 encoder can write.
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

QString articleTaskCode(const QString& state) {
  if (state == QLatin1String("N")) return QStringLiteral("notice_disable");
  if (state == QLatin1String("D")) return QStringLiteral("notice_delete");
  // Any other state, an empty one included, counts as a registration.
  return QStringLiteral("notice_registration");
}

tixo::Json textList(const QStringList& texts) {
  // Starting from an array makes an empty list come out as [] and not as null.
  tixo::Json list = tixo::Json::array();
  for (const QString& t : texts) list.push_back(js(t));
  return list;
}

tixo::Json initialPresence(int buildnumber, const QString& appinfo) {
  // Texts and lists start empty, not absent. issubwindow is not among the keys, and heartbeatFull
  // sends false for it until a boolean is set.
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kPresence;
  m["buildnumber"] = buildnumber;
  m["appinfo"] = js(appinfo);
  m["username"] = "";
  m["usercode"] = "";
  m["usergrouplist"] = tixo::Json::array();
  m["roomlist"] = tixo::Json::array();
  m["groupcode"] = "";
  m["roomcode"] = "";
  m["msgcode"] = "";
  m["receivers"] = tixo::Json::array();
  m["calluuid"] = "";
  m["state"] = "online";
  return m;
}

tixo::Json heartbeatShort(const tixo::Json& presence, const std::optional<QString>& currentedrcode,
                          std::int64_t count) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kHeartbeat;
  m["usercode"] = presenceValue(presence, "usercode");
  m["state"] = presenceValue(presence, "state");
  m["groupcode"] = presenceValue(presence, "groupcode");
  m["roomcode"] = presenceValue(presence, "roomcode");
  if (currentedrcode) m["currentedrcode"] = js(*currentedrcode);
  m["description"] = "HB-" + std::to_string(count);
  return m;
}

tixo::Json heartbeatFull(const tixo::Json& presence, const std::optional<QString>& currentedrcode,
                         std::int64_t count) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kHeartbeat;
  m["appinfo"] = presenceValue(presence, "appinfo");
  m["state"] = presenceValue(presence, "state");
  m["groupcode"] = presenceValue(presence, "groupcode");
  m["roomcode"] = presenceValue(presence, "roomcode");
  if (currentedrcode) m["currentedrcode"] = js(*currentedrcode);
  m["usercode"] = presenceValue(presence, "usercode");
  m["username"] = presenceValue(presence, "username");
  tixo::Json sub = presenceValue(presence, "issubwindow");
  // presenceValue gives "" for an absent key, so the type test is what keeps this field a boolean.
  m["issubwindow"] = sub.is_boolean() ? sub : tixo::Json(false);
  m["description"] = "HB-" + std::to_string(count);
  return m;
}

tixo::Json stateMessage(const QString& appinfo, const QString& groupcode, const QString& usercode,
                        bool issubwindow, const QString& state, const QString& description) {
  // Unlike the other message builders here, this one sets no connectionCode.
  tixo::Json m = tixo::Json::object();
  m["appinfo"] = js(appinfo);
  m["groupcode"] = js(groupcode);
  m["usercode"] = js(usercode);
  m["issubwindow"] = issubwindow;
  m["state"] = js(state);
  m["description"] = js(description);
  return m;
}

tixo::Json taskMessage(int buildnumber, const QString& usercode, const QString& groupcode,
                       const std::optional<QStringList>& target_roomcodes, const QStringList& receivers,
                       bool issubwindow, const QString& taskcode, const tixo::Json& data) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kTask;
  m["buildnumber"] = buildnumber;
  m["usercode"] = js(usercode);
  m["groupcode"] = js(groupcode);
  // An absent value leaves out the key, while an empty list is sent as [].
  if (target_roomcodes) m["target_roomcodes"] = textList(*target_roomcodes);
  m["receivers"] = textList(receivers);
  m["issubwindow"] = issubwindow;
  m["state"] = "online";
  tixo::Json task = tixo::Json::object();
  task["taskcode"] = js(taskcode);
  task["data"] = data;
  m["task"] = std::move(task);
  return m;
}

tixo::Json edrTaskMessage(const EdrTask& t) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kTask;
  m["appinfo"] = js(t.appinfo);
  m["date"] = "";
  m["username"] = js(t.username);
  m["usercode"] = js(t.usercode);
  m["issubwindow"] = t.issubwindow;
  m["groupcode"] = js(t.groupcode);
  m["roomcode"] = "edr_record_view";
  m["currentedrcode"] = js(t.edrcode);
  tixo::Json edrinfo = tixo::Json::object();
  edrinfo["edrcode"] = js(t.edrcode);
  edrinfo["tabcode"] = js(t.tabcode);
  // Scope "A" with data code "12" gives "A:12"; without a data code it gives "A:null".
  edrinfo["key"] = js(t.scope + QLatin1Char(':') + t.dataCode.value_or(QStringLiteral("null")));
  edrinfo["updatescope"] = js(t.scope);
  tixo::Json task = tixo::Json::object();
  task["taskcode"] = "EDR_TASK";
  task["edrinfo"] = std::move(edrinfo);
  m["task"] = std::move(task);
  m["receivers"] = tixo::Json::array();
  if (!t.description.isEmpty()) m["description"] = js(t.description);
  return m;
}

tixo::Json articleMessage(int buildnumber, const QString& usercode, const QString& groupcode,
                          const QString& roomcode, bool issubwindow, const QString& taskcode,
                          const tixo::Json& data) {
  tixo::Json m = tixo::Json::object();
  // The message carries a task but goes under the presence code, so SocketDispatcher::dispatch
  // would only log one like it and not start process_about_task.
  m["connectionCode"] = kPresence;
  m["buildnumber"] = buildnumber;
  m["usercode"] = js(usercode);
  m["groupcode"] = js(groupcode);
  m["roomcode"] = js(roomcode);
  m["receivers"] = tixo::Json::array();
  m["issubwindow"] = issubwindow;
  m["state"] = "online";
  tixo::Json task = tixo::Json::object();
  task["taskcode"] = js(taskcode);
  task["data"] = data;
  m["task"] = std::move(task);
  return m;
}

tixo::Json subWindowPresence(int buildnumber, const QString& usercode, const QString& username,
                             const QString& groupcode, const QString& roomcode) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kPresence;
  m["buildnumber"] = buildnumber;
  m["usercode"] = js(usercode);
  m["username"] = js(username);
  m["groupcode"] = js(groupcode);
  m["roomcode"] = js(roomcode);
  m["msgcode"] = "";
  m["state"] = "online";
  return m;
}

tixo::Json chatNotice(int buildnumber, const QString& usercode, const QString& username,
                      const QString& groupcode, const QString& roomcode, const QString& msgcode,
                      const QStringList& receivers, const std::optional<QString>& text) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kChatMessage;
  m["buildnumber"] = buildnumber;
  m["usercode"] = js(usercode);
  m["username"] = js(username);
  m["groupcode"] = js(groupcode);
  m["roomcode"] = js(roomcode);
  m["msgcode"] = js(msgcode);
  m["receivers"] = textList(receivers);
  // The limit counts UTF-16 units, and cutUtf16 may keep one fewer so that the cut does not split
  // a pair before js() converts the text to UTF-8.
  if (text) m["text"] = js(cutUtf16(*text, kChatNoticeTextUnits));
  m["state"] = "online";
  return m;
}

tixo::Json callControlMessage(const CallControl& c) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = kCallControl;
  // Without a build number the key is left out, while the text fields below are sent even when
  // empty.
  if (c.buildnumber) m["buildnumber"] = *c.buildnumber;
  m["calltype"] = js(c.calltype);
  m["callsignal"] = js(c.callsignal);
  m["sessionId"] = js(c.sessionId);
  m["calluuid"] = js(c.calluuid);
  m["reciver"] = js(c.reciver);
  m["username"] = js(c.username);
  m["userimage"] = js(c.userimage);
  m["usercode"] = js(c.usercode);
  m["groupcode"] = js(c.groupcode);
  return m;
}

}  // namespace tixo::socket::socket_protocol
