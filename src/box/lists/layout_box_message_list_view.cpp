/*
 * Shows sent and received boxes as cards in collapsible sections and opens one of them in a cover
 * over the list. A rebuild reads the pools again, filters them by the search text, makes new cards
 * and swaps the whole section block in the scroll area. Selection, search text and expanded flags
 * live in the page, so they outlast the cards. Pool notifications arrive through a posted refresh,
 * while search, scale and section toggles rebuild at once. Opening a card records the opened state
 * and then shows the cover; closing it clears that state, rebuilds and asks for a synchronisation.
 */
#include "box/lists/layout_box_message_list_view.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_glyphs.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_rcv_card_widget.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/navigator.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using tixo::box::box_list_hooks::myCode;
using tixo::box::box_list_hooks::myGroup;

BOX_INTERFACE_PROVIDER& boxes() { return BOX_INTERFACE_INSTANCE(); }

}  // namespace

LayoutBoxMessageListView::LayoutBoxMessageListView(BoxPageType pageType, QWidget* parent)
    : QWidget(parent), pageType_(pageType) {
  setObjectName(QStringLiteral("LayoutBoxMessageListView"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  tabTitles_ = {getLocalizedLabel(QStringLiteral("box_message_tab"))};
  tabs_ = new VekoTabController(int(tabTitles_.size()), 0, this);
  const bool subWindow = VEKO_INTERFACE_INSTANCE().issubwindow;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // On the desktop and in a sub window the page gets no bar of its own; elsewhere the bar's close
  // button pops the page from the navigator.
  if (!tixo::platform::isDesktop() && !subWindow) {
    VekoNavigationBarOptions bar;
    bar.onCloseEvent = [] { tixo::shell::navigator().pop(); };
    root->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                          getLocalizedLabel(QStringLiteral("박스메시지")), bar, this));
  }

  listArea_ = new QWidget(this);
  auto* row = new QHBoxLayout(listArea_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  root->addWidget(listArea_, 1);

  auto* main = new QWidget(listArea_);
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = tixo::box::box_list_parts::headerStrip(44, main);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(8, 0, 0, 0);
  headerRow->setSpacing(0);
  headerRow->addWidget(
      tixo::widgets::custom_tab::buildCustomTabBar(tabTitles_, tabs_, 14, std::nullopt, header), 0,
      Qt::AlignBottom);
  headerRow->addStretch(1);
  // Outside a sub window search_ stays null, so code that touches the field has to test it first.
  if (subWindow) {
    search_ = new tixo::box::box_list_parts::SearchField(256, 36, header);
    connect(search_, &tixo::box::box_list_parts::SearchField::searchChanged, this,
            [this](const QString& text) { setSearchText(text); });
    headerRow->addWidget(search_, 0, Qt::AlignVCenter);
  }
  headerRow->addSpacing(5);
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());

  content_ = new QStackedWidget(main);
  emptyScreen_ = new tixo::box::box_list_parts::EmptyScreen(QString(), content_);
  scroll_ = tixo::box::box_list_parts::cardScroll(content_);
  scroll_->setObjectName(QStringLiteral("box_message_scroll"));
  content_->addWidget(emptyScreen_);
  content_->addWidget(scroll_);
  // Only background widgets are watched: the empty screen, the scroll area's viewport (which
  // receives the mouse events, not the scroll area itself) and later each new section block.
  watchContent(emptyScreen_);
  watchContent(scroll_->viewport());
  column->addWidget(content_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  // Cards take boxCardScale when they are constructed, so the bar's callback makes them all again.
  bottom_ = tixo::box::box_list_parts::sharedScaleBar(main, this, [this] { updateBoxWidgetAll(); });
  column->addWidget(bottom_);
  row->addWidget(main, 1);

  if (subWindow) {
    sideDivider_ = VekoDivider::divider_w1grey_forever();
    row->addWidget(sideDivider_);
  }
  panel_ = new tixo::box::box_list_parts::PropertiesPanel(listArea_);
  row->addWidget(panel_);

  tixo::box::box_list_hooks::followPools(
      this, [this] { refresh(); }, QStringLiteral("LayoutBoxMessageListView sync"));
  // The first build writes to the empty screen, scroll area, scale bar and panel without null
  // checks, so it must come after all of them exist.
  updateBoxWidgetAll();
  applyWidthRules();
}

LayoutBoxMessageListView::~LayoutBoxMessageListView() = default;

QString LayoutBoxMessageListView::emptyTextValue() {
  return getLocalizedLabel(
      QStringLiteral("박스 메시지로 응답 수신 확인을 편리하게.\n 아직 보내고 받은 박스가 없습니다."));
}

QWidget* LayoutBoxMessageListView::contentArea() const { return content_->currentWidget(); }

void LayoutBoxMessageListView::watchContent(QWidget* w) { w->installEventFilter(this); }

// Compares trimmed text, so going from "abc" to " abc " causes no rebuild. Text of spaces alone
// counts as no search, and the field is then cleared so that it doesn't keep the blanks. A
// non-empty text set from code filters the list but is not written into the field.
void LayoutBoxMessageListView::setSearchText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (search_ && search_->text() != trimmed && trimmed.isEmpty()) search_->clear();
  if (trimmed == searchText_) return;
  searchText_ = trimmed;
  updateBoxWidgetAll();
}

