/*
 * Lists the signed-in user's record documents in the current group and opens one in an editor on a
 * second page. Both pages draw from the shared holders and follow their changed signals, so a sync
 * fills the holders and the pages read from there. Opening a document syncs level by level, since
 * the codes found at one level select the next. The portfolio mode is followed in the same way:
 * while it is on, a reference layer covers the whole view.
 */
#include "records/editor/edr_list_view.h"

#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_group.h"
#include "models/model_user_hooks.h"
#include "state/edr_pool_sync.h"
#include "state/veko_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/edr_mode.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The role under which a list item keeps its document's code, apart from the roles Qt uses itself.
constexpr int kCodeRole = Qt::UserRole + 1;

QString currentGroupCode() {
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  return group ? group->groupCode : QString();
}

QString signedInCode() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me ? me->userCode : QString();
}

// The palette colour shows only because the page fills its own background; without that, what lies
// behind would show through.
QWidget* whitePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
  return page;
}

QPushButton* portfolioButton(QWidget* parent) {
  auto* b = new QPushButton(
      getLocalizedLabel(QString::fromUtf8(tixo::records::editor::edr_editor::kPortfolioButton)), parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
  b->setStyleSheet(
      QStringLiteral("QPushButton { background: #6EA9E6; color: white; border: none; border-radius: 15px; "
                     "padding: 6px 14px; }"
                     "QPushButton:hover { background: #5A97D8; }"));
  return b;
}

}  // namespace

EdrListView::EdrListView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EdrListView"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  pages_ = new QStackedLayout(this);
  pages_->setContentsMargins(0, 0, 0, 0);

  // The document list.
  QWidget* listPage = whitePage(this);
  listPage->setObjectName(QStringLiteral("edr_document_page"));
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  auto* title = new QLabel(
      getLocalizedLabel(QString::fromUtf8(tixo::records::editor::edr_editor::kScreenTitle)), listPage);
  title->setObjectName(QStringLiteral("edr_list_title"));
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(20, QFont::Bold));
  title->setContentsMargins(20, 16, 20, 12);
  listColumn->addWidget(title);
  list_ = new QListWidget(listPage);
  list_->setObjectName(QStringLiteral("edr_document_list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  list_->setSpacing(2);
  list_->setStyleSheet(QStringLiteral(
      "QListWidget { padding: 0 12px; background: white; border: none; }"
      "QListWidget::item { border-bottom: 1px solid #EEEEEE; padding: 12px 8px; color: #1A1A1A; }"
      "QListWidget::item:hover { background: #F4F7FB; }"));
  list_->setCursor(Qt::PointingHandCursor);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The code is taken out of the item at once, since refreshDocuments clears the list and
    // deletes its items while the document is still being opened.
    const QString code = item->data(kCodeRole).toString();
    tixo::detach(openDocument(code), QStringLiteral("EdrListView.openDocument"));
  });
  listColumn->addWidget(list_, 1);
  emptyText_ = new QLabel(getLocalizedLabel(QStringLiteral("no_content")), listPage);
  emptyText_->setObjectName(QStringLiteral("edr_list_empty"));
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
  emptyText_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  listColumn->addWidget(emptyText_);
  listColumn->addStretch(0);
  pages_->addWidget(listPage);

  // The editor.
  editorPage_ = whitePage(this);
  editorPage_->setObjectName(QStringLiteral("edr_editor_page"));
  auto* editorColumn = new QVBoxLayout(editorPage_);
  editorColumn->setContentsMargins(0, 0, 0, 0);
  editorColumn->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 8, 12, 8);
  bar->setSpacing(6);
  back_ = new QToolButton(editorPage_);
  back_->setObjectName(QStringLiteral("edr_back"));
  back_->setAutoRaise(true);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("arrow_back"), Qt::black, QSize(24, 24))));
  back_->setIconSize(QSize(24, 24));
  back_->setAccessibleName(getLocalizedLabel(QStringLiteral("leave")));
  back_->setToolTip(back_->accessibleName());
  back_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 6px; }"));
  connect(back_, &QToolButton::clicked, this, &EdrListView::closeDocument);
  bar->addWidget(back_);
  editorTitle_ = new QLabel(editorPage_);
  editorTitle_->setObjectName(QStringLiteral("edr_editor_title"));
  editorTitle_->setFont(tixo::widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  // A long title gives way to the buttons.
  editorTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(editorTitle_, 1);
  menuPortfolio_ = portfolioButton(editorPage_);
  menuPortfolio_->setObjectName(QStringLiteral("menu_portfolio"));
  // Enters the mode without an activity code, while the button in an activity row passes the code
  // of its activity.
  connect(menuPortfolio_, &QPushButton::clicked, this,
          [] { tixo::widgets::edr_mode::portfolioEditEnv().enterPfEditMode(); });
  bar->addWidget(menuPortfolio_);
  editorColumn->addLayout(bar);
  editor_ = new tixo::records::editor::edr_editor::EditorView(editorPage_);
  connect(editor_, &tixo::records::editor::edr_editor::EditorView::portfolioRequested, this,
          [](const QString& code) { tixo::widgets::edr_mode::portfolioEditEnv().enterPfEditMode(code); });
  editorColumn->addWidget(editor_, 1);
  pages_->addWidget(editorPage_);

  // The holders the pages follow.
  connect(&EDR_MAIN_INSTANCE(), &EdrHolderBase::changed, this, &EdrListView::refreshDocuments);
  for (EdrHolderBase* h : std::initializer_list<EdrHolderBase*>{
           &EDR_TAB_INSTANCE(), &EDR_SECTION_INSTANCE(), &EDR_ACTIVITY_INSTANCE(),
           &EDR_ACTIVITY_CONTENT_INSTANCE(), &EDR_USER_INSTANCE()})
    connect(h, &EdrHolderBase::changed, this, &EdrListView::reloadEditor);
  connect(&tixo::widgets::edr_mode::portfolioEditEnv(), &EdrHolderBase::changed, this,
          &EdrListView::followMode);
  // The signals report later changes, so the present state is read once here. followMode also
  // picks up a mode that was already on. Both need the widgets built above.
  refreshDocuments();
  followMode();
}

