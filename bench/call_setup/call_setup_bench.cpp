// Call set-up on the GStreamer engine between two processes, as between
// two programs: this one runs the local service's signaling relay on a
// thread of its own (wss on loopback) and the inviting side; a second
// process (this program again, with --answerer) is the side that answers
// at once, as the call screens do. Each side has a test tone as its
// microphone. Measured per call: invite to CallStateConnected at the
// inviter, and invite to the first remote audio buffer decoded on either
// side (the answerer reports its buffer's time on the system's monotonic
// clock, which both processes share); GStreamer's first start (plugin
// registry, element factories) is measured apart, and the first call,
// which loads the plugins in both processes, is not counted.
//
//   call_setup_bench            10 calls
//   call_setup_bench --smoke    1 call (CI)
//
// Prints the figures and "ratio first buffer / 1 s: X" (median calls, a
// Release build for real figures). Each local ICE candidate still leaves
// as a message one second after it was found, but the offer and the answer
// carry the candidates gathered into their SDP, so that second is no longer
// part of a call's set-up; the last line gives how much of the first-buffer
// time passes after the inviter's connected state (DTLS, the decoders).

#include "api/service_credential.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "foundation/settings.h"
#include "http/http_server.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "platform/webrtc_gst.h"
#include "signaling/signaling_relay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

using tixo::calls::CallState;
using tixo::calls::SessionPtr;
using tixo::calls::Signaling;
namespace gst = tixo::platform::gst_webrtc;

namespace {

constexpr int kCallBoundMs = 30000;

// Runs the event loop until done() holds or the bound passes.
bool spinUntil(const std::function<bool()>& done, int boundMs = kCallBoundMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > boundMs) return false;
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The relay on its own thread, made and listening there.
class RelayThread {
 public:
  RelayThread() {
    thread_.start();
    QString error;
    tls_ = tixo::server::HttpServer::loadTlsConfiguration(QStringLiteral(TIXO_TEST_CERT_DIR "/server.pem"),
                                                          QStringLiteral(TIXO_TEST_CERT_DIR "/server.key"),
                                                          &error);
    if (!tls_) {
      std::fprintf(stderr, "certificates: %s\n", qPrintable(error));
      return;
    }
    // Each side presents "bench-" and its user code as its credential.
    relay_ = new tixo::service::SignalingRelay([](const QByteArray& authorization) {
      static const QByteArray kPrefix = "Bearer bench-";
      if (!authorization.startsWith(kPrefix))
        return tixo::service::SignalingRelay::Caller{{}, QStringLiteral("unknown")};
      return tixo::service::SignalingRelay::Caller{QString::fromLatin1(authorization.mid(kPrefix.size())),
                                                   {}};
    });
    relay_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        relay_, [this] { port_ = relay_->listen(0, *tls_) ? relay_->port() : 0; },
        Qt::BlockingQueuedConnection);
  }
  ~RelayThread() {
    if (relay_)
      QMetaObject::invokeMethod(
          relay_, [this] { delete relay_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  quint16 port() const { return port_; }

 private:
  QThread thread_;
  std::optional<QSslConfiguration> tls_;
  tixo::service::SignalingRelay* relay_ = nullptr;
  quint16 port_ = 0;
};

// One side of a call.
struct Side {
  std::unique_ptr<Signaling> signaling;
  bool open = false;
  bool connected = false;
  qint64 connectedMs = -1;
  qint64 firstBufferMs = -1;
  bool byeSeen = false;
  bool registered = false;  // the relay has answered its "new"
};

struct CallFigures {
  bool ok = false;
  qint64 connectedMs = -1;    // at the inviter
  qint64 firstBufferMs = -1;  // the later of the two sides' first remote buffer
};

// The system's monotonic clock in ms, the same in both processes.
qint64 monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A side's Signaling for the call, connected to the relay.
void makeSide(Side& side, const QString& callId, const QString& self, const QString& other,
              std::function<void(SessionPtr, CallState)> onState, std::function<void()> onFirstBuffer) {
  auto user = std::make_shared<User>(User::Init{.userCode = self});
  // Taken by the Signaling when it is made.
  tixo::api::setServiceCredential(QStringLiteral("bench-") + self);
  side.signaling = std::make_unique<Signaling>(
      user, QStringLiteral("teethtalk"), callId, QSizeF(390, 960), [&side](QString) { side.open = true; },
      nullptr);
  side.signaling->setCallPeer(other);
  side.signaling->onCallState = [&side, onState](SessionPtr session, CallState state) {
    if (state == CallState::CallStateBye) side.byeSeen = true;
    onState(std::move(session), state);
  };
  side.signaling->onAddRemoteStream = [&side, onFirstBuffer](SessionPtr,
                                                             tixo::platform::MediaStreamPtr stream) {
    for (const auto& track : stream->getAudioTracks()) {
      QObject::connect(track.get(), &tixo::platform::MediaStreamTrack::audioSamples, track.get(),
                       [&side, onFirstBuffer](const QByteArray&, int, int) {
                         if (side.firstBufferMs >= 0) return;
                         side.firstBufferMs = monotonicMs();
                         onFirstBuffer();
                       });
    }
  };
  // The relay answers "new" with the side's own entry.
  side.signaling->onPeers = [&side](tixo::Json) { side.registered = true; };
  tixo::detach(side.signaling->connect(), QStringLiteral("bench connect"));
}

// Lets every pipeline of a closed call go before the next one.
void settle() {
  spinUntil([] { return gst::livePipelines() == 0; }, 10000);
  spinUntil([] { return false; }, 400);  // the tracks' delayed stops
}

// The answering process: one line per command on stdin ("call <id>"),
// its answers on stdout ("registered", "buffer <ms>", "closed").
int runAnswerer() {
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  std::unique_ptr<Side> side;
  auto say = [](const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  bool quit = false;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[512];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      quit = true;
      return;
    }
    pending.append(chunk, int(n));
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      if (!line.startsWith("call ")) continue;
      const QString callId = QString::fromLatin1(line.mid(5));
      side = std::make_unique<Side>();
      Side* current = side.get();
      makeSide(
          *current, callId, QStringLiteral("100"), QStringLiteral("200"),
          [current, &say](SessionPtr session, CallState state) {
            if (state == CallState::CallStateRinging) current->signaling->accept(session->sessionId);
            if (state == CallState::CallStateBye) {
              tixo::detach(current->signaling->close(), QStringLiteral("bench close"));
              QTimer::singleShot(0, [&say] {
                settle();
                say("closed");
              });
            }
          },
          [current, &say] { say("buffer " + QByteArray::number(current->firstBufferMs)); });
      spinUntil([current] { return current->registered; });
      say("registered");
    }
  });
  spinUntil([&] { return quit; }, 24 * 3600 * 1000);
  return 0;
}

