/*
 * Shows a room's notices as a scrolling list of cards, opens one article in a bottom sheet, and
 * runs the menu actions both share. updateAricleView() fetches the room's records, writes them
 * into the shared noticeList_ and has rebuildRows() make new cards from it. A menu choice ends in
 * choose(), which copies, shares, or writes a new notice state and announces it over the socket; a
 * card then reloads its list as well. Much of this runs in detached coroutines, so a widget may be
 * gone after a co_await and must not be touched untested.
 */
#include "chatroom/room_notice_list.h"

#include "api/download_cached.h"
#include "chatroom/room_media_open.h"
#include "chatroom/room_notice_picture.h"
#include "chatroom/room_page_parts.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "foundation/text_helpers.h"
#include "foundation/url_helpers.h"
#include "platform/system_launcher.h"
#include "profile/profile_routes.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/ad_banner.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/markdown_detect.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

namespace tixo::chatroom {

namespace {

const QColor kGrey(0x75, 0x75, 0x75);

QString myCode() {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

// Shows a page as the bottom sheet and completes when it closes; the page
// is dropped when the navigator shows no widgets.
QCoro::Task<> showSheet(QWidget* page, bool isExitDragDown = true) {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  nav.push(tixo::routes::BottomSheetArgs{.page = page, .isExitDragDown = isExitDragDown});
  QPointer<QWidget> sheet = nav.currentWidget();
  // The page lies inside the current widget only if the navigator built one around it. Otherwise
  // nothing owns the page, so it is deleted here and the task ends at once.
  if (!sheet || !sheet->isAncestorOf(page)) {
    delete page;
    co_return;
  }
  // Through a waiter of its own: a signal of the object itself never
  // arrives once the object is gone.
  auto closing = widgets::notifications_hooks::untilDestroyed(sheet.data());
  co_await closing;
}

// The author strip: picture, name, time (+ "[공지]"), the menu button.
QWidget* authorStrip(const UserPtr& author, const QString& time, bool posted,
                     std::function<void(QPoint)> onMenu, QWidget* parent) {
  auto* strip = new QWidget(parent);
  auto* h = new QHBoxLayout(strip);
  h->setContentsMargins(12, 10, 6, 10);
  h->setSpacing(10);
  QString address = author ? author->userImageThumb : QString();
  if (address.isEmpty()) address = foundation::lib_veko_data_foundation::errorImageAlterUrl();
  auto* picture = new NoticePicture(address, nullptr, false, 18, 20, strip);
  picture->setFixedSize(36, 36);
  h->addWidget(picture, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  QLabel* name = roomLabel(getUserNameFromInfomation(author), 14, QFont::DemiBold, Qt::black, strip);
  name->setWordWrap(true);
  name->setMaximumHeight(40);
  texts->addWidget(name);
  // Escaped because the label reads rich text; the bold tag is added afterwards, so it stays
  // markup.
  QString when = foundation::lib_veko_data_foundation::getLocalTimeFormatString(time).toHtmlEscaped();
  if (posted) when += QStringLiteral(" <b>[공지]</b>");
  auto* timeLabel = new QLabel(when, strip);
  timeLabel->setTextFormat(Qt::RichText);
  timeLabel->setFont(widgets::lib_veko_ui::vekoFont(12));
  timeLabel->setStyleSheet(QStringLiteral("color:#757575;"));
  texts->addWidget(timeLabel);
  h->addLayout(texts, 1);
  auto* menu = new QToolButton(strip);
  menu->setObjectName(QStringLiteral("article_menu"));
  menu->setAutoRaise(true);
  menu->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("dots_horiz"), kGrey, QSize(24, 24))));
  menu->setIconSize(QSize(24, 24));
  QObject::connect(menu, &QToolButton::pressed, menu, [menu, onMenu] {
    if (onMenu) onMenu(menu->mapToGlobal(QPoint(0, menu->height())));
  });
  h->addWidget(menu, 0, Qt::AlignTop);
  return strip;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:rgba(0,0,0,25);border:none;"));
  return line;
}

// The menu at a point; the chosen value, empty when dismissed.
void popMenu(QWidget* owner, QPoint at, const QList<ArticleMenuRow>& rows,
             std::function<void(QString)> chosen) {
  // popup() returns at once, so the menu has to live on the heap and deletes itself on closing. A
  // dismissed menu calls nothing, because chosen runs only from a triggered row.
  auto* menu = new QMenu(owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int i = 0; i < rows.size(); ++i) {
    QAction* action =
        menu->addAction(QIcon(VekoIcons::tinted(rows[i].icon, kGrey, QSize(20, 20))), rows[i].label);
    // Copied for the lambda, which runs after this function has returned, when rows may be gone.
    const QString value = rows[i].value;
    QObject::connect(action, &QAction::triggered, menu, [chosen, value] { chosen(value); });
    // Separators go between rows only: three rows get two.
    if (i + 1 < rows.size()) menu->addSeparator();
  }
  menu->popup(at);
}

tixo::Json mediaItemOf(const NoticeEntry& entry) {
  tixo::Json item = noticeMediaItem(entry, std::nullopt);
  item.erase("cachedfile");
  item.erase("from");
  return item;
}

}  // namespace

