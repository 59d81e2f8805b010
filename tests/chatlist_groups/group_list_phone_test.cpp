// The group list's phone-only intakes (items shared into the application,
// the incoming-call screen's events) and the network alert and connectivity
// rules of the group list.

#include "api/service_reachability.h"
#include "chatlist/group_list_intake.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "group_list_fixture.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QDialog>

#include <stdexcept>

namespace {

using namespace group_list_test;
using namespace std::chrono_literals;
using tixo::Json;
using tixo::chatlist::group_list_intake::CallEventKind;
using tixo::chatlist::group_list_intake::GroupListIntake;
using tixo::chatlist::group_list_intake::SharedItem;
using tixo::platform::ConnectivityKind;

// The message stays empty and differs from the path, so such an item is not taken for a text that
// is its own message. The MIME type is image/png whatever type is passed.
SharedItem file(const char* path, const char* type = "image") {
  return SharedItem{.path = QString::fromUtf8(path),
                    .thumbnail = QStringLiteral("/thumb.png"),
                    .duration = 0,
                    .type = QString::fromUtf8(type),
                    .mimeType = QStringLiteral("image/png"),
                    .message = QString()};
}

// Returns the keys in the order the map walks them. The tests compare the result with a vector, so
// a changed key order fails as surely as a missing key.
std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Looks for the text anywhere inside a line. The tests clear the reports beforehand, so a hit
// comes from the current test and not from an earlier one.
bool logged(const QString& text) {
  for (const QString& line : debugReportsNotifier().lines())
    if (line.contains(text)) return true;
  return false;
}

// Records what the intakes hand on; the share picker stays open until
// closePicker() while holdPicker is set.
class Intakes : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    VEKO_INTERFACE_INSTANCE().userinfo = User::fromJson(
        Json{{"groupcode", "0"}, {"usercode", "7"}, {"username", "나"}, {"userimage", "/me.png"}});
    VEKO_INTERFACE_INSTANCE().appinfo = QStringLiteral("app-info");
    // The hooks are shared by the whole program and capture this fixture, so TearDown() must reset
    // them before it goes away.
    auto& h = tixo::chatlist::group_list_intake::hooks();
    h.shareToFriend = [this](QWidget*, QList<Json> maps) -> QCoro::Task<> { return picker(this, maps); };
    h.consumeInitial = [this] { ++consumed; };
    h.setNaviCode = [this](QString text) -> QCoro::Task<> {
      // Storing the navigation and opening the call write to the same list, which is what lets a
      // test check their order.
      steps << QStringLiteral("navi:") + text;
      return done();
    };
    h.catchTheCall = [this](Json payload) -> QCoro::Task<> {
      steps << QStringLiteral("call");
      payloads.push_back(std::move(payload));
      return done();
    };
    h.sendSignal = [this](Json message) -> QCoro::Task<bool> {
      sentSignals.push_back(std::move(message));
      return yes();
    };
  }
  void TearDown() override { tixo::chatlist::group_list_intake::resetHooks(); }

  static QCoro::Task<> picker(Intakes* self, QList<Json> maps) {
    // The batch is recorded before the picker fails or waits, so the count also includes pickers
    // that broke or are still open.
    self->pickers.push_back(maps);
    if (self->failPicker) throw std::runtime_error("picker broke");
    // A fake picker cannot run a nested wait: it looks at the test's hold
    // between short pauses, and ends at the first look after the hold lifts.
    while (self->holdPicker) co_await tixo::sleepFor(tixo::Millis{5});
  }
  static QCoro::Task<> done() { co_return; }
  static QCoro::Task<bool> yes() { co_return true; }

  // Runs one batch to its end. It suits batches whose picker closes at once or that are dropped; a
  // batch that opens a held picker would keep it waiting, and a test then has to keep the task
  // itself. A failed assertion here leaves only this helper, not the calling test.
  void handle(GroupListIntake& intake, QList<SharedItem> items, bool initial = false) {
    auto task = intake.handleIncomingSharedMedia(std::move(items), initial);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return task.isReady(); }));
  }
  void handleCall(GroupListIntake& intake, CallEventKind kind, std::optional<Json> body) {
    auto task = intake.handleCallEvent(kind, std::move(body));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return task.isReady(); }));
  }

  // One entry for each opened picker, holding the maps it was given.
  std::vector<QList<Json>> pickers;
  bool holdPicker = false;
  bool failPicker = false;
  int consumed = 0;
  QStringList steps;
  std::vector<Json> payloads;
  std::vector<Json> sentSignals;
};

