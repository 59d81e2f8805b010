/*
 * Turns the chat room's inputs into decisions, colours and JSON messages, and leaves acting on
 * them to the caller. An Enter press passes through enterKeyInputOf, which flattens the Qt event
 * into plain fields, and then decideEnter; the flag that comes back has to be handed in again with
 * the next press. A prompt text is split into a command and an argument, which together select an
 * effect and a confirmation line.
 */
#include "chatroom/chat_room_rules.h"

#include "foundation/labels.h"
#include "socket/socket_protocol.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <initializer_list>

namespace tixo::chatroom {

namespace {

std::string js(const QString& text) { return text.toStdString(); }

bool isOneOf(const QString& word, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (word == QString::fromUtf8(w)) return true;
  }
  return false;
}

}  // namespace

std::optional<QString> fileLimitAlert(qsizetype fileCount, double totalBytes) {
  if (totalBytes > double(kMaxBytesPerSend)) return kTooManyBytesText;
  if (fileCount > kMaxFilesPerSend) return kTooManyFilesText;
  return std::nullopt;
}

QString previewTitle(qsizetype fileCount) {
  QString title = getLocalizedLabel(QStringLiteral("preview"));
  if (fileCount >= 2) {
    title += QStringLiteral(" / ") + getCountedLabel(QStringLiteral("item_count"), fileCount);
  }
  return title;
}

bool previewsAsPicture(const QString& fileName) {
  const QString lower = fileName.toLower();
  for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp"}) {
    if (lower.endsWith(QLatin1String(ext))) return true;
  }
  return false;
}

PromptCommand promptCommandOf(const QString& input) {
  PromptCommand out;
  // The prefix has 8 characters, so 9 means at least one follows it. The input itself is not
  // trimmed: a blank before the @ makes the next test fail.
  if (input.trimmed().isEmpty() || input.size() < 9) return out;
  if (input.left(8).toLower() != QLatin1String("@prompt:")) return out;
  // Set before parsing, so "@prompt:xyz" still reports a prompt text, with effect none and no
  // line.
  out.isPromptText = true;

  // Single blanks separate the pieces; one empty first piece (a blank
  // right after the colon) is dropped, a second one is not.
  QStringList pieces = input.mid(8).split(QLatin1Char(' '));
  // For "@prompt: ads on" the split gives "", "ads", "on" and this leaves "ads", "on". With two
  // blanks after the colon the command stays empty and nothing is chosen.
  if (!pieces.isEmpty() && pieces.first().isEmpty()) pieces.removeFirst();
  if (pieces.size() < 2) return out;
  const QString command = pieces.first().toLower();
  // The last piece is the argument, whatever stands between: "ads now on" switches on, while a
  // trailing blank makes it empty and matches nothing.
  const QString argument = pieces.last().toLower();

  const auto choose = [&out](PromptEffect effect, const char* line) {
    out.effect = effect;
    out.line = QString::fromUtf8(line);
  };
  const bool on = isOneOf(argument, {"on", "true", "켜기"});
  const bool off = isOneOf(argument, {"off", "false", "끄기"});

  if (isOneOf(command, {"advertisement", "ad", "ads", "commercial", "광고"})) {
    if (on)
      choose(PromptEffect::commercialOn, "테스트 광고 on!");
    else if (off)
      choose(PromptEffect::commercialOff, "테스트 광고 off!");
  } else if (isOneOf(command, {"clear", "remove", "delete", "restore"})) {
    if (isOneOf(argument, {"cache", "caches", "cachedata", "appcache", "cachedfiles"}))
      choose(PromptEffect::clearCache, "캐시 삭제 완료!");
  } else if (isOneOf(command, {"summary", "report"})) {
    struct Summary {
      std::initializer_list<const char*> arguments;
      const char* line;
    };
    const Summary summaries[] = {
        {{"chat"}, "채팅 대화 정보 요약하기."},
        {{"total", "wholedata", "all"}, "모든 채팅 정보 요약하기."},
        {{"wholefiles", "files", "allfiles"}, "모든 첨부파일 정보 요약하기."},
        {{"image", "pic", "images"}, "채팅 이미지 정보 요약하기."},
        {{"documents", "문서", "doc"}, "채팅 문서 정보 요약하기."},
        {{"video", "movie", "videos", "movies"}, "채팅 동영상 정보 요약하기."},
        {{"sound", "sounds"}, "채팅 음원 파일 정보 요약하기."},
        {{"executable", "execute", "executes", "executefiles"}, "채팅 실행파일 정보 요약하기."},
        {{"archive", "zip", "archives"}, "채팅 아카이브 파일 정보 요약하기."},
        {{"links", "link", "url"}, "공유된 링크 요약하기."},
    };
    for (const Summary& s : summaries) {
      if (isOneOf(argument, s.arguments)) {
        // Summaries carry a line but no effect, so effect none alone does not mean that nothing
        // was recognised; line tells the two apart.
        choose(PromptEffect::none, s.line);
        break;
      }
    }
  } else if (isOneOf(command, {"debug", "디버그"})) {
    if (on)
      choose(PromptEffect::debugOn, "디버그 모드 on!");
    else if (off)
      choose(PromptEffect::debugOff, "디버그 모드 off!");
  } else if (command == QLatin1String("game")) {
    // The game switch confirms with the debug line, as the other clients do.
    if (isOneOf(argument, {"on", "true"}))
      choose(PromptEffect::gameOn, "디버그 모드 on!");
    else if (isOneOf(argument, {"off", "false"}))
      choose(PromptEffect::gameOff, "디버그 모드 off!");
  }
  return out;
}

