#include "chatlist/chat_list_view.h"

#include "chatlist/chat_list_rules.h"
#include "chatlist/chat_list_slide.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/display_names.h"
#include "foundation/labels.h"
#include "foundation/room_title.h"
#include "shell/navigator.h"
#include "state/veko_interface_provider.h"
#include "widgets/ad_banner.h"
#include "widgets/group_separator.h"
#include "widgets/profile_card.h"
#include "widgets/slidable_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The member-count box of a row: a tap there opens the member list.
constexpr int kMemberBoxWidth = 40;
constexpr int kBadgeDiameter = 20;
constexpr int kPadding = 12;
}  // namespace

// --- model ---

void ChatListModel::setRooms(QList<VekoChatDataPtr> rooms) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(rooms.size());
  for (VekoChatDataPtr& chat : rooms) {
    Row row;
    const RoomMainPtr room = chat->roomInfo();
    const auto title = get_roomtitle_helper::getAndsetRoomTitle(room);
    row.title = get_roomtitle_helper::getRoomTitle(*room, title);
    row.description = chat->recentMessageString();
    const QString time = chat->recentMessageTime();
    row.time = time.isEmpty() ? QString()
                              : lib_veko_data_foundation::vekoChatListTimeFormat(
                                    lib_veko_data_foundation::GetDateTimeFromString(time));
    row.badge = chat->getUnReadCount();
    row.chat = std::move(chat);
    rows_.append(std::move(row));
  }
  endResetModel();
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_.at(index.row());
  const RoomMain& room = *row.chat->storedRoomInfo();
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return row.title;
    case DescriptionRole:
      return row.description;
    case TimeRole:
      return row.time;
    case BadgeRole:
      return row.badge;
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
  return {option.rect.width(), kRowHeight};
}

void ChatListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const qreal offset = slide_ ? slide_->offsetFor(index.row()) : 0;
  if (offset <= 0) {
    paintRow(p, option, index);
    return;
  }
  // Slid open: the row moves left and its action pane shows behind it.
  p->save();
  p->setClipRect(option.rect);
  p->translate(-offset, 0);
  paintRow(p, option, index);
  p->restore();
  slide_->paintPane(p, option.rect, index.row());
}

void ChatListDelegate::paintRow(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  p->save();
  const QRect r = option.rect;
  p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(0xF4, 0xF6, 0xF8) : QColor(Qt::white));
  const int members = index.data(ChatListModel::MemberCountRole).toInt();
  // Picture: one circle, or two overlapping ones for rooms of 3 or more.
  const QRect pic(r.left() + kPadding, r.top() + 12, 48, 48);
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(QColor(0xD9, 0xE1, 0xEA));
  if (members < 3) {
    p->drawEllipse(pic);
  } else {
    p->drawEllipse(pic.adjusted(0, 0, -16, -16));
    p->setBrush(QColor(0xC3, 0xCE, 0xDA));
    p->drawEllipse(pic.adjusted(16, 16, 0, 0));
  }
  QFont font(QStringLiteral("Noto Sans CJK KR"));
  font.setPixelSize(15);
  font.setBold(true);
  p->setFont(font);
  p->setPen(QColor(0x22, 0x22, 0x22));
  const int textLeft = pic.right() + kPadding;
  const int rightArea = 90;
  QString title = index.data(ChatListModel::TitleRole).toString();
  if (index.data(ChatListModel::PinnedRole).toBool()) title += QStringLiteral("  · 고정");
  if (index.data(ChatListModel::MutedRole).toBool()) title += QStringLiteral("  · 알림 꺼짐");
  if (!index.data(ChatListModel::AllowChatRole).toBool()) title = QStringLiteral("[공지] ") + title;
  const QRect titleRect(textLeft, r.top() + 14, r.right() - textLeft - rightArea - kMemberBoxWidth, 22);
  p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
              p->fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));
  p->setPen(QColor(0x99, 0x99, 0x99));
  font.setBold(false);
  font.setPixelSize(13);
  p->setFont(font);
  p->drawText(QRect(titleRect.right(), titleRect.top(), kMemberBoxWidth, 22), Qt::AlignCenter,
              QString::number(members));
  const QRect descRect(textLeft, r.top() + 38, r.right() - textLeft - rightArea, 20);
  p->setPen(QColor(0x66, 0x66, 0x66));
  p->drawText(descRect, Qt::AlignLeft | Qt::AlignVCenter,
              p->fontMetrics().elidedText(index.data(ChatListModel::DescriptionRole).toString().simplified(),
                                          Qt::ElideRight, descRect.width()));
  const QRect timeRect(r.right() - rightArea, r.top() + 14, rightArea - kPadding, 20);
  font.setPixelSize(12);
  p->setFont(font);
  p->setPen(QColor(0x99, 0x99, 0x99));
  p->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, index.data(ChatListModel::TimeRole).toString());
  const int badge = index.data(ChatListModel::BadgeRole).toInt();
  if (badge > 0) {
    const QString text = badge > 999 ? QStringLiteral("999+") : QString::number(badge);
    const int w = std::max(kBadgeDiameter, p->fontMetrics().horizontalAdvance(text) + 10);
    const QRect b(r.right() - kPadding - w, r.top() + 40, w, kBadgeDiameter);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xFF, 0x4D, 0x4F));
    p->drawRoundedRect(b, kBadgeDiameter / 2.0, kBadgeDiameter / 2.0);
    p->setPen(Qt::white);
    p->drawText(b, Qt::AlignCenter, text);
  }
  p->restore();
}

