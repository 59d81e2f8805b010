/*
 * Shows a sheet's rows as a table and turns mouse, keyboard and wheel input into changes of those
 * rows. The grid builds its model, header and delegate, fits the columns and then hands the state
 * a manager through which the rows can be replaced later. Header and delegate paint from caches of
 * shaped texts and check box pictures, and they test clicks against the geometry they paint with.
 * An edit runs from the editor through the model, which stores it in the row, to the grid's
 * callback and on to onGridCellChanged.
 */
#include "admin/admin_grid_view.h"

#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_manager_state.h"
#include "foundation/debug_channels.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tixo::admin {

// A font and its metrics, made once: every cell of every paint uses them.
struct FontAndMetrics {
  // The font has to stay declared before the metrics: members are built in order of declaration,
  // and the metrics are made from the font.
  QFont font;
  QFontMetrics metrics;
  explicit FontAndMetrics(QFont f) : font(std::move(f)), metrics(font) {}
};

namespace {

constexpr QRgb kTemporaryRed = 0xFFEE0000u;
constexpr QRgb kTitleGround = 0xFFF7F7F9u;
constexpr QRgb kLine = 0xFFE3E3E8u;
// The alpha is 0x1A, 26 of 255, so the ground beneath stays visible.
constexpr QRgb kCheckedGround = 0x1A6EA9E6u;
constexpr QRgb kCheckBorder = 0xFFB5B5BCu;
constexpr int kCellPadding = 8;
constexpr int kMenuIcon = 16;
constexpr int kSortMark = 8;
constexpr int kIconGap = 6;
// An edited row's tint: its colour at a tenth.
constexpr int kTintAlpha = 26;
constexpr tixo::Millis kLongPress{500};
// Distance across and down added together: 5 across and 4 down make 9, which ends the long press.
constexpr int kLongPressSlop = 8;

// The looks are made at first use, since Qt's fonts need the application object. They live until
// the program ends, so the references stay valid and shapedText can use their addresses in its
// key.
const FontAndMetrics& cellLook(const GridColumn& column) {
  // The drawn member columns use the normal weight; the invite-code columns
  // the grid's own light cells.
  static const FontAndMetrics normal(widgets::lib_veko_ui::vekoFont(12, QFont::Normal));
  static const FontAndMetrics light(widgets::lib_veko_ui::vekoFont(12, QFont::Light));
  return column.renderer == Renderer::plain ? light : normal;
}
const QFont& cellFont(const GridColumn& column) { return cellLook(column).font; }
const FontAndMetrics& titleLook() {
  static const FontAndMetrics title(widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  return title;
}
const QFont& titleFont() { return titleLook().font; }

void drawCheckBox(QPainter& p, const QRectF& box, bool checked) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAccentBlue));
    p.drawRoundedRect(box, 3, 3);
    QPainterPath mark;
    // The corners are shares of the box, so the mark scales with it: in a box of 20 they lie at
    // (5, 10.4), (8.6, 14) and (15.2, 6.4).
    mark.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
    mark.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  } else {
    p.setPen(QPen(QColor::fromRgba(kCheckBorder), 1.2));
    p.setBrush(Qt::white);
    // A stroke is centred on its path. Without the half unit inwards, half of the border would
    // fall outside the box and be cut off by the picture's edge.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }
  p.restore();
}

// The two check boxes, drawn once per pixel ratio: every row shows one.
void paintCheckBox(QPainter& p, const QRect& box, bool checked) {
  static QHash<QString, QPixmap> made;
  const qreal dpr = p.device() ? std::max<qreal>(1.0, p.device()->devicePixelRatioF()) : 1.0;
  // The height isn't part of the key; the callers pass square boxes, so the width stands for both.
  // A box with another height would get the wrong picture.
  const QString key = QString::number(dpr) + (checked ? u'1' : u'0') + QString::number(box.width());
  auto it = made.constFind(key);
  if (it == made.cend()) {
    // Rounded up, so that a fractional ratio cuts nothing off: a box of 15 at ratio 1.25 needs
    // 18.75 and gets 19 device pixels.
    QPixmap picture(QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
      // The inner block ends this painter before the picture is copied into the hash.
      QPainter pp(&picture);
      drawCheckBox(pp, QRectF(0, 0, box.width(), box.height()), checked);
    }
    it = made.insert(key, picture);
  }
  p.drawPixmap(box.topLeft(), *it);
}

