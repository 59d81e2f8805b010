/*
 * Takes the user's choice of share targets from a tap on a card to the answer for the waiting
 * request. A tap runs toggle, which changes the tab's own key list and the check model it shares
 * with other pickers, then reports through two callbacks: the full key list and the count. The
 * page turns the keys into users or rooms and rebuilds its bar when the count changes, so the
 * complete button follows the choice. The ways out go through finish or the destructor, and
 * answered_ keeps them from answering twice. A tab is built anew on each switch.
 */
#include "profile/share_screen.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "profile/share_lists.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"
#include "widgets/holder_registry.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/selection_list.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr QRgb kGuardianOrange = 0xFFFF8A00u;
constexpr int kSearchHeight = 36;

// Prefers a model found in the holder registry and falls back to the shared default one, so the
// result is not null. Either may hold marks of other pickers, which is why a tab clears its keys
// both when it starts and when it ends.
VekoListCardModel* checkModel() {
  if (auto* registered = tixo::shell::lookupHolder<VekoListCardModel>()) return registered;
  return &tixo::widgets::veko_select::defaultCheckModel();
}

// The checked rule marks the active tab; setTab sets that state on both buttons. The transparent
// border takes the same 2 px when unchecked, so the label does not move when the coloured line
// appears.
const char* kTabStyle =
    "QPushButton { border: none; border-bottom: 2px solid transparent; padding: 10px; color: "
    "rgba(0,0,0,110); }"
    "QPushButton:checked { color: black; border-bottom: 2px solid #6EA9E6; font-weight: bold; }";

}  // namespace

// --- one tab ---

ShareTabView::ShareTabView(Kind kind, bool isOnlyCurrentGroup, QString forwardedRoomCode, Callbacks callbacks,
                           QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      onlyCurrentGroup_(isOnlyCurrentGroup),
      forwardedRoomCode_(std::move(forwardedRoomCode)),
      callbacks_(std::move(callbacks)),
      model_(checkModel()) {
  // The kind is fixed for the life of the widget and decides which pair of lists, users or rooms,
  // is filled; the other pair stays empty.
  setObjectName(kind == Kind::friends ? QStringLiteral("VekoShareToFriendView")
                                      : QStringLiteral("VekoShareToRoomView"));
  tixoDebugPrint(kind == Kind::friends
                     ? QStringLiteral("✅ 공유하기: 화면 초기화 VekoShareToFriendViewState initState()")
                     : QStringLiteral("✅ 공유하기: 화면 초기화 VekoShareToRoomViewState initState()"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(10);
  toggle_ = new QPushButton(bar);
  toggle_->setObjectName(QStringLiteral("share_select_all"));
  toggle_->setFlat(true);
  toggle_->setCursor(Qt::PointingHandCursor);
  toggle_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  toggle_->setStyleSheet(QStringLiteral("QPushButton { border: none; color: rgba(0,0,0,128); }"));
  connect(toggle_, &QPushButton::clicked, this, &ShareTabView::pressSelectAll);
  row->addWidget(toggle_);
  search_ = new QLineEdit(bar);
  search_->setObjectName(QStringLiteral("share_search"));
  search_->setFixedHeight(kSearchHeight);
  search_->setClearButtonEnabled(true);
  search_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  search_->setPlaceholderText(kind == Kind::friends
                                  ? getLocalizedLabel(QStringLiteral(
                                        "이름, 사용자 정보 (ex: 국어 선생님, 학생이름 보호자 또는 학부모)"))
                                  : getLocalizedLabel(QStringLiteral("방 제목, 이름, 속성 '우리의 방'")));
  search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor(0x8A, 0x8A, 0x8A), QSize(20, 20))),
      QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      QStringLiteral("QLineEdit { background: #F1F3F5; border: none; border-radius: 8px; padding: 0 6px; }"));
  // Runs for typing, the clear button and setSearchText alike. The shown list is refreshed first
  // because the cards are built from it. The selection is left alone, so picks hidden by the
  // filter still count: two friends picked, then one more after a new search, give 3.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    recomputeShown();
    rebuildCards();
  });
  row->addWidget(search_, 1);
  column->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Has no parent yet because setWidget below hands it to the scroll area, which then owns it.
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("share_cards"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);

  // The candidates are fetched once per tab; searches filter these lists instead of asking again.
  if (kind_ == Kind::friends) {
    wholeUsers_ = tixo::profile::share_lists::friendWholeList(onlyCurrentGroup_);
  } else {
    wholeRooms_ = tixo::profile::share_lists::roomWholeList(onlyCurrentGroup_, forwardedRoomCode_);
  }
  recomputeShown();
  // Checks left by other pickers in the shared model are cleared first.
  for (int i = 0; i < (kind_ == Kind::friends ? wholeUsers_.size() : wholeRooms_.size()); ++i) {
    model_->initCheckState(kind_ == Kind::friends ? tixo::profile::share_lists::userKey(*wholeUsers_[i])
                                                  : tixo::profile::share_lists::roomKey(*wholeRooms_[i]));
  }
  rebuildCards();
  // Runs the callbacks while the constructor is still at work, so the page hears of an empty
  // choice before current_ points to this tab.
  reset_selection();
}

