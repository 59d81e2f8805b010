// Sharing into rooms and sending picked files.

#include "widgets/chat_share.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/file_picker.h"
#include "socket/chat_send.h"
#include "socket/room_create.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QStringDecoder>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <coroutine>
#include <exception>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace mcm = tixo::models::model_chat_message;

namespace {

// --- the share page's answer ---

struct PendingShare {
  // Set once. It turns a second answer into a no-op and lets the awaiter skip suspending when the
  // answer is already there.
  bool answered = false;
  // Still empty after an answer means that the page closed without a choice.
  std::optional<ShareSelection> selection;
  // The suspended shareTofriend, or null while it is not waiting.
  std::coroutine_handle<> waiter;
};

// Share requests waiting for their page, by request number. Neither the map nor the counter below
// has a lock, so both must be used from one thread.
QHash<int, std::shared_ptr<PendingShare>>& pendingShares() {
  static QHash<int, std::shared_ptr<PendingShare>> pending;
  return pending;
}

// Numbers start at 1, so 0 is never given to a request.
int nextShareRequest() {
  static int last = 0;
  return ++last;
}

struct ShareAwaiter {
  std::shared_ptr<PendingShare> pending;
  bool await_ready() const noexcept { return pending->answered; }
  void await_suspend(std::coroutine_handle<> h) noexcept { pending->waiter = h; }
  void await_resume() const noexcept {}
};

// A missing member, a null one and an item that is not an object all give an empty string. The
// object test comes first in the condition because the iterator of a non-object must not be
// dereferenced.
QString textMember(const tixo::Json& item, const char* key) {
  const auto it = item.is_object() ? item.find(key) : item.end();
  if (!item.is_object() || it == item.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// Percent-decoded as UTF-8; the text unchanged when it does not decode.
QString decodedPath(const QString& path) {
  // For example "a%20b.png" becomes "a b.png", while a lone "%FF" is not valid UTF-8 and the path
  // stays as it was. The decoder does its work in the conversion to QString, so hasError() has to
  // be asked after it. Stateless makes a sequence cut off at the end count as an error.
  const QByteArray bytes = QByteArray::fromPercentEncoding(path.toUtf8());
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder(bytes);
  return decoder.hasError() ? path : decoded;
}

// Asks the reader for the size without decoding the pixels. An unreadable file or a format that
// does not report its size gives nullopt.
std::optional<QSizeF> imagePixelSize(const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (!size.isValid()) return std::nullopt;
  return QSizeF(size);
}

}  // namespace

void finishShareSelection(int shareRequest, std::optional<ShareSelection> selection) {
  // take() removes the entry, so an unknown number or a repeated answer finds nothing and returns.
  const std::shared_ptr<PendingShare> pending = pendingShares().take(shareRequest);
  if (!pending || pending->answered) return;
  pending->answered = true;
  pending->selection = std::move(selection);
  // The answer is stored before this point because the resumed coroutine reads it. Without a
  // waiter nothing is resumed: the awaiter later sees the answered flag and goes straight on.
  // Clearing the handle keeps it from being resumed twice, and the lambda's copy of pending keeps
  // the state alive until then.
  if (auto h = std::exchange(pending->waiter, {})) {
    // Resumed from the event loop, never inside the page's closing code.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h, pending] { h.resume(); }, Qt::QueuedConnection);
  }
}

// Returns false when there is nothing to share or after the sends have run, nullopt when the page
// gave no selection, and otherwise the page's own exturn value, in which case nothing is sent.
// Users are served before rooms, one after another.
QCoro::Task<std::optional<bool>> shareTofriend(QObject* context, UserPtr user,
                                               std::optional<QList<tixo::Json>> sharedItems,
                                               ChatMessagePtr chatMessage) {
  if (!sharedItems && !chatMessage) co_return false;
  // The context may be destroyed during any of the waits below. The guard then yields null, and
  // the remaining sends go on with a null context instead of a dangling pointer.
  const QPointer<QObject> guard(context);

  const int request = nextShareRequest();
  auto pending = std::make_shared<PendingShare>();
  // Registered before the page is pushed, so that an answer given as early as during push() finds
  // its entry.
  pendingShares().insert(request, pending);
  tixo::shell::navigator().push(SharePageArgs{
      .hasMessage = chatMessage != nullptr,
      .chatMessage = chatMessage ? QString::fromStdString(tixo::jsonText(chatMessage->toJson())) : QString(),
      .shareRequest = request});

  ShareAwaiter answered{pending};
  co_await answered;
  if (!pending->selection) co_return std::nullopt;
  const ShareSelection selection = *pending->selection;
  if (selection.exturn) co_return *selection.exturn;

  for (UserPtr chosen : selection.users) {
    if (!chosen) continue;
    if (chosen->userCode == QStringLiteral("0")) chosen = user;  // the user's own room
    auto making = complete_makeChat(guard.data(), QList<UserPtr>{chosen}, user);
    const VekoChatDataPtr conversation = co_await making;
    // A failed conversation skips this user only; the other targets are still served.
    if (!conversation) {
      tixoDebugPrint(QStringLiteral("complete_makeChat() result : no conversation for ") + chosen->userCode);
      continue;
    }
    tixoDebugPrint(QStringLiteral("complete_makeChat() result : driver is ") +
                   conversation->roomInfo()->roomCode);
    auto sharing = share_completion(guard.data(), conversation, user, chatMessage, sharedItems);
    co_await sharing;
    // The pause follows each send, the last one included, so the function returns only after it.
    auto pause = tixo::sleepFor(kShareTargetPause);
    co_await pause;
  }
  for (const VekoChatDataPtr& room : selection.chatdrivers) {
    if (!room) continue;
    auto sharing = share_completion(guard.data(), room, user, chatMessage, sharedItems);
    co_await sharing;
    auto pause = tixo::sleepFor(kShareTargetPause);
    co_await pause;
  }
  co_return false;
}

// A chat message takes precedence: when both are given, the shared items are not sent. Items go
// out one at a time in list order, each send awaited before the next begins.
QCoro::Task<> share_completion(QObject* context, VekoChatDataPtr room, UserPtr user, ChatMessagePtr message,
                               std::optional<QList<tixo::Json>> sharedItems) {
  if (!room || !user || !isAcceptedSender(user->userCode)) co_return;
  if (!sharedItems && !message) co_return;
  const QPointer<QObject> guard(context);
  const bool isNew = room->roomInfo()->roomCode == QStringLiteral("0");

  if (message) {
    tixoDebugPrint(QStringLiteral("share_completion() ----------- ") +
                   QString::fromStdString(tixo::jsonText(room->toJson())) +
                   QStringLiteral(" chatMessage : ") +
                   QString::fromStdString(tixo::jsonText(message->toJson())));
    SendOptions options;
    options.chatMessage = message;
    options.isNew = isNew;
    options.afterGotoRoom = true;
    auto sending = apiTixoSendMessage(guard.data(), user, room, std::move(options));
    co_await sending;
    co_return;
  }

  const QList<tixo::Json> items = *sharedItems;
  const auto itemCount = items.size();
  // Only a send into a room that is still not on the server creates it: the
  // first text send of a share makes the room, the later ones use it.
  const auto stillNew = [&room, isNew] { return isNew && room->roomInfo()->roomCode == QStringLiteral("0"); };
  qsizetype k = 1;
  for (const tixo::Json& item : items) {
    const QString type = textMember(item, "type");
    if (type == QStringLiteral("text") || type == QStringLiteral("url")) {
      QString text = textMember(item, "message");
      const QString path = textMember(item, "path");
      // The path goes on its own line unless it repeats the text: "Title" with path "P" gives two
      // lines, "P" with path "P" just one.
      if (path != text && !path.isEmpty()) text = text + QLatin1Char('\n') + path;
      SendOptions options;
      options.message = text;
      options.isNew = stillNew();
      // Only a share of a single item sets this; with two or more items it stays false for each of
      // them.
      options.afterGotoRoom = itemCount < 2;
      auto sending = apiTixoSendMessage(guard.data(), user, room, std::move(options));
      co_await sending;
    } else {
      // Asked before the path is examined, since the file test may depend on the permission. The
      // outcome is not returned; the test below decides whether there is a file to send.
      auto asking = checkFilePermission();
      co_await asking;
      const QString rawPath = textMember(item, "path");
      const QString path = decodedPath(rawPath);
      QList<PickedFile> picked;
      const QFileInfo info(path);
      if (!path.isEmpty() && info.exists() && info.isFile()) {
        picked.append(PickedFile{path, fileNameOfPath(path), info.size(), QString()});
      } else {
        tixoDebugPrint(QStringLiteral("파일이 존재하지 않습니다: ") + rawPath);
      }
      // With an empty list this call sends nothing, but the item's message can still follow below.
      auto starting = apipickFiles_or_shareStart(guard.data(), room, picked);
      co_await starting;
      const bool hasMessage = item.is_object() && item.contains("message");
      // k counts from 1 over all items, text ones included, so only the very last item can add its
      // message, after its file. Three pictures that each carry the same caption therefore produce
      // one text, not three.
      if (hasMessage && k == itemCount) {
        SendOptions options;
        options.message = textMember(item, "message");
        options.isNew = stillNew();
        options.afterGotoRoom = itemCount < 2;
        auto sending = apiTixoSendMessage(guard.data(), user, room, std::move(options));
        co_await sending;
      }
    }
    ++k;
  }
}

QCoro::Task<> apipickFiles_or_shareStart(QObject* context, VekoChatDataPtr room, QList<PickedFile> files) {
  const QPointer<QObject> guard(context);
  tixoDebugPrint(QStringLiteral("pickFiles_or_shareStart()"));
  qint64 total = 0;
  for (const PickedFile& f : files) total += f.size;
  tixoDebugPrint(QStringLiteral("fullsize : ") + QString::number(total));

  // Checked for the whole batch before anything is sent, so a batch over a limit sends none of its
  // files. Exactly the maximum still passes. When both limits are exceeded, the size text is
  // shown.
  if (files.size() > kMaxFilesPerSend || total > kMaxBytesPerSend) {
    // The text is shown only; the clipboard is the user's.
    const QString text = total > kMaxBytesPerSend ? kTooLargeText : kTooManyFilesText;
    auto alerting = showAlert(guard.data(), std::nullopt, text);
    co_await alerting;
    co_return;
  }

  QHash<QString, QList<PickedFile>> byKind;
  for (const PickedFile& f : files) {
    const QString name = f.name.isEmpty() ? fileNameOfPath(f.path) : f.name;
    byKind[contentKindOfFileName(name)].append(f);
  }
  // The hash has no dependable order, so the kinds are walked through this list; within a kind the
  // files keep their picked order. A kind that contentKindOfFileName can return must be in the
  // list, or its files are not sent.
  for (const QString& kind : contentKindsInSendOrder()) {
    const QList<PickedFile> ofKind = byKind.value(kind);
    if (ofKind.isEmpty()) continue;
    auto describing = gen_ContentInfomation(room, ofKind, kind);
    const ContentInfomation described = co_await describing;
    if (!described.FILES.isEmpty()) {
      // One call for each kind, with no co_await, so the loop moves on to describing the next
      // kind.
      sendATTACHED_CONTENTS(guard.data(), room, described.FILES, kind, described.INFO);
    }
  }
}

// FILES and INFO run in parallel: entry i of both belongs to the same file, so they must be
// appended together. The list is taken by value and lives in the coroutine's frame, which keeps
// the loop's references valid across the wait.
QCoro::Task<ContentInfomation> gen_ContentInfomation(VekoChatDataPtr room, QList<PickedFile> files,
                                                     QString kind) {
  Q_UNUSED(room);
  ContentInfomation out;
  for (const PickedFile& f : files) {
    std::optional<QSizeF> size;
    if (kind == mcm::kContentImage) {
      // Decoding the header touches the disk: off the UI thread.
      QFuture<std::optional<QSizeF>> reading = QtConcurrent::run(imagePixelSize, f.path);
      size = co_await reading;
    }
    PickedFile named = f;
    if (named.name.isEmpty()) named.name = fileNameOfPath(f.path);
    const tixo::Json info = contentInformation(named, kind, size);
    tixoDebugPrint(QString::fromStdString(tixo::jsonText(info)));
    out.FILES.append(f.path);
    out.INFO.append(info);
  }
  co_return out;
}

// Only the status "denied" leads to a request; any other status continues without asking.
QCoro::Task<> checkFilePermission() {
  auto reading = storagePermissionStatus();
  const QString status = co_await reading;
  tixoDebugPrint(QStringLiteral("checkFilePermission() status: ") + status);
  if (status == QStringLiteral("denied")) {
    auto asking = requestStoragePermission();
    co_await asking;
  }
}

QCoro::Task<> pickFilesAndSend(QObject* context, VekoChatDataPtr room) {
  const QPointer<QObject> guard(context);
  // The cast gives null when the context is not a widget.
  auto picking = tixo::platform::filePicker().pickFiles(qobject_cast<QWidget*>(context), true, QString());
  const QList<PickedFile> files = co_await picking;
  // An empty list, such as after a cancelled dialog, ends here without a message.
  if (files.isEmpty()) co_return;
  // Uses the guard and not the raw pointer, as the context may have been destroyed while the
  // picker was open.
  auto starting = apipickFiles_or_shareStart(guard.data(), room, files);
  co_await starting;
}

}  // namespace tixo::socket::api_chatDrive