// The width of a text in a font: the advances of its characters, each
// measured once (the grid measures thousands of short cells at load).
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : metrics_(font) {}
  // Adds up single characters, so kerning between neighbours isn't counted and the sum can differ
  // a little from the shaped text.
  qreal of(const QString& text) {
    qreal sum = 0;
    for (QChar c : text) {
      auto it = advances_.constFind(c.unicode());
      if (it == advances_.cend()) it = advances_.insert(c.unicode(), metrics_.horizontalAdvance(c));
      sum += *it;
    }
    return sum;
  }

 private:
  QFontMetricsF metrics_;
  QHash<char16_t, qreal> advances_;
};

class GridManager : public SheetGridManager {
 public:
  explicit GridManager(AdminSheetGrid* grid) : SheetGridManager(grid), grid_(grid) {}
  // Going through the model's setRows keeps a sort in force for the new rows.
  void replaceRows(const GridRows& rows) override {
    grid_->gridModel()->setRows(rows);
    grid_->viewport()->update();
  }

 private:
  AdminSheetGrid* grid_;
};

}  // namespace

// --- delegate ---

const QStaticText& AdminGridDelegate::shapedText(const QString& text, const FontAndMetrics& look,
                                                 int width) const {
  // The text comes last in the key: the two parts before it are plain digits and letters, so a bar
  // inside the text can't make two keys alike.
  const QString key = QString::number(quintptr(&look), 16) + u'|' + QString::number(width) + u'|' + text;
  if (const auto it = shaped_.constFind(key); it != shaped_.cend()) return *it;
  // Clearing or inserting can drop or move entries, so a returned reference holds only until the
  // next call. paint draws with it at once.
  if (shaped_.size() >= kMaxShaped) shaped_.clear();
  QStaticText shaped(look.metrics.elidedText(text, Qt::ElideRight, width));
  // Left to its default, QStaticText guesses the format, and a cell text that looks like markup
  // would be drawn as rich text.
  shaped.setTextFormat(Qt::PlainText);
  shaped.prepare(QTransform(), look.font);
  return *shaped_.insert(key, shaped);
}

AdminGridDelegate::AdminGridDelegate(AdminSheetGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

AdminGridDelegate::~AdminGridDelegate() = default;

void AdminGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const AdminGridModel* model = grid_->gridModel();
  const GridColumn* column = model->columnAt(index.column());
  const GridRowPtr row = model->rowAt(index.row());
  if (!column || !row) return;
  const QRect cell = option.rect;
  // The viewport's ground is white; only tinted and checked rows fill.
  if (row->state == RowState::updated && row->tint.isValid()) {
    // Works on a copy, so the row keeps its own colour and alpha.
    QColor tint = row->tint;
    tint.setAlpha(kTintAlpha);
    p->fillRect(cell, tint);
  }
  // Laid over the tint and nearly see-through, so a row that is both edited and checked shows
  // both.
  if (row->checked) p->fillRect(cell, QColor::fromRgba(kCheckedGround));

  p->save();
  // Chips scrolled sideways can reach past the cell. The restore below lifts the clip again before
  // the lines are drawn.
  p->setClipRect(cell);
  if (column->renderer == Renderer::room) {
    paintRoomCell(*p, grid_->roomLayout(index, cell));
  } else {
    QRect textRect = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
    if (column->rowCheck) {
      const QRect box = grid_->checkBoxRect(cell);
      paintCheckBox(*p, box, row->checked);
      textRect.setLeft(box.right() + kCellPadding);
    }
    // Temporary rows are written in red, except in plain columns.
    const bool red = column->renderer != Renderer::plain && row->isTemporary();
    p->setPen(red ? QColor::fromRgba(kTemporaryRed) : QColor(Qt::black));
    const FontAndMetrics& look = cellLook(*column);
    p->setFont(look.font);
    const QStaticText& text = shapedText(tixo::admin::displayText(*column, *row), look, textRect.width());
    // drawStaticText takes the top left corner, not a baseline. A text 16 high in a cell 36 high
    // starts (36 - 16) / 2 = 10 below the top.
    p->drawStaticText(
        QPointF(textRect.left(), textRect.top() + (textRect.height() - text.size().height()) / 2), text);
  }
  p->restore();

  p->save();
  // Drawn after the grounds, which would cover them. A cell draws its right and bottom edge; its
  // other two edges are the lines of its neighbours.
  p->setPen(QColor::fromRgba(kLine));
  p->drawLine(cell.topRight(), cell.bottomRight());
  p->drawLine(cell.bottomLeft(), cell.bottomRight());
  p->restore();

  if (option.state & QStyle::State_HasFocus) {
    p->save();
    p->setPen(QPen(QColor::fromRgba(kAccentBlue), 1.5));
    p->setBrush(Qt::NoBrush);
    // Half the pen's width inwards keeps the whole frame inside the cell, where a neighbour's
    // painting can't cut into it.
    p->drawRect(QRectF(cell).adjusted(0.75, 0.75, -0.75, -0.75));
    p->restore();
  }
}