// The answering process, as the inviter drives it.
class Answerer {
 public:
  bool start(const QString& program) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      pending_ += process_.readAllStandardOutput();
      qsizetype end;
      while ((end = pending_.indexOf('\n')) >= 0) {
        lines_.append(pending_.left(end).trimmed());
        pending_.remove(0, end + 1);
      }
    });
    process_.start(program, {QStringLiteral("--answerer")});
    return process_.waitForStarted(10000);
  }
  ~Answerer() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  void tell(const QByteArray& line) { process_.write(line + '\n'); }
  // Waits for the next line that starts with the word and takes it.
  std::optional<QByteArray> take(const QByteArray& word) {
    std::optional<QByteArray> found;
    spinUntil([&] {
      for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].startsWith(word)) continue;
        found = lines_.takeAt(i);
        return true;
      }
      return process_.state() == QProcess::NotRunning;
    });
    return found;
  }

 private:
  QProcess process_;
  QByteArray pending_;
  QList<QByteArray> lines_;
};

CallFigures oneCall(Answerer& answerer) {
  const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  CallFigures figures;
  // The answering side registers first, in its own process.
  answerer.tell("call " + callId.toLatin1());
  if (!answerer.take("registered")) return figures;
  Side inviter;
  qint64 inviteAt = -1;
  makeSide(
      inviter, callId, QStringLiteral("200"), QStringLiteral("100"),
      [&inviter, &inviteAt](SessionPtr, CallState state) {
        if (state == CallState::CallStateConnected && inviter.connectedMs < 0)
          inviter.connectedMs = monotonicMs() - inviteAt;
      },
      [] {});
  if (!spinUntil([&] { return inviter.registered; })) return figures;
  inviteAt = monotonicMs();
  tixo::detach(inviter.signaling->invite(QStringLiteral("100"), QStringLiteral("audio"), false),
               QStringLiteral("bench invite"));
  const std::optional<QByteArray> buffer = answerer.take("buffer");
  const bool heard = buffer && spinUntil([&] { return inviter.firstBufferMs >= 0; });
  figures.ok = heard && inviter.connectedMs >= 0;
  figures.connectedMs = inviter.connectedMs;
  if (heard) figures.firstBufferMs = std::max(buffer->mid(7).toLongLong(), inviter.firstBufferMs) - inviteAt;
  // Hang up and let every pipeline go (in both processes) before the next
  // call.
  tixo::detach(inviter.signaling->bye(QStringLiteral("200_") + callId), QStringLiteral("bench bye"));
  answerer.take("closed");
  tixo::detach(inviter.signaling->close(), QStringLiteral("bench close"));
  settle();
  return figures;
}

