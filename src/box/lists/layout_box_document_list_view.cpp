/*
 * Shows box documents and forms in two tabs, with a create button, a search field, a shared scale
 * bar and a properties panel at the side. Each rebuild() sorts the pool into sections once,
 * refills both tabs and updates the slider and panel from the result. A tap only moves the
 * selection, while opening or creating a box lays an editor cover over the list area. Leaving the
 * editor goes through exitEditEnvironment(), which removes the cover, redraws from the local pool
 * and then syncs it.
 */
#include "box/lists/layout_box_document_list_view.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_glyphs.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_parts.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_tab_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using tixo::box::box_list_hooks::myCode;
using tixo::box::box_list_hooks::myGroup;
using tixo::box::box_list_hooks::myType;

BOX_INTERFACE_PROVIDER& boxes() { return BOX_INTERFACE_INSTANCE(); }

// Opaque grey for the create button when the pointer isn't over it. The style sheets use
// QColor::name(), which leaves out the alpha and gives #505050.
constexpr QRgb kCreateIdle = 0xFF505050u;

}  // namespace

LayoutBoxDocumentListView::LayoutBoxDocumentListView(BoxPageType pageType, QWidget* parent)
    : QWidget(parent), pageType_(pageType) {
  setObjectName(QStringLiteral("LayoutBoxDocumentListView"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  tabTitles_ = {getLocalizedLabel(QStringLiteral("box_doc_tab")),
                getLocalizedLabel(QStringLiteral("box_form_tab"))};
  tabs_ = new VekoTabController(2, 0, this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // Holds everything except the cover, which is shown over this view and takes its size from this
  // widget.
  listArea_ = new QWidget(this);
  root->addWidget(listArea_, 1);
  auto* listColumn = new QVBoxLayout(listArea_);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);

  // The menu bar: the create button, then the search field at the right.
  auto* menu = tixo::box::box_list_parts::headerStrip(60, listArea_);
  auto* menuRow = new QHBoxLayout(menu);
  menuRow->setContentsMargins(8, 0, 0, 0);
  menuRow->setSpacing(0);
  create_ = new QToolButton(menu);
  create_->setObjectName(QStringLiteral("box_create_button"));
  create_->setFixedSize(60, 56);
  create_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  create_->setAutoRaise(true);
  create_->setIconSize(QSize(18, 18));
  create_->setText(getLocalizedLabel(QStringLiteral("새로 만들기")));
  // The label is scaled down until it fits the button on one line.
  const qreal textScale = tixo::widgets::lib_veko_ui::getTextScaleFactor(this);
  QFont createFont = tixo::widgets::lib_veko_ui::vekoFont(12 * textScale, QFont::Light);
  createFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.65);
  // Takes off one pixel at a time until the text is at most 54 wide, leaving 6 of the button's 60.
  // It stops at 8 pixels even if the label is still too wide, so a very long text can't shrink to
  // nothing.
  while (createFont.pixelSize() > 8 && QFontMetrics(createFont).horizontalAdvance(create_->text()) > 54) {
    createFont.setPixelSize(createFont.pixelSize() - 1);
  }
  create_->setFont(createFont);
  // Lets eventFilter() recolour the icon and text on hover.
  create_->installEventFilter(this);
  connect(create_, &QToolButton::clicked, this, [this] { createBox(); });
  menuRow->addWidget(create_);
  menuRow->addStretch(1);
  search_ = new tixo::box::box_list_parts::SearchField(256, 36, menu);
  connect(search_, &tixo::box::box_list_parts::SearchField::searchChanged, this,
          [this](const QString& text) { setSearchText(text); });
  menuRow->addWidget(search_, 0, Qt::AlignVCenter);
  menuRow->addSpacing(16);
  listColumn->addWidget(menu);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  listColumn->addLayout(row, 1);
  auto* main = new QWidget(listArea_);
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = tixo::box::box_list_parts::headerStrip(44, main);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(8, 0, 0, 0);
  headerRow->addWidget(
      tixo::widgets::custom_tab::buildCustomTabBar(tabTitles_, tabs_, 14, std::nullopt, header), 0,
      Qt::AlignBottom);
  headerRow->addStretch(1);
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  pages_ = new QStackedWidget(main);
  // Each tab is itself a stack of two: the empty screen and the card list. buildPage() picks which
  // one shows. These widgets stay for the life of the view, and only the block inside the scroll
  // area is replaced.
  for (Page& page : page_) {
    page.stack = new QStackedWidget(pages_);
    page.empty = new tixo::box::box_list_parts::EmptyScreen(QString(), page.stack);
    page.scroll = tixo::box::box_list_parts::cardScroll(page.stack);
    page.stack->addWidget(page.empty);
    page.stack->addWidget(page.scroll);
    // The empty screen is watched as well as the viewport, so the context menu also works in a tab
    // that has no cards.
    page.empty->installEventFilter(this);
    page.scroll->viewport()->installEventFilter(this);
    pages_->addWidget(page.stack);
  }
  // Rebuilds as well as switching, because empty_ and the slider's visibility depend on the
  // current tab: moving from a full tab to an empty one has to hide the slider.
  connect(tabs_, &VekoTabController::currentChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    rebuild();
  });
  column->addWidget(pages_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  // The scale is kept in the provider and read by card() and buildPage(), so a change only needs a
  // rebuild to take effect.
  bottom_ = tixo::box::box_list_parts::sharedScaleBar(main, this, [this] { rebuild(); });
  column->addWidget(bottom_);
  row->addWidget(main, 1);
  row->addWidget(VekoDivider::divider_w1grey_forever());
  panel_ = new tixo::box::box_list_parts::PropertiesPanel(listArea_);
  row->addWidget(panel_);

  // Pool changes go to refresh(), which posts the redraw instead of running it inside the notice.
  tixo::box::box_list_hooks::followPools(
      this, [this] { refresh(); }, QStringLiteral("LayoutBoxDocumentListView sync"));
  rebuild();
  // Comes last because it touches the panel, the search field and the create button, and it also
  // gives the button its first icon.
  applyWidthRules();
}

LayoutBoxDocumentListView::~LayoutBoxDocumentListView() = default;

QString LayoutBoxDocumentListView::emptyDocumentsText() {
  return getLocalizedLabel(QStringLiteral("아직 만든 박스가 없습니다.\n박스 문서를 만들어보세요."));
}

QString LayoutBoxDocumentListView::emptyFormsText() {
  return getLocalizedLabel(
      QStringLiteral("박스문서를 공유 서식으로 지정하면\n모두 함께 사용하는 입력 서식을 만들 수 있어요."));
}

int LayoutBoxDocumentListView::tabIndex() const { return tabs_->index(); }
void LayoutBoxDocumentListView::setTabIndex(int index) { tabs_->setIndex(index); }
// Gives null for any tab other than 0 and 1, so a caller has to check the result.
QWidget* LayoutBoxDocumentListView::tabPage(int tab) const {
  return tab == 0 || tab == 1 ? page_[tab].stack : nullptr;
}

// Only a change in the trimmed text causes a redraw; adding a space at the end of the same word
// does nothing.
void LayoutBoxDocumentListView::setSearchText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed == searchText_) return;
  searchText_ = trimmed;
  rebuild();
}

