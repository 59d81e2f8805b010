/*
 * Builds the screens for managing a room's or group's invitations and for showing a single
 * invitation card. The shared invitation pool is the meeting point: the list page starts a server
 * load into it, accepted status changes are written to it, and its changed signal makes the page
 * rebuild its rows from scratch. Rows hold no logic of their own for taps or status choices; they
 * emit signals, and the page decides whether to ask, call the server or open a card. Network work
 * runs in detached coroutines that may finish after the page is gone, so they write to the pool
 * and not to widgets. The card page looks up an existing invitation in the same pool.
 */
#include "membership/invitation_page.h"

#include "accounts/processing_form.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "membership/invitation_api.h"
#include "membership/invitation_card.h"
#include "membership/member_form_rules.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_icons.h"
#include "models/group_role_mapper.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/fit_text_label.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/popup_item.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace tixo::membership {

namespace {

constexpr int kDescriptionMax = 100;
// Counted in whole days, rounded down: an invitation 5 days and 23 hours past its expiry still
// shows, one 6 days past does not.
constexpr qint64 kShownDaysAfterExpiry = 5;
constexpr qint64 kGuideAnimationMs = 180;

// The converter reports an unknown name by throwing. Turning that into UNDEFINED lets the
// constructors and label helpers below call this in the middle of building widgets without
// handling exceptions themselves.
GroupType typeOf(const QString& name) {
  try {
    return GroupTypeConverter::fromServerCode(name);
  } catch (const std::exception&) {
    return GroupType::UNDEFINED;
  }
}

QLabel* smallLine(const QString& text, QWidget* parent, const QColor& color = QColor::fromRgba(0xFF505050u)) {
  auto* label = new QLabel(text, parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(12));
  label->setWordWrap(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("invitation_section_title"));
  label->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  return label;
}

}  // namespace

// The comparison is exact, and a status outside the four gives nullopt. Callers have to check for
// that: InvitationRow then draws its title in black and leaves out the selector.
std::optional<StatusLook> statusLook(const QString& status) {
  // The words in the user's language, a blank on either side as the
  // selector and its menu show them.
  const auto look = [](const char* action, const char* state, QRgb color) {
    // Adds the blanks in one place for both words. The row's menu trims the action again, while
    // the selector face keeps its blanks.
    const auto padded = [](const char* key) {
      return QLatin1Char(' ') + getLocalizedLabel(QString::fromLatin1(key)) + QLatin1Char(' ');
    };
    return StatusLook{padded(action), padded(state), QColor::fromRgba(color)};
  };
  if (status == RoomInvitation::kPending)
    return look("invitation_action_hold", "invitation_state_held", 0xFFFF9800u);
  if (status == RoomInvitation::kOpen)
    return look("invitation_action_open", "invitation_state_open", 0xFF4CAF50u);
  if (status == RoomInvitation::kClosed)
    return look("invitation_action_close", "invitation_state_closed", 0xFF505050u);
  if (status == RoomInvitation::kRevoked)
    return look("invitation_action_revoke", "invitation_state_deleted", 0xFFF44336u);
  return std::nullopt;
}

// Filters, splits and sorts without touching the pool or any widget, so the result depends on the
// arguments alone. Null entries are dropped here, which is what lets the sort below and
// InvitationRow dereference the pointers unchecked.
InvitationSections sectionsOf(const QList<RoomInvitationPtr>& list, const QString& myCode,
                              const tixo::DateTime& now) {
  InvitationSections out;
  for (const RoomInvitationPtr& inv : list) {
    if (!inv) continue;
    // An invitation expiring exactly now is no longer "after" now, so it enters this branch, but
    // with 0 days past it stays listed. Without an expiry the age test is skipped altogether.
    if (inv->expiresAt && !inv->expiresAt->isAfter(now)) {
      // The divisor is one day in microseconds. Integer division drops the started day: 5.9 days
      // past gives 5 and is kept, 6.0 gives 6 and is skipped.
      const qint64 daysPast = (now - *inv->expiresAt).count() / 86'400'000'000LL;
      if (daysPast > kShownDaysAfterExpiry) continue;
    }
    (inv->inviterCode == myCode ? out.mine : out.others).append(inv);
  }
  // Compares the texts, not the times, in descending order. An empty text is smaller than any
  // other, so invitations without one end up last.
  const auto newestFirst = [](const RoomInvitationPtr& a, const RoomInvitationPtr& b) {
    return a->createdAtText() > b->createdAtText();
  };
  // The stable sort keeps invitations with equal creation texts in the order the pool gave them,
  // so they do not swap places from one rebuild to the next.
  std::stable_sort(out.mine.begin(), out.mine.end(), newestFirst);
  std::stable_sort(out.others.begin(), out.others.end(), newestFirst);
  return out;
}

