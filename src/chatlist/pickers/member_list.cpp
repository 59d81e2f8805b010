/*
 * Shows the members of a chat room under a bar, an optional search field and a header that folds
 * the rows and switches between cards and a grid. allMembers() reads the room, a search narrows it
 * into shownMembers_, and rebuildRows() gives that list with the fold and grid flags to the model,
 * from which the delegate paints. updateUserList() asks the server for the member codes and then
 * takes the same path; typing, a pull and F5 lead to it. Painting and clicking must agree on the
 * grid's geometry, since the view knows rows, not tiles.
 */
#include "chatlist/pickers/member_list.h"

#include "chatlist/pickers/picker_rules.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "profile/profile_routes.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/group_separator.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/user_item_facts.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

using tixo::widgets::TinyUserFacts;
using tixo::widgets::TinyUserMark;

// Grid tiles: one size at every width (so the rows keep one height), in
// cells no wider than kMaxCell from the left edge.
constexpr qreal kTileSide = 52;
constexpr qreal kMaxCell = 120;
// The shares are taken of the drawn size: on a 52 tile the corner radius is about 22.2, the mark
// about 17.3 and the glyph in it about 10.8.
constexpr qreal kTileRadiusShare = 20.5 / 48.0;
constexpr qreal kTileTop = 10;
constexpr qreal kTileNameGap = 5;
constexpr qreal kTileNameHeight = 15;
constexpr qreal kTileDescHeight = 13;
constexpr qreal kTileBottom = 8;
constexpr qreal kGridSide = 8;
// The round mark at the photo's corner.
constexpr qreal kMarkShare = 16.0 / 48.0;
constexpr qreal kMarkIconShare = 10.0 / 16.0;
// Cards.
constexpr qreal kSide = 16;
constexpr qreal kCardPicture = 44;
constexpr qreal kCardGap = 12;
constexpr qreal kCardMark = 18;
constexpr QRgb kHoverColor = 0xFFF4F6F8u;
// The leading byte is alpha, 0x40 or about a quarter opaque, so the value goes through
// QColor::fromRgba(); the plain QColor(QRgb) constructor ignores alpha and would draw a solid
// line.
constexpr QRgb kPhotoBorder = 0x40707070u;
constexpr QRgb kCardBorder = 0xFFBABABAu;
constexpr QRgb kSearchIconColor = 0xFF757575u;
constexpr int kSearchHeight = 36;
// A pull this far down at the top of the list refreshes it.
constexpr int kPullDistance = 72;

// tile supplies the grid's texts and colours and the mark of both layouts; card supplies the title
// and description of the card layout.
struct MemberFacts {
  TinyUserFacts tile;
  tixo::chatlist::picker_rules::RowTexts card;
};

// Runs during painting and stores nothing, so changed facts show at the next repaint. With nobody
// signed in, an empty User stands in for the viewer because the rule functions are given a
// dereferenced one.
MemberFacts factsOf(User& u) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const UserPtr me = holder.userinfo ? holder.userinfo : std::make_shared<User>();
  MemberFacts f;
  f.tile = tixo::widgets::tinyUserFacts(u, u.userRelations(), *me, me->userRelations(),
                                        [](const User& user) { return getUserNameFromInfomation(user); });
  f.card = tixo::chatlist::picker_rules::rowTexts(u, *me);
  return f;
}

QString pictureOf(const User& u) { return u.userImageThumb.isEmpty() ? u.userImage : u.userImageThumb; }

void paintMark(QPainter& p, const TinyUserFacts& facts, const QRectF& box) {
  using tixo::widgets::Glyph;
  if (facts.mark == TinyUserMark::none) return;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(box.adjusted(-1, -1, 1, 1));
  p.setBrush(facts.markCircle);
  p.drawEllipse(box);
  // A mark without a case of its own keeps the person glyph at the common share. The viewer's own
  // glyph fills more of its circle: on an 18 mark it is 15.75 wide, the others 11.25.
  Glyph glyph = Glyph::person;
  qreal share = kMarkIconShare;
  switch (facts.mark) {
    case TinyUserMark::me:
      glyph = Glyph::me;
      share = 14.0 / 16.0;
      break;
    case TinyUserMark::heart:
      glyph = Glyph::heart;
      break;
    case TinyUserMark::twoPersons:
      glyph = Glyph::people;
      break;
    case TinyUserMark::group:
      glyph = Glyph::group;
      break;
    default:
      break;
  }
  const qreal s = box.width() * share;
  tixo::widgets::paintGlyph(p, glyph, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                            facts.markIcon);
  p.restore();
}

