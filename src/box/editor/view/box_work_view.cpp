/*
 * Builds the common screen around one box session and keeps it in step with that session and the
 * box holder. The constructor starts the session and lays out the receiver slot, title strip, page
 * frame and navigation strip; the box's content is loaded by the first showEvent(). After that,
 * changes flow one way: a changed signal reaches scheduleRebuild(), which queues a single
 * rebuildNow(), and that refreshes the common parts before calling the subclass's rebuild().
 * Opening the panel skips the queue and redraws at once.
 */
#include "box/editor/view/box_work_view.h"

#include "box/editor/box_key_state.h"
#include "box/editor/view/box_information_panels.h"
#include "box/editor/view/box_page_frame.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/holder_registry.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_divider.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace {

// The edit view has its own constant of 331 for the tab bar inside this panel and for the gap
// before its menu buttons, so the two must be changed together.
constexpr int kPanelWidth = 331;
const QColor kDark(0xFF505050);
const QColor kUnavailable(0xFFBABABA);

// The handle of the receiver panel: a tab with an arrow.
class PanelHandle final : public QWidget {
 public:
  // The open state is asked for through isOpen at each paint, so the handle keeps no copy that
  // could fall out of step with the view.
  PanelHandle(std::function<void()> onTap, std::function<bool()> isOpen, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)), isOpen_(std::move(isOpen)) {
    setFixedSize(24, 64);
    setCursor(Qt::PointingHandCursor);
    setToolTip(getLocalizedLabel(QStringLiteral("받는 사람 선택")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tab;
    const QRectF r(rect());
    // The left corners stay square against the column's edge and the right ones are rounded by 8:
    // at a width of 24 the top edge runs to x 16 and curves down to (24, 8).
    tab.moveTo(r.topLeft());
    tab.lineTo(r.right() - 8, r.top());
    tab.quadTo(r.right(), r.top(), r.right(), r.top() + 8);
    tab.lineTo(r.right(), r.bottom() - 8);
    tab.quadTo(r.right(), r.bottom(), r.right() - 8, r.bottom());
    tab.lineTo(r.bottomLeft());
    tab.closeSubpath();
    p.fillPath(tab, QColor(0xFF505050));
    tixo::box::box_editor_glyphs::paint(p,
                                        isOpen_() ? tixo::box::box_editor_glyphs::Glyph::arrowLeft
                                                  : tixo::box::box_editor_glyphs::Glyph::arrowRight,
                                        QRectF(2, 22, 20, 20), Qt::white);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  std::function<bool()> isOpen_;
};

class NavButton final : public QAbstractButton {
 public:
  NavButton(tixo::box::box_editor_glyphs::Glyph glyph, QWidget* parent)
      : QAbstractButton(parent), glyph_(glyph) {
    setFixedSize(30, 28);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (underMouse()) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(0xFFEBEBEB));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
    }
    tixo::box::box_editor_glyphs::paint(p, glyph_, QRectF(7, 6, 16, 16), Qt::black);
  }
  // The highlight comes from underMouse() during painting, so entering and leaving only have to
  // ask for a repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  tixo::box::box_editor_glyphs::Glyph glyph_;
};

}  // namespace

// --- BoxMenuButton ---