// --- view ---

VekoChatListView::VekoChatListView(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("VekoChatListView"));
  state_ = new ChatListState(std::move(group), roomType, announceOnStart, this);
  state_->context = this;
  state_->isShown = [this] { return isVisible(); };
  state_->onRebuild = [this] { rebuildRows(); };
  auto& holder = VEKO_INTERFACE_INSTANCE();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const UserPtr me = holder.userinfo;
  column->addWidget(new VekoUserProfileCard(
      lib_veko_data_foundation::getUserNameFromInfomation(me), me ? me->userDesc : QString(),
      me ? me->userImage : QString(),
      [] { tixo::shell::navigator().push(QStringLiteral("openUserProfile")); }, this));
  column->addWidget(lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(state_->group()->type, this));

  searchBar_ = new QWidget(this);
  auto* searchRow = new QHBoxLayout(searchBar_);
  search_ = new QLineEdit(searchBar_);
  search_->setObjectName(QStringLiteral("chatListSearch"));
  search_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_chatroom_hint")));
  search_->setClearButtonEnabled(true);
  search_->setFixedHeight(36);
  auto* close = new QToolButton(searchBar_);
  close->setText(QStringLiteral("✕"));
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
  slideCalls.onAction = [this](slidable_row::Action action, const VekoChatDataPtr& chat) {
    runAction(action, chat);
  };
  slideCalls.onClicked = [this](int row, const QPoint& at) { onRowClicked(row, at); };
  slide_ = new ChatListSlide(list_, model_, std::move(slideCalls), this);
  delegate->setSlide(slide_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, &VekoChatListView::showRowMenu);
  connect(list_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { state_->openRoom(model_->roomAt(index.row())); });
  column->addWidget(list_, 1);
  rebuildRows();
  state_->start();
}

VekoChatListView::~VekoChatListView() {
  // The pane watches the list's viewport: it goes before the list does.
  if (auto* delegate = qobject_cast<ChatListDelegate*>(list_->itemDelegate())) delegate->setSlide(nullptr);
  delete slide_;
  slide_ = nullptr;
}

QWidget* VekoChatListView::fromArgs(const QVariantMap& args) {
  GroupMainPtr group = args.value(QStringLiteral("group")).value<GroupMainPtr>();
  const QString code = args.value(QStringLiteral("groupcode")).toString();
  if (!group) {
    const QList<GroupMainPtr> held = VEKO_INTERFACE_INSTANCE().getUserGroup(code);
    group = held.isEmpty() ? std::make_shared<GroupMain>(code, QString(), QString(), QString(), false, false)
                           : held.first();
  }
  const VEKOROOMTYPE type = args.value(QStringLiteral("roomType")).toString() == QLatin1String("public")
                                ? VEKOROOMTYPE::public_
                                : VEKOROOMTYPE::personal;
  return new VekoChatListView(std::move(group), type,
                              args.value(QStringLiteral("sendInitialSignal")).toBool());
}

