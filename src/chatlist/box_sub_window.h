#pragma once
// The box workspace's desktop window, opened from the chat list's top bar:
// its start argument and the calls made of the multi-window facility.
//
// Start argument, members in this order:
//   {"args1": "Sub window", "args2": 100,
//    "args3": {"groupinfo": <the group's record, "groupimage_pixelinfo" null>,
//              "userinfo": <the logged-in user's record>},
//    "business": ""}
// The facility starts the window's process with ["multi_window", id] and
// hands it this text privately (engine/multi_window); the new window's
// start gives "args3" to its root, MainFrame. The text the window gets also
// holds the opener's login credential as "credential" when it holds one.
//
// Frame: 1440 x 1024 at (0, 0), at least 960 x 512, each bounded by the
// free area of the opener's screen (a 1366 x 768 laptop shows the window
// whole), then centred; titled with the group's name and shown.

#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_user.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::chatlist::box_sub_window {

inline constexpr QRect kFrame{0, 0, 1440, 1024};
inline constexpr QSize kMinimumSize{960, 512};
// What the system adds above the window's inside (its title bar), kept free
// when the frame is bounded by a screen.
inline constexpr int kTitleBarAllowance = 40;

// The start frame and the minimum size on a screen whose free area (the
// screen less its panels) is `available`: kFrame and kMinimumSize, no
// larger than that area less the title bar, the frame at its top left. An
// empty area (no screen) leaves both as they are.
QRect startFrame(const QRect& available);
QSize startMinimumSize(const QRect& available);
// The free area of the screen the opener is on (the primary one when no
// window is active); empty without a screen.
QRect openerScreenArea();

tixo::Json startArgument(const GroupMain& group, const User& user);
QString startArgumentText(const GroupMain& group, const User& user);

// What the chat list asks of the multi-window facility. Every call throws
// std::runtime_error when the facility refuses or does not answer.
class SubWindows {
 public:
  virtual ~SubWindows() = default;
  // A new window made from the argument text; its id.
  virtual QCoro::Task<qint64> createWindow(QString argumentText) = 0;
  virtual QCoro::Task<> setFrame(qint64 id, QRect frame) = 0;
  virtual QCoro::Task<> setMinimumSize(qint64 id, QSize size) = 0;
  virtual QCoro::Task<> center(qint64 id) = 0;
  virtual QCoro::Task<> setTitle(qint64 id, QString title) = 0;
  virtual QCoro::Task<> show(qint64 id) = 0;
  virtual QCoro::Task<QList<qint64>> subWindowIds() = 0;
  // Closes the window; its process ends with it.
  virtual QCoro::Task<> close(qint64 id) = 0;
  // Ends a window that does not answer, without asking it (its process is
  // killed). A facility that has no such call asks the window to close.
  virtual QCoro::Task<> end(qint64 id) { return close(id); }
};

// The facility of this process (the engine's multi-window plugin); a test
// installs a double. nullptr restores the engine's.
SubWindows& subWindows();
void setSubWindows(SubWindows* windows);

// Opens the box workspace window for the group and user and answers the
// ids of all sub windows. Throws what the facility throws. One window per
// group: while the group's window is among the sub windows a further call
// shows it again, and a call while it is being started starts nothing. A
// window that does not answer its first commands in time never came up (a
// process without a shown window): it is ended and forgotten, the failure
// is logged and thrown, and the next call starts a new one.
QCoro::Task<QList<qint64>> openBoxWorkspace(GroupMainPtr group, UserPtr user);
// Forgets which window is whose (a new login, tests).
void forgetOpenedWindows();

// Closes every sub window this window opened (the box workspace shows the
// previous user's boxes and answers): logout and account deletion call it
// before the data go. A window that does not answer is logged and left.
QCoro::Task<> closeAllSubWindows();

}  // namespace tixo::chatlist::box_sub_window
