#pragma once
// The bubble's action menu: a pop-up where the user pressed (a right click
// on the desktop, a long press on phones) over the bubble body, its
// picture, its link card or an attachment. Its first row offers the
// reactions the user has not given yet (bubble_reactions.h); below stand
// schedule (own messages only), reply, copy, notice and share.
//
// The menu runs the chosen entry itself: reply and notice go back to the
// room through the callbacks the room gave the bubble; schedule opens the
// message's schedules or starts their extraction (schedule_extraction.h);
// copy puts the first picture (as a file on the desktop, as an image on
// phones) or the text on the clipboard; share opens the share page and,
// when the user chose another application there (phones only), saves the
// media or hands links or text to the system's share sheet.
//
// Everything runs on the UI thread.

#include "bubble/bubble_inputs.h"
#include "models/model_chat_message.h"

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::bubble {

// --- the entries ---
inline const QString kActionSchedule = QStringLiteral("schedule");
inline const QString kActionReply = QStringLiteral("reply");
inline const QString kActionCopy = QStringLiteral("copy");
inline const QString kActionNotice = QStringLiteral("notification");
inline const QString kActionShare = QStringLiteral("share");

struct ActionMenuEntry {
  QString key;    // the action key the entry yields
  QString label;  // as shown
  QString icon;   // the bubble drawing's name
};

// The message's entries under the reactions row, top to bottom. The
// schedule entry stands only on the logged-in user's own message whose
// schedule hint is not false and which is not being processed; it reads
// "일정등록" when schedules are left after the deleted ones are dropped
// (which changes the message's own list), else "일정확인".
QList<ActionMenuEntry> actionMenuEntries(ChatMessage& message, const QString& myCode);

// --- what share does after the share page answered "another application" ---
enum class ShareFollowUp {
  saveImage,        // the first picture, as "Veko_<sender>_[<time>].png"
  saveAttachments,  // every attachment of `kind`, under their own names
  shareLinks,       // the link previews' addresses, one a line
  shareText,        // the message text
};
struct SharePlan {
  ShareFollowUp followUp = ShareFollowUp::shareText;
  QString kind;  // the attachment kind for saveAttachments
};
// The first case that fits: a picture, then archives, documents, sounds,
// videos and other files (never executables), then link previews, then
// the text.
SharePlan sharePlanOf(const ChatMessage& message, const QString& imageFile);
// "Veko_" + sender + "_[" + time + "].png", or "Veko_[" + time + "].png"
// without a sender name, in composed Unicode form.
QString savedPictureName(const QString& senderName, const QString& time);

// --- the menu ---
struct ActionMenuContext {
  QPointer<QWidget> anchor;  // the widget the menu belongs to (the room's list)
  ChatMessagePtr message;
  QString imageFile;  // the first picture's address, "" for none
  // The room's callbacks; onReplyEvent may be empty (reply then does nothing).
  std::function<void(const ChatMessagePtr&)> onNotice;
  std::function<void(const ChatMessagePtr&)> onReplyEvent;
  // Rebuilds the bubble (its schedule marks follow the extraction).
  std::function<void()> rebuild;
};

// Where the menu's top left corner goes within the area it stays in (the
// anchor's window), all in that area's coordinates: at the pressed point,
// growing to the left of it when the point lies in the right half, then
// moved inside the area with kMenuEdgeGap to spare on each side; a menu
// larger than the area keeps its top and left edges inside.
inline constexpr int kMenuEdgeGap = 8;
QPoint menuPlacement(QSize area, QPoint point, QSize menu);

// Shows the menu at the global point, inside the anchor's window (and the
// screen), and runs the entry chosen when it closes; a menu closed without
// a choice runs nothing. Completes when the chosen action has run (a
// reaction's request runs on after it).
QCoro::Task<> showPopupMenuInChatInterface(ActionMenuContext context, QPoint globalPos);

// Runs one entry's action (the menu's choice; tests call it directly).
QCoro::Task<> runBubbleAction(QString key, ActionMenuContext context);

// The menu as it shows: a reactions row, then one row per entry.
class BubbleActionMenu : public QMenu {
  Q_OBJECT
 public:
  BubbleActionMenu(const QList<ActionMenuEntry>& entries, const QStringList& reactions);
  ~BubbleActionMenu() override;

  // The menu that is open now, or null (tests and screenshots).
  static BubbleActionMenu* current();

  const QList<ActionMenuEntry>& entries() const { return entries_; }
  const QStringList& reactions() const { return reactions_; }
  // Chooses as a tap would: the menu closes with the entry's key, or with
  // the reaction's symbol.
  void choose(const QString& key);
  void chooseReaction(const QString& expression);

  // What the menu closed with; none when it closed without a choice.
  const std::optional<QString>& chosenKey() const { return chosenKey_; }
  const std::optional<QString>& chosenReaction() const { return chosenReaction_; }

  static constexpr QRgb kBackground = 0xFFFCFCFEu;
  static constexpr int kCornerRadius = 16;
  static constexpr int kReactionRowHeight = 50;
  static constexpr int kRowHeight = 40;

 Q_SIGNALS:
  void closed();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QList<ActionMenuEntry> entries_;
  QStringList reactions_;
  std::optional<QString> chosenKey_;
  std::optional<QString> chosenReaction_;
  bool closedOnce_ = false;
};

// The notices the menu told the user since the last clear (tests).
const QStringList& shownActionNotices();
void clearShownActionNotices();

}  // namespace tixo::bubble