QWidget* AdminGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
  const GridColumn* column = grid_->gridModel()->columnAt(index.column());
  if (!column) return nullptr;
  if (column->kind == ColumnKind::select) {
    auto* box = new QComboBox(parent);
    box->setFont(cellFont(*column));
    // Without options the box starts empty, and setEditorData then adds the cell's present value.
    if (column->options) box->addItems(*column->options);
    return box;
  }
  auto* line = new QLineEdit(parent);
  line->setFont(cellFont(*column));
  line->setFrame(false);
  return line;
}

void AdminGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString value = index.data(Qt::EditRole).toString();
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    int at = box->findText(value);
    // A value that isn't among the options is put on top and chosen. With options A and B and the
    // value C, the box lists C, A, B; closing it untouched then leaves the cell as it was.
    if (at < 0) {
      box->insertItem(0, value);
      at = 0;
    }
    box->setCurrentIndex(at);
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(value);
}

void AdminGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // Both editors pass a QString, the one type the model takes as a cell value. The model also
    // drops an unchanged text.
    model->setData(index, box->currentText(), Qt::EditRole);
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
}

void AdminGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
  // One pixel in on each side, so the cell's lines stay visible round the editor.
  editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}

// Gets the view's mouse events before an editor opens. Returning true uses the event up, so a
// double click handled here doesn't start an edit as well; false leaves it to the view.
bool AdminGridDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  const bool press = event->type() == QEvent::MouseButtonPress;
  const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
  if (!press && !doubleClick) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  AdminGridModel* model = grid_->gridModel();
  const GridColumn* column = model->columnAt(index.column());
  const GridRowPtr row = model->rowAt(index.row());
  if (!column || !row) return false;
  const QPoint at = mouse->position().toPoint();
  // The box takes clicks up to 4 pixels outside it. The second click of a double click has its own
  // event type, so a double click on the box toggles it once.
  if (column->rowCheck && press && grid_->checkBoxRect(option.rect).adjusted(-4, -4, 4, 4).contains(at)) {
    model->setChecked(index.row(), !row->checked);
    return true;
  }
  if (column->renderer != Renderer::room) return false;
  // Uses the layout that paint uses, scroll position included, so a click meets the chip that is
  // drawn there.
  const RoomCellHit hit = hitRoomCell(grid_->roomLayout(index, option.rect), at);
  _LayoutAdminManagerViewState& state = grid_->adminState();
  const QPoint global = mouse->globalPosition().toPoint();
  // The add icon answers to a press, the empty tail to a double click; a single click on the tail
  // goes on to the view and selects the cell.
  const bool add = (press && hit.kind == RoomCellHit::Kind::addIcon) ||
                   (doubleClick && hit.kind == RoomCellHit::Kind::tail);
  if (add) {
    // A row without a member leaves this null, and the request is opened all the same.
    const UserPtr member = row->member() ? state.userByCode(row->member()->userCode) : nullptr;
    popUp_function_for_tinyRoomWidget_cmd_addRoom(
        state, grid_, global,
        AddRoomRequest{grid_->sheetIndex(), member, state.sheetRoom(grid_->sheetIndex())});
    return true;
  }
  if (press && hit.kind == RoomCellHit::Kind::chipClose) {
    removeMemberFromRoomChip(state, grid_, grid_->sheetIndex(), row, hit.code);
    return true;
  }
  return false;
}

