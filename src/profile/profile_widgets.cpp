/*
 * Builds the profile page's row of action buttons and the row shown for one related person. The
 * action row asks the profile rules which entries apply and ties each to a handler from its
 * caller, while the relation row starts its conversations and calls itself through
 * profile_actions. Both read the current group when they are built to decide on the call buttons.
 * Both also share the socket service's isCalling flag: call buttons fade while it is set and are
 * refreshed by the service's two signals, but fading does not disable them.
 */
#include "profile/profile_widgets.h"
#include "widgets/profile_item_widget.h"

#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "profile/profile_actions.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using tixo::widgets::NetworkPictureWidget;
using tixo::widgets::TextLines;

namespace tixo::widgets::profile_widgets {

// Without a label the button shows the icon alone, and the icon's name becomes the accessible name
// so that a screen reader still has a text to announce.
QToolButton* labelledIconButton(const QString& icon, const QString& label, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setToolButtonStyle(label.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
  b->setIcon(QIcon(VekoIcons::tinted(icon, Qt::white, QSize(24, 24))));
  b->setIconSize(QSize(24, 24));
  b->setText(label);
  b->setAccessibleName(label.isEmpty() ? icon : label);
  b->setFont(lib_veko_ui::vekoFont(14));
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoRaise(true);
  b->setStyleSheet(
      QStringLiteral("QToolButton { color: white; border: none; background: transparent; "
                     "padding-top: 4px; } QToolButton:hover { background: rgba(255,255,255,28); "
                     "border-radius: 10px; }"));
  return b;
}

}  // namespace tixo::widgets::profile_widgets

namespace {

// False when nobody is logged in, so the shown user then counts as another member.
bool isMe(const User& user) {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me && me->userCode == user.userCode;
}

// Can be called any number of times on the same widget: the first call installs the opacity
// effect, later ones find it and only set the value. The widget owns the effect, and
// setGraphicsEffect deletes one installed before, so an effect of another kind on the widget would
// be replaced.
void dimWhileCalling(QWidget* w) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(effect);
  }
  effect->setOpacity(VEKO_SOCKETSERVICE_INSTANCE().isCalling ? kCallingOpacity : 1.0);
}

}  // namespace

// --- action row ---

ProfileFunctionsWidget::ProfileFunctionsWidget(UserPtr user, ProfileItemWidgetType profileType,
                                               bool inPersonalRoom, Handlers handlers, QWidget* parent)
    : QWidget(parent), handlers_(std::move(handlers)) {
  setObjectName(QStringLiteral("ProfileFunctionsWidget"));
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  const bool me = user && isMe(*user);
  // The facts are filled by position, so the values must follow the order of the fields in
  // ActionRowFacts; two swapped flags would still compile. Without a current group both call flags
  // are false and no call button is built.
  entries_ = tixo::profile::profile_rules::actionEntries(tixo::profile::profile_rules::ActionRowFacts{
      me, inPersonalRoom, profileType, group && group->enable_teethTalk, group && group->enable_faceTalk});
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(0);
  int n = 0;
  // Adds exactly one button per entry and in the same order, so entries_[i] and buttons_[i] belong
  // together. button() and refreshCalling() rely on that, and skipping an entry here would shift
  // their results.
  for (tixo::profile::profile_rules::ActionEntry e : entries_) {
    QString icon;
    std::function<void()> action;
    switch (e) {
      case tixo::profile::profile_rules::ActionEntry::chat:
        icon = QStringLiteral("chat_bubble");
        action = handlers_.onTapConversation;
        break;
      case tixo::profile::profile_rules::ActionEntry::edit:
        icon = QStringLiteral("edit");
        action = handlers_.onTapEdit;
        break;
      case tixo::profile::profile_rules::ActionEntry::voiceCall:
        icon = QStringLiteral("phone");
        action = handlers_.onTapTeethTalk;
        break;
      case tixo::profile::profile_rules::ActionEntry::videoCall:
        icon = QStringLiteral("videocam");
        action = handlers_.onTapFaceTalk;
        break;
    }
    auto* b = tixo::widgets::profile_widgets::labelledIconButton(
        icon, getLocalizedLabel(tixo::profile::profile_rules::actionLabelKey(e, me)), this);
    // The number is the position in the row, not the kind of action: on the member's own page
    // profile_action_1 is edit, while on another member's page with chat and voice allowed it is
    // the voice call.
    b->setObjectName(QStringLiteral("profile_action_%1").arg(n++));
    b->setMinimumHeight(64);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, [action] {
      // A handler the caller left empty makes the click do nothing; calling an empty std::function
      // would throw.
      if (action) action();
    });
    row->addWidget(b, 1);
    buttons_ << b;
  }
  connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::changed, this,
          &ProfileFunctionsWidget::refreshCalling);
  // The desktop's flag changes without the change notification.
  connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::callingChanged, this,
          &ProfileFunctionsWidget::refreshCalling);
  // The signals report later changes only, so a row built during a call has to be dimmed once
  // here, after its buttons exist.
  refreshCalling();
}

QToolButton* ProfileFunctionsWidget::button(tixo::profile::profile_rules::ActionEntry entry) const {
  const qsizetype i = entries_.indexOf(entry);
  // An entry that does not apply to this member has no button, so callers must expect null.
  return i < 0 ? nullptr : buttons_.value(i);
}

void ProfileFunctionsWidget::refreshCalling() {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i] == tixo::profile::profile_rules::ActionEntry::voiceCall ||
        entries_[i] == tixo::profile::profile_rules::ActionEntry::videoCall)
      dimWhileCalling(buttons_[i]);
  }
}

