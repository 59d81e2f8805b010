#pragma once
// What the admin manager's sheets hold: the open sheets (TapInfo), the grid
// rows and their cells, the two column sets, and the small rules the grid
// draws by (the zero formatter, the room codes of a room cell, the status
// line).
//
// A member row is made once per data load and shared: the all-members sheet
// and every room sheet list the very same row object, so a check mark or a
// cell change shows on every sheet that holds the row. Rows carry a fixed
// set of cells (a field is present or not: invite-code rows have no room
// cell); the member's whole record rides along as the "userinfo" cell,
// kept as the record itself and written out as its JSON map on demand.

#include "foundation/json.h"
#include "models/model_invitecode.h"
#include "models/model_user.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace tixo::admin {

// One open sheet: its tab's label and, for a room sheet, the room's code
// (empty for the two fixed sheets).
struct TapInfo {
  QString title;
  QString roomcode;
  bool operator==(const TapInfo&) const = default;
};

// The titles of the two fixed sheets.
struct Admin_SheetTitles {
  QString newInviteCodes = QStringLiteral("신규 초대코드");
  QString allMembers = QStringLiteral("전체 구성원");
};

// A sheet's kind follows from its title alone.
enum class SheetKind { allMembers, inviteCodes, room };
SheetKind sheetKindOf(const QString& title);

// The cells a row may carry, by field key.
enum class Field : quint8 {
  usercode,
  userinfo,
  username,
  usertype,
  userdept,
  userduty,
  subject,
  usergrade,
  userclass,
  usernumber,
  room,
  insertdate,
  modifydate,
  code,
};
inline constexpr int kFieldCount = int(Field::code) + 1;
// The field of a key ("username" -> username); none for another text.
std::optional<Field> fieldOf(QStringView key);
QString fieldKey(Field field);

// The grid state of a row: edited rows are marked updated and tinted.
enum class RowState { none, updated };

class GridRow {
 public:
  QString key;
  bool checked = false;
  // The grid's second mark of a row checked through a selection; cleared
  // together with the check mark.
  bool checkedBySelection = false;
  RowState state = RowState::none;
  // The tint of an updated row, chosen anew whenever the screen rebuilds.
  QColor tint;

  bool has(Field field) const { return (present_ >> int(field)) & 1u; }
  // The cell's text; empty for an absent cell and for "userinfo".
  const QString& text(Field field) const { return texts_[std::size_t(field)]; }
  void setText(Field field, QString value);
  // The "userinfo" cell: the member's record (none on a row without one)
  // and its JSON map (User.toJson, or the invite code's own form).
  const UserPtr& member() const { return member_; }
  tixo::Json userinfo() const;
  void setUserinfo(const tixo::Json& map);  // a member map, read back as a record
  void setMember(UserPtr record);           // a copy of the record is kept
  void setInviteInfo(tixo::Json map);
  // The record's message marks a temporary (invited, not joined) member.
  bool isTemporary() const;
  // Bumped by every cell change (the search keeps its texts per version).
  quint64 version() const { return version_; }

  // The search texts of the row (lower-cased), kept for the version of the
  // row and of the room list they were made for (see admin_search.h).
  mutable QString searchLower;
  mutable QString roomsLower;
  mutable quint64 searchRowVersion = ~0ull;
  mutable quint64 searchRoomsVersion = ~0ull;

 private:
  std::array<QString, kFieldCount> texts_;
  quint32 present_ = 0;
  UserPtr member_;
  std::optional<tixo::Json> inviteInfo_;
  quint64 version_ = 0;
};
using GridRowPtr = std::shared_ptr<GridRow>;
using GridRows = QList<GridRowPtr>;

// The display labels of user types "1", "2" and anything else, in the
// user's language, and the Korean words of the first two that the upload
// workbook's sheets are named by (empty: the display labels).
struct TypeLabels {
  QString primary = QStringLiteral("임직원");
  QString member = QStringLiteral("일반");
  QString associate = QStringLiteral("기타");
  QString sheetPrimary;
  QString sheetMember;
  const QString& of(const QString& usertype) const;
};

// The member base row of a record: key code + name, every cell of the
// member column set. A number "null" becomes the empty text in the cell
// and in the record itself.
GridRowPtr makeMemberRow(const UserPtr& user, const TypeLabels& labels);
// The row of an issued invite code.
GridRowPtr makeInviteRow(const InviteCode& code);

// How a column draws its cells.
enum class Renderer { plain, name, rowText, room };
enum class ColumnKind { text, select };

struct GridColumn {
  Field field = Field::username;
  QString title;
  ColumnKind kind = ColumnKind::text;
  // The choices of a select column: one of the screen's option lists, which
  // may grow while the sheet is open.
  const QStringList* options = nullptr;
  bool enableEditing = true;
  bool enableContextMenu = true;
  bool enableSorting = true;
  bool rowCheck = false;       // the row check box (and the check-all box in its title)
  bool zeroFormatter = false;  // "0" shows as the empty text
  Renderer renderer = Renderer::plain;
};
using GridColumns = QList<GridColumn>;

// The option lists the select columns offer.
struct ColumnOptions {
  const QStringList* userTypes = nullptr;
  const QStringList* depts = nullptr;
  const QStringList* subjects = nullptr;
};
// The member columns; the 과목, 학년, 반 and 번호 columns only for schools.
GridColumns memberColumns(bool schoolGroup, const ColumnOptions& options);
GridColumns inviteCodeColumns();
// The room column's title holds the "public_chatlist" label; its width is
// tripled where the others fit their content.
bool isRoomColumn(const GridColumn& column);

// The zero formatter: "0" shows as the empty text, anything else as itself.
QString zeroFormat(const QString& value);
// What a cell of the column shows for the row.
QString displayText(const GridColumn& column, const GridRow& row);

// The room codes of a room cell: split at ",", empty parts left out.
QStringList roomCodesOf(const QString& roomCell);

// The status line: checked " / " shown, or empty for an empty list.
QString statusText(const GridRows& rows);

// The colours of the current sheet's tab and of the others.
inline constexpr QRgb kTabCurrent = 0xFFFFFFFFu;
inline constexpr QRgb kTabOther = 0xFFEFEFEFu;

}  // namespace tixo::admin
