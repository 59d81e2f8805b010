/*
 * Shows a record document as one painted list. RowModel holds the flat rows, layoutRow works out
 * where the parts of a row stand at a given width, RowDelegate caches that result and paints from
 * it, and EditorView finds the portfolio button under the mouse with the same geometry. reload
 * builds the full set of rows, compares it with the rows shown and, when they differ, empties the
 * delegate's cache before the model takes the new ones.
 */
#include "records/editor/edr_editor_view.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tixo::records::editor::edr_editor {

namespace {

constexpr int kTabHeight = 46;
constexpr int kSectionHeight = 38;
constexpr int kActivityHeight = 50;
constexpr int kSide = 16;
constexpr int kActivityIndent = 24;
constexpr int kMemberIndent = 32;
constexpr int kWideNameColumn = 140;
constexpr int kWideFrom = 600;  // below this the name stands above the notes
constexpr int kNoteGap = 6;
constexpr int kNotePad = 8;
constexpr int kMemberPad = 10;

// Measuring in layoutRow and drawing in paint both take their fonts from here. A different font in
// one of them would make text overflow its box or be cut at the wrong place.
struct Fonts {
  QFont tab = widgets::lib_veko_ui::vekoFont(17, QFont::Bold);
  QFont section = widgets::lib_veko_ui::vekoFont(15, QFont::Bold);
  QFont activity = widgets::lib_veko_ui::vekoFont(14, QFont::Bold);
  QFont button = widgets::lib_veko_ui::vekoFont(12, QFont::Medium);
  QFont name = widgets::lib_veko_ui::vekoFont(13, QFont::Bold);
  QFont subtitle = widgets::lib_veko_ui::vekoFont(11);
  QFont note = widgets::lib_veko_ui::vekoFont(13);
};
// The static inside the function builds the fonts at the first call and not at program start, when
// no application object exists yet for QFont to rely on.
const Fonts& fonts() {
  static const Fonts f;
  return f;
}

// The note laid out `width` wide. One layout both measures and draws, so a
// note's box always holds its lines: its own line breaks are kept (a
// static text in plain form would run them together) and a word wider than
// the box breaks where the box ends.
std::shared_ptr<QTextLayout> noteLayout(const QString& note, const QFont& font, int width) {
  QString text = note;
  // The pair is replaced before the lone carriage return, so "a\r\nb" gets one break and not two.
  // QTextLayout lays out a single paragraph and breaks lines at LineSeparator, hence the last
  // replacement.
  text.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
  auto layout = std::make_shared<QTextLayout>(text, font);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  // Keeps the layout data after endLayout, so that repeated painting doesn't have to work it out
  // again.
  layout->setCacheEnabled(true);
  layout->beginLayout();
  qreal y = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    // The width must be set before the height is read, as it decides what the line holds.
    // layoutRow passes at least 24 (40 less two pads of 8); the floor of 1 covers other callers.
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

// The height is the bottom of the last line, rounded up so that a fraction isn't cut off: a last
// line at 34.5 that is 17.25 high gives 52. A layout without lines still gets the height of one.
int layoutHeight(const QTextLayout& layout, const QFont& font) {
  if (layout.lineCount() == 0) return QFontMetrics(font).height();
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  return int(std::ceil(last.position().y() + last.height()));
}

}  // namespace

// ---- model ---------------------------------------------------------------------

int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// The delegate paints from rowAt, so this text serves other readers of the model, such as
// accessibility tools. A member A with the notes x and y reads as three lines: A, x, y.
QVariant RowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_.at(index.row());
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (row.kind == Row::Kind::member)
      return row.title + QLatin1Char('\n') + row.notes.join(QLatin1Char('\n'));
    return row.title;
  }
  return {};
}

namespace {
// Decides whether the list has to be rebuilt. A field that painting or the button uses must be
// compared here, or a change in that field alone would leave the old row on screen.
bool sameRow(const Row& a, const Row& b) {
  return a.kind == b.kind && a.code == b.code && a.title == b.title && a.studentCode == b.studentCode &&
         a.subtitle == b.subtitle && a.notes == b.notes;
}
}  // namespace

