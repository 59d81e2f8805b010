/*
 * Applies the edits of a box's attribute panel to the boxes in the holder: type, name, color,
 * font, alignment, limits, entries, approvers and forward targets. An edit looks its box up by
 * index, changes the held record in place, and in most cases hands the holder a changed copy
 * through update() and then records an undo step. Radio and approval boxes also own child boxes,
 * one per entry or approver, so their lists and children have to be changed together and at the
 * same position. Since adding, deleting or updating boxes can replace records, the code fetches a
 * box again by index after such steps and after a question to the user. The free functions at the
 * top hold the rules that need no holder: which controls a type shows, the generated format code,
 * and the parsing of limits and picker results.
 */
#include "box/editor/box_attribute_editor.h"

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/veko_colors.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"

#include <QRegularExpression>

#include <exception>
#include <utility>

using tixo::Json;
using namespace tixo::box::box_attribute;

namespace {

// typeWords() spells these words out again, so a changed word has to be changed in both places.
const QString kRadio = QStringLiteral("radio");
const QString kApproval = QStringLiteral("approval");
const QString kCheckbox = QStringLiteral("checkbox");
const QString kSignature = QStringLiteral("signature");
const QString kFormat = QStringLiteral("format");
const QString kList = QStringLiteral("list");
const QString kText = QStringLiteral("text");

// A choice starts unchecked with the boolean false, while a format entry holds its value as text;
// the two shapes are not interchangeable.
Json choiceEntry(const QString& name) { return Json{{"name", name.toStdString()}, {"value", false}}; }
Json formatEntry(const QString& name) { return Json{{"name", name.toStdString()}, {"value", ""}}; }

// Gives an empty name for an entry that is no object, has no "name" or has one that is not a
// string. For a non-object, end() stands in for the search result, so the one comparison below
// covers that case too.
QString entryName(const Json& entry) {
  const auto it = entry.is_object() ? entry.find("name") : entry.end();
  return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Empty when nobody is signed in; a picked key that starts with a real group code then fails the
// comparison in userCodeOfPick().
QString signedInGroup() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me ? me->groupCode : QString();
}

// Text for the debug output only: two codes give "[a, b]", an empty list gives "[]".
QString codesText(const QStringList& codes) {
  return QLatin1Char('[') + codes.join(QStringLiteral(", ")) + ']';
}

}  // namespace

