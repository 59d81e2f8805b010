/*
 * Hands pushes on to listeners and runs incoming calls as sheets with a time limit.
 * showCallkitIncoming() enters a call in calls_; a tap, the timer and the end requests all lead to
 * finish(), which removes the entry before it tells anybody, so a call ends only once. The ring is
 * shared by all entries and follows whether calls_ is empty. Listeners are told from a copy of the
 * list, which lets them change subscriptions meanwhile.
 */
#include "platform/phone_calls.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "platform/incoming_call_sheet.h"

#include <QApplication>

namespace tixo::platform {

namespace {

// A request that is no object, a missing key and a null all give an empty string, so callers need
// only test for that.
QString memberText(const tixo::Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return tixo::valueText(*it);
}

// There is no active window while another program has the focus; the first visible top-level
// widget without a parent serves then, and null means there is none.
QWidget* activeWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->parentWidget()) return w;
  return nullptr;
}

// The request's ring time when it gives one that makes sense.
tixo::Millis ringTimeOf(const tixo::Json& request) {
  if (request.is_object()) {
    const auto it = request.find("duration");
    if (it != request.end() && it->is_number_integer()) {
      const qint64 ms = it->get<qint64>();
      // Accepts 1 to 600000 ms: 30000 rings for 30 s, while 0, 900000 or a duration written as
      // text falls through to the default.
      if (ms > 0 && ms <= 10 * 60 * 1000) return tixo::Millis(ms);
    }
  }
  return kIncomingCallRing;
}

bool asksForMissedNotice(const tixo::Json& request) {
  if (!request.is_object()) return false;
  const auto it = request.find("missedCallNotification");
  // The notice is on by default: missing settings, or a "showNotification" that is not a boolean,
  // count as yes. For a request that is an object, only an explicit false turns it off.
  if (it == request.end() || !it->is_object()) return true;
  const auto show = it->find("showNotification");
  return show == it->end() || !show->is_boolean() || show->get<bool>();
}

}  // namespace

// --- push ---

void RelayPushMessaging::deliver(const tixo::Json& message) {
  ++delivered_;
  // A copy: a listener may subscribe or cancel while it is told.
  const auto listeners = listeners_;
  // A listener cancelled during the round is still told this message; one added during it hears
  // only later ones.
  for (const auto& [key, listener] : listeners) listener(message);
}

std::function<void()> RelayPushMessaging::subscribe(PushListener listener) {
  // Keys only rise and the map is sorted by key, which is what makes delivery follow the order of
  // subscription.
  const int key = nextKey_++;
  listeners_[key] = std::move(listener);
  return [this, key] { listeners_.erase(key); };
}

// --- the incoming-call sheets ---

SheetIncomingCalls::SheetIncomingCalls(IncomingCallPresentation presentation, QObject* parent)
    : QObject(parent), presentation_(std::move(presentation)) {}

SheetIncomingCalls::~SheetIncomingCalls() {
  // The ring goes with the program; only the sheets are taken away.
  for (Ringing& call : calls_) {
    // The sheet may have been destroyed already; its QPointer is null then, and nothing is deleted
    // twice.
    if (call.sheet) delete call.sheet.data();
  }
}

QCoro::Task<> SheetIncomingCalls::showCallkitIncoming(tixo::Json request) {
  const QString id = memberText(request, "id");
  if (id.isEmpty() || calls_.contains(id)) {
    tixoDebugPrint(QStringLiteral("incoming call not shown (no id or already ringing): ") + id);
    co_return;
  }
  QWidget* window = presentation_.window ? presentation_.window() : activeWindow();
  if (!window) {
    tixoDebugPrint(QStringLiteral("incoming call not shown: no window"));
    co_return;
  }
  // Without "extra" this stays a null value, for which memberText() answers with an empty string.
  const tixo::Json extra = request.is_object() && request.contains("extra") ? request["extra"] : tixo::Json();
  IncomingCallLook look;
  look.callerName =
      presentation_.callerName ? presentation_.callerName(request) : memberText(request, "nameCaller");
  // A hook that finds no name falls back to the name in the request, just as a missing hook does.
  if (look.callerName.isEmpty()) look.callerName = memberText(request, "nameCaller");
  // Either sign is enough for a video call: a "type" that reads "1", or a "msgType" in extra that
  // contains "face".
  look.video = memberText(request, "type") == QLatin1String("1") ||
               memberText(extra, "msgType").contains(QLatin1String("face"));
  look.kindText = memberText(request, "handle");
  look.acceptText = memberText(request, "textAccept");
  look.declineText = memberText(request, "textDecline");
  look.picture = presentation_.callerPicture ? presentation_.callerPicture(request) : nullptr;

  Ringing call;
  call.request = request;
  call.sheet = new IncomingCallSheet(window, std::move(look));
  // The handlers carry the id, not the entry, so a signal that comes after the call has ended
  // finds nothing in finish() and is ignored.
  connect(call.sheet, &IncomingCallSheet::accepted, this,
          [this, id] { finish(id, IncomingCallEventKind::accept); });
  connect(call.sheet, &IncomingCallSheet::declined, this,
          [this, id] { finish(id, IncomingCallEventKind::decline); });
  call.timer = new tixo::Timer(call.sheet);
  call.timer->setSingleShot(true);
  connect(call.timer, &tixo::Timer::timeout, this,
          [this, id] { finish(id, IncomingCallEventKind::timeout); });
  call.timer->start(ringTimeOf(request));
  call.sheet->show();
  call.sheet->raise();
  calls_.insert(id, call);
  // With two calls ringing at once, startRing runs for the first only, and stopRing waits until
  // both have ended.
  if (!ringing_) {
    ringing_ = true;
    if (presentation_.startRing) presentation_.startRing();
  }
  co_return;
}

