/*
 * Shows the user's sent boxes beside the answers to the selected one, and can store the memos of
 * those answers as notes. The constructor takes the box list and builds the widgets; from then on
 * selectBox, the search field and the pastes change selected_ and responses_, and redraw rebuilds
 * both columns from them. An opened answer is a second page of the stacked layout, and closing it
 * starts a resync of the pools. Rebuilds asked for from within a card are queued, and the
 * coroutines hold the view through a QPointer because it can be destroyed while they wait.
 */
#include "records/portfolio/ref_box_view.h"

#include "box/lists/box_card_widget.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_response_view.h"
#include "records/portfolio/ref_box_rules.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "state/model_box_sync.h"
#include "state/veko_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/edr_dialogs.h"
#include "widgets/edr_mode.h"
#include "widgets/edr_response_cards.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace tixo::records::portfolio {

namespace {

// Holds the search row: the 300 wide field and its 15 pixel margins on both sides take 330.
constexpr int kLeftPaneWidth = 331;
// Below this width the two panes stand one over the other.
constexpr int kStackBelow = 700;
constexpr int kCardWidth = 360;
constexpr qreal kCardScale = 0.875;

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setStyleSheet(QStringLiteral("color: #e2e2e2;"));
  return line;
}

// Returns the scroll area and hands its content layout out through column. The inner widget is
// that layout's parentWidget(), which the fill methods use as the parent of new cards. The layout
// is set before setWidget, as QScrollArea needs for the content to be sized and shown.
QScrollArea* scrolled(QWidget* parent, QVBoxLayout** column) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(area);
  *column = new QVBoxLayout(inner);
  (*column)->setContentsMargins(10, 10, 10, 10);
  (*column)->setSpacing(10);
  area->setWidget(inner);
  return area;
}

void clearColumn(QVBoxLayout* column) {
  // takeAt passes ownership of the layout item to the caller but not its widget, so the two are
  // disposed of separately. Stretch items have no widget and are just deleted.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Hidden at once so the old card does not stay visible over the new ones; deleteLater
      // because a signal of that same card may still be on the call stack.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// The members' search texts, written into the shared member records.
void refreshMemberSearchTexts() {
  GroupMainPtr group = models::model_hooks::fnCurrentGroupInfo();
  if (!group) return;
  for (const UserPtr& member : group->getGroupMembers()) {
    if (member) member->searching_table = VEKO_INTERFACE_PROVIDER::genSearchingTable(*group, *member);
  }
}

// Hides the pages' item layer: the box holder leaves preview, select and
// transform and forgets its items.
void leaveBoxModes() {
  BOX_INTERFACE_PROVIDER& box = BOX_INTERFACE_PROVIDER::instance();
  box.setPreviewMode(false);
  box.setSelectMode(false);
  box.setTransformMode(false);
  box.boxes.clear();
}

}  // namespace

RefBoxView::RefBoxView(std::optional<QString> activityCode, QWidget* parent)
    : RefBoxView(std::move(activityCode), Options{}, parent) {}

// The members are filled in a fixed order: the note holder and boxes_ first, then the widgets, and
// redraw last, since it reads search_ and both columns that buildLists creates.
RefBoxView::RefBoxView(std::optional<QString> activityCode, Options options, QWidget* parent)
    : QWidget(parent), activityCode_(std::move(activityCode)), options_(std::move(options)) {
  setObjectName(QStringLiteral("RefBoxView"));
  // A QWidget subclass paints its style sheet background only with this attribute. In the selector
  // below, Qt writes the "::" of a namespaced class as "--".
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("tixo--records--portfolio--RefBoxView { background: white; }"));
  // Settled once here, so the cards' own pastes and pasteAll store through the same holder.
  if (!options_.notes) options_.notes = &EDR_ACTIVITY_CONTENT_INSTANCE();

  refreshMemberSearchTexts();
  const UserPtr me = models::model_hooks::loggedInUser();
  // With nobody logged in boxes_ stays empty and the left column shows no cards.
  if (me) {
    boxes_ = ref_box::offeredBoxes(BOX_INTERFACE_PROVIDER::instance().userBoxPool.list(), me->groupCode,
                                   me->userCode);
  }

  pages_ = new QStackedLayout(this);
  listsPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(listsPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHeader(column);
  column->addWidget(divider(Qt::Horizontal, listsPage_));
  column->addWidget(buildLists(), 1);
  pages_->addWidget(listsPage_);
  redraw();

  // The on-screen keyboard goes once the first frame is up.
  QMetaObject::invokeMethod(
      this,
      [] {
        tixo::detach(foundation::lib_veko_data_foundation::hideKeyboard(),
                     QStringLiteral("RefBoxView hideKeyboard"));
      },
      Qt::QueuedConnection);
}