void LayoutBoxMessageListView::refresh() { rebuildCall_.post(); }

QStringList LayoutBoxMessageListView::sectionTitles() const {
  QStringList out;
  // Headers are owned by the section block, so a guarded pointer that has gone null is left out.
  for (const auto& h : headers_)
    if (h) out << h->title();
  return out;
}

// Makes a card whose double tap opens the check view and whose tap selects the box. The callbacks
// hold the box themselves but only a guarded pointer to the page, so a late gesture does nothing
// once the page is gone.
QWidget* LayoutBoxMessageListView::sentCard(const BoxMainPtr& box) {
  BoxCardWidget::Options options;
  options.flexiable_width = BoxCardWidget::kDefaultWidth;
  // Matched by boxCode, not by pointer, so the mark survives a rebuild that yields another object
  // for the same box.
  options.isSelected = selectedBox_ && selectedBox_->boxCode == box->boxCode;
  QPointer<LayoutBoxMessageListView> self(this);
  auto* card = new BoxCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*box), box,
      [self, box] {
        if (self) self->openCheckView(box);
      },
      [box] {
        tixoDebugPrint(QStringLiteral("BoxCardWidget.onSecondaryTap() / [") + box->title + QLatin1Char(']'));
      },
      [self, box] {
        if (self) self->selectBox(box);
      },
      boxes().boxCardScale, options);
  return card;
}

// An entry flagged asBoxCard becomes the same kind of card as a sent box, so its double tap leads
// to the check view. Any other entry gets a response card: its double tap opens the response in
// the fill-in view, while selecting it shows the parent box in the panel.
QWidget* LayoutBoxMessageListView::receivedCard(const tixo::box::box_list_rules::ReceivedEntry& entry) {
  if (entry.asBoxCard) return sentCard(entry.parentCopy);
  const BoxUserResponsePtr response = entry.response;
  const BoxMainPtr parent = entry.parentCopy;
  QPointer<LayoutBoxMessageListView> self(this);
  auto* card = new BoxRCVCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*parent),
      [self, response] {
        if (self) self->openFillInView(response);
      },
      [parent] {
        tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onLongPress() / [") + parent->title +
                       QLatin1Char(']'));
      },
      [parent] {
        tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onSecondaryTap() / [") + parent->title +
                       QLatin1Char(']'));
      },
      [self, parent] {
        if (self) self->selectBox(parent);
      },
      BoxCardWidget::kDefaultWidth, boxes().boxCardScale, response);
  return card;
}

// Returns a fresh block with a section for each non-empty card list. With 3 sent and 0 received
// cards there is one header; with none at all the block holds just the stretch.
QWidget* LayoutBoxMessageListView::buildSections() {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("box_message_sections"));
  watchContent(block);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  headers_.clear();
  const double zoom = boxes().boxCardScale;
  const auto addSection = [&](const QString& title, bool expanded, const QList<QPointer<QWidget>>& cards,
                              bool* flag) {
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& card : cards)
      if (card) shown << card.data();
    // The toggle callback outlives this function, so it copies the pointer to the expanded flag,
    // which is a member of the page. It stores the new state before rebuilding, because the
    // rebuild reads that flag to lay out the section.
    headers_ << tixo::box::box_list_parts::addCardSection(column, block, title, expanded, zoom, shown, this,
                                                          [this, flag](bool open) {
                                                            *flag = open;
                                                            updateBoxWidgetAll();
                                                          });
  };
  if (!sentCards_.isEmpty())
    addSection(getLocalizedLabel(QStringLiteral("box_sent")), sentExpanded_, sentCards_, &sentExpanded_);
  if (!receivedCards_.isEmpty())
    addSection(getLocalizedLabel(QStringLiteral("box_rcv")), receivedExpanded_, receivedCards_,
               &receivedExpanded_);
  column->addStretch(1);
  return block;
}

