#pragma once
// gzip (RFC 1952) bodies for the server side: the "...Gzip" calls send and
// expect one gzip member.

#include <QByteArray>

#include <optional>

namespace tixo::server {

QByteArray gzipCompress(const QByteArray& data, int level = 6);
// Nothing when data is not a valid gzip stream or would inflate beyond maxOutput.
std::optional<QByteArray> gzipDecompress(const QByteArray& data, qint64 maxOutput = qint64(1) << 30);
bool looksGzipped(const QByteArray& data);

}  // namespace tixo::server