RefBoxView::~RefBoxView() = default;

void RefBoxView::buildHeader(QVBoxLayout* column) {
  auto* header = new QWidget(listsPage_);
  header->setObjectName(QStringLiteral("ref_box_header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(6);
  auto* title = new QLabel(getLocalizedLabel(QString::fromUtf8(ref_box::kTitle)), header);
  title->setObjectName(QStringLiteral("ref_box_title"));
  title->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  // Keeps the full title readable when the header gets narrow.
  title->setMinimumWidth(title->sizeHint().width());
  row->addWidget(title);
  if (tixo::debug::channelFlag(tixo::debug::Channel::Edr)) {
    auto* debug = new QLabel(header);
    // The Ignored policy lets a long debug text be cut off instead of widening the header.
    debug->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    debug->setObjectName(QStringLiteral("ref_box_debug"));
    debug->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    row->addWidget(debug);
  }
  row->addStretch(1);
  if (isPasteMode()) {
    // True comes first, so the button that pastes in front stands left of the one that pastes at
    // the end.
    for (bool front : {true, false}) {
      auto* button = new QPushButton(
          getLocalizedLabel(QString::fromUtf8(front ? ref_box::kPasteFront : ref_box::kPasteEnd)), header);
      button->setObjectName(front ? QStringLiteral("paste_all_front") : QStringLiteral("paste_all_end"));
      button->setFlat(true);
      button->setCursor(Qt::PointingHandCursor);
      button->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
      QPointer<RefBoxView> self(this);
      connect(button, &QPushButton::clicked, this, [self, front] {
        // pasteAll is a coroutine: the click handler returns while the storing goes on, and
        // pasting_ turns away further clicks until it ends.
        if (self) tixo::detach(self->pasteAll(front), QStringLiteral("RefBoxView paste"));
      });
      row->addWidget(button);
    }
  }
  CustomButtonOptions close;
  // Only the shared edit mode is told to end; the view neither hides nor deletes itself here.
  close.function = [] { widgets::edr_mode::portfolioEditEnv().exitPfEditMode(); };
  CustomButton* closeButton =
      widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("close")), close, header);
  closeButton->setObjectName(QStringLiteral("ref_box_close"));
  row->addWidget(closeButton);
  column->addWidget(header);
}

QWidget* RefBoxView::buildLists() {
  auto* panes = new QWidget(listsPage_);
  // Kept in panesRow_ as a QBoxLayout because resizeEvent switches its direction between side by
  // side and stacked.
  auto* row = new QBoxLayout(QBoxLayout::LeftToRight, panes);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  panesRow_ = row;

  auto* left = new QWidget(panes);
  left->setObjectName(QStringLiteral("ref_box_left"));
  left->setFixedWidth(kLeftPaneWidth);
  leftPane_ = left;
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 10, 0, 0);
  leftColumn->setSpacing(0);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(15, 0, 15, 0);
  search_ = new QLineEdit(left);
  search_->setObjectName(QStringLiteral("ref_box_search"));
  search_->setPlaceholderText(getLocalizedLabel(QString::fromUtf8(ref_box::kSearchHint)));
  search_->setFixedSize(300, 36);
  search_->addAction(QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor(0x8a8a8a), QSize(18, 18))),
                     QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid #dcdcdc; border-radius: 8px; padding: 0 28px 0 4px; }"));
  clear_ = new QPushButton(QStringLiteral("✕"), search_);
  clear_->setObjectName(QStringLiteral("ref_box_search_clear"));
  clear_->setFlat(true);
  clear_->setCursor(Qt::PointingHandCursor);
  // The button is a child of the field and in no layout, so it is placed by hand: x runs from 270
  // to 296 inside the fixed width of 300. Changing the field's size means changing this too; the
  // right padding in the style sheet leaves room for it.
  clear_->setGeometry(300 - 30, 4, 26, 28);
  clear_->hide();
  // Clearing emits textChanged, so the handler below hides the button and brings all the cards
  // back.
  connect(clear_, &QPushButton::clicked, search_, &QLineEdit::clear);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    // A box the search hides is no longer the selected one: its answers
    // leave the right pane and the header's pastes act on nothing.
    if (selected_ && !ref_box::boxMatchesSearch(*selected_, text)) {
      // Selection and answers are dropped together before the redraw; otherwise the right pane
      // would go on listing answers of a box that has no card.
      selected_.reset();
      responses_.clear();
      redraw();
      return;
    }
    // The selection still matches, so only the cards are rebuilt and the answers keep their
    // widgets and scroll position.
    fillBoxCards();
  });
  searchRow->addWidget(search_);
  leftColumn->addLayout(searchRow);
  leftColumn->addWidget(scrolled(left, &boxColumn_), 1);
  row->addWidget(left);
  paneDivider_ = divider(Qt::Vertical, panes);
  row->addWidget(paneDivider_);

  auto* right = scrolled(panes, &responseColumn_);
  right->setObjectName(QStringLiteral("ref_box_responses"));
  row->addWidget(right, 1);
  return panes;
}

