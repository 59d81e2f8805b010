/*
 * Drives the program's real screens through Qt mouse and key events, polling with waitUntil
 * between steps so that each one starts only when the screen it needs is there. The steps build on
 * one another: start-up fills the caller's frame and navigator, login leaves the group list on
 * top, and the group, room and bubble steps each look for the screen the one before opened. The
 * screen on top of the navigator is the state they share. The box window steps stand apart: a
 * recorded request supplies the argument from which the window's root is built.
 */
#include "support/demo_walk.h"

#include "accounts/email_login_page.h"
#include "admin/main_frame.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tixo::test::walk {

namespace {

// Compares only the topmost name; the empty check comes first because last() must not be called on
// an empty list.
bool shows(const tixo::shell::StackNavigator& nav, const char* name) {
  const QStringList names = nav.stackNames();
  return !names.isEmpty() && names.last() == QLatin1String(name);
}

// Null when the current screen is of another class, or when there is none.
template <typename W>
W* top(const tixo::shell::StackNavigator& nav) {
  return qobject_cast<W*>(nav.currentWidget());
}

}  // namespace

// Joining the three names lets one contains() search them together. A null chat, or one without
// stored room info, gives an empty string.
QString namesOf(const VekoChatDataPtr& chat) {
  const RoomMainPtr& room = chat ? chat->storedRoomInfo() : nullptr;
  return room ? room->roomName + u'/' + room->displayRoomName + u'/' + room->overrideRoomName : QString();
}

bool startShippedProgram(std::unique_ptr<QStackedWidget>& frame,
                         std::unique_ptr<tixo::shell::StackNavigator>& nav, QSize size,
                         const QString& language) {
  tixo::shell::wireApplicationServices();
  tixo::shell::installRouteTable();
  widgets::lib_veko_ui::applyVekoTheme(widgets::lib_veko_ui::VekoThemeWidget(), *qApp);
  tixo::platform::installQtTranslations(language);
  // On failure this returns before the tray factory is set and before frame and nav are touched,
  // so the caller's pointers keep what they held.
  if (!waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; })) return false;
  tixo::platform::setSystemTrayFactory([]() -> std::unique_ptr<tixo::platform::SystemTray> {
    return std::make_unique<tixo::platform::FakeSystemTray>();
  });
  frame = std::make_unique<QStackedWidget>();
  // The navigator works on the frame through a raw pointer, so the frame has to exist first. The
  // caller owns both, and setNavigator also gets only a raw pointer: clear it before nav is
  // destroyed.
  nav = std::make_unique<tixo::shell::StackNavigator>(frame.get());
  tixo::shell::setNavigator(nav.get());
  frame->resize(size);
  frame->show();
  return true;
}

bool logInByEmail(tixo::shell::StackNavigator& nav, const QString& email, const QString& password,
                  std::chrono::milliseconds bound) {
  // Which step did not come, for the failure of the walk: how long the
  // login had run, what the holder's processing form said last and what
  // dialog shows (a refusal, the network alert).
  QElapsedTimer running;
  running.start();
  // Returns false so that a step can report and fail in one statement. With no dialog open,
  // describe() gets null and the dialog text is simply empty.
  const auto notCome = [&](const char* step) {
    const VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
    ADD_FAILURE() << "the login by e-mail stopped at " << step << " after " << running.elapsed()
                  << " ms; screens: " << nav.stackNames().join(u'|').toStdString()
                  << "; processing: " << holder.processingLabel.toStdString()
                  << (holder.isLoginProcess ? " (login under way)" : "")
                  << "; dialog: " << describe(frontDialog()).text.toStdString();
    return false;
  };
  QWidget* loginButton = nullptr;
  // The current screen and its button are looked up again on each poll, so the pointer clicked
  // below comes from the poll that succeeded. The bound applies to each of the three waits
  // separately, so a login may take up to about three times as long.
  if (!waitUntil(
          [&] {
            QWidget* screen = nav.currentWidget();
            loginButton = screen ? screen->findChild<QWidget*>(QStringLiteral("login_button")) : nullptr;
            return loginButton && loginButton->isVisible();
          },
          bound))
    return notCome("the start screen's login button");
  QTest::mouseClick(loginButton, Qt::LeftButton);
  if (!waitUntil([&] { return shows(nav, "TixoLoginScreen"); }, bound)) return notCome("the login page");
  auto* page = top<tixo::accounts::TixoLoginScreen>(nav);
  if (!page) return notCome("the login page");
  QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("email_field")), email);
  QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("password_field")), password);
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("login_submit")), Qt::LeftButton);
  // The whole stack is compared, not just its top: a group list lying over a login page that is
  // still on the stack does not count as logged in.
  if (!waitUntil([&] { return nav.stackNames() == QStringList{QStringLiteral("VekoGroupListView")}; }, bound))
    return notCome("the group list after the login");
  return true;
}

