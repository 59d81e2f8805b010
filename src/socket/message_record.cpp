// apiChatMessage_Record: uploads a message's files and stores the message.

#include "socket/message_record.h"

#include "api/upload_files.h"
#include "api/upload_hash.h"
#include "api/upload_progress.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "socket/api_chat_drive.h"
#include "state/veko_interface_provider.h"

#include <QStringList>

#include <exception>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace mcm = tixo::models::model_chat_message;

namespace {

QString jsonTextOf(const tixo::Json& value) { return QString::fromStdString(tixo::jsonText(value)); }

tixo::Json listJson(const ChatMessage::EntryList& list) {
  // Starting from an array makes an empty list come out as [], which toJson relies on for "IMAGE"
  // and "DATA".
  tixo::Json out = tixo::Json::array();
  for (const tixo::Json& e : list) out.push_back(e);
  return out;
}

// The JSON text of a list, the empty text for an empty one.
QString listTextOrEmpty(const ChatMessage::EntryList& list) {
  return list.empty() ? QString() : jsonTextOf(listJson(list));
}

// The "file" members of the records (records without one are skipped).
QStringList pathsOf(const ChatMessage::EntryList& records) {
  QStringList paths;
  for (const tixo::Json& r : records) {
    if (r.is_object() && r.contains("file")) paths.append(tixo::valueText(r["file"]));
  }
  return paths;
}

// The "infomation" member of each record (null where a record has none).
tixo::Json informationOf(const ChatMessage::EntryList& records) {
  tixo::Json infos = tixo::Json::array();
  for (const tixo::Json& r : records) {
    // The key is spelled "infomation" in the records, and apiChatMessage_Record reads the same
    // spelling; correcting it in one place would lose the information.
    const auto it = r.is_object() ? r.find("infomation") : r.end();
    // A null is added rather than nothing, so entry i still belongs to record i: with information
    // on the first and third of three records the result is [info, null, info].
    infos.push_back(r.is_object() && it != r.end() ? *it : tixo::Json(nullptr));
  }
  return infos;
}

// An upload that fails in any way is an empty list to the record step: the
// hash failure has shown its own alert by then.
QCoro::Task<std::vector<tixo::Json>> upload(QStringList paths, QString type, tixo::Json information,
                                            QString kind) {
  // The co_await has to be inside the try block, because an exception from the upload task
  // surfaces there. Callers see a failure just as an empty list and cannot tell its cause.
  try {
    VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
    auto uploading = api::dio_helper::uploadFiles(std::move(paths), std::move(type), std::move(information),
                                                  std::move(kind));
    std::vector<tixo::Json> reply = co_await uploading;
    co_return reply;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("apiChatMessage_Record() upload failed: ") + QString::fromUtf8(e.what()));
  }
  co_return std::vector<tixo::Json>{};
}

}  // namespace

tixo::Json RecordAnswer::toJson() const {
  tixo::Json out = tixo::Json::object();
  // An error excludes the other members, so a reader can test for "error" first. Without one the
  // other keys are present: a missing result becomes [] and a missing kind becomes null.
  if (error) {
    out["error"] = error->toStdString();
    return out;
  }
  tixo::Json reply = tixo::Json::array();
  if (result) {
    for (const tixo::Json& e : *result) reply.push_back(e);
  }
  out["result"] = std::move(reply);
  out["content_type"] = contentType ? tixo::Json(contentType->toStdString()) : tixo::Json(nullptr);
  tixo::Json hashInfo = tixo::Json::object();
  hashInfo["IMAGE"] = listJson(uploadedImages);
  hashInfo["DATA"] = listJson(uploadedFiles);
  out["content_hash_info"] = std::move(hashInfo);
  return out;
}

// The order of the table is the rule: a message with both an image and a document has the image
// kind, because images stand before documents. Reordering the rows would change the kind sent to
// the server for mixed messages. The rows hold pointers, so no list is copied.
std::optional<QString> contentKindOfMessage(const ChatMessage& message) {
  const std::pair<const ChatMessage::EntryList*, const QString*> order[] = {
      {&message.extras().attachedVideos, &mcm::kContentVideo},
      {&message.extras().attachedUndefined, &mcm::kContentUndefined},
      {&message.extras().attachedSounds, &mcm::kContentSound},
      {&message.extras().attachedImages, &mcm::kContentImage},
      {&message.extras().attachedExecutables, &mcm::kContentExecutable},
      {&message.extras().attachedDocuments, &mcm::kContentDocument},
      {&message.extras().attachedArchives, &mcm::kContentArchive}};
  for (const auto& [list, kind] : order) {
    if (!list->empty()) return *kind;
  }
  return std::nullopt;
}

// Images are left out because apiChatMessage_Record uploads them in a step of their own; a message
// with images alone gives null. The pointer leads into the message, so it is valid only while the
// message lives and its lists stay in place.
const ChatMessage::EntryList* fileListOfMessage(const ChatMessage& message) {
  const ChatMessage::EntryList* order[] = {
      &message.extras().attachedVideos,    &message.extras().attachedUndefined,
      &message.extras().attachedSounds,    &message.extras().attachedExecutables,
      &message.extras().attachedDocuments, &message.extras().attachedArchives};
  for (const ChatMessage::EntryList* list : order) {
    if (!list->empty()) return list;
  }
  return nullptr;
}

