/*
 * Builds the grid's rows and columns and the texts drawn from them. The two row makers fill a
 * GridRow through its setters, which mark a field as present and raise the version that the search
 * cache compares. A row holds either a member record or invite info, as setting one clears the
 * other. The column builders choose the fields a sheet shows, and displayText brings a column and
 * a row together.
 */
#include "admin/admin_sheet_data.h"

#include "foundation/date_format.h"
#include "foundation/labels.h"
#include "state/model_user_pool.h"

#include <utility>

namespace tixo::admin {

namespace {

// Indexed by the Field value, so the order must follow the enum exactly. A new field needs its key
// at the same position, and code must stay last because kFieldCount is derived from it.
constexpr std::array<const char*, kFieldCount> kFieldKeys = {
    "usercode",  "userinfo",  "username",   "usertype", "userdept",   "userduty",   "subject",
    "usergrade", "userclass", "usernumber", "room",     "insertdate", "modifydate", "code",
};

const QString kNullText = QStringLiteral("null");

}  // namespace

// Any title other than the two fixed ones, an empty one included, counts as a room sheet.
SheetKind sheetKindOf(const QString& title) {
  static const Admin_SheetTitles titles;
  if (title == titles.allMembers) return SheetKind::allMembers;
  if (title == titles.newInviteCodes) return SheetKind::inviteCodes;
  return SheetKind::room;
}

// The comparison is exact and case-sensitive, and takes keys rather than column titles.
std::optional<Field> fieldOf(QStringView key) {
  for (int i = 0; i < kFieldCount; ++i)
    if (key == QLatin1String(kFieldKeys[std::size_t(i)])) return Field(i);
  return std::nullopt;
}

QString fieldKey(Field field) { return QString::fromLatin1(kFieldKeys[std::size_t(field)]); }

// Setting an empty text still marks the field as present; this is how an empty cell differs from
// an absent one. The version rises even when the value is unchanged.
void GridRow::setText(Field field, QString value) {
  texts_[std::size_t(field)] = std::move(value);
  present_ |= 1u << int(field);
  ++version_;
}

// The map is a separate value, so editing it does not change the row; it has to go back through a
// setter. A row with neither record nor invite info gives an empty object.
tixo::Json GridRow::userinfo() const {
  if (inviteInfo_) return *inviteInfo_;
  return member_ ? member_->toJson() : tixo::Json::object();
}

void GridRow::setUserinfo(const tixo::Json& map) {
  // The map is read before the row is touched, so a failure while reading leaves the row as it
  // was.
  UserPtr record = User::fromJson(map);
  member_ = std::move(record);
  inviteInfo_.reset();
  present_ |= 1u << int(Field::userinfo);
  ++version_;
}

void GridRow::setMember(UserPtr record) {
  // Without the copy, a later edit to the caller's record would change this row without raising
  // its version. A null record clears the member but still marks the field as present.
  member_ = record ? std::make_shared<User>(*record) : nullptr;
  inviteInfo_.reset();
  present_ |= 1u << int(Field::userinfo);
  ++version_;
}

void GridRow::setInviteInfo(tixo::Json map) {
  inviteInfo_ = std::move(map);
  member_.reset();
  present_ |= 1u << int(Field::userinfo);
  ++version_;
}

bool GridRow::isTemporary() const {
  return member_ && member_->resultMessage == QLatin1String(models::model_user::kTemporaryUserMarker);
}

// Returns a reference into this object, so the labels must outlive its use.
const QString& TypeLabels::of(const QString& usertype) const {
  if (usertype == QLatin1String("1")) return primary;
  if (usertype == QLatin1String("2")) return member;
  return associate;
}

GridRowPtr makeMemberRow(const UserPtr& user, const TypeLabels& labels) {
  if (!user) return nullptr;
  // Has to run before setMember, which copies the record; otherwise the row's copy would keep the
  // text "null".
  if (user->userNumber == kNullText) user->userNumber.clear();
  auto row = std::make_shared<GridRow>();
  // The key is fixed here: code "U1" and name "Kim" give "U1Kim", and a later setText on the name
  // does not update it.
  row->key = user->userCode + user->userName;
  row->setText(Field::usercode, user->userCode);
  row->setMember(user);
  row->setText(Field::username, user->userName);
  // The cell holds the display label, not the type code. Code that needs "1" or "2" must read the
  // record.
  row->setText(Field::usertype, labels.of(user->userType));
  row->setText(Field::userdept, user->userDept);
  row->setText(Field::userduty, user->userDuty);
  row->setText(Field::subject, user->userSubject);
  row->setText(Field::usergrade, user->userGrade);
  row->setText(Field::userclass, user->userClass);
  row->setText(Field::usernumber, user->userNumber);
  // Set even when the member has no rooms, since rowTexts throws for a row whose room field is
  // absent.
  row->setText(Field::room, user->userRoomOur);
  row->setText(Field::insertdate, getLocalTimeFormatStringForAdmin(user->userInsertTime));
  row->setText(Field::modifydate, getLocalTimeFormatStringForAdmin(user->userModifyTime));
  return row;
}

// Leaves the room field unset, so rowTexts throws SearchError for these rows.
GridRowPtr makeInviteRow(const InviteCode& code) {
  auto row = std::make_shared<GridRow>();
  row->key = code.usercode + code.invitationname;
  row->setText(Field::usercode, code.usercode);
  row->setInviteInfo(code.toJson());
  row->setText(Field::username, code.invitationname);
  row->setText(Field::subject, code.subject);
  row->setText(Field::usergrade, code.usergrade);
  row->setText(Field::userclass, code.userclass);
  // Only the cell is emptied; the invite info stored above keeps the number as it came.
  row->setText(Field::usernumber, code.usernumber == kNullText ? QString() : code.usernumber);
  row->setText(Field::code, code.invitationcode);
  row->setText(Field::insertdate, getLocalTimeFormatStringForAdmin(code.insertdate));
  return row;
}

// The columns keep the option pointers, so the lists behind them must live at least as long as the
// columns.
GridColumns memberColumns(bool schoolGroup, const ColumnOptions& options) {
  GridColumns out;
  auto text = [&](Field field, const char* title, Renderer renderer, bool zero = false) {
    GridColumn c;
    c.field = field;
    c.title = getLocalizedLabel(QString::fromUtf8(title));
    c.renderer = renderer;
    c.zeroFormatter = zero;
    out << c;
    // Points into the list and may dangle after the next append, so each caller finishes with it
    // before adding another column.
    return &out.last();
  };
  auto select = [&](Field field, const char* title, const QStringList* choices) {
    GridColumn* c = text(field, title, Renderer::rowText);
    c->kind = ColumnKind::select;
    c->options = choices;
  };
  text(Field::username, "이름", Renderer::name)->rowCheck = true;
  select(Field::usertype, "유형", options.userTypes);
  select(Field::userdept, "부서", options.depts);
  text(Field::userduty, "업무", Renderer::rowText);
  if (schoolGroup) {
    select(Field::subject, "과목", options.subjects);
    text(Field::usergrade, "학년", Renderer::rowText, true);
    text(Field::userclass, "반", Renderer::rowText, true);
    text(Field::usernumber, "번호", Renderer::rowText, true);
  }
  GridColumn* room = text(Field::room, "", Renderer::room);
  // The title must contain this label, because isRoomColumn recognises the column by it.
  room->title = getLocalizedLabel(QStringLiteral("public_chatlist")) +
                getLocalizedLabel(QStringLiteral("room_column_search_words"));
  room->enableEditing = false;
  room->enableContextMenu = false;
  room->enableSorting = false;
  text(Field::insertdate, "등록일", Renderer::rowText)->enableEditing = false;
  text(Field::modifydate, "수정일", Renderer::rowText)->enableEditing = false;
  return out;
}

GridColumns inviteCodeColumns() {
  GridColumns out;
  auto add = [&](Field field, const QString& title, bool zero = false) {
    GridColumn c;
    c.field = field;
    c.title = title;
    c.zeroFormatter = zero;
    // Cells are read-only unless reopened, as is done below for the name column alone.
    c.enableEditing = false;
    c.enableContextMenu = false;
    out << c;
    return &out.last();
  };
  GridColumn* name = add(Field::username, getLocalizedLabel(QStringLiteral("이름")));
  name->rowCheck = true;
  name->enableEditing = true;
  name->enableContextMenu = true;
  add(Field::subject, getLocalizedLabel(QStringLiteral("과목")));
  add(Field::usergrade, getLocalizedLabel(QStringLiteral("학년")), true);
  add(Field::userclass, getLocalizedLabel(QStringLiteral("반")), true);
  add(Field::usernumber, getLocalizedLabel(QStringLiteral("번호")), true);
  add(Field::code, getLocalizedLabel(QStringLiteral("코드")));
  add(Field::insertdate, getLocalizedLabel(QStringLiteral("creation_date")));
  return out;
}

bool isRoomColumn(const GridColumn& column) {
  // Looks the label up at call time, so a title built from a different label text is not
  // recognised.
  return column.title.contains(getLocalizedLabel(QStringLiteral("public_chatlist")));
}

// Only the exact text "0" is hidden; "00" and "10" stay.
QString zeroFormat(const QString& value) { return value == QLatin1String("0") ? QString() : value; }

QString displayText(const GridColumn& column, const GridRow& row) {
  const QString& value = row.text(column.field);
  // The formatter affects display only: the row keeps "0", and a search still sees it.
  return column.zeroFormatter ? zeroFormat(value) : value;
}

// "A1,,B2," gives "A1" and "B2". Parts are not trimmed, so a blank between commas remains as a
// code.
QStringList roomCodesOf(const QString& roomCell) { return roomCell.split(u',', Qt::SkipEmptyParts); }

QString statusText(const GridRows& rows) {
  if (rows.isEmpty()) return QString();
  qsizetype checked = 0;
  // A null entry is never counted as checked but still counts in the total. Three rows with one
  // checked give "1 / 3".
  for (const GridRowPtr& r : rows)
    if (r && r->checked) ++checked;
  return QString::number(checked) + QStringLiteral(" / ") + QString::number(rows.size());
}

}  // namespace tixo::admin
