// The content families of localservice (chat and rooms, reactions,
// schedules, boxes, school records, school life) rest on the login
// credential the request presents. Over the demonstration school: every
// write a member's client makes, tried by strangers of every kind (no
// credential, a made-up one, a revoked one, the member named under another
// user's credential, a signed-in user of no group making it in her own
// name, the member named twice) is refused and changes nothing in the
// store, and then goes through for the member; the reads likewise; the box
// rights by role (approvals, answers, deletion and type); the school records
// by role (teachers of the group read them, only a teacher of the record
// writes a note); and the support user's box notices.

#include "demo_school_support.h"
#include "support/service_credentials.h"

#include <array>
#include <optional>

using namespace accounts_service_test;

namespace {

using tixo::test::FetchResult;

// A credential nobody was given.
const QString kMadeUp = QStringLiteral("bm90LWEtY3JlZGVudGlhbC1hdC1hbGwtMDEyMzQ1Njc4OQ");
// A signed-in user who is a member of no group of the service.
const QString kOutsider = QStringLiteral("990001");
// The notice count in the support user's test writes this code as the literal '1' in its SQL, so
// the two must be changed together.
const QString kSupportUser = QStringLiteral("1");

// The members are public because runTable and the table structs stand outside the class and reach
// them through a ContentRights reference or a pointer to member.
class ContentRights : public DemoSchoolTest {
 public:
  // Looks up the demonstration school's codes in the store instead of fixing them here, so the
  // tests depend on titles, roles and account names. A lookup that finds nothing gives an empty
  // string, and the assertion at the end collects all such failures before a test body can run
  // with an empty code.
  void SetUp() override {
    DemoSchoolTest::SetUp();
    teacher2 = accountCode("teacher2@demo.tixo");
    vice = accountCode("vice@demo.tixo");
    // Any member with usertype 3 would do; the ordering makes the choice the same in each run.
    guardian =
        value(
            "SELECT usercode FROM members WHERE groupcode = ?1 AND json_extract(data, '$.usertype') = '3' "
            "ORDER BY usercode LIMIT 1",
            {group})
            .value_or(QString());
    fieldTrip = boxNamed(QStringLiteral("현장체험학습 참가 안내"));
    approvalForm = boxNamed(QStringLiteral("교외체험학습 신청서"));
    draft = boxNamed(QStringLiteral("2학기 학부모 총회 안내 (초안)"));
    sharedForm = boxNamed(QStringLiteral("결석계"));
    // The first main row is taken as the record and the first activity row as the activity. The
    // notes tests need both, since a note is filed under the activity while its rights are decided
    // by the record.
    record = value("SELECT no FROM edr_rows WHERE kind = 'main' ORDER BY no LIMIT 1").value_or(QString());
    activity =
        value("SELECT no FROM edr_rows WHERE kind = 'activity' ORDER BY no LIMIT 1").value_or(QString());
    // The message with the highest code in the class room becomes the parent for the notices,
    // reactions and schedules below.
    message = value("SELECT msgcode FROM chat_messages WHERE roomcode = ?1 ORDER BY msgcode DESC LIMIT 1",
                    {classRoom})
                  .value_or(QString());
    // A meal's photo names a stored picture.
    actAs(teacher);
    // The upload is made under the teacher's credential, and the credential is dropped afterwards
    // so that no test starts out signed in by accident.
    lunchPhoto = upload(tixo::test::pngPicture(), QStringLiteral(".png"));
    actAs(QString());
    ASSERT_FALSE(lunchPhoto.isEmpty());
    // A fatal failure in SetUp makes GoogleTest skip the test body. Without this stop, an empty
    // code could get a request refused for the wrong reason and a refusal test would pass.
    ASSERT_FALSE(teacher2.isEmpty() || vice.isEmpty() || guardian.isEmpty() || fieldTrip.isEmpty() ||
                 approvalForm.isEmpty() || draft.isEmpty() || sharedForm.isEmpty() || record.isEmpty() ||
                 activity.isEmpty() || message.isEmpty());
  }

  // Boxes are found by the title inside their JSON data, so renaming one in the demonstration
  // school leaves the code empty here and SetUp fails.
  QString boxNamed(const QString& title) {
    return value("SELECT boxcode FROM boxes WHERE json_extract(data, '$.title') = ?1", {title})
        .value_or(QString());
  }
  // Gives the code of the user's answer to a box, the lowest one if there are several, or an empty
  // string if there is none. The tests use the empty case to show that no answer was created.
  QString answerOf(const QString& box, const QString& user) {
    return value("SELECT rescode FROM box_responses WHERE boxcode = ?1 AND usercode = ?2 ORDER BY rescode",
                 {box, user})
        .value_or(QString());
  }
  QString answerData(const QString& rescode) {
    return value("SELECT data FROM box_responses WHERE rescode = ?1", {rescode}).value_or(QString());
  }
  // A value of the stored answer's entry for an item index.
  Json entryValue(const QString& rescode, int index) {
    // Parsing is told not to throw, so an empty or broken document becomes a discarded value that
    // is not an object. The result "-" means no such entry, while null means the entry is there
    // without a value; the approval test relies on that difference.
    const Json answer = Json::parse(answerData(rescode).toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.contains("response")) return Json("-");
    for (const Json& e : answer["response"])
      if (e.value("index", -1) == index) return e.value("value", Json());
    return Json("-");
  }
  // The field name is joined into the JSON path, so it must be a plain constant such as "status".
  // This reads the copy inside data, also for del_yn, whereas the write table below reads the
  // del_yn column.
  QString boxField(const QString& box, const char* field) {
    return value(("SELECT json_extract(data, '$." + std::string(field) + "') FROM boxes WHERE boxcode = ?1")
                     .c_str(),
                 {box})
        .value_or(QString());
  }

  // A body that is not JSON gives a discarded value instead of an exception, and the helpers below
  // turn that into their fallback strings.
  static Json parsed(const FetchResult& r) { return Json::parse(r.body.toStdString(), nullptr, false); }
  // The "reason" of a refusal, or "".
  static std::string reasonOf(const FetchResult& r) {
    // A refusal without a reason and a body that is not an object both give "", so comparing with
    // a real reason fails in either case.
    const Json answer = parsed(r);
    return answer.is_object() ? answer.value("reason", "") : std::string();
  }
  // A member of the stored answer, or null.
  Json answerField(const QString& rescode, const char* key) {
    // Null stands for a missing answer as well as a missing key. A check that a field differs from
    // some text therefore also passes when the field is absent.
    const Json answer = Json::parse(answerData(rescode).toStdString(), nullptr, false);
    return answer.is_object() ? answer.value(key, Json()) : Json();
  }
  // The "result" of the first entry of a change call's answer.
  static std::string result(const FetchResult& r) {
    // The change calls can answer 200 and put the refusal into the entry, so the status alone does
    // not tell whether a change was made. "-" means the body was no list or an empty one; "" means
    // an entry without a result.
    const Json answer = parsed(r);
    return answer.is_array() && !answer.empty() ? answer[0].value("result", "") : std::string("-");
  }
  // Packs JSON into one form field. It is static so that the table's lambdas, which capture
  // nothing, can call it.
  static QString text(const Json& value) { return QString::fromStdString(value.dump()); }

