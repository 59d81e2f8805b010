#pragma once
// VekoChatInterfaceState: the state of the one open chat room, without its
// widgets. It holds the room's displayed messages (_MESSAGEPOOL, newest
// first), the input text and its rules, the search and its calendar map,
// the flags the layout reads, the room colour and the handles to the state
// holders; it loads, receives, marks read, announces presence and sends.
//
// The room screen makes one state per opening (VekoChatInterface), hands it
// a ChatRoomScreen (chat_room_screen.h) and calls initState(); other parts
// reach the open room through the interface holder's chatInterfaceKey
// (VekoChatInterfaceStateApi: refresh, setInactiveCif, updateBgColor,
// sendScheduleUpdateTask, ...). dispose() ends it; a state that is deleted
// without it disposes itself.
//
// Signals for a screen, shaped like list-model updates over messages()
// (row 0 the newest): rowsAboutToBeInserted/rowsInserted(first, last),
// rowsAboutToBeRemoved/rowsRemoved(first, last), rowChanged(row) for a
// message whose code, time, unread list or failed mark changed, and
// aboutToReset/reset when the whole list is replaced (first loads). changed()
// is the room's "rebuild": flags, input, search or colour changed; it comes
// at most once per burst of work. inputReplaced() tells the screen to show
// inputText() (a programmatic change: restore, prompt, emoji, clear).
// ChatRoomListModel (chat_room_list_model.h) turns the row signals into a
// QAbstractListModel.
//
// Everything runs on the UI thread. Asynchronous operations are
// QCoro::Task; each re-checks that the state is alive after every await, and
// a state disposed mid-way still updates the shared lists (message pool,
// chat data) without rebuilding.

#include "chatroom/chat_room_rules.h"
#include "chatroom/chat_room_screen.h"
#include "state/room_notice_rules.h"
#include "widgets/room_routes.h"

#include "foundation/clock.h"
#include "foundation/json.h"
#include "foundation/profanity_filter.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/file_picker.h"
#include "schedule/schedule_room_link.h"
#include "state/screen_handles.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tixo::socket::api_chatDrive {
struct RecordAnswer;
}
enum class AppLifecycleState;

class VekoChatInterfaceState : public QObject, public VekoChatInterfaceStateApi, public ScheduleRoomApi {
  Q_OBJECT
 public:
  // --- timings of the room ---
  // The first load's completion step works this long after it is asked.
  static constexpr tixo::Millis kCompleteInitDelay{600};
  // Scrolls after a (re)load wait for the list to lay out the new rows.
  static constexpr tixo::Millis kScrollSettleDelay{333};
  // The read marker is centred this long after the completion's work.
  static constexpr tixo::Millis kReadMarkerDelay{600};
  // A sent message's read mark waits for the store to settle on the server.
  static constexpr tixo::Millis kSendCaseReadDelay{333};
  // The box-pool notification normally ends the first load; when none comes
  // (a failed box request) the room finishes on its own after this.
  static constexpr tixo::Millis kCompleteInitFallback{5000};
  // The socket heartbeat while the room is open and active, and otherwise.
  static constexpr int kActiveHeartbeatSeconds = 3;
  static constexpr int kIdleHeartbeatSeconds = 10;
  // The first load holds this many messages; the completion the rest.
  static constexpr int kFirstLoadCount = 500;
  // Rooms with more messages than this get the rest in the completion step.
  static constexpr int kFullReloadAbove = 100;
  // A read marker shows when at least this many messages are unread.
  static constexpr int kReadMarkerUnread = 5;
  // The four newest messages are in view already: never scrolled to.
  static constexpr int kNewestNotScrolled = 4;
  // The emoji-only input is shown at this size.
  static constexpr double kEmojiInputFontSize = 42;

  // The screen's arguments (VekoChatInterface).
  struct Args {
    VekoChatDataPtr chatData;  // an empty VekoChatData when null
    VEKOROOMTYPE roomType = VEKOROOMTYPE::personal;
    bool isNew = false;
    bool isPrivate = false;
    std::optional<QString> initialMessageCode;
    std::optional<QString> initialSearchKeyword;
  };
  // The state's arguments from the screen's (room_routes.h).
  static Args argsOfRoute(const tixo::routes::ChatRoomArgs& route);
  // The same read from a route's argument map (default ones when it does
  // not read).
  static Args argsOfRoute(const QVariantMap& route);

