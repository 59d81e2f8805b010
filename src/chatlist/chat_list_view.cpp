/*
 * Builds the chat list's screen and links it to its ChatListState. The state selects and orders
 * the rooms and calls rebuildRows, which renews the separator and fills the model; the model
 * prepares each row's data once, and the delegate paints from that. Input runs the other way: the
 * slide pane, the menu and the bar turn clicks into calls on the state. The state is created first
 * because the other parts read it, and started last because its sources may call back into the
 * widgets.
 */
#include "chatlist/chat_list_view.h"

#include "chatlist/chat_list_row.h"
#include "chatlist/chat_list_rules.h"
#include "chatlist/chat_list_slide.h"
#include "chatlist/pickers/member_list.h"
#include "chatlist/pickers/picker_screens.h"
#include "domain/display_names.h"
#include "domain/room_title.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/veko_interface_provider.h"
#include "widgets/ad_banner.h"
#include "widgets/group_separator.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"
#include "widgets/slidable_row.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kSearchCloseIcon = 20;
constexpr QRgb kSearchCloseColor = 0xFF616161u;
constexpr int kInviteIcon = 22;
constexpr QRgb kInviteColor = 0xFF424242u;
// Hover tooltips of the header controls stay this long.
constexpr int kTooltipShownMs = 2000;
}  // namespace

// --- model ---

void ChatListModel::setRooms(QList<VekoChatDataPtr> rooms) {
  // A full reset makes the view forget its current index and selection, so no QModelIndex may be
  // kept across this call.
  beginResetModel();
  rows_.clear();
  rows_.reserve(rooms.size());
  for (VekoChatDataPtr& chat : rooms) {
    Row row;
    const RoomMainPtr room = chat->roomInfo();
    const auto title = tixo::domain::get_roomtitle_helper::getAndsetRoomTitle(room);
    tixo::chatlist::chat_list_row::RowData& d = row.data;
    d.title = tixo::domain::get_roomtitle_helper::getRoomTitle(*room, title);
    d.description = chat->recentMessageString();
    const QString time = chat->recentMessageTime();
    // A room without a recent message has an empty time; it stays empty text and is not parsed as
    // a date.
    d.time = time.isEmpty() ? QString()
                            : tixo::foundation::lib_veko_data_foundation::vekoChatListTimeFormat(
                                  tixo::foundation::lib_veko_data_foundation::GetDateTimeFromString(time));
    d.badge = chat->getUnReadCount();
    d.memberCount = int(room->memberCodes.size());
    d.roomType = room->roomType;
    d.privateType = room->privateType;
    d.pinned = room->pined;
    d.favorite = room->favorite;
    d.muted = room->mute;
    d.allowChat = room->allowChat;
    d.thumbImage = title.thumbImage;
    // These fields are filled before d goes to factsFor, whose answer decides whether the collage
    // is built at all.
    d.overrideImage = room->overrideRoomImage;
    // The collage needs the members only when the row shows one.
    if (tixo::widgets::listCardLayout(tixo::chatlist::chat_list_row::factsFor(d, 0)).collage) {
      // A room without a group code looks its members up under "0", the code the state also gives
      // to a missing group.
      d.collage = tixo::widgets::multipleProfileMembers(
          room->groupCode.isEmpty() ? QStringLiteral("0") : room->groupCode, room->memberCodes);
    }
    // The chat is moved out last, since the lines above still read through it. The rooms parameter
    // is this method's own copy, so the state's list keeps its chats.
    row.chat = std::move(chat);
    rows_.append(std::move(row));
  }
  endResetModel();
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_.at(index.row());
  // The pin, mute, member count and chat flags are answered live from the room, while title,
  // description, time and badge come from the copy made in setRooms. Painting uses that copy
  // throughout, so a room just muted reports it through MutedRole at once but looks muted only
  // after the next setRooms.
  const RoomMain& room = *row.chat->storedRoomInfo();
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return row.data.title;
    case DescriptionRole:
      return row.data.description;
    case TimeRole:
      return row.data.time;
    case BadgeRole:
      return row.data.badge;
    case PinnedRole:
      return room.pined;
    case MutedRole:
      return room.mute;
    case MemberCountRole:
      return int(room.memberCodes.size());
    case AllowChatRole:
      return room.allowChat;
    default:
      return {};
  }
}

// --- delegate ---

