// The signaling relay of the real localservice program under the loads that
// once made it grow without bound, each phase measured as the peak resident
// memory of the localservice process (VmHWM, reset before the phase) and its
// growth over the resident size the phase began with:
// - names: 30 peers whose "new" carries a 100 KB name and agent join and
//   leave, round after round (every arrival and departure once sent the
//   whole list to everybody: memory with the cube of the peers), after the
//   same with the client's own name and agent;
// - a peer that never reads while four others send it 100 KB messages
//   (once held without limit);
// - one peer starting a new session with every offer (every session id was
//   once kept).
// The clients run in this process on loopback.
//
//   signaling_load_bench            full size
//   signaling_load_bench --smoke    a few peers and messages (CI)

#include "bench_arguments.h"
#include "bench_service.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "process_memory.h"
#include "support/service_credentials.h"
#include "support/signaling_peer.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tixo::Json;
using tixo::test::RawSignalingClient;
using tixo::test::SignalingPeer;
using namespace std::chrono_literals;

struct Size {
  int peers;
  int rounds;
  int stalledMessages;  // per sender
  int sessions;
};
constexpr Size kFull{30, 10, 100, 20000};
constexpr Size kSmoke{5, 1, 10, 500};
constexpr int kNameBytes = 100 * 1000;
constexpr int kMessageBytes = 100 * 1000;
constexpr int kSenders = 4;
constexpr auto kPhaseBound = std::chrono::minutes(5);

using tixo::bench::mib;
using tixo::bench::resetPeak;
using tixo::bench::statusKiB;

class Service {
 public:
  explicit Service(const QString& dataDir) : dataDir_(dataDir) {
    // What it notes (the peers it closes) is not this bench's output.
    process_.process().setStandardErrorFile(QProcess::nullDevice());
    port_ = process_.start(tixo::bench::BenchService::builtProgram(), dataDir,
                           tixo::bench::BenchService::freeRelayPorts(),
                           tixo::bench::BenchService::signalingReady());
  }
  quint16 port() const { return port_; }
  qint64 pid() const { return process_.pid(); }
  QString credentialOf(const std::string& usercode) {
    return tixo::test::mintCredential(dataDir_, QString::fromStdString(usercode));
  }

 private:
  QString dataDir_;
  tixo::bench::BenchService process_;
  quint16 port_ = 0;
};

// Runs the phase and prints the service's peak over it.
bool phase(Service& service, const char* name, const std::function<bool(std::string*)>& run) {
  resetPeak(service.pid());
  const long before = statusKiB("VmRSS:", service.pid());
  std::string detail;
  const bool ok = run(&detail);
  const long peak = statusKiB("VmHWM:", service.pid());
  std::printf("signaling_load: %s: localservice peak %.1f MiB, +%.1f MiB over %.1f MiB before (%s)%s\n", name,
              mib(peak), mib(peak - before), mib(before), detail.c_str(), ok ? "" : " FAILED");
  std::fflush(stdout);
  return ok;
}

std::unique_ptr<SignalingPeer> joined(Service& service, const std::string& id, const QString& credential) {
  auto peer = std::make_unique<SignalingPeer>(service.port());
  if (!peer->open(credential)) return nullptr;
  peer->announce(QString::fromStdString(id));
  if (!peer->waitFor(QStringLiteral("peers"))) return nullptr;
  return peer;
}

Json offer(const std::string& from, const std::string& to, const std::string& session) {
  return Json{{"to", to},
              {"from", from},
              {"description", {{"sdp", "v=0\r\n"}, {"type", "offer"}}},
              {"session_id", session},
              {"media", "audio"}};
}

// Peers whose "new" carries names of this many bytes (0: the client's own
// name and agent).
bool names(Service& service, const Size& size, int nameBytes, std::string* detail) {
  std::vector<QString> credentials;
  for (int i = 0; i < size.peers; ++i) credentials.push_back(service.credentialOf(std::to_string(1000 + i)));
  const std::string longName = nameBytes > 0 ? std::string(size_t(nameBytes), 'n') : "veko windows(DESK-7)";
  const std::string longAgent =
      nameBytes > 0 ? std::string(size_t(nameBytes), 'a') : "veko-talk/windows-plugin 0.0.1";
  size_t largestList = 0;
  for (int round = 0; round < size.rounds; ++round) {
    std::vector<std::unique_ptr<SignalingPeer>> peers;
    for (int i = 0; i < size.peers; ++i) {
      auto peer = std::make_unique<SignalingPeer>(service.port());
      if (!peer->open(credentials[size_t(i)])) return false;
      peer->send(QStringLiteral("new"),
                 Json{{"name", longName}, {"id", std::to_string(1000 + i)}, {"user_agent", longAgent}});
      if (!peer->waitFor(QStringLiteral("peers"))) return false;
      peers.push_back(std::move(peer));
    }
    for (const auto& peer : peers) {
      for (const Json& list : peer->receivedOf(QStringLiteral("peers")))
        largestList = std::max(largestList, tixo::jsonText(list).size());
      peer->close();
    }
    for (const auto& peer : peers)
      if (!peer->waitClosed()) return false;
  }
  const std::string kind =
      nameBytes > 0 ? std::to_string(nameBytes / 1000) + " KB names" : "the client's own names";
  *detail = std::to_string(size.peers) + " peers with " + kind + ", " + std::to_string(size.rounds) +
            " rounds; the largest list a peer got: " + std::to_string(largestList) + " bytes";
  return true;
}

