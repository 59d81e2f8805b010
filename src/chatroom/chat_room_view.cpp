/*
 * Shows one open chat room as a widget: header, search bar, notice banner, message list, input
 * area and two floating buttons. The room's data and decisions lie in the owned
 * VekoChatInterfaceState. User actions go down to it as calls, its changed() signal comes back
 * into rebuild(), which copies the state into the widgets, and its row signals reach the list
 * through the list model. In the other direction the state drives this widget as its
 * ChatRoomScreen, for scrolling, focus and the sheets that ask or warn. The constructor depends on
 * its order (widgets, then connections, then initState()), and the destructor undoes it with the
 * list first. Opening another screen goes through markAway(), which showEvent() answers when the
 * room is shown again.
 */
#include "chatroom/chat_room_view.h"

#include "bubble/bubble_actions.h"
#include "bubble/bubble_media.h"
#include "bubble/bubble_reactions_sheet.h"
#include "bubble/bubble_style.h"
#include "chatroom/chat_room_items.h"
#include "chatroom/chat_room_list_model.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "chatroom/chat_room_view_rules.h"
#include "chatroom/chat_room_view_sheets.h"
#include "chatroom/room_media_open.h"
#include "chatroom/room_notice_banner.h"
#include "chatroom/room_notice_list.h"
#include "chatroom/room_pages.h"
#include "chatroom/room_reactions.h"
#include "domain/display_names.h"
#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/url_helpers.h"
#include "profile/profile_routes.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"
#include "widgets/chatlist_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/markdown_view.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/schedule_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tixo::chatroom {

namespace {

// The input's focus is dropped this long before the article sheet opens
// (the keyboard's slide on phones).
constexpr tixo::Millis kFullViewFocusDelay{243};
constexpr tixo::Millis kScrollToBottomDuration{333};
constexpr int kScrollButtonSide = 40;

// The group code under which the room's people are looked up in the user pool. A missing room and
// a room without a group code both give "0", so poolUser() has a key to ask with even before the
// room is known.
QString chatDataGroup(const VekoChatInterfaceState& state) {
  const RoomMainPtr room = state.room();
  return room && !room->groupCode.isEmpty() ? room->groupCode : QStringLiteral("0");
}

}  // namespace

// The order of the body matters. The state gets its screen and the model exists before build()
// hands the model to the list; connectState() comes before initState() so that signals sent while
// the state starts are heard; build() precedes both, since rebuild() and syncInput() use the
// widgets without checking them. The two calls at the end draw the first picture at once rather
// than waiting for a changed() that may come later.
VekoChatInterface::VekoChatInterface(VekoChatInterfaceState::Args args, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<VekoChatInterfaceState>(std::move(args))) {
  setObjectName(QStringLiteral("VekoChatInterface"));
  setAutoFillBackground(true);
  setAcceptDrops(tixo::platform::isDesktop());
  state_->setScreen(this);
  model_ = std::make_unique<ChatRoomListModel>(state_.get());
  // Kept apart from pictures_, which setPictureSource() may point elsewhere: this one is a child
  // of the room and remains as the fallback when null is passed there.
  ownPictures_ = new bubble::NetworkPictureSource(this);
  pictures_ = ownPictures_;
  reactions_ = new RoomReactions(this);

  // The set is shared by pointer with the bubbles that bubbleAt() builds, so a copy can outlive
  // the room. The entries therefore hold a QPointer and do nothing once the widget is gone,
  // instead of capturing this.
  auto callbacks = std::make_shared<bubble::VekoChatBubbleCallbacks>();
  QPointer<VekoChatInterface> self(this);
  callbacks->onOpenMedia = [self](const ChatMessagePtr& m) {
    if (self) self->onOpenMedia(m);
  };
  callbacks->onNotice = [self](const ChatMessagePtr& m) {
    if (self) self->onNotice(m);
  };
  callbacks->onProfileTap = [self](const ChatMessagePtr& m) {
    if (self) self->onProfileTap(m);
  };
  callbacks->onFullView = [self](const ChatMessagePtr& m) {
    // onFullView() is a coroutine that may pause before it opens the sheet; detach() starts it
    // without waiting, and the text names the operation.
    if (self) tixo::detach(self->onFullView(m), QStringLiteral("chat room: full view"));
  };
  callbacks->onReplyEvent = [self](const ChatMessagePtr& m) {
    if (self) self->onReplyEvent(m);
  };
  callbacks->onScrollToParent = [self](const ChatMessagePtr& m) {
    if (self) self->onScrollToParent(m);
  };
  callbacks->onDelete = [self](const ChatMessagePtr& m) {
    if (self) self->onDelete(m);
  };
  callbacks->onRetry = [self](const ChatMessagePtr& m) {
    if (self) self->onRetry(m);
  };
  callbacks->onUnfocus = [self](const ChatMessagePtr& m) {
    if (self) self->onUnfocus(m);
  };
  callbacks_ = callbacks;

  build();
  connectState();
  state_->initState();
  rebuild();
  syncInput();
}

// Members are destroyed before the QWidget base deletes the child widgets, so the list outlives
// both model_ and state_. Taking the model away here means its own destruction no longer reaches
// for either.
VekoChatInterface::~VekoChatInterface() {
  // The list reads the state while it goes: let go of it first.
  if (list_) list_->setModel(nullptr);
  // Before dispose(), so that whatever the state does while it ends finds no screen to scroll,
  // focus or open sheets on.
  state_->setScreen(nullptr);
  state_->dispose();
}

// Made without a parent: the caller takes over the widget. The navigator reaches this through the
// registration in installChatRoomScreens().
QWidget* VekoChatInterface::fromArgs(const tixo::routes::ChatRoomArgs& args) {
  return new VekoChatInterface(VekoChatInterfaceState::argsOfRoute(args));
}

bubble::PictureSource* VekoChatInterface::pictures() const { return pictures_; }

ChatRoomSheet* VekoChatInterface::openSheet() const { return sheet_; }

// Null goes back to the room's own network source, so pictures_ is not null after the call. The
// list must exist, which holds once the constructor is done.
void VekoChatInterface::setPictureSource(bubble::PictureSource* pictures) {
  pictures_ = pictures ? pictures : ownPictures_;
  list_->setPictureSource(pictures_);
}

// --- building ---