QSize ChatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The same height for every row is what allows setUniformItemSizes(true) on the list; rows of
  // differing height would be laid out wrongly with it.
  return {option.rect.width(), kRowHeight};
}

void ChatListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // slide_ is null until the view's constructor sets it and again once its destructor has begun;
  // rows then paint unshifted.
  const qreal offset = slide_ ? slide_->offsetFor(index.row()) : 0;
  if (offset <= 0) {
    paintRow(p, option, index);
    return;
  }
  // Slid open: the row moves left and its action pane shows behind it.
  p->save();
  // The clip is set before the shift, so it stays on the row's real place. With a row from x 0 to
  // 400 and an offset of 60, the content lands at -60 to 340; the part left of 0 is cut and 340 to
  // 400 stays free for the pane.
  p->setClipRect(option.rect);
  p->translate(-offset, 0);
  paintRow(p, option, index);
  // Undoes the shift first, because paintPane expects the row's real rectangle.
  p->restore();
  slide_->paintPane(p, option.rect, index.row());
}

void ChatListDelegate::paintRow(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto* model = qobject_cast<const ChatListModel*>(index.model());
  const tixo::chatlist::chat_list_row::RowData* row = model ? model->rowData(index.row()) : nullptr;
  // A foreign model, or a row without data, paints nothing.
  if (!row) return;
  tixo::chatlist::chat_list_row::paintRow(*p, QRectF(option.rect), *row,
                                          option.state & QStyle::State_MouseOver, pictures_);
}

// --- view ---

VekoChatListView::VekoChatListView(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("VekoChatListView"));
  state_ = new ChatListState(std::move(group), roomType, announceOnStart, this);
  state_->context = this;
  // Asked anew at each rebuild. It is false while this constructor runs, so the state cannot call
  // rebuildRows before the list and the filler exist.
  state_->isShown = [this] { return isVisible(); };
  state_->onRebuild = [this] { rebuildRows(); };
  auto& holder = VEKO_INTERFACE_INSTANCE();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeTopBar());
  const UserPtr me = holder.userinfo;
  // The state is this widget's first child and Qt deletes children in order of creation, so the
  // card and the bar briefly outlive it. Their callbacks therefore hold a guarded pointer and test
  // it.
  QPointer<ChatListState> state(state_);
  auto* card = new VekoUserProfileCard(
      tixo::foundation::lib_veko_data_foundation::getUserNameFromInfomation(me),
      me ? me->userDesc : QString(), me ? me->userImage : QString(),
      [state] {
        if (state) state->openOwnProfile();
      },
      this);
  column->addWidget(card);
  addAttendanceButton(card);
  column->addWidget(
      tixo::widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(state_->group()->type, this));

  searchBar_ = new QWidget(this);
  auto* searchRow = new QHBoxLayout(searchBar_);
  search_ = new QLineEdit(searchBar_);
  search_->setObjectName(QStringLiteral("chatListSearch"));
  search_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_chatroom_hint")));
  search_->setClearButtonEnabled(true);
  search_->setFixedHeight(36);
  auto* close = new QToolButton(searchBar_);
  close->setObjectName(QStringLiteral("chatListSearchClose"));
  close->setAutoRaise(true);
  close->setIconSize(QSize(kSearchCloseIcon, kSearchCloseIcon));
  close->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("close"), QColor::fromRgba(kSearchCloseColor),
                                         QSize(kSearchCloseIcon, kSearchCloseIcon))));
  close->setAccessibleName(getLocalizedLabel(QStringLiteral("close")));
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(close);
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { state_->setSearchText(text); });
  connect(close, &QToolButton::clicked, this, [this] { setSearchVisible(false); });
  searchBar_->hide();
  column->addWidget(searchBar_);

  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("chatListRooms"));
  model_ = new ChatListModel(list_);
  list_->setModel(model_);
  auto* delegate = new ChatListDelegate(list_);
  delegate->setPictures(new tixo::chatlist::chat_list_row::ChatRowPictures(list_->viewport()));
  list_->setItemDelegate(delegate);
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSpacing(0);
  // Mouse input on the rows belongs to the slide pane (clicks included); the
  // keyboard keeps the list's own menu key and Enter.
  ChatListSlide::Callbacks slideCalls;
  slideCalls.onOpened = [this](int row) { state_->handleSlideActionChanged(row); };
  // Capturing this is sound here because the destructor deletes the slide object before the view's
  // parts go.
  slideCalls.onAction = [this](tixo::widgets::slidable_row::Action action, const VekoChatDataPtr& chat) {
    runAction(action, chat);
  };
  slideCalls.onClicked = [this](int row, const QPoint& at) { onRowClicked(row, at); };
  slide_ = new ChatListSlide(list_, model_, std::move(slideCalls), this);
  delegate->setSlide(slide_);
  // The keyboard's menu key arrives as a context menu event, and this policy turns it into the
  // signal that showRowMenu answers.
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &VekoChatListView::showRowMenu);
  // This serves the Enter key; mouse clicks come through onClicked, as the slide object keeps
  // presses from the list.
  connect(list_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { state_->openRoom(model_->roomAt(index.row())); });
  column->addWidget(list_, 1);
  // Takes the list's room while the rooms are folded away, so that the
  // header keeps its place at the top.
  roomsFiller_ = new QWidget(this);
  roomsFiller_->setObjectName(QStringLiteral("chatListFolded"));
  roomsFiller_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  roomsFiller_->hide();
  // The list and the filler have the same stretch and just one of them is visible, so folding
  // leaves the widgets above in place.
  column->addWidget(roomsFiller_, 1);
  // Called directly, since the state's own rebuild is held back while the screen is not visible.
  // No rooms are ordered yet, so this only sets up the separator with a count of 0.
  rebuildRows();
  state_->start();
}

