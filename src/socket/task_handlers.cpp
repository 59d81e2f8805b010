// The task dispatch of incoming "mts" messages and the handlers of the room,
// user, schedule, reaction, box, notice and group tasks.

#include "foundation/debug_channels.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "socket/socket_dispatch.h"
#include "socket/task_handlers_common.h"
#include "state/socket_hooks.h"

#include <exception>
#include <stdexcept>
#include <utility>

using namespace tixo::socket::socket_handlers;

namespace {

// Asks for the logged-in user on each call. A handler that needs the same code before and after a
// wait has to keep it in a local, as taskUserEntering does.
QString myCode() { return tixo::models::model_hooks::loggedInUser()->userCode; }

// Logs every member of the task map (key " : " value).
void logTaskMembers(const tixo::Json& task) {
  logSocket([&] {
    QStringList lines;
    for (const auto& [key, value] : task.items()) {
      lines.append(QString::fromStdString(key) + QStringLiteral(" : ") + jsonLog(value));
    }
    return lines.join(QLatin1Char('\n'));
  });
}

}  // namespace

// The entry for a task message and the outer error boundary of the handlers. A std::exception from
// runTask or from a handler that does not catch its own is logged here and goes no further, so one
// bad message does not fail the caller.
QCoro::Task<> SocketDispatcher::process_about_task(tixo::Json message) {
  logSocket([] { return QStringLiteral("process_about_task()"); });
  logSocket([&] { return QStringLiteral("process_about_task() taskcode: ") + textOf(message, "taskcode"); });
  // A missing or null taskcode ends here quietly. An unknown code passes this check and is dropped
  // by runTask instead.
  if (memberOf(message, "taskcode").is_null()) co_return;
  try {
    // The message is moved away, so nothing below may read it.
    auto handled = runTask(std::move(message));
    co_await std::move(handled);
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("process_about_task() ERROR: ") + QString::fromUtf8(e.what()));
  }
}