// Counts what a reader sees as characters, not UTF-16 units: an emoji made of several units counts
// once. The finder starts at position 0 and returns -1 past the end, so "abc" gives 3 and an empty
// text 0. A text of 120 graphemes gives 100.
int descriptionCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return std::min(count, kDescriptionMax);
}

// --- the guide panel ---

HelperGuideWidget::HelperGuideWidget(QString title, QString text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("invitation_guide"));
  // A plain QWidget subclass does not paint a style sheet background unless this attribute is set.
  // The object name above is what the sheet's selector matches, so the two have to change
  // together.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#invitation_guide { background: #33D1D7D4; border-radius: 12px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setWordWrap(true);
  titleLabel->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  titleLabel->setStyleSheet(QStringLiteral("color: #707070;"));
  titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 3);
  header->addWidget(titleLabel, 1);
  arrow_ = new QLabel(this);
  arrow_->setPixmap(tintedIcon(QStringLiteral("expand_more"), QColor::fromRgba(0xFF707070u), 20));
  header->addWidget(arrow_);
  auto* faces = new QLabel(this);
  faces->setPixmap(originalIcon(QStringLiteral("faces"), 36, 36));
  header->addWidget(faces);
  column->addLayout(header);
  text_ = new QLabel(text, this);
  text_->setObjectName(QStringLiteral("invitation_guide_text"));
  text_->setWordWrap(true);
  text_->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Light));
  // The collapsed state, matching the initial value of expanded_: no height, and hidden so that
  // the layout leaves no gap for it.
  text_->setMaximumHeight(0);
  text_->hide();
  column->addWidget(text_);
  animation_ = new tixo::Timer(this);
  animation_->setInterval(tixo::Millis(16));
  connect(animation_, &tixo::Timer::timeout, this, &HelperGuideWidget::step);
}

// Flips the state first, because step() reads expanded_ to know which way to move. The label has
// to be visible while its height changes in either direction; step() hides it again once a
// collapse has finished.
void HelperGuideWidget::toggle() {
  expanded_ = !expanded_;
  arrow_->setPixmap(tintedIcon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                               QColor::fromRgba(0xFF707070u), 20));
  text_->show();
  animationStart_ = tixo::clock::monotonicMs();
  animation_->start();
  // Draws the first frame at once instead of waiting for the first timer tick.
  step();
}

// Derives the height from the elapsed time, not from the number of ticks, so late ticks do not
// lengthen the animation. For a text 80 pixels high, 45 of the 180 ms give t = 0.25 and an eased
// value of 0.125: the height is 10 when expanding and 70 when collapsing.
void HelperGuideWidget::step() {
  const qreal t = qMin<qreal>(1.0, (tixo::clock::monotonicMs() - animationStart_) / qreal(kGuideAnimationMs));
  const qreal eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
  // Measured anew at each step, since the wrapped height depends on the current width. The width
  // is kept at 1 or more, and a negative result is treated as 0 below.
  const int full = text_->heightForWidth(qMax(1, text_->width()));
  const qreal share = expanded_ ? eased : 1.0 - eased;
  text_->setMaximumHeight(int(qMax(0, full) * share));
  // At the end the limit is lifted, not left at the measured height, so the open text can still
  // grow when a narrower window wraps it into more lines.
  if (t >= 1.0) {
    animation_->stop();
    text_->setMaximumHeight(expanded_ ? QWIDGETSIZE_MAX : 0);
    text_->setVisible(expanded_);
  }
}

