#pragma once
// LayoutAdminManagerView: the group administrator's workspace, the
// organisation page of the box window's navigation frame. Top to bottom:
// the function bar (search, person add, refresh, export), a line, then the
// room panel (331 wide: the "우리의 방" tab, the room tree, the button
// "우리의 방 만들기") beside the sheet area (the sheet tabs, one grid per
// open sheet or the group's name when none is open, the status bar).
//
// The screen draws its state (_LayoutAdminManagerViewState, the data
// model every part works on) and rebuilds once per burst of changes; the
// grids live as long as their sheets, so a rebuild keeps their scroll
// position, selection and editors. Registered with the navigator as
// "LayoutAdminManagerView" (no arguments).

#include "admin/admin_manager_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;

namespace tixo::admin {

class AdminFunctionBar;
class AdminRoomTree;
class AdminSheetGrid;

// One sheet's tab: its close button and title on the sheet's colour. The
// title shows in the user's language (the fixed sheets' titles are in the
// label table; a room's name shows as it is).
class SheetTab : public QWidget {
  Q_OBJECT
 public:
  SheetTab(const QString& title, const QColor& face, QWidget* parent = nullptr);
  QRect closeRect() const;
  const QString& title() const { return title_; }
  const QColor& face() const { return face_; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void tapped();
  void closeTapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  QColor face_;
  bool pressed_ = false;
};

class LayoutAdminManagerView : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutAdminManagerView(QWidget* parent = nullptr);
  ~LayoutAdminManagerView() override;

  _LayoutAdminManagerViewState& state() { return *state_; }
  // Draws the state again (the posted rebuild runs this).
  void rebuild();

  // The parts, for the walks and tests.
  AdminFunctionBar* functionBar() const { return bar_; }
  AdminRoomTree* roomTree() const { return tree_; }
  QWidget* treeTab() const { return treeTab_; }
  QWidget* ourRoomButton() const { return ourRoomButton_; }
  QList<SheetTab*> sheetTabs() const { return tabs_; }
  AdminSheetGrid* grid(int sheetIndex) const;
  AdminSheetGrid* currentGrid() const;
  QLabel* groupNamePage() const { return groupName_; }
  bool showsGroupName() const;
  QLabel* statusBar() const { return status_; }
  QLabel* failureNotice() const { return failure_; }

  static constexpr int kPanelWidth = 331;
  static constexpr int kTabStripHeight = 44;
  static constexpr int kStatusHeight = 32;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeLeftPanel();
  QWidget* makeSheetArea();
  void rebuildTabs();
  void dropGrid(int index);
  void dropAllGrids();

  _LayoutAdminManagerViewState* state_;
  AdminFunctionBar* bar_ = nullptr;
  AdminRoomTree* tree_ = nullptr;
  QWidget* treeTab_ = nullptr;
  QWidget* ourRoomButton_ = nullptr;
  QScrollArea* tabScroll_ = nullptr;
  QWidget* tabRow_ = nullptr;
  QHBoxLayout* tabLayout_ = nullptr;
  QList<SheetTab*> tabs_;
  QStackedWidget* pages_ = nullptr;
  QLabel* groupName_ = nullptr;
  QList<QPointer<AdminSheetGrid>> grids_;
  QLabel* status_ = nullptr;
  QLabel* failure_ = nullptr;
  bool firstShown_ = false;
};

// The screen's navigator name.
inline constexpr char kAdminManagerScreen[] = "LayoutAdminManagerView";

// Registers "LayoutAdminManagerView" with the navigator (the box window's
// organisation page opens it). Calling it again changes nothing.
void installAdminManagerScreen();

}  // namespace tixo::admin