void VekoChatInterface::build() {
  // Top to bottom: header slot, search bar, divider, list, bottom area. The list has the one
  // stretch factor and so takes the height the others leave. placeBanner() later finds this layout
  // through layout() and inserts the banner just above the divider, so the divider has to stay a
  // direct item of this column.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // A lasting container for the header bar. buildHeader() swaps the bar inside it and the column's
  // order is not touched.
  headerSlot_ = new QWidget(this);
  headerSlot_->setObjectName(QStringLiteral("chatHeaderSlot"));
  auto* headerLayout = new QVBoxLayout(headerSlot_);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(headerSlot_);
  buildHeader();

  search_ = new ChatSearchBar(this);
  search_->setVisible(false);
  search_->onTextChanged = [this](const QString& text) { state_->setSearchText(text); };
  search_->onClearText = [this] {
    search_->field()->clear();
    tixo::detach(state_->updateSearched_chatmessages(), QStringLiteral("chat room: search clear"));
  };
  search_->onCalendar = [this] {
    tixo::detach(state_->openWholeRoomCalendar(), QStringLiteral("chat room: whole-room calendar"));
  };
  search_->onClose = [this] {
    state_->closeSearch();
    search_->field()->clear();
  };
  column->addWidget(search_);

  divider_ = new QWidget(this);
  divider_->setObjectName(QStringLiteral("chatHeaderDivider"));
  divider_->setFixedHeight(1);
  // A plain QWidget does not paint its palette's window colour by itself; auto-fill turns that on.
  // The colour is black at alpha 25 of 255, roughly a tenth, so the line tints whatever room
  // colour lies behind it.
  divider_->setAutoFillBackground(true);
  {
    QPalette pal = divider_->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 25));
    divider_->setPalette(pal);
  }
  column->addWidget(divider_);

  list_ = new ChatMessageListView(this);
  list_->setObjectName(QStringLiteral("chatMessageList"));
  list_->setPictureSource(pictures_);
  // Rows are built on request from the state, through bubbleAt(). The builder and the picture
  // source are in place before setModel(), so the list can build bubbles from the moment it has
  // rows.
  list_->setItemBuilder([this](int row) { return bubbleAt(row); });
  list_->setModel(model_.get());
  list_->onListTapped = [this] { unfocusInput(); };
  list_->onOpenLink = [](const ChatMessagePtr& m) {
    if (!m || m->extras().linkdatas.empty()) return;
    const tixo::Json& link = m->extras().linkdatas.front();
    // Only web addresses open with the system; the home page once when the
    // link itself does not open.
    try {
      const QString url = foundation::lib_veko_data_web::formatURL(bubble::jsonText(link, "url"));
      if (!url.isEmpty() && widgets::veko_markdown::openMarkdownLink(QUrl(url))) return;
      const QString home = foundation::lib_veko_data_web::formatURL(bubble::jsonText(link, "homepage"));
      if (!home.isEmpty()) widgets::veko_markdown::openMarkdownLink(QUrl(home));
    } catch (const std::exception& e) {
      tixoDebugCIF(QStringLiteral("onOpenLink() failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      tixoDebugCIF(QStringLiteral("onOpenLink() failed: unknown error"));
    }
  };
  list_->onShare = [this](const ChatMessagePtr& m) {
    tixo::detach(socket::api_chatDrive::shareTofriend(this, state_->currentUser(), std::nullopt, m),
                 QStringLiteral("chat room: share"));
  };
  list_->onActionMenu = [this](const ChatMessagePtr& m, const QPoint& at) {
    if (!m) return;
    tixoDebugPrint(QStringLiteral("오른쪽 클릭"));
    bubble::ActionMenuContext c;
    c.anchor = list_;
    c.message = m;
    const ChatMessage::EntryList& images = m->extras().attachedImages;
    c.imageFile = images.empty() ? QString() : bubble::jsonText(images.front(), "file");
    c.onNotice = callbacks_->onNotice;
    c.onReplyEvent = callbacks_->onReplyEvent;
    // The menu can stay open while the list changes or the room closes. The QPointer covers the
    // list, and capturing m by value keeps the message alive, so the raw pointer given to
    // invalidateMessage() is still valid when the menu calls back.
    c.rebuild = [list = QPointer<ChatMessageListView>(list_), m] {
      if (list) list->invalidateMessage(m.get());
    };
    tixo::detach(bubble::showPopupMenuInChatInterface(std::move(c), at), QStringLiteral("chat room: menu"));
  };
  list_->onReactions = [this](const ChatMessagePtr& m) {
    if (m) bubble::ReactionSheet::open(this, m, reactions_->summaryOf(m->roomcode, m->code));
  };
  // A bubble's reaction summary is read while the row is built, in bubbleAt(), and is not part of
  // the message. A change of reactions sends no rowChanged(), so the rows have to be invalidated
  // from here to show it.
  connect(reactions_, &RoomReactions::changed, list_, &ChatMessageListView::invalidateAll);
  connect(list_, &ChatMessageListView::visibleItemsChanged, this, &VekoChatInterface::reportVisible);
  column->addWidget(list_, 1);

  bottom_ = new QWidget(this);
  bottom_->setObjectName(QStringLiteral("chatBottomArea"));
  bottom_->setAutoFillBackground(true);
  auto* bottom = new QVBoxLayout(bottom_);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  teacherStrip_ = new ChatNoticeStrip(true, bottom_);
  bottom->addWidget(teacherStrip_);
  noticeOnlyStrip_ = new ChatNoticeStrip(false, bottom_);
  bottom->addWidget(noticeOnlyStrip_);
  progress_ = new QProgressBar(bottom_);
  progress_->setObjectName(QStringLiteral("uploadProgress"));
  progress_->setAccessibleName(QStringLiteral("Linear progress indicator"));
  // Equal minimum and maximum put a QProgressBar into its busy form: it moves without showing a
  // share done. rebuild() shows it while the state is sending.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(2);
  bottom->addWidget(progress_);
  searchNav_ = new ChatSearchNavigation(bottom_);
  searchNav_->onOlder = [this] { state_->searchOlder(); };
  searchNav_->onNewer = [this] { state_->searchNewer(); };
  searchNav_->onCalendar = [this] {
    tixo::detach(state_->openResultsCalendar(), QStringLiteral("chat room: results calendar"));
  };
  bottom->addWidget(searchNav_);
  reply_ = new ChatReplyStrip(pictures_, bottom_);
  reply_->onClose = [this] { state_->closeReply(); };
  reply_->onPictureTap = [this] {
    if (const ChatMessagePtr& m = state_->replyTargetMessage())
      tixo::detach(state_->onScrollToWidget(m->code), QStringLiteral("chat room: reply picture"));
  };
  bottom->addWidget(reply_);
  input_ = new ChatInputBar(bottom_);
  bottom->addWidget(input_);
  bottom->addSpacing(5);
  emoticonPanel_ = new QLabel(getLocalizedLabel(QStringLiteral("준비 중인 서비스입니다.")), bottom_);
  emoticonPanel_->setObjectName(QStringLiteral("emoticonPanel"));
  static_cast<QLabel*>(emoticonPanel_)->setAlignment(Qt::AlignCenter);
  emoticonPanel_->setFont(bubble::bubbleFont(13));
  emoticonPanel_->setFixedHeight(int(336));
  bottom->addWidget(emoticonPanel_);
  column->addWidget(bottom_);

  // The input bar's controls.
  ChatInputField* field = input_->field();
  // Lets eventFilter() see the field gaining the focus, on which the emoticon panel closes.
  field->installEventFilter(this);
  connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
    // Text that syncInput() puts into the field comes from the state already. Reporting it back as
    // an edit would run the change handler for something the user did not type; on phones that
    // handler also closes search mode, the emoticon panel and the attachment buttons.
    if (field->isReplacing()) return;
    const QString text = field->toPlainText();
    const int caret = field->textCursor().position();
    if (tixo::platform::isDesktop()) {
      state_->onInputEdited(text, caret);
    } else {
      state_->onInputEditedMobile(text, caret);
    }
  });
  field->onComposing = [this](const QString& text, int start, int end, int caret) {
    // While a syllable is being composed the room's text holds it, so that
    // Enter sends the whole word.
    if (start >= 0) state_->onInputEdited(text, caret);
    // After the text, so that the state holds the composed word by the time it learns the range.
    // When composing ends the range is -1, -1: the text is not sent again, and isComposing() turns
    // false, which lets the Enter handler below read the field once more.
    state_->setComposingRange(start, end);
  };
  if (tixo::platform::isDesktop()) {
    // True means the state has dealt with the key and the field must not see it; false leaves the
    // key to the field. Qt reports the keypad's Enter as Key_Enter, so that key takes the second
    // way, like the letters.
    field->onKey = [this, field](QKeyEvent* event) {
      if (event->key() != Qt::Key_Return) return false;
      // The state decides from the text and caret as they are now.
      if (!state_->isComposing()) state_->onInputEdited(field->toPlainText(), field->textCursor().position());
      const EnterKeyInput in = enterKeyInputOf(*event, state_->isComposing(), state_->lastEnterHadModifier(),
                                               state_->isAttachmentBusy());
      return state_->handleEnterKey(in);
    };
  }
  field->onPasteFiles = [this] {
    tixo::detach(state_->pasteFileData(), QStringLiteral("chat room: paste files"));
  };
  input_->onSend = [this] { tixo::detach(state_->onSendButton(), QStringLiteral("chat room: send")); };
  input_->onAttach = [this] {
    // Drops the focus and closes the emoticon panel before the file picker opens over the room.
    unfocusInput();
    tixo::detach(state_->_attachmentFiles(), QStringLiteral("chat room: attach"));
  };
  input_->onClear = [this] {
    // The stored draft empties with the field.
    state_->onInputEdited(QString(), 0);
    // The edit above changes the state but not the field. setInputText() sends inputReplaced(), on
    // which syncInput() empties the field; on its own it would run no change handler and the saved
    // draft would stay.
    state_->setInputText(QString());
  };
  // Both branches depend on their order. When closing, the panel is closed before the field takes
  // the focus, so eventFilter() has nothing left to close. When opening, unfocusInput() goes first
  // because it closes an open panel itself: called after setEmoticonPanelOpen(true), it would shut
  // the panel again at once.
  input_->onEmoticon = [this] {
    if (state_->isEmoticonPanelOpen()) {
      state_->setEmoticonPanelOpen(false);
      focusInput();
    } else {
      unfocusInput();
      state_->setEmoticonPanelOpen(true);
    }
  };

  // The floating buttons.
  scrollButton_ = new QToolButton(this);
  scrollButton_->setObjectName(QStringLiteral("scrollToBottomButton"));
  scrollButton_->setFixedSize(kScrollButtonSide, kScrollButtonSide);
  scrollButton_->setCursor(Qt::PointingHandCursor);
  // A click on the button leaves the focus in the input, so the user can jump to the newest
  // message and go on typing. The button is not in the column; placeFloating() positions it.
  scrollButton_->setFocusPolicy(Qt::NoFocus);
  scrollButton_->setIconSize(QSize(22, 22));
  scrollButton_->setAccessibleName(getLocalizedLabel(QStringLiteral("맨 아래로")));
  scrollButton_->setVisible(false);
  connect(scrollButton_, &QToolButton::clicked, this, &VekoChatInterface::scrollToNewest);
  promptButton_ = new QToolButton(this);
  promptButton_->setObjectName(QStringLiteral("promptButton"));
  promptButton_->setText(QStringLiteral(" prompt"));
  promptButton_->setIcon(QIcon(bubble::bubbleIcon(QStringLiteral("command"), Qt::black, 16)));
  promptButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  promptButton_->setFont(bubble::bubbleFont(13));
  promptButton_->setFixedHeight(34);
  promptButton_->setStyleSheet(
      QStringLiteral("QToolButton { background: rgba(255,255,255,200); border: 1px solid rgba(0,0,0,30); "
                     "border-radius: 17px; "
                     "padding: 0 14px; }"));
  promptButton_->setVisible(false);
  connect(promptButton_, &QToolButton::clicked, this, [this] { state_->onPromptButton(); });
}