// --- header ---

AdminGridHeader::AdminGridHeader(AdminSheetGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
  // A header made by hand isn't clickable at first, and sectionClicked, which drives the sorting,
  // would not be sent.
  setSectionsClickable(true);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setStretchLastSection(false);
  setDefaultSectionSize(AdminSheetGrid::kDefaultColumnWidth);
  setMinimumSectionSize(36);
  setFixedHeight(AdminSheetGrid::kTitleHeight);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(this, &QHeaderView::sectionClicked, grid, &AdminSheetGrid::cycleSort);
}

// Starts from the section's position in the viewport, so it follows sideways scrolling. It has to
// match the box that paintSection draws.
QRect AdminGridHeader::checkRect(int logicalIndex) const {
  const int x = sectionViewportPosition(logicalIndex);
  return QRect(x + kCellPadding, (height() - AdminSheetGrid::kCheckBox) / 2, AdminSheetGrid::kCheckBox,
               AdminSheetGrid::kCheckBox);
}

QRect AdminGridHeader::menuRect(int logicalIndex) const {
  // A section that starts at 100 and is 120 wide ends at 220, so its icon starts at 220 - 8 - 16 =
  // 196.
  const int right = sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex);
  return QRect(right - kCellPadding - kMenuIcon, (height() - kMenuIcon) / 2, kMenuIcon, kMenuIcon);
}

void AdminGridHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  const AdminGridModel* model = grid_->gridModel();
  const GridColumn* column = model ? model->columnAt(logicalIndex) : nullptr;
  p->save();
  p->fillRect(rect, QColor::fromRgba(kTitleGround));
  p->setPen(QColor::fromRgba(kLine));
  p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  // The column is null whenever the model is, so the code after this return can use the model
  // without another test.
  if (!column) {
    p->restore();
    return;
  }
  QRect textRect = rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
  if (column->rowCheck) {
    const QRect box(rect.left() + kCellPadding, rect.top() + (rect.height() - AdminSheetGrid::kCheckBox) / 2,
                    AdminSheetGrid::kCheckBox, AdminSheetGrid::kCheckBox);
    // Worked out from the rows at each paint; the header keeps no check state that could fall
    // behind.
    paintCheckBox(*p, box, model->allChecked());
    textRect.setLeft(box.right() + kCellPadding);
  }
  if (column->enableContextMenu) {
    const QRect menu(rect.right() - kCellPadding - kMenuIcon, rect.top() + (rect.height() - kMenuIcon) / 2,
                     kMenuIcon, kMenuIcon);
    p->drawPixmap(menu.topLeft(),
                  adminGlyph(QStringLiteral("more_vert"), QColor(0x8A, 0x8A, 0x92), kMenuIcon));
    // The text gives up room from the right, first to the menu icon and then to the sort mark, so
    // the mark stands left of the icon. A new mark has to shrink textRect in the same way.
    textRect.setRight(menu.left() - kIconGap);
  }
  if (model->sortColumn() == logicalIndex) {
    // A small triangle: up for ascending, down for descending.
    const QRectF mark(textRect.right() - kSortMark, rect.center().y() - kSortMark / 2.0, kSortMark,
                      kSortMark);
    QPainterPath path;
    if (model->sortOrder() == Qt::AscendingOrder) {
      path.moveTo(mark.left(), mark.bottom());
      path.lineTo(mark.center().x(), mark.top());
      path.lineTo(mark.right(), mark.bottom());
    } else {
      path.moveTo(mark.left(), mark.top());
      path.lineTo(mark.center().x(), mark.bottom());
      path.lineTo(mark.right(), mark.top());
    }
    path.closeSubpath();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, QColor(0x50, 0x50, 0x50));
    textRect.setRight(int(mark.left()) - kIconGap);
  }
  p->setFont(titleFont());
  p->setPen(Qt::black);
  const QString key = QString::number(textRect.width()) + u'|' + column->title;
  auto title = titles_.constFind(key);
  if (title == titles_.cend()) {
    // Dragging a section's edge makes a new width, and so a new key, step by step. The limit keeps
    // those from piling up.
    if (titles_.size() >= 256) titles_.clear();
    QStaticText shaped(titleLook().metrics.elidedText(column->title, Qt::ElideRight, textRect.width()));
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(QTransform(), titleLook().font);
    title = titles_.insert(key, shaped);
  }
  p->drawStaticText(
      QPointF(textRect.left(), textRect.top() + (textRect.height() - title->size().height()) / 2), *title);
  p->restore();
}

