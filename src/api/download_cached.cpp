/*
 * Saves files obtained through the file cache, and opens or shares them. The downloads with a
 * progress snack share one CachedDownloadRun: awaitRun detaches readStream, which passes each file
 * event to handleFile, and the first outcome settles the run and wakes the caller while the reader
 * goes on to the stream's end. These report failure by throwing;
 * downloadAndSaveFile_with_Caching2, SaveFile and getCachedFileFromUrl work without the snack and
 * report it in their return value.
 */
#include "api/download_cached.h"

#include "api/download_names.h"
#include "api/download_stream.h"
#include "api/file_cache.h"
#include "api/mime_types.h"
#include "api/upload_paths.h"
#include "api/upload_progress.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/text_helpers.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace tixo::api::dio_helper {

using tixo::api::FileCache;
using tixo::api::FileCacheEvent;
using tixo::api::FileCacheStreamPtr;
using tixo::api::TransferProgress;
using tixo::api::TransferProgressPtr;
namespace transfer_snack = tixo::api::transfer_snack;

namespace {

constexpr double kSnackSettle = 128;  // lib_veko_data_foundation::sleep units: the snack draws first

// One cached download with UI: the stream's reader settles it once (first file
// or first failure) and goes on reading the stream to its end.
class CachedDownloadRun {
 public:
  // Documents saves into the documents folder and takes the snack down at each outcome. Desktop
  // saves to the path given or chosen, brings the progress to 1 itself, and is the one target
  // whose file may be opened.
  enum class Target { Documents, Desktop };
  Target target = Target::Documents;
  QString savedPath;
  bool afterLaunch = false;
  QString contentKind;
  // Empty again once the reader has reached the stream's end, so it is tested before use.
  TransferProgressPtr progress;
  std::optional<DownloadResponse> response;
  std::optional<QString> error;
  // The file was saved but nothing opened it.
  bool openFailed = false;
  // The failure of a held copy, reported only if no fresh copy follows.
  std::optional<QString> heldCopyError;

