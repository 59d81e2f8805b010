/*
 * Lays out the phone list as one column and redraws by throwing page contents away and making them
 * again. Pool notices, search text, slider moves and folded sections end in rebuild(), which runs
 * buildPage() for the three tabs from the shared box provider. Cards call back into the open
 * methods, which note the selection and push a screen carrying closeAction(); closing it pops that
 * screen and syncs the pools. The card scale is held in the view and in the provider, and the
 * slider writes both before the redraw.
 */
#include "box/lists/layout_box_all_list_view_mobile.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_glyphs.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_list_screens.h"
#include "box/lists/box_rcv_card_widget.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "state/box_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/navigator.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using tixo::box::box_list_hooks::myCode;
using tixo::box::box_list_hooks::myGroup;

BOX_INTERFACE_PROVIDER& boxes() { return BOX_INTERFACE_INSTANCE(); }

// The table below is indexed by tab, then by section, and must keep the same order as the type
// table in buildPage() and the flags in expanded_. For instance [1][0] is box_my, which is filled
// with PRIVATE boxes and folded by flag 2.
struct SectionSpec {
  const char* label;
  const char* icon;
};
// Per tab: the two sections' band labels and icons.
constexpr SectionSpec kSections[3][2] = {
    {{"box_sent", "collections"}, {"box_rcv", "cube_filled"}},
    {{"box_my", "cube_filled"}, {"box_ours", "two_persons"}},
    {{"box_our_form", "collections"}, {"box_my_form", "collections"}},
};

}  // namespace

LayoutBoxAllListViewMobile::LayoutBoxAllListViewMobile(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LayoutBoxAllListViewMobile"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  tabLabels_ = {getLocalizedLabel(QStringLiteral("box_message_tab")),
                getLocalizedLabel(QStringLiteral("box_doc_tab")),
                getLocalizedLabel(QStringLiteral("box_form_tab"))};
  defaultReceiverTabs_ = tixo::box::box_list_rules::defaultReceiverTabs();
  // Starts on tab 0. The page stack also starts on its first page, so the two agree before any
  // currentChanged arrives.
  tabs_ = new VekoTabController(3, 0, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions options;
  options.userSafeFrame = true;
  options.onCloseEvent = [] { tixo::shell::navigator().pop(); };
  // The bar's callback gets a guarded pointer, so a call that comes after the list is destroyed
  // does nothing.
  QPointer<LayoutBoxAllListViewMobile> self(this);
  options.onBoxEvent = [self] {
    if (self) self->openNewBox();
  };
  options.onSettingEvent = [] {
    tixo::shell::navigator().push(tixo::routes::SettingScreenArgs{.caller = QStringLiteral("box_message")});
  };
  bar_ = new VekoNavigationBar(VekoAppBarType::box, getLocalizedLabel(QStringLiteral("box_message")), options,
                               this);
  column->addWidget(bar_);

  auto* tabRow = tixo::box::box_list_parts::headerStrip(44, this);
  auto* tabLayout = new QHBoxLayout(tabRow);
  tabLayout->setContentsMargins(8, 0, 0, 0);
  tabLayout->addWidget(
      tixo::widgets::custom_tab::buildCustomTabBar(tabLabels_, tabs_, 14, std::nullopt, tabRow), 0,
      Qt::AlignBottom);
  tabLayout->addStretch(1);
  column->addWidget(tabRow);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* searchBand = new QWidget(this);
  auto* searchRow = new QHBoxLayout(searchBand);
  searchRow->setContentsMargins(12, 4, 12, 4);
  search_ = new tixo::box::box_list_parts::SearchField(0, 36, searchBand);
  searchRow->addWidget(search_);
  connect(search_, &tixo::box::box_list_parts::SearchField::searchChanged, this,
          [this](const QString& text) { setSearchText(text); });
  column->addWidget(searchBand);

  pages_ = new QStackedWidget(this);
  // The scroll areas are made once, here; buildPage() later swaps only the widget inside them.
  // This loop must come before the rebuild() at the end, which calls setWidget() on these
  // pointers.
  for (Page& page : page_) {
    page.scroll = tixo::box::box_list_parts::cardScroll(pages_);
    // A permanent bar keeps the viewport equally wide for short and long pages. The card width is
    // measured from the viewport once, on first show, and would stop fitting if the bar came and
    // went with the content.
    page.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Watched for context menu requests: one that a card and its containers leave unhandled
    // travels up to the viewport.
    page.scroll->viewport()->installEventFilter(this);
    pages_->addWidget(page.scroll);
  }
  connect(tabs_, &VekoTabController::currentChanged, this,
          [this](int index) { pages_->setCurrentIndex(index); });
  column->addWidget(pages_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  // setScalePosition() treats the slider value as an index into cardScaleSteps(), so the bar has
  // to be built from that same list.
  bottom_ = new tixo::box::box_list_parts::CardScaleBar(cardScaleSteps(), cardScale_, this);
  connect(bottom_, &tixo::box::box_list_parts::CardScaleBar::valueChanged, this,
          [this] { setScalePosition(bottom_->slider()->value()); });
  column->addWidget(bottom_);

  tixo::box::box_list_hooks::followPools(
      this, [this] { refresh(); }, QStringLiteral("LayoutBoxAllListViewMobile sync"));
  // First fill, with the default card width. The first show measures the real width and fills the
  // pages again.
  rebuild();
}

LayoutBoxAllListViewMobile::~LayoutBoxAllListViewMobile() = default;

int LayoutBoxAllListViewMobile::tabIndex() const { return tabs_->index(); }
void LayoutBoxAllListViewMobile::setTabIndex(int index) { tabs_->setIndex(index); }

// Compares after trimming, so going from "ab" to "ab " costs no redraw. The trimmed text is what
// buildPage() turns into a query.
void LayoutBoxAllListViewMobile::setSearchText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed == searchText_) return;
  searchText_ = trimmed;
  rebuild();
}