void LayoutBoxDocumentListView::refresh() { rebuildCall_.post(); }

// Lists the headers that exist, not all possible ones. A section without boxes gets no header, so
// a tab can give zero, one or two titles.
QStringList LayoutBoxDocumentListView::sectionTitles(int tab) const {
  QStringList out;
  if (tab != 0 && tab != 1) return out;
  for (const auto& h : page_[tab].headers)
    if (h) out << h->title();
  return out;
}

// Cards of both sections in one list, in the order they were added. Destroyed cards are skipped.
QList<BoxCardWidget*> LayoutBoxDocumentListView::cards(int tab) const {
  QList<BoxCardWidget*> out;
  if (tab != 0 && tab != 1) return out;
  for (const auto& c : page_[tab].cards)
    if (c) out << c.data();
  return out;
}

// buildPage() sets the empty screen's text even when the tab has cards, so isEmpty is tested first
// and a filled tab gives an empty string.
QString LayoutBoxDocumentListView::emptyTextOf(int tab) const {
  if ((tab != 0 && tab != 1) || !page_[tab].isEmpty) return QString();
  return page_[tab].empty->text();
}

BoxCardWidget* LayoutBoxDocumentListView::card(const BoxMainPtr& box) {
  BoxCardWidget::Options options;
  options.flexiable_width = BoxCardWidget::kDefaultWidth;
  // Compares codes, not pointers, so the mark survives a redraw even if the pool then holds
  // another object for the same box.
  options.isSelected = selectedBox_ && selectedBox_->boxCode == box->boxCode;
  // The card callbacks reach the list through a guarded pointer and keep their own copy of the box
  // pointer.
  QPointer<LayoutBoxDocumentListView> self(this);
  return new BoxCardWidget(
      tixo::box::box_list_rules::thumbnailOf(*box), box,
      [self, box] {
        if (self) self->openBox(box);
      },
      [] {},
      [self, box] {
        if (self) self->selectBox(box);
      },
      boxes().boxCardScale, options);
}