EnterDecision decideEnter(const EnterKeyInput& in) {
  EnterDecision d;
  // Repeats and other keys return the default decision, ignore with an unset flag, so the
  // remembered modifier state survives them.
  if (!in.isEnter || !in.isFirstKeyDown) return d;
  if (in.composing) {
    const bool endsWithLineFeed = in.character && in.character->endsWith(QLatin1Char('\n'));
    // After Shift+Enter the remembered flag is true, so the next plain Enter while composing is
    // left to the field and records false; the one after that can send.
    if (!in.modifier && !in.lastEnterHadModifier && !endsWithLineFeed) {
      d.action = EnterAction::sendComposing;
      d.lastEnterHadModifier = false;
      return d;
    }
    // The input method finishes its syllable and the field takes the key.
    d.lastEnterHadModifier = in.modifier;
    return d;
  }
  // Tested before the attachment check, so line breaks can still be typed while an attachment is
  // busy.
  if (in.modifier) {
    d.action = EnterAction::insertNewline;
    d.lastEnterHadModifier = true;
    return d;
  }
  if (in.isAttachmentBusy) return d;
  d.action = EnterAction::send;
  d.lastEnterHadModifier = false;
  return d;
}

EnterKeyInput enterKeyInputOf(const QKeyEvent& event, bool composing, bool lastEnterHadModifier,
                              bool isAttachmentBusy) {
  EnterKeyInput in;
  in.isEnter = event.key() == Qt::Key_Return && !(event.modifiers() & Qt::KeypadModifier);
  in.isFirstKeyDown = event.type() == QEvent::KeyPress && !event.isAutoRepeat();
  in.modifier = bool(event.modifiers() &
                     (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  in.composing = composing;
  if (!event.text().isEmpty()) in.character = event.text();
  in.lastEnterHadModifier = lastEnterHadModifier;
  in.isAttachmentBusy = isAttachmentBusy;
  return in;
}

std::optional<QColor> paletteColor(int index) {
  // The range test must precede the cast: -1 as size_t would become a huge index.
  if (index < 0 || index >= int(kRoomBackgroundPalette.size())) return std::nullopt;
  return QColor::fromRgba(kRoomBackgroundPalette[std::size_t(index)]);
}

QColor panelColor(const QColor& room, int index, double ratio) {
  const double r = index < 1 ? 0.0 : ratio;
  const auto mix = [r](int roomChannel, int whiteChannel) {
    // With index 1, ratio 0.5 and a room red of 0xC9 (201), the mix is 201 * 0.5 + 252 * 0.5 =
    // 226.5, rounded to 227. Nothing is clamped, so ratio has to lie within 0 to 1 to guarantee
    // valid channels.
    return int(std::lround(roomChannel * r + whiteChannel * (1.0 - r)));
  };
  return QColor(mix(room.red(), 0xFC), mix(room.green(), 0xFC), mix(room.blue(), 0xFE), 0xFF);
}

tixo::Json roomPresence(int buildnumber, const QString& groupcode, const QString& roomcode,
                        const QString& usercode, const QString& username, const QString& description) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = socket::socket_protocol::kPresence;
  m["buildnumber"] = buildnumber;
  m["groupcode"] = js(groupcode);
  m["roomcode"] = js(roomcode);
  m["usercode"] = js(usercode);
  m["receivers"] = tixo::Json::array();
  m["username"] = js(username);
  m["msgcode"] = nullptr;
  m["description"] = js(description);
  m["state"] = "online";
  return m;
}

tixo::Json roomChatNotice(int buildnumber, const QString& usercode, const QString& username,
                          const QString& groupcode, const QString& roomcode, const QString& msgcode,
                          const QString& text, const std::optional<QString>& date) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = socket::socket_protocol::kChatMessage;
  m["buildnumber"] = buildnumber;
  m["usercode"] = js(usercode);
  m["username"] = js(username);
  m["groupcode"] = js(groupcode);
  m["roomcode"] = js(roomcode);
  m["msgcode"] = js(msgcode);
  m["receivers"] = tixo::Json::array();
  m["text"] = js(socket::socket_protocol::cutUtf16(text, socket::socket_protocol::kChatNoticeTextUnits));
  // Without a date the key is left out, not set to null.
  if (date) m["date"] = js(*date);
  m["state"] = "online";
  return m;
}

