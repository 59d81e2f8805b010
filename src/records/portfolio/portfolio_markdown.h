#pragma once
// Whether a box description on the portfolio page is written in Markdown:
// the ten patterns of the chat-side check (widgets/markdown_detect.h), in
// the same order, searched anywhere in the text as it stands. Unlike the
// chat side it trims nothing, caches nothing and makes no exception (a
// description of asterisks only is Markdown here), so "  # a" is plain text.
// UI thread only; the registry never changes after it is made.

#include "widgets/markdown_detect.h"

#include <QList>
#include <QString>

namespace tixo::records::portfolio {

class MarkdownPatternRegistry {
 public:
  // The ten patterns, compiled once on first use.
  static const QList<::MarkdownPattern>& defaultPatterns();

  MarkdownPatternRegistry();
  // True at the first pattern that finds a match anywhere in the text.
  bool isMarkdown(const QString& text) const;
  // The name of that pattern, empty when none matches.
  QString firstMatchingPattern(const QString& text) const;

 private:
  const QList<::MarkdownPattern>& patterns_;
};

// The one registry of the portfolio screens, made on first use.
MarkdownPatternRegistry& globalMarkdownPatternRegistry();

}  // namespace tixo::records::portfolio