EdrListView::~EdrListView() {
  // The mode and the open document belong to this view.
  IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  // Disconnected first, so that leaving the mode below doesn't call followMode on a view that is
  // being destroyed.
  disconnect(&mode, nullptr, this, nullptr);
  if (mode.isPortfolioEditEnv()) mode.exitPfEditMode();
  // The current document is cleared only while it is still the one this view opened, so a code set
  // elsewhere since then stays.
  if (openCode_ && EDR_MAIN_INSTANCE().currentEdrCode == openCode_) {
    disconnect(&EDR_MAIN_INSTANCE(), nullptr, this, nullptr);
    EDR_MAIN_INSTANCE().setCurrentEdrCode(std::nullopt);
  }
}

bool EdrListView::isEditorShown() const { return pages_->currentWidget() == editorPage_; }

void EdrListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again; the flag limits the sync from the
  // service to the first.
  if (firstShown_) return;
  firstShown_ = true;
  tixo::detach(syncDocuments(), QStringLiteral("EdrListView.syncDocuments"));
}

QCoro::Task<> EdrListView::syncDocuments() {
  // The view may be destroyed while the sync is awaited. The guarded pointer turns null then, and
  // it is tested before a member is used again.
  QPointer<EdrListView> self(this);
  try {
    auto sync = tixo::state::model_main::updateEdrMainPool();
    co_await sync;
  } catch (const std::exception& e) {
    // A failed sync is logged and goes no further; the refresh below still shows what the pool
    // holds.
    tixoDebugEDR(QStringLiteral("EdrListView updateEdrMainPool ERROR: ") + QString::fromUtf8(e.what()));
  }
  if (self) self->refreshDocuments();
}

void EdrListView::refreshDocuments() {
  const QString group = currentGroupCode();
  const QString me = signedInCode();
  // The signed-in user's own documents: the pool holds every document of
  // her groups that the service let her read.
  QList<EdrMainPtr> docs;
  // The test for an empty user code matters: a document without "ownerusercode" gives empty text,
  // which would otherwise match when nobody is signed in.
  for (const EdrMainPtr& d : EDR_MAIN_INSTANCE().pool) {
    if (d && !d->no.isEmpty() && !d->isDeleted() && d->parentcode == group && !me.isEmpty() &&
        d->text("ownerusercode") == me)
      docs << d;
  }
  // The newest changed first.
  std::stable_sort(docs.begin(), docs.end(), [](const EdrMainPtr& a, const EdrMainPtr& b) {
    // A document without a modification time counts as 0 and falls behind the dated ones. Equal
    // times keep the pool's order, as the sort is stable.
    const qint64 am = a->modifydate ? a->modifydate->microsecondsSinceEpoch() : 0;
    const qint64 bm = b->modifydate ? b->modifydate->microsecondsSinceEpoch() : 0;
    return am > bm;
  });
  documents_ = docs;
  list_->clear();
  for (const EdrMainPtr& d : docs) {
    const QString date =
        d->modifydate ? getLocalTimeFormatString(d->modifydate->toStoredString()) : QString();
    // Given list_ as parent, the item adds itself to the list. The date stands on a second line
    // and is left out when there is none.
    auto* item =
        new QListWidgetItem(d->title + (date.isEmpty() ? QString() : QLatin1Char('\n') + date), list_);
    item->setData(kCodeRole, d->no);
    // Screen readers get the title alone, without the date line.
    item->setData(Qt::AccessibleTextRole, d->title);
  }
  emptyText_->setVisible(docs.isEmpty());
  if (openCode_) {
    // Keeps the open editor's title in step with a renamed document. If the pool no longer holds
    // the document, the last title stays.
    const EdrMainPtr open = EDR_MAIN_INSTANCE().find(*openCode_);
    if (open) {
      editorTitle_->setText(open->title);
      editorTitle_->setToolTip(open->title);
    }
  }
}