VekoChatListView::~VekoChatListView() {
  // The pane watches the list's viewport: it goes before the list does.
  if (auto* delegate = qobject_cast<ChatListDelegate*>(list_->itemDelegate())) delegate->setSlide(nullptr);
  // Left to Qt, the slide object would go after the list, because both are children of this widget
  // and the list was created first.
  delete slide_;
  slide_ = nullptr;
}

QWidget* VekoChatListView::fromArgs(const tixo::routes::ChatListArgs& args) {
  GroupMainPtr group = args.group;
  const QString& code = args.groupcode;
  // The given group wins, then the one the holder keeps under this code, and last a bare group
  // that knows only its code, so the state never starts from null.
  if (!group) group = VEKO_INTERFACE_INSTANCE().heldGroup(code);
  if (!group) group = std::make_shared<GroupMain>(code, QString(), QString(), QString(), false, false);
  // Only the exact word "public" gives the public list; an empty or unknown type gives the
  // personal one.
  const VEKOROOMTYPE type =
      args.roomType == QLatin1String("public") ? VEKOROOMTYPE::public_ : VEKOROOMTYPE::personal;
  // Created without a parent, so the caller takes ownership.
  return new VekoChatListView(std::move(group), type, args.sendInitialSignal);
}

QWidget* VekoChatListView::makeTopBar() {
  const bool isPublic = state_->roomType() == VEKOROOMTYPE::public_;
  VekoNavigationBarOptions options;
  options.addtional_unread_count = VEKO_INTERFACE_INSTANCE().otherGroupsUnreads(state_->group()->groupCode);
  QPointer<ChatListState> state(state_);
  options.onCloseEvent = [state] {
    if (state) state->closeGroup();
  };
  // Uses this and not the guarded state, because the search row belongs to the view. The button
  // toggles: a visible row closes, a hidden one opens.
  options.onSearchEvent = [this] {
    setSearchVisible(!searchBar_->isVisible(), QStringLiteral("onSearchEvent()"));
  };
  options.onRefresh = [state] {
    // The coroutine runs on by itself; the click handler does not wait for the refresh to end.
    if (state) tixo::detach(state->_refreshList(), QStringLiteral("chat list refresh"));
  };
  options.onSettingEvent = [state] {
    if (state) state->openSettings();
  };
  options.onScheduleEvent = [state] {
    if (state) state->onScheduleEvent();
  };
  options.onBoxEvent = [state] {
    if (state) tixo::detach(state->onBoxEvent(), QStringLiteral("chat list box"));
  };
  // The bar shows the new-chat control on the personal list only.
  if (!isPublic) {
    options.onMakeChatEvent = [state] {
      if (state) tixo::detach(state->onMakeChatEvent(), QStringLiteral("chat list new chat"));
    };
  }
  topBar_ = new VekoNavigationBar(
      isPublic ? VekoAppBarType::publicchatlist_home : VekoAppBarType::personalchatlist_home,
      getLocalizedLabel(isPublic ? QStringLiteral("public_chatlist") : QStringLiteral("personal_chatlist")),
      std::move(options), this);
  topBar_->setObjectName(QStringLiteral("chatListTopBar"));
  return topBar_;
}

