#pragma once
// The room's list item builder: what each message's bubble is given (the
// grouping inputs computed from its neighbours, its sender, its parent and
// the room's callbacks), and the welcome block at the top of the list.
// Pure functions of the displayed list (newest first) and the room's
// context, so the list view, the tests and the benchmark build the same
// bubbles.

#include "bubble/bubble_inputs.h"
#include "bubble/bubble_layout.h"
#include "models/model_chat_message.h"

#include <QSet>
#include <QString>

#include <functional>

namespace tixo::chatroom {

struct ItemContext {
  double screenWidth = 0;
  // The message the user had stopped reading at, while the room marks it.
  QString lastReadCode;
  // The codes of the search hits while they are marked (empty otherwise).
  QSet<QString> searchHits;
  bubble::CallbacksPtr callbacks;
  // The pooled user of a code in the room's group, retired members
  // included; the placeholder user for an unknown code.
  std::function<UserPtr(const QString& usercode)> pickUser;
  // The displayed message of a code (getParentMessage), or null.
  std::function<ChatMessagePtr(const QString& code)> findMessage;
};

// The message is the logged-in user's own.
bool isOwnMessage(const ChatMessage& message);

// The bubble of the message at index (0 the newest) of messages.
bubble::VekoChatBubble builder_MSGI(const ChatMessageList& messages, int index, const ItemContext& context);

// The first displayed message of the code, or null (an empty code finds none).
ChatMessagePtr getParentMessage(const ChatMessageList& messages, const QString& parentCode);

// --- the welcome block (the list's top item) ---
struct WelcomeFacts {
  QString privateType;  // the room's "private" kind
  QString roomType;     // "1" public
  QString userDesc;     // the user's display name
  QString userName;
  QString groupName;
};
// The block's text: the greeting of the room's kind ("" for a kind without
// one).
QString welcomeText(const WelcomeFacts& facts);
// The block laid out at a row width: the picture, the greeting and the
// gaps; only the last gap for a kind without a greeting.
bubble::BubbleLayout layoutWelcome(const WelcomeFacts& facts, qreal rowWidth);

}  // namespace tixo::chatroom