void VekoChatListView::setSearchVisible(bool visible) {
  searchBar_->setVisible(visible);
  if (!visible) {
    search_->clear();
    state_->updateSearched_chatDrivers(QStringLiteral("buildSearchElemets.IconButton.close.onPressed()"));
  } else {
    search_->setFocus();
  }
}

void VekoChatListView::rebuildRows() {
  const QList<VekoChatDataPtr>& rooms = state_->orderedRooms();
  auto* old = separator_;
  VekoGroupSeparater::Options options;
  options.count = int(rooms.size());
  options.expanded = roomsVisible_;
  options.kind = GroupSeparatorType::chat;
  options.group_name = state_->group()->groupName;
  options.onExpand = [this] {
    roomsVisible_ = !roomsVisible_;
    list_->setVisible(roomsVisible_);
    tixo::Timer::singleShot(tixo::Millis{0}, this, [this] { rebuildRows(); });
  };
  separator_ = new VekoGroupSeparater(options, this);
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (old) {
    column->replaceWidget(old, separator_);
    old->hide();
    old->deleteLater();
  } else {
    column->insertWidget(column->indexOf(list_), separator_);
  }
  model_->setRooms(rooms);
}

void VekoChatListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from a pushed screen that a plain navigator did not report closing.
  if (state_->navigating() && tixo::shell::navigator().currentWidget() == nullptr) return;
  if (state_->navigating()) state_->pushedScreenClosed();
}

void VekoChatListView::onRowClicked(int row, const QPoint& at) {
  const VekoChatDataPtr chat = model_->roomAt(row);
  if (!chat) return;
  const QRect rect = list_->visualRect(model_->index(row));
  // The member-count box sits after the title, before the time column.
  const int boxRight = rect.right() - 90;
  if (at.x() > boxRight - kMemberBoxWidth && at.x() <= boxRight && at.y() < rect.top() + 36)
    state_->openMemberList(chat);
  else
    state_->openRoom(chat);
}

void VekoChatListView::runAction(slidable_row::Action action, const VekoChatDataPtr& chat) {
  switch (action) {
    case slidable_row::Action::mute:
      state_->muteRoom(chat);
      break;
    case slidable_row::Action::pin:
      state_->pinRoom(chat);
      break;
    case slidable_row::Action::remove:
      tixo::detach(state_->leaveRoom(chat), QStringLiteral("leave room"));
      break;
  }
}

void VekoChatListView::showRowMenu(const QPoint& at) {
  // The menu key names no point: the row is the current one.
  QModelIndex index = list_->currentIndex();
  if (!index.isValid()) index = list_->indexAt(at);
  const VekoChatDataPtr chat = model_->roomAt(index.row());
  if (!chat) return;
  slide_->close();
  const RoomMainPtr room = chat->roomInfo();
  const VEKOROOMTYPE kind =
      room->roomType == QLatin1String("1") ? VEKOROOMTYPE::public_ : VEKOROOMTYPE::personal;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("chatListRowMenu"));
  for (const slidable_row::ActionLook& look : slidable_row::rulesFor(*room, kind).actions) {
    QString text;
    switch (look.action) {
      case slidable_row::Action::mute:
        text = room->mute ? QStringLiteral("알림 켜기") : QStringLiteral("알림 끄기");
        break;
      case slidable_row::Action::pin:
        text = room->pined ? QStringLiteral("고정 해제") : QStringLiteral("고정");
        break;
      case slidable_row::Action::remove:
        text = QStringLiteral("나가기");
        break;
    }
    const slidable_row::Action action = look.action;
    menu.addAction(text, this, [this, action, chat] { runAction(action, chat); });
  }
  const QRect rect = list_->visualRect(index);
  menu.exec(list_->viewport()->mapToGlobal(rect.isValid() ? rect.center() : at));
}

void installChatListScreens() {
  tixo::shell::registerScreen(QStringLiteral("VekoChatListView"), &VekoChatListView::fromArgs);
}