// --- the shared actions ---

namespace article_actions {

// The parameters are taken by value because a coroutine keeps its own copies of them while it is
// suspended, where references could dangle. On an empty answer nothing is announced.
QCoro::Task<QList<tixo::Json>> setChatNotify(QString roomcode, QString msgcode, QString articlecode,
                                             QString state) {
  auto writing = models::model_chat_message::setChatArticle(QStringLiteral("modify"), roomcode, myCode(),
                                                            msgcode, QString(), state, articlecode);
  QList<tixo::Json> answer = co_await writing;
  co_return answer;
}

// Sends the first record of the answer, and nothing without chat data or with an empty answer, so
// callers needn't test for either.
void announce(const VekoChatDataPtr& chatData, const QList<tixo::Json>& answer, const QString& state) {
  if (!chatData || answer.isEmpty()) return;
  // The lambda captures nothing: captures live in the temporary lambda object and would be gone
  // after the first suspension, while parameters are kept in the coroutine's frame.
  tixo::detach(
      [](VekoChatDataPtr chat, tixo::Json data, QString code) -> QCoro::Task<> {
        auto sending = VEKO_SOCKETSERVICE_INSTANCE().kestilSignal_About_Article(
            std::move(chat), std::move(data), std::move(code));
        co_await sending;
      }(chatData, answer.first(), socket::socket_protocol::articleTaskCode(state)),
      QStringLiteral("article: announcement"));
}

void copyText(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

QCoro::Task<> share(QString text, QString image, QString authorName) {
  // Comes first, so the text is on the clipboard even when a step below gives up.
  copyText(text);
  if (image.isEmpty()) {
    if (!tixo::platform::systemLauncher().shareText(text))
      tixoDebugPrint(QStringLiteral("공유 실패 : share"));
    co_return;
  }
  tixoDebugPrint(QStringLiteral("_shareImage() url:") + image + QStringLiteral(" owner:") + authorName +
                 QStringLiteral(" desc:") + text);
  // Only a picture the cache really fetched is shared, never an error page.
  auto fetching = api::dio_helper::getCachedFileFromUrl(image);
  const std::optional<QString> cached = co_await fetching;
  if (!cached || QImageReader(*cached).format().isEmpty()) co_return;
  const QString timeText = foundation::lib_veko_data_foundation::getLocalTimeFormatString(
      tixo::DateTime::now().toLocal().toString());
  const QString target = QDir(tixo::platform::tempDir()).filePath(sharedPictureName(authorName, timeText));
  // QFile::copy() refuses to overwrite, so a picture left under the same name has to go first.
  QFile::remove(target);
  if (!QFile::copy(*cached, target)) co_return;
  tixo::platform::systemLauncher().shareText(text);
}

}  // namespace article_actions

// --- the list ---

VekoArticleListView::VekoArticleListView(VekoChatDataPtr chatData, NoticeListPtr noticeList, QWidget* parent)
    : QWidget(parent),
      chatData_(std::move(chatData)),
      noticeList_(noticeList ? std::move(noticeList) : std::make_shared<NoticeList>()) {
  // noticeList_ isn't null from here on: a missing list is replaced by an empty one, so the
  // methods below use it without a test. A list that was passed in is shared with its giver, and a
  // reload writes into that same object.
  setObjectName(QStringLiteral("VekoArticleListView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xF8));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, QStringLiteral("공지 목록"), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("notice_rows"));
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(12, 8, 12, 16);
  rows_->setSpacing(10);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
  // Shows what the list already holds while the reload below waits for its answer; rows_ must be
  // set by now.
  rebuildRows();
  tixo::detach(updateAricleView(QStringLiteral("init")), QStringLiteral("notice list: load"));
}

QWidget* VekoArticleListView::fromArgs(const tixo::routes::ArticleListArgs& args) {
  return new VekoArticleListView(args.chatData, args.noticeList);
}

QList<VekoArticleItem*> VekoArticleListView::cards() const {
  return findChildren<VekoArticleItem*>(QString(), Qt::FindChildrenRecursively);
}

QCoro::Task<> VekoArticleListView::updateAricleView(QString reason) {
  tixoDebugPrint(QStringLiteral("VekoArticleListView / updateAricleView() where:") + reason);
  // The page can be closed while the fetch runs. The copies taken here let the rest run without
  // the page's members, so the list is updated even then; only the rows need the page.
  QPointer<VekoArticleListView> self(this);
  const VekoChatDataPtr chat = chatData_;
  const NoticeListPtr list = noticeList_;
  // Neither the chat nor its room is tested for null, so the page must be built with chat data
  // that has a room.
  const RoomMainPtr room = chat->getRoomInfo();
  auto fetching = room->updateArticles();
  const QList<RoomNotice> notices = co_await fetching;
  // An empty answer leaves the list and the preferences as they were, and the rows are then
  // rebuilt from the old entries.
  if (!notices.isEmpty()) {
    VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
    const QString group = chat->groupCode;
    *list = screenNoticeList(
        notices,
        [&chat, &holder, &room](const QString& code) -> ChatMessagePtr {
          // The chat's own messages are asked first and matched by code alone; the pool comes
          // second and must match the room as well. A message found in neither gives null.
          for (const ChatMessagePtr& m : std::as_const(chat->messages)) {
            if (m && m->code == code) return m;
          }
          // The room screen keeps its loaded messages in the shared pool.
          for (const ChatMessagePtr& m : std::as_const(holder.messagePool)) {
            if (m && m->code == code && m->roomcode == room->roomCode) return m;
          }
          return nullptr;
        },
        [&holder, &group](const QString& usercode) {
          return holder.PickUserFromPool(group, usercode, true);
        });
    // Opening the list with a posted notice shows the room's banner again.
    const int pinned = pinnedIndex(*list);
    if (pinned >= 0 && !list->at(pinned).articlecode.isEmpty()) {
      if (tixo::PreferencesStore* store = prefs::currentPreferenceStore()) {
        // The three keys change together: the banner is switched on again even if it had been
        // hidden, the next one starts unfolded, and the article code becomes that of the pinned
        // notice. This happens on each reload that finds a pinned notice with a code, also the one
        // after a menu choice.
        store->setBool(prefs::setPreferenceCode(kNoticeEnabledPref, group, room->roomCode), true);
        store->setBool(prefs::setPreferenceCode(kNoticeVisiblePref, group, room->roomCode), false);
        store->setString(prefs::setPreferenceCode(kNoticeArticleCodePref, group, room->roomCode),
                         list->at(pinned).articlecode);
      }
    }
  }
  if (self) self->rebuildRows();
}

void VekoArticleListView::rebuildRows() {
  // takeAt() gives up the layout item but doesn't delete its widget, so both are released here.
  // The widget is hidden at once, since deleteLater() removes it only when the event loop runs
  // again. The stretch at the end has no widget.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  rows_->addWidget(widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(
      group ? group->type : GroupType::UNDEFINED, this));
  for (const NoticeEntry& entry : std::as_const(*noticeList_)) {
    if (entry.contents.state == kNoticeDeleted) continue;
    rows_->addWidget(new VekoArticleItem(entry, this));
  }
  if (noticeList_->isEmpty()) {
    QLabel* none = roomLabel(QStringLiteral("등록된 공지가 없습니다."), 14, QFont::Normal, kGrey, this);
    none->setAlignment(Qt::AlignCenter);
    none->setMinimumHeight(120);
    rows_->addWidget(none);
  }
  rows_->addStretch(1);
}

// --- a card ---

VekoArticleItem::VekoArticleItem(NoticeEntry entry, VekoArticleListView* list, QWidget* parent)
    : QWidget(parent),
      entry_(std::move(entry)),
      list_(list),
      active_(entry_.contents.state == kNoticePosted),
      copy_(new NoticeLocalCopy(this)) {
  // The style sheet below finds the card by this name, so the two must change together. A subclass
  // of QWidget shows a style sheet background only with WA_StyledBackground or painting of its
  // own.
  setObjectName(QStringLiteral("notice_card"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#notice_card{background:white;border-radius:10px;}"));
  copy_->start(entry_.image);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 10);
  v->setSpacing(0);
  // A reload deletes the card while its menu callbacks may still be waiting, so they test this
  // pointer before using it.
  QPointer<VekoArticleItem> self(this);
  v->addWidget(authorStrip(
      entry_.owner, entry_.contents.modifydate, active_,
      [self](QPoint at) {
        if (!self) return;
        popMenu(self, at, self->menuRows(), [self](QString value) {
          if (self) tixo::detach(self->choose(value), QStringLiteral("notice card: menu"));
        });
      },
      this));
  v->addWidget(divider(this));
  QLabel* body = roomLabel(cardText(entry_.description), 14, QFont::Normal, Qt::black, this);
  body->setObjectName(QStringLiteral("card_text"));
  body->setWordWrap(true);
  body->setContentsMargins(14, 10, 14, 6);
  body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  body->setTextInteractionFlags(Qt::NoTextInteraction);
  // The label lets the mouse through, so a click on the text reaches the card's
  // mouseReleaseEvent() and opens the details.
  body->setAttribute(Qt::WA_TransparentForMouseEvents);
  v->addWidget(body);
  if (cardShowsImage(entry_.image)) {
    auto* picture = new NoticePicture(entry_.image, copy_, true, 8, 40, this);
    picture->setObjectName(QStringLiteral("card_image"));
    picture->setFixedHeight(180);
    picture->setContentsMargins(14, 0, 14, 0);
    // The tap comes in the picture's coordinates, but tapImage() compares it with the middle of
    // the window, so it is mapped to the window first.
    picture->setOnTapAt([self, picture](QPointF point) {
      if (self) self->tapImage(picture->mapTo(picture->window(), point.toPoint()).x());
    });
    auto* wrap = new QWidget(this);
    auto* w = new QHBoxLayout(wrap);
    w->setContentsMargins(14, 4, 14, 0);
    w->addWidget(picture);
    v->addWidget(wrap);
  }
}

QList<ArticleMenuRow> VekoArticleItem::menuRows() const {
  return articleMenuRows(Articletype::notification, &entry_, myCode());
}

QCoro::Task<> VekoArticleItem::choose(QString value) {
  // Tells after the write whether the card still exists.
  QPointer<VekoArticleItem> self(this);
  if (value == QLatin1String("copy")) {
    article_actions::copyText(entry_.description);
    co_return;
  }
  if (value == QLatin1String("share")) {
    auto sharing =
        article_actions::share(entry_.description, entry_.image, getUserNameFromInfomation(entry_.owner));
    co_await sharing;
    co_return;
  }
  const QString state = stateOfMenuValue(value);
  if (state.isEmpty()) co_return;
  tixoDebugPrint(QStringLiteral("_setChatNotify() in VekoArticleItem class"));
  // Copied before the wait: the card, and entry_ with it, may be deleted before the answer comes.
  const RoomNotice record = entry_.contents;
  const VekoChatDataPtr chat = list_ ? list_->chatData() : nullptr;
  auto writing = article_actions::setChatNotify(record.roomcode, record.msgcode, record.articlecode, state);
  const QList<tixo::Json> answer = co_await writing;
  if (answer.isEmpty()) co_return;
  // The room's own record changes too (the entry shares it by value here).
  if (chat) {
    const RoomMainPtr room = chat->getRoomInfo();
    for (RoomNotice& held : room->notifications) {
      if (held.articlecode == record.articlecode) {
        held.state = state;
        held.modifydate = tixo::DateTime::now().toLocal().toString();
      }
    }
  }
  // Comes before the test of self, so the change is announced even when the list has been closed
  // meanwhile.
  article_actions::announce(chat, answer, state);
  // self has to be tested before list_, which is a member and gone with the card.
  if (!self || !list_) co_return;
  tixo::detach(list_->updateAricleView(QStringLiteral("_setChatNotify(modify) articlecode:") +
                                       record.articlecode + QStringLiteral(" state:") + state),
               QStringLiteral("notice list: reload"));
}

void VekoArticleItem::openDetails() {
  VekoArticleView::Args args;
  args.type = Articletype::notification;
  args.entry = entry_;
  args.text = entry_.description;
  args.author = entry_.owner;
  args.titlelabel = QStringLiteral("자세히 보기");
  tixo::detach(showSheet(new VekoArticleView(std::move(args))), QStringLiteral("notice card: details"));
}

// The right half of the window, its middle included, opens the details; the left half opens the
// link, or the picture when there is no link. In a window 1000 wide, 500 gives the details and 499
// the link or picture.
void VekoArticleItem::tapImage(qreal windowX) {
  const QWidget* w = window();
  if (windowX >= (w ? w->width() : 0) / 2.0) {
    openDetails();
    return;
  }
  if (entry_.link.isEmpty()) {
    auto items = std::make_shared<QList<tixo::Json>>(QList<tixo::Json>{mediaItemOf(entry_)});
    openMediaViewer(items, 0);
    return;
  }
  // Qt doesn't support exceptions thrown out of an event handler, so a link that can't be turned
  // into an address ends in a debug line.
  try {
    const QUrl url(foundation::lib_veko_data_web::formatURL(entry_.link));
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
      tixo::platform::systemLauncher().launchExternal(url);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("notice link: ") + QString::fromUtf8(e.what()));
  }
}

void VekoArticleItem::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged out of the card before letting go opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openDetails();
}

