/*
 * Presents a multipart form as one readable, seekable device without loading its files into
 * memory. The body is a row of segments, each a run of bytes or an open file, and each starting
 * where the one before it ends; total_ is the end of the last. Parts are added first, then
 * finish() closes the form and opens the device, and from then on readData serves any position
 * from the segments.
 */
#include "api/upload_multipart.h"

#include <QRandomGenerator>

#include <algorithm>

namespace tixo::api {

MultipartBody::MultipartBody() {
  // The same shape as QHttpMultiPart's boundaries: a fixed prefix and random
  // bytes, long enough that no file holds the line by chance.
  QByteArray random(24, Qt::Uninitialized);
  // The 24 bytes are filled as six 32-bit numbers, and base64 turns them into 32 characters
  // without padding.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
  boundary_ =
      "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

MultipartBody::~MultipartBody() = default;

// Keeps a name from ending the quoted value or the header line early: a"b.png becomes a%22b.png. A
// percent sign already in the name stays as it is.
QByteArray quotedHeaderFileName(const QString& fileName) {
  QByteArray out;
  for (const char c : fileName.toUtf8()) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

void MultipartBody::appendBytes(QByteArray bytes) {
  if (bytes.isEmpty()) return;
  // Adjacent in-memory pieces are joined so that reads cross fewer segments.
  if (!segments_.empty() && !segments_.back().file) {
    // Only the last segment ever grows, so no later start has to move.
    segments_.back().bytes += bytes;
    segments_.back().length += bytes.size();
  } else {
    Segment s;
    s.start = total_;
    s.length = bytes.size();
    s.bytes = std::move(bytes);
    segments_.push_back(std::move(s));
  }
  total_ = segments_.back().start + segments_.back().length;
}

QByteArray MultipartBody::partHead(const QByteArray& disposition, const QByteArray& contentType) const {
  QByteArray head;
  // The line break before a boundary belongs to the boundary, not to the content of the part
  // before; the first part has none to close.
  if (!firstPart_) head += "\r\n";
  head += "--" + boundary_ + "\r\n";
  if (!contentType.isEmpty()) head += "Content-Type: " + contentType + "\r\n";
  head += "Content-Disposition: " + disposition + "\r\n\r\n";
  return head;
}

void MultipartBody::addField(const QByteArray& name, const QByteArray& value) {
  if (finished_) return;
  appendBytes(partHead("form-data; name=\"" + name + "\"", {}) + value);
  firstPart_ = false;
}

bool MultipartBody::addFile(const QByteArray& name, const QString& fileName, const QByteArray& contentType,
                            const QString& path, QString* error) {
  if (finished_) return false;
  auto file = std::make_unique<QFile>(path);
  // Opened before the head is appended, so a failure leaves the body unchanged.
  if (!file->open(QIODevice::ReadOnly)) {
    if (error) *error = file->errorString() + QStringLiteral(": ") + path;
    return false;
  }
  appendBytes(partHead(
      "form-data; name=\"" + name + "\"; filename=\"" + quotedHeaderFileName(fileName) + "\"", contentType));
  firstPart_ = false;
  // The length is fixed here, and the starts of all later segments build on it.
  const qint64 length = file->size();
  // An empty file adds no segment, since readData expects each one to hold bytes; its part still
  // has a head.
  if (length > 0) {
    Segment s;
    s.start = total_;
    s.length = length;
    s.file = std::move(file);
    total_ += length;
    segments_.push_back(std::move(s));
  }
  return true;
}

bool MultipartBody::finish() {
  // A repeated call adds no second closing boundary and only tells whether the device is open.
  if (finished_) return isOpen();
  appendBytes((firstPart_ ? QByteArray() : QByteArray("\r\n")) + "--" + boundary_ + "--\r\n");
  finished_ = true;
  return open(QIODevice::ReadOnly);
}

QByteArray MultipartBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

bool MultipartBody::seek(qint64 pos) {
  if (pos < 0 || pos > total_) return false;
  return QIODevice::seek(pos);
}

// With 100 bytes of head and then a 1000-byte file, a read of 30 at position 90 takes 10 bytes
// from memory and 20 from the file's start. At the end of the body no segment is found and the
// result is 0.
qint64 MultipartBody::readData(char* data, qint64 maxSize) {
  qint64 at = pos();
  qint64 done = 0;
  // First segment that ends after `at`.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), at,
                             [](qint64 p, const Segment& s) { return p < s.start + s.length; });
  while (done < maxSize && it != segments_.end()) {
    const qint64 offset = at - it->start;
    const qint64 want = std::min(maxSize - done, it->length - offset);
    if (it->file) {
      if (!it->file->seek(offset)) return done > 0 ? done : -1;
      const qint64 n = it->file->read(data + done, want);
      // A file that shrank after its length was taken: the body would lie
      // about its size, so the read fails and the request with it.
      if (n <= 0) {
        setErrorString(QStringLiteral("file changed while it was sent: ") + it->file->fileName());
        // Bytes already copied are handed over first; the next read starts at the failing place
        // and reports the error.
        return done > 0 ? done : -1;
      }
      done += n;
      at += n;
      if (n < want) continue;  // read again from the same segment
    } else {
      std::copy_n(it->bytes.constData() + offset, want, data + done);
      done += want;
      at += want;
    }
    if (at >= it->start + it->length) ++it;
  }
  return done;
}

}  // namespace tixo::api
