/*
 * Lays out the tiles from which a new group is started and draws the card of a single group. The
 * board uses no Qt layout: its constructor creates the tiles, and place() computes their positions
 * for a given width. That one function serves both the size queries, which only measure, and the
 * resize event, which also moves the tiles. Taps are reported through the callbacks in the
 * options, which may be empty.
 */
#include "membership/group_board.h"

#include "foundation/labels.h"
#include "membership/group_rules.h"
#include "membership/membership_icons.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::membership {

namespace {

// A plain widget that calls a function when tapped. A QWidget subclass paints its style sheet
// background only with WA_StyledBackground set.
class ClickTile : public QWidget {
 public:
  ClickTile(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the tile, so a press can be cancelled by dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QWidget* addTile(std::function<void()> onTap, QWidget* parent) {
  auto* tile = new ClickTile(std::move(onTap), parent);
  tile->setObjectName(QStringLiteral("board_add_tile"));
  // The selector names the tile itself; a bare background rule would be inherited by the labels
  // inside.
  tile->setStyleSheet(QStringLiteral("#board_add_tile { background: #E3EFFB; border-radius: 16px; }"));
  auto* v = new QVBoxLayout(tile);
  v->setContentsMargins(16, 16, 16, 16);
  v->setSpacing(6);
  auto* icon = new QLabel(tile);
  icon->setPixmap(tintedIcon(QStringLiteral("add_circle"), QColor::fromRgba(0xFF3D7CC9u), 32));
  v->addWidget(icon);
  // The tile's height comes from place(), so this stretch takes the spare room and keeps the icon
  // at the top and the texts at the bottom.
  v->addStretch();
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("그룹 만들기")), tile);
  title->setFont(widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  v->addWidget(title);
  auto* subtitle = new QLabel(getLocalizedLabel(QStringLiteral("학교, 기업, 단체 등을 빠르게 생성")), tile);
  subtitle->setWordWrap(true);
  subtitle->setFont(widgets::lib_veko_ui::vekoFont(12));
  subtitle->setStyleSheet(QStringLiteral("color: #5F6B7A;"));
  v->addWidget(subtitle);
  return tile;
}

QWidget* typeChip(GroupType type, const QString& icon, std::function<void()> onTap, QWidget* parent) {
  auto* chip = new ClickTile(std::move(onTap), parent);
  chip->setObjectName(QStringLiteral("board_chip"));
  // All chips share one object name; this property tells them apart.
  chip->setProperty("groupType", models::group_type::nameText(type));
  chip->setStyleSheet(
      QStringLiteral("#board_chip { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  auto* mark = new QLabel(chip);
  mark->setPixmap(tintedIcon(icon, QColor(0x42, 0x42, 0x42), 18));
  row->addWidget(mark);
  auto* label = new QLabel(group_rules::boardLabel(type), chip);
  label->setObjectName(QStringLiteral("board_chip_label"));
  label->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: #424242;"));
  row->addWidget(label, 1);
  return chip;
}

}  // namespace

QString boardIconFor(GroupType type) {
  switch (type) {
    case GroupType::CORP:
      return QStringLiteral("office");
    case GroupType::CHURCH:
      return QStringLiteral("church");
    case GroupType::COMMUNITY:
      return QStringLiteral("crowd");
    case GroupType::FAMILY:
      return QStringLiteral("family");
    case GroupType::UNDEFINED:
      return QStringLiteral("group_small");
    // Types without a case of their own, including ones added later, get the school drawing.
    default:
      return QStringLiteral("school");
  }
}

// tiles_ and spans_ run in parallel, with the add tile at index 0. The body and the callbacks read
// options_, because the parameter has already been moved from.
GroupPinterestBoard::GroupPinterestBoard(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("GroupPinterestBoard"));
  tiles_.append(addTile(
      [this] {
        if (options_.onAdd) options_.onAdd();
      },
      this));
  spans_.append(0);  // from the grid
  for (GroupType type : options_.types) {
    const QString icon = options_.iconFor ? options_.iconFor(type) : boardIconFor(type);
    tiles_.append(typeChip(
        type, icon,
        [this, type] {
          if (options_.onTypeSelected) options_.onTypeSelected(type);
        },
        this));
    spans_.append(group_rules::kChipSpan);
  }
  // With the height-for-width flag set, a parent layout asks heightForWidth for the height instead
  // of using the one in sizeHint.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Puts the tiles, in order, where they can sit highest, and returns the total height. With move
// false nothing is moved, but columns_ is still updated, so columns() tells of the last width
// measured, not necessarily the one on screen. Say there are four columns with gap 10 and a
// 152-high add tile takes two: a two-column chip 44 high goes beside it at y = 0, and the next one
// below that at y = 54.
int GroupPinterestBoard::place(int width, bool move) const {
  const int inner = qMax(1, width - 2 * options_.margin);
  const group_rules::BoardGrid grid = group_rules::boardGrid(inner);
  columns_ = grid.columns;
  const int gap = options_.spacing;
  // For an inner width of 360, four columns and gap 10 this is (360 - 30) / 4 = 82.5; a tile
  // spanning two is 82.5 * 2 + 10 = 175 wide.
  const double columnWidth = double(inner - (grid.columns - 1) * gap) / grid.columns;
  QList<int> heights(grid.columns, 0);
  int bottom = 0;
  for (int i = 0; i < tiles_.size(); ++i) {
    // Limited to the column count: a wider span would leave the search below without a single
    // candidate.
    const int span = qMin(grid.columns, i == 0 ? grid.addTileSpan : spans_[i]);
    // The lowest run of `span` columns takes the tile.
    int best = 0;
    int bestTop = INT_MAX;
    for (int c = 0; c + span <= grid.columns; ++c) {
      const int top = *std::max_element(heights.begin() + c, heights.begin() + c + span);
      // Strictly less, so among equally high places the leftmost wins.
      if (top < bestTop) {
        bestTop = top;
        best = c;
      }
    }
    const int w = int(columnWidth * span + gap * (span - 1));
    const int h = i == 0 ? group_rules::kAddTileHeight : tiles_[i]->sizeHint().height();
    // Top 0 means the columns are still empty; the first row gets no gap above it.
    const int y = bestTop == 0 ? 0 : bestTop + gap;
    const int x = options_.margin + int(best * (columnWidth + gap));
    if (move) tiles_[i]->setGeometry(x, y + options_.margin, w, h);
    // The covered columns all take the tile's bottom, so room left under a higher neighbour is not
    // filled later.
    for (int c = best; c < best + span; ++c) heights[c] = y + h;
    bottom = qMax(bottom, y + h);
  }
  // heights and bottom are counted without the margin; the top and bottom margins come in here.
  return bottom + 2 * options_.margin;
}

int GroupPinterestBoard::heightForWidth(int width) const { return place(width, false); }

QSize GroupPinterestBoard::sizeHint() const { return QSize(360, place(360, false)); }

void GroupPinterestBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The one place where the tiles get their geometry.
  place(width(), true);
}

// --- the group card ---

VekoGroupCardWidget::VekoGroupCardWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("VekoGroupCardWidget"));
  setCursor(Qt::PointingHandCursor);
  const int w = int(options_.width);
  setFixedWidth(w);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 5);
  v->setSpacing(5);
  auto* frame = new QWidget(this);
  frame->setFixedSize(w, 100);
  // This code turns the card into an "add" tile, with a plus mark in place of picture and badge.
  if (options_.groupcode == QLatin1String("add_group")) {
    frame->setObjectName(QStringLiteral("group_card_add"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral(
        "#group_card_add { background: rgba(0,0,0,10); border: 1px solid white; border-radius: 20px; }"));
    auto* add = new QLabel(frame);
    add->setPixmap(tintedIcon(QStringLiteral("add_circle"), QColor(0x90, 0x90, 0x90), 40));
    add->setAlignment(Qt::AlignCenter);
    add->setGeometry(0, 0, w, 100);
  } else {
    QWidget* picture = widgets::lib_veko_ui::veko_buildImageContainer(
        options_.imageAddress, options_.thumbnailAddress, w, 100, 20, Qt::white, frame);
    picture->setGeometry(0, 0, w, 100);
    if (showsBadge()) {
      auto* badge = new QLabel(frame);
      badge->setObjectName(QStringLiteral("group_card_badge"));
      badge->setFixedSize(24, 24);
      badge->setAlignment(Qt::AlignCenter);
      badge->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 12px; }"));
      badge->setPixmap(tintedIcon(QStringLiteral("chat_bubble"),
                                  QColor::fromRgba(widgets::lib_veko_ui::kVekoMainColor), 14));
      // For a card 171 wide: 171 - 7.5 - 24 = 139.5, cut to 139.
      badge->move(int(w - 7.5 - 24), 7);
    }
  }
  v->addWidget(frame);
  auto* texts = new QWidget(this);
  auto* t = new QVBoxLayout(texts);
  t->setContentsMargins(10, 0, 0, 0);
  t->setSpacing(1);
  // Cut to 140; the texts keep this width whatever the card's width is.
  const int textWidth = int(140.22);
  // Adds one line of text, shortened with an ellipsis when it is too wide; the tooltip keeps the
  // full text. It captures locals by reference, so it must not outlive the constructor.
  const auto line = [&](const QString& text, int size, QFont::Weight weight, const char* name) {
    auto* label = new QLabel(texts);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = widgets::lib_veko_ui::vekoFont(size, weight);
    label->setFont(font);
    label->setFixedWidth(textWidth);
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth));
    label->setToolTip(text);
    label->setStyleSheet(QStringLiteral("color: rgba(0,0,0,191);"));
    t->addWidget(label);
  };
  line(options_.name, 14, QFont::Bold, "group_card_name");
  line(options_.description, 10, QFont::Normal, "group_card_description");
  v->addWidget(texts);
}

bool VekoGroupCardWidget::showsBadge() const {
  return options_.groupcode != QLatin1String("add_group") && options_.unreadCount >= 1;
}

void VekoGroupCardWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && options_.onTap)
    options_.onTap();
}

}  // namespace tixo::membership
