#pragma once
// Whether a text a user typed should be shown as Markdown rather than as
// plain selectable text: a fixed list of patterns, tried in order, and a
// per-text cache of the answers.
//
// The patterns follow the usual Markdown marks (headings, emphasis, images,
// links, quotes, list items, code fences, table rows). Matching is
// case-sensitive; "line mode" lets ^ match at the start of every line, and
// outside code fences "." never crosses a line break, so an emphasis pair
// must close on the line that opens it.
//
// The cache is keyed by the trimmed text itself (two different texts never
// share an answer) and bounded by the characters it holds, dropping the
// least recently used texts first, so a long-running client stays small.
//
// Used on the UI thread only.

#include <QCache>
#include <QList>
#include <QRegularExpression>
#include <QString>

struct MarkdownPattern {
  QString name;
  QRegularExpression regex;
};

class MarkdownPatternRegistry {
 public:
  // The characters of cached texts kept at most (about 2 MB of text).
  static constexpr qsizetype kCacheMaxChars = 1 << 20;

  // The default patterns, in the order they are tried.
  static const QList<MarkdownPattern>& defaultPatterns();
  // The whole text is one or more asterisks: a divider or a typo, not Markdown.
  static const QRegularExpression& _onlyAsterisksPattern();

  MarkdownPatternRegistry();

  // True when the text should be rendered as Markdown. A text that is empty
  // after trimming gives false and is not cached.
  bool isMarkdown(const QString& text);

  // The name of the first default pattern found in the trimmed text, or an
  // empty text (asterisks only, or none found). Not cached.
  static QString firstMatchingPattern(const QString& text);

  // Whitespace trimming as user texts are trimmed everywhere else in the
  // system (Unicode blanks, line separators and the byte-order mark).
  static QString trimText(const QString& text);

  // For tests: how many answers came from the cache, and the cache's size.
  int cacheHits() const { return cacheHits_; }
  qsizetype cachedTexts() const { return cache_.count(); }
  bool isCached(const QString& trimmedText) const { return cache_.contains(trimmedText); }
  void clearCache() { cache_.clear(); }

 private:
  bool store(const QString& trimmed, bool result);

  const QList<MarkdownPattern>& patterns_;
  QCache<QString, bool> cache_;
  int cacheHits_ = 0;
};

// The shared registry, created on first use.
MarkdownPatternRegistry& globalMarkdownPatternRegistry();
