#pragma once
// Start-up holders whose subsystems have not filled them in yet. Each is a
// change-notifying QObject under its own name, so the holder registry can
// register it in its place among the start-up holders and screens can look
// it up by type today; its subsystem gives it its state later.

#include "box/editor/box_key_state.h"
#include "box/editor/box_painting_provider.h"

#include <QObject>

#include <qcoro/qcorotask.h>
