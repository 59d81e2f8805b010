/*
 * Paints the admin screen's rooms and members as a hand-drawn scrolling tree and turns mouse
 * gestures on it into state changes, sheets and menus. refresh() flattens the shared state into
 * rows_, and layoutRows() derives from them the tops, total height and scroll ranges that painting
 * and hit testing both read. A press records its row and position and starts a timer; then either
 * the timer opens a menu or the release taps the row. Folding goes through the state's tree
 * controller, then refresh(), then the state's rebuild(). A change to room or member data that
 * leaves the visible rows alike must also change contentVersion, or refresh() asks for no repaint.
 */
#include "admin/admin_room_tree.h"

#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_manager_state.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "state/model_user_pool.h"
#include "widgets/context_menu.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace tixo::admin {

namespace {

constexpr qreal kCornerRadius = 15.375;
constexpr int kThumb = 36;
constexpr qreal kAvatarRadius = 12.8125;
constexpr int kAvatar = 30;
constexpr int kGap = 10;
constexpr int kRightMargin = 8;
constexpr int kConnectorCorner = 23;
constexpr int kConnectorArm = 20;
constexpr QRgb kMenuGrey = 0xFF5B5B5Bu;
constexpr QRgb kEmptyPicture = 0xFFF0F0F2u;
// Holding the left button this long opens the row's menu; moving further than the slop below
// before then cancels it.
constexpr tixo::Millis kLongPress{500};
constexpr int kLongPressSlop = 8;

// The few fonts of the rows, made once.
const QFont& treeFont(int px, QFont::Weight weight, bool italic = false) {
  // Callers keep a copy of the returned font, since a later insert may rehash the table and move
  // its entries.
  static QHash<int, QFont> made;
  // Size, weight and italic take separate bits: 15 px, weight 500, italic gives 983040 + 1000 + 1
  // = 984041. Weights stay far below 32768, so they never reach the size bits.
  const int key = px << 16 | int(weight) << 1 | int(italic);
  auto it = made.constFind(key);
  if (it == made.cend()) {
    QFont f = widgets::lib_veko_ui::vekoFont(px, weight);
    f.setItalic(italic);
    it = made.insert(key, f);
  }
  return *it;
}

// The text broken into at most maxLines lines of the width; the last one
// is lastWidth wide and ends in an ellipsis when text is left over.
QStringList layOutLines(const QString& text, const QFont& f, qreal width, qreal lastWidth, int maxLines) {
  QStringList out;
  if (text.isEmpty() || width <= 0) return out;
  QTextLayout layout(text, f);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int start = 0;
  while (out.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    const bool last = out.size() == maxLines - 1;
    // The last line may be given no width at all, as when a room's counts are wider than the row:
    // 100 - 130 = -30 becomes 1 here, so the layout still gets a positive width.
    line.setLineWidth(last ? std::max<qreal>(1, lastWidth) : width);
    const int length = line.textLength();
    // Text is left over when the last permitted line ends before the string does. The whole
    // remainder, not just this line's part, goes to elidedText, which is what makes the ellipsis
    // appear.
    if (last && start + length < text.size()) {
      const QFontMetrics metrics(f);
      out << metrics.elidedText(text.mid(start), Qt::ElideRight, int(std::max<qreal>(1, lastWidth)));
      start = int(text.size());
      break;
    }
    // Blanks at the break are dropped, so the measured width of a line ends at its last visible
    // character; paintRoom() places the counts by that width.
    out << text.mid(start, length).trimmed();
    start += length;
  }
  layout.endLayout();
  return out;
}

// The same, kept: the rows repaint with every scroll and change seldom.
QStringList wrapLines(const QString& text, const QFont& f, qreal width, qreal lastWidth, int maxLines) {
  static QHash<QString, QStringList> kept;
  // Everything that alters the result is in the key. The text comes last, so a "|" inside it
  // cannot be mistaken for the separator of an earlier field.
  const QString key = f.key() + u'|' + QString::number(width) + u'|' + QString::number(lastWidth) + u'|' +
                      QString::number(maxLines) + u'|' + text;
  if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
  // The cache is emptied whole at 8192 entries to bound its memory. Lists already handed out are
  // unaffected because they are returned by value.
  if (kept.size() >= 8192) kept.clear();
  return *kept.insert(key, layOutLines(text, f, width, lastWidth, maxLines));
}

// The outline runs from the top right corner leftwards, round two quarter arcs and back along the
// bottom; the right side stays square. The arc diameter is capped at the height so that the arcs
// cannot overlap: a radius of 15.375 on a height of 20 gives 20, not 30.75.
QPainterPath leftRounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  const qreal d = std::min(radius, r.height() / 2) * 2;
  path.moveTo(r.right(), r.top());
  path.lineTo(r.left() + d / 2, r.top());
  path.arcTo(QRectF(r.left(), r.top(), d, d), 90, 90);
  path.lineTo(r.left(), r.bottom() - d / 2);
  path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 180, 90);
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

}  // namespace

