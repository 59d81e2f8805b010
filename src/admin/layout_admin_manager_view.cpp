/*
 * Lays out the administrator's workspace once and afterwards redraws it from one shared state
 * object. The constructor readies the state, builds the bar, left panel and sheet area around it,
 * then connects the state's signals and draws a first time. A tap on a tab goes to the state and
 * not straight to other widgets; the state's rebuildRequested leads to rebuild(), which matches
 * the grids to the open sheets, picks the page to show and refreshes tabs, tree, bar and status
 * line. Grids and sheets are paired by list position, so a closed sheet's grid has to be dropped
 * before the next rebuild.
 */
#include "admin/layout_admin_manager_view.h"

#include "admin/admin_commands.h"
#include "admin/admin_function_bar.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_grid_view.h"
#include "admin/admin_room_tree.h"
#include "foundation/labels.h"
#include "foundation/veko_colors.h"
#include "state/veko_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tixo::admin {

namespace {

constexpr int kCloseIcon = 10;
constexpr int kTabPadding = 12;
constexpr int kTabGap = 8;
constexpr int kTabHeight = 36;
constexpr int kTreeTabWidth = 102;
constexpr int kTreeTabHeight = 40;
constexpr int kOurRoomButtonHeight = 32;
constexpr QRgb kPaleGrey = 0xFFD0D0D6u;
constexpr QRgb kStripGround = 0xFFF4F4F7u;
constexpr QRgb kFailureRed = 0xFFD93025u;
// The room dialog opens up and to the left of the pointer.
const QPoint kDialogOffset(-100, -100);

// Used both to measure a sheet tab in sizeHint() and to paint it, so the computed width fits the
// drawn title.
QFont tabFont() { return widgets::lib_veko_ui::vekoFont(13, QFont::DemiBold); }

// The panel's one tab ("우리의 방").
class TreeTab : public QWidget {
 public:
  TreeTab(QString title, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), title_(std::move(title)), onTap_(std::move(onTap)) {
    setFixedSize(kTreeTabWidth, kTreeTabHeight);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    // The face reaches 8 pixels below the widget and the clip cuts that part off, so the tab looks
    // rounded at the top and practically square where it meets the tree.
    face.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 8), 10, 10);
    p.setClipRect(rect());
    p.fillPath(face, Qt::white);
    p.setFont(tabFont());
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, title_);
  }
  // Qt sends the release to the widget that took the press, so the rect() test lets the user
  // cancel by sliding off the tab before letting go. An empty onTap_ is allowed and does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QString title_;
  std::function<void()> onTap_;
};

