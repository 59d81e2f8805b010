#pragma once
// Content hashes of files to upload: the lower-case hexadecimal SHA-256 of
// the whole content, computed on a worker thread in fixed-size blocks, so
// that a large attachment neither blocks the window nor sits in memory.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace tixo::api::dio_helper {

// The one failure of the uploads that reaches their callers.
class FileHashError : public std::runtime_error {
 public:
  FileHashError();
};

// The text of the hash failure's alert, with the path as the caller gave it.
QString hashFailureAlertText(const QString& callerPath);

// The UI layer's alert dialog on the current screen: shows the text with one
// "ok" action and completes when the dialog is closed. With none installed
// the failure is only logged.
using HashFailureAlert = std::function<QCoro::Task<>(QString text)>;
void setHashFailureAlert(HashFailureAlert alert);

// Hashes the file the path names (resolveUploadPath). When it cannot be read
// the alert is shown and awaited, then FileHashError ("파일 해싱 실패").
QCoro::Task<QString> calculateFileHash(QString path);

// Hashes exactly this file (already resolved); the caller's path is what the
// alert shows.
QCoro::Task<QString> calculateResolvedFileHash(QString resolvedPath, QString callerPath);

// The hash of a file on the calling thread, or an empty text when it cannot
// be read; what the worker runs (and the benchmark measures).
QString sha256OfFile(const QString& path, QString* error = nullptr);

}  // namespace tixo::api::dio_helper
