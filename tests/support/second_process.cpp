/*
 * Runs one gtest case of this same program in a child process and exchanges named JSON values with
 * it over the standard streams. start() passes the arguments through environment variables; the
 * child answers with prefixed lines on its stdout, which readStdout() sorts out from its other
 * output, and tell() writes lines to its stdin, which Inbox queues by name. Both directions put
 * one JSON object on a line, so each side buffers input until a newline has arrived. Waiting takes
 * results and messages of a name in the order they came.
 */
#include "support/second_process.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

namespace tixo::test {

namespace {

// Marks the peer's result lines among whatever else it prints.
constexpr char kResultPrefix[] = "@@tixo-peer@@ ";

std::string toStd(const QString& text) { return text.toStdString(); }

}  // namespace

// ---- first process ----------------------------------------------------------

SecondProcess::SecondProcess(QString peerCase, QObject* parent)
    : QObject(parent), peerCase_(std::move(peerCase)) {
  connect(&process_, &QProcess::readyReadStandardOutput, this, &SecondProcess::readStdout);
  connect(&process_, &QProcess::readyReadStandardError, this,
          [this] { output_ += process_.readAllStandardError(); });
}

SecondProcess::~SecondProcess() { kill(); }

SecondProcess& SecondProcess::arg(const QString& name, const Json& value) {
  args_[toStd(name)] = value;
  return *this;
}

SecondProcess& SecondProcess::env(const QString& name, const QString& value) {
  env_.insert(name, value);
  return *this;
}

bool SecondProcess::start() {
  if (!dataDir_.isValid()) return false;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kPeerEnv), QStringLiteral("1"));
  environment.insert(QString::fromLatin1(kPeerArgsEnv), QString::fromStdString(args_.dump()));
  environment.insert(QString::fromLatin1(kPeerDataDirEnv), dataDir_.path());
  // Values given with env() go in last, so they win over inherited variables and even over the
  // three set above.
  for (auto it = env_.cbegin(); it != env_.cend(); ++it) environment.insert(it.key(), it.value());
  process_.setProcessEnvironment(environment);
  process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + peerCase_});
  return process_.waitForStarted(10000);
}

void SecondProcess::readStdout() {
  // A read can stop in the middle of a line; the rest stays in pending_ until a later read brings
  // its newline.
  pending_ += process_.readAllStandardOutput();
  qsizetype end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    if (!line.startsWith(kResultPrefix)) {
      output_ += line + '\n';
      continue;
    }
    // sizeof counts the terminating zero: 15 - 1 = 14 prefix characters are cut off. The false
    // argument makes bad JSON a discarded value instead of an exception.
    const Json parsed =
        Json::parse(line.mid(qsizetype(sizeof kResultPrefix) - 1).toStdString(), nullptr, false);
    // A prefixed line that is no usable result is kept in output_, where a failure message can
    // show it.
    if (parsed.is_discarded() || !parsed.contains("name")) {
      output_ += line + '\n';
      continue;
    }
    results_.append(
        {QString::fromStdString(parsed["name"].get<std::string>()), parsed.value("value", Json())});
  }
}

QList<Json> SecondProcess::results(const QString& name) const {
  QList<Json> found;
  for (const auto& [key, value] : results_) {
    if (key == name) found.append(value);
  }
  return found;
}

std::optional<Json> SecondProcess::waitForResult(const QString& name, std::chrono::milliseconds bound) {
  // taken_ doubles as the index of the next result: with two results named "seen" and one taken, 2
  // > 1 holds and index 1 is returned.
  auto available = [&] { return results(name).size() > taken_.value(name); };
  // The end of the process also ends the wait, so a peer that dies early does not cost the whole
  // bound.
  waitUntil([&] { return available() || !isRunning(); }, bound);
  readStdout();  // what a finished process left in the pipe
  if (!available()) return std::nullopt;
  const int index = taken_.value(name);
  taken_[name] = index + 1;
  return results(name).at(index);
}

void SecondProcess::tell(const QString& name, const Json& value) {
  // dump() escapes newlines inside strings, so the one added below is the only one and marks the
  // end of the message.
  const Json line = {{"name", toStd(name)}, {"value", value}};
  process_.write(QByteArray::fromStdString(line.dump() + "\n"));
}

bool SecondProcess::waitForFinished(std::chrono::milliseconds bound) {
  const bool ended = waitUntil([this] { return !isRunning(); }, bound);
  readStdout();
  output_ += process_.readAllStandardError();
  return ended;
}

bool SecondProcess::passed() const {
  return !isRunning() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void SecondProcess::kill() {
  if (!isRunning()) return;
  process_.kill();
  process_.waitForFinished(5000);
}

// ---- peer process -----------------------------------------------------------

bool isPeerProcess() { return qEnvironmentVariableIsSet(kPeerEnv); }

namespace peer {

namespace {

// Messages from the first process, read from standard input as they come.
class Inbox : public QObject {
 public:
  // Reading has to be non-blocking: drain() reads until nothing is left, and on a blocking stdin
  // that last read would hang the peer.
  Inbox() : QObject(QCoreApplication::instance()), notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
  }

  static Inbox& instance() {
    // Made at the first take(), so the application object must exist by then; messages sent
    // earlier wait in the pipe.
    static Inbox* inbox = new Inbox;  // owned by the application object
    return *inbox;
  }

  std::optional<Json> take(const QString& name) {
    // Reads the pipe directly, so a message can be taken even before the notifier has fired.
    drain();
    auto& queue = messages_[name];
    if (queue.empty()) return std::nullopt;
    Json value = std::move(queue.front());
    queue.pop_front();
    return value;
  }

 private:
  void drain() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0) pending_.append(buffer, qsizetype(n));
    // At end of input the descriptor stays readable, so an enabled notifier would fire again and
    // again.
    if (n == 0) notifier_.setEnabled(false);  // the first process closed our input
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const Json line = Json::parse(pending_.left(end).toStdString(), nullptr, false);
      pending_.remove(0, end + 1);
      if (line.is_object() && line.contains("name") && line["name"].is_string()) {
        messages_[QString::fromStdString(line["name"].get<std::string>())].push_back(
            line.value("value", Json()));
      }
    }
  }

  QSocketNotifier notifier_;
  QByteArray pending_;
  QHash<QString, std::deque<Json>> messages_;
};

const Json& args() {
  static const Json parsed = [] {
    const Json value = Json::parse(qgetenv(kPeerArgsEnv).toStdString(), nullptr, false);
    // Missing or malformed arguments become an empty object, which lets arg() look names up
    // without a check.
    return value.is_object() ? value : Json::object();
  }();
  return parsed;
}

}  // namespace

Json arg(const QString& name) {
  const auto it = args().find(toStd(name));
  return it == args().end() ? Json() : *it;
}

// Strings come back without quotes and other values as their JSON text: the number 1234 gives
// "1234", true gives "true".
QString argText(const QString& name) {
  const Json value = arg(name);
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return value.is_null() ? QString() : QString::fromStdString(value.dump());
}

void report(const QString& name, const Json& value) {
  const Json line = {{"name", toStd(name)}, {"value", value}};
  const std::string text = kResultPrefix + line.dump() + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // stdout is a pipe here and so normally block-buffered; without the flush the first process
  // could wait for a line still held in this one.
  std::fflush(stdout);
}

std::optional<Json> waitFor(const QString& name, std::chrono::milliseconds bound) {
  std::optional<Json> message;
  waitUntil([&] { return (message = Inbox::instance().take(name)).has_value(); }, bound);
  return message;
}

}  // namespace peer

}  // namespace tixo::test