void paintPhoto(QPainter& p, tixo::chatlist::chat_list_row::ChatRowPictures* pictures, const User& u,
                const QPainterPath& clip, const QRectF& box) {
  // The image is used only once the state says loaded; without a picture source or an address the
  // state is failed, which leads to the default figure as well.
  QImage image;
  const QString address = pictureOf(u);
  const auto state = pictures && !address.isEmpty()
                         ? pictures->state(address, tixo::widgets::PictureCache::general, &image)
                         : tixo::chatlist::chat_list_row::ChatRowPictures::State::failed;
  p.save();
  // The clip gives the photo its shape and ends with restore(), so it does not cut what is painted
  // next. The white ground shows through transparent parts of a picture.
  p.setClipPath(clip);
  p.fillRect(box, Qt::white);
  // The default figure stands in until the picture arrives.
  tixo::widgets::drawCover(p,
                           state == tixo::chatlist::chat_list_row::ChatRowPictures::State::loaded
                               ? image
                               : VekoDefault::profile_default(),
                           box);
  p.restore();
}

QString elided(const QString& text, const QFont& font, qreal width) {
  // Line breaks become spaces first, so a text of several lines stays in its one-line box and is
  // cut by its full width.
  return QFontMetricsF(font).elidedText(QString(text).replace(u'\n', u' '), Qt::ElideRight, width);
}

}  // namespace

// --- model ---

void MemberListModel::setMembers(QList<UserPtr> members, bool grid, bool expanded) {
  // The three values decide together how many rows there are and what one row holds, so they
  // change inside one reset and the view does not see a mix of old and new.
  beginResetModel();
  members_ = std::move(members);
  grid_ = grid;
  expanded_ = expanded;
  endResetModel();
}

int MemberListModel::rowCount(const QModelIndex& parent) const {
  // Folding gives no rows but keeps members_, so unfolding needs no request.
  if (parent.isValid() || !expanded_) return 0;
  return grid_ ? tixo::chatlist::picker_rules::gridRowCount(members_.size()) : int(members_.size());
}

QList<UserPtr> MemberListModel::membersOfRow(int row) const {
  // The bound is rowCount(), not the list's size: in the grid a row holds several members, and a
  // folded model answers nothing for a leftover row number.
  if (row < 0 || row >= rowCount()) return {};
  return grid_ ? tixo::chatlist::picker_rules::gridRow(members_, row) : QList<UserPtr>{members_.at(row)};
}

QVariant MemberListModel::data(const QModelIndex& index, int role) const {
  // Only the accessible text comes through here; the delegate takes the users themselves from
  // membersOfRow().
  if (!index.isValid() || role != Qt::AccessibleTextRole) return {};
  QStringList names;
  for (const UserPtr& u : membersOfRow(index.row())) names << getUserNameFromInfomation(u);
  return names.join(QStringLiteral(", "));
}

// --- delegate ---

qreal MemberRowDelegate::cellWidth(qreal rowWidth) {
  // Both paint() and memberAt() take the cell from here. A row 376 wide leaves 360 to share among
  // the columns, and a cell stops growing at 120, which leaves the rest of a wide row empty on the
  // right.
  return std::min(kMaxCell, (rowWidth - 2 * kGridSide) / tixo::chatlist::picker_rules::kGridColumns);
}

int MemberRowDelegate::gridRowHeight() {
  // 10 + 52 + 5 + 15 + 13 + 8 gives 103, whatever the row's width.
  return int(
      std::ceil(kTileTop + kTileSide + kTileNameGap + kTileNameHeight + kTileDescHeight + kTileBottom));
}

QSize MemberRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const MemberListModel*>(index.model());
  // As wide as the list shows, so no row reaches under the scroll bar.
  const auto* view = qobject_cast<const QAbstractItemView*>(parent());
  const int width = view ? view->viewport()->width() : option.rect.width();
  return {width, model && model->isGrid() ? gridRowHeight() : kCardHeight};
}

void MemberRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto* model = qobject_cast<const MemberListModel*>(index.model());
  if (!model) return;
  const QList<UserPtr> members = model->membersOfRow(index.row());
  const QRectF rect(option.rect);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (model->isGrid()) {
    const qreal cell = cellWidth(rect.width());
    const qreal side = kTileSide;
    const QFont nameFont = tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Medium);
    const QFont descFont = tixo::widgets::lib_veko_ui::vekoFont(10);
    for (int i = 0; i < members.size(); ++i) {
      const UserPtr& u = members.at(i);
      // A null entry leaves its cell empty instead of pulling the others left, which keeps the
      // columns that memberAt() computes.
      if (!u) continue;
      const MemberFacts f = factsOf(*u);
      // With cells of 120 and the row at 0, the second tile (i = 1) starts at 128 and its photo at
      // 128 + (120 - 52) / 2 = 162.
      const qreal x = rect.left() + kGridSide + i * cell;
      const QRectF photo(x + (cell - side) / 2, rect.top() + kTileTop, side, side);
      const qreal radius = side * kTileRadiusShare;
      QPainterPath clip;
      clip.addRoundedRect(photo, radius, radius);
      paintPhoto(*p, pictures_, *u, clip, photo);
      p->setPen(QPen(QColor::fromRgba(kPhotoBorder), 1));
      p->setBrush(Qt::NoBrush);
      // Half a unit inward, so that the one-unit pen lies wholly inside the photo.
      p->drawRoundedRect(photo.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
      const qreal mark = side * kMarkShare;
      paintMark(*p, f.tile, QRectF(photo.right() - mark, photo.bottom() - mark, mark, mark));
      const qreal textWidth = cell - 4;
      const QRectF nameBox(x + 2, photo.bottom() + kTileNameGap, textWidth, kTileNameHeight);
      p->setFont(nameFont);
      p->setPen(f.tile.nameColor);
      p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter, elided(f.tile.nameLine, nameFont, textWidth));
      p->setFont(descFont);
      p->setPen(f.tile.descriptionColor);
      p->drawText(QRectF(x + 2, nameBox.bottom(), textWidth, kTileDescHeight),
                  Qt::AlignHCenter | Qt::AlignVCenter, elided(f.tile.descriptionLine, descFont, textWidth));
    }
  } else if (!members.isEmpty() && members.first()) {
    const UserPtr& u = members.first();
    if (option.state & QStyle::State_MouseOver) p->fillRect(rect, QColor::fromRgba(kHoverColor));
    const MemberFacts f = factsOf(*u);
    const QRectF photo(rect.left() + kSide, rect.center().y() - kCardPicture / 2, kCardPicture, kCardPicture);
    QPainterPath clip;
    clip.addEllipse(photo);
    paintPhoto(*p, pictures_, *u, clip, photo);
    p->setPen(QPen(QColor::fromRgba(kCardBorder), 1));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(photo.adjusted(0.5, 0.5, -0.5, -0.5));
    // The mark stands out of the photo's box by 2 to the right and below: with the row at 0 the
    // photo spans 16 to 60 and the mark 44 to 62.
    paintMark(*p, f.tile,
              QRectF(photo.right() - kCardMark + 2, photo.bottom() - kCardMark + 2, kCardMark, kCardMark));
    const qreal left = photo.right() + kCardGap;
    // A row narrower than picture and margins would otherwise give a negative text width.
    const qreal width = std::max<qreal>(0, rect.right() - kSide - left);
    const bool hasDesc = !f.card.description.isEmpty();
    // Title 21 and description 17 make a block of 38, so it starts 19 above the middle; a title
    // alone starts 10 above.
    const qreal top = rect.center().y() - (hasDesc ? 19 : 10);
    const QFont titleFont = tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold);
    p->setFont(titleFont);
    p->setPen(f.card.titleColor);
    p->drawText(QRectF(left, top, width, 21), Qt::AlignLeft | Qt::AlignVCenter,
                elided(f.card.title, titleFont, width));
    if (hasDesc) {
      const QFont descFont = tixo::widgets::lib_veko_ui::vekoFont(12);
      p->setFont(descFont);
      p->setPen(f.card.descriptionColor);
      p->drawText(QRectF(left, top + 21, width, 17), Qt::AlignLeft | Qt::AlignVCenter,
                  elided(f.card.description, descFont, width));
    }
  }
  p->restore();
}

// --- the screen ---

