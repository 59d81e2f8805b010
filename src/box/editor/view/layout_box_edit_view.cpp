/*
 * Turns the shared work view into the box editor by adding a menu bar, three receiver trees, an
 * attribute column and floating undo and redo buttons. The constructor creates these parts once,
 * and rebuild() afterwards only decides from the session, platform and width what is shown,
 * available and where it sits. All parts rebuild() touches must therefore exist before the
 * constructor's closing rebuildNow(). Key events take a separate path: an event filter on the
 * native window passes them to shortcuts_, and it is put on when the view is shown and taken off
 * when it is hidden.
 */
#include "box/editor/view/layout_box_edit_view.h"

#include "box/editor/box_key_state.h"
#include "box/editor/view/attribute_box.h"
#include "box/editor/view/box_editor_hooks.h"
#include "box/editor/view/box_page_frame.h"
#include "box/lists/box_share_trees.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_tab_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kPanelWidth = 331;
constexpr int kMenuHeight = 60;
// The comparison is strict: at a width of 720 the attribute column is hidden, at 721 it shows.
constexpr int kPropertiesMinScreen = 720;

// A round black button of the page column (undo, redo).
class RoundButton final : public QAbstractButton {
 public:
  RoundButton(tixo::box::box_editor_glyphs::Glyph glyph, QString tip, QWidget* parent)
      : QAbstractButton(parent), glyph_(glyph) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tip);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Hover is asked for at paint time, which is why entering and leaving below trigger an update.
    p.setBrush(underMouse() ? QColor(0xFF303030) : QColor(Qt::black));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    tixo::box::box_editor_glyphs::paint(p, glyph_, QRectF(8, 8, 20, 20), Qt::white);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  tixo::box::box_editor_glyphs::Glyph glyph_;
};

// The faint word behind the attribute column.
class Watermark final : public QWidget {
 public:
  explicit Watermark(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(tixo::widgets::lib_veko_ui::vekoFont(24));
    p.setPen(QColor(0xFFE0E0E0));
    p.drawText(QRectF(rect()).adjusted(8, 8, -12, -8), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("properties"));
  }
};

}  // namespace

LayoutBoxEditView::LayoutBoxEditView(BoxMainPtr box, std::function<void()> onClose, QWidget* parent,
                                     KEY_INTERFACE_PROVIDER* keys)
    : BoxWorkView(BoxEditSession::Kind::editor, std::move(box), std::move(onClose), keys,
                  MovableBoxScreen::Options{}, parent) {
  setObjectName(kScreenName);
  tixo::box::box_shortcuts::Screen screen;
  screen.hasPage = [this] { return session_->hasPage(); };
  screen.pageNumber = [this] { return session_->shownPageNumber(); };
  // A value copied once, unlike the callbacks around it, which read the session each time they are
  // called.
  screen.isFormView = session_->isFormView();
  screen.save = [this] {
    tixo::detach(session_->saveBox(), QStringLiteral("box save shortcut"));
    scheduleRebuild();
  };
  screen.rebuild = [this] { scheduleRebuild(); };
  // The shortcuts share the key state that the page frame and its item layer use, so all of them
  // see the same held keys.
  shortcuts_ = std::make_unique<BoxShortcuts>(holder_, *keys_, std::move(screen));

  buildMenuBar();
  buildReceiverPanel();
  buildPropertiesPanel();

  // Undo and redo float over the page frame's top-right corner, below the
  // document information however far that is opened.
  undo_ = new RoundButton(tixo::box::box_editor_glyphs::Glyph::undo,
                          getLocalizedLabel(QStringLiteral("되돌리기")), pageFrame());
  connect(static_cast<QAbstractButton*>(undo_), &QAbstractButton::clicked, this, [this] {
    holder_.boxDebugPrint(QStringLiteral("UNDO"));
    holder_.undo();
  });
  // Both buttons are children of the page frame without a layout; rebuild() gives them their
  // position.
  redo_ = new RoundButton(tixo::box::box_editor_glyphs::Glyph::redo,
                          getLocalizedLabel(QStringLiteral("다시 실행")), pageFrame());
  connect(static_cast<QAbstractButton*>(redo_), &QAbstractButton::clicked, this, [this] {
    holder_.boxDebugPrint(QStringLiteral("REDO"));
    holder_.redo();
  });
  // Called here because the base constructor could not reach this class's rebuild(): a virtual
  // call made there would still run the base version.
  rebuildNow();
}

LayoutBoxEditView::~LayoutBoxEditView() {
  // The window can outlive the view, so the filter comes off here if hideEvent() has not removed
  // it already.
  if (watched_) watched_->removeEventFilter(this);
}