// The width is handed to a card when it is made, so a new value needs new cards.
void LayoutBoxAllListViewMobile::setCardWidth(qreal width) {
  cardWidth_ = width;
  rebuild();
}

// Maps the position to a step and clamps it first: 2 gives 0.5, -1 becomes 0 and gives 0.25, and 9
// becomes 3 and gives 1.0.
void LayoutBoxAllListViewMobile::setScalePosition(int position) {
  const QList<double> steps = cardScaleSteps();
  cardScale_ = steps.value(std::clamp(position, 0, int(steps.size()) - 1));
  // Must be set before rebuild(), because editCard() takes its scale from the provider while the
  // other cards take cardScale_. Without it the document and form cards would keep the old size.
  boxes().boxCardScale = cardScale_;
  rebuild();
}

// The entry for pool changes, called from followPools(). It hands the redraw to the posted call,
// whereas rebuild() replaces the cards before it returns.
void LayoutBoxAllListViewMobile::refresh() { rebuildCall_.post(); }

// An index outside 0 to 2 gives an empty list. Bands are held by guarded pointers, and one that
// has been destroyed is left out.
QStringList LayoutBoxAllListViewMobile::bandTitles(int tab) const {
  QStringList out;
  if (tab < 0 || tab > 2) return out;
  for (const Section& s : page_[tab].sections)
    if (s.band) out << s.band->title();
  return out;
}

QList<tixo::box::box_list_parts::SectionBand*> LayoutBoxAllListViewMobile::bands(int tab) const {
  QList<tixo::box::box_list_parts::SectionBand*> out;
  if (tab < 0 || tab > 2) return out;
  for (const Section& s : page_[tab].sections)
    if (s.band) out << s.band.data();
  return out;
}

// Holds the cards in display order, including those of a folded section, which are built but
// hidden. An unknown tab or section gives an empty list.
QList<QWidget*> LayoutBoxAllListViewMobile::cardsOf(int tab, int section) const {
  QList<QWidget*> out;
  if (tab < 0 || tab > 2 || section < 0 || section > 1) return out;
  for (const auto& c : page_[tab].sections[section].cards)
    if (c) out << c.data();
  return out;
}