bool openGroup(tixo::shell::StackNavigator& nav, const QString& school, std::chrono::milliseconds bound) {
  // The group list must already be on top when this is called; only its cards are waited for.
  auto* groups = top<VekoGroupListView>(nav);
  if (!groups) return false;
  VekoGroupCardWidget2* card = nullptr;
  if (!waitUntil(
          [&] {
            // Reset on each poll so that no pointer from an earlier set of cards survives. If two
            // cards carry the same name, the later one is taken.
            card = nullptr;
            for (VekoGroupCardWidget2* c : groups->cards())
              if (c->settings().name == school) card = c;
            return card != nullptr && !groups->showsSplash();
          },
          bound))
    return false;
  QTest::mouseClick(card, Qt::LeftButton);
  return waitUntil([&] { return shows(nav, "Veko_GroupHome"); }, bound);
}

RoomRow waitForRoomRow(tixo::shell::StackNavigator& nav, const QString& roomName,
                       std::chrono::milliseconds bound) {
  auto* home = top<Veko_GroupHome>(nav);
  if (!home) return {};
  RoomRow found;
  waitUntil(
      [&] {
        // Starting afresh drops a row found in an earlier poll. After a timeout the result may
        // still hold the list with row -1, which openRoomRow refuses.
        found = {};
        found.rooms = qobject_cast<VekoChatListView*>(home->body());
        if (!found.rooms) return false;
        // The match is by substring and the last matching row wins: "Room 1" also fits "Room 10",
        // so pass a name that is unique in the list.
        for (int r = 0; r < found.rooms->model()->rowCount(); ++r)
          if (namesOf(found.rooms->model()->roomAt(r)).contains(roomName)) found.row = r;
        return found.row >= 0;
      },
      bound);
  return found;
}

bool openRoomRow(tixo::shell::StackNavigator& nav, const RoomRow& row, std::chrono::milliseconds bound) {
  if (!row.rooms || row.row < 0) return false;
  QListView* list = row.rooms->listView();
  // The row number is used as it was found, so it is good only while the list keeps its order.
  // visualRect gives viewport coordinates, which is why the click goes to the viewport.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(row.rooms->model()->index(row.row)).center());
  return waitUntil([&] { return shows(nav, "VekoChatInterface"); }, bound);
}

int waitForMessageRow(chatroom::VekoChatInterface* room,
                      const std::function<bool(const ChatMessage&)>& wanted,
                      std::chrono::milliseconds bound) {
  int row = -1;
  waitUntil(
      [&] {
        const ChatMessageList& messages = room->state()->messages();
        // The lowest index that fits wins, which is the newest message as long as the list is held
        // newest first. Null entries are skipped. The returned row can shift when messages are
        // added, so use it promptly.
        for (int i = 0; i < int(messages.size()); ++i) {
          if (messages.at(i) && wanted(*messages.at(i))) {
            row = i;
            return true;
          }
        }
        return false;
      },
      bound);
  return row;
}

bool scrollRowIntoView(chatroom::ChatMessageListView* list, int row, double alignment,
                       std::chrono::milliseconds bound) {
  // An empty rowRect is taken to mean that the row is not on screen yet.
  list->jumpToIndex(row, alignment);
  return waitUntil([&] { return !list->rowRect(row).isEmpty(); }, bound);
}

namespace {

// The first match in layout order wins, and without a kind the action alone decides. The result
// points into the layout, so it must not be kept beyond it.
const bubble::Element* elementWith(const bubble::BubbleLayout& layout, bubble::Action action,
                                   std::optional<bubble::ElementKind> kind) {
  for (const bubble::Element& e : layout.elements)
    if (e.action == action && (!kind || e.kind == *kind)) return &e;
  return nullptr;
}

// The element's centre in the list's viewport (the row may be drawn scaled
// down about its outer edge).
QPoint centreOf(chatroom::ChatMessageListView* list, int row, const bubble::Element& e) {
  const bubble::BubbleLayout& layout = list->layoutOf(row);
  QPointF c = e.rect.center();
  // Applies the row's scaling to the point. With scale 0.5 about (300, 0), a centre at (100, 40)
  // becomes (200, 20); a row top of 120 then puts the tap at (200, 140).
  if (layout.rowScale != 1) c = layout.scaleOrigin + (c - layout.scaleOrigin) * layout.rowScale;
  return (c + QPointF(0, list->rowRect(row).top())).toPoint();
}

}  // namespace