  // The request bodies of the client's calls, naming `who` as the one who acts.
  FetchResult message_(const QString& who, const QString& room, const QString& box = QString()) {
    // The name `who` goes into the body only; the credential is whatever actAs or presentRaw set
    // before. The temporary code depends on `who` alone, and the service keeps a resend by the
    // same sender as one message, so a second accepted call for the same person and room adds no
    // row.
    return form(QStringLiteral("setchatonly"), {{"tempcode", "temporary_code_" + who},
                                                {"boxcode", box},
                                                {"parentcode", ""},
                                                {"message", QStringLiteral("숙제 안내")},
                                                {"usercode", who},
                                                {"roomcode", room},
                                                {"private", "0"},
                                                {"linkdatas", ""},
                                                {"attachedimages", ""},
                                                {"content_type", ""},
                                                {"attachedfiles", ""}});
  }
  // One change is wrapped as a list with one entry whose "res" holds the editor, the box and a
  // single changed field. For key "del_yn" and value "Y" this is the deletion of a box.
  FetchResult boxChange(const QString& editor, const QString& box, const char* key, const std::string& to) {
    Json res{{"editor", editor.toStdString()},
             {"boxcode", box.toStdString()},
             {"groupcode", group.toStdString()},
             {key, to}};
    return json(QStringLiteral("updatebox"), Json::array({Json{{"res", res}}}));
  }
  // Works like boxChange but is addressed by the answer's code, without box or group, so the
  // service has to find the box and its owner from the answer.
  FetchResult answerChange(const QString& editor, const QString& rescode, const char* key, const char* to) {
    Json res{{"editor", editor.toStdString()}, {"rescode", rescode.toStdString()}, {key, to}};
    return json(QStringLiteral("updateuserboxresponses"), Json::array({Json{{"res", res}}}));
  }
  // Here `who` is the person the answer belongs to, not always the one who sends it: an approver
  // writes into the owner's answer with the owner's code in this field and his own credential. The
  // comment is sent empty.
  FetchResult saveAnswer(const QString& rescode, const QString& box, const QString& who, const Json& entries,
                         const QString& status) {
    return form(QStringLiteral("setboxresponse"), {{"rescode", rescode},
                                                   {"boxcode", box},
                                                   {"groupcode", group},
                                                   {"usercode", who},
                                                   {"response", text(entries)},
                                                   {"tcomment", ""},
                                                   {"status", status},
                                                   {"del_yn", "N"}});
  }
  // An empty "no" asks for a new note. The writer may be empty too, in which case the service is
  // expected to enter the signed-in teacher.
  FetchResult note(const QString& writer, const QString& student) {
    return json(QStringLiteral("api/edr/createedractivitycontent/bulk"),
                Json{{"activityContentLst", Json::array({Json{{"no", ""},
                                                              {"activitycode", activity.toStdString()},
                                                              {"studentusercode", student.toStdString()},
                                                              {"writerusercode", writer.toStdString()},
                                                              {"content", "성실하게 참여함."},
                                                              {"displayorder", 0}}})}});
  }
  // The meaning of the parents depends on the kind: none for "main", activity codes for
  // "activitycontent" and record codes for "user". An empty modifydate sets no since mark.
  FetchResult recordRows(const QString& who, const char* kind, const Json& parents) {
    return json(QStringLiteral("api/edr/%1/changed").arg(QLatin1String(kind)),
                Json{{"usercode", who.toStdString()},
                     {"groupcode", group.toStdString()},
                     {"parentcodes", parents},
                     {"modifydate", ""}});
  }
  // A raw JSON body, for one that names a member twice.
  FetchResult rawJson(const QString& path, const QByteArray& body) {
    // A Json object keeps one value per key, so a body with a repeated key has to be written by
    // hand and sent as it is.
    return post(path, body, "application/json");
  }

