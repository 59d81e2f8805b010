#pragma once
// The chat room's pure rules, apart from its state so that each is a plain
// function of its inputs: the file limits of one send, the prompt commands
// of the user's own room, the Enter key decision, the room colours, the
// shapes of the room's socket messages and a few text helpers.

#include "foundation/json.h"
#include "platform/connectivity.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QKeyEvent;

namespace tixo::chatroom {

// --- one send of files ---
// At most this many files and bytes go in one send (a pick, a paste, a drop).
inline constexpr int kMaxFilesPerSend = 30;
inline constexpr qint64 kMaxBytesPerSend = 300'102'400;
// A paste reads one file more than the limit, so that the limit's alert
// shows instead of a silent cut.
inline constexpr int kPastedFilesRead = kMaxFilesPerSend + 1;

inline const QString kTooManyFilesText = QStringLiteral("한번에 보낼 수 있는 파일 메시지는 30개입니다.");
inline const QString kTooManyBytesText =
    QStringLiteral("한번에 보낼 수 있는 파일은 300MB 를 넘길 수 없습니다.");
inline const QString kUnsupportedPasteText = QStringLiteral("붙여넣기를 지원하지 않는 형식입니다.");

// The limit alert's text for a batch, or none within the limits. The size
// text wins when both limits are passed.
std::optional<QString> fileLimitAlert(qsizetype fileCount, double totalBytes);

// The preview sheet's title: the localized "preview", with " / " + count +
// "count_unit" from two files on.
QString previewTitle(qsizetype fileCount);

// The preview shows the picture itself for these names (lower-cased).
bool previewsAsPicture(const QString& fileName);

// --- prompt commands of the user's own room ---
enum class PromptEffect { none, commercialOn, commercialOff, clearCache, debugOn, debugOff, gameOn, gameOff };
struct PromptCommand {
  // The text began with "@prompt:" (and had 9 characters or more).
  bool isPromptText = false;
  PromptEffect effect = PromptEffect::none;
  // The confirmation line appended to the input, when one was chosen.
  std::optional<QString> line;
};
// What an input text asks for as a prompt command.
PromptCommand promptCommandOf(const QString& input);

// --- the Enter key of the message input (desktop) ---
struct EnterKeyInput {
  // The main Enter key (the numeric keypad's is another key).
  bool isEnter = false;
  // A key-down event that is no repeat.
  bool isFirstKeyDown = false;
  // Shift, Control, Alt or Meta held.
  bool modifier = false;
  // The input method is composing (a valid composing range).
  bool composing = false;
  // The event's character, when it has one.
  std::optional<QString> character;
  bool lastEnterHadModifier = false;
  bool isAttachmentBusy = false;
};
enum class EnterAction {
  ignore,         // the text field and the input method take the key
  sendComposing,  // send including the syllable being composed, then clear
  insertNewline,  // a line feed at the selection's base
  send,           // strip one final line feed, send, clear
};
struct EnterDecision {
  EnterAction action = EnterAction::ignore;
  // The new lastEnterHadModifier; none leaves it as it was.
  std::optional<bool> lastEnterHadModifier;
  bool handled() const { return action != EnterAction::ignore; }
};
EnterDecision decideEnter(const EnterKeyInput& in);
// The input from a Qt key event (Key_Return is the main Enter, Key_Enter
// the keypad's). composing comes from the field's preedit.
EnterKeyInput enterKeyInputOf(const QKeyEvent& event, bool composing, bool lastEnterHadModifier,
                              bool isAttachmentBusy);

// --- room colours ---
// The eight room colours by index; -1 (or any other index) is the default.
inline constexpr std::array<QRgb, 8> kRoomBackgroundPalette = {
    0xFFC9D8EA, 0xFFFAFAFA, 0xFFE7E7E7, 0xFFCCCDD0, 0xFFDAD8F5, 0xFFF3DDCD, 0xFFE4C1EA, 0xFFD6E6C9};
inline constexpr QRgb kDefaultRoomBackground = 0xFFC9D8EA;
// The palette entry of an index, or none outside 0..7.
std::optional<QColor> paletteColor(int index);
// The bottom panels: the room colour mixed with near-white 0xFFFCFCFE, the
// room's share being 0 for an index below 1 and ratio otherwise.
QColor panelColor(const QColor& room, int index, double ratio);

// --- socket messages of the room ---
// The room's presence ("msc"), members in the order the server reads them.
tixo::Json roomPresence(int buildnumber, const QString& groupcode, const QString& roomcode,
                        const QString& usercode, const QString& username, const QString& description);
// The new-message notice ("mcm") after a store: the text's first 20 UTF-16
// units (never half a surrogate pair); date (the resend's) when given.
tixo::Json roomChatNotice(int buildnumber, const QString& usercode, const QString& username,
                          const QString& groupcode, const QString& roomcode, const QString& msgcode,
                          const QString& text, const std::optional<QString>& date);
// The data of the room's tasks: {method, groupcode, roomcode, usercode}.
tixo::Json roomTaskData(const QString& method, const QString& groupcode, const QString& roomcode,
                        const QString& usercode);

// --- text and path helpers ---
// The text without blanks and line breaks (the emoji-only input).
QString withoutBlanks(const QString& text);
// The path percent-decoded when it holds an escape ("%" and two hex
// digits); unchanged when it holds none or does not decode.
QString safeDecodeUriComponent(const QString& path);
// The paths to try for a pasted or dropped file: as given first, then
// decoded when that differs.
QStringList pathCandidates(const QString& path);
// The numeric value of a message code; -1 for one that is not a whole
// non-negative number.
qint64 messageNumber(const QString& code);

// --- connectivity ---
// Whether a change to these kinds reloads the room. On desktop every
// connected medium counts (Ethernet and VPN included); phones reload on
// Wi-Fi and mobile data.
bool reloadsOnConnectivity(const QList<tixo::platform::ConnectivityKind>& kinds, bool desktop);
// Whether the kinds say there is no network at all.
bool isOffline(const QList<tixo::platform::ConnectivityKind>& kinds);

}  // namespace tixo::chatroom