namespace tixo::box::box_attribute {

// "image" and "approval_forward" are not in this list, yet typeEditorOf() handles both, so a box
// may carry a type that is not offered here.
const QStringList& typeWords() {
  static const QStringList words = {QStringLiteral("text"),     QStringLiteral("format"),
                                    QStringLiteral("number"),   QStringLiteral("phone"),
                                    QStringLiteral("list"),     QStringLiteral("checkbox"),
                                    QStringLiteral("radio"),    QStringLiteral("date"),
                                    QStringLiteral("approval"), QStringLiteral("signature")};
  return words;
}

// setAlign() stores the word it is given without checking it against this list.
const QStringList& alignWords() {
  static const QStringList words = {
      QStringLiteral("CENTER"),        QStringLiteral("CENTER_LEFT"), QStringLiteral("CENTER_RIGHT"),
      QStringLiteral("TOP_CENTER"),    QStringLiteral("TOP_LEFT"),    QStringLiteral("TOP_RIGHT"),
      QStringLiteral("BOTTOM_CENTER"), QStringLiteral("BOTTOM_LEFT"), QStringLiteral("BOTTOM_RIGHT")};
  return words;
}

// Starts from the defaults of TypeEditor and switches on what the type needs. An unknown word
// falls to the last branch and is edited like "text", so a new type without its own branch gets
// alignment, font size and a limit.
TypeEditor typeEditorOf(const QString& type) {
  TypeEditor e;
  if (type == kApproval) {
    e.rows = TypeEditor::Rows::approval;
    e.requiredRightAligned = true;
  } else if (type == kFormat) {
    // Format and radio share the one alterFlag control; only the label tells the user whether it
    // means automatic completion or multiple choice.
    e.rows = TypeEditor::Rows::format;
    e.alignment = e.fontSize = e.alterFlag = true;
    e.alterLabel = getLocalizedLabel(QStringLiteral("자동\n완성"));
  } else if (type == kList) {
    e.rows = TypeEditor::Rows::list;
    e.alignment = e.fontSize = true;
  } else if (type == kRadio) {
    e.rows = TypeEditor::Rows::radio;
    e.alterFlag = true;
    e.alterLabel = getLocalizedLabel(QStringLiteral("중복\n선택"));
    e.requiredRightAligned = true;
  } else if (type == QLatin1String("number") || type == QLatin1String("date") ||
             type == QLatin1String("phone")) {
    e.alignment = e.fontSize = true;
  } else if (type == kSignature || type == kCheckbox || type == QLatin1String("image")) {
    e.requiredRightAligned = true;
  } else {
    // "text" and every other word.
    e.alignment = e.fontSize = e.limit = true;
    // The required switch is turned off for "approval_forward" alone; the other branches leave
    // requiredEnabled at its default.
    e.requiredEnabled = type != QLatin1String("approval_forward");
  }
  return e;
}

// Only the last row can add, and a single row cannot be removed, so the buttons never empty the
// list. With n = 3, rows 0 and 1 get remove only and row 2 gets both; n = 0 is treated like n = 1.
RowButtons rowButtons(qsizetype k, qsizetype n) {
  if (n <= 1) return {.remove = false, .add = true};
  if (k == n - 1) return {.remove = true, .add = true};
  return {.remove = true, .add = false};
}

// Format rows are numbered from one and padded to two digits: k = 0 ends in "01", k = 11 in "12".
// Other types share one hint without a number.
QString entryHint(const QString& type, qsizetype k) {
  if (type == kFormat) return QStringLiteral("항목 이름 %1").arg(k + 1, 2, 10, QLatin1Char('0'));
  return QStringLiteral("선택 항목");
}

// Builds one placeholder per named item, followed by its name and a space. The number is the
// item's position in the full list, so blank items are skipped but still counted: the names "A",
// "" and "B" give "${value1}A ${value3}B ", with the trailing space kept.
QString automaticFormatCode(const QList<Json>& formatItems) {
  QString code;
  for (qsizetype p = 0; p < formatItems.size(); ++p) {
    const QString name = entryName(formatItems.at(p));
    if (name.isEmpty()) continue;
    code += QStringLiteral("${value%1}").arg(p + 1) + name + QLatin1Char(' ');
  }
  return code;
}

// Text that is not wholly a number counts as 0, as do an empty field, a lone "-" and a value too
// large for 64 bits. " 7 " gives 7, "12a" gives 0.
std::int64_t tryInt(const QString& text) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// Keeps the longest valid start of the text: "12a3" becomes "12" and "a12" becomes empty. A lone
// "-" survives so that a negative number can be typed; tryInt() reads it as 0 until a digit
// follows.
QString limitFieldFilter(const QString& text) {
  static const QRegularExpression leading(QStringLiteral("^-?\\d*"));
  return leading.match(text).captured(0);
}

// A key is made of parts joined by "_", with the group first and the user code last. For group
// "G1", "G1_T2_u7" gives "u7", whereas "G2_u7" (another group) and "u7" (no group part) give
// nothing.
std::optional<QString> userCodeOfPick(const QString& key, const QString& groupCode) {
  const QStringList parts = key.split(QLatin1Char('_'));
  if (parts.size() < 2 || parts.first() != groupCode) return std::nullopt;
  return parts.last();
}

// A result without a "usercodes" array counts as nothing picked, and members that are not strings
// are dropped, so callers only have to test for an empty list.
QStringList pickedKeys(const Json& result) {
  QStringList keys;
  const auto it = result.is_object() ? result.find("usercodes") : result.end();
  if (it == result.end() || !it->is_array()) return keys;
  for (const Json& key : *it)
    if (key.is_string()) keys << QString::fromStdString(key.get<std::string>());
  return keys;
}

}  // namespace tixo::box::box_attribute

