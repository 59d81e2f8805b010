#pragma once
// Reactions on a chat message: the six symbols a member can give, the row
// of choices at the top of the bubble's action menu, the pill under the
// bubble that counts each symbol, and the two operations (give a symbol,
// take one's own back).
//
// The reactions themselves live in the reaction holder
// (EMOTION_INTERFACE_PROVIDER); a bubble reads the per-symbol summary of its
// message (VekoChatBubble::reactionSummary) whenever it is laid out, so the
// pill always shows what the holder holds. After a change the open chat
// room announces it to the room's members (the "EMOTION" task) and
// rebuilds; their clients fetch the room's reactions again.
//
// The check mark is never drawn as a character: it is a white check in a
// filled circle wherever a reaction shows.

#include "bubble/bubble_inputs.h"
#include "bubble/bubble_layout.h"
#include "models/model_chat_message.h"
#include "models/model_emotion.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::bubble {

struct ReactionChoice {
  QString expression;  // the characters
  QString logLabel;    // written to the chat-room channel when it is chosen
};

// The six symbols in the order the menu offers them: red heart, thumbs up,
// check mark, grinning squinting face, astonished face, crying face.
const QList<ReactionChoice>& reactionChoices();
inline const QString kHeart = QStringLiteral("\u2764\uFE0F");
inline const QString kCheckMark = QStringLiteral("\u2705");
bool isCheckMark(const QString& expression);

// The logged-in user gave that symbol: the summary has its group and the
// group's users include the code.
bool hasEmotion(const QList<EmotionGroup>& summary, const QString& expression, const QString& myCode);
// The symbols the menu offers: those not given yet, in the table's order.
QList<ReactionChoice> offeredChoices(const QList<EmotionGroup>& summary, const QString& myCode);

// The reaction information sent for one symbol: [{"expression": symbol}].
QString emotionInfoText(const QString& expression);

// The groups the pill shows: those with at least one user, in summary order.
QList<EmotionGroup> shownGroups(const QList<EmotionGroup>& summary);
// The text of one group in the pill: for the check mark (drawn as an icon
// before it) " n " when more than one user reacted, else nothing; for the
// others the symbol followed by "n " when two or more reacted.
QString pillText(const EmotionGroup& group);
// A short text that changes whenever what the pill shows changes (the
// list's layout cache compares it).
QString reactionSignature(const QList<EmotionGroup>& summary);

// Lays the pill of the message's summary out under the content and answers
// the new bottom: 5 below `top`, after a 10 gap from the content's left
// edge for others' messages, ending 8 before its right edge for own ones.
// Nothing (and `top` answered) when no group has a user.
qreal placeReactionPill(BubbleLayout& layout, const VekoChatBubble& bubble, qreal contentLeft,
                        qreal contentRight, qreal top, qreal maxWidth);

// --- the operations ---

// The live reaction of the user with that symbol on the message, by code;
// empty when there is none.
QString ownReactionCode(const ChatMessage& message, const QString& expression, const QString& myCode);

// Gives the symbol: "insert" through the reaction holder; when the answer
// holds records, the open chat room sends the reaction task and rebuilds.
// True when the server stored it.
QCoro::Task<bool> addReaction(ChatMessagePtr message, QString expression);
// Takes the logged-in user's own reaction with that symbol back ("modify"
// with del_yn "Y" and its reaction code); the same follow-up. False (and
// nothing sent) when the user has no such live reaction.
QCoro::Task<bool> takeBackReaction(ChatMessagePtr message, QString expression);

}  // namespace tixo::bubble