// Makes a card that opens the response check screen. The callbacks keep their own copy of the box
// pointer, so they don't depend on the pool still listing the box; the list itself is only reached
// through a guarded pointer.
QWidget* LayoutBoxAllListViewMobile::checkCard(const BoxMainPtr& box,
                                               const std::optional<QString>& shownType) {
  BoxCardWidget::Options options;
  options.flexiable_width = tixo::box::box_list_rules::allBoxesCardWidth(cardWidth_);
  options.shownType = shownType;
  QPointer<LayoutBoxAllListViewMobile> self(this);
  return new BoxCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*box), box,
      [self, box] {
        if (self) self->openCheckScreen(box);
      },
      [box] {
        tixoDebugPrint(QStringLiteral("BoxCardWidget.onSecondaryTap() / [") + box->title + QLatin1Char(']'));
      },
      [box] { tixoDebugPrint(QStringLiteral("BoxCardWidget.onTap() / [") + box->title + QLatin1Char(']')); },
      cardScale_, options);
}

// Used for both documents and forms, which open in the same edit screen. The scale comes from the
// provider here, not from cardScale_.
QWidget* LayoutBoxAllListViewMobile::editCard(const BoxMainPtr& box) {
  BoxCardWidget::Options options;
  options.flexiable_width = tixo::box::box_list_rules::allBoxesCardWidth(cardWidth_);
  QPointer<LayoutBoxAllListViewMobile> self(this);
  return new BoxCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*box), box,
      [self, box] {
        if (self) self->openEditScreen(box);
      },
      [box] {
        tixoDebugPrint(QStringLiteral("BoxCardWidget.onSecondaryTap() / [") + box->title + QLatin1Char(']'));
      },
      [box] { tixoDebugPrint(QStringLiteral("BoxCardWidget.onTap() / [") + box->title + QLatin1Char(']')); },
      boxes().boxCardScale, options);
}

// The parent supplies the thumbnail and the logged title, while the response is what the card
// shows and what opens on activation.
QWidget* LayoutBoxAllListViewMobile::fillInCard(const BoxUserResponsePtr& response,
                                                const BoxMainPtr& parent) {
  QPointer<LayoutBoxAllListViewMobile> self(this);
  return new BoxRCVCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*parent),
      [self, response] {
        if (self) self->openFillInScreen(response);
      },
      [parent] {
        tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onLongPress() / [") + parent->title +
                       QLatin1Char(']'));
      },
      [parent] {
        tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onSecondaryTap() / [") + parent->title +
                       QLatin1Char(']'));
      },
      [parent] {
        tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onTap() / [") + parent->title + QLatin1Char(']'));
      },
      tixo::box::box_list_rules::allBoxesCardWidth(cardWidth_), cardScale_, response);
}

