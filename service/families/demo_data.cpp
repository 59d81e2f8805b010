#include "families/demo_data.h"

#include "families/accounts.h"
#include "families/groups.h"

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

struct DemoMember {
  const char* key;  // how the other entries name this one
  const char* username;
  const char* usertype;  // "1" teacher, "2" student, "3" guardian
  const char* usergrade;
  const char* userclass;
  const char* usernumber;
  const char* userdept;
  const char* userduty;
  const char* subject;
  const char* guardianOf;  // key of the student, for guardians
};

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

bool alreadyLoaded(StateStore& store) {
  Statement query = store.prepare("SELECT loaded FROM demo_state WHERE id = 1");
  return query.next() && query.integer(0) == 1;
}

bool load(StateStore& store, QString* error) {
  Json school{{"grouptype", "SCH_MIDDLE"},
              {"groupname", "타익소 데모중학교"},
              {"groupdesc", "데모용 학교 그룹입니다."},
              {"homepage", "https://demo.tixo.invalid"},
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
  for (const DemoMember& m : kMembers) {
    const qint64 usercode = accounts::allocateUserCode(store);
    Json fields{{"username", m.username},   {"usertype", m.usertype},     {"usergrade", m.usergrade},
                {"userclass", m.userclass}, {"usernumber", m.usernumber}, {"userdept", m.userdept},
                {"userduty", m.userduty},   {"subject", m.subject}};
    if (usercode <= 0 || !accounts::putMember(store, *groupcode, usercode, fields, false)) {
      *error = QStringLiteral("demo: cannot add ") + QString::fromUtf8(m.key);
      return false;
    }
    codes.insert(QString::fromUtf8(m.key), usercode);
    if (m.guardianOf)
      accounts::addRelation(store, *groupcode, usercode, codes.value(QString::fromUtf8(m.guardianOf)));
  }
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  groups::addAdmin(store, *groupcode, teacher);
  if (!accounts::createAccount(store, QString::fromLatin1(kDemoTeacherEmail),
                               QString::fromLatin1(kDemoTeacherPassword), teacher)) {
    *error = QStringLiteral("demo: cannot create the teacher account");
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
  if (!load(store, error)) {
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
