/*
 * Turns a path into either the file's bytes or a ReadFailure with a text for the log. Only the
 * last step of a good read sets bytes, so a caller can test that alone; an empty file succeeds
 * with an empty array.
 */
#include "platform/bounded_read.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace tixo::platform {

namespace {

BoundedFile failed(ReadFailure failure, QString error) {
  BoundedFile out;
  out.failure = failure;
  out.error = std::move(error);
  return out;
}

QString tooLargeText(qint64 size, qint64 maxBytes) {
  return QStringLiteral("the file holds %1 bytes, more than %2").arg(size).arg(maxBytes);
}

}  // namespace

BoundedFile readBoundedFile(const QString& path, qint64 maxBytes) {
  const QFileInfo info(path);
  // A path that does not exist passes this test and fails in open(), which supplies the error
  // text.
  if (info.exists() && info.isFile() && info.size() > maxBytes)
    return failed(ReadFailure::fileTooLarge, tooLargeText(info.size(), maxBytes));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failed(ReadFailure::unreadable, file.errorString());
  try {
    // One byte past the bound tells a file that grew since its size was
    // looked at.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) return failed(ReadFailure::unreadable, file.errorString());
    // With a bound of 10, a file of 10 bytes passes; a longer one yields 11 here, so the size in
    // the text is then a minimum.
    if (bytes.size() > maxBytes)
      return failed(ReadFailure::fileTooLarge, tooLargeText(bytes.size(), maxBytes));
    BoundedFile out;
    out.bytes = std::move(bytes);
    return out;
  } catch (const std::bad_alloc&) {
    return failed(ReadFailure::tooLarge, QStringLiteral("not enough memory to read the file"));
  }
}

}  // namespace tixo::platform
