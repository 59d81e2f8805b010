// What localservice's stored JSON and its video posters cost it: the peak
// resident memory of the real program while it answers one request on
// loopback (VmHWM of its process, less what it held before the request; the
// program is started afresh on the same state for each request, so no
// earlier request's heap hides the figure):
// - the stored-box read (getboxresponsesGzip) of a box whose properties
//   are 10 MB of "[" (refused when stored now: written into the state file
//   the way an older build stored it), of a box with the largest properties
//   the service accepts (found by asking it), and of an honest box;
// - the poster (video_thumb) of a one-frame 8192x8192 video and of an
//   honest 640x360 one, both made with ffmpeg here (without ffmpeg the
//   posters are left out).
// Prints each figure and "ratio" lines comparing the bounded cases with the
// honest ones; with --smoke (CI) the sizes are small (1 MB of "[", a
// 2048x2048 frame). --service PATH measures another build's localservice.

#include "api/gzip.h"
#include "bench_arguments.h"
#include "bench_service.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr qint64 kFullBrackets = 10'000'000;
constexpr qint64 kSmokeBrackets = 1'000'000;
constexpr int kFullSide = 8192;
constexpr int kSmokeSide = 2048;
const QString kOwner = QStringLiteral("7");

struct Answer {
  int status = 0;
  QByteArray body;
  double seconds = 0;
};

class Service {
 public:
  // Starts the program on the data folder; a credential of the owner is
  // minted once for the folder.
  bool start(const QString& program, const QString& dataDir) {
    dataDir_ = dataDir;
    port_ = process_.start(program, dataDir, tixo::bench::BenchService::freeRelayPorts(),
                           tixo::bench::BenchService::apiReady());
    if (port_ == 0) {
      std::fprintf(stderr, "localservice did not start: %s\n", process_.errors().constData());
      return false;
    }
    QFile ca(QStringLiteral(TIXO_TEST_CERT_DIR "/ca.pem"));
    if (!ca.open(QIODevice::ReadOnly)) return false;
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    return !credential_.isEmpty() || mintCredential();
  }
  void stop() {
    process_.stop();
    port_ = 0;
  }

  // The service's peak resident set so far (VmHWM), what it holds now
  // (VmRSS), in KiB; and the peak's reset to what it holds now.
  long statusKiB(const char* field) const { return tixo::bench::statusKiB(field, process_.pid()); }
  void resetPeak() const { tixo::bench::resetPeak(process_.pid()); }

  Answer post(const QString& path, const QByteArray& body, const QByteArray& type) {
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    return send(request, [&] { return network_.post(request, body); });
  }
  Answer form(const QString& path, const QList<std::pair<QString, QString>>& fields) {
    QUrlQuery query;
    for (const auto& [name, value] : fields) query.addQueryItem(name, value);
    return post(path, query.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
  }
  Answer gzipJson(const QString& path, const QByteArray& json) {
    return post(path, tixo::api::gzipCompress(json), "application/json");
  }
  Answer get(const QString& pathAndQuery) {
    QNetworkRequest request(url(pathAndQuery));
    return send(request, [&] { return network_.get(request); });
  }

  // Runs one statement with text parameters on the service's state file.
  bool runOnState(const char* sql, const QStringList& values) const {
    const QByteArray path = QDir(dataDir_).filePath(QStringLiteral("localservice.db")).toUtf8();
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);  // the service may be writing
    sqlite3_stmt* stmt = nullptr;
    done = done && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    QList<QByteArray> held;
    for (int i = 0; done && i < values.size(); ++i) {
      held.append(values[i].toUtf8());
      sqlite3_bind_text(stmt, i + 1, held.last().constData(), int(held.last().size()), SQLITE_TRANSIENT);
    }
    done = done && sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(db) > 0;
    if (!done) std::fprintf(stderr, "cannot write the state: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return done;
  }

 private:
  QUrl url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery));
  }
  Answer send(QNetworkRequest& request, const std::function<QNetworkReply*()>& start) {
    request.setRawHeader("Authorization", "Bearer " + credential_.toLatin1());
    request.setSslConfiguration(tls_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = start();
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    Answer answer;
    answer.seconds = double(clock.nsecsElapsed()) / 1e9;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
  }
  // A live credential of the owner, as the service keeps them (the digest).
  bool mintCredential() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    credential_ =
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(credential_.toUtf8(), QCryptographicHash::Sha256).toHex());
    return runOnState(
        "INSERT INTO sauth_credentials (digest, usercode, issued_ms, device) VALUES (?1, ?2, ?3, 'bench')",
        {digest, kOwner, QString::number(QDateTime::currentMSecsSinceEpoch())});
  }

  tixo::bench::BenchService process_;
  QString dataDir_;
  quint16 port_ = 0;
  QString credential_;
  QSslConfiguration tls_;
  QNetworkAccessManager network_;
};

