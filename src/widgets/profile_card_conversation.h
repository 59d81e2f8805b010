#pragma once
// The hidden shortcut of the profile card: a double tap on the card's texts
// opens the signed-in user's own memo room (the one-to-one room with
// himself, private kind "1").

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tixo::widgets::profile_card {

// Asks the server for the user's memo room; a room the server does not hold
// yet ("0") opens as a new local room whose only member is the user; a held
// room opens on its entry of the personal chat data list. Nothing opens when
// the call fails, the room is not in that list, or the calling screen
// (context, when given) has closed meanwhile. Never throws.
QCoro::Task<> onTapConversation(QObject* context);

}  // namespace tixo::widgets::profile_card
