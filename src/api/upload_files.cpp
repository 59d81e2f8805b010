/*
 * Builds multipart forms from files on disk, posts them, and turns the JSON reply into attachment
 * records or a stored file name. Both uploads take the same path: name the file by its hash, fill
 * a MultipartBody, finish it, hand it to postForm and parse the answer. Progress flows back
 * through a callback into the TransferProgress that the snack was given. On each return after the
 * body is begun, release() on the progress comes before endUpload().
 */
#include "api/upload_files.h"

#include "api/http_client_with_timeout.h"
#include "api/upload_hash.h"
#include "api/upload_multipart.h"
#include "api/upload_paths.h"
#include "api/upload_progress.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"

#include <memory>

namespace tixo::api::dio_helper {

using tixo::api::HttpClientWithTimeout;
using tixo::api::HttpRequest;
using tixo::api::HttpStreamedResponse;
using tixo::api::MultipartBody;
using tixo::api::TransferProgress;
using tixo::api::TransferProgressPtr;
namespace transfer_snack = tixo::api::transfer_snack;

namespace {

// The pause after the single upload's snack appears, in the units of
// lib_veko_data_foundation::sleep (half a millisecond each): lets the overlay
// draw before the first bytes go out.
constexpr double kSnackSettle = 128;

// Either ok with the reply's bytes, or not ok with an error text that the callers only log.
struct UploadAnswer {
  bool ok = false;
  QByteArray body;
  QString error;
};

// Posts the finished body and reads the whole reply; never throws.
QCoro::Task<UploadAnswer> postForm(QString endpoint, std::shared_ptr<MultipartBody> body,
                                   QPointer<TransferProgress> progress) {
  HttpRequest request;
  request.method = "POST";
  request.url = tixo::api::apiUrl(endpoint);
  request.setHeader("Content-Type", body->contentType());
  // The size has to be final by now, which is why both callers finish the body before they post
  // it.
  request.setHeader("Content-Length", QByteArray::number(body->size()));
  // The coroutine's own shared pointer also keeps the body and its open files alive until the
  // reply has been read.
  request.bodyDevice = body;
  request.uploadProgress = [progress](qint64 sent, qint64 total) {
    // The guarded pointer turns null when the progress object goes, and late reports are then
    // dropped.
    if (progress) progress->setFraction(sent, total);
  };

  HttpClientWithTimeout client(tixo::api::kUploadTimeout);
  UploadAnswer answer;
  try {
    auto sending = client.send(std::move(request));
    HttpStreamedResponse response = co_await sending;
    auto reading = response.readAll();
    QByteArray bytes = co_await reading;
    // The reply is read before the status is judged, so the text of a refusal can go into the
    // error.
    if (response.status() < 200 || response.status() > 299) {
      answer.error = QStringLiteral("status %1 %2").arg(response.status()).arg(QString::fromUtf8(bytes));
      co_return answer;
    }
    // Set only after the whole reply has arrived; a connection that breaks during the read leaves
    // ok false and the exception's text as the error.
    answer.ok = true;
    answer.body = std::move(bytes);
  } catch (const std::exception& e) {
    answer.error = QString::fromUtf8(e.what());
  }
  co_return answer;
}

void endUpload(TransferProgress& progress) {
  progress.complete();
  transfer_snack::remove();
}

}  // namespace

// "IMAGE" with ".PNG" gives "image/png". The first character is dropped unseen, so the extension
// must come with its dot.
QByteArray partMediaType(const QString& contentType, const QString& extension) {
  if (contentType == QLatin1String("IMAGE") && !extension.isEmpty()) {
    return "image/" + extension.mid(1).toLower().toUtf8();
  }
  return "application/octet-stream";
}

// Runs in fixed stages: names, body, post, reply. A file without an override is read twice, once
// for its hash and again while the body is sent.
QCoro::Task<std::vector<tixo::Json>> uploadFiles(QStringList paths, QString type, tixo::Json contentData,
                                                 QString contentType,
                                                 std::optional<QStringList> ovrridefileHashList) {
  TransferProgressPtr progress =
      tixo::api::makeTransferProgress(getLocalizedLabel(QStringLiteral("uploading")));
  transfer_snack::show(progress.get());

  // Names first, one file after the other; a file that cannot be hashed ends
  // the upload here with its error (the snack ends by its own time limit).
  QStringList resolved;
  // Grows in step with the resolved paths, so that index i means the same file in both lists and
  // in the caller's paths.
  QStringList stems;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const QString file = resolveUploadPath(paths[i]);
    resolved << file;
    // The override list may be shorter than the paths: with three paths and two overrides, the
    // third file is hashed.
    if (ovrridefileHashList && i < ovrridefileHashList->size()) {
      stems << ovrridefileHashList->at(i);
    } else {
      auto hashing = calculateResolvedFileHash(file, paths[i]);
      QString digest = co_await hashing;
      stems << digest;
    }
  }

