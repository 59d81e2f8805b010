/*
 * Draws the admin manager's bar of three buttons and a search box and ties them to the shared view
 * state. Enter and leave events set the hover flags in that state, and painting reads them back
 * from there. Clicks start the person dialog, a reload or the download menu. Search text runs both
 * ways: typing goes to the state's controller and then to the search, and a text the controller
 * replaces is put into the field without counting as typing. The state is held by reference, so it
 * must outlive the bar.
 */
#include "admin/admin_function_bar.h"

#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_manager_state.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidgetAction>

#include <cmath>

namespace tixo::admin {

namespace {

constexpr int kIcon = 18;
constexpr QRgb kInkHover = 0xFF000000u;
constexpr QRgb kInkPlain = 0xFF555555u;
constexpr QRgb kUnavailable = 0xFFBDBDBDu;
constexpr int kSearchIcon = 18;
constexpr int kFieldHeight = 50;

// Closes the menu when the pointer is released over the watched entry.
class CloseOnRelease : public QObject {
 public:
  CloseOnRelease(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The menu may already be gone, hence the guarded pointer; the release itself is passed on,
    // not consumed.
    if (event->type() == QEvent::MouseButtonRelease && menu_) menu_->close();
    return false;
  }

 private:
  QPointer<QMenu> menu_;
};

}  // namespace

// --- buttons ---

AdminFunctionButton::AdminFunctionButton(_LayoutAdminManagerViewState& state, Kind kind, QWidget* parent)
    : QWidget(parent), state_(state), kind_(kind) {
  setFixedSize(AdminFunctionBar::kButtonWidth, AdminFunctionBar::kHeight);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(label());
}

QString AdminFunctionButton::label() const {
  switch (kind_) {
    case Kind::personAdd:
      return getLocalizedLabel(QStringLiteral("추가"));
    case Kind::refresh:
      return getLocalizedLabel(QStringLiteral("새로고침"));
    case Kind::download:
      return getLocalizedLabel(QStringLiteral("download"));
  }
  return {};
}

QSize AdminFunctionButton::sizeHint() const {
  return {AdminFunctionBar::kButtonWidth, AdminFunctionBar::kHeight};
}

bool AdminFunctionButton::hovered() const {
  switch (kind_) {
    case Kind::personAdd:
      return state_.isHoverPersonAdd;
    case Kind::refresh:
      return state_.isHoverRefresh;
    case Kind::download:
      return state_.isHoverDownloadFile;
  }
  return false;
}

void AdminFunctionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ground;
  QString icon;
  switch (kind_) {
    case Kind::personAdd:
      ground = state_._setColorPersonAdd();
      icon = QStringLiteral("person_add");
      break;
    case Kind::refresh:
      ground = state_._setColorRefresh();
      icon = QStringLiteral("refresh");
      break;
    case Kind::download:
      ground = state_._setColorDownloadFile();
      icon = QStringLiteral("download_file");
      break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 4, -1, -4), 6, 6);
  const QColor ink = QColor::fromRgba(hovered() ? kInkHover : kInkPlain);
  p.drawPixmap(QPointF((width() - kIcon) / 2.0, 13), adminGlyph(icon, ink, kIcon));
  p.setFont(widgets::lib_veko_ui::vekoFont(12));
  p.setPen(ink);
  p.drawText(QRect(0, 33, width(), 18), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetrics(p.font()).elidedText(label(), Qt::ElideRight, width()));
}

// The flag changes in the state first, so the update() that follows paints the new ground and ink.
// It covers this button alone; the bar's refresh() repaints the three together.
void AdminFunctionButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  switch (kind_) {
    case Kind::personAdd:
      state_._hoverPersonAdd();
      break;
    case Kind::refresh:
      state_._hoverRefresh();
      break;
    case Kind::download:
      state_._hoverDownloadFile();
      break;
  }
  update();
}

void AdminFunctionButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  switch (kind_) {
    case Kind::personAdd:
      state_._exitPersonAdd();
      break;
    case Kind::refresh:
      state_._exitRefresh();
      break;
    case Kind::download:
      state_._exitDownloadFile();
      break;
  }
  update();
}

