// The slide pane of the chat list's rows, driven by mouse events on the list
// view: which actions a room offers, dragging open and snapping back, one
// open row at a time, closing by a press elsewhere or a scroll, and the
// actions themselves.
#include "chatlist/chat_list_slide.h"
#include "chat_list_fixture.h"
#include "platform/connectivity.h"
#include "support/fake_clock.h"
#include "support/test_connectivity.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace chatlist_rooms_test;
using tixo::widgets::slidable_row::Action;

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The button that caused the event and the buttons held down are separate values in Qt: a move
  // has no causing button but still reports the left one as held, and a release names the left one
  // while none is held any more.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  // sendEvent delivers before it returns, so a test can check the result right after a gesture
  // without spinning the event loop.
  QCoreApplication::sendEvent(w, &e);
}

// A left press at from, moves in steps to to, and the release there.
void drag(QWidget* w, QPoint from, QPoint to) {
  sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // The offset is multiplied before it is divided, so the last step lands exactly on the end
  // point. A drag of 60 pixels moves to 10, 20, 30, 40, 50 and 60.
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i)
    sendMouse(w, QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::NoButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void click(QWidget* w, QPoint at) {
  // No move comes between press and release, so the gesture cannot turn into a slide.
  sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// What a right-click on the point delivers to the viewport.
void rightClick(QWidget* w, QPoint at) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  QCoreApplication::sendEvent(w, &e);
}

// The rectangles are dropped and the order is kept, so a test can compare which actions a pane
// offers and in what sequence.
QList<Action> actionsOf(const QList<std::pair<Action, QRect>>& rects) {
  QList<Action> out;
  for (const auto& [action, rect] : rects) out << action;
  return out;
}

// Adds a visible list view to the room fixture, with Wi-Fi reported as connected and a server that
// accepts room updates. Tests fill the pools with held, build the view with show, and then address
// rows and actions by points computed from the live layout.
class ChatListSlideTest : public ChatListRooms {
 protected:
  void SetUp() override {
    ChatListRooms::SetUp();
    tixo::platform::setConnectivity(&connectivity_);
    // The alert is replaced by a function that does nothing, so no dialog can open and hold up a
    // test.
    tixo::chatlist::chat_list_hooks::setNetworkAlert([](QWidget*, std::function<void()>) {});
    server_.setAnswer("/updateuserroominformation", FakeAnswer::json(R"([{"result":"ok"}])"));
  }
  void TearDown() override {
    // The view goes first, while the hook, the connectivity object and the base fixture it was
    // built on are still in place. The rest is then undone in the reverse order of SetUp.
    view_.reset();
    tixo::chatlist::chat_list_hooks::setNetworkAlert({});
    tixo::test::restoreTestConnectivity();
    ChatListRooms::TearDown();
  }

  // A room of the list held in the pool and in the room structure (so that
  // the list's alignment keeps it).
  VekoChatDataPtr held(const char* code, const char* type, const char* utctime = nullptr,
                       const char* privateType = "0") {
    RoomMainPtr r = room({.code = code, .type = type, .members = {"7", "20"}});
    r->privateType = QString::fromLatin1(privateType);
    ChatMessageList messages;
    // The message id is a 9 followed by the room code, for example "941" for room 41, so rooms
    // with different codes get different ids. Without a time the room has no message and sorts
    // behind the dated ones.
    if (utctime) messages << messageAt(QStringLiteral("9") + QLatin1String(code), code, utctime);
    const VekoChatDataPtr c = chatOf(r, std::move(messages));
    // Type "1" goes to the public structure and pool, and every other type to the personal ones.
    if (QLatin1String(type) == QLatin1String("1")) {
      holder().roomStructure.publicRooms->append(r);
      holder().chatDataPublic.append(c);
    } else {
      holder().roomStructure.personalRooms->append(r);
      holder().chatDataPersonal.append(c);
    }
    return c;
  }

  VekoChatListView& show(VEKOROOMTYPE kind, int height = 600) {
    (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] =
        kind == VEKOROOMTYPE::public_ ? "public_chatlist" : "personal_chatlist";
    // A second call replaces the view: the new one is built first and the old one is destroyed on
    // assignment. References returned by an earlier call are then no longer valid.
    view_ = std::make_unique<VekoChatListView>(group(kGroup), kind, false);
    view_->resize(420, height);
    view_->show();
    view_->state()->updateSearched_chatDrivers(QStringLiteral("test"));
    // The event loop runs briefly so that pending layout work is done before the tests ask for row
    // rectangles.
    tixo::test::spinEventLoop(10);
    return *view_;
  }

  // An item view gets its mouse, wheel and context menu events through its viewport, and
  // visualRect is given in the viewport's coordinates, so events and points match without
  // conversion.
  QWidget* viewport() const { return view_->listView()->viewport(); }
  QRect rowRect(int row) const { return view_->listView()->visualRect(view_->model()->index(row)); }
  // The share runs from the row's left edge: in a row 400 pixels wide, 0.95 is 380 pixels in and
  // 0.2 is 80.
  QPoint rowPoint(int row, qreal xShare) const {
    const QRect r = rowRect(row);
    return {r.left() + int(r.width() * xShare), r.center().y()};
  }
  // A full drag to the left across most of the row.
  void slideOpen(int row) { drag(viewport(), rowPoint(row, 0.95), rowPoint(row, 0.2)); }
  // The rectangles come from the pane of the given row, so the tests slide the row open before
  // they ask. If the action is not offered, the failure is recorded and a null point returned, and
  // the test runs on.
  QPoint actionPoint(int row, Action action) const {
    for (const auto& [a, rect] : view_->slide()->actionRects(row))
      if (a == action) return rect.center();
    ADD_FAILURE() << "no such action on row " << row;
    return {};
  }
  QString roomAt(int row) const { return view_->model()->roomAt(row)->storedRoomInfo()->roomCode; }

  // Declared before the view, so it would also outlive it by the order of member destruction.
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::wifi}};
  std::unique_ptr<VekoChatListView> view_;
};

