// The phone layout's incoming-call sheets, the stand-in for a phone's own
// call screen on this machine: what a ringing call shows, what each answer
// tells the subscribers, the ring and its time-out (the missed-call
// notice), and the ends of a call of a given id. The rendered sheet is kept
// as screens/incoming_call_sheet_*.png.

#include "platform/incoming_call_sheet.h"
#include "platform/phone_calls.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/wait.h"

#include "foundation/json_write.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tixo::Json;
using tixo::platform::IncomingCallEvent;
using tixo::platform::IncomingCallEventKind;
using tixo::platform::IncomingCallSheet;
using tixo::platform::SheetIncomingCalls;
using namespace std::chrono_literals;

// A request as the phone's push handler builds it.
Json request(const char* id, const char* name, bool video, bool missedNotice = true) {
  return Json{{"id", id},
              {"nameCaller", name},
              {"handle", video ? "영상 통화 요청이 왔습니다." : "음성 통화 요청이 왔습니다."},
              {"type", video ? 1 : 0},
              {"duration", 45000},
              {"textAccept", "통화"},
              {"textDecline", "거절"},
              {"missedCallNotification", {{"showNotification", missedNotice}, {"subtitle", "부재중"}}},
              {"extra", {{"id", id}, {"msgType", video ? "facetalk" : "teethtalk"}, {"senderCode", "7"}}}};
}

class IncomingSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(390, 820);
    window_.show();
    tixo::platform::IncomingCallPresentation p;
    p.window = [this] { return &window_; };
    p.startRing = [this] { ++ringStarts_; };
    p.stopRing = [this] { ++ringStops_; };
    calls_ = std::make_unique<SheetIncomingCalls>(std::move(p));
    unsubscribe_ = calls_->subscribe([this](IncomingCallEvent e) { events_.append(e); });
  }
  void TearDown() override {
    unsubscribe_();
    calls_.reset();
  }

  void show(const Json& r) {
    auto showing = calls_->showCallkitIncoming(r);
    ASSERT_TRUE(showing.isReady());
  }
  static void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  QString labelText(IncomingCallSheet* sheet, const char* name) const {
    auto* l = sheet ? sheet->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return l ? l->text() : QString();
  }

  QWidget window_;
  std::unique_ptr<SheetIncomingCalls> calls_;
  std::function<void()> unsubscribe_;
  QList<IncomingCallEvent> events_;
  int ringStarts_ = 0;
  int ringStops_ = 0;
};