// The code is taken by value because the coroutine still needs it after it has been suspended,
// when the caller's string may be gone.
QCoro::Task<> EdrListView::openDocument(QString edrCode) {
  QPointer<EdrListView> self(this);
  // Set before the calls below, since reloadEditor does nothing while no document is open.
  openCode_ = edrCode;
  const EdrMainPtr doc = EDR_MAIN_INSTANCE().find(edrCode);
  editorTitle_->setText(doc ? doc->title : QString());
  editorTitle_->setToolTip(editorTitle_->text());
  // The page appears before the sync starts, with the rows the holders already have.
  pages_->setCurrentWidget(editorPage_);
  EDR_MAIN_INSTANCE().setCurrentEdrCode(edrCode);
  reloadEditor();
  syncing_ = true;
  try {
    auto members =
        tixo::records::model_edr_user::updateEdrUserPool(edrCode, QStringLiteral("생기부 문서 열기"));
    co_await members;
    auto tabs = tixo::state::model_tab::updateEdrTabPool(edrCode, QStringLiteral("생기부 문서 열기"));
    co_await tabs;
    QStringList tabCodes;
    // The pool may hold tabs of other documents too, so they are filtered by parent code. Sections
    // and activities are filtered the same way, each against the codes of the level above.
    for (const EdrTabPtr& t : EDR_TAB_INSTANCE().pool)
      if (t && t->parentcode == edrCode) tabCodes << t->no;
    auto sections =
        tixo::state::model_section::updateEdrSectionPool(tabCodes, QStringLiteral("생기부 문서 열기"));
    co_await sections;
    // Sets make the parent test quick, as it runs for each section in the pool; the list form is
    // what the sync call takes.
    const QSet<QString> tabSet(tabCodes.begin(), tabCodes.end());
    QStringList sectionCodes;
    for (const EdrSectionPtr& s : EDR_SECTION_INSTANCE().pool)
      if (s && tabSet.contains(s->parentcode)) sectionCodes << s->no;
    auto activities =
        tixo::state::model_activity::updateEdrActivityPool(sectionCodes, QStringLiteral("생기부 문서 열기"));
    co_await activities;
    const QSet<QString> sectionSet(sectionCodes.begin(), sectionCodes.end());
    QStringList activityCodes;
    for (const EdrActivityPtr& a : EDR_ACTIVITY_INSTANCE().pool)
      if (a && sectionSet.contains(a->parentcode)) activityCodes << a->no;
    // The last level depends on all those before it: an exception at an earlier step jumps to the
    // handler and leaves the deeper levels unsynced.
    auto notes = tixo::state::model_activity_content::updateEdrActivityContentPool(
        activityCodes, QStringLiteral("생기부 문서 열기"));
    co_await notes;
  } catch (const std::exception& e) {
    // What the holders hold stays shown.
    tixoDebugEDR(QStringLiteral("EdrListView openDocument ERROR: ") + QString::fromUtf8(e.what()));
  }
  // Up to here the code after each wait uses just the holders and its own locals, so one test
  // before the first use of a member is enough.
  if (!self) co_return;
  syncing_ = false;
  // Reads openCode_ afresh. If the user closed the document meanwhile nothing happens, and if
  // another one was opened, that one is reloaded.
  reloadEditor();
}

void EdrListView::closeDocument() {
  IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  // The mode goes first, so that the reference layer doesn't stay over the document list.
  if (mode.isPortfolioEditEnv()) mode.exitPfEditMode();
  // Cleared before the current code below, so that a signal set off by that change finds no open
  // document to reload.
  openCode_.reset();
  // Index 0 is the document list, which the constructor adds first.
  pages_->setCurrentIndex(0);
  if (EDR_MAIN_INSTANCE().currentEdrCode) EDR_MAIN_INSTANCE().setCurrentEdrCode(std::nullopt);
}