void HelperGuideWidget::mousePressEvent(QMouseEvent* event) {
  // Limits the toggle to the header band: the 15 pixel top margin plus 40 pixels. A press at y =
  // 54 toggles, one at y = 55 does not, so pressing the open text further down leaves it open.
  if (event->position().y() < 15 + 40) toggle();
  QWidget::mousePressEvent(event);
}

// --- one invitation in the lists ---

InvitationRow::InvitationRow(RoomInvitationPtr invitation, QString groupTypeName, bool wholeGroup,
                             QWidget* parent)
    : QWidget(parent), invitation_(std::move(invitation)), wholeGroup_(wholeGroup) {
  // The invitation must not be null, as it is read straight away. The row is a snapshot: it does
  // not follow later changes of the invitation, and the page replaces it with a new row when the
  // pool changes.
  setObjectName(QStringLiteral("invitation_row"));
  setCursor(Qt::PointingHandCursor);
  const std::optional<StatusLook> look = statusLook(invitation_->status);
  const QColor color = look ? look->color : QColor(Qt::black);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 10, 4, 10);
  column->setSpacing(3);
  auto* titleRow = new QHBoxLayout;
  title_ = new QLabel(member_form::userTypeLabel(typeOf(groupTypeName), invitation_->userType), this);
  title_->setObjectName(QStringLiteral("invitation_row_title"));
  title_->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  QPalette pal = title_->palette();
  pal.setColor(QPalette::WindowText, color);
  title_->setPalette(pal);
  titleRow->addWidget(title_);
  titleRow->addStretch();
  // A status without a look and a revoked one get no selector, which makes revoking final as far
  // as this row is concerned.
  if (look && invitation_->status != RoomInvitation::kRevoked) {
    selector_ = new QToolButton(this);
    selector_->setObjectName(QStringLiteral("invitation_status"));
    selector_->setText(look->state);
    selector_->setPopupMode(QToolButton::InstantPopup);
    selector_->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; border: none; }"
                                            "QToolButton::menu-indicator { image: none; }")
                                 .arg(color.name()));
    // Each status in its own colour, as the selector shows the chosen one.
    auto* menu = new QMenu(selector_);
    // The menu entries reach the row through a guarded pointer, so an entry triggered after the
    // row has been deleted does nothing.
    QPointer<InvitationRow> self(this);
    for (const QString& status : RoomInvitation::selectableStatuses()) {
      // Dereferenced without a check: each selectable status has to be one that statusLook()
      // knows. Whoever adds a selectable status must add its look as well.
      const StatusLook entry = *statusLook(status);
      PopupItemLook itemLook;
      itemLook.labelWidth = 0;
      itemLook.labelColor = entry.color.rgba();
      const TixoPopupMenuItem item(
          [self, menu, status] {
            // The menu closes before the signal goes out, because the receiver may answer with a
            // confirmation dialog, which should not compete with an open popup.
            menu->close();
            if (self) Q_EMIT self->statusChosen(status);
          },
          entry.action.trimmed(), std::nullopt, itemLook);
      QWidgetAction* action = item.toAction(menu);
      action->setData(status);
      menu->addAction(action);
    }
    selector_->setMenu(menu);
    titleRow->addWidget(selector_);
  }
  column->addLayout(titleRow);

  // Keeps each label in lines_ as well as in the layout, so that lines() returns the texts in the
  // order shown.
  const auto addLine = [this, column](const QString& text, const QColor& c = QColor::fromRgba(0xFF505050u)) {
    QLabel* line = smallLine(text, this, c);
    lines_.append(line);
    column->addWidget(line);
  };
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // The creator is named on other members' invitations only; on the user's own the line would say
  // nothing new.
  if (!models::model_user::isMyCode(invitation_->inviterCode)) {
    addLine(
        getLocalizedLabel(QStringLiteral("creator")) + QStringLiteral(": ") +
        getUserNameFromInfomation(holder.PickUserFromPool(invitation_->groupCode, invitation_->inviterCode)));
  }
  addLine(
      getLocalizedLabel(QStringLiteral("creation_date")) + QStringLiteral(": ") +
      // The day stays even for today's: a card is read days later too.
      getLocalTimeFormatString(invitation_->createdAt ? invitation_->createdAt->toStoredString() : QString(),
                               foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat,
                               foundation::lib_veko_data_foundation::NearDate::year));
  // The colour test looks for the expired word anywhere in the status instead of comparing the
  // whole text, so a status that merely includes it turns red too.
  addLine(getLocalizedLabel(QStringLiteral("expiration_label")) + QStringLiteral(": ") +
              invitation_->getRemainingTimeText(),
          invitation_->status.contains(RoomInvitation::kExpired) ? QColor::fromRgba(0xFFFF0000u)
                                                                 : QColor::fromRgba(0xFF505050u));
  if (invitation_->description && !invitation_->description->isEmpty()) {
    addLine(getLocalizedLabel(QStringLiteral("description")) + QStringLiteral(": ") +
            *invitation_->description);
  }
}

