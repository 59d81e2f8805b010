// VekoChatInterfaceState: files and pictures into messages (picked,
// pasted, dropped), the limits of one send and the preview sheets.
//
// Files go to the upload by their path; their bytes are never read here
// (only the preview sheet reads a picture to show it).

#include "chatroom/chat_room_state.h"

#include "api/upload_paths.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/platform_kind.h"
#include "media/media_helpers_image.h"
#include "platform/clipboard.h"
#include "platform/picture_picker.h"
#include "socket/api_chat_drive.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <utility>

namespace mcm = tixo::models::model_chat_message;
using tixo::platform::PickedFile;

namespace {

// The identifier the pickers, the paste and the drop give their files.
const QString kPickedIdentifier = QStringLiteral("sorvani");

// The Json records take std::string, and toStdString() writes UTF-8, so Korean file names and user
// names keep their characters.
std::string js(const QString& text) { return text.toStdString(); }

// The file record of an existing path: the path as given first, then
// percent-decoded; none when neither exists.
std::optional<PickedFile> existingFile(const QString& path) {
  // Only a regular file yields a record; a folder that exists under the name is passed over like a
  // missing path. The record keeps the spelling that was found on disk, so a percent-encoded path
  // goes on in its decoded form when only that one exists.
  for (const QString& candidate : tixo::chatroom::pathCandidates(path)) {
    const QFileInfo info(candidate);
    if (!info.exists() || !info.isFile()) continue;
    PickedFile file;
    file.path = candidate;
    file.name = tixo::socket::api_chatDrive::fileNameOfPath(candidate);
    file.size = info.size();
    file.identifier = kPickedIdentifier;
    return file;
  }
  return std::nullopt;
}

// The path is taken by value so that the coroutine frame owns it while the read is pending. A
// reference could outlive the caller's string. An empty result means that no size was obtained,
// and the callers go on without one.
QCoro::Task<std::optional<QSizeF>> pixelSizeOf(QString path) {
  auto reading = tixo::foundation::lib_veko_data_foundation::getImageFileSize(std::move(path));
  std::optional<QSizeF> size = co_await reading;
  co_return size;
}

}  // namespace

// The way from a picked or pasted batch to the upload. It waits for the user's answer on the
// preview sheet, then hands the batch to _attachment_setup(). A refusal leaves the pending files
// and the busy mark as they were, since both are first touched there.
QCoro::Task<> VekoChatInterfaceState::_showFilePreviewAndSend(QList<PickedFile> files, QString description) {
  tixoDebugCIF(description);
  QPointer<VekoChatInterfaceState> self(this);
  auto asking = screen_->confirmFileSend(tixo::chatroom::previewTitle(files.size()), files);
  const bool send = co_await asking;
  // The room can be destroyed while the sheet is open. QPointer turns null then, so this test has
  // to come before anything that uses a member.
  if (!self || !send) co_return;
  auto setting = _attachment_setup(std::move(files));
  co_await setting;
}

