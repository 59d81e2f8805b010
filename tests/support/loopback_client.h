#pragma once
// A plain Qt HTTP client for tests that check servers (the fake servers, the
// local service) rather than the product's own request frame.

#include "support/wait.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <utility>

namespace tixo::test {

struct FetchResult {
  bool finished = false;  // the reply ended within the bound
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;  // 0 when no head arrived
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

// Sends one request and waits (real time) for its end; an unfinished reply is
// aborted after the bound. A request without its own TLS configuration trusts
// only the test CA.
FetchResult fetch(QNetworkRequest request, const QByteArray& method = "GET", const QByteArray& body = {},
                  std::chrono::milliseconds bound = kWaitBound);

}  // namespace tixo::test