QString InvitationRow::titleText() const { return title_->text(); }

QStringList InvitationRow::lines() const {
  QStringList out;
  for (const QLabel* l : lines_) out << l->text();
  return out;
}

// The faint background mark is a square at the right edge, centred vertically and at most 96
// pixels high. A row 120 pixels high gets a 96 pixel mark at y = 12, a row of 60 pixels a 60 pixel
// mark at y = 0. The labels are child widgets and so paint over it.
void InvitationRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int mark = qMin(height(), 96);
  painter.drawPixmap(width() - mark, (height() - mark) / 2,
                     tintedIcon(wholeGroup_ ? QStringLiteral("qr") : QStringLiteral("chat_bubbles"),
                                QColor(0, 0, 0, 8), mark));
}

// Reacts to the release, and only inside the row, so the user can cancel a tap by dragging away
// before letting go.
void InvitationRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
  QWidget::mouseReleaseEvent(event);
}

// --- the management page ---

RoomInvitationPage::RoomInvitationPage(QString groupcode, QString groupTypeName, QString roomcode,
                                       QWidget* parent)
    : QWidget(parent),
      groupcode_(std::move(groupcode)),
      groupTypeName_(std::move(groupTypeName)),
      roomcode_(std::move(roomcode)) {
  setObjectName(QStringLiteral("RoomInvitationPage"));
  // Has to be set before the navigation bar is built, because pageTitle() reads it.
  wholeGroup_ = roomcode_ == RoomInvitation::kWholeGroup;
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(removedAppbar(this));
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, pageTitle(), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(16, 0, 16, 0);
  inner->setSpacing(0);

  lists_ = new QWidget(body);
  listsLayout_ = new QVBoxLayout(lists_);
  listsLayout_->setContentsMargins(0, 0, 0, 0);
  listsLayout_->setSpacing(0);
  inner->addWidget(lists_);

  // The creation panel.
  auto* panel = new QFrame(body);
  panel->setObjectName(QStringLiteral("invitation_creation_panel"));
  panel->setStyleSheet(
      QStringLiteral("#invitation_creation_panel { background: #EAF3FC; border-radius: 16px; }"));
  auto* p = new QVBoxLayout(panel);
  p->setContentsMargins(16, 16, 16, 16);
  p->setSpacing(10);
  auto* roleRow = new QHBoxLayout;
  roleDescription_ = new QLabel(panel);
  roleDescription_->setObjectName(QStringLiteral("invitation_role_description"));
  roleDescription_->setWordWrap(true);
  roleDescription_->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  roleRow->addWidget(roleDescription_, 1);
  roleSelector_ = new QComboBox(panel);
  roleSelector_->setObjectName(QStringLiteral("invitation_role"));
  roleSelector_->setFixedWidth(128);
  roleSelector_->setFrame(false);
  const QColor roleColors[] = {QColor::fromRgba(0xFF4CAF50u), QColor::fromRgba(0xFFFF5252u),
                               QColor::fromRgba(0xFF448AFFu)};
  // Position in roleColors: the colours stand in the same order as the codes "1", "2", "3" in the
  // loop. The code travels as item data, so the lookups in selectRole() do not depend on the
  // translated label.
  int i = 0;
  for (const char* code : {"1", "2", "3"}) {
    roleSelector_->addItem(roleLabel(QString::fromLatin1(code)), QString::fromLatin1(code));
    roleSelector_->setItemData(i, roleColors[i], Qt::ForegroundRole);
    ++i;
  }
  // Connected after the items are in. Adding the first item to an empty combo box makes it current
  // and emits this signal, which would replace the default role_ with "1".
  connect(roleSelector_, &QComboBox::currentIndexChanged, this,
          [this](int index) { selectRole(roleSelector_->itemData(index).toString()); });
  roleRow->addWidget(roleSelector_, 0, Qt::AlignTop);
  p->addLayout(roleRow);
  description_ = new QPlainTextEdit(panel);
  description_->setObjectName(QStringLiteral("invitation_description_field"));
  description_->setPlaceholderText(getLocalizedLabel(QStringLiteral("invitation_description_hint")));
  description_->setFixedHeight(5 * 20 + 16);
  description_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border-radius: 8px; }"));
  p->addWidget(description_);
  counter_ = new QLabel(panel);
  counter_->setObjectName(QStringLiteral("invitation_counter"));
  counter_->setAlignment(Qt::AlignRight);
  counter_->setStyleSheet(QStringLiteral("color: #707070;"));
  p->addWidget(counter_);
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    counter_->setText(
        QStringLiteral("%1 / %2").arg(descriptionCount(descriptionText())).arg(kDescriptionMax));
  });
  // Set by hand, because textChanged does not fire for a field that simply starts out empty.
  counter_->setText(QStringLiteral("0 / %1").arg(kDescriptionMax));
  auto* instruction = new QHBoxLayout;
  auto* personAdd = new QLabel(panel);
  personAdd->setPixmap(tintedIcon(QStringLiteral("person_add"), QColor::fromRgba(0xFF505050u), 18));
  instruction->addWidget(personAdd);
  // One line, scaled down where the panel is narrow.
  auto* instructionText =
      new tixo::widgets::FitTextLabel(getLocalizedLabel(QStringLiteral("invitation_instruction")),
                                      widgets::lib_veko_ui::vekoFont(12), 8, panel);
  instructionText->setObjectName(QStringLiteral("invitation_instruction"));
  instruction->addWidget(instructionText, 1);
  p->addLayout(instruction);
  CustomButtonOptions create;
  create.buttonColor = Qt::black;
  create.function = [this] { openCreation(); };
  auto* createButton = widgets::custom_button::buildCustomButton(
      getLocalizedLabel(QStringLiteral("invitation_creation")), create, panel);
  createButton->setObjectName(QStringLiteral("invitation_create"));
  createButton->setFixedHeight(44);
  p->addWidget(createButton);
  inner->addSpacing(8);
  inner->addWidget(panel);
  inner->addSpacing(10);
  inner->addWidget(new HelperGuideWidget(getLocalizedLabel(QStringLiteral("invitation_policy_title")),
                                         getLocalizedLabel(QStringLiteral("invitation_policy_text")), body));
  inner->addSpacing(256);
  inner->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // Applies the default role. The combo box still stands on its first entry, so this call moves it
  // to the entry for role_ and fills in the description. It needs both widgets, hence its place
  // after the panel.
  selectRole(role_);
  // The route by which loaded invitations and status changes reach the screen. It is connected
  // before the load starts, and the call below shows what the pool already holds while the answer
  // is pending.
  connect(&RoomInvitationPoolProvider::instance(), &RoomInvitationPoolProvider::changed, this,
          &RoomInvitationPage::rebuildLists);
  rebuildLists();
  processing_ = std::make_unique<tixo::accounts::ProcessingOverlay>(this, std::function<bool()>{});
  tixo::detach(fetchInvitations(), QStringLiteral("RoomInvitationPage.fetchInvitations"));
}