// Takes a confirmed batch, or a dropped one that had no preview, through the limits and out as
// messages. It keeps the batch in pendingAttachmentFiles_, checks count and total size together,
// sorts the files by content kind and lets sendContentFiles() handle one kind after another.
// Without a mounted room the files stay pending and nothing is sent.
QCoro::Task<> VekoChatInterfaceState::_attachment_setup(QList<PickedFile> files) {
  QPointer<VekoChatInterfaceState> self(this);
  if (mounted_) {
    isAttachmentBusy_ = true;
    pendingAttachmentFiles_.reset();
    rebuild();
  }
  pendingAttachmentFiles_ = files;
  if (!mounted_) co_return;
  // The busy mark guards the Enter key until the next rebuild.
  isAttachmentBusy_ = false;
  rebuild();

  // One slot per content kind, at that kind's position in the send order. Files keep their picked
  // order inside a slot: of two pictures with a document between them, the pictures share a slot
  // in their old order and the document stands in its own.
  QList<QList<PickedFile>> byKind(tixo::socket::api_chatDrive::contentKindsInSendOrder().size());
  if (pendingAttachmentFiles_) {
    double total = 0;
    for (const PickedFile& f : std::as_const(*pendingAttachmentFiles_)) total += double(f.size);
    tixoDebugCIF(QStringLiteral("_attachment_setup() total size: ") + QString::number(total, 'f', 0));
    // The limits apply to the batch as a whole, not to each kind. After an alert the slots are all
    // still empty, so the loop below sends nothing and the function still reaches the line that
    // clears the busy mark.
    if (const auto alert = tixo::chatroom::fileLimitAlert(pendingAttachmentFiles_->size(), total)) {
      // Nothing of the batch goes; the user picks again.
      auto alerting = screen_->showAlert(*alert);
      co_await alerting;
      if (!self) co_return;
    } else {
      for (const PickedFile& f : std::as_const(*pendingAttachmentFiles_)) {
        const QString kind = tixo::socket::api_chatDrive::contentKindOfFileName(f.name);
        // indexOf() gives -1 for a kind it doesn't know, which is no slot. A kind that
        // contentKindOfFileName() can return must therefore be in contentKindsInSendOrder() too.
        byKind[tixo::socket::api_chatDrive::contentKindsInSendOrder().indexOf(kind)].append(f);
      }
    }
  }
  // Waiting for one kind before the next starts its messages in send order. The wait covers the
  // reading of picture sizes, not the uploads, which run detached.
  for (qsizetype k = 0; k < byKind.size(); ++k) {
    if (byKind[k].isEmpty()) continue;
    auto sending = sendContentFiles(byKind[k], tixo::socket::api_chatDrive::contentKindsInSendOrder().at(k));
    co_await sending;
    if (!self) co_return;
  }
  isAttachmentBusy_ = false;
}

// Works in two passes. The first may suspend to read picture sizes and fills information in step
// with files; the second has no wait of its own and starts one message per file. Entry i of both
// lists must describe the same file.
QCoro::Task<> VekoChatInterfaceState::sendContentFiles(QList<PickedFile> files, QString kind) {
  QPointer<VekoChatInterfaceState> self(this);
  QList<tixo::Json> information;
  for (const PickedFile& f : std::as_const(files)) {
    std::optional<QSizeF> size;
    // Pixel sizes are read for pictures alone; other kinds pass an empty size to
    // contentInformation().
    if (kind == mcm::kContentImage) {
      auto reading = pixelSizeOf(f.path);
      size = co_await reading;
      if (!self) co_return;
    }
    information.append(tixo::socket::api_chatDrive::contentInformation(f, kind, size));
  }
  const UserPtr me = mCURRENT_USER;
  for (qsizetype i = 0; i < files.size(); ++i) {
    QList<tixo::Json>& media = mediaListOfKind(kind);
    tixo::Json record = tixo::Json::object();
    record["content_type"] = js(kind);
    record["msgcode"] = "undefined";
    record["usercode"] = js(me->userCode);
    record["userinfomation"] = js(getUserNameFromInfomation(me));
    // The position the record takes in its kind's list, read before the append below. With two
    // entries already there, two new files of a kind other than image get 2 and 3. The fileindex
    // next to it restarts at 0 for each call.
    record["index"] = int(media.size());
    record["fileindex"] = int(i);
    record["file"] = js(files[i].path);
    record["thumb_w128"] = "";
    record["thumb_w256"] = "";
    record["infomation"] = information[i];
    record["time"] = js(tixo::socket::api_chatDrive::localNowText());
    if (kind != mcm::kContentImage) media.append(record);
    SendArgs args;
    // A message carries a single file, so three files make three messages. The send is detached:
    // the loop doesn't wait for one upload before it starts the next.
    args.attachedContentFiles = std::vector<tixo::Json>{record};
    args.content_type = kind;
    tixo::detach(tixoSendMessage(std::move(args)), QStringLiteral("chat room: file message"));
  }
}