// Clears the marks of the whole list, so keys hidden by a search are covered too. It makes no
// callback, and must not: when the page itself closes, the QWidget base deletes this tab after the
// page's own members are gone.
ShareTabView::~ShareTabView() {
  if (!model_) return;
  if (kind_ == Kind::friends) {
    for (const UserPtr& u : wholeUsers_) model_->initCheckState(tixo::profile::share_lists::userKey(*u));
  } else {
    for (const VekoChatDataPtr& c : wholeRooms_)
      model_->initCheckState(tixo::profile::share_lists::roomKey(*c));
  }
}

// The caller keeps i inside the shown list of this kind. Keys follow the current order, so an
// index taken before a sort or a search may name another entry afterwards.
QString ShareTabView::keyAt(int i) const {
  return kind_ == Kind::friends ? tixo::profile::share_lists::userKey(*shownUsers_[i])
                                : tixo::profile::share_lists::roomKey(*shownRooms_[i]);
}

QStringList ShareTabView::shownKeys() const {
  QStringList out;
  const int n = int(kind_ == Kind::friends ? shownUsers_.size() : shownRooms_.size());
  for (int i = 0; i < n; ++i) out << keyAt(i);
  return out;
}

// Uses the same friendCard and roomCard calls as rebuildCards, so the wording matches the cards.
QStringList ShareTabView::shownTitles() const {
  QStringList out;
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  if (kind_ == Kind::friends) {
    for (const UserPtr& u : shownUsers_) out << tixo::profile::share_lists::friendCard(*u, *me).title;
  } else {
    for (const VekoChatDataPtr& c : shownRooms_) out << tixo::profile::share_lists::roomCard(*c).title;
  }
  return out;
}

// Friends are filtered on each call. Rooms take a shorter way: an empty text shows the whole list,
// and a repeated text keeps the result already held.
void ShareTabView::recomputeShown() {
  const QString text = search_ ? search_->text() : QString();
  if (kind_ == Kind::friends) {
    shownUsers_ = tixo::profile::share_lists::searchFriends(wholeUsers_, text);
    return;
  }
  if (text.isEmpty()) {
    tixo::profile::share_lists::sortByRecency(wholeRooms_);
    shownRooms_ = wholeRooms_;
    // Without this, typing "ab", clearing the field and typing "ab" again would meet the equality
    // test below and leave the full list on show.
    lastSearch_.clear();
    return;
  }
  if (text == lastSearch_) return;
  shownRooms_ = tixo::profile::share_lists::searchRooms(wholeRooms_, text);
  lastSearch_ = text;
}