// Clearing the lists drops only guarded pointers; the old cards stay in the old block until the
// scroll area takes the new one. Both lists use the same query, group and user, read once at the
// start.
void LayoutBoxMessageListView::updateBoxWidgetAll() {
  sentCards_.clear();
  receivedCards_.clear();
  const QString query = tixo::box::box_list_rules::queryOf(searchText_);
  const QString group = myGroup();
  const QString me = myCode();
  for (const BoxMainPtr& box :
       tixo::box::box_list_rules::sentBoxes(boxes().userBoxPool.list(), group, me, query)) {
    sentCards_ << sentCard(box);
  }
  QList<tixo::box::box_list_rules::ReceivedEntry> received =
      tixo::box::box_list_rules::receivedEntries(boxes().userRCVBoxPool.list(), group, me, query);
  for (const tixo::box::box_list_rules::ReceivedEntry& entry : std::as_const(received))
    receivedCards_ << receivedCard(entry);
  // The copies stay alive with the cards made over them (answers link to
  // them weakly); the previous ones go after the old cards.
  received_ = std::move(received);
  // Judged after filtering, so a search without a match also leads to the empty screen and hides
  // the scale slider.
  empty_ = sentCards_.isEmpty() && receivedCards_.isEmpty();
  emptyText_ = emptyTextValue();
  emptyScreen_->setText(emptyText_);
  // The old section block (with its cards) goes with the new widget.
  scroll_->setWidget(buildSections());
  // The cast gives both branches the common type QWidget*, which the conditional operator needs.
  content_->setCurrentWidget(empty_ ? static_cast<QWidget*>(emptyScreen_) : scroll_);
  bottom_->setSliderShown(!empty_);
  // A rebuild never changes the selection, so the panel goes on showing the selected box even when
  // the search hides its card.
  panel_->setBox(selectedBox_);
}

// Null is allowed and clears the selection. Cards are re-marked in place, without a rebuild.
void LayoutBoxMessageListView::selectBox(const BoxMainPtr& box) {
  selectedBox_ = box;
  updateSelectionMarks();
}

void LayoutBoxMessageListView::updateSelectionMarks() {
  for (const QList<QPointer<QWidget>>* list : {&sentCards_, &receivedCards_}) {
    for (const QPointer<QWidget>& w : *list) {
      // The cast gives null for a destroyed card and for a card that is no BoxCardWidget, such as
      // a response card; both are passed over. Cards with the same boxCode in both lists are
      // marked together.
      if (auto* card = qobject_cast<BoxCardWidget*>(w.data())) {
        card->setSelected(selectedBox_ && selectedBox_->boxCode == card->box()->boxCode);
      }
    }
  }
  panel_->setBox(selectedBox_);
}

// Prepares the state for the check view, then covers the list. The check and fill-in states
// exclude each other, so the fill-in flag and response are reset here. busy_ spans only the
// preparation and turns away a call that arrives during it; it is already false when the cover is
// shown.
void LayoutBoxMessageListView::openCheckView(const BoxMainPtr& box) {
  tixoDebugPrint(QStringLiteral("groupCard onDoubleTap"));
  if (busy_ || !box) {
    update();
    return;
  }
  tixo::box::box_list_hooks::clearEditingModes();
  busy_ = true;
  checkOpen_ = true;
  fillInOpen_ = false;
  checkBox_ = box;
  openedResponse_.reset();
  receiverTabs_.clear();
  // Has to run before receiverTabs() below reads the box.
  box->getResponsesFromPool();
  selectBox(box);
  receiverTabs_ = tixo::box::box_list_rules::receiverTabs(*box);
  busy_ = false;
  // The defaults go to the screen only; receiverTabs_ itself stays empty when the box yields no
  // tabs.
  const QStringList tabs =
      receiverTabs_.isEmpty() ? tixo::box::box_list_rules::defaultReceiverTabs() : receiverTabs_;
  QPointer<LayoutBoxMessageListView> self(this);
  showCover(tixo::shell::makeScreen(tixo::box::box_list_screens::checkScreen(
      [self] {
        if (self) self->exitEditEnvironment();
      },
      box, tabs, /*allowResponseList=*/true)));
}