// Sends pictures known only by their path, as sentImageByBytedata() does with a pasted one. Sizes
// and details of all paths are gathered first, so the limits are judged before any message leaves.
QCoro::Task<> VekoChatInterfaceState::_sendIMAGEs(QStringList paths) {
  QPointer<VekoChatInterfaceState> self(this);
  QList<tixo::Json> information;
  double total = 0;
  for (const QString& path : std::as_const(paths)) {
    const qint64 size = QFileInfo(path).size();
    const QString name = tixo::socket::api_chatDrive::fileNameOfPath(path);
    const QString extension = tixo::socket::api_chatDrive::extensionOfFileName(name);
    std::optional<QSizeF> pixels;
    // An SVG is not measured, whatever the case of its extension, and its record goes without
    // imagesize. The key is also left out when the size of another picture can't be read.
    if (extension.toLower() != QLatin1String("svg")) {
      auto reading = pixelSizeOf(path);
      pixels = co_await reading;
      if (!self) co_return;
    }
    tixo::Json info = tixo::Json::object();
    info["content_type"] = js(mcm::kContentImage);
    info["tag"] = "chat";
    info["filename"] = js(name);
    info["extension"] = js(extension);
    info["identifier"] = nullptr;
    info["filesize"] = size;
    if (pixels) info["imagesize"] = tixo::Json::array({pixels->width(), pixels->height()});
    information.append(std::move(info));
    total += double(size);
  }
  tixoDebugCIF(QStringLiteral("_sendIMAGEs() total size: ") + QString::number(total, 'f', 0));
  if (const auto alert = tixo::chatroom::fileLimitAlert(paths.size(), total)) {
    // Too many or too large pictures stop the whole call. Nothing of the room is used after this
    // wait, so no test of self follows it.
    auto alerting = screen_->showAlert(*alert);
    co_await alerting;
    co_return;
  }
  const UserPtr me = mCURRENT_USER;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    tixo::Json record = tixo::Json::object();
    record["content_type"] = js(mcm::kContentImage);
    record["msgcode"] = "undefined";
    record["usercode"] = js(me->userCode);
    record["userinfomation"] = js(getUserNameFromInfomation(me));
    record["index"] = int(imageAttachments_.size()) - 1;
    record["fileindex"] = int(i);
    record["file"] = js(paths[i]);
    record["thumb_w128"] = "";
    record["thumb_w256"] = "";
    record["infomation"] = information[i];
    record["time"] = js(tixo::socket::api_chatDrive::localNowText());
    SendArgs args;
    args.attachmentImageFiles = std::vector<tixo::Json>{record};
    args.content_type = mcm::kContentImage;
    tixo::detach(tixoSendMessage(std::move(args)), QStringLiteral("chat room: picture message"));
  }
}

QCoro::Task<> VekoChatInterfaceState::_showImagePreviewAndSend(QByteArray bytes, QString folder) {
  QPointer<VekoChatInterfaceState> self(this);
  auto asking = screen_->confirmImageSend(bytes);
  const bool send = co_await asking;
  if (!self || !send) co_return;
  auto sending = sentImageByBytedata(std::move(bytes), std::move(folder));
  co_await sending;
}

// Writes the picture to disk, because the upload works from a path, and sends that file. False
// means an unrecognized format or a failed write. True says only that _sendIMAGEs() has ended,
// which includes an end with the limit alert.
QCoro::Task<bool> VekoChatInterfaceState::sentImageByBytedata(QByteArray bytes, QString folder) {
  const std::optional<QString> format = tixo::media::clipboard::detectImageFormat(bytes);
  if (!format) co_return false;
  QDir().mkpath(folder);
  // One file for every paste: the previous paste's picture is replaced.
  const QString path = tixo::platform::noteOwnFile(
      tixo::api::dio_helper::normalizeNFD2NFC(folder + QStringLiteral("/pasteimage.") + *format));
  // QSaveFile writes to a temporary file and puts it in place on commit(). A write that fails or
  // falls short thus leaves the earlier file under this name intact.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    tixoDebugCIF(QStringLiteral("sentImageByBytedata() cannot write ") + path);
    co_return false;
  }
  auto sending = _sendIMAGEs(QStringList{path});
  co_await sending;
  co_return true;
}

// On a desktop the answer covers file entries alone, while pasteFileData() also accepts picture
// bytes there. On other platforms it tells whether the clipboard holds a picture.
QCoro::Task<bool> VekoChatInterfaceState::hasFileDataInClipboard() {
  tixo::platform::Clipboard& board = tixo::platform::clipboard();
  if (tixo::platform::isDesktop()) {
    auto reading = board.files();
    const QStringList files = co_await reading;
    co_return !files.isEmpty();
  }
  auto reading = board.imageData();
  const std::optional<QByteArray> image = co_await reading;
  co_return image.has_value();
}