TEST_F(Intakes, ASharedBatchOpensThePickerWithItsItemsAsMaps) {
  GroupListIntake intake;
  // Path and message are the same text, which is the very case the intake leaves out.
  SharedItem text{.path = QStringLiteral("hello"),
                  .thumbnail = QString(),
                  .duration = 0,
                  .type = QStringLiteral("text"),
                  .mimeType = QString(),
                  .message = QStringLiteral("hello")};
  handle(intake, {file("/a.png"), text, file("/b.mp4", "video")});
  ASSERT_EQ(pickers.size(), 1u);
  ASSERT_EQ(pickers[0].size(), 2);  // the text that is its own message stays out
  EXPECT_EQ(keysOf(pickers[0][0]),
            (std::vector<std::string>{"path", "thumbnail", "duration", "type", "mimeType", "message"}));
  EXPECT_EQ(pickers[0][0]["path"], "/a.png");
  EXPECT_EQ(pickers[0][1]["type"], "video");
  EXPECT_FALSE(intake.isSharingInProgress());
  EXPECT_EQ(consumed, 0);  // only the launch batch is reported consumed

  // A batch of nothing but such a text opens no picker.
  handle(intake, {text});
  EXPECT_EQ(pickers.size(), 1u);
}

// The window is open at its far end: 1999 ms after the first delivery the same batch is dropped,
// at 2000 ms it opens a second picker. The last row holds the same two files in reverse order and
// counts as another batch, so it passes without any gap.
TEST_F(Intakes, RepeatedDeliveriesWithinTwoSecondsAreDropped) {
  struct Case {
    const char* what;
    std::chrono::milliseconds gap;
    QList<SharedItem> second;
    size_t pickers;
  };
  const Case cases[] = {
      {"same batch after 900 ms", 900ms, {file("/a.png"), file("/b.png")}, 1},
      {"same batch after 1999 ms", 1999ms, {file("/a.png"), file("/b.png")}, 1},
      {"same batch after 2 s", 2000ms, {file("/a.png"), file("/b.png")}, 2},
      {"another batch at once", 0ms, {file("/b.png"), file("/a.png")}, 2},
  };
  for (const Case& c : cases) {
    // Each case gets its own clock and its own intake, so the last batch remembered by one case
    // cannot influence the next. The record of pickers belongs to the fixture and has to be
    // cleared by hand.
    tixo::test::FakeClock clock;
    pickers.clear();
    GroupListIntake intake;
    handle(intake, {file("/a.png"), file("/b.png")});
    clock.advance(c.gap);
    handle(intake, c.second);
    EXPECT_EQ(pickers.size(), c.pickers) << c.what;
  }
}

TEST_F(Intakes, ABatchWhileThePickerIsOpenIsDroppedAndAFailureFreesTheNext) {
  GroupListIntake intake;
  holdPicker = true;
  // The task is kept here and not run through handle(), because it cannot end while the picker is
  // held open.
  auto first = intake.handleIncomingSharedMedia({file("/a.png")});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pickers.size() == 1; }));
  EXPECT_TRUE(intake.isSharingInProgress());
  // This batch differs from the first one, so the rule on repeated deliveries cannot be the reason
  // it is dropped; the open picker is. The call ends at once although the first batch is still
  // waiting.
  handle(intake, {file("/c.png")});
  EXPECT_EQ(pickers.size(), 1u);
  holdPicker = false;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return first.isReady(); }));
  EXPECT_FALSE(intake.isSharingInProgress());

  // The error must stay inside the intake: the task still ends, the message is logged and the next
  // batch is let in. The launch batch is not reported as consumed, since its picker did not end
  // well.
  failPicker = true;
  handle(intake, {file("/d.png")}, /*initial=*/true);
  EXPECT_TRUE(logged(QStringLiteral("공유 처리 중 오류: picker broke")));
  EXPECT_FALSE(intake.isSharingInProgress());
  EXPECT_EQ(consumed, 0);
  failPicker = false;
  handle(intake, {file("/e.png")}, /*initial=*/true);
  // The three are /a.png, the failed /d.png and /e.png; the dropped /c.png opened none. Only
  // /e.png was a launch batch that went through, hence one consumed report.
  EXPECT_EQ(pickers.size(), 3u);
  EXPECT_EQ(consumed, 1);
}