tixo::Json roomTaskData(const QString& method, const QString& groupcode, const QString& roomcode,
                        const QString& usercode) {
  tixo::Json data = tixo::Json::object();
  data["method"] = js(method);
  data["groupcode"] = js(groupcode);
  data["roomcode"] = js(roomcode);
  data["usercode"] = js(usercode);
  return data;
}

QString withoutBlanks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    // Only these three characters go; tabs and other Unicode spaces stay in the result.
    if (c != QLatin1Char(' ') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) out.append(c);
  }
  return out;
}

QString safeDecodeUriComponent(const QString& path) {
  static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
  // A lone percent sign, as in "100%.png", is no escape and the path returns as it came;
  // "a%20b.txt" goes on and becomes "a b.txt".
  if (!escape.match(path).hasMatch()) return path;
  const QByteArray decoded = QByteArray::fromPercentEncoding(path.toUtf8());
  // Invalid UTF-8 shows up as the replacement character: "%FF" decodes to it, and the original is
  // returned. A path that already held that character can't be judged this way and is returned
  // decoded.
  const QString text = QString::fromUtf8(decoded);
  // Bytes that are no UTF-8 are not a path this system wrote.
  if (text.contains(QChar::ReplacementCharacter) && !path.contains(QChar::ReplacementCharacter)) return path;
  return text;
}

QStringList pathCandidates(const QString& path) {
  QStringList paths{path};
  const QString decoded = safeDecodeUriComponent(path);
  if (decoded != path) paths.append(decoded);
  return paths;
}

qint64 messageNumber(const QString& code) {
  bool ok = false;
  const qint64 n = code.toLongLong(&ok);
  // toLongLong clears ok for empty, non-numeric and overflowing text, so these give -1 just as
  // negative numbers do; 0 is accepted.
  return ok && n >= 0 ? n : -1;
}

bool reloadsOnConnectivity(const QList<tixo::platform::ConnectivityKind>& kinds, bool desktop) {
  using tixo::platform::ConnectivityKind;
  if (kinds.isEmpty()) return false;
  // Only the first kind decides, here and in isOffline; later entries are not read. On desktop the
  // result is the exact opposite of isOffline, empty list included.
  const ConnectivityKind first = kinds.first();
  if (desktop) return first != ConnectivityKind::none;
  return first == ConnectivityKind::wifi || first == ConnectivityKind::mobile;
}

bool isOffline(const QList<tixo::platform::ConnectivityKind>& kinds) {
  return kinds.isEmpty() || kinds.first() == tixo::platform::ConnectivityKind::none;
}

}  // namespace tixo::chatroom
