/*
 * Plays a scripted HTTP and TLS server on loopback, where what the test sets for a path decides
 * how a request to it is met. handle() copies the request into requests_, announces it, asks
 * answerFor() for the answer and then drops, withholds, holds, delays or sends it. Held answers
 * wait in held_ until releaseHeld() passes them to send(), the step that compresses and cuts
 * bodies. Answers are looked up when the request arrives, so they have to be scripted by then.
 */
#include "support/fake_http_server.h"

#include "http/gzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace tixo::test {

namespace {

// Recorded bodies up to this size are read into memory even when the server
// spooled them to disk; bigger ones stay in their file (RecordedRequest::bodyFile).
constexpr qint64 kRecordInMemoryLimit = 16 << 20;

HttpHeaders jsonHeaders() { return {HttpHeader{"Content-Type", "application/json"}}; }

}  // namespace

FakeAnswer FakeAnswer::json(QByteArray body, int status) {
  FakeAnswer answer;
  answer.status = status;
  answer.headers = jsonHeaders();
  answer.body = std::move(body);
  return answer;
}

FakeAnswer FakeAnswer::text(QByteArray body, int status, QByteArray contentType) {
  FakeAnswer answer;
  answer.status = status;
  answer.headers = {HttpHeader{"Content-Type", std::move(contentType)}};
  answer.body = std::move(body);
  return answer;
}

FakeAnswer FakeAnswer::gzipJson(QByteArray body, int status) {
  FakeAnswer answer = json(std::move(body), status);
  answer.gzip = true;
  return answer;
}

FakeAnswer FakeAnswer::withheld() {
  FakeAnswer answer;
  answer.withholdHead = true;
  return answer;
}

FakeAnswer FakeAnswer::held(FakeAnswer answer) {
  answer.holdHead = true;
  return answer;
}

FakeAnswer FakeAnswer::delayed(FakeAnswer answer, std::chrono::milliseconds delay) {
  answer.headDelay = delay;
  return answer;
}

// The cut is made in send(), so it also works on an answer that is held or delayed.
FakeAnswer FakeAnswer::cut(FakeAnswer answer, qsizetype bodyBytes) {
  answer.cutBodyAfter = bodyBytes;
  return answer;
}

FakeAnswer FakeAnswer::closed() {
  FakeAnswer answer;
  answer.closeAtOnce = true;
  return answer;
}

QList<QByteArray> RecordedRequest::headerNames() const {
  QList<QByteArray> names;
  for (const auto& header : headers) names.append(header.first);
  return names;
}