void RefBoxView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Narrower than the two panes need: the cards over the answers, each
  // pane the full width.
  const bool narrow = width() < kStackBelow;
  // The width decides alone: 699 stacks the panes, 700 puts them side by side.
  panesRow_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  paneDivider_->setVisible(!narrow);
  if (narrow) {
    // setFixedWidth had set both the minimum and the maximum, so both must be released before the
    // pane can take the full width.
    leftPane_->setMinimumWidth(0);
    leftPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    // Two fifths of the view's height but at least 200: a height of 600 gives 240, a height of 400
    // would give 160 and so gets 200.
    leftPane_->setFixedHeight(qMax(200, height() * 2 / 5));
  } else {
    // Undoes the fixed height of the stacked layout, which would otherwise stay after the view is
    // widened again.
    leftPane_->setMinimumHeight(0);
    leftPane_->setMaximumHeight(QWIDGETSIZE_MAX);
    leftPane_->setFixedWidth(kLeftPaneWidth);
  }
}

QList<BoxCardWidget*> RefBoxView::boxCards() const {
  QList<BoxCardWidget*> out;
  for (int i = 0; i < boxColumn_->count(); ++i) {
    // The closing stretch has no widget, and the cast of a null pointer gives null, so it is left
    // out.
    if (auto* card = qobject_cast<BoxCardWidget*>(boxColumn_->itemAt(i)->widget())) out << card;
  }
  return out;
}

void RefBoxView::redraw() {
  // The label exists only if the debug channel was on when the header was built.
  if (auto* debug = findChild<QLabel*>(QStringLiteral("ref_box_debug"))) {
    debug->setText(QStringLiteral("activityCode:%1 selectedBox:%2")
                       .arg(activityCode_.value_or(QStringLiteral("null")),
                            selected_ ? selected_->boxCode : QStringLiteral("null")));
  }
  fillBoxCards();
  fillResponses();
}

void RefBoxView::fillBoxCards() {
  clearColumn(boxColumn_);
  const QString query = search_->text();
  for (const BoxMainPtr& box : boxes_) {
    if (!ref_box::boxMatchesSearch(*box, query)) continue;
    BoxCardWidget::Options o;
    o.flexiable_width = kCardWidth;
    o.func_enable = false;
    // Compared by code and not by pointer, so another record of the same box would count as
    // selected too.
    o.isSelected = selected_ && selected_->boxCode == box->boxCode;
    std::optional<QString> thumbnail = box->canvas ? box->canvas->thumbnail : std::nullopt;
    QPointer<RefBoxView> self(this);
    // The lambda holds the box itself, so the record lives at least as long as the card's
    // callback. It is passed for two of the card's three callbacks; the one between them does
    // nothing.
    auto select = [self, box] {
      if (self) self->selectBox(box);
    };
    auto* card = new BoxCardWidget(
        thumbnail, box, select, [] {}, select, kCardScale, o, boxColumn_->parentWidget());
    card->setObjectName(QStringLiteral("ref_box_card_") + box->boxCode);
    boxColumn_->addWidget(card, 0, Qt::AlignHCenter);
  }
  // Takes up the spare height so that a few cards stay at the top.
  boxColumn_->addStretch(1);
}