VekoChatMemberList::VekoChatMemberList(QString title, VekoChatDataPtr chatData, bool isNew, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      chatData_(chatData ? std::move(chatData) : std::make_shared<VekoChatData>()),
      isNew_(isNew) {
  setObjectName(QStringLiteral("VekoChatMemberList"));
  setAutoFillBackground(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The order in the column matters: bar, search row, list. rebuildHeader() looks up the list's
  // place, so it runs after the list has been added.
  rebuildBar();

  searchRow_ = new QWidget(this);
  searchRow_->setObjectName(QStringLiteral("memberSearchRow"));
  auto* row = new QHBoxLayout(searchRow_);
  row->setContentsMargins(16, 6, 10, 6);
  row->setSpacing(6);
  search_ = new QLineEdit(searchRow_);
  search_->setObjectName(QStringLiteral("memberSearch"));
  search_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_user_hint")));
  search_->setFixedHeight(kSearchHeight);
  search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor::fromRgba(kSearchIconColor), QSize(18, 18))),
      QLineEdit::LeadingPosition);
  clear_ = search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("cancel"), QColor::fromRgba(kSearchIconColor), QSize(18, 18))),
      QLineEdit::TrailingPosition);
  clear_->setObjectName(QStringLiteral("memberSearchClear"));
  clear_->setToolTip(getLocalizedLabel(QStringLiteral("close")));
  clear_->setVisible(false);
  row->addWidget(search_, 1);
  auto* close = new QToolButton(searchRow_);
  close->setObjectName(QStringLiteral("memberSearchClose"));
  close->setAutoRaise(true);
  close->setIconSize(QSize(22, 22));
  close->setIcon(
      QIcon(VekoIcons::tinted(QStringLiteral("close"), QColor::fromRgba(0xFF616161u), QSize(22, 22))));
  close->setAccessibleName(getLocalizedLabel(QStringLiteral("close")));
  row->addWidget(close);
  searchRow_->hide();
  column_->addWidget(searchRow_);

  QPointer<VekoChatMemberList> self(this);
  connect(clear_, &QAction::triggered, this, [this] {
    // All members at once; the emptied text then asks the server again.
    shownMembers_ = allMembers();
    rebuildRows();
    search_->clear();
  });
  connect(close, &QToolButton::clicked, this, [this] { searchHide(); });
  // A change of the text, clear() included, asks the server without a delay. Runs may overlap,
  // which updateUserList() meets by reading the text after its wait.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    tixo::detach(updateUserList(), QStringLiteral("member list search"));
  });

  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("memberRows"));
  model_ = new MemberListModel(list_);
  list_->setModel(model_);
  // The list must be the delegate's parent: sizeHint() finds the viewport, and so the row width,
  // through it.
  list_->setItemDelegate(
      new MemberRowDelegate(new tixo::chatlist::chat_list_row::ChatRowPictures(list_->viewport()), list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // The rows are laid out anew on a resize, so sizeHint() picks up the new viewport width.
  list_->setResizeMode(QListView::Adjust);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAccessibleName(getLocalizedLabel(title_));
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  column_->addWidget(list_, 1);

  // The members already in the room show at once, without waiting for the server.
  shownMembers_ = allMembers();
  rebuildHeader();
  rebuildRows();
  // The screen the shared dialogs go over, once it shows.
  tixo::Timer::singleShot(tixo::Millis{0}, this, [self] {
    if (self) NotificationsProvider::setContext(self.data());
  });
  // A new room does not ask at the start, but a search, a pull or F5 still does.
  if (!isNew_) tixo::detach(updateUserList(), QStringLiteral("member list start"));
}

VekoChatMemberList::~VekoChatMemberList() {
  // The field's listener goes with the screen, before the field does.
  if (search_) disconnect(search_, nullptr, this, nullptr);
}

QWidget* VekoChatMemberList::fromArgs(const tixo::routes::MemberListArgs& args) {
  QString title = args.title;
  if (title.isEmpty()) title = getLocalizedLabel(QStringLiteral("chat_partner"));
  return new VekoChatMemberList(std::move(title), args.chatData, args.isNew);
}

// Order is kept and the first of equal codes wins: 7, 0, 7, 9 gives 7, 9. Null entries are dropped
// as well.
QList<UserPtr> VekoChatMemberList::allMembers() const {
  QList<UserPtr> out;
  QSet<QString> seen;
  for (const UserPtr& u : std::as_const(chatData_->roomInfo()->members)) {
    if (!u || u->userCode == QLatin1String("0") || seen.contains(u->userCode)) continue;
    seen.insert(u->userCode);
    out << u;
  }
  return out;
}

// The search button comes from the options given to the bar's constructor, so showing or hiding it
// means putting a new bar in the old one's place.
void VekoChatMemberList::rebuildBar() {
  VekoNavigationBarOptions options;
  QPointer<VekoChatMemberList> self(this);
  // The search button stands only while the search row is hidden.
  if (!memberSearchVisible_) {
    options.onSearchEvent = [self] {
      if (self) self->seatchShow();
    };
  }
  auto* bar =
      new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(title_), std::move(options), this);
  if (bar_) {
    // replaceWidget() hands back the old layout item, which the caller owns, while the widget
    // itself stays. The widget is deleted later because this may run inside the old bar's own
    // search click.
    delete column_->replaceWidget(bar_, bar);
    bar_->hide();
    bar_->deleteLater();
  } else {
    column_->insertWidget(0, bar);
  }
  bar_ = bar;
}