void EdrListView::reloadEditor() {
  // The holders also change while the list is showing, and there is nothing to reload then.
  if (!openCode_) return;
  try {
    editor_->reload(*openCode_, tixo::records::editor::edr_editor::processHolders());
  } catch (const std::exception& e) {
    tixoDebugEDR(QStringLiteral("EdrListView reload ERROR: ") + QString::fromUtf8(e.what()));
  }
}

QWidget* EdrListView::makeLayerContent(const std::optional<QString>& activityCode) {
  using tixo::routes::RefBoxViewArgs;
  // A registered reference screen is used when there is one. If none is registered, or its factory
  // returns null, the placeholder page below takes its place.
  if (tixo::shell::hasScreen(tixo::shell::screenName<RefBoxViewArgs>())) {
    RefBoxViewArgs args;
    args.activityCode = activityCode;
    if (QWidget* screen = tixo::shell::makeScreen(args)) return screen;
  }
  // Built without a parent; followMode puts it into the layer, which owns it from then on.
  QWidget* page = whitePage(nullptr);
  page->setObjectName(tixo::shell::screenName<RefBoxViewArgs>());
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions bar;
  // Closing only leaves the mode; followMode then removes the layer. The handler captures nothing,
  // so it can't outlive something it refers to.
  bar.onCloseEvent = [] { tixo::widgets::edr_mode::portfolioEditEnv().exitPfEditMode(); };
  column->addWidget(new VekoNavigationBar(
      VekoAppBarType::exit,
      getLocalizedLabel(QString::fromUtf8(tixo::records::editor::edr_editor::kPortfolioButton)), bar, page));
  auto* text = new QLabel(getLocalizedLabel(QStringLiteral("screen_preparing_desc")), page);
  text->setObjectName(QStringLiteral("placeholder_text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(tixo::widgets::lib_veko_ui::vekoFont(15));
  text->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
  column->addStretch(2);
  column->addWidget(text);
  column->addStretch(3);
  return page;
}

// Brings the layer into line with the mode, whatever the state before. A call with nothing changed
// leaves the present layer alone, so what the user did in it is kept.
void EdrListView::followMode() {
  const IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  if (!mode.isPortfolioEditEnv()) {
    if (layer_) {
      QWidget* gone = layer_;
      layer_ = nullptr;
      gone->hide();
      // Deleted later and not at once, because the call can come from the layer's own close
      // button, whose click is still being handled. Hiding it first makes it vanish right away.
      gone->deleteLater();
    }
    return;
  }
  // A new activity shows a new reference view.
  if (layer_ && layer_->property("activityCode").toString() == mode.activityCode().value_or(QString()) &&
      layer_->property("hasActivityCode").toBool() == mode.activityCode().has_value())
    return;
  // Reached when the mode moved to another activity: the old layer goes and a new one is built for
  // the new code.
  if (layer_) {
    layer_->hide();
    layer_->deleteLater();
  }
  auto* layer = new QWidget(this);
  layer->setObjectName(QStringLiteral("portfolio_reference_layer"));
  layer->setProperty("activityCode", mode.activityCode().value_or(QString()));
  // Kept beside the code because a missing code is stored as empty text; the flag tells the mode
  // without an activity from one with an empty code.
  layer->setProperty("hasActivityCode", mode.activityCode().has_value());
  layer->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(layer);
  column->setContentsMargins(0, 0, 0, 0);
  QWidget* content = makeLayerContent(mode.activityCode());
  content->setParent(layer);
  column->addWidget(content);
  // The layer lies over the pages and is not one of them, so no layout sizes it; resizeEvent has
  // to repeat this.
  layer->setGeometry(rect());
  layer->show();
  // Puts the layer above the pages, which are children of the same view.
  layer->raise();
  layer_ = layer;
}

void EdrListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without this the layer would keep its old size and uncover part of the page below when the
  // view grows.
  if (layer_) layer_->setGeometry(rect());
}

namespace tixo::records::editor::edr_editor {

void installRecordEditorScreens() {
  using tixo::routes::RecordListArgs;
  // A screen registered earlier stays in place, so calling this a second time changes nothing.
  if (tixo::shell::hasScreen(tixo::shell::screenName<RecordListArgs>())) return;
  // Each request builds a new view without a parent, so the code that asked for it has to give it
  // an owner.
  tixo::shell::registerScreen<RecordListArgs>(
      [](const RecordListArgs&) -> QWidget* { return new EdrListView(); });
}

}  // namespace tixo::records::editor::edr_editor
