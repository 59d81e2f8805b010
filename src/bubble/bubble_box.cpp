/*
 * Connects a chat message that carries a box code with its box and shows the box as a widget over
 * the chat list. boxLinkOf() builds a link from the pools and starts a background fetch when they
 * hold no box; the builders turn that link into layout elements, and BoxCardHost places widgets at
 * the rectangles it is given. A card's measured size goes back into the link and asks for a new
 * layout, while linkChanged() makes the registered hosts rebuild their cards. Builders, openers
 * and place() need an existing link, and place() calls belong between beginFrame() and endFrame().
 */
#include "bubble/bubble_box.h"

#include "api/http_helper.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_rules.h"
#include "box/lists/box_list_screens.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/vertical_bar_graph.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_style.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"

#include <QPainter>
#include <QWidget>

#include <mutex>

namespace tixo::bubble {

namespace {

constexpr QRgb kOwnerLabel = 0xFF1E88E5;
// Frames a card may stay off screen before its widget is dropped.
constexpr quint64 kOffScreenFrames = 240;
// Links held before those of vanished messages are looked for.
constexpr qsizetype kPruneLinksAt = 2048;

// Empty when nobody is logged in; callers test for that before they look up the user's own copy or
// start a fetch.
QString myCode() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->userCode : QString();
}
QString myGroup() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->groupCode : QString();
}

// The weak pointer keeps the table from holding messages alive, and it also tells whether the raw
// address used as key still belongs to the message the link was made for.
struct Held {
  std::weak_ptr<ChatMessage> message;
  BoxLinkPtr link;
};
QHash<const ChatMessage*, Held>& links() {
  static QHash<const ChatMessage*, Held> table;
  return table;
}

// Hosts enter in their constructor and leave in their destructor, so the raw pointers stay valid
// while they are in the set.
QSet<BoxCardHost*>& hosts() {
  static QSet<BoxCardHost*> set;
  return set;
}

// Every list showing the message lays it out again (and makes its card anew).
void linkChanged(const ChatMessage* message);

QString thumbnailOf(const BoxMainPtr& box) {
  return box ? box::box_list_rules::thumbnailOf(*box).value_or(QString()) : QString();
}

bool isMessageType(const QString& type) {
  return type == QLatin1String("BOXMESSAGE") || type == QLatin1String("FORM_BOXMESSAGE") ||
         type == QLatin1String("RCV_BOXMESSAGE") || type == QLatin1String("RCV_FORM_BOXMESSAGE");
}

// The kinds of receivers: public rooms, personal rooms, single users.
void labelReceivers(BoxLink& link) {
  // Runs again whenever the link is refreshed, so the labels start from nothing; otherwise a
  // second run would list the same kind twice.
  link.receiverKindLabels.clear();
  const BoxMainPtr& box = link.currentBox;
  if (!box) return;
  const QString me = myCode();
  // The box's sender may view the answers. A receiver may too when named by code or user object
  // below; being reached through a room does not grant it here.
  link.canViewResponses = !me.isEmpty() && box->userCode == me;
  bool publicRoom = false;
  bool personalRoom = false;
  const auto note = [&](const QString& type) {
    if (type == QLatin1String("1")) publicRoom = true;
    if (type == QLatin1String("2")) personalRoom = true;
  };
  // Room objects carry their type themselves. Bare room codes are used when there are no objects,
  // and need a loaded chat to learn the type: a code that matches no chat adds no label.
  if (!box->receivers.roomList.isEmpty()) {
    for (const RoomMainPtr& room : box->receivers.roomList)
      if (room) note(room->roomType);
  } else {
    for (const QString& code : box->receivers.roomCodeList) {
      for (const VekoChatDataPtr& chat : VEKO_INTERFACE_INSTANCE().getAllChatData()) {
        const RoomMainPtr& room = chat ? chat->storedRoomInfo() : nullptr;
        if (room && room->roomCode == code) note(chat->roomType);
      }
    }
  }
  if (publicRoom) link.receiverKindLabels << getLocalizedLabel(QStringLiteral("public_chatlist"));
  if (personalRoom) link.receiverKindLabels << getLocalizedLabel(QStringLiteral("personal_chatlist"));
  bool users = !box->receivers.userCodeList.isEmpty() || !box->receivers.userList.isEmpty();
  if (users && !link.canViewResponses) {
    link.canViewResponses = box->receivers.userCodeList.contains(me);
    for (const UserPtr& u : box->receivers.userList)
      if (u && u->userCode == me) link.canViewResponses = true;
  }
  if (!users && link.receiverKindLabels.isEmpty()) {
    // Nothing named: the answers held for the box say who received it.
    users = !BOX_INTERFACE_INSTANCE().getUserRCVboxFromPool(box->boxCode, QString()).isEmpty();
  }
  // A linked box ends up with at least one label, because "friend" also stands in when neither
  // rooms nor users were found.
  if (users || link.receiverKindLabels.isEmpty())
    link.receiverKindLabels << getLocalizedLabel(QStringLiteral("friend"));
}

