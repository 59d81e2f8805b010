// The fake verification gateway on loopback: the SDK script, the certify
// form and its answer (families/kyc.h).

#include "families/accounts.h"
#include "families/kyc.h"
#include "http/http_exchange.h"

#include <QUrl>
#include <QUrlQuery>

namespace tixo::service::kyc {

namespace {

// Plays the verification service in the browser: a script sends the page to a form, and the form's
// answer is stored and carried back by a redirect. The request's fields travel through the query
// string and then hidden inputs, so nothing is kept on the server between the two pages. Only the
// posted answer touches the database, where it looks up the session and adds a certification row
// that verify later reads by its imp_uid. The session itself is not marked used here.
constexpr int kImpUidLength = 16;
// The only return scheme the gateway redirects to: the client's own.
constexpr char kReturnScheme[] = "sorvani";

// The address this service was reached at, for the links the SDK writes.
QString ownBase(const server::HttpRequest& request) {
  return QStringLiteral("%1://%2/gateway")
      .arg(request.secure ? QStringLiteral("https") : QStringLiteral("http"),
           QString::fromUtf8(request.header("host")));
}

void sdk(server::HttpExchange& exchange) {
  const QString base = ownBase(exchange.request());
  // certification navigates away from the calling page, so the outcome comes back through the
  // return address. The script text goes through arg, so another percent sign followed by a digit
  // in it would be read as a placeholder.
  const QByteArray script = QStringLiteral(
                                "var IMP = (function () {\n"
                                "  var merchant = null;\n"
                                "  return {\n"
                                "    init: function (code) { merchant = code; },\n"
                                "    certification: function (request, callback) {\n"
                                "      var q = ['merchant=' + encodeURIComponent(merchant || '')];\n"
                                "      for (var k in request) q.push(encodeURIComponent(k) + '=' +"
                                " encodeURIComponent(String(request[k])));\n"
                                "      location.href = '%1/certify?' + q.join('&');\n"
                                "    }\n"
                                "  };\n"
                                "})();\n")
                                .arg(base)
                                .toUtf8();
  server::HttpResponse response;
  response.headers.append({"Content-Type", "application/javascript; charset=utf-8"});
  response.body = script;
  exchange.respond(std::move(response));
}

void respondHtml(server::HttpExchange& exchange, const QString& html, int status = 200) {
  server::HttpResponse response;
  response.status = status;
  response.headers.append({"Content-Type", "text/html; charset=utf-8"});
  response.body = html.toUtf8();
  exchange.respond(std::move(response));
}

void certifyForm(server::HttpExchange& exchange) {
  const QUrlQuery query = exchange.request().queryItems();
  QString hidden;
  // Only these keys survive into the posted form; a further field that the answer needs must be
  // added here.
  for (const char* key : {"merchant", "merchant_uid", "pg", "company", "m_redirect_url"}) {
    // Values are decoded first and then escaped, so a quote in one becomes &quot; and cannot end
    // the attribute.
    hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                  .arg(QString::fromLatin1(key),
                       query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toHtmlEscaped());
  }
  // The relative action resolves against /gateway/certify to the same path, this time as a POST.
  // Both values go into one arg call, so a "%2" inside the company name is not replaced in turn.
  respondHtml(
      exchange,
      QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>본인인증</title>"
                     "</head><body><h3>%1 본인인증</h3>"
                     "<form method=\"post\" action=\"certify\">%2"
                     "<label>생년월일 <input id=\"birth\" name=\"birth\" placeholder=\"yyyy-mm-dd\">"
                     "</label><button id=\"ok\" type=\"submit\">인증</button>"
                     "<button id=\"cancel\" type=\"submit\" name=\"cancel\" value=\"1\">취소</button>"
                     "</form></body></html>")
          .arg(query.queryItemValue(QStringLiteral("company"), QUrl::FullyDecoded).toHtmlEscaped(), hidden));
}

void certifyAnswer(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& form = exchange.request().form();
  const QUrl back(form.value(QStringLiteral("m_redirect_url")));
  // Checked before anything is stored or redirected: an https address, or none at all, gets a 400.
  if (back.scheme() != QString::fromLatin1(kReturnScheme)) {
    accounts::respondError(exchange, 400, "unknown_return_address");
    return;
  }
  const QString merchantUid = form.value(QStringLiteral("merchant_uid"));
  QUrlQuery result;
  const std::optional<Session> session = findSession(store, merchantUid);
  // A browser sends the cancel field only when that button was pressed. Neither case here writes a
  // certification, so the redirect carries no imp_uid; an unknown session reports "unknown" even
  // if cancel was pressed.
  if (form.contains(QStringLiteral("cancel")) || !session) {
    result.addQueryItem(QStringLiteral("success"), QStringLiteral("false"));
    result.addQueryItem(QStringLiteral("merchant_uid"), merchantUid);
    result.addQueryItem(QStringLiteral("error_msg"),
                        session ? QStringLiteral("cancelled") : QStringLiteral("unknown"));
  } else {
    const QString birth = form.value(QStringLiteral("birth")).trimmed();
    // Uses the same date rule as verify. A text such as 2010-02-30 is still stored, with success
    // 0, and its imp_uid is returned; verify then answers not_certified.
    const bool certified = ageFromBirth(birth).has_value();
    const QString impUid = QStringLiteral("imp_") + accounts::randomCode(kImpUidLength);
    Statement put = store.prepare(
        "INSERT INTO kyc_certifications (imp_uid, merchant_uid, success, birth, created) VALUES (?1, ?2, ?3, "
        "?4, ?5)");
    put.bind(1, impUid)
        .bind(2, merchantUid)
        .bind(3, qint64(certified ? 1 : 0))
        .bind(4, birth)
        .bind(5, accounts::nextStamp());
    put.run();
    result.addQueryItem(QStringLiteral("success"),
                        certified ? QStringLiteral("true") : QStringLiteral("false"));
    result.addQueryItem(QStringLiteral("imp_uid"), impUid);
    result.addQueryItem(QStringLiteral("merchant_uid"), merchantUid);
  }
  QUrl target = back;
  target.setQuery(result);
  server::HttpResponse response;
  response.status = 302;
  // Full encoding keeps the header plain ASCII even when the address holds other characters.
  response.headers.append({"Location", target.toString(QUrl::FullyEncoded).toUtf8()});
  exchange.respond(std::move(response));
}

}  // namespace

void registerGatewayRoutes(ServiceContext& context) {
  // Captured by the answer's handler alone; the store must outlive that route.
  StateStore* store = &context.store;
  context.router.add("GET", "/gateway/iamport.js", [](server::HttpExchange& exchange) { sdk(exchange); });
  context.router.add("GET", "/gateway/certify",
                     [](server::HttpExchange& exchange) { certifyForm(exchange); });
  context.router.add("POST", "/gateway/certify",
                     [store](server::HttpExchange& exchange) { certifyAnswer(exchange, *store); });
}

}  // namespace tixo::service::kyc
