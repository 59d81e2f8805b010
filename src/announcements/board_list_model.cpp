/*
 * Holds a board's rows for a list view and paints them in one of two styles. The model hands out
 * single fields by role, while the delegate reads the whole BoardRow straight from a
 * BoardListModel, so an index from another model, such as a proxy, paints nothing. paint draws
 * either a one-line calendar row or a title of up to two lines above a meta line, and sizeHint
 * gives each style its fixed height.
 */
#include "announcements/board_list_model.h"

#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace tixo::announcements {

namespace {

constexpr QRgb kTitleColor = 0xFF202124u;
constexpr QRgb kMetaColor = 0xFF8A8F98u;
constexpr QRgb kLineColor = 0xFFEDEFF2u;
constexpr QRgb kPressedColor = 0xFFF3F6FAu;
constexpr QRgb kDayColor = 0xFF3D7CC9u;
constexpr qreal kTitleSize = 15;
constexpr qreal kMetaSize = 12;
constexpr int kDayColumn = 96;

// Monday first, to match QDate::dayOfWeek, which runs from 1 for Monday to 7 for Sunday.
const char16_t* const kWeekdays[] = {u"월", u"화", u"수", u"목", u"금", u"토", u"일"};

// The text in at most maxLines lines of the box's width, the last one
// elided when more would follow.
void drawLines(QPainter* painter, const QString& text, const QFont& font, const QRectF& box, int maxLines) {
  QTextLayout layout(text, font);
  QList<std::pair<int, int>> spans;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before textLength tells where the line ends. Lines beyond maxLines
    // are gathered too, since their number decides whether the last drawn line is elided.
    line.setLineWidth(box.width());
    spans.append({line.textStart(), line.textLength()});
  }
  layout.endLayout();
  const QFontMetricsF metrics(font);
  for (int i = 0; i < std::min<int>(maxLines, int(spans.size())); ++i) {
    const bool cut = i == maxLines - 1 && spans.size() > maxLines;
    const QString piece =
        cut ? metrics.elidedText(text.mid(spans[i].first).simplified(), Qt::ElideRight, box.width())
            : text.mid(spans[i].first, spans[i].second).trimmed();
    // drawText places a point on the baseline, hence the ascent added to the line's top.
    painter->drawText(QPointF(box.left(), box.top() + i * metrics.lineSpacing() + metrics.ascent()), piece);
  }
}

}  // namespace

void BoardListModel::setRows(QList<BoardRow> rows) {
  // The reset makes attached views drop indexes into the old rows, so the swap has to stay between
  // the two calls.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int BoardListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant BoardListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const BoardRow& row = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return row.title;
    case DateRole:
      return row.date;
    case WriterRole:
      return row.writer;
    case LinkRole:
      return row.link;
    case Qt::AccessibleTextRole:
      return row.title + QLatin1Char(' ') + row.date;
    default:
      return {};
  }
}

BoardRowDelegate::BoardRowDelegate(Style style, bool showWriter, QObject* parent)
    : QStyledItemDelegate(parent), style_(style), showWriter_(showWriter) {}

QString BoardRowDelegate::metaLine(const BoardRow& row, bool showWriter) {
  QString line = row.date;
  if (showWriter && !row.writer.isEmpty()) {
    // The separator stands only between two parts: "3.4" and "교무부" give "3.4 · 교무부", while a row
    // without a date shows the writer alone.
    if (!line.isEmpty()) line += QStringLiteral(" · ");
    line += row.writer;
  }
  return line;
}

QString BoardRowDelegate::calendarDayText(const BoardRow& row) {
  const std::optional<QDate> day = leadingDate(row.date);
  // Text without a leading date is shown as it stands. A 4 March that falls on a Monday becomes
  // "3월 4일 (월)", without the year.
  if (!day) return row.date;
  return QStringLiteral("%1월 %2일 (%3)")
      .arg(day->month())
      .arg(day->day())
      .arg(QString::fromUtf16(kWeekdays[day->dayOfWeek() - 1]));
}

void BoardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto* model = qobject_cast<const BoardListModel*>(index.model());
  if (!model || index.row() >= model->rowCount()) return;
  const BoardRow& row = model->rowAt(index.row());
  // Both ways out below restore the painter, so that this row's pen and font do not carry over to
  // the next; a new early return has to do the same.
  painter->save();
  const QRect r = option.rect;
  if (option.state & (QStyle::State_Sunken | QStyle::State_MouseOver))
    painter->fillRect(r, QColor::fromRgba(kPressedColor));
  painter->setPen(QColor::fromRgba(kLineColor));
  painter->drawLine(r.left() + kSideMargin, r.bottom(), r.right() - kSideMargin, r.bottom());

  const QFont title = widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Medium);
  const QFont meta = widgets::lib_veko_ui::vekoFont(kMetaSize);
  if (style_ == Style::calendarDay) {
    painter->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
    painter->setPen(QColor::fromRgba(kDayColor));
    const QRectF day(r.left() + kSideMargin, r.top(), kDayColumn, r.height());
    painter->drawText(day, Qt::AlignLeft | Qt::AlignVCenter, calendarDayText(row));
    painter->setFont(title);
    painter->setPen(QColor::fromRgba(kTitleColor));
    // The title starts 104 pixels after the side margin, the 96 of the day column and a gap of 8,
    // and ends at the right margin.
    const QRectF text(day.right() + 8, r.top(), r.right() - kSideMargin - day.right() - 8, r.height());
    const QFontMetricsF metrics(title);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(row.title, Qt::ElideRight, text.width()));
    painter->restore();
    return;
  }
  painter->setFont(title);
  painter->setPen(QColor::fromRgba(kTitleColor));
  const qreal width = r.width() - 2 * kSideMargin;
  drawLines(painter, row.title, title, QRectF(r.left() + kSideMargin, r.top() + 10, width, 44), 2);
  painter->setFont(meta);
  painter->setPen(QColor::fromRgba(kMetaColor));
  const QFontMetricsF metrics(meta);
  painter->drawText(QPointF(r.left() + kSideMargin, r.bottom() - 10),
                    metrics.elidedText(metaLine(row, showWriter_), Qt::ElideRight, width));
  painter->restore();
}

QSize BoardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), style_ == Style::calendarDay ? kCalendarRowHeight : kPostRowHeight};
}

}  // namespace tixo::announcements
