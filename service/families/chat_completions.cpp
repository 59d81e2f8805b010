/*
 * Answers a chat-completion request locally by running the schedule parser over the prompt instead
 * of a language model. The route handler checks the body, takes the last user message as the
 * prompt and wraps the found events in a completion object. In between, the prompt is cut into
 * writing time and message, the message is split into lines, and a line with a schedule yields one
 * event. Nothing is stored; the shared state is a counter for the answer ids and a parser created
 * on first use.
 */
#include "families/chat_completions.h"

#include "families/school.h"
#include "foundation/json_write.h"
#include "foundation/schedule_parser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace tixo::service {

namespace {

// The parts of the client's prompt around the message and its writing time.
constexpr char16_t kWritingTimeMark[] = u"- Writing time: ";
// The marks are searched for literally, including the two spaces before the line break. If the
// client's prompt text changes, they must change with it, or the whole prompt is read as the
// message.
constexpr char16_t kMessageMark[] = u"  \n- Message: ";
constexpr char16_t kRulesMark[] = u"\n\n📌 Output format:";

// Counted in UTF-16 units, as QString measures its size.
constexpr qsizetype kMaxTitle = 40;

// Words of time that a title leaves out, besides anything with a digit.
const QSet<QString>& timeWords() {
  // Words are matched whole: "내일" is left out of a title, but "내일은" is not in the set and stays.
  static const QSet<QString> words = {
      QStringLiteral("오전"), QStringLiteral("오후"),   QStringLiteral("오늘"),   QStringLiteral("내일"),
      QStringLiteral("모레"), QStringLiteral("아침"),   QStringLiteral("점심"),   QStringLiteral("저녁"),
      QStringLiteral("새벽"), QStringLiteral("밤"),     QStringLiteral("낮"),     QStringLiteral("정오"),
      QStringLiteral("자정"), QStringLiteral("이번주"), QStringLiteral("다음주"), QStringLiteral("부터"),
      QStringLiteral("까지"), QStringLiteral("~"),      QStringLiteral("-"),
  };
  return words;
}

bool hasAsciiDigit(const QString& word) {
  return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The line without its date and time words.
QString titleOf(const QString& line) {
  // The Unicode option makes \s match wide spaces too, such as the ideographic space.
  static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QStringList kept;
  for (const QString& raw : line.split(blanks, Qt::SkipEmptyParts)) {
    // Only trailing marks are cut, and they stay cut in the title. "내일 오후 3시 학부모 회의!" gives "학부모
    // 회의": two time words and a word with a digit fall out, and the exclamation mark goes.
    QString word = raw;
    while (!word.isEmpty() && (word.back().isPunct() || word.back().isSymbol())) word.chop(1);
    if (word.isEmpty() || hasAsciiDigit(word) || timeWords().contains(word)) continue;
    kept << word;
  }
  QString title = kept.join(QLatin1Char(' '));
  if (title.size() > kMaxTitle) title = title.left(kMaxTitle);
  // A line of nothing but dates and times still needs a title, so it gets a general one.
  return title.isEmpty() ? QStringLiteral("일정") : title;
}

QString isoLocal(const tixo::DateTime& value) {
  // Converts to local time first, because the text carries no zone.
  const tixo::DateTime::Fields f = value.toLocal().fields();
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                           f.second);
}

// The writing time and the message of a prompt in the client's form; the
// whole text and now otherwise.
struct PromptParts {
  tixo::DateTime writingTime = tixo::DateTime::now();
  QString message;
};
PromptParts partsOf(const QString& prompt) {
  PromptParts parts;
  parts.message = prompt;
  const QString writingMark = QString::fromUtf16(kWritingTimeMark);
  const QString messageMark = QString::fromUtf16(kMessageMark);
  const qsizetype w = prompt.indexOf(writingMark);
  const qsizetype m = prompt.indexOf(messageMark);
  // Also covers a missing message mark: m is then -1, which is below a w of 0 or more.
  if (w < 0 || m < w) return parts;
  const QString written = prompt.mid(w + writingMark.size(), m - w - writingMark.size()).trimmed();
  // Text that cannot be read as a date leaves the default, the current time.
  if (const std::optional<tixo::DateTime> at = tixo::DateTime::tryParse(written)) parts.writingTime = *at;
  const qsizetype bodyStart = m + messageMark.size();
  const qsizetype end = prompt.indexOf(QString::fromUtf16(kRulesMark), bodyStart);
  // Without the rules mark the message runs to the end of the prompt, which is what a length of -1
  // means to mid.
  parts.message = prompt.mid(bodyStart, end < 0 ? -1 : end - bodyStart);
  return parts;
}

// A line's schedules as the parser sees them from the writing time. A month
// and day already gone in the writing year, written late in the year for
// the months ahead ("3월 5일" in December), is read in the next year, as
// people mean it.
QList<Schedule> schedulesOfLine(const ScheduleParser& parser, const QString& line,
                                const tixo::DateTime& writingTime) {
  // The plain reading wins; the next year is tried only when it finds nothing.
  QList<Schedule> found = parser.parse(line, writingTime, true);
  if (!found.isEmpty()) return found;
  const tixo::DateTime::Fields written = writingTime.toLocal().fields();
  const std::optional<tixo::DateTime> nextYear = tixo::DateTime::local(written.year + 1, 1, 1);
  if (!nextYear) return found;
  for (const Schedule& s : parser.parse(line, *nextYear, true)) {
    const tixo::DateTime::Fields start = s.start.toLocal().fields();
    // Guards the second reading. For a line written in December 2024, a start on 5 March 2025 is
    // kept because 3 < 12, while one in December 2025 is dropped. Dates in the writing month or
    // later are thus not moved a year ahead.
    if (start.year == written.year + 1 && start.month < written.month) found << s;
  }
  return found;
}

// Atomic, so requests handled at the same time get different ids. It starts again with the
// process.
std::atomic<qint64> completionCount{0};

Json errorAnswer(const QString& message) {
  return Json{{"error", Json{{"message", message.toStdString()}, {"type", "invalid_request_error"}}}};
}

void answerCompletion(server::HttpExchange& exchange) {
  const Json body = school_wire::jsonBody(exchange.request());
  // The model's name is only checked to be text and echoed back; it has no effect on the result.
  if (!body.is_object() || !body.contains("model") || !body["model"].is_string()) {
    respondJson(exchange, errorAnswer(QStringLiteral("a JSON object with a model is required")), 400);
    return;
  }
  const auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array() || messages->empty()) {
    respondJson(exchange, errorAnswer(QStringLiteral("messages must be a non-empty list")), 400);
    return;
  }
  // The prompt: the text of the last user message.
  QString prompt;
  for (const Json& message : *messages) {
    if (!message.is_object() || school_wire::text(message, "role") != QLatin1String("user")) continue;
    const auto content = message.find("content");
    if (content == message.end()) continue;
    // Clearing for each user message with content leaves the last one standing. A user message
    // without content is skipped before this and keeps the earlier prompt.
    prompt.clear();
    if (content->is_string()) {
      prompt = QString::fromStdString(content->get<std::string>());
    } else if (content->is_array()) {
      // Text parts are joined with nothing between them, so two parts make two lines only if a
      // line break is in the text.
      for (const Json& item : *content) {
        if (school_wire::text(item, "type") == QLatin1String("text"))
          prompt += school_wire::text(item, "text");
      }
    }
  }
  const QString events = chatCompletionEventsFor(prompt);
  const qint64 n = ++completionCount;
  // The usage numbers are estimates from the text length, two UTF-16 units to a token; nothing is
  // tokenised.
  const Json answer{
      {"id", "chatcmpl-local-" + std::to_string(n)},
      {"object", "chat.completion"},
      {"created", QDateTime::currentSecsSinceEpoch()},
      {"model", body["model"]},
      {"choices",
       Json::array({Json{{"index", 0},
                         {"message", Json{{"role", "assistant"}, {"content", events.toStdString()}}},
                         {"finish_reason", "stop"}}})},
      {"usage", Json{{"prompt_tokens", prompt.size() / 2},
                     {"completion_tokens", events.size() / 2},
                     {"total_tokens", (prompt.size() + events.size()) / 2}}},
  };
  respondJson(exchange, answer);
}

}  // namespace

