#pragma once
// VekoChatListView: the public or personal room list of a group. Above the
// rooms: the user's own profile card, the advertisement frame, the search bar
// (shown on demand) and the separator with the group name and room count.
// The rooms are a QListView over a model of ChatListState's ordered rooms
// with a painting delegate, so scrolling lays out only the rows in view.
// A row's slide actions (pin, mute, leave) open from its context menu.

#include "chatlist/chat_list_state.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class VekoGroupSeparater;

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

 private:
  // What a row shows, computed once per rebuild instead of on every paint.
  struct Row {
    VekoChatDataPtr chat;
    QString title;
    QString description;
    QString time;
    int badge = 0;
  };
  QList<Row> rows_;
};

// Paints one room row: title with its pin and mute marks, last message, time
// and unread badge.
class ChatListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 72;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class VekoChatListView : public QWidget {
  Q_OBJECT
 public:
  VekoChatListView(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart,
                   QWidget* parent = nullptr);
  // The screen factory of "VekoChatListView".
  static QWidget* fromArgs(const QVariantMap& args);

  ChatListState* state() const { return state_; }
  ChatListModel* model() const { return model_; }
  QListView* listView() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  void setSearchVisible(bool visible);
  // Rows from the state's ordered rooms; the separator's count follows.
  void rebuildRows();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showRowMenu(const QPoint& at);
  void onRowClicked(const QModelIndex& index);

  ChatListState* state_ = nullptr;
  ChatListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QWidget* searchBar_ = nullptr;
  QLineEdit* search_ = nullptr;
  VekoGroupSeparater* separator_ = nullptr;
  bool roomsVisible_ = true;
};

// Registers "VekoChatListView" with the navigator.
void installChatListScreens();