BoxAttributeEditor::BoxAttributeEditor(BOX_INTERFACE_PROVIDER& holder, Ask ask)
    : holder_(holder), ask_(std::move(ask)) {}

// The index is the box's position in holder_.boxes. Null for a position outside the list, which
// callers take as "the box is gone" and leave without a change.
MovableBoxDataPtr BoxAttributeEditor::current(std::int64_t index) const {
  if (index < 0 || index >= holder_.boxes.size()) return nullptr;
  return holder_.boxes.at(index);
}

// Does nothing when the box is gone. The fields not named in the changes come from copyWith(), so
// a caller that has edited the record in place still has to name the field here.
void BoxAttributeEditor::update(std::int64_t index, const MovableBoxData::Changes& changes, bool notify) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  MovableBoxDataPtr copy = item->copyWith(changes);
  // The anchors of a selected item stay with its new record.
  copy->anchorOffset = item->anchorOffset;
  // The anchors are set by hand because the copy is what the holder receives from here on; a drag
  // or resize of the selected item would otherwise lose its starting point.
  copy->anchorSize = item->anchorSize;
  holder_.updateBox(index, copy, notify);
}

// Called after the change has been handed over. The page is read from the box itself, so nothing
// is recorded once the box is gone.
void BoxAttributeEditor::undo(std::int64_t index) {
  if (const MovableBoxDataPtr item = current(index)) holder_.addUndoBuffer(kChangedUndoCode, item->pageIndex);
}

// Resolves to the position of the chosen button, 0 for the first. Without a handler it gives -1,
// which callers comparing with 0 take as a refusal. The texts are taken by value because they must
// live in the coroutine's frame across the suspension; the editor itself must also outlive the
// pending question.
QCoro::Task<int> BoxAttributeEditor::ask(QString title, QString text, QStringList buttons) {
  if (!ask_) co_return -1;
  auto asking = ask_(std::move(title), std::move(text), std::move(buttons));
  co_return co_await asking;
}

QCoro::Task<> BoxAttributeEditor::alreadyRegistered() {
  auto asking = ask(QString(), getLocalizedLabel(QStringLiteral("already_registered_user")),
                    {getLocalizedLabel(QStringLiteral("ok"))});
  co_await asking;
}

// --- header ---

void BoxAttributeEditor::setName(std::int64_t index, const QString& text, bool submitted) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  item->name = text;
  update(index, {.name = text});
  if (submitted) undo(index);
}

void BoxAttributeEditor::newColor(std::int64_t index) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  const QRgb color = VekoColors::getRandomColor().rgba();
  item->color = color;
  update(index, {.color = color});
  // Uses its own undo code rather than undo(), which records kChangedUndoCode.
  holder_.addUndoBuffer(kColorUndoCode, item->pageIndex);
}

// Looks through the boxes of all pages and leaves out the box at index, so changing an approval
// box to approval again is not refused on its own account.
bool BoxAttributeEditor::hasApprovalSeq(std::int64_t index) const {
  for (const MovableBoxDataPtr& other : holder_.boxes)
    if (other->type == kApproval && other->index != index) return true;
  return false;
}

// The new child lands on the owner's page. Returns the record the holder has after the update, not
// the one addBox() handed out; null when the owner is gone.
MovableBoxDataPtr BoxAttributeEditor::addChild(std::int64_t parent, const QString& type) {
  const MovableBoxDataPtr owner = current(parent);
  if (!owner) return nullptr;
  const MovableBoxDataPtr child = holder_.addBox(owner->pageIndex);
  child->parentIndex = parent;
  child->type = type;
  child->width = kChildSide;
  child->height = kChildSide;
  update(child->index, {.height = kChildSide, .parentIndex = parent, .type = type, .width = kChildSide});
  return current(child->index);
}