// Throws the cards away and builds them again from the shown list. Neither selection_ nor the
// model's marks change here; the new cards get the same model and keys, so earlier picks stay
// valid.
void ShareTabView::rebuildCards() {
  // Deleting a widget also takes its item out of the layout, so the loop below meets just the
  // dividers, spacing and stretch. For the last two widget() is null and that delete does nothing.
  qDeleteAll(cards_);
  cards_.clear();
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  toggle_->setText(
      getLocalizedLabel(selectAll_ ? QStringLiteral("select_all") : QStringLiteral("select_none")));
  // Puts search results in recency order as well. It has to come before the loop, since keyAt(i)
  // and shownRooms_[i] must name the same room while the cards are made.
  if (kind_ == Kind::rooms && !shownRooms_.isEmpty()) tixo::profile::share_lists::sortByRecency(shownRooms_);
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  const int n = int(kind_ == Kind::friends ? shownUsers_.size() : shownRooms_.size());
  // A friend list with a single entry whose code is "0" counts as empty and gets no card.
  if (n == 0 || (kind_ == Kind::friends && n == 1 && shownUsers_.first()->userCode == QLatin1String("0"))) {
    listLayout_->addStretch(1);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const QString key = keyAt(i);
    VekoListCardOptions options;
    options.use_checkbutton = true;
    options.model = model_;
    options.selectionCode = key;
    options.descriptionColor = QColor(0, 0, 0, 186);
    options.titleColor = QColor(Qt::black);
    QString title;
    QString description;
    QString image;
    if (kind_ == Kind::friends) {
      const UserPtr& u = shownUsers_[i];
      const tixo::profile::share_lists::FriendCard card = tixo::profile::share_lists::friendCard(*u, *me);
      title = card.title;
      description = card.description;
      image = u->userImageThumb;
      options.imageUrl = image;
      if (card.guardianColour) options.titleColor = QColor::fromRgba(kGuardianOrange);
      // The user's own entry is set apart by a divider before its card and another after it, but
      // only when it comes first in the list.
      if (i == 0 && u->userCode == me->userCode)
        listLayout_->addWidget(VekoDivider::divider_h1wgrey25_forever());
    } else {
      const tixo::profile::share_lists::RoomCard card = tixo::profile::share_lists::roomCard(*shownRooms_[i]);
      title = card.title;
      description = card.description;
      image = card.image;
      if (card.isPublic) options.baseColor = QColor(0, 0, 0, 13);
    }
    // The key is captured by value because the tap comes after this pass of the loop has ended.
    auto* card = new VekoListCardWidget(
        description, [this, key] { toggle(key); }, image, title, VekoListCardType::selectitem, options,
        list_);
    card->setObjectName(QStringLiteral("share_card_") + key);
    listLayout_->addWidget(card);
    cards_ << card;
    if (kind_ == Kind::friends && i == 0 && shownUsers_[0]->userCode == me->userCode)
      listLayout_->addWidget(VekoDivider::divider_h1wgrey25());
  }
  listLayout_->addSpacing(24);
  listLayout_->addStretch(1);
}

// Sends the complete key list, not a difference, so the receiver can replace what it had. The name
// of the single entry tells the kind. An empty selection is sent too, which is how the page's list
// gets emptied.
void ShareTabView::report() {
  if (!callbacks_.onCompleteEvent) return;
  callbacks_.onCompleteEvent(QVariantMap{
      {kind_ == Kind::friends ? QStringLiteral("usercodes") : QStringLiteral("chatdriver"), selection_}});
}

// A key added twice stays one entry, so the size of selection_ is the number of distinct picks.
// The report goes out even if nothing changed.
void ShareTabView::add_selection(const QString& key) {
  if (!selection_.contains(key)) selection_ << key;
  report();
}

// An absent key is no error: nothing is removed and the same list is reported again.
void ShareTabView::remove_selection(const QString& key) {
  selection_.removeAll(key);
  report();
}

