#pragma once
// The admin manager's function bar (menus_MainFunctionBar): 60 high, the
// buttons "추가", "새로고침" and "내려받기" on the left (after a blank 332
// wide when the bar is wider than 1024) and, when the bar is wider than
// 700, the search field on the right (400 wide, 20 from the edge). The
// buttons are highlighted while the pointer is over them (the state's hover
// flags). The search field takes several lines (Enter breaks the line);
// every change of its text searches the current sheet.

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

namespace tixo::admin {

class _LayoutAdminManagerViewState;

class AdminFunctionButton : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { personAdd, refresh, download };
  AdminFunctionButton(_LayoutAdminManagerViewState& state, Kind kind, QWidget* parent = nullptr);
  Kind kind() const { return kind_; }
  QString label() const;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool hovered() const;
  _LayoutAdminManagerViewState& state_;
  Kind kind_;
  bool pressed_ = false;
};

class AdminFunctionBar : public QWidget {
  Q_OBJECT
 public:
  explicit AdminFunctionBar(_LayoutAdminManagerViewState& state, QWidget* parent = nullptr);

  // Follows the state (hover colours, the hint).
  void refresh();
  QPlainTextEdit* searchField() const { return search_; }
  QWidget* searchBox() const { return searchBox_; }
  AdminFunctionButton* personAddButton() const { return personAdd_; }
  AdminFunctionButton* refreshButton() const { return refresh_; }
  AdminFunctionButton* downloadButton() const { return download_; }
  // The download button's menu while it is open.
  QMenu* downloadMenu() const { return menu_; }

  static constexpr int kHeight = 60;
  static constexpr int kButtonWidth = 60;
  static constexpr int kButtonGap = 10;
  static constexpr int kWideBlank = 332;
  static constexpr int kWideFrom = 1024;   // wider than this: the leading blank
  static constexpr int kSearchFrom = 700;  // wider than this: the search field
  static constexpr int kSearchWidth = 400;
  static constexpr int kSearchMargin = 20;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  void openDownloadMenu();
  // Shows the search hint in the field, each line cut to the field's width.
  void fitSearchHint();
  int searchHintWidth() const;

  _LayoutAdminManagerViewState& state_;
  AdminFunctionButton* personAdd_;
  AdminFunctionButton* refresh_;
  AdminFunctionButton* download_;
  QWidget* searchBox_;
  QPlainTextEdit* search_;
  QPointer<QMenu> menu_;
  // The whole search hint of the group's kind, in the user's language.
  QString hint_;
  // The hover flags the buttons were last drawn with.
  int shownHover_ = -1;
};

}  // namespace tixo::admin