void VekoChatMemberList::rebuildHeader() {
  VekoGroupSeparater::Options options;
  options.kind = GroupSeparatorType::members;
  // Counts the room's whole list, so a search does not change the number.
  options.count = int(chatData_->roomInfo()->members.size());
  options.expanded = membersExpanded_;
  options.grid = memberGridMode_;
  QPointer<VekoChatMemberList> self(this);
  // The pressed header goes only after its click has ended.
  options.onExpand = [self] {
    if (!self) return;
    tixo::Timer::singleShot(tixo::Millis{0}, self.data(), [self] {
      if (!self) return;
      if (self->membersExpanded_)
        self->groupListHide();
      else
        self->groupListShow();
    });
  };
  options.onView = [self] {
    if (!self) return;
    tixo::Timer::singleShot(tixo::Millis{0}, self.data(), [self] {
      if (!self) return;
      if (self->memberGridMode_)
        self->clickViewChangeList();
      else
        self->clickViewChangeGrid();
    });
  };
  auto* header = new VekoGroupSeparater(options, this);
  header->setObjectName(QStringLiteral("memberHeader"));
  if (separator_) {
    delete column_->replaceWidget(separator_, header);
    separator_->hide();
    separator_->deleteLater();
  } else {
    // On the first call the header goes directly above the list, which is below the search row.
    column_->insertWidget(column_->indexOf(list_), header);
  }
  separator_ = header;
}

void VekoChatMemberList::rebuildRows() {
  model_->setMembers(shownMembers_, memberGridMode_, membersExpanded_);
}

QCoro::Task<> VekoChatMemberList::updateUserList() {
  QPointer<VekoChatMemberList> self(this);
  // Chat and room are held by shared pointers across the wait, so the room takes the new codes and
  // is sorted even if the screen closes meanwhile; self guards what belongs to the screen.
  const VekoChatDataPtr chat = chatData_;
  const RoomMainPtr room = chat->roomInfo();
  QStringList codes;
  try {
    auto fetching = tixo::models::model_user::getCodesOfRoomMembers(room->roomCode);
    codes = co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("VekoChatMemberList.updateUserList() ") + QString::fromUtf8(e.what()));
    codes.clear();
  }
  // A failed request answers no codes: the room keeps the members it has.
  if (!codes.isEmpty()) room->memberCodes = codes;
  room->memberSort(true);
  if (!self) co_return;
  ++fetches_;
  // Read after the wait, so an answer to an earlier keystroke is filtered by what the field holds
  // now: if "ab" stands there when the answer for "a" arrives, the matches of "ab" show.
  const QString text = search_->text();
  if (text.isEmpty()) {
    shownMembers_ = allMembers();
    lastMemberSearchText_.clear();
  } else if (text != lastMemberSearchText_) {
    shownMembers_ = VEKO_INTERFACE_PROVIDER::searchMembers(allMembers(), text);
  }
  rebuildHeader();
  rebuildRows();
  Q_EMIT updated();
}

QCoro::Task<> VekoChatMemberList::_refreshList() {
  QPointer<VekoChatMemberList> self(this);
  auto updating = updateUserList();
  co_await updating;
  // Reached also after a failed request, since updateUserList() catches that failure itself.
  // Phones then give the heavy tap, if the hook is set.
  if (!self) co_return;
  if (!tixo::platform::isDesktop()) {
    if (const auto& heavy = tixo::widgets::platformUiHooks().heavyImpact) heavy();
  }
}