// Collects the cards of both sections first, then builds a fresh block and puts it in the tab's
// scroll area. The tab is used as an index unchecked, so callers must pass 0 to 2.
void LayoutBoxAllListViewMobile::buildPage(int tab) {
  Page& page = page_[tab];
  const QString group = myGroup();
  const QString me = myCode();
  const QString query = tixo::box::box_list_rules::queryOf(searchText_);
  const QList<BoxMainPtr>& pool = boxes().userBoxPool.list();
  QList<QWidget*> cards[2];
  if (tab == 0) {
    for (const BoxMainPtr& b : tixo::box::box_list_rules::allBoxesSent(pool, group, me, query)) {
      // A box of mine that the pool holds with a received type shows as sent.
      const bool stored = b->type == QLatin1String("RCV_BOXMESSAGE");
      cards[0] << checkCard(b, stored ? std::optional<QString>(QStringLiteral("BOXMESSAGE")) : std::nullopt);
    }
    // Kept in a member, so the entries remain after the page is built and until the next build of
    // tab 0.
    received_ = tixo::box::box_list_rules::receivedEntries(
        boxes().userRCVBoxPool.list(), group, me, query, tixo::box::box_list_rules::ReceivedRules::allBoxes);
    // An entry marked asBoxCard opens the check screen from its parent copy; any other entry opens
    // the fill-in screen from its response. The const view keeps the loop from detaching the list.
    for (const tixo::box::box_list_rules::ReceivedEntry& e : std::as_const(received_)) {
      cards[1] << (e.asBoxCard ? checkCard(e.parentCopy) : fillInCard(e.response, e.parentCopy));
    }
  } else {
    // Rows are for tabs 1 and 2, hence the tab - 1 below: tab 2, section 0 reads [1][0],
    // PUBLIC_FORM. Tab 0 has no row, as its sections come from two different pools.
    const char* types[2][2] = {{"PRIVATE", "PUBLIC"}, {"PUBLIC_FORM", "PRIVATE_FORM"}};
    for (int s = 0; s < 2; ++s) {
      for (const BoxMainPtr& b : tixo::box::box_list_rules::allBoxesOfType(
               pool, group, me, QString::fromLatin1(types[tab - 1][s]), query)) {
        cards[s] << editCard(b);
      }
    }
  }
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int s = 0; s < 2; ++s) {
    // Numbers the sections across all tabs: tab 1, section 1 gives 3 and tab 2, section 1 gives 5,
    // the last entry of expanded_. The state lives in the view because the bands are replaced on
    // each rebuild.
    const int flag = tab * 2 + s;
    auto* band = new tixo::box::box_list_parts::SectionBand(
        getLocalizedLabel(QString::fromLatin1(kSections[tab][s].label)),
        QString::fromLatin1(kSections[tab][s].icon), expanded_[flag], block);
    connect(band, &tixo::box::box_list_parts::SectionBand::toggled, this, [this, flag](bool open) {
      expanded_[flag] = open;
      rebuild();
    });
    column->addWidget(band);
    auto* flowBox = new QWidget(block);
    auto* flow = new tixo::box::box_list_parts::FlowLayout(flowBox, 6, Qt::AlignHCenter);
    // The records are pointed at the new band and cards before the old block goes away, so the
    // accessors don't return widgets from the previous build.
    page.sections[s].band = band;
    page.sections[s].cards.clear();
    for (QWidget* card : cards[s]) {
      // The cards were made without a parent. From here the flow box owns them, and they are
      // destroyed together with the block.
      card->setParent(flowBox);
      flow->addWidget(card);
      page.sections[s].cards << card;
    }
    // A folded section keeps its cards and hides only their container, so the band stays visible
    // and can be opened again.
    flowBox->setVisible(expanded_[flag]);
    column->addWidget(flowBox);
  }
  column->addStretch(1);
  // The scroll area takes ownership of the block and deletes the one it held before, along with
  // its bands and cards. Raw pointers to cards must not be kept across a rebuild.
  page.scroll->setWidget(block);
}

// Builds the hidden tabs too, so switching tabs only has to change the page index.
void LayoutBoxAllListViewMobile::rebuild() {
  for (int tab = 0; tab < 3; ++tab) buildPage(tab);
}

// Claims the processing flag and leaves any editing mode. It returns false without changing
// anything if the flag is already taken; a caller that gets true must reset isProcessing_ itself,
// or later calls will be refused.
bool LayoutBoxAllListViewMobile::prepare() {
  if (isProcessing_) return false;
  isProcessing_ = true;
  tixo::box::box_list_hooks::clearEditingModes();
  return true;
}

// Makes the action that a pushed screen runs to close itself. Group and user code are read when it
// runs, not when the screen opens, so the sync is for the group that is current at closing time.
std::function<void()> LayoutBoxAllListViewMobile::closeAction() {
  QPointer<LayoutBoxAllListViewMobile> self(this);
  return [self] {
    tixoDebugPrint(QStringLiteral("Close!"));
    tixo::shell::navigator().pop();
    tixo::box::box_list_hooks::clearEditingModes();
    // The list may be gone by now: the pools are brought up to date anyway.
    tixo::box::box_list_hooks::syncPoolThenRedraw(
        self.data(), myGroup(), myCode(), tixo::box::box_list_hooks::Redraw::whenFetched,
        [self] { self->rebuild(); }, QStringLiteral("LayoutBoxAllListViewMobile close"));
  };
}

