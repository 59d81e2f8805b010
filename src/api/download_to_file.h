#pragma once
// A GET whose body streams into a temporary file beside its final place.
// Only a whole 2xx body is a download; on anything else the temporary file is
// removed, so that a download that fails midway never leaves a partial file
// under a name someone could take for the real one.

#include "api/http_types.h"
#include "foundation/clock.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::api {

struct DownloadOptions {
  Millis headTimeout{30000};  // the request frame's bound on the answer's head
  int maxRedirects = 0;       // 0: a redirect answer is not followed (and fails)
};

struct FileDownload {
  bool ok = false;
  int status = 0;  // the answer's status; a synthetic 408/503/500 after a transport failure
  QString error;
  QString temporaryPath;  // the whole body, when ok; the caller moves or removes it
  qint64 bytes = 0;
  HeaderList headers;  // of the final answer (names in lower case)
  QUrl url;            // the address finally answered (after redirects)
};

// Streams the answer into a new hidden temporary file in `folder`; reports
// (received, total) to `progress` (total 0 when unknown). Never throws.
QCoro::Task<FileDownload> downloadToTemporaryFile(QUrl url, QString folder,
                                                  std::function<void(qint64, qint64)> progress,
                                                  DownloadOptions options = {});

}  // namespace tixo::api
