#pragma once
// POST /v1/chat/completions: a stand-in for the outside chat-completions
// service, so that the client's schedule extraction works in the demo and
// the tests without reaching anything beyond loopback.
//
// It takes the request shape of the real service ({"model", "messages":
// [{"role", "content": text or [{"type": "text", "text"}, {"type":
// "image_url", ...}]}]}) and answers a completion whose first choice's
// content is a JSON array of events found in the prompt's message with the
// client's own schedule parser, one per line that names a date: {"title"
// (the line without its date and time words), "start" (local ISO 8601
// without zone), "end" (only when the line gives a range), "textrange":
// {"text": the line}}. The prompt's writing time is the parser's reference,
// so past dates and questions give nothing. With no event it answers
// {"events":[]}, as the real service is told to; pictures are not looked
// at. Any key, or none, is accepted. A body that is not such a request
// answers 400 with {"error": {"message", "type"}}.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerChatCompletionsFamily(ServiceContext& context, QString* error);

// The events the stand-in finds in a prompt's text, as the content text of
// its answer.
QString chatCompletionEventsFor(const QString& prompt);

}  // namespace tixo::service