void RefBoxView::fillResponses() {
  clearColumn(responseColumn_);
  QWidget* inner = responseColumn_->parentWidget();
  // Three cases: a selected box without answers shows the label, one with answers shows a card for
  // each, and no selection leaves the column empty.
  if (selected_ && responses_.isEmpty()) {
    auto* none = new QLabel(getLocalizedLabel(QString::fromUtf8(ref_box::kNoResponses)), inner);
    none->setObjectName(QStringLiteral("ref_box_no_responses"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    none->setFont(widgets::lib_veko_ui::vekoFont(15));
    responseColumn_->addWidget(none, 1);
    return;
  }
  for (const BoxUserResponsePtr& response : responses_) {
    QPointer<RefBoxView> self(this);
    ActivityContentsBoxUserWidget::Actions actions;
    actions.onOpen = [self, response] {
      if (self) self->openResponse(response);
    };
    // A card that pasted its own memo leaves the list.
    auto pasted = [self, response] {
      if (!self) return;
      // The answer leaves responses_ at once, so a pasteAll started before the queued redraw does
      // not store its memo a second time. selected_ stays set: when the last answer leaves, the
      // redraw shows the label for no answers.
      self->responses_.removeIf(
          [&](const BoxUserResponsePtr& r) { return r && r->resCode == response->resCode; });
      QMetaObject::invokeMethod(
          self,
          [self] {
            if (self) self->redraw();
          },
          Qt::QueuedConnection);
    };
    actions.afterPasteFront = pasted;
    actions.afterPasteEnd = pasted;
    // The activity code goes along as it is, without a value in browse mode.
    auto* card = new ActivityContentsBoxUserWidget(selected_, response, activityCode_, std::move(actions),
                                                   inner, options_.notes);
    card->setObjectName(QStringLiteral("ref_box_response_") + response->userCode);
    responseColumn_->addWidget(card);
  }
  responseColumn_->addStretch(1);
}

void RefBoxView::selectBox(const BoxMainPtr& box) {
  if (!box) return;
  selected_ = box;
  const UserPtr me = models::model_hooks::loggedInUser();
  // Stays without a value in browse mode, which makes listedResponses accept every responder. In
  // paste mode it is set even when the record has no members, and then no answer is listed.
  std::optional<QStringList> members;
  if (isPasteMode()) {
    QStringList codes;
    for (const EdrUserPtr& m : EDR_USER_INSTANCE().userList()) {
      if (m) codes << m->usercode;
    }
    members = codes;
  }
  // selected_ and responses_ are already new when this method returns, while the cards follow on
  // the next pass of the event loop. Without a logged-in user the group code is empty.
  responses_ = ref_box::listedResponses(BOX_INTERFACE_PROVIDER::instance().userRCVBoxPool.list(), *box,
                                        me ? me->groupCode : QString(), members);
  // The card's own tap handler is running: rebuild after it returns.
  QPointer<RefBoxView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->redraw();
      },
      Qt::QueuedConnection);
  tixoDebugEDR(QStringLiteral("선택된 박스: ") + box->title);
}

void RefBoxView::openResponse(const BoxUserResponsePtr& response) {
  if (!response) return;
  // The box holder is shared by the whole process, so its modes and items are reset before the
  // response view is made.
  leaveBoxModes();
  opened_ = response;
  QPointer<RefBoxView> self(this);
  std::function<void()> onClose = [self] {
    if (self) self->closeResponse();
  };
  // A maker given in the options replaces the standard view; both get the same onClose, which
  // leads back to closeResponse.
  ResponseViewMaker make = options_.makeResponseView;
  if (!make) {
    make = [](BoxUserResponsePtr r, std::function<void()> close, QWidget* parent) -> QWidget* {
      return new BoxResponseViewForPortfolio(std::move(r), std::move(close), parent);
    };
  }
  openedView_ = make(response, std::move(onClose), this);
  // A name the maker already gave is kept.
  openedView_->setObjectName(openedView_->objectName().isEmpty() ? QStringLiteral("ref_box_opened")
                                                                 : openedView_->objectName());
  // QStackedLayout can only switch to a widget it already contains, so adding comes first.
  pages_->addWidget(openedView_);
  pages_->setCurrentWidget(openedView_);
}