// --- relation row ---

UserRelationProfileWidget::UserRelationProfileWidget(tixo::profile::profile_rules::RelationRow row,
                                                     ProfileItemWidgetType profileType, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), profileType_(profileType) {
  setObjectName(QStringLiteral("UserRelationProfileWidget"));
  // Uses the rules' constant, as the buttons below do, so the row stays 80 high whatever its texts
  // need. The panel's drag limits are worked out from the height of these rows.
  setFixedHeight(int(tixo::profile::profile_rules::kRelationRowHeight));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(16, 0, 16, 0);
  line->setSpacing(0);

  tixo::widgets::PictureLook look;
  look.boxRadii = tixo::widgets::allCorners(14);
  look.clipRadii = look.boxRadii;
  look.fill = QColor(60, 60, 60);
  look.errorImage = VekoDefault::profile_default();
  avatar_ = new NetworkPictureWidget(look, this);
  avatar_->setFixedSize(48, 48);
  avatar_->setAddress(row_.imageUrl);
  line->addWidget(avatar_);
  line->addSpacing(10);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(5);
  texts->addStretch(1);
  texts->addWidget(new TextLines(getUserNameFromInfomation(row_.user),
                                 tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Bold), Qt::white, 1,
                                 Qt::AlignLeft, TextLines::Overflow::ellipsis, this));
  texts->addWidget(new TextLines(row_.subtitle, tixo::widgets::lib_veko_ui::vekoFont(12),
                                 QColor(255, 255, 255, 191), 1, Qt::AlignLeft, TextLines::Overflow::ellipsis,
                                 this));
  texts->addStretch(1);
  line->addLayout(texts, 1);

  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  const QPointer<UserRelationProfileWidget> self(this);
  // Captures the constructor's locals by reference, which holds only because it is called before
  // the constructor returns. The click handlers passed to it run much later and therefore take
  // their values by copy.
  const auto add = [&](const QString& name, const QString& icon, std::function<void()> action, bool call) {
    auto* b = tixo::widgets::profile_widgets::labelledIconButton(icon, QString(), this);
    b->setObjectName(name);
    b->setFixedSize(44, int(tixo::profile::profile_rules::kRelationRowHeight));
    connect(b, &QToolButton::clicked, this, std::move(action));
    if (call) {
      dimWhileCalling(b);
      // The button is the context object of both connections, so they end with it and the captured
      // pointer is not used after its deletion.
      connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::changed, b,
              [b] { dimWhileCalling(b); });
      connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::callingChanged, b,
              [b] { dimWhileCalling(b); });
    }
    line->addWidget(b);
    buttons_ << b;
  };
  const UserPtr person = row_.user;
  add(
      QStringLiteral("relation_message"), QStringLiteral("chat_bubble"),
      [this, person] {
        tixo::detach(tixo::profile::profile_actions::onTapConversation(
                         this, person, profileType_, tixo::profile::profile_actions::Origin::row, {}),
                     QStringLiteral("UserRelationProfileWidget.onTapConversation"));
      },
      false);
  // Read once while the row is built and copied into the call handlers, so a later change of the
  // logged-in record's group code does not reach them. It is "0" when nobody is logged in.
  const QString myGroup = VEKO_INTERFACE_INSTANCE().userinfo ? VEKO_INTERFACE_INSTANCE().userinfo->groupCode
                                                             : QStringLiteral("0");
  if (group && group->enable_teethTalk) {
    add(
        QStringLiteral("relation_voice"), QStringLiteral("phone"),
        [this, person, myGroup] {
          // The false asks for a voice call; the video button below passes true and is otherwise
          // the same.
          tixo::detach(tixo::profile::profile_actions::startCall(this, person, false, myGroup,
                                                                 tixo::profile::profile_actions::Origin::row),
                       QStringLiteral("UserRelationProfileWidget.onTapTeethTalk"));
        },
        true);
  }
  if (group && group->enable_faceTalk) {
    add(
        QStringLiteral("relation_video"), QStringLiteral("videocam"),
        [this, person, myGroup] {
          tixo::detach(tixo::profile::profile_actions::startCall(this, person, true, myGroup,
                                                                 tixo::profile::profile_actions::Origin::row),
                       QStringLiteral("UserRelationProfileWidget.onTapFaceTalk"));
        },
        true);
  }
}

// Lists the buttons from left to right: the message button, which is present in each row, then
// voice and video where the group allows them.
QStringList UserRelationProfileWidget::buttonNames() const {
  QStringList out;
  for (QToolButton* b : buttons_) out << b->objectName();
  return out;
}

QToolButton* UserRelationProfileWidget::button(const QString& name) const {
  for (QToolButton* b : buttons_)
    if (b->objectName() == name) return b;
  // Reached for "relation_voice" or "relation_video" when the current group did not allow that
  // call as the row was built.
  return nullptr;
}

void UserRelationProfileWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!row_.isHomeroomTeacher) return;
  // The homeroom teacher's star on a near-white disc at the avatar's corner.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The avatar's geometry is in this row's coordinates, which the painter uses too. QRect's right
  // edge is left + width - 1, so an avatar starting at 16 and 48 wide ends at 63 and the disc's
  // centre lies at x = 61.
  const QPointF centre = avatar_->geometry().topRight() + QPointF(-2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFC, 0xFC, 0xFE));
  p.drawEllipse(centre, 8, 8);
  p.drawPixmap(QRectF(centre - QPointF(6, 6), QSizeF(12, 12)).toRect(),
               VekoIcons::tinted(QStringLiteral("star"), QColor(240, 128, 10), QSize(12, 12)));
}