// Runs in a fixed order: check the sender, store at once for a forward, otherwise upload images,
// then the other files, and store last because the store call carries the upload replies. The
// message, the room and the room's info must be set.
QCoro::Task<RecordAnswer> apiChatMessage_Record(QObject* context, UserPtr sender, VekoChatDataPtr room,
                                                ChatMessagePtr message, bool forward,
                                                tixo::api::HttpChatHelper::LateReply onLateReply) {
  Q_UNUSED(context);  // the uploads show their progress on the global snack
  RecordAnswer answer;
  // Refused before any upload or store. The result stays unset, so stored() is false for this
  // answer too.
  if (!sender || !isAcceptedSender(sender->userCode)) {
    answer.error = kRecordSenderMismatch;
    co_return answer;
  }
  tixoDebugPrint(QStringLiteral("apiChatMessage_Record()"));

  const std::optional<QString> kind = contentKindOfMessage(*message);
  const ChatMessage::EntryList* fileList = fileListOfMessage(*message);
  answer.contentType = kind;

  const RoomMainPtr roomInfo = room->roomInfo();
  const QString linkdatas = listTextOrEmpty(message->extras().linkdatas);

  // A forward returns inside this branch, so the upload steps below are for new messages alone.
  // That is also why onLateReply can be moved both here and in the later store call: just one of
  // the two runs.
  if (forward) {
    const tixo::Json own = message->toJson();
    tixo::api::HttpChatHelper helper;
    auto storing = helper.setChatOnly(
        message->code, message->extras().boxcode.value_or(QString()), message->message, sender->userCode,
        roomInfo->roomCode, roomInfo->privateType, linkdatas, jsonTextOf(own["attachedimages"]),
        jsonTextOf(own["attachedfiles"]), kind, message->extras().parent, std::move(onLateReply));
    QList<tixo::Json> reply = co_await storing;
    playMessageSent();
    // Getting here means that the store call has returned, not that the message was stored; an
    // empty reply still makes stored() false.
    answer.result = std::move(reply);
    co_return answer;
  }

  // Images first; their upload needs the kind of the first image's file.
  if (!message->extras().attachedImages.empty()) {
    tixoDebugPrint(QStringLiteral("apiChatMessage_Record().attachedImages ") +
                   jsonTextOf(listJson(message->extras().attachedImages)));
    QString extension;
    try {
      const tixo::Json& first = message->extras().attachedImages.front();
      // A first record without "infomation" makes at() throw. The extension then stays empty, the
      // image upload is skipped, and a message with images alone ends at the check before the
      // store with an empty result.
      const tixo::Json& info = first.at("infomation");
      if (info.is_object() && info.contains("extension") && !info["extension"].is_null()) {
        extension = tixo::valueText(info["extension"]);
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("apiChatMessage_Record() no image extension: ") +
                     QString::fromUtf8(e.what()));
    }
    tixoDebugPrint(QStringLiteral("apiChatMessage_Record().ext ") + extension);
    // The extension serves as a gate and is not passed on. Only the first image is examined; when
    // it has an extension, all images are uploaded together.
    if (!extension.isEmpty()) {
      auto uploading = upload(pathsOf(message->extras().attachedImages), QStringLiteral("chat"),
                              informationOf(message->extras().attachedImages), kind.value_or(QString()));
      answer.uploadedImages = co_await uploading;
      // Reached after a failed upload as well, since upload() turns exceptions into an empty list;
      // otherwise the progress snack could stay on screen.
      tixo::api::transfer_snack::remove();
    }
  }

  // A text or a message with images alone has no file list and skips this step. When there is a
  // list there is also a kind, because contentKindOfMessage looks through the same lists and the
  // images.
  if (fileList && kind) {
    if (*kind == mcm::kContentImage) {
      auto uploading = upload(pathsOf(*fileList), QStringLiteral("chat"), informationOf(*fileList), *kind);
      answer.uploadedImages = co_await uploading;
      tixo::api::transfer_snack::remove();
    } else {
      // For one document the kind is the document kind, and its reply goes to uploadedFiles while
      // uploadedImages stays empty. The store call then gets an empty text for the images and a
      // one-element array for the files.
      auto uploading =
          upload(pathsOf(*fileList), QStringLiteral("attachment"), informationOf(*fileList), *kind);
      answer.uploadedFiles = co_await uploading;
    }
  }

  // A plain text has no kind and passes on to the store. One non-empty upload list is enough to
  // pass as well.
  if (kind && !kind->isEmpty() && answer.uploadedImages.empty() && answer.uploadedFiles.empty()) {
    // Nothing of the message's files reached the server: storing it would
    // announce attachments nobody can fetch.
    answer.result = QList<tixo::Json>{};
    co_return answer;
  }

  tixo::api::HttpChatHelper helper;
  // The code sent is the temporary one made on the client. The message keeps it here; callers take
  // what they need from the reply.
  auto storing = helper.setChatOnly(
      message->code, message->extras().boxcode.value_or(QString()), message->message, sender->userCode,
      roomInfo->roomCode, roomInfo->privateType, linkdatas, listTextOrEmpty(answer.uploadedImages),
      listTextOrEmpty(answer.uploadedFiles), kind, message->extras().parent, std::move(onLateReply));
  QList<tixo::Json> reply = co_await storing;
  playMessageSent();
  answer.result = std::move(reply);
  co_return answer;
}

}  // namespace tixo::socket::api_chatDrive