// Defined here, where ProcessingOverlay is a complete type; the header only declares it forward,
// and unique_ptr cannot delete an incomplete type.
RoomInvitationPage::~RoomInvitationPage() = default;

// An empty room code stands for the whole group. The page is returned without a parent, so the
// caller has to take ownership.
QWidget* RoomInvitationPage::fromArgs(const tixo::routes::RoomInvitationArgs& args) {
  return new RoomInvitationPage(args.groupcode, args.groupType,
                                args.roomcode.isEmpty() ? RoomInvitation::kWholeGroup : args.roomcode);
}

QString RoomInvitationPage::pageTitle() const {
  return getLocalizedLabel(wholeGroup_ ? QStringLiteral("group_invitation_creation")
                                       : QStringLiteral("invitation_creation"));
}

QString RoomInvitationPage::roleLabel(const QString& usertype) const {
  return member_form::userTypeLabel(typeOf(groupTypeName_), usertype);
}

// Serves both directions: the combo box calls it after a user's choice, and code calls it to set a
// role. A role that is not in the list leaves the combo box where it is, while role_ and the
// description still take the new value.
void RoomInvitationPage::selectRole(const QString& role) {
  role_ = role;
  const int index = roleSelector_->findData(role);
  if (index >= 0 && roleSelector_->currentIndex() != index) {
    // Without the blocker, setCurrentIndex() would signal back into this method and do the work a
    // second time.
    const QSignalBlocker block(roleSelector_);
    roleSelector_->setCurrentIndex(index);
  }
  roleDescription_->setText(
      getGroupRoleDisplay(typeOf(groupTypeName_), models::model_user::userTypeFromText(role)).description);
}

