/*
 * Shows a searchable list of users with check marks and carries a picker from loading to closing.
 * begin() builds the bar, the search row and the list, then start() lets the subclass prepare,
 * gathers the candidates and fills the rows. Marks live by user code in a check model that can
 * outlast the picker, while the picker keeps the picked codes in order and their count. A tap
 * updates both, and the model's changed signal repaints the rows and rebuilds the bar, so the
 * count must be right before the model is touched. Completion and closing must clear the marks
 * again.
 */
#include "chatlist/pickers/picker_view.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "state/veko_interface_provider.h"
#include "widgets/holder_registry.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/selection_list.h"
#include "widgets/veko_icons.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A row reads from left to right: margin, picture, gap, texts, gap, check circle, margin. The
// fixed parts take 16 + 44 + 12 + 12 + 26 + 16 = 126, and the texts get the rest.
constexpr qreal kSide = 16;
constexpr qreal kPicture = 44;
constexpr qreal kPictureGap = 12;
constexpr qreal kCheck = 26;
constexpr qreal kCheckGap = 12;
constexpr int kTitleSize = 15;
constexpr int kDescriptionSize = 12;
constexpr qreal kTitleHeight = 21;
constexpr qreal kDescriptionHeight = 17;
constexpr QRgb kHoverColor = 0xFFF4F6F8u;
constexpr QRgb kPictureBorder = 0xFFBABABAu;
constexpr QRgb kUncheckedColor = 0xFFB0B0B0u;
constexpr int kBarTitleSize = 18;
constexpr int kSearchHeight = 36;
constexpr QRgb kSearchIconColor = 0xFF757575u;

}  // namespace

// A registered holder wins over the default model. Either one exists apart from the picker, which
// is why every way out has to remove the picker's marks.
VekoListCardModel& pickerCheckModel() {
  if (auto* registered = tixo::shell::lookupHolder<VekoListCardModel>()) return *registered;
  return tixo::widgets::veko_select::defaultCheckModel();
}

// --- model ---

PickerListModel::PickerListModel(VekoListCardModel* checks, QObject* parent)
    : QAbstractListModel(parent), checks_(checks) {
  if (checks_) {
    // One changed mark repaints the visible rows; nothing is rebuilt.
    connect(checks_, &VekoListCardModel::changed, this, [this] {
      // Names only CheckedRole, since the texts do not depend on the marks. With three rows the
      // range is 0 to 2; with none there is no valid last index, so nothing is sent.
      if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {CheckedRole});
    });
  }
}

// The reset also drops the view's current row, so after a new search Space and Enter do nothing
// until a row is current again.
void PickerListModel::setRows(QList<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Reads the check model each time instead of keeping a copy in the row, so a mark set elsewhere
// shows too. A row out of range, a missing user or a missing model counts as unchecked.
bool PickerListModel::isChecked(int row) const {
  const Row* r = rowAt(row);
  return r && r->user && checks_ && checks_->getCheckState(r->user->userCode);
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const {
  const Row* r = rowAt(index.row());
  if (!index.isValid() || !r) return {};
  switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
      return r->texts.title;
    case DescriptionRole:
      return r->texts.description;
    case CheckedRole:
      return isChecked(index.row());
    case UserCodeRole:
      return r->user ? r->user->userCode : QString();
    case Qt::AccessibleTextRole:
      return r->texts.title + QStringLiteral(", ") + r->texts.description;
    default:
      return {};
  }
}

// --- delegate ---

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // As wide as the list shows, so no row reaches under the scroll bar.
  const auto* view = qobject_cast<const QAbstractItemView*>(parent());
  return {view ? view->viewport()->width() : option.rect.width(), kRowHeight};
}

void PickerRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The delegate needs the row itself, not just its roles. With a proxy model in between this cast
  // would give null and the row would stay blank.
  const auto* model = qobject_cast<const PickerListModel*>(index.model());
  const PickerListModel::Row* row = model ? model->rowAt(index.row()) : nullptr;
  if (!row || !row->user) return;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF rect(option.rect);
  if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
    p->fillRect(rect, QColor::fromRgba(kHoverColor));

  // The picture: round, the member's thumbnail or the default figure.
  const QRectF picture(rect.left() + kSide, rect.center().y() - kPicture / 2, kPicture, kPicture);
  QImage image;
  const QString address =
      row->user->userImageThumb.isEmpty() ? row->user->userImage : row->user->userImageThumb;
  // The thumbnail is preferred to the full image. A member with neither counts as failed without
  // asking the picture source, and so gets the default figure.
  const auto state = pictures_ && !address.isEmpty()
                         ? pictures_->state(address, tixo::widgets::PictureCache::general, &image)
                         : tixo::chatlist::chat_list_row::ChatRowPictures::State::failed;
  QPainterPath circle;
  circle.addEllipse(picture);
  // This inner save and restore confines the round clip to the picture; otherwise the border, the
  // check circle and the texts would be clipped too.
  p->save();
  p->setClipPath(circle);
  p->fillRect(picture, Qt::white);
  // The default figure stands in until the picture arrives.
  tixo::widgets::drawCover(*p,
                           state == tixo::chatlist::chat_list_row::ChatRowPictures::State::loaded
                               ? image
                               : VekoDefault::profile_default(),
                           picture);
  p->restore();
  p->setPen(QPen(QColor::fromRgba(kPictureBorder), 1));
  p->setBrush(Qt::NoBrush);
  // A pen one pixel wide is centred on its line, so the half-pixel inset keeps the ring's outer
  // edge on the 44-pixel circle instead of outside it.
  p->drawEllipse(picture.adjusted(0.5, 0.5, -0.5, -0.5));

  // The check circle.
  const bool checked = model->isChecked(index.row());
  const QRectF check(rect.right() - kSide - kCheck, rect.center().y() - kCheck / 2, kCheck, kCheck);
  tixo::widgets::paintGlyph(
      *p, checked ? tixo::widgets::Glyph::checkCircleOutline : tixo::widgets::Glyph::radioOff, check,
      checked ? QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor)
              : QColor::fromRgba(kUncheckedColor));

  // The texts between them.
  const qreal left = picture.right() + kPictureGap;
  // In a row 360 wide that starts at 0, the picture ends at 60 and the texts begin at 72; the
  // check circle begins at 318, which leaves 318 - 12 - 72 = 234. In a very narrow list the result
  // would be negative, hence the floor of zero.
  const qreal width = std::max<qreal>(0, check.left() - kCheckGap - left);
  const bool hasDescription = !row->texts.description.isEmpty();
  // Title and description are centred as one block, 21 + 17 = 38 high. Without a description the
  // title alone is centred.
  const qreal block = kTitleHeight + (hasDescription ? kDescriptionHeight : 0);
  const qreal top = rect.center().y() - block / 2;
  const QFont titleFont = tixo::widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Bold);
  p->setFont(titleFont);
  p->setPen(row->texts.titleColor);
  const QRectF titleBox(left, top, width, kTitleHeight);
  p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetricsF(titleFont).elidedText(row->texts.title, Qt::ElideRight, width));
  if (hasDescription) {
    const QFont descFont = tixo::widgets::lib_veko_ui::vekoFont(kDescriptionSize);
    p->setFont(descFont);
    p->setPen(row->texts.descriptionColor);
    // The description has room for one line only, so line breaks become blanks before the text is
    // shortened.
    const QString line = QString(row->texts.description).replace(u'\n', u' ');
    p->drawText(QRectF(left, titleBox.bottom(), width, kDescriptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(descFont).elidedText(line, Qt::ElideRight, width));
  }
  p->restore();
}

// --- the picker ---