void AdminGridHeader::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int section = logicalIndexAt(at);
  const AdminGridModel* model = grid_->gridModel();
  const GridColumn* column = model ? model->columnAt(section) : nullptr;
  if (column && event->button() == Qt::LeftButton) {
    // Returning without the base class keeps a click on the box or the menu icon from also
    // counting as a click on the title, which would change the sort.
    if (column->rowCheck && checkRect(section).adjusted(-4, -4, 4, 4).contains(at)) {
      grid_->gridModel()->setAllChecked(!model->allChecked());
      viewport()->update();
      return;
    }
    if (column->enableContextMenu && menuRect(section).adjusted(-4, -4, 4, 4).contains(at)) {
      grid_->showColumnMenu(section, event->globalPosition().toPoint());
      return;
    }
  }
  QHeaderView::mousePressEvent(event);
}

// --- grid ---

AdminSheetGrid::AdminSheetGrid(_LayoutAdminManagerViewState& state, int sheetIndex, QWidget* parent)
    : QTableView(parent), state_(state), sheetIndex_(sheetIndex) {
  setObjectName(QStringLiteral("admin_sheet_grid"));
  state_.setGridContextFunctionSetup(sheetIndex_);
  // An index past the end of the state's lists gives a grid without columns or rows.
  const GridColumns columns =
      sheetIndex_ < state_.sheetColumns.size() ? state_.sheetColumns[sheetIndex_] : GridColumns{};
  model_ = new AdminGridModel(columns, this);
  model_->setRows(sheetIndex_ < state_.sheetRows.size() ? state_.sheetRows[sheetIndex_] : GridRows{});
  header_ = new AdminGridHeader(this);
  setHorizontalHeader(header_);
  setModel(model_);
  setItemDelegate(new AdminGridDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One height for the rows: they are not measured by content, and the Fixed mode keeps them from
  // being resized by hand.
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // White ground, no frame; the cells draw their own light lines (a style
  // sheet per grid would cost every new sheet a polish).
  setFrameShape(QFrame::NoFrame);
  setShowGrid(false);
  QPalette ground = palette();
  ground.setColor(QPalette::Base, Qt::white);
  setPalette(ground);

  // The callbacks hold this grid. The model is its child, so it doesn't outlive it.
  model_->onCheckChanged = [this] {
    header_->viewport()->update();
    state_.onRowCheckChanged();
  };
  model_->onCellChanged = [this](const GridRowPtr& row, Field field, const QString& before,
                                 const QString& after) {
    onGridCellChanged(state_, this, sheetIndex_, row, field, before, after);
  };
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPress);
  connect(&longPress_, &Timer::timeout, this, [this] {
    // mousePressEvent stores the position before it starts the timer, so the menu opens where the
    // button went down.
    if (state_.lastPointerPosition) openMemberMenu(*state_.lastPointerPosition);
  });

  // Has to come after setModel, which gives the view the selection model that this connects to.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [](const QModelIndex& current) {
    tixoDebugPrint(QStringLiteral("onSelected: row ") + QString::number(current.row()) +
                   QStringLiteral(" column ") + QString::number(current.column()));
  });

  manager_ = new GridManager(this);
  // The grid has loaded.
  fitColumns();
  // Comes last: once the state holds the manager it can replace rows, which needs the model in
  // place.
  state_.onGridLoaded(sheetIndex_, manager_);
}

AdminSheetGrid::~AdminSheetGrid() = default;

QRect AdminSheetGrid::checkBoxRect(const QRect& cell) const {
  return QRect(cell.left() + kCellPadding, cell.top() + (cell.height() - kCheckBox) / 2, kCheckBox,
               kCheckBox);
}

