/*
 * Builds what the web view needs to run one certification and turns what comes back into JSON, and
 * sends the service calls around it. The request object goes into the page's script as text; the
 * script's callback turns the gateway's answer into a query string, and the URL parser here turns
 * that query back into an object. The functions keep no state between calls, so the caller carries
 * the merchant uid from one step to the next. Service answers are judged in two steps: the HTTP
 * status first, then whether the body is a JSON object.
 */
#include "accounts/kyc_gateway.h"

#include "api/http_client_with_timeout.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/settings.h"

#include <QUrlQuery>

namespace tixo::accounts::kyc_gateway {

namespace {

// The identity calls wait as long as every other API call for a head.
constexpr Millis kIdentityCallTimeout = api::kRequestTimeout;

// JSON text safe inside a <script> element: "</" cannot end the element.
QString scriptJson(const Json& value) {
  // In a JavaScript string "<\/" reads as "</", so the script still sees the original value:
  // "a</b" is written as "a<\/b" and evaluates to "a</b".
  QString text = QString::fromStdString(jsonText(value));
  text.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
  return text;
}

}  // namespace

QString merchantCode() {
  return settings().value(QStringLiteral("kycMerchantCode"), QStringLiteral("imp-local"));
}

QString channelCode() { return settings().value(QStringLiteral("kycChannelCode"), QStringLiteral("local")); }

QUrl gatewayBase() {
  const QString configured = settings().value(QStringLiteral("kycGatewayUrl"));
  // A configured address is taken whole, including its scheme and path; the API host and port
  // matter only when the setting is empty.
  if (!configured.isEmpty()) return QUrl(configured);
  return QUrl(QStringLiteral("http://%1:%2/gateway").arg(settings().apiHost()).arg(settings().apiPort()));
}

Json certificationRequest(const QString& merchantUid) {
  Json request = Json::object();
  // The channel code follows the provider name after a dot: with the default setting the value is
  // "inicis_unified.local".
  request["pg"] = (QStringLiteral("inicis_unified.") + channelCode()).toStdString();
  request["merchant_uid"] = merchantUid.toStdString();
  request["company"] = kCompany;
  request["m_redirect_url"] = kReturnAddress;
  return request;
}

QString certificationHtml(const Json& request, const QString& merchant, const QUrl& gateway) {
  QUrl sdk = gateway;
  // The SDK path is appended to the base path, so a base ending in "/gateway" loads
  // "/gateway/iamport.js". The base is expected without a trailing slash.
  sdk.setPath(gateway.path() + QStringLiteral("/iamport.js"));
  const QString sdkAddress = scriptJson(Json(sdk.toString(QUrl::FullyEncoded).toStdString()));
  // The four-argument arg() fills all the places in one pass, so a "%1" inside the request or the
  // label is not taken for a place marker. In the script, String() turns each member into text,
  // which is why a boolean success arrives as "true".
  return QStringLiteral(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"></head>"
             "<body><p id=\"loading\" style=\"text-align:center;margin-top:40vh\">%1</p>"
             "<script>\n"
             "(function () {\n"
             "  var request = %2;\n"
             "  var merchant = %3;\n"
             "  var back = function (rsp) {\n"
             "    var q = [];\n"
             "    for (var k in rsp) q.push(encodeURIComponent(k) + '=' + "
             "encodeURIComponent(String(rsp[k])));\n"
             "    location.href = request.m_redirect_url + '?' + q.join('&');\n"
             "  };\n"
             "  var s = document.createElement('script');\n"
             "  s.src = %4;\n"
             "  s.onload = function () { IMP.init(merchant); IMP.certification(request, back); };\n"
             "  s.onerror = function () { back({success: false, error_msg: 'sdk_load_failed',"
             " merchant_uid: request.merchant_uid}); };\n"
             "  document.head.appendChild(s);\n"
             "})();\n"
             "</script></body></html>")
      .arg(getLocalizedLabel(QString::fromUtf8(kLoadingText)), scriptJson(request),
           scriptJson(Json(merchant.toStdString())), sdkAddress);
}

std::optional<Json> resultFromReturnUrl(const QUrl& url) {
  const QUrl expected(QString::fromLatin1(kReturnAddress));
  if (url.scheme().compare(expected.scheme(), Qt::CaseInsensitive) != 0 ||
      url.host().compare(expected.host(), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  Json result = Json::object();
  const QUrlQuery query(url);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    result[key.toStdString()] = value.toStdString();
  }
  return result;
}

// Path and body are taken by value because the coroutine outlives the caller's expression while it
// waits; the bytes and the client stay in its frame for the same reason.
QCoro::Task<api::HttpResult> postServiceJson(QString path, Json body) {
  api::HttpClientWithTimeout client(kIdentityCallTimeout);
  const QByteArray bytes = QByteArray::fromStdString(jsonText(body));
  auto task = client.post(api::apiUrl(path), {{"Content-Type", "application/json"}}, bytes);
  api::HttpResult result = co_await task;
  co_return result;
}

// The status is not looked at here, so callers check it themselves. A body such as "[1]" parses
// but still gives nothing.
std::optional<Json> answerObject(const api::HttpResult& result) {
  bool ok = false;
  Json value = parseJson(std::string_view(result.body.constData(), size_t(result.body.size())), nullptr, &ok);
  if (!ok || !value.is_object()) return std::nullopt;
  return value;
}

QCoro::Task<bool> setServiceUserCode(qint64 recordKey, QString usercode) {
  if (recordKey <= 0 || usercode == QStringLiteral("0")) co_return false;
  Json body = Json::object();
  body["userid"] = recordKey;
  body["usercode"] = usercode.toStdString();
  try {
    auto task = postServiceJson(QString::fromLatin1(kSetUserCode), std::move(body));
    const api::HttpResult result = co_await task;
    if (result.status != 200) co_return false;
    const std::optional<Json> answer = answerObject(result);
    if (!answer) co_return false;
    const auto it = answer->find("ok");
    // Only a JSON boolean counts: 1 or the text "true" gives false.
    co_return it != answer->end() && it->is_boolean() && it->get<bool>();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("setusercode failed: ") + QString::fromUtf8(e.what()));
  }
  co_return false;
}

}  // namespace tixo::accounts::kyc_gateway
