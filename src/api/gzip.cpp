#include "api/gzip.h"

#include "foundation/settings.h"

#include <zlib.h>

#include <algorithm>

namespace tixo::api {

namespace {
// windowBits 15 + 16 selects the gzip wrapper in zlib (deflate and inflate).
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;             // zlib's default
constexpr qsizetype kChunk = 64 * 1024;  // output grows in steps of at least this

// The unpacked size the member's trailer states (modulo 2^32). Only a hint
// for reserving the output once: a forged trailer costs nothing beyond the
// bound, which is checked on what really comes out.
qsizetype trailerSize(const QByteArray& bytes) {
  if (bytes.size() < 18) return 0;
  const auto* end = reinterpret_cast<const unsigned char*>(bytes.constData() + bytes.size());
  return qsizetype(quint32(end[-4]) | quint32(end[-3]) << 8 | quint32(end[-2]) << 16 |
                   quint32(end[-1]) << 24);
}
}  // namespace

bool hasGzipMagic(const QByteArray& bytes) {
  return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

qsizetype maxUnpackedAnswerBytes() {
  const qint64 bound =
      settings().intValue(QStringLiteral("maxUnpackedAnswerBytes"), kDefaultMaxUnpackedAnswerBytes);
  return bound > 0 ? qsizetype(bound) : kDefaultMaxUnpackedAnswerBytes;
}

QByteArray gzipCompress(const QByteArray& bytes) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return {};
  QByteArray out;
  out.resize(qsizetype(deflateBound(&zs, uLong(bytes.size()))) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  zs.avail_in = uInt(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const qsizetype written = qsizetype(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.truncate(written);
  return out;
}

GunzipResult gzipDecompress(const QByteArray& bytes, qsizetype maxBytes) {
  GunzipResult result;
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) {
    result.error = QStringLiteral("inflateInit2 failed");
    return result;
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  zs.avail_in = uInt(bytes.size());
  QByteArray out;
  // deflate packs at most about 1032 to 1.
  out.reserve(std::min({trailerSize(bytes), maxBytes, bytes.size() * 1032}) + 1);
  qsizetype used = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    // One byte past the bound is room enough to tell "ends at the bound"
    // from "goes on beyond it".
    const qsizetype room = std::min(std::max(kChunk, out.capacity() - used), maxBytes + 1 - used);
    out.resize(used + room);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = uInt(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    used += room - qsizetype(zs.avail_out);
    if (used > maxBytes) {
      inflateEnd(&zs);
      result.error = QStringLiteral("unpacked answer larger than %1 bytes").arg(maxBytes);
      return result;
    }
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended before the member did
  }
  const QString message = zs.msg ? QString::fromUtf8(zs.msg) : QString();
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    result.error = rc == Z_BUF_ERROR ? QStringLiteral("truncated gzip data")
                                     : QStringLiteral("invalid gzip data") +
                                           (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
    return result;
  }
  out.truncate(used);
  result.ok = true;
  result.bytes = std::move(out);
  return result;
}

}  // namespace tixo::api