// The navigation must be stored before the call opens, and the shared list of steps fixes that
// order.
TEST_F(Intakes, AnAcceptedCallStoresTheNavigationThenOpensTheCall) {
  GroupListIntake intake;
  // The message code is a number and "handle" is missing on purpose, to show below what becomes of
  // each in the payload.
  const Json extra{{"msgType", "VIDEO"}, {"nameCaller", "이서준"}, {"roomCode", "100"}, {"sessionId", "s-1"},
                   {"senderCode", "30"}, {"id", "call-9"},         {"msgCode", 1234},   {"groupCode", "3"}};
  handleCall(intake, CallEventKind::accept, Json{{"extra", extra}});
  ASSERT_EQ(steps.size(), 2);
  // The stored text wraps the call data unchanged under "data", so its message code is still the
  // number 1234 here, unlike in the payload below.
  EXPECT_EQ(steps[0],
            QStringLiteral("navi:") + QString::fromStdString(Json{{"type", "voip"}, {"data", extra}}.dump()));
  EXPECT_EQ(steps[1], QStringLiteral("call"));
  const Json& payload = payloads.at(0);
  // The payload has a fixed set of fifteen keys in a fixed order, although the call brought only
  // eight of them.
  EXPECT_EQ(keysOf(payload),
            (std::vector<std::string>{"msgType", "nameCaller", "handle", "roomCode", "sessionId",
                                      "click_action", "senderCode", "uuid", "pageRoute", "datetime",
                                      "userimage", "id", "msgCode", "groupCode", "username"}));
  EXPECT_EQ(payload["msgType"], "VIDEO");
  EXPECT_EQ(payload["msgCode"], "1234");  // every value as text
  EXPECT_EQ(payload["handle"], "null");   // a missing one too
  // Accepting must not send the signal that declining and timing out send.
  EXPECT_TRUE(sentSignals.empty());
}

TEST_F(Intakes, CallEventsThatDoNothing) {
  struct Case {
    const char* what;
    CallEventKind kind;
    std::optional<Json> body;
  };
  // The second row has an "extra" that holds nothing but a caller name, which is not enough to
  // open a call. The last row carries a message type, so there it is the kind of event that stops
  // it.
  const Case cases[] = {
      {"accepted without a body", CallEventKind::accept, std::nullopt},
      {"accepted without call data", CallEventKind::accept, Json{{"extra", Json{{"nameCaller", "x"}}}}},
      {"declined without a body", CallEventKind::decline, std::nullopt},
      {"timed out without a body", CallEventKind::timeout, std::nullopt},
      {"any other event", CallEventKind::other, Json{{"extra", Json{{"msgType", "VOICE"}}}}},
  };
  for (const Case& c : cases) {
    GroupListIntake intake;
    handleCall(intake, c.kind, c.body);
    EXPECT_TRUE(steps.isEmpty()) << c.what;
    EXPECT_TRUE(sentSignals.empty()) << c.what;
  }
}

TEST_F(Intakes, DeclinedAndUnansweredCallsTellTheCaller) {
  // Both events must lead to the same "reject" signal, so they run through the same checks.
  for (const CallEventKind kind : {CallEventKind::decline, CallEventKind::timeout}) {
    sentSignals.clear();
    GroupListIntake intake;
    // The id is given as a number to show that the signal keeps its type, whereas the payload of
    // an accepted call turns its values into text.
    handleCall(
        intake, kind,
        Json{{"extra", Json{{"msgType", "VOICE"}, {"sessionId", "s-1"}, {"senderCode", "30"}, {"id", 77}}}});
    ASSERT_EQ(sentSignals.size(), 1u);
    const Json& m = sentSignals[0];
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"connectionCode", "buildnumber", "appinfo", "calltype",
                                                   "callsignal", "sessionId", "reciver", "calluuid",
                                                   "username", "userimage", "usercode", "groupcode"}));
    EXPECT_EQ(m["connectionCode"], "mtfc");
    EXPECT_EQ(m["callsignal"], "reject");
    // The sender of the call becomes the receiver of the signal, while the user code below is the
    // one of the signed-in user.
    EXPECT_EQ(m["reciver"], "30");
    EXPECT_EQ(m["calluuid"], 77);  // passed on as it came
    EXPECT_EQ(m["appinfo"], "app-info");
    EXPECT_EQ(m["usercode"], "7");
    EXPECT_EQ(m["userimage"], VEKO_INTERFACE_INSTANCE().userinfo->userImage.toStdString());
    EXPECT_TRUE(steps.isEmpty());
  }
}

