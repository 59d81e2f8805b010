/*
 * Builds a chat-completions request from a text or an image, sends it within a time and size
 * bound, and returns the first choice's text or a masked error. The key is read from the secure
 * store into the service by loadApiKey, which has to finish before a request can carry it. For
 * text with links, the linked pages are first read and reduced to schedule contexts that go into
 * the prompt. Errors of the request itself are gathered in one handler, which logs them and
 * notifies research staff.
 */
#include "state/openai_service.h"

#include "api/bounded_fetch.h"
#include "api/http_helper.h"
#include "domain/notice_hooks.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/schedule_parser.h"
#include "foundation/schedule_prompt.h"
#include "foundation/settings.h"
#include "models/model_user_hooks.h"
#include "platform/secure_store.h"

#include <QUrl>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

using tixo::Json;
using tixo::api::HttpRequest;
using tixo::api::HttpResult;

// A failure body is shown to staff and logged; a whole error page is not.
constexpr qsizetype kMaxErrorText = 500;

// Counts UTF-16 units: a text of exactly 500 passes unchanged, while one of 501 becomes its first
// 500 plus three dots.
QString clip(const QString& text) {
  return text.size() > kMaxErrorText ? text.left(kMaxErrorText) + QStringLiteral("...") : text;
}

// The failure text of an answer that is not 200: the service's own error
// message when it sends the usual {"error": {"message"}} shape, else the
// body.
QString statusErrorText(const HttpResult& answer) {
  // Status 429 with {"error": {"message": "slow down"}} gives "HTTP 429: slow down". A plain
  // string under "error" is taken as well. The trimmed body steps in when the answer is not JSON,
  // has another shape or carries an empty message.
  QString detail;
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(answer.body);
  if (doc.ok()) {
    const tixo::JsonView error = doc.root()["error"];
    if (error.isMap() && error["message"].isString()) {
      detail = error["message"].string();
    } else if (error.isString()) {
      detail = error.string();
    }
  }
  if (detail.isEmpty()) detail = QString::fromUtf8(answer.body).trimmed();
  return QStringLiteral("HTTP ") + QString::number(answer.status) + QStringLiteral(": ") + clip(detail);
}

// The research staff's notice of a failed request, over the window in front.
void showStaffFailure(const QString& text) {
  tixo::domain::notice_hooks::show(
      {QStringLiteral("openai_failure_dialog"), getLocalizedLabel(QStringLiteral("notification")), text});
}

}  // namespace

// A read that finds nothing, for whatever reason, also clears a key loaded earlier, so later
// requests go out without one. The log names the status and leaves the key out.
QCoro::Task<> OpenAIService::loadApiKey() {
  auto reading = tixo::platform::secureStore().read(QString::fromLatin1(kApiKeyEntry));
  const tixo::platform::SecretRead read = co_await reading;
  if (read.found()) {
    apiKey_ = read.secret;
  } else {
    apiKey_.clear();
    tixoDebugEDR(QStringLiteral("OpenAIService: no key (") +
                 tixo::platform::secureStoreStatusName(read.status) + QLatin1Char(')'));
  }
}

// The empty test is needed because QString::replace with an empty search text would insert the
// stars around each character.
QString OpenAIService::mask(QString text) const {
  if (!apiKey_.isEmpty()) text.replace(apiKey_, QStringLiteral("***"));
  return text;
}

// Four ASCII characters count as one token, rounded up, and any other character as one. "Hello 일정"
// has 6 ASCII and 2 other characters: (6 + 3) / 4 = 2, plus 2, gives 4.
qint64 OpenAIService::estimateTokens(const QString& text) {
  qint64 ascii = 0;
  qint64 other = 0;
  for (const QChar c : text) {
    if (c.isLowSurrogate()) continue;  // a pair counts once
    if (c.unicode() < 0x80) {
      ++ascii;
    } else {
      ++other;
    }
  }
  return (ascii + 3) / 4 + other;
}

// The user content is a list of parts even when there is only text; an image part goes ahead of
// the prompt. The system content is a plain string.
Json OpenAIService::requestBody(const QString& model, const QString& prompt,
                                const std::optional<QString>& imageAddress) {
  Json content = Json::array();
  if (imageAddress) {
    content.push_back(Json{{"type", "image_url"}, {"image_url", Json{{"url", imageAddress->toStdString()}}}});
  }
  content.push_back(Json{{"type", "text"}, {"text", prompt.toStdString()}});
  Json messages = Json::array();
  messages.push_back(Json{{"role", "system"}, {"content", tixo::foundation::schedule_prompt::kSystemText}});
  messages.push_back(Json{{"role", "user"}, {"content", std::move(content)}});
  return Json{{"model", model.toStdString()}, {"messages", std::move(messages)}};
}

// Separates a malformed answer from one without text: bad JSON or a missing choices list throws,
// while an empty list or a choice without text gives nullopt. When the content is a list of parts,
// the first part with a text is returned and later ones are ignored.
std::optional<QString> OpenAIService::firstChoiceText(const QByteArray& body) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(body);
  if (!doc.ok()) throw std::runtime_error("FormatException: " + doc.error().toStdString());
  const tixo::JsonView choices = doc.root()["choices"];
  if (!choices.isList()) throw std::runtime_error("the answer has no choices");
  if (choices.empty()) return std::nullopt;
  const tixo::JsonView content = choices.at(0)["message"]["content"];
  if (content.isString()) return content.string();
  if (content.isList()) {
    for (const tixo::JsonView part : content.items()) {
      if (part["text"].isString()) return part["text"].string();
    }
  }
  return std::nullopt;
}

