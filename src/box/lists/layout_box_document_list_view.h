#pragma once
// LayoutBoxDocumentListView: the box documents page of the desktop
// navigation frame ("박스 만들기 / 보내기 / 서식"), the first page it shows.
// Two tabs: "박스 문서" (own private boxes, the group's public boxes) and
// "박스 서식" (shared forms, own private forms), in sections by the signed-in
// user's type; a search text filters them; the selected box shows in a
// properties panel; a new box is created, and a box opens in place: a form
// in the form view, any other box in the box editor. The opened screen
// covers the list until it calls the page's close action.

#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_rules.h"
#include "box/lists/box_list_screens.h"
#include "box/model/model_box_main.h"
#include "foundation/posted_call.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QToolButton;
class BoxCardWidget;
class VekoTabController;

namespace tixo::box::box_list_parts {
class CardScaleBar;
class EmptyScreen;
class PropertiesPanel;
class SearchField;
class SectionHeader;
}  // namespace tixo::box::box_list_parts

class LayoutBoxDocumentListView : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutBoxDocumentListView(BoxPageType pageType, QWidget* parent = nullptr);
  ~LayoutBoxDocumentListView() override;

  static QString emptyDocumentsText();
  static QString emptyFormsText();

  BoxPageType pageType() const { return pageType_; }
  int tabIndex() const;
  void setTabIndex(int index);
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  const BoxMainPtr& selectedBox() const { return selectedBox_; }
  const BoxMainPtr& editedBox() const { return editedBox_; }
  bool isEditing() const { return editing_; }
  bool isEmpty() const { return empty_; }
  bool isCreateHovered() const { return createHover_; }

  // The section titles and cards of a tab (0 documents, 1 forms).
  QStringList sectionTitles(int tab) const;
  QList<BoxCardWidget*> cards(int tab) const;
  // The empty screen's text of a tab, or "" when the tab shows cards.
  QString emptyTextOf(int tab) const;
  QWidget* coverView() const { return cover_.view(); }
  tixo::box::box_list_parts::PropertiesPanel* propertiesPanel() const { return panel_; }
  tixo::box::box_list_parts::SearchField* searchField() const { return search_; }
  tixo::box::box_list_parts::CardScaleBar* bottomBar() const { return bottom_; }
  QToolButton* createButton() const { return create_; }
  QWidget* tabPage(int tab) const;

  void selectBox(const BoxMainPtr& box);
  // A double tap on a card (and the card menu's open and edit entries).
  void openBox(const BoxMainPtr& box);
  // The create button, "새 박스 만들기" and "공유 서식 만들기".
  void createBox();
  void exitEditEnvironment();
  void refresh();
  void rebuild();
  void refreshFromServer();
  void openContentMenu(int tab, QPoint global);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Page {
    QStackedWidget* stack = nullptr;
    QScrollArea* scroll = nullptr;
    tixo::box::box_list_parts::EmptyScreen* empty = nullptr;
    QList<QPointer<tixo::box::box_list_parts::SectionHeader>> headers;
    QList<QPointer<BoxCardWidget>> cards;
    bool isEmpty = true;
  };
  void applyWidthRules();
  void showCover(QWidget* view);
  void closeCover();
  BoxCardWidget* card(const BoxMainPtr& box);
  void buildPage(int tab, const tixo::box::box_list_rules::DocumentSections& sections);
  void updateSelectionMarks();
  int tabOfWidget(QObject* watched) const;

  BoxPageType pageType_;
  QStringList tabTitles_;
  VekoTabController* tabs_ = nullptr;
  QString searchText_;
  bool editing_ = false;
  BoxMainPtr editedBox_;
  BoxMainPtr selectedBox_;
  bool createHover_ = false;
  bool busy_ = false;
  // "나만의 박스", "우리의 박스", "공유 서식", "나만의 서식"
  bool expanded_[4] = {true, true, true, true};
  bool empty_ = true;
  tixo::PostedCall rebuildCall_{this, [this] { rebuild(); }};
  bool firstShown_ = false;

  QWidget* listArea_ = nullptr;
  QToolButton* create_ = nullptr;
  tixo::box::box_list_parts::SearchField* search_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  Page page_[2];
  tixo::box::box_list_parts::CardScaleBar* bottom_ = nullptr;
  tixo::box::box_list_parts::PropertiesPanel* panel_ = nullptr;
  BoxListCover cover_;
};
