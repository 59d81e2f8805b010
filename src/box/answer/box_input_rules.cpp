/*
 * Turns typed text, taps and stored values into what an input control shows and what its record
 * holds. The filters and frame rules compute results from their arguments, while formatDisplayText
 * and listChoices also write defaults into the record they are given, so preparing an item for
 * display can change it. Choices, check marks and dates go to the holder through updateBox under
 * the item's index. The list placeholder ties several rules together: listChoices can store it as
 * the value, isAnswered counts it as no answer, and frameStyle picks the border from that.
 */
#include "box/answer/box_input_rules.h"

#include "foundation/date_time.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <limits>

namespace tixo::box::box_input {

namespace {

const QString kChangedCode = QStringLiteral("ATTRIBUTE_CHANGED_INPUT_ITEM");

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString entryName(const tixo::Json& entry) {
  return entry.is_object() ? tixo::valueText(entry.value("name", tixo::Json(""))) : QString();
}

// Only a JSON boolean true counts; a missing value, the text "true" or the number 1 reads as not
// chosen.
bool entryIsTrue(const tixo::Json& entry) {
  if (!entry.is_object()) return false;
  const auto it = entry.find("value");
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// A cut that keeps surrogate pairs whole.
QString leftWhole(const QString& text, qsizetype n) {
  if (n <= 0) return QString();
  if (n >= text.size()) return text;
  // Stopping right after a high surrogate would leave half a character, so the cut moves back one
  // unit. Two letters and an emoji are four units; a cut at 3 returns just the two letters.
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

QColor withOpacity(QRgb rgb, double opacity) {
  QColor c = QColor::fromRgb(rgb);
  // fromRgb ignores the alpha byte of its argument, so the opacity has to be set afterwards; 0.2
  // becomes an alpha of 51.
  c.setAlpha(int(std::lround(opacity * 255)));
  return c;
}

}  // namespace

// --- input filters ---

EditValue KoreanPhoneNumberFormatter::formatEditUpdate(const EditValue& /*oldValue*/,
                                                       const EditValue& newValue) {
  // Dashes and spaces from the previous formatting are dropped first, so the number is grouped
  // afresh on each edit and separators never pile up.
  QString kept;
  kept.reserve(newValue.text.size());
  for (QChar c : newValue.text)
    if (isDigit(c) || c == QLatin1Char('+')) kept += c;
  const QString formatted = formatPhoneNumber(kept);
  return EditValue{formatted, formatted.size()};
}

// Numbers starting with 02 are grouped from the third digit on: 021234567 gives 02-123-4567 and
// 0212345678 gives 02-1234-5678. Others stay bare until they have 10 or 11 digits, so 01012345678
// becomes 010-1234-5678 while a shorter or longer entry is returned as it is.
QString KoreanPhoneNumberFormatter::formatPhoneNumber(const QString& s) {
  const qsizetype n = s.size();
  if (s.startsWith(QLatin1Char('+'))) return formatInternationalPhoneNumber(s);
  if (s.startsWith(QLatin1String("02"))) {
    if (n <= 2) return s;
    if (n <= 5) return s.left(2) + QLatin1Char('-') + s.mid(2);
    if (n <= 9) return s.left(2) + QLatin1Char('-') + s.mid(2, 3) + QLatin1Char('-') + s.mid(5);
    return s.left(2) + QLatin1Char('-') + s.mid(2, 4) + QLatin1Char('-') + s.mid(6);
  }
  if (n == 10) return s.left(3) + QLatin1Char('-') + s.mid(3, 3) + QLatin1Char('-') + s.mid(6);
  if (n == 11) return s.left(3) + QLatin1Char('-') + s.mid(3, 4) + QLatin1Char('-') + s.mid(7);
  return s;
}

// Expects a leading plus, which is cut off and put back. Only numbers beginning with 82 are
// grouped: +821012345678 becomes +82 10-1234-5678.
QString KoreanPhoneNumberFormatter::formatInternationalPhoneNumber(const QString& s) {
  const QString t = s.mid(1);
  if (!t.startsWith(QLatin1String("82"))) return QLatin1Char('+') + t;
  const qsizetype n = t.size();
  if (n <= 2) return QLatin1Char('+') + t;
  if (n <= 4) return QLatin1Char('+') + t.left(2) + QLatin1Char(' ') + t.mid(2);
  if (n <= 8)
    return QLatin1Char('+') + t.left(2) + QLatin1Char(' ') + t.mid(2, 2) + QLatin1Char('-') + t.mid(4);
  return QLatin1Char('+') + t.left(2) + QLatin1Char(' ') + t.mid(2, 2) + QLatin1Char('-') + t.mid(4, 4) +
         QLatin1Char('-') + t.mid(8);
}

// Keeps the longest start that reads as an optional minus, digits, and an optional point with
// digits, and drops everything after the first misfit: "-12.5a3" gives "-12.5". A lone "-" or
// "12." passes, since the user must be able to type through those states.
QString filterNumberInput(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && text.at(i) == QLatin1Char('-')) ++i;
  while (i < n && isDigit(text.at(i))) ++i;
  if (i < n && text.at(i) == QLatin1Char('.')) {
    ++i;
    while (i < n && isDigit(text.at(i))) ++i;
  }
  return text.left(i);
}

// Cuts at the first character that is not a digit, plus or dash, then regroups what is left.
// Dashes must be accepted here because the field's own formatted text comes back through this
// filter.
QString filterPhoneInput(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() &&
         (isDigit(text.at(i)) || text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
    ++i;
  return KoreanPhoneNumberFormatter::formatEditUpdate({}, EditValue{text.left(i), i}).text;
}

// A limit below 1 means no limit. Length is counted in UTF-16 units, as in limitCounterText, so an
// emoji uses two, and the result may be one unit under the limit to keep a pair whole.
QString applyLimit(const QString& text, std::int64_t limitCount) {
  if (limitCount < 1 || text.size() <= limitCount) return text;
  return leftWhole(text, qsizetype(limitCount));
}

QString limitCounterText(const QString& text, std::int64_t limitCount) {
  if (limitCount < 1) return QString();
  return QStringLiteral("%1/%2").arg(text.size()).arg(limitCount);
}

// --- look ---

double fontSize(double scale, double fontScale) {
  return model::box_answer_layout::fontSize(fontScale, scale);
}

Alignment alignmentOf(const QString& align) {
  const Qt::Alignment both = model::box_answer_layout::alignmentOf(align);
  return {both, both & Qt::AlignHorizontal_Mask};
}

// The lookup runs once, at the first call, and its result is kept for the whole process; a font
// registered later does not change the answer.
QString answerFontFamily() {
  // The family the PDF export embeds, so that an answer keeps its width and
  // its lines on paper; the interface's own where it is missing.
  static const QString family = [] {
    const QString nanum = QStringLiteral("NanumGothic");
    return QFontDatabase::hasFamily(nanum) ? nanum : widgets::lib_veko_ui::vekoFontFamily();
  }();
  return family;
}

QFont answerFont(double pixelSize) {
  QFont f(answerFontFamily());
  // Fractional sizes: pixels at the 96 dots an inch of the logical screen.
  f.setPointSizeF(std::max(0.5, pixelSize * 72.0 / 96.0));
  f.setWeight(QFont::Normal);
  return f;
}

bool isGroupType(const QString& type) {
  return type == QLatin1String("radio") || type == QLatin1String("approval");
}

bool isAnswered(const MovableBoxData& item) {
  if (item.value.is_null()) return false;
  const QString text = tixo::valueText(item.value);
  if (text.isEmpty()) return false;
  return !(item.type == QLatin1String("list") && text == kListPlaceholder);
}

// Being answered outranks being required: a required item has a red border 1.35 times as wide
// until it is answered, then the blue one at normal width. At scale 2 that is 2.7 against 2.
// Groups and read-only items keep a width but a transparent border.
FrameStyle frameStyle(const MovableBoxData& item, bool isEditable, bool hasParent, double scale) {
  const bool group = isGroupType(item.type);
  const bool notCheckBox = item.type != QLatin1String("checkbox");
  const bool answered = isAnswered(item);
  FrameStyle style;
  if (isEditable && !group) style.fill = withOpacity(item.color, 0.2);
  if (isEditable) {
    const bool square = item.focus || item.isSelected || (hasParent && notCheckBox);
    style.radius = square ? 0 : 5 * scale;
  }
  if (!isEditable || group) {
    style.border = Qt::transparent;
  } else if (answered) {
    style.border = withOpacity(0xFF6EA9E6, 0.5);
  } else if (item.bNecessity) {
    style.border = withOpacity(0xFFFF0000, 0.5);
  } else {
    style.border = QColor::fromRgb(0xFF505050);
  }
  style.borderWidth = item.bNecessity && !answered ? 1.35 * scale : scale;
  return style;
}

bool isMultiLine(const MovableBoxData& item) {
  return item.type == QLatin1String("text") && model::box_answer_layout::wraps(item);
}

double allowedTextHeight(double shownHeight) { return shownHeight > 128 ? shownHeight - 64 : shownHeight; }

// Drops one character at a time from the end and measures the wrapped text again, until it fits or
// nothing is left. The measuring rectangle is practically unlimited in height so that the full
// wrapped height comes back.
QString trimToFit(const QString& text, const QFont& font, double shownWidth, double allowedHeight) {
  const QFontMetricsF metrics(font);
  auto heightOf = [&](const QString& t) {
    const QRectF bound(0, 0, std::max(shownWidth, 1.0), std::numeric_limits<int>::max() / 4);
    return metrics.boundingRect(bound, Qt::TextWordWrap | Qt::TextWrapAnywhere, t).height();
  };
  QString out = text;
  while (!out.isEmpty() && heightOf(out) > allowedHeight) out = leftWhole(out, out.size() - 1);
  return out;
}

QString hintText(const MovableBoxData& item, bool isEditable, bool isResponseEditMode) {
  if (!isEditable && !isResponseEditMode) return QString();
  const QString name = item.name.isEmpty() ? getLocalizedLabel(QStringLiteral("입력...")) : item.name;
  return item.bNecessity ? QStringLiteral("*") + name : name;
}

QColor hintColor(const MovableBoxData& item) {
  return QColor::fromRgb(item.bNecessity ? 0xFFFF0000 : 0xFF505050);
}

// --- kinds ---

QString formatDisplayText(MovableBoxData& item) {
  for (tixo::Json& entry : item.formatItems) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("value");
    if (it == entry.end() || !it->is_string()) entry["value"] = "";
  }
  if (!item.value.is_null()) return tixo::valueText(item.value);
  QString code = item.formatCode;
  for (qsizetype i = 0; i < item.formatItems.size(); ++i)
    code.replace(QStringLiteral("${value%1}").arg(i + 1), QStringLiteral("   "));
  return code;
}

// The stored value decides the choice first; only if it matches no entry does the last entry
// flagged true win. An empty list returns early and leaves the record alone. The returned choices
// are a copy, but the record's value is updated to the chosen name.
ListChoices listChoices(MovableBoxData& item) {
  ListChoices out;
  out.choices = item.listItems;
  out.choices.detach();
  if (out.choices.isEmpty()) return out;
  if (!item.value.is_null()) {
    const QString current = tixo::valueText(item.value);
    for (qsizetype i = 0; i < out.choices.size(); ++i) {
      if (entryName(out.choices.at(i)) != current) continue;
      out.chosen = i;
      break;
    }
  }
  if (!out.chosen) {
    for (qsizetype i = out.choices.size() - 1; i >= 0; --i) {
      if (!entryIsTrue(out.choices.at(i))) continue;
      out.chosen = i;
      item.value = entryName(out.choices.at(i)).toStdString();
      break;
    }
  }
  if (entryName(out.choices.first()) != kListPlaceholder) {
    out.choices.prepend(tixo::Json{{"name", kListPlaceholder.toStdString()}, {"value", !out.chosen}});
    // The prepended placeholder moves each entry down by one. With A and B and B chosen, index 1
    // becomes 2; with nothing chosen, the placeholder itself at 0 is selected.
    out.chosen = out.chosen ? *out.chosen + 1 : 0;
  }
  if (out.chosen) {
    tixo::Json& chosen = out.choices[*out.chosen];
    item.value = entryName(chosen).toStdString();
    if (chosen.is_object()) chosen["value"] = true;
  }
  return out;
}

// Flags are rewritten on the item's own list, then a copy carries them to the holder. A name found
// in no entry, such as a placeholder that listChoices added only for display, stores empty text,
// which clears the answer.
void chooseListEntry(BoxEditorState& holder, const MovableBoxDataPtr& item, const QString& name) {
  bool matched = false;
  for (tixo::Json& entry : item->listItems) {
    if (!entry.is_object()) continue;
    const bool is = entryName(entry) == name;
    entry["value"] = is;
    matched = matched || is;
  }
  const MovableBoxDataPtr copy = item->copyWith(
      {.listItems = item->listItems, .value = matched ? tixo::Json(name.toStdString()) : tixo::Json("")});
  holder.updateBox(item->index, copy);
  holder.addUndoBuffer(kChangedCode, item->pageIndex);
}

void tapCheckbox(BoxEditorState& holder, const MovableBoxDataPtr& item) {
  // Anything but a boolean true counts as unticked, so the first tap on an unanswered mark gives
  // true.
  const bool now = !(item->value.is_boolean() && item->value.get<bool>());
  item->value = now;
  holder.updateBox(item->index, item);
  if (item->parentIndex < 0 || item->parentIndex >= holder.boxes.size()) return;
  const MovableBoxDataPtr parent = holder.boxes.at(item->parentIndex);
  if (parent->type != QLatin1String("radio")) return;
  auto setEntry = [&parent](qsizetype k, bool value) {
    if (k >= 0 && k < parent->radioItems.size() && parent->radioItems[k].is_object())
      parent->radioItems[k]["value"] = value;
  };
  // The parent's radioItems mirror its children by position, so each change to a child is copied
  // to the entry with the same number. With three children and the second ticked, tapping the
  // third leaves false, false, true.
  if (const std::optional<qsizetype> mine = holder.getChildID(item->index)) setEntry(*mine, now);
  const QList<MovableBoxDataPtr> children = holder.getChildrens(parent->index);
  for (qsizetype k = 0; k < children.size(); ++k) {
    const MovableBoxDataPtr& child = children.at(k);
    if (child->index == item->index) continue;
    // Several choices allowed: only the unanswered marks become false.
    if (parent->isAlterFlag && !child->value.is_null()) continue;
    child->value = false;
    holder.updateBox(child->index, child);
    setEntry(k, false);
  }
}

// A day that cannot be made into a local time gives empty text.
QString dateValueText(QDate day) {
  const std::optional<tixo::DateTime> local = tixo::DateTime::local(day.year(), day.month(), day.day());
  return local ? local->toString() : QString();
}

void chooseDate(BoxEditorState& holder, const MovableBoxDataPtr& item, QDate day) {
  holder.updateBox(item->index, item->copyWith({.value = tixo::Json(dateValueText(day).toStdString())}));
}

// Three outcomes: nothing for a null value, the list placeholder for text that does not parse as a
// time, and otherwise the day.
std::optional<QString> dateDisplayText(const tixo::Json& value) {
  if (value.is_null()) return std::nullopt;
  const std::optional<tixo::DateTime> time = tixo::DateTime::tryParse(QStringView(tixo::valueText(value)));
  if (!time) return kListPlaceholder;
  return localDayText(*time);
}

QString localDayText(const tixo::DateTime& time) {
  // The day is taken after conversion to local time, as the stored time may fall on another date:
  // 20:00 UTC on 4 March reads as 5 March nine hours ahead.
  const tixo::DateTime local = time.toLocal();
  return QStringLiteral("%1년 %2월 %3일").arg(local.year()).arg(local.month()).arg(local.day());
}

// A negative order means no slot is singled out and children follow the parent. From 0 up, only
// the child at that position is editable, whatever the parent allows.
bool approvalChildEditable(qsizetype j, int approvalOrder, bool parentEditable) {
  return approvalOrder < 0 ? parentEditable : j == approvalOrder;
}

}  // namespace tixo::box::box_input