UserPickerView::UserPickerView(tixo::chatlist::picker_rules::PickerKind kind, GroupMainPtr group,
                               QWidget* parent)
    : QWidget(parent), kind_(kind), group_(std::move(group)), checkModel_(&pickerCheckModel()) {
  // group_ is dereferenced without a check further on, so it must never be null.
  if (!group_) group_ = GroupMain::placeholder();
  setAutoFillBackground(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

UserPickerView::~UserPickerView() {
  // A picker that goes without its close control (the back key, its window
  // closing) leaves no marks behind either.
  if (checkModel_) {
    // Both connections go first, because clearing marks sends changed. By now the subclass part is
    // already destroyed, and rebuildBar() would call its title() and decorateBar().
    disconnect(checkModel_, nullptr, this, nullptr);
    if (model_) disconnect(checkModel_, nullptr, model_, nullptr);
    clearMarks(allEntries_);
  }
}

// To be called once, from the end of a subclass constructor, when the overrides and the members
// they read are in place.
void UserPickerView::begin() {
  rebuildBar();

  auto* searchRow = new QWidget(this);
  searchRow->setObjectName(QStringLiteral("pickerSearchRow"));
  auto* row = new QHBoxLayout(searchRow);
  row->setContentsMargins(16, 6, 16, 6);
  row->setSpacing(10);
  all_ = new QPushButton(getLocalizedLabel(QStringLiteral("all")), searchRow);
  all_->setObjectName(QStringLiteral("pickerAll"));
  all_->setFlat(true);
  all_->setFont(tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  all_->setCursor(Qt::PointingHandCursor);
  all_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 4px; color: black; }"));
  connect(all_, &QPushButton::clicked, this, [this] { toggleAll(); });
  row->addWidget(all_);
  search_ = new QLineEdit(searchRow);
  search_->setObjectName(QStringLiteral("pickerSearch"));
  search_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_user_hint")));
  search_->setClearButtonEnabled(true);
  search_->setFixedHeight(kSearchHeight);
  search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor::fromRgba(kSearchIconColor), QSize(18, 18))),
      QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
  row->addWidget(search_, 1);
  column_->addWidget(searchRow);

  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("pickerRows"));
  // The model and the delegate are children of the list and are deleted with it.
  model_ = new PickerListModel(checkModel_, list_);
  list_->setModel(model_);
  list_->setItemDelegate(
      new PickerRowDelegate(new tixo::chatlist::chat_list_row::ChatRowPictures(list_->viewport()), list_));
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The view's own selection is switched off because picks live in the check model and must
  // survive a reset of the rows.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setResizeMode(QListView::Adjust);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setAccessibleName(title());
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
  list_->installEventFilter(this);
  column_->addWidget(list_, 1);

  // Any change in the check model rebuilds the bar, including one that did not start in this
  // picker.
  if (checkModel_) connect(checkModel_, &VekoListCardModel::changed, this, [this] { rebuildBar(); });
  // Loading starts from the event loop and not inside the constructor, so whoever created the
  // picker can connect to loaded() first.
  tixo::Timer::singleShot(tixo::Millis{0}, this,
                          [this] { tixo::detach(start(), QStringLiteral("picker start")); });
}

// Never null: without a logged-in user it gives a new empty User, so callers may dereference it
// directly.
UserPtr UserPickerView::me() const {
  const UserPtr& u = VEKO_INTERFACE_INSTANCE().userinfo;
  return u ? u : std::make_shared<User>();
}

void UserPickerView::decorateBar(VekoNavigationBarOptions&) {}

// An empty task rather than none, so start() can await the hook without asking whether a subclass
// has one.
QCoro::Task<> UserPickerView::beforeCandidates() { co_return; }

void UserPickerView::logTap(const QString&, bool) {}

// Makes a whole new bar from the current count instead of changing the old one. Whoever alters
// selectedCount_ has to do so before this runs.
void UserPickerView::rebuildBar() {
  VekoNavigationBarOptions options;
  options.appbarTitleStyle =
      VekoTextStyle{tixo::widgets::lib_veko_ui::vekoFont(kBarTitleSize, QFont::Bold), Qt::black};
  options.label_number = selectedCount_;
  options.visible_complete = true;
  options.disable_complete = selectedCount_ < 1;
  QPointer<UserPickerView> self(this);
  // The handlers belong to the bar's options, so they hold a guarded pointer and do nothing once
  // the picker is gone.
  options.onTapCompleteEvent = [self] {
    if (self) tixo::detach(self->complete(), QStringLiteral("picker completion"));
  };
  options.onCloseEvent = [self] {
    if (self) self->closePicker();
  };
  decorateBar(options);
  auto* bar = new VekoNavigationBar(VekoAppBarType::invite, title(), std::move(options), this);
  if (bar_) {
    // replaceWidget() hands back the layout item of the old bar, which the caller owns and must
    // delete. The old bar itself is not deleted by this.
    delete column_->replaceWidget(bar_, bar);
    bar_->hide();
    // Deferred, because a tap on this very bar can lead here: its close handler clears the marks,
    // which sends changed and rebuilds the bar while the old one is still handling the tap.
    bar_->deleteLater();
  } else {
    column_->insertWidget(0, bar);
  }
  bar_ = bar;
}