// Links the message to what the pools hold now.
void linkFromPools(BoxLink& link, const QString& boxcode) {
  // The order matters: the pooled box comes first, then the user's own copy may replace it, then
  // the display type is derived from both. The copy is dropped for forms only after the type and
  // receivers are settled, since the type depends on it.
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  const QString me = myCode();
  const QList<BoxMainPtr> pooled = holder.getBoxFromPool(boxcode);
  if (!pooled.isEmpty() && pooled.first()) {
    link.currentBox = pooled.first();
    if (link.currentBox->responseList.isEmpty()) link.currentBox->getResponsesFromPool();
    link.boxThumbnail = thumbnailOf(link.currentBox);
  }
  const QList<BoxUserResponsePtr> copies =
      me.isEmpty() ? QList<BoxUserResponsePtr>{} : holder.getUserRCVboxFromPool(boxcode, me);
  if (!copies.isEmpty() && copies.first()) {
    link.currentBoxUserResponse = copies.first();
    // The copy's parent takes the place of the pooled box as currentBox. Its thumbnail goes into a
    // field of its own, so boxThumbnail still belongs to the pooled box.
    if (const BoxMainPtr copy = link.currentBoxUserResponse->getCopiedParent()) {
      link.currentBox = copy;
      link.receivedBoxThumbnail = thumbnailOf(copy);
    }
  }
  if (link.currentBox) {
    link.displayType = boxDisplayType(link.currentBox->type, link.currentBoxUserResponse.get(), me);
  }
  labelReceivers(link);
  // Form boxes always show the sender's card.
  if (link.currentBoxUserResponse && link.displayType.contains(QLatin1String("FORM_BOXMESSAGE")))
    link.currentBoxUserResponse.reset();
  // Without a box, a remaining user copy still counts as linked if it can name its parent. For
  // forms that copy has already been reset above when the type was set.
  link.boxLinked = link.currentBox != nullptr;
  if (!link.boxLinked && link.currentBoxUserResponse) {
    link.boxLinked = link.currentBoxUserResponse->parentBox() || link.currentBoxUserResponse->getParent();
  }
  // A failure to read the approval is logged and swallowed, so the rest of the link stays usable;
  // boxProgressOf() then copes with a missing approvalInfo.
  if (link.currentBox && link.currentBox->hasApproval) {
    try {
      link.currentBox->getApprovalInfo();
    } catch (const std::exception& e) {
      tixoDebugBOX(QString::fromUtf8(e.what()), QStringLiteral("bubble approval"));
    }
  }
  // A box found in no pool counts as deleted from here on, until fetchBox() finds one and clears
  // the flag.
  link.deleted = !link.boxLinked;
}