// Refills one tab from sections already filtered by rebuild(). The stored headers and cards are
// cleared first, so the accessors see only this build.
void LayoutBoxDocumentListView::buildPage(int tab,
                                          const tixo::box::box_list_rules::DocumentSections& sections) {
  Page& page = page_[tab];
  page.headers.clear();
  page.cards.clear();
  auto* block = new QWidget;
  // The block is new on each build, so the filter has to be installed again; without it, clicks
  // and menu requests would be seen only once they reached the viewport.
  block->installEventFilter(this);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  const double zoom = boxes().boxCardScale;
  // Adds a header and its cards to the column. The flag is the section's slot in expanded_: 0 and
  // 1 for the documents, 2 and 3 for the forms, so folding one tab's section leaves the other tab
  // alone.
  const auto addSection = [&](const char* key, const QList<BoxMainPtr>& list, int flag) {
    // No boxes means no header either. With no shared forms and two of my own, the forms tab shows
    // a single section.
    if (list.isEmpty()) return;
    QList<QWidget*> cards;
    for (const BoxMainPtr& box : list) {
      BoxCardWidget* c = card(box);
      cards << c;
      page.cards << c;
    }
    page.headers << tixo::box::box_list_parts::addCardSection(
        column, block, getLocalizedLabel(QString::fromLatin1(key)), expanded_[flag], zoom, cards, this,
        [this, flag](bool open) {
          expanded_[flag] = open;
          rebuild();
        });
  };
  if (tab == 0) {
    addSection("box_my", sections.myBox, 0);
    addSection("box_ours", sections.ourBox, 1);
    // Taken from the lists, not from visible cards, so a tab whose sections are all folded doesn't
    // count as empty. A search without matches does.
    page.isEmpty = sections.myBox.isEmpty() && sections.ourBox.isEmpty();
    page.empty->setText(emptyDocumentsText());
  } else {
    addSection("box_our_form", sections.sharedForm, 2);
    addSection("box_my_form", sections.myForm, 3);
    page.isEmpty = sections.sharedForm.isEmpty() && sections.myForm.isEmpty();
    page.empty->setText(emptyFormsText());
  }
  column->addStretch(1);
  // Deletes the previous block with its cards and takes ownership of the new one.
  page.scroll->setWidget(block);
  // The cast gives both branches one pointer type; the empty screen and the scroll area have no
  // common one the compiler would choose by itself.
  page.stack->setCurrentWidget(page.isEmpty ? static_cast<QWidget*>(page.empty) : page.scroll);
}

