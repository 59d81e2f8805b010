#pragma once
// The bottom navigation bar of the group home and the tab icons it shows.
//
// One item per tab, labels hidden, in the shifting style: the selected item
// is wider than the others and drawn in the main colour, the others grey.
// The public and personal items carry the badge holder's unread counts and
// redraw on each of its notifications.

#include "widgets/group_home.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QWidget>

class TixoBadgeIcon;

namespace tixo::widgets::group_home {

// The tab's icon (the outlined drawing, or the filled one when active) in
// the colour, size x size logical pixels.
QIcon tabIcon(TabKind kind, bool active, const QColor& color, int size = 24);

// The badge count shown on a tab: the badge holder's public or personal
// count; none (0) for the other tabs.
int tabBadgeCount(TabKind kind);

// Height of the bar, as the platform's bottom navigation is drawn.
inline constexpr int kNavBarHeight = 56;
// The selected item of the shifting style takes this share of a plain item.
inline constexpr qreal kSelectedFlex = 1.5;
// Item colours.
inline constexpr QRgb kSelectedItemColor = 0xFF6EA9E6u;
inline constexpr QRgb kUnselectedItemColor = 0xFF9E9E9Eu;

}  // namespace tixo::widgets::group_home

class GroupHomeNavBar : public QWidget {
  Q_OBJECT
 public:
  explicit GroupHomeNavBar(QWidget* parent = nullptr);

  // Shows these items with current selected on this background.
  void setItems(QList<TabKind> tabs, int current, const QColor& background);

  const QList<TabKind>& items() const { return tabs_; }
  int currentIndex() const { return current_; }
  QColor background() const { return background_; }
  // Where item i is drawn.
  QRect itemRect(int index) const;
  // The badge icon of item i.
  TixoBadgeIcon* itemIcon(int index) const { return icons_.value(index); }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // A tap on item index.
  void tapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuildIcons();
  void placeIcons();
  int itemAt(const QPoint& pos) const;

  QList<TabKind> tabs_;
  int current_ = 0;
  QColor background_;
  QList<TixoBadgeIcon*> icons_;
  int pressed_ = -1;
};
