#include "api/gzip.h"

#include <zlib.h>

namespace tixo::api {

namespace {
// windowBits 15 + 16 selects the gzip wrapper in zlib (deflate and inflate).
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;             // zlib's default
constexpr qsizetype kChunk = 64 * 1024;  // output grows in steps of this
}  // namespace

bool hasGzipMagic(const QByteArray& bytes) {
  return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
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

GunzipResult gzipDecompress(const QByteArray& bytes) {
  GunzipResult result;
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) {
    result.error = QStringLiteral("inflateInit2 failed");
    return result;
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  zs.avail_in = uInt(bytes.size());
  QByteArray out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (out.size() >= kMaxGunzipBytes) {
      inflateEnd(&zs);
      result.error = QStringLiteral("unpacked answer too large");
      return result;
    }
    const qsizetype before = out.size();
    out.resize(before + kChunk);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    zs.avail_out = uInt(kChunk);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.truncate(before + (kChunk - qsizetype(zs.avail_out)));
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
  result.ok = true;
  result.bytes = std::move(out);
  return result;
}

}  // namespace tixo::api
