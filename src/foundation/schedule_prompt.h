#pragma once
// The text the schedule extraction sends to the chat-completions service:
// the message, its writing time and the schedule contexts of its linked
// pages or PDF, framed by the fixed output, text-range, title and filtering
// rules the answer reader relies on (a JSON array of events, each with a
// verbatim "textrange"."text" of the message).
//
// The wording is fixed byte for byte, trailing blanks included: the answers
// were tuned against exactly this text, and a test compares it with a
// stored copy.

#include <QString>

namespace tixo::foundation::schedule_prompt {

// The system message sent before the prompt.
inline constexpr char kSystemText[] = "You are a helpful schedule-extracting assistant.";

// The prompt: the introduction with the writing time, the body, the
// contexts in brackets (left out when empty), the rules, which end by
// repeating the writing time, and the closing constraints.
QString buildSchedulePrompt(const QString& writingTime, const QString& body, const QString& contexts);

}  // namespace tixo::foundation::schedule_prompt