void VekoChatListView::setSearchVisible(bool visible, const QString& caller) {
  searchBar_->setVisible(visible);
  if (!visible) {
    // Clearing a non-empty field emits textChanged, so setSearchText selects the rooms again
    // without a search. A field that was already empty emits nothing, and for that case the
    // explicit update below is needed.
    search_->clear();
    state_->updateSearched_chatDrivers(caller);
  } else {
    search_->setFocus();
  }
}

void VekoChatListView::rebuildRows() {
  // A reference to the state's list; the model gets its own copy in setRooms below.
  const QList<VekoChatDataPtr>& rooms = state_->orderedRooms();
  auto* old = separator_;
  VekoGroupSeparater::Options options;
  options.count = int(rooms.size());
  options.expanded = roomsVisible_;
  options.kind = GroupSeparatorType::chat;
  options.group_name = state_->group()->groupName;
  // Made anew for each separator, so a change in the user's rights shows at the next rebuild.
  options.optionWidget = makeInviteControl();
  options.onExpand = [this] {
    // The first press turns true into false: the list hides and the filler takes its place. The
    // rebuild that follows hands the new value to the next separator.
    roomsVisible_ = !roomsVisible_;
    list_->setVisible(roomsVisible_);
    roomsFiller_->setVisible(!roomsVisible_);
    // The separator that was pressed goes only after its click has ended.
    tixo::Timer::singleShot(tixo::Millis{0}, this, [this] { rebuildRows(); });
  };
  separator_ = new VekoGroupSeparater(options, this);
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (old) {
    // replaceWidget hands back the layout item of the old widget and leaves its ownership to the
    // caller. The delete frees that item, not the separator.
    delete column->replaceWidget(old, separator_);
    // deleteLater acts only when control is back in the event loop; without hiding, the old
    // separator would stay on screen beside the new one until then.
    old->hide();
    old->deleteLater();
  } else {
    // The first time there is nothing to replace, so the separator goes in just above the list and
    // below the search row.
    column->insertWidget(column->indexOf(list_), separator_);
  }
  model_->setRooms(rooms);
}

void VekoChatListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from a pushed screen that a plain navigator did not report closing.
  if (tixo::shell::navigator().currentWidget() == nullptr) return;
  // If the closed screen has already reported its end, navigating_ is false and this does nothing,
  // so the list resumes once. During a picker or box opening resumesOnShow is false as well.
  if (state_->resumesOnShow()) state_->pushedScreenClosed();
}

QWidget* VekoChatListView::makeInviteControl() {
  // A null result leaves the separator without an option widget.
  if (!state_->showsInviteControl()) return nullptr;
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("chatListInvite"));
  button->setAutoRaise(true);
  button->setIconSize(QSize(kInviteIcon, kInviteIcon));
  button->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("person_add"), QColor::fromRgba(kInviteColor),
                                          QSize(kInviteIcon, kInviteIcon))));
  button->setAccessibleName(getLocalizedLabel(QStringLiteral("그룹으로 초대하기")));
  button->setToolTip(getLocalizedLabel(QStringLiteral("group_invitation_creation")));
  button->setToolTipDuration(kTooltipShownMs);
  button->setCursor(Qt::PointingHandCursor);
  QPointer<ChatListState> state(state_);
  connect(button, &QToolButton::clicked, this, [state] {
    if (state) state->openGroupInvitation();
  });
  return button;
}

void VekoChatListView::addAttendanceButton(QWidget* card) {
  const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  // The reference points into current or into the state's group; current is a local shared
  // pointer, so the group lives until the method ends.
  const GroupMain& group = current ? *current : *state_->group();
  if (!ChatListState::showsAttendance(group, isCORVEX_CREW_RND(), tixo::platform::isDesktop())) return;
  auto* button = new QPushButton(ChatListState::attendanceLabel(group), card);
  button->setObjectName(QStringLiteral("chatListAttendance"));
  button->setToolTip(ChatListState::attendanceTooltip(group));
  button->setToolTipDuration(kTooltipShownMs);
  button->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: #6EA9E6; color: white; border: none; "
                     "border-radius: 10px; padding: 2px 10px; }"));
  // The button lies over the card outside any layout, so it is sized to its translated label,
  // placed by hand and raised above the card's other children.
  button->adjustSize();
  button->move(8, 6);
  button->raise();
  QPointer<ChatListState> state(state_);
  connect(button, &QPushButton::clicked, this, [state] {
    if (state) state->openAttendance();
  });
}

