/*
 * Measures and paints a short text by the same route: linesAt splits it for a width, lineStep
 * gives the height of one line, and both heightForWidth and paintEvent build on these two. The
 * space asked for therefore fits the lines drawn. Nothing is cached, so a changed text, font or
 * width takes effect at the next call.
 */
#include "widgets/list_card_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tixo::widgets {

TextLines::TextLines(QString text, QFont font, QColor color, int maxLines, Qt::Alignment align,
                     Overflow overflow, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      color_(std::move(color)),
      maxLines_(std::max(1, maxLines)),
      align_(align),
      overflow_(overflow) {
  setFont(font);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Makes layouts that support it ask heightForWidth; resizeEvent covers the others.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TextLines::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void TextLines::setLineHeight(qreal factor) {
  lineHeight_ = factor;
  updateGeometry();
  update();
}

int TextLines::lineStep() const {
  const QFontMetrics fm(font());
  if (lineHeight_ <= 0) return fm.height();
  // The factor applies to the pixel size when the font has one, otherwise to the font's line
  // height: 14 pixels at 1.5 give a step of 21. The result is at least 1.
  return std::max(1, int(std::lround(font().pixelSize() > 0 ? font().pixelSize() * lineHeight_
                                                            : fm.height() * lineHeight_)));
}

QStringList TextLines::linesAt(int width) const {
  QStringList out;
  if (text_.isEmpty() || width <= 0) return out;
  const QFontMetrics fm(font());
  const QString ellipsis = QStringLiteral("\u2026");
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(maxLines_ == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<QPair<int, int>> spans;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    spans << qMakePair(line.textStart(), line.textLength());
  }
  layout.endLayout();
  for (int i = 0; i < spans.size() && i < maxLines_; ++i) {
    const bool last = i == maxLines_ - 1;
    // The last permitted line takes all the remaining text, not just its own span, so the width
    // check below can see that something is left over. With five wrapped lines and a limit of two,
    // the second holds lines two to five and is then elided.
    QString segment = text_.mid(spans[i].first, last ? -1 : spans[i].second);
    if (!last) {
      while (segment.endsWith(QLatin1Char('\n'))) segment.chop(1);
      out << segment;
      continue;
    }
    segment.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (overflow_ == Overflow::clip || fm.horizontalAdvance(segment) <= width) {
      out << segment;
    } else {
      out << fm.elidedText(segment, Qt::ElideRight, width);
    }
    // In a very narrow widget eliding can leave nothing; the ellipsis then still shows that there
    // is text.
    if (out.last().isEmpty() && !segment.isEmpty()) out.last() = ellipsis;
  }
  return out;
}

int TextLines::heightForWidth(int width) const {
  // Empty text still takes the height of one line, so a row does not collapse.
  const auto n = std::max<qsizetype>(1, linesAt(width).size());
  return int(n) * lineStep();
}

QSize TextLines::sizeHint() const {
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  return {w, lineStep()};
}

QSize TextLines::minimumSizeHint() const { return {0, lineStep()}; }

void TextLines::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Nested layouts do not ask for the height at a width; a wrapped label
  // asks for its lines' height itself once it knows its width.
  if (maxLines_ > 1) {
    const int h = heightForWidth(width());
    // Setting the minimum only when it differs avoids needless further layout passes.
    if (minimumHeight() != h) setMinimumHeight(h);
  }
}

void TextLines::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(color_);
  const int step = lineStep();
  const QStringList lines = linesAt(width());
  const int total = int(lines.size()) * step;
  // Lines start at the top unless vertical centring is asked for. Three lines of 10 in a height of
  // 20 start at -5, cut equally at both ends.
  int y = (align_ & Qt::AlignVCenter) ? (height() - total) / 2 : 0;
  const Qt::Alignment horizontal = align_ & Qt::AlignHorizontal_Mask;
  for (const QString& line : lines) {
    p.drawText(QRect(0, y, width(), step), int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
    y += step;
  }
}

}  // namespace tixo::widgets