QString RoomInvitationPage::roleDescription() const { return roleDescription_->text(); }
QString RoomInvitationPage::descriptionText() const { return description_->toPlainText(); }
void RoomInvitationPage::setDescriptionText(const QString& text) { description_->setPlainText(text); }
QString RoomInvitationPage::counterText() const { return counter_->text(); }
bool RoomInvitationPage::showsProcessing() const { return processing_ && processing_->isShown(); }

QList<InvitationRow*> RoomInvitationPage::rows() const { return lists_->findChildren<InvitationRow*>(); }

QStringList RoomInvitationPage::sectionTitles() const {
  QStringList out;
  for (QLabel* l : lists_->findChildren<QLabel*>(QStringLiteral("invitation_section_title")))
    out << l->text();
  return out;
}

// Throws away all rows and builds them again from the pool, so no row has to be matched with its
// changed invitation.
void RoomInvitationPage::rebuildLists() {
  // takeAt() hands over the layout item, and deleting that item does not delete its widget, so the
  // widget is retired separately. Spacings have no widget.
  while (QLayoutItem* item = listsLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) retireWidget(w);
    delete item;
  }
  const QString me = models::model_hooks::loggedInUser()->userCode;
  const InvitationSections sections =
      sectionsOf(RoomInvitationPoolProvider::instance().getInvitesByRoom(groupcode_, roomcode_), me,
                 tixo::DateTime::now());
  const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  // With no current group the user counts as a non-administrator and sees just the section of
  // their own invitations.
  const bool admin = current && current->isGroupAdmin;
  const auto addSection = [this](const QString& title, const QList<RoomInvitationPtr>& list) {
    listsLayout_->addSpacing(24);
    listsLayout_->addWidget(sectionTitle(title, lists_));
    for (int i = 0; i < list.size(); ++i) {
      if (i > 0) {
        auto* divider = new QFrame(lists_);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #40D0D0D0;"));
        listsLayout_->addWidget(divider);
      }
      auto* row = new InvitationRow(list[i], groupTypeName_, wholeGroup_, lists_);
      // The lambda keeps its own copy of the pointer, because the section lists are locals that
      // are gone by the time the user picks a status.
      connect(row, &InvitationRow::statusChosen, this, [this, inv = list[i]](const QString& status) {
        tixo::detach(changeStatus(inv, status), QStringLiteral("RoomInvitationPage.changeStatus"));
      });
      connect(row, &InvitationRow::tapped, this, [this, inv = list[i]] { openInvitation(inv); });
      listsLayout_->addWidget(row);
    }
  };
  if (!sections.mine.isEmpty())
    addSection(getLocalizedLabel(QStringLiteral("my_created_invitations")), sections.mine);
  if (admin && !sections.others.isEmpty())
    addSection(getLocalizedLabel(QStringLiteral("invitations_by_others")), sections.others);
  listsLayout_->addSpacing(24);
}