BoxMenuButton::BoxMenuButton(tixo::box::box_editor_glyphs::Glyph glyph, QString label, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
  setText(std::move(label));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Changes the colour alone. The button still emits clicked(), so an action that needs a page has
// to check for one itself. The early return saves a repaint, since every rebuild sets this again.
void BoxMenuButton::setAvailable(bool available) {
  if (available_ == available) return;
  available_ = available;
  update();
}

void BoxMenuButton::setFaded(bool faded) {
  if (faded_ == faded) return;
  faded_ = faded;
  update();
}

QSize BoxMenuButton::sizeHint() const { return QSize(kWidth, 52); }
QSize BoxMenuButton::minimumSizeHint() const { return QSize(44, 52); }

void BoxMenuButton::enterEvent(QEnterEvent*) {
  if (!tixo::platform::isDesktop()) return;
  // Set on desktop only; elsewhere hovered_ stays false and the highlight is not drawn.
  hovered_ = true;
  update();
}

void BoxMenuButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void BoxMenuButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (faded_) p.setOpacity(0.3);
  if (hovered_) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFEBEBEB));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
  }
  // Unavailable wins over hovered: such a button gets the highlight behind it but keeps its light
  // grey.
  const QColor color = !available_ ? kUnavailable : hovered_ ? QColor(Qt::black) : kDark;
  tixo::box::box_editor_glyphs::paint(p, glyph_, QRectF((width() - 18) / 2.0, 9, 18, 18), color);
  QFont font = tixo::widgets::lib_veko_ui::vekoFont(12 * tixo::widgets::lib_veko_ui::getTextScaleFactor(this),
                                                    QFont::Light);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.65);
  // A longer label (another language's) shrinks to the button's width, down
  // to 8 pixels and then without the letter spacing.
  const double room = width() - 4;
  // The lambda holds the font by reference, so each pass measures the size just set. At a width of
  // 60 the room is 56; a label of 63 loses a pixel of font size at a time until it fits. Dropping
  // the spacing of 0.65 then wins back about 6.5 pixels on ten letters.
  const auto fits = [&] { return QFontMetricsF(font).horizontalAdvance(text()) <= room; };
  while (!fits() && font.pixelSize() > 8) font.setPixelSize(font.pixelSize() - 1);
  if (!fits()) font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRectF(2, 30, width() - 4, 18), Qt::AlignCenter, text());
}

// --- BoxWorkView ---

