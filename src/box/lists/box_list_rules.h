#pragma once
// The rules of the box list pages as plain functions over the box pools:
// which boxes and answers each section lists, in which order, how a search
// text filters them, which receiver tabs a sent box opens its check view
// with, and the width rules of the desktop pages. The pages hold no copy of
// the box data: they call these at every rebuild.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::box::box_list_rules {

// --- search ---
// The query of a search text: trimmed, in Unicode NFC form.
QString queryOf(const QString& searchText);
// A text matches a (non-empty) query when its lower-case NFC form contains
// the lower-case query, or when the query's Korean initial consonants find
// it; an empty query matches everything.
bool textMatches(const QString& text, const QString& query);
// The owner's display name (the pool's placeholder name when the owner is
// not pooled).
QString ownerDisplayName(const BoxMain& box);
// The title matches, or failing that the owner's display name.
bool boxMatches(const BoxMain& box, const QString& query);

// --- the box message page ---
// Sent: the own-box pool's boxes of the group owned by me and not deleted,
// searched, one per box code (the first), of type "BOXMESSAGE" or
// "FORM_BOXMESSAGE".
QList<BoxMainPtr> sentBoxes(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                            const QString& query);

struct ReceivedEntry {
  BoxUserResponsePtr response;
  // A private copy of the answered box with its answers (the card and the
  // views it opens work on it; the pooled box is not touched).
  BoxMainPtr parentCopy;
  // The entry shows as a box card opening the check view (a form box
  // message another user sent), not as a received card.
  bool asBoxCard = false;
};
// Which page lists received answers: the box message page, or the phones'
// all-boxes list (which treats "RCV_FORM_BOXMESSAGE" as a received card).
enum class ReceivedRules { messagePage, allBoxes };
// Received: the answer pool's answers of the group by me whose box is held
// and not deleted (answers without a link are linked to the pooled box of
// their code first), searched by their box, one per box code (the first in
// pool order), each with a fresh copy of its box; answers whose box is of
// another type give no entry.
QList<ReceivedEntry> receivedEntries(const QList<BoxUserResponsePtr>& answerPool, const QString& group,
                                     const QString& me, const QString& query,
                                     ReceivedRules rules = ReceivedRules::messagePage);

// The receiver tabs of a sent box's check view: the box's resolved room
// list is rebuilt from its room codes (rooms the chat data holds), then
// "우리의 방" when a public room was found, "나만의 방" when a personal one
// was, "친구" when the box has resolved receiver users. Empty when nothing
// resolved (the caller then gives the three default tabs).
QStringList receiverTabs(BoxMain& box);
// The three tabs the check view gets when receiverTabs gives none.
QStringList defaultReceiverTabs();

// --- the box document page ---
enum class DocumentSection { myBox, ourBox, sharedForm, myForm };
// The section a box of that type goes to for a user of that type; none
// when the user does not see it.
std::optional<DocumentSection> documentSectionFor(const QString& boxType, const QString& userType);
struct DocumentSections {
  QList<BoxMainPtr> myBox;
  QList<BoxMainPtr> ourBox;
  QList<BoxMainPtr> sharedForm;
  QList<BoxMainPtr> myForm;
};
// The own-box pool's boxes of the group owned by me or of a "PUBLIC" type,
// not deleted, searched, sorted into sections in pool order.
DocumentSections documentSections(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                                  const QString& userType, const QString& query);

// --- the phones' all-boxes list ---
// Sent: as sentBoxes, also of type "RCV_BOXMESSAGE" (a box I own that the
// pool holds with a received type, shown as sent).
QList<BoxMainPtr> allBoxesSent(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                               const QString& query);
// A document or form section: the group's undeleted boxes of exactly that
// type, other owners' only when both types hold "PUBLIC" or neither does.
QList<BoxMainPtr> allBoxesOfType(const QList<BoxMainPtr>& pool, const QString& group, const QString& me,
                                 const QString& type, const QString& query);
// The card width of the all-boxes list: the given width, 358 above 390.
qreal allBoxesCardWidth(qreal width);

// --- desktop page widths ---
inline bool showsPropertiesPanel(int pageWidth) { return pageWidth > 1070; }
inline bool showsSearchField(int pageWidth) { return pageWidth > 480; }

// The thumbnail address of a box's background; none without one.
std::optional<QString> thumbnailOf(const BoxMain& box);

}  // namespace tixo::box::box_list_rules