QCoro::Task<> RoomInvitationPage::fetchInvitations() {
  // Copied into the coroutine, since the page may be destroyed during the co_await and its members
  // gone with it. Nothing after that point may use this.
  const QString groupcode = groupcode_;
  const QString roomcode = roomcode_;
  // The load lands in the pool whenever it completes, also after the page closed.
  try {
    InvitationClient client;
    auto loading = client.getInvitations(groupcode, roomcode);
    const tixo::api::HttpResult answer = co_await loading;
    // A refused request takes the same way out as a failed one: it is logged below, and the pool
    // keeps what it had.
    if (!answer.ok())
      throw std::runtime_error(
          (getLocalizedLabel(QStringLiteral("서버 오류: ")) + answer.text()).toStdString());
    std::optional<QList<RoomInvitationPtr>> list = readInvitationList(answer);
    // No readable list leaves the pool alone, whereas an empty list is stored and so clears the
    // entries for this room.
    if (list) RoomInvitationPoolProvider::instance().setInvitations(groupcode, roomcode, std::move(*list));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대장 목록을 불러오지 못했습니다: ") + QString::fromUtf8(e.what()));
  }
}

// Both parameters are taken by value, because the coroutine goes on after the signal that
// delivered the status has returned. Choosing the current status again ends here without a
// request.
QCoro::Task<> RoomInvitationPage::changeStatus(RoomInvitationPtr invitation, QString status) {
  if (!invitation || status == invitation->status) co_return;
  QPointer<RoomInvitationPage> self(this);
  if (status == RoomInvitation::kRevoked) {
    ChoiceRequest ask;
    ask.title = getLocalizedLabel(QStringLiteral("revoke_invitation"));
    ask.text = getLocalizedLabel(QStringLiteral("revoke_invitation_confirm"));
    ask.buttons = {getLocalizedLabel(QStringLiteral("cancel")), getLocalizedLabel(QStringLiteral("revoke"))};
    ask.name = QStringLiteral("revoke_confirmation");
    auto asking = askChoice(this, ask);
    const int choice = co_await asking;
    // The answer is the index in the buttons above: 0 is cancel, 1 is revoke. Anything but 1
    // leaves the invitation as it is, so the order of the buttons must not change without this
    // test.
    if (choice != 1) co_return;
  }
  try {
    InvitationClient client;
    auto sending = client.setStatus(invitation->requestId, status);
    const tixo::api::HttpResult answer = co_await sending;
    // The pool changes only after the server has accepted, so a refused or failed request leaves
    // the old status on show. The page is not touched here, as it may have closed in the meantime.
    if (answer.ok()) RoomInvitationPoolProvider::instance().updateStatus(invitation->requestId, status);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대장 상태 변경 실패: ") + QString::fromUtf8(e.what()));
  }
  Q_UNUSED(self);
}