// Brings the number of children to n and then gives all of them the type and parent. With two
// children and n = 3 one is added; with five, the last two are deleted, so the first ones keep
// their pairing with the entries.
void BoxAttributeEditor::fitChildren(std::int64_t index, qsizetype n, const QString& type) {
  while (holder_.getChildrens(index).size() < n) {
    // Without this exit a vanished parent would keep the loop running, as no child could be added.
    if (!addChild(index, type)) return;
  }
  for (;;) {
    // Read anew on each pass, because a deletion changes the child list and may shift the indexes
    // of the boxes.
    const QList<MovableBoxDataPtr> children = holder_.getChildrens(index);
    if (children.size() <= n) break;
    holder_.deleteBox(children.last()->index);
  }
  for (const MovableBoxDataPtr& child : holder_.getChildrens(index)) {
    child->type = type;
    child->parentIndex = index;
    update(child->index, {.parentIndex = index, .type = type});
  }
}

// Works in two stages: first the entries and children are made to suit the new type, then the type
// itself is stored. The type comes by value because the coroutine can wait for an answer before it
// uses it.
QCoro::Task<> BoxAttributeEditor::changeType(std::int64_t index, QString type) {
  MovableBoxDataPtr item = current(index);
  if (!item || type.isEmpty()) co_return;
  const QString oldType = item->type;
  if (type == kRadio) {
    // A radio box needs at least one entry, and fitChildren() then makes one checkbox for each.
    // The entries go to the holder first, so the count is taken from its current record.
    if (item->radioItems.isEmpty()) item->radioItems.append(choiceEntry(QString()));
    update(index, {.radioItems = item->radioItems}, false);
    fitChildren(index, current(index)->radioItems.size(), kCheckbox);
  } else if (type == kApproval) {
    // Refused before anything is changed, so the box keeps its old type, entries and children.
    if (hasApprovalSeq(index)) {
      auto refusing = ask(kNoticeTitle, kOneApprovalText, {getLocalizedLabel(QStringLiteral("ok"))});
      co_await refusing;
      co_return;
    }
    // An undefined approver holds the first row open, so a new approval box starts with one
    // signature child.
    if (item->targetUserCodes.isEmpty()) item->targetUserCodes.append(kUndefined);
    if (item->name.isEmpty()) item->name = kApprovalName;
    update(index, {.name = item->name, .targetUserCodes = item->targetUserCodes}, false);
    fitChildren(index, current(index)->targetUserCodes.size(), kSignature);
  } else {
    // Only the default approval name is cleared; a name the user typed stays with the box.
    if (item->name == kApprovalName) {
      item->name.clear();
      update(index, {.name = QString()}, false);
    }
    holder_.deleteChildren(index);
  }
  // Children may have been added or deleted above, so the earlier pointer may no longer be the
  // record the holder has.
  item = current(index);
  if (!item) co_return;

  if (!holder_.selectedBoxes.isEmpty()) {
    item->type = type;
    update(index, {.type = type});
    // Approval is left out of the question below, since only one approval box is allowed and it
    // cannot be spread over a selection.
    const bool amongSeveral = item->isSelected && holder_.selectedBoxes.size() > 1;
    if (amongSeveral && type != kApproval) {
      auto asking = ask(kNoticeTitle, kApplyToSelectedText,
                        {getLocalizedLabel(QStringLiteral("ok")), getLocalizedLabel(QStringLiteral("no"))});
      const int answer = co_await asking;
      if (answer == 0) {
        // Indexes are collected after the answer and before any update, so the updates do not run
        // while selectedBoxes is being walked.
        QList<std::int64_t> others;
        for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
          if (s->index != index) others << s->index;
        for (const std::int64_t other : others) {
          if (const MovableBoxDataPtr o = current(other)) {
            o->type = type;
            update(other, {.type = type});
          }
        }
      }
    }
  } else if (oldType == kCheckbox) {
    // With nothing selected, a box that was a checkbox also gets sides of kChildSide; other types
    // keep the size they had.
    item->width = kChildSide;
    item->height = kChildSide;
    item->type = type;
    update(index, {.height = kChildSide, .name = item->name, .type = type, .width = kChildSide});
  } else {
    item->type = type;
    update(index, {.type = type});
  }
  undo(index);
}