TEST_F(ChatListSlideTest, EachRoomOffersItsActionsInOrder) {
  struct Case {
    const char* code;
    const char* type;
    const char* privateType;
    QList<Action> expected;
  };
  const Case cases[] = {
      {"pub", "1", "0", {Action::mute, Action::pin}},
      {"pubmemo", "1", "1", {Action::pin}},  // no mute, never leave in a public room
      {"per", "2", "0", {Action::mute, Action::pin, Action::remove}},
      {"memo", "2", "1", {Action::pin, Action::remove}},
  };
  for (const Case& c : cases) held(c.code, c.type, nullptr, c.privateType);
  for (const VEKOROOMTYPE kind : {VEKOROOMTYPE::public_, VEKOROOMTYPE::personal}) {
    show(kind);
    for (int row = 0; row < view_->model()->rowCount(); ++row) {
      rightClick(viewport(), rowPoint(row, 0.5));
      // The previous row is still open when the next one is right-clicked, so this also shows that
      // opening one row closes the other. Pane and state have to name the same row.
      ASSERT_EQ(view_->slide()->openRow(), row);
      EXPECT_EQ(view_->state()->openSlideIndex(), row);
      const QString code = roomAt(row);
      // The row order is not assumed; each row is matched to its case by room code.
      const auto found = std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& c) { return code == QLatin1String(c.code); });
      ASSERT_NE(found, std::end(cases));
      EXPECT_EQ(actionsOf(view_->slide()->actionRects(row)), found->expected) << found->code;
    }
    // A second right-click on the open row closes it.
    const int last = view_->model()->rowCount() - 1;
    // The loop above leaves the last row open, so this right-click is the second one on it. The
    // value -1 stands for no open row in the pane and in the state.
    rightClick(viewport(), rowPoint(last, 0.5));
    EXPECT_EQ(view_->slide()->openRow(), -1);
    EXPECT_EQ(view_->state()->openSlideIndex(), -1);
  }
}