BoxWorkView::BoxWorkView(BoxEditSession::Kind kind, BoxMainPtr box, std::function<void()> onClose,
                         KEY_INTERFACE_PROVIDER* keys, MovableBoxScreen::Options layerOptions,
                         QWidget* parent)
    : QWidget(parent),
      holder_(BOX_INTERFACE_PROVIDER::instance()),
      admin_(ADMIN_CENTRAL_INSTANCE()),
      keys_(keys),
      onClose_(std::move(onClose)) {
  // The key state comes from the caller, else from the shared holder, else from an own one that
  // ownKeys_ keeps alive. It must be settled before the page frame is built, which takes it by
  // reference.
  if (!keys_) keys_ = tixo::shell::lookupHolder<KEY_INTERFACE_PROVIDER>();
  if (!keys_) {
    ownKeys_ = std::make_unique<KEY_INTERFACE_PROVIDER>();
    keys_ = ownKeys_.get();
  }
  session_ = std::make_shared<BoxEditSession>(kind, std::move(box), holder_, admin_);
  session_->setContext(this);
  // The changed signals are connected at the end of the constructor, so what start() reports
  // queues no rebuild; the subclass draws the first state itself.
  session_->start();

  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  root_->addWidget(VekoDivider::divider_h1grey_forever());
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  root_->addLayout(row_, 1);

  // The slot is item 0 of the row and the page column item 1, so a subclass that inserts at index
  // 1 lands between the two.
  receiverSlot_ = new SidePanelColumn(kPanelWidth, this);
  receiverSlot_->hide();
  row_->addWidget(receiverSlot_);
  pageColumn_ = new QWidget(this);
  pageColumn_->setMinimumWidth(0);
  row_->addWidget(pageColumn_, 1);
  auto* column = new QVBoxLayout(pageColumn_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BoxDocumentInformationForm::Options info;
  info.label = titleLabel();
  info.height = 44;
  info.padding = QMargins(32, 0, 32, 0);
  info.isFormBox = kind == BoxEditSession::Kind::formWrite;
  titleStrip_ = new BoxDocumentInformationForm(info, pageColumn_);
  column->addWidget(titleStrip_);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  frame_ = new BoxPageFrame(*session_, holder_, *keys_, std::move(layerOptions), pageColumn_);
  frame_->onTap = [this] {
    tixo::widgets::lib_veko_ui::selectionHaptic();
    if (panelOpen_) togglePanel();
  };
  frame_->onContextMenu = [this](QPoint at) { showContextMenu(at); };
  column->addWidget(frame_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  navStrip_ = new QWidget(pageColumn_);
  navStrip_->setFixedHeight(32);
  auto* nav = new QHBoxLayout(navStrip_);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(4);
  nav->addStretch(1);
  auto* previous = new NavButton(tixo::box::box_editor_glyphs::Glyph::chevronLeft, navStrip_);
  connect(previous, &QAbstractButton::clicked, this, [this] {
    session_->previousPage();
    // The forced fit takes up the new page's size at once instead of waiting for the queued
    // rebuild, and the new page starts without the old one's zoom.
    frame_->fitTPDFView();
  });
  nav->addWidget(previous);
  pageLabel_ = new QLabel(navStrip_);
  pageLabel_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  pageLabel_->setAlignment(Qt::AlignCenter);
  pageLabel_->setMinimumWidth(48);
  nav->addWidget(pageLabel_);
  auto* next = new NavButton(tixo::box::box_editor_glyphs::Glyph::chevronRight, navStrip_);
  connect(next, &QAbstractButton::clicked, this, [this] {
    session_->nextPage();
    frame_->fitTPDFView();
  });
  nav->addWidget(next);
  nav->addStretch(1);
  column->addWidget(navStrip_);

  // The handle belongs to no layout: placeOverlays() positions it and raises it above the column's
  // other widgets.
  handle_ = new PanelHandle([this] { togglePanel(); }, [this] { return panelOpen_; }, pageColumn_);
  handle_->raise();

  connect(session_.get(), &BoxEditSession::changed, this, &BoxWorkView::scheduleRebuild);
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, &BoxWorkView::scheduleRebuild);
}

BoxWorkView::~BoxWorkView() {
  holder_.boxDebugPrint(QStringLiteral("dispose()"));
  // The session sits in a shared pointer and lives on if something else still holds it. Clearing
  // the context and the connections keeps it from reaching a view that is being destroyed.
  session_->setContext(nullptr);
  disconnect(session_.get(), nullptr, this, nullptr);
}

MovableBoxScreen* BoxWorkView::pageLayer() const { return frame_->layer(); }

QString BoxWorkView::titleLabel() const {
  if (panelOpen_) return getLocalizedLabel(QStringLiteral("document_info"));
  if (!holder_.boxDocument || holder_.boxDocument->title.isEmpty())
    return getLocalizedLabel(QStringLiteral("untitled_doc"));
  return holder_.boxDocument->title;
}

void BoxWorkView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the view is shown again, while the first-frame step must run
  // once.
  if (started_) return;
  started_ = true;
  // The first-frame step: the box's background and items.
  tixo::detach(session_->firstFrame(), QStringLiteral("box screen first frame"));
}

void BoxWorkView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
  scheduleRebuild();
}

void BoxWorkView::placeOverlays() {
  handle_->move(0, tixo::platform::isDesktop() ? 49 : 0);
  handle_->raise();
}

void BoxWorkView::togglePanel() {
  // The flag flips first because panelToggled() and titleLabel() read it. panelToggled() comes
  // before the redraw so that the subclass's panel content is in place by then.
  panelOpen_ = !panelOpen_;
  admin_.currentSelectionRTreeNodes.clear();
  receiverSlot_->setVisible(panelOpen_);
  panelToggled();
  rebuildNow();
}

void BoxWorkView::scheduleRebuild() {
  // Ten changed signals in one pass of the event loop end in one rebuild.
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the rebuild, so that a change signalled during it queues another pass
        // instead of being lost.
        queued_ = false;
        rebuildNow();
      },
      Qt::QueuedConnection);
}