// The counterpart of openCheckView for a single response, with the same busy_ guard; a null
// response only repaints the page.
void LayoutBoxMessageListView::openFillInView(const BoxUserResponsePtr& response) {
  if (busy_ || !response) {
    update();
    return;
  }
  busy_ = true;
  tixo::box::box_list_hooks::clearEditingModes();
  fillInOpen_ = true;
  checkOpen_ = false;
  checkBox_.reset();
  openedResponse_ = response;
  // The link to the parent can be null; the earlier selection then stays as it was.
  if (const BoxMainPtr parent = response->parentBox()) selectBox(parent);
  busy_ = false;
  QPointer<LayoutBoxMessageListView> self(this);
  showCover(tixo::shell::makeScreen(tixo::box::box_list_screens::fillInScreen(
      [self] {
        if (self) self->exitEditEnvironment();
      },
      response)));
}

// listArea_ is a direct child of the page, so its geometry is already in page coordinates. The
// cover therefore leaves a navigation bar above the list uncovered.
void LayoutBoxMessageListView::showCover(QWidget* view) { cover_.show(this, view, listArea_->geometry()); }

void LayoutBoxMessageListView::closeCover() { cover_.close(); }

// Resets the state of both kinds of view, so it serves as the close action for either. The
// selection is kept. The list is rebuilt at once from the present pools and once more through the
// synchronisation's redraw callback.
void LayoutBoxMessageListView::exitEditEnvironment() {
  fillInOpen_ = false;
  checkOpen_ = false;
  checkBox_.reset();
  openedResponse_.reset();
  closeCover();
  updateBoxWidgetAll();
  tixo::box::box_list_hooks::syncPoolThenRedraw(
      this, myGroup(), myCode(), tixo::box::box_list_hooks::Redraw::whenFetched,
      [this] { updateBoxWidgetAll(); }, QStringLiteral("LayoutBoxMessageListView exitEditEnvironment"));
}

// Unlike exitEditEnvironment, this does no rebuild beforehand, so it asks for the redraw with
// Redraw::always.
void LayoutBoxMessageListView::refreshFromServer() {
  tixo::box::box_list_hooks::syncPoolThenRedraw(
      this, myGroup(), myCode(), tixo::box::box_list_hooks::Redraw::always, [this] { updateBoxWidgetAll(); },
      QStringLiteral("LayoutBoxMessageListView refresh"));
}

void LayoutBoxMessageListView::openContentMenu(QPoint global) {
  // The menu entry may be chosen after the page is gone, hence the guarded pointer.
  QPointer<LayoutBoxMessageListView> self(this);
  tixo::detach(vekoContextMenu().show(this, global, {tixo::box::box_list_parts::refreshMenuEntry([self] {
                                        if (self) self->refreshFromServer();
                                      })}),
               QStringLiteral("box message list menu"));
}

bool LayoutBoxMessageListView::eventFilter(QObject* watched, QEvent* event) {
  // Consumed here, so the watched widget doesn't handle the request as well.
  if (event->type() == QEvent::ContextMenu) {
    openContentMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  // A left release on the background clears the selection, but the event still travels on. With
  // nothing selected the work is skipped.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && selectedBox_) {
    selectBox(nullptr);
  }
  return QWidget::eventFilter(watched, event);
}

// The page's width decides whether the panel and the search field show. An open cover is then
// fitted to the list area again, since it is placed by geometry and not by a layout.
void LayoutBoxMessageListView::applyWidthRules() {
  const int w = width();
  panel_->setVisible(tixo::box::box_list_rules::showsPropertiesPanel(w));
  if (search_) search_->setVisible(tixo::box::box_list_rules::showsSearchField(w));
  cover_.fit(listArea_->geometry());
}

void LayoutBoxMessageListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidthRules();
}

void LayoutBoxMessageListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Applied on each show, whereas the steps after the firstShown_ check run once in the page's
  // life.
  applyWidthRules();
  if (firstShown_) return;
  firstShown_ = true;
  tixo::box::box_list_parts::afterFirstShow(this, [] {
    BOX_INTERFACE_PROVIDER& holder = boxes();
    // Flips the shared flag whatever its value: false becomes true, true becomes false.
    holder.setPreviewMode(!holder.previewMode);
    tixo::box::box_list_hooks::announceScreen(QStringLiteral("received_boxlistview"));
  });
}
