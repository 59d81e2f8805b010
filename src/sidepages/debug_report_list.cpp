/*
 * Holds a copy of the report's lines as a flat list model and paints them in a scroll area, newest
 * at the top. Lines are indexed from the oldest and rows from the newest, and count - 1 - index
 * turns one into the other. A sync changes the model, whose row signals make the view add or drop
 * text heights and then place the rows, since tops and scroll range are derived from the heights.
 * Painting lays out the rows in view with their highlights, corrects heights that differ, and
 * caches these layouts by line serial.
 */
#include "sidepages/debug_report_list.h"

#include "foundation/debug_channels.h"
#include "sidepages/cubic_curve.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tixo::sidepages {

using debug_report::Span;

// --- DebugReportModel

int DebugReportModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(lines_.size());
}

QVariant DebugReportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= lineCount()) return {};
  const int line = lineOfRow(index.row());
  if (role == Qt::DisplayRole) return debug_report::displayText(lines_[line]);
  if (role == LineIndexRole) return line;
  return {};
}

// Compares the two ranges of serials and turns the difference into one removal and one insertion.
// Holding 10 to 14 while the report has 12 to 17 gives dropped 2 and added 3: rows 3 and 4 go,
// then rows 0 to 2 come. Lines are matched by serial alone and their text is not compared, so text
// replaced under the same serials goes unnoticed here and needs reload.
DebugReportModel::Change DebugReportModel::sync(const DebugReportsNotifier& report) {
  const QStringList& now = report.lines();
  const quint64 newFirst = report.firstSerial();
  const quint64 newEnd = newFirst + quint64(now.size());
  const quint64 oldEnd = firstSerial_ + quint64(lines_.size());
  Change change;
  // Cases that dropping at the front and appending at the end cannot express: the numbering went
  // back, lines between the two ranges were missed, or lines vanished from the end. A newFirst
  // equal to oldEnd still passes, as every old line left and nothing was missed.
  if (newFirst < firstSerial_ || newFirst > oldEnd || newEnd < oldEnd) {
    reload(report);
    change.reset = true;
    return change;
  }
  change.dropped = int(std::min<quint64>(newFirst - firstSerial_, quint64(lines_.size())));
  change.added = int(newEnd - std::max(oldEnd, newFirst));
  if (change.dropped > 0) {
    // The oldest lines are the last rows.
    const int count = lineCount();
    beginRemoveRows({}, count - change.dropped, count - 1);
    lines_.remove(0, change.dropped);
    folded_.remove(0, change.dropped);
    // Set before endRemoveRows, whose signal reaches the view: a slot that asks for serialOf must
    // already get the number that fits the shortened list.
    firstSerial_ = newFirst;
    endRemoveRows();
  }
  firstSerial_ = newFirst;
  if (change.added > 0) {
    // The lines are appended at the end, yet they show up as rows 0 to added - 1, because rows
    // count from the newest.
    beginInsertRows({}, 0, change.added - 1);
    for (qsizetype i = now.size() - change.added; i < now.size(); ++i) {
      lines_.append(now[i]);
      folded_.append(debug_report::searchFold(now[i]));
    }
    endInsertRows();
  }
  return change;
}

// folded_ is rebuilt in step with lines_, since both are read with the same index. The serial is
// set before endResetModel because the view lays everything out again on that signal.
void DebugReportModel::reload(const DebugReportsNotifier& report) {
  beginResetModel();
  lines_ = report.lines();
  folded_.clear();
  folded_.reserve(lines_.size());
  for (const QString& line : lines_) folded_.append(debug_report::searchFold(line));
  firstSerial_ = report.firstSerial();
  endResetModel();
}

// --- DebugReportList

struct DebugReportList::Formatted {
  std::unique_ptr<QTextLayout> layout;
  QList<Span> spans;
  int height = 0;
};