void RowModel::setRows(QList<Row> rows) {
  // The sizes are compared first because this form of std::equal reads as many elements from rows_
  // as rows has. Returning early spares the view a reset and a full new layout.
  if (rows.size() == rows_.size() && std::equal(rows.begin(), rows.end(), rows_.begin(), sameRow)) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// ---- layout --------------------------------------------------------------------

RowGeometry layoutRow(const Row& row, int width, QList<NoteText>* texts) {
  // All rectangles are relative to the row's top left corner. paint moves the painter there, and
  // the mouse handlers add the corner of visualRect.
  RowGeometry g;
  const Fonts& f = fonts();
  switch (row.kind) {
    case Row::Kind::tab:
      g.height = kTabHeight;
      break;
    case Row::Kind::section:
      g.height = kSectionHeight;
      break;
    case Row::Kind::activity: {
      g.height = kActivityHeight;
      const QFontMetrics fm(f.button);
      // With a label 100 wide in a row 400 wide, the button is 124 wide, starts at 400 - 16 - 124
      // = 260 and stands 10 below the top.
      const int w = fm.horizontalAdvance(getLocalizedLabel(QString::fromUtf8(kPortfolioButton))) + 24;
      const int h = 30;
      g.button = QRect(width - kSide - w, (g.height - h) / 2, w, h);
      break;
    }
    case Row::Kind::member: {
      // At width 700 the name takes 132 at the left, and the notes start beside it at 172 and are
      // 512 wide. At 500 the name and the notes share the left edge at 32 and the width 452, with
      // the notes below.
      const bool wide = width >= kWideFrom;
      const QFontMetrics nm(f.name);
      const QFontMetrics sm(f.subtitle);
      const int left = kMemberIndent;
      int notesLeft = left;
      int top = kMemberPad;
      const int nameWidth = wide ? kWideNameColumn - 8 : width - left - kSide;
      g.name = QRect(left, top, nameWidth, nm.height());
      g.subtitle = row.subtitle.isEmpty() ? QRect() : QRect(left, top + nm.height(), nameWidth, sm.height());
      const int nameBlock = nm.height() + (row.subtitle.isEmpty() ? 0 : sm.height());
      if (wide) {
        notesLeft = left + kWideNameColumn;
      } else {
        top += nameBlock + kNoteGap;
      }
      // The floor of 40 leaves 24 for text in a very narrow list; the box may then reach past the
      // row's right edge.
      const int notesWidth = std::max(40, width - notesLeft - kSide);
      for (const QString& note : row.notes) {
        std::shared_ptr<QTextLayout> text = noteLayout(note, f.note, notesWidth - 2 * kNotePad);
        const int h = layoutHeight(*text, f.note) + 2 * kNotePad;
        // Moved away only after its height was taken. The texts and g.notes grow in step, and
        // paint relies on index i meaning the same note in both.
        if (texts) texts->append(std::move(text));
        g.notes << QRect(notesLeft, top, notesWidth, h);
        top += h + kNoteGap;
      }
      // The loop leaves a gap after the last note, which is taken off again. Two notes 30 high in
      // the wide form end at 10 + 36 + 36 - 6 = 76, so the row is 86 high if the name block is
      // shorter.
      const int notesBottom = row.notes.isEmpty() ? top : top - kNoteGap;
      const int nameBottom = kMemberPad + nameBlock;
      // In the wide form a name block taller than the notes sets the height. In the narrow form
      // the notes lie below the name, so their bottom decides.
      g.height = std::max(notesBottom, wide ? nameBottom : notesBottom) + kMemberPad;
      break;
    }
    case Row::Kind::empty:
      g.height = 1;
      break;
  }
  return g;
}

// ---- delegate ------------------------------------------------------------------

RowDelegate::RowDelegate(const RowModel* model, const QWidget* viewport, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), viewport_(viewport) {}

// The cache key is the row number, and the width is checked on each call; the row's content is
// not, so clear() is needed when rows change. The reference points into the hash and may dangle
// after a later call adds an entry, so use it before asking for another row.
const RowDelegate::LaidOut& RowDelegate::laidOut(int row) const {
  const int width = std::max(1, viewport_->width());
  LaidOut& entry = laidOut_[row];
  // A new entry has width -1, which can't equal a width of 1 or more, so its first use lays the
  // row out.
  if (entry.width != width) {
    // layoutRow appends to the list it is given, so texts from the former width have to go first.
    entry.notes.clear();
    entry.geometry = layoutRow(model_->rowAt(row), width, &entry.notes);
    entry.width = width;
  }
  return entry;
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  (void)option;
  const LaidOut& entry = laidOut(index.row());
  return {entry.width, entry.geometry.height};
}

void RowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Row& row = model_->rowAt(index.row());
  const QRect r = option.rect;
  const LaidOut& entry = laidOut(index.row());
  const int width = entry.width;
  const RowGeometry& g = entry.geometry;
  const Fonts& f = fonts();
  // The moved origin, pens and fonts must not carry over to the next row; restore() at the end
  // undoes them.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->translate(r.topLeft());
  switch (row.kind) {
    case Row::Kind::tab:
      p->fillRect(QRect(0, 0, width, g.height), QColor(0xEE, 0xF2, 0xF8));
      p->setFont(f.tab);
      p->setPen(QColor(0x1A, 0x1A, 0x1A));
      p->drawText(QRect(kSide, 0, width - 2 * kSide, g.height), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(f.tab).elidedText(row.title, Qt::ElideRight, width - 2 * kSide));
      break;
    case Row::Kind::section:
      p->setFont(f.section);
      p->setPen(QColor(0x30, 0x30, 0x30));
      p->drawText(QRect(kSide, 0, width - 2 * kSide, g.height), Qt::AlignLeft | Qt::AlignBottom,
                  QFontMetrics(f.section).elidedText(row.title, Qt::ElideRight, width - 2 * kSide));
      break;
    case Row::Kind::activity: {
      p->fillRect(QRect(kActivityIndent - 8, 6, width - kActivityIndent - kSide + 8, g.height - 8),
                  QColor(0xF7, 0xF8, 0xFA));
      p->setFont(f.activity);
      p->setPen(QColor(0x1A, 0x1A, 0x1A));
      // The title stops 8 before the button. In a narrow list the button may start left of that
      // point, and the width is then held at 0.
      const int titleWidth = std::max(0, g.button.left() - kActivityIndent - 8);
      p->drawText(QRect(kActivityIndent, 0, titleWidth, g.height), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(f.activity).elidedText(row.title, Qt::ElideRight, titleWidth));
      QPainterPath path;
      // The radius of 15 is half the button's height of 30, which rounds its ends fully.
      path.addRoundedRect(QRectF(g.button).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
      p->fillPath(path, QColor::fromRgba(widgets::lib_veko_ui::kVekoMainColor));
      p->setFont(f.button);
      p->setPen(Qt::white);
      p->drawText(g.button, Qt::AlignCenter, getLocalizedLabel(QString::fromUtf8(kPortfolioButton)));
      break;
    }
    case Row::Kind::member: {
      p->setPen(QColor(0xEC, 0xEC, 0xEC));
      p->drawLine(kMemberIndent, g.height - 1, width - kSide, g.height - 1);
      p->setFont(f.name);
      p->setPen(QColor(0x20, 0x20, 0x20));
      p->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(f.name).elidedText(row.title, Qt::ElideRight, g.name.width()));
      // layoutRow leaves this rectangle null for a member without a subtitle.
      if (!g.subtitle.isNull()) {
        p->setFont(f.subtitle);
        p->setPen(QColor(0x80, 0x80, 0x80));
        p->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter, row.subtitle);
      }
      p->setFont(f.note);
      for (int i = 0; i < g.notes.size() && i < row.notes.size(); ++i) {
        const QRect box = g.notes.at(i);
        QPainterPath path;
        // The inset of half a pixel puts the one-pixel outline on pixel centres; without it
        // antialiasing would spread the line over two pixels.
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->fillPath(path, QColor(0xFA, 0xFA, 0xFA));
        p->setPen(QColor(0xE0, 0xE3, 0xE8));
        p->drawPath(path);
        p->setPen(QColor(0x20, 0x20, 0x20));
        if (i < entry.notes.size() && entry.notes.at(i))
          entry.notes.at(i)->draw(p, QPointF(box.topLeft() + QPoint(kNotePad, kNotePad)));
      }
      break;
    }
    case Row::Kind::empty:
      break;
  }
  p->restore();
}

