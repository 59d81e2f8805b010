#pragma once
// The real localservice binary of this build, started on free loopback ports
// (API, socket relay and signaling relay) with its own data folder, for tests
// that talk to it as a client would.

#include "support/wait.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tixo::test {

class LocalServiceProcess {
 public:
  // extraArgs: further options of the program (time limits a test shortens);
  // environment: the program's (a zone other than the test's, say).
  explicit LocalServiceProcess(
      const QString& dataDir, bool demo = false, const QStringList& extraArgs = {},
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    using namespace std::chrono_literals;
    QStringList args{QStringLiteral("--data"),           dataDir,
                     QStringLiteral("--certs"),          QStringLiteral(TIXO_TEST_CERT_DIR),
                     QStringLiteral("--port"),           QStringLiteral("0"),
                     QStringLiteral("--socket-port"),    QStringLiteral("0"),
                     QStringLiteral("--signaling-port"), QStringLiteral("0")};
    if (demo) args << QStringLiteral("--demo");
    args << extraArgs;
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(TIXO_BINARY_DIR "/localservice"), args);
    static const QRegularExpression ready(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
    static const QRegularExpression relay(QStringLiteral("localservice socket on 127\\.0\\.0\\.1:(\\d+)"));
    static const QRegularExpression signaling(
        QStringLiteral("localservice signaling on 127\\.0\\.0\\.1:(\\d+)"));
    // The lines leave in one flush (a relay's only when it listens).
    waitUntil(
        [&] {
          output_ += process_.readAllStandardOutput();
          const QString text = QString::fromUtf8(output_);
          if (const auto match = ready.match(text); match.hasMatch())
            port_ = quint16(match.captured(1).toUInt());
          if (const auto match = relay.match(text); match.hasMatch())
            socketPort_ = quint16(match.captured(1).toUInt());
          if (const auto match = signaling.match(text); match.hasMatch())
            signalingPort_ = quint16(match.captured(1).toUInt());
          return port_ != 0 || process_.state() == QProcess::NotRunning;
        },
        kWaitBound);
  }
  ~LocalServiceProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  LocalServiceProcess(const LocalServiceProcess&) = delete;
  LocalServiceProcess& operator=(const LocalServiceProcess&) = delete;

  quint16 port() const { return port_; }
  // The socket relay's port; 0 when the relay did not start.
  quint16 socketPort() const { return socketPort_; }
  // The signaling relay's port; 0 when it did not start.
  quint16 signalingPort() const { return signalingPort_; }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
  QByteArray output_;
  quint16 port_ = 0;
  quint16 socketPort_ = 0;
  quint16 signalingPort_ = 0;
};

}  // namespace tixo::test
