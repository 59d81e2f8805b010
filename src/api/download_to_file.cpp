#include "api/download_to_file.h"

#include "api/download_stream.h"
#include "api/http_client_with_timeout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace tixo::api {

QCoro::Task<FileDownload> downloadToTemporaryFile(QUrl url, QString folder,
                                                  std::function<void(qint64, qint64)> progress,
                                                  DownloadOptions options) {
  FileDownload result;
  result.url = url;
  QDir().mkpath(folder);
  QString temporaryPath;
  {
    QTemporaryFile probe(folder + QStringLiteral("/.tixo-download-XXXXXX.part"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
      result.error = probe.errorString();
      co_return result;
    }
    temporaryPath = probe.fileName();
  }
  const auto dropTemporary = [&] { QFile::remove(temporaryPath); };

  HttpClientWithTimeout client(options.headTimeout);
  auto sending = getFollowingRedirects(client, url, options.maxRedirects);
  HttpStreamedResponse response = co_await sending;
  result.status = response.status();
  result.headers = response.headers();
  result.url = response.head().url;
  if (response.synthetic() || response.status() < 200 || response.status() > 299) {
    result.error = response.synthetic()
                       ? QString::fromUtf8(response.head().body)
                       : QStringLiteral("HTTP status %1 for %2").arg(response.status()).arg(url.toString());
    dropTemporary();
    co_return result;
  }

  QFile file(temporaryPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    result.error = file.errorString();
    dropTemporary();
    co_return result;
  }
  QString writeError;
  const auto write = [&file, &writeError](const QByteArray& piece) {
    if (file.write(piece) == piece.size()) return true;
    writeError = file.errorString();
    return false;
  };
  auto streaming = streamBody(response, write, progress);
  const BodyStreamOutcome outcome = co_await streaming;
  file.close();
  if (!outcome.ok() || file.error() != QFileDevice::NoError) {
    result.error = !writeError.isEmpty()      ? writeError
                   : !outcome.error.isEmpty() ? outcome.error
                                              : file.errorString();
    dropTemporary();
    co_return result;
  }
  // A body shorter than the length the head announced is a cut download,
  // even when the transport did not say so. (A compressed answer is unpacked
  // on the way in, so its length says nothing about the bytes written.)
  const QByteArray announced = headerValue(result.headers, "content-length");
  bool known = headerValue(result.headers, "content-encoding").isEmpty();
  bool parsed = false;
  const qint64 expected = announced.toLongLong(&parsed);
  if (known && parsed && expected != outcome.bytes) {
    result.error = QStringLiteral("the body ended after %1 of %2 bytes").arg(outcome.bytes).arg(expected);
    dropTemporary();
    co_return result;
  }
  result.ok = true;
  result.bytes = outcome.bytes;
  result.temporaryPath = temporaryPath;
  co_return result;
}

}  // namespace tixo::api