// The order matters: the subclass may refresh the group before the candidates are read, and
// afterCandidates() needs the finished list. Each wait is followed by a check that the picker
// still exists.
QCoro::Task<> UserPickerView::start() {
  QPointer<UserPickerView> self(this);
  NotificationsProvider::setContext(this);
  auto preparing = beforeCandidates();
  co_await preparing;
  if (!self) co_return;
  auto building = update_userList_wholeData();
  co_await building;
  if (!self) co_return;
  afterCandidates();
  auto hiding = tixo::foundation::lib_veko_data_foundation::hideKeyboard();
  co_await hiding;
  if (!self) co_return;
  // Until now complete() did nothing and typed text was only stored. The refresh() that follows
  // applies a search entered while loading.
  loading_ = false;
  refresh();
  Q_EMIT loaded();
}

// Gathers everything the candidate rules read into one source and has no wait of its own, so the
// rooms, members and pool are all read in one go.
QCoro::Task<> UserPickerView::update_userList_wholeData() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  tixo::chatlist::picker_rules::CandidateSource source;
  source.me = me();
  source.groupCode = group_->groupCode;
  // Null chat entries are skipped, so the rules receive rooms only from chats that exist.
  for (const VekoChatDataPtr& chat : holder.getChatDataByGroupInfo(*group_))
    if (chat) source.rooms << chat->roomInfo();
  source.groupMembers = group_->getGroupMembers();
  for (const UserPtr& u : holder.userPool) source.pool << u;
  source.pick = [&holder](const QString& g, const QString& c) { return holder.PickUserFromPool(g, c); };
  allEntries_ = tixo::chatlist::picker_rules::candidates(kind_, source, exclusions());
  // Built with the search empty: the list of every candidate is in name order.
  tixo::chatlist::picker_rules::sortByUserName(allEntries_);
  co_return;
}

// Rebuilds the shown rows from allEntries_ and leaves marks and selected codes alone, so a pick
// hidden by a search is still picked when the search is cleared.
void UserPickerView::refresh() {
  shownEntries_ =
      searchText_.isEmpty() ? allEntries_ : tixo::chatlist::picker_rules::search(allEntries_, searchText_);
  tixo::chatlist::picker_rules::sortByUserName(shownEntries_);
  QList<PickerListModel::Row> rows;
  rows.reserve(shownEntries_.size());
  const UserPtr viewer = me();
  for (const UserPtr& u : std::as_const(shownEntries_))
    rows.append({u, tixo::chatlist::picker_rules::rowTexts(*u, *viewer)});
  model_->setRows(std::move(rows));
}

bool UserPickerView::isChecked(const QString& code) const {
  return checkModel_ && checkModel_->getCheckState(code);
}

// Keeps the codes unique, so that their number is the number of people picked. If A is picked and
// "all" then covers A and B, the list is A, B and the count 2, not 3.
void UserPickerView::add_selection(const QString& code) {
  if (!selectedCodes_.contains(code)) selectedCodes_.append(code);
}

void UserPickerView::remove_selection(const QString& code) { selectedCodes_.removeAll(code); }

// Negative rows do arrive here, for example from a key press with no current row, and are dropped.
// Whether the tap picks or unpicks is decided by the mark in the check model, not by the list of
// codes.
void UserPickerView::tapRow(int row) {
  if (row < 0 || row >= shownEntries_.size() || !checkModel_) return;
  const QString code = shownEntries_.at(row)->userCode;
  const bool checked = checkModel_->getCheckState(code);
  logTap(code, !checked);
  if (checked)
    remove_selection(code);
  else
    add_selection(code);
  logSelection();
  // Set before the model is updated, because that update sends changed and the bar is rebuilt from
  // this count. On a second pick the bar has to read 2 already.
  selectedCount_ = int(selectedCodes_.size());
  checkModel_->updateCheckState(code, !checked);
}