// The group list starts the intakes on phones only.
class GroupListPhone : public GroupListScreen {
 protected:
  // The base comes first, since it prepares the holder and the list's own hooks; the intake hooks
  // are then laid on top. TearDown() goes the other way round.
  void SetUp() override {
    GroupListScreen::SetUp();
    auto& h = tixo::chatlist::group_list_intake::hooks();
    h.shareToFriend = [this](QWidget* over, QList<Json> maps) -> QCoro::Task<> {
      shareContext = over;
      shared.push_back(std::move(maps));
      return nothingToDo();
    };
    h.consumeInitial = [this] { ++consumed; };
    // Keeps the callback the list hands over, so that a test can deliver a batch later as the
    // platform would. The returned function only counts, which shows whether the list ends its
    // subscription.
    h.subscribeSharedMedia = [this](tixo::chatlist::group_list_intake::SharedBatchFn onBatch,
                                    tixo::chatlist::group_list_intake::SharedErrorFn) {
      ++shareSubscriptions;
      deliverShare = std::move(onBatch);
      return tixo::chatlist::group_list_intake::Unsubscribe([this] { ++shareCancels; });
    };
    h.initialSharedMedia = []() -> QCoro::Task<QList<SharedItem>> { return launchBatch(); };
    h.subscribeCallEvents = [this](tixo::chatlist::group_list_intake::CallEventFn) {
      // Throws before counting, so callSubscriptions holds only the subscriptions that were
      // granted.
      if (refuseCalls) throw std::runtime_error("no call screen");
      ++callSubscriptions;
      return tixo::chatlist::group_list_intake::Unsubscribe([this] { ++callCancels; });
    };
  }
  void TearDown() override {
    tixo::chatlist::group_list_intake::resetHooks();
    GroupListScreen::TearDown();
  }
  static QCoro::Task<> nothingToDo() { co_return; }
  static QCoro::Task<QList<SharedItem>> launchBatch() { co_return QList<SharedItem>{file("/launch.png")}; }

  // Only compared with the address of the view and not used to reach it.
  QWidget* shareContext = nullptr;
  std::vector<QList<Json>> shared;
  tixo::chatlist::group_list_intake::SharedBatchFn deliverShare;
  int consumed = 0;
  int shareSubscriptions = 0;
  int shareCancels = 0;
  int callSubscriptions = 0;
  int callCancels = 0;
  bool refuseCalls = false;
};

// Runs the list once on each of five platforms and checks that the two phone platforms start and
// end both subscriptions exactly once, and the three desktops not at all.
TEST_F(GroupListPhone, PhonesStartBothIntakesAndDesktopsNeither) {
  struct Case {
    const char* platform;
    bool phone;
  };
  for (const Case c : {Case{"android", true}, Case{"ios", true}, Case{"windows", false}, Case{"linux", false},
                       Case{"macos", false}}) {
    qputenv("TIXO_PLATFORM", c.platform);
    // All cases share one fixture, so what the previous platform left behind must be cleared
    // before the next view is made.
    shared.clear();
    shareSubscriptions = shareCancels = callSubscriptions = callCancels = consumed = 0;
    {
      // The view lives in a block of its own: its end is what cancels the subscriptions, and the
      // cancel counts are read right after it.
      VekoGroupListView view;
      view.show();
      // Waits for the list to send its presence, then runs the event loop a little longer. The
      // extra time matters on desktops, where an intake started by mistake must have a chance to
      // show itself.
      tixo::test::waitUntil([&] { return !sent.empty(); });
      tixo::test::spinEventLoop(20);
      EXPECT_EQ(view.intake() != nullptr, c.phone) << c.platform;
      EXPECT_EQ(shareSubscriptions, c.phone ? 1 : 0) << c.platform;
      EXPECT_EQ(callSubscriptions, c.phone ? 1 : 0) << c.platform;
      // The launch batch went to the picker over the list, then was consumed.
      ASSERT_EQ(shared.size(), c.phone ? 1u : 0u) << c.platform;
      if (c.phone) {
        EXPECT_EQ(shared[0][0]["path"], "/launch.png");
        EXPECT_EQ(shareContext, &view);
        EXPECT_EQ(consumed, 1);
        // A batch shared while the list shows.
        deliverShare({file("/later.png")});
        ASSERT_TRUE(tixo::test::waitUntil([&] { return shared.size() == 2; }));
        // The count stays at one, because a batch that arrives while the list is showing is not
        // the launch batch and is not reported as consumed.
        EXPECT_EQ(consumed, 1);
      }
    }
    EXPECT_EQ(shareCancels, c.phone ? 1 : 0) << c.platform;
    EXPECT_EQ(callCancels, c.phone ? 1 : 0) << c.platform;
  }
}