// --- shared controls ---

void BoxAttributeEditor::setFontScale(std::int64_t index, double value) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  item->fontScale = value;
  update(index, {.fontScale = value});
  if (item->isSelected && holder_.selectedBoxes.size() > 1) {
    QList<std::int64_t> others;
    for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
      if (s->index != index) others << s->index;
    for (const std::int64_t other : others) {
      if (const MovableBoxDataPtr o = current(other)) {
        o->fontScale = value;
        update(other, {.fontScale = value});
      }
    }
  }
  undo(index);
}

void BoxAttributeEditor::setAlign(std::int64_t index, const QString& align) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  // The edited box comes first and the selected ones follow, whether or not it is selected itself.
  // The contains() test keeps it from being handled twice.
  QList<std::int64_t> targets{index};
  for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
    if (!targets.contains(s->index)) targets << s->index;
  for (const std::int64_t t : targets) {
    if (const MovableBoxDataPtr o = current(t)) {
      o->align = align;
      update(t, {.align = align});
    }
  }
  undo(index);
}

void BoxAttributeEditor::setRequired(std::int64_t index, bool on) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  // Same target rule as setAlign(): the edited box plus the selection, each once.
  QList<std::int64_t> targets{index};
  for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
    if (!targets.contains(s->index)) targets << s->index;
  for (const std::int64_t t : targets) {
    if (const MovableBoxDataPtr o = current(t)) {
      o->bNecessity = on;
      update(t, {.bNecessity = on});
    }
  }
  undo(index);
}

void BoxAttributeEditor::setAlterFlag(std::int64_t index, bool on) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  item->isAlterFlag = on;
  // Switching the flag on for a format box replaces a code typed by hand with the generated one.
  // Switching it off leaves the last code in place as a starting point for editing.
  if (on && item->type == kFormat) item->formatCode = automaticFormatCode(item->formatItems);
  update(index, {.formatCode = item->formatCode, .isAlterFlag = on});
  undo(index);
}

// Keeps the number while the user types, passing notify as false and adding no undo step.
void BoxAttributeEditor::typeLimit(std::int64_t index, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  const std::int64_t n = tryInt(text);
  item->limitCount = n;
  update(index, {.limitCount = n}, false);
}

// Expects typeLimit() or commitLimit() to have stored the number already; it only offers that
// number to the other selected text boxes. It returns without asking when the box is not part of a
// multiple selection.
QCoro::Task<> BoxAttributeEditor::submitLimit(std::int64_t index) {
  const MovableBoxDataPtr item = current(index);
  if (!item || !item->isSelected || holder_.selectedBoxes.size() <= 1) co_return;
  // Taken before the question, so the value the user confirms is the one applied, whatever happens
  // to the record meanwhile.
  const std::int64_t limit = item->limitCount;
  auto asking = ask(kNoticeTitle, kApplyToSelectedText,
                    {getLocalizedLabel(QStringLiteral("ok")), getLocalizedLabel(QStringLiteral("no"))});
  if (co_await asking != 0) co_return;
  QList<std::int64_t> others;
  for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
    if (s->index != index && s->type == kText) others << s->index;
  for (const std::int64_t other : others) {
    // The type is tested on the holder's current record as well, because the selection was only
    // used to collect indexes.
    if (const MovableBoxDataPtr o = current(other); o && o->type == kText) {
      o->limitCount = limit;
      update(other, {.limitCount = limit});
    }
  }
}

// Stores the name without an undo step, as setName() does for text that is not submitted.
void BoxAttributeEditor::commitName(std::int64_t index, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  item->name = text;
  update(index, {.name = text});
}

void BoxAttributeEditor::commitFormatCode(std::int64_t index, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  item->formatCode = text;
  update(index, {.formatCode = text});
}

