#include "api/upload_hash.h"

#include "api/upload_paths.h"
#include "foundation/debug_channels.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace tixo::api::dio_helper {
namespace {

// Large enough that reading costs little beside SHA-256 (a few system calls
// per hundred megabytes), small enough that hashing a 2 GB video holds only
// this much of it.
constexpr qint64 kHashBlockBytes = qint64(4) << 20;

// OpenSSL's SHA-256 uses the processor's SHA instructions where there are
// any: about ten times the speed of a portable implementation, so a 200 MB
// video waits a tenth of a second before its upload starts, not two.
struct DigestContext {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
  DigestContext() = default;
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;
};

HashFailureAlert& alertHook() {
  static HashFailureAlert hook;
  return hook;
}

}  // namespace

FileHashError::FileHashError() : std::runtime_error("파일 해싱 실패") {}

QString hashFailureAlertText(const QString& callerPath) {
  return QStringLiteral(
             "파일 확인 중 읽기에 실패했습니다. 경로명에 특수문자('_', '-' 제외)가 포함되었거나 및 파일이 "
             "손상되지는 않았는지 확인해주세요. ") +
         QStringLiteral("\n ") + callerPath;
}

void setHashFailureAlert(HashFailureAlert alert) { alertHook() = std::move(alert); }

QString sha256OfFile(const QString& path, QString* error) {
  QFile file(path);
  // Unbuffered: the blocks go from the file straight into the buffer below.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (error) *error = file.errorString();
    return {};
  }
  DigestContext digest;
  if (!digest.ctx || EVP_DigestInit_ex(digest.ctx, EVP_sha256(), nullptr) != 1) {
    if (error) *error = QStringLiteral("SHA-256 is not available");
    return {};
  }
  const auto buffer = std::make_unique<char[]>(size_t(kHashBlockBytes));
  for (;;) {
    const qint64 n = file.read(buffer.get(), kHashBlockBytes);
    if (n < 0) {
      if (error) *error = file.errorString();
      return {};
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(digest.ctx, buffer.get(), size_t(n)) != 1) {
      if (error) *error = QStringLiteral("SHA-256 failed");
      return {};
    }
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.ctx, md, &length) != 1) {
    if (error) *error = QStringLiteral("SHA-256 failed");
    return {};
  }
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(length)).toHex());
}

QCoro::Task<QString> calculateResolvedFileHash(QString resolvedPath, QString callerPath) {
  tixoDebugDIO(QStringLiteral("calculateFileHash: ") + resolvedPath);
  auto running = QtConcurrent::run([resolvedPath] {
    QString error;
    QString digest = sha256OfFile(resolvedPath, &error);
    return std::make_pair(std::move(digest), std::move(error));
  });
  const auto [digest, error] = co_await running;
  if (!digest.isEmpty()) co_return digest;

  tixoDebugDIO(QStringLiteral("파일 해싱 실패: ") + error + QStringLiteral(" ") + resolvedPath);
  if (const HashFailureAlert alert = alertHook()) {
    try {
      auto shown = alert(hashFailureAlertText(callerPath));
      co_await shown;
    } catch (const std::exception& e) {
      tixoDebugDIO(QString::fromUtf8(e.what()), QStringLiteral("hash failure alert"));
    }
  }
  throw FileHashError();
}

QCoro::Task<QString> calculateFileHash(QString path) {
  const QString resolved = resolveUploadPath(path);
  auto hashing = calculateResolvedFileHash(resolved, path);
  QString digest = co_await hashing;
  co_return digest;
}

}  // namespace tixo::api::dio_helper
