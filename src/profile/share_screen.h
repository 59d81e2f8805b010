#pragma once
// The share screen: where a forwarded message or shared content goes. Two
// tabs list candidates with check boxes: friends (each then gets it in a
// one-to-one conversation) and rooms. The page sends nothing itself: it
// hands the choice to the share pipeline (api_chatDrive::shareTofriend,
// through finishShareSelection) and closes.
//
//   VekoReceiveSharingIntentView  the page (screen "VekoReceiveSharingIntentView":
//                                 {hasMessage, chatMessage (JSON text), shareRequest})
//   ShareTabView                  one tab: search bar with the select-all
//                                 toggle, then the cards (VekoShareToFriendView
//                                 and VekoShareToRoomView are its two kinds)
//
// Only one tab's choice exists at a time: changing the tab clears both.

#include "models/model_chat_message.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_list_card_model.h"
#include "widgets/chat_share.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class VekoNavigationBar;
class VekoListCardWidget;

class ShareTabView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { friends, rooms };
  struct Callbacks {
    std::function<void(const QVariantMap& selection)> onCompleteEvent;
    std::function<bool(int count)> onChangedCheckSateCount;
  };
  ShareTabView(Kind kind, bool isOnlyCurrentGroup, QString forwardedRoomCode, Callbacks callbacks,
               QWidget* parent = nullptr);
  ~ShareTabView() override;

  Kind kind() const { return kind_; }
  const QStringList& selectionKeys() const { return selection_; }
  QStringList shownKeys() const;
  QStringList shownTitles() const;
  bool selectAllShowsAll() const { return selectAll_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* selectAllButton() const { return toggle_; }
  const QList<VekoListCardWidget*>& cards() const { return cards_; }

  // The card actions, as a tap runs them.
  void toggle(const QString& key);
  void pressSelectAll();
  void reset_selection();
  void setSearchText(const QString& text);

 private:
  QString keyAt(int i) const;
  void recomputeShown();
  void rebuildCards();
  void report();
  void add_selection(const QString& key);
  void remove_selection(const QString& key);

  Kind kind_;
  bool onlyCurrentGroup_;
  QString forwardedRoomCode_;
  Callbacks callbacks_;
  VekoListCardModel* model_ = nullptr;
  QStringList selection_;
  QList<UserPtr> wholeUsers_;
  QList<UserPtr> shownUsers_;
  QList<VekoChatDataPtr> wholeRooms_;
  QList<VekoChatDataPtr> shownRooms_;
  QString lastSearch_;
  bool selectAll_ = true;
  QLineEdit* search_ = nullptr;
  QPushButton* toggle_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QList<VekoListCardWidget*> cards_;
};

class VekoReceiveSharingIntentView : public QWidget {
  Q_OBJECT
 public:
  VekoReceiveSharingIntentView(bool forwardsMessage, ChatMessagePtr message, int shareRequest,
                               QWidget* parent = nullptr);
  ~VekoReceiveSharingIntentView() override;

  static QWidget* fromArgs(const tixo::socket::api_chatDrive::SharePageArgs& args);

  bool isOnlyCurrentGroup() const { return onlyCurrentGroup_; }
  int tabIndex() const { return tab_; }
  ShareTabView* currentTab() const { return current_; }
  VekoNavigationBar* topBar() const { return bar_; }
  bool completeDisabled() const { return completeDisabled_; }
  int selectionCount() const { return count_; }
  const QList<UserPtr>& selectedUsers() const { return users_; }
  const QList<VekoChatDataPtr>& selectedRooms() const { return rooms_; }

  void setTab(int index);
  // The tabs' reports.
  void onCompleteEvent(const QVariantMap& selection);
  bool onChangedCheckSateCount(int count);
  // The three ways out.
  void complete();
  void closeWithoutChoice();
  void externalShare();

 private:
  void buildBar();
  void finish(std::optional<bool> exturn, bool withChoice);

  bool forwardsMessage_;
  ChatMessagePtr message_;
  int shareRequest_;
  bool onlyCurrentGroup_ = false;
  bool answered_ = false;
  int tab_ = 0;
  bool completeDisabled_ = true;
  int count_ = 0;
  QList<UserPtr> users_;
  QList<VekoChatDataPtr> rooms_;
  QVBoxLayout* column_ = nullptr;
  VekoNavigationBar* bar_ = nullptr;
  QPushButton* tabButtons_[2] = {nullptr, nullptr};
  QStackedWidget* pages_ = nullptr;
  QPointer<ShareTabView> current_;
};