// True tells the caller that the number is negative; it has been stored all the same. "-5" stores
// -5 and gives true, "abc" stores 0 and gives false.
bool BoxAttributeEditor::commitLimit(std::int64_t index, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return false;
  const std::int64_t n = tryInt(text);
  item->limitCount = n;
  update(index, {.limitCount = n}, false);
  return n < 0;
}

// --- entries ---

QList<Json> BoxAttributeEditor::entries(std::int64_t index) const {
  // Types other than radio and format get listItems, including those that show no entry rows.
  const MovableBoxDataPtr item = current(index);
  if (!item) return {};
  if (item->type == kRadio) return item->radioItems;
  if (item->type == kFormat) return item->formatItems;
  return item->listItems;
}

void BoxAttributeEditor::addEntry(std::int64_t index) {
  MovableBoxDataPtr item = current(index);
  if (!item) return;
  holder_.boxDebugPrint(QStringLiteral(" 항목 추가 프로세스"));
  if (item->type == kRadio) {
    item->radioItems.append(choiceEntry(QString()));
    // The entry is stored before its checkbox is added, with notify false, so the holder has the
    // longer list while the children change.
    update(index, {.radioItems = item->radioItems}, false);
    addChild(index, kCheckbox);
  } else if (item->type == kFormat) {
    item->formatItems.append(formatEntry(QString()));
  } else {
    item->listItems.append(choiceEntry(QString()));
  }
  item = current(index);
  // With automatic completion on, the code is rebuilt from the new list before both are stored in
  // one update.
  if (item->type == kFormat && item->isAlterFlag) item->formatCode = automaticFormatCode(item->formatItems);
  if (item->type == kRadio) {
    update(index, {.radioItems = item->radioItems});
  } else if (item->type == kFormat) {
    update(index, {.formatCode = item->formatCode, .formatItems = item->formatItems});
  } else {
    update(index, {.listItems = item->listItems});
  }
  undo(index);
}

// An entry and the child at the same position k go together; removing just one would pair later
// entries with the wrong boxes. A k past the end removes no entry, yet the updates and the undo
// step still run.
void BoxAttributeEditor::removeEntry(std::int64_t index, qsizetype k) {
  MovableBoxDataPtr item = current(index);
  if (!item || k < 0) return;
  // Format entries have no child boxes, so this branch ends early. Later items move up, and the
  // automatic code is renumbered: removing "A" from "A", "B" turns "${value1}A ${value2}B " into
  // "${value1}B ".
  if (item->type == kFormat) {
    if (k < item->formatItems.size()) item->formatItems.removeAt(k);
    if (item->isAlterFlag) item->formatCode = automaticFormatCode(item->formatItems);
    update(index, {.formatCode = item->formatCode, .formatItems = item->formatItems});
    undo(index);
    return;
  }
  holder_.boxDebugPrint(QStringLiteral(" 항목 삭제 프로세스"));
  // Refers into the record held by item, so it must not be used after item is fetched again below.
  QList<Json>& list = item->type == kRadio ? item->radioItems : item->listItems;
  if (k < list.size()) list.removeAt(k);
  if (item->type == kRadio) {
    update(index, {.radioItems = item->radioItems}, false);
  } else {
    update(index, {.listItems = item->listItems}, false);
  }
  holder_.removeChildsAt(index, k);
  item = current(index);
  if (!item) return;
  if (item->type == kRadio) {
    update(index, {.radioItems = item->radioItems});
  } else {
    update(index, {.listItems = item->listItems});
  }
  undo(index);
}

// Changes the held record only; submitEntry() hands the list to the holder and adds the undo step.
// The exception is a format box with automatic completion, whose code follows each keystroke
// through an update with notify false.
void BoxAttributeEditor::typeEntry(std::int64_t index, qsizetype k, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item || k < 0) return;
  const bool format = item->type == kFormat;
  QList<Json>& list = format ? item->formatItems : item->type == kRadio ? item->radioItems : item->listItems;
  // The whole entry is replaced, so its value goes back to false or empty text along with the new
  // name.
  const Json entry = format ? formatEntry(text) : choiceEntry(text);
  // A panel can show a first row while the list is still empty; the text then becomes the first
  // entry whatever k is. In a filled list, a k past the end is ignored.
  if (list.isEmpty()) {
    list.append(entry);
  } else if (k < list.size()) {
    list[k] = entry;
  }
  if (format) {
    holder_.boxDebugPrint(text);
    if (item->isAlterFlag) {
      item->formatCode = automaticFormatCode(item->formatItems);
      update(index, {.formatCode = item->formatCode, .formatItems = item->formatItems}, false);
    }
  }
}

