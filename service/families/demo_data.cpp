#include "families/demo_data.h"

#include "families/accounts.h"
#include "families/boxes.h"
#include "families/demo_boxes.h"
#include "families/demo_chat_history.h"
#include "families/demo_media.h"
#include "families/demo_school.h"
#include "families/groups.h"
#include "families/invitations.h"
#include "families/reactions.h"
#include "families/records.h"
#include "families/rooms.h"
#include "families/schedules.h"
#include "families/school.h"
#include "families/school_site.h"
#include "foundation/json_write.h"

#include <QDir>

#include <iterator>

namespace tixo::service {

namespace {

// Marks that the data set was loaded, so a restart does not load it twice.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE demo_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  loaded INTEGER NOT NULL
);
INSERT INTO demo_state (id, loaded) VALUES (1, 0);
)sql";

using DemoMember = demo_school::Member;

// The demo teacher comes first: the account is attached to this member.
constexpr DemoMember kMembers[] = {
    {"teacher", "김하늘", "1", "2", "3", "", "교무부", "담임", "국어", nullptr},
    {"teacher2", "박지훈", "1", "", "", "", "과학부", "", "과학", nullptr},
    {"student1", "이서준", "2", "2", "3", "1", "", "", "", nullptr},
    {"student2", "최지우", "2", "2", "3", "2", "", "", "", nullptr},
    {"student3", "정민서", "2", "2", "3", "3", "", "", "", nullptr},
    {"guardian1", "이서준 보호자", "3", "", "", "", "", "", "", "student1"},
    {"guardian2", "최지우 보호자", "3", "", "", "", "", "", "", "student2"},
};

// The demo's conversations: a public class room with every member, and a
// one-to-one room between the teacher and the first student.
struct DemoMessage {
  const char* sender;  // member key
  const char* text;
};
constexpr DemoMessage kClassRoomMessages[] = {
    {"teacher", "2학년 3반 여러분, 반갑습니다. 이 방에서 학급 소식을 전할게요."},
    {"student1", "선생님 안녕하세요!"},
    {"guardian1", "잘 부탁드립니다."},
    {"teacher", "내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요."},
};
constexpr DemoMessage kPersonalMessages[] = {
    {"student1", "선생님, 과제 제출 기한이 언제인가요?"},
    {"teacher", "금요일까지예요."},
};
// The box message the teacher sent to her students and their class room: a
// plain message box (no form items, no background pages), which every student
// finds unread and the class room shows as a box message.
constexpr const char* kBoxTitle = "현장체험학습 참가 안내";
constexpr const char* kBoxDesc =
    "내일 현장체험학습은 국립과천과학관으로 갑니다. 8시 30분까지 정문에 모이고, 도시락과 물을 "
    "준비해 주세요.";
constexpr const char* kBoxTags[] = {"가정통신문", "현장체험학습"};
constexpr const char* kBoxReceivers[] = {"student1", "student2", "student3"};
// What the send call stores for a message box without form items.
constexpr const char* kPlainBoxMessageType = "BOXMESSAGE";
// The chat message kind of a box message.
constexpr const char* kBoxChatType = "1";

using demo_school::addRoom;
using demo_school::kOneToOnePrivate;
using demo_school::kPersonalRoomType;
using demo_school::kPublicRoomType;

bool addMember(StateStore& store, qint64 roomcode, qint64 usercode) {
  return demo_school::addRoomMember(store, roomcode, usercode);
}

bool addMessage(StateStore& store, qint64 roomcode, qint64 usercode, const QString& username,
                const QString& text) {
  Statement q = store.prepare(
      "INSERT INTO chat_messages (roomcode, usercode, username, message, type, utctime) "
      "VALUES (?1, ?2, ?3, ?4, '0', ?5)");
  q.bind(1, roomcode).bind(2, QString::number(usercode)).bind(3, username).bind(4, text);
  q.bind(5, rooms::nextStamp());
  return q.run();
}

