#pragma once
// Start-up holders whose subsystems have not filled them in yet. Each is a
// change-notifying QObject under its own name, so the holder registry can
// register it in its place among the start-up holders and screens can look
// it up by type today; its subsystem gives it its state later.

#include "box/editor/box_key_state.h"
#include "box/editor/box_painting_provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>

// The cache of room and group invitations (group membership). A new one per
// window.
class RoomInvitationPoolProvider : public QObject {
  Q_OBJECT
 public:
  explicit RoomInvitationPoolProvider(QObject* parent = nullptr) : QObject(parent) {}
 Q_SIGNALS:
  void changed();
};
