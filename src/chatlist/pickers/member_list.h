#pragma once
// VekoChatMemberList ("대화상대"): the members of one room, as a grid of
// small member tiles five to a row or as one card per member, with a search
// by name and member information. The member codes are fetched again when
// the screen opens (unless the room is not on the server yet), on every
// change of the search text and when the list is pulled down (or F5);
// an empty answer (a failed request) keeps the codes already held. A tap
// on a member opens the member's profile ("VekoProfileView").
//
// The rows are a QListView over MemberListModel, painted by a delegate: in
// grid mode one model row is one row of five tiles, in list mode one card.
//
// Route arguments of "VekoChatMemberList": "chatData" (VekoChatDataPtr),
// "title" (looked up once more), "isNew" (bool).
//
// Object names: "memberSearch" (the field), "memberSearchRow",
// "memberRows" (the list), "memberSearchClose", "memberSearchClear".

#include "chatlist/chat_list_row.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "widgets/chatlist_routes.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QListView;
class QAction;
class QVBoxLayout;
class VekoGroupSeparater;
class VekoNavigationBar;

class MemberListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void setMembers(QList<UserPtr> members, bool grid, bool expanded);
  bool isGrid() const { return grid_; }
  // The members a row shows: five (or fewer, in the last row) in grid mode,
  // one in list mode.
  QList<UserPtr> membersOfRow(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<UserPtr> members_;
  bool grid_ = true;
  bool expanded_ = true;
};

// Paints a grid row of tiles or a member card.
class MemberRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit MemberRowDelegate(tixo::chatlist::chat_list_row::ChatRowPictures* pictures,
                             QObject* parent = nullptr)
      : QStyledItemDelegate(parent), pictures_(pictures) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The width of one grid cell in a row of that width.
  static qreal cellWidth(qreal rowWidth);
  static int gridRowHeight();
  static constexpr int kCardHeight = 64;

 private:
  tixo::chatlist::chat_list_row::ChatRowPictures* pictures_;
};

class VekoChatMemberList : public QWidget {
  Q_OBJECT
 public:
  VekoChatMemberList(QString title, VekoChatDataPtr chatData, bool isNew, QWidget* parent = nullptr);
  ~VekoChatMemberList() override;
  static QWidget* fromArgs(const tixo::routes::MemberListArgs& args);

  // --- state ---
  bool membersExpanded() const { return membersExpanded_; }
  bool memberGridMode() const { return memberGridMode_; }
  bool memberSearchVisible() const { return memberSearchVisible_; }
  const QString& lastMemberSearchText() const { return lastMemberSearchText_; }
  const QList<UserPtr>& shownMembers() const { return shownMembers_; }
  const VekoChatDataPtr& chatData() const { return chatData_; }
  // Member-code fetches finished so far.
  int fetches() const { return fetches_; }

  // --- parts ---
  VekoNavigationBar* bar() const { return bar_; }
  QLineEdit* searchField() const { return search_; }
  QAction* clearAction() const { return clear_; }
  VekoGroupSeparater* separator() const { return separator_; }
  QListView* listView() const { return list_; }
  MemberListModel* model() const { return model_; }

  // --- operations ---
  QCoro::Task<> updateUserList();
  QCoro::Task<> _refreshList();
  void groupListShow();
  void groupListHide();
  void clickViewChangeGrid();
  void clickViewChangeList();
  void seatchShow();
  void searchHide();
  // The member under a point of the list's viewport (null for none).
  UserPtr memberAt(const QPoint& viewportPoint) const;
  // Opens the member's profile.
  void openProfile(const UserPtr& user);

 Q_SIGNALS:
  // A fetch finished and the rows follow it.
  void updated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuildBar();
  void rebuildHeader();
  void rebuildRows();
  QList<UserPtr> allMembers() const;

  QString title_;
  VekoChatDataPtr chatData_;
  bool isNew_;
  bool membersExpanded_ = true;
  bool memberGridMode_ = true;
  bool memberSearchVisible_ = false;
  QString lastMemberSearchText_;
  QList<UserPtr> shownMembers_;
  int fetches_ = 0;
  int pullStartY_ = -1;
  bool pullFired_ = false;

  QVBoxLayout* column_ = nullptr;
  VekoNavigationBar* bar_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* clear_ = nullptr;
  VekoGroupSeparater* separator_ = nullptr;
  QListView* list_ = nullptr;
  MemberListModel* model_ = nullptr;
};

// Registers "VekoChatMemberList" (the chat list's install calls it).
void installMemberListScreen();