// A snapshot of what the header shows, compared in rebuild() to decide whether a new bar is
// needed. A value that the bar displays but this leaves out would go stale, because a change in it
// alone builds no new bar.
VekoChatInterface::HeaderFacts VekoChatInterface::headerFacts() const {
  const RoomMainPtr room = state_->room();
  HeaderFacts f;
  f.title = headerTitle();
  f.unread = VEKO_INTERFACE_INSTANCE().getUnReadFullCount(room ? room->roomCode : QString());
  f.memberCountShown = room && room->privateType == QLatin1String("0");
  // Zero when the count is hidden, so that people joining or leaving such a room do not make the
  // snapshots differ and replace the bar for nothing.
  f.memberCount = f.memberCountShown ? int(room->memberCodes.size()) : 0;
  f.ground = state_->backgroundColor().rgba();
  f.schedules =
      room && !SCHEDULE_INTERFACE_PROVIDER::instance().get_Room_ChatSchedules(room->roomCode).isEmpty();
  const UserPtr& me = state_->currentUser();
  const GroupMainPtr& group = state_->currentGroup();
  f.invites = room && showsInviteButton(room->privateType, room->roomType, group && group->isGroupAdmin,
                                        me && models::model_user::isTeacher(*me));
  return f;
}

// The bar takes its options at construction, so a change means a new bar in the same slot. The
// facts are stored first: they are both the source of the options and the value the next rebuild()
// compares with.
void VekoChatInterface::buildHeader() {
  shownHeader_ = headerFacts();
  const HeaderFacts& f = shownHeader_;
  VekoNavigationBarOptions o;
  o.chatroom_bg_default = QColor::fromRgba(f.ground);
  o.appbarTitleStyle = VekoTextStyle{widgets::lib_veko_ui::vekoFont(20, QFont::Bold), Qt::black};
  o.label_number = f.memberCount;
  o.visible_memberCount = f.memberCountShown;
  o.addtional_unread_count = f.unread;
  QPointer<VekoChatInterface> self(this);
  o.onCloseEvent = [self] {
    if (self) self->onClose_CIF_Event();
  };
  o.onTapTitleEvent = [self] {
    if (self) self->onTapTitleEvent();
  };
  o.onSearchEvent = [self] {
    if (self) self->onSearchEvent();
  };
  o.onSettingEvent = [self] {
    if (self) self->onSettingEvent();
  };
  // The handler is set just when the room has schedules, and likewise the invite handler below
  // just when inviting is open to this user. Without the condition the bar would receive an event
  // for a function the room does not offer.
  if (f.schedules) {
    o.onScheduleEvent = [self] {
      if (self) self->onScheduleEvent();
    };
  }
  if (f.invites) {
    o.onTapInvitePersonEvent = [self] {
      if (self) self->onTapInvitePersonEvent();
    };
  }
  auto* bar = new VekoNavigationBar(VekoAppBarType::chat_room, f.title, o, headerSlot_);
  bar->setObjectName(QStringLiteral("chatRoomHeader"));
  if (header_) {
    headerSlot_->layout()->removeWidget(header_);
    // deleteLater() keeps the old bar until control is back in the event loop. If a replacement
    // begins inside one of the bar's own callbacks, the object is still there for the code that is
    // running.
    header_->deleteLater();
  }
  header_ = bar;
  headerSlot_->layout()->addWidget(bar);
}