// --- the sheet ---

VekoArticleView::VekoArticleView(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), copy_(new NoticeLocalCopy(this)) {
  setObjectName(QStringLiteral("VekoArticleView"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  const bool notice = args_.type == Articletype::notification;
  // For other kinds of article, or a notice without a picture, copy_ exists but is never started.
  if (notice && !args_.entry.image.isEmpty()) {
    tixoDebugPrint(QStringLiteral("_initializeCache(VekoArticleView)"));
    copy_->start(args_.entry.image);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(args_.titlelabel), {}, this));
  QPointer<VekoArticleView> self(this);
  // An article without an author gets no strip and so no menu. The strip's time is the last
  // change, or entry.time where that is empty.
  if (args_.author) {
    column->addWidget(authorStrip(
        args_.author,
        args_.entry.contents.modifydate.isEmpty() ? args_.entry.time : args_.entry.contents.modifydate,
        notice && args_.entry.contents.state == kNoticePosted,
        [self](QPoint at) {
          if (!self) return;
          popMenu(self, at, self->menuRows(), [self](QString value) {
            if (self) tixo::detach(self->choose(value), QStringLiteral("article: menu"));
          });
        },
        this));
  }
  column->addWidget(divider(this));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(16, 12, 16, 16);
  v->setSpacing(12);
  // Text that isn't recognised as markdown goes through setPlainText(), which shows characters
  // such as * or < as they were typed.
  markdown_ = globalMarkdownPatternRegistry().isMarkdown(args_.text);
  auto* text = new QTextBrowser(body);
  text->setObjectName(QStringLiteral("article_text"));
  text->setFrameShape(QFrame::NoFrame);
  // Otherwise the browser would try to load a clicked link into itself and replace the article;
  // the anchorClicked handler below passes it to the system instead.
  text->setOpenLinks(false);
  text->setFont(widgets::lib_veko_ui::vekoFont(15));
  if (markdown_) {
    text->setMarkdown(args_.text);
  } else {
    text->setPlainText(args_.text);
  }
  connect(text, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (tixo::platform::systemLauncher().canLaunch(url)) tixo::platform::systemLauncher().launchExternal(url);
  });
  text->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  v->addWidget(text, 1);
  if (notice && !args_.entry.image.isEmpty()) {
    auto* picture = new NoticePicture(shownNoticeImage(args_.entry.image), copy_, true, 8, 50, body);
    picture->setObjectName(QStringLiteral("article_image"));
    picture->setMinimumHeight(220);
    const NoticeEntry entry = args_.entry;
    picture->setOnTap([entry] {
      auto items = std::make_shared<QList<tixo::Json>>(QList<tixo::Json>{mediaItemOf(entry)});
      openMediaViewer(items, 0);
    });
    v->addWidget(picture);
  }
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  column->addWidget(widgets::lib_Advertisement_Widgets::ADVERTISEMENT_FRAME_STD(
      group ? group->type : GroupType::UNDEFINED, this));
}

