/*
 * Turns a web address into a board's rows or a parsed post. loadBoard and loadDetail both go
 * through fetchPage, which ends with nothing on a bad address, an exception, an incomplete answer
 * or a status other than 200, and otherwise returns the body with its charset already chosen. That
 * choice is made before the worker starts, since it may read the application's locale; the worker
 * then gets body, charset, address and selectors as arguments.
 */
#include "announcements/board_fetch.h"

#include "api/bounded_fetch.h"
#include "api/charset.h"
#include "foundation/debug_channels.h"
#include "media/link_preview_charset.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace tixo::announcements {

namespace {

// Korean sites name the Korean code page in several ways; all of them are
// read as CP949, the "euc-kr" of decodeBody.
QString normalisedCharset(QString charset) {
  // Trimming and lower-casing come before the lookup, so " KS_C_5601-1987 " gives "euc-kr". A name
  // outside the set comes back in lower case: "UTF-8" gives "utf-8".
  charset = charset.trimmed().toLower();
  static const QSet<QString> korean = {
      QStringLiteral("euc-kr"),        QStringLiteral("euc_kr"),        QStringLiteral("euckr"),
      QStringLiteral("cp949"),         QStringLiteral("ms949"),         QStringLiteral("uhc"),
      QStringLiteral("windows-949"),   QStringLiteral("x-windows-949"), QStringLiteral("ks_c_5601-1987"),
      QStringLiteral("ks_c_5601"),     QStringLiteral("ksc5601"),       QStringLiteral("ksc_5601"),
      QStringLiteral("iso-ir-149"),    QStringLiteral("korean"),        QStringLiteral("csksc56011987"),
      QStringLiteral("ks_c_5601-1989")};
  return korean.contains(charset) ? QStringLiteral("euc-kr") : charset;
}

QString hostOf(const QUrl& url) { return url.host(); }

}  // namespace

QString charsetFor(const QByteArray& contentType, const QByteArray& body) {
  tixo::api::HeaderList headers;
  if (!contentType.isNull()) headers.append({QByteArrayLiteral("content-type"), contentType});
  // getCharset comes first only when the header names a charset; otherwise its default would hide
  // the page's own declaration. A bare "text/html" therefore goes on to declaredCharset, and to
  // the default if that finds nothing.
  if (!tixo::api::charsetOf(contentType).trimmed().isEmpty())
    return normalisedCharset(foundation::lib_veko_data_web::getCharset(headers));
  const QString declared = declaredCharset(body);
  if (!declared.isEmpty()) return normalisedCharset(declared);
  return normalisedCharset(foundation::lib_veko_data_web::getCharset(headers));
}

QCoro::Task<std::optional<FetchedPage>> fetchPage(QUrl url) {
  if (!isWebAddress(url.toString())) co_return std::nullopt;
  tixo::api::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.setHeader("Accept", "text/html,application/xhtml+xml;q=0.9,*/*;q=0.8");
  request.setHeader("Accept-Language", "ko-KR,ko;q=0.9,en;q=0.5");
  std::optional<tixo::api::HttpResult> result;
  try {
    auto fetching = tixo::api::fetchWithin(request, tixo::api::kRequestTimeout, kPageBound, kPageMaxBytes);
    result = co_await fetching;
  } catch (const std::exception& e) {
    // The log lines of this function carry the host alone, not the full address.
    tixoDebugPrint(QStringLiteral("school page broke off (") + hostOf(url) + QStringLiteral("): ") +
                   QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  if (!result) {
    tixoDebugPrint(QStringLiteral("school page not whole within its bound or size (") + hostOf(url) +
                   QLatin1Char(')'));
    co_return std::nullopt;
  }
  if (result->status != 200) {
    tixoDebugPrint(QStringLiteral("school page answered [%1] (").arg(result->status) + hostOf(url) +
                   QLatin1Char(')'));
    co_return std::nullopt;
  }
  FetchedPage page;
  page.url = url;
  // Has to come before the body is moved out on the next line, since the charset may be declared
  // inside it.
  page.charset = charsetFor(result->header("content-type"), result->body);
  page.body = std::move(result->body);
  co_return page;
}

QCoro::Task<std::optional<QList<BoardRow>>> loadBoard(QUrl url, RowSelectors selectors) {
  auto fetching = fetchPage(std::move(url));
  std::optional<FetchedPage> page = co_await fetching;
  if (!page) co_return std::nullopt;
  // The body is moved, which spares a copy of up to kPageMaxBytes, so page->body must not be read
  // after this. Awaiting the future leaves the calling thread free while the worker parses.
  QFuture<QList<BoardRow>> parsing = QtConcurrent::run(&parseBoardPage, std::move(page->body), page->charset,
                                                       page->url, std::move(selectors));
  QList<BoardRow> rows = co_await parsing;
  co_return rows;
}

QCoro::Task<std::optional<DetailPage>> loadDetail(QUrl url, DetailSelectors selectors) {
  auto fetching = fetchPage(std::move(url));
  std::optional<FetchedPage> page = co_await fetching;
  if (!page) co_return std::nullopt;
  QFuture<DetailPage> parsing = QtConcurrent::run(&parseDetailPage, std::move(page->body), page->charset,
                                                  page->url, std::move(selectors));
  DetailPage detail = co_await parsing;
  co_return detail;
}

}  // namespace tixo::announcements