AdminRoomTree::AdminRoomTree(_LayoutAdminManagerViewState& state, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state) {
  setObjectName(QStringLiteral("admin_room_tree"));
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(palette);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(20);
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPress);
  // The flag is set before the menu opens so that the release ending this press is not taken as a
  // tap as well.
  connect(&longPress_, &Timer::timeout, this, [this] {
    longPressFired_ = true;
    if (state_.lastPointerPosition) openMenu(pressRow_, *state_.lastPointerPosition, true);
  });
  refresh();
}

AdminRoomTree::~AdminRoomTree() = default;

void AdminRoomTree::refresh() {
  QList<tree::TreeRow> rows = tree::visibleRows(state_.adminRoomList, state_.treeController);
  // Rows are compared by their own fields, so a renamed room or a changed member count behind the
  // same pointers goes unnoticed here. The version check below covers those changes.
  const auto same = [](const tree::TreeRow& a, const tree::TreeRow& b) {
    return a.kind == b.kind && a.expanded == b.expanded && a.hasChildren == b.hasChildren &&
           a.isLast == b.isLast && a.room == b.room && a.member == b.member && a.key == b.key;
  };
  if (shownVersion_ == state_.contentVersion &&
      std::equal(rows.cbegin(), rows.cend(), rows_.cbegin(), rows_.cend(), same))
    return;
  // The rows are replaced before layoutRows() runs, because tops_ has to match rows_ index for
  // index; the repaint is requested once both agree.
  rows_ = std::move(rows);
  shownVersion_ = state_.contentVersion;
  layoutRows();
  viewport()->update();
}

int AdminRoomTree::rowHeight(const tree::TreeRow& row) const {
  switch (row.kind) {
    case tree::RowKind::root:
      return kRootHeight;
    case tree::RowKind::room:
      return kRoomHeight;
    case tree::RowKind::member:
      return kMemberHeight;
  }
  return kMemberHeight;
}

// Each top is the sum of the heights above it: heights of 40, 50 and 30 would give tops 0, 40 and
// 90 and a total of 120. Must run after each change of rows_ or of the viewport's size.
void AdminRoomTree::layoutRows() {
  tops_.clear();
  tops_.reserve(rows_.size());
  int y = 0;
  for (const tree::TreeRow& row : std::as_const(rows_)) {
    tops_ << y;
    y += rowHeight(row);
  }
  totalHeight_ = y;
  verticalScrollBar()->setPageStep(viewport()->height());
  // The range is what does not fit: 900 of content in a 600 viewport scrolls from 0 to 300.
  // Content shorter than the viewport gives 0, not a negative range.
  verticalScrollBar()->setRange(0, std::max(0, totalHeight_ - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - viewport()->width()));
}

// Rows stretch with a wide viewport but stop shrinking at kWidth - 16; below that the horizontal
// bar gets a range.
int AdminRoomTree::contentWidth() const { return std::max(viewport()->width(), kWidth - 16); }

void AdminRoomTree::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

// Takes viewport coordinates and ignores x, so the blank area beside a row's indent still hits
// that row. Gives -1 above the first row, below the last and for an empty tree.
int AdminRoomTree::rowAt(const QPoint& point) const {
  const int y = point.y() + verticalScrollBar()->value();
  if (y < 0 || y >= totalHeight_) return -1;
  // The first top greater than y belongs to the row after the one hit. With tops 0, 40 and 90, y =
  // 40 finds index 2 and so returns row 1: a boundary belongs to the lower row.
  const auto it = std::upper_bound(tops_.cbegin(), tops_.cend(), y);
  return int(it - tops_.cbegin()) - 1;
}

