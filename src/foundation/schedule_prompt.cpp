/*
 * Assembles one prompt string from two constant text blocks and three caller-supplied strings. The
 * builder appends the pieces strictly in reading order, so the layout of the result is the order
 * of its statements. The first block stops in the middle of a sentence, which the builder
 * completes, so the block and the lines that append after it have to change together. Nothing is
 * kept between calls: the same arguments give the same prompt.
 */
#include "foundation/schedule_prompt.h"

namespace tixo::foundation::schedule_prompt {

namespace {

// Ends in "writing time (" without a line break: the writing time follows.
// Several lines end in blanks; they are part of the text.
constexpr char kRules[] = R"rules(📌 Output format:
Return a JSON array of objects. Each object may include the following fields:
- title (required): Must be in the same language as the message, concise, specific, and contextually relevant.  
  - Must NOT include time or date expressions (e.g., "15일", "3:30 PM", "today", "this afternoon", etc.)
  - Bad: "15일 오후 3시 30분 한울합창단 방문" → Good: "한울합창단 방문"
  - Bad: "Soccer this afternoon" → Good: "Soccer Match with Alumni"
- start (required): Datetime in ISO 8601 format (e.g., "2025-04-22T13:30:00")
- end (optional): Only include if the message clearly defines a duration (e.g., multi-day or start-end time range)
- location (optional): Only include if location is explicitly mentioned
description (optional): Briefly describe the event's purpose, context, participants, and timing based on the message. Focus on the event itself, not on summarizing the message. Include useful info like deadlines or instructions if present.
  - Must be relevant information that provides more context about the event
  
- textrange (required): Object with:
  - text: A **verbatim substring** from the original message that contains the date or time expression used to determine the schedule.
    - Must be copy-pasted from the original message.
    - Do **NOT** modify, summarize, or rephrase.
    - Must be **unique per event**. Do not reuse the same `text` for multiple schedules.

📌 TextRange Rules:
- The `text` must allow users to clearly identify **which part of the original message the time/date was derived from.**
- You may use a full sentence if needed, not just the time phrase.
- `text` must be **exactly present in the message**, character by character.
- If multiple events are on the same date, ensure that their `text` fields each contain a **distinct phrase or sentence**, such as:
  - `"오후 2시부터 학생회 회의"` and `"오후 4시에 교내 행사"`
- If no valid events are found, return an empty array: `{"events":[]}`.

📌 Title Rules:
- Must be concise, specific, meaningful, and contextually relevant.
- Must NOT contain time/date words like "15th", "3:30 PM", "today", "this afternoon", etc.
- Bad: "15일 오후 3시 30분 한울합창단 방문" → Good: "한울합창단 방문"
- Bad: "Soccer this afternoon" → Good: "Soccer Match with Alumni"

📌 Filtering Rules:
- Only extract schedules that are clearly shared or announced.  
- Ignore questions, small talk, vague plans, canceled/postponed/unconfirmed events.  
- If no valid schedule exists, return an empty array: `{"events":[]}`. 
- Exclude events starting before writing time ()rules";

// Starts right at its heading, since the builder supplies the blank line before it, and ends with
// a line feed after "Begin.", which is the last character of the prompt.
constexpr char kClosing[] = R"closing(📌 Output Constraints:
- Include all scheduled events that have not yet ended.
- Use pure JSON array (no stringified, no markdown, no text).
- Format all datetime values in ISO 8601 (e.g., "2025-04-22T13:30:00").
- No extra text, quotes, or formatting. Just valid JSON array.

Begin.
)closing";

}  // namespace

// The arguments go in by plain appending, without trimming or escaping, so a "%1" or a line feed
// in a message stays as written.
QString buildSchedulePrompt(const QString& writingTime, const QString& body, const QString& contexts) {
  QString prompt =
      QStringLiteral("Extract schedule information from the following message.\n\n- Writing time: ");
  prompt += writingTime;
  prompt += QStringLiteral("  \n- Message: ");
  prompt += body;
  // This blank is added even without contexts: body "Hi" gives "Hi " alone, and "Hi [A]" with
  // contexts "A".
  prompt += QLatin1Char(' ');
  if (!contexts.isEmpty()) prompt += QLatin1Char('[') + contexts + QLatin1Char(']');
  prompt += QStringLiteral("\n\n");
  // The block holds Korean text and pictographs as UTF-8 bytes; a Latin-1 conversion would garble
  // them.
  prompt += QString::fromUtf8(kRules);
  // Fills the parenthesis the rules leave open: with "2025-04-22" the sentence ends "writing time
  // (2025-04-22)." and a blank line follows.
  prompt += writingTime;
  prompt += QStringLiteral(").\n\n");
  prompt += QString::fromUtf8(kClosing);
  return prompt;
}

}  // namespace tixo::foundation::schedule_prompt
