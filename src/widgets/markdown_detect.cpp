#include "widgets/markdown_detect.h"

namespace {

// Blanks as user texts count them: the ASCII controls \t \n \v \f \r, the
// blank, and the Unicode space separators, line and paragraph separators
// and the byte-order mark. Used both for trimming and for \s below, so a
// heading mark followed by an ideographic blank counts as a heading.
bool isBlank(char16_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The class written for \s in the patterns (the same set as isBlank).
constexpr auto kBlank =
    "[\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]";

// Line breaks are \n, \r and \r\n: "." stops at them and ^ in line mode
// starts after them.
constexpr auto kNewlines = "(*ANYCRLF)";

QRegularExpression make(QString pattern, bool lineMode) {
  pattern.replace(QStringLiteral("\\s"), QString::fromLatin1(kBlank));
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (lineMode) options |= QRegularExpression::MultilineOption;
  QRegularExpression re(QString::fromLatin1(kNewlines) + pattern, options);
  re.optimize();
  return re;
}

}  // namespace

const QList<MarkdownPattern>& MarkdownPatternRegistry::defaultPatterns() {
  static const QList<MarkdownPattern> patterns = {
      {QStringLiteral("heading"), make(QStringLiteral("^#{1,6}\\s"), true)},
      {QStringLiteral("bold"), make(QStringLiteral("(\\*\\*|__)(.*?)\\1"), false)},
      {QStringLiteral("italic"), make(QStringLiteral("(\\*|_)(.*?)\\1"), false)},
      {QStringLiteral("image"), make(QStringLiteral("!\\[.*?\\]\\(.*?\\)"), false)},
      {QStringLiteral("link"), make(QStringLiteral("\\[.*?\\]\\(.*?\\)"), false)},
      {QStringLiteral("quote"), make(QStringLiteral("^>\\s"), true)},
      {QStringLiteral("bullet"), make(QStringLiteral("^(\\*|-|\\+)\\s"), true)},
      // [0-9], not \d: only ASCII digits number a list item.
      {QStringLiteral("numbered"), make(QStringLiteral("^[0-9]+\\.\\s"), true)},
      // Any character, line breaks included, up to the nearest closing fence.
      {QStringLiteral("codeFence"), make(QStringLiteral("^```(?s:.)*?```"), true)},
      {QStringLiteral("tableRow"), make(QStringLiteral("^\\|.*\\|"), true)},
  };
  return patterns;
}

const QRegularExpression& MarkdownPatternRegistry::_onlyAsterisksPattern() {
  static const QRegularExpression re = make(QStringLiteral("^\\*+$"), false);
  return re;
}

MarkdownPatternRegistry::MarkdownPatternRegistry() : patterns_(defaultPatterns()), cache_(kCacheMaxChars) {}

QString MarkdownPatternRegistry::trimText(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isBlank(text.at(start).unicode())) ++start;
  while (end > start && isBlank(text.at(end - 1).unicode())) --end;
  return text.mid(start, end - start);
}

QString MarkdownPatternRegistry::firstMatchingPattern(const QString& text) {
  const QString trimmed = trimText(text);
  if (trimmed.isEmpty() || _onlyAsterisksPattern().match(trimmed).hasMatch()) return {};
  for (const MarkdownPattern& p : defaultPatterns()) {
    if (p.regex.match(trimmed).hasMatch()) return p.name;
  }
  return {};
}

bool MarkdownPatternRegistry::store(const QString& trimmed, bool result) {
  // Cost = characters held; a text longer than the whole budget is answered
  // but not kept (QCache drops it).
  cache_.insert(trimmed, new bool(result), trimmed.size() + 1);
  return result;
}

bool MarkdownPatternRegistry::isMarkdown(const QString& text) {
  const QString trimmed = trimText(text);
  if (trimmed.isEmpty()) return false;
  if (const bool* hit = cache_.object(trimmed)) {
    ++cacheHits_;
    return *hit;
  }
  if (_onlyAsterisksPattern().match(trimmed).hasMatch()) return store(trimmed, false);
  for (const MarkdownPattern& p : patterns_) {
    if (p.regex.match(trimmed).hasMatch()) return store(trimmed, true);
  }
  return store(trimmed, false);
}

MarkdownPatternRegistry& globalMarkdownPatternRegistry() {
  static MarkdownPatternRegistry registry;
  return registry;
}