// Collects what the title rule needs and leaves the choice to roomHeaderTitle(). Member names are
// handed over as a lookup through poolUser() and not as a finished list. Without a room the title
// is empty.
QString VekoChatInterface::headerTitle() const {
  const RoomMainPtr room = state_->room();
  if (!room) return {};
  TitleFacts f;
  f.title = domain::get_roomtitle_helper::getRoomTitle(
      *room, domain::get_roomtitle_helper::getAndsetRoomTitle(room));
  f.privateType = room->privateType;
  f.roomGroupCode = room->groupCode;
  const UserPtr& me = state_->currentUser();
  f.userGroupCode = me ? me->groupCode : QString();
  f.userCode = me ? me->userCode : QString();
  f.userName = foundation::lib_veko_data_foundation::getUserNameFromInfomation(me);
  f.memberCodes = room->memberCodes;
  return roomHeaderTitle(f, [this](const QString& code) {
    return foundation::lib_veko_data_foundation::getUserNameFromInfomation(poolUser(code));
  });
}

void VekoChatInterface::connectState() {
  VekoChatInterfaceState* s = state_.get();
  // The state merges a burst of work into one changed(), so a call that alters the state does not
  // mean the widgets have followed by the next line. Code that needs a widget changed at once does
  // it itself, as onSearchEvent() does with the search bar.
  connect(s, &VekoChatInterfaceState::changed, this, &VekoChatInterface::rebuild);
  connect(s, &VekoChatInterfaceState::inputReplaced, this, &VekoChatInterface::syncInput);
  connect(s, &VekoChatInterfaceState::closeRequested, this, [] { tixo::shell::navigator().pop(); });
  // The code index follows the list.
  const auto stale = [this] { byCodeValid_ = false; };
  // rowChanged() belongs here too, because a held message can get a new code. An index still keyed
  // by the old code would miss the message under its new one. Marking the index is cheap;
  // heldMessage() rebuilds it on the next lookup.
  connect(s, &VekoChatInterfaceState::rowsInserted, this, stale);
  connect(s, &VekoChatInterfaceState::rowsRemoved, this, stale);
  connect(s, &VekoChatInterfaceState::reset, this, stale);
  connect(s, &VekoChatInterfaceState::rowChanged, this, stale);
}

// --- state to widgets ---