void UserPickerView::toggleAll() {
  if (!checkModel_) return;
  // The direction follows this flag and not the marks present: false after the flip checks every
  // shown row, true unchecks them. With 3 of 10 rows shown and one hidden row already picked,
  // checking all gives 4 codes, since hidden rows are left alone.
  selectAllState_ = !selectAllState_;
  VekoListCardModel::StateBatch batch;
  batch.reserve(shownEntries_.size());
  for (const UserPtr& u : std::as_const(shownEntries_)) {
    batch.emplace_back(u->userCode, !selectAllState_);
    if (selectAllState_)
      remove_selection(u->userCode);
    else
      add_selection(u->userCode);
  }
  selectedCount_ = int(selectedCodes_.size());
  checkModel_->updateCheckStateBatch(batch);
  // An empty batch notifies too; the bar follows the count either way.
  rebuildBar();
}

void UserPickerView::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  // Brings the field in line when the text did not come from typing. setText() leads back into
  // this method, but searchText_ is already equal, so the inner call returns at once.
  if (search_ && search_->text() != text) search_->setText(text);
  // Before loading has finished there is nothing to filter; start() refreshes at its end with the
  // stored text.
  if (!loading_) refresh();
}

// Removes only the marks in the model; the selected codes and the count stay as they are. That is
// enough when the sheet closes next, while flushCheckState() is for a picker that has to start
// afresh.
void UserPickerView::clearMarks(const QList<UserPtr>& users) {
  if (!checkModel_ || users.isEmpty()) return;
  VekoListCardModel::StateBatch batch;
  batch.reserve(users.size());
  for (const UserPtr& u : users)
    if (u) batch.emplace_back(u->userCode, false);
  checkModel_->updateCheckStateBatch(batch);
}

void UserPickerView::flushCheckState() {
  clearMarks(allEntries_);
  selectedCodes_.clear();
  selectedCount_ = 0;
  // The bar rebuilt by clearing the marks still showed the old count, so it is built once more now
  // that the count is 0.
  rebuildBar();
}

// The way out without a result: marks are cleared and no callback is run.
void UserPickerView::closePicker() {
  clearMarks(allEntries_);
  closeSheet();
}

void UserPickerView::closeSheet() {
  // Closing happens once; later calls return here, and complete() refuses to run once the flag is
  // set.
  if (closing_) return;
  closing_ = true;
  auto& nav = tixo::shell::navigator();
  // How the picker goes depends on how it is shown: the navigator pops it when it is the current
  // screen, a window of its own is closed and deleted, and an embedded widget is only deleted.
  // deleteLater() lets the handler or completion now running return first.
  if (nav.currentWidget() == this) {
    nav.pop();
  } else if (isWindow()) {
    close();
    deleteLater();
  } else {
    deleteLater();
  }
}

QCoro::Task<> UserPickerView::complete() {
  // completing_ stops a second tap from handing over the same pick while the first is still
  // waiting. The count is checked here as well as in the bar, which merely disables its control.
  if (loading_ || completing_ || closing_ || selectedCount_ < 1) co_return;
  QPointer<UserPickerView> self(this);
  completing_ = true;
  try {
    // An exception thrown inside the task is raised again at the wait, so it has to be awaited
    // inside the try block.
    auto completing = completion();
    co_await completing;
  } catch (const std::exception& e) {
    // The sheet stays open with its marks: the pick can be completed again.
    tixoDebugPrint(QStringLiteral("picker completion failed: ") + QString::fromUtf8(e.what()));
  }
  // Reset after success and failure alike. The guard is needed because a completion normally
  // closes the sheet, and the picker may be deleted before this line.
  if (self) self->completing_ = false;
}

bool UserPickerView::eventFilter(QObject* watched, QEvent* event) {
  // Space or Enter on the focused row picks it, as a tap does.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Without a current row the index is invalid and its row is -1, which tapRow() ignores. The
      // key is consumed either way, so the list does not act on it as well.
      tapRow(list_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
