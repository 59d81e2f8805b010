#pragma once
// Laid-out text of a bubble: a message text, a title or a name, wrapped at a
// width with an optional line limit (and an ellipsis on the last kept
// line), drawn with an optional selection, and hit-tested to a character
// position so that a painted list can select text without a widget per row.
// A Markdown text (phones) is a QTextDocument drawn the same way.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QTextDocument;

namespace tixo::bubble {

class TextBlock {
 public:
  struct Options {
    QFont font;
    QColor color = Qt::black;
    qreal width = 0;     // the wrapping width
    int maxLines = 0;    // 0: no limit
    bool elide = false;  // the last kept line ends in an ellipsis when text is cut
    Qt::Alignment alignment = Qt::AlignLeft;
  };
  TextBlock(const QString& text, const Options& options);
  ~TextBlock();
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // The text as drawn (cut texts end in the ellipsis) and as given.
  const QString& shownText() const { return shown_; }
  const QString& text() const { return text_; }
  // Width of the widest line and the height of the kept lines.
  QSizeF size() const { return size_; }
  int shownLines() const { return shownLines_; }
  // The lines the whole text takes at the width, before any limit.
  int fullLines() const { return fullLines_; }
  const QColor& color() const { return options_.color; }

  // Draws the text with the top left of its wrapping box at `at` (centred
  // lines stand in the middle of that box); a selection [start, end) of
  // the shown text is highlighted in selectionColor.
  void draw(QPainter& painter, const QPointF& at, int selectionStart = -1, int selectionEnd = -1,
            const QColor& selectionColor = QColor()) const;
  // The character position nearest to a point relative to the top left.
  int positionAt(const QPointF& local) const;
  // The caret's line at a position, relative to the top left.
  QRectF caretRect(int position) const;

  // How many lines the text takes at a width (no limit): the long-text rule.
  static int lineCountAt(const QString& text, const QFont& font, qreal width);

 private:
  void layoutAll(QTextLayout& layout, qreal width, int maxLines) const;

  QString text_;
  QString shown_;
  Options options_;
  std::unique_ptr<QTextLayout> layout_;
  QSizeF size_;
  int shownLines_ = 0;
  int fullLines_ = 0;
};

// A Markdown text laid out at a width (phones).
class MarkdownBlock {
 public:
  MarkdownBlock(const QString& text, bool isMine, qreal width, const QFont& font);
  ~MarkdownBlock();
  QSizeF size() const;
  void draw(QPainter& painter, const QPointF& at) const;

 private:
  std::unique_ptr<QTextDocument> document_;
};

}  // namespace tixo::bubble
