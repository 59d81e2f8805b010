#pragma once
// Bringing content from outside a chat room into rooms: the share page
// (shareTofriend) lets the user choose people and rooms and sends a
// forwarded message or shared items to each; share_completion sends them
// into one conversation; apipickFiles_or_shareStart checks picked files
// against the send limits, sorts them into content kinds and sends one
// message per file. The messages go through apiTixoSendMessage
// (socket/chat_send.h).

#include "foundation/clock.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "socket/api_chat_drive.h"
#include "widgets/screen_args.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tixo::socket::api_chatDrive {

// At most this many files, and this many bytes in all, go out at once (the
// byte limit is the server's upload bound, not 300 MiB).
inline constexpr int kMaxFilesPerSend = 30;
inline constexpr qint64 kMaxBytesPerSend = 300'102'400;
inline const QString kTooManyFilesText = QStringLiteral("한번에 보낼 수 있는 파일 메시지는 30개입니다.");
inline const QString kTooLargeText = QStringLiteral("한번에 보낼 수 있는 파일은 300MB 를 넘길 수 없습니다.");

// Pause between the targets of one share.
inline constexpr tixo::Millis kShareTargetPause{50};

// --- the share page ---
// The screen the share opens (the profile screens register it) and its
// arguments.
struct SharePageArgs {
  static constexpr char kScreen[] = "VekoReceiveSharingIntentView";
  bool hasMessage = false;
  QString chatMessage{};  // the forwarded message's JSON text, empty without one
  int shareRequest = -1;  // the id to answer with
  static constexpr auto fields() {
    return std::tuple{tixo::shell::arg("hasMessage", &SharePageArgs::hasMessage),
                      tixo::shell::arg("chatMessage", &SharePageArgs::chatMessage),
                      tixo::shell::arg("shareRequest", &SharePageArgs::shareRequest)};
  }
};
inline const QString kSharePageName = QString::fromLatin1(SharePageArgs::kScreen);

// What the user chose on the share page. users with code "0" stand for the
// user's own room; exturn is set when the user chose to leave the
// application with the content.
struct ShareSelection {
  QList<UserPtr> users;
  QList<VekoChatDataPtr> chatdrivers;
  std::optional<bool> exturn;
};
// The share page calls this once when it closes: with the choice, or none
// when it closed without one. Unknown or answered ids are ignored.
void finishShareSelection(int shareRequest, std::optional<ShareSelection> selection);

// Opens the share page for the shared items or the message and sends what
// the user chose. Answers exturn when the user chose to leave the
// application, false after the sends, none when the page closed without an
// answer (the caller's follow-up then does not run).
QCoro::Task<std::optional<bool>> shareTofriend(QObject* context, UserPtr user,
                                               std::optional<QList<tixo::Json>> sharedItems,
                                               ChatMessagePtr chatMessage = nullptr);

// Sends a forwarded message, or the shared items (maps with "type" "text",
// "url" or anything else for a file, "path" and optionally "message"), into
// one conversation; completes when every send has finished (the per-file
// sends are started, not waited for). A conversation not yet on the server
// is created by its first text send.
QCoro::Task<> share_completion(QObject* context, VekoChatDataPtr room, UserPtr user, ChatMessagePtr message,
                               std::optional<QList<tixo::Json>> sharedItems);

// Checks the limits (the alert, waited for, and nothing sent when over),
// then sends the files kind by kind, one message per file.
QCoro::Task<> apipickFiles_or_shareStart(QObject* context, VekoChatDataPtr room, QList<PickedFile> files);

// The files of one kind and their content information records, in order
// (images with their pixel size when it can be read).
struct ContentInfomation {
  QStringList FILES;
  QList<tixo::Json> INFO;
};
QCoro::Task<ContentInfomation> gen_ContentInfomation(VekoChatDataPtr room, QList<PickedFile> files,
                                                     QString kind);

// Asks for the storage permission when it is denied; nothing depends on the
// outcome.
QCoro::Task<> checkFilePermission();

// Lets the user pick files with the platform's file picker and sends them
// into the room.
QCoro::Task<> pickFilesAndSend(QObject* context, VekoChatDataPtr room);

}  // namespace tixo::socket::api_chatDrive