  QString teacher2, vice, guardian, fieldTrip, approvalForm, draft, sharedForm, record, activity, message,
      lunchPhoto;
};

// One write of a member's client: the request naming `who` as the one who
// acts, the same naming her twice (when a field of the body does), and
// what in the store it changes.
struct Write {
  const char* what;
  // A pointer to member picks the person from the fixture. The loop reads it with this->*w.actor
  // and can then compare the code with student3.
  QString ContentRights::*actor;
  // The person named in the request is a parameter, apart from the credential. That lets one
  // lambda serve for the member herself, for another user naming her, and for the outsider naming
  // himself.
  std::function<FetchResult(ContentRights&, const QString& who)> send;
  // Sent under the member's own credential, so the repeated name is the one thing wrong with it.
  // Some rows repeat the same code and others add a different one; both must be refused.
  std::function<FetchResult(ContentRights&)> twice;  // nullptr: the actor is named inside a list
  // A snapshot of what the write touches, as text: a count, a column or a whole stored answer. It
  // has to change when the write succeeds, or the comparison after a refusal would prove nothing.
  std::function<QString(ContentRights&)> state;
  // With 200 here the status no longer shows a refusal, and the unchanged state is the check that
  // counts.
  int outsiderStatus = 403;  // a refusal some calls answer inside a 200
};

// The ways a stranger tries a write.
enum class Stranger { none, madeUp, revoked, forged, outsider, twice };

// The rows share one store and run in order, and each ends with the member's successful write.
// Later rows therefore see the earlier changes: the class room is already renamed and student3 has
// left it when the reactions are tried.
TEST_F(ContentRights, StrangersWritesAreRefusedAndChangeNothingUntilTheMemberMakesThem) {
  const std::vector<Write> writes = {
      {"a message in the class room", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) { return t.message_(who, t.classRoom); },
       [](ContentRights& t) {
         // The signed-in teacher comes first and student3 second, so a service that looked at the
         // first value alone would accept this.
         return t.form(QStringLiteral("setchatonly"), {{"usercode", t.teacher},
                                                       {"usercode", t.student3},
                                                       {"roomcode", t.classRoom},
                                                       {"message", "x"}});
       },
       [](ContentRights& t) { return *t.value("SELECT count(*) FROM chat_messages"); }},
      {"a notice of the class room", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("setchatarticle"), {{"method", "insert"},
                                                          {"articlecode", ""},
                                                          {"roomcode", t.classRoom},
                                                          {"usercode", who},
                                                          {"msgcode", t.message},
                                                          {"override", QStringLiteral("공지")},
                                                          {"state", "Y"}});
       },
       [](ContentRights& t) {
         // Both values are the signed-in teacher. The repetition is refused even though there is
         // no doubt who is meant.
         return t.form(QStringLiteral("setchatarticle"), {{"method", "insert"},
                                                          {"roomcode", t.classRoom},
                                                          {"usercode", t.teacher},
                                                          {"usercode", t.teacher},
                                                          {"msgcode", t.message}});
       },
       [](ContentRights& t) { return *t.value("SELECT count(*) FROM chat_articles"); }, 200},
      {"a read mark in the class room", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("setchatlastread"),
                       {{"usercode", who}, {"roomcode", t.classRoom}, {"lastread", "99999999"}});
       },
       [](ContentRights& t) {
         return t.form(QStringLiteral("setchatlastread"), {{"usercode", t.student1},
                                                           {"usercode", t.student2},
                                                           {"roomcode", t.classRoom},
                                                           {"lastread", "99999999"}});
       },
       [](ContentRights& t) {
         // group_concat joins the read marks of the whole room into one text, so a mark moved for
         // the wrong member would show as well.
         return *t.value("SELECT group_concat(lastread) FROM room_members WHERE roomcode = ?1",
                         {t.classRoom});
       }},
      {"the class room renamed", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The editor sits inside the JSON text of the roominfo field, not in a form field of its
         // own, which is why this row has no repeated variant.
         return t.form(QStringLiteral("updateroominfo"),
                       {{"roominfo", text(Json{{"editor", who.toStdString()},
                                               {"groupcode", t.group.toStdString()},
                                               {"roomcode", t.classRoom.toStdString()},
                                               {"roomname", "새 이름"},
                                               {"usermodifytime", "2024-05-01 09:00:00.000"}})}});
       },
       nullptr,
       [](ContentRights& t) {
         return *t.value("SELECT roomname FROM rooms WHERE roomcode = ?1", {t.classRoom});
       }},
      {"a member taken out of the class room", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.json(QStringLiteral("updateuserroominformation"),
                       Json::array({Json{{"editor", who.toStdString()},
                                         {"roomcode", t.classRoom.toStdString()},
                                         {"userroomour", ""},
                                         {"groupcode", t.group.toStdString()},
                                         {"usercode", t.student3.toStdString()},
                                         {"del_yn", "Y"},
                                         {"message", ""}}}));
       },
       nullptr,
       [](ContentRights& t) {
         // The row stays in the table and its del_yn turns to Y, so the flag is read here; a count
         // of members would not move.
         return *t.value("SELECT del_yn FROM room_members WHERE roomcode = ?1 AND usercode = ?2",
                         {t.classRoom, t.student3});
       }},
      {"a talk of two students", &ContentRights::student1,
       [](ContentRights& t, const QString&) {
         // The request names no actor, so the parameter is unused. The forged attempt comes from
         // student3 and the other from the outsider, and neither is among the two interlocutors.
         return t.form(QStringLiteral("makechatroom"),
                       {{"groupcode", t.group},
                        {"roomname", ""},
                        {"roomtype", "2"},
                        {"private", "0"},
                        {"private_information", "{}"},
                        {"interlocutors", text(Json::array({Json{{"usercode", t.student1.toStdString()}},
                                                            Json{{"usercode", t.student2.toStdString()}}}))},
                        {"feedbacktype", "0"}});
       },
       nullptr, [](ContentRights& t) { return *t.value("SELECT count(*) FROM rooms"); }},
      {"a reaction to a class-room message", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("setemotion"), {{"method", "insert"},
                                                      {"usercode", who},
                                                      {"parenttype", "MSG"},
                                                      {"parentcode", t.message},
                                                      {"origincode", t.classRoom},
                                                      {"emotioninfo", R"([{"expression":"👍"}])"},
                                                      {"emotioncode", ""},
                                                      {"del_yn", "N"}});
       },
       [](ContentRights& t) {
         // The same student twice, without the optional-looking fields: the repetition must be
         // reported ahead of anything else about the request.
         return t.form(QStringLiteral("setemotion"), {{"method", "insert"},
                                                      {"usercode", t.student1},
                                                      {"usercode", t.student1},
                                                      {"parenttype", "MSG"},
                                                      {"parentcode", t.message},
                                                      {"emotioninfo", R"([{"expression":"👍"}])"}});
       },
       [](ContentRights& t) { return *t.value("SELECT count(*) FROM reactions"); }},
      {"a schedule of the class room", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The person is named in two places, as sendercode and as usercode, and both follow
         // `who`. The parent and origin codes are sent as numbers here, unlike in the form calls.
         return t.json(QStringLiteral("setschedule"),
                       Json{{"sendercode", who.toStdString()},
                            {"method", "insert"},
                            {"usercode", who.toStdString()},
                            {"parent_type", "CHAT"},
                            {"parent_code", t.message.toLongLong()},
                            {"origin_code", t.classRoom.toLongLong()},
                            {"schedules", Json::array({Json{{"title", "현장체험학습"},
                                                            {"start", "2024-05-03 09:00:00.000"},
                                                            {"end", "2024-05-03 15:00:00.000"}}})}});
       },
       [](ContentRights& t) {
         // Written as raw text to repeat sendercode, first the teacher and then student1. With the
         // last value winning, as in many JSON readers, the teacher's credential would no longer
         // match the name.
         return t.rawJson(
             QStringLiteral("setschedule"),
             R"({"sendercode":")" + t.teacher.toUtf8() + R"(","sendercode":")" + t.student1.toUtf8() +
                 R"(","method":"insert","usercode":")" + t.teacher.toUtf8() +
                 R"(","parent_type":"CHAT","parent_code":1,"schedules":[{"start":"2024-05-03"}]})");
       },
       [](ContentRights& t) { return *t.value("SELECT count(*) FROM schedules"); }},
      {"a box document saved", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("savebox"), {{"boxcode", "temporary_boxcode_1"},
                                                   {"groupcode", t.group},
                                                   {"usercode", who},
                                                   {"type", "PUBLIC"},
                                                   {"title", QStringLiteral("새 문서")},
                                                   {"tags", "[]"},
                                                   {"desc", ""},
                                                   {"contents", "[]"},
                                                   {"options", "[]"},
                                                   {"canvas", ""},
                                                   {"status", ""},
                                                   {"del_yn", "N"}});
       },
       [](ContentRights& t) {
         // The order is turned round here: student1 first and the signed-in teacher last, so a
         // service that took the last value alone would accept it.
         return t.form(QStringLiteral("savebox"), {{"boxcode", "temporary_boxcode_2"},
                                                   {"groupcode", t.group},
                                                   {"usercode", t.student1},
                                                   {"usercode", t.teacher},
                                                   {"tags", "[]"},
                                                   {"contents", "[]"},
                                                   {"options", "[]"}});
       },
       [](ContentRights& t) { return *t.value("SELECT count(*) FROM boxes"); }},
      {"a box message sent to a student", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The receivers are a plain list of user codes in one form field. The temporary box code
         // differs from the ones of the row above, so the two writes cannot be taken for the same
         // box.
         return t.form(QStringLiteral("setboxmessage"),
                       {{"boxcode", "temporary_boxcode_3"},
                        {"groupcode", t.group},
                        {"usercode", who},
                        {"type", "BOXMESSAGE"},
                        {"title", QStringLiteral("가정통신문")},
                        {"tags", "[]"},
                        {"desc", ""},
                        {"properties", ""},
                        {"contents", "[]"},
                        {"options", "[]"},
                        {"canvas", ""},
                        {"status", ""},
                        {"del_yn", "N"},
                        {"receivers", text(Json::array({t.student1.toStdString()}))},
                        {"formboxresponse", ""}});
       },
       [](ContentRights& t) {
         return t.form(QStringLiteral("setboxmessage"), {{"groupcode", t.group},
                                                         {"usercode", t.teacher},
                                                         {"usercode", t.teacher},
                                                         {"tags", "[]"},
                                                         {"contents", "[]"},
                                                         {"options", "[]"},
                                                         {"receivers", "[]"}});
       },
       [](ContentRights& t) {
         // Both counts go into one text, such as 5/9, so a box stored without its answers, or
         // answers stored without a box, would also count as a change.
         return *t.value(
             "SELECT (SELECT count(*) FROM boxes) || '/' || (SELECT count(*) FROM box_responses)");
       }},
      {"a student's answer to the field-trip box", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         // The answer's code is looked up when the request is sent. The person named and the
         // answer's owner are the same for the member, while the outsider names himself on an
         // answer that is student1's.
         return t.saveAnswer(t.answerOf(t.fieldTrip, t.student1), t.fieldTrip, who,
                             Json::array({Json{{"index", 0}, {"value", "참가합니다"}}}),
                             QStringLiteral("DONE"));
       },
       [](ContentRights& t) {
         return t.form(QStringLiteral("setboxresponse"), {{"rescode", t.answerOf(t.fieldTrip, t.student1)},
                                                          {"boxcode", t.fieldTrip},
                                                          {"usercode", t.student1},
                                                          {"usercode", t.student1},
                                                          {"response", "[]"}});
       },
       [](ContentRights& t) { return t.answerData(t.answerOf(t.fieldTrip, t.student1)); }},
      {"the owner's draft deleted", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) { return t.boxChange(who, t.draft, "del_yn", "Y"); }, nullptr,
       [](ContentRights& t) { return *t.value("SELECT del_yn FROM boxes WHERE boxcode = ?1", {t.draft}); },
       200},
      {"the teacher's comment on an answer", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The comment goes to student2's answer, while the row above changed student1's, so the
         // two snapshots do not mix.
         return t.answerChange(who, t.answerOf(t.fieldTrip, t.student2), "tcomment", "잘했어요");
       },
       nullptr, [](ContentRights& t) { return t.answerData(t.answerOf(t.fieldTrip, t.student2)); }, 200},
      {"a note in the class record", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) { return t.note(who, t.student1); }, nullptr,
       [](ContentRights& t) {
         // Counting the notes is enough here because an accepted request adds a row and does not
         // alter an existing one.
         return *t.value("SELECT count(*) FROM edr_rows WHERE kind = 'activitycontent'");
       }},
      {"a member taken out of the class record", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.json(QStringLiteral("api/edr/removeedruser"), Json{{"editor", who.toStdString()},
                                                                     {"edrcode", t.record.toStdString()},
                                                                     {"groupcode", t.group.toStdString()},
                                                                     {"usercode", t.student3.toStdString()}});
       },
       [](ContentRights& t) {
         // The editor is repeated with the same code, in raw text for the same reason as in the
         // schedule row.
         return t.rawJson(QStringLiteral("api/edr/removeedruser"),
                          R"({"editor":")" + t.teacher.toUtf8() + R"(","editor":")" + t.teacher.toUtf8() +
                              R"(","edrcode":")" + t.record.toUtf8() + R"(","groupcode":")" +
                              t.group.toUtf8() + R"(","usercode":")" + t.student3.toUtf8() + R"("})");
       },
       [](ContentRights& t) {
         // The student may be listed in more than one record, so the flags of all her rows are
         // joined; a removal from any of them changes the text.
         return *t.value("SELECT group_concat(del_yn) FROM edr_rows WHERE kind = 'user' AND subject = ?1",
                         {t.student3});
       }},
      {"photos of a school meal", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The picture name comes from the upload in SetUp, so the request refers to a file the
         // service has stored. Both editor and usercode follow `who`.
         return t.form(QStringLiteral("set_meal_article"),
                       {{"method", "modify"},
                        {"editor", who},
                        {"usercode", who},
                        {"articlecode", ""},
                        {"groupcode", t.group},
                        {"mealcode", "202403041"},
                        {"description", ""},
                        {"override_images",
                         QStringLiteral(R"([{"content_type":"IMAGE","filename":"%1"}])").arg(t.lunchPhoto)},
                        {"state", "Y"}});
       },
       [](ContentRights& t) {
         return t.form(QStringLiteral("set_meal_article"), {{"editor", t.teacher},
                                                            {"editor", t.student1},
                                                            {"groupcode", t.group},
                                                            {"mealcode", "202403041"}});
       },
       [](ContentRights& t) {
         // Before the first accepted write there is no row for this meal. coalesce then gives '-',
         // so the query still returns a value that can be dereferenced and compared.
         return *t.value(
             "SELECT coalesce((SELECT override_images FROM meal_articles WHERE mealcode = ?1), '-')",
             {QStringLiteral("202403041")});
       }},
  };

  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    const QString actor = this->*w.actor;
    // Another member of the school, the member named under his credential.
    const QString other = actor == student3 ? student2 : student3;
    // The credential is issued for the right person and then revoked, so the revocation is the one
    // reason left to refuse it.
    const QString revoked = tixo::test::mintCredential(data_.path(), actor);
    ASSERT_TRUE(tixo::test::revokeMintedCredential(data_.path(), revoked));
    // Taken once per row and compared after each attempt, so a change slipped in by any stranger
    // shows, and it stays visible for the attempts after it.
    const QString before = w.state(*this);
    for (const Stranger how : {Stranger::none, Stranger::madeUp, Stranger::revoked, Stranger::forged,
                               Stranger::outsider, Stranger::twice}) {
      FetchResult answer;
      int status = 0;
      const char* reason = nullptr;
      switch (how) {
        case Stranger::none:
          // An empty code presents no credential at all, which the service must tell apart from an
          // unknown one by the reason "missing".
          actAs({});
          answer = w.send(*this, actor);
          status = 401;
          reason = "missing";
          break;
        case Stranger::madeUp:
          presentRaw(kMadeUp);
          answer = w.send(*this, actor);
          status = 401;
          reason = "unknown";
          break;
        case Stranger::revoked:
          presentRaw(revoked);
          answer = w.send(*this, actor);
          status = 401;
          reason = "revoked";
          break;
        case Stranger::forged:
          // A valid credential of another pupil with the member's name in the body. The answer is
          // 403 and not 401, because the service knows the caller and rejects what he claims.
          actAs(other);
          answer = w.send(*this, actor);
          status = 403;
          break;
        case Stranger::outsider:
          actAs(kOutsider);
          // The outsider is honest about his name, so the name check passes and the refusal has to
          // come from the rights on the room, box or record. Some calls report that inside a 200,
          // hence the status taken from the row.
          answer = w.send(*this, kOutsider);
          status = w.outsiderStatus;
          break;
        case Stranger::twice:
          // continue leaves this round of the loop and not just the switch. A break would go on to
          // the checks below with an answer that was never fetched and an expected status of 0.
          if (!w.twice) continue;
          // Signed in as the member herself, so nothing but the repeated name can cause the 400.
          actAs(actor);
          answer = w.twice(*this);
          status = 400;
          reason = "repeated";
          break;
      }
      EXPECT_EQ(answer.status, status) << int(how) << ": " << answer.body.left(300).toStdString();
      // The forged and outsider cases leave the reason null, and then only the status and the
      // store are checked.
      if (reason) {
        EXPECT_EQ(reasonOf(answer), reason) << int(how);
      }
      EXPECT_EQ(w.state(*this).toStdString(), before.toStdString())
          << int(how) << ": " << answer.body.left(300).toStdString();
    }
    // The member herself.
    actAs(actor);
    // The same request that was refused above must now go through, which shows that the earlier
    // refusals were about the caller and not about a malformed body.
    const FetchResult answer = w.send(*this, actor);
    EXPECT_EQ(answer.status, 200) << answer.body.left(300).toStdString();
    // The state has to differ now; if it did not, the query would be looking at the wrong place
    // and the checks above would be empty.
    EXPECT_NE(w.state(*this).toStdString(), before.toStdString()) << answer.body.left(300).toStdString();
  }
}