// The result is in viewport coordinates with both scroll offsets taken off: a top of 90 scrolled
// by 30 lies at 60. An index out of range gives a null rectangle.
QRect AdminRoomTree::rowRect(int row) const {
  if (row < 0 || row >= rows_.size()) return {};
  return QRect(-horizontalScrollBar()->value(), tops_[row] - verticalScrollBar()->value(), contentWidth(),
               rowHeight(rows_[row]));
}

QRect AdminRoomTree::expanderRect(int row) const {
  const QRect r = rowRect(row);
  // This also guards the rows_ access below, since a null rectangle means the index was out of
  // range.
  if (r.isNull()) return {};
  const int x = r.left() + rows_[row].depth * kIndent;
  return QRect(x, r.top() + (r.height() - kExpander) / 2, kExpander, kExpander);
}

// Either sign is enough: the marker in the user's result message, or the same user code in the
// state's temporary list. Null entries of that list are skipped.
bool AdminRoomTree::countsAsTemporary(const User& user) const {
  if (user.resultMessage.contains(QLatin1String(models::model_user::kTemporaryUserMarker))) return true;
  for (const UserPtr& temp : std::as_const(state_.tempUserList))
    if (temp && temp->userCode == user.userCode) return true;
  return false;
}

// The name is followed by up to three pieces: count opens the bracket, rate follows inside it and
// close shuts it. An empty room has no count, so close is a plain blank and no stray bracket is
// left. A null room gives blank texts.
AdminRoomTree::RoomTexts AdminRoomTree::roomTexts(const RoomMainPtr& room) const {
  RoomTexts out;
  if (!room) return out;
  out.name = room->roomName;
  out.empty = room->members.isEmpty();
  if (!out.empty) {
    out.count = QStringLiteral(" (") + getCountedLabel(QStringLiteral("people_count"), room->members.size());
  }
  out.rate =
      tree::involvement_rate_widgt(room->members, [this](const User& u) { return countsAsTemporary(u); });
  out.close = out.empty ? QStringLiteral(" ") : QStringLiteral(") ");
  return out;
}

// --- painting ---

void AdminRoomTree::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  // An area outside the rows yields -1, which is raised to 0 to keep the index valid; what the
  // loop then draws outside the exposed area is clipped.
  const int first = std::max(0, rowAt(QPoint(0, event->rect().top())));
  for (int i = first; i < rows_.size(); ++i) {
    const QRect r = rowRect(i);
    // Tops ascend, so no later row can reach into the exposed area once one starts below it.
    if (r.top() > event->rect().bottom()) break;
    const tree::TreeRow& row = rows_[i];
    if (row.hasChildren) paintExpander(p, expanderRect(i), row.expanded);
    switch (row.kind) {
      case tree::RowKind::root:
        paintRoot(p, r, row);
        break;
      case tree::RowKind::room:
        paintRoom(p, r, row);
        break;
      case tree::RowKind::member:
        paintMember(p, r, row);
        break;
    }
  }
}

void AdminRoomTree::paintExpander(QPainter& p, const QRect& r, bool open) {
  p.drawPixmap(r.topLeft(), adminGlyph(open ? QStringLiteral("arrow_down") : QStringLiteral("arrow_right"),
                                       QColor(0x50, 0x50, 0x50), kExpander));
}

// Draws the grey placeholder first and the picture over it once loaded, so a row is complete at
// each repaint whether its address is empty, still loading or failed.
void AdminRoomTree::paintPicture(QPainter& p, const QRectF& box, qreal radius, const QString& address,
                                 bool shadow) {
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  if (shadow) p.fillPath(clip.translated(0, 0.5), QColor(0, 0, 0, 128));
  p.fillPath(clip, QColor::fromRgba(kEmptyPicture));
  if (address.isEmpty()) return;
  // One loader is kept for each address, shared by the rows that show it, and load() is called
  // only when the entry is created. Without this, each repaint would start another download.
  tixo::widgets::NetworkPicture* picture = pictures_.value(address);
  if (!picture) {
    picture = new tixo::widgets::NetworkPicture(this);
    pictures_.insert(address, picture);
    // Connected before load() so that a state change signalled during that call still causes a
    // repaint.
    connect(picture, &tixo::widgets::NetworkPicture::stateChanged, viewport(), qOverload<>(&QWidget::update));
    picture->load(address);
  }
  if (picture->state() != tixo::widgets::NetworkPicture::State::loaded || picture->image().isNull()) return;
  const QImage& image = picture->image();
  // Cropped to fill the box.
  const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  // The scaled picture is centred and its overhang clipped: 200 x 100 in a 36 x 36 box becomes 72
  // x 36, and 18 pixels are lost on either side.
  const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                      scaled.width(), scaled.height());
  // The saved state is restored afterwards, otherwise the clip would cut off the texts drawn next
  // with the same painter.
  p.save();
  p.setClipPath(clip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image);
  p.restore();
}