struct Measured {
  Answer answer;
  long peakGrowthKiB = 0;
};

// The call on a service started afresh on the same state, which a first
// cheap request has woken.
QString gProgram;
QString gDataDir;

Measured measured(Service& service, const std::function<Answer()>& call) {
  service.stop();
  Measured m;
  if (!service.start(gProgram, gDataDir)) return m;
  service.get(QStringLiteral("/status"));
  service.resetPeak();
  const long before = service.statusKiB("VmRSS:");
  m.answer = call();
  m.peakGrowthKiB = service.statusKiB("VmHWM:") - before;
  return m;
}

using tixo::bench::mib;

// --- the stored-box read ---

// A fresh box of the owner; its code, or empty.
QString newBox(Service& service) {
  const Answer saved =
      service.form(QStringLiteral("/savebox"), {{QStringLiteral("usercode"), kOwner},
                                                {QStringLiteral("groupcode"), QStringLiteral("0")},
                                                {QStringLiteral("boxcode"), QStringLiteral("0")},
                                                {QStringLiteral("type"), QStringLiteral("PRIVATE")},
                                                {QStringLiteral("title"), QStringLiteral("bench")},
                                                {QStringLiteral("tags"), QStringLiteral("[]")},
                                                {QStringLiteral("contents"), QStringLiteral("[]")},
                                                {QStringLiteral("options"), QStringLiteral("[]")}});
  static const QRegularExpression code(QStringLiteral("\"code\":\"(\\d+)\""));
  const auto match = code.match(QString::fromUtf8(saved.body));
  return saved.status == 200 && match.hasMatch() ? match.captured(1) : QString();
}

