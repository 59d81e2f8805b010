#pragma once
// Steps every walk through the demo school takes the same way: the shipped
// program's start, the e-mail login from the start screen, the school's
// card, a room's row in the group home's chat list, a tap on a bubble, and
// the box window's start as the chat list asks for it. Each waits for what
// the user would see and returns false (or no row) when it does not come.

#include "bubble/bubble_layout.h"
#include "chatlist/box_sub_window.h"
#include "models/model_veko_chat_data.h"
#include "support/wait.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QToolButton;
class QWidget;
class VekoChatListView;
class ChatMessage;
namespace tixo::admin {
class MainFrame;
}
namespace tixo::chatroom {
class ChatMessageListView;
class VekoChatInterface;
}  // namespace tixo::chatroom
namespace tixo::shell {
class StackNavigator;
}

namespace tixo::test::walk {

using namespace std::chrono_literals;

// A room's names as the lists know them: stored, displayed and chosen.
QString namesOf(const VekoChatDataPtr& chat);

// The shipped program's start in this process: its wiring, its routes, its
// theme, Qt's own texts in `language`, the stored preferences loaded and a
// recording tray (the offscreen platform has none); then a window of `size`
// with a navigator on it, installed as the program's. The caller pushes
// the first screen. False when the preferences did not load in the bound.
bool startShippedProgram(std::unique_ptr<QStackedWidget>& frame,
                         std::unique_ptr<tixo::shell::StackNavigator>& nav, QSize size,
                         const QString& language = QStringLiteral("ko"));

// From the start screen on top of the navigator through the e-mail login
// page, until the group list is the only screen.
bool logInByEmail(tixo::shell::StackNavigator& nav, const QString& email, const QString& password,
                  std::chrono::milliseconds bound = kWaitBound);

// Clicks the school's card once the group list shows it (its splash gone),
// then waits for the group home.
bool openGroup(tixo::shell::StackNavigator& nav, const QString& school,
               std::chrono::milliseconds bound = kWaitBound);

// The group home's chat list and the row of the room whose names contain
// roomName, once the list shows it; row -1 when it does not.
struct RoomRow {
  VekoChatListView* rooms = nullptr;
  int row = -1;
};
RoomRow waitForRoomRow(tixo::shell::StackNavigator& nav, const QString& roomName,
                       std::chrono::milliseconds bound = kWaitBound);

// Clicks the row and waits for the room screen.
bool openRoomRow(tixo::shell::StackNavigator& nav, const RoomRow& row,
                 std::chrono::milliseconds bound = kWaitBound);

// The row of the newest message in the open room that `wanted` accepts,
// once the room holds one; -1 when none came within the bound.
int waitForMessageRow(chatroom::VekoChatInterface* room,
                      const std::function<bool(const ChatMessage&)>& wanted,
                      std::chrono::milliseconds bound = kWaitBound);

// Scrolls the room's list so that the row's bottom edge stands at
// `alignment` of its height from the bottom, as a user scrolls to it, and
// waits until the row is on screen; false when it is not within the bound.
bool scrollRowIntoView(chatroom::ChatMessageListView* list, int row, double alignment = 0.5,
                       std::chrono::milliseconds bound = kWaitBound);

// Taps the element of the message's bubble that runs `action` (of that
// kind, when given): the row is scrolled into the middle of the list as a
// user scrolls to it, and the tap lands once the point under it hits that
// element (rows move while the room loads). False when the message has no
// row or its bubble no such element within the bound.
bool tapBubble(chatroom::VekoChatInterface* room, const QString& messageCode, bubble::Action action,
               std::optional<bubble::ElementKind> kind = std::nullopt,
               std::chrono::milliseconds bound = kWaitBound);

// What the chat list asks of the multi-window facility, recorded: the walks
// start the box window's root from the argument themselves (window 7).
class RecordingSubWindows : public chatlist::box_sub_window::SubWindows {
 public:
  QStringList arguments;
  QCoro::Task<qint64> createWindow(QString text) override;
  QCoro::Task<> setFrame(qint64, QRect) override;
  QCoro::Task<> setMinimumSize(qint64, QSize) override;
  QCoro::Task<> center(qint64) override;
  QCoro::Task<> setTitle(qint64, QString) override;
  QCoro::Task<> show(qint64) override;
  QCoro::Task<QList<qint64>> subWindowIds() override;
  // The ids closed, in order.
  QList<qint64> closed;
  QCoro::Task<> close(qint64 id) override;
};

// The box window started by a tap on the box button of a chat list's top
// bar: waits for the request the tap makes of `windows`, then makes the
// window's root from the request's start argument as the sub window's
// start does (window 7), shown at `size`, its start-up load still running.
// Null when no request came within the bound or its argument does not read.
std::unique_ptr<QWidget> startBoxWindow(RecordingSubWindows& windows, QToolButton* boxButton, QSize size,
                                        std::chrono::milliseconds bound = kWaitBound);

// The window's root, once its start-up load has ended (its logo gone);
// null when `window` is no box window root or the load did not end in time.
::tixo::admin::MainFrame* waitForBoxWindowLoad(QWidget* window, std::chrono::milliseconds bound = kWaitBound);

}  // namespace tixo::test::walk
