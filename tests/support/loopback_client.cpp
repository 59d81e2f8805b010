/*
 * Runs one request to its end on a network manager that lives only for the call, and copies the
 * outcome into a struct that outlives the reply.
 */
#include "support/loopback_client.h"

#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QNetworkAccessManager>

#include <memory>

namespace tixo::test {

FetchResult fetch(QNetworkRequest request, const QByteArray& method, const QByteArray& body,
                  std::chrono::milliseconds bound) {
  if (request.sslConfiguration() == QSslConfiguration::defaultConfiguration()) {
    request.setSslConfiguration(FakeHttpServer::trustingTestCa());
  }
  QNetworkAccessManager manager;
  // Declared after the manager, so it is destroyed first; the manager, as its parent, would
  // otherwise delete the reply a second time.
  std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
  FetchResult result;
  result.finished = waitUntil([&] { return reply->isFinished(); }, bound);
  if (!result.finished) reply->abort();
  result.error = reply->error();
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  for (const auto& pair : reply->rawHeaderPairs()) result.headers.append({pair.first, pair.second});
  result.body = reply->readAll();
  return result;
}

}  // namespace tixo::test