RoomCellLayout AdminSheetGrid::roomLayout(const QModelIndex& index, const QRect& cell) const {
  const GridRowPtr row = model_->rowAt(index.row());
  if (!row) return {};
  const RoomMainPtr sheetRoom = state_.sheetRoom(sheetIndex_);
  std::optional<QString> sheetCode;
  if (sheetRoom) sheetCode = sheetRoom->roomCode;
  // A code without a known room gives no name; what to show then is left to layoutRoomCell.
  const auto nameOf = [this](const QString& code) -> std::optional<QString> {
    if (const RoomMainPtr room = state_.lastRoomByCode(code)) return room->roomName;
    return std::nullopt;
  };
  return layoutRoomCell(roomCodesOf(row->text(Field::room)), nameOf, sheetCode, cell, chipScroll(row.get()));
}

// Measures the shown rows, not just those in view, so scrolling brings up no wider cell. With
// cells up to 70 and a title of 60 with a menu, the title side counts: 60 + 22 + 14 = 96, plus 16
// padding makes 112.
int AdminSheetGrid::contentWidth(int column) const {
  const GridColumn* c = model_->columnAt(column);
  if (!c) return kDefaultColumnWidth;
  TextWidths cells(cellFont(*c));
  qreal widest = 0;
  for (const GridRowPtr& row : model_->rows())
    widest = std::max(widest, cells.of(tixo::admin::displayText(*c, *row)));
  qreal title = QFontMetricsF(titleFont()).horizontalAdvance(c->title);
  if (c->enableContextMenu) title += kMenuIcon + kIconGap;
  // Room for the sort mark is kept even while the column isn't sorted, so sorting doesn't cut the
  // title short.
  title += kSortMark + kIconGap;
  qreal extra = 2 * kCellPadding;
  if (c->rowCheck) extra += kCheckBox + kCellPadding;
  return int(std::ceil(std::max(widest, title) + extra));
}

void AdminSheetGrid::fitColumns() {
  for (int c = 0; c < model_->columnCount(); ++c) {
    const GridColumn* column = model_->columnAt(c);
    if (column && isRoomColumn(*column)) {
      // Room cells scroll their chips, so their content isn't measured. The factor applies to the
      // present width: this relies on the default width being set, and a second run would widen
      // the column again.
      setColumnWidth(c, columnWidth(c) * kRoomWidthFactor);
    } else {
      setColumnWidth(c, contentWidth(c));
    }
  }
}

QMenu* AdminSheetGrid::makeColumnMenu(int column) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("admin_column_menu"));
  menu->addAction(QStringLiteral("Auto fit"), this,
                  [this, column] { setColumnWidth(column, contentWidth(column)); });
  QAction* hide =
      menu->addAction(QStringLiteral("Hide column"), this, [this, column] { setColumnHidden(column, true); });
  int shown = 0;
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) ++shown;
  // Hidden columns don't count here, so the entry is greyed out once a single column is left.
  hide->setEnabled(shown > 1);
  QMenu* set = menu->addMenu(QStringLiteral("Set columns"));
  for (int c = 0; c < model_->columnCount(); ++c) {
    QAction* toggle = set->addAction(model_->columnAt(c)->title);
    toggle->setCheckable(true);
    toggle->setChecked(!isColumnHidden(c));
    // Connected after setChecked, so setting the first mark doesn't run the handler.
    connect(toggle, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
  }
  return menu;
}