// The model's mark, not selection_, decides the direction, so the two must agree for each key. The
// selection is reported before the count: when the page enables its complete button, it already
// holds the matching users or rooms.
void ShareTabView::toggle(const QString& key) {
  const bool checked = model_->getCheckState(key);
  if (checked) {
    remove_selection(key);
  } else {
    add_selection(key);
  }
  model_->updateCheckState(key, !checked);
  if (callbacks_.onChangedCheckSateCount) callbacks_.onChangedCheckSateCount(int(selection_.size()));
}

// selectAll_ tells what the next press will do, as the label shows. With five cards shown and two
// of them picked, the first press flips it to false, checks all five and ends with five keys,
// since add_selection skips duplicates; the second flips it back and removes the five. Picks
// hidden by a search are not touched.
void ShareTabView::pressSelectAll() {
  selectAll_ = !selectAll_;
  // Gathers the new marks so that the model is updated once after the loop, not once per key.
  VekoListCardModel::StateBatch batch;
  for (const QString& key : shownKeys()) {
    batch.emplace_back(key, !selectAll_);
    if (selectAll_) {
      remove_selection(key);
    } else {
      add_selection(key);
    }
  }
  model_->updateCheckStateBatch(batch);
  if (callbacks_.onChangedCheckSateCount) callbacks_.onChangedCheckSateCount(int(selection_.size()));
  report();
  if (kind_ == Kind::friends)
    tixoDebugPrint(QStringLiteral("selectionCodes : ") + selection_.join(QLatin1Char(',')));
  toggle_->setText(
      getLocalizedLabel(selectAll_ ? QStringLiteral("select_all") : QStringLiteral("select_none")));
}

// Empties the whole selection but unchecks the shown keys only; marks hidden by a search are left
// to the destructor, which setTab runs right after this.
void ShareTabView::reset_selection() {
  selection_.clear();
  report();
  if (callbacks_.onChangedCheckSateCount) callbacks_.onChangedCheckSateCount(0);
  VekoListCardModel::StateBatch batch;
  for (const QString& key : shownKeys()) {
    batch.emplace_back(key, false);
    remove_selection(key);
  }
  model_->updateCheckStateBatch(batch);
  if (kind_ == Kind::friends && callbacks_.onChangedCheckSateCount)
    callbacks_.onChangedCheckSateCount(int(selection_.size()));
}

void ShareTabView::setSearchText(const QString& text) { search_->setText(text); }

// --- the page ---

QWidget* VekoReceiveSharingIntentView::fromArgs(const tixo::socket::api_chatDrive::SharePageArgs& args) {
  const bool hasMessage = args.hasMessage;
  ChatMessagePtr message;
  const QString& text = args.chatMessage;
  if (hasMessage && !text.isEmpty()) {
    // A message that cannot be read is logged and dropped. The page still opens, with a null
    // message, and therefore without the limit to the current group.
    try {
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(text.toStdString());
      message = ChatMessage::fromJson(doc.root());
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("share page: the message does not read: ") + QString::fromUtf8(e.what()));
    }
  }
  return new VekoReceiveSharingIntentView(hasMessage, message, args.shareRequest);
}

