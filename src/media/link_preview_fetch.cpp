#include "media/link_preview_fetch.h"

#include "api/download_stream.h"
#include "api/http_client_with_timeout.h"
#include "foundation/settings.h"

#include <QUrl>

#include <zlib.h>

#include <algorithm>

namespace tixo::foundation::lib_veko_data_web {

namespace {

using tixo::api::HeaderList;
using tixo::api::HttpClientWithTimeout;
using tixo::api::HttpRequest;
using tixo::api::HttpStreamedResponse;

constexpr char kAccept[] =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8,"
    "application/signed-exchange;v=b3;q=0.7";
constexpr char kAcceptLanguage[] = "ko-KR,ko;q=0.9,en-US;q=0.8,en;q=0.7,fr;q=0.6,de;q=0.5,es;q=0.4";
constexpr char kDesktopChromeAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/124.0.0.0 Safari/537.36";
constexpr char kWindowsChromeAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/91.0.4472.124 Safari/537.36";

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl& url) {
  return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

[[noreturn]] void timedOut() {
  throw PreviewFetchError(PreviewFetchError::Kind::Unknown,
                          QStringLiteral("TimeoutException after %1 ms: Future not completed")
                              .arg(kPreviewRequestTimeout.count()));
}

tixo::Millis timeLeft(qint64 deadline) { return tixo::Millis(deadline - tixo::clock::monotonicMs()); }

}  // namespace

PreviewFetchError::PreviewFetchError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind) {}

QString PreviewFetchError::logPrefix() const {
  switch (kind_) {
    case Kind::Socket:
      return QStringLiteral("SocketException: ");
    case Kind::Http:
      return QStringLiteral("HttpException: ");
    case Kind::Format:
      return QStringLiteral("FormatException: ");
    case Kind::Handshake:
      return QStringLiteral("HandshakeException: ");
    case Kind::Unknown:
      break;
  }
  return QStringLiteral("Unknown exception: ");
}

HeaderList previewHeaders(PreviewHeaderSet set) {
  switch (set) {
    case PreviewHeaderSet::A:
      return {
          {"Accept", kAccept},
          {"Accept-Encoding", "gzip, deflate, br, zstd"},
          {"Accept-Language", kAcceptLanguage},
          {"Cache-Control", "max-age=0"},
          {"Sec-Ch-Ua", R"("Chromium";v="124", "Google Chrome";v="124", "Not-A.Brand";v="99")"},
          {"Sec-Ch-Ua-Mobile", "?0"},
          {"Sec-Ch-Ua-Platform", R"("macOS")"},
          {"Sec-Fetch-Dest", "document"},
          {"Sec-Fetch-Mode", "navigate"},
          {"Sec-Fetch-Site", "none"},
          {"Sec-Fetch-User", "?1"},
          {"Upgrade-Insecure-Requests", "1"},
          {"User-Agent", kDesktopChromeAgent},
      };
    case PreviewHeaderSet::B:
    case PreviewHeaderSet::C: {
      const QByteArray agent = set == PreviewHeaderSet::B
                                   ? QByteArray(kWindowsChromeAgent)
                                   : tixo::settings()
                                         .value(QString::fromLatin1(kCrawlerAgentSettingKey),
                                                QString::fromLatin1(kDefaultCrawlerAgent))
                                         .toUtf8();
      const QByteArray referer =
          tixo::settings()
              .value(QString::fromLatin1(kRefererSettingKey), QString::fromLatin1(kDefaultReferer))
              .toUtf8();
      return {
          {"User-Agent", agent},
          {"Accept-Language", kAcceptLanguage},
          {"Accept-Encoding", "gzip, deflate, br"},
          {"Accept", kAccept},
          {"Connection", "keep-alive"},
          {"DNT", "1"},
          {"Referer", referer},
      };
    }
    case PreviewHeaderSet::D:
      break;
  }
  return {{"User-Agent", "Mozilla/5.0"}};
}