void AdminRoomTree::paintRoot(QPainter& p, const QRect& r, const tree::TreeRow& row) {
  const int x = r.left() + row.depth * kIndent + kExpander + 4;
  const QRectF ground(x, r.top() + 4, r.right() - x, r.height() - 8);
  p.fillPath(leftRounded(ground, kCornerRadius), QColor::fromRgba(tree::kRootGround));
  const QColor ink = QColor::fromRgba(tree::kRootText);
  p.drawPixmap(QPointF(x + 8, r.center().y() - 10), adminGlyph(QStringLiteral("list"), ink, 20));
  p.setFont(treeFont(14, QFont::Bold));
  p.setPen(ink);
  const QRect text(x + 8 + 20 + kGap, r.top(), r.right() - (x + 8 + 20 + kGap) - kRightMargin, r.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetrics(p.font()).elidedText(rootLine(), Qt::ElideRight, text.width()));
}

// Counts the state's own lists rather than rows_, so the figures are not the number of rows
// currently visible.
QString AdminRoomTree::rootLine() const {
  return tree::rootText(state_.memberRows.size(), state_.adminRoomList.size());
}

// The row must carry a room, which is dereferenced here. The name wraps to two lines at most, and
// the counts, in a smaller font, continue from the end of its last line.
void AdminRoomTree::paintRoom(QPainter& p, const QRect& r, const tree::TreeRow& row) {
  const int x = r.left() + row.depth * kIndent + kExpander + 4;
  const QRectF ground(x, r.top() + 3, r.right() - x, r.height() - 6);
  p.fillPath(leftRounded(ground, kCornerRadius), QColor::fromRgba(tree::kRoomGround));
  const QRectF thumb(x + 4, r.center().y() - kThumb / 2.0, kThumb, kThumb);
  paintPicture(p, thumb, kCornerRadius, row.room->roomImageThumb, true);

  const RoomTexts texts = roomTexts(row.room);
  const QFont nameFont = treeFont(15, QFont::Medium, texts.empty);
  const QFont small = treeFont(12, QFont::Medium);
  const QFontMetricsF smallMetrics(small);
  // Measured before the name is laid out, because a second line has to leave this much free: with
  // a width of 200 and a suffix of 70 it may take 130.
  const qreal suffixWidth = smallMetrics.horizontalAdvance(texts.count) +
                            smallMetrics.horizontalAdvance(texts.rate.text) +
                            smallMetrics.horizontalAdvance(texts.close);
  const qreal left = thumb.right() + kGap;
  const qreal width = r.right() - kRightMargin - left;
  const QStringList lines = wrapLines(texts.name, nameFont, width, width - suffixWidth, 2);
  const QFontMetricsF nameMetrics(nameFont);
  const qreal lineHeight = nameMetrics.height();
  qreal y = r.center().y() - lineHeight * std::max<qsizetype>(1, lines.size()) / 2.0;
  p.setFont(nameFont);
  p.setPen(texts.empty ? QColor(Qt::red) : QColor(Qt::black));
  qreal end = left;
  for (const QString& line : lines) {
    p.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               line);
    end = left + nameMetrics.horizontalAdvance(line);
    y += lineHeight;
  }
  // The loop has already moved y past the last line, so one line height is taken off again to put
  // the counts beside it.
  const QRectF lastLine(end, y - lineHeight, r.right() - end, lineHeight);
  p.setFont(small);
  qreal at = lastLine.left();
  // Each piece has its own colour and so its own draw call, with "at" carrying the position on.
  // The box is a pixel wider than the text, but the step is not, so the pieces join without a gap.
  auto piece = [&](const QString& text, const QColor& colour) {
    if (text.isEmpty()) return;
    p.setPen(colour);
    p.drawText(QRectF(at, lastLine.top(), smallMetrics.horizontalAdvance(text) + 1, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    at += smallMetrics.horizontalAdvance(text);
  };
  piece(texts.count, Qt::black);
  piece(texts.rate.text, texts.rate.colour);
  piece(texts.close, Qt::black);
}

// The connector runs down the middle of the expander column at the row's depth. A null member
// still gets its connector and an empty avatar, but no texts.
void AdminRoomTree::paintMember(QPainter& p, const QRect& r, const tree::TreeRow& row) {
  const int x = r.left() + row.depth * kIndent + kExpander / 2;
  const QColor line = QColor::fromRgba(tree::kConnector);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // The last member gets a corner: 23 pixels down, then a 20 pixel arm whose row is the final one
  // of those 23. The others get a line of full height, so that neighbouring rows join into one
  // stroke.
  if (row.isLast) {
    p.fillRect(QRect(x, r.top(), 1, kConnectorCorner), line);
    p.fillRect(QRect(x, r.top() + kConnectorCorner - 1, kConnectorArm, 1), line);
  } else {
    p.fillRect(QRect(x, r.top(), 1, r.height()), line);
  }
  p.restore();
  const QRectF avatar(x + kConnectorArm + 4, r.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
  paintPicture(p, avatar, kAvatarRadius, row.member ? row.member->userImageThumb : QString(), true);
  if (!row.member) return;
  // memberLines() is handed a local copy instead of the user object shared with the state's lists.
  User copy = *row.member;
  const tree::MemberLines lines = tree::memberLines(copy);
  const qreal left = avatar.right() + kGap;
  const qreal width = r.right() - kRightMargin - left;
  const QFont nameFont = treeFont(14, QFont::Bold, lines.temporary);
  const QFont subFont = treeFont(11, QFont::Light, lines.temporary);
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF subMetrics(subFont);
  const QStringList subLines = wrapLines(lines.sub, subFont, width, width, 3);
  // Name and sub lines are centred as one block: a name of 20 and two sub lines of 14 make 48, so
  // drawing starts 24 above the middle.
  const qreal total = nameMetrics.height() + subMetrics.height() * subLines.size();
  qreal y = r.center().y() - total / 2;
  p.setFont(nameFont);
  p.setPen(lines.temporary ? QColor::fromRgba(tree::kTemporaryName) : QColor(Qt::black));
  p.drawText(QRectF(left, y, width, nameMetrics.height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetrics(nameFont).elidedText(lines.name, Qt::ElideRight, int(width)));
  y += nameMetrics.height();
  p.setFont(subFont);
  p.setPen(QColor::fromRgba(lines.temporary ? tree::kTemporarySubLine : tree::kSubLine));
  for (const QString& sub : subLines) {
    p.drawText(QRectF(left, y, width, subMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, sub);
    y += subMetrics.height();
  }
}

// --- gestures ---

void AdminRoomTree::tapRow(int row, const QPoint& point) {
  if (row < 0 || row >= rows_.size()) return;
  // Copied, not referenced: the calls below can replace rows_, as refresh() does, and a reference
  // into it would dangle.
  const tree::TreeRow entry = rows_[row];
  // The expander is tested before the row kind, with 3 extra pixels on each side, so a tap on the
  // arrow folds the node and does not open a sheet as well.
  if (entry.hasChildren && expanderRect(row).adjusted(-3, -3, 3, 3).contains(point)) {
    state_.treeController.toggleNodeExpanded(entry.key);
    refresh();
    state_.rebuild();
    return;
  }
  switch (entry.kind) {
    case tree::RowKind::root:
      tixoDebugPrint(QStringLiteral("treenode onDoubleTap()"));
      if (state_.mounted()) state_.openSheet(state_.sheetTitles.allMembers, QString());
      break;
    case tree::RowKind::room:
      state_.openRoomSheetByTitle(entry.room);
      break;
    // A tap on a member does nothing; its commands are reached through the menu.
    case tree::RowKind::member:
      break;
  }
}

void AdminRoomTree::openMenu(int row, const QPoint& globalPos, bool longPress) {
  // The index may be -1 or beyond the rows. Both cases leave the entry null and lead to the panel
  // menu, the same as for the root row.
  const tree::TreeRow* entry = row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
  if (!entry || entry->kind == tree::RowKind::root) {
    showPanelMenu(globalPos);
    return;
  }
  if (entry->kind == tree::RowKind::room) {
    showRoomMenu(state_, this, globalPos, entry->room, longPress);
    return;
  }
  showMemberMenu(state_, this, globalPos, entry->room, entry->member, longPress);
}

QList<TixoPopupMenuItem> AdminRoomTree::panelMenuEntries(QPoint position) {
  // The menu entries may outlive the tree, so they hold a guarded pointer. Each closes the menu
  // first and then acts only if the tree still exists.
  QPointer<AdminRoomTree> self(this);
  QList<TixoPopupMenuItem> entries;
  entries << TixoPopupMenuItem(
      [self, position] {
        vekoContextMenu().close();
        if (self) showOurRoomMakeAndEditDialog(self->state_, self, ToolCmdMethod::create, position, nullptr);
      },
      getLocalizedLabel(QStringLiteral("우리의 방 만들기")),
      adminMenuIcon(QStringLiteral("add_mono"), kMenuGrey));
  entries << TixoPopupMenuItem(
      [self] {
        vekoContextMenu().close();
        if (!self) return;
        // The order matters: collapsing last would fold the root too and hide the rooms. This way
        // the root stays open with its rooms folded.
        self->state_.treeController.collapseAll();
        self->state_.treeController.expandNode(TreeNodeKey::owner(QString::fromLatin1(kTreeRootKey)));
        self->refresh();
        self->state_.rebuild();
      },
      getLocalizedLabel(QStringLiteral("모두 접기")), adminMenuIcon(QStringLiteral("pin"), kMenuGrey));
  entries << TixoPopupMenuItem(
      [self] {
        vekoContextMenu().close();
        if (!self) return;
        self->state_.treeController.expandAll();
        self->refresh();
        self->state_.rebuild();
      },
      getLocalizedLabel(QStringLiteral("모두 펴기")), adminMenuIcon(QStringLiteral("pin"), kMenuGrey));
  return entries;
}

void AdminRoomTree::showPanelMenu(const QPoint& globalPos) {
  // show() is detached, so this method returns without waiting for the menu to finish.
  tixo::detach(vekoContextMenu().show(this, globalPos, panelMenuEntries(globalPos)),
               QStringLiteral("room tree panel menu"));
}

void AdminRoomTree::mousePressEvent(QMouseEvent* event) {
  pressGlobal_ = event->globalPosition().toPoint();
  // Stored before the timer starts, since the long press handler opens its menu at this position
  // and does nothing without one.
  state_.lastPointerPosition = pressGlobal_;
  pressRow_ = rowAt(event->position().toPoint());
  longPressFired_ = false;
  if (event->button() == Qt::LeftButton) longPress_.start();
  event->accept();
}

void AdminRoomTree::mouseMoveEvent(QMouseEvent* event) {
  // The distance is the sum of both axes: a move of 5 and 3 makes 8 and keeps the press, 5 and 4
  // makes 9 and stops the timer. Only the long press is cancelled; a release on the same row still
  // taps it.
  if (longPress_.isActive() &&
      (event->globalPosition().toPoint() - pressGlobal_).manhattanLength() > kLongPressSlop)
    longPress_.stop();
  event->accept();
}

void AdminRoomTree::mouseReleaseEvent(QMouseEvent* event) {
  longPress_.stop();
  // A release after a fired long press ends here, because the menu was already that gesture's
  // result.
  if (event->button() != Qt::LeftButton || longPressFired_) return;
  const QPoint at = event->position().toPoint();
  const int row = rowAt(at);
  // Press and release must hit the same row. If both missed the rows, the two are -1 and tapRow()
  // ignores the call.
  if (row == pressRow_) tapRow(row, at);
  event->accept();
}

void AdminRoomTree::contextMenuEvent(QContextMenuEvent* event) {
  // Stops a pending long press, which could otherwise open a second menu over this one.
  longPress_.stop();
  openMenu(rowAt(event->pos()), event->globalPos(), false);
  event->accept();
}

}  // namespace tixo::admin
