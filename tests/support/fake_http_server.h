#pragma once
// A loopback fake HTTP/HTTPS server for client tests.
//
// It listens on 127.0.0.1 at a free port and speaks TLS (with the build's test
// certificate) and plain HTTP on the same port. Answers are scripted per path:
// status, headers, body (optionally gzipped), and the faults a client must
// survive: a head sent late (after a real-time delay, or when the test
// releases it), a head never sent, a body cut midway, a connection closed at
// once. Every request is recorded (method, target, headers in order, body).
//
//   tixo::test::FakeHttpServer server;
//   server.setAnswer("/status", FakeAnswer::json(R"({"message": "ok"})"));
//   QNetworkRequest request(server.url("/status"));          // https://127.0.0.1:PORT/status
//   request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
//   ...
//   ASSERT_TRUE(server.waitForRequests(1));
//   EXPECT_EQ(server.request(0).method, "GET");
//
// Delays here are real time on purpose: they stand for a slow server, apart
// from the fake clock that drives the client's own time-outs.

#include "http/http_server.h"
#include "support/wait.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tixo::test {

using server::HttpHeader;
using server::HttpHeaders;

struct FakeAnswer {
  int status = 200;
  HttpHeaders headers;  // sent in this order; Content-Length is added unless given
  QByteArray body;
  // Compresses the body as one gzip member and adds "Content-Encoding: gzip"
  // (unless the headers already name a Content-Encoding).
  bool gzip = false;

  // Faults, at most one of which applies, checked in this order:
  bool closeAtOnce = false;                // drop the connection without answering
  bool withholdHead = false;               // never answer; the connection stays open
  bool holdHead = false;                   // answer when the test calls releaseHeld()
  std::chrono::milliseconds headDelay{0};  // answer after this much real time
  // Send the head (with the full Content-Length) and only this many body
  // bytes, then close the connection.
  std::optional<qsizetype> cutBodyAfter;

  static FakeAnswer json(QByteArray body, int status = 200);
  static FakeAnswer text(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
  // "Content-Type: application/json" without charset, gzip-compressed body:
  // the shape of the "...Gzip" calls' answers.
  static FakeAnswer gzipJson(QByteArray body, int status = 200);
  static FakeAnswer withheld();
  static FakeAnswer held(FakeAnswer answer);
  static FakeAnswer delayed(FakeAnswer answer, std::chrono::milliseconds delay);
  static FakeAnswer cut(FakeAnswer answer, qsizetype bodyBytes);
  static FakeAnswer closed();
};

struct RecordedRequest {
  QByteArray method;
  QByteArray target;  // path and query, as on the request line
  QByteArray path;    // without the query
  QByteArray query;
  HttpHeaders headers;  // in the order sent
  // After transfer decoding (chunked), not content-decoded (gzip stays gzip).
  // Bodies beyond 16 MiB are not held here: they stay in bodyFile.
  QByteArray body;
  qint64 bodySize = 0;
  std::shared_ptr<QTemporaryFile> bodyFile;  // set when the server spooled the body to disk
  bool secure = false;                       // came over TLS
  int connectionId = 0;

  QByteArray header(QByteArrayView name) const { return server::headerValue(headers, name); }
  // Header names in the order sent.
  QList<QByteArray> headerNames() const;
  // The whole body, from memory or from its spool file.
  QByteArray readBody() const;
  // The body decoded from gzip when it starts with the gzip magic, else as is.
  QByteArray decodedBody() const;
};

class FakeHttpServer : public QObject {
  Q_OBJECT
 public:
  using Responder = std::function<FakeAnswer(const RecordedRequest&)>;

  // Listens at once on 127.0.0.1, port 0 (a free port) unless told otherwise.
  explicit FakeHttpServer(quint16 port = 0, QObject* parent = nullptr);
  ~FakeHttpServer() override;

  quint16 port() const { return server_.port(); }
  bool isListening() const { return server_.isListening(); }
  // https://127.0.0.1:PORT + path (or http:// when secure is false).
  QUrl url(const QString& path = QStringLiteral("/"), bool secure = true) const;
  // "127.0.0.1:PORT", the authority a client's host setting takes.
  QString authority() const;

  // The standing answer for a path (matched without the query).
  void setAnswer(const QByteArray& path, FakeAnswer answer);
  // A one-time answer, used before the standing one; several queue in order.
  void queueAnswer(const QByteArray& path, FakeAnswer answer);
  // An answer computed from the request.
  void setResponder(const QByteArray& path, Responder responder);
  // For paths with no answer of their own; 404 {"error": "not_found"} unless set.
  void setDefaultAnswer(FakeAnswer answer);

  // What arrived, in order of arrival (complete requests only).
  QList<RecordedRequest> requests() const { return requests_; }
  int requestCount() const { return int(requests_.size()); }
  RecordedRequest request(int index) const { return requests_.value(index); }
  RecordedRequest lastRequest() const { return requests_.isEmpty() ? RecordedRequest() : requests_.last(); }
  // Requests to one path, in order.
  QList<RecordedRequest> requestsTo(const QByteArray& path) const;
  void clearRequests() { requests_.clear(); }

  // Runs the event loop until `count` requests have arrived in all, or the
  // real-time bound has passed; true when they did.
  bool waitForRequests(int count, std::chrono::milliseconds bound = kWaitBound);

  // Answers every held request now, in order; returns how many.
  int releaseHeld();
  int heldCount() const;

  // Drops every open connection (held and withheld answers included).
  void closeAllConnections() { server_.closeAllConnections(); }
  int openConnections() const { return server_.openConnections(); }
  // How many connections were accepted in all: kept-alive requests share one.
  int acceptedConnections() const { return accepted_; }

  // For clients: a TLS configuration that trusts only the test CA.
  static QSslConfiguration trustingTestCa();
  static QString testCertificateDir();
  // A loopback port that nothing listens on at the moment (a refused connection).
  static quint16 refusingPort();

 Q_SIGNALS:
  void requestArrived(int index);

 private:
  void handle(server::HttpExchange& exchange);
  FakeAnswer answerFor(const RecordedRequest& request);
  static void send(server::HttpExchange& exchange, const FakeAnswer& answer);

  server::HttpServer server_;
  QList<RecordedRequest> requests_;
  QHash<QByteArray, FakeAnswer> standing_;
  QHash<QByteArray, std::deque<FakeAnswer>> queued_;
  QHash<QByteArray, Responder> responders_;
  FakeAnswer defaultAnswer_;
  struct Held {
    QPointer<server::HttpExchange> exchange;
    FakeAnswer answer;
  };
  QList<Held> held_;
  int accepted_ = 0;
};

}  // namespace tixo::test