// ---- view ----------------------------------------------------------------------

EditorView::EditorView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("edr_editor_view"));
  model_ = new RowModel(this);
  // The delegate measures by the viewport and not by the view, since the viewport's width leaves
  // out the scroll bar.
  delegate_ = new RowDelegate(model_, viewport(), this);
  setModel(model_);
  setItemDelegate(delegate_);
  // Member rows differ in height with their notes, so the list must ask for the size of each row.
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A long record is laid out in batches: the first screen paints before
  // the rest is measured.
  setLayoutMode(QListView::Batched);
  setBatchSize(40);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  // Without tracking, moves arrive only while a button is pressed, and the cursor wouldn't change
  // over the portfolio button.
  setMouseTracking(true);
  verticalScrollBar()->setSingleStep(24);
  setSpacing(0);
}

void EditorView::reload(const QString& edrCode, const Sources& from) {
  // Read before the model reset and put back after it, so that a change in a holder doesn't send
  // the reader to the top.
  const int scroll = verticalScrollBar()->value();
  QList<Row> rows = buildRows(edrCode, from);
  const bool same = rows.size() == model_->rows().size() &&
                    std::equal(rows.begin(), rows.end(), model_->rows().begin(), sameRow);
  if (same) return;
  // Emptied before setRows, because the reset makes the view ask for sizes again and an old entry
  // for row 3 would answer for the new row 3.
  delegate_->clear();
  model_->setRows(std::move(rows));
  verticalScrollBar()->setValue(scroll);
}