void VekoChatInterface::rebuild() {
  // Copies the state into the widgets from scratch, whatever changed, so it can be called at any
  // time after build(). A new piece of visible state needs its line here.
  const RoomMainPtr room = state_->room();
  const QColor ground = state_->backgroundColor();
  const QColor panel = state_->panelColor();
  {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ground);
    setPalette(pal);
    QPalette bp = bottom_->palette();
    bp.setColor(QPalette::Window, panel);
    bottom_->setPalette(bp);
    emoticonPanel_->setPalette(bp);
  }
  list_->setBackground(ground);
  search_->setGround(ground);
  // A new header costs a new widget with its callbacks, and rebuild() runs often, so the bar is
  // replaced just when its facts differ from those shown.
  if (headerFacts() != shownHeader_) buildHeader();

  const bool searching = state_->isSearchMode();
  search_->setVisible(searching);
  // Before the divider's line, which reads banner_: the banner takes the divider's place when it
  // is shown.
  placeBanner();
  divider_->setVisible(!searching && !banner_);
  // The comparison protects typing: QLineEdit::setText() moves the caret to the end, so writing
  // the same text again at each rebuild would pull the caret away from someone editing the middle
  // of a word.
  if (searching && search_->field()->text() != state_->searchText())
    search_->field()->setText(state_->searchText());

  // The bottom area by who the user is and whether members may write.
  const UserPtr& me = state_->currentUser();
  const bool teacher = me && models::model_user::isTeacher(*me);
  // A room that is not known counts as one that allows writing, so the input is not withheld while
  // there is no room to ask.
  const BottomArea area = bottomAreaFor(teacher, !room || room->allowChat);
  const GroupMainPtr& group = state_->currentGroup();
  const QString comment = getNotiCommentString(group ? group->type : GroupType::UNDEFINED, teacher);
  teacherStrip_->setComment(comment);
  noticeOnlyStrip_->setComment(comment);
  teacherStrip_->setGround(panel);
  noticeOnlyStrip_->setGround(panel);
  teacherStrip_->setVisible(area == BottomArea::teacherNoticeAndInput);
  noticeOnlyStrip_->setVisible(area == BottomArea::noticeOnly);
  // Decides the rest of the bottom area in steps. Without the right to write, progress,
  // navigation, reply strip, input and emoticon panel are hidden. With it, search hits come first:
  // three hits during a reply show the navigation row in place of both reply strip and input, and
  // these two return when the hits are cleared, as the state still holds the reply.
  const bool canWrite = area != BottomArea::noticeOnly;
  progress_->setVisible(canWrite && state_->isSending());
  const bool hits = !state_->searchedMessages().isEmpty();
  searchNav_->setVisible(canWrite && hits);
  if (hits) {
    const int index = state_->searchedIndex();
    const auto& hitsList = state_->searchedMessages();
    // The index is -1 while no hit is chosen, and a new hit list may be shorter than the old one.
    // Outside the list the date stays empty instead of reading past it.
    const QString date = index >= 0 && index < hitsList.size()
                             ? getLocalTimeFormatString(hitsList.at(index)->utctime(), u"yyyy년 MM월 dd일")
                             : QString();
    searchNav_->setPosition(index, int(hitsList.size()), date);
  }
  const bool replying = canWrite && !hits && state_->isReplyMode() && state_->replyTargetMessage();
  reply_->setVisible(replying);
  if (replying) {
    const ChatMessagePtr& m = state_->replyTargetMessage();
    const bool own = me && m->usercode == me->userCode;
    const UserPtr sender = poolUser(m->usercode);
    const QString senderLine =
        replyBarSenderLine(own, foundation::lib_veko_data_foundation::getUserNameFromInfomation(sender));
    const ChatMessage::EntryList& images = m->extras().attachedImages;
    const QString thumb = images.empty() ? QString() : bubble::jsonText(images.front(), "thumb_w128");
    // The picture beside the reply is the message's first image when it has a thumbnail, otherwise
    // the sender's profile picture. The last argument tells the strip which of the two it got.
    // With no thumbnail and an unknown sender the address stays empty.
    reply_->setReply(m, senderLine, thumb.isEmpty() && sender ? sender->userImageThumb : thumb,
                     !thumb.isEmpty());
    reply_->setFixedHeight(51);
  }
  input_->setVisible(canWrite && !hits);
  input_->setEmoticonOpen(state_->isEmoticonPanelOpen());
  emoticonPanel_->setVisible(canWrite && state_->isEmoticonPanelOpen());
  // 14 is the normal size when the state sets none. For input of emoji alone the state gives
  // kEmojiInputFontSize, so the field grows to 42 and falls back to 14 once the value is empty
  // again.
  input_->field()->setTextSize(state_->inputFontSize().value_or(14));

  // Floating buttons.
  scrollButton_->setVisible(!state_->isScrolledToBottom());
  promptButton_->setVisible(state_->isPromptMode());
  scrollButton_->setIcon(QIcon(bubble::bubbleIcon(QStringLiteral("arrow_down"), ground.darker(160), 22)));
  scrollButton_->setStyleSheet(
      QStringLiteral("QToolButton { background: rgba(255,255,255,190); border: none; "
                     "border-radius: %1px; }")
          .arg(kScrollButtonSide / 2));
  placeFloating();

  // The welcome block's facts.
  WelcomeFacts facts;
  facts.privateType = room ? room->privateType : QString();
  facts.roomType = room ? room->roomType : QString();
  facts.userDesc = foundation::lib_veko_data_foundation::getUserNameFromInfomation(me);
  facts.userName = me ? me->userName : QString();
  facts.groupName = group ? group->groupName : QString();
  list_->setWelcome(facts);
  list_->viewport()->update();
}

void VekoChatInterface::syncInput() {
  // The text and the caret go in together, so a restored draft or an inserted prompt leaves the
  // caret where the state wants it and not where the replacement put it.
  input_->field()->replaceText(state_->inputText(), state_->inputCaret());
  input_->field()->setTextSize(state_->inputFontSize().value_or(14));
}

void VekoChatInterface::placeFloating() {
  const bool desktop = tixo::platform::isDesktop();
  const int scrollBottom = scrollButtonBottomOffset(state_->isReplyMode(), 0, desktop);
  // A 40-wide button centred on the screen, above the bottom area.
  const int lift = std::max(scrollBottom, bottom_->height() + 12);
  scrollButton_->move((width() - kScrollButtonSide) / 2, height() - lift - kScrollButtonSide);
  scrollButton_->raise();
  // The button's width follows its text and font and is needed for the centring below, so it is
  // settled before the move.
  promptButton_->adjustSize();
  const int promptBottom =
      std::max(promptButtonBottomOffset(state_->isReplyMode(), 0, desktop), bottom_->height() + 8);
  promptButton_->move((width() - promptButton_->width()) / 2,
                      height() - promptBottom - promptButton_->height());
  promptButton_->raise();
}

void VekoChatInterface::reportVisible() {
  QList<VekoChatInterfaceState::ItemPosition> items;
  for (const ChatMessageListView::Visible& v : list_->visibleItems())
    items.append({v.index, v.leadingEdge, v.trailingEdge});
  state_->onVisibleItems(items);
}

void VekoChatInterface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloating();
  // The banner shows only in a window not wider than tall.
  if (!state_ || !divider_) return;
  // The window's shape decides whether the banner shows, and a resize sends no changed(). The
  // banner and the divider are therefore worked out again here, with the same condition for the
  // divider as in rebuild(); the two must stay alike.
  placeBanner();
  divider_->setVisible(!state_->isSearchMode() && !banner_);
}

