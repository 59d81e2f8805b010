#pragma once
// Box messages in the chat: a message that carries a box code announces a
// box (a form or a message document sent to the room's members). Its bubble
// links the message to the box once, draws the box card (or, for a box the
// signed-in user received, the received-box card) instead of the text
// bubble, shows the box's answer progress in the status block, and opens
// the box screens: the sender's check screen or the receiver's fill-in
// screen. Closing such a screen synchronises the box pools again.
//
// The bubble never changes the pooled records: a received box message is
// shown as "RCV_BOXMESSAGE" by a display type computed here, and a message
// whose box cannot be found shows the deleted-box note as a display state
// (its text stays as it came). A box that is only on the server is fetched;
// when a live one arrives, the message is linked to it and drawn again.
//
// The cards are the box lists' own widgets; the list lays one over the place
// its layout keeps for it (BoxCardHost) and keeps it there while it scrolls.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "bubble/bubble_layout.h"
#include "models/model_chat_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWidget;

namespace tixo::bubble {

inline const QString kDeletedBoxNote =
    QStringLiteral("삭제된 박스메시지입니다.\n연결된 박스가 존재하지 않습니다.");

// What a message is linked to, made once per message.
struct BoxLink {
  BoxMainPtr currentBox;  // the pooled or fetched box, or the copy of the received box's parent
  BoxUserResponsePtr currentBoxUserResponse;  // the signed-in user's received copy (not for forms)
  bool boxLinked = false;
  QString boxThumbnail;
  QString receivedBoxThumbnail;
  QStringList receiverKindLabels;
  bool canViewResponses = false;
  // The type the bubble shows the box as ("RCV_" for a received one).
  QString displayType;
  // The box could not be found: the message shows the deleted-box note.
  bool deleted = false;
  // A server fetch for the box is under way.
  bool fetching = false;
  // The card's width (the bubble's content width) and its size as the card
  // widget measured it (empty until then).
  qreal cardWidth = 0;
  QSizeF cardSize;

  bool showsReceivedCard() const;
};
using BoxLinkPtr = std::shared_ptr<BoxLink>;

// The display type of a box for a viewer: the received copy's own finished
// answer to itself keeps the sent type; otherwise "BOXMESSAGE" reads
// "RCV_BOXMESSAGE" and "FORM_BOXMESSAGE" "RCV_FORM_BOXMESSAGE" for a box
// the viewer received (has a copy of); any other type stays.
QString boxDisplayType(const QString& storedType, const BoxUserResponse* receivedCopy, const QString& me);

// The answer progress of a box in its status block.
struct BoxProgress {
  enum class Show { nothing, label, graph };
  Show show = Show::nothing;
  QString label;  // Show::label: for the box's owner
  int total = 0;
  int answered = 0;
  int unread = 0;
};
BoxProgress boxProgressOf(const BoxMain& box, const QString& displayType, bool viewerOwnsBox);

// The message's link (made on first ask; it looks the box up in the pools
// and starts the server fetch when they do not hold it).
BoxLinkPtr boxLinkOf(const ChatMessagePtr& message);
// The link if made, else null.
BoxLinkPtr existingBoxLinkOf(const ChatMessage& message);
// Forgets every link (a new login, tests).
void clearBoxLinks();

// The text the message's text bubble shows: the deleted-box note for a box
// message without its box, else the message's text.
QString shownMessageText(const ChatMessage& message);

// The box layout's pieces: the card's place (the card's size as last
// measured, an estimate before) and the progress under the status.
struct BoxContent {
  std::vector<Element> elements;
  QSizeF size;
};
BoxContent buildBoxContent(const VekoChatBubble& bubble, const BoxLink& link, qreal W);
// The progress elements of the status block (empty when it shows nothing),
// aligned to the message's side, with their size.
BoxContent buildBoxProgress(const VekoChatBubble& bubble, const BoxLink& link);

// Opens the check screen or the fill-in screen (received card) for the
// message, once at a time. openBoxCheckScreen is the status block's press
// (it logs "chat_infomation.currentBox " with the receivers record and the
// tab labels); a card's tap logs "currentBox!.type " with the type.
void openBoxCheckScreen(const ChatMessagePtr& message);
void openBoxFillInScreen(const ChatMessagePtr& message);
// What the card's tap opens for that message.
void openBoxOfMessage(const ChatMessagePtr& message);

// The card widgets of one list viewport, laid over the places the layouts
// keep for them. The list calls beginFrame(), place() for every card place
// it paints and endFrame() after painting; cards not placed in a frame are
// hidden, and dropped after a while off screen.
class BoxCardHost : public QObject {
  Q_OBJECT
 public:
  // relayout: the message's layout must be made again (its card's size
  // became known, its box arrived).
  BoxCardHost(QWidget* viewport, std::function<void(const ChatMessage*)> relayout);
  ~BoxCardHost() override;

  void beginFrame();
  void place(const ChatMessagePtr& message, const QRectF& viewportRect);
  void endFrame();
  // A link changed (its box arrived, its answers moved on): every card is
  // made anew at its next placing.
  void dropCards(const ChatMessage* changed);

  // The card shown for a message, or null.
  QWidget* cardOf(const ChatMessage* message) const;
  QList<QWidget*> cards() const;

 private:
  struct Entry;
  QPointer<QWidget> viewport_;
  std::function<void(const ChatMessage*)> relayout_;
  QHash<const ChatMessage*, std::shared_ptr<Entry>> entries_;
  QSet<const ChatMessage*> placed_;
  quint64 frame_ = 0;
};

}  // namespace tixo::bubble
