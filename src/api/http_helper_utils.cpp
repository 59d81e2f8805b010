#include "api/http_helper_utils.h"

#include "api/gzip.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/worker_pools.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tixo::api::http_helper_utils {

QString syncServerTimeZone(const QString& text) {
  const std::optional<DateTime> parsed = DateTime::tryParse(QStringView(text));
  if (!parsed) return {};
  // toString() of a local value: "yyyy-MM-dd HH:mm:ss.mmm[uuu]", no zone.
  return parsed->toLocal().toString();
}

UnpackedAnswer unpackGzipAnswer(const QByteArray& body) {
  UnpackedAnswer out;
  QByteArray bytes = body;
  if (hasGzipMagic(body)) {
    GunzipResult unpacked = gzipDecompress(body);
    if (!unpacked.ok) {
      out.error = unpacked.error;
      return out;
    }
    bytes = std::move(unpacked.bytes);
  }
  // A strict UTF-8 decoder skips an initial byte order mark; so does this.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (!simdjson::validate_utf8(bytes.constData(), size_t(bytes.size()))) {
    out.error = QStringLiteral("FormatException: Invalid UTF-8 byte");
    return out;
  }
  out.utf8 = std::move(bytes);
  return out;
}

namespace {

constexpr char kDecodeFailure[] = "❌ 응답 디코딩 실패: ";

// What the worker hands back: the document, or why there is none.
struct Decoded {
  std::optional<JsonDocument> doc;
  QString error;
};

// Unpacking and parsing, a few seconds for a large answer, run here so that
// the UI thread only waits; a pool of its own, so that the start-up reads
// that fill the global pool do not hold the answers up.
QThreadPool& decodePool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process
    tixo::worker_pools::track(p);
    p->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    return p;
  }();
  return *pool;
}

// Unpacked, checked and parsed; the reason of a failure in error.
std::shared_ptr<Decoded> decodeGzip(const QByteArray& body) {
  auto out = std::make_shared<Decoded>();
  UnpackedAnswer unpacked = unpackGzipAnswer(body);
  if (!unpacked.utf8) {
    out->error = unpacked.error;
    return out;
  }
  JsonDocument doc = JsonDocument::parse(*unpacked.utf8);
  if (!doc.ok()) {
    out->error = QStringLiteral("FormatException: ") + doc.error();
    return out;
  }
  out->doc = std::move(doc);
  return out;
}

QCoro::Task<std::shared_ptr<Decoded>> decodeOffThread(QByteArray body) {
  auto running = QtConcurrent::run(&decodePool(), [body = std::move(body)] { return decodeGzip(body); });
  std::shared_ptr<Decoded> decoded = co_await running;
  co_return decoded;
}

}  // namespace

QCoro::Task<std::optional<JsonDocument>> decodeGzipResponse(HttpResult answer) {
  auto decoding = decodeOffThread(std::move(answer.body));
  const std::shared_ptr<Decoded> decoded = co_await decoding;
  if (!decoded->doc) consolePrint(QString::fromUtf8(kDecodeFailure) + decoded->error);
  co_return std::move(decoded->doc);
}

QCoro::Task<std::optional<JsonDocument>> decodeGzipResponseLogged(HttpResult answer) {
  auto decoding = decodeOffThread(std::move(answer.body));
  const std::shared_ptr<Decoded> decoded = co_await decoding;
  if (!decoded->doc) tixoDebugPrint(QString::fromUtf8(kDecodeFailure) + decoded->error);
  co_return std::move(decoded->doc);
}

void consolePrint(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
}

}  // namespace tixo::api::http_helper_utils
