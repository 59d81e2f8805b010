#pragma once
// LayoutBoxEditView: the box editor. An author lays input items over the
// pages of a PDF background (a stored one, a picked file, or pictures turned
// into pages), sets their properties in the attribute column, saves the box
// document and sends it to rooms and users as a box message.
//
//   menu bar        Load, Image, Add, Preview, Save, Send ... Close
//   receiver panel  the public rooms, personal rooms and friends trees
//                   (shown with the handle at the page's left edge)
//   page column     the document strip, the page with its item layer
//                   (zoom, pan, pointer menu), undo and redo, page navigation
//   properties      "상세 정보": the attribute cards of the page's items
//                   (desktop, wider than 720)
//
// Every key press of the window goes through the shortcut table (it never
// consumes one). A form box (type containing "FORM") is only previewed and
// sent here; the box lists open forms in LayoutBoxFormView.

#include "box/editor/box_shortcuts.h"
#include "box/editor/view/box_work_view.h"
#include "widgets/box_routes.h"

#include <QPointer>

#include <memory>

class AttributeScreen;
class CustomTabBar;
class QCheckBox;
class QStackedWidget;
class QWindow;
class VekoTabController;

class LayoutBoxEditView : public BoxWorkView {
  Q_OBJECT
 public:
  // The navigator's name of the screen.
  static inline const QString kScreenName = tixo::shell::screenName<tixo::routes::BoxEditArgs>();

  LayoutBoxEditView(BoxMainPtr box, std::function<void()> onClose, QWidget* parent = nullptr,
                    KEY_INTERFACE_PROVIDER* keys = nullptr);
  ~LayoutBoxEditView() override;

  BoxShortcuts& shortcuts() { return *shortcuts_; }
  BoxMenuButton* menuButton(const QString& labelKey) const;
  AttributeScreen* attributeScreen() const { return attributes_; }
  QWidget* propertiesPanel() const { return properties_; }
  QWidget* receiverPanel() const { return receiverSlot(); }
  QStackedWidget* receiverPages() const { return pages_; }
  VekoTabController* receiverTabs() const { return tabs_; }
  QWidget* undoButton() const { return undo_; }
  QWidget* redoButton() const { return redo_; }
  void exitEditEnvironment() override;

 protected:
  void rebuild() override;
  void panelToggled() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenuBar();
  void buildReceiverPanel();
  void buildPropertiesPanel();
  void watchWindow();

  std::unique_ptr<BoxShortcuts> shortcuts_;
  QWidget* menuBar_ = nullptr;
  QWidget* leadingGap_ = nullptr;
  QList<QPair<QString, BoxMenuButton*>> buttons_;
  QWidget* properties_ = nullptr;
  QWidget* propertiesDivider_ = nullptr;
  QWidget* receiverDivider_ = nullptr;
  AttributeScreen* attributes_ = nullptr;
  QWidget* watermark_ = nullptr;
  QCheckBox* selectionOnly_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  VekoTabController* tabs_ = nullptr;
  QWidget* undo_ = nullptr;
  QWidget* redo_ = nullptr;
  QPointer<QWindow> watched_;
};
