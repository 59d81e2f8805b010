/*
 * Runs the program as a child process and learns its port by matching a pattern against its
 * standard output. Callers pass start() one of the patterns kept here, and can add the relay
 * options through `more`.
 */
#include "bench_service.h"

namespace tixo::bench {

QString BenchService::builtProgram() { return QStringLiteral(TIXO_BINARY_DIR "/localservice"); }

const QRegularExpression& BenchService::apiReady() {
  // Built once, on first use. It does not match the relay's line, which reads "signaling on".
  static const QRegularExpression ready(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
  return ready;
}

const QRegularExpression& BenchService::signalingReady() {
  static const QRegularExpression ready(QStringLiteral("localservice signaling on 127\\.0\\.0\\.1:(\\d+)"));
  return ready;
}

QStringList BenchService::freeRelayPorts() {
  return {QStringLiteral("--socket-port"), QStringLiteral("0"), QStringLiteral("--signaling-port"),
          QStringLiteral("0")};
}

BenchService::~BenchService() {
  if (process_.state() != QProcess::NotRunning) stop();
}

quint16 BenchService::start(const QString& program, const QString& dataDir, const QStringList& more,
                            const QRegularExpression& ready) {
  process_.start(program, QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                                      QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"),
                                      QStringLiteral("0")} +
                              more);
  quint16 port = 0;
  QByteArray output;
  // The wait also fails when the process ends or never started, which leaves the port at 0.
  while (port == 0 && process_.waitForReadyRead(30000)) {
    output += process_.readAllStandardOutput();
    // Matched against everything read so far, so text split between two reads can still match.
    const auto match = ready.match(QString::fromUtf8(output));
    if (match.hasMatch()) port = quint16(match.captured(1).toUInt());
  }
  return port;
}

void BenchService::stop() {
  process_.kill();
  process_.waitForFinished(5000);
}

}  // namespace tixo::bench
