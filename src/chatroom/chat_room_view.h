#pragma once
// VekoChatInterface: the chat room screen over the room's state
// (VekoChatInterfaceState). From top to bottom: the header with its actions,
// the search bar while searching, the reversed message list, and the bottom
// area (the input bar, or the reply strip above it, or the search
// navigation while there are hits; the notice-only strips; the emoticon
// panel). Over the list float the scroll-to-bottom and " prompt" buttons;
// the whole screen takes dropped files on the desktop.
//
// The screen is the state's ChatRoomScreen (scrolls, focus, alerts and
// sheets) and the list item builder's owner: it hands every bubble the nine
// callbacks and decides what they do. Screens that land later (member list,
// invitation, schedules, settings, article view, profiles, media viewer) are
// opened by name through the navigator, which shows their placeholder with a
// way back until they exist.
//
// Registered with the navigator as "VekoChatInterface"
// (installChatRoomScreens); its route arguments are ChatRoomArgs
// (room_routes.h).

#include "bubble/bubble_inputs.h"
#include "chatroom/chat_room_screen.h"
#include "chatroom/chat_room_state.h"
#include "widgets/navigator.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class VekoNavigationBar;
class ChatRoomListModel;

namespace tixo::bubble {
class PictureSource;
struct VekoChatBubbleCallbacks;
}  // namespace tixo::bubble

namespace tixo::chatroom {

class ChatMessageListView;
class ChatInputBar;
class ChatReplyStrip;
class ChatSearchBar;
class ChatSearchNavigation;
class ChatNoticeStrip;
class ChatRoomSheet;
class RoomReactions;

class VekoChatInterface : public QWidget, public ChatRoomScreen {
  Q_OBJECT
 public:
  explicit VekoChatInterface(VekoChatInterfaceState::Args args, QWidget* parent = nullptr);
  ~VekoChatInterface() override;
  static QWidget* fromArgs(const tixo::routes::ChatRoomArgs& args);

  VekoChatInterfaceState* state() const { return state_.get(); }
  ChatMessageListView* list() const { return list_; }
  ChatInputBar* inputBar() const { return input_; }
  ChatReplyStrip* replyStrip() const { return reply_; }
  ChatSearchBar* searchBar() const { return search_; }
  ChatSearchNavigation* searchNavigation() const { return searchNav_; }
  ChatNoticeStrip* teacherNoticeStrip() const { return teacherStrip_; }
  ChatNoticeStrip* noticeOnlyStrip() const { return noticeOnlyStrip_; }
  VekoNavigationBar* header() const { return header_; }
  QToolButton* scrollToBottomButton() const { return scrollButton_; }
  QToolButton* promptButton() const { return promptButton_; }
  QWidget* emoticonPanel() const { return emoticonPanel_; }
  bubble::PictureSource* pictures() const;
  // The open dialog or sheet, when one shows.
  ChatRoomSheet* openSheet() const;

  // Replaces the picture source (tests and the benchmark serve their own).
  void setPictureSource(bubble::PictureSource* pictures);

  // --- ChatRoomScreen ---
  QObject* context() override { return this; }
  QCoro::Task<> scrollToIndex(int index, double alignment, tixo::Millis duration) override;
  void jumpToIndex(int index, double alignment) override;
  void focusInput() override;
  void unfocusInput() override;
  QCoro::Task<> showAlert(QString text) override;
  void showNetworkAlert(std::function<void()> closed) override;
  QCoro::Task<bool> confirmFileSend(QString title, QList<tixo::platform::PickedFile> files) override;
  QCoro::Task<bool> confirmImageSend(QByteArray bytes) override;

  // --- the bubbles' callbacks, in the order the bubbles take them ---
  void onOpenMedia(const ChatMessagePtr& message);
  void onNotice(const ChatMessagePtr& message);
  void onProfileTap(const ChatMessagePtr& message);
  QCoro::Task<> onFullView(ChatMessagePtr message);
  void onReplyEvent(const ChatMessagePtr& message);
  void onScrollToParent(const ChatMessagePtr& parent);
  void onDelete(const ChatMessagePtr& message);
  void onRetry(const ChatMessagePtr& message);
  void onUnfocus(const ChatMessagePtr& message);

  // --- header events ---
  void onTapTitleEvent();
  void onClose_CIF_Event();
  void onSearchEvent();
  void onScheduleEvent();
  void onTapInvitePersonEvent();
  void onSettingEvent();
  // The scroll-to-bottom button.
  void scrollToNewest();

  // The header's title as it shows now.
  QString headerTitle() const;
  // The bubble the list shows for a row (the item builder).
  bubble::VekoChatBubble bubbleAt(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void buildHeader();
  void connectState();
  void rebuild();
  void placeFloating();
  void syncInput();
  void placeBanner();
  void reportVisible();
  // The room is covered by a screen; when it shows again it makes its
  // context current and, with a description, reloads its recent messages.
  void markAway(const QString& returnDescription = {});
  void pushScreen(const tixo::shell::ScreenRequest& screen, const QString& returnDescription = {});
  // The invite picker over the room with the room's completion; completes
  // when it has closed.
  QCoro::Task<> showInvitePicker();
  ChatRoomSheet* showSheet(ChatRoomSheet* sheet);
  UserPtr poolUser(const QString& usercode) const;
  ChatMessagePtr heldMessage(const QString& code) const;

  std::unique_ptr<VekoChatInterfaceState> state_;
  std::unique_ptr<ChatRoomListModel> model_;
  std::shared_ptr<bubble::VekoChatBubbleCallbacks> callbacks_;
  // The bubbles' reaction summaries, kept until the reaction holder changes.
  RoomReactions* reactions_ = nullptr;
  QPointer<bubble::PictureSource> pictures_;
  bubble::PictureSource* ownPictures_ = nullptr;

  VekoNavigationBar* header_ = nullptr;
  QWidget* headerSlot_ = nullptr;
  // What the shown header was built from; a change of any of these (the
  // room's colour, its members, its schedules, who the user is in the group)
  // builds it again.
  struct HeaderFacts {
    QString title;
    int unread = -1;
    int memberCount = 0;
    bool memberCountShown = false;
    QRgb ground = 0;
    bool schedules = false;
    bool invites = false;
    bool operator==(const HeaderFacts&) const = default;
  };
  HeaderFacts headerFacts() const;
  HeaderFacts shownHeader_;
  ChatSearchBar* search_ = nullptr;
  // The pinned notice's banner under the header (the thin divider when
  // none shows), made again for each banner the state builds.
  QPointer<QWidget> banner_;
  quint64 bannerSerial_ = 0;
  QWidget* divider_ = nullptr;
  ChatMessageListView* list_ = nullptr;
  QWidget* bottom_ = nullptr;
  ChatNoticeStrip* teacherStrip_ = nullptr;
  ChatNoticeStrip* noticeOnlyStrip_ = nullptr;
  QProgressBar* progress_ = nullptr;
  ChatSearchNavigation* searchNav_ = nullptr;
  ChatReplyStrip* reply_ = nullptr;
  ChatInputBar* input_ = nullptr;
  QWidget* emoticonPanel_ = nullptr;
  QToolButton* scrollButton_ = nullptr;
  QToolButton* promptButton_ = nullptr;
  QPointer<ChatRoomSheet> sheet_;
  QStringList droppedFiles_;
  QString returnDescription_;
  bool awayForScreen_ = false;
  mutable QHash<QString, ChatMessagePtr> byCode_;
  mutable bool byCodeValid_ = false;
};

// Registers "VekoChatInterface" with the navigator.
void installChatRoomScreens();

}  // namespace tixo::chatroom