// The model is used through a plain pointer and not deleted here, so it has to live as long as the
// view is used.
DebugReportList::DebugReportList(DebugReportModel* model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), scrollTimer_(this) {
  setObjectName(QStringLiteral("debug_report_list"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  font_ = widgets::lib_veko_ui::vekoFont(kFontSize);
  boldFont_ = widgets::lib_veko_ui::vekoFont(kFontSize, QFont::Bold);
  verticalScrollBar()->setSingleStep(24);
  scrollTimer_.setInterval(tixo::Millis(16));
  connect(&scrollTimer_, &tixo::Timer::timeout, this, [this] { stepScroll(); });
  // The signals arrive after the model changed, so the handlers see the new line count while
  // textHeights_ still has the old one.
  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
  connect(model_, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { relayoutAll(); });
  // Lines the model held before these connections were made sent no signal to this view.
  relayoutAll();
}

DebugReportList::~DebugReportList() = default;

// The paddings take 2 * 8 + 2 * 4 = 24 pixels, so a viewport of 300 wraps at 276. The floor of 20
// keeps a positive wrap width while the viewport is narrower than its paddings.
int DebugReportList::textWidth() const {
  return std::max(20, viewport()->width() - 2 * kListPadding - 2 * kRowPaddingX);
}

// Measures the line without highlights, in a layout that is thrown away, so that every row has a
// height before it is first painted. It has to wrap as formatted does, with the same shown text,
// option and width; otherwise painting would correct heights and move rows even where nothing
// matches.
int DebugReportList::plainTextHeight(const QString& line) const {
  QTextLayout layout(debug_report::displayText(line), font_);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  const qreal width = textWidth();
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    l.setLineWidth(width);
    l.setPosition(QPointF(0, y));
    y += l.height();
  }
  layout.endLayout();
  // Keeps a row at least one line of text high when the layout gives no height.
  if (y <= 0) y = QFontMetricsF(font_).height();
  return int(std::ceil(y));
}

// Returns the line's highlighted layout, made on first use. The key is the serial, not the index,
// so entries stay right when older lines are dropped and the indexes shift. Query and width are
// not part of the key, so whoever changes either must empty formatted_, as setQuery and
// relayoutAll do. The reference lasts until then, or until paintEvent empties the cache.
DebugReportList::Formatted& DebugReportList::formatted(int line) const {
  const quint64 serial = model_->serialOf(line);
  auto it = formatted_.find(serial);
  if (it != formatted_.end()) return **it;
  auto made = std::make_shared<Formatted>();
  // The spans are found in the folded line but applied to the shown text; this fits because
  // folding and display replacement both keep every position.
  made->spans = debug_report::highlightSpans(model_->foldedLines()[line], query_);
  made->layout = std::make_unique<QTextLayout>(debug_report::displayText(model_->line(line)), font_);
  // Kept whole after the layout: the row is drawn from it at every paint.
  made->layout->setCacheEnabled(true);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  made->layout->setTextOption(option);
  QList<QTextLayout::FormatRange> formats;
  for (const Span& span : made->spans) {
    if (!span.match) continue;
    QTextLayout::FormatRange range;
    range.start = span.start;
    range.length = span.length;
    range.format.setFontWeight(QFont::Bold);
    range.format.setForeground(QColor::fromRgba(kMatchColor));
    formats.append(range);
  }
  made->layout->setFormats(formats);
  const qreal width = textWidth();
  qreal y = 0;
  made->layout->beginLayout();
  for (QTextLine l = made->layout->createLine(); l.isValid(); l = made->layout->createLine()) {
    l.setLineWidth(width);
    l.setPosition(QPointF(0, y));
    y += l.height();
  }
  made->layout->endLayout();
  if (y <= 0) y = QFontMetricsF(font_).height();
  made->height = int(std::ceil(y));
  ++formattedCount_;
  return **formatted_.insert(serial, std::move(made));
}

int DebugReportList::takeFormattedLayoutCount() { return std::exchange(formattedCount_, 0); }

// Goes through formatted, so it may lay the line out and add to the count that
// takeFormattedLayoutCount returns.
QList<Span> DebugReportList::spansOf(int line) const {
  if (line < 0 || line >= model_->lineCount()) return {};
  return formatted(line).spans;
}

// The full step from one row's top to the next: a text 14 high takes 14 + 4 + 8 = 26, or 46 when
// highlighted.
int DebugReportList::rowOuterHeight(int line) const {
  const int above = highlighted_ && *highlighted_ == line ? kSpacingAboveHighlighted : 0;
  return above + textHeights_[size_t(line)] + 2 * kRowPaddingY + kSpacingBelow;
}

// The heights come first, as placeRows adds them up. The cached layouts were wrapped to the old
// width or, after a reset, may carry serials that now mean other lines, so they go too.
void DebugReportList::relayoutAll() {
  const int count = model_->lineCount();
  textHeights_.assign(size_t(count), 0);
  for (int i = 0; i < count; ++i) textHeights_[size_t(i)] = plainTextHeight(model_->line(i));
  formatted_.clear();
  laidOutWidth_ = viewport()->width();
  placeRows();
}

// Derives every row's top and the scroll range from textHeights_ and the highlight, so it must run
// after either changes, with one height for each line of the model. The tops strictly ascend,
// which the binary searches in lineAt and paintEvent rely on. Narrowing the range can also pull
// the scroll value down to the new maximum.
void DebugReportList::placeRows() {
  const int count = model_->lineCount();
  rowTops_.resize(size_t(count));
  int y = kListPadding;
  for (int row = 0; row < count; ++row) {
    rowTops_[size_t(row)] = y;
    y += rowOuterHeight(model_->lineOfRow(row));
  }
  contentHeight_ = y + kListPadding;
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  viewport()->update();
}

void DebugReportList::onRowsInserted(int first, int last) {
  const int added = last - first + 1;
  const int count = model_->lineCount();
  // With 6 lines after 3 were added as rows 0 to 2, firstLine is 6 - 1 - 2 = 3, so the new heights
  // go in behind the three old ones.
  const int firstLine = count - 1 - last;
  std::vector<int> heights;
  heights.reserve(size_t(added));
  for (int line = firstLine; line < firstLine + added; ++line)
    heights.push_back(plainTextHeight(model_->line(line)));
  // Read before placeRows touches the bar; the new value is set only afterwards, when the range
  // has room for the added rows.
  const int before = verticalScrollBar()->value();
  textHeights_.insert(textHeights_.begin() + firstLine, heights.begin(), heights.end());
  placeRows();
  // Rows that arrive above what the user looks at push it down: the view
  // keeps showing the same rows unless it stood at the top.
  if (first == 0 && before > 0) {
    int grown = 0;
    for (int row = 0; row < added; ++row) grown += rowOuterHeight(model_->lineOfRow(row));
    verticalScrollBar()->setValue(before + grown);
    // A running scroll is moved along too; else its next step would set a value computed from the
    // old positions.
    if (scrollTimer_.isActive()) {
      scrollFrom_ += grown;
      scrollTo_ += grown;
    }
  }
}

void DebugReportList::onRowsRemoved(int first, int last) {
  const int removed = last - first + 1;
  // The model has already shrunk, so the old count comes from the heights. With 5 heights and rows
  // 3 to 4 removed, firstLine is 5 - 1 - 4 = 0 and the two oldest heights go.
  const int oldCount = int(textHeights_.size());
  const int firstLine = oldCount - 1 - last;
  textHeights_.erase(textHeights_.begin() + firstLine, textHeights_.begin() + firstLine + removed);
  placeRows();
}

// The query must come folded, since it is compared with folded lines. Heights stay as they are:
// the next paint lays out the rows in view anew and corrects those that wrap differently.
void DebugReportList::setQuery(const QString& foldedQuery) {
  if (foldedQuery == query_) return;
  query_ = foldedQuery;
  formatted_.clear();
  viewport()->update();
}

// The highlight is an index, not a serial, and the row handlers leave it alone, so after older
// lines are dropped it names a different line until it is set again.
void DebugReportList::setHighlight(std::optional<int> line, const QString& badge) {
  if (line == highlighted_ && badge == badge_) return;
  const bool moved = line != highlighted_;
  highlighted_ = line;
  badge_ = badge;
  // Only a change of line shifts rows, through the extra space above the highlighted one; a new
  // badge text needs just a repaint.
  if (moved) {
    placeRows();
  } else {
    viewport()->update();
  }
}

int DebugReportList::rowTopOf(int line) const { return rowTops_[size_t(model_->rowOfLine(line))]; }

// Unlike the row's outer box, this leaves out the spacing above and below. An index out of range
// gives an invalid rectangle, for which isLineVisible and isLineBuilt return false.
QRect DebugReportList::lineRect(int line) const {
  if (line < 0 || line >= model_->lineCount()) return {};
  const int above = highlighted_ && *highlighted_ == line ? kSpacingAboveHighlighted : 0;
  const int top = rowTopOf(line) + above - verticalScrollBar()->value();
  return {kListPadding, top, viewport()->width() - 2 * kListPadding,
          textHeights_[size_t(line)] + 2 * kRowPaddingY};
}

bool DebugReportList::isLineVisible(int line) const {
  const QRect box = lineRect(line);
  return box.isValid() && box.intersects(viewport()->rect());
}

bool DebugReportList::isLineBuilt(int line) const {
  const QRect box = lineRect(line);
  return box.isValid() && box.intersects(viewport()->rect().adjusted(0, -kBuiltExtent, 0, kBuiltExtent));
}

int DebugReportList::scrollOffset() const { return verticalScrollBar()->value(); }

bool DebugReportList::isScrolling() const { return scrollTimer_.isActive(); }

// The goal is the box top less a tenth of the viewport, held within the scroll range: a box at 500
// in a viewport 300 high asks for 470, or gets 400 if the bar ends there. A call during a scroll
// starts over from the current value.
void DebugReportList::scrollToLine(int line) {
  if (line < 0 || line >= model_->lineCount()) return;
  const int above = highlighted_ && *highlighted_ == line ? kSpacingAboveHighlighted : 0;
  const int boxTop = rowTopOf(line) + above;
  const int target = std::clamp(int(std::lround(boxTop - kScrollAlignment * viewport()->height())), 0,
                                verticalScrollBar()->maximum());
  scrollFrom_ = verticalScrollBar()->value();
  scrollTo_ = target;
  scrollStartMs_ = tixo::clock::monotonicMs();
  // Stops an earlier scroll that may still be running, as there is no distance left to travel.
  if (scrollFrom_ == scrollTo_) {
    scrollTimer_.stop();
    return;
  }
  scrollTimer_.start();
}

// Progress comes from the clock, not from counted ticks, so late ticks skip ahead instead of
// stretching the scroll. The last step sets scrollTo_ itself, so the end does not depend on the
// curve or on rounding.
void DebugReportList::stepScroll() {
  const double t = double(tixo::clock::monotonicMs() - scrollStartMs_) / double(kScrollDuration.count());
  if (t >= 1.0) {
    scrollTimer_.stop();
    verticalScrollBar()->setValue(scrollTo_);
    return;
  }
  const double eased = kEaseCurve.at(t);
  verticalScrollBar()->setValue(int(std::lround(scrollFrom_ + (scrollTo_ - scrollFrom_) * eased)));
}

std::optional<int> DebugReportList::lineAt(const QPoint& viewportPos) const {
  const int count = model_->lineCount();
  if (count == 0 || viewportPos.x() < kListPadding || viewportPos.x() >= viewport()->width() - kListPadding)
    return std::nullopt;
  const int y = viewportPos.y() + verticalScrollBar()->value();
  // Finds the first row that begins below y, so the row before it holds y: with tops 8, 34 and 60,
  // y = 40 gives row 1. A y above the first top has no such row.
  const auto it = std::upper_bound(rowTops_.begin(), rowTops_.end(), y);
  if (it == rowTops_.begin()) return std::nullopt;
  const int row = int(it - rowTops_.begin()) - 1;
  const int line = model_->lineOfRow(row);
  const QRect box = lineRect(line);
  // The row's outer box also covers the spacing, where a tap hits no line.
  if (!box.contains(viewportPos)) return std::nullopt;
  return line;
}

void DebugReportList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Only a new width changes how lines wrap; a new height just alters the page step and the range.
  if (viewport()->width() != laidOutWidth_) {
    relayoutAll();
  } else {
    placeRows();
  }
}