  explicit VekoChatInterfaceState(Args args, QObject* parent = nullptr);
  ~VekoChatInterfaceState() override;

  // The screen that shows this state (not owned); null for none.
  void setScreen(tixo::chatroom::ChatRoomScreen* screen);

  // --- start and end (the screen's initState and dispose) ---
  // Attaches to chatInterfaceKey, subscribes to the socket, box,
  // connectivity and application-state sources, fills the list from
  // memory, sends the entering presence and schedules firstFrameStep().
  void initState();
  // The work after the first drawn frame (initState schedules it at once
  // on the clock; a screen may call it itself after its first paint: it
  // runs once).
  void firstFrameStep();
  // Unsubscribes, sets the idle heartbeat and lets go of the key. Sends no
  // presence (closing through the header does, onClose_CIF_Event).
  void dispose();
  // Started and not disposed: rebuilds and scrolls happen only then.
  bool isMounted() const { return mounted_; }

  // --- VekoChatInterfaceStateApi ---
  VekoChatDataPtr chatData() const override { return chatData_; }
  void refresh() override;
  QCoro::Task<> update_recent_chatmessages(QString description = QString(), int gap = 0) override;
  void setInactiveCif() override;
  QCoro::Task<> sendKestilSignal(QString description, std::optional<QString> override_roomcode = {}) override;
  bool isInactive() const override { return isInactive_; }
  void setInactive(bool inactive) override;
  void updateBgColor() override { updateBgColor(false); }
  void setBackgroundColorIndex(int index) override;
  void sendScheduleUpdateTask() override;
  void sendEmotionUpdateTask() override;

  // --- ScheduleRoomApi (the schedule screens ask the open room) ---
  QString scheduleRoomCode() const override { return roomCode(); }
  QCoro::Task<> onScrollToWidget(QString msgcode) override {
    return onScrollToWidget(std::optional<QString>(std::move(msgcode)));
  }

  // --- the room ---
  RoomMainPtr room() const;
  QString roomCode() const;
  VEKOROOMTYPE roomType() const { return args_.roomType; }
  bool isNew() const { return isNew_; }
  bool isPrivate() const { return args_.isPrivate; }
  const UserPtr& currentUser() const { return mCURRENT_USER; }
  const GroupMainPtr& currentGroup() const { return mCURRENT_GROUP; }

  // --- first load (chat_room_state.cpp) ---
  // Fills _MESSAGEPOOL from the application's message pool: at most count
  // messages beyond those held, newest first; reset empties it and the
  // media lists first.
  void chatMessagesInitSetup(qint64 count, bool reset);
  // The first load's completion: its work runs kCompleteInitDelay later.
  void COMPLETE_INITIALIZATION();
  const ChatMessageList& messages() const { return _MESSAGEPOOL; }
  // The row of a held message code, or -1.
  int indexOfCode(const QString& code) const;
  bool holdsCode(const QString& code) const { return heldCodes_.contains(code); }
  int roomMessageCount() const { return roomMessageCount_; }
  const ChatMessagePtr& readMarkerMessage() const { return readMarkerMessage_; }
  bool isWaitingCompleteInit() const { return isWaitingCompleteInit_; }
  int completeInitCount() const { return completeInitCount_; }
  void setGlobalMsgKey(const ChatMessagePtr& message);
  const QSet<QString>& messageKeys() const { return heldKeys_; }
  // The room's media records (settings page): one per message and kind.
  const QList<tixo::Json>& imageAttachments() const { return imageAttachments_; }
  const QList<tixo::Json>& videoAttachments() const { return videoAttachments_; }
  const QList<tixo::Json>& documentAttachments() const { return documentAttachments_; }
  const QList<tixo::Json>& attachmentsOfKind(const QString& kind) const;
  // Adds the message's media to the room's lists when they lack them (its
  // sender from the room's group pool, retired members included).
  void addMediaOf(const ChatMessagePtr& message) { _msgAttachmentSetup(message, nullptr); }