  bool settled() const { return response || error; }
  void settle(std::optional<DownloadResponse> r, std::optional<QString> e) {
    // The first outcome wins. The reader goes on after it, so a later file or error event arrives
    // here again and must not change what the caller is reading.
    if (settled()) return;
    response = std::move(r);
    error = std::move(e);
    if (progress) progress->complete();
    // Last, because the woken awaitRun reads response and error straight away.
    done.wake();
  }
  tixo::api::Waker done;
};

const char* errorPrefix(CachedDownloadRun::Target target) {
  return target == CachedDownloadRun::Target::Documents ? "ERROR downloadAndSaveFile_with_Caching: "
                                                        : "ERROR downloadAndSaveFile_desktop_with_Caching: ";
}

// The desktop snack's last value: at 1 it shows its check mark, so a file
// that is to be opened gets it only once it has been.
void finishDesktopProgress(CachedDownloadRun& run) {
  if (!run.progress || run.target != CachedDownloadRun::Target::Desktop) return;
  run.progress->setValue(1);
  run.progress->release();
}

// Handles one file event: copies the cached file to savedPath, opens it if asked, reads the copy
// back and settles the run with its bytes. It runs once for each file of the stream, so a stale
// copy and then its fresh download can both pass through.
QCoro::Task<> handleFile(std::shared_ptr<CachedDownloadRun> run, tixo::api::CachedFile cached) {
  // A file that is not to be opened shows as complete once it has arrived, before it is copied.
  if (!run->afterLaunch) finishDesktopProgress(*run);
  QString error;
  auto copying = copyFileReplacing(cached.file, run->savedPath, &error);
  const bool copied = co_await copying;
  if (!copied) {
    tixoDebugDIO(QStringLiteral("파일 저장 중 오류 발생: ") + error);
    // Not settled here: the caller goes on waiting. Should the stream end with no further file or
    // error, readStream settles with this text.
    if (cached.fromCache) {
      // A stale held copy can be replaced by its fresh download meanwhile;
      // that one follows as the next file event.
      run->heldCopyError = error;
      co_return;
    }
    if (run->target == CachedDownloadRun::Target::Documents) transfer_snack::remove();
    run->settle(std::nullopt, error);
    co_return;
  }
  // Every copy is opened, the fresh one that follows a stale copy too.
  if (run->target == CachedDownloadRun::Target::Desktop && run->afterLaunch) {
    if (!openSavedFile(run->savedPath, run->contentKind)) {
      // Released without the value 1, so the snack shows no check mark for a file that did not
      // open.
      if (run->progress) run->progress->release();
      // Set only while the outcome is still open. If the stale copy opened and the fresh one does
      // not, the caller keeps its success.
      if (!run->settled()) run->openFailed = true;
      run->settle(std::nullopt, QStringLiteral("nothing could open ") + run->savedPath);
      co_return;
    }
    finishDesktopProgress(*run);
  }
  // The bytes of the copy just saved: the cache may drop a stale file as
  // soon as its fresh download lands.
  auto reading = readWholeFile(run->savedPath);
  std::optional<QByteArray> bytes = co_await reading;
  // An empty file gives empty bytes, which is a value; this branch is for a copy that cannot be
  // read.
  if (!bytes) {
    error = QStringLiteral("cannot read ") + run->savedPath;
    tixoDebugDIO(QStringLiteral("파일 저장 중 오류 발생: ") + error);
    if (run->target == CachedDownloadRun::Target::Documents) transfer_snack::remove();
    run->settle(std::nullopt, error);
    co_return;
  }
  if (run->target == CachedDownloadRun::Target::Documents) {
    tixoDebugDIO(QStringLiteral("파일 저장 위치: ") + run->savedPath);
    if (!run->settled()) transfer_snack::remove();
  } else {
    tixoDebugDIO(QStringLiteral("파일 저장 위치1: ") + run->savedPath);
  }
  // For a fresh copy that follows a stale one this changes nothing: the caller keeps the stale
  // bytes, while the file at savedPath is already the fresh one.
  run->settle(syntheticDownloadResponse(std::move(*bytes), run->savedPath), std::nullopt);
}

// Reads the stream to its end, in order.
QCoro::Task<> readStream(std::shared_ptr<CachedDownloadRun> run, FileCacheStreamPtr stream) {
  for (;;) {
    auto reading = stream->next();
    std::optional<FileCacheEvent> event = co_await reading;
    if (!event) break;
    switch (event->kind) {
      case FileCacheEvent::Kind::Progress:
        // Without a known total, or with more bytes than announced (300 of 200), there is no
        // fraction to show and the snack keeps its last value.
        if (run->progress && event->total > 0 && event->total >= event->downloaded) {
          // A whole file that is still to be opened is not done yet: the
          // snack's check mark waits for the opening.
          const bool toOpen = run->afterLaunch && run->target == CachedDownloadRun::Target::Desktop;
          // Leaves the switch, not the loop: with a file to open, 500 of 500 is skipped while 499
          // of 500 is still shown.
          if (toOpen && event->downloaded >= event->total) break;
          run->progress->setFraction(event->downloaded, event->total);
        }
        break;
      case FileCacheEvent::Kind::File: {
        // Awaited before the next event is read, so two copies never write savedPath at the same
        // time.
        auto handling = handleFile(run, event->file);
        co_await handling;
        break;
      }
      case FileCacheEvent::Kind::Error:
        tixoDebugDIO(QString::fromLatin1(errorPrefix(run->target)) + event->error);
        if (run->target == CachedDownloadRun::Target::Documents) transfer_snack::remove();
        // Has no effect after a file has settled the run. After a held copy that failed to save,
        // this error is the one reported, not heldCopyError.
        run->settle(std::nullopt, event->error);
        break;
    }
  }
  // The stream ended: removes the snack (documents) and releases the holder.
  if (run->target == CachedDownloadRun::Target::Documents) transfer_snack::remove();
  // Releasing comes first, then the closing settle, which does nothing if there already was an
  // outcome. It guarantees that awaitRun wakes even for a stream without any file.
  if (run->progress) run->progress->release();
  // A stream that ended with neither file nor error is a failed download.
  run->settle(std::nullopt, run->heldCopyError.value_or(QStringLiteral("the download ended without a file")));
  // Comes after the last settle, which still calls complete() on it. The run itself may live on in
  // awaitRun.
  run->progress.reset();
}

// Returns at the first outcome, not at the end of the stream. The detached reader holds the run
// and the stream, so a fresh download can still replace the saved file after the caller has gone
// on.
QCoro::Task<DownloadResponse> awaitRun(std::shared_ptr<CachedDownloadRun> run, FileCacheStreamPtr stream) {
  tixo::detach(readStream(run, std::move(stream)), QStringLiteral("cached download"));
  // The reader may have settled the run while it was being detached; then there is nothing to wait
  // for.
  if (!run->settled()) {
    auto waiting = run->done.wait();
    co_await waiting;
  }
  transfer_snack::remove();
  // Tested before the plain error, because a failed opening sets error too and would otherwise be
  // thrown as a DownloadError. The saved file stays, and the exception carries its path.
  if (run->openFailed) throw OpenError(run->error->toStdString(), run->savedPath);
  if (run->error) throw DownloadError(run->error->toStdString());
  co_return *run->response;
}

}  // namespace

