/*
 * Opens, tracks and closes separate windows, at most one recorded per group code.
 * openBoxWorkspace() turns a group and a user into a JSON start text, has a window created from
 * it, then places, titles and shows that window by its id. The window operations pass through the
 * SubWindows interface, whose engine implementation sends each as a method call, waits a bounded
 * time for the answer and turns failure into an exception; setSubWindows() can put another
 * implementation in its place. The tables of open and starting windows are plain statics without a
 * lock, so all of this must run on one thread.
 */
#include "chatlist/box_sub_window.h"

#include "api/service_credential.h"
#include "engine/app_binding.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_client.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "engine/plugin_names.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "socket/signal_latch.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace tixo::chatlist::box_sub_window {

namespace {

using tixo::engine::EncodableList;
using tixo::engine::EncodableMap;
using tixo::engine::EncodableValue;
using tixo::engine::MethodResult;
namespace mw = tixo::engine::multi_window;

// The facility answers at once; a window that never answers must not keep
// the list's buttons waiting.
constexpr tixo::Millis kAnswerBound{10'000};

// Shared by the waiting coroutine and the callbacks. Once done is set, the outcome no longer
// changes.
struct Answer {
  bool done = false;
  bool ok = false;
  EncodableValue value;
  std::string error;
};

// Sends one call and waits for its answer.
QCoro::Task<EncodableValue> ask(std::function<void(std::unique_ptr<MethodResult>)> send) {
  auto latch = std::make_shared<tixo::socket::SignalLatch>();
  auto answer = std::make_shared<Answer>();
  // The reply and the time limit both end here, and the first one wins. A reply after 12 s finds
  // done already set by the 10 s limit and is dropped; the captured shared pointers keep both
  // objects valid for it even though ask() has returned.
  auto settle = [latch, answer](bool ok, EncodableValue value, std::string error) {
    if (answer->done) return;
    answer->done = true;
    answer->ok = ok;
    answer->value = std::move(value);
    answer->error = std::move(error);
    latch->fire();
  };
  send(std::make_unique<MethodResult>(
      [settle](const EncodableValue& v) { settle(true, v, {}); },
      [settle](const std::string& code, const std::optional<std::string>& message, const EncodableValue&) {
        // Code "E1" with message "no window" gives "E1: no window"; without a message the text is
        // just "E1".
        settle(false, {}, code + (message ? ": " + *message : std::string()));
      },
      [settle] { settle(false, {}, "not implemented"); }));
  tixo::Timer::singleShot(kAnswerBound, latch.get(), [settle] { settle(false, {}, "no answer in time"); });
  auto waiting = latch->wait();
  co_await waiting;
  // Failure becomes an exception only here, in the coroutine, so nothing is thrown through the
  // facility's callback.
  if (!answer->ok) throw std::runtime_error(answer->error);
  co_return answer->value;
}

class EngineSubWindows final : public SubWindows {
 public:
  QCoro::Task<qint64> createWindow(QString argumentText) override {
    const mw::MultiWindowClient client = this->client();
    const std::string text = argumentText.toStdString();
    auto asking =
        ask([client, text](std::unique_ptr<MethodResult> r) { client.createWindow(text, std::move(r)); });
    const EncodableValue id = co_await asking;
    // Every later command addresses the window by this id, so an answer that is not an integer
    // counts as a failed creation.
    if (!id.isInteger()) throw std::runtime_error("the new window has no id");
    co_return id.integerOr(0);
  }
  QCoro::Task<> setFrame(qint64 id, QRect frame) override {
    auto asking =
        command(id, mw::kSetFrame,
                EncodableValue(EncodableMap{{"x", EncodableValue(std::int64_t(frame.x()))},
                                            {"y", EncodableValue(std::int64_t(frame.y()))},
                                            {"width", EncodableValue(std::int64_t(frame.width()))},
                                            {"height", EncodableValue(std::int64_t(frame.height()))}}));
    co_await asking;
  }
  QCoro::Task<> setMinimumSize(qint64 id, QSize size) override {
    auto asking =
        command(id, mw::kSetMinimumSize,
                EncodableValue(EncodableMap{{"width", EncodableValue(std::int64_t(size.width()))},
                                            {"height", EncodableValue(std::int64_t(size.height()))}}));
    co_await asking;
  }
  QCoro::Task<> center(qint64 id) override {
    auto asking = command(id, mw::kCenter, EncodableValue());
    co_await asking;
  }
  QCoro::Task<> setTitle(qint64 id, QString title) override {
    auto asking = command(id, mw::kSetTitle,
                          EncodableValue(EncodableMap{{"title", EncodableValue(title.toStdString())}}));
    co_await asking;
  }
  QCoro::Task<> show(qint64 id) override {
    auto asking = command(id, mw::kShow, EncodableValue());
    co_await asking;
  }
  QCoro::Task<QList<qint64>> subWindowIds() override {
    const mw::MultiWindowClient client = this->client();
    auto asking = ask([client](std::unique_ptr<MethodResult> r) { client.subWindowIds(std::move(r)); });
    const EncodableValue ids = co_await asking;
    QList<qint64> out;
    // An answer that is not a list gives an empty result, and entries that are not integers are
    // skipped. openBoxWorkspace() reads an id missing from this list as a window that no longer
    // runs.
    if (const auto* list = ids.getIf<EncodableList>())
      for (const EncodableValue& v : *list)
        if (v.isInteger()) out << v.integerOr(0);
    co_return out;
  }
  QCoro::Task<> close(qint64 id) override {
    auto asking = command(id, mw::kClose, EncodableValue());
    co_await asking;
  }
  // Goes through the client's own endWindow call and not through command(). openBoxWorkspace()
  // uses it for a window whose setup failed.
  QCoro::Task<> end(qint64 id) override {
    const mw::MultiWindowClient client = this->client();
    auto asking = ask([client, id](std::unique_ptr<MethodResult> r) { client.endWindow(id, std::move(r)); });
    co_await asking;
  }

 private:
  // Throws when the facility is absent. As the callers are coroutines, the exception reaches
  // whoever awaits the operation.
  static mw::MultiWindowClient client() {
    // Only a window hosted with the facility can open others.
    if (!tixo::engine::app::isHosted() ||
        !tixo::engine::app::hasPlatformService(tixo::engine::plugins::kMultiWindow))
      throw std::runtime_error("no multi-window facility in this window");
    return mw::MultiWindowClient(tixo::engine::app::messenger());
  }
  QCoro::Task<> command(qint64 id, const char* name, EncodableValue arguments) {
    const mw::MultiWindowClient client = this->client();
    const std::string command = name;
    auto asking = ask([client, id, command, arguments](std::unique_ptr<MethodResult> r) {
      client.windowCommand(id, command, arguments, std::move(r));
    });
    co_await asking;
  }
};

// Returned by reference so that setSubWindows() can assign through it. Null selects the engine's
// implementation. The pointer is not owned: whoever installs an object keeps it alive while it is
// in use.
SubWindows*& installed() {
  static SubWindows* windows = nullptr;
  return windows;
}

}  // namespace

namespace {

// An empty area means the screen is unknown, and the size is then kept. Otherwise each side is cut
// on its own: were the title bar allowance 40, an area of 1280x720 would leave room for 1280x680,
// and 1400x600 would become 1280x600. The height never goes below zero.
QSize boundedBy(QSize size, const QRect& available) {
  if (available.isEmpty()) return size;
  const QSize room(available.width(), std::max(0, available.height() - kTitleBarAllowance));
  return size.boundedTo(room);
}

}  // namespace

// Places the window at the area's top left corner, which also puts it on the opener's screen;
// openBoxWorkspace() centres it afterwards.
QRect startFrame(const QRect& available) {
  if (available.isEmpty()) return kFrame;
  return QRect(available.topLeft(), boundedBy(kFrame.size(), available));
}

// Bounded like the start frame, so a small screen is not asked to hold a minimum larger than its
// room.
QSize startMinimumSize(const QRect& available) { return boundedBy(kMinimumSize, available); }

// Prefers the screen of the focused window and falls back to the primary one. With no screen at
// all the result is empty, which startFrame() and startMinimumSize() take as no limit.
QRect openerScreenArea() {
  const QWindow* active = QGuiApplication::focusWindow();
  QScreen* screen = active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Holds no credential; openBoxWorkspace() adds that to its own result, so the text from
// startArgumentText() never contains it. The pixel record's key stays in place with a null value.
tixo::Json startArgument(const GroupMain& group, const User& user) {
  tixo::Json groupinfo = group.toJson();
  // The picture's pixel record stays with this window.
  groupinfo["groupimage_pixelinfo"] = nullptr;
  tixo::Json args3 = tixo::Json::object();
  args3["groupinfo"] = std::move(groupinfo);
  args3["userinfo"] = user.toJson();
  tixo::Json out = tixo::Json::object();
  out["args1"] = "Sub window";
  out["args2"] = 100;
  out["args3"] = std::move(args3);
  out["business"] = "";
  return out;
}

QString startArgumentText(const GroupMain& group, const User& user) {
  return QString::fromStdString(tixo::jsonText(startArgument(group, user)));
}

namespace {

// The window of each group, by group code.
QHash<QString, qint64>& openedWindows() {
  // An entry can outlast its window, since nothing here is told when one closes.
  // openBoxWorkspace() therefore checks the id against the running windows before relying on it.
  static QHash<QString, qint64> ids;
  return ids;
}

QSet<QString>& openingGroups() {
  static QSet<QString> groups;
  return groups;
}

// The group's start is under way until this goes, however it ends.
class OpeningMark {
 public:
  explicit OpeningMark(QString group) : group_(std::move(group)) {}
  // Runs on a normal return as well as on an exception. Removing a group that
  // forgetOpenedWindows() has already cleared does nothing.
  ~OpeningMark() { openingGroups().remove(group_); }
  // A copy would clear the mark when it was destroyed, while the start was still going on.
  OpeningMark(const OpeningMark&) = delete;
  OpeningMark& operator=(const OpeningMark&) = delete;

 private:
  QString group_;
};

}  // namespace

// Clears only the records; no window is closed.
void forgetOpenedWindows() {
  openedWindows().clear();
  openingGroups().clear();
}

SubWindows& subWindows() {
  static EngineSubWindows engine;
  return installed() ? *installed() : engine;
}

void setSubWindows(SubWindows* windows) {
  // Null brings the engine's implementation back.
  installed() = windows;
  forgetOpenedWindows();  // the ids were another facility's
}

// Returns the ids of all running sub windows, not only this group's. Missing arguments, a failed
// creation and a failed setup are thrown to the caller.
QCoro::Task<QList<qint64>> openBoxWorkspace(GroupMainPtr group, UserPtr user) {
  if (!group || !user) throw std::runtime_error("no group or user");
  // The reference is used across every wait below, so an installed facility must outlive the whole
  // call.
  SubWindows& windows = subWindows();
  const QString key = group->groupCode;
  // One box window per group: while the group's window still runs, a
  // further tap brings it to the front instead of starting another; a tap
  // during its start waits for nothing and starts nothing.
  if (openingGroups().contains(key)) {
    auto listing = windows.subWindowIds();
    // The window being started may not be in this list yet.
    QList<qint64> ids = co_await listing;
    co_return ids;
  }
  if (const auto held = openedWindows().constFind(key); held != openedWindows().constEnd()) {
    // Copied out before the wait, because another call may change the table meanwhile and leave
    // the iterator invalid.
    const qint64 id = *held;
    auto listing = windows.subWindowIds();
    QList<qint64> ids = co_await listing;
    if (ids.contains(id)) {
      auto showing = windows.show(id);
      co_await showing;
      co_return ids;
    }
    // The recorded window is no longer running, so its entry goes and a fresh start follows.
    openedWindows().remove(key);
  }
  // Marked before the creation is awaited, so a further tap during the start takes the early
  // return above.
  openingGroups().insert(key);
  const OpeningMark opening(key);
  tixo::Json start = startArgument(*group, *user);
  // The window presents this window's login credential on its calls. It
  // travels in the text the facility hands over privately (the new
  // process's standard input), beside the start data, never in it.
  if (tixo::api::hasServiceCredential()) start["credential"] = tixo::api::serviceCredential().toStdString();
  auto creating = windows.createWindow(QString::fromStdString(tixo::jsonText(start)));
  const qint64 id = co_await creating;
  // Recorded as soon as the id is known; the failure path below takes it out again.
  openedWindows().insert(key, id);
  // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
  // cleanup runs after the block.
  std::exception_ptr failure;
  try {
    const QRect area = openerScreenArea();
    // Size comes before centring, because the centred position depends on it, and showing comes
    // last so the window appears in place with its title.
    auto framing = windows.setFrame(id, startFrame(area));
    co_await framing;
    auto limiting = windows.setMinimumSize(id, startMinimumSize(area));
    co_await limiting;
    auto centring = windows.center(id);
    co_await centring;
    auto titling = windows.setTitle(id, group->groupName);
    co_await titling;
    auto showing = windows.show(id);
    co_await showing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("box_sub_window: window %1 did not come up (%2); ending it")
                       .arg(id)
                       .arg(QString::fromUtf8(e.what())));
    failure = std::current_exception();
  }
  if (failure) {
    // Removed before the ending is awaited, so the entry is gone even if the ending fails.
    openedWindows().remove(key);
    try {
      auto ending = windows.end(id);
      co_await ending;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("box_sub_window: window %1 could not be ended: ").arg(id) +
                     QString::fromUtf8(e.what()));
    }
    // The caller gets the setup's own error; a failure to end the window is only logged.
    std::rethrow_exception(failure);
  }
  auto listing = windows.subWindowIds();
  QList<qint64> ids = co_await listing;
  co_return ids;
}

// Closes every window the facility lists, whether or not it is recorded here. The records stay,
// and openBoxWorkspace() drops outdated ones at the next opening.
QCoro::Task<> closeAllSubWindows() {
  SubWindows& windows = subWindows();
  QList<qint64> ids;
  try {
    auto asking = windows.subWindowIds();
    ids = co_await asking;
  } catch (const std::exception& e) {
    // No facility (a phone, a test without windows): nothing was opened.
    tixoDebugPrint(QStringLiteral("closeAllSubWindows(): ") + QString::fromUtf8(e.what()));
    co_return;
  }
  // The windows close one after another, and each has its own try, so one failure does not keep
  // the rest open. With the engine's 10 s limit, three windows that never answer take about 30 s.
  for (const qint64 id : std::as_const(ids)) {
    try {
      auto closing = windows.close(id);
      co_await closing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("closeAllSubWindows(%1): ").arg(id) + QString::fromUtf8(e.what()));
    }
  }
}

}  // namespace tixo::chatlist::box_sub_window
