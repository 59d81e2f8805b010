#pragma once
// LayoutBoxMessageListView: the box messages page of the desktop navigation
// frame ("응답 확인 / 결재협업"). It lists, for the signed-in user and the
// user's group, the box messages the user sent ("보낸 박스") and received
// ("받은 박스"), filters them by a search text (Korean initial consonants
// included), shows the selected box in a properties panel, and opens a box
// in place: a sent box in the response check view, a received one in the
// fill-in view. The opened view covers the list inside the page until it
// calls the page's close action; closing it synchronises the box pools.
//
// The page holds no copy of the box data: its sections are made again from
// the box state holder's pools whenever that holder or the socket service
// notifies (one rebuild per burst of notifications).

#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_rules.h"
#include "box/lists/box_list_screens.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/posted_call.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class BoxCardWidget;
class BoxRCVCardWidget;
class VekoTabController;

namespace tixo::box::box_list_parts {
class CardScaleBar;
class EmptyScreen;
class PropertiesPanel;
class SearchField;
class SectionHeader;
}  // namespace tixo::box::box_list_parts

class LayoutBoxMessageListView : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutBoxMessageListView(BoxPageType pageType, QWidget* parent = nullptr);
  ~LayoutBoxMessageListView() override;

  static QString emptyTextValue();

  BoxPageType pageType() const { return pageType_; }
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  const BoxMainPtr& selectedBox() const { return selectedBox_; }
  const BoxMainPtr& checkBox() const { return checkBox_; }
  const BoxUserResponsePtr& openedResponse() const { return openedResponse_; }
  bool isCheckOpen() const { return checkOpen_; }
  bool isFillInOpen() const { return fillInOpen_; }
  const QStringList& receiverTabs() const { return receiverTabs_; }
  bool isEmpty() const { return empty_; }
  const QString& emptyText() const { return emptyText_; }
  bool isSentExpanded() const { return sentExpanded_; }
  bool isReceivedExpanded() const { return receivedExpanded_; }

  // What is shown now.
  QStringList sectionTitles() const;
  const QList<QPointer<QWidget>>& sentCards() const { return sentCards_; }
  const QList<QPointer<QWidget>>& receivedCards() const { return receivedCards_; }
  QWidget* coverView() const { return cover_.view(); }
  tixo::box::box_list_parts::PropertiesPanel* propertiesPanel() const { return panel_; }
  tixo::box::box_list_parts::SearchField* searchField() const { return search_; }
  tixo::box::box_list_parts::CardScaleBar* bottomBar() const { return bottom_; }
  tixo::box::box_list_parts::EmptyScreen* emptyScreen() const { return emptyScreen_; }
  QWidget* contentArea() const;

  // What the cards' gestures run.
  void selectBox(const BoxMainPtr& box);
  void openCheckView(const BoxMainPtr& box);
  void openFillInView(const BoxUserResponsePtr& response);
  // The close action the opened views get.
  void exitEditEnvironment();
  // The listener of the box state holder and the socket service.
  void refresh();
  // Builds the sections now (what a posted refresh does).
  void updateBoxWidgetAll();
  // The content's "새로고침": a synchronisation, then a rebuild.
  void refreshFromServer();
  // Opens the content's menu at a global point.
  void openContentMenu(QPoint global);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyWidthRules();
  void showCover(QWidget* view);
  void closeCover();
  QWidget* buildSections();
  QWidget* sentCard(const BoxMainPtr& box);
  QWidget* receivedCard(const tixo::box::box_list_rules::ReceivedEntry& entry);
  void updateSelectionMarks();
  void watchContent(QWidget* w);

  BoxPageType pageType_;
  QStringList tabTitles_;
  VekoTabController* tabs_ = nullptr;
  QString searchText_;
  bool fillInOpen_ = false;
  bool checkOpen_ = false;
  bool busy_ = false;
  BoxMainPtr selectedBox_;
  BoxMainPtr checkBox_;
  BoxUserResponsePtr openedResponse_;
  QStringList receiverTabs_;
  bool sentExpanded_ = true;
  bool receivedExpanded_ = true;
  bool empty_ = true;
  QString emptyText_;
  tixo::PostedCall rebuildCall_{this, [this] { updateBoxWidgetAll(); }};
  bool firstShown_ = false;
  // The parent copies the received entries work on; they live as long as
  // the cards that show them.
  QList<tixo::box::box_list_rules::ReceivedEntry> received_;

  QWidget* listArea_ = nullptr;
  tixo::box::box_list_parts::SearchField* search_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  tixo::box::box_list_parts::EmptyScreen* emptyScreen_ = nullptr;
  tixo::box::box_list_parts::CardScaleBar* bottom_ = nullptr;
  tixo::box::box_list_parts::PropertiesPanel* panel_ = nullptr;
  QWidget* sideDivider_ = nullptr;
  BoxListCover cover_;
  QList<QPointer<QWidget>> sentCards_;
  QList<QPointer<QWidget>> receivedCards_;
  QList<QPointer<tixo::box::box_list_parts::SectionHeader>> headers_;
};