QRect EditorView::portfolioButtonRect(const QString& activityCode) const {
  for (int i = 0; i < model_->rowCount(); ++i) {
    const Row& row = model_->rowAt(i);
    if (row.kind != Row::Kind::activity || row.code != activityCode) continue;
    const QRect at = visualRect(model_->index(i));
    // A row the list has not placed yet has an empty rectangle, so there is no position to give.
    if (at.isEmpty()) return {};
    return layoutRow(row, viewport()->width()).button.translated(at.topLeft());
  }
  return {};
}

// An empty list can mean a member without notes or no such row; the two are not told apart.
QStringList EditorView::notesOf(const QString& activityCode, const QString& studentCode) const {
  for (const Row& row : model_->rows()) {
    if (row.kind == Row::Kind::member && row.code == activityCode && row.studentCode == studentCode)
      return row.notes;
  }
  return {};
}

QList<QStringList> EditorView::noteLinesOf(const QString& activityCode, const QString& studentCode) const {
  QList<QStringList> out;
  for (const Row& row : model_->rows()) {
    if (row.kind != Row::Kind::member || row.code != activityCode || row.studentCode != studentCode) continue;
    QList<NoteText> texts;
    // Laid out again without the delegate's cache. The function and the width are the same as for
    // painting, so the lines break at the same places.
    layoutRow(row, viewport()->width(), &texts);
    for (const NoteText& text : texts) {
      QStringList lines;
      for (int i = 0; i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        // A line's text range includes the separator that ended it, which is removed here: "a\nb"
        // gives "a" and "b".
        lines << text->text().mid(line.textStart(), line.textLength()).remove(QChar(QChar::LineSeparator));
      }
      out << lines;
    }
    break;
  }
  return out;
}

void EditorView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (event->button() == Qt::LeftButton && index.isValid()) {
    const Row& row = model_->rowAt(index.row());
    const QRect r = visualRect(index);
    if (row.kind == Row::Kind::activity &&
        layoutRow(row, viewport()->width()).button.translated(r.topLeft()).contains(at)) {
      // Copied before the signal goes out: a slot that leads to reload() replaces the rows, and
      // the reference row would then dangle.
      const QString code = row.code;
      Q_EMIT portfolioRequested(code);
      event->accept();
      return;
    }
  }
  QListView::mouseReleaseEvent(event);
}

void EditorView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  bool onButton = false;
  if (index.isValid()) {
    const Row& row = model_->rowAt(index.row());
    const QRect r = visualRect(index);
    onButton = row.kind == Row::Kind::activity &&
               layoutRow(row, viewport()->width()).button.translated(r.topLeft()).contains(at);
  }
  // Set on every move, so the arrow returns when the mouse leaves the button or is over no row.
  viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QListView::mouseMoveEvent(event);
}

void EditorView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The rows are laid out again for the new width.
  if (viewport()->width() != laidOutWidth_) {
    // Remembering the width keeps a change in height alone from causing a new layout. The
    // delegate's cache needs no clearing here, as laidOut compares widths itself.
    laidOutWidth_ = viewport()->width();
    scheduleDelayedItemsLayout();
  }
}

}  // namespace tixo::records::editor::edr_editor