// The JSON text of a string.
QByteArray quoted(const QByteArray& text) {
  QByteArray out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

Answer storeProperties(Service& service, const QString& box, const QByteArray& properties) {
  const QByteArray body = "[{\"res\":{\"boxcode\":\"" + box.toLatin1() + "\",\"editor\":\"" +
                          kOwner.toLatin1() + "\",\"properties\":" + quoted(properties) + "}}]";
  return service.gzipJson(QStringLiteral("/updatebox"), body);
}

bool stored(const Answer& answer) { return answer.status == 200 && answer.body.contains("\"updated\""); }

Answer readAnswers(Service& service, const QString& box) {
  return service.gzipJson(QStringLiteral("/getboxresponsesGzip"),
                          "{\"sendercode\":\"" + kOwner.toLatin1() + "\",\"boxcode\":\"" + box.toLatin1() +
                              "\",\"groupcode\":\"0\",\"usercode\":\"" + kOwner.toLatin1() +
                              "\",\"modifydate\":\"\"}");
}

// Properties with an approval sequence of n approvers (the part of them
// the stored-box read takes apart), and receivers of their own.
QByteArray propertiesWith(int receivers, qint64 approvers) {
  QByteArray users;
  for (int i = 0; i < receivers; ++i) users += (i ? ",\"" : "\"") + QByteArray::number(1000 + i) + "\"";
  QByteArray sequence;
  sequence.reserve(qsizetype(approvers * 4));
  for (qint64 i = 0; i < approvers; ++i) sequence += i ? ",\"1\"" : "\"1\"";
  return "{\"receivers\":{\"groupcode\":\"0\",\"boxcode\":\"0\",\"userlist\":[" + users +
         "],\"roomlist\":[]},\"approvalsequence\":{\"hasapproval\":true,\"approvalseq\":[" + sequence +
         "],\"forwardseq\":[]}}";
}

// The most approvers the service stores, by halving the distance (the most
// asked for when it stores them all: no bound).
qint64 largestAccepted(Service& service, const QString& box, qint64 most) {
  if (stored(storeProperties(service, box, propertiesWith(0, most)))) return most;
  qint64 low = 0;
  qint64 high = most;
  while (high - low > 1) {
    const qint64 middle = (low + high) / 2;
    (stored(storeProperties(service, box, propertiesWith(0, middle))) ? low : high) = middle;
  }
  storeProperties(service, box, propertiesWith(0, low));
  return low;
}

void print(const char* what, const Measured& m) {
  std::printf("%s: status %d, %.3f s, %lld bytes answered, service peak +%.1f MiB\n", what, m.answer.status,
              m.answer.seconds, static_cast<long long>(m.answer.body.size()), mib(m.peakGrowthKiB));
}

// --- video posters ---

bool makeVideo(const QString& ffmpeg, const QString& path, int width, int height, int frames) {
  QProcess make;
  make.start(ffmpeg,
             {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
              QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(width).arg(height),
              QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-c:v"),
              QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
  return make.waitForFinished(300000) && make.exitCode() == 0 && QFile::exists(path);
}

// Uploads the file as the chat does; its stored name, or empty.
QString upload(Service& service, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  const QByteArray boundary = "benchBoundary81";
  const QByteArray name = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + ".mp4";
  QByteArray body = "--" + boundary + "\r\nContent-Type: video/mp4\r\nContent-Disposition: form-data; " +
                    "name=\"file\"; filename=\"" + name + "\"\r\n\r\n" + data + "\r\n";
  for (const auto& [key, value] :
       {std::pair<QByteArray, QByteArray>{"type", "chat"}, {"content_type", "VIDEO"}})
    body +=
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + key + "\"\r\n\r\n" + value + "\r\n";
  body += "--" + boundary + "--\r\n";
  const Answer answer = service.post(QStringLiteral("/upload_multiple_content"), body,
                                     "multipart/form-data; boundary=" + boundary);
  static const QRegularExpression stored(QStringLiteral("\"filename\":\"([^\"]+)\""));
  const auto match = stored.match(QString::fromUtf8(answer.body));
  return answer.status == 200 && match.hasMatch() ? match.captured(1) : QString();
}

// The width and height a PNG's header names.
std::pair<int, int> pngSize(const QByteArray& png) {
  if (png.size() < 24 || !png.startsWith("\x89PNG")) return {0, 0};
  const auto word = [&png](int at) {
    return int((uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16) | (uchar(png[at + 2]) << 8) |
               uchar(png[at + 3]));
  };
  return {word(16), word(20)};
}

struct Poster {
  Measured m;
  std::pair<int, int> size;
};

Poster poster(Service& service, const QString& video) {
  const QString name = upload(service, video);
  Poster p;
  if (name.isEmpty()) return p;
  p.m = measured(service, [&] {
    return service.get(QStringLiteral("/getimage?usercode=%1&type=video_thumb&code=%2").arg(kOwner, name));
  });
  p.size = pngSize(p.m.answer.body);
  return p;
}

QString gHonestBox;
Service* gService = nullptr;

void BM_HonestStoredBoxRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readAnswers(*gService, gHonestBox).status);
}

}  // namespace