  auto body = std::make_shared<MultipartBody>();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // Taken from the caller's path, not from the resolved one that is opened for reading.
    const QString extension = fileExtension(paths[i]);
    QString error;
    if (!body->addFile("file", stems[i] + extension, partMediaType(contentType, extension), resolved[i],
                       &error)) {
      // One file that cannot be opened ends the whole upload before anything is sent.
      progress->release();
      tixoDebugDIO(QStringLiteral("업로드 실패: ") + error);
      endUpload(*progress);
      co_return std::vector<tixo::Json>{};
    }
  }
  body->addField("type", type.toUtf8());
  body->addField("content_type", contentType.toUtf8());
  body->addField("content_data", QByteArray::fromStdString(tixo::jsonText(contentData)));
  // Names without extensions, in the order of the file parts: "ab" and "cd" go out as "ab,cd".
  body->addField("hashs", stems.join(QLatin1Char(',')).toUtf8());
  // Writes the closing boundary and opens the body for reading, so it must follow the last field.
  body->finish();

  auto posting = postForm(QStringLiteral("upload_multiple_content"), body, progress.get());
  const UploadAnswer answer = co_await posting;
  progress->release();

  std::vector<tixo::Json> records;
  QString error = answer.error;
  if (answer.ok) {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(answer.body);
    // An empty list is still a list and counts as a finished upload; any other JSON value is
    // treated as a failure.
    if (doc.ok() && doc.root().isList()) {
      for (const tixo::JsonView item : doc.root().items()) records.push_back(item.toJson());
      tixoDebugDIO(QStringLiteral("업로드 완료 ") + QString::fromUtf8(answer.body));
      endUpload(*progress);
      co_return records;
    }
    error = QStringLiteral("the reply is not a JSON list: ") + QString::fromUtf8(answer.body);
  }
  tixoDebugDIO(QStringLiteral("업로드 실패: ") + error);
  endUpload(*progress);
  co_return std::vector<tixo::Json>{};
}

QCoro::Task<QString> uploadFile(QString path, QString type) {
  // Hashing comes first: a file that cannot be read fails before any snack.
  const QString file = resolveUploadPath(path);
  auto hashing = calculateResolvedFileHash(file, path);
  const QString digest = co_await hashing;
  const QString extension = fileExtension(path);

  TransferProgressPtr progress =
      tixo::api::makeTransferProgress(getLocalizedLabel(QStringLiteral("uploading")));
  transfer_snack::show(progress.get());
  // 128 units of half a millisecond make a pause of about 64 ms.
  auto settling = foundation::lib_veko_data_foundation::sleep(kSnackSettle);
  co_await settling;

  auto body = std::make_shared<MultipartBody>();
  QString error;
  // The media type is fixed here; partMediaType serves the multiple upload only.
  if (!body->addFile("file", digest + extension, "application/octet-stream", file, &error)) {
    progress->release();
    tixoDebugDIO(QStringLiteral("업로드 실패: ") + error);
    endUpload(*progress);
    co_return QString();
  }
  body->addField("type", type.toUtf8());
  // Both empty fields are still sent as parts of their own, with a head and no content.
  body->addField("content_type", {});
  body->addField("content_data", {});
  body->addField("hash", digest.toUtf8());
  body->finish();

  auto posting = postForm(QStringLiteral("upload_content"), body, progress.get());
  const UploadAnswer answer = co_await posting;
  progress->release();
  error = answer.error;
  if (answer.ok) {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(answer.body);
    const tixo::JsonView name = doc.ok() ? doc.root()["filename"] : tixo::JsonView();
    // The reply must be a map that has the name; otherwise its text goes to the log and the caller
    // gets an empty result.
    if (doc.ok() && doc.root().isMap() && !name.isAbsent()) {
      const QString stored = name.text();
      tixoDebugDIO(QStringLiteral("업로드 완료"));
      endUpload(*progress);
      co_return stored;
    }
    error = QStringLiteral("the reply has no filename: ") + QString::fromUtf8(answer.body);
  }
  tixoDebugDIO(QStringLiteral("업로드 실패: ") + error);
  endUpload(*progress);
  co_return QString();
}

}  // namespace tixo::api::dio_helper
