#pragma once
// gzip (RFC 1952) for the request bodies and answers of the gzip style.

#include <QByteArray>
#include <QString>

namespace tixo::api {

// True when the bytes start with the gzip magic 0x1F 0x8B.
bool hasGzipMagic(const QByteArray& bytes);

// One gzip member holding the bytes.
QByteArray gzipCompress(const QByteArray& bytes);

struct GunzipResult {
  bool ok = false;
  QByteArray bytes;
  QString error;  // why it failed, when !ok
};

// Unpacks the first gzip member of the bytes. A truncated or damaged stream,
// or one that unpacks beyond kMaxGunzipBytes, fails.
GunzipResult gzipDecompress(const QByteArray& bytes);

// Bound on an unpacked answer, so that a tiny hostile body cannot exhaust
// memory; the largest real answers (a whole school's members) are far below.
inline constexpr qsizetype kMaxGunzipBytes = qsizetype(1) << 30;

}  // namespace tixo::api