void SheetIncomingCalls::finish(const QString& id, IncomingCallEventKind kind) {
  const auto it = calls_.find(id);
  if (it == calls_.end()) return;
  // Copied and erased before anyone is told: the request stays valid for the event, and a listener
  // that ends this call again or shows the same id meets an up-to-date calls_.
  const Ringing call = *it;
  calls_.erase(it);
  if (call.sheet) {
    call.sheet->hide();
    // finish() often runs inside a signal of this sheet or its timer, so deleting the sheet at
    // once would destroy it in the middle of its own call.
    call.sheet->deleteLater();
  }
  // Comes before the listeners, so an accepted last call is already silent when they start to act
  // on it.
  stopRingIfQuiet();
  // A call that rang out is a missed call, as the phone notes it.
  if (kind == IncomingCallEventKind::timeout && asksForMissedNotice(call.request))
    tixo::detach(showMissedCallNotification(call.request), QStringLiteral("missed-call notice"));
  if (kind == IncomingCallEventKind::other) return;
  const auto listeners = listeners_;
  for (const auto& [key, listener] : listeners) listener(IncomingCallEvent{kind, call.request});
}

void SheetIncomingCalls::stopRingIfQuiet() {
  if (!ringing_ || !calls_.isEmpty()) return;
  ringing_ = false;
  if (presentation_.stopRing) presentation_.stopRing();
}

QCoro::Task<> SheetIncomingCalls::showMissedCallNotification(tixo::Json request) {
  // Noted before the window is looked up, so missed() holds the call even when no notice can be
  // shown.
  missed_.append(request);
  QWidget* window = presentation_.window ? presentation_.window() : activeWindow();
  if (!window) co_return;
  QString name =
      presentation_.callerName ? presentation_.callerName(request) : memberText(request, "nameCaller");
  if (name.isEmpty()) name = memberText(request, "nameCaller");
  QString title;
  if (request.is_object() && request.contains("missedCallNotification"))
    title = memberText(request["missedCallNotification"], "subtitle");
  // Without a subtitle the label stands in: if both labels come back unchanged, the title reads
  // "부재중 전화".
  if (title.isEmpty()) title = getLocalizedLabel(QStringLiteral("부재중"));
  // One notice at a time: the newest missed call replaces the last.
  if (notice_) notice_->deleteLater();
  notice_ = new MissedCallNotice(window, getLocalizedLabel(QStringLiteral("%1 전화")).arg(title), name);
  notice_->show();
  co_return;
}

QCoro::Task<> SheetIncomingCalls::endCall(QString id) {
  finish(id, IncomingCallEventKind::other);
  co_return;
}

QCoro::Task<> SheetIncomingCalls::endAllCalls() {
  // keys() returns a separate list, so finish() can erase entries from calls_ while the loop runs.
  for (const QString& id : calls_.keys()) finish(id, IncomingCallEventKind::other);
  co_return;
}

std::function<void()> SheetIncomingCalls::subscribe(IncomingCallListener listener) {
  const int key = nextKey_++;
  listeners_[key] = std::move(listener);
  // The guard lets a subscriber cancel after this object has been destroyed; the call then does
  // nothing.
  QPointer<SheetIncomingCalls> self(this);
  return [self, key] {
    if (self) self->listeners_.erase(key);
  };
}

QStringList SheetIncomingCalls::ringingIds() const {
  // QHash keeps no useful order, so the ids are sorted as text for a repeatable answer; this is
  // not the order in which the calls came in.
  QStringList ids = calls_.keys();
  ids.sort();
  return ids;
}

IncomingCallSheet* SheetIncomingCalls::sheetOf(const QString& id) const {
  const auto it = calls_.find(id);
  // Null means either that no such call is ringing or that its sheet has already been destroyed.
  return it == calls_.end() ? nullptr : it->sheet.data();
}

}  // namespace tixo::platform