// "우리의 방 만들기" under the tree: the room editor opens where the pointer
// went down.
class OurRoomButton : public QWidget {
 public:
  OurRoomButton(std::function<void(QPoint)> onPress, QWidget* parent)
      : QWidget(parent), onPress_(std::move(onPress)) {
    setObjectName(QStringLiteral("buttonWidget_OurRoom"));
    setFixedHeight(kOurRoomButtonHeight);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QString text = getLocalizedLabel(QStringLiteral("우리의 방 만들기"));
    p.setFont(widgets::lib_veko_ui::vekoFont(13));
    const int textWidth = QFontMetrics(p.font()).horizontalAdvance(text);
    // Centres icon, gap and text as one block of 18 + 6 + textWidth. With a width of 331 and a
    // text of 100 pixels, x is 207 / 2 = 103 and the text starts at 103 + 24 = 127.
    const int x = (width() - 18 - 6 - textWidth) / 2;
    p.drawPixmap(QPoint(x, (height() - 18) / 2),
                 adminGlyph(QStringLiteral("add_mono"), QColor(0x50, 0x50, 0x50), 18));
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawText(QRect(x + 24, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  // Acts on the press, not the release, and hands over the global position, because the dialog is
  // placed in screen coordinates and not inside this button.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onPress_) onPress_(event->globalPosition().toPoint());
  }

 private:
  std::function<void(QPoint)> onPress_;
};

}  // namespace

// --- sheet tab ---

SheetTab::SheetTab(const QString& title, const QColor& face, QWidget* parent)
    : QWidget(parent), title_(title), face_(face) {
  setObjectName(QStringLiteral("admin_sheet_tab"));
  setFixedHeight(kTabHeight);
  // The width is fixed here for the tab's whole life. A changed title therefore needs a new tab,
  // which is what rebuildTabs() makes.
  setFixedWidth(sizeHint().width());
  setCursor(Qt::PointingHandCursor);
}

// Padding, close icon, gap, localized title, padding: a title 60 pixels wide gives 12 + 10 + 8 +
// 60 + 12 = 102 by 36. The sum has to follow the positions used in closeRect() and paintEvent().
QSize SheetTab::sizeHint() const {
  const int text = QFontMetrics(tabFont()).horizontalAdvance(getLocalizedLabel(title_));
  return {kTabPadding + kCloseIcon + kTabGap + text + kTabPadding, kTabHeight};
}

// Shared by painting and hit testing, so the drawn cross and its tap area move together. At a
// height of 36 this is the 10 by 10 square at (12, 13).
QRect SheetTab::closeRect() const {
  return QRect(kTabPadding, (height() - kCloseIcon) / 2, kCloseIcon, kCloseIcon);
}

void SheetTab::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The bottom edge lies 8 pixels below the widget, as much as the corner radius, so the clip
  // leaves just the top corners rounded and hides the bottom line. The half pixel insets keep the
  // one pixel outline sharp.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 8), 8, 8);
  p.setClipRect(rect());
  p.fillPath(path, face_);
  p.setPen(QColor(0xDD, 0xDD, 0xE2));
  p.drawPath(path);
  p.drawPixmap(closeRect().topLeft(),
               adminGlyph(QStringLiteral("close_tab"), QColor(0x60, 0x60, 0x60), kCloseIcon));
  p.setFont(tabFont());
  p.setPen(Qt::black);
  // QRect::right() is the last pixel inside, 12 + 10 - 1 = 21, so the title starts at 29. The
  // rectangle runs past the tab's right edge; the clip set above bounds it.
  p.drawText(QRect(closeRect().right() + kTabGap, 0, width(), height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, getLocalizedLabel(title_));
}

// Remembers whether the latest press was the left button, so pressing another button while the
// left one is held calls off the tap.
void SheetTab::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

// A tap needs a left press and a left release, both on this tab. pressed_ is cleared before a
// signal goes out, and no member is touched after the signal, since a receiver may replace the
// tabs.
void SheetTab::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool isTap = pressed_ && event->button() == Qt::LeftButton && rect().contains(at);
  pressed_ = false;
  if (!isTap) return;
  // Widens the 10 pixel cross by 6 pixels on each side to a 22 by 22 target, from (6, 7) to (27,
  // 28). A tap elsewhere on the tab selects the sheet.
  if (closeRect().adjusted(-6, -6, 6, 6).contains(at)) {
    Q_EMIT closeTapped();
  } else {
    Q_EMIT tapped();
  }
}

// --- screen ---

LayoutAdminManagerView::LayoutAdminManagerView(QWidget* parent)
    : QWidget(parent), state_(new _LayoutAdminManagerViewState(this)) {
  setObjectName(QString::fromLatin1(kAdminManagerScreen));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // Has to run before the parts are built: they take the state by reference, and makeLeftPanel()
  // reads treeTabTitles at once.
  state_->initState();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new AdminFunctionBar(*state_, this);
  column->addWidget(bar_);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(makeLeftPanel());
  body->addWidget(VekoDivider::divider_w1grey_forever());
  body->addWidget(makeSheetArea(), 1);
  column->addLayout(body, 1);

  // Connected after the parts exist, because rebuild() uses bar_, tree_, pages_ and the labels
  // without null checks. The direct rebuild() below draws the first content without waiting for a
  // signal.
  connect(state_, &_LayoutAdminManagerViewState::rebuildRequested, this, &LayoutAdminManagerView::rebuild);
  // The grid must go by its own index. rebuild() trims surplus grids from the end, so closing
  // sheet 1 of three without this step would delete the grid of sheet 2 and leave the closed
  // sheet's grid in place.
  connect(state_, &_LayoutAdminManagerViewState::sheetClosed, this, &LayoutAdminManagerView::dropGrid);
  connect(state_, &_LayoutAdminManagerViewState::sheetsReset, this, &LayoutAdminManagerView::dropAllGrids);
  rebuild();
}

// QObject deletes children in the order they were added, and state_ is created before the bar, the
// tree and the grids that refer to it. They are therefore deleted by hand here, while state_ and
// pages_ still exist.
LayoutAdminManagerView::~LayoutAdminManagerView() {
  // The parts that draw the state go before it.
  state_->dispose();
  dropAllGrids();
  delete tree_;
  tree_ = nullptr;
  delete bar_;
  bar_ = nullptr;
}

