#pragma once
// What the box card (BoxCardWidget) and the received-box card
// (BoxRCVCardWidget) show and offer, as plain functions of the box, its
// answers and the viewer, so that every list, the chat bubble and the tests
// agree on them without drawing anything:
//
//   displayType      the type whose colours the header takes: another
//                    user's box message shows as received ("RCV_"); the
//                    pooled box is never changed for it
//   countResponses   the answers the status area counts
//   CardApproval     the approval facts a card takes once, when it is made
//   statusLabel      the status text of a box card (and the colour of an
//                    approval text); rcvStatusLabel that of a received card
//   statusArea       which of approval text, bar graph, status text or
//                    nothing a box card shows, with its text and colour
//   boxBadge,        the open badge's icon (none: no badge)
//   rcvBadge
//   menuEntries      the box card's context menu for the box's stored type
//   barShares        the red and blue parts of VerticalBarGraph
//
// Labels are looked up here (getLocalizedLabel); "_line" labels, which break
// into two lines, stand in for the one-line ones in chat-item mode.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tixo::box::box_card {

inline constexpr QRgb kStatusDone = 0xFF1578E3u;
inline constexpr QRgb kStatusUnread = 0xFFFF0000u;
inline constexpr QRgb kStatusWorking = 0xFF00AA00u;
inline constexpr QRgb kApprovalBlue = 0xFF1E88E5u;
inline constexpr QRgb kApprovalRed = 0xFFFF0000u;

// Whether a type holds a word (types are tested by substring as well as
// compared whole).
inline bool typeHas(const QString& type, const char* word) { return type.contains(QLatin1String(word)); }

// "BOXMESSAGE" -> "RCV_BOXMESSAGE" and "FORM_BOXMESSAGE" ->
// "RCV_FORM_BOXMESSAGE" when the viewer does not own the box; any other type
// as it is.
QString displayType(const QString& type, bool viewerOwnsBox);

// The colour of a status word on the cards: "DONE" blue, "UNREAD" red,
// "WORKING" green; none (the default text colour) for any other word.
std::optional<QColor> statusWordColor(const QString& status);

struct ResponseCounts {
  int total = 0;
  int done = 0;
  int unread = 0;
};
// Fills the box's answer list from the answer pool when it is empty, then
// counts them as the bubble and the check screen do (BoxMain::answerCounts:
// of a box message all but the owner's own, of any other box every answer).
ResponseCounts countResponses(BoxMain& box);

// The approval facts of a box card, taken once when the card is made.
struct CardApproval {
  bool hasApproval = false;
  bool isMyTurn = false;
  QString nextApprover = QStringLiteral("UNDEFINED");
  bool isApprovalViewer = false;
  bool isForwardTarget = false;
  // "order/count" once an approver has signed; empty before.
  QString approvalProgress;
  // The colour of the last approval label; the label choice sets it.
  QColor statusColor = Qt::black;
  // The viewer's own answer, still unread, that the card marks read because
  // it is the viewer's turn to approve (none when there is nothing to mark).
  BoxUserResponsePtr toMarkRead;
};
// Derives the box's approval information as a card does when it is made
// (a form box message first, then any box with an approval sequence); the
// viewer is me. A malformed approval item counts as no information.
CardApproval initialApproval(BoxMain& box, const QString& me);

// The status text of a box card for the status word, as the viewer me (who
// owns the box or not) sees it in chat-item mode or not; an approval text
// sets state.statusColor.
QString statusLabel(BoxMain& box, CardApproval& state, const QString& status, bool viewerOwnsBox,
                    const QString& me, bool chatItem);

enum class StatusKind { empty, text, barGraph };
struct StatusArea {
  StatusKind kind = StatusKind::empty;
  QString text;
  std::optional<QColor> color;  // none: the default text colour
  ResponseCounts counts;
  // The approval text, which in chat-item mode sits on a blurred panel.
  bool isApprovalText = false;
};
struct StatusContext {
  bool viewerOwnsBox = false;
  QString me;
  bool chatItem = false;
  bool review = false;
};
StatusArea statusArea(BoxMain& box, CardApproval& state, const StatusContext& context);

enum class BadgeIcon { none, signature, document, documents, reply };
// The box card's open badge: shown while getStatus() is "WORKING".
BadgeIcon boxBadge(const BoxMain& box);
// The received card's: while the answer is not "DONE", its box (the link)
// has items and is a box message, and the box's approval is not done,
// approved or rejected.
BadgeIcon rcvBadge(const BoxUserResponse& response, const BoxMainPtr& parentLink);

// --- the box card's context menu ---
enum class MenuAction { edit, copy, open, makePublic, unshare, makeSharedForm, makeMyForm, unform, remove };
struct MenuEntry {
  MenuAction action;
  QString label;
  QString icon;     // glyph name (box_list_glyphs)
  QString newType;  // the type a type change writes; empty otherwise
};
struct MenuContext {
  bool viewerOwnsBox = false;
  bool viewerIsTeacher = false;
  // Opened by a long press (touch platforms), not by a secondary click.
  bool fromLongPress = false;
  bool chatItem = false;
};
// The entries, in their order, for the box's stored type.
QList<MenuEntry> menuEntries(const QString& storedType, const MenuContext& context);

// --- the received card ---
struct RcvApproval {
  bool hasApproval = false;
  bool isMyTurn = false;
  QString approvalProgress;
  BoxUserResponsePtr toMarkRead;
};
// The facts a received card takes once; parent is the answered box
// (getParent of the answer), none when unknown.
RcvApproval initialRcvApproval(const BoxUserResponse& response, const BoxMainPtr& parent, const QString& me,
                               bool chatItem);
// The received card's status text for the answer's status.
QString rcvStatusLabel(const BoxUserResponse& response, const BoxMainPtr& parent, const RcvApproval& state,
                       const QString& me, bool chatItem);

// --- VerticalBarGraph ---
struct BarShares {
  int open = 0;     // answers not yet done
  double red = 0;   // share of the bar drawn red (the open answers)
  double blue = 0;  // share drawn blue over it (the unread answers)
};
BarShares barShares(int total, int done, int unread);

// The approval information of the box, derived when it has none; none when
// it cannot be derived (no sequence, or a malformed approval item).
std::optional<ApprovalInfo> approvalOf(BoxMain& box, bool deriveAgain = false);

}  // namespace tixo::box::box_card