QString chatCompletionEventsFor(const QString& prompt) {
  // Built once, on the first call, and shared by later ones. C++ makes that first construction
  // safe when calls overlap.
  static const ScheduleParser parser;
  const PromptParts parts = partsOf(prompt);
  Json events = Json::array();
  QSet<QString> usedLines;
  for (const QString& raw : parts.message.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    // Only lines that gave an event are remembered, so a repeated line adds no second event.
    if (line.isEmpty() || usedLines.contains(line)) continue;
    const QList<Schedule> found = schedulesOfLine(parser, line, parts.writingTime);
    if (found.isEmpty()) continue;
    usedLines.insert(line);
    // One event a line: further schedules the parser finds in it are dropped.
    const Schedule& s = found.first();
    Json event{{"title", titleOf(line).toStdString()}, {"start", isoLocal(s.start).toStdString()}};
    // The parser gives an hour to a lone time; a longer or shorter span
    // came from the line itself.
    if (s.end.difference(s.start) != std::chrono::hours(1)) event["end"] = isoLocal(s.end).toStdString();
    event["textrange"] = Json{{"text", line.toStdString()}};
    events.push_back(std::move(event));
  }
  // With no event the text is an object holding an empty list, while found events go out as a bare
  // array. A reader has to take both shapes.
  if (events.empty()) return QStringLiteral("{\"events\":[]}");
  return QString::fromStdString(tixo::jsonText(events));
}

bool registerChatCompletionsFamily(ServiceContext& context, QString* error) {
  // There are no tables to migrate here, so registration has nothing that could fail and reports
  // no error.
  Q_UNUSED(error);
  context.router.add("POST", "/v1/chat/completions",
                     [](server::HttpExchange& exchange) { answerCompletion(exchange); });
  return true;
}

}  // namespace tixo::service
