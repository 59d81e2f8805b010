/*
 * Puts test files on disk, computes the hashes and PNG bytes that tests expect, and takes recorded
 * multipart bodies apart for comparison with what was sent. SnackRecorder installs itself as the
 * snack's presenter when built and removes itself when destroyed, so it sees the transfers run in
 * between. RunningLocalService starts the program, reads its standard output until the port is
 * announced, and ends the process when destroyed. A port still at 0 after construction means the
 * start failed.
 */
#include "transfer_test_support.h"

#include "support/wait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace transfer_test {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // write returns the number of bytes taken or -1, so a partial write is reported as failure too.
  return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives the same empty array as an empty file, so the size alone
  // does not tell them apart.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
  const qsizetype at = contentType.indexOf("boundary=");
  if (at < 0) return {};
  // "boundary=" is nine characters long, and all that follows is taken as the boundary: it has to
  // be the last parameter and unquoted. "boundary=abc" gives the delimiter "--abc".
  const QByteArray delimiter = "--" + contentType.mid(at + 9);
  QList<FormPart> parts;
  qsizetype pos = body.indexOf(delimiter);
  if (pos != 0) return {};
  // At the top of each turn pos stands on a delimiter. What follows decides: "--" ends the body, a
  // line break opens a part, and anything else makes the whole result empty, dropping parts
  // already read.
  for (;;) {
    pos += delimiter.size();
    if (body.mid(pos, 2) == "--") return parts;
    if (body.mid(pos, 2) != "\r\n") return {};
    pos += 2;
    const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
    if (headEnd < 0) return {};
    FormPart part;
    for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
      const QByteArray l = line.trimmed();
      // The lower-cased copy serves the comparison only; the value is cut from the original line,
      // after the 13 characters of "content-type:", so its case survives.
      if (l.toLower().startsWith("content-type:")) part.contentType = l.mid(13).trimmed();
      if (l.toLower().startsWith("content-disposition:")) {
        // The leading "; or space" keeps this from matching inside filename="...", where an "e"
        // comes before "name".
        static const QRegularExpression name(QStringLiteral("[; ]name=\"([^\"]*)\""));
        static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        const QString text = QString::fromUtf8(l);
        part.name = name.match(text).captured(1).toUtf8();
        const auto f = file.match(text);
        // Without a filename the optional stays unset, which tells a plain field from a file part
        // whose name is empty.
        if (f.hasMatch()) part.fileName = f.captured(1).toUtf8();
      }
    }
    const qsizetype dataStart = headEnd + 4;
    // The line break before a delimiter belongs to the delimiter, not to the data. For an empty
    // field it is found right at dataStart, which gives zero bytes.
    const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
    if (next < 0) return {};
    part.data = body.mid(dataStart, next - dataStart);
    parts << part;
    pos = next + 2;
  }
}

SnackRecorder::SnackRecorder() {
  // The callbacks keep a pointer to this recorder, so it must stay in place while installed. Each
  // holder is the context of its own connections, which last as long as the holder does.
  tixo::api::transfer_snack::setPresenter(
      {[this](const tixo::api::transfer_snack::SnackRequest& request) {
         ++shows;
         requests << request;
         if (request.progress) {
           QObject::connect(request.progress.data(), &tixo::api::TransferProgress::valueChanged,
                            request.progress.data(), [this](double v) { values << v; });
           QObject::connect(request.progress.data(), &tixo::api::TransferProgress::completed,
                            request.progress.data(), [this] { sawCompletion = true; });
         }
       },
       [this] { ++removes; }});
}

SnackRecorder::~SnackRecorder() { tixo::api::transfer_snack::setPresenter({}); }

RunningLocalService::RunningLocalService(const QString& dataDir) {
  // Port 0 lets the system choose a free port, so the real number has to be read from the
  // announcement.
  process_.start(QStringLiteral(TIXO_BINARY_DIR "/localservice"),
                 {QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                  QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0")});
  static const QRegularExpression ready(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
  tixo::test::waitUntil(
      [&] {
        output_ += process_.readAllStandardOutput();
        const auto match = ready.match(QString::fromUtf8(output_));
        if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
        // Waiting also stops when the process has ended, so a failed start does not use up the
        // full 30 seconds.
        return port_ != 0 || process_.state() == QProcess::NotRunning;
      },
      30s);
}

RunningLocalService::~RunningLocalService() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

}  // namespace transfer_test
