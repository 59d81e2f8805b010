#pragma once
// api_chatDrive: the chat send and share routines used outside a chat room's
// own input bar (texts, addresses and files shared into rooms, messages
// forwarded from a bubble, box notices). This header holds what they share:
// the content kinds and their labels, the local attachment and content
// information records, temporary codes, the date-time texts, the attachment
// addresses, and the hooks to parts of the application that are built
// elsewhere (dialogs, snacks, link previews, sounds, the message pool).
//
// The routines themselves live beside it:
//   socket/message_record.h  apiChatMessage_Record (upload and store)
//   socket/chat_send.h       apiTixoSendMessage, resend and delete of failed sends
//   socket/chat_send_guard.h simple messages and sends in the support user's name
//   socket/room_create.h     apiCreateNewRoom, complete_makeChat
//   widgets/chat_share.h      share_completion, shareTofriend, file picks

#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "platform/file_picker.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GroupMain;
class User;
class VekoChatData;
using UserPtr = std::shared_ptr<User>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::socket::api_chatDrive {

// The user code of the built-in support user, accepted as a sender besides
// the logged-in user.
inline const QString kSupportUserCode = QStringLiteral("1");

// The seven content kinds in the order the file sends walk them.
const QStringList& contentKindsInSendOrder();

// The kind of a file name by its extension: the text after the last ".", in
// lower case; a name without "." is its own extension. Unknown extensions
// are "UNDEFINED".
QString contentKindOfFileName(const QString& fileName);
// The extension as the content information record keeps it: the text after
// the last ".", case kept (the whole name when it has no ".").
QString extensionOfFileName(const QString& fileName);
// The last path component, after the last "/" or "\".
QString fileNameOfPath(const QString& path);

// The text of a file message of that kind ("사진", the localized "video", ...;
// "정의되지 않은 파일입니다." for any other kind or none).
QString labelOfContentKind(const std::optional<QString>& kind);

// The sender may send through these routines: the logged-in user or the
// support user.
bool isAcceptedSender(const QString& usercode);

// "temporary_code_" + a random number from 10000 to 99999 that no pending
// send and no pooled message holds.
QString newTemporaryCode();
// Pending sends hold their temporary code from the moment it is drawn until
// their send has ended, so that two of them never share one.
void holdTemporaryCode(const QString& code);
void releaseTemporaryCode(const QString& code);
bool isTemporaryCodeHeld(const QString& code);

// Date-time texts: now in UTC ("...Z") and in local time.
QString utcNowText();
QString localNowText();

// The members a picked image file's record gets once its message is stored,
// F being the stored file name; see attachmentAddressMembers.
// "https://H:P/getimage?type=chat&code=F" and the two thumbnails.
QString chatImageAddress(const QString& storedName);
QString chatImageThumbAddress(const QString& storedName, int width);
// "https://H:P/getfile?type=attachment&content_type=KIND&code=F".
QString chatFileAddress(const QString& kind, const QString& storedName);
// Writes the address members of kind K onto a local attachment record
// (IMAGE: file, thumb_w128, thumb_w256, filename; DOCUMENT: file and
// filename; the others file only).
void setAttachmentAddressMembers(tixo::Json& record, const QString& kind, const QString& storedName);

// One picked or shared file (path, name, size, identifier).
using PickedFile = tixo::platform::PickedFile;

// The content information record of a file: content_type, tag "chat",
// filename, extension, identifier, filesize and, when known, imagesize
// [width, height].
tixo::Json contentInformation(const PickedFile& file, const QString& kind,
                              std::optional<QSizeF> imageSize = std::nullopt);

// The local attachment record of one file of a file send: content_type,
// msgcode "undefined", usercode, userinfomation, index 9999999, fileindex,
// file, infomation (null without one), time (local now).
tixo::Json localAttachmentRecord(const QString& kind, const User& me, int fileIndex, const QString& path,
                                 const tixo::Json& information);

// --- what these routines need of other parts ---
// Each hook's owner installs it at start-up; tests install doubles. An empty
// hook keeps the default named beside it.
struct Hooks {
  // An alert on the current screen context: an optional title, the text and
  // one "ok" action; completes when it is closed. [logged only]
  std::function<QCoro::Task<>(QObject* context, std::optional<QString> title, QString text)> showAlert;
  // The short text snack (showVekoCommonTextSnack) at topLeft with the box
  // size; completes when it has closed. [nothing shown]
  std::function<QCoro::Task<>(QObject* context, QString text, QSize size, QPoint topLeft)> showTextSnack;
  // A box document is open in the box editor. [false]
  std::function<bool()> hasOpenBoxDocument;
  // The effect sound of a sent message. [silent]
  std::function<void()> playMessageSent;
  // Link previews: the addresses of a text, one normalised, the Open Graph
  // map of a page. [no addresses; unchanged; none]
  std::function<QStringList(QString text)> extractURLs;
  std::function<QString(QString url)> formatURL;
  std::function<QCoro::Task<std::optional<tixo::Json>>(QString url)> scrapeOGTags;
  // The interface holder's refresh of the logged-in user for a group
  // (updateLoginUserInfo). [nothing]
  std::function<QCoro::Task<>(std::shared_ptr<GroupMain> group, UserPtr user)> updateLoginUserInfo;
  // The message pool: the first message of that code, and removing every
  // message of that code. [the interface holder's messagePool list]
  std::function<ChatMessagePtr(QString code)> findPooledMessage;
  std::function<void(QString code)> removePooledMessages;
  // The storage permission: whether it is denied, and asking for it.
  // [granted; nothing to ask]
  std::function<QCoro::Task<QString>()> storagePermissionStatus;
  std::function<QCoro::Task<>()> requestStoragePermission;
};

Hooks& hooks();
void resetHooks();
// The names of the hooks nobody installed whose default stands in for the
// operation, in declaration order.
QStringList unsetHooks();

// --- callers' side: the hook or its default ---
QCoro::Task<> showAlert(QObject* context, std::optional<QString> title, QString text);
// Opens the alert without waiting for it to close.
void openAlert(QObject* context, std::optional<QString> title, QString text);
QCoro::Task<> showTextSnack(QObject* context, QString text, QSize size, QPoint topLeft);
bool hasOpenBoxDocument();
void playMessageSent();
QStringList extractURLs(const QString& text);
QString formatURL(const QString& url);
QCoro::Task<std::optional<tixo::Json>> scrapeOGTags(QString url);
QCoro::Task<> updateLoginUserInfo(std::shared_ptr<GroupMain> group, UserPtr user);
ChatMessagePtr findPooledMessage(const QString& code);
void removePooledMessages(const QString& code);
QCoro::Task<QString> storagePermissionStatus();
QCoro::Task<> requestStoragePermission();

// The size of the screen the context is shown on; 300 x 300 (and a console
// line) when it cannot be read.
QSize screenSizeOf(QObject* context);

// The link previews of a text: for each address, the cached preview of the
// same normalised address, else the page's map (added to the cache). A
// failing address is logged and skipped.
QCoro::Task<ChatMessage::EntryList> linkPreviewsOf(QString text);

}  // namespace tixo::socket::api_chatDrive
