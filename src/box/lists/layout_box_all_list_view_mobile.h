#pragma once
// LayoutBoxAllListViewMobile: the phones' one screen for all boxes of the
// current group: the box messages sent and received, the box documents and
// the forms, in three tabs of two sections each, with a search band and a
// card-size slider. Desktop platforms open the sub window's navigation frame
// instead. A card opens its box on a tap: a sent box message in the response
// check screen, a received one in the fill-in screen, a document in the box
// editor and a form in the form write view, each pushed as a page that gets
// a close action; the top bar's add button opens the editor on a new box.

#include "box/lists/box_list_rules.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/posted_call.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class VekoTabController;
class VekoNavigationBar;

namespace tixo::box::box_list_parts {
class CardScaleBar;
class SearchField;
class SectionBand;
}  // namespace tixo::box::box_list_parts

class LayoutBoxAllListViewMobile : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutBoxAllListViewMobile(QWidget* parent = nullptr);
  ~LayoutBoxAllListViewMobile() override;

  // The sizes the slider offers, smallest first.
  static QList<double> cardScaleSteps() { return {0.25, 0.333, 0.5, 1.0}; }

  int tabIndex() const;
  void setTabIndex(int index);
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  qreal cardWidth() const { return cardWidth_; }
  void setCardWidth(qreal width);
  double cardScale() const { return cardScale_; }
  // The slider moved to a position.
  void setScalePosition(int position);
  const BoxMainPtr& selectedBoxDocumentObject() const { return selectedBox_; }
  const BoxUserResponsePtr& selectedBoxResponseObject() const { return selectedResponse_; }
  const QStringList& receiverTabLabels() const { return receiverTabs_; }

  // The bands and the cards of a tab (0 messages, 1 documents, 2 forms).
  QStringList bandTitles(int tab) const;
  QList<QWidget*> cardsOf(int tab, int section) const;
  QList<tixo::box::box_list_parts::SectionBand*> bands(int tab) const;
  VekoNavigationBar* navigationBar() const { return bar_; }
  tixo::box::box_list_parts::CardScaleBar* bottomBar() const { return bottom_; }

  void openCheckScreen(const BoxMainPtr& box);
  void openEditScreen(const BoxMainPtr& box);
  void openFillInScreen(const BoxUserResponsePtr& response);
  void openNewBox();
  void refresh();
  void rebuild();
  void refreshFromServer();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Section {
    QPointer<tixo::box::box_list_parts::SectionBand> band;
    QList<QPointer<QWidget>> cards;
  };
  struct Page {
    QScrollArea* scroll = nullptr;
    Section sections[2];
  };
  void buildPage(int tab);
  QWidget* checkCard(const BoxMainPtr& box, const std::optional<QString>& shownType = std::nullopt);
  QWidget* editCard(const BoxMainPtr& box);
  QWidget* fillInCard(const BoxUserResponsePtr& response, const BoxMainPtr& parent);
  std::function<void()> closeAction();
  bool prepare();

  VekoNavigationBar* bar_ = nullptr;
  VekoTabController* tabs_ = nullptr;
  QStringList tabLabels_;
  QStringList defaultReceiverTabs_;
  QStringList receiverTabs_;
  tixo::box::box_list_parts::SearchField* search_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  Page page_[3];
  tixo::box::box_list_parts::CardScaleBar* bottom_ = nullptr;
  QString searchText_;
  qreal cardWidth_ = 358;
  double cardScale_ = 1.0;
  bool isProcessing_ = false;
  BoxMainPtr selectedBox_;
  BoxUserResponsePtr selectedResponse_;
  // sent, received, my box, our box, shared form, my form
  bool expanded_[6] = {true, true, true, true, true, true};
  QList<tixo::box::box_list_rules::ReceivedEntry> received_;
  tixo::PostedCall rebuildCall_{this, [this] { rebuild(); }};
  bool firstShown_ = false;
};