QCoro::Task<OpenAIService::Answer> OpenAIService::getChatGptResponseForVekoSchedule(QString writingTime,
                                                                                    QString body,
                                                                                    QString kind,
                                                                                    QStringList addresses) {
  const bool image = kind == QLatin1String(kKindImage);
  QString contexts;
  if (!addresses.isEmpty() && !image) {
    // The linked pages, as the API server reads them.
    QString pages;
    const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
    // Pages are read one after the other and joined in the order of the addresses. A page without
    // a summary adds a line break and the rest are still read.
    for (const QString& address : std::as_const(addresses)) {
      tixo::api::HttpHelper helper;
      auto extracting = helper.webPageExtract(address, me);
      const std::optional<QString> summary = co_await extracting;
      pages += summary ? *summary : QStringLiteral("\n");
    }
    ScheduleParser parser;
    auto reducing = parser.extractScheduleContexts(pages);
    contexts = co_await reducing;
  }
  const QString prompt = tixo::foundation::schedule_prompt::buildSchedulePrompt(writingTime, body, contexts);
  // The estimate serves the log and the staff notice; it does not limit the request, and an image
  // is not counted.
  const qint64 tokens = estimateTokens(QString::fromLatin1(tixo::foundation::schedule_prompt::kSystemText)) +
                        estimateTokens(prompt);
  tixoDebugEDR(QStringLiteral("OpenAIService: estimated tokens ") + QString::number(tokens));

  const tixo::Settings& settings = tixo::settings();
  const QString model = image ? settings.chatCompletionsImageModel() : settings.chatCompletionsTextModel();
  std::optional<QString> imageAddress;
  // An image request uses the first address and ignores any others.
  if (image && !addresses.isEmpty()) imageAddress = addresses.first();

  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(settings.chatCompletionsUrl());
  request.setHeader("Content-Type", "application/json");
  if (!apiKey_.isEmpty()) request.setHeader("Authorization", "Bearer " + apiKey_.toUtf8());
  request.body = QByteArray::fromStdString(tixo::jsonText(requestBody(model, prompt, imageAddress)));

  Answer answer;
  // Failures from here on become a failed Answer. An exception thrown earlier, such as while the
  // linked pages are read, reaches the caller instead.
  try {
    // The scheme is tested separately because QUrl accepts a relative address such as "host/path"
    // as valid.
    if (!request.url.isValid() || request.url.scheme().isEmpty()) {
      throw std::runtime_error("the chat-completions address is not set");
    }
    auto fetching = tixo::api::fetchWithin(std::move(request), kRequestTimeout, kResponseBound);
    const std::optional<HttpResult> answered = co_await fetching;
    // No value means the time ran out. The seconds in the message are fixed text and do not follow
    // kRequestTimeout, so change both together.
    if (!answered) throw std::runtime_error("TimeoutException: no answer within 120 s");
    const HttpResult& result = *answered;
    // Tested before the status, so such a result is reported with its own body and not as an HTTP
    // error.
    if (result.synthetic) {
      throw std::runtime_error(("ClientException: " + QString::fromUtf8(result.body)).toStdString());
    }
    if (result.status != 200) throw std::runtime_error(statusErrorText(result).toStdString());
    answer.text = firstChoiceText(result.body);
  } catch (const std::exception& e) {
    answer.failed = true;
    // Masked before the log line and the notice below use it, since an error text from the service
    // could repeat the key. C++ allows no co_await inside a handler, so the steps here must stay
    // synchronous.
    answer.error = mask(QString::fromUtf8(e.what()));
    tixoDebugEDR(QStringLiteral("[ERROR] OpenAIService.getChatGptResponse() ") + answer.error);
    if (isCORVEX_CREW_RND()) {
      showStaffFailure(QString::number(tokens) + QStringLiteral("토큰 사용.\n일정 확인을 실패했습니다. ") +
                       answer.error);
    }
  }
  co_return answer;
}

namespace tixo::state::openai_service {

// An empty key means removal, and a missing entry counts as success, so removing twice answers
// true both times. A running service keeps the key it holds until loadApiKey is called again.
QCoro::Task<bool> storeApiKey(QString key) {
  auto& store = tixo::platform::secureStore();
  const QString entry = QString::fromLatin1(OpenAIService::kApiKeyEntry);
  if (key.isEmpty()) {
    auto removing = store.remove(entry);
    const tixo::platform::SecureStoreStatus status = co_await removing;
    co_return status == tixo::platform::SecureStoreStatus::ok ||
        status == tixo::platform::SecureStoreStatus::notFound;
  }
  auto writing = store.write(entry, std::move(key));
  const tixo::platform::SecureStoreStatus status = co_await writing;
  co_return status == tixo::platform::SecureStoreStatus::ok;
}

}  // namespace tixo::state::openai_service