// Entries that are not shown get no button at all, so a form's bar holds just "send", and "image"
// exists on desktop only. This is settled once, when the bar is built.
void LayoutBoxEditView::buildMenuBar() {
  menuBar_ = new QWidget(this);
  menuBar_->setFixedHeight(kMenuHeight);
  auto* row = new QHBoxLayout(menuBar_);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(0);
  leadingGap_ = new QWidget(menuBar_);
  leadingGap_->setFixedWidth(16);
  row->addWidget(leadingGap_);
  const bool desktop = tixo::platform::isDesktop();
  struct Entry {
    // Serves as the label's key and as the name that menuButton() and rebuild() compare with, so
    // renaming one means changing those too.
    QString key;
    tixo::box::box_editor_glyphs::Glyph glyph;
    std::function<void()> action;
    bool shown;
  };
  const bool form = session_->isFormView();
  const QList<Entry> entries = {
      {QStringLiteral("load"), tixo::box::box_editor_glyphs::Glyph::pdfFile,
       [this] { tixo::detach(session_->loadPdf(), QStringLiteral("box load")); }, !form},
      {QStringLiteral("image"), tixo::box::box_editor_glyphs::Glyph::picture,
       [this] { tixo::detach(session_->loadImages(), QStringLiteral("box images")); }, !form && desktop},
      {QStringLiteral("input_add"), tixo::box::box_editor_glyphs::Glyph::libraryAdd,
       [this] { session_->addItem(); }, !form},
      {QStringLiteral("preview"), tixo::box::box_editor_glyphs::Glyph::slideshow,
       [this] { session_->togglePreview(); }, !form},
      {QStringLiteral("save"), tixo::box::box_editor_glyphs::Glyph::cloudUpload,
       [this] {
         holder_.boxDebugPrint(QStringLiteral("onTAB 저장하기!"));
         // An unavailable button still emits clicked(), so the need for a page and an open PDF is
         // checked again here.
         if (!session_->hasPage() || !session_->pdf().isOpen()) return;
         tixo::detach(session_->saveBox(), QStringLiteral("box save"));
         scheduleRebuild();
       },
       !form},
      {QStringLiteral("send"), tixo::box::box_editor_glyphs::Glyph::cube,
       [this] { tixo::detach(session_->send(isPanelOpen()), QStringLiteral("box send")); }, true},
  };
  bool first = true;
  for (const Entry& entry : entries) {
    if (!entry.shown) continue;
    // 10 between the buttons, less when the window is too narrow for it
    // (a 390 pixel window fits every button and the close button).
    if (!first) row->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    // Cleared only after a shown entry, so no gap stands before the first visible button when
    // earlier entries are skipped.
    first = false;
    // Each button 60 wide, never wider: the room left goes to the stretch
    // before the close button.
    auto* button = new BoxMenuButton(entry.glyph, getLocalizedLabel(entry.key), menuBar_);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The connection keeps its own copy of the action, so the local list may end with this method.
    connect(button, &QAbstractButton::clicked, this, entry.action);
    row->addWidget(button);
    buttons_ << qMakePair(entry.key, button);
  }
  row->addStretch(1);
  CustomButtonOptions close;
  close.function = [this] { exitEditEnvironment(); };
  if (!desktop) {
    close.textSize = 14;
    close.padding = QMargins(15, 0, 15, 0);
  }
  row->addWidget(tixo::widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("close")),
                                                                 close, menuBar_));
  row->addSpacing(16);
  // Index 0 puts the bar above the divider that the base class added first, which then separates
  // the bar from the columns.
  root()->insertWidget(0, menuBar_);
}

// Returns null for a key without a button, such as "load" on a form, so callers have to check.
BoxMenuButton* LayoutBoxEditView::menuButton(const QString& labelKey) const {
  for (const auto& [key, button] : buttons_)
    if (key == labelKey) return button;
  return nullptr;
}

