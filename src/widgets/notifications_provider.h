#pragma once
// NotificationsProvider: turns a notification payload into a visible chat
// room, and registers this device with the server.
//
// The notification payload is the one JSON form of push notices, call
// notices, the pending-navigation row and internal open-room requests; every
// value is text:
//
//   click_action     "" in what the application builds itself
//   groupCode        the group that owns the room (calls: the caller's group)
//   roomCode         the room to open ("" in call notices)
//   msgType          "instant" (the only kind that navigates), "teethtalk",
//                    "facetalk"; silent pushes: "background", "TASK"
//   msgCode          the message to show ("" for none; readers fall back to
//                    "msgcode" when it is "")
//   pageRoute        "" for chat navigation, "PhoneScreen" in call notices
//   analytics_label  always ""
//   senderCode, sessionId   call notices only
//
// A missing key reads as the text "null".
//
// Routing rebuilds the screen stack as main home, group home, chat room. The
// screens are opened through the navigator with their typed arguments
// (HomeArgs, GroupHomeArgs by the group's code and the tab, ChatRoomArgs at
// the message).
//
// One instance per process (instance(), or VEKO_NOTIFICATION_INSTANCE()),
// alive for the process. Everything runs on the UI event loop; a second
// payload while one is being routed rebuilds the stack again.

#include "foundation/json.h"
#include "models/model_veko_chat_data.h"
#include "widgets/shell_routes.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::widgets::notifications_hooks {

// What the routing needs of the screens and the socket beyond the navigator,
// behind hooks so that tests can stand in for them. An empty function
// restores the default.
struct Hooks {
  // Completes when the chat room just pushed is closed (the user left it).
  // screen is the navigator's widget for it (null for navigators that show
  // none). Default: waits for that widget's destruction; with no widget it
  // completes at once.
  std::function<QCoro::Task<>(QWidget* screen)> waitForRouteClosed;
  // Replaces the socket service's presence message with presence and sends
  // it for groupCode (sendInitialSignalToServer). Default: the socket
  // service itself.
  std::function<QCoro::Task<>(tixo::Json presence, QString groupCode)> announcePresence;
};

Hooks& hooks();
void resetHooks();

// Completes once object is destroyed (at once when it is null or gone); the
// default wait for a closed route.
QCoro::Task<> untilDestroyed(QObject* object);

}  // namespace tixo::widgets::notifications_hooks

class NotificationsProvider : public QObject {
  Q_OBJECT
 public:
  static NotificationsProvider& instance();

  // Points the holder's, the socket handlers' and the socket connection's
  // hooks for the routing and the device registration at this provider.
  // The start-up calls it once, after the interface holder's install().
  void install();

  // Routes a payload (JSON text) to its chat room: clears the pending
  // navigation row first (also when it then stops), reloads the open room
  // when it is the target (and stops), and for "instant" payloads switches
  // the current group and rebuilds the stack; after the user leaves the room
  // it announces the chat list on the socket, recounts the badges and tells
  // the chat list. Stops quietly for an unknown group (logged) or room. A
  // payload that is not a JSON object ends it with an error (the row is
  // cleared by then).
  QCoro::Task<> moveToCIF(QString payload, QString desc = QString(), bool isPrivateRoom = false);

  // The current screen context: the main screens put their own context here
  // when they come to the front; code without a screen of its own opens
  // its dialogs on it. Reading it before any screen filled it throws
  // std::logic_error.
  static QObject* getContext();
  static void setContext(QObject* context);
  static bool hasContext();

  // Registers this device for the user: empties the shared token list, then
  // (when no device id is given, after reading the device information) asks
  // the server and appends its answer. Nothing is sent without any device
  // id, nor for user code "0".
  static QCoro::Task<> saveFMCToken(QString usercode, std::optional<QString> deviceId);

  // The arguments the routing gives the group home it prepares.
  static tixo::routes::GroupHomeArgs groupHomeArgs(const QString& groupcode, int initialTab);

 Q_SIGNALS:
  void changed();

 private:
  NotificationsProvider() = default;

  struct Route;
  QCoro::Task<> navigate_MainDrive(VekoChatDataPtr chatData, Route route);
  void navigate_Chat_List_Navigation(const Route& route, bool replace = false);
  QCoro::Task<> navigate_Chat_Interface_Navigation(VekoChatDataPtr chatData, Route route,
                                                   bool replace = false);
};

inline NotificationsProvider& VEKO_NOTIFICATION_INSTANCE() { return NotificationsProvider::instance(); }

namespace tixo::widgets::NotificationsService {
// The push platform's badge hook: this platform shows no badge. It only
// makes sure the local database helper exists; the message is not read.
QCoro::Task<> setBadgeFromRemoteNotification(tixo::Json message);
}  // namespace tixo::widgets::NotificationsService