TEST_F(ChatListSlideTest, DragOpensPastTheThresholdAndOneRowIsOpenAtATime) {
  held("a", "1", "2024-05-03 09:00:00.000Z");
  held("b", "1", "2024-05-02 09:00:00.000Z");
  show(VEKOROOMTYPE::public_);
  ASSERT_EQ(view_->model()->rowCount(), 2);
  // The spy is created after show, so the reset that first filled the model is not counted.
  QSignalSpy resets(view_->model(), &QAbstractItemModel::modelReset);

  // A short drag uncovers a little of the pane and snaps back on release;
  // it is not a click either.
  const QPoint start = rowPoint(0, 0.9);
  // The movement passes the distance at which a slide begins by 12 pixels, too little for the pane
  // to stay open.
  drag(viewport(), start, start - QPoint(ChatListSlide::kSlideStart + 12, 0));
  EXPECT_EQ(view_->slide()->openRow(), -1);
  EXPECT_TRUE(nav_.stackNames().isEmpty());

  slideOpen(0);
  EXPECT_EQ(view_->slide()->openRow(), 0);
  EXPECT_EQ(view_->state()->openSlideIndex(), 0);
  // After the release the row rests exactly at the width of its pane, not at the distance the
  // mouse travelled.
  EXPECT_DOUBLE_EQ(view_->slide()->offsetFor(0), view_->slide()->paneExtent(0));
  slideOpen(1);
  EXPECT_EQ(view_->slide()->openRow(), 1);
  EXPECT_EQ(view_->slide()->offsetFor(0), 0);
  EXPECT_EQ(view_->state()->openSlideIndex(), 1);
  // Opening and closing is stored without rebuilding the rows.
  EXPECT_EQ(resets.count(), 0);

  // A press elsewhere only closes the pane; the next click opens the room.
  click(viewport(), rowPoint(0, 0.3));
  EXPECT_EQ(view_->slide()->openRow(), -1);
  EXPECT_EQ(view_->state()->openSlideIndex(), -1);
  EXPECT_TRUE(nav_.stackNames().isEmpty());
  // The same point is clicked twice: the first click was used up by closing the pane of row 1, and
  // this one reaches the room.
  click(viewport(), rowPoint(0, 0.3));
  EXPECT_EQ(nav_.stackNames(), QStringList{"VekoChatInterface"});
  EXPECT_EQ(nav_.current().args.value("chatData").value<VekoChatDataPtr>()->storedRoomInfo()->roomCode,
            QStringLiteral("a"));
}

TEST_F(ChatListSlideTest, ADragBackClosesAndATapOnTheOpenRowClosesIt) {
  held("a", "1", "2024-05-03 09:00:00.000Z");
  show(VEKOROOMTYPE::public_);
  slideOpen(0);
  ASSERT_EQ(view_->slide()->openRow(), 0);
  // The drag goes to the right, against the opening direction, and closes the pane from its fully
  // open position.
  drag(viewport(), rowPoint(0, 0.2), rowPoint(0, 0.9));
  EXPECT_EQ(view_->slide()->openRow(), -1);

  slideOpen(0);
  ASSERT_EQ(view_->slide()->openRow(), 0);
  // A row slides to the left, so its pane lies at the right edge and a point at 0.1 hits the row
  // itself. The tap is used up by closing and opens no room.
  click(viewport(), rowPoint(0, 0.1));
  EXPECT_EQ(view_->slide()->openRow(), -1);
  EXPECT_TRUE(nav_.stackNames().isEmpty());
}