// Filters the pool once and hands the same sections to both tabs, so they reflect one state of the
// pool.
void LayoutBoxDocumentListView::rebuild() {
  const tixo::box::box_list_rules::DocumentSections sections =
      tixo::box::box_list_rules::documentSections(boxes().userBoxPool.list(), myGroup(), myCode(), myType(),
                                                  tixo::box::box_list_rules::queryOf(searchText_));
  buildPage(0, sections);
  buildPage(1, sections);
  // Has to follow the two buildPage() calls, which set isEmpty. The slider is hidden when the
  // current tab has no cards to scale.
  empty_ = page_[tabIndex()].isEmpty;
  bottom_->setSliderShown(!empty_);
  // Sets the panel again from the selection, which a rebuild leaves as it is even if the search no
  // longer shows that box.
  panel_->setBox(selectedBox_);
}

// Moves the selection without a rebuild, so the card that reported the tap isn't replaced while
// handling it. A null box clears the selection.
void LayoutBoxDocumentListView::selectBox(const BoxMainPtr& box) {
  selectedBox_ = box;
  updateSelectionMarks();
}

// Visits the cards of both tabs, so a mark in the hidden tab is removed too when the selection
// moves. With nothing selected, all cards are unmarked.
void LayoutBoxDocumentListView::updateSelectionMarks() {
  for (const Page& page : page_) {
    for (const auto& c : page.cards) {
      if (c) c->setSelected(selectedBox_ && selectedBox_->boxCode == c->box()->boxCode);
    }
  }
  panel_->setBox(selectedBox_);
}

void LayoutBoxDocumentListView::openBox(const BoxMainPtr& box) {
  if (!box) return;
  tixoDebugPrint(QStringLiteral("BoxCardWidget.onDoubleTap() / [") + box->title + QStringLiteral("] ") +
                 box->type);
  // A call that arrives while another is still preparing the editor only asks for a repaint and
  // opens nothing.
  if (busy_) {
    update();
    return;
  }
  busy_ = true;
  tixo::box::box_list_hooks::clearEditingModes();
  editing_ = true;
  editedBox_ = box;
  // Selecting the box before the cover goes up means its mark and the panel are already right when
  // the editor closes.
  selectBox(box);
  busy_ = false;
  QPointer<LayoutBoxDocumentListView> self(this);
  // The editor may call this after the list is gone; the guarded pointer then turns it into a
  // no-op.
  const auto close = [self] {
    if (self) self->exitEditEnvironment();
  };
  showCover(tixo::shell::makeScreen(tixo::box::box_list_screens::editScreen(close, box)));
}

// Empties the provider's box list and current document before opening the editor with a null box,
// so the editor doesn't start with a document left there. The selection in the list isn't touched.
void LayoutBoxDocumentListView::createBox() {
  editing_ = true;
  BOX_INTERFACE_PROVIDER& holder = boxes();
  holder.boxes.clear();
  holder.setDocument(nullptr);
  editedBox_.reset();
  QPointer<LayoutBoxDocumentListView> self(this);
  showCover(tixo::shell::makeScreen(tixo::box::box_list_screens::editScreen(
      [self] {
        if (self) self->exitEditEnvironment();
      },
      nullptr)));
}

// The cover is placed by the list area's current geometry. It doesn't follow later size changes by
// itself; applyWidthRules() refits it.
void LayoutBoxDocumentListView::showCover(QWidget* view) { cover_.show(this, view, listArea_->geometry()); }

void LayoutBoxDocumentListView::closeCover() { cover_.close(); }

// Redraws twice on purpose of order: the first rebuild shows the local pool at once, and the sync
// may bring another redraw when its data is in. The editing state is reset before either, so both
// see the list as no longer editing.
void LayoutBoxDocumentListView::exitEditEnvironment() {
  editing_ = false;
  editedBox_.reset();
  closeCover();
  rebuild();
  tixo::box::box_list_hooks::syncPoolThenRedraw(
      this, myGroup(), myCode(), tixo::box::box_list_hooks::Redraw::whenFetched, [this] { rebuild(); },
      QStringLiteral("LayoutBoxDocumentListView exitEditEnvironment"));
}

void LayoutBoxDocumentListView::refreshFromServer() {
  const QString current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo()->groupCode;
  tixo::box::box_list_hooks::syncPoolThenRedraw(
      this, current, myCode(), tixo::box::box_list_hooks::Redraw::always, [this] { rebuild(); },
      QStringLiteral("LayoutBoxDocumentListView refresh"));
}