TEST_F(IncomingSheets, ARingingCallCoversTheWindowWithTheCallerAndTwoButtons) {
  struct Case {
    const char* id;
    bool video;
    const char* kind;
    tixo::platform::CallActionButton::Glyph accept;
    const char* png;
  };
  const Case cases[] = {
      {"call-voice", false, "음성 통화 요청이 왔습니다.", tixo::platform::CallActionButton::Glyph::handset,
       "incoming_call_sheet_voice"},
      {"call-video", true, "영상 통화 요청이 왔습니다.", tixo::platform::CallActionButton::Glyph::camera,
       "incoming_call_sheet_video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NO_FATAL_FAILURE(show(request(c.id, "김교사", c.video)));
    IncomingCallSheet* sheet = calls_->sheetOf(QString::fromLatin1(c.id));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->geometry(), window_.rect());
    EXPECT_EQ(labelText(sheet, "incoming_call_name"), QStringLiteral("김교사"));
    EXPECT_EQ(labelText(sheet, "incoming_call_kind"), QString::fromUtf8(c.kind));
    EXPECT_EQ(labelText(sheet, "incoming_call_accept_text"), QStringLiteral("통화"));
    EXPECT_EQ(labelText(sheet, "incoming_call_decline_text"), QStringLiteral("거절"));
    auto* accept = qobject_cast<tixo::platform::CallActionButton*>(sheet->acceptButton());
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->glyph(), c.accept);
    QWidget* picture = sheet->findChild<QWidget*>(QStringLiteral("incoming_call_picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(IncomingCallSheet::kPictureSide, IncomingCallSheet::kPictureSide));
    // The picture above the name, the buttons side by side in the lower
    // part, the decline on the left; all within the window.
    const QRect name = sheet->findChild<QLabel*>(QStringLiteral("incoming_call_name"))->geometry();
    const QRect pic = picture->geometry();
    const QRect yes(sheet->acceptButton()->mapTo(sheet, QPoint(0, 0)), sheet->acceptButton()->size());
    const QRect no(sheet->declineButton()->mapTo(sheet, QPoint(0, 0)), sheet->declineButton()->size());
    EXPECT_LT(pic.bottom(), name.top());
    EXPECT_GT(yes.top(), window_.height() * 2 / 3);
    EXPECT_EQ(yes.top(), no.top());
    EXPECT_LT(no.right(), yes.left());
    EXPECT_GT(yes.left() - no.right(), window_.width() / 3);
    TIXO_EXPECT_ALL_SHOWN(sheet, c.id);
    tixo::test::saveAtWidths(&window_, QString::fromLatin1(c.png), {390});
    ASSERT_TRUE(calls_->endCall(QString::fromLatin1(c.id)).isReady());
  }
  EXPECT_TRUE(events_.isEmpty());
}

// Each answer takes the sheet away, quiets the ring and tells the
// subscribers with the request shown; only the time-out leaves the
// missed-call notice, and only when the request asks for one.
TEST_F(IncomingSheets, EachAnswerEndsTheRingingAndTellsTheSubscribers) {
  struct Case {
    const char* name;
    bool missedNotice;
    IncomingCallEventKind kind;
    bool leavesNotice;
  };
  const Case cases[] = {
      {"accept", true, IncomingCallEventKind::accept, false},
      {"decline", true, IncomingCallEventKind::decline, false},
      {"time-out", true, IncomingCallEventKind::timeout, true},
      {"time-out without a notice asked for", false, IncomingCallEventKind::timeout, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events_.clear();
    const int missedBefore = int(calls_->missed().size());
    tixo::test::FakeClock clock;
    ASSERT_NO_FATAL_FAILURE(show(request("call-1", "김교사", false, c.missedNotice)));
    IncomingCallSheet* sheet = calls_->sheetOf(QStringLiteral("call-1"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(calls_->isRinging());
    const int stops = ringStops_;
    if (c.kind == IncomingCallEventKind::accept) tap(sheet->acceptButton());
    if (c.kind == IncomingCallEventKind::decline) tap(sheet->declineButton());
    if (c.kind == IncomingCallEventKind::timeout) {
      // It rings for the whole ring time, and not a moment longer.
      clock.advance(44999ms);
      EXPECT_TRUE(calls_->isRinging());
      EXPECT_TRUE(events_.isEmpty());
      clock.advance(1ms);
    }
    ASSERT_EQ(events_.size(), 1);
    EXPECT_EQ(events_[0].kind, c.kind);
    EXPECT_EQ(tixo::valueText(events_[0].body, "id"), QStringLiteral("call-1"));
    EXPECT_FALSE(calls_->isRinging());
    EXPECT_EQ(calls_->sheetOf(QStringLiteral("call-1")), nullptr);
    EXPECT_EQ(ringStops_, stops + 1);
    tixo::test::processReadyEvents();
    EXPECT_EQ(int(calls_->missed().size()), missedBefore + (c.leavesNotice ? 1 : 0));
    if (c.leavesNotice) {
      ASSERT_NE(calls_->missedNotice(), nullptr);
      EXPECT_TRUE(calls_->missedNotice()->isVisible());
      EXPECT_EQ(calls_->missedNotice()->text(), QStringLiteral("부재중 전화 · 김교사"));
      tixo::test::saveAtWidths(&window_, QStringLiteral("incoming_call_missed"), {390});
      // A tap puts the notice away.
      tap(calls_->missedNotice());
      ASSERT_TRUE(tixo::test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return calls_->missedNotice() == nullptr;
      }));
    }
  }
}

// The ring is on while any call rings; a call of an id rings once; ending
// a call of an id takes only its sheet away and tells nobody.
TEST_F(IncomingSheets, EndingACallOfAnIdTakesOnlyItsSheetAway) {
  ASSERT_NO_FATAL_FAILURE(show(request("call-1", "김교사", false)));
  ASSERT_NO_FATAL_FAILURE(show(request("call-1", "김교사", false)));
  ASSERT_NO_FATAL_FAILURE(show(request("call-2", "정민서", true)));
  ASSERT_NO_FATAL_FAILURE(show(Json{{"nameCaller", "no id"}}));
  EXPECT_EQ(calls_->ringingIds(), (QStringList{"call-1", "call-2"}));
  EXPECT_EQ(ringStarts_, 1);
  // The newest call's sheet is on top.
  QWidget* top = window_.childAt(10, 10);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top, calls_->sheetOf(QStringLiteral("call-2")));

  ASSERT_TRUE(calls_->endCall(QStringLiteral("call-unknown")).isReady());
  ASSERT_TRUE(calls_->endCall(QStringLiteral("call-2")).isReady());
  EXPECT_EQ(calls_->ringingIds(), QStringList{"call-1"});
  EXPECT_EQ(ringStops_, 0);
  ASSERT_TRUE(calls_->endAllCalls().isReady());
  EXPECT_TRUE(calls_->ringingIds().isEmpty());
  EXPECT_EQ(ringStops_, 1);
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_TRUE(calls_->missed().isEmpty());
  // A cancelled subscription hears nothing more.
  unsubscribe_();
  unsubscribe_ = [] {};
  ASSERT_NO_FATAL_FAILURE(show(request("call-3", "김교사", false)));
  tap(calls_->sheetOf(QStringLiteral("call-3"))->declineButton());
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_EQ(calls_->subscribers(), 0);
}

// The sheet keeps the taps meant for the screen under it, and stays above
// what the window shows later (a call screen that opens while it rings).
TEST_F(IncomingSheets, TheSheetStaysOnTopAndKeepsTheTaps) {
  auto* under = new QPushButton(QStringLiteral("under"), &window_);
  under->setGeometry(0, 0, 390, 820);
  under->show();
  int taps = 0;
  QObject::connect(under, &QPushButton::clicked, [&] { ++taps; });
  ASSERT_NO_FATAL_FAILURE(show(request("call-1", "김교사", false)));
  auto* later = new QWidget(&window_);
  later->setGeometry(window_.rect());
  later->show();
  IncomingCallSheet* sheet = calls_->sheetOf(QStringLiteral("call-1"));
  EXPECT_EQ(window_.childAt(200, 100), sheet);
  QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_EQ(taps, 0);
  window_.resize(500, 700);
  EXPECT_EQ(sheet->geometry(), window_.rect());
}

TEST(RelayPushMessaging, TellsEveryListenerUntilItCancels) {
  tixo::platform::RelayPushMessaging push;
  EXPECT_TRUE(push.isAvailable());
  QList<Json> first, second;
  auto cancelFirst = push.subscribe([&](const Json& m) { first.append(m); });
  auto cancelSecond = push.subscribe([&](const Json& m) { second.append(m); });
  push.deliver(Json{{"connectionCode", "push"}, {"data", {{"id", "a"}}}});
  cancelFirst();
  push.deliver(Json{{"connectionCode", "push"}, {"data", {{"id", "b"}}}});
  EXPECT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 2);
  EXPECT_EQ(second[1]["data"]["id"], "b");
  EXPECT_EQ(push.delivered(), 2);
  cancelSecond();
}

}  // namespace