// The parameters are taken by value because they must outlive the caller across each co_await. The
// message is held weakly, so a running fetch does not keep it alive.
QCoro::Task<> fetchBox(std::weak_ptr<ChatMessage> weak, BoxLinkPtr link, QString boxcode, QString group,
                       QString sender) {
  tixo::api::HttpHelper http;
  auto fetching = http.getBoxByCode(boxcode, group, sender);
  const QList<BoxMainPtr> boxes = co_await fetching;
  // Cleared before the results are looked at, so an empty answer also ends the fetching state.
  link->fetching = false;
  for (const BoxMainPtr& box : boxes) {
    // Null boxes and those whose delYn is not "N" are skipped; the first one left is used and ends
    // the coroutine.
    if (!box || box->delYn != QLatin1String("N")) continue;
    // The answers are loaded before the box enters the pool, so linkFromPools() below can count
    // receivers from them.
    auto answering = box->getResponses(/*replaceAll=*/true, /*useOnlyPool=*/false);
    co_await answering;
    BOX_INTERFACE_INSTANCE().addUserBoxPool(box);
    // The message may have gone during the waits. The box stays pooled in that case, but there is
    // no card left to refresh.
    const ChatMessagePtr message = weak.lock();
    if (!message) co_return;
    // The pool may hold the box by now under its own object.
    linkFromPools(*link, boxcode);
    // The pools gave no box back, so the fetched object is linked directly. No user copy is
    // passed, which leaves the box's type unchanged.
    if (!link->currentBox) {
      link->currentBox = box;
      link->boxThumbnail = thumbnailOf(box);
      link->displayType = boxDisplayType(box->type, nullptr, myCode());
      labelReceivers(*link);
      link->boxLinked = true;
      link->deleted = false;
    }
    linkChanged(message.get());
    co_return;
  }
}

void linkChanged(const ChatMessage* message) {
  // Works on a copy of the set and posts the call instead of making it, so cards are not deleted
  // in the middle of the caller's work. A host destroyed before its event runs is skipped.
  const QList<BoxCardHost*> all = hosts().values();
  for (BoxCardHost* host : all) {
    QPointer<BoxCardHost> h(host);
    QMetaObject::invokeMethod(
        host,
        [h, message] {
          if (h) h->dropCards(message);
        },
        Qt::QueuedConnection);
  }
}

// The holder is shared by the box screens. Clearing its modes and box list before a screen opens
// and after it closes keeps one screen's state from leaking into the next.
void resetBoxHolder() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.setPreviewMode(false);
  holder.setSelectMode(false);
  holder.setTransformMode(false);
  holder.boxes.clear();
}

// Builds the callback a box screen runs on closing. It pops the screen, frees the message for the
// next tap, then syncs the pool in the background and refreshes the cards with the new answers.
std::function<void()> closeActionFor(const ChatMessagePtr& message) {
  std::weak_ptr<ChatMessage> weak = message;
  return [weak] {
    tixoDebugPrint(QStringLiteral("Close!"));
    tixo::shell::navigator().pop();
    resetBoxHolder();
    if (const ChatMessagePtr m = weak.lock()) m->isProcessing = false;
    // The coroutine lambda captures nothing and gets its values as parameters: those live in the
    // coroutine frame, whereas captures would be gone with the lambda object after the first
    // suspension.
    tixo::detach(
        [](std::weak_ptr<ChatMessage> shown, QString group, QString me) -> QCoro::Task<> {
          auto syncing = box::box_list_hooks::updateBoxPool(group, me);
          const QList<BoxMainPtr> fetched = co_await syncing;
          const ChatMessagePtr m = shown.lock();
          if (!m) co_return;
          // Looks the link up anew after the wait, since clearBoxLinks() may have emptied the
          // table meanwhile.
          if (const BoxLinkPtr link = existingBoxLinkOf(*m); link && link->currentBox) {
            link->currentBox->getResponsesFromPool();
          }
          Q_UNUSED(fetched);
          linkChanged(m.get());
        }(weak, myGroup(), myCode()),
        QStringLiteral("bubble box close"));
  };
}

void paintBoxProgress(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext&) {
  // Reads back what buildBoxProgress() wrote as total, answered and unread: "5,3,1" paints a graph
  // for 5 receivers, 3 answered and 1 unread.
  const QStringList counts = e.label.split(u',');
  if (counts.size() != 3) return;  // the status block's hit area
  VerticalBarGraph::paint(p, e.rect, e.tag == 1, 1, counts[0].toInt(), counts[1].toInt(), counts[2].toInt());
}