// Only the label differs between the tabs; both create entries lead to createBox(). The menu runs
// detached, so its entries check that the list still exists.
void LayoutBoxDocumentListView::openContentMenu(int tab, QPoint global) {
  QPointer<LayoutBoxDocumentListView> self(this);
  const QString createLabel = tab == 0 ? getLocalizedLabel(QStringLiteral("새 박스 만들기"))
                                       : getLocalizedLabel(QStringLiteral("공유 서식 만들기"));
  QList<TixoPopupMenuItem> entries{
      TixoPopupMenuItem(
          [self] {
            // Closes the menu before the editor cover is shown.
            vekoContextMenu().close();
            if (self) self->createBox();
          },
          createLabel, tixo::box::box_list_glyphs::menuIcon(QStringLiteral("add"))),
      tixo::box::box_list_parts::refreshMenuEntry([self] {
        if (self) self->refreshFromServer();
      })};
  tixo::detach(vekoContextMenu().show(this, global, std::move(entries)),
               QStringLiteral("box document list menu"));
}

// Walks up the parents until it meets a tab's stack. A card block, for example, sits in the
// viewport, which sits in the scroll area, which sits in the stack. A widget outside both stacks
// counts as belonging to the current tab.
int LayoutBoxDocumentListView::tabOfWidget(QObject* watched) const {
  for (int tab = 0; tab < 2; ++tab) {
    for (QObject* o = watched; o; o = o->parent()) {
      if (o == page_[tab].stack) return tab;
    }
  }
  return tabIndex();
}

// Serves two kinds of widget: the create button, for its hover colours, and the page backgrounds,
// for the context menu and for clearing the selection.
bool LayoutBoxDocumentListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == create_) {
    if (tixo::platform::isDesktop() && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
      createHover_ = event->type() == QEvent::Enter;
      const QColor color = createHover_ ? QColor(Qt::black) : QColor::fromRgba(kCreateIdle);
      create_->setIcon(QIcon(tixo::box::box_list_glyphs::glyph(QStringLiteral("add"), color, 18)));
      create_->setStyleSheet(
          QStringLiteral("QToolButton { color: %1; border: none; border-radius: 5px; }").arg(color.name()));
    }
    // Leaves here for the button in any case, so a click on it neither clears the selection nor
    // opens the page menu through this filter. The event still reaches the button.
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::ContextMenu) {
    openContentMenu(tabOfWidget(watched), static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  // A left click released on the page background drops the selection. The selectedBox_ test makes
  // a second pass of the same release, from block to viewport, do nothing. The event isn't
  // consumed.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && selectedBox_) {
    selectBox(nullptr);
  }
  return QWidget::eventFilter(watched, event);
}

// Shows or hides the panel and the search field by the view's width and fits the cover to the list
// area. It runs from the constructor and on each resize and show, so it must give the same result
// when repeated.
void LayoutBoxDocumentListView::applyWidthRules() {
  const int w = width();
  panel_->setVisible(tixo::box::box_list_rules::showsPropertiesPanel(w));
  search_->setVisible(tixo::box::box_list_rules::showsSearchField(w));
  cover_.fit(listArea_->geometry());
  // The idle look is applied only while the button has no icon yet. Without this test a resize
  // during hover would put the grey back.
  if (!create_->icon().isNull()) return;
  const QColor idle = QColor::fromRgba(kCreateIdle);
  create_->setIcon(QIcon(tixo::box::box_list_glyphs::glyph(QStringLiteral("add"), idle, 18)));
  create_->setStyleSheet(
      QStringLiteral("QToolButton { color: %1; border: none; border-radius: 5px; }").arg(idle.name()));
}

void LayoutBoxDocumentListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidthRules();
}

void LayoutBoxDocumentListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyWidthRules();
  // The width rules are applied on each show, but the screen is announced once per view.
  if (firstShown_) return;
  firstShown_ = true;
  tixo::box::box_list_parts::afterFirstShow(
      this, [] { tixo::box::box_list_hooks::announceScreen(QStringLiteral("boxlistview")); });
}