  // --- receiving (chat_room_receive.cpp) ---
  // Fetches and files what is new; true only when the read-count step had
  // already changed unread lists when this completes.
  QCoro::Task<bool> updateRecentChatMessages(QString description, int gap = 0, bool isSendCase = false);
  // Stores the newest message as read ("0" while inactive) and recomputes
  // every unread list from the server's read state.
  QCoro::Task<> setup_unreadCount_For_chatItems2();
  // The socket service's notification: its chat or task word.
  void _onDataReceived();
  const QStringList& presentMembers() const { return presentMembers_; }

  // --- presence and tasks (chat_room_presence.cpp) ---
  // The entering task ("USER_ENTERING") of this room.
  void sendEnteringTask();

  // --- lifecycle, connectivity, scrolling (chat_room_state.cpp) ---
  void didChangeAppLifecycleState(AppLifecycleState state);
  void handleConnectivityChange(const QList<tixo::platform::ConnectivityKind>& kinds);
  QCoro::Task<> chectNetworkState();
  bool networkDialogShown() const { return networkDialogShown_; }
  // One visible item of the list: its index and edges in fractions of the
  // viewport, the trailing edge being the one towards older messages.
  struct ItemPosition {
    int index = 0;
    double leadingEdge = 0;
    double trailingEdge = 0;
  };
  // The list's positions listener (_onScroll).
  void onVisibleItems(const QList<ItemPosition>& items);
  bool isScrolledToBottom() const { return isScrolledToBottom_; }
  // Closes the room through its header: "exiting" presence, then the idle
  // heartbeat; the screen closes itself at once.
  void onClose_CIF_Event();

  // --- the room's notice preferences, read after the first frame ---
  bool isNoticeEnabled() const { return isNoticeEnabled_; }
  bool isNoticeVisible() const { return isNoticeVisible_; }
  QString noticeArticleCode() const { return noticeArticleCode_; }

  // --- room notices and the pinned banner (chat_room_notices.cpp) ---
  // The notice entries in display order; the notice list screen refills
  // this very list.
  const tixo::chatroom::NoticeListPtr& noticeList() const { return noticeList_; }
  // The pinned entry the banner shows; none when the room has no banner.
  // The serial changes with every banner built (a new banner's folded and
  // expanded flags start afresh); the change comes with changed().
  const std::optional<tixo::chatroom::NoticeEntry>& noticeBanner() const { return noticeBanner_; }
  quint64 noticeBannerSerial() const { return noticeBannerSerial_; }
  // The layout shows the banner: enabled, a banner, the window not wider
  // than tall and the search bar closed.
  bool showsNoticeBanner(QSize window) const;
  // Fetches the notices (RoomMain::updateArticles), rebuilds noticeList()
  // and the banner, and answers the records.
  QCoro::Task<QList<RoomNotice>> updateChatRoomNotices(QString reason = QString());
  // Makes a message the room's notice (the bubble's menu): the server
  // write, the "msc" announcement, the banner preferences reset, a refresh.
  QCoro::Task<> _setNoticeMessage(QString method, QString roomcode, QString usercode, QString msgcode,
                                  QString override = QString(), QString state = QStringLiteral("Y"));
  // The banner's callbacks: do-not-open-again, the notice list (completes
  // when the list has closed and the room has reloaded), the link, the
  // picture.
  void onNoticeHide();
  QCoro::Task<> onNoticeOpenList();
  void onNoticeLink();
  void onNoticeImage();

  // --- colour ---
  void updateBgColor(bool init);
  QColor backgroundColor() const { return backgroundColor_; }
  int backgroundColorIndex() const { return backgroundColorIndex_; }
  double backgroundMixRatio() const { return backgroundMixRatio_; }
  QColor panelColor() const;

