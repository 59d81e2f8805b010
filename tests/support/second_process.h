#pragma once
// Two-client tests: the state holders are process-wide, so the second client
// runs in its own process. That process is this same test program, started
// with --gtest_filter=<the peer case>, its own data folder and its arguments
// in the environment. The peer case reports what it saw as result lines on
// its standard output; the first process reads them. The first process can
// also send the peer named messages (on the peer's standard input).
//
// First process:
//   tixo::test::SecondProcess peer("PeerChat.ReceivesMessage");
//   peer.arg("room", "1234").arg("port", server.port());
//   ASSERT_TRUE(peer.start());
//   ASSERT_TRUE(peer.waitForResult("ready"));
//   ... send a message ...
//   peer.tell("sent", true);
//   const auto seen = peer.waitForResult("message");
//   ASSERT_TRUE(seen) << peer.output();
//   EXPECT_EQ((*seen)["text"], "hello");
//
// Peer case (skips itself unless started by SecondProcess):
//   TEST(PeerChat, ReceivesMessage) {
//     TIXO_PEER_CASE();
//     const QString room = tixo::test::peer::argText("room");
//     tixo::test::peer::report("ready", true);
//     ASSERT_TRUE(tixo::test::peer::waitFor("sent"));
//     tixo::test::peer::report("message", {{"text", "hello"}});
//   }

#include "foundation/json.h"
#include "support/wait.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tixo::test {

class SecondProcess : public QObject {
  Q_OBJECT
 public:
  // peerCase: "Suite.Case" of the test program itself.
  explicit SecondProcess(QString peerCase, QObject* parent = nullptr);
  // Kills the process if it still runs.
  ~SecondProcess() override;

  // Before start(): arguments the peer reads with peer::arg(), and extra
  // environment variables.
  SecondProcess& arg(const QString& name, const Json& value);
  SecondProcess& env(const QString& name, const QString& value);

  // Starts the process; false when it could not be started.
  bool start();

  // Waits (real time) for the first result of this name not yet taken and
  // takes it. Nothing when the bound passes or the process ends without it.
  std::optional<Json> waitForResult(const QString& name, std::chrono::milliseconds bound = kWaitBound);
  // Every result of this name reported so far, taken or not.
  QList<Json> results(const QString& name) const;

  // A named message to the peer (peer::waitFor receives it).
  void tell(const QString& name, const Json& value = true);

  // Waits for the process to end; true when it ended in time.
  bool waitForFinished(std::chrono::milliseconds bound = kWaitBound);
  // The peer case ran and passed (exit code 0 after a normal exit).
  bool passed() const;
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }
  void kill();

  // Everything else the process printed (gtest output, logs): for failure messages.
  QString output() const { return QString::fromUtf8(output_); }
  // The peer's own data folder (its TIXO_DATA_DIR), kept until this object goes.
  QString dataDir() const { return dataDir_.path(); }

 private:
  void readStdout();

  QString peerCase_;
  Json args_ = Json::object();
  QHash<QString, QString> env_;
  QTemporaryDir dataDir_;
  QProcess process_;
  QByteArray pending_;  // stdout bytes after the last whole line
  QByteArray output_;
  QList<std::pair<QString, Json>> results_;
  QHash<QString, int> taken_;  // how many results of each name were taken
};

// The environment names the helper and the test main agree on.
inline constexpr char kPeerEnv[] = "TIXO_PEER";
inline constexpr char kPeerArgsEnv[] = "TIXO_PEER_ARGS";
inline constexpr char kPeerDataDirEnv[] = "TIXO_PEER_DATA_DIR";

// True in a process started by SecondProcess.
bool isPeerProcess();

namespace peer {
// An argument given by the first process (null when absent).
Json arg(const QString& name);
QString argText(const QString& name);
// A result line for the first process.
void report(const QString& name, const Json& value = true);
// Waits (real time) for a message from the first process and takes it.
std::optional<Json> waitFor(const QString& name, std::chrono::milliseconds bound = kWaitBound);
}  // namespace peer

}  // namespace tixo::test

// First statement of a peer case: the case skips itself in an ordinary run.
#define TIXO_PEER_CASE()                   \
  if (!::tixo::test::isPeerProcess()) {    \
    GTEST_SKIP() << "second-process case"; \
  }                                        \
  static_assert(true, "")