// Both builders call this, so the painter is registered before the first progress element can be
// painted, and only once.
void installPainters() {
  static std::once_flag once;
  std::call_once(once, [] { setElementPainter(ElementKind::boxProgress, paintBoxProgress); });
}

}  // namespace

bool BoxLink::showsReceivedCard() const {
  return currentBox && currentBoxUserResponse && displayType == QLatin1String("RCV_BOXMESSAGE");
}

// Without a copy the type stays as it is. With one, "BOXMESSAGE" becomes "RCV_BOXMESSAGE", unless
// the user sent the box to themselves and is done with it: then the sender's type is used, so
// "RCV_FORM_BOXMESSAGE" turns into "FORM_BOXMESSAGE". A type that already starts with "RCV_"
// passes through.
QString boxDisplayType(const QString& type, const BoxUserResponse* copy, const QString& me) {
  if (!copy) return type;
  if (copy->userCode == me && copy->senderCode == me && copy->status == QLatin1String("DONE")) {
    return type.contains(QLatin1String("FORM")) ? QStringLiteral("FORM_BOXMESSAGE")
                                                : QStringLiteral("BOXMESSAGE");
  }
  if (type == QLatin1String("BOXMESSAGE")) return QStringLiteral("RCV_BOXMESSAGE");
  if (type == QLatin1String("FORM_BOXMESSAGE")) return QStringLiteral("RCV_FORM_BOXMESSAGE");
  return type;
}

BoxProgress boxProgressOf(const BoxMain& box, const QString& displayType, bool viewerOwnsBox) {
  // The receivers' answers, counted as the cards and the check screen count
  // them.
  const BoxMain::AnswerCounts counted = box.answerCounts();
  const int n = counted.total;
  const bool withItems = !box.contents.isEmpty();
  // A box with contents is done when each receiver answered, one without when nobody is left
  // unread. With 4 receivers, 3 done and 0 unread, the first kind still shows a graph and the
  // second is finished.
  const bool allDone = n >= 1 && (withItems ? counted.done == n : counted.unread == 0);
  BoxProgress out;
  out.total = n;
  out.unread = counted.unread;
  out.answered = counted.done;
  bool finished = false;
  // The test also matches "RCV_FORM_BOXMESSAGE". Forms finish by approval or status as well as by
  // answers, and their label stays empty, so a finished form shows no text.
  if (displayType.contains(QLatin1String("FORM_BOXMESSAGE"))) {
    if (box.hasApproval) {
      // A missing approvalInfo gives an empty status, which counts as not finished.
      const QString s = box.approvalInfo ? box.approvalInfo->approval_status : QString();
      finished =
          s == QLatin1String("DONE") || s == QLatin1String("APPROVED") || s == QLatin1String("REJECTED");
    } else {
      const QString s = box.status.value_or(QString());
      finished = s == QLatin1String("DONE") || s == QLatin1String("CLOSED") || s == QLatin1String("LOCKED") ||
                 s == QLatin1String("HIDDEN");
    }
  } else {
    out.label = withItems ? QStringLiteral("완료\n") + QString::number(n) + QStringLiteral("개")
                          : QStringLiteral("모두\n읽음");
  }
  if (allDone || out.total < 1 || finished) {
    // Finished boxes, and those with no receivers counted, show their closing label to the owner
    // and nothing to others.
    out.show = viewerOwnsBox ? BoxProgress::Show::label : BoxProgress::Show::nothing;
    if (!viewerOwnsBox) out.label.clear();
    return out;
  }
  // Without contents there is nothing to answer, so the answered count is filled up to the total
  // and the unread count alone makes the difference.
  if (!withItems) out.answered = out.total;
  out.show = BoxProgress::Show::graph;
  out.label.clear();
  return out;
}

BoxLinkPtr existingBoxLinkOf(const ChatMessage& message) {
  const auto it = links().constFind(&message);
  // An expired entry is treated as absent: its address may since have been given to another
  // message, which must not inherit the old box.
  if (it == links().constEnd() || it->message.expired()) return nullptr;
  return it->link;
}

