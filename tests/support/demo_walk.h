#pragma once
// Steps every walk through the demo school takes the same way: the e-mail
// login from the start screen, the school's card, a room's row in the group
// home's chat list, and the box window's start as the chat list asks for it. Each waits for what the user
// would see and returns false (or no row) when it does not come.

#include "chatlist/box_sub_window.h"
#include "models/model_veko_chat_data.h"

#include <QString>
#include <QStringList>

#include <chrono>

class VekoChatListView;
namespace tixo::shell {
class StackNavigator;
}

namespace tixo::test::walk {

using namespace std::chrono_literals;

// A room's names as the lists know them: stored, displayed and chosen.
QString namesOf(const VekoChatDataPtr& chat);

// From the start screen on top of the navigator through the e-mail login
// page, until the group list is the only screen.
bool logInByEmail(tixo::shell::StackNavigator& nav, const QString& email, const QString& password,
                  std::chrono::milliseconds bound = 60s);

// Clicks the school's card once the group list shows it (its splash gone),
// then waits for the group home.
bool openGroup(tixo::shell::StackNavigator& nav, const QString& school,
               std::chrono::milliseconds bound = 30s);

// The group home's chat list and the row of the room whose names contain
// roomName, once the list shows it; row -1 when it does not.
struct RoomRow {
  VekoChatListView* rooms = nullptr;
  int row = -1;
};
RoomRow waitForRoomRow(tixo::shell::StackNavigator& nav, const QString& roomName,
                       std::chrono::milliseconds bound = 30s);

// Clicks the row and waits for the room screen.
bool openRoomRow(tixo::shell::StackNavigator& nav, const RoomRow& row, std::chrono::milliseconds bound = 30s);

// What the chat list asks of the multi-window facility, recorded: the walks
// start the box window's root from the argument themselves (window 7).
class RecordingSubWindows : public box_sub_window::SubWindows {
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

}  // namespace tixo::test::walk