  // --- search (chat_room_search.cpp) ---
  QString searchText() const { return searchText_; }
  // The search field's text; each change runs the search and jumps to the
  // newest hit (_handleTextChanged).
  void setSearchText(const QString& text);
  bool isSearchMode() const { return isSearchMode_; }
  void setSearchMode(bool on);
  // The search bar's close button: search mode off, field and hits empty.
  void closeSearch();
  QCoro::Task<> updateSearched_chatmessages();
  void setSearchedListOfkEvents4Cal(const ChatMessagePtr& message);
  const ChatMessageList& searchedMessages() const { return searchedMessages_; }
  int searchedIndex() const { return searchedIndex_; }
  const tixo::chatroom::EventsByDay& searchedEventsByDay() const { return searchedEventsByDay_; }
  bool highlightSearchHits() const { return highlightSearchHits_; }
  QCoro::Task<> onScrollToWidget(std::optional<QString> msgcode, double alignedPosition = 0.01,
                                 bool animate = true, std::optional<tixo::Millis> duration = std::nullopt);
  void onScrollToWidget2(const QString& msgcode);
  // The navigation row's arrows.
  void searchOlder();
  void searchNewer();
  // The calendars of the date search (TableEventsCalendar): over the hits
  // (the row's date button) and over every held message (the search bar's
  // calendar button, while the field is empty).
  QCoro::Task<> openResultsCalendar();
  QCoro::Task<> openWholeRoomCalendar();
  // The calendar's day choice.
  void _updateDate(QDate day);

  // --- the input field (chat_room_input.cpp) ---
  QString inputText() const { return inputText_; }
  // A programmatic change of the input (no change handler); inputReplaced().
  void setInputText(const QString& text, std::optional<int> caret = std::nullopt);
  // The user edited the input: the desktop change handler (prompt button,
  // emoji size, saved draft).
  void onInputEdited(const QString& text, int caret = -1);
  // The phone change handler: closes search mode, the emoji panel and the
  // attachment buttons first.
  void onInputEditedMobile(const QString& text, int caret = -1);
  int inputCaret() const { return inputCaret_; }
  // The input method's composing range (start, end); -1, -1 when none.
  void setComposingRange(int start, int end);
  bool isComposing() const { return composingStart_ >= 0 && composingEnd_ >= 0; }
  std::optional<double> inputFontSize() const { return inputFontSize_; }
  bool isPromptMode() const { return isPromptMode_; }
  // The " prompt" button: "@prompt:" into the input, focus, prompt mode off.
  void onPromptButton();
  // The Enter key of the message input (_handleKeyPress); true when
  // handled (the field must not see the key).
  bool handleEnterKey(const tixo::chatroom::EnterKeyInput& key);
  bool lastEnterHadModifier() const { return lastEnterHadModifier_; }
  bool isEmoticonPanelOpen() const { return isEmoticonPanelOpen_; }
  void setEmoticonPanelOpen(bool open);
  bool showAttachButtons() const { return showAttachButtons_; }
  void setShowAttachButtons(bool show);

  // --- sending (chat_room_send.cpp) ---
  struct SendArgs {
    QString message;
    std::optional<std::vector<tixo::Json>> attachmentImageFiles;
    std::optional<std::vector<tixo::Json>> attachedContentFiles;
    std::optional<QString> content_type;
  };
  // Sends the input (or message, or one prepared attachment); completes
  // when the message is stored or marked failed.
  QCoro::Task<> tixoSendMessage(SendArgs args = {});
  // The send button: one send at a time, focus handling, font size reset.
  QCoro::Task<> onSendButton();
  // Resend and delete of a failed message (the bubble's actions).
  QCoro::Task<> onTapRetryFunction(ChatMessagePtr message);
  void onTapDeleteFunction(const ChatMessagePtr& message);
  // Creates the room on the server before its first message.
  QCoro::Task<> createNewRoom();
  // The invite picker's completion: adds the members and announces them.
  QCoro::Task<> onInvitePersons(QStringList codes);
  // Reply mode (the bubble's swipe or menu).
  void onReplyFunction(const ChatMessagePtr& message);
  void closeReply();
  bool isReplyMode() const { return isReplyMode_; }
  const ChatMessagePtr& replyTargetMessage() const { return replyTargetMessage_; }
  bool isSending() const { return isSending_; }
  bool isSendButtonBusy() const { return isSendButtonBusy_; }
  QString lastSentText() const { return lastSentText_; }
  const QStringList& retryingCodes() const { return retryingCodes_; }

