#pragma once
// The fixed codes the holder's pool and chat-data operations compare with.
// Internal to the holder's implementation files.

#include <QString>
#include "models/model_room_main.h"

namespace tixo::state::holder_codes {

// "0": nobody, no group, no room.
inline const QString& noCode() {
  static const QString t = QStringLiteral("0");
  return t;
}

// The group list's "add a group" card, which is no group and holds no rooms.
inline const QString& addGroupCard() {
  static const QString t = QStringLiteral("add_group");
  return t;
}

// Room types: public "1", personal "2".
using models::room_types::personalType;
using models::room_types::publicType;

// The built-in support member every group holds.
inline const QString& supportCode() {
  static const QString t = QStringLiteral("1");
  return t;
}

// User type of teachers and staff.
inline const QString& teacherType() {
  static const QString t = QStringLiteral("1");
  return t;
}

}  // namespace tixo::state::holder_codes