void VekoChatInterface::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeFloating();
  // True just for a return that markAway() announced, so the first showing of the room does
  // nothing more. Coming back from the member list, the stored "#11" starts a fetch of new
  // messages under that description; coming back from a profile or the media viewer it is empty
  // and nothing is fetched.
  if (awayForScreen_) {
    // Back from a screen opened over the room.
    awayForScreen_ = false;
    NotificationsProvider::setContext(this);
    if (!returnDescription_.isEmpty()) {
      tixo::detach(state_->update_recent_chatmessages(returnDescription_), QStringLiteral("chat room: back"));
      if (returnDescription_ == QLatin1String("#12"))
        tixo::detach(state_->sendKestilSignal(QStringLiteral("CIF onSettingEvent.")),
                     QStringLiteral("chat room: settings presence"));
    }
    returnDescription_.clear();
  }
}

bool VekoChatInterface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_->field() && event->type() == QEvent::FocusIn && state_->isEmoticonPanelOpen()) {
    state_->setEmoticonPanelOpen(false);
  }
  // The event goes on to the field in either case; the filter watches and does not consume.
  return QWidget::eventFilter(watched, event);
}

// --- the item builder ---

UserPtr VekoChatInterface::poolUser(const QString& usercode) const {
  return VEKO_INTERFACE_INSTANCE().PickUserFromPool(chatDataGroup(*state_), usercode, true);
}

// Looks a message up by code, null when the room does not hold it. The index is rebuilt at the
// first lookup after a list change, so building many rows walks the list once and not once per
// row. Messages run newest first and the first entry is kept, so of two with the same code the
// newer one answers.
ChatMessagePtr VekoChatInterface::heldMessage(const QString& code) const {
  if (!byCodeValid_) {
    byCode_.clear();
    for (const ChatMessagePtr& m : state_->messages()) {
      if (m && !byCode_.contains(m->code)) byCode_.insert(m->code, m);
    }
    byCodeValid_ = true;
  }
  return byCode_.value(code);
}

// Gathers what one row needs beyond its message: the read marker, the search hits, the callbacks
// and the two lookups. It reads the state afresh for the row and keeps nothing, so a row that is
// built again shows the present state.
bubble::VekoChatBubble VekoChatInterface::bubbleAt(int row) const {
  ItemContext context;
  // The viewport's width and not the window's, so that the bubbles are laid out within the space
  // the scroll bar leaves.
  context.screenWidth = list_->viewport()->width();
  if (const ChatMessagePtr& marker = state_->readMarkerMessage()) context.lastReadCode = marker->code;
  if (state_->highlightSearchHits()) {
    for (const ChatMessagePtr& m : state_->searchedMessages()) context.searchHits.insert(m->code);
  }
  context.callbacks = callbacks_;
  context.pickUser = [this](const QString& code) { return poolUser(code); };
  context.findMessage = [this](const QString& code) { return heldMessage(code); };
  bubble::VekoChatBubble b = builder_MSGI(state_->messages(), row, context);
  // The builder can return a bubble without a message; such a row has no reactions to ask for.
  if (b.chatMessage) b.reactionSummary = reactions_->summaryOf(b.chatMessage->roomcode, b.chatMessage->code);
  return b;
}

// --- ChatRoomScreen ---

QCoro::Task<> VekoChatInterface::scrollToIndex(int index, double alignment, tixo::Millis duration) {
  auto scrolling = list_->scrollToIndex(index, alignment, duration);
  co_await scrolling;
}

void VekoChatInterface::jumpToIndex(int index, double alignment) { list_->jumpToIndex(index, alignment); }

void VekoChatInterface::focusInput() { input_->field()->setFocus(Qt::OtherFocusReason); }

// Does more than its name says: the search field loses the focus as well and an open emoticon
// panel closes. Code that wants the panel open has to open it after this call.
void VekoChatInterface::unfocusInput() {
  input_->field()->clearFocus();
  search_->field()->clearFocus();
  if (state_->isEmoticonPanelOpen()) state_->setEmoticonPanelOpen(false);
}

// Keeps one sheet at a time. The sheet already open is answered with false before the new one
// takes its place, so the coroutine waiting for it goes on as if the user had refused: a pending
// file preview then sends nothing.
ChatRoomSheet* VekoChatInterface::showSheet(ChatRoomSheet* sheet) {
  if (sheet_) sheet_->choose(false);
  sheet_ = sheet;
  return sheet;
}

QCoro::Task<> VekoChatInterface::showAlert(QString text) {
  QPointer<ChatRoomSheet> sheet = showSheet(ChatRoomSheet::alert(this, QString(), text));
  auto waiting = sheet->result();
  co_await waiting;
}

void VekoChatInterface::showNetworkAlert(std::function<void()> closed) {
  ChatRoomSheet* sheet = showSheet(ChatRoomSheet::alert(
      this, getLocalizedLabel(QStringLiteral("네트워크 연결 오류!")),
      getLocalizedLabel(QStringLiteral(
          "연결된 네트워크를 찾을 수 없어 데이터를 불러올 수 없습니다. 인터넷 연결 상태를 확인해주세요."))));
  // closed runs whatever the answer was, also when another sheet pushes this one aside. With the
  // room as the connection's context, it is not called after the room has gone.
  connect(sheet, &ChatRoomSheet::finished, this, [closed = std::move(closed)](bool) {
    if (closed) closed();
  });
}

QCoro::Task<bool> VekoChatInterface::confirmFileSend(QString title, QList<tixo::platform::PickedFile> files) {
  QPointer<ChatRoomSheet> sheet = showSheet(ChatRoomSheet::filePreview(this, title, files));
  auto waiting = sheet->result();
  // After the wait only the local answer is used and no member is touched, as the room may have
  // closed in the meantime. Keep it so, or check a QPointer first as onFullView() does.
  const bool send = co_await waiting;
  co_return send;
}

QCoro::Task<bool> VekoChatInterface::confirmImageSend(QByteArray bytes) {
  QPointer<ChatRoomSheet> sheet = showSheet(ChatRoomSheet::imagePreview(this, bytes));
  auto waiting = sheet->result();
  const bool send = co_await waiting;
  co_return send;
}

// --- the bubbles' callbacks ---

