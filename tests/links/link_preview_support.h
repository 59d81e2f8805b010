#pragma once
// The fixture of the link-preview tests: a loopback fake server that speaks
// HTTPS and HTTP on one port (trusted through the test CA), the debug report
// switched on, and small readers for the records.

#include "api_test_support.h"

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/labels_locale.h"
#include "support/fake_http_server.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace links_test {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;

inline QString str(const tixo::Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return QStringLiteral("<absent>");
  return QString::fromStdString(it->get<std::string>());
}

inline QByteArray pngBytes(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline FakeAnswer htmlPage(QByteArray html, QByteArray contentType = "text/html; charset=utf-8",
                           int status = 200) {
  return FakeAnswer::text(std::move(html), status, std::move(contentType));
}

class LinkPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    tixo::api::test::pointApiAt(server.port());
    tixo::app_locale::resetForTests();
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }
  void TearDown() override {
    DEBUGFLAG = false;
    tixo::app_locale::resetForTests();
  }

  // "127.0.0.1:PORT/path": what a user types; normalised to https first.
  QString typed(const QString& path) const { return server.authority() + path; }
  QString httpsUrl(const QString& path) const { return server.url(path, true).toString(); }
  QString httpUrl(const QString& path) const { return server.url(path, false).toString(); }

  static QString report() { return debugReportsNotifier().lines().join(QLatin1Char('\n')); }
  static bool reportHas(const QString& part) { return report().contains(part); }

  FakeHttpServer server;
};

}  // namespace links_test