bool stalledPeer(Service& service, const Size& size, std::string* detail) {
  RawSignalingClient stalled(service.port());
  if (!stalled.openAndAnnounce(service.credentialOf("2000"), QStringLiteral("2000"))) return false;
  if (!tixo::test::waitUntil([&] { return stalled.received().contains("\"peers\""); })) return false;
  stalled.stopReading();
  auto observer = joined(service, "2100", service.credentialOf("2100"));
  if (!observer) return false;
  std::vector<std::unique_ptr<SignalingPeer>> senders;
  for (int s = 0; s < kSenders; ++s) {
    const std::string id = std::to_string(2001 + s);
    auto sender = joined(service, id, service.credentialOf(id));
    if (!sender) return false;
    sender->send(QStringLiteral("offer"), offer(id, "2000", id + "_call"));
    senders.push_back(std::move(sender));
  }
  const std::string padding(size_t(kMessageBytes), 'x');
  for (int m = 0; m < size.stalledMessages; ++m) {
    for (int s = 0; s < kSenders; ++s) {
      const std::string id = std::to_string(2001 + s);
      senders[size_t(s)]->send(
          QStringLiteral("candidate"),
          Json{{"to", "2000"},
               {"from", id},
               {"candidate", {{"candidate", padding}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}},
               {"session_id", id + "_call"}});
    }
  }
  // Each sender's marker to the observer comes after all it sent: once all
  // are in, the relay has handled everything.
  for (int s = 0; s < kSenders; ++s) {
    const std::string id = std::to_string(2001 + s);
    senders[size_t(s)]->send(QStringLiteral("offer"), offer(id, "2100", id + "_marker"));
  }
  if (!tixo::test::waitUntil(
          [&] { return observer->receivedOf(QStringLiteral("offer")).size() == qsizetype(kSenders); },
          kPhaseBound))
    return false;
  int told = 0;
  for (const auto& sender : senders) told += sender->receivedOf(QStringLiteral("leave")).isEmpty() ? 0 : 1;
  *detail = std::to_string(kSenders) + " senders x " + std::to_string(size.stalledMessages) +
            " messages of 100 KB; closed, its callers told: " + std::to_string(told) + " of " +
            std::to_string(kSenders);
  return true;
}

bool sessions(Service& service, const Size& size, std::string* detail) {
  auto a = joined(service, "3000", service.credentialOf("3000"));
  auto b = joined(service, "3001", service.credentialOf("3001"));
  if (!a || !b) return false;
  for (int i = 0; i < size.sessions; ++i)
    a->send(QStringLiteral("offer"), offer("3000", "3001", "3000_" + std::to_string(i)));
  if (!tixo::test::waitUntil([&] { return b->receivedOf(QStringLiteral("offer")).size() == size.sessions; },
                             kPhaseBound))
    return false;
  *detail = std::to_string(size.sessions) + " offers, each with a new session id";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Size& size = tixo::bench::BenchArguments(argc, argv).smoke() ? kSmoke : kFull;
  QTemporaryDir work;
  Service service(QDir(work.path()).filePath(QStringLiteral("service")));
  if (service.port() == 0) {
    std::fprintf(stderr, "localservice did not start\n");
    return 1;
  }
  // The first connections set up TLS and the websocket server once; that
  // is no phase's cost.
  if (!joined(service, "999", service.credentialOf("999"))) {
    std::fprintf(stderr, "the first peer did not register\n");
    return 1;
  }
  bool ok = phase(service, "names, as a client sends them",
                  [&](std::string* d) { return names(service, size, 0, d); });
  ok =
      phase(service, "long names", [&](std::string* d) { return names(service, size, kNameBytes, d); }) && ok;
  ok = phase(service, "a peer that never reads",
             [&](std::string* d) { return stalledPeer(service, size, d); }) &&
       ok;
  ok = phase(service, "session ids", [&](std::string* d) { return sessions(service, size, d); }) && ok;
  return ok ? 0 : 1;
}