void VekoChatInterface::onOpenMedia(const ChatMessagePtr& m) {
  if (!m) return;
  // Videos open the room's videos (each plays in the viewer's player page),
  // else the room's pictures, at this message.
  const bool videos = !m->extras().attachedVideos.empty();
  // Videos win when a message carries both kinds. An entry without a file has nothing to show, so
  // the tap is then ignored.
  const ChatMessage::EntryList& own = videos ? m->extras().attachedVideos : m->extras().attachedImages;
  if (own.empty() || bubble::jsonText(own.front(), "file").isEmpty()) return;
  unfocusInput();
  QString msgcode = bubble::jsonText(own.front(), "msgcode");
  // The viewer finds its place by this code. A media record without one belongs to the tapped
  // message, so that message's code stands in.
  if (msgcode.isEmpty()) msgcode = m->code;
  const auto listed = [&] {
    for (const tixo::Json& item : videos ? state_->videoAttachments() : state_->imageAttachments())
      if (bubble::jsonText(item, "msgcode") == msgcode) return true;
    return false;
  };
  // The viewer goes through the room's list, not the message's own. Media that the list lacks is
  // added first; otherwise the viewer would have no entry for the tapped message.
  if (!listed()) state_->addMediaOf(m);
  const QList<tixo::Json>& room = videos ? state_->videoAttachments() : state_->imageAttachments();
  markAway();
  // Hands over a copy in a list of its own, so media arriving in the room while the viewer is open
  // does not alter what it is showing.
  chatroom::openMediaViewer(std::make_shared<QList<tixo::Json>>(room), 0, msgcode);
}

void VekoChatInterface::placeBanner() {
  const QSize windowSize = window() ? window()->size() : size();
  const bool shows = state_->showsNoticeBanner(windowSize);
  // A new serial means new banner content. Going from serial 4 to 5 removes the old widget and
  // makes another, with its folded state fresh; with the serial unchanged the widget stays as the
  // user left it and just gets its width again. hide() takes it off the screen at once, as
  // deleteLater() acts later.
  if (banner_ && (!shows || state_->noticeBannerSerial() != bannerSerial_)) {
    banner_->hide();
    banner_->deleteLater();
    banner_ = nullptr;
  }
  if (shows && !banner_) {
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    VekoNoticeArticleItem* made = column ? VekoNoticeArticleItem::forRoom(*state_, this) : nullptr;
    if (!made) return;
    banner_ = made;
    bannerSerial_ = state_->noticeBannerSerial();
    column->insertWidget(column->indexOf(divider_), made, 0, Qt::AlignHCenter);
  }
  if (banner_) banner_->setFixedWidth(VekoNoticeArticleItem::bannerWidth(windowSize));
}

void VekoChatInterface::onNotice(const ChatMessagePtr& m) {
  // The bubble's "공지하기": the message becomes the room's notice.
  const UserPtr& me = state_->currentUser();
  if (!m || !me) return;
  tixo::detach(state_->_setNoticeMessage(QStringLiteral("insert"), m->roomcode, me->userCode, m->code),
               QStringLiteral("chat room: notice"));
}

void VekoChatInterface::onProfileTap(const ChatMessagePtr& m) {
  if (!m) return;
  RoomMainPtr room = state_->room();
  UserPtr member;
  if (room) {
    // Members of the room come first, then those of the group, so that someone who has left the
    // room but is still in the group can be opened. In neither list, the tap is logged and nothing
    // opens.
    for (const UserPtr& u : room->memberSetupCompletion())
      if (u && u->userCode == m->usercode) member = u;
  }
  if (!member) {
    tixoDebugCIF(QStringLiteral("현재 방 구성원이 아닙니다.!"));
    if (const GroupMainPtr& group = state_->currentGroup()) {
      for (const UserPtr& u : group->getGroupMembers())
        if (u && u->userCode == m->usercode) member = u;
    }
  }
  if (!member) {
    tixoDebugCIF(QStringLiteral("그룹 맴버가 아닙니다.!"));
    return;
  }
  markAway();
  openUserProfile(this, state_->currentGroup(), room, member);
}

// The message is taken by value: the coroutine's frame then owns it during the pause below, where
// a reference could outlive what it refers to. After the pause self is checked before any member
// is used, since the room may have closed.
QCoro::Task<> VekoChatInterface::onFullView(ChatMessagePtr m) {
  QPointer<VekoChatInterface> self(this);
  if (input_->field()->hasFocus()) {
    unfocusInput();
    co_await tixo::sleepFor(kFullViewFocusDelay);
    if (!self) co_return;
  }
  VekoArticleView::Args args;
  args.type = Articletype::message;
  args.entry.contents.modifydate = m->utctime();
  args.text = m->message;
  if (DEBUGFLAG) args.text += QStringLiteral(" -> msgCode: ") + m->code;
  const RoomMainPtr room = state_->room();
  args.author =
      VEKO_INTERFACE_INSTANCE().PickUserFromPool(room ? room->groupCode : QString(), m->usercode, true);
  args.chatDriver = state_->chatData();
  markAway();
  // A sheet over the room; on the desktop a drag does not close it.
  openArticleView(std::move(args), !tixo::platform::isDesktop());
}

void VekoChatInterface::onReplyEvent(const ChatMessagePtr& m) {
  if (m) state_->onReplyFunction(m);
}

void VekoChatInterface::onScrollToParent(const ChatMessagePtr& parent) {
  if (parent)
    tixo::detach(state_->onScrollToWidget(parent->code), QStringLiteral("chat room: to the parent"));
}

void VekoChatInterface::onDelete(const ChatMessagePtr& m) {
  if (m) state_->onTapDeleteFunction(m);
}

void VekoChatInterface::onRetry(const ChatMessagePtr& m) {
  if (m) tixo::detach(state_->onTapRetryFunction(m), QStringLiteral("chat room: resend"));
}

void VekoChatInterface::onUnfocus(const ChatMessagePtr&) { unfocusInput(); }

// --- header events ---

void VekoChatInterface::markAway(const QString& returnDescription) {
  // Arms showEvent() for the return. Call it before opening a screen over the room; an empty
  // description means coming back without fetching messages.
  awayForScreen_ = true;
  returnDescription_ = returnDescription;
}

void VekoChatInterface::pushScreen(const tixo::shell::ScreenRequest& screen,
                                   const QString& returnDescription) {
  markAway(returnDescription);
  tixo::shell::navigator().push(screen);
}

