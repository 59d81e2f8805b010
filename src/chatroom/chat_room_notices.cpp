// VekoChatInterfaceState: the room's notices and its pinned banner. The
// room keeps the notices whose messages it has loaded as one list, pins the
// posted notice with the oldest modify date, and remembers per room whether
// the banner may show (notice_enabled), starts minimised (notice_visible)
// and which notice was pinned when those flags were last reset
// (notice_articlecode). Every refresh awaits only the server's answer and
// then rebuilds the list and the banner in one step, so overlapping ones
// apply in the order their answers arrive.

#include "chatroom/chat_room_state.h"

#include "chatroom/room_media_open.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "foundation/url_helpers.h"
#include "platform/system_launcher.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
namespace mcm = tixo::models::model_chat_message;

namespace {

// The input keeps its focus this long after it was dropped, before a page
// opens over the room (the keyboard closes first on phones).
constexpr tixo::Millis kUnfocusWait{243};

// Stores the banner's three preferences for the room; nothing without a
// preferences store.
void storeNoticePrefs(const QString& group, const QString& room, bool enabled, bool visible,
                      const QString& code) {
  tixo::PreferencesStore* store = prefs::currentPreferenceStore();
  if (!store) return;
  store->setBool(prefs::setPreferenceCode(tixo::chatroom::kNoticeEnabledPref, group, room), enabled);
  store->setBool(prefs::setPreferenceCode(tixo::chatroom::kNoticeVisiblePref, group, room), visible);
  store->setString(prefs::setPreferenceCode(tixo::chatroom::kNoticeArticleCodePref, group, room), code);
}

// A text field inside the room's widget has the keyboard focus.
bool inputHasFocus(QObject* context) {
  auto* room = qobject_cast<QWidget*>(context);
  QWidget* focused = QApplication::focusWidget();
  if (!room || !focused || !room->isAncestorOf(focused)) return false;
  return qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
         qobject_cast<QLineEdit*>(focused);
}

QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

}  // namespace

bool VekoChatInterfaceState::showsNoticeBanner(QSize window) const {
  return isNoticeEnabled_ && noticeBanner_.has_value() && window.width() <= window.height() && !isSearchMode_;
}

QCoro::Task<QList<RoomNotice>> VekoChatInterfaceState::updateChatRoomNotices(QString reason) {
  if (!reason.isEmpty()) tixoDebugCIF(QStringLiteral("updateChatRoomNotices()  ") + reason);
  QPointer<VekoChatInterfaceState> self(this);
  const RoomMainPtr info = room();
  auto fetching = info->updateArticles();
  QList<RoomNotice> notices = co_await fetching;
  if (!self) co_return notices;

  const auto removeBanner = [this] {
    if (!mounted_) return;
    noticeBanner_.reset();
    rebuild();
  };
  if (notices.isEmpty()) {
    noticeList_->clear();
    removeBanner();
    co_return notices;
  }

  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QString group = info->groupCode;
  *noticeList_ = tixo::chatroom::roomNoticeList(
      notices,
      [this](const QString& code) -> ChatMessagePtr {
        const int at = indexOfCode(code);
        return at < 0 ? nullptr : _MESSAGEPOOL.at(at);
      },
      [&holder, &group](const QString& usercode) { return holder.PickUserFromPool(group, usercode, true); });

  const int pinned = tixo::chatroom::pinnedIndex(*noticeList_);
  if (pinned < 0) {
    removeBanner();
    co_return notices;
  }
  const tixo::chatroom::NoticeEntry& entry = noticeList_->at(pinned);
  // A newly pinned notice shows again from the next opening on, unfolded.
  if (entry.articlecode != noticeArticleCode_)
    storeNoticePrefs(chatData_->groupCode, info->roomCode, true, false, entry.articlecode);
  if (!mounted_) co_return notices;
  noticeBanner_ = entry;
  ++noticeBannerSerial_;
  rebuild();
  co_return notices;
}