// Returns null for a message without a box code. A link is built once and then reused, so later
// pool changes reach it only through code that refreshes it.
BoxLinkPtr boxLinkOf(const ChatMessagePtr& message) {
  if (!message || !message->extras().boxcode) return nullptr;
  if (BoxLinkPtr held = existingBoxLinkOf(*message)) return held;
  auto link = std::make_shared<BoxLink>();
  const QString boxcode = *message->extras().boxcode;
  linkFromPools(*link, boxcode);
  if (!link->currentBox && !myCode().isEmpty()) {
    // Set before the coroutine starts, because it may run to its end at once and clear the flag;
    // set afterwards, the flag would stay on.
    link->fetching = true;
    tixo::detach(fetchBox(message, link, boxcode, myGroup(), message->usercode),
                 QStringLiteral("bubble box fetch"));
  }
  QHash<const ChatMessage*, Held>& table = links();
  // Only links of vanished messages are removed, so the table can grow beyond 2048 while more
  // messages than that are alive.
  if (table.size() >= kPruneLinksAt) {
    // Messages the pools dropped leave their links behind: forget those.
    for (auto it = table.begin(); it != table.end();)
      it = it->message.expired() ? table.erase(it) : std::next(it);
  }
  // Replaces an expired entry left under the same address.
  table.insert(message.get(), Held{message, link});
  return link;
}

// The next boxLinkOf() call for a message reads the pools again.
void clearBoxLinks() { links().clear(); }

QString shownMessageText(const ChatMessage& message) {
  if (message.extras().boxcode) {
    if (const BoxLinkPtr link = existingBoxLinkOf(message); link && link->deleted) return kDeletedBoxNote;
  }
  return message.message;
}

BoxContent buildBoxContent(const VekoChatBubble& b, const BoxLink& link, qreal W) {
  installPainters();
  BoxContent out;
  // Left on the link for BoxCardHost::place(), which creates the widget with this width.
  const_cast<BoxLink&>(link).cardWidth = W;
  const bool card = link.showsReceivedCard() || (link.currentBox && isMessageType(link.displayType));
  if (!card) return out;
  // Until place() has measured a card, an estimate reserves the room: with W = 320 it is 330 wide
  // and 180 + 50 + 96 = 326 high.
  QSizeF size = link.cardSize;
  if (size.isEmpty()) size = QSizeF(W + 10, W * 9 / 16 + 50 + 96);
  Element e;
  e.kind = ElementKind::boxCard;
  e.rect = QRectF(QPointF(0, 0), size);
  e.tag = b.isMine ? 1 : 0;
  out.elements.push_back(e);
  out.size = size;
  return out;
}

BoxContent buildBoxProgress(const VekoChatBubble& b, const BoxLink& link) {
  installPainters();
  BoxContent out;
  if (!link.currentBox) return out;
  // The viewer owns the box when its user code is theirs, which decides between label and nothing
  // once the box is finished.
  const BoxProgress progress =
      boxProgressOf(*link.currentBox, link.displayType, link.currentBox->userCode == myCode());
  if (progress.show == BoxProgress::Show::label && !progress.label.isEmpty()) {
    TextBlock::Options o;
    o.font = bubbleFont(10);
    o.color = QColor::fromRgba(kOwnerLabel);
    o.width = 60;
    o.alignment = Qt::AlignRight;
    auto text = std::make_shared<TextBlock>(progress.label, o);
    Element e;
    e.kind = ElementKind::text;
    e.rect = QRectF(QPointF(0, 0), text->size());
    e.text = text;
    out.elements.push_back(e);
    out.size = text->size();
  } else if (progress.show == BoxProgress::Show::graph) {
    const QSizeF natural = VerticalBarGraph::naturalSize(1);
    Element e;
    e.kind = ElementKind::boxProgress;
    e.rect = QRectF(0, 0, natural.width(), 55);
    e.tag = b.isMine ? 1 : 0;
    // The element has no fields for counts, so they travel in the label in the order
    // paintBoxProgress() splits them.
    e.label = QStringLiteral("%1,%2,%3").arg(progress.total).arg(progress.answered).arg(progress.unread);
    out.elements.push_back(e);
    out.size = e.rect.size();
  }
  return out;
}

