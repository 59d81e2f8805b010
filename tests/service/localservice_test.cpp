// The localservice program as a client meets it: started on a free port with
// a fresh data folder, answering GET /status over HTTPS with the test
// certificate, keeping its state in SQLite.

#include "support/fake_http_server.h"
#include "support/loopback_client.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The path is joined from string literals at compile time, so TIXO_BINARY_DIR has to be defined by
// the build as a quoted string.
const QString kProgram = QStringLiteral(TIXO_BINARY_DIR "/localservice");

// One running localservice; killed when the test ends.
class RunningService {
 public:
  // With the default port 0 the system picks a free port, so the real number is known only from
  // the line the service prints. After construction port() is either that number or 0, and 0 tells
  // the tests that the service never got ready.
  explicit RunningService(const QString& dataDir, quint16 port = 0) {
    process_.start(kProgram,
                   {QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                    QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QString::number(port)});
    // The service prints one line when it accepts connections.
    static const QRegularExpression ready(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
    tixo::test::waitUntil(
        [&] {
          // A read may end in the middle of the ready line, so the output is collected over the
          // polls and matched as a whole.
          output_ += process_.readAllStandardOutput();
          const auto match = ready.match(QString::fromUtf8(output_));
          if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
          // A process that has already exited will print nothing more. Ending the wait here lets
          // the taken-port test go on at once instead of sitting out the 30 seconds.
          return port_ != 0 || process_.state() == QProcess::NotRunning;
        },
        30s);
  }
  // Waiting after the kill matters: the tests declare the temporary folder before the service, so
  // the folder is removed after this returns, and a restart on the same folder must not meet the
  // old process.
  ~RunningService() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  quint16 port() const { return port_; }
  QProcess& process() { return process_; }
  QUrl url(const QString& path, bool secure = true) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port_)
                    .arg(path));
  }

 private:
  QProcess process_;
  QByteArray output_;
  quint16 port_ = 0;
};

TEST(LocalService, AnswersStatusOverHttpsTrustingOnlyTheTestCa) {
  QTemporaryDir data;
  RunningService service(data.path());
  ASSERT_NE(service.port(), 0) << service.process().readAllStandardError().toStdString();

  QNetworkRequest request(service.url(QStringLiteral("/status")));
  request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
  const auto result = tixo::test::fetch(request);
  ASSERT_TRUE(result.finished);
  ASSERT_EQ(result.error, QNetworkReply::NoError);
  EXPECT_EQ(result.status, 200);

  // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
  // object check below and prints the raw body.
  const auto body = nlohmann::ordered_json::parse(result.body.toStdString(), nullptr, false);
  ASSERT_TRUE(body.is_object()) << result.body.toStdString();
  EXPECT_EQ(body.value("message", ""), "ok");
  ASSERT_TRUE(body.contains("data") && body["data"].is_object());
  const auto& notice = body["data"];
  // What the start-up check reads: a task other than "NEW_VERSION" means running.
  EXPECT_EQ(notice.value("task", ""), "NONE");
  for (const char* member : {"code", "showtype", "platform", "enable_exit", "buildnember"}) {
    EXPECT_TRUE(notice.contains(member)) << member;
  }
  EXPECT_TRUE(notice["platform"].is_array());

  EXPECT_TRUE(QFile::exists(QDir(data.path()).filePath(QStringLiteral("localservice.db"))));
}

TEST(LocalService, AnswersUnknownPathsWith404AndKeepsStateAcrossRestarts) {
  QTemporaryDir data;
  {
    // The inner scope ends the first process before the second one opens the same data folder.
    RunningService service(data.path());
    ASSERT_NE(service.port(), 0);
    const auto missing = tixo::test::fetch(QNetworkRequest(service.url(QStringLiteral("/nothing-here"))));
    EXPECT_EQ(missing.status, 404);
  }
  // A second start on the same data folder finds its schema in place.
  RunningService again(data.path());
  ASSERT_NE(again.port(), 0) << again.process().readAllStandardError().toStdString();
  const auto status = tixo::test::fetch(QNetworkRequest(again.url(QStringLiteral("/status"))));
  EXPECT_EQ(status.status, 200);
}

TEST(LocalService, FailsClearlyWhenItsPortIsTaken) {
  tixo::test::FakeHttpServer occupier;
  QTemporaryDir data;
  // The occupier is already listening on this port, so the constructor returns once the service
  // has given up.
  RunningService service(data.path(), occupier.port());
  EXPECT_EQ(service.port(), 0);
  // An exit code means something only after the process has ended, so a service that is still
  // running gets ten more seconds.
  if (service.process().state() != QProcess::NotRunning) {
    ASSERT_TRUE(service.process().waitForFinished(10000));
  }
  EXPECT_EQ(service.process().exitCode(), 1);
  EXPECT_TRUE(service.process().readAllStandardError().contains("cannot listen"));
}

}  // namespace
