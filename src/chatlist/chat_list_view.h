#pragma once
// VekoChatListView: the public or personal room list of a group. Above the
// rooms: the top bar ("우리의 방" / "나만의 방", its door back to the group
// list), the user's own profile card, the advertisement frame, the search
// bar (shown on demand) and the separator with the group name and room
// count, whose fold button hides the rooms.
// The rooms are a QListView over a model of ChatListState's ordered rooms
// with a painting delegate, so scrolling lays out only the rows in view.
//
// A row slides open to the left, by a drag or a right-click, uncovering its
// actions (mute, pin, leave) at its right end; the pane is painted by the
// same delegate and driven by ChatListSlide (chat_list_slide.h), one open row
// at a time, stored in the state's openSlideIndex. A click on an action runs
// the state's muteRoom / pinRoom / leaveRoom; a click elsewhere or a scroll
// closes the pane. From the keyboard, the menu key opens a menu of the same
// actions for the current row and Enter opens the current room.
//
// Object names for lookups: "VekoChatListView" (this), "chatListRooms" (the
// list view), "chatListSearch" (the search field).

#include "chatlist/chat_list_row.h"
#include "chatlist/chat_list_state.h"
#include "widgets/chatlist_routes.h"
#include "widgets/slidable_row.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>

class ChatListSlide;
class QLineEdit;
class VekoGroupSeparater;
class VekoNavigationBar;

// The ordered rooms as list rows.
class ChatListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    TitleRole = Qt::UserRole + 1,
    DescriptionRole,
    TimeRole,
    BadgeRole,
    PinnedRole,
    MutedRole,
    MemberCountRole,
    AllowChatRole
  };
  using QAbstractListModel::QAbstractListModel;
  void setRooms(QList<VekoChatDataPtr> rooms);
  VekoChatDataPtr roomAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_.at(row).chat : nullptr;
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  // What the row paints (null past the end).
  const tixo::chatlist::chat_list_row::RowData* rowData(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_.at(row).data : nullptr;
  }

 private:
  // What a row shows, computed once per rebuild instead of on every paint.
  struct Row {
    VekoChatDataPtr chat;
    tixo::chatlist::chat_list_row::RowData data;
  };
  QList<Row> rows_;
};

// Paints one room row (chat_list_row.h): its picture, title with the pin,
// star and mute marks, last message, member count, time and unread badge; a
// row slid open is drawn shifted left with its action pane behind it.
class ChatListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = tixo::chatlist::chat_list_row::kRowHeight;
  using QStyledItemDelegate::QStyledItemDelegate;
  void setSlide(const ChatListSlide* slide) { slide_ = slide; }
  // Where the rows' pictures come from (owned by the list's viewport).
  void setPictures(tixo::chatlist::chat_list_row::ChatRowPictures* pictures) { pictures_ = pictures; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  const ChatListSlide* slide_ = nullptr;
  tixo::chatlist::chat_list_row::ChatRowPictures* pictures_ = nullptr;
};

class VekoChatListView : public QWidget {
  Q_OBJECT
 public:
  VekoChatListView(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart,
                   QWidget* parent = nullptr);
  ~VekoChatListView() override;
  // The screen factory of "VekoChatListView".
  static QWidget* fromArgs(const tixo::routes::ChatListArgs& args);

  ChatListState* state() const { return state_; }
  ChatListModel* model() const { return model_; }
  QListView* listView() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  // The top bar: the door back to the group list, search, refresh (on the
  // desktop), the schedules, the box workspace, a new chat (personal list)
  // and the settings.
  VekoNavigationBar* topBar() const { return topBar_; }
  ChatListSlide* slide() const { return slide_; }
  // Shows or hides the search bar; hiding empties it and searches again
  // (caller names the control in the log).
  void setSearchVisible(bool visible, const QString& caller =
                                          QStringLiteral("buildSearchElemets.IconButton.close.onPressed()"));
  // Whether the room rows show (the separator's fold button turns it).
  bool roomsVisible() const { return roomsVisible_; }
  VekoGroupSeparater* separator() const { return separator_; }
  // Rows from the state's ordered rooms; the separator's count follows.
  void rebuildRows();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeTopBar();
  // The separator's invitation control (null when the user may not invite).
  QWidget* makeInviteControl();
  // The attendance button over the profile card, where it applies.
  void addAttendanceButton(QWidget* card);
  // The keyboard's menu of the current row's actions.
  void showRowMenu(const QPoint& at);
  void onRowClicked(int row, const QPoint& at);
  void runAction(tixo::widgets::slidable_row::Action action, const VekoChatDataPtr& chat);

  ChatListState* state_ = nullptr;
  ChatListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  ChatListSlide* slide_ = nullptr;
  QWidget* searchBar_ = nullptr;
  QLineEdit* search_ = nullptr;
  VekoGroupSeparater* separator_ = nullptr;
  VekoNavigationBar* topBar_ = nullptr;
  QWidget* roomsFiller_ = nullptr;
  bool roomsVisible_ = true;
};

// Registers "VekoChatListView", the member pickers and the room member list
// ("VekoChatMemberList") with the navigator.
void installChatListScreens();
