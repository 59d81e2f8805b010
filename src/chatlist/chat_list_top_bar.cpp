// ChatListState: the top bar's actions and the header controls.
#include "chatlist/box_sub_window.h"

#include "chatlist/chat_list_state.h"
#include "chatlist/pickers/picker_screens.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/group_type.h"
#include "profile/profile_routes.h"
#include "state/veko_interface_provider.h"
#include "widgets/box_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/room_routes.h"
#include "widgets/schedule_routes.h"

#include <QVariantMap>

#include <exception>
#include <utility>

namespace {

// The box window opens after the tap's own feedback has played.
constexpr tixo::Millis kBoxWindowDelay{500};

QString typeName(const GroupMain& group) { return tixo::models::group_type::nameText(group.type); }

// Matches anywhere in the name and by exact case, so SCH or EDU counts whatever stands around it.
bool isSchoolKind(const QString& name) {
  return name.contains(QLatin1String("SCH")) || name.contains(QLatin1String("EDU"));
}

// A free function, so that both arguments live in the coroutine's own frame; a lambda that was
// itself a coroutine would reach its captures through a lambda object that may be gone.
QCoro::Task<> keepNewChat(QPointer<ChatListState> list, VekoChatDataPtr chat) {
  if (!list) co_return;
  auto keeping = list->onNewChatDriver(std::move(chat));
  co_await keeping;
}

}  // namespace

// Unlike push, this leaves navigating_ and the timer alone; a caller that wants the list paused
// does it itself and undoes it in onClosed.
void ChatListState::pushWatched(const tixo::shell::ScreenRequest& request, std::function<void()> onClosed) {
  auto& nav = tixo::shell::navigator();
  nav.push(request);
  if (QWidget* screen = nav.currentWidget()) {
    connect(screen, &QObject::destroyed, this, [onClosed = std::move(onClosed)] {
      if (onClosed) onClosed();
    });
  }
}

void ChatListState::onScheduleEvent() {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  // The signed-in user's group code goes first; the list's own group serves only when there is no
  // user.
  tixo::shell::navigator().push(tixo::routes::ScheduleOverviewArgs{
      .appBarType = QStringLiteral("chatList"), .groupcode = me ? me->groupCode : group_->groupCode});
}

QCoro::Task<> ChatListState::onBoxEvent() {
  if (navigating_) co_return;
  navigating_ = true;
  // While this is set, resumesOnShow answers false, so a showEvent during the opening cannot lower
  // navigating_ early and let a second tap through.
  ownOpening_ = true;
  QPointer<ChatListState> self(this);
  if (tixo::platform::isDesktop()) {
    auto pausing = tixo::sleepFor(kBoxWindowDelay);
    co_await pausing;
    if (!self) co_return;
    // Read after the delay, so the window gets the group and user current when it opens, not those
    // of the tap.
    auto& holder = VEKO_INTERFACE_INSTANCE();
    // A failed opening is logged and runs on to the resets below; leaving here with navigating_
    // raised would block every later opening that tests it.
    try {
      auto opening =
          tixo::chatlist::box_sub_window::openBoxWorkspace(holder.fnCurrentGroupInfo(), holder.userinfo);
      QList<qint64> ids = co_await opening;
      if (!self) co_return;
      subWindowIds_ = ids;
      QStringList shown;
      for (qint64 id : std::as_const(ids)) shown << QString::number(id);
      tixoDebugPrint(QStringLiteral("VekoChatListViewState.VekoNavigationBar.onBoxEvent() subWindowIds: [") +
                     shown.join(QStringLiteral(", ")) + QLatin1Char(']'));
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("VekoChatListViewState.VekoNavigationBar.onBoxEvent() ") +
                     QString::fromUtf8(e.what()));
    }
    // The exception path skips the check inside the try block, and the list may have gone during
    // that wait too.
    if (!self) co_return;
  } else {
    // Nothing runs when the phone's box list closes.
    tixo::shell::navigator().push(tixo::routes::AllBoxesMobileArgs{});
  }
  ownOpening_ = false;
  navigating_ = false;
}

QCoro::Task<> ChatListState::onNewChatDriver(VekoChatDataPtr chatData) {
  newChat_ = std::move(chatData);
  co_return;
}

QCoro::Task<> ChatListState::onMakeChatEvent() {
  if (navigating_) co_return;
  navigating_ = true;
  ownOpening_ = true;
  // Drops a choice left from an earlier picker, which would otherwise open when this one closes
  // without a choice.
  newChat_.reset();
  QPointer<ChatListState> self(this);
  auto picking = tixo::widgets::chat_pickers::showNewChatPicker(
      VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo(),
      [self](VekoChatDataPtr chat) { return keepNewChat(self, std::move(chat)); });
  co_await picking;
  if (!self) co_return;
  // Lowered before the push: push raises navigating_ again, and resumesOnShow must then answer
  // true for the room screen.
  ownOpening_ = false;
  navigating_ = false;
  // Takes the chat and empties newChat_ in one step, so the state does not hold on to the room
  // after it opens.
  VekoChatDataPtr chosen = std::exchange(newChat_, nullptr);
  if (!chosen) co_return;
  tixo::widgets::lib_veko_ui::selectionHaptic();
  // A room only the client knows yet: its first message creates it.
  push(tixo::shell::screen(tixo::routes::ChatRoomArgs{
      .chatData = chosen, .roomType = QStringLiteral("personal"), .isNew = true, .isPrivate = false}));
}

bool ChatListState::showsInviteControl() const {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  // Without a signed-in user only the group's administrator flag counts.
  return group_->isGroupAdmin || (me && tixo::models::model_user::isTeacher(*me));
}

void ChatListState::openGroupInvitation() {
  const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  tixo::shell::navigator().push(
      tixo::routes::RoomInvitationArgs{.groupcode = group_->groupCode,
                                       .groupType = typeName(current ? *current : *group_),
                                       .roomcode = QStringLiteral("-1")});
}

bool ChatListState::showsAttendance(const GroupMain& group, bool researchStaff, bool desktop) {
  const QString name = typeName(group);
  // On a phone with researchStaff true, a type name holding CORP passes here and, not being of the
  // school kind, gets "출근부" from attendanceLabel.
  return !desktop && researchStaff && (isSchoolKind(name) || name.contains(QLatin1String("CORP")));
}

QString ChatListState::attendanceLabel(const GroupMain& group) {
  return getLocalizedLabel(isSchoolKind(typeName(group)) ? QStringLiteral("출석부")
                                                         : QStringLiteral("출근부"));
}

QString ChatListState::attendanceTooltip(const GroupMain& group) {
  return getLocalizedLabel(isSchoolKind(typeName(group)) ? QStringLiteral("출석 체크 및 확인")
                                                         : QStringLiteral("출근 체크 및 확인"));
}

void ChatListState::openAttendance() {
  tixo::widgets::lib_veko_ui::selectionHaptic();
  stopTimer();
  QPointer<ChatListState> self(this);
  pushWatched(tixo::shell::screen(tixo::routes::AttendanceArgs{}), [self] {
    // navigating_ was never raised for this screen, so pushedScreenClosed would return at once;
    // the callback restarts the timer and resumes the list itself.
    if (!self) return;
    self->startTimer();
    self->comeback_From_CIF();
  });
}

void ChatListState::openOwnProfile() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  openUserProfile(this, holder.fnCurrentGroupInfo(), nullptr, holder.userinfo);
}
