#pragma once
// The chat list's pure rules: which rooms a list holds, how they are ordered
// and how a search text narrows them. No widgets and no waiting, so the
// screen, its tests and the benchmark share one implementation.
//
// Ordering: pinned rooms first, each part newest message first; rooms
// without messages go to the end of their part. Search: the text is split at
// every blank; a room shows when its room text (names, member names, the
// members' search texts) or its member initials match every word, or when
// its messages together contain every word.

#include "foundation/json.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "state/chat_data_list.h"

#include <QList>
#include <QString>

namespace tixo::chatlist::chat_list {

// Room codes of the presence map while a chat list shows.
inline constexpr char16_t kPublicChatListPresence[] = u"public_chatlist";
inline constexpr char16_t kPersonalChatListPresence[] = u"personal_chatlist";

// "public_chatlist" for the public list, "personal_chatlist" otherwise.
QString presenceRoomCode(VEKOROOMTYPE type);
// The user looks at a chat list: the presence map's "roomcode" names one.
bool isOnChatList(const tixo::Json& presence);

// The rooms a list is built from. Public: entries of the group whose room is
// of type "1". Personal: entries of the group whose room is not of type "1",
// plus the entries of group "0" whose room is private "1" (the user's own
// memo room shows in every group).
QList<VekoChatDataPtr> baseSelection(const ChatDataList& pool, const QString& groupCode, VEKOROOMTYPE type);

// Deleted rooms dropped; pinned part, then unpinned part, each ordered by
// its newest message (newest first, rooms without messages last). The
// relative order of rooms that compare equal is kept.
QList<VekoChatDataPtr> orderRooms(const QList<VekoChatDataPtr>& rooms);

// The room's search text: lower case of its display, main and own names, its
// member-name text and its members' search texts, joined without separator.
QString roomSearchText(const RoomMain& room);

// Rooms of base matching every word of text (see the file comment): the
// room-text matches first, then the message matches, repeated entries
// dropped. An empty text answers base as it is.
QList<VekoChatDataPtr> searchRooms(const QList<VekoChatDataPtr>& base, const QString& text);

}  // namespace tixo::chatlist::chat_list