QCoro::Task<DownloadResponse> downloadAndSaveFile_with_Caching(QString address, QString fileName) {
  auto run = std::make_shared<CachedDownloadRun>();
  run->target = CachedDownloadRun::Target::Documents;
  run->savedPath = uniqueSavedPath(tixo::platform::documentsDir(), fileName);
  run->progress = tixo::api::makeTransferProgress(getLocalizedLabel(QStringLiteral("downloading")));
  FileCacheStreamPtr stream = FileCache::general().getFileStream(address, true);
  transfer_snack::show(run->progress.get());
  auto settling = foundation::lib_veko_data_foundation::sleep(kSnackSettle);
  co_await settling;
  auto waiting = awaitRun(run, std::move(stream));
  DownloadResponse response = co_await waiting;
  co_return response;
}

namespace {

// The desktop download behind both the public function and CachedDownloadProcessor. Nothing is
// returned only when the user cancels the dialog; a failed download throws from awaitRun.
QCoro::Task<std::optional<DownloadResponse>> desktopCached(std::optional<QString> targetPath, QString address,
                                                           QString suggestedFileName, bool afterLaunch,
                                                           QString contentKind) {
  if (!targetPath) {
    auto asking = downloadPlatform().saveFileDialog(QStringLiteral("저장할 위치와 파일명을 선택하세요"),
                                                    safeBaseName(suggestedFileName));
    std::optional<QString> chosen = co_await asking;
    // No path and an empty path both count as cancelled. The stream is not requested until later,
    // so cancelling downloads nothing.
    if (!chosen || chosen->isEmpty()) {
      tixoDebugDIO(QStringLiteral("파일 저장이 취소되었습니다."));
      co_return std::nullopt;
    }
    targetPath = chosen;
  }
  auto run = std::make_shared<CachedDownloadRun>();
  run->target = CachedDownloadRun::Target::Desktop;
  // The normalised path is the one written, opened and reported, not the text as it was chosen.
  run->savedPath = normalizeNFD2NFC(*targetPath);
  run->afterLaunch = afterLaunch;
  run->contentKind = contentKind;
  FileCacheStreamPtr stream = FileCache::general().getFileStream(address, true);
  run->progress = tixo::api::makeTransferProgress(getLocalizedLabel(QStringLiteral("downloading")));
  transfer_snack::show(run->progress.get());
  auto settling = foundation::lib_veko_data_foundation::sleep(kSnackSettle);
  co_await settling;
  auto waiting = awaitRun(run, std::move(stream));
  DownloadResponse response = co_await waiting;
  co_return response;
}

}  // namespace

QCoro::Task<std::optional<DownloadResponse>> downloadAndSaveFile_desktop_with_Caching(
    std::optional<QString> targetPath, QString address, QString suggestedFileName, bool afterLaunch) {
  // The content kind is left empty; only CachedDownloadProcessor has one to pass on to the
  // opening.
  auto downloading = desktopCached(std::move(targetPath), std::move(address), std::move(suggestedFileName),
                                   afterLaunch, QString());
  std::optional<DownloadResponse> response = co_await downloading;
  co_return response;
}

// Takes the first file of the stream, reads its bytes, and looks for a copy of them in the
// documents folder before it writes a new one. Stream, read and copy failures are logged and give
// nothing, not an exception.
QCoro::Task<std::optional<TixoFileData>> downloadAndSaveFile_with_Caching2(QString address,
                                                                           QString fileName) {
  TixoFileData data;
  FileCacheStreamPtr stream = FileCache::general().getFileStream(address, true);
  for (;;) {
    auto reading = stream->next();
    std::optional<FileCacheEvent> event = co_await reading;
    if (!event) break;
    if (event->kind == FileCacheEvent::Kind::Progress) continue;
    if (event->kind == FileCacheEvent::Kind::Error) {
      tixoDebugDIO(QStringLiteral("캐시에서 파일 불러오기 중 오류 발생: ") + event->error);
      co_return std::nullopt;
    }
    // A held copy is taken as it is, even if a fresh download would follow it in the stream.
    data.file = event->file.file;
    break;  // the first file is the document; the rest of the stream is not read
  }
  // The path is empty when the stream ended without a file; the second test covers a cached file
  // that is no longer on disk.
  if (data.file.isEmpty() || !QFileInfo::exists(data.file)) {
    tixoDebugDIO(QStringLiteral("파일이 저장되지 않았습니다."));
    co_return std::nullopt;
  }
  // Read before the search, which compares by these bytes; the response is built from them as
  // well.
  auto reading = readWholeFile(data.file);
  std::optional<QByteArray> bytes = co_await reading;
  if (!bytes) {
    tixoDebugDIO(QStringLiteral("파일이 저장되지 않았습니다."));
    co_return std::nullopt;
  }
  // A document opened again finds its earlier copy in the documents folder
  // and uses it: each opening does not leave one more copy there.
  const QString folder = tixo::platform::documentsDir();
  // Runs on a pool thread so that searching the folder does not hold up the caller's. The captures
  // are copies; for the bytes that costs little, as QByteArray shares its data.
  QFuture<QString> looking = QtConcurrent::run(
      [folder, fileName, held = *bytes] { return savedCopyHolding(folder, fileName, held); });
  QString savedPath = co_await looking;
  // Empty means no copy was found. The first opening of a.pdf writes one; a second opening with
  // the same bytes finds it and skips the copying.
  if (savedPath.isEmpty()) {
    savedPath = uniqueSavedPath(folder, fileName);
    QString error;
    auto copying = copyFileReplacing(data.file, savedPath, &error);
    const bool copied = co_await copying;
    if (!copied) {
      tixoDebugDIO(QStringLiteral("캐시에서 파일 불러오기 중 오류 발생: ") + error);
      co_return std::nullopt;
    }
  }
  tixoDebugDIO(QStringLiteral("파일 경로: ") + savedPath);
  tixoDebugDIO(QStringLiteral("파일 저장 성공: ") + data.file);
  // The two paths differ on purpose of use: data.file stays the cached file, while the response
  // carries the copy in the documents folder.
  data.response = syntheticDownloadResponse(std::move(*bytes), savedPath);
  co_return data;
}

