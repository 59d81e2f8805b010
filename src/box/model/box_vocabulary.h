#pragma once
// The box vocabulary: box types, box and answer status words, input item
// kinds and alignment words, with their text conversions.
//
// Records keep these as texts (QString), exactly as the server and the local
// tables carry them, because a type is tested both for equality and for
// containing a fragment ("MESSAGE", "FORM", ...), and a text outside the
// vocabulary must survive a read and a write unchanged. The enums name the
// words for code that switches over them.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Box types. RCV_BOXMESSAGE and RCV_FORM_BOXMESSAGE are how a received box
// shows on a receiver's card; they are computed, never stored on a box.
// FORM is the fragment every form kind contains.
enum class BoxType {
  PRIVATE,
  PUBLIC,
  FORM,
  PRIVATE_FORM,
  PUBLIC_FORM,
  BOXMESSAGE,
  FORM_BOXMESSAGE,
  RCV_BOXMESSAGE,
  RCV_FORM_BOXMESSAGE,
  STUDENT_HISTORY,
};

// Status words. A box carries WORKING, APPROVED or REJECTED (none for a new
// box); getStatus answers WORKING or DONE. An answer carries the empty text,
// UNREAD, READ, WORKING, DONE or REJECT. UNDEFINED marks an approval state
// whose derivation stopped early; NONE is the name of "no status".
enum class BoxStatus {
  WORKING,
  DONE,
  APPROVED,
  REJECTED,
  REJECT,
  UNDEFINED,
  NONE,
  READ,
  UNREAD,
};

// Input item kinds. The editor offers the first ten (in this order); image,
// approval_forward and group are recognised but produced by no screen.
enum class BoxItemType {
  text,
  format,
  number,
  phone,
  list,
  checkbox,
  radio,
  date,
  approval,
  signature,
  image,
  approval_forward,
  group,
};

// Where an item's content sits inside its rectangle: vertical part first,
// horizontal second.
enum class BoxAlign {
  CENTER,
  CENTER_LEFT,
  CENTER_RIGHT,
  TOP_CENTER,
  TOP_LEFT,
  TOP_RIGHT,
  BOTTOM_CENTER,
  BOTTOM_LEFT,
  BOTTOM_RIGHT,
};

namespace tixo::box::model::box_vocabulary {

// The word of each value (its name, as stored).
QString toString(BoxType type);
QString toString(BoxStatus status);
QString toString(BoxItemType type);
QString toString(BoxAlign align);

// The value a word names exactly (case-sensitive); none for any other text.
std::optional<BoxType> boxTypeFromString(QStringView word);
std::optional<BoxStatus> boxStatusFromString(QStringView word);
std::optional<BoxItemType> boxItemTypeFromString(QStringView word);
std::optional<BoxAlign> boxAlignFromString(QStringView word);

// An item's alignment as the screens apply it: any text that is not an
// alignment word is CENTER.
BoxAlign alignmentOf(QStringView word);

// The kinds the editor offers, in its order ("text" ... "signature").
const QStringList& editorItemTypes();
// The nine alignment words, in the attribute panel's order.
const QStringList& alignmentWords();

// Fragment tests on a box type text (containment, case-sensitive).
// Only a box whose type contains "MESSAGE" has answers.
bool isMessageType(QStringView type);
// Every form kind: PRIVATE_FORM, PUBLIC_FORM, FORM_BOXMESSAGE.
bool isFormType(QStringView type);
// The group's public boxes and forms.
bool isPublicType(QStringView type);
bool isPrivateType(QStringView type);
bool isBoxMessageType(QStringView type);

// The kinds whose children (option marks, signature slots, grouped items)
// the editor keeps when it renumbers: "radio", "approval" and "group".
bool isParentItemType(QStringView type);

}  // namespace tixo::box::model::box_vocabulary
