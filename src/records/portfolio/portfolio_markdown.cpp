/*
 * Tests a description against the shared pattern list in order and stops at the first hit.
 */
#include "records/portfolio/portfolio_markdown.h"

namespace tixo::records::portfolio {

const QList<::MarkdownPattern>& MarkdownPatternRegistry::defaultPatterns() {
  return ::MarkdownPatternRegistry::defaultPatterns();
}

MarkdownPatternRegistry::MarkdownPatternRegistry() : patterns_(defaultPatterns()) {}

bool MarkdownPatternRegistry::isMarkdown(const QString& text) const {
  // Relies on every pattern having a name: a match on an unnamed one would read as no match.
  return !firstMatchingPattern(text).isEmpty();
}

QString MarkdownPatternRegistry::firstMatchingPattern(const QString& text) const {
  for (const ::MarkdownPattern& p : patterns_)
    if (p.regex.match(text).hasMatch()) return p.name;
  return {};
}

MarkdownPatternRegistry& globalMarkdownPatternRegistry() {
  // Constructed on the first call and shared by all callers afterwards.
  static MarkdownPatternRegistry registry;
  return registry;
}

}  // namespace tixo::records::portfolio
