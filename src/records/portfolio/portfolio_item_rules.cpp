/*
 * Decides what an answered item shows, from its type, value and size. normalizeItem() writes to
 * the record and should run first, because the other functions read the size and value it may have
 * changed; they take the record as const. Types are compared as exact strings, and an unknown type
 * passes through normalizeItem() unchanged.
 */
#include "records/portfolio/portfolio_item_rules.h"

#include "box/answer/box_input_rules.h"
#include "foundation/date_time.h"
#include "foundation/json_write.h"

#include <QFontMetricsF>

#include <limits>

namespace tixo::records::portfolio {

namespace {

bool isType(const MovableBoxData& item, const char* type) { return item.type == QLatin1String(type); }

// Only null and empty text count as unanswered; false and 0 are answers.
bool noAnswer(const tixo::Json& value) {
  return value.is_null() || (value.is_string() && value.get<std::string>().empty());
}

}  // namespace

void normalizeItem(MovableBoxData& item) {
  if (isType(item, "checkbox")) {
    item.width = kCheckboxSide;
    item.height = kCheckboxSide;
  } else if (isType(item, "list")) {
    // Called for its write to the record; the returned choices are not needed here.
    box::box_input::listChoices(item);  // writes the shown choice's name
  } else if (isType(item, "format")) {
    box::box_input::formatDisplayText(item);  // non-text entry values become ""
  }
}

// At scale 2 a required, unanswered item gets 2.7, any other item 2.
double borderWidth(const MovableBoxData& item, double scale) {
  return item.bNecessity && noAnswer(item.value) ? 1.35 * scale : scale;
}

QString fieldText(const MovableBoxData& item) {
  return item.value.is_string() ? QString::fromStdString(item.value.get<std::string>()) : QString();
}

// Checkbox, list and signature items are never hidden, even when unanswered.
bool hiddenByReview(const MovableBoxData& item, bool reviewMode) {
  if (!reviewMode || !noAnswer(item.value)) return false;
  return isType(item, "text") || isType(item, "number") || isType(item, "phone") || isType(item, "format") ||
         isType(item, "date");
}

// Compares the unscaled height, so zooming never changes whether a text wraps.
bool wraps(const MovableBoxData& item) { return isType(item, "text") && item.height >= 64; }

// Drops one character at a time and measures again until the text fits or is empty. Number and
// phone values return uncut.
QString fittedText(const MovableBoxData& item, const QFont& font, double scale) {
  QString shown = fieldText(item);
  if (!isType(item, "text")) return shown;
  const double width = item.width * scale;
  const double shownHeight = item.height * scale;
  const double allowed = box::box_input::allowedTextHeight(shownHeight);
  const QFontMetricsF metrics(font);
  // Laid out as wrapped lines of the item's width, whether or not the field
  // then shows more than one.
  const auto heightOf = [&](const QString& t) {
    // The width is at least 1 so that a zero-width item can still be measured; the huge height
    // leaves the measurement unbounded.
    const QRectF bound(0, 0, std::max(width, 1.0), std::numeric_limits<int>::max() / 4);
    return metrics.boundingRect(bound, Qt::TextWordWrap | Qt::TextWrapAnywhere, t).height();
  };
  while (!shown.isEmpty() && heightOf(shown) > allowed) {
    qsizetype n = shown.size() - 1;
    // Removes both halves of a surrogate pair. For "a" plus an emoji (size 3), n starts at 2, the
    // unit at index 1 is a high half, so n becomes 1 and "a" remains.
    if (n > 0 && shown.at(n - 1).isHighSurrogate()) --n;
    shown.truncate(n);
  }
  return shown;
}

// Counts the text passed in, not the stored answer: 12 units shown with a limit of 50 give
// "12/50".
std::optional<QString> counterText(const MovableBoxData& item, const QString& shown) {
  if (item.limitCount <= 0) return std::nullopt;
  return QStringLiteral("%1/%2").arg(shown.size()).arg(item.limitCount);
}

bool showsCheckMark(const MovableBoxData& item) { return item.value.is_boolean() && item.value.get<bool>(); }

std::optional<QString> dateText(const MovableBoxData& item) {
  if (item.value.is_null()) return std::nullopt;
  if (!item.value.is_string()) return box::box_input::kListPlaceholder;
  return box::box_input::dateDisplayText(item.value);
}

std::optional<QString> valueText(const MovableBoxData& item) {
  if (item.value.is_null()) return std::nullopt;
  // The namespace qualifier selects the converter for JSON values; unqualified, the name would
  // find this function.
  return tixo::valueText(item.value);
}

}  // namespace tixo::records::portfolio