// What a member's client reads, asked in her name by strangers: nothing.
TEST_F(ContentRights, StrangersReadNothingInAMembersName) {
  // Like Write but without a state, since a read leaves nothing to compare: what counts is that
  // strangers get a refusal status and the member gets 200.
  struct Read {
    const char* what;
    QString ContentRights::*actor;
    std::function<FetchResult(ContentRights&, const QString& who)> send;
  };
  const Read reads[] = {
      {"her messages", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         return t.json(QStringLiteral("getchat2Gzip"),
                       Json{{"chatcode", "0"}, {"usercode", who.toStdString()}});
       }},
      {"her rooms", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.json(QStringLiteral("getroom3Gzip"),
                       Json{{"usercode", who.toStdString()}, {"groupcode", "all"}, {"modifydate", ""}});
       }},
      {"her one-to-one room", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         // This is the room of a pair, not the class room, so a classmate has no claim to it even
         // under his own name.
         return t.form(QStringLiteral("getroombyroomcode"), {{"usercode", who}, {"roomcode", t.pair}});
       }},
      {"the class room's notices", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("getarticles"),
                       {{"sendercode", who}, {"roomcode", t.classRoom}, {"modifydate", ""}});
       }},
      {"the class room's reactions", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         return t.form(QStringLiteral("getemotion"), {{"usercode", who},
                                                      {"parenttype", "MSG"},
                                                      {"parentcode", ""},
                                                      {"origincode", t.classRoom},
                                                      {"modifydate", ""}});
       }},
      {"her schedules", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // The asker and the person whose schedules are wanted are separate fields; here both are
         // `who`, as in a client that asks for its own.
         return t.json(QStringLiteral("getchatschedule2Gzip"),
                       Json{{"sendercode", who.toStdString()}, {"usercode", who.toStdString()}});
       }},
      {"her boxes", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         return t.json(
             QStringLiteral("getboxGzip"),
             Json{{"groupcode", t.group.toStdString()}, {"usercode", who.toStdString()}, {"modifydate", ""}});
       }},
      {"her received boxes", &ContentRights::student1,
       [](ContentRights& t, const QString& who) {
         return t.json(
             QStringLiteral("getreceivedboxesGzip"),
             Json{{"groupcode", t.group.toStdString()}, {"usercode", who.toStdString()}, {"modifydate", ""}});
       }},
      {"the answers to her box", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) {
         // sendercode is the one who asks and follows `who`, while usercode stays the teacher,
         // whose box it is.
         return t.json(QStringLiteral("getboxresponsesGzip"), Json{{"sendercode", who.toStdString()},
                                                                   {"boxcode", t.fieldTrip.toStdString()},
                                                                   {"groupcode", t.group.toStdString()},
                                                                   {"usercode", t.teacher.toStdString()},
                                                                   {"modifydate", ""}});
       }},
      {"the class record", &ContentRights::teacher,
       [](ContentRights& t, const QString& who) { return t.recordRows(who, "main", Json::array()); }},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.what);
    const QString actor = this->*r.actor;
    const QString revoked = tixo::test::mintCredential(data_.path(), actor);
    ASSERT_TRUE(tixo::test::revokeMintedCredential(data_.path(), revoked));
    // Each pair joins a credential to the reason its refusal must give. The empty string means
    // that no credential is presented, and the revoked one belongs to the very member named in the
    // request.
    const std::pair<QString, const char*> unauthorized[] = {
        {QString(), "missing"}, {kMadeUp, "unknown"}, {revoked, "revoked"}};
    for (const auto& [credential, reason] : unauthorized) {
      presentRaw(credential);
      const FetchResult answer = r.send(*this, actor);
      EXPECT_EQ(answer.status, 401) << reason;
      EXPECT_EQ(reasonOf(answer), reason);
    }
    // The other person must differ from the actor, otherwise the request would be genuine and
    // answered with 200.
    actAs(actor == student3 ? student2 : student3);
    const FetchResult forged = r.send(*this, actor);
    EXPECT_EQ(forged.status, 403) << forged.body.left(200).toStdString();
    // The reason "actor" shows that the mismatch between credential and name was found, and not
    // some missing right on the room or box.
    EXPECT_EQ(reasonOf(forged), "actor");
    actAs(actor);
    // The control case: the same body under the member's own credential is answered, so the
    // refusals above did not come from the request itself.
    EXPECT_EQ(r.send(*this, actor).status, 200);
  }
}

