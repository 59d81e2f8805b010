/*
 * Packs and unpacks whole buffers in memory with zlib. Compression runs as one call into a buffer
 * sized up front, while decompression grows its output in steps so the caller's limit can stop it.
 * Failure is an empty array from the former and nullopt from the latter, where an empty array is a
 * valid result.
 */
#include "http/gzip.h"

#include <zlib.h>

namespace tixo::server {

namespace {

// windowBits 15 with 16 added selects the gzip wrapper instead of zlib's own.
constexpr int kGzipWindowBits = 15 + 16;
constexpr qsizetype kInflateStep = 64 * 1024;

}  // namespace

bool looksGzipped(const QByteArray& data) {
  return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

QByteArray gzipCompress(const QByteArray& data, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  QByteArray out;
  // deflateBound gives the worst-case size, so the single Z_FINISH call has room to end the
  // stream.
  out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : QByteArray();
}

std::optional<QByteArray> gzipDecompress(const QByteArray& data, qint64 maxOutput) {
  if (!looksGzipped(data)) return std::nullopt;
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  QByteArray out;
  int result = Z_OK;
  while (result == Z_OK) {
    const qsizetype used = out.size();
    // Checked before growing, so output passes the limit by at most one step: with maxOutput
    // 100000, 65536 bytes continue, 131072 stop.
    if (used > maxOutput) break;
    out.resize(used + kInflateStep);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    stream.avail_out = uInt(kInflateStep);
    result = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + kInflateStep - qsizetype(stream.avail_out));
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // truncated input
  }
  inflateEnd(&stream);
  // Truncated or corrupt input never reaches Z_STREAM_END; the size test catches a stream that
  // ended within its last step but over the limit.
  if (result != Z_STREAM_END || out.size() > maxOutput) return std::nullopt;
  return out;
}

}  // namespace tixo::server
