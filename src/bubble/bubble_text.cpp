/*
 * Breaks text into lines once, in the constructor, and keeps the layout for drawing, hit-testing
 * and the caret, so positions from positionAt() fit the selection that draw() paints. A text over
 * its limit is laid out twice: the first pass counts its full lines and finds where to cut, the
 * second holds what is shown. lineCountAt() wraps by the same rules without building a block.
 * Markdown goes through a QTextDocument instead, fitted to its widest line.
 */
#include "bubble/bubble_text.h"

#include "widgets/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace tixo::bubble {

namespace {

QTextOption wrapOption(Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setUseDesignMetrics(true);
  return option;
}

// Qt draws a line break as a visible glyph in some fonts; the layout wants
// the paragraph separator.
QString layoutText(const QString& text) {
  // One character replaces one, so positions in the layout are also positions in the given text;
  // the cut in the constructor relies on that.
  QString out = text;
  out.replace(u'\n', QChar::LineSeparator);
  return out;
}

}  // namespace

TextBlock::TextBlock(const QString& text, const Options& options)
    : text_(text), shown_(text), options_(options), layout_(std::make_unique<QTextLayout>()) {
  const qreal width = std::max<qreal>(1, options.width);
  layout_->setFont(options.font);
  layout_->setTextOption(wrapOption(options.alignment));
  layout_->setText(layoutText(shown_));
  layoutAll(*layout_, width, 0);
  fullLines_ = layout_->lineCount();
  if (options.maxLines > 0 && layout_->lineCount() > options.maxLines) {
    if (options.elide) {
      // Keep the lines before the last one and cut the rest to one line.
      const int keep = options.maxLines - 1;
      const int start = layout_->lineAt(keep).textStart();
      QString rest = text_.mid(start);
      // A line break left in the rest would start another line after the one being elided.
      rest.replace(u'\n', u' ');
      const QFontMetricsF metrics(options.font);
      shown_ = text_.left(start) + metrics.elidedText(rest, Qt::ElideRight, width);
      layout_ = std::make_unique<QTextLayout>();
      layout_->setFont(options.font);
      layout_->setTextOption(wrapOption(options.alignment));
      layout_->setText(layoutText(shown_));
    } else {
      // Without an ellipsis shown_ stays the whole text; the layout just stops after maxLines
      // lines.
      layout_ = std::make_unique<QTextLayout>();
      layout_->setFont(options.font);
      layout_->setTextOption(wrapOption(options.alignment));
      layout_->setText(layoutText(shown_));
    }
    layoutAll(*layout_, width, options.maxLines);
  }
  qreal w = 0;
  qreal h = 0;
  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    // The natural width leaves out unused room, so a short text gives a narrow block; rounding up
    // below keeps a fraction of a pixel from being lost.
    w = std::max(w, line.naturalTextWidth());
    h = line.y() + line.height();
  }
  shownLines_ = layout_->lineCount();
  size_ = QSizeF(std::ceil(w), std::ceil(h));
}

TextBlock::~TextBlock() = default;

void TextBlock::layoutAll(QTextLayout& layout, qreal width, int maxLines) const {
  layout.beginLayout();
  qreal y = 0;
  for (;;) {
    if (maxLines > 0 && layout.lineCount() >= maxLines) break;
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line is filled, and its height known, once the width is set; the next line's y is added
    // after that.
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
}

void TextBlock::draw(QPainter& painter, const QPointF& at, int selectionStart, int selectionEnd,
                     const QColor& selectionColor) const {
  painter.save();
  painter.setPen(options_.color);
  painter.setFont(options_.font);
  QList<QTextLayout::FormatRange> selections;
  // An empty or reversed range draws no highlight; the default -1 means none.
  if (selectionStart >= 0 && selectionEnd > selectionStart) {
    QTextLayout::FormatRange range;
    range.start = selectionStart;
    range.length = selectionEnd - selectionStart;
    range.format.setBackground(selectionColor);
    range.format.setForeground(options_.color);
    selections << range;
  }
  layout_->draw(&painter, at, selections);
  painter.restore();
}

int TextBlock::positionAt(const QPointF& local) const {
  if (layout_->lineCount() == 0) return 0;
  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    // A point above the text falls to the first line and one below it to the last.
    if (local.y() < line.y() + line.height() || i == layout_->lineCount() - 1) {
      return line.xToCursor(local.x());
    }
  }
  return int(shown_.size());
}

QRectF TextBlock::caretRect(int position) const {
  const QTextLine line = layout_->lineForTextPosition(std::clamp(position, 0, int(shown_.size())));
  if (!line.isValid()) return {};
  const qreal x = line.cursorToX(position);
  return QRectF(x, line.y(), 1, line.height());
}

int TextBlock::lineCountAt(const QString& text, const QFont& font, qreal width) {
  if (text.isEmpty()) return 0;
  // Most messages are one short line.
  if (!text.contains(u'\n') && QFontMetricsF(font).horizontalAdvance(text) <= width) return 1;
  QTextLayout layout(layoutText(text), font);
  layout.setTextOption(wrapOption(Qt::AlignLeft));
  layout.beginLayout();
  int count = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // No positions are set, since the count depends on the width alone.
    line.setLineWidth(std::max<qreal>(1, width));
    ++count;
  }
  layout.endLayout();
  return count;
}

MarkdownBlock::MarkdownBlock(const QString& text, bool isMine, qreal width, const QFont& font)
    : document_(std::make_unique<QTextDocument>()) {
  document_->setDefaultFont(font);
  document_->setDocumentMargin(0);
  widgets::veko_markdown::renderMarkdown(
      *document_, text,
      (isMine ? VekoMarkdownTheme::userSide() : VekoMarkdownTheme::otherSide()).styleSheet());
  // Wrap at the limit first: the ideal width read next is that of the wrapped lines.
  document_->setTextWidth(width);
  // The body takes only the height it needs: shrink to the widest line.
  const qreal ideal = std::ceil(document_->idealWidth());
  if (ideal > 0 && ideal < width) document_->setTextWidth(ideal);
}

MarkdownBlock::~MarkdownBlock() = default;

QSizeF MarkdownBlock::size() const { return document_->size(); }

void MarkdownBlock::draw(QPainter& painter, const QPointF& at) const {
  painter.save();
  // The document layout draws from its own origin, so the painter is moved instead.
  painter.translate(at);
  QAbstractTextDocumentLayout::PaintContext context;
  document_->documentLayout()->draw(&painter, context);
  painter.restore();
}

}  // namespace tixo::bubble