void VekoChatMemberList::groupListShow() {
  // Neither folding nor switching the view asks the server: the flag changes first, then the
  // header and the rows are built again from it.
  membersExpanded_ = true;
  rebuildHeader();
  rebuildRows();
}

void VekoChatMemberList::groupListHide() {
  membersExpanded_ = false;
  rebuildHeader();
  rebuildRows();
}

void VekoChatMemberList::clickViewChangeGrid() {
  memberGridMode_ = true;
  rebuildHeader();
  rebuildRows();
}

void VekoChatMemberList::clickViewChangeList() {
  memberGridMode_ = false;
  rebuildHeader();
  rebuildRows();
}

void VekoChatMemberList::seatchShow() {
  // Set before rebuildBar(), which reads it to leave out the search button. The row is shown
  // before the field gets the focus, as a hidden field cannot hold it.
  memberSearchVisible_ = true;
  searchRow_->show();
  rebuildBar();
  search_->setFocus();
}

void VekoChatMemberList::searchHide() {
  // The text and the filter stay.
  memberSearchVisible_ = false;
  searchRow_->hide();
  rebuildBar();
}

UserPtr VekoChatMemberList::memberAt(const QPoint& at) const {
  const QModelIndex index = list_->indexAt(at);
  if (!index.isValid()) return nullptr;
  const QList<UserPtr> members = model_->membersOfRow(index.row());
  if (!model_->isGrid()) return members.value(0);
  // The rectangle follows scrolling and stands for the one the delegate paints in, so the cell
  // computed from its width matches the drawn one.
  const QRect rect = list_->visualRect(index);
  const qreal cell = MemberRowDelegate::cellWidth(rect.width());
  // A row of 16 or less leaves no width for cells, and the division below would have no meaning.
  if (cell <= 0) return nullptr;
  // Inverse of paint(): with cells of 120 and the row at 0, x = 300 gives 292 / 120 = 2.43, column
  // 2. floor() matters left of the first cell: x = 5 gives -0.025 and so column -1, where a plain
  // cast would give 0.
  const int column = int(std::floor((at.x() - rect.left() - kGridSide) / cell));
  // The last row may hold fewer members than there are columns; a click past them hits nobody.
  if (column < 0 || column >= members.size()) return nullptr;
  return members.at(column);
}

void VekoChatMemberList::openProfile(const UserPtr& user) {
  // memberAt() answers null for a click beside the members, and such a click ends here.
  if (!user) return;
  openUserProfile(this, VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo(), chatData_->roomInfo(), user);
}

bool VekoChatMemberList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        pullFired_ = false;
        // -1 marks a press that cannot become a pull, because the list was not at its top.
        pullStartY_ = list_->verticalScrollBar()->value() == 0 ? int(e->position().y()) : -1;
        break;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Mouse tracking also sends moves without a button, hence the button test. A press at y =
        // 100 fires at 173, not at 172, and once until the next press.
        if ((e->buttons() & Qt::LeftButton) && pullStartY_ >= 0 && !pullFired_ &&
            e->position().y() - pullStartY_ > kPullDistance) {
          pullFired_ = true;
          tixo::detach(_refreshList(), QStringLiteral("member list pull"));
        }
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Kept before the reset. A release that ended a pull is consumed and opens no profile; a
        // plain one goes on to the view after the click has been handled.
        const bool pulled = pullFired_;
        pullStartY_ = -1;
        pullFired_ = false;
        if (!pulled && e->button() == Qt::LeftButton) openProfile(memberAt(e->position().toPoint()));
        return pulled;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void VekoChatMemberList::keyPressEvent(QKeyEvent* event) {
  // The keyboard's way to the same refresh as the pull; other keys go on to the base class.
  if (event->key() == Qt::Key_F5) {
    tixo::detach(_refreshList(), QStringLiteral("member list refresh"));
    return;
  }
  QWidget::keyPressEvent(event);
}

void installMemberListScreen() {
  // Ties the argument type to fromArgs(), which turns a MemberListArgs into this screen.
  tixo::shell::registerScreen<tixo::routes::MemberListArgs>(&VekoChatMemberList::fromArgs);
}