bool tapBubble(chatroom::VekoChatInterface* room, const QString& messageCode, bubble::Action action,
               std::optional<bubble::ElementKind> kind, std::chrono::milliseconds bound) {
  chatroom::ChatMessageListView* list = room->list();
  // Into the middle of the list first, as a user scrolls to it.
  if (const int row = room->state()->indexOfCode(messageCode); row >= 0) list->jumpToIndex(row, 0.5);
  QPoint at;
  const bool ready = waitUntil(
      [&] {
        // The row is looked up by message code on each poll, because an index goes stale when
        // other messages arrive.
        const int row = room->state()->indexOfCode(messageCode);
        if (row < 0) return false;
        const bubble::Element* e = elementWith(list->layoutOf(row), action, kind);
        if (!e) return false;
        // (-1, -1) lies outside the viewport, so a row that is off screen takes the same path as a
        // point out of view: jump again and retry.
        at = list->rowRect(row).isEmpty() ? QPoint(-1, -1) : centreOf(list, row, *e);
        if (!list->viewport()->rect().contains(at)) {
          list->jumpToIndex(row, 0.5);
          return false;
        }
        // Asks the list itself what lies under the point, so that the click is not sent while
        // another row or element is there. Row and action are compared here; the kind only helped
        // to choose the point.
        const chatroom::ChatMessageListView::Hit hit = list->hitAt(at);
        return hit.row == row && hit.element && hit.element->action == action;
      },
      bound);
  if (!ready) return false;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

QCoro::Task<qint64> RecordingSubWindows::createWindow(QString text) {
  arguments << text;
  // The same id 7 stands in subWindowIds and in startBoxWindow's windowId; change them together.
  co_return 7;
}
QCoro::Task<> RecordingSubWindows::setFrame(qint64, QRect) { co_return; }
QCoro::Task<> RecordingSubWindows::setMinimumSize(qint64, QSize) { co_return; }
QCoro::Task<> RecordingSubWindows::center(qint64) { co_return; }
QCoro::Task<> RecordingSubWindows::setTitle(qint64, QString) { co_return; }
QCoro::Task<> RecordingSubWindows::show(qint64) { co_return; }
// Reports window 7 whether or not it was created or closed; closing is only recorded.
QCoro::Task<QList<qint64>> RecordingSubWindows::subWindowIds() { co_return QList<qint64>{7}; }
QCoro::Task<> RecordingSubWindows::close(qint64 id) {
  closed << id;
  co_return;
}

std::unique_ptr<QWidget> startBoxWindow(RecordingSubWindows& windows, QToolButton* boxButton, QSize size,
                                        std::chrono::milliseconds bound) {
  if (!boxButton) return nullptr;
  // Counted before the click, so a request made during the click itself is noticed too. It is also
  // the new request's index: with two recorded earlier, the new one is at 2.
  const qsizetype before = windows.arguments.size();
  QTest::mouseClick(boxButton, Qt::LeftButton);
  if (!waitUntil([&] { return windows.arguments.size() > before; }, bound)) return nullptr;
  const tixo::JsonDocument argument = tixo::JsonDocument::parse(windows.arguments.at(before).toUtf8());
  if (!argument.ok()) return nullptr;
  // The args3 value is written back to JSON text, the form in which the route takes its start
  // data.
  const QString startData = QString::fromStdString(tixo::jsonText(argument.root()["args3"].toJson()));
  std::unique_ptr<QWidget> window(
      tixo::shell::makeScreen(tixo::routes::MainFrameArgs{.startData = startData, .windowId = 7}));
  // Also catches a null screen. A screen of another class is destroyed on return, since window
  // owns it.
  if (!qobject_cast<::tixo::admin::MainFrame*>(window.get())) return nullptr;
  window->resize(size);
  window->show();
  return window;
}

::tixo::admin::MainFrame* waitForBoxWindowLoad(QWidget* window, std::chrono::milliseconds bound) {
  auto* root = qobject_cast<::tixo::admin::MainFrame*>(window);
  if (!root) return nullptr;
  // The root is checked on each poll, so the caller must keep the window alive during the wait.
  return waitUntil([&] { return !root->isShowingLogo(); }, bound) ? root : nullptr;
}

}  // namespace tixo::test::walk