void LayoutBoxEditView::buildReceiverPanel() {
  auto* column = new QVBoxLayout(receiverSlot());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The order fixes the tab indexes 0, 1 and 2; panelToggled() must add its trees in the same
  // order.
  const QStringList labels = {getLocalizedLabel(QStringLiteral("public_chatlist")),
                              getLocalizedLabel(QStringLiteral("personal_chatlist")),
                              getLocalizedLabel(QStringLiteral("friend"))};
  tabs_ = new VekoTabController(int(labels.size()), 0, this);
  auto* header = new QWidget(receiverSlot());
  // The header of 44 and the strip of 32 repeat the heights of the page column's title and
  // navigation strips, so the dividers can line up across the columns.
  header->setFixedHeight(44);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(tixo::widgets::custom_tab::buildCustomTabBar(labels, tabs_, 12, kPanelWidth, header));
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  pages_ = new QStackedWidget(receiverSlot());
  column->addWidget(pages_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* strip = new QWidget(receiverSlot());
  strip->setFixedHeight(32);
  column->addWidget(strip);
  connect(tabs_, &VekoTabController::currentChanged, this, [this](int index) {
    // A receiver selection never outlives a tab change.
    admin_.currentSelectionRTreeNodes.clear();
    // Does nothing while pages_ is still empty; panelToggled() takes over the tab index when it
    // fills the stack.
    pages_->setCurrentIndex(index);
  });
  receiverDivider_ = VekoDivider::divider_w1grey_forever();
  receiverDivider_->hide();
  row()->insertWidget(1, receiverDivider_);
}

void LayoutBoxEditView::panelToggled() {
  receiverDivider_->setVisible(isPanelOpen());
  // An empty stack marks the first opening. Closing the panel keeps the trees, so later openings
  // show the same ones again.
  if (isPanelOpen() && pages_->count() == 0) {
    // The trees are built when the panel is first shown.
    pages_->addWidget(new BoxShareToRoomMemberTreeView(VEKOROOMTYPE::public_, pages_));
    pages_->addWidget(new BoxShareToRoomMemberTreeView(VEKOROOMTYPE::personal, pages_));
    pages_->addWidget(new BoxShareToFriendTreeView(pages_));
    pages_->setCurrentIndex(tabs_->index());
  }
}

// The column goes to the end of the row, right of the page. Its visibility is left to rebuild(),
// which hides it together with its divider.
void LayoutBoxEditView::buildPropertiesPanel() {
  propertiesDivider_ = VekoDivider::divider_w1grey_forever();
  row()->addWidget(propertiesDivider_);
  properties_ = new SidePanelColumn(kPanelWidth, this);
  auto* column = new QVBoxLayout(properties_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(properties_);
  header->setFixedHeight(44);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 0, 12, 0);
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("detailed_info")), header);
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  headerRow->addWidget(title);
  headerRow->addStretch(1);
  selectionOnly_ = new QCheckBox(getLocalizedLabel(QStringLiteral("select_input_view")), header);
  selectionOnly_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  selectionOnly_->setLayoutDirection(Qt::RightToLeft);
  // clicked() comes from the user alone, not from the setChecked() in rebuild(). The handler flips
  // the holder's value, and the next rebuild copies that value back into the box.
  connect(selectionOnly_, &QCheckBox::clicked, this,
          [this] { holder_.setVisible_AttributeSelection(!holder_.isVisible_AttributeSelection()); });
  headerRow->addWidget(selectionOnly_);
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* body = new QWidget(properties_);
  auto* stack = new QStackedLayout(body);
  // StackAll keeps both widgets visible at once; making the attributes current raises them above
  // the watermark.
  stack->setStackingMode(QStackedLayout::StackAll);
  watermark_ = new Watermark(body);
  attributes_ = new AttributeScreen(holder_, body);
  stack->addWidget(watermark_);
  stack->addWidget(attributes_);
  stack->setCurrentWidget(attributes_);
  column->addWidget(body, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* strip = new QWidget(properties_);
  strip->setFixedHeight(32);
  column->addWidget(strip);
  row()->addWidget(properties_);
}