void BoxAttributeEditor::submitEntry(std::int64_t index, qsizetype k, const QString& text) {
  typeEntry(index, k, text);
  // Fetched after typeEntry(), which may have replaced the record when it stored an automatic
  // code.
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  if (item->type == kFormat) {
    update(index, {.formatItems = item->formatItems});
  } else if (item->type == kRadio) {
    update(index, {.radioItems = item->radioItems});
  } else {
    update(index, {.listItems = item->listItems});
  }
  undo(index);
}

void BoxAttributeEditor::typeFormatCode(std::int64_t index, const QString& text) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  holder_.boxDebugPrint(QStringLiteral("formatCode: -") + text + QLatin1Char('-'));
  item->formatCode = text;
  update(index, {.formatCode = text});
}

// The text was already stored by typeFormatCode(), so submitting only closes the edit with an undo
// step.
void BoxAttributeEditor::submitFormatCode(std::int64_t index) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  holder_.boxDebugPrint(QStringLiteral("onSubmitted formatCode: ") + item->formatCode);
  undo(index);
}

// Changes the held record alone, with no update and no undo step. A code typed by hand, with the
// flag off, is left as it is.
void BoxAttributeEditor::refreshAutomaticCode(std::int64_t index) {
  const MovableBoxDataPtr item = current(index);
  if (item && item->type == kFormat && item->isAlterFlag)
    item->formatCode = automaticFormatCode(item->formatItems);
}

// --- approvers ---

void BoxAttributeEditor::addApprover(std::int64_t index) {
  MovableBoxDataPtr item = current(index);
  if (!item) return;
  holder_.boxDebugPrint(QStringLiteral("결재대상 항목 추가 프로세스"));
  item->targetUserCodes.append(kUndefined);
  update(index, {.targetUserCodes = item->targetUserCodes}, false);
  addChild(index, kSignature);
  item = current(index);
  update(index, {.targetUserCodes = item->targetUserCodes});
  holder_.boxDebugPrint(codesText(item->targetUserCodes));
  undo(index);
}

// Takes the code and the signature child at the same k, so the remaining rows still match their
// children.
void BoxAttributeEditor::removeApprover(std::int64_t index, qsizetype k) {
  MovableBoxDataPtr item = current(index);
  if (!item || k < 0) return;
  if (k < item->targetUserCodes.size()) item->targetUserCodes.removeAt(k);
  update(index, {.targetUserCodes = item->targetUserCodes}, false);
  holder_.removeChildsAt(index, k);
  item = current(index);
  if (!item) return;
  update(index, {.targetUserCodes = item->targetUserCodes});
  holder_.boxDebugPrint(codesText(item->targetUserCodes));
  undo(index);
}

// Empties the row but keeps it, so the positions of the other approvers do not move. A k outside
// the list is ignored.
void BoxAttributeEditor::clearApprover(std::int64_t index, qsizetype k) {
  const MovableBoxDataPtr item = current(index);
  if (item && k >= 0 && k < item->targetUserCodes.size()) item->targetUserCodes[k] = kUndefined;
}

