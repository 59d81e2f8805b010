#pragma once
// OpenAIService: the one request to the chat-completions service that the
// schedule extraction of a chat message makes.
//
// The service's endpoint and model names are settings (chatCompletionsUrl,
// chatCompletionsTextModel, chatCompletionsImageModel); the default endpoint
// is the local service's stand-in. The API key is a secret: it lives in the
// OS keychain under kApiKeyEntry, is read into the service object for one
// request, goes out only in the Authorization header and is never logged,
// shown or written anywhere else (failure texts have it masked). Without a
// stored key the request goes out without that header; the local service
// accepts that.
//
// A request is bounded twice: the client waits at most 256 s for the head
// of the answer, and the whole call gives up after 120 s.
//
// Everything runs on the UI thread.

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class OpenAIService {
 public:
  // The keychain entry that holds the chat-completions key.
  static constexpr char kApiKeyEntry[] = "chatCompletionsApiKey";
  // The attachment kinds of a schedule request.
  static constexpr char kKindImage[] = "image_url";
  static constexpr char kKindLink[] = "text_link";
  static constexpr char kKindText[] = "text";
  // The client's bound on the answer's head, and the bound of the whole call.
  static constexpr tixo::Millis kRequestTimeout{256'000};
  static constexpr tixo::Millis kResponseBound{120'000};

  // What a request gave: the reply text of the first choice (none when the
  // service sent no text), or the failure's text. A failure's text is never
  // read as an answer.
  struct Answer {
    std::optional<QString> text;
    bool failed = false;
    QString error;
  };

  // Reads the key from the keychain into this object (step "the client is
  // given the key"); no key when none is stored or the keychain answers
  // nothing. Only the store's status is logged.
  QCoro::Task<> loadApiKey();
  // For tests and callers that hold the key already.
  void setApiKey(QString key) { apiKey_ = std::move(key); }
  bool hasApiKey() const { return !apiKey_.isEmpty(); }

  // The schedule request. With addresses and a kind other than "image_url",
  // each address's readable page summary is fetched from the API server (a
  // missing one counts as "\n"), the summaries are joined and reduced to
  // their schedule contexts, which become the prompt's context part. The
  // model is the image model for "image_url", else the text model; for
  // "image_url" with addresses the user message starts with an image item
  // of the first address.
  QCoro::Task<Answer> getChatGptResponseForVekoSchedule(QString writingTime, QString body, QString kind,
                                                        QStringList addresses);

  // --- the pieces, for tests ---
  // The request body: model, then the system message and the user message
  // (an optional image item, then the prompt as a text item).
  static tixo::Json requestBody(const QString& model, const QString& prompt,
                                const std::optional<QString>& imageAddress);
  // The first choice's first content text of a completion answer; none when
  // it holds no text. Throws std::runtime_error for a body that is not a
  // completion answer.
  static std::optional<QString> firstChoiceText(const QByteArray& body);
  // A rough token count of the texts sent: a quarter of the ASCII
  // characters plus one per other character, rounded up.
  static qint64 estimateTokens(const QString& text);

 private:
  QString mask(QString text) const;

  QString apiKey_;
};

namespace tixo::state::openai_service {

// Stores or replaces the key in the keychain; an empty key removes it.
// Answers whether the keychain took it.
QCoro::Task<bool> storeApiKey(QString key);

}  // namespace tixo::state::openai_service