QCoro::Task<> VekoChatInterfaceState::_setNoticeMessage(QString method, QString roomcode, QString usercode,
                                                        QString msgcode, QString override, QString state) {
  Q_UNUSED(usercode);  // the write always names the logged-in user
  QPointer<VekoChatInterfaceState> self(this);
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  const QString myCode = me ? me->userCode : QStringLiteral("0");
  auto writing = mcm::setChatArticle(method, roomcode, myCode, msgcode, override, state, QString());
  const QList<tixo::Json> answer = co_await writing;
  if (answer.isEmpty()) co_return;  // refused or failed: nothing changes

  const QString taskcode = tixo::socket::socket_protocol::articleTaskCode(state);
  tixo::detach(
      [](VekoChatDataPtr chat, tixo::Json data, QString code) -> QCoro::Task<> {
        auto sending = VEKO_SOCKETSERVICE_INSTANCE().kestilSignal_About_Article(
            std::move(chat), std::move(data), std::move(code));
        co_await sending;
      }(chatData_, answer.first(), taskcode),
      QStringLiteral("chat room: notice announcement"));
  const RoomMainPtr info = room();
  storeNoticePrefs(chatData_->groupCode, info->roomCode, true, false, textOf(answer.first(), "articlecode"));

  auto refreshing = updateChatRoomNotices(QStringLiteral("_setNoticeMessage()"));
  co_await refreshing;
  if (!self || !mounted_) co_return;
  isNoticeEnabled_ = true;
  isNoticeVisible_ = false;
  rebuild();
}

void VekoChatInterfaceState::onNoticeHide() {
  const RoomMainPtr info = room();
  if (tixo::PreferencesStore* store = prefs::currentPreferenceStore())
    store->setBool(
        prefs::setPreferenceCode(tixo::chatroom::kNoticeEnabledPref, chatData_->groupCode, info->roomCode),
        false);
  isNoticeEnabled_ = false;
  rebuild();
}

QCoro::Task<> VekoChatInterfaceState::onNoticeOpenList() {
  QPointer<VekoChatInterfaceState> self(this);
  if (inputHasFocus(screen_->context())) {
    screen_->unfocusInput();
    auto waiting = tixo::sleepFor(kUnfocusWait);
    co_await waiting;
    if (!self) co_return;
  }
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  nav.push(tixo::routes::ArticleListArgs{.chatData = chatData_,
                                         .articleType = QStringLiteral("notification"),
                                         .title = QStringLiteral("공지 목록"),
                                         .noticeList = noticeList_});
  // Only a navigator that shows widgets has a page to wait for.
  if (QPointer<QWidget> page = nav.currentWidget()) {
    // Through a waiter of its own: a signal of the object itself never
    // arrives once the object is gone.
    auto closing = tixo::widgets::notifications_hooks::untilDestroyed(page.data());
    co_await closing;
    if (!self) co_return;
  }
  if (QObject* context = screen_->context()) NotificationsProvider::setContext(context);
  auto reloading = update_recent_chatmessages(QStringLiteral("#2"));
  co_await reloading;
  if (!self) co_return;
  auto notices = updateChatRoomNotices(QStringLiteral("the notice list closed"));
  co_await notices;
}

void VekoChatInterfaceState::onNoticeLink() {
  if (!noticeBanner_ || noticeBanner_->link.isEmpty()) return;
  QString address;
  try {
    address = tixo::foundation::lib_veko_data_web::formatURL(noticeBanner_->link);
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("notice link: ") + QString::fromUtf8(e.what()));
    return;
  }
  const QUrl url(address);
  // Links from other members open only on the web.
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return;
  tixo::platform::systemLauncher().launchExternal(url);
}

void VekoChatInterfaceState::onNoticeImage() {
  if (!noticeBanner_ || noticeBanner_->image.isEmpty()) return;
  const tixo::chatroom::NoticeEntry& entry = *noticeBanner_;
  std::optional<QString> cached;
  for (const ChatMessagePtr& m : std::as_const(VEKO_INTERFACE_INSTANCE().messagePool)) {
    if (m && m->code == entry.msgcode) {
      cached = m->extras().cachedFilePath;
      break;
    }
  }
  screen_->unfocusInput();
  auto items =
      std::make_shared<QList<tixo::Json>>(QList<tixo::Json>{tixo::chatroom::noticeMediaItem(entry, cached)});
  tixo::chatroom::openMediaViewer(items, 0, entry.msgcode);
}