QWidget* LayoutAdminManagerView::makeLeftPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("mainpannel_TreeView"));
  panel->setFixedWidth(kPanelWidth);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new QWidget(panel);
  strip->setFixedHeight(kTabStripHeight);
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kStripGround));
  strip->setPalette(palette);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(8, 4, 8, 0);
  // value(0) gives an empty title when the list has no entry. A tap asks the state for a new build
  // and a new status text; there is no other tab to switch to.
  treeTab_ = new TreeTab(
      state_->treeTabTitles.value(0),
      [this] {
        state_->rebuild();
        state_->update_BottomStatusBar();
      },
      strip);
  treeTab_->setObjectName(QStringLiteral("tabBar_TreeView"));
  stripRow->addWidget(treeTab_, 0, Qt::AlignLeft | Qt::AlignBottom);
  stripRow->addStretch(1);
  column->addWidget(strip);
  tree_ = new AdminRoomTree(*state_, panel);
  column->addWidget(tree_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  ourRoomButton_ = new OurRoomButton(
      [this](QPoint at) {
        // The dialog's position is the pointer's shifted by kDialogOffset: a press at (500, 400)
        // on the screen gives (400, 300).
        showOurRoomMakeAndEditDialog(*state_, this, ToolCmdMethod::create, at + kDialogOffset, nullptr);
      },
      panel);
  column->addWidget(ourRoomButton_);
  return panel;
}

QWidget* LayoutAdminManagerView::makeSheetArea() {
  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("view_contents_tabView_Frame"));
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabScroll_ = new QScrollArea(area);
  tabScroll_->setFixedHeight(kTabStripHeight);
  tabScroll_->setFrameShape(QFrame::NoFrame);
  tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tabScroll_->setWidgetResizable(true);
  tabRow_ = new QWidget(tabScroll_);
  tabRow_->setAutoFillBackground(true);
  QPalette palette = tabRow_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kStripGround));
  tabRow_->setPalette(palette);
  tabLayout_ = new QHBoxLayout(tabRow_);
  tabLayout_->setContentsMargins(8, 8, 8, 0);
  tabLayout_->setSpacing(4);
  // This stretch stays last in the row. rebuildTabs() inserts the tabs in front of it, which keeps
  // them packed to the left while the resizable scroll area widens the row.
  tabLayout_->addStretch(1);
  tabScroll_->setWidget(tabRow_);
  column->addWidget(tabScroll_);

  pages_ = new QStackedWidget(area);
  // The name page is added first and is never removed, so grids sit one place further back in the
  // stack than in grids_. Pages are therefore chosen by widget, not by index.
  groupName_ = new QLabel(pages_);
  groupName_->setObjectName(QStringLiteral("admin_group_name"));
  groupName_->setAlignment(Qt::AlignCenter);
  groupName_->setFont(widgets::lib_veko_ui::vekoFont(24));
  // The mask drops the alpha byte, giving "d0d0d6". QString::number() adds no leading zeros, so a
  // colour whose red part is below 0x10 would come out too short for this style sheet.
  groupName_->setStyleSheet(QStringLiteral("QLabel { background: white; color: #%1; }")
                                .arg(QString::number(kPaleGrey & 0xFFFFFFu, 16)));
  pages_->addWidget(groupName_);
  column->addWidget(pages_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());

  auto* statusRow = new QWidget(area);
  statusRow->setFixedHeight(kStatusHeight);
  auto* grid = new QGridLayout(statusRow);
  grid->setContentsMargins(8, 0, 8, 0);
  status_ = new QLabel(statusRow);
  status_->setObjectName(QStringLiteral("admin_status_bar"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Light));
  failure_ = new QLabel(
      getLocalizedLabel(QStringLiteral("구성원 정보를 불러오지 못했습니다. 새로고침으로 다시 불러오세요.")),
      statusRow);
  failure_->setObjectName(QStringLiteral("admin_load_failure"));
  failure_->setFont(widgets::lib_veko_ui::vekoFont(12));
  failure_->setStyleSheet(
      QStringLiteral("QLabel { color: #%1; }").arg(QString::number(kFailureRed & 0xFFFFFFu, 16)));
  failure_->hide();
  // Both labels share one grid cell: the status text stays centred over the full width, and
  // showing the failure notice at the right does not move it.
  grid->addWidget(status_, 0, 0);
  grid->addWidget(failure_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(statusRow);
  return area;
}

// Null for an index out of range, and also when the grid was deleted elsewhere, as the QPointer
// then reads null.
AdminSheetGrid* LayoutAdminManagerView::grid(int sheetIndex) const {
  return sheetIndex >= 0 && sheetIndex < grids_.size() ? grids_[sheetIndex].data() : nullptr;
}

// Null while the group's name is shown, because the cast fails for that label.
AdminSheetGrid* LayoutAdminManagerView::currentGrid() const {
  return qobject_cast<AdminSheetGrid*>(pages_->currentWidget());
}

bool LayoutAdminManagerView::showsGroupName() const { return pages_->currentWidget() == groupName_; }

// Takes the entry out of grids_ before deleting the widget, so the list never holds the dying
// grid. Later grids move down by one, and their sheet index is stale until rebuild() renumbers
// them.
void LayoutAdminManagerView::dropGrid(int index) {
  if (index < 0 || index >= grids_.size()) return;
  if (AdminSheetGrid* g = grids_.takeAt(index)) {
    pages_->removeWidget(g);
    delete g;
  }
}

