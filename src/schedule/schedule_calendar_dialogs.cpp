// The calendar-app selector and the map-application picker: a small titled
// dialog with one row per option. A row closes the dialog first and then its
// action runs; closing it otherwise chooses nothing.

#include "foundation/labels.h"
#include "schedule/schedule_calendar.h"
#include "schedule/schedule_option_dialog.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "platform/system_launcher.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace {

using Service = VekoScheduleCalendarService;

// One row of a dialog. The action is a function and not a ready task, because a QCoro task starts
// running as soon as it is made; this way nothing runs until the row is chosen.
struct Option {
  QString label;
  std::function<QCoro::Task<>()> action;
};

// Takes the web page when the app was missing as the dialog was built or is missing now. An app
// installed while the dialog was open is not noticed until the next time.
QCoro::Task<> launchGoogle(VekoSchedulePtr schedule, bool appWasLaunchable) {
  auto& launcher = tixo::platform::systemLauncher();
  const QUrl app = Service::googleCalendarAppLink(*schedule);
  // The app may have gone since the dialog was prepared: asked again.
  const bool useApp = appWasLaunchable && launcher.canLaunch(app);
  launcher.launchExternal(useApp ? app : Service::webCalendarLink(*schedule));
  co_return;
}

QCoro::Task<> launchNaver(VekoSchedulePtr schedule) {
  // The create link is made ready, but the app is opened on its own: it
  // takes no event from a link.
  const QUrl create = Service::naverCalendarCreateLink(*schedule);
  // Only the bare scheme is opened. The create link goes into the debug line next to the result.
  const bool opened = tixo::platform::systemLauncher().launchExternal(QUrl(QStringLiteral("navercal://")));
  tixoDebugSCHEDULE(QStringLiteral("navercal 실행 결과: ") +
                    (opened ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" ") +
                    create.toString());
  co_return;
}

QCoro::Task<> addToSystemCalendar(VekoSchedulePtr schedule) {
  auto adding = tixo::platform::systemLauncher().addCalendarEvent(schedule->toEvent());
  const bool added = co_await adding;
  if (!added) tixoDebugSCHEDULE(QStringLiteral("기본 캘린더: the platform has no add-event facility"));
}

// The path that shareIcs answers is dropped; a failed write has been logged there already.
QCoro::Task<> shareIcsFile(VekoSchedulePtr schedule) {
  auto sharing = Service::shareIcs(std::move(schedule));
  co_await sharing;
}

QCoro::Task<> openMap(QUrl address) {
  tixo::platform::systemLauncher().launchExternal(address);
  co_return;
}

// The options are taken by value and stay in this coroutine's frame until the chosen action has
// finished, so whatever its function captured lives that long. Title and labels only serve the
// dialog.
QCoro::Task<> runChoice(QWidget* context, QString title, std::vector<Option> options) {
  QStringList labels;
  // Labels keep the order of the options, because the answer is an index used for both.
  for (const Option& o : options) labels << o.label;
  auto choosing = tixo::schedule::schedule_dialogs::chooseOption(context, title, labels);
  const int chosen = co_await choosing;
  // A negative answer means that the dialog was closed without a choice. With three options only
  // 0, 1 and 2 go on.
  if (chosen < 0 || chosen >= int(options.size())) co_return;
  auto acting = options[std::size_t(chosen)].action();
  co_await acting;
}

}  // namespace

QCoro::Task<> VekoScheduleCalendarService::registerSchedules(QWidget* context,
                                                             QList<VekoSchedulePtr> schedules) {
  // Nothing is awaited in this loop, so the selectors are all started before the call returns.
  // Empty entries are passed over.
  for (const VekoSchedulePtr& s : std::as_const(schedules)) {
    if (!s) continue;
    tixo::detach(showCalendarAppSelector(context, s), QStringLiteral("showCalendarAppSelector()"));
  }
  co_return;
}

QCoro::Task<> VekoScheduleCalendarService::showCalendarAppSelector(QWidget* context,
                                                                   VekoSchedulePtr schedule) {
  if (!schedule) co_return;
  auto& launcher = tixo::platform::systemLauncher();
  // Both apps are looked for before the dialog appears. The first row is there in either case,
  // since launchGoogle can fall back to the web calendar; the second app has no such fallback and
  // gets a row only when it is found.
  const bool googleApp = launcher.canLaunch(googleCalendarAppLink(*schedule));
  const bool naverApp = launcher.canLaunch(QUrl(QStringLiteral("navercal://")));
  std::vector<Option> options;
  // The lambda captures the shared pointer by value, which keeps the schedule alive while the
  // dialog is open, and launchGoogle then holds its own copy as a parameter.
  options.push_back({getLocalizedLabel(QStringLiteral("Google 캘린더")),
                     [schedule, googleApp] { return launchGoogle(schedule, googleApp); }});
  if (naverApp)
    options.push_back({getLocalizedLabel(QStringLiteral("네이버 캘린더 앱")),
                       [schedule] { return launchNaver(schedule); }});
  options.push_back({getLocalizedLabel(QStringLiteral("기본 캘린더")),
                     [schedule] { return addToSystemCalendar(schedule); }});
  options.push_back(
      {getLocalizedLabel(QStringLiteral("ICS 파일 공유")), [schedule] { return shareIcsFile(schedule); }});
  auto running = runChoice(context, getLocalizedLabel(QStringLiteral("캘린더 앱 선택")), std::move(options));
  co_await running;
}

QCoro::Task<> showMapAppSelector(QWidget* context, VekoSchedulePtr schedule) {
  if (!schedule) co_return;
  std::vector<Option> options;
  // Asked one after another before anything is shown.
  for (const MapCandidate& c : mapCandidates(schedule->location.value_or(QString()))) {
    if (!tixo::platform::systemLauncher().canLaunch(c.address)) continue;
    // Copied out of the candidate, because the list ends with this loop while the action runs only
    // after a choice.
    const QUrl address = c.address;
    options.push_back({c.label, [address] { return openMap(address); }});
  }
  auto running = runChoice(context, getLocalizedLabel(QStringLiteral("지도앱 선택")), std::move(options));
  co_await running;
}