QByteArray RecordedRequest::readBody() const {
  // body is empty for a big spooled upload, so the file is read instead, through a QFile of its
  // own that leaves the shared temporary file's position alone. A file that cannot be opened gives
  // an empty result.
  if (!bodyFile || !body.isEmpty()) return body;
  QFile file(bodyFile->fileName());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray RecordedRequest::decodedBody() const {
  const QByteArray raw = readBody();
  if (!server::looksGzipped(raw)) return raw;
  // Data that has the gzip magic but does not decompress comes back empty, not raw.
  return server::gzipDecompress(raw).value_or(QByteArray());
}

FakeHttpServer::FakeHttpServer(quint16 port, QObject* parent) : QObject(parent), server_(this) {
  defaultAnswer_ = FakeAnswer::json(R"({"error": "not_found"})", 404);
  const QDir certs(testCertificateDir());
  QString error;
  const auto tls = server::HttpServer::loadTlsConfiguration(
      certs.filePath(QStringLiteral("server.pem")), certs.filePath(QStringLiteral("server.key")), &error);
  if (tls) {
    server_.setTlsConfiguration(*tls);
  } else {
    ADD_FAILURE() << "test certificates missing (build the test_certs target): " << error.toStdString();
  }
  server_.setHandler([this](server::HttpExchange& exchange) { handle(exchange); });
  connect(&server_, &server::HttpServer::connectionOpened, this, [this] { ++accepted_; });
  if (!server_.listen(port))
    ADD_FAILURE() << "fake HTTP server cannot listen: " << server_.errorString().toStdString();
}

FakeHttpServer::~FakeHttpServer() = default;

QString FakeHttpServer::testCertificateDir() { return QStringLiteral(TIXO_TEST_CERT_DIR); }

quint16 FakeHttpServer::refusingPort() {
  // The kernel hands out free ports in turn, so one just released stays unused
  // for the short while a test needs it.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

QSslConfiguration FakeHttpServer::trustingTestCa() {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  // Replaces the list of authorities instead of adding to it. Only this copy changes, not the
  // process-wide default.
  configuration.setCaCertificates(
      QSslCertificate::fromPath(QDir(testCertificateDir()).filePath(QStringLiteral("ca.pem")), QSsl::Pem));
  return configuration;
}

QUrl FakeHttpServer::url(const QString& path, bool secure) const {
  QUrl url;
  url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
  url.setHost(QStringLiteral("127.0.0.1"));
  url.setPort(port());
  // setPath() would encode a "?" as part of the path, so the query is split off: "/status?a=1"
  // becomes path "/status" and query "a=1".
  const qsizetype question = path.indexOf(QLatin1Char('?'));
  url.setPath(question >= 0 ? path.left(question) : path);
  if (question >= 0) url.setQuery(path.mid(question + 1));
  return url;
}

QString FakeHttpServer::authority() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

void FakeHttpServer::setAnswer(const QByteArray& path, FakeAnswer answer) {
  standing_[path] = std::move(answer);
}

void FakeHttpServer::queueAnswer(const QByteArray& path, FakeAnswer answer) {
  queued_[path].push_back(std::move(answer));
}

// A responder outranks the standing answer: setAnswer() has no effect on a path that has one.
void FakeHttpServer::setResponder(const QByteArray& path, Responder responder) {
  responders_[path] = std::move(responder);
}

void FakeHttpServer::setDefaultAnswer(FakeAnswer answer) { defaultAnswer_ = std::move(answer); }

QList<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray& path) const {
  QList<RecordedRequest> found;
  for (const auto& request : requests_) {
    if (request.path == path) found.append(request);
  }
  return found;
}

bool FakeHttpServer::waitForRequests(int count, std::chrono::milliseconds bound) {
  return waitUntil([this, count] { return requestCount() >= count; }, bound);
}

int FakeHttpServer::heldCount() const {
  int count = 0;
  for (const auto& held : held_) count += held.exchange ? 1 : 0;
  return count;
}

int FakeHttpServer::releaseHeld() {
  // Emptying held_ first means a request held during the sends waits for the next release. send()
  // ignores headDelay, so a released answer goes out without it.
  const QList<Held> held = std::exchange(held_, {});
  int released = 0;
  for (const auto& entry : held) {
    if (!entry.exchange) continue;
    send(*entry.exchange, entry.answer);
    ++released;
  }
  return released;
}

// Looks for a queued answer, then a responder, a standing answer and the default. With two queued
// answers and a standing one, the first two requests use up the queue and the third gets the
// standing answer.
FakeAnswer FakeHttpServer::answerFor(const RecordedRequest& request) {
  auto queued = queued_.find(request.path);
  if (queued != queued_.end() && !queued->empty()) {
    FakeAnswer answer = std::move(queued->front());
    queued->pop_front();
    return answer;
  }
  if (auto responder = responders_.find(request.path); responder != responders_.end()) {
    return (*responder)(request);
  }
  if (auto standing = standing_.find(request.path); standing != standing_.end()) return *standing;
  return defaultAnswer_;
}

void FakeHttpServer::handle(server::HttpExchange& exchange) {
  const server::HttpRequest& incoming = exchange.request();
  RecordedRequest record;
  record.method = incoming.method;
  record.target = incoming.target;
  record.path = incoming.path;
  record.query = incoming.query;
  record.headers = incoming.headers;
  record.secure = incoming.secure;
  record.connectionId = exchange.connectionId();
  record.bodySize = incoming.bodySize;
  record.bodyFile = incoming.bodyFile;
  // A spooled body of exactly 16 MiB is still read into memory; one byte more and it stays in
  // bodyFile only.
  record.body =
      incoming.bodyFile && incoming.bodySize > kRecordInMemoryLimit ? QByteArray() : incoming.readBody();
  requests_.append(record);
  // Recorded and announced before the answer is chosen, so a directly connected slot can still
  // script the answer to this very request.
  Q_EMIT requestArrived(int(requests_.size()) - 1);

  FakeAnswer answer = answerFor(record);
  if (answer.closeAtOnce) {
    exchange.abortConnection();
  } else if (answer.withholdHead) {
    // Nothing is sent; the connection stays open until the client gives up.
  } else if (answer.holdHead) {
    // The exchange may be destroyed before the release; the QPointer then turns null and
    // releaseHeld() skips the entry.
    held_.append({QPointer<server::HttpExchange>(&exchange), std::move(answer)});
  } else if (answer.headDelay.count() > 0) {
    // The answer is copied into the timer's callback because the local one is gone when it fires.
    // The exchange is also the timer's context object, so destroying it cancels the call.
    const QPointer<server::HttpExchange> guard(&exchange);
    // Real time on purpose: a slow server, independent of the fake clock.
    QTimer::singleShot(answer.headDelay, &exchange, [guard, answer] {
      if (guard) send(*guard, answer);
    });
  } else {
    send(exchange, answer);
  }
}

void FakeHttpServer::send(server::HttpExchange& exchange, const FakeAnswer& answer) {
  QByteArray body = answer.body;
  HttpHeaders headers = answer.headers;
  // Compression comes first, so the length and the cut below count compressed bytes.
  if (answer.gzip) {
    body = server::gzipCompress(body);
    if (!server::hasHeader(headers, "Content-Encoding"))
      headers.append(HttpHeader{"Content-Encoding", "gzip"});
  }
  // A body of 100 bytes cut at 40 announces 100, sends 40 and closes, which the client sees as a
  // broken transfer. Zero is a valid cut: the head goes out with no body.
  if (answer.cutBodyAfter) {
    if (!server::hasHeader(headers, "Content-Length")) {
      headers.append(HttpHeader{"Content-Length", QByteArray::number(body.size())});
    }
    exchange.writeHead(answer.status, headers);
    exchange.writeBody(body.left(*answer.cutBodyAfter));
    exchange.closeConnection();
    return;
  }
  server::HttpResponse response;
  response.status = answer.status;
  response.headers = std::move(headers);
  response.body = std::move(body);
  exchange.respond(std::move(response));
}

}  // namespace tixo::test