// On a desktop, files on the clipboard win over picture bytes; elsewhere just the bytes are looked
// at. Both ways lead through a preview sheet.
QCoro::Task<> VekoChatInterfaceState::pasteFileData() {
  QPointer<VekoChatInterfaceState> self(this);
  const QString folder = tixo::platform::documentsDir();
  tixo::platform::Clipboard& board = tixo::platform::clipboard();
  if (tixo::platform::isDesktop()) {
    auto listing = board.files();
    const QStringList paths = co_await listing;
    if (!self) co_return;
    if (!paths.isEmpty()) {
      QList<PickedFile> records;
      // The cut comes before the check on disk, so missing paths use up places among the first
      // kPastedFilesRead entries.
      for (const QString& path : paths.mid(0, tixo::chatroom::kPastedFilesRead)) {
        if (const auto file = existingFile(path)) records.append(*file);
      }
      // Listed files that don't exist end the paste quietly: neither the picture bytes nor the
      // alert follow.
      if (records.isEmpty()) co_return;
      auto previewing = _showFilePreviewAndSend(std::move(records), QStringLiteral("pasteFileData()"));
      co_await previewing;
      co_return;
    }
  }
  auto reading = board.imageData();
  std::optional<QByteArray> image = co_await reading;
  if (!self) co_return;
  if (!image) {
    // Detached, so the paste is over without waiting for the user to close the alert.
    tixo::detach(screen_->showAlert(getLocalizedLabel(tixo::chatroom::kUnsupportedPasteText)),
                 QStringLiteral("chat room: paste alert"));
    co_return;
  }
  auto previewing = _showImagePreviewAndSend(std::move(*image), folder);
  co_await previewing;
}

// Dropped files skip the preview sheet and go straight to _attachment_setup(). Duplicates are
// found by exact text, so two spellings of one path count as two files. A missing file is traced
// and left out while the rest go on.
QCoro::Task<> VekoChatInterfaceState::_attachmentDropFiles(QStringList paths) {
  if (paths.isEmpty()) co_return;
  QList<PickedFile> records;
  QStringList seen;
  for (const QString& path : std::as_const(paths)) {
    if (seen.contains(path)) continue;
    seen.append(path);
    if (const auto file = existingFile(path)) {
      records.append(*file);
    } else {
      tixoDebugCIF(QStringLiteral("파일이 존재하지 않습니다: ") + path);
    }
  }
  if (records.isEmpty()) co_return;
  auto setting = _attachment_setup(std::move(records));
  co_await setting;
}

QCoro::Task<> VekoChatInterfaceState::_attachmentFiles() {
  QPointer<VekoChatInterfaceState> self(this);
  auto picking =
      tixo::platform::filePicker().pickFiles(qobject_cast<QWidget*>(screen_->context()), true, QString());
  QList<PickedFile> picked = co_await picking;
  if (!self || picked.isEmpty()) co_return;
  QList<PickedFile> records;
  for (const PickedFile& f : std::as_const(picked)) {
    if (!QFileInfo::exists(f.path)) continue;
    // The picker's own name and size are kept and only the identifier is replaced, unlike the
    // paste and the drop, which build the record from the path.
    PickedFile record = f;
    record.identifier = kPickedIdentifier;
    records.append(record);
  }
  if (records.isEmpty()) co_return;
  auto previewing = _showFilePreviewAndSend(std::move(records), QStringLiteral("_attachmentFiles()"));
  co_await previewing;
}

QCoro::Task<> VekoChatInterfaceState::_attachmentImages() {
  QPointer<VekoChatInterfaceState> self(this);
  QStringList paths;
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    paths = co_await picking;
  } catch (const std::exception& e) {
    // An exception leaves paths empty, so a failed picker ends like a cancelled one.
    tixoDebugCIF(QStringLiteral("_attachmentImages() ") + QString::fromUtf8(e.what()));
  }
  if (!self || paths.isEmpty()) co_return;
  QList<PickedFile> records;
  for (const QString& path : std::as_const(paths)) {
    if (const auto file = existingFile(path)) records.append(*file);
  }
  if (records.isEmpty()) co_return;
  // The count is taken here, before the records are moved into the call below. It covers the
  // pictures found on disk, not all those picked.
  const QString description =
      QStringLiteral("_attachmentImages(") + QString::number(records.size()) + QLatin1Char(')');
  auto previewing = _showFilePreviewAndSend(std::move(records), description);
  co_await previewing;
}
