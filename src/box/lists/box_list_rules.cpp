/*
 * Decides which boxes and answers each list section shows, working from the pools handed in on
 * every call and keeping no state between calls. Boxes pass a group, owner and deletion test
 * first, then the search, then in most lists a one-per-code pick, and the section's type test
 * comes last. The search looks at the title and the owner's display name, which is looked up in
 * the user pool. Answers take a longer path: they are linked to their boxes, filtered, and then
 * paired with a copy of the box. Results keep pool order.
 */
#include "box/lists/box_list_rules.h"

#include "domain/display_names.h"
#include "foundation/chosung.h"
#include "foundation/labels.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"

#include <QSet>

namespace tixo::box::box_list_rules {

namespace {

// Only the exact text "N" counts as not deleted; an empty or unknown value hides the box.
bool isLive(const BoxMain& box) { return box.delYn == QLatin1String("N"); }

// Drops the boxes the query does not find and the repeats of a box code
// (the first occurrence stays).
QList<BoxMainPtr> searchedDistinct(const QList<BoxMainPtr>& boxes, const QString& query) {
  // Entries must be non-null, since they are dereferenced without a test; the callers drop nulls
  // first. The search runs before the code is recorded, so a box that fails it does not use up its
  // code and a later box with the same code can still be listed.
  QList<BoxMainPtr> out;
  QSet<QString> seen;
  for (const BoxMainPtr& b : boxes) {
    if (!query.isEmpty() && !boxMatches(*b, query)) continue;
    if (seen.contains(b->boxCode)) continue;
    seen.insert(b->boxCode);
    out << b;
  }
  return out;
}

// Null entries are dropped here, which is what lets searchedDistinct and the loops after it
// dereference freely.
QList<BoxMainPtr> ownLive(const QList<BoxMainPtr>& pool, const QString& group, const QString& me) {
  QList<BoxMainPtr> out;
  for (const BoxMainPtr& b : pool) {
    if (b && b->groupCode == group && b->userCode == me && isLive(*b)) out << b;
  }
  return out;
}

}  // namespace

// Text of blanks alone becomes an empty query, which the lists treat as no search at all.
QString queryOf(const QString& searchText) {
  return searchText.trimmed().normalized(QString::NormalizationForm_C);
}

// Only the text is normalized here; the query is merely lower-cased. It should therefore come from
// queryOf, or a query typed as separate Hangul letters would miss the same word stored in composed
// syllables.
bool textMatches(const QString& text, const QString& query) {
  if (query.isEmpty()) return true;
  const QString candidate = text.normalized(QString::NormalizationForm_C).toLower();
  const QString q = query.toLower();
  return candidate.contains(q) || CHO_HANGUL::matchesByCho(candidate, q);
}

QString ownerDisplayName(const BoxMain& box) {
  return getUserNameFromInfomation(VEKO_INTERFACE_INSTANCE().PickUserFromPool(box.groupCode, box.userCode));
}

bool boxMatches(const BoxMain& box, const QString& query) {
  return textMatches(box.title, query) || textMatches(ownerDisplayName(box), query);
}

// The type test follows the one-per-code pick, so the first matching box of a code decides for
// that code: if it has another type, a later "BOXMESSAGE" with the same code is not listed either.
QList<BoxMainPtr> sentBoxes(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                            const QString& query) {
  QList<BoxMainPtr> out;
  for (const BoxMainPtr& b : searchedDistinct(ownLive(pool, group, me), query)) {
    if (b->type == QLatin1String("BOXMESSAGE") || b->type == QLatin1String("FORM_BOXMESSAGE")) out << b;
  }
  return out;
}

QList<ReceivedEntry> receivedEntries(const QList<BoxUserResponsePtr>& answerPool, const QString& group,
                                     const QString& me, const QString& query, ReceivedRules rules) {
  // Answers that are not linked yet take the pooled box of their code.
  for (const BoxUserResponsePtr& r : answerPool) {
    // Linking runs over the whole pool before any filtering, because the next loop reads only
    // parentBox() and skips an answer that has no box there.
    if (r && !r->parentBox()) r->getParent();
  }
  QList<BoxUserResponsePtr> kept;
  QSet<const BoxUserResponse*> once;
  QSet<QString> boxes;
  for (const BoxUserResponsePtr& r : answerPool) {
    if (!r || r->groupCode != group || r->userCode != me) continue;
    const BoxMainPtr parent = r->parentBox();
    if (!parent || !isLive(*parent)) continue;
    // Guards against the same answer object standing in the pool twice; the box code test further
    // down catches different answers to one box.
    if (once.contains(r.get())) continue;
    once.insert(r.get());
    if (!query.isEmpty() && !boxMatches(*parent, query)) continue;
    if (boxes.contains(r->boxCode)) continue;
    // The code is claimed before the box's type is known. An answer dropped in the loop below
    // still keeps later answers to the same box out.
    boxes.insert(r->boxCode);
    kept << r;
  }
  QList<ReceivedEntry> out;
  for (const BoxUserResponsePtr& r : kept) {
    const BoxMainPtr copy = r->getCopiedParent();
    if (!copy) continue;
    const QString& t = copy->type;
    // With "RCV_FORM_BOXMESSAGE", messagePage makes it a form, shown as a box card and only when
    // another user owns the box; allBoxes makes it plain, shown as a received card whoever owns
    // it. "FORM_BOXMESSAGE" is a form under both rules.
    const bool plain = t == QLatin1String("RCV_BOXMESSAGE") || t == QLatin1String("BOXMESSAGE") ||
                       (rules == ReceivedRules::allBoxes && t == QLatin1String("RCV_FORM_BOXMESSAGE"));
    const bool form = t == QLatin1String("FORM_BOXMESSAGE") ||
                      (rules == ReceivedRules::messagePage && t == QLatin1String("RCV_FORM_BOXMESSAGE"));
    if (plain) {
      out.append({r, copy, false});
    } else if (form && copy->userCode != me) {
      out.append({r, copy, true});
    }
  }
  return out;
}

QStringList defaultReceiverTabs() {
  return {getLocalizedLabel(QStringLiteral("public_chatlist")),
          getLocalizedLabel(QStringLiteral("personal_chatlist")),
          getLocalizedLabel(QStringLiteral("friend"))};
}

QStringList receiverTabs(BoxMain& box) {
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  bool hasPublic = false;
  bool hasPersonal = false;
  // Emptied first so that repeated calls on one box do not pile up rooms. The caller's box is
  // changed even when no tab results.
  box.receivers.roomList.clear();
  for (const QString& code : std::as_const(box.receivers.roomCodeList)) {
    const VekoChatDataPtr chat = app.getChatDataByRoomCode(code);
    if (!chat) continue;
    const RoomMainPtr room = chat->getRoomInfo();
    if (!room) continue;
    box.receivers.roomList << room;
    // Flags rather than direct appends keep the tab order fixed and each tab single: room types
    // "2", "1", "1" still give public, then personal. A room of another type joins the room list
    // but adds no tab.
    if (room->roomType == QLatin1String("1")) hasPublic = true;
    if (room->roomType == QLatin1String("2")) hasPersonal = true;
  }
  QStringList tabs;
  if (hasPublic) tabs << getLocalizedLabel(QStringLiteral("public_chatlist"));
  if (hasPersonal) tabs << getLocalizedLabel(QStringLiteral("personal_chatlist"));
  if (!box.receivers.userList.isEmpty()) tabs << getLocalizedLabel(QStringLiteral("friend"));
  return tabs;
}

// Types are compared whole, so message types such as "BOXMESSAGE" get no section. "PUBLIC" is the
// one type that depends on the user: type "1" sees it under ourBox, types "2" and "3" not at all.
std::optional<DocumentSection> documentSectionFor(const QString& boxType, const QString& userType) {
  const bool teacher = userType == QLatin1String("1");
  const bool others = userType == QLatin1String("2") || userType == QLatin1String("3");
  if (!teacher && !others) return std::nullopt;
  if (boxType == QLatin1String("PRIVATE")) return DocumentSection::myBox;
  if (boxType == QLatin1String("PUBLIC")) {
    return teacher ? std::optional<DocumentSection>(DocumentSection::ourBox) : std::nullopt;
  }
  if (boxType == QLatin1String("PUBLIC_FORM")) return DocumentSection::sharedForm;
  if (boxType == QLatin1String("PRIVATE_FORM")) return DocumentSection::myForm;
  return std::nullopt;
}

DocumentSections documentSections(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                                  const QString& userType, const QString& query) {
  DocumentSections out;
  for (const BoxMainPtr& b : pool) {
    if (!b || b->groupCode != group || !isLive(*b)) continue;
    // Another owner's box passes when its type contains "PUBLIC", which covers both "PUBLIC" and
    // "PUBLIC_FORM". Unlike the other lists, this one does not drop repeated box codes.
    if (b->userCode != me && !b->type.contains(QLatin1String("PUBLIC"))) continue;
    if (!query.isEmpty() && !boxMatches(*b, query)) continue;
    const std::optional<DocumentSection> section = documentSectionFor(b->type, userType);
    if (!section) continue;
    switch (*section) {
      case DocumentSection::myBox:
        out.myBox << b;
        break;
      case DocumentSection::ourBox:
        out.ourBox << b;
        break;
      case DocumentSection::sharedForm:
        out.sharedForm << b;
        break;
      case DocumentSection::myForm:
        out.myForm << b;
        break;
    }
  }
  return out;
}

QList<BoxMainPtr> allBoxesSent(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                               const QString& query) {
  QList<BoxMainPtr> out;
  for (const BoxMainPtr& b : searchedDistinct(ownLive(pool, group, me), query)) {
    const QString& t = b->type;
    if (t == QLatin1String("BOXMESSAGE") || t == QLatin1String("RCV_BOXMESSAGE") ||
        t == QLatin1String("FORM_BOXMESSAGE")) {
      out << b;
    }
  }
  return out;
}

QList<BoxMainPtr> allBoxesOfType(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                                 const QString& type, const QString& query) {
  const bool sectionPublic = type.contains(QLatin1String("PUBLIC"));
  QList<BoxMainPtr> candidates;
  for (const BoxMainPtr& b : pool) {
    if (!b || b->groupCode != group || !isLive(*b)) continue;
    if (b->userCode != me && b->type.contains(QLatin1String("PUBLIC")) != sectionPublic) continue;
    candidates << b;
  }
  QList<BoxMainPtr> out;
  for (const BoxMainPtr& b : searchedDistinct(candidates, query)) {
    // The first loop compares only whether "PUBLIC" occurs, so the exact type is settled here. For
    // the section "PUBLIC", another user's "PUBLIC_FORM" box gets through the first loop, can
    // claim its code, and is dropped at this point.
    if (b->type == type) out << b;
  }
  return out;
}

// The width steps down past the limit instead of growing on: 390 gives 390, while 391 gives 358.
qreal allBoxesCardWidth(qreal width) { return width > 390 ? 358 : width; }

// The result holds a string on both paths; a box without a canvas or a thumbnail gives an empty
// one, so test the text for emptiness rather than the optional.
std::optional<QString> thumbnailOf(const BoxMain& box) {
  if (!box.canvas) return QString();
  return box.canvas->thumbnail.value_or(QString());
}

}  // namespace tixo::box::box_list_rules
