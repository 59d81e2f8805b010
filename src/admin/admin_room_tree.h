#pragma once
// AdminRoomTree: the admin manager's tree of public rooms, painted row by
// row (no widget per row) from the screen state on every rebuild; only the
// expansion state outlives a rebuild, in the state's treeController.
//
//   the root row: the whole membership with its counts; a tap opens the
//     all-members sheet;
//   a room row: thumbnail, name (red italic for an empty room), member
//     count and participation rate; a tap opens the room's sheet (found by
//     its title); a right click or a long press opens the room menu;
//   a member row: connector, avatar, name line and sub-line; a right click
//     or a long press opens the member menu;
//   elsewhere a right click or a long press opens the panel menu:
//     "우리의 방 만들기", "모두 접기" (the root stays open), "모두 펴기".
//
// The expander before a row with children toggles it. Every menu goes
// through the one context-menu service, so a second request while one is
// open is ignored. Pictures load through the picture cache and repaint
// their rows when they arrive.

#include "admin/admin_tree_rules.h"
#include "foundation/clock.h"
#include "widgets/popup_item.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPoint>

namespace tixo::widgets {
class NetworkPicture;
}

namespace tixo::admin {

class _LayoutAdminManagerViewState;

class AdminRoomTree : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit AdminRoomTree(_LayoutAdminManagerViewState& state, QWidget* parent = nullptr);
  ~AdminRoomTree() override;

  // Rebuilds the rows from the state; repaints only when they changed.
  void refresh();
  const QList<tree::TreeRow>& rows() const { return rows_; }
  // The row at a viewport point (-1 for none) and a row's rectangle.
  int rowAt(const QPoint& point) const;
  QRect rowRect(int row) const;
  QRect expanderRect(int row) const;

  // The panel menu's entries (their actions close the menu themselves).
  QList<TixoPopupMenuItem> panelMenuEntries(QPoint position);
  // The texts a room row shows: name, the count part, the rate.
  struct RoomTexts {
    QString name;
    QString count;  // " (25명" or empty for an empty room
    tree::ParticipationRate rate;
    QString close;  // ") " or " "
    bool empty = false;
  };
  RoomTexts roomTexts(const RoomMainPtr& room) const;
  // The root row's text: the whole membership and the number of rooms.
  QString rootLine() const;
  // The temporary test of the participation rate.
  bool countsAsTemporary(const User& user) const;

  static constexpr int kWidth = 331;
  static constexpr int kRootHeight = 44;
  static constexpr int kRoomHeight = 52;
  static constexpr int kMemberHeight = 44;
  static constexpr int kIndent = 16;
  static constexpr int kExpander = 24;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int rowHeight(const tree::TreeRow& row) const;
  void layoutRows();
  void paintRoot(QPainter& p, const QRect& r, const tree::TreeRow& row);
  void paintRoom(QPainter& p, const QRect& r, const tree::TreeRow& row);
  void paintMember(QPainter& p, const QRect& r, const tree::TreeRow& row);
  void paintExpander(QPainter& p, const QRect& r, bool open);
  void paintPicture(QPainter& p, const QRectF& box, qreal radius, const QString& address, bool shadow);
  void tapRow(int row, const QPoint& point);
  void openMenu(int row, const QPoint& globalPos, bool longPress);
  void showPanelMenu(const QPoint& globalPos);
  int contentWidth() const;

  _LayoutAdminManagerViewState& state_;
  QList<tree::TreeRow> rows_;
  QList<int> tops_;
  int totalHeight_ = 0;
  quint64 shownVersion_ = ~0ull;
  QHash<QString, tixo::widgets::NetworkPicture*> pictures_;
  Timer longPress_;
  QPoint pressGlobal_;
  int pressRow_ = -1;
  bool longPressFired_ = false;
};

}  // namespace tixo::admin