int main(int argc, char** argv) {
  tixo::bench::BenchArguments arguments(argc, argv, {"--service"});
  const bool smoke = arguments.smoke();
  const QString program = arguments.value("--service", tixo::bench::BenchService::builtProgram());
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  QTemporaryDir work;
  Service service;
  gProgram = program;
  gDataDir = QDir(work.path()).filePath(QStringLiteral("service"));
  if (!service.start(gProgram, gDataDir)) return 1;
  gService = &service;
  bool ok = true;

  // The stored-box read.
  const QString measuredBox = newBox(service);
  const QString largestBox = newBox(service);
  gHonestBox = newBox(service);
  if (measuredBox.isEmpty() || largestBox.isEmpty() || gHonestBox.isEmpty()) {
    std::fprintf(stderr, "cannot save the boxes\n");
    return 1;
  }
  const qint64 brackets = smoke ? kSmokeBrackets : kFullBrackets;
  const QByteArray open(qsizetype(brackets), '[');
  const Answer refused = storeProperties(service, measuredBox, open);
  std::printf("updatebox with %lld bytes of \"[\" as properties (%lld bytes sent gzipped): status %d, %s\n",
              static_cast<long long>(brackets), static_cast<long long>(tixo::api::gzipCompress(open).size()),
              refused.status, stored(refused) ? "stored" : "refused");
  if (!stored(refused)) {
    // As an older build stored it.
    if (!service.runOnState("UPDATE boxes SET data = json_set(data, '$.properties', ?1) WHERE boxcode = ?2",
                            {QString::fromLatin1(open), measuredBox}))
      return 1;
  }
  const Measured brackRead = measured(service, [&] { return readAnswers(service, measuredBox); });
  print("stored-box read of that box", brackRead);
  if (brackRead.answer.status != 200) ok = false;

  const qint64 approvers = largestAccepted(service, largestBox, 1 << 20);
  const QByteArray largest = propertiesWith(0, approvers);
  std::printf("largest properties stored: %lld approvers, %lld bytes%s\n", static_cast<long long>(approvers),
              static_cast<long long>(largest.size()),
              approvers == (1 << 20) ? " (every size asked was stored)" : "");
  const Measured largestRead = measured(service, [&] { return readAnswers(service, largestBox); });
  print("stored-box read of the largest accepted", largestRead);

  const QByteArray honest = propertiesWith(30, 3);
  if (!stored(storeProperties(service, gHonestBox, honest))) {
    std::printf("WARNING: honest properties of %lld bytes were refused\n",
                static_cast<long long>(honest.size()));
    ok = false;
  }
  const Measured honestRead = measured(service, [&] { return readAnswers(service, gHonestBox); });
  print("stored-box read of an honest box (30 receivers, 3 approvers)", honestRead);
  const long floorKiB = 256;  // what any answer costs, at least, against the honest one
  std::printf("ratio %.1f (peak growth of the read: %lld bytes of \"[\" / honest box)\n",
              double(brackRead.peakGrowthKiB) / double(std::max(honestRead.peakGrowthKiB, floorKiB)),
              static_cast<long long>(brackets));
  std::printf("ratio %.1f (peak growth of the read: largest accepted / honest box)\n",
              double(largestRead.peakGrowthKiB) / double(std::max(honestRead.peakGrowthKiB, floorKiB)));

  // Video posters.
  [[maybe_unused]] long posterGrowthKiB = 0;
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) {
    std::printf("no ffmpeg: the video posters are not measured\n");
  } else {
    const int side = smoke ? kSmokeSide : kFullSide;
    const QString huge = QDir(work.path()).filePath(QStringLiteral("huge.mp4"));
    const QString plain = QDir(work.path()).filePath(QStringLiteral("plain.mp4"));
    if (!makeVideo(ffmpeg, huge, side, side, 1) || !makeVideo(ffmpeg, plain, 640, 360, 25)) {
      std::printf("WARNING: ffmpeg could not make the videos\n");
      ok = false;
    } else {
      const Poster big = poster(service, huge);
      const Poster small = poster(service, plain);
      std::printf(
          "video poster of one %dx%d frame (%lld bytes): status %d, %dx%d, %.3f s, service peak +%.1f MiB\n",
          side, side, static_cast<long long>(QFileInfo(huge).size()), big.m.answer.status, big.size.first,
          big.size.second, big.m.answer.seconds, mib(big.m.peakGrowthKiB));
      std::printf(
          "video poster of an honest 640x360 video: status %d, %dx%d, %.3f s, service peak +%.1f MiB\n",
          small.m.answer.status, small.size.first, small.size.second, small.m.answer.seconds,
          mib(small.m.peakGrowthKiB));
      std::printf("ratio %.1f (poster peak growth: %dx%d frame / honest video)\n",
                  double(big.m.peakGrowthKiB) / double(std::max(small.m.peakGrowthKiB, floorKiB)), side,
                  side);
      if (big.m.answer.status != 200 || small.m.answer.status != 200 || big.size.first > 1024 ||
          big.size.second > 1024 || small.size != std::pair<int, int>{640, 360})
        ok = false;
      posterGrowthKiB = big.m.peakGrowthKiB;
    }
  }

#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer keeps freed memory aside and pads every block:
  // only a Release build gives the figures.
  std::printf("(sanitizer build: the memory figures are not meaningful)\n");
#else
  // What the bounds hold the service to (a Release build measured 11 MiB
  // for either read and 308 MiB for the 8192x8192 poster, of which the
  // decoder's own reference frames are nearly all).
  const long readBound = 64 * 1024;
  const long posterBound = 512 * 1024;
  if (brackRead.peakGrowthKiB > readBound || largestRead.peakGrowthKiB > readBound) {
    std::printf("WARNING: a stored-box read cost more than %ld MiB\n", readBound / 1024);
    ok = false;
  }
  if (posterGrowthKiB > posterBound) {
    std::printf("WARNING: the poster cost more than %ld MiB\n", posterBound / 1024);
    ok = false;
  }
#endif

  benchmark::RegisterBenchmark("honest_stored_box_read", BM_HonestStoredBoxRead)
      ->Unit(benchmark::kMillisecond);
  int n = arguments.count();
  benchmark::Initialize(&n, arguments.values());
  if (!smoke) benchmark::RunSpecifiedBenchmarks();
  return ok ? 0 : 1;
}