TEST_F(GroupListPhone, ARefusedCallSubscriptionIsLoggedAndTheListGoesOn) {
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  qputenv("TIXO_PLATFORM", "android");
  // Has to be set before the view is shown, because the list subscribes by itself once it appears.
  refuseCalls = true;
  VekoGroupListView view;
  view.show();
  ASSERT_TRUE(
      tixo::test::waitUntil([] { return logged(QStringLiteral("listenerEvent() #2 no call screen")); }));
  // The refusal must cost only the call events: the intake still exists and goes on listening for
  // shared items.
  ASSERT_NE(view.intake(), nullptr);
  EXPECT_FALSE(view.intake()->listensForCalls());
  EXPECT_TRUE(view.intake()->listensForShares());
  // A later first frame of a new screen may subscribe again.
  refuseCalls = false;
  view.intake()->listenerEvent();
  EXPECT_TRUE(view.intake()->listensForCalls());
  // A second call while already listening must change nothing. The count is one because the
  // refused attempt was not counted and only the call before this one subscribed.
  view.intake()->listenerEvent();
  EXPECT_EQ(callSubscriptions, 1);  // once only
}

// The network alert and the connectivity rules of the group list.
class GroupListNetwork : public GroupListScreen {
 protected:
  // Replaces the silent message hook of the base with one that notes the description passed by the
  // caller, so a test can see whether a fetch took place and who asked for it.
  void SetUp() override {
    GroupListScreen::SetUp();
    tixo::chatlist::group_list::hooks().messageUpdate =
        [this](QString description) -> QCoro::Task<ChatMessageList> {
      fetches << description;
      return noMessages();
    };
  }
  // A dialog that has been closed may still exist as a child of the view for a moment, so only
  // visible ones count as alerts.
  static QList<QDialog*> alertsOver(QWidget& view) {
    QList<QDialog*> out;
    for (QDialog* box : view.findChildren<QDialog*>(QStringLiteral("networkErrorDialog")))
      if (box->isVisible()) out << box;
    return out;
  }
  // Pressed "확인": the alert is gone once its answer reached the list.
  static bool closeAlert(QWidget& view) {
    // Stricter than alertsOver(): it waits until no such dialog is left at all, hidden ones
    // included, so the next check starts without a trace of the old alert.
    return tixo::test::pressDialogButton(getLocalizedLabel(QStringLiteral("ok"))) &&
           tixo::test::waitUntil(
               [&] { return view.findChildren<QDialog*>(QStringLiteral("networkErrorDialog")).isEmpty(); });
  }
  QStringList fetches;
};

TEST_F(GroupListNetwork, NoConnectionAtStartShowsOneAlertUntilItIsClosed) {
  // Set before the view exists, so the check the list makes on starting already finds no
  // connection.
  conn.setKinds({ConnectivityKind::none});
  VekoGroupListView view;
  view.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alertsOver(view).isEmpty(); }));
  const tixo::test::SeenDialog shown = tixo::test::describe(alertsOver(view).first());
  EXPECT_EQ(
      shown.text,
      getLocalizedLabel(QStringLiteral(
          "연결된 네트워크를 찾을 수 없어 데이터를 불러올 수 없습니다. 인터넷 연결 상태를 확인해주세요.")));
  EXPECT_EQ(shown.buttons, QStringList{getLocalizedLabel(QStringLiteral("ok"))});
  // A second check while the alert is still open must end without adding another alert.
  auto again = view.chectNetworkState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return again.isReady(); }));
  EXPECT_EQ(alertsOver(view).size(), 1);

  ASSERT_TRUE(closeAlert(view));
  // Still offline: the next check warns again; once connected it does not.
  auto third = view.chectNetworkState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return third.isReady(); }));
  EXPECT_EQ(alertsOver(view).size(), 1);
  ASSERT_TRUE(closeAlert(view));
  conn.setKinds({ConnectivityKind::wifi});
  // The list's own calls here reach no server; for the connectivity rule
  // the service counts as answering.
  tixo::api::resetServiceReachabilityForTests();
  // With wifi back and the service counted as answering, both conditions hold and the check ends
  // without an alert.
  auto fourth = view.chectNetworkState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return fourth.isReady(); }));
  EXPECT_TRUE(alertsOver(view).isEmpty());
}