  // --- attachments and paste (chat_room_attach.cpp) ---
  QCoro::Task<> _showFilePreviewAndSend(QList<tixo::platform::PickedFile> files, QString description);
  QCoro::Task<> _attachment_setup(QList<tixo::platform::PickedFile> files);
  // Picture files sent at once, one image message each (camera, paste).
  QCoro::Task<> _sendIMAGEs(QStringList paths);
  QCoro::Task<> _showImagePreviewAndSend(QByteArray bytes, QString folder);
  // Writes pasted picture bytes as <folder>/pasteimage.<kind> and sends the
  // file; false for bytes of no known picture kind.
  QCoro::Task<bool> sentImageByBytedata(QByteArray bytes, QString folder);
  QCoro::Task<bool> hasFileDataInClipboard();
  QCoro::Task<> pasteFileData();
  // Files dropped on the room (desktop), sent without a preview.
  QCoro::Task<> _attachmentDropFiles(QStringList paths);
  // The input bar's file and picture pickers.
  QCoro::Task<> _attachmentFiles();
  QCoro::Task<> _attachmentImages();
  bool isAttachmentBusy() const { return isAttachmentBusy_; }

 Q_SIGNALS:
  void rowsAboutToBeInserted(int first, int last);
  void rowsInserted(int first, int last);
  void rowsAboutToBeRemoved(int first, int last);
  void rowsRemoved(int first, int last);
  void rowChanged(int row);
  void aboutToReset();
  void reset();
  void changed();
  void inputReplaced();
  // The room asks its screen to close (onClose_CIF_Event).
  void closeRequested();

 private:
  friend class ChatRoomTestAccess;

  // --- list changes (chat_room_state.cpp) ---
  void insertAt(int row, const ChatMessagePtr& message);
  void insertAtHead(const ChatMessageList& messages);
  // Inserts by numeric code, newest first, temporaries staying at the head.
  void insertOrdered(const ChatMessagePtr& message);
  // Removes every held message of that code, or that the test picks.
  void removeCode(const QString& code);
  void removeHeldIf(const std::function<bool(const ChatMessagePtr&)>& pick);
  // A held message's code changed from oldCode.
  void renamed(const ChatMessagePtr& message, const QString& oldCode);
  void messageChanged(const ChatMessagePtr& message);
  void rebuildIndex();
  // The room's "rebuild", coalesced into one changed() per burst.
  void rebuild();

  // --- first load ---
  void perMessageSetup(const ChatMessagePtr& message, int unreadCount);
  void _msgAttachmentSetup(const ChatMessagePtr& message, UserPtr sender);
  tixo::Json _createAttachmentData(const QString& kind, const ChatMessage& message, const UserPtr& sender,
                                   int index) const;
  void fetchMissingSender(const QString& usercode);
  void completeInitializationWork();
  void fillUserSnapshot();
  QList<tixo::Json>& mediaListOfKind(const QString& kind);

  // --- receiving ---
  QCoro::Task<> batchHandling(ChatMessageList batch, bool isSendCase);
  // This room's messages in its chat data that the room does not show yet
  // and that are newer than the newest it shows, oldest first.
  ChatMessageList filedSinceNewest() const;
  // Before each build: when the newest held message is older than the
  // room's read mark, the list is sorted by code again, newest first.
  void repairMessageOrder();
  QCoro::Task<> readCountStep(ChatMessagePtr anchor, ChatMessageList batch);
  void refreshOtherRoomsRead(const ChatMessageList& batch);

  // --- presence ---
  QCoro::Task<> sendTask(QString taskcode);

  // --- lifecycle ---
  QCoro::Task<> afterResume();
  QCoro::Task<> afterConnectivityBack(QString kind);
  void subscribe();