void BoxWorkView::rebuildNow() {
  // Starting from the strip's present options keeps the fields set in the constructor, such as
  // height and padding.
  BoxDocumentInformationForm::Options info = titleStrip_->options();
  info.label = titleLabel();
  info.isFromView =
      session_->kind() == BoxEditSession::Kind::editor && (session_->isFormView() || holder_.previewMode);
  info.hostHeight = height();
  titleStrip_->setOptions(info);
  titleStrip_->setVisible(tixo::platform::isDesktop() || !panelOpen_);
  frame_->sync();
  const bool pages = session_->pdf().isOpen() && session_->pdf().pageCount() >= 1;
  const bool showNav = holder_.boxDocument && pages && (tixo::platform::isDesktop() || !panelOpen_);
  // The children are hidden rather than the strip, which keeps its 32 pixels. The page area
  // therefore does not change height when navigation comes or goes, and the page need not be
  // fitted again. The cast skips the layout, which is a child too.
  for (QObject* child : navStrip_->children())
    if (auto* w = qobject_cast<QWidget*>(child)) w->setVisible(showNav);
  pageLabel_->setText(QStringLiteral("%1 / %2")
                          .arg(session_->shownPageNumber().value_or(0))
                          .arg(session_->pdf().isOpen() ? session_->pdf().pageCount() : 0));
  placeOverlays();
  rebuild();
}

void BoxWorkView::rebuild() {}

// The list depends on the selection when it is built: with one it offers invert, select mode,
// transform and select all; without one, add input, select mode and select all, and no add input
// when no page is shown. The actions keep the page number of that moment.
QList<BoxWorkView::ContextEntry> BoxWorkView::contextEntries() {
  QList<ContextEntry> entries;
  const bool selected = !holder_.selectedBoxes.isEmpty();
  const std::optional<int> page = session_->shownPageNumber();
  if (!selected && page) {
    entries << ContextEntry{getLocalizedLabel(QStringLiteral("입력 추가")), [this, page] {
                              holder_.addBox(*page);
                              holder_.addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), *page);
                            }};
  }
  if (selected) {
    entries << ContextEntry{getLocalizedLabel(QStringLiteral("선택 반전")), [this, page] {
                              if (page) holder_.invertSelection(*page);
                            }};
  }
  entries << ContextEntry{getLocalizedLabel(QStringLiteral("선택 모드")),
                          [this] { holder_.setSelectMode(true); }};
  if (selected) {
    entries << ContextEntry{getLocalizedLabel(QStringLiteral("변형 모드")), [this] {
                              // Checked again because the selection can be emptied while the menu
                              // is open.
                              if (holder_.selectedBoxes.isEmpty()) {
                                holder_.boxDebugPrint(QStringLiteral("변형 모드: 선택된 입력UI가 없습니다."));
                              } else {
                                holder_.setTransformMode(true);
                              }
                            }};
  }
  entries << ContextEntry{getLocalizedLabel(QStringLiteral("모두 선택")), [this, page] {
                            // Shift is read when the entry is picked, not when the menu opens.
                            if (page) holder_.selectAll(*page, keys_->isShiftPressed);
                          }};
  return entries;
}

QStringList BoxWorkView::contextMenuLabels() const {
  QStringList labels;
  // Only the labels are used and the actions are dropped unrun, so the cast lets a const method
  // reuse the list without changing the view.
  for (const ContextEntry& e : const_cast<BoxWorkView*>(this)->contextEntries()) labels << e.label;
  return labels;
}

void BoxWorkView::showContextMenu(QPoint globalPosition) {
  QList<TixoPopupMenuItem> items;
  for (const ContextEntry& e : contextEntries()) {
    items << TixoPopupMenuItem(
        [action = e.action] {
          vekoContextMenu().close();
          action();
        },
        e.label);
  }
  tixo::detach(vekoContextMenu().show(this, globalPosition, items), QStringLiteral("box page menu"));
  holder_.setWorkSpaceOn(true);
}

void BoxWorkView::exitEditEnvironment() {
  // The session is closed while the view is surely still there; the owner's callback comes last.
  session_->closeBox();
  if (onClose_) onClose_();
}