void DebugReportList::scrollContentsBy(int, int) { viewport()->update(); }

void DebugReportList::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  event->accept();
}

// Acts only when tap_ accepts the release. A tap in the spacing between two rows counts as empty
// area too.
void DebugReportList::mouseReleaseEvent(QMouseEvent* event) {
  if (!tap_.release(viewport(), event)) return;
  if (const std::optional<int> line = lineAt(event->position().toPoint())) {
    Q_EMIT lineTapped(*line);
  } else {
    Q_EMIT emptyAreaTapped();
  }
}

void DebugReportList::paintEvent(QPaintEvent*) {
  const int count = model_->lineCount();
  const int height = viewport()->height();
  // Layouts of rows scrolled far away are made again when they come back.
  if (formatted_.size() > kFormattedCacheLimit) formatted_.clear();
  // The rows in view are laid out with their highlights first; a row whose
  // highlighted form wraps differently takes that height before painting.
  bool moved = false;
  // Placing rows again can bring others into view or shift the scroll value, so the check repeats
  // until nothing moves. Three rounds bound the work of one paint.
  for (int pass = 0; pass < 3; ++pass) {
    moved = false;
    const int top = verticalScrollBar()->value();
    // Begins at the row that holds the viewport's top edge, or at row 0 when that edge lies in the
    // list's padding.
    auto it = std::upper_bound(rowTops_.begin(), rowTops_.end(), top);
    int row = std::max(0, int(it - rowTops_.begin()) - 1);
    for (; row < count && rowTops_[size_t(row)] < top + height; ++row) {
      const int line = model_->lineOfRow(row);
      const int h = formatted(line).height;
      if (h != textHeights_[size_t(line)]) {
        textHeights_[size_t(line)] = h;
        moved = true;
      }
    }
    if (!moved) break;
    placeRows();
  }

  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  // Read and searched again, as the passes above may have changed both the tops and the scroll
  // value.
  const int top = verticalScrollBar()->value();
  auto it = std::upper_bound(rowTops_.begin(), rowTops_.end(), top);
  int row = std::max(0, int(it - rowTops_.begin()) - 1);
  p.setRenderHint(QPainter::Antialiasing);
  for (; row < count && rowTops_[size_t(row)] < top + height; ++row) {
    const int line = model_->lineOfRow(row);
    const QRect box = lineRect(line);
    const bool isHighlighted = highlighted_ && *highlighted_ == line;
    // The stripes follow the line index, so a line keeps its colour when newer lines arrive above
    // it.
    const QRgb ground = isHighlighted ? kHighlightedColor : (line % 2 == 1 ? kOddColor : kEvenColor);
    p.fillRect(box, QColor::fromRgba(ground));
    // Set for each row because a badge leaves the pen white; matches carry their own colour in the
    // layout's formats.
    p.setPen(Qt::black);
    formatted(line).layout->draw(&p, QPointF(box.left() + kRowPaddingX, box.top() + kRowPaddingY));
    if (isHighlighted && !badge_.isEmpty()) {
      QFont badgeFont = widgets::lib_veko_ui::vekoFont(10, QFont::Bold);
      const QFontMetricsF metrics(badgeFont);
      const QSizeF size(metrics.horizontalAdvance(badge_) + 12, metrics.height() + 4);
      // right() is the last pixel inside the box, so + 1 makes the badge end flush with the box's
      // edge. A text 30 wide and 12 high makes a badge of 42 by 16.
      const QRectF badge(box.right() + 1 - size.width(), box.top(), size.width(), size.height());
      QPainterPath path;
      path.addRoundedRect(badge, 8, 8);
      p.fillPath(path, QColor::fromRgba(kBadgeColor));
      p.setFont(badgeFont);
      p.setPen(Qt::white);
      p.drawText(badge, Qt::AlignCenter, badge_);
    }
  }
}

}  // namespace tixo::sidepages