void AdminFunctionButton::mousePressEvent(QMouseEvent* event) {
  // A press with another button clears the mark, so only a left press that began here can become a
  // click.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void AdminFunctionButton::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the button before letting go cancels the click. pressed_ is cleared before the
  // signal, so a handler finds the button already at rest.
  const bool tapped =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (tapped) Q_EMIT clicked();
}

// --- bar ---

AdminFunctionBar::AdminFunctionBar(_LayoutAdminManagerViewState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("menus_MainFunctionBar"));
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(0xFFFCFCFEu));
  setPalette(palette);
  personAdd_ = new AdminFunctionButton(state_, AdminFunctionButton::Kind::personAdd, this);
  refresh_ = new AdminFunctionButton(state_, AdminFunctionButton::Kind::refresh, this);
  download_ = new AdminFunctionButton(state_, AdminFunctionButton::Kind::download, this);
  connect(personAdd_, &AdminFunctionButton::clicked, this, [this] { showPersonAddDialog(state_, this); });
  // Detached, so the click returns while the reload is still running.
  connect(refresh_, &AdminFunctionButton::clicked, this,
          [this] { tixo::detach(state_.REFRESH_ALL(), QStringLiteral("REFRESH_ALL")); });
  connect(download_, &AdminFunctionButton::clicked, this, &AdminFunctionBar::openDownloadMenu);

  searchBox_ = new QWidget(this);
  searchBox_->setObjectName(QStringLiteral("admin_search_box"));
  // The selector by object name keeps the border and the ground off the label and the field inside
  // the box.
  searchBox_->setStyleSheet(
      QStringLiteral("#admin_search_box { background: white; border: 1px solid #DADAE0; "
                     "border-radius: 8px; }"));
  auto* row = new QHBoxLayout(searchBox_);
  row->setContentsMargins(8, 2, 4, 2);
  row->setSpacing(6);
  auto* icon = new QLabel(searchBox_);
  icon->setPixmap(adminGlyph(QStringLiteral("search"), QColor(0x8A, 0x8A, 0x92), kSearchIcon));
  icon->setFixedSize(kSearchIcon, kSearchIcon);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  search_ = new QPlainTextEdit(searchBox_);
  search_->setObjectName(QStringLiteral("admin_search_field"));
  search_->setFrameShape(QFrame::NoFrame);
  search_->setFont(widgets::lib_veko_ui::vekoFont(11));
  // Tab enters a tab character instead of moving the focus, so tabs as well as line breaks can
  // reach the controller.
  search_->setTabChangesFocus(false);
  search_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  search_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  search_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  search_->document()->setDocumentMargin(2);
  row->addWidget(search_, 1);
  connect(search_, &QPlainTextEdit::textChanged, this, [this] {
    // The controller has to hold the new text before onSearchTextEdited, which is given none
    // itself.
    state_.searchController.userEdited(search_->toPlainText());
    state_.onSearchTextEdited();
  });
  // A text the screen sets (the rewrite of line breaks and tabs) shows
  // without searching again; the caret goes to its end.
  connect(&state_.searchController, &TextController::replaced, this, [this](const QString& text) {
    // Setting an equal text would still reset the caret and the undo history, so it is left alone.
    if (search_->toPlainText() == text) return;
    const QSignalBlocker block(search_);
    search_->setPlainText(text);
    search_->moveCursor(QTextCursor::End);
  });
  // refresh() comes first, so the hint is known when relayout() fits it. Both reach the buttons
  // and the search field, which must exist by now.
  refresh();
  relayout();
}

void AdminFunctionBar::refresh() {
  const GroupType type = state_.thisGroup ? state_.thisGroup->type : GroupType::UNDEFINED;
  const QString hint = state_.getSearchHint(type);
  if (hint != hint_) {
    hint_ = hint;
    fitSearchHint();
  }
  // Packs the flags into one number to compare with what was last painted: person add is 1,
  // refresh 2 and download 4, so add and download together give 5. An equal number skips the
  // repaint.
  const int hover =
      int(state_.isHoverPersonAdd) | int(state_.isHoverRefresh) << 1 | int(state_.isHoverDownloadFile) << 2;
  if (hover == shownHover_) return;
  shownHover_ = hover;
  personAdd_->update();
  refresh_->update();
  download_->update();
}

void AdminFunctionBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void AdminFunctionBar::relayout() {
  const int w = width();
  // Both limits are exclusive: at exactly kWideFrom the buttons start at 0, and at exactly
  // kSearchFrom the search box stays hidden.
  int x = w > kWideFrom ? kWideBlank : 0;
  for (AdminFunctionButton* b : {personAdd_, refresh_, download_}) {
    b->move(x, 0);
    x += kButtonWidth + kButtonGap;
  }
  const bool withSearch = w > kSearchFrom;
  searchBox_->setVisible(withSearch);
  if (withSearch)
    searchBox_->setGeometry(w - kSearchMargin - kSearchWidth, (kHeight - kFieldHeight) / 2, kSearchWidth,
                            kFieldHeight);
  fitSearchHint();
}

int AdminFunctionBar::searchHintWidth() const {
  // The field's text width inside the box: its margins, the glass and the
  // gap before the field, the document's margins and the caret's room.
  const int margin = int(std::ceil(search_->document()->documentMargin()));
  // With a document margin of 2 this is kSearchWidth - 44: 8 + 4 for the box, 18 for the glass, 6
  // for the gap, 2 * 2 for the document and 4 for the caret. The 8, 4 and 6 repeat the layout's
  // margins and spacing from the constructor, so they must change together.
  return kSearchWidth - 8 - 4 - kSearchIcon - 6 - 2 * margin - 4;
}

void AdminFunctionBar::fitSearchHint() {
  // The field holds two lines: each line of the hint is cut with "…" where
  // it would wrap (a longer language's examples run past the field), and
  // the whole hint is the field's tool tip.
  const QFontMetrics metrics(search_->font());
  // Cut from the full hint_, not from the text shown, so fitting again never shortens an already
  // shortened line.
  QStringList lines = hint_.split(u'\n');
  for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, searchHintWidth());
  const QString shown = lines.join(u'\n');
  if (search_->placeholderText() != shown) search_->setPlaceholderText(shown);
  if (search_->toolTip() != hint_) search_->setToolTip(hint_);
}

void AdminFunctionBar::openDownloadMenu() {
  if (menu_) return;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("admin_download_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The menu closes before the save dialog opens: a pop-up left open would
  // take the dialog's clicks.
  menu->addAction(QStringLiteral("Microsoft Excel (.xlsx)"), this, [this, menu] {
    menu->close();
    exportCurrentSheetToExcel(state_, this);
  });
  // Not offered: drawn in light grey; a tap only closes the menu.
  auto* pdf = new QWidgetAction(menu);
  // Made without a parent: setDefaultWidget hands the label to the action, which belongs to the
  // menu, so it goes when the menu does.
  auto* pdfLabel = new QLabel(QStringLiteral("PDF (.pdf)"));
  pdfLabel->setObjectName(QStringLiteral("admin_download_pdf"));
  // kUnavailable without its alpha is 0xBDBDBD, written "bdbdbd". QString::number adds no leading
  // zeros, so a colour whose red is below 0x10 would come out with too few digits.
  pdfLabel->setStyleSheet(QStringLiteral("QLabel { color: #%1; padding: 6px 24px 6px 24px; }")
                              .arg(QString::number(kUnavailable & 0xFFFFFFu, 16)));
  // The filter is a child of the label and is deleted with it.
  pdfLabel->installEventFilter(new CloseOnRelease(menu, pdfLabel));
  pdf->setDefaultWidget(pdfLabel);
  menu->addAction(pdf);
  menu_ = menu;
  // Set before popup(), which returns while the menu is still open; aboutToHide clears it
  // whichever way the menu closes.
  state_.functionMenuOpen = true;
  connect(menu, &QMenu::aboutToHide, this, [this] { state_.functionMenuOpen = false; });
  menu->popup(download_->mapToGlobal(QPoint(0, download_->height())));
}

}  // namespace tixo::admin