TEST_F(GroupListNetwork, ANetworkButAServiceThatDoesNotAnswerShowsTheAlertToo) {
  conn.setKinds({ConnectivityKind::wifi});
  tixo::api::resetServiceReachabilityForTests();
  // A call to the API server that finds nobody listening.
  tixo::api::noteServiceAnswer(tixo::api::apiUrl(QStringLiteral("getgroup")), false);
  // Confirms the starting point: one failed call to the API server is enough to mark the service
  // as unreachable, although the device reports wifi.
  ASSERT_TRUE(tixo::api::serviceUnreachable());
  VekoGroupListView view;
  view.show();
  auto checking = view.chectNetworkState();
  // The check ends while its alert stays open, so both are awaited together: a finished task and a
  // visible alert.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return checking.isReady() && !alertsOver(view).isEmpty(); }));
  ASSERT_TRUE(closeAlert(view));
  // Any answer of the service ends it.
  tixo::api::noteServiceAnswer(tixo::api::apiUrl(QStringLiteral("getgroup")), true);
  auto again = view.chectNetworkState();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return again.isReady(); }));
  EXPECT_TRUE(alertsOver(view).isEmpty());
}

TEST_F(GroupListNetwork, ARegainedConnectionFetchesMessagesAtTheGroupLevel) {
  struct Case {
    const char* platform;
    ConnectivityKind kind;
    bool fetches;
  };
  // What counts as a connection depends on the platform. Ethernet triggers a fetch on Windows but
  // not on Android, where mobile and wifi do; none triggers no fetch on either.
  const Case cases[] = {
      {"windows", ConnectivityKind::wifi, true},      {"windows", ConnectivityKind::ethernet, true},
      {"windows", ConnectivityKind::vpn, true},       {"windows", ConnectivityKind::none, false},
      {"android", ConnectivityKind::mobile, true},    {"android", ConnectivityKind::wifi, true},
      {"android", ConnectivityKind::ethernet, false}, {"android", ConnectivityKind::none, false},
  };
  for (const Case& c : cases) {
    qputenv("TIXO_PLATFORM", c.platform);
    VekoGroupListView view;
    // The list works on starting too, so the test lets that settle and then clears the record.
    // What remains afterwards comes from the connection change alone.
    tixo::test::waitUntil([&] { return !sent.empty(); });
    tixo::test::spinEventLoop(10);
    fetches.clear();
    auto changed = view.updateConnectionStatus({c.kind});
    ASSERT_TRUE(tixo::test::waitUntil([&] { return changed.isReady(); }));
    EXPECT_EQ(fetches.size(), c.fetches ? 1 : 0) << c.platform << " " << int(c.kind);
    if (c.fetches) {
      EXPECT_EQ(fetches.first(), QStringLiteral("grouplist.messageUpdate()"));
    }
  }
  // Inside a group the list leaves the fetch to the chat list.
  qputenv("TIXO_PLATFORM", "windows");
  VekoGroupListView view;
  tixo::test::spinEventLoop(10);
  // The user and the shared presence are both moved into group G1, so the two places that tell the
  // current level agree.
  holder().userinfo->groupCode = QStringLiteral("G1");
  (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["groupcode"] = "G1";
  fetches.clear();
  // The same change to wifi on Windows led to a fetch in the table above, so being inside a group
  // is the only difference here.
  auto inside = view.updateConnectionStatus({ConnectivityKind::wifi});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return inside.isReady(); }));
  EXPECT_TRUE(fetches.isEmpty());
}

}  // namespace
