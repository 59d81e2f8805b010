#pragma once
// A multipart/form-data body that streams its file parts from disk.
//
// The parts are laid out as QHttpMultiPart lays them out (boundary line,
// part headers, blank line, content, CRLF; closing boundary), but the body is
// one random-access QIODevice of known size, so that the request frame sends
// it with a Content-Length and reports upload progress against the true
// total. File contents are read in small pieces as the network asks for them;
// a 2 GB video never sits in memory.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace tixo::api {

class MultipartBody : public QIODevice {
  Q_OBJECT
 public:
  MultipartBody();
  ~MultipartBody() override;

  // A text field: Content-Disposition: form-data; name="<name>".
  void addField(const QByteArray& name, const QByteArray& value);
  // A file part read from `path` when the body is sent. Its length is taken
  // now; false (and *error) when the file cannot be opened.
  bool addFile(const QByteArray& name, const QString& fileName, const QByteArray& contentType,
               const QString& path, QString* error);

  // Closes the layout and opens the device for reading; no part may be added
  // afterwards.
  bool finish();

  // "multipart/form-data; boundary=..."
  QByteArray contentType() const;
  const QByteArray& boundary() const { return boundary_; }

  bool isSequential() const override { return false; }
  qint64 size() const override { return total_; }
  bool seek(qint64 pos) override;
  bool reset() override { return seek(0); }
  bool atEnd() const override { return pos() >= total_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Segment {
    qint64 start = 0;  // offset in the whole body
    qint64 length = 0;
    QByteArray bytes;             // in-memory segment, or
    std::unique_ptr<QFile> file;  // the file content
  };
  void appendBytes(QByteArray bytes);
  QByteArray partHead(const QByteArray& disposition, const QByteArray& contentType) const;

  QByteArray boundary_;
  std::vector<Segment> segments_;
  qint64 total_ = 0;
  bool finished_ = false;
  bool firstPart_ = true;
};

// A file name as it may stand inside a quoted header parameter: quotes and
// line breaks percent-escaped, as browsers do.
QByteArray quotedHeaderFileName(const QString& fileName);

}  // namespace tixo::api