VekoReceiveSharingIntentView::VekoReceiveSharingIntentView(bool forwardsMessage, ChatMessagePtr message,
                                                           int shareRequest, QWidget* parent)
    : QWidget(parent),
      forwardsMessage_(forwardsMessage),
      message_(std::move(message)),
      shareRequest_(shareRequest) {
  setObjectName(QStringLiteral("VekoReceiveSharingIntentView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  tixoDebugPrint(QStringLiteral("✅ 공유하기: 화면 초기화 VekoReceiveSharingIntentView initState()"));
  NotificationsProvider::setContext(this);
  // The order of the tests matters: message_ may be null even when a message is forwarded, and
  // extras() may be reached only after that check.
  onlyCurrentGroup_ = forwardsMessage_ && message_ && message_->extras().boxcode.has_value();
  tixoDebugPrint(QStringLiteral("isOnlyCurrentGroup: ") +
                 (onlyCurrentGroup_ ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(','));

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  buildBar();

  auto* tabs = new QWidget(this);
  auto* tabRow = new QHBoxLayout(tabs);
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(0);
  const QString labels[2] = {getLocalizedLabel(QStringLiteral("friend")),
                             getLocalizedLabel(QStringLiteral("chatroom"))};
  for (int i = 0; i < 2; ++i) {
    auto* b = new QPushButton(labels[i], tabs);
    b->setObjectName(QStringLiteral("share_tab_%1").arg(i));
    b->setCheckable(true);
    b->setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
    b->setStyleSheet(QString::fromLatin1(kTabStyle));
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, i] { setTab(i); });
    tabRow->addWidget(b, 1);
    tabButtons_[i] = b;
  }
  column_->addWidget(tabs);
  pages_ = new QStackedWidget(this);
  column_->addWidget(pages_, 1);
  // The field starts as 0, so without this setTab(0) would return at once and no tab would be
  // built. The buttons and pages_ must exist by now, as setTab uses them.
  tab_ = -1;
  setTab(0);

  if (forwardsMessage_ && !tixo::platform::isDesktop()) {
    auto* strip = new QPushButton(getLocalizedLabel(QStringLiteral("external_app_share")), this);
    strip->setObjectName(QStringLiteral("share_external"));
    strip->setIcon(
        QIcon(VekoIcons::tinted(QStringLiteral("upload"), QColor(0x55, 0x55, 0x55), QSize(18, 18))));
    // Mirrors the button so that the icon stands to the right of its label.
    strip->setLayoutDirection(Qt::RightToLeft);
    strip->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: rgba(110,169,230,30); "
                       "color: #555555; padding: 10px 16px; text-align: right; }"));
    connect(strip, &QPushButton::clicked, this, &VekoReceiveSharingIntentView::externalShare);
    column_->addWidget(strip);
  }
}

// Sends nullopt in place of a selection, whereas finish sends a ShareSelection even when its lists
// are empty. Once finish has run, nothing is sent here.
VekoReceiveSharingIntentView::~VekoReceiveSharingIntentView() {
  // Closed by the system's back action: no choice, as the close button.
  if (!answered_) tixo::socket::api_chatDrive::finishShareSelection(shareRequest_, std::nullopt);
}

// The number and the disabled state are handed over when the bar is made, so a change of either
// means a new bar. The first call inserts it at the top; later calls swap it in the same place.
void VekoReceiveSharingIntentView::buildBar() {
  VekoNavigationBarOptions options;
  options.appbarTitleStyle = VekoTextStyle{tixo::widgets::lib_veko_ui::vekoFont(20, QFont::Bold), Qt::black};
  options.visible_complete = true;
  options.label_number = count_;
  options.disable_complete = completeDisabled_;
  options.onCloseEvent = [this] { closeWithoutChoice(); };
  options.onTapCompleteEvent = [this] { complete(); };
  auto* bar = new VekoNavigationBar(VekoAppBarType::exit, getLocalizedLabel(QStringLiteral("share")),
                                    std::move(options), this);
  if (bar_) {
    // replaceWidget returns the old layout item, which the caller must delete. The old bar is
    // still a child of the page, so it is hidden at once and freed when control is back in the
    // event loop.
    delete column_->replaceWidget(bar_, bar);
    bar_->hide();
    bar_->deleteLater();
  } else {
    column_->insertWidget(0, bar);
  }
  bar_ = bar;
}

