#pragma once
// The admin manager's commands as pure rules: the request bodies they send
// (the single cell change, the member and room membership change lists,
// the invite-code request, the room change record and the picture's upload
// description), the entries of the grid's and the tree's menus, and the
// texts the commands show. The commands themselves (admin_commands.h) take
// the screen state and the clock and hand them these.

#include "admin/admin_sheet_data.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_invitecode.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::admin {

// --- times ---

// The single cell change's time: local "yyyy-MM-dd HH:mm:ss.mmm", three more
// digits when the microseconds are not zero.
QString cellModifyTime(const tixo::DateTime& now);
// The room change record's time: local, always six fraction digits.
QString roomModifyTime(const tixo::DateTime& now);
// The upload description's time: UTC, six fraction digits and "Z".
QString uploadTimeText(const tixo::DateTime& now);

// --- the member's rooms ---

// The room list with the code appended when no item equals it (items
// joined again: a comma only after a text that is not empty); unchanged
// otherwise. `added` tells which.
QString roomListWith(const QString& userroomour, const QString& roomcode, bool* added = nullptr);
// The room list without the first item equal to the code, joined again.
QString roomListWithout(const QString& userroomour, const QString& roomcode);

// --- request bodies ---

// "1", "2" and "3" for the three type labels, "4" for any other text.
QString getTypeCode(const QString& label, const TypeLabels& labels);

// The body of "updateuserinformation" (its form field "userinfo" holds the
// JSON text): editor, groupcode, usercode, message, "old_" + the field,
// the field, usermodifytime. The value of the type column is its code.
tixo::Json singleCellChange(const QString& editor, const QString& groupcode, const User& member, Field field,
                            const QString& oldValue, const QString& newValue, const QString& modifyTime,
                            const TypeLabels& labels);

// One entry of a room membership change list ("updateuserroominformation").
tixo::Json roomMembershipEntry(const QString& editor, const QString& roomcode, const QString& userroomour,
                               const QString& groupcode, const User& member, bool leaving);

// One element of a member change list ("updateuserinformations"): an
// object whose only key "userinfo" holds the change as JSON text.
tixo::Json memberFieldElement(const QString& editor, const QString& groupcode, const User& member,
                              const QString& key, const QString& value);
tixo::Json memberDeletionElement(const QString& editor, const QString& groupcode, const User& member);

// One record of an invite-code request ("setinvitecode").
InviteCodePtr inviteCodeFor(const User& member, const QString& groupcode, const GroupMain* group,
                            const std::optional<QString>& invitercode);
// The request's JSON text.
QByteArray inviteCodeRequest(const QList<InviteCodePtr>& records);

// The room change record ("updateroominfo", form field "roominfo").
enum class RoomChange { name, picture, deletion };
tixo::Json roomChangeRecord(RoomChange kind, const QString& editor, const QString& groupcode,
                            const QString& roomcode, const QString& value, const QString& modifyTime);

// A picked room picture is kept when its extension, in any case, is jpg,
// jpeg or png.
bool isRoomPicturePath(const QString& path);
// The upload description of a picked picture.
tixo::Json roomPictureDescription(const QString& path, qint64 size, const QString& uploadTime);

// --- menus ---

// The department (or subject) all the members share, read from their
// checked rows' cells in member order; none when a student is among them or
// two differ. The empty text is a value.
std::optional<QString> commonValue(const QList<UserPtr>& members, const GridRows& checkedRows, Field field);

// The grid menu's entries, in order.
enum class GridCommand { addRoom, removeRoom, inviteCodes, deptEditor, subjectEditor, deleteUsers };
QList<GridCommand> gridMenuCommands(SheetKind sheet, bool commonDept, bool commonSubject);
QString gridCommandLabel(GridCommand command);

// The room menu's invite entry: "초대코드 생성 (" + the first member's name,
// " 외 " + (n - 1) + "명" for more than one, and ")". Empty for no member.
QString roomInviteLabel(const QList<UserPtr>& members);

// --- texts ---

QString namesText(const QList<UserPtr>& members);
QString addedToRoomText(const QString& names, qsizetype count, const QString& roomname);
QString takenOutOfRoomText(const QString& names, qsizetype count, const QString& roomname);
QString chipTakenOutText(const QString& name, const QString& roomname);
QString invitesIssuedText(const QString& names, qsizetype count);
QString membersDeletedText(const QString& names, qsizetype count);
QString deleteQuestionText(const QString& names, qsizetype count);
// A change the server did not take: the screen reloads its lists.
QString failedChangeText();
// The pop-up editors' hint: a blank, the starting text (or `emptyWord`),
// then 16 blanks.
QString editorHint(const QString& start, const QString& emptyWord);

inline constexpr char kNoRoomLeftText[] = "더이상 추가할 '우리의 방'이 없습니다.";
inline constexpr char kRoomNotEmptyText[] =
    "방을 삭제하려면 먼저 방을 비워야합니다. 구성원을 모두 방빼기로 내보낸 뒤 다시 삭제해 보세요.";
inline constexpr char kPictureUnreadableText[] =
    "고른 파일을 사진으로 읽을 수 없어 방 이미지를 바꾸지 않았습니다.";
inline constexpr char kPictureNotStoredText[] = "사진을 올리지 못해 방 이미지를 바꾸지 않았습니다.";
// The room picture's file dialog offers these kinds only.
inline constexpr char kRoomPictureFilter[] = "jpg, jpeg, png (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)";
inline constexpr char kFieldEditorEmptyWord[] = "입력하";
inline constexpr char kRoomEditorEmptyWord[] = "방 이름 입력";

}  // namespace tixo::admin