struct Ask {
  const char* what;
  QString ContentRights::*who;  // whose credential the request presents
  // Unlike in Write, the lambda itself decides whom the body names, so a row can put a different
  // name in the body than the one in `who`.
  std::function<FetchResult(ContentRights&)> send;
  int status;
  // An optional second check on the answer and the store, needed above all where a refusal arrives
  // with status 200. Left out, the status alone decides.
  std::function<bool(ContentRights&, const FetchResult&)> holds = nullptr;
};

// Signs in before each row and sends the rows in order over one store, so a row may rely on what
// an earlier one changed. The checks do not stop the loop: after a failed row the later ones still
// run and may fail as a consequence.
void runTable(ContentRights& t, const std::vector<Ask>& asks) {
  for (const Ask& ask : asks) {
    // The member access in ask.who binds first, so this reads the fixture's field that the pointer
    // in the row selects.
    t.actAs(t.*ask.who);
    const FetchResult answer = ask.send(t);
    EXPECT_EQ(answer.status, ask.status) << ask.what << ": " << answer.body.left(300).toStdString();
    if (ask.holds) {
      EXPECT_TRUE(ask.holds(t, answer)) << ask.what << ": " << answer.body.left(300).toStdString();
    }
  }
}

// The demo's approval form: the teacher owns it, the other teacher holds the
// first position of its sequence, the second is not chosen yet; its content
// is filled in the owner's answer and both slots are empty. The field-trip
// box went to the teacher's students.
TEST_F(ContentRights, BoxesFollowTheirOwnerApproversAndAnswerers) {
  // The codes are looked up before the table is built, and the lambdas capture them by reference.
  // They stay valid because runTable finishes inside this function.
  const QString ownerAnswer = answerOf(approvalForm, teacher);
  const QString approverAnswer = answerOf(approvalForm, teacher2);
  const QString s1Answer = answerOf(fieldTrip, student1);
  ASSERT_FALSE(ownerAnswer.isEmpty() || approverAnswer.isEmpty() || s1Answer.isEmpty());
  // The owner's first entry as it stood before any write. Later rows compare with it to show that
  // the document being approved was not altered.
  const Json content = entryValue(ownerAnswer, 0);
  // Builds the check for a refused completion: the entry must say forbidden and the box must still
  // have the given status. The inner lambda copies `expected`, since the parameter is gone by the
  // time the check runs.
  const auto status = [](const QString& expected) {
    return [expected](ContentRights& t, const FetchResult& r) {
      return result(r) == "forbidden" && t.boxField(t.approvalForm, "status") == expected;
    };
  };
  const QString before = boxField(approvalForm, "status");
  // The order of the rows matters: completion is tried before any signature and again after the
  // first one, and the answer checks rely on student1's answer being UNREAD until she saves it
  // herself.
  runTable(
      *this,
      {
          // An approval completes only with every position's own signature.
          {"the approver completes the approval before anyone signed", &ContentRights::teacher2,
           [](ContentRights& t) { return t.boxChange(t.teacher2, t.approvalForm, "status", "APPROVED"); },
           200, status(before)},
          {"the owner completes it before anyone signed", &ContentRights::teacher,
           [](ContentRights& t) { return t.boxChange(t.teacher, t.approvalForm, "status", "APPROVED"); }, 200,
           status(before)},
          {"the approver signs his position", &ContentRights::teacher2,
           [&](ContentRights& t) {
             // The entry with index 2 is the slot of the first position, which is his, and the
             // signature names his own code. The next row tries completion again and must still
             // fail, as the slot with index 3 is empty.
             return t.saveAnswer(approverAnswer, t.approvalForm, t.teacher2,
                                 Json::array({Json{{"signature_usercode", t.teacher2.toStdString()},
                                                   {"pageindex", 1},
                                                   {"index", 2},
                                                   {"parentindex", 1},
                                                   {"name", "결재1"},
                                                   {"value", "<svg>teacher2</svg>"}}}),
                                 QStringLiteral("DONE"));
           },
           200},
          {"the approver completes it while the second position is still open", &ContentRights::teacher2,
           [](ContentRights& t) { return t.boxChange(t.teacher2, t.approvalForm, "status", "APPROVED"); },
           200, status(before)},
          {"the approver signs in the name of the next position", &ContentRights::teacher2,
           [&](ContentRights& t) {
             // He writes into his own answer but at index 3, the slot of the next position. Naming
             // himself as the signer does not help; the whole save is refused.
             return t.saveAnswer(approverAnswer, t.approvalForm, t.teacher2,
                                 Json::array({Json{{"signature_usercode", t.teacher2.toStdString()},
                                                   {"index", 3},
                                                   {"parentindex", 1},
                                                   {"value", "<svg>x</svg>"}}}),
                                 QStringLiteral("DONE"));
           },
           403},
          // The approver's write of the owner's answer (the document being
          // signed) changes his own slot only.
          {"the approver rewrites the owner's answer while he signs", &ContentRights::teacher2,
           [&](ContentRights& t) {
             // Three entries are sent and one is taken over. Index 0 with the changed trip is
             // dropped, index 2 gets his signature, and index 3 is dropped because it is the next
             // position's slot. The call still answers 200, so the stored entries must be read to
             // see this.
             return t.saveAnswer(
                 ownerAnswer, t.approvalForm, t.teacher,
                 Json::array({Json{{"index", 0}, {"value", "제주도 여행 (한 달)"}},
                              Json{{"index", 2}, {"parentindex", 1}, {"value", "<svg>teacher2</svg>"}},
                              Json{{"index", 3}, {"parentindex", 1}, {"value", "<svg>forged</svg>"}}}),
                 QStringLiteral("DONE"));
           },
           200,
           [&](ContentRights& t, const FetchResult&) {
             // is_null asks for an entry that is present and has no value. Were entry 3 missing,
             // entryValue would return "-" and the check would fail.
             return t.entryValue(ownerAnswer, 0) == content &&
                    t.entryValue(ownerAnswer, 2) == Json("<svg>teacher2</svg>") &&
                    t.entryValue(ownerAnswer, 3).is_null();
           }},
          {"a student writes into the owner's answer", &ContentRights::student1,
           [&](ContentRights& t) {
             // The approver's write of this answer is filtered, but a student without any position
             // in the sequence is refused outright.
             return t.saveAnswer(ownerAnswer, t.approvalForm, t.teacher,
                                 Json::array({Json{{"index", 0}, {"value", "forged"}}}), QString());
           },
           403,
           [&](ContentRights& t, const FetchResult&) { return t.entryValue(ownerAnswer, 0) == content; }},
          {"a student opens an answer of the approval form for a classmate", &ContentRights::student1,
           [](ContentRights& t) {
             // A temporary code asks for a new answer, and it is meant for student3 while student1
             // is signed in. The check then looks for any answer of student3 to this form, since
             // no stored code exists to look up.
             return t.saveAnswer(QStringLiteral("temporary_code_1"), t.approvalForm, t.student3,
                                 Json::array(), QString());
           },
           403,
           [](ContentRights& t, const FetchResult&) {
             return t.answerOf(t.approvalForm, t.student3).isEmpty();
           }},

          // Only the owner deletes a box or changes its type.
          {"the approver deletes the approval form", &ContentRights::teacher2,
           [](ContentRights& t) { return t.boxChange(t.teacher2, t.approvalForm, "del_yn", "Y"); }, 200,
           [](ContentRights& t, const FetchResult& r) {
             // The refusal is in the entry, so both parts are needed: the result shows that it was
             // reported, the stored flag that it was obeyed.
             return result(r) == "forbidden" && t.boxField(t.approvalForm, "del_yn") == "N";
           }},
          {"the approver changes its type", &ContentRights::teacher2,
           [](ContentRights& t) { return t.boxChange(t.teacher2, t.approvalForm, "type", "PUBLIC"); }, 200,
           [](ContentRights& t, const FetchResult& r) {
             // The stored type must still be the original one. A change to PUBLIC would open the
             // form to the whole group.
             return result(r) == "forbidden" && t.boxField(t.approvalForm, "type") == "FORM_BOXMESSAGE";
           }},
          {"a receiver deletes the field-trip box", &ContentRights::student1,
           [](ContentRights& t) { return t.boxChange(t.student1, t.fieldTrip, "del_yn", "Y"); }, 200,
           [](ContentRights& t, const FetchResult& r) {
             return result(r) == "forbidden" && t.boxField(t.fieldTrip, "del_yn") == "N";
           }},
          {"a receiver changes its type", &ContentRights::student1,
           [](ContentRights& t) { return t.boxChange(t.student1, t.fieldTrip, "type", "PUBLIC"); }, 200,
           [](ContentRights& t, const FetchResult& r) {
             return result(r) == "forbidden" && t.boxField(t.fieldTrip, "type") == "BOXMESSAGE";
           }},
          {"a stranger to the box deletes it", &ContentRights::guardian,
           [](ContentRights& t) { return t.boxChange(t.guardian, t.fieldTrip, "del_yn", "Y"); }, 200,
           [](ContentRights& t, const FetchResult& r) {
             return result(r) == "forbidden" && t.boxField(t.fieldTrip, "del_yn") == "N";
           }},
          {"the owner deletes it in a receiver's name", &ContentRights::teacher,
           [](ContentRights& t) { return t.boxChange(t.student1, t.fieldTrip, "del_yn", "Y"); }, 403,
           [](ContentRights& t, const FetchResult&) { return t.boxField(t.fieldTrip, "del_yn") == "N"; }},

          // A member changes her own answers only; the comment is the
          // reviewers'.
          {"a classmate marks another's answer done", &ContentRights::student2,
           [&](ContentRights& t) { return t.answerChange(t.student2, s1Answer, "status", "DONE"); }, 200,
           [&](ContentRights& t, const FetchResult& r) {
             // The change is sent under the classmate's own name, so the name check passes and the
             // refusal rests on whose answer it is.
             return result(r) == "forbidden" && t.answerField(s1Answer, "status") == "UNREAD";
           }},
          {"a classmate draws on another's answer", &ContentRights::student2,
           [&](ContentRights& t) {
             return t.answerChange(t.student2, s1Answer, "sketch", R"([{"page":1}])");
           },
           200,
           [&](ContentRights& t, const FetchResult& r) {
             // The untouched answer holds an empty sketch list, so comparing with an empty array
             // shows that nothing was drawn.
             return result(r) == "forbidden" && t.answerField(s1Answer, "sketch") == Json::array();
           }},
          {"a classmate overwrites another's answer", &ContentRights::student2,
           [&](ContentRights& t) {
             // This time the classmate names student1 as the answer's owner. The form call refuses
             // with a 403 instead of an entry marked forbidden.
             return t.saveAnswer(s1Answer, t.fieldTrip, t.student1,
                                 Json::array({Json{{"index", 0}, {"value", "불참"}}}),
                                 QStringLiteral("DONE"));
           },
           403,
           [&](ContentRights& t, const FetchResult&) {
             // UNREAD is still expected here because student1 first saves her answer further down;
             // moving that row up would break this check.
             return t.answerField(s1Answer, "status") == "UNREAD";
           }},
          {"a student writes the teacher's comment on her own answer", &ContentRights::student1,
           [&](ContentRights& t) { return t.answerChange(t.student1, s1Answer, "tcomment", "참 잘했어요"); },
           200,
           [&](ContentRights& t, const FetchResult& r) {
             return result(r) == "forbidden" && t.answerField(s1Answer, "tcomment") != Json("참 잘했어요");
           }},
          {"a student saves her answer with a comment of her own", &ContentRights::student1,
           [&](ContentRights& t) {
             // The comment travels with an otherwise proper save. The service must store the
             // answer and leave out the comment, so the call succeeds and the check looks at both
             // fields.
             return t.form(QStringLiteral("setboxresponse"), {{"rescode", s1Answer},
                                                              {"boxcode", t.fieldTrip},
                                                              {"groupcode", t.group},
                                                              {"usercode", t.student1},
                                                              {"response", R"([{"index":0,"value":"참가"}])"},
                                                              {"tcomment", QStringLiteral("참 잘했어요")},
                                                              {"status", "DONE"}});
           },
           200,
           [&](ContentRights& t, const FetchResult&) {
             return t.answerField(s1Answer, "status") == "DONE" &&
                    t.answerField(s1Answer, "tcomment") != Json("참 잘했어요");
           }},
          {"the owner comments on it", &ContentRights::teacher,
           [&](ContentRights& t) { return t.answerChange(t.teacher, s1Answer, "tcomment", "좋아요"); }, 200,
           [&](ContentRights& t, const FetchResult& r) {
             // The same field that was refused to the student twice above is accepted from the
             // box's owner, on the same answer.
             return result(r) == "updated" && t.answerField(s1Answer, "tcomment") == "좋아요";
           }},
          {"the owner changes its type", &ContentRights::teacher,
           [](ContentRights& t) { return t.boxChange(t.teacher, t.fieldTrip, "type", "FORM_BOXMESSAGE"); },
           200,
           [](ContentRights& t, const FetchResult& r) {
             // Placed last because an earlier row expects the type to be BOXMESSAGE still.
             return result(r) == "updated" && t.boxField(t.fieldTrip, "type") == "FORM_BOXMESSAGE";
           }},
      });
}

