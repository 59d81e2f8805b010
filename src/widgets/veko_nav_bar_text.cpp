/*
 * Shows a text on a limited number of lines and cuts the last one with an ellipsis when the rest
 * does not fit. One routine breaks the text for a given width, and the size hint, the painting and
 * the elision query all go through it, so they agree on the breaks. No line breaks are stored:
 * they are worked out again on demand with the spaced font, so a new width or spacing leaves
 * nothing to reset.
 */
#include "widgets/veko_nav_bar_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

VekoElidedText::VekoElidedText(QString text, QFont font, QColor color, int maxLines, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      font_(std::move(font)),
      color_(std::move(color)),
      maxLines_(std::max(1, maxLines)) {
  // A layout may change the width but takes the height from sizeHint().
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VekoElidedText::setLetterSpacing(qreal spacing) {
  letterSpacing_ = spacing;
  updateGeometry();
  update();
}

QFont VekoElidedText::shownFont() const {
  QFont f = font_;
  if (letterSpacing_ != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing_);
  return f;
}

qreal VekoElidedText::naturalWidth() const { return QFontMetricsF(shownFont()).horizontalAdvance(text_); }

QStringList VekoElidedText::linesFor(qreal width, bool* elided) const {
  *elided = false;
  const QFont font = shownFont();
  const QFontMetricsF fm(font);
  QStringList lines;
  if (text_.isEmpty()) return lines;
  if (maxLines_ == 1) {
    // One line: no wrapping, an ellipsis when the width is short.
    const QString shown = fm.elidedText(text_, Qt::ElideRight, width);
    *elided = shown != text_;
    lines << shown;
    return lines;
  }
  QTextLayout layout(text_, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The last allowed line takes all the remaining text, not just the part that fits, so
    // elidedText() can see that something is left over. With maxLines_ 3 this happens once two
    // lines are stored.
    if (lines.size() == maxLines_ - 1) {
      const QString rest = text_.mid(line.textStart());
      const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
      *elided = shown != rest;
      lines << shown;
      break;
    }
    // Trimming removes the space the line was broken at, which textLength() counts in.
    lines << text_.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

QStringList VekoElidedText::shownLines() const {
  bool elided = false;
  return linesFor(width(), &elided);
}

bool VekoElidedText::isElided() const {
  bool elided = false;
  linesFor(width(), &elided);
  return elided;
}

QSize VekoElidedText::sizeHint() const {
  const QFontMetricsF fm(shownFont());
  // The extra unit leaves room for rounding, so that a text given its own hint is not elided.
  qreal w = std::ceil(naturalWidth()) + 1;
  if (maximumWidth() < QWIDGETSIZE_MAX) w = std::min<qreal>(w, maximumWidth());
  bool elided = false;
  // An empty text yields no lines but still asks for the height of one.
  const qsizetype n = std::max<qsizetype>(1, linesFor(w, &elided).size());
  return QSize(int(w), int(std::ceil(fm.lineSpacing() * qreal(n))));
}

QSize VekoElidedText::minimumSizeHint() const {
  const QFontMetricsF fm(shownFont());
  // Room for the ellipsis alone; the layout may squeeze the text down to it.
  return QSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))), int(std::ceil(fm.lineSpacing())));
}

void VekoElidedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(shownFont());
  p.setPen(color_);
  const QFontMetricsF fm(shownFont());
  const QStringList lines = shownLines();
  const qreal total = fm.lineSpacing() * qreal(lines.size());
  // Negative when the lines are taller than the widget; they are then cut equally at the top and
  // the bottom.
  qreal y = (height() - total) / 2;
  if (alignment_ & Qt::AlignTop) y = 0;
  for (const QString& line : lines) {
    p.drawText(QRectF(0, y, width(), fm.lineSpacing()),
               int((alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
    y += fm.lineSpacing();
  }
}