QWidget* VekoArticleView::fromArgs(const tixo::routes::ArticleDetailArgs& args) {
  Args a;
  a.text = args.text;
  a.author = args.author;
  a.chatDriver = args.chatDriver;
  if (args.titlelabel) a.titlelabel = *args.titlelabel;
  // The change date is the only part of the entry filled in here, and the strip shows it as the
  // time. type keeps the default of Args.
  a.entry.contents.modifydate = args.time;
  return new VekoArticleView(std::move(a));
}

QList<ArticleMenuRow> VekoArticleView::menuRows() const {
  const bool notice = args_.type == Articletype::notification;
  // Only a notice passes its entry; for the other types null says there is none.
  return articleMenuRows(args_.type, notice ? &args_.entry : nullptr, myCode());
}

QCoro::Task<> VekoArticleView::choose(QString value) {
  if (value == QLatin1String("copy")) {
    article_actions::copyText(args_.text);
    co_return;
  }
  const bool notice = args_.type == Articletype::notification;
  if (value == QLatin1String("share")) {
    const QString name = args_.author ? getUserNameFromInfomation(args_.author) : QString();
    // Without an author's name the text is only copied, even when there is a picture.
    if (name.isEmpty()) {
      article_actions::copyText(args_.text);
      co_return;
    }
    auto sharing = article_actions::share(args_.text, notice ? args_.entry.image : QString(), name);
    co_await sharing;
    co_return;
  }
  const QString state = stateOfMenuValue(value);
  // Only a notice has a state to change, so other articles end here whatever the value.
  if (!notice || state.isEmpty()) co_return;
  tixoDebugPrint(QStringLiteral("_setChatNotify() in VekoArticleView class"));
  // A reference is enough: it is read only before the wait, and setChatNotify() takes its
  // arguments by value. After the wait only locals are used, as the sheet may be closed by then.
  const RoomNotice& record = args_.entry.contents;
  const VekoChatDataPtr chat = args_.chatDriver;
  auto writing = article_actions::setChatNotify(record.roomcode, record.msgcode, record.articlecode, state);
  const QList<tixo::Json> answer = co_await writing;
  article_actions::announce(chat, answer, state);
}

// Doesn't wait for the sheet to close: the detached task does that and lasts as long as the sheet
// is shown.
void openArticleView(VekoArticleView::Args args, bool isExitDragDown) {
  tixo::detach(showSheet(new VekoArticleView(std::move(args)), isExitDragDown),
               QStringLiteral("article: sheet"));
}

}  // namespace tixo::chatroom