// A box message's line in a room: the box's title, pointing at the box.
bool addBoxChatMessage(StateStore& store, qint64 roomcode, qint64 usercode, const QString& username,
                       const QString& text, qint64 boxcode) {
  Statement q = store.prepare(
      "INSERT INTO chat_messages (roomcode, usercode, username, message, type, boxcode, utctime) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  q.bind(1, roomcode).bind(2, QString::number(usercode)).bind(3, username).bind(4, text);
  q.bind(5, QString::fromLatin1(kBoxChatType)).bind(6, QString::number(boxcode)).bind(7, rooms::nextStamp());
  return q.run();
}

QString memberName(const QString& key) {
  for (const DemoMember& m : kMembers)
    if (key == QLatin1String(m.key)) return QString::fromUtf8(m.username);
  return QString();
}

// The box record in the form the client's box record writes (all its keys, in
// its order), so that every reader of the client takes it as its own.
Json demoBox(qint64 groupcode, qint64 teacher, const Json& userlist, qint64 classRoom) {
  const std::string group = std::to_string(groupcode);
  const std::string now = school_wire::utf8(school_wire::nowText());
  Json receivers{{"groupcode", group},
                 {"boxcode", "0"},
                 {"userlist", userlist},
                 {"roomlist", Json::array({std::to_string(classRoom)})}};
  Json sequence{{"hasapproval", false}, {"approvalseq", Json::array()}, {"forwardseq", Json::array()}};
  Json properties{{"receivers", receivers}, {"approvalsequence", sequence}};
  Json tags = Json::array();
  for (const char* tag : kBoxTags) tags.push_back(tag);
  Json box{{"boxcode", "0"},
           {"groupcode", group},
           {"usercode", std::to_string(teacher)},
           {"type", kPlainBoxMessageType},
           {"title", kBoxTitle},
           {"tags", tags},
           {"desc", kBoxDesc},
           {"contents", Json::array()},
           {"options", Json::array()},
           {"canvas", nullptr},
           {"status", nullptr},
           {"insertdate", now},
           {"moditydate", now},
           {"del_yn", "N"},
           {"properties", tixo::jsonText(properties)}};
  for (const auto& [key, value] : sequence.items()) box[key] = value;
  box["approval_info"] = nullptr;
  return box;
}

bool loadBoxMessage(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes,
                    qint64 classRoom, QString* error) {
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  QStringList receivers;
  Json userlist = Json::array();
  for (const char* key : kBoxReceivers) {
    const QString code = QString::number(codes.value(QString::fromLatin1(key)));
    receivers << code;
    userlist.push_back(code.toStdString());
  }
  const std::optional<qint64> box =
      boxes::insertBoxMessage(store, demoBox(groupcode, teacher, userlist, classRoom), receivers);
  if (!box || !addBoxChatMessage(store, classRoom, teacher, memberName(QStringLiteral("teacher")),
                                 QString::fromUtf8(kBoxTitle), *box)) {
    *error = QStringLiteral("demo: cannot store the box message");
    return false;
  }
  return true;
}

bool loadRooms(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes,
               const QString& filesDir, qint64* classRoomOut, QString* error) {
  demo_history::Members history;
  for (const DemoMember& m : kMembers) {
    const QString key = QString::fromUtf8(m.key);
    history.insert(key, demo_history::Member{codes.value(key), QString::fromUtf8(m.username)});
  }
  const qint64 classRoom =
      addRoom(store, groupcode, QStringLiteral("2학년 3반"), kPublicRoomType, "0", QStringLiteral("{}"));
  if (classRoom == 0) {
    *error = QStringLiteral("demo: cannot create the class room");
    return false;
  }
  *classRoomOut = classRoom;
  for (const DemoMember& m : kMembers) {
    if (!addMember(store, classRoom, codes.value(QString::fromUtf8(m.key)))) {
      *error = QStringLiteral("demo: cannot seat ") + QString::fromUtf8(m.key);
      return false;
    }
  }
  // The week before today's lines.
  if (!demo_history::loadClassRoom(store, filesDir, classRoom, history, error)) return false;
  for (const DemoMessage& msg : kClassRoomMessages) {
    const QString sender = QString::fromUtf8(msg.sender);
    if (!addMessage(store, classRoom, codes.value(sender), memberName(sender), QString::fromUtf8(msg.text))) {
      *error = QStringLiteral("demo: cannot store a class room message");
      return false;
    }
  }
  // The pictures and the video, and the student's account.
  if (!demo_media::loadClassMedia(store, classRoom, codes.value(QStringLiteral("teacher")),
                                  codes.value(QStringLiteral("student1")), error))
    return false;
  // The box message comes last, so the class room's newest line is the box;
  // the box window's further boxes come just before it.
  if (!demo_boxes::load(store, groupcode, codes, classRoom, memberName(QStringLiteral("teacher")), error)) {
    return false;
  }
  QHash<QString, QString> names;
  for (const DemoMember& m : kMembers) names.insert(QString::fromUtf8(m.key), QString::fromUtf8(m.username));
  if (!demo_boxes::loadConsentForm(store, filesDir, groupcode, codes, names, error)) return false;
  if (!demo_boxes::loadApprovalBox(store, groupcode, codes, filesDir, error)) return false;
  if (!loadBoxMessage(store, groupcode, codes, classRoom, error)) return false;

  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const qint64 student = codes.value(QStringLiteral("student1"));
  const QString pair = QStringLiteral(R"({"usercode1":"%1","usercode2":"%2"})").arg(teacher).arg(student);
  const qint64 personal = addRoom(store, groupcode, QString(), kPersonalRoomType, kOneToOnePrivate, pair);
  if (personal == 0 || !addMember(store, personal, teacher) || !addMember(store, personal, student)) {
    *error = QStringLiteral("demo: cannot create the personal room");
    return false;
  }
  if (!demo_history::loadPersonalRoom(store, filesDir, personal, history, error)) return false;
  for (const DemoMessage& msg : kPersonalMessages) {
    const QString sender = QString::fromUtf8(msg.sender);
    if (!addMessage(store, personal, codes.value(sender), memberName(sender), QString::fromUtf8(msg.text))) {
      *error = QStringLiteral("demo: cannot store a personal message");
      return false;
    }
  }
  return true;
}

bool alreadyLoaded(StateStore& store) {
  Statement query = store.prepare("SELECT loaded FROM demo_state WHERE id = 1");
  return query.next() && query.integer(0) == 1;
}

bool load(StateStore& store, const QString& filesDir, QString* error) {
  Json school{{"grouptype", "SCH_MIDDLE"},
              {"groupname", "타익소 데모중학교"},
              {"groupdesc", "데모용 학교 그룹입니다."},
              {"homepage", school_site::homepage(kDefaultApiPort).toStdString()},
              {"enable_teethtalk", true},
              {"enable_facetalk", true},
              {"allow_use_schedule", true},
              {"allow_use_edr", true},
              {"allow_userinfo_edit", true}};
  const std::optional<qint64> groupcode = groups::createGroup(store, school);
  if (!groupcode) {
    *error = QStringLiteral("demo: cannot create the school group");
    return false;
  }

  QHash<QString, qint64> codes;
  if (!demo_school::addMembers(store, *groupcode, kMembers, qsizetype(std::size(kMembers)), codes, error))
    return false;
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  groups::addAdmin(store, *groupcode, teacher);
  // The school's web site, its writers shown, and the teacher as meal admin.
  if (!school_site::loadDemo(store, *groupcode, teacher, error)) return false;
  if (!accounts::createAccount(store, QString::fromLatin1(kDemoTeacherEmail),
                               QString::fromLatin1(kDemoTeacherPassword), teacher)) {
    *error = QStringLiteral("demo: cannot create the teacher account");
    return false;
  }
  qint64 classRoom = 0;
  if (!loadRooms(store, *groupcode, codes, filesDir, &classRoom, error)) return false;
  if (!invitations::loadDemo(store, *groupcode, codes, error)) return false;
  if (!loadDemoSchedules(store, *groupcode, teacher, error)) return false;  // found in the rooms' messages
  if (!loadDemoReactions(store, *groupcode, codes, error)) return false;
  if (!records::loadDemo(store, *groupcode, codes, error)) return false;  // the teacher's class record
  // The rest of the school comes last: the codes above stay as they were.
  if (!demo_school::load(store, *groupcode, codes, classRoom, error)) return false;
  // An account in no group yet, for trying the ways into the school (the
  // invite code, an invitation) on the desktop, which offers no sign-up.
  if (!accounts::createAccount(store, QString::fromLatin1(kDemoNewcomerEmail),
                               QString::fromLatin1(kDemoTeacherPassword), 0)) {
    *error = QStringLiteral("demo: cannot create the newcomer account");
    return false;
  }
  return true;
}

}  // namespace

bool registerDemoData(ServiceContext& context, QString* error) {
  if (!context.store.migrate("demo", {kSchemaV1}, error)) return false;
  if (!context.options.demo || alreadyLoaded(context.store)) return true;
  StateStore& store = context.store;
  if (!store.exec("BEGIN", error)) return false;
  // Where the files family keeps what it stores.
  const QString filesDir = QDir(context.options.dataDir).filePath(QStringLiteral("files"));
  if (!load(store, filesDir, error)) {
    store.exec("ROLLBACK");
    return false;
  }
  Statement mark = store.prepare("UPDATE demo_state SET loaded = 1 WHERE id = 1");
  if (!mark.run()) {
    store.exec("ROLLBACK");
    *error = QStringLiteral("demo: ") + mark.error();
    return false;
  }
  return store.exec("COMMIT", error);
}

}  // namespace tixo::service