// Records the box as the selection, drops any selected response and works out the receiver tabs
// before pushing the check screen. A null box is ignored.
void LayoutBoxAllListViewMobile::openCheckScreen(const BoxMainPtr& box) {
  if (!box) return;
  tixoDebugPrint(QStringLiteral("groupCard onDoubleTap"));
  if (prepare()) {
    selectedBox_ = box;
    selectedResponse_.reset();
    receiverTabs_.clear();
    receiverTabs_ = tixo::box::box_list_rules::receiverTabs(*box);
    tixoDebugPrint(QStringLiteral("selectedBoxDocumentObject / ") + box->boxCode);
    tixoDebugPrint(QStringLiteral("selectedBoxDocumentObject!.receivers / ") +
                   box->receivers.roomCodeList.join(u','));
    isProcessing_ = false;
  }
  // A box that yields no receiver tabs gets the default set made in the constructor, so the screen
  // isn't handed an empty list.
  tixo::shell::navigator().push(tixo::box::box_list_screens::checkScreen(
      closeAction(), box, receiverTabs_.isEmpty() ? defaultReceiverTabs_ : receiverTabs_,
      /*allowResponseList=*/true));
}

void LayoutBoxAllListViewMobile::openEditScreen(const BoxMainPtr& box) {
  if (!box) return;
  tixoDebugPrint(QStringLiteral("BoxCardWidget.onDoubleTap() / [") + box->title + QStringLiteral("] ") +
                 box->type);
  if (prepare()) {
    selectedBox_ = box;
    isProcessing_ = false;
  }
  tixo::shell::navigator().push(tixo::box::box_list_screens::editScreen(closeAction(), box));
}

// Here the response becomes the selection and the selected box is cleared. The parent box is
// looked up for the log line only and may be null, in which case the title is logged as empty.
void LayoutBoxAllListViewMobile::openFillInScreen(const BoxUserResponsePtr& response) {
  if (!response) return;
  const BoxMainPtr parent = response->parentBox();
  tixoDebugPrint(QStringLiteral("BoxRCVCardWidget.onDoubleTap() / [") + (parent ? parent->title : QString()) +
                 QLatin1Char(']'));
  if (prepare()) {
    selectedBox_.reset();
    selectedResponse_ = response;
    isProcessing_ = false;
  }
  tixo::shell::navigator().push(tixo::box::box_list_screens::fillInScreen(closeAction(), response));
}

void LayoutBoxAllListViewMobile::openNewBox() {
  tixoDebugPrint(QStringLiteral("모바일 / 새 박스 만들기"));
  if (prepare()) {
    // Clears the provider's current document before the editor opens with a null box, so that a
    // previously opened document isn't still set there.
    boxes().setDocument(nullptr);
    selectedBox_.reset();
    isProcessing_ = false;
  }
  tixo::shell::navigator().push(tixo::box::box_list_screens::editScreen(closeAction(), nullptr));
}

// Runs on request from the context menu and asks for a redraw with the always mode, where
// closeAction() uses whenFetched.
void LayoutBoxAllListViewMobile::refreshFromServer() {
  tixo::box::box_list_hooks::syncPoolThenRedraw(
      this, myGroup(), myCode(), tixo::box::box_list_hooks::Redraw::always, [this] { rebuild(); },
      QStringLiteral("LayoutBoxAllListViewMobile refresh"));
}

// Turns a context menu request on a page into a menu with one refresh entry. Returning true ends
// the event there; everything else goes on to its normal handling.
bool LayoutBoxAllListViewMobile::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    // The menu runs detached from this call and may still be open when the list is gone, so its
    // entry checks the pointer first.
    QPointer<LayoutBoxAllListViewMobile> self(this);
    tixo::detach(vekoContextMenu().show(this, static_cast<QContextMenuEvent*>(event)->globalPos(),
                                        {tixo::box::box_list_parts::refreshMenuEntry([self] {
                                          if (self) self->refreshFromServer();
                                        })}),
                 QStringLiteral("all boxes menu"));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The setup below runs once per view. Later shows, such as coming back to a hidden list, keep the
// scale and the measured width.
void LayoutBoxAllListViewMobile::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  tixo::box::box_list_parts::afterFirstShow(this, [this] {
    BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
    // Matches the initial cardScale_. Otherwise a scale left in the provider would size the
    // document and form cards differently from the message cards.
    holder.boxCardScale = 1;
    // The cards are the list's width less 32; the list is the page less its
    // scroll bar, which takes room of its own here.
    cardWidth_ = page_[0].scroll->viewport()->width() - 32;
    holder.setPreviewMode(!holder.previewMode);
    tixo::box::box_list_hooks::announceScreen(QStringLiteral("received_boxlistview"));
    // Needed because the cards made in the constructor still have the starting width.
    rebuild();
  });
}