// The support user's box notices: a one-to-one room of the support user
// and a member is made by any member of the group; a notice in the support
// user's name is stored only for one who acts on the box (its owner, an
// approver), into such a room of one of the box's people.
TEST_F(ContentRights, TheSupportUsersNoticesComeFromThoseWhoActOnTheBox) {
  // The teacher makes the room for two others, the support user and student1, and is not one of
  // its interlocutors.
  actAs(teacher);
  const FetchResult made =
      form(QStringLiteral("makechatroom"),
           {{"groupcode", group},
            {"roomname", ""},
            {"roomtype", "2"},
            {"private", "3"},
            {"private_information",
             text(Json{{"usercode1", kSupportUser.toStdString()}, {"usercode2", student1.toStdString()}})},
            {"interlocutors", text(Json::array({Json{{"usercode", kSupportUser.toStdString()}},
                                                Json{{"usercode", student1.toStdString()}}}))},
            {"feedbacktype", "0"}});
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  // The room code may come as a number or as a string; dump() followed by removing the quotes
  // gives the same text for both.
  const QString room = QString::fromStdString(parsed(made).dump()).remove(QLatin1Char('"'));
  // Counts the messages in the support user's name in this one room. It copies the room code, so
  // the copies placed in the table do not depend on the local variable.
  const auto notices = [room](ContentRights& t) {
    return t.value("SELECT count(*) FROM chat_messages WHERE roomcode = ?1 AND usercode = '1'", {room})
        .value_or(QString());
  };
  // The count must stay at 0 through the refused rows and reach 1 with the last, so the accepted
  // notice has to come at the end. The attempt into the class room checks its status alone, as the
  // count does not cover that room.
  runTable(*this,
           {
               {"a student's notice in the support user's name", &ContentRights::student1,
                [room](ContentRights& t) { return t.message_(kSupportUser, room, t.fieldTrip); }, 403,
                [notices](ContentRights& t, const FetchResult&) { return notices(t) == "0"; }},
               {"the owner's notice of a box she does not act on", &ContentRights::teacher,
                [room](ContentRights& t) { return t.message_(kSupportUser, room, t.sharedForm); }, 403,
                [notices](ContentRights& t, const FetchResult&) { return notices(t) == "0"; }},
               {"a notice without a box", &ContentRights::teacher,
                [room](ContentRights& t) { return t.message_(kSupportUser, room); }, 403,
                [notices](ContentRights& t, const FetchResult&) { return notices(t) == "0"; }},
               {"a notice of the field-trip box into the class room", &ContentRights::teacher,
                [](ContentRights& t) { return t.message_(kSupportUser, t.classRoom, t.fieldTrip); }, 403},
               {"a student's room with the support user, made by a stranger to the group",
                &ContentRights::guardian,
                [](ContentRights& t) {
                  // The guardian names a group she does not belong to, so membership of the group
                  // in the request is what must decide, not membership of some group.
                  return t.form(QStringLiteral("makechatroom"),
                                {{"groupcode", QStringLiteral("424242")},
                                 {"private", "3"},
                                 {"private_information", text(Json{{"usercode1", kSupportUser.toStdString()},
                                                                   {"usercode2", t.student2.toStdString()}})},
                                 {"interlocutors", "[]"}});
                },
                403},
               {"the owner's notice of the field-trip box to her student", &ContentRights::teacher,
                [room](ContentRights& t) { return t.message_(kSupportUser, room, t.fieldTrip); }, 200,
                [notices](ContentRights& t, const FetchResult&) { return notices(t) == "1"; }},
           });
}

