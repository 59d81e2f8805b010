#pragma once
// What the portfolio page shows of one answered input item, as pure
// functions over the item record. The portfolio only shows answers: nothing
// here takes input. The rules shared with the fill-in items (font size,
// alignment, list choices, the format item's text, dates) come from
// box/answer/box_input_rules.h; what differs is kept here:
//
//   - the item record is normalised as the page shows it, and the PDF export
//     reads those values afterwards: a checkbox becomes 36 x 36 units, a list
//     without an answer holds "..." (the chosen entry's name otherwise), and
//     format entries whose value is not text get "";
//   - the frame is never filled or coloured: a transparent border of width
//     scale, 1.35 x scale for a required item without an answer;
//   - with the review flag, a text, number, phone, format or date item
//     without an answer shows nothing (the counter of a limited text stays).

#include "box/model/movable_box_model.h"

#include <QFont>
#include <QString>

#include <optional>

namespace tixo::records::portfolio {

inline constexpr double kCheckboxSide = 36;

// The writes the page makes into the held record on every build (see above).
void normalizeItem(MovableBoxData& item);

// The border's width: scale, or 1.35 x scale for a required item whose value
// is none or empty text.
double borderWidth(const MovableBoxData& item, double scale);

// The value as a text item shows it: the value when it is text, else "".
QString fieldText(const MovableBoxData& item);
// Whether the review flag hides the item's content (no answer given).
bool hiddenByReview(const MovableBoxData& item, bool reviewMode);
// Whether a text item's shown text may take several lines (type "text" and a
// height of 64 units or more).
bool wraps(const MovableBoxData& item);
// The shown text of a text item cut from its end until its laid-out height
// fits: lines as wide as the item's shown width, the allowed height the
// shown height, less 64 above 128. Only "text" items are cut.
QString fittedText(const MovableBoxData& item, const QFont& font, double scale);
// The "n/limit" counter, none without a limit above 0.
std::optional<QString> counterText(const MovableBoxData& item, const QString& shown);

// Whether a checkbox shows its mark: only for the boolean true.
bool showsCheckMark(const MovableBoxData& item);
// A date item's text: "yyyy년 M월 d일", "..." for a value that does not read
// as a date, none for no value.
std::optional<QString> dateText(const MovableBoxData& item);
// The text a format or list item shows (none: nothing).
std::optional<QString> valueText(const MovableBoxData& item);

}  // namespace tixo::records::portfolio