void VekoChatInterface::onTapTitleEvent() {
  const RoomMainPtr room = state_->room();
  if (!room) return;
  const UserPtr& me = state_->currentUser();
  // privateType "0" and rooms of three or more people open the member list, smaller ones a single
  // profile. Type "1" shows the user, type "2" the pool's user with code "1", other types the
  // member who is not the user. So such a room with the user and one partner opens the partner,
  // and with the user alone, the user.
  if (room->privateType != QLatin1String("0") && room->memberCodes.size() < 3) {
    UserPtr shown;
    if (room->privateType == QLatin1String("1")) {
      shown = me;
    } else if (room->privateType == QLatin1String("2")) {
      shown = poolUser(QStringLiteral("1"));
    } else {
      const QList<UserPtr>& members = room->memberSetupCompletion();
      for (const UserPtr& u : members)
        if (u && me && u->userCode != me->userCode) shown = u;
      if (!shown && !members.isEmpty()) shown = me;
    }
    if (!shown) return;
    markAway();
    openUserProfile(this, state_->currentGroup(), room, shown);
    return;
  }
  pushScreen(tixo::shell::screen(
                 tixo::routes::MemberListArgs{.title = getLocalizedLabel(QStringLiteral("chat_partner")),
                                              .chatData = state_->chatData(),
                                              .isNew = state_->isNew()}),
             QStringLiteral("#11"));
}

void VekoChatInterface::onClose_CIF_Event() { state_->onClose_CIF_Event(); }

void VekoChatInterface::onSearchEvent() {
  const bool on = !state_->isSearchMode();
  state_->setSearchMode(on);
  if (on) {
    // The state's changed() may come after this handler, so the bar is shown here directly: its
    // field should be visible when it takes the focus two lines below.
    search_->setVisible(true);
    input_->field()->clearFocus();
    search_->field()->setFocus(Qt::OtherFocusReason);
  } else {
    unfocusInput();
  }
}

void VekoChatInterface::onScheduleEvent() {
  const RoomMainPtr room = state_->room();
  pushScreen(tixo::shell::screen(tixo::routes::ScheduleOverviewArgs{
      .appBarType = QStringLiteral("chat_room"), .roomcode = room ? room->roomCode : QString()}));
}

namespace {

// The invite picker's completion: the room's invitation of the picked codes.
QCoro::Task<> inviteIntoRoom(QPointer<VekoChatInterfaceState> state, QStringList codes) {
  // A coroutine with parameters, because these are copied into its frame. A lambda with captures
  // that was itself the coroutine would lose them with the lambda object once it had suspended. If
  // the room closed while the picker was open, the state is null and the picked people are
  // dropped.
  if (!state) co_return;
  auto inviting = state->onInvitePersons(std::move(codes));
  co_await inviting;
}

}  // namespace

QCoro::Task<> VekoChatInterface::showInvitePicker() {
  QPointer<VekoChatInterface> self(this);
  const RoomMainPtr info = state_->room();
  QPointer<VekoChatInterfaceState> state(state_.get());
  auto picking = widgets::chat_pickers::showInvitePicker(
      state_->currentGroup(), state_->chatData(), info ? info->memberCodes : QStringList(),
      [state](QStringList codes) { return inviteIntoRoom(state, std::move(codes)); });
  co_await picking;
  // The picker can stay open for long, so the room may be gone when it closes. Past this check the
  // members can be used again.
  if (!self) co_return;
  // Closed: the room rebuilds and the input loses the focus.
  rebuild();
  tixoDebugCIF(QStringLiteral("초대하기 이벤트"));
  unfocusInput();
}

void VekoChatInterface::onTapInvitePersonEvent() {
  unfocusInput();
  markAway();
  tixo::detach(showInvitePicker(), QStringLiteral("chat room: invite"));
}

void VekoChatInterface::onSettingEvent() {
  unfocusInput();
  // The page completes when it closes; the room then reloads and announces
  // itself again.
  tixo::detach(chatroom::openRoomSettings(*state_), QStringLiteral("chat room: settings"));
}

void VekoChatInterface::scrollToNewest() {
  // Row 0 is the newest message, so this is the bottom of the room. Phones add a short haptic tap.
  tixo::detach(list_->scrollToIndex(0, 0.01, kScrollToBottomDuration),
               QStringLiteral("chat room: to the newest"));
  if (!tixo::platform::isDesktop()) hapticTap();
}

// --- dropped files (desktop) ---

void VekoChatInterface::dragEnterEvent(QDragEnterEvent* event) {
  // Starts each drag with an empty list. A drag without URLs is not accepted, so text dragged over
  // the room is not taken as files.
  droppedFiles_.clear();
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void VekoChatInterface::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void VekoChatInterface::dragLeaveEvent(QDragLeaveEvent* event) {
  droppedFiles_.clear();
  QWidget::dragLeaveEvent(event);
}

void VekoChatInterface::dropEvent(QDropEvent* event) {
  // Keeps local files and takes each path once: a drop of a.png, a web address and a.png again
  // sends one file.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!droppedFiles_.contains(path)) droppedFiles_ << path;
  }
  if (DEBUGFLAG) {
    for (int i = 0; i < droppedFiles_.size(); ++i) {
      const QFileInfo info(droppedFiles_[i]);
      tixoDebugCIF(QStringLiteral("_attachmentDropFiles(#%1)  %2 %3 file.lastModified: %4 file.length: %5 ")
                       .arg(i + 1)
                       .arg(droppedFiles_[i], info.fileName(), info.lastModified().toString(Qt::ISODate))
                       .arg(info.size()));
    }
  }
  if (!droppedFiles_.isEmpty()) {
    tixo::detach(state_->_attachmentDropFiles(droppedFiles_), QStringLiteral("chat room: drop"));
  }
  // Clearing right after the detached call is possible because _attachmentDropFiles() takes its
  // list by value and has its own copy.
  droppedFiles_.clear();
  event->acceptProposedAction();
}

void installChatRoomScreens() {
  // Ties the route's argument type to fromArgs(): from then on a push of ChatRoomArgs builds this
  // widget. Call it before the first room is opened.
  tixo::shell::registerScreen<tixo::routes::ChatRoomArgs>(&VekoChatInterface::fromArgs);
}

}  // namespace tixo::chatroom