namespace {

QStringList checkTabsOf(const BoxLink& link) {
  return link.receiverKindLabels.isEmpty()
             ? QStringList{getLocalizedLabel(QStringLiteral("public_chatlist")),
                           getLocalizedLabel(QStringLiteral("personal_chatlist")),
                           getLocalizedLabel(QStringLiteral("friend"))}
             : link.receiverKindLabels;
}

enum class OpenedBy { card, statusBlock };

// The isProcessing flag blocks a second tap from pushing another screen; the close action clears
// it. The by argument changes the log line and nothing else.
void openCheckScreen(const ChatMessagePtr& message, OpenedBy by) {
  const BoxLinkPtr link = message ? existingBoxLinkOf(*message) : nullptr;
  if (!link || !link->currentBox || message->isProcessing) return;
  message->isProcessing = true;
  const QStringList tabs = checkTabsOf(*link);
  if (by == OpenedBy::statusBlock)
    tixoDebugPrint(QStringLiteral("chat_infomation.currentBox ") +
                   QString::fromStdString(tixo::jsonText(link->currentBox->receivers.toJson())) +
                   QStringLiteral(" [") + tabs.join(QStringLiteral(", ")) + QLatin1Char(']'));
  else
    tixoDebugPrint(QStringLiteral("currentBox!.type ") + link->displayType);
  resetBoxHolder();
  tixo::shell::navigator().push(box::box_list_screens::checkScreen(closeActionFor(message), link->currentBox,
                                                                   tabs, link->canViewResponses));
}

}  // namespace

void openBoxCheckScreen(const ChatMessagePtr& message) { openCheckScreen(message, OpenedBy::statusBlock); }

// Needs the user's own copy, which linkFromPools() drops for forms, so those open the check screen
// through openBoxOfMessage() instead.
void openBoxFillInScreen(const ChatMessagePtr& message) {
  const BoxLinkPtr link = message ? existingBoxLinkOf(*message) : nullptr;
  if (!link || !link->currentBoxUserResponse || message->isProcessing) return;
  message->isProcessing = true;
  tixoDebugPrint(QStringLiteral("currentBoxUserResponse 2/  currentBox!.type ") + link->displayType);
  resetBoxHolder();
  tixo::shell::navigator().push(
      box::box_list_screens::fillInScreen(closeActionFor(message), link->currentBoxUserResponse));
}

void openBoxOfMessage(const ChatMessagePtr& message) {
  const BoxLinkPtr link = message ? existingBoxLinkOf(*message) : nullptr;
  if (!link) return;
  if (link->showsReceivedCard()) {
    openBoxFillInScreen(message);
  } else {
    openCheckScreen(message, OpenedBy::card);
  }
}

// --- the card widgets over the list ---

struct BoxCardHost::Entry {
  std::weak_ptr<ChatMessage> message;
  // The viewport is the card's parent and may delete it first, so each use checks this pointer.
  QPointer<QWidget> card;
  quint64 lastFrame = 0;
};

BoxCardHost::BoxCardHost(QWidget* viewport, std::function<void(const ChatMessage*)> relayout)
    : QObject(viewport), viewport_(viewport), relayout_(std::move(relayout)) {
  hosts().insert(this);
}

// Leaves the host set first, so linkChanged() no longer posts to it. The cards are children of the
// viewport and not of the host, so they have to be released here.
BoxCardHost::~BoxCardHost() {
  hosts().remove(this);
  for (const auto& entry : std::as_const(entries_))
    if (entry->card) entry->card->deleteLater();
}

// Starts a frame with nothing placed; endFrame() hides the visible cards that place() did not name
// in between.
void BoxCardHost::beginFrame() {
  ++frame_;
  placed_.clear();
}

