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

// The bound on an unpacked answer, so that a small hostile or broken body
// (300 KB that unpack to 300 MB) cannot take the memory of the machine: the
// setting "maxUnpackedAnswerBytes", a few times the largest real answer (a
// whole school's members) unless set. Read at each call; safe on any thread.
inline constexpr qsizetype kDefaultMaxUnpackedAnswerBytes = qsizetype(256) << 20;
qsizetype maxUnpackedAnswerBytes();

// Unpacks the first gzip member of the bytes. A truncated or damaged stream,
// or one that unpacks to more than maxBytes, fails. Takes a while for a
// large answer: the answer readers run it on a worker thread.
GunzipResult gzipDecompress(const QByteArray& bytes, qsizetype maxBytes);
inline GunzipResult gzipDecompress(const QByteArray& bytes) {
  return gzipDecompress(bytes, maxUnpackedAnswerBytes());
}

}  // namespace tixo::api