void AdminSheetGrid::showColumnMenu(int column, const QPoint& globalPos) {
  QMenu* menu = makeColumnMenu(column);
  // A new menu is made for each opening. As a child of the grid it would otherwise stay until the
  // grid goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}

void AdminSheetGrid::cycleSort(int column) {
  const GridColumn* c = model_->columnAt(column);
  if (!c || !c->enableSorting) return;
  // Clicks on one title go round in three steps: ascending, descending, the sheet's own order.
  // Another title starts at ascending.
  if (model_->sortColumn() != column) {
    model_->sort(column, Qt::AscendingOrder);
  } else if (model_->sortOrder() == Qt::AscendingOrder) {
    model_->sort(column, Qt::DescendingOrder);
  } else {
    model_->clearSort();
  }
  header_->viewport()->update();
}

void AdminSheetGrid::openMemberMenu(const QPoint& globalPos) {
  if (sheetIndex_ < 0 || sheetIndex_ >= state_.sheetTabs.size()) return;
  if (sheetKindOf(state_.sheetTabs[sheetIndex_].title) == SheetKind::inviteCodes) return;
  // Read from the state's list and not from the model, so the menu gets the members in the sheet's
  // order whatever the sort.
  const GridRows shown = sheetIndex_ < state_.sheetRows.size() ? state_.sheetRows[sheetIndex_] : GridRows{};
  GridRows checked;
  // Built anew at each opening, before it is known whether a row is checked; with none checked the
  // list stays empty and no menu appears.
  state_.selectedUsers.clear();
  for (const GridRowPtr& row : shown) {
    if (!row || !row->checked || !row->member()) continue;
    checked << row;
    state_.selectedUsers << User::fromJson(row->userinfo());
  }
  if (checked.isEmpty()) return;
  showPopupMenu_for_GridView(state_, this, globalPos, state_.selectedUsers, checked, sheetIndex_);
}

void AdminSheetGrid::keyPressEvent(QKeyEvent* event) {
  // Enter opens the editor of the current cell. The key is accepted even when there is nothing to
  // edit, so it doesn't travel on to the parent widget.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QModelIndex current = currentIndex();
    if (state() != QAbstractItemView::EditingState && current.isValid() &&
        (model_->flags(current) & Qt::ItemIsEditable)) {
      edit(current);
    }
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void AdminSheetGrid::mousePressEvent(QMouseEvent* event) {
  pressGlobal_ = event->globalPosition().toPoint();
  state_.lastPointerPosition = pressGlobal_;
  if (event->button() == Qt::LeftButton) longPress_.start();
  QTableView::mousePressEvent(event);
}

void AdminSheetGrid::mouseMoveEvent(QMouseEvent* event) {
  // Moving beyond the slop means a drag, and the member menu must not open in the middle of it.
  if (longPress_.isActive() &&
      (event->globalPosition().toPoint() - pressGlobal_).manhattanLength() > kLongPressSlop)
    longPress_.stop();
  QTableView::mouseMoveEvent(event);
}

void AdminSheetGrid::mouseReleaseEvent(QMouseEvent* event) {
  longPress_.stop();
  QTableView::mouseReleaseEvent(event);
}

void AdminSheetGrid::contextMenuEvent(QContextMenuEvent* event) {
  // A held right button or a menu key must not leave the timer running, or the member menu could
  // open a second time.
  longPress_.stop();
  openMemberMenu(event->globalPos());
  event->accept();
}

void AdminSheetGrid::wheelEvent(QWheelEvent* event) {
  // Over a room cell, a sideways turn (or Shift and the wheel) scrolls that
  // cell's chips.
  const QModelIndex index = indexAt(event->position().toPoint());
  const GridColumn* column = model_->columnAt(index.column());
  const int sideways = event->angleDelta().x() != 0               ? event->angleDelta().x()
                       : (event->modifiers() & Qt::ShiftModifier) ? event->angleDelta().y()
                                                                  : 0;
  // An upright turn without Shift gives 0 and goes on to the table, which scrolls its rows as
  // usual.
  if (column && column->renderer == Renderer::room && sideways != 0) {
    const GridRowPtr row = model_->rowAt(index.row());
    const QRect cell = visualRect(index);
    const RoomCellLayout layout = roomLayout(index, cell);
    // How far the chips can scroll: content of 400 with a tail of 50 in a cell of 250 leaves 100.
    // It is negative when they fit, and the inner max then keeps the clamp's upper bound at 0.
    const qreal room = layout.contentWidth - layout.tail.width() - cell.width();
    // A usual wheel notch is 120, so it moves the chips by 30. From 80, a turn of -120 gives 110,
    // held to a limit of 100.
    const qreal next = std::clamp(chipScroll(row.get()) - sideways / 4.0, 0.0, std::max<qreal>(0.0, room));
    // Kept by row object and not by row number, so the position stays with its row when the grid
    // is sorted.
    chipScroll_.insert(row.get(), next);
    viewport()->update(cell);
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

}  // namespace tixo::admin