void BoxCardHost::place(const ChatMessagePtr& message, const QRectF& rect) {
  if (!message) return;
  const BoxLinkPtr link = existingBoxLinkOf(*message);
  if (!link || !viewport_) return;
  std::shared_ptr<Entry>& entry = entries_[message.get()];
  if (!entry) entry = std::make_shared<Entry>();
  // A card is made when there is none, or when the entry belongs to an earlier message that had
  // the same address.
  if (entry->message.lock() != message || !entry->card) {
    if (entry->card) entry->card->deleteLater();
    entry->message = message;
    std::weak_ptr<ChatMessage> weak = message;
    const qreal width = link->cardWidth > 0 ? link->cardWidth : rect.width();
    if (link->showsReceivedCard()) {
      const auto open = [weak] {
        if (const ChatMessagePtr m = weak.lock()) openBoxFillInScreen(m);
      };
      entry->card = new BoxRCVCardWidget(link->receivedBoxThumbnail, open, {}, {}, open, width, 1,
                                         link->currentBoxUserResponse, true, viewport_);
    } else if (link->currentBox && isMessageType(link->displayType)) {
      const auto open = [weak] {
        if (const ChatMessagePtr m = weak.lock()) openCheckScreen(m, OpenedBy::card);
      };
      BoxCardWidget::Options options;
      options.isChatItem = true;
      options.flexiable_width = width;
      options.shownType = link->displayType;
      entry->card =
          new BoxCardWidget(link->boxThumbnail, link->currentBox, open, {}, open, 1, options, viewport_);
    } else {
      // The entry stays without a card, so a later frame tries again, for instance after a fetch
      // has linked the box.
      return;
    }
    entry->card->setObjectName(entry->card->objectName() + QStringLiteral("_chat_") + message->code);
    const QSizeF measured = entry->card->sizeHint();
    entry->card->resize(measured.toSize());
    // Asks for a new layout only if the size differs from the last one. Once the layout uses the
    // measured size, an equal measurement ends the cycle.
    if (link->cardSize != measured) {
      link->cardSize = measured;
      const ChatMessage* key = message.get();
      QPointer<BoxCardHost> self(this);
      // Not while the list paints: its layouts are in use.
      QMetaObject::invokeMethod(
          this,
          [self, key] {
            if (self && self->relayout_) self->relayout_(key);
          },
          Qt::QueuedConnection);
    }
  }
  const QPoint at = rect.topLeft().toPoint();
  // Moving and showing only on a change spares needless widget events on every painted frame.
  if (entry->card->pos() != at) entry->card->move(at);
  if (!entry->card->isVisible()) entry->card->show();
  entry->lastFrame = frame_;
  placed_.insert(message.get());
}

// Drops the cards of all messages, not just the changed one. The changed message is laid out again
// even if it had no card; the links keep their measured sizes until the new cards are measured.
void BoxCardHost::dropCards(const ChatMessage* changed) {
  if (changed && relayout_) relayout_(changed);
  for (const auto& entry : std::as_const(entries_))
    if (entry->card) entry->card->deleteLater();
  // The keys are copied before the table is cleared, so each message that had an entry can still
  // be laid out again.
  const QList<const ChatMessage*> keys = entries_.keys();
  entries_.clear();
  for (const ChatMessage* key : keys)
    if (relayout_) relayout_(key);
  if (viewport_) viewport_->update();
}

void BoxCardHost::endFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = **it;
    if (!placed_.contains(it.key()) && entry.card && entry.card->isVisible()) entry.card->hide();
    // Cards that scroll out are only hidden at first, so scrolling back is cheap. One last placed
    // in frame 100 is dropped at the end of frame 341, when 241 frames exceed the limit of 240.
    if (entry.message.expired() || frame_ - entry.lastFrame > kOffScreenFrames) {
      if (entry.card) entry.card->deleteLater();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// Null both for a message without an entry and for one whose card has been deleted.
QWidget* BoxCardHost::cardOf(const ChatMessage* message) const {
  const auto it = entries_.constFind(message);
  return it == entries_.constEnd() ? nullptr : (*it)->card.data();
}

QList<QWidget*> BoxCardHost::cards() const {
  QList<QWidget*> out;
  for (const auto& entry : entries_)
    if (entry->card) out << entry->card.data();
  return out;
}

}  // namespace tixo::bubble