// Downloads an attachment by the platform's way: on a desktop it asks where to save and opens the
// file, elsewhere it saves into the documents folder. The response is dropped, so a cancelled
// dialog ends like a success, while failures reach the caller as exceptions.
QCoro::Task<> CachedDownloadProcessor(tixo::Json attachment) {
  const auto text = [](const tixo::Json& map, const char* key) -> std::optional<QString> {
    // The order matters: contains() needs an object, and [] on a const map needs the key to be
    // present. A value that is not a string counts as missing.
    if (!map.is_object() || !map.contains(key) || !map[key].is_string()) return std::nullopt;
    return QString::fromStdString(map[key].get<std::string>());
  };
  const std::optional<QString> address = text(attachment, "file");
  const std::optional<QString> name = attachment.is_object() && attachment.contains("infomation")
                                          ? text(attachment["infomation"], "filename")
                                          : std::nullopt;
  if (!address || !name) throw DownloadError("the attachment names no file");
  if (isDesktopPlatform()) {
    tixoDebugDIO(QStringLiteral("#1 isDesktop method CachedDownloadProcessor()"));
    const QString kind = text(attachment, "content_type").value_or(QString());
    // Passing no target path is what brings up the save dialog.
    auto downloading = desktopCached(std::nullopt, *address, *name, true, kind);
    co_await downloading;
  } else {
    tixoDebugDIO(QStringLiteral("#2 mobile method CachedDownloadProcessor() ") +
                 QString::fromStdString(tixo::jsonText(attachment)));
    auto downloading = downloadAndSaveFile_with_Caching(*address, *name);
    co_await downloading;
  }
}

// Writes the bytes to a new file in the documents folder, then reads them back and shares them.
// False means the writing failed; if only the reading back fails, nothing is shared and the result
// is still true.
QCoro::Task<bool> SaveFile(QByteArray bytes, QString fileName) {
  const QString path = tixo::platform::noteOwnFile(uniqueSavedPath(tixo::platform::documentsDir(), fileName));
  auto writing = QtConcurrent::run([path, bytes]() -> bool {
    QFile file(path);
    // NewOnly makes the opening fail if a file of that name has appeared since the path was
    // chosen, so it is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // A short write counts as failure, and so does a failed flush, where buffered bytes first
    // reach the system.
    return file.write(bytes) == bytes.size() && file.flush();
  });
  const bool written = co_await writing;
  if (!written) {
    tixoDebugDIO(QStringLiteral("파일 저장 실패: ") + path);
    co_return false;
  }
  const QString mime = getMimeType(path);
  auto reading = readWholeFile(path);
  std::optional<QByteArray> back = co_await reading;
  const QString shown = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
  if (back) downloadPlatform().shareFile(*back, mime, shown);
  tixoDebugDIO(QStringLiteral("파일 저장 위치: ") + path);
  co_return true;
}

QCoro::Task<std::optional<QString>> getCachedFileFromUrl(QString address) {
  if (address.isEmpty()) co_return std::nullopt;
  FileCache& cache = FileCache::general();
  // A held copy is returned at once, with no download to refresh it.
  if (const auto held = cache.getFileFromCache(address)) co_return held->file;
  // Two attempts in all: the first failure is logged and the download tried again, the second is
  // logged and ends in an empty result.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      auto downloading = cache.downloadFile(address);
      const tixo::api::CachedFile file = co_await downloading;
      co_return file.file;
    } catch (const std::exception& e) {
      tixoDebugDIO(QString::fromUtf8(e.what()), QStringLiteral("getCachedFileFromUrl"));
    }
  }
  co_return std::nullopt;
}

}  // namespace tixo::api::dio_helper