TEST_F(ChatListSlideTest, AScrollOrAWheelTurnClosesTheOpenRow) {
  // Twenty rooms do not fit into a height of 500, so the scroll bar has a range; the assertion
  // below makes sure of that before the bar is moved.
  for (int i = 0; i < 20; ++i)
    held(qPrintable(QStringLiteral("r%1").arg(i)), "1", "2024-05-03 09:00:00.000Z");
  show(VEKOROOMTYPE::public_, 500);
  QScrollBar* bar = view_->listView()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  slideOpen(0);
  ASSERT_EQ(view_->slide()->openRow(), 0);
  bar->setValue(bar->value() + 30);
  EXPECT_EQ(view_->slide()->openRow(), -1);

  slideOpen(1);
  ASSERT_EQ(view_->slide()->openRow(), 1);
  // An angle delta of -120 is one notch of a common mouse wheel, turned towards the user.
  QWheelEvent wheel(QPointF(rowPoint(1, 0.5)), viewport()->mapToGlobal(QPointF(rowPoint(1, 0.5))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport(), &wheel);
  EXPECT_EQ(view_->slide()->openRow(), -1);
}

TEST_F(ChatListSlideTest, PinThenMuteFromThePaneStoreTheFlagsAndPinnedComesFirst) {
  held("new", "1", "2024-05-03 09:00:00.000Z");
  held("old", "1", "2024-05-01 09:00:00.000Z");
  show(VEKOROOMTYPE::public_);
  ASSERT_EQ(roomAt(1), QStringLiteral("old"));

  slideOpen(1);
  click(viewport(), actionPoint(1, Action::pin));
  EXPECT_EQ(view_->slide()->openRow(), -1);
  // The pin outranks the newer message of "new", so "old" has moved from row 1 to row 0 and the
  // next steps address it there.
  ASSERT_EQ(roomAt(0), QStringLiteral("old"));
  EXPECT_TRUE(view_->model()->roomAt(0)->storedRoomInfo()->pined);
  EXPECT_TRUE(tixo::chatlist::room_prefs::storedPinned(kGroup, QStringLiteral("old")));

  slideOpen(0);
  click(viewport(), actionPoint(0, Action::mute));
  EXPECT_TRUE(view_->model()->roomAt(0)->storedRoomInfo()->mute);
  EXPECT_TRUE(tixo::chatlist::room_prefs::storedMuted(kGroup, QStringLiteral("old")));
  // Preferences are stored per room: muting "old" leaves "new" alone.
  EXPECT_FALSE(tixo::chatlist::room_prefs::storedMuted(kGroup, QStringLiteral("new")));
  // One request belongs to the pin and one to the mute. They are sent in the background, so the
  // test has to wait for them.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return requestsTo("updateuserroominformation").size() == 2; }));
  EXPECT_TRUE(nav_.stackNames().isEmpty());  // no action opened the room

  // Pressed on one action and let go on another: nothing runs.
  slideOpen(0);
  sendMouse(viewport(), QEvent::MouseButtonPress, actionPoint(0, Action::mute), Qt::LeftButton,
            Qt::LeftButton);
  sendMouse(viewport(), QEvent::MouseButtonRelease, actionPoint(0, Action::pin), Qt::LeftButton,
            Qt::NoButton);
  // Both flags were true before the press, so either action would have switched one of them to
  // false.
  EXPECT_TRUE(view_->model()->roomAt(0)->storedRoomInfo()->mute);
  EXPECT_TRUE(view_->model()->roomAt(0)->storedRoomInfo()->pined);
}

TEST_F(ChatListSlideTest, AnOpenPaneFollowsItsRoomThroughARebuild) {
  // The chat object is kept so that the end of the test can check that the row still refers to
  // this very object.
  const auto a = held("a", "1", "2024-05-03 09:00:00.000Z");
  held("b", "1", "2024-05-02 09:00:00.000Z");
  show(VEKOROOMTYPE::public_);
  slideOpen(1);
  ASSERT_EQ(roomAt(1), QStringLiteral("b"));
  // A newer message moves "b" to the top.
  holder().chatDataPublic.at(1)->messages.append(
      messageAt(QStringLiteral("99"), QStringLiteral("b"), "2024-05-04 09:00:00.000Z"));
  view_->state()->updateSearched_chatDrivers(QStringLiteral("test"));
  ASSERT_EQ(roomAt(0), QStringLiteral("b"));
  // The open row is tracked by room and not by number: "b" was open as row 1 and stays open as row
  // 0.
  EXPECT_EQ(view_->slide()->openRow(), 0);
  EXPECT_EQ(view_->state()->openSlideIndex(), 0);
  // The room leaves the list: the pane closes.
  holder().chatDataPublic.removeAt(holder().chatDataPublic.indexOf(QStringLiteral("b")));
  view_->state()->updateSearched_chatDrivers(QStringLiteral("test"));
  // With its room gone the pane must not pass to "a", which now stands in row 0.
  EXPECT_EQ(view_->slide()->openRow(), -1);
  EXPECT_EQ(view_->state()->openSlideIndex(), -1);
  EXPECT_EQ(view_->model()->roomAt(0), a);
}

TEST_F(ChatListSlideTest, LeaveFromThePaneAsksThenDropsThePersonalRoom) {
  me_->userRoomOur = QStringLiteral("40,41");
  held("41", "2", "2024-05-03 09:00:00.000Z");
  show(VEKOROOMTYPE::personal);
  ASSERT_EQ(roomAt(0), QStringLiteral("41"));
  int asked = 0;
  // The question is answered from a counter, so one hook covers both the refused and the accepted
  // attempt.
  tixo::chatlist::room_slide::setConfirmLeave([&](QWidget*) {
    ++asked;
    return asked > 1;  // "아니오" first, "나갈래요" the second time
  });
  slideOpen(0);
  click(viewport(), actionPoint(0, Action::remove));
  // The leave runs as a coroutine, so the event loop gets time before the test checks that the
  // refusal left the row in place.
  tixo::test::spinEventLoop(10);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(view_->model()->rowCount(), 1);
  slideOpen(0);
  click(viewport(), actionPoint(0, Action::remove));
  // After the confirmation the room disappears from the pool asynchronously, so the test waits for
  // the pool to be empty.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return holder().chatDataPersonal.isEmpty(); }));
  EXPECT_EQ(me_->userRoomOur, QStringLiteral("40"));
}

TEST_F(ChatListSlideTest, RendersAnOpenRowForReview) {
  held("a", "2", "2024-05-03 09:00:00.000Z");
  held("b", "2", "2024-05-02 09:00:00.000Z");
  show(VEKOROOMTYPE::personal);
  slideOpen(0);
  // An open row is required before the picture is taken, since the image itself is not compared
  // with anything.
  ASSERT_EQ(view_->slide()->openRow(), 0);
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  EXPECT_TRUE(view_->grab().save(dir + QStringLiteral("chat_list_slide_open.png")));
}

}  // namespace