qint64 median(std::vector<qint64> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  bool answerer = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
    if (std::strcmp(argv[i], "--answerer") == 0) answerer = true;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
    qputenv("GST_REGISTRY", TIXO_BINARY_DIR "/gstreamer-registry.bin");
  QApplication app(argc, argv);

  // The answerer reaches the relay of the process that started it.
  std::optional<RelayThread> relay;
  if (!answerer) {
    relay.emplace();
    if (relay->port() == 0) {
      std::fprintf(stderr, "the signaling relay did not start\n");
      return 1;
    }
    qputenv("TIXO_SIGNALING_HOST", "127.0.0.1");
    qputenv("TIXO_SIGNALING_PORT", QByteArray::number(relay->port()));
  }
  qputenv("TIXO_CA_FILE", TIXO_TEST_CERT_DIR "/ca.pem");
  tixo::settings().reload();
  tixo::platform::FakeDeviceInfo device;
  device.info.computerName = QStringLiteral("BENCH");
  tixo::platform::setDeviceInfoPlugin(&device);
  tixo::platform::MemorySecureStore store;
  tixo::platform::setSecureStore(&store);

  tixo::platform::GstWebRtcOptions options;
  options.audioSource = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.5");
  options.audioProcessing = false;
  options.audioOutput = tixo::platform::GstWebRtcOptions::AudioOutput::samples;
  options.devices = {{QStringLiteral("tone"), QStringLiteral("audioinput"), QStringLiteral("Test tone")}};
  options.localAddresses = {QStringLiteral("127.0.0.1")};
  auto engine = tixo::platform::makeGstWebRtcEngine(options);
  tixo::platform::setWebRtcEngine(engine.get());
  if (answerer) {
    const int status = runAnswerer();
    tixo::platform::setWebRtcEngine(nullptr);
    tixo::platform::setSecureStore(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    return status;
  }

  Answerer other;
  if (!other.start(QCoreApplication::applicationFilePath())) {
    std::fprintf(stderr, "the answering process did not start\n");
    return 1;
  }
  // The first call starts GStreamer and loads the plugins.
  const CallFigures first = oneCall(other);
  if (!first.ok) {
    std::fprintf(stderr, "the first call did not connect\n");
    return 1;
  }
  std::printf("gstreamer first start: %lld ms\n", static_cast<long long>(gst::startMilliseconds()));
  std::printf("first call (plugins loading): connected %lld ms, first remote buffer %lld ms\n",
              static_cast<long long>(first.connectedMs), static_cast<long long>(first.firstBufferMs));

  const int calls = smoke ? 1 : 10;
  std::vector<qint64> connected;
  std::vector<qint64> buffered;
  for (int i = 0; i < calls; ++i) {
    const CallFigures figures = oneCall(other);
    if (!figures.ok) {
      std::fprintf(stderr, "call %d did not connect\n", i + 1);
      return 1;
    }
    connected.push_back(figures.connectedMs);
    buffered.push_back(figures.firstBufferMs);
  }
  const qint64 connectedMedian = median(connected);
  const qint64 bufferMedian = median(buffered);
  std::printf("calls measured: %d\n", calls);
  std::printf("invite -> connected (inviter): %lld ms\n", static_cast<long long>(connectedMedian));
  std::printf("invite -> first remote buffer (both sides): %lld ms (min %lld, max %lld)\n",
              static_cast<long long>(bufferMedian),
              static_cast<long long>(*std::min_element(buffered.begin(), buffered.end())),
              static_cast<long long>(*std::max_element(buffered.begin(), buffered.end())));
  std::printf("ratio first buffer / 1 s: %.2f (target below 1.00: %s)\n", bufferMedian / 1000.0,
              bufferMedian < 1000 ? "met" : "missed");
  std::printf("first buffer after connected (media start): %lld ms\n",
              static_cast<long long>(bufferMedian - connectedMedian));
  tixo::platform::setWebRtcEngine(nullptr);
  tixo::platform::setSecureStore(nullptr);
  tixo::platform::setDeviceInfoPlugin(nullptr);
  return 0;
}