  // --- sending ---
  struct SendJob;
  static QCoro::Task<> sendCompletion(QPointer<VekoChatInterfaceState> self, std::shared_ptr<SendJob> job,
                                      tixo::socket::api_chatDrive::RecordAnswer answer);
  static QCoro::Task<tixo::socket::api_chatDrive::RecordAnswer> chatmessage_record(
      QPointer<VekoChatInterfaceState> self, std::shared_ptr<SendJob> job);
  void applyPromptCommand();
  void rememberDraft();

  // --- attachments ---
  QCoro::Task<> sendContentFiles(QList<tixo::platform::PickedFile> files, QString kind);

  // --- the arguments ---
  Args args_;
  VekoChatDataPtr chatData_;
  bool isNew_ = false;
  tixo::chatroom::ChatRoomScreen* screen_ = nullptr;
  bool initStarted_ = false;
  bool firstFrameDone_ = false;
  bool mounted_ = false;
  bool rebuildPending_ = false;
  QList<QMetaObject::Connection> subscriptions_;
  QList<tixo::platform::ConnectivityKind> lastKinds_;

  // --- the user snapshot ---
  UserPtr mCURRENT_USER;
  GroupMainPtr mCURRENT_GROUP;
  QString mCURRENT_USERDESC;
  QString mCURRENT_USERNAME;
  QString mCURRENT_GROUPRNAME;

  // --- the displayed messages ---
  ChatMessageList _MESSAGEPOOL;
  QSet<QString> heldCodes_;  // the codes of _MESSAGEPOOL
  QSet<QString> heldKeys_;   // messageKeys: "msgCode:" + code
  QList<tixo::Json> imageAttachments_;
  QList<tixo::Json> documentAttachments_;
  QList<tixo::Json> videoAttachments_;
  QList<tixo::Json> soundAttachments_;
  QList<tixo::Json> archiveAttachments_;
  QList<tixo::Json> executableAttachments_;
  QList<tixo::Json> undefinedAttachments_;
  int roomMessageCount_ = 0;
  ChatMessagePtr readMarkerMessage_;
  QStringList requestedUserCodes_;
  bool isWaitingCompleteInit_ = false;
  bool completeInitScheduled_ = false;
  int completeInitCount_ = 0;

  // --- receiving and presence ---
  bool isInactive_ = false;
  QStringList presentMembers_;

  // --- screen flags ---
  bool isScrolledToBottom_ = true;
  bool networkDialogShown_ = false;
  QColor backgroundColor_{QColor::fromRgba(tixo::chatroom::kDefaultRoomBackground)};
  int backgroundColorIndex_ = 0;
  double backgroundMixRatio_ = 0.0;
  bool isNoticeEnabled_ = true;
  bool isNoticeVisible_ = false;
  QString noticeArticleCode_;
  tixo::chatroom::NoticeListPtr noticeList_ = std::make_shared<tixo::chatroom::NoticeList>();
  std::optional<tixo::chatroom::NoticeEntry> noticeBanner_;
  quint64 noticeBannerSerial_ = 0;
  QString recentInput_;

  // --- search ---
  QString searchText_;
  bool isSearchMode_ = false;
  ChatMessageList searchedMessages_;
  int searchedIndex_ = -1;
  tixo::chatroom::EventsByDay searchedEventsByDay_;
  bool highlightSearchHits_ = true;

  // --- input ---
  QString inputText_;
  int inputCaret_ = 0;
  int composingStart_ = -1;
  int composingEnd_ = -1;
  std::optional<double> inputFontSize_;
  bool isPromptMode_ = false;
  bool lastEnterHadModifier_ = false;
  bool isEmoticonPanelOpen_ = false;
  bool showAttachButtons_ = false;

  // --- sending ---
  QString lastSentText_;
  bool isReplyMode_ = false;
  ChatMessagePtr replyTargetMessage_;
  bool isSending_ = false;
  bool isSendButtonBusy_ = false;
  bool isAttachmentBusy_ = false;
  std::optional<QList<tixo::platform::PickedFile>> pendingAttachmentFiles_;
  QStringList retryingCodes_;
  MultiLanguageProfanityFilter profanityFilter_;
};