// Uses only the first key of the result. A user who already holds any row, this one included, is
// refused with a message, so a code cannot appear twice through this path.
QCoro::Task<> BoxAttributeEditor::approverPicked(std::int64_t index, qsizetype k, Json result) {
  MovableBoxDataPtr item = current(index);
  if (!item) co_return;
  tixoDebugPrint(codesText(item->targetUserCodes));
  const QStringList keys = pickedKeys(result);
  tixoDebugPrint(codesText(keys));
  if (keys.isEmpty()) co_return;
  const std::optional<QString> code = userCodeOfPick(keys.first(), signedInGroup());
  if (!code) co_return;
  if (item->targetUserCodes.contains(*code)) {
    auto telling = alreadyRegistered();
    co_await telling;
    co_return;
  }
  item = current(index);
  if (!item) co_return;
  const QList<MovableBoxDataPtr> children = holder_.getChildrens(index);
  // Without its slot the row cannot take the user; nothing changes then.
  if (k < 0 || k >= children.size() || k >= item->targetUserCodes.size()) co_return;
  // The child and the list must name the same user; both positions were checked above, so neither
  // is written without the other.
  children.at(k)->targetUserId = *code;
  item->targetUserCodes[k] = *code;
}

// --- forward targets ---

void BoxAttributeEditor::addForward(std::int64_t index) {
  const MovableBoxDataPtr item = current(index);
  if (!item) return;
  holder_.boxDebugPrint(QStringLiteral("참조대상 항목 추가 프로세스"));
  item->forwardsUserCodes.append(kUndefined);
  update(index, {.forwardsUserCodes = item->forwardsUserCodes});
  holder_.boxDebugPrint(codesText(item->forwardsUserCodes));
  undo(index);
}

void BoxAttributeEditor::removeForward(std::int64_t index, qsizetype k) {
  const MovableBoxDataPtr item = current(index);
  if (!item || k < 0) return;
  holder_.boxDebugPrint(QStringLiteral("참조대상 항목 추가 프로세스"));
  if (k < item->forwardsUserCodes.size()) item->forwardsUserCodes.removeAt(k);
  update(index, {.forwardsUserCodes = item->forwardsUserCodes});
  holder_.boxDebugPrint(codesText(item->forwardsUserCodes));
  undo(index);
}

// Like clearApprover(), this keeps the row and only marks it undefined.
void BoxAttributeEditor::clearForward(std::int64_t index, qsizetype k) {
  const MovableBoxDataPtr item = current(index);
  if (item && k >= 0 && k < item->forwardsUserCodes.size()) item->forwardsUserCodes[k] = kUndefined;
}

// An empty list and a missing box both count as unset; a single real code is enough to make it
// false.
bool BoxAttributeEditor::forwardsUnset(std::int64_t index) const {
  const MovableBoxDataPtr item = current(index);
  if (!item) return true;
  for (const QString& code : item->forwardsUserCodes)
    if (code != kUndefined) return false;
  return true;
}

// Has two modes, chosen by the caller through wasUnset. When set, the picked users fill the rows
// from the top and k is not used; otherwise the first key goes to row k, unless that user is
// already listed.
QCoro::Task<> BoxAttributeEditor::forwardPicked(std::int64_t index, qsizetype k, Json result, bool wasUnset) {
  const MovableBoxDataPtr item = current(index);
  if (!item) co_return;
  const QStringList keys = pickedKeys(result);
  const QString group = signedInGroup();
  if (wasUnset) {
    // Key i belongs to row i, and no rows are added: three keys for two rows fill two. A key of
    // another group leaves its row as it was, so the keys G1_a, G2_b, G1_c for group G1 set rows 0
    // and 2 only.
    for (qsizetype i = 0; i < keys.size() && i < item->forwardsUserCodes.size(); ++i) {
      if (const std::optional<QString> code = userCodeOfPick(keys.at(i), group))
        item->forwardsUserCodes[i] = *code;
    }
    co_return;
  }
  if (keys.isEmpty()) co_return;
  const std::optional<QString> code = userCodeOfPick(keys.first(), group);
  if (!code) co_return;
  if (item->forwardsUserCodes.contains(*code)) {
    auto telling = alreadyRegistered();
    co_await telling;
    co_return;
  }
  if (const MovableBoxDataPtr held = current(index); held && k >= 0 && k < held->forwardsUserCodes.size())
    held->forwardsUserCodes[k] = *code;
}