// The trimmed text is read into the arguments before the field is cleared, so the order of the two
// statements matters. A message of blanks only is passed on as an empty one.
void RoomInvitationPage::openCreation() {
  tixo::shell::navigator().push(tixo::routes::InvitationCardArgs{.mode = QStringLiteral("create"),
                                                                 .groupcode = groupcode_,
                                                                 .groupType = groupTypeName_,
                                                                 .roomcode = roomcode_,
                                                                 .role = role_,
                                                                 .description = descriptionText().trimmed()});
  // The card creates its invitation as it opens: the text went with it, so
  // the field starts empty again and a second tap does not repeat it.
  description_->clear();
}

// Administrators also see other members' invitations, but a tap on one of those brings up a notice
// in place of the card. For the user's own, just the request id is passed; the card page finds the
// invitation itself.
void RoomInvitationPage::openInvitation(const RoomInvitationPtr& invitation) {
  if (!invitation) return;
  if (models::model_user::isMyCode(invitation->inviterCode)) {
    tixo::shell::navigator().push(tixo::routes::InvitationCardArgs{.mode = QStringLiteral("review"),
                                                                   .groupcode = groupcode_,
                                                                   .groupType = groupTypeName_,
                                                                   .roomcode = roomcode_,
                                                                   .requestId = invitation->requestId});
    return;
  }
  tixo::detach(showNotice(this, getLocalizedLabel(QStringLiteral("share_permission_notice_title")),
                          getLocalizedLabel(QStringLiteral("share_permission_notice_body"))),
               QStringLiteral("RoomInvitationPage.permissionNotice"));
}

void RoomInvitationPage::mousePressEvent(QMouseEvent* event) {
  // A tap beside the controls takes the keyboard away.
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

// --- the page of one card ---

InvitationCardPage::InvitationCardPage(const tixo::routes::InvitationCardArgs& args, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("RoomInvitationCardPage"));
  setAutoFillBackground(true);
  RoomInvitationQRWidget::Options options;
  options.groupcode = args.groupcode;
  options.groupTypeName = args.groupType;
  // Normalised before the pool lookup below, so that an empty room code searches under the same
  // code that the list page uses.
  options.roomcode = args.roomcode.isEmpty() ? RoomInvitation::kWholeGroup : args.roomcode;
  options.role = args.role;
  options.description = args.description;
  options.mode = args.mode;
  // Review mode needs the invitation to be in the pool already, as nothing is loaded here. If the
  // id is not found, options.invitation keeps its default value and the card is built with that.
  if (options.mode == QLatin1String("review")) {
    const QString& id = args.requestId;
    for (const RoomInvitationPtr& inv :
         RoomInvitationPoolProvider::instance().getInvitesByRoom(options.groupcode, options.roomcode))
      if (inv && inv->requestId == id) options.invitation = inv;
  }
  title_ = getLocalizedLabel(options.roomcode == RoomInvitation::kWholeGroup
                                 ? QStringLiteral("group_invitation")
                                 : QStringLiteral("chatroom_invitation"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, title_, {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* centre = new QHBoxLayout(body);
  centre->setContentsMargins(8, 8, 8, 8);
  // Owned by body through Qt's parent chain; card_ is a plain pointer that stays valid as long as
  // the page keeps its content.
  card_ = new RoomInvitationQRWidget(options, body);
  centre->addStretch();
  centre->addWidget(card_, 0, Qt::AlignTop);
  centre->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  processing_ = std::make_unique<tixo::accounts::ProcessingOverlay>(this, std::function<bool()>{});
}

// Out of line for the same reason as the list page's destructor: the unique_ptr member needs the
// complete ProcessingOverlay.
InvitationCardPage::~InvitationCardPage() = default;

// Ties each argument type to the function that builds its page. The pages above open each other by
// pushing such arguments, so this has to run before the first push.
void installInvitationPages() {
  tixo::shell::registerScreen<tixo::routes::RoomInvitationArgs>(&RoomInvitationPage::fromArgs);
  tixo::shell::registerScreen<tixo::routes::InvitationCardArgs>(
      [](const tixo::routes::InvitationCardArgs& args) -> QWidget* { return new InvitationCardPage(args); });
}
}  // namespace tixo::membership