// Index 0 stands for friends and 1 for rooms. Other values, or the index of the tab already shown,
// leave the choice as it is.
void VekoReceiveSharingIntentView::setTab(int index) {
  if (index == tab_ || index < 0 || index > 1) return;
  tab_ = index;
  for (int i = 0; i < 2; ++i) tabButtons_[i]->setChecked(i == index);
  // The tab left behind is discarded (its checks cleared); both lists empty.
  onChangedCheckSateCount(0);
  users_.clear();
  rooms_.clear();
  if (current_) {
    // The old tab must be gone before the new one is made: its destructor clears marks in the
    // model that both use. The delete also turns the QPointer current_ to null.
    current_->reset_selection();
    pages_->removeWidget(current_);
    delete current_;
  }
  ShareTabView::Callbacks callbacks{[this](const QVariantMap& s) { onCompleteEvent(s); },
                                    [this](int n) { return onChangedCheckSateCount(n); }};
  current_ = new ShareTabView(index == 0 ? ShareTabView::Kind::friends : ShareTabView::Kind::rooms,
                              onlyCurrentGroup_, message_ ? message_->roomcode : QString(),
                              std::move(callbacks), pages_);
  pages_->addWidget(current_);
  pages_->setCurrentWidget(current_);
}

// Replaces the list named in the map with the objects found for its keys and leaves the other list
// alone.
void VekoReceiveSharingIntentView::onCompleteEvent(const QVariantMap& selection) {
  if (selection.contains(QStringLiteral("usercodes")))
    users_ =
        tixo::profile::share_lists::usersOfKeys(selection.value(QStringLiteral("usercodes")).toStringList());
  if (selection.contains(QStringLiteral("chatdriver"))) {
    rooms_ =
        tixo::profile::share_lists::roomsOfKeys(selection.value(QStringLiteral("chatdriver")).toStringList());
    for (const VekoChatDataPtr& c : rooms_)
      tixoDebugPrint(QStringLiteral("share room: ") + c->storedRoomInfo()->roomCode);
  }
}

// Rebuilds the bar only when something it shows has changed. Going from 2 to 3 picks leaves the
// button enabled, but the number differs, so a new bar is made. The zeros a new tab reports match
// the state already held and cost nothing.
bool VekoReceiveSharingIntentView::onChangedCheckSateCount(int count) {
  const bool disabled = !(count > 0);
  if (disabled != completeDisabled_ || count != count_) {
    completeDisabled_ = disabled;
    count_ = count;
    buildBar();
  }
  return completeDisabled_;
}

// The callers differ only in the arguments: complete passes the choice with no exturn, the close
// button passes neither, and external sharing passes exturn as true with empty lists.
void VekoReceiveSharingIntentView::finish(std::optional<bool> exturn, bool withChoice) {
  if (answered_) return;
  // Set before the page is popped, because its destructor would otherwise answer the same request
  // a second time.
  answered_ = true;
  tixo::socket::api_chatDrive::ShareSelection selection;
  if (withChoice) {
    selection.users = users_;
    selection.chatdrivers = rooms_;
  }
  selection.exturn = exturn;
  tixo::socket::api_chatDrive::finishShareSelection(shareRequest_, selection);
  auto& nav = tixo::shell::navigator();
  // pop takes the top page away, so the page first checks that it is the one on top. When the
  // navigator has no current widget, the page name is compared instead.
  const bool onTop = nav.currentWidget() ? nav.currentWidget() == this
                                         : nav.current().name == tixo::socket::api_chatDrive::kSharePageName;
  // The page may be destroyed by this call, so no member may be used after it.
  if (onTop) nav.pop();
}

void VekoReceiveSharingIntentView::complete() {
  // Keeps an empty choice from being sent even if the call does not come from the bar.
  if (completeDisabled_) return;
  tixoDebugPrint(QStringLiteral("공유하기!  onTapCompleteEvent"));
  VEKO_INTERFACE_INSTANCE().refreshCurrentCIF();
  finish(std::nullopt, true);
}

void VekoReceiveSharingIntentView::closeWithoutChoice() { finish(std::nullopt, false); }

void VekoReceiveSharingIntentView::externalShare() { finish(true, false); }