QByteArray undoContentEncoding(const QByteArray& body, const QByteArray& encoding, qsizetype limit,
                               bool* truncated) {
  const QByteArray name = encoding.trimmed().toLower();
  const bool gzip = name == "gzip" || name == "x-gzip";
  if (!gzip && name != "deflate") return body;
  // 15 + 32: zlib or gzip wrapper, detected; -15: a raw deflate stream, which
  // some servers send for "deflate".
  for (const int windowBits : {15 + 32, -15}) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return body;
    QByteArray out;
    out.resize(std::min<qsizetype>(limit, 64 * 1024));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    zs.avail_in = uInt(body.size());
    int rc = Z_OK;
    qsizetype produced = 0;
    bool full = false;
    while (rc == Z_OK) {
      if (produced == out.size()) {
        if (out.size() >= limit) {
          full = true;
          break;
        }
        out.resize(std::min<qsizetype>(limit, out.size() * 2));
      }
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = uInt(out.size() - produced);
      rc = inflate(&zs, Z_NO_FLUSH);
      produced = out.size() - zs.avail_out;
      if (rc == Z_BUF_ERROR) break;  // the input ended before the stream did
    }
    inflateEnd(&zs);
    if (produced > 0 || rc == Z_STREAM_END) {
      out.truncate(produced);
      if (full && truncated) *truncated = true;
      return out;
    }
  }
  return body;
}

QCoro::Task<PreviewAnswer> fetchPreviewPage(QString address, PreviewHeaderSet set) {
  QUrl url(address, QUrl::TolerantMode);
  if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
    throw PreviewFetchError(PreviewFetchError::Kind::Format, QStringLiteral("Invalid URL: ") + address);
  }
  const qint64 deadline = tixo::clock::monotonicMs() + kPreviewRequestTimeout.count();
  const HeaderList headers = previewHeaders(set);

  for (int redirects = 0;; ++redirects) {
    const tixo::Millis left = timeLeft(deadline);
    if (left.count() <= 0) timedOut();
    HttpClientWithTimeout client(left);
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = headers;
    // A pasted address is anybody's page: never the user's login credential,
    // even where it names the service itself.
    request.withoutCredential = true;
    auto sending = client.send(std::move(request));
    HttpStreamedResponse response = co_await sending;
    if (response.synthetic()) {
      const QString detail = QString::fromUtf8(response.head().body);
      if (response.status() == 408) timedOut();
      if (response.status() == 503) throw PreviewFetchError(PreviewFetchError::Kind::Socket, detail);
      throw PreviewFetchError(PreviewFetchError::Kind::Unknown, detail);
    }

    const QByteArray location = tixo::api::headerValue(response.headers(), "location");
    if (isRedirect(response.status()) && !location.isEmpty()) {
      if (redirects >= kPreviewMaxRedirects) {
        throw PreviewFetchError(PreviewFetchError::Kind::Http, QStringLiteral("Redirect limit exceeded"));
      }
      const QUrl next = url.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
      if (!next.isValid() || !isWebScheme(next) || next.host().isEmpty()) {
        throw PreviewFetchError(
            PreviewFetchError::Kind::Http,
            QStringLiteral("Redirect to an unsupported address: ") + QString::fromUtf8(location));
      }
      url = next;
      continue;
    }

    PreviewAnswer answer;
    answer.status = response.status();
    answer.headers = response.headers();
    QByteArray& body = answer.body;
    bool& truncated = answer.truncated;
    const auto keep = [&body, &truncated](const QByteArray& piece) {
      const qsizetype room = kPreviewMaxPageBytes - body.size();
      if (piece.size() > room) {
        body += piece.left(room);
        truncated = true;
        return false;
      }
      body += piece;
      return true;
    };
    const tixo::Millis bodyLeft = std::max(tixo::Millis(0), timeLeft(deadline));
    auto streaming = tixo::api::streamBody(response, keep, {}, bodyLeft);
    const tixo::api::BodyStreamOutcome outcome = co_await streaming;
    switch (outcome.kind) {
      case tixo::api::BodyStreamOutcome::Kind::TimedOut:
        timedOut();
      case tixo::api::BodyStreamOutcome::Kind::TransportError:
        throw PreviewFetchError(PreviewFetchError::Kind::Http,
                                QStringLiteral("Connection closed while receiving data: ") + outcome.error);
      case tixo::api::BodyStreamOutcome::Kind::Stopped:
      case tixo::api::BodyStreamOutcome::Kind::Complete:
        break;
    }
    body = undoContentEncoding(body, tixo::api::headerValue(answer.headers, "content-encoding"),
                               kPreviewMaxPageBytes, &truncated);
    co_return answer;
  }
}

}  // namespace tixo::foundation::lib_veko_data_web
