#pragma once
// This build's localservice program, started by a benchmark on its own data
// folder with the build's test certificates and its API on a free loopback
// port.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tixo::bench {

class BenchService {
 public:
  // The program of this build.
  static QString builtProgram();
  // The lines the program prints once the API listens, and once the
  // signaling relay does; their first capture is the port.
  static const QRegularExpression& apiReady();
  static const QRegularExpression& signalingReady();
  // Options that put both relays on free ports too (else they take their
  // default ones).
  static QStringList freeRelayPorts();

  BenchService() = default;
  ~BenchService();
  BenchService(const BenchService&) = delete;
  BenchService& operator=(const BenchService&) = delete;

  // Starts the program with `more` options after the common ones and reads
  // its standard output until `ready` appears (each read waits 30 s at
  // most). The port the line names; 0 when it did not come (errors() then
  // says why, unless the standard error goes elsewhere).
  quint16 start(const QString& program, const QString& dataDir, const QStringList& more,
                const QRegularExpression& ready);
  // Kills it and waits for its end.
  void stop();
  qint64 pid() const { return process_.processId(); }
  QByteArray errors() { return process_.readAllStandardError(); }
  // For what start() does not set (where the standard error goes).
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

}  // namespace tixo::bench