// Checks the code against the list first and unpacks the task only afterwards. A new task needs
// both an entry in this list and a branch below: without the entry its branch is never reached,
// and without the branch the task is accepted and nothing happens.
QCoro::Task<> SocketDispatcher::runTask(tixo::Json message) {
  const QString taskcode = textOf(message, "taskcode");
  static const QStringList kHandled{QStringLiteral("EDR_TASK"),         QStringLiteral("UPDATE_GROUPINFO"),
                                    QStringLiteral("CREATE_GROUPINFO"), QStringLiteral("notice_registration"),
                                    QStringLiteral("notice_disable"),   QStringLiteral("notice_delete"),
                                    QStringLiteral("USER_BLOCK"),       QStringLiteral("BOXMESSAGE"),
                                    QStringLiteral("EMOTION"),          QStringLiteral("SCHEDULE"),
                                    QStringLiteral("USER_ENTERING"),    QStringLiteral("UPDATE_ROOMINFO"),
                                    QStringLiteral("UPDATE_USERINFO")};
  // "DELETE_GROUPINFO" and unknown codes are not acted on.
  if (!kHandled.contains(taskcode)) co_return;
  // The task map moves out of the message, except for the one handler that
  // logs the whole message.
  tixo::Json task = taskcode == QLatin1String("UPDATE_USERINFO") || !message.contains("task")
                        ? memberOf(message, "task")
                        : std::move(message["task"]);
  // Reached only for a handled code, so an unknown one with a malformed task is ignored rather
  // than reported. The throw ends in the catch of process_about_task, which logs it.
  if (!task.is_object())
    throw std::runtime_error("the task of a " + taskcode.toStdString() + " message is not a map");

  // The handlers that wait take the task by value, so it lives in their own coroutine frame across
  // suspensions. The three notice handlers and USER_BLOCK are called without an await and borrow
  // it by reference.
  if (taskcode == QLatin1String("EDR_TASK")) {
    auto run = subProcess_about_task_EDR(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("UPDATE_GROUPINFO") || taskcode == QLatin1String("CREATE_GROUPINFO")) {
    auto run = subProcess_about_task_GROUP_INFORMATION(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("notice_registration")) {
    subProcess_about_task_notice_registration(task);
  } else if (taskcode == QLatin1String("notice_disable")) {
    subProcess_about_task_notice_disable(task);
  } else if (taskcode == QLatin1String("notice_delete")) {
    subProcess_about_task_notice_delete(task);
  } else if (taskcode == QLatin1String("USER_BLOCK")) {
    subProcess_about_task_USER_BLOCK(task);
  } else if (taskcode == QLatin1String("BOXMESSAGE")) {
    auto run = subProcess_about_task_BOXMESSAGE(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("EMOTION")) {
    auto run = subProcess_about_task_EMOTION(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("SCHEDULE")) {
    auto run = subProcess_about_task_SCHEDULE(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("USER_ENTERING")) {
    auto run = taskUserEntering(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("UPDATE_ROOMINFO")) {
    auto run = taskUpdateRoomInfo(std::move(task));
    co_await std::move(run);
  } else if (taskcode == QLatin1String("UPDATE_USERINFO")) {
    // For this code the task was copied above, so the message moved along here still holds its
    // "task" member when the handler logs it.
    auto run = taskUpdateUserInfo(std::move(task), std::move(message));
    co_await std::move(run);
  }
}

QCoro::Task<> SocketDispatcher::taskUserEntering(tixo::Json task) {
  // The dispatcher can be destroyed while this coroutine waits. The weak token is taken before the
  // first suspension and tested after a wait; once it has expired, members must not be touched and
  // the handler just ends. The other waiting handlers in this group follow the same rule.
  const std::weak_ptr<int> alive = aliveToken();
  // Refers into task, a by-value parameter, and so stays valid across the waits below.
  const tixo::Json& data = memberOf(task, "data");
  const std::optional<QString> roomcode = optionalTextOf(data, "roomcode");
  // Without a room code there is no room to mark as read or refresh, so only the badges are
  // brought up to date.
  if (!roomcode) {
    auto badges = badgeRefresh(QStringLiteral("process_about_task() USER_ENTERING #2 ENDL"));
    // No token test is needed after this wait, as no member is used before the return.
    co_await std::move(badges);
    co_return;
  }
  const QString me = myCode();
  if (textOf(data, "usercode") != me) co_return;  // another member entered: nothing to do here
  // The own entry is recorded as read first, so that the badge refresh and then the room refresh
  // work on the new state. Swapping the steps could show the room's old unread count. This handler
  // sets no lastTaskSignal and notifies no listeners.
  auto marked = tixo::state::socket_hooks::update_ChatData_LastRead_ByRoomCode(*roomcode, true, true, me);
  co_await std::move(marked);
  if (alive.expired()) co_return;
  auto badges = badgeRefresh(QStringLiteral("process_about_task() USER_ENTERING #1 ENDL"));
  co_await std::move(badges);
  if (alive.expired()) co_return;
  CIF_REFRESH(roomcode);
}

QCoro::Task<> SocketDispatcher::taskUpdateRoomInfo(tixo::Json task) {
  const std::weak_ptr<int> alive = aliveToken();
  // Reloads the user's whole room structure whichever room the task names; the room code serves
  // only for the refresh at the end. Loading, post-processing and badges build on one another, so
  // their order has to stay. A throw in one of them skips the rest, including the notification.
  auto structure = tixo::state::socket_hooks::getRoomStructure(myCode());
  co_await std::move(structure);
  if (alive.expired()) co_return;
  auto post = tixo::state::socket_hooks::postProcessRoomStructure();
  co_await std::move(post);
  if (alive.expired()) co_return;
  auto badges = badgeRefresh(QString());
  co_await std::move(badges);
  if (alive.expired()) co_return;
  // The signal is set right before the notification, with no wait between the two, so listeners
  // find the word that belongs to this task. An await placed in between would let another handler
  // overwrite it.
  lastTaskSignal = QStringLiteral("TASK_UPDATE_ROOMINFO");
  // A task without a room code passes an empty optional here instead of ending the handler.
  CIF_REFRESH(optionalTextOf(memberOf(task, "data"), "roomcode"));
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::taskUpdateUserInfo(tixo::Json task, tixo::Json message) {
  const std::weak_ptr<int> alive = aliveToken();
  const tixo::Json& data = memberOf(task, "data");
  // All three members must be there before anything is logged or fetched, although the update call
  // uses only the group and user codes; the type decides whether it runs.
  for (const char* key : {"groupcode", "usercode", "usertype"}) {
    if (memberOf(data, key).is_null()) co_return;  // missing or null
  }
  logSocket([&] { return QStringLiteral("process_about_task() ") + jsonLog(message); });
  const tixo::Json& usertype = memberOf(data, "usertype");
  // The same four types for which sendTaskSignal_UPDATE_USERINFO addresses a whole group. A type
  // such as "4" ends the handler without an update.
  static const QStringList kMemberTypes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3")};
  // Only a text type counts: a number 1 is not the type "1".
  if (!usertype.is_string() || !kMemberTypes.contains(QString::fromStdString(usertype.get<std::string>()))) {
    co_return;
  }
  // Caught here rather than in process_about_task so that the log line names this task. The return
  // keeps lastTaskSignal and the listeners untouched when the update failed.
  try {
    auto updated = tixo::state::socket_hooks::runTime_TargetUserInformationUpdate(textOf(data, "groupcode"),
                                                                                  textOf(data, "usercode"));
    co_await std::move(updated);
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("process_about_task() UPDATE_USERINFO ERROR"),
                    QString::fromUtf8(e.what()));
    co_return;
  }
  if (alive.expired()) co_return;
  lastTaskSignal = QStringLiteral("TASK_UPDATE_USERINFO");
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::subProcess_about_task_SCHEDULE(tixo::Json task) {
  const std::weak_ptr<int> alive = aliveToken();
  logSocket([&] {
    return QStringLiteral("subProcess_about_task_SCHEDULE(") + jsonLog(task) + QStringLiteral(")");
  });
  logTaskMembers(task);
  // Only the presence of "data" is required; its contents are not read, because the reload below
  // covers the logged-in user's schedules as a whole.
  if (!hasMember(task, "data")) co_return;
  // Declared outside the try block because the log line after it still needs the value.
  tixo::Json schedules;
  try {
    auto reloaded = tixo::state::socket_hooks::getChatSchedules2(myCode());
    schedules = co_await std::move(reloaded);
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("subProcess_about_task_SCHEDULE ERROR: ") + QString::fromUtf8(e.what()));
    // After a failed reload listeners are not told of a schedule change.
    co_return;
  }
  if (alive.expired()) co_return;
  logSocket([&] { return QStringLiteral("subProcess_about_task_SCHEDULE() ") + jsonLog(schedules); });
  lastTaskSignal = QStringLiteral("TASK_UPDATE_SCHEDULE");
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::subProcess_about_task_EMOTION(tixo::Json task) {
  const std::weak_ptr<int> alive = aliveToken();
  logSocket(
      [&] { return QStringLiteral("subProcess_about_task_EMOTION(") + jsonLog(task) + QStringLiteral(")"); });
  logTaskMembers(task);
  // The reload needs the room code held in "data", so a task without that member has nothing to
  // reload.
  if (!hasMember(task, "data")) co_return;
  tixo::Json emotions;
  try {
    // Unlike the schedule task, this one reloads for the single room the task names, together with
    // the user's own code.
    auto reloaded =
        tixo::state::socket_hooks::getEmotionAsList(textOf(memberOf(task, "data"), "roomcode"), myCode());
    emotions = co_await std::move(reloaded);
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("subProcess_about_task_EMOTION ERROR: ") + QString::fromUtf8(e.what()));
    co_return;
  }
  // Tested before lastTaskSignal is written, since that is a member of the dispatcher.
  if (alive.expired()) co_return;
  logSocket([&] { return QStringLiteral("subProcess_about_task_EMOTION() ") + jsonLog(emotions); });
  lastTaskSignal = QStringLiteral("TASK_UPDATE_EMOTION");
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::subProcess_about_task_BOXMESSAGE(tixo::Json task) {
  const std::weak_ptr<int> alive = aliveToken();
  logSocket([&] { return QStringLiteral("subProcess_about_task_BOXMESSAGE() ") + jsonLog(task); });
  // Set before the sync starts, unlike in the other waiting handlers, so the word is already in
  // place while updateBoxPool runs.
  lastTaskSignal = QStringLiteral("TASK_UPDATEBOXPOOL");
  // Every box task syncs all box pools incrementally; its method is not read.
  auto synced = tixo::state::socket_hooks::updateBoxPool(QString());
  // There is no local catch: a failing sync is logged by process_about_task, and the notification
  // below is skipped.
  co_await std::move(synced);
  if (alive.expired()) co_return;
  notifySocketListeners();
}

// The notice handlers load nothing themselves. They publish a word in lastTaskSignal and wake the
// listeners, all in one go without suspending, which is why a borrowed task is enough.
void SocketDispatcher::subProcess_about_task_notice_registration(const tixo::Json& task) {
  logSocket([&] { return QStringLiteral("subProcess_about_task_notice_registration() ") + jsonLog(task); });
  // The word is matched as text, so code that compares it has to use exactly this spelling.
  lastTaskSignal = QStringLiteral("TASK_NOTICE_REGSTRATION");
  notifySocketListeners();
}

void SocketDispatcher::subProcess_about_task_notice_disable(const tixo::Json& task) {
  logSocket([&] { return QStringLiteral("subProcess_about_task_notice_disable() ") + jsonLog(task); });
  lastTaskSignal = QStringLiteral("TASK_NOTICE_DISABLE");
  notifySocketListeners();
}

void SocketDispatcher::subProcess_about_task_notice_delete(const tixo::Json& task) {
  logSocket([&] { return QStringLiteral("subProcess_about_task_notice_delete() ") + jsonLog(task); });
  lastTaskSignal = QStringLiteral("TASK_NOTICE_DELETED");
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::subProcess_about_task_GROUP_INFORMATION(tixo::Json task) {
  const std::weak_ptr<int> alive = aliveToken();
  const tixo::Json& data = memberOf(task, "data");
  // Kept as optionals so that a missing member can be told from an empty text in the check below.
  const std::optional<QString> method = optionalTextOf(data, "method");
  const std::optional<QString> groupcode = optionalTextOf(data, "groupcode");
  logSocket([&] {
    return QStringLiteral("subProcess_about_task_GROUP_INFORMATION() method: ") + method.value_or("null") +
           QStringLiteral(" groupcode: ") + groupcode.value_or("null");
  });
  // "UPATE" is how some senders spell "UPDATE"; "DELETE" is not acted on.
  static const QStringList kMethods{QStringLiteral("REMOVE"), QStringLiteral("UPATE"),
                                    QStringLiteral("UPDATE"), QStringLiteral("CREATE")};
  // The method only decides whether to go on; the accepted words all lead to the same full reload.
  // The groupcode must be present but does not narrow the reload.
  if (!method || !groupcode || !kMethods.contains(*method)) co_return;
  // Taken from the task map, not from the enclosing message. With "UPDATE_GROUPINFO" in it, the
  // signal below becomes "TASK_UPDATE_GROUPINFO".
  const QString taskcode = textOf(task, "taskcode");
  auto fetched = tixo::state::socket_hooks::getGroup(myCode());
  QList<GroupMainPtr> groups = co_await std::move(fetched);
  if (alive.expired()) co_return;
  // The fetched list is moved into the rebuild, so groups must not be read afterwards. Listeners
  // are told only once the rebuild is complete, so they do not act on the old groups.
  auto rebuilt = tixo::state::socket_hooks::set_UserGroups_And_Update_UserPool(std::move(groups), false);
  co_await std::move(rebuilt);
  if (alive.expired()) co_return;
  lastTaskSignal = QStringLiteral("TASK_") + taskcode;
  notifySocketListeners();
}