void VekoChatListView::onRowClicked(int row, const QPoint& at) {
  const VekoChatDataPtr chat = model_->roomAt(row);
  const tixo::chatlist::chat_list_row::RowData* data = model_->rowData(row);
  // A row number the model no longer knows ends here without opening anything.
  if (!chat || !data) return;
  const QRect rect = list_->visualRect(model_->index(row));
  // Works out the member box with the row's own geometry, from the row's rectangle in viewport
  // coordinates, which is also what the click point is given in.
  const QRectF box = tixo::chatlist::chat_list_row::geometryFor(*data, QRectF(rect)).memberBox;
  // An empty box means the row shows no member count, and then the whole row opens the room.
  if (!box.isEmpty() && box.contains(at))
    state_->openMemberList(chat);
  else
    state_->openRoom(chat);
}

void VekoChatListView::runAction(tixo::widgets::slidable_row::Action action, const VekoChatDataPtr& chat) {
  switch (action) {
    case tixo::widgets::slidable_row::Action::mute:
      state_->muteRoom(chat);
      break;
    case tixo::widgets::slidable_row::Action::pin:
      state_->pinRoom(chat);
      break;
    case tixo::widgets::slidable_row::Action::remove:
      // Leaving is a coroutine and goes on after this method returns, unlike mute and pin, which
      // finish within the call.
      tixo::detach(state_->leaveRoom(chat), QStringLiteral("leave room"));
      break;
  }
}

void VekoChatListView::showRowMenu(const QPoint& at) {
  // The menu key names no point: the row is the current one.
  QModelIndex index = list_->currentIndex();
  // Without a current row the point decides. If that hits no row either, the index is invalid with
  // row -1, and the missing chat below ends the method.
  if (!index.isValid()) index = list_->indexAt(at);
  const VekoChatDataPtr chat = model_->roomAt(index.row());
  if (!chat) return;
  // Closed before the menu opens, because exec blocks until the menu is gone and the pane would
  // stay open behind it.
  slide_->close();
  const RoomMainPtr room = chat->roomInfo();
  // The room's own type decides, not the list's: "1" is public and any other value personal, which
  // in turn settles whether leaving is offered.
  const VEKOROOMTYPE kind =
      room->roomType == QLatin1String("1") ? VEKOROOMTYPE::public_ : VEKOROOMTYPE::personal;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("chatListRowMenu"));
  // The slide pane takes its actions from the same rules, so menu and pane offer the same ones in
  // the same order.
  for (const tixo::widgets::slidable_row::ActionLook& look :
       tixo::widgets::slidable_row::rulesFor(*room, kind).actions) {
    QString text;
    switch (look.action) {
      case tixo::widgets::slidable_row::Action::mute:
        // The text names what the action will do, not the present state: a muted room offers to
        // turn its alerts on.
        text = room->mute ? QStringLiteral("알림 켜기") : QStringLiteral("알림 끄기");
        break;
      case tixo::widgets::slidable_row::Action::pin:
        text = room->pined ? QStringLiteral("고정 해제") : QStringLiteral("고정");
        break;
      case tixo::widgets::slidable_row::Action::remove:
        text = QStringLiteral("나가기");
        break;
    }
    const tixo::widgets::slidable_row::Action action = look.action;
    // Action and chat are captured by value, so the choice still applies to this room if the rows
    // are rebuilt while the menu is open.
    menu.addAction(text, this, [this, action, chat] { runAction(action, chat); });
  }
  const QRect rect = list_->visualRect(index);
  // A row scrolled out or without a rectangle gives an invalid one, and the menu then opens at the
  // reported point.
  menu.exec(list_->viewport()->mapToGlobal(rect.isValid() ? rect.center() : at));
}

void installChatListScreens() {
  // Ties the argument type to fromArgs, so this has to run before a ChatListArgs screen is first
  // asked for.
  tixo::shell::registerScreen<tixo::routes::ChatListArgs>(&VekoChatListView::fromArgs);
  tixo::widgets::chat_pickers::installPickerScreens();
  installMemberListScreen();
}