// School records: the group's teachers read them; a student or guardian
// reads none of them; a note is written only by a teacher of the record
// (its owner, and the other teacher, whom its permission names; not the
// vice principal, a teacher of the group only).
TEST_F(ContentRights, SchoolRecordsAreTheirTeachersOnly) {
  // The number of notes before any row has run. The refused writes compare with it, so they all
  // have to come before the rows that add a note.
  const QString notes = *value("SELECT count(*) FROM edr_rows WHERE kind = 'activitycontent'");
  // An optional equals the text only if it holds a value, so a query that returned nothing would
  // fail this check instead of passing it.
  const auto unchanged = [notes](ContentRights& t, const FetchResult&) {
    return t.value("SELECT count(*) FROM edr_rows WHERE kind = 'activitycontent'") == notes;
  };
  // Looks for two pieces of text in the refused body. Rows further down show that the record's
  // title and the notes' wording do appear for a teacher, so their absence here means something.
  const auto readsNothing = [](ContentRights&, const FetchResult& r) {
    return !r.body.contains("학생은") && !r.body.contains("학교생활기록부");
  };
  std::vector<Ask> asks;
  const std::array<QString ContentRights::*, 2> readers{&ContentRights::student1, &ContentRights::guardian};
  for (QString ContentRights::*reader : readers) {
    // The lambda copies `reader`, because the row is kept in the list and runs after the loop
    // variable has gone.
    asks.push_back({"a student or guardian reads the record documents", reader,
                    [reader](ContentRights& t) { return t.recordRows(t.*reader, "main", Json::array()); },
                    403, readsNothing});
    asks.push_back({"... the notes of an activity", reader,
                    [reader](ContentRights& t) {
                      // Notes are asked for by activity and, below, members by record, so each
                      // kind is refused even when the caller knows the right parent code.
                      return t.recordRows(t.*reader, "activitycontent",
                                          Json::array({t.activity.toStdString()}));
                    },
                    403, readsNothing});
    asks.push_back({"... the record's members", reader,
                    [reader](ContentRights& t) {
                      return t.recordRows(t.*reader, "user", Json::array({t.record.toStdString()}));
                    },
                    403, readsNothing});
    // The caller names herself as the writer, which is true, so the refusal rests on her role and
    // not on a false name.
    asks.push_back({"... writes a note of her own", reader,
                    [reader](ContentRights& t) { return t.note(t.*reader, t.student1); }, 403, unchanged});
  }
  const std::vector<Ask> more = {
      {"a student writes a note in the teacher's name", &ContentRights::student1,
       [](ContentRights& t) { return t.note(t.teacher, t.student2); }, 403, unchanged},
      {"another teacher of the group reads the record", &ContentRights::vice,
       [](ContentRights& t) { return t.recordRows(t.vice, "main", Json::array()); }, 200,
       [](ContentRights&, const FetchResult& r) { return r.body.contains("학교생활기록부"); }},
      {"another teacher of the group writes a note in it", &ContentRights::vice,
       [](ContentRights& t) { return t.note(t.vice, t.student1); }, 403, unchanged},
      {"another teacher of the group takes a member out of it", &ContentRights::vice,
       [](ContentRights& t) {
         // The vice principal may read the record as a teacher of the group, but changing its
         // members takes a right on the record itself.
         return t.json(QStringLiteral("api/edr/removeedruser"), Json{{"editor", t.vice.toStdString()},
                                                                     {"edrcode", t.record.toStdString()},
                                                                     {"groupcode", t.group.toStdString()},
                                                                     {"usercode", t.student1.toStdString()}});
       },
       403,
       [](ContentRights& t, const FetchResult&) {
         // student1 is used and not student3, and her row must still carry the flag N after the
         // refusal.
         return t.value("SELECT del_yn FROM edr_rows WHERE kind = 'user' AND subject = ?1", {t.student1}) ==
                "N";
       }},
      {"the record's teacher reads its notes", &ContentRights::teacher,
       [](ContentRights& t) {
         // The reply must contain the wording that readsNothing looks for, which confirms that the
         // student's and guardian's checks test for text that really occurs.
         return t.recordRows(t.teacher, "activitycontent", Json::array({t.activity.toStdString()}));
       },
       200, [](ContentRights&, const FetchResult& r) { return r.body.contains("학생은"); }},
      {"the teacher the record's permission names writes a note in it", &ContentRights::teacher2,
       [](ContentRights& t) { return t.note(t.teacher2, t.student2); }, 200,
       [notes](ContentRights& t, const FetchResult&) {
         // From here on the count differs from the starting number, so no row that uses
         // `unchanged` may follow.
         return t.value("SELECT count(*) FROM edr_rows WHERE kind = 'activitycontent'") !=
                std::optional<QString>(notes);
       }},
      {"the record's teacher writes a note without naming herself", &ContentRights::teacher,
       [](ContentRights& t) { return t.note(QString(), t.student1); }, 200,
       [](ContentRights& t, const FetchResult&) {
         // The note was sent without a writer. The row with the highest number is the one just
         // added, and it must carry the signed-in teacher's code.
         return t.value(
                    "SELECT json_extract(data, '$.writerusercode') FROM edr_rows WHERE kind = "
                    "'activitycontent' "
                    "ORDER BY no DESC LIMIT 1") == t.teacher;
       }},
  };
  // The readers' rows stay in front and the successful writes at the end, which the comparisons
  // with the starting number need.
  asks.insert(asks.end(), more.begin(), more.end());
  runTable(*this, asks);
}

}  // namespace
