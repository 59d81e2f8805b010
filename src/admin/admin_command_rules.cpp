#include "admin/admin_command_rules.h"

#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "state/model_user_pool.h"

#include <QFileInfo>

namespace tixo::admin {

namespace {

const QString kStudent = QStringLiteral("2");

tixo::Json js(const QString& text) { return tixo::Json(text.toStdString()); }

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// "yyyy-MM-dd HH:mm:ss." of the broken-down time.
QString secondsText(const tixo::DateTime::Fields& f) {
  return QString::number(f.year).rightJustified(4, u'0') + u'-' + twoDigits(f.month) + u'-' +
         twoDigits(f.day) + u' ' + twoDigits(f.hour) + u':' + twoDigits(f.minute) + u':' +
         twoDigits(f.second) + u'.';
}

QString sixDigits(const tixo::DateTime::Fields& f) {
  return QString::number(f.millisecond * 1000 + f.microsecond).rightJustified(6, u'0');
}

}  // namespace

// --- times ---

QString cellModifyTime(const tixo::DateTime& now) { return now.toLocal().toString(); }

QString roomModifyTime(const tixo::DateTime& now) {
  const tixo::DateTime::Fields f = now.toLocal().fields();
  return secondsText(f) + sixDigits(f);
}

QString uploadTimeText(const tixo::DateTime& now) {
  const tixo::DateTime::Fields f = now.toUtc().fields();
  return secondsText(f) + sixDigits(f) + u'Z';
}

// --- the member's rooms ---

QString roomListWith(const QString& userroomour, const QString& roomcode, bool* added) {
  QStringList items = userroomour.split(u',');
  const bool holds = items.contains(roomcode);
  if (added) *added = !holds;
  if (holds) return userroomour;
  items << roomcode;
  return foundation::lib_veko_data_foundation::genStringListToCommaSequence(items);
}

QString roomListWithout(const QString& userroomour, const QString& roomcode) {
  QStringList items = userroomour.split(u',');
  const qsizetype at = items.indexOf(roomcode);
  if (at >= 0) items.removeAt(at);
  return foundation::lib_veko_data_foundation::genStringListToCommaSequence(items);
}

// --- request bodies ---

QString getTypeCode(const QString& label, const TypeLabels& labels) {
  if (label == labels.primary) return QStringLiteral("1");
  if (label == labels.member) return QStringLiteral("2");
  if (label == labels.associate) return QStringLiteral("3");
  return QStringLiteral("4");
}

tixo::Json singleCellChange(const QString& editor, const QString& groupcode, const User& member, Field field,
                            const QString& oldValue, const QString& newValue, const QString& modifyTime,
                            const TypeLabels& labels) {
  const std::string key = fieldKey(field).toStdString();
  tixo::Json body = tixo::Json::object();
  body["editor"] = js(editor);
  body["groupcode"] = js(groupcode);
  body["usercode"] = js(member.userCode);
  body["message"] = js(member.resultMessage);
  body["old_" + key] = js(oldValue);
  body[key] = js(field == Field::usertype ? getTypeCode(newValue, labels) : newValue);
  body["usermodifytime"] = js(modifyTime);
  return body;
}

tixo::Json roomMembershipEntry(const QString& editor, const QString& roomcode, const QString& userroomour,
                               const QString& groupcode, const User& member, bool leaving) {
  tixo::Json entry = tixo::Json::object();
  entry["editor"] = js(editor);
  entry["roomcode"] = js(roomcode);
  entry["userroomour"] = js(userroomour);
  entry["groupcode"] = js(groupcode);
  entry["usercode"] = js(member.userCode);
  entry["del_yn"] = leaving ? "Y" : "N";
  entry["message"] = js(member.resultMessage);
  return entry;
}

tixo::Json memberFieldElement(const QString& editor, const QString& groupcode, const User& member,
                              const QString& key, const QString& value) {
  tixo::Json info = tixo::Json::object();
  info["editor"] = js(editor);
  info["groupcode"] = js(groupcode);
  info["usercode"] = js(member.userCode);
  info[key.toStdString()] = js(value);
  info["message"] = js(member.resultMessage);
  return tixo::Json{{"userinfo", tixo::jsonText(info)}};
}

tixo::Json memberDeletionElement(const QString& editor, const QString& groupcode, const User& member) {
  tixo::Json info = tixo::Json::object();
  info["editor"] = js(editor);
  info["groupcode"] = js(groupcode);
  info["usercode"] = js(member.userCode);
  info["message"] = js(member.resultMessage);
  info["del_yn"] = "Y";
  return tixo::Json{{"userinfo", tixo::jsonText(info)}};
}

InviteCodePtr inviteCodeFor(const User& member, const QString& groupcode, const GroupMain* group,
                            const std::optional<QString>& invitercode) {
  auto code = std::make_shared<InviteCode>();
  code->resultcode = QStringLiteral("");
  code->istempuser = member.resultMessage == QLatin1String(models::model_user::kTemporaryUserMarker)
                         ? QStringLiteral("1")
                         : QStringLiteral("0");
  // A null text stands for "no inviter" and is written as JSON null.
  code->invitercode = invitercode ? *invitercode : QString();
  code->usercode = member.userCode;
  code->groupcode = groupcode;
  code->groupname = group ? group->groupName : QString();
  code->groupdesc = group ? group->groupDesc : QString();
  code->groupadmin.clear();
  code->invitationcode = QStringLiteral("");
  code->invitationname = member.userName;
  code->usergrade = member.userGrade;
  code->userclass = member.userClass;
  code->usernumber = member.userNumber;
  code->userdept = member.userDept;
  code->userduty = member.userDuty;
  code->subject = member.userSubject;
  code->userType = member.userType;
  code->userroom = member.userRoomOur;
  code->use_yn = QString();
  code->insertdate = QStringLiteral("");
  return code;
}

QByteArray inviteCodeRequest(const QList<InviteCodePtr>& records) {
  tixo::Json list = tixo::Json::array();
  for (const InviteCodePtr& record : records) {
    if (!record) continue;
    tixo::Json entry = record->toJson();
    if (record->invitercode.isNull()) entry["invitercode"] = nullptr;
    if (record->use_yn.isNull()) entry["use_yn"] = nullptr;
    list.push_back(std::move(entry));
  }
  return QByteArray::fromStdString(tixo::jsonText(list));
}

tixo::Json roomChangeRecord(RoomChange kind, const QString& editor, const QString& groupcode,
                            const QString& roomcode, const QString& value, const QString& modifyTime) {
  tixo::Json record = tixo::Json::object();
  record["editor"] = js(editor);
  record["groupcode"] = js(groupcode);
  record["roomcode"] = js(roomcode);
  switch (kind) {
    case RoomChange::name:
      record["roomname"] = js(value);
      break;
    case RoomChange::picture:
      record["roomimage"] = js(value);
      break;
    case RoomChange::deletion:
      record["del_yn"] = "Y";
      break;
  }
  record["roomtype"] = "1";
  record["usermodifytime"] = js(modifyTime);
  return record;
}

bool isRoomPicturePath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

tixo::Json roomPictureDescription(const QString& path, qint64 size, const QString& uploadTime) {
  const QFileInfo info(path);
  tixo::Json d = tixo::Json::object();
  d["content_type"] = "IMAGE";
  d["tag"] = "room";
  d["filename"] = js(info.fileName());
  d["extension"] = js(info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
  d["identifier"] = nullptr;
  d["filesize"] = size;
  d["uploadtime"] = js(uploadTime);
  return d;
}

// --- menus ---

std::optional<QString> commonValue(const QList<UserPtr>& members, const GridRows& checkedRows, Field field) {
  std::optional<QString> common;
  for (const UserPtr& member : members) {
    if (!member) continue;
    if (member->userType == kStudent) return std::nullopt;
    GridRowPtr row;
    for (const GridRowPtr& r : checkedRows)
      if (r && r->text(Field::usercode) == member->userCode) {
        row = r;
        break;
      }
    // A member without a checked row has no cell to give.
    if (!row) continue;
    const QString value = row->text(field);
    if (common && *common != value) return std::nullopt;
    if (!common) common = value;
  }
  return common;
}

QList<GridCommand> gridMenuCommands(SheetKind sheet, bool commonDept, bool commonSubject) {
  QList<GridCommand> out;
  if (sheet == SheetKind::inviteCodes) return out;
  out << GridCommand::addRoom;
  if (sheet == SheetKind::room) out << GridCommand::removeRoom;
  out << GridCommand::inviteCodes;
  if (commonDept) out << GridCommand::deptEditor;
  if (commonSubject) out << GridCommand::subjectEditor;
  out << GridCommand::deleteUsers;
  return out;
}

QString gridCommandLabel(GridCommand command) {
  switch (command) {
    case GridCommand::addRoom:
      return getLocalizedLabel(QStringLiteral("방 추가"));
    case GridCommand::removeRoom:
      return getLocalizedLabel(QStringLiteral("방 빼기"));
    case GridCommand::inviteCodes:
      return getLocalizedLabel(QStringLiteral("초대코드 생성"));
    case GridCommand::deptEditor:
      return getLocalizedLabel(QStringLiteral("부서 직접입력"));
    case GridCommand::subjectEditor:
      return getLocalizedLabel(QStringLiteral("과목 직접입력"));
    case GridCommand::deleteUsers:
      return getLocalizedLabel(QStringLiteral("사용자 지우기"));
  }
  return QString();
}

QString roomInviteLabel(const QList<UserPtr>& members) {
  if (members.isEmpty() || !members.first()) return QString();
  QString name = members.first()->userName;
  if (members.size() > 1) {
    name = getCountedLabel(QStringLiteral("others_title"), members.size() - 1);
    name.replace(QStringLiteral("{name}"), members.first()->userName);
  }
  return getLocalizedLabel(QStringLiteral("초대코드 생성")) + QStringLiteral(" (") + name + u')';
}

// --- texts ---

namespace {

// A counted text about members: {names}, {n} and {room} filled in.
QString membersText(const char* key, const QString& names, qsizetype count, const QString& room = QString()) {
  QString text = getCountedLabel(QString::fromLatin1(key), count);
  text.replace(QStringLiteral("{names}"), names);
  text.replace(QStringLiteral("{room}"), room);
  return text;
}

}  // namespace

QString namesText(const QList<UserPtr>& members) {
  QStringList names;
  for (const UserPtr& m : members)
    if (m) names << m->userName;
  return names.join(QStringLiteral(", "));
}

QString addedToRoomText(const QString& names, qsizetype count, const QString& roomname) {
  return membersText("members_added_to_room", names, count, roomname);
}

QString takenOutOfRoomText(const QString& names, qsizetype count, const QString& roomname) {
  return membersText("members_taken_out_of_room", names, count, roomname);
}

QString chipTakenOutText(const QString& name, const QString& roomname) {
  return membersText("member_taken_out_of_room", name, 1, roomname);
}

QString invitesIssuedText(const QString& names, qsizetype count) {
  return membersText("member_invites_issued", names, count);
}

QString membersDeletedText(const QString& names, qsizetype count) {
  return membersText("members_deleted", names, count);
}

QString deleteQuestionText(const QString& names, qsizetype count) {
  return membersText("members_delete_question", names, count);
}

QString failedChangeText() {
  return getLocalizedLabel(QStringLiteral("서버가 변경을 받지 않았습니다. 목록을 다시 불러옵니다."));
}

QString editorHint(const QString& start, const QString& emptyWord) {
  return u' ' + (start.isEmpty() ? emptyWord : start) + QString(16, u' ');
}

}  // namespace tixo::admin