// Runs at the end of each rebuildNow(), after the page frame has followed the session. It derives
// everything from the present state and keeps nothing between runs, so it may be called as often
// as needed.
void LayoutBoxEditView::rebuild() {
  const bool page = session_->hasPage() && session_->pdf().isOpen();
  const bool desktop = tixo::platform::isDesktop();
  const bool form = session_->isFormView();
  // The buttons start above the page column while the panel is shown.
  int gap = desktop ? 16 : 0;
  // The wide gap needs room for the buttons beside it. With the panel open on desktop, an editor
  // 1200 wide gets 331 and one 1000 wide gets 16, while a form at 1000 is past its lower limit of
  // 739 and gets 331.
  if (isPanelOpen()) gap = width() > (form ? 739 : 1070) ? kPanelWidth : (desktop ? 16 : 0);
  leadingGap_->setFixedWidth(gap);
  for (const auto& [key, button] : buttons_) {
    // Loading is how a first page comes in, so these two depend on the session not being busy; the
    // other buttons need a page.
    if (key == QLatin1String("load") || key == QLatin1String("image")) {
      button->setAvailable(!session_->isBusy());
    } else {
      button->setAvailable(page);
    }
    if (key == QLatin1String("send")) {
      // Faded and available are separate states. On a phone with a saved box and a page but a
      // closed panel, "send" is available yet faded; on desktop neither panel nor page counts for
      // fading.
      const bool live = session_->isSaved() && !session_->isSending() && (desktop || (isPanelOpen() && page));
      button->setFaded(!live);
    }
  }
  const bool properties = desktop && width() > kPropertiesMinScreen && !form;
  properties_->setVisible(properties);
  propertiesDivider_->setVisible(properties);
  // A page number of -1 stands for no page, as it does for the item layer.
  attributes_->setPage(page ? session_->shownPageNumber().value_or(-1) : -1);
  attributes_->setVisible(page);
  watermark_->setVisible(page);  // the column is bare until a page is shown
  {
    // The box only mirrors the holder here, so writing it must not be announced as a change.
    const QSignalBlocker block(selectionOnly_);
    selectionOnly_->setChecked(holder_.isVisible_AttributeSelection());
  }
  // The buttons and margins need 36 + 36 + 32 = 104 pixels. At exactly that width undo starts 12
  // from the left edge, as far as redo ends from the right one.
  const bool undoShown = page && !form && (desktop || !isPanelOpen()) &&
                         pageFrame()->width() >= undo_->width() + redo_->width() + 32;
  undo_->setVisible(undoShown);
  redo_->setVisible(undoShown);
  // In a frame 800 wide, right is 788, redo starts at 752 and undo at 708, which leaves 8 between
  // them.
  const int right = pageFrame()->width() - 12;
  redo_->move(right - redo_->width(), 8);
  undo_->move(right - redo_->width() - 8 - undo_->width(), 8);
  // The item layer is a sibling inside the page frame, and the buttons have to stay above it to be
  // seen and clicked.
  undo_->raise();
  redo_->raise();
}

void LayoutBoxEditView::showEvent(QShowEvent* event) {
  BoxWorkView::showEvent(event);
  watchWindow();
}

void LayoutBoxEditView::hideEvent(QHideEvent* event) {
  if (watched_) watched_->removeEventFilter(this);
  // Forgetting the window makes the next show install the filter again, even on the same window.
  watched_.clear();
  QWidget::hideEvent(event);
}

void LayoutBoxEditView::watchWindow() {
  // Every key event of the window reaches the table exactly once: it is
  // watched where the window receives it, before any widget.
  QWindow* handle = window()->windowHandle();
  // An unchanged window keeps its filter. A different one, after the view has moved to another
  // window, first releases the old.
  if (handle == watched_) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = handle;
  if (watched_) watched_->installEventFilter(this);
}

bool LayoutBoxEditView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // The key is passed on, not consumed: the base class's answer is returned below, so the
    // focused widget still receives it.
    shortcuts_->handleKeyEvent(tixo::box::box_keys::BoxKeyEvent::fromQt(*static_cast<QKeyEvent*>(event)));
  }
  return BoxWorkView::eventFilter(watched, event);
}

// On desktop the view closes at once. Elsewhere the user is asked first, and the method returns
// while the question is still open.
void LayoutBoxEditView::exitEditEnvironment() {
  if (tixo::platform::isDesktop()) {
    BoxWorkView::exitEditEnvironment();
    return;
  }
  // The view can be destroyed while the question waits. The guard goes in as a parameter because
  // the coroutine keeps its parameters, whereas captures would vanish with the temporary lambda at
  // its first suspension.
  QPointer<LayoutBoxEditView> guard(this);
  tixo::detach(
      [](QPointer<LayoutBoxEditView> view) -> QCoro::Task<> {
        auto asking = tixo::box::box_editor_hooks::ask(
            view.data(),
            tixo::box::box_editor_hooks::AskRequest{.title = {},
                                                    .text = getLocalizedLabel(QStringLiteral("close_prompt")),
                                                    .buttons = {getLocalizedLabel(QStringLiteral("no")),
                                                                getLocalizedLabel(QStringLiteral("yes"))},
                                                    .content = {}});
        const int answer = co_await asking;
        // Answer 1 is the second button, "yes"; with another answer, or a view that is gone,
        // nothing is closed. Naming the base class skips the override, which would ask the same
        // question again.
        if (view && answer == 1) view->BoxWorkView::exitEditEnvironment();
      }(guard),
      QStringLiteral("box editor close"));
}
