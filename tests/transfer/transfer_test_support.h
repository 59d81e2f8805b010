#pragma once
// Fixtures of the transfer tests: files on disk, the multipart bodies the
// fake server recorded, a recording stand-in for the progress snack, and the
// real localservice program on a free port.

#include "api/upload_progress.h"
#include "api_test_support.h"
#include "support/fake_http_server.h"
#include "support/work_in_flight.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

namespace transfer_test {

using namespace std::chrono_literals;

// Writes the bytes to the path (folders made); false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
QString sha256Hex(const QByteArray& bytes);
// A PNG of the image.
QByteArray pngBytes(const QImage& image);

struct FormPart {
  QByteArray name;
  std::optional<QByteArray> fileName;
  QByteArray contentType;  // empty when the part has none
  QByteArray data;
};
// The parts of a multipart/form-data body, in order; empty when it does not parse.
QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

// Records what the transfers ask of the snack while it is installed.
class SnackRecorder {
 public:
  SnackRecorder();
  ~SnackRecorder();
  int shows = 0;
  int removes = 0;
  QList<tixo::api::transfer_snack::SnackRequest> requests;
  // Every value the shown holders reported, in order.
  QList<double> values;
  bool sawCompletion = false;
};

// One localservice on a free port with its own data folder; killed at the end.
class RunningLocalService {
 public:
  explicit RunningLocalService(const QString& dataDir);
  ~RunningLocalService();
  RunningLocalService(const RunningLocalService&) = delete;
  RunningLocalService& operator=(const RunningLocalService&) = delete;

  quint16 port() const { return port_; }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
  QByteArray output_;
  quint16 port_ = 0;
};

}  // namespace transfer_test