void LayoutAdminManagerView::dropAllGrids() {
  while (!grids_.isEmpty()) dropGrid(int(grids_.size()) - 1);
}

// Brings the whole screen in line with the state. The grids come first, since the page choice
// below looks up the current sheet in grids_.
void LayoutAdminManagerView::rebuild() {
  _LayoutAdminManagerViewState& s = *state_;
  s.beginBuild();
  // An edited row's tint is drawn anew with every rebuild.
  for (const GridRowPtr& row : std::as_const(s.memberRows))
    if (row && row->state == RowState::updated) row->tint = VekoColors::geRandomColor();

  // One grid per open sheet, made in index order when first shown; a grid
  // lives as long as its sheet.
  while (grids_.size() > s.sheetTabs.size()) dropGrid(int(grids_.size()) - 1);
  while (grids_.size() < s.sheetTabs.size()) {
    auto* g = new AdminSheetGrid(s, int(grids_.size()), pages_);
    pages_->addWidget(g);
    grids_ << g;
  }
  // Renumbers the survivors after a sheet in the middle was closed: with sheet 1 of 0, 1, 2 gone,
  // the grid that was number 2 becomes number 1.
  for (qsizetype i = 0; i < grids_.size(); ++i)
    if (grids_[i]) grids_[i]->setSheetIndex(int(i));

  const bool anySheet = s.sheetTabController && !s.sheetTabs.isEmpty();
  // grid() checks the range, so a currentSheetIndex that fits no open sheet falls back to the name
  // page.
  AdminSheetGrid* current = anySheet ? grid(s.currentSheetIndex) : nullptr;
  if (current) {
    pages_->setCurrentWidget(current);
    // A scroll area paints its content in the viewport, so the update has to go there; the header
    // has a viewport of its own.
    current->viewport()->update();
    current->horizontalHeader()->viewport()->update();
  } else {
    const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
    groupName_->setText(group ? group->groupName : QString());
    pages_->setCurrentWidget(groupName_);
  }
  rebuildTabs();
  tree_->refresh();
  bar_->refresh();
  status_->setText(s.statusBarText);
  failure_->setVisible(s.loadFailed);
}

// Keeps the existing tabs when count, titles and colours agree with the state, because new ones
// would lose a press in progress (pressed_). Otherwise the whole row is made again.
void LayoutAdminManagerView::rebuildTabs() {
  _LayoutAdminManagerViewState& s = *state_;
  const bool anySheet = s.sheetTabController && !s.sheetTabs.isEmpty();
  const qsizetype wanted = anySheet ? s.sheetTabs.size() : 0;
  bool same = tabs_.size() == wanted;
  for (qsizetype i = 0; same && i < wanted; ++i)
    same = tabs_[i]->title() == s.sheetTabs[i].title && tabs_[i]->face() == s.sheetTabColors.value(i);
  if (same) return;
  for (SheetTab* t : std::as_const(tabs_)) {
    tabLayout_->removeWidget(t);
    // Deferred, because a tab's own signal may have led here; the tab must outlive its
    // mouseReleaseEvent().
    t->deleteLater();
  }
  tabs_.clear();
  for (qsizetype i = 0; i < wanted; ++i) {
    auto* tab =
        new SheetTab(s.sheetTabs[i].title, s.sheetTabColors.value(i, QColor::fromRgba(kTabOther)), tabRow_);
    // The position is captured by value. Closing B of A, B, C changes the count, so the row is
    // remade and C reports 1 instead of 2.
    const int index = int(i);
    connect(tab, &SheetTab::tapped, this, [this, index] { state_->onSheetTabTapped(index); });
    connect(tab, &SheetTab::closeTapped, this, [this, index] { state_->deleteTab(index); });
    tabLayout_->insertWidget(int(i), tab, 0, Qt::AlignBottom);
    tabs_ << tab;
  }
}

// Show events come again after the window was hidden, hence firstShown_. The queued call runs once
// control is back in the event loop.
void LayoutAdminManagerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  // After the first frame.
  QPointer<LayoutAdminManagerView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->state_->afterFirstFrame(self);
      },
      Qt::QueuedConnection);
}

void installAdminManagerScreen() {
  using tixo::routes::AdminManagerArgs;
  // This check is what makes a second call harmless. The factory returns a view without a parent,
  // so whoever asks for the screen has to take ownership.
  if (tixo::shell::hasScreen(tixo::shell::screenName<AdminManagerArgs>())) return;
  tixo::shell::registerScreen<AdminManagerArgs>(
      [](const AdminManagerArgs&) -> QWidget* { return new LayoutAdminManagerView(); });
}

}  // namespace tixo::admin
