#pragma once
// The multipart form of the client's upload ("upload_multiple_content"):
// one file part named by its content's SHA-256 and the fields beside it,
// for the service tests that store a file as a member would.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

namespace tixo::test {

struct UploadForm {
  QByteArray contentType;  // the request's, with its boundary
  QByteArray body;
};

inline UploadForm uploadForm(const QByteArray& bytes, const QString& extension, const QByteArray& kind) {
  const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  const QByteArray boundary = "serviceTestBoundary7";
  UploadForm form{"multipart/form-data; boundary=" + boundary, {}};
  QByteArray& body = form.body;
  const auto field = [&](const QByteArray& name, const QByteArray& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
            "\r\n";
  };
  body += "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n";
  body +=
      "Content-Disposition: form-data; name=\"file\"; filename=\"" + sha + extension.toUtf8() + "\"\r\n\r\n";
  body += bytes + "\r\n";
  field("type", "meal");
  field("content_type", kind);
  field("content_data", R"([{"filename":"upload"}])");
  field("hashs", sha);
  body += "--" + boundary + "--\r\n";
  return form;
}

// A small PNG picture of one colour.
inline QByteArray pngPicture(QColor colour = QColor(0x6E, 0xA9, 0xE6)) {
  QImage image(48, 32, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace tixo::test
