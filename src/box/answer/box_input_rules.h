#pragma once
// The rules of the fill-in items (BoxInputItem_static) as pure functions:
// the input filters and the Korean phone-number formatter, the frame of an
// item, its font size and alignment, the choices of a list item, the format
// item's text, and the answers a tap, a choice or a chosen day writes into
// the items of the box holder. The widget applies them; tests call them
// directly.
//
// Answers live in the items' `value`: text items hold their text (none when
// empty), check boxes true or false, a list item the chosen entry's name,
// a date item the chosen day as a local date-time text, a signature its SVG
// text. A radio item holds none itself: its marks (check box children) do,
// and its radio entries mirror them.

#include "box/model/box_answer_layout.h"
#include "box/model/movable_box_model.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "state/box_editor_state.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tixo::box::box_input {

// --- input filters ---

// A text input's text and cursor position.
struct EditValue {
  QString text;
  qsizetype cursor = 0;
  bool operator==(const EditValue&) const = default;
};

class KoreanPhoneNumberFormatter {
 public:
  // Keeps only the digits and "+" of the new text, groups them as a Korean
  // or international number, and puts the cursor at the end. The old value
  // is not used.
  static EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue);
  // Domestic grouping ("02" area code; 10 and 11 digits otherwise), or the
  // international rule for a text starting with "+".
  static QString formatPhoneNumber(const QString& digits);
  static QString formatInternationalPhoneNumber(const QString& plusNumber);
};

// The longest leading part of the text that a number may be ("-", digits,
// one decimal point and more digits); "12a3" keeps "12", "+5" nothing.
QString filterNumberInput(const QString& text);
// The leading part made of "+", digits and "-", then the phone formatter.
QString filterPhoneInput(const QString& text);
// The text cut to the item's limit when it has one (never splitting a
// surrogate pair).
QString applyLimit(const QString& text, std::int64_t limitCount);
// The counter under a limited text item ("3/10"); empty without a limit.
QString limitCounterText(const QString& text, std::int64_t limitCount);

// --- look ---

// The answers' one layout rule (box/model/box_answer_layout.h), which the
// PDF export follows too: fontscale x 20 x scale.
double fontSize(double scale, double fontScale);

struct Alignment {
  Qt::Alignment frame;  // where the answer sits in the item's rectangle
  Qt::Alignment text;   // how a field aligns its text: the same column
};
// By the item's align word; any other word is the centre.
Alignment alignmentOf(const QString& align);

// The font of answers on screen: the family the PDF export embeds
// (NanumGothic; the interface's family where it is missing), at a
// fractional pixel size.
QString answerFontFamily();
QFont answerFont(double pixelSize);

// "radio" and "approval" hold other items.
bool isGroupType(const QString& type);
// Whether the answer counts as given: a value whose text form is not empty
// (a check box answered false counts). A list's "..." placeholder is no
// answer: it only says nothing was chosen.
bool isAnswered(const MovableBoxData& item);

struct FrameStyle {
  QColor fill = Qt::transparent;
  double radius = 0;
  QColor border = Qt::transparent;
  double borderWidth = 0;
};
// The frame drawn around an item's content at the given scale.
FrameStyle frameStyle(const MovableBoxData& item, bool isEditable, bool hasParent, double scale);

// A text item 64 units high or more takes any number of lines; every other
// text, number and phone field takes one.
bool isMultiLine(const MovableBoxData& item);
// The height a multi-line text may fill: the shown height, less 64 above 128.
double allowedTextHeight(double shownHeight);
// The text without the last characters that would make it overflow the
// shown width and allowed height at the font.
QString trimToFit(const QString& text, const QFont& font, double shownWidth, double allowedHeight);

// The field's hint: the name (or "입력..."), "*" first for a required item;
// empty when neither editable nor edited as a response.
QString hintText(const MovableBoxData& item, bool isEditable, bool isResponseEditMode);
QColor hintColor(const MovableBoxData& item);

// --- kinds ---

// The format item's text: its value, or the format code with each entry's
// placeholder shown as three blanks (entry values that are not texts become
// the empty text on the way).
QString formatDisplayText(MovableBoxData& item);

// The choices a list item offers: a copy of its entries with the "..."
// placeholder in front (unless the first entry is "..."), the chosen one
// marked true. Writes the shown choice's name as the item's value, so an
// unanswered list stores "...".
struct ListChoices {
  QList<tixo::Json> choices;
  std::optional<qsizetype> chosen;
};
ListChoices listChoices(MovableBoxData& item);
inline const QString kListPlaceholder = QStringLiteral("...");

// Choosing the entry of that name: the item's entries are marked by name,
// its value becomes the name (none for the placeholder), the holder takes a
// copy and records "ATTRIBUTE_CHANGED_INPUT_ITEM" for the item's page.
void chooseListEntry(BoxEditorState& holder, const MovableBoxDataPtr& item, const QString& name);

// A tap on a check box: it flips; in a radio group the parent's entry
// follows, and in a single-choice group every other mark becomes false (in
// a multiple-choice group only the unanswered ones).
void tapCheckbox(BoxEditorState& holder, const MovableBoxDataPtr& item);

// The day chosen in a date item's calendar, as the local date-time text
// "yyyy-MM-dd 00:00:00.000", through the holder.
void chooseDate(BoxEditorState& holder, const MovableBoxDataPtr& item, QDate day);
QString dateValueText(QDate day);
// "yyyy년 M월 d일" for a value that reads as a date-time, "..." for one
// that does not; none for no value.
std::optional<QString> dateDisplayText(const tixo::Json& value);
// "yyyy년 M월 d일" of the time's day in local time: the one day every place
// shows for a date answer (the item, the data sheet, the spreadsheet).
QString localDayText(const tixo::DateTime& time);

// Whether the j-th signature slot of an approval item may be signed.
bool approvalChildEditable(qsizetype j, int approvalOrder, bool parentEditable);

}  // namespace tixo::box::box_input
