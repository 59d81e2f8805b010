#pragma once
// The edits of the attribute panel (AttributeBox) on one top-level item of
// the box being built: name, colour, type (with the child items a radio or
// an approval item needs, and one approval sequence per document), font
// size, alignment, required and per-type flags, input limit, the list,
// radio and format entries with the format code, and the approver and
// forward targets. Widget-free: the panel draws and calls these; tests
// call them directly.
//
// An item is named by its index and every edit takes the holder's current
// record of that index: the change is written into that record and a copy
// carrying it goes to updateBox (which notifies unless said otherwise), as
// the attribute panel has always written its items. The pick results and
// the target clears write into the record only; the caller redraws.
//
// Questions and alerts go through `Ask` (title, text, button labels; the
// answer is the pressed button's position, -1 when closed otherwise).

#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class BOX_INTERFACE_PROVIDER;

namespace tixo::box::box_attribute {

// The type selector's words and the alignment words, in their order.
const QStringList& typeWords();
const QStringList& alignWords();

inline const QString kChangedUndoCode = QStringLiteral("ATTRIBUTE_CHANGED_INPUT_ITEM");
inline const QString kColorUndoCode = QStringLiteral("COLOR_CHANGED_INPUT_ITEM");
inline const QString kUndefined = QStringLiteral("UNDEFINED");
inline const QString kApprovalName = QStringLiteral("결재 시퀀스");
inline const QString kNoticeTitle = QStringLiteral("알림!");
inline const QString kOneApprovalText = QStringLiteral("결재 시퀀스는 하나만 추가할 수 있습니다.");
inline const QString kApplyToSelectedText = QStringLiteral("선택된 입력 아이템에 변경사항 적용할까요?");
// A child item made for a radio entry or an approver, in page units.
inline constexpr double kChildSide = 36;

// What the panel shows below its header for a type word.
struct TypeEditor {
  enum class Rows { none, approval, format, list, radio };
  Rows rows = Rows::none;
  bool alignment = false;
  bool fontSize = false;
  bool limit = false;
  bool alterFlag = false;  // the per-type check box
  QString alterLabel;      // "중복\n선택" (radio), "자동\n완성" (format)
  bool requiredRightAligned = false;
  bool requiredEnabled = true;  // off for "approval_forward"
};
TypeEditor typeEditorOf(const QString& type);

// The buttons of entry row k of n (an empty list shows one row): a single
// row has add only, the last of several remove and add, any other remove.
struct RowButtons {
  bool remove = false;  // shown first
  bool add = false;
};
RowButtons rowButtons(qsizetype k, qsizetype n);
// The hint of entry field k: "선택 항목", or "항목 이름 01" ... for formats.
QString entryHint(const QString& type, qsizetype k);
// "${value<p>}" + name + " " for each entry with a name, p its 1-based
// position among all entries.
QString automaticFormatCode(const QList<tixo::Json>& formatItems);
// The text as a decimal integer; 0 when it is not one.
std::int64_t tryInt(const QString& text);
// The leading match of "^-?\d*" (what the limit field keeps of a text).
QString limitFieldFilter(const QString& text);
// The user code of a picked key ("<group>_<user>") of the signed-in user's
// group; none for a key of fewer than two parts or of another group.
std::optional<QString> userCodeOfPick(const QString& key, const QString& groupCode);
// The picked keys of a picker result {"usercodes": [...]}.
QStringList pickedKeys(const tixo::Json& result);

using Ask = std::function<QCoro::Task<int>(QString title, QString text, QStringList buttons)>;

}  // namespace tixo::box::box_attribute

class BoxAttributeEditor {
 public:
  BoxAttributeEditor(BOX_INTERFACE_PROVIDER& holder, tixo::box::box_attribute::Ask ask);

  // The holder's record of that index, or null.
  MovableBoxDataPtr current(std::int64_t index) const;

  // --- header ---
  // Typing (undo only when submitted).
  void setName(std::int64_t index, const QString& text, bool submitted);
  // A new random colour; "COLOR_CHANGED_INPUT_ITEM".
  void newColor(std::int64_t index);
  // The type change with its child items and questions (see above).
  QCoro::Task<> changeType(std::int64_t index, QString type);
  // Whether another item than this one is an approval sequence.
  bool hasApprovalSeq(std::int64_t index) const;

  // --- shared controls (each one undo step) ---
  void setFontScale(std::int64_t index, double value);
  void setAlign(std::int64_t index, const QString& align);
  void setRequired(std::int64_t index, bool on);
  void setAlterFlag(std::int64_t index, bool on);
  // The limit field: typing stores the number without notifying; Enter
  // offers the limit to the other selected text items.
  void typeLimit(std::int64_t index, const QString& text);
  QCoro::Task<> submitLimit(std::int64_t index);

  // --- committing a field that lost the keyboard focus (no undo) ---
  void commitName(std::int64_t index, const QString& text);
  void commitFormatCode(std::int64_t index, const QString& text);
  // True when the field must be emptied (a negative limit).
  bool commitLimit(std::int64_t index, const QString& text);

  // --- list, radio and format entries ---
  // The entries of the item's own kind.
  QList<tixo::Json> entries(std::int64_t index) const;
  void addEntry(std::int64_t index);
  void removeEntry(std::int64_t index, qsizetype k);
  // Typing in entry field k (no notification, no undo).
  void typeEntry(std::int64_t index, qsizetype k, const QString& text);
  // Enter in entry field k.
  void submitEntry(std::int64_t index, qsizetype k, const QString& text);
  void typeFormatCode(std::int64_t index, const QString& text);
  void submitFormatCode(std::int64_t index);
  // The automatic code of a format item with its flag on, stored in place.
  void refreshAutomaticCode(std::int64_t index);

  // --- approvers (each row owns a "signature" child) ---
  void addApprover(std::int64_t index);
  void removeApprover(std::int64_t index, qsizetype k);
  void clearApprover(std::int64_t index, qsizetype k);
  QCoro::Task<> approverPicked(std::int64_t index, qsizetype k, tixo::Json result);

  // --- forward targets (no children) ---
  void addForward(std::int64_t index);
  void removeForward(std::int64_t index, qsizetype k);
  void clearForward(std::int64_t index, qsizetype k);
  // wasUnset: no entry held a user when the picker was opened.
  QCoro::Task<> forwardPicked(std::int64_t index, qsizetype k, tixo::Json result, bool wasUnset);
  // Whether no forward entry holds a user (an empty list included).
  bool forwardsUnset(std::int64_t index) const;

 private:
  void update(std::int64_t index, const MovableBoxData::Changes& changes, bool notify = true);
  void undo(std::int64_t index);
  MovableBoxDataPtr addChild(std::int64_t parent, const QString& type);
  // Brings the item's children to n (adding `type` children, deleting from
  // position n on) and gives every child the type and the parent.
  void fitChildren(std::int64_t index, qsizetype n, const QString& type);
  QCoro::Task<int> ask(QString title, QString text, QStringList buttons);
  QCoro::Task<> alreadyRegistered();

  BOX_INTERFACE_PROVIDER& holder_;
  tixo::box::box_attribute::Ask ask_;
};