void RefBoxView::closeResponse() {
  // opened_ doubles as the guard: a second close call finds it empty and does nothing. It is reset
  // before resyncPools starts, which would otherwise skip its redraw.
  if (!opened_) return;
  opened_.reset();
  if (openedView_) {
    QWidget* gone = openedView_;
    // Cleared first so that openedView() never returns a view on its way out. The deletion is
    // deferred because the close call can come from inside that view.
    openedView_ = nullptr;
    pages_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  pages_->setCurrentWidget(listsPage_);
  // Shows the records as they are now; resyncPools redraws once more if the server sync brings
  // something.
  redraw();
  leaveBoxModes();
  tixo::detach(resyncPools(), QStringLiteral("RefBoxView resync"));
}

QCoro::Task<> RefBoxView::resyncPools() {
  // Taken before the wait, since this may no longer be valid when the coroutine resumes.
  QPointer<RefBoxView> self(this);
  const UserPtr me = models::model_hooks::loggedInUser();
  if (!me) co_return;
  QList<BoxMainPtr> merged;
  try {
    auto syncing = box::model::model_box_main::updateBoxPool(me->groupCode, me->userCode);
    merged = co_await syncing;
  } catch (const std::exception& e) {
    // A failed sync is only logged, and the lists stay as they were.
    tixoDebugEDR(QStringLiteral("RefBoxView updateBoxPool ERROR: ") + QString::fromUtf8(e.what()));
    co_return;
  }
  // Nothing is redrawn if the view is gone, the sync merged nothing, or another answer has been
  // opened meanwhile. The redraw works on the existing boxes_ and responses_ and does not filter
  // the pools again.
  if (!self || merged.isEmpty() || self->opened_) co_return;
  self->redraw();
}

QCoro::Task<> RefBoxView::pasteAll(bool front) {
  // Needs a selected box and an activity code, and runs one paste at a time. pasting_ is set below
  // before the first co_await, so a second click cannot slip in between.
  if (!selected_ || !activityCode_ || pasting_) co_return;
  const UserPtr me = models::model_hooks::loggedInUser();
  // The notes are made before the wait and share one time stamp; a selection made while they are
  // being stored does not change what is stored.
  QList<EdrActivityContentPtr> notes = ref_box::pasteNotes(
      responses_, *activityCode_, me ? me->userCode : QString(), front, tixo::DateTime::now());
  if (notes.isEmpty()) co_return;
  pasting_ = true;
  QPointer<RefBoxView> self(this);
  // A copy of the holder's pointer on the coroutine frame, so it can be tested without reading
  // options_ of a view that might be gone.
  QPointer<EdrActivityContentProvider> holder(options_.notes);
  const QPointer<tixo::widgets::DialogLayer> loading = widgets::loading_dialog::showLoadingDialog(
      this, getLocalizedLabel(QString::fromUtf8(ref_box::kPasting)));
  bool stored = false;
  try {
    // Throwing sends a missing holder down the same path as a refused store: logged, then the
    // error snack.
    if (!holder) throw std::runtime_error("no note holder");
    auto storing = front ? holder->addActivityContentFrontBulk(notes) : holder->addActivityContentBulk(notes);
    co_await storing;
    stored = true;
  } catch (const std::exception& e) {
    tixoDebugEDR(QStringLiteral("RefBoxView paste ERROR: ") + QString::fromUtf8(e.what()));
  }
  // From here the view is reached only through self, because it may have been destroyed during the
  // wait.
  if (self) {
    self->pasting_ = false;
    if (stored) {
      // Dropping the selection with the answers keeps a further click from storing the same memos
      // again; after a failure both stay, so another click retries.
      self->selected_.reset();
      self->responses_.clear();
      self->redraw();
    } else {
      widgets::showMySnackBar::showErrorSnackBar(self,
                                                 getLocalizedLabel(QString::fromUtf8(ref_box::kPasteFailed)));
    }
  }
  // Outside the check on self, so the dialog is also closed when the view has gone.
  widgets::loading_dialog::closeLoadingDialog(loading);
}

void installPortfolioScreens() {
  using tixo::routes::RefBoxViewArgs;
  // Makes repeated calls harmless: a screen already registered under this name stays in place.
  if (tixo::shell::hasScreen(tixo::shell::screenName<RefBoxViewArgs>())) return;
  // The view is made without a parent, so whoever asks for the screen has to place and own it.
  tixo::shell::registerScreen<RefBoxViewArgs>(
      [](const RefBoxViewArgs& args) -> QWidget* { return new RefBoxView(args.activityCode); });
}

}  // namespace tixo::records::portfolio
