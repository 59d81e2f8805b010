// The membership side of localservice rests on the caller's login
// credential: who calls is the credential's user, never a code the body
// names, and what she may do to other members follows from her place in
// the group the service holds. Tables of tries over HTTP on loopback, each
// made with one credential (or none), with what the service answers and
// what the store holds afterwards; the table of callers against every route
// served; credentials across a restart, from the sign-ins that answer one,
// and after a logout or an account's deletion.

#include "api/http_helper.h"
#include "demo_school_support.h"

#include <QProcess>

using namespace accounts_service_test;

namespace {

using tixo::test::FetchResult;

// A body that is not JSON gives a discarded value instead of an exception. The helpers that may
// meet such a body, shown and refusal, test the kind of value before they read a member.
Json parsed(const FetchResult& r) { return Json::parse(r.body.toStdString(), nullptr, false); }

// An answer as a failure message shows it: without the credentials it
// carries, which stay out of the test's output.
std::string shown(const FetchResult& r) {
  Json body = parsed(r);
  if (body.is_discarded()) return r.body.left(300).toStdString();
  // Replaces the value but leaves the key, so a failure message still tells whether a credential
  // was answered. It runs before the text is cut to 300 characters, and it is applied to the two
  // shapes the answers here take: one object, or a list of objects.
  const auto hide = [](Json& object) {
    if (object.is_object() && object.contains("credential")) object["credential"] = "(not shown)";
  };
  hide(body);
  if (body.is_array()) {
    for (Json& entry : body) hide(entry);
  }
  return body.dump().substr(0, 300);
}

// Adds to the demo school the actors and request builders that the tables use. The members are
// public because the table rows are free functions and lambdas that reach them through a
// MemberCredentials reference. Requests go out with whatever credential was presented last, so a
// helper that switches identity has to put the earlier one back.
class MemberCredentials : public DemoSchoolTest {
 public:
  // The base set-up has to come first: the group code used in the query below and the service that
  // signUp talks to come from there. Ordering by user code makes the choice of the invited member
  // the same in every run on the same data.
  void SetUp() override {
    DemoSchoolTest::SetUp();
    teacher2 = accountCode("teacher2@demo.tixo");
    stranger = signUp(QStringLiteral("stranger@mail.invalid"));
    invited =
        value("SELECT usercode FROM members WHERE groupcode = ?1 AND istemp = 1 ORDER BY usercode", {group})
            .value_or(QString());
    // An empty code here would quietly turn a try about one person into a try about nobody, so the
    // set-up fails instead, and googletest then skips the test body.
    ASSERT_FALSE(teacher2.isEmpty() || stranger.isEmpty() || invited.isEmpty());
  }

  // A new e-mail account; its user code.
  QString signUp(const QString& mail) {
    // presentAs hands back the identity it replaces, which is restored before returning, so a
    // sign-up in the middle of a test does not change who is acting. The whole sign-up and login
    // run signed out.
    const QString before = presentAs(QString());
    tixo::api::HttpHelper http;
    run(http.sendMail(mail));
    // The code is read from the service's store rather than from a mail, so sendMail must have
    // finished first. If no code was stored, the registration is skipped, the login finds no
    // account and the result is an empty string, which callers check for.
    const std::optional<QString> code = state().mailCode(mail, QStringLiteral("signup"));
    if (code) run(http.regUser(mail, QStringLiteral("pass1234"), QStringLiteral("0"), *code));
    const QList<UserPtr> in = run(http.loginUser(mail, QStringLiteral("pass1234")));
    presentAs(before);
    return in.isEmpty() ? QString() : in.first()->userCode;
  }

  // The login credential /api/sauth/credential issues for an account.
  QString issued(const char* email, const char* pass, const char* device = "test desktop") {
    // The credential is asked for signed out, as a first sign-in would be, and the caller's own
    // credential is put back before anything is checked. The status uses EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    const QString before = acting();
    presentRaw(QString());
    const FetchResult r = json(QStringLiteral("api/sauth/credential"),
                               Json{{"email", email}, {"pass", pass}, {"device", device}});
    presentRaw(before);
    EXPECT_EQ(r.status, 200) << shown(r);
    return QString::fromStdString(parsed(r).value("credential", std::string()));
  }

  QString field(const QString& member, const char* key) {
    // Reads one member of the JSON text kept in the data column. The key "userdept" is bound as
    // the path "$.userdept". When the query gives no value the result is an empty string, so an
    // absent member and an empty one look the same here.
    return value("SELECT json_extract(data, ?3) FROM members WHERE groupcode = ?1 AND usercode = ?2",
                 {group, member, QStringLiteral("$.") + QLatin1String(key)})
        .value_or(QString());
  }
  // Answers the first value of the query as text, so results are compared with strings such as "0"
  // or "1". The fallback "-" can never equal a number, so a query that gives no value does not
  // pass for a count of zero.
  QString count(const char* sql, const QStringList& values = {}) { return value(sql, values).value_or("-"); }

  // The member record travels as JSON text inside one form field. An editor named in it is
  // therefore not a form field of its own, and the service has to read the nested text to find it.
  FetchResult changeInfo(const Json& info) {
    return form(QStringLiteral("updateuserinformation"), {{"userinfo", QString::fromStdString(info.dump())}});
  }
  // Holds one changed value and names no editor. Tries that want an editor add it themselves,
  // which keeps the cases "nobody named", "herself named" and "another named" apart.
  Json infoOf(const QString& member, const char* key, const char* to) const {
    return Json{{"groupcode", group.toStdString()}, {"usercode", member.toStdString()}, {key, to}};
  }
  FetchResult grant(const Json& body) { return json(QStringLiteral("api/role/assign"), body); }
  // Names the teacher as granter no matter who presents the credential. Sent as the teacher it is
  // a truthful request; sent as a student it is the case of a body that claims to be somebody
  // else.
  Json grantOf(const QString& member, const char* role) const {
    return Json{{"target_type", "group"},
                {"target_code", group.toStdString()},
                {"user_code", member.toStdString()},
                {"role", role},
                {"grant_by", teacher.toStdString()}};
  }
  // Asks the store and not the answer, so a try that was refused in words but still wrote the role
  // is caught.
  bool holds(const QString& member, const char* role) {
    return value("SELECT 1 FROM group_roles WHERE target_code = ?1 AND user_code = ?2 AND role = ?3",
                 {group, member, QString::fromLatin1(role)})
        .has_value();
  }
  // The inviter is a Json value so that a try can send null, a user code or another's code. An
  // empty member leaves usercode out of the entry altogether, which is how a code for a newcomer
  // is asked for.
  FetchResult inviteCode(const QString& groupcode, const Json& inviter, const QString& member) {
    Json entry{{"resultcode", ""},       {"istempuser", "1"},          {"groupcode", groupcode.toStdString()},
               {"invitercode", inviter}, {"invitationname", "한지민"}, {"usertype", "1"}};
    if (!member.isEmpty()) entry["usercode"] = member.toStdString();
    // The route takes a list, and Json::array makes sure that one entry is wrapped in a list;
    // plain braces around a single Json value may be taken as a copy of it. The answer is a list
    // too, read at index 0.
    return json(QStringLiteral("setinvitecode"), Json::array({entry}));
  }
  FetchResult checkCode(const QString& code, const QString& usercode = QString()) {
    return form(QStringLiteral("ckinvitecode"), {{"usercode", usercode}, {"invitecode", code}});
  }
  // Prefers the reason over the error word: a body with reason "actor" gives "actor" whatever its
  // error says, and a body with only the error "NOT_ALLOWED" gives that. A list or a body that is
  // not JSON gives an empty string.
  static std::string refusal(const FetchResult& r) {
    const Json body = parsed(r);
    return body.is_object() ? body.value("reason", body.value("error", std::string())) : std::string();
  }

  // User codes filled in by SetUp. They are members rather than locals so that a table row can
  // name its actor by a pointer to member, as the actors inherited from the base fixture are
  // named.
  QString teacher2, stranger, invited;
  QString nobody;  // a request made signed out: no credential
};

// One try: the credential it presents, the request, what the service answers
// and what must hold afterwards.
struct Try {
  const char* what;
  // Called first, to choose the identity for the request. It stays in force after the row ends,
  // until another call presents something else, so a row relies on its own present and not on the
  // one before.
  std::function<void(MemberCredentials&)> present;
  std::function<FetchResult(MemberCredentials&)> send;
  int status;
  std::string reason;  // the refusal's reason (or error word); empty: not looked at
  // Runs after the answer has come, so it sees the store as the request left it. Left out or given
  // as nullptr, the check is skipped. Some rows also use it to keep a value, such as a minted
  // code, for the rows below them.
  std::function<bool(MemberCredentials&, const FetchResult&)> holds = nullptr;
};

// Keeps the pointer to member and not the code itself: the code is looked up when the row runs.
// Pointers to the actors of the base fixture, such as teacher, convert to this type by themselves.
std::function<void(MemberCredentials&)> as(QString MemberCredentials::*who) {
  return [who](MemberCredentials& t) { t.actAs(t.*who); };
}

// Rows run in order against one store, and nothing is undone between them, so a row may depend on
// what an earlier one did and moving rows can change their outcome. The checks are EXPECTs, so
// after a failing row the rest still run and report.
void runTable(MemberCredentials& t, const std::vector<Try>& tries) {
  for (const Try& attempt : tries) {
    attempt.present(t);
    const FetchResult answer = attempt.send(t);
    EXPECT_EQ(answer.status, attempt.status) << attempt.what << ": " << shown(answer);
    if (!attempt.reason.empty()) {
      EXPECT_EQ(MemberCredentials::refusal(answer), attempt.reason) << attempt.what;
    }
    if (attempt.holds) {
      EXPECT_TRUE(attempt.holds(t, answer)) << attempt.what << ": " << shown(answer);
    }
  }
}

TEST_F(MemberCredentials, OnlyALiveCredentialOfTheActingUserChangesRoles) {
  // Written straight into the service's data folder while the service runs, and then revoked the
  // same way. This covers an ending the service did not carry out itself; the logout below goes
  // through its route. Both must be refused as "revoked".
  const QString revoked = tixo::test::mintCredential(data_.path(), teacher);
  ASSERT_TRUE(tixo::test::revokeMintedCredential(data_.path(), revoked));
  // A credential its holder ended herself (a logout).
  const QString loggedOut = tixo::test::mintCredential(data_.path(), teacher);
  // The body of the revoke call is empty, so the credential that ends is the one presented with
  // the call. Presenting another one here would leave loggedOut alive and its row below would not
  // be refused.
  presentRaw(loggedOut);
  const FetchResult logout = post(QStringLiteral("api/sauth/revoke"), "{}", "application/json");
  ASSERT_EQ(logout.status, 200);
  EXPECT_EQ(parsed(logout)["ok"], true);
  // A credential of an account that was deleted since.
  const QString gone = signUp(QStringLiteral("gone@mail.invalid"));
  ASSERT_FALSE(gone.isEmpty());
  // The account is deleted with its own credential, because the deletion route expects the user
  // code in the form to be the caller's.
  actAs(gone);
  ASSERT_EQ(form(QStringLiteral("deluser"), {{"email", "gone@mail.invalid"}, {"usercode", gone}}).status,
            200);
  // Minted after the deletion, so ending the earlier credentials of the account cannot explain the
  // refusal. This one was never revoked, and the service must notice that its account is gone and
  // answer "deleted".
  const QString ofDeleted = tixo::test::mintCredential(data_.path(), gone);
  // Copies the credential into the returned function, which runs later inside runTable, when a
  // temporary argument such as QString() no longer exists.
  const auto raw = [](const QString& credential) {
    return [credential](MemberCredentials& t) { t.presentRaw(credential); };
  };
  // The refused grants must leave student3 without the role. The rows that use this check stand
  // above the administrator's successful grant, after which it would no longer hold.
  const auto none = [](MemberCredentials& t, const FetchResult&) {
    return !t.holds(t.student3, "meal_admin");
  };
  // Written as text because a Json object keeps one value per key and could not carry grant_by
  // twice. Both times it names the teacher, who is also the caller, so the refusal can come from
  // the repetition and not from a wrong name.
  QByteArray twice = R"({"target_type":"group","target_code":")" + group.toUtf8() + R"(","user_code":")" +
                     student3.toUtf8() + R"(","role":"meal_admin","grant_by":")" + teacher.toUtf8() +
                     R"(","grant_by":")" + teacher.toUtf8() + R"("})";
  runTable(
      *this,
      {
          {"no credential", raw(QString()),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 401, "missing",
           none},
          {"a made-up credential", raw(QStringLiteral("bm34YLFoD9RvXPYaoKsuuZ")),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 401, "unknown",
           none},
          {"a revoked credential of the administrator", raw(revoked),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 401, "revoked",
           none},
          {"the administrator's credential after her logout", raw(loggedOut),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 401, "revoked",
           none},
          {"the credential of a deleted account", raw(ofDeleted),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 401, "deleted",
           none},
          {"a student's credential naming the administrator as granter", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 403, "actor",
           none},
          {"a student's credential naming nobody as granter", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             Json body = t.grantOf(t.student3, "meal_admin");
             // An empty name claims nobody else's identity, so the question of the wrong actor
             // does not arise and the student is refused for what she may not do. The row leaves
             // the reason open and checks the status and the store.
             body["grant_by"] = "";
             return t.grant(body);
           },
           403, "", none},
          {"a granter that is an object", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) {
             Json body = t.grantOf(t.student3, "meal_admin");
             // The object does contain the caller's own code, but the field has to be that code
             // itself. It is answered as naming a wrong actor, not read for the code inside.
             body["grant_by"] = Json{{"usercode", t.teacher.toStdString()}};
             return t.grant(body);
           },
           403, "actor", none},
          {"the granter named twice", as(&MemberCredentials::teacher),
           [&](MemberCredentials& t) {
             return t.post(QStringLiteral("api/role/assign"), twice, "application/json");
           },
           400, "repeated", none},
          {"the granter in the query beside the body", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) {
             // The body truthfully names the teacher while the query names student1. A name given
             // in two places is refused as repeated with 400, before it matters which of the two
             // would count.
             return t.json(QStringLiteral("api/role/assign?grant_by=") + t.student1,
                           t.grantOf(t.student3, "meal_admin"));
           },
           400, "repeated", none},
          {"the administrator herself", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) { return t.grant(t.grantOf(t.student3, "meal_admin")); }, 200, "",
           [](MemberCredentials& t, const FetchResult&) { return t.holds(t.student3, "meal_admin"); }},
          {"a student takes it back", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // The revoke route calls its actor revoke_by, so the field is swapped. She names
             // herself truthfully, which leaves her missing right as the ground for refusal. The
             // check needs the role granted by the row just above.
             Json body = t.grantOf(t.student3, "meal_admin");
             body.erase("grant_by");
             body["revoke_by"] = t.student1.toStdString();
             return t.json(QStringLiteral("api/role/revoke"), body);
           },
           403, "",
           [](MemberCredentials& t, const FetchResult&) { return t.holds(t.student3, "meal_admin"); }},
      });
}

TEST_F(MemberCredentials, MembersChangeOnlyWhatTheirPlaceInTheGroupAllows) {
  // Values from before the table, against which refused changes are compared. They are read from
  // the store, so the test does not depend on the department the demo data gives student2.
  const QString deptBefore = field(student2, "userdept");
  const QString typeBefore = field(student1, "usertype");
  // The tries below ask for type "1". If the student had that type from the start, finding it
  // unchanged afterwards would prove nothing.
  ASSERT_EQ(typeBefore, QStringLiteral("2"));
  const auto unchanged = [&](MemberCredentials& t, const FetchResult&) {
    // Looks at both targets after a refusal, whichever of them the row aimed at. The values are
    // captured by reference, which works because runTable finishes before this test function does.
    return t.field(t.student2, "userdept") == deptBefore && t.field(t.student1, "usertype") == typeBefore;
  };
  runTable(
      *this,
      {
          {"a student changes another member's department, naming no editor",
           as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student2, "userdept", "교무실")); }, 403,
           "not_allowed", unchanged},
          {"the same, naming herself the editor", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             Json info = t.infoOf(t.student2, "userdept", "교무실");
             info["editor"] = t.student1.toStdString();
             return t.changeInfo(info);
           },
           403, "not_allowed", unchanged},
          {"the same, naming the administrator the editor", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // Here the named editor does have the right, but is not the caller. The reason must
             // be "actor" and not "not_allowed", which shows that the name is compared with the
             // credential rather than used to look up rights.
             Json info = t.infoOf(t.student2, "userdept", "교무실");
             info["editor"] = t.teacher.toStdString();
             return t.changeInfo(info);
           },
           403, "actor", unchanged},
          {"a student raises her own role, naming no editor", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student1, "usertype", "1")); }, 403,
           "not_allowed", unchanged},
          {"the same, naming herself the editor", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             Json info = t.infoOf(t.student1, "usertype", "1");
             info["editor"] = t.student1.toStdString();
             return t.changeInfo(info);
           },
           403, "not_allowed", unchanged},
          {"the same on her account's record (group \"0\")", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // The group code of the school is replaced with "0", so the change is aimed at the
             // account's own record instead of her membership. Being the owner of that record must
             // not let her set her type there.
             Json info = t.infoOf(t.student1, "usertype", "1");
             info["groupcode"] = "0";
             return t.changeInfo(info);
           },
           403, "not_allowed", unchanged},
          {"the same in the admin grid's list", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // The list route wraps the record once more: a list of entries, each with its record
             // as JSON text. The editor sits inside that text, and the refusal must be the same as
             // on the single route.
             Json info = t.infoOf(t.student1, "usertype", "1");
             info["editor"] = t.student1.toStdString();
             return t.json(QStringLiteral("updateuserinformations"),
                           Json::array({Json{{"userinfo", info.dump()}}}));
           },
           403, "not_allowed", unchanged},
          {"a student takes another out of the group", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student2, "del_yn", "Y")); }, 403,
           "not_allowed",
           [](MemberCredentials& t, const FetchResult&) {
             // del_yn is a column of its own and not a member of the JSON data, so field() cannot
             // read it. A row that had vanished would give no value, which differs from "N", so
             // that would fail the check as well.
             return t.value("SELECT del_yn FROM members WHERE groupcode = ?1 AND usercode = ?2",
                            {t.group, t.student2}) == QStringLiteral("N");
           }},
          {"the stranger changes a student's name", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student2, "username", "가짜")); }, 403,
           "not_allowed",
           [](MemberCredentials& t, const FetchResult&) {
             return t.field(t.student2, "username") == QStringLiteral("최지우");
           }},
          {"a student changes her own status text", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student1, "userdesc", "시험 기간")); },
           200, "",
           [](MemberCredentials& t, const FetchResult&) {
             // The counterpart to the refusals above: the same student, the same route and no
             // editor named, but a harmless field of her own record. It shows that the rule looks
             // at the field as well as at the person.
             return t.field(t.student1, "userdesc") == QStringLiteral("시험 기간");
           }},
          {"the administrator changes the student's department", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) {
             // From this row on, the department of student2 differs from deptBefore, so rows that
             // check with unchanged have to stay above it.
             Json info = t.infoOf(t.student2, "userdept", "방송부");
             info["editor"] = t.teacher.toStdString();
             return t.changeInfo(info);
           },
           200, "",
           [](MemberCredentials& t, const FetchResult&) {
             return t.field(t.student2, "userdept") == QStringLiteral("방송부");
           }},
          {"and, naming no editor, her type", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) { return t.changeInfo(t.infoOf(t.student2, "usertype", "3")); }, 200, "",
           [](MemberCredentials& t, const FetchResult&) { return t.field(t.student2, "usertype") == "3"; }},
      });
}

TEST_F(MemberCredentials, InviteCodesAreMintedByThoseWhoMayInviteAndSignInOnlyTheirMembers) {
  // A second group, of the other teacher: she administers it, not the school.
  actAs(teacher2);
  // teacher2 needs a group of her own so that the table can tell an administrator of some group
  // from an administrator of the school. The founder named in the body is the caller, as the route
  // demands.
  const FetchResult club =
      json(QStringLiteral("api/group/create"), Json{{"adminusername", "박선생"},
                                                    {"adminusercode", teacher2.toStdString()},
                                                    {"group_type", "COMMUNITY"},
                                                    {"group_name", "독서 동아리"}});
  ASSERT_EQ(club.status, 200) << club.body.toStdString();
  // This answer gives the group code as a number, while the invite routes and their answers use
  // text. The code is converted once here, so that 12, say, becomes "12" for both the requests and
  // the comparisons.
  const QString clubCode = QString::number(parsed(club)["groupcode"].get<qint64>());
  // Taken after the club exists, so its creation cannot disturb the comparison. Two counts are
  // needed because a refused request could leave behind a code, a temporary member or both.
  const QString codesBefore = count("SELECT count(*) FROM invite_codes");
  const QString invitedBefore = count("SELECT count(*) FROM members WHERE istemp = 1");
  const auto noNewCode = [&](MemberCredentials& t, const FetchResult&) {
    return t.count("SELECT count(*) FROM invite_codes") == codesBefore &&
           t.count("SELECT count(*) FROM members WHERE istemp = 1") == invitedBefore;
  };
  // Filled in by the checks of two rows and read by later rows. The lambdas capture them by
  // reference because the whole table is built before the first row runs, when both are still
  // empty; a copy would stay empty.
  std::string minted, clubMinted;
  runTable(
      *this,
      {
          {"the stranger mints a code for an invited member, naming no inviter",
           as(&MemberCredentials::stranger),
           [](MemberCredentials& t) { return t.inviteCode(t.group, Json(nullptr), t.invited); }, 403,
           "not_allowed", noNewCode},
          {"the same, naming herself", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) { return t.inviteCode(t.group, t.stranger.toStdString(), t.invited); },
           403, "not_allowed", noNewCode},
          {"the same, naming the administrator", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) { return t.inviteCode(t.group, t.teacher.toStdString(), t.invited); },
           403, "actor", noNewCode},
          {"a student mints one for a newcomer", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.inviteCode(t.group, Json(nullptr), QString()); }, 403,
           "not_allowed", noNewCode},
          {"another group's administrator mints one for the school's invited member",
           as(&MemberCredentials::teacher2),
           [](MemberCredentials& t) { return t.inviteCode(t.group, Json(nullptr), t.invited); }, 403,
           "not_allowed", noNewCode},
          {"a student records a temporary teacher", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // This route adds members without minting a code, so the count of temporary members
             // inside noNewCode is the part that would notice a record left behind.
             return t.json(
                 QStringLiteral("recordtemporaryusers"),
                 Json::array({Json{
                     {"groupcode", t.group.toStdString()}, {"username", "가짜 선생님"}, {"usertype", "1"}}}));
           },
           403, "not_allowed", noNewCode},
          {"and mints its code", as(&MemberCredentials::student1),
           [](MemberCredentials& t) { return t.inviteCode(t.group, t.student1.toStdString(), QString()); },
           403, "not_allowed", noNewCode},
          {"another group's administrator records one in the school", as(&MemberCredentials::teacher2),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("resetusers"),
                           Json{{"groupcode", t.group.toStdString()},
                                {"users", Json::array({Json{{"username", "가짜"}, {"usertype", "1"}}})}});
           },
           403, "not_allowed", noNewCode},
          {"another group's administrator mints, in her group, a code naming the school's invited member",
           as(&MemberCredentials::teacher2),
           [&](MemberCredentials& t) { return t.inviteCode(clubCode, Json(nullptr), t.invited); }, 200, "",
           [&](MemberCredentials& t, const FetchResult& r) {
             // A new invited member of her own group, not the school's.
             clubMinted = parsed(r)[0].value("invitationcode", "");
             // The request is allowed, since it is her own group, but the member it names belongs
             // to the school. The answer must carry the club's group code and a user code other
             // than the invited member's.
             return parsed(r)[0]["groupcode"] == clubCode.toStdString() &&
                    parsed(r)[0]["usercode"] != t.invited.toStdString() && !clubMinted.empty();
           }},
          {"typed signed out, that code signs in her new member, not the school's",
           as(&MemberCredentials::nobody),
           [&](MemberCredentials& t) { return t.checkCode(QString::fromStdString(clubMinted)); }, 200, "",
           [](MemberCredentials& t, const FetchResult& r) {
             // The count of zero relies on nobody having signed in or acted as the invited member
             // so far in this test. It would rise if the club's code had opened that member's
             // place.
             return parsed(r)[0].contains("credential") &&
                    parsed(r)[0]["usercode"] != t.invited.toStdString() &&
                    t.count("SELECT count(*) FROM sauth_credentials WHERE usercode = ?1", {t.invited}) == "0";
           }},
          {"the administrator mints one for the invited member, naming no inviter",
           as(&MemberCredentials::teacher),
           [](MemberCredentials& t) { return t.inviteCode(t.group, Json(nullptr), t.invited); }, 200, "",
           [&](MemberCredentials& t, const FetchResult& r) {
             // The request sent null as inviter and the answer must name the teacher, taken from
             // her credential. The code is kept for the three rows below, which spend it in order.
             minted = parsed(r)[0].value("invitationcode", "");
             // The code names its inviter: the caller.
             return parsed(r)[0]["invitercode"] == t.teacher.toStdString() && !minted.empty();
           }},
          {"typed signed out while naming the administrator", as(&MemberCredentials::nobody),
           [&](MemberCredentials& t) { return t.checkCode(QString::fromStdString(minted), t.teacher); }, 403,
           "actor", nullptr},
          {"typed signed out, it signs its member in once", as(&MemberCredentials::nobody),
           [&](MemberCredentials& t) { return t.checkCode(QString::fromStdString(minted)); }, 200, "",
           [](MemberCredentials& t, const FetchResult& r) {
             // The refused try just above used this same code, so a credential here also shows
             // that a refusal does not spend it. The count leaves out credentials whose device is
             // "test" and expects exactly one from this sign-in. The next row gets 200 again but
             // no credential: a spent code shows in the body, not in the status.
             const std::string credential = parsed(r)[0].value("credential", "");
             return parsed(r)[0]["usercode"] == t.invited.toStdString() && !credential.empty() &&
                    t.count("SELECT count(*) FROM sauth_credentials WHERE usercode = ?1 AND device <> 'test'",
                            {t.invited}) == "1";
           }},
          {"and not twice", as(&MemberCredentials::nobody),
           [&](MemberCredentials& t) { return t.checkCode(QString::fromStdString(minted)); }, 200, "",
           [](MemberCredentials&, const FetchResult& r) { return !parsed(r)[0].contains("credential"); }},
      });
}

TEST_F(MemberCredentials, ACodeSignsInOnlyWhileItsIssuerMayStillInvite) {
  // The administrator makes the other teacher an administrator, who mints a
  // code for an invited member; the role is then taken back.
  actAs(teacher);
  // Carries neither grant_by nor revoke_by, so the same body serves to give the role and to take
  // it back, and both calls rest on the teacher's credential alone.
  Json role{{"target_type", "group"},
            {"target_code", group.toStdString()},
            {"user_code", teacher2.toStdString()},
            {"role", "admin"}};
  ASSERT_EQ(json(QStringLiteral("api/role/assign"), role).status, 200);
  actAs(teacher2);
  // Has to happen while teacher2 still holds the role. The code is validly minted, so what follows
  // is about its later use and not about its making.
  const FetchResult made = inviteCode(group, Json(nullptr), invited);
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  const QString code = QString::fromStdString(parsed(made)[0].value("invitationcode", ""));
  actAs(teacher);
  ASSERT_EQ(json(QStringLiteral("api/role/revoke"), role).status, 200);
  // The code is typed signed out, as a newcomer would type it. The role is gone by now although
  // the code itself was not touched, so the inviter's right has to be looked at again at this
  // moment.
  actAs(QString());
  const FetchResult checked = checkCode(code);
  ASSERT_EQ(checked.status, 200);
  EXPECT_EQ(parsed(checked)[0]["resultcode"], "0");
  // The status is 200 in this case too. The missing credential is what shows that nobody was
  // signed in.
  EXPECT_FALSE(parsed(checked)[0].contains("credential"));
}

TEST_F(MemberCredentials, TheBodysCodesNameTheCallerOrNobody) {
  // The school's data may already hold blocks, so the refused block is judged by comparison with
  // this count and not with zero.
  const QString blocksBefore = count("SELECT count(*) FROM user_blocks");
  runTable(
      *this,
      {
          {"a student reads another's groups", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("getgroup2Gzip"),
                           Json{{"usercode", t.teacher.toStdString()}, {"modifydate", ""}});
           },
           403, "actor", nullptr},
          {"a student reads her own, naming nobody", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // An empty user code counts as naming nobody, and the service answers for the holder
             // of the credential. The row above sends the teacher's code with the same credential
             // and is refused.
             return t.json(QStringLiteral("getgroup2Gzip"), Json{{"usercode", ""}, {"modifydate", ""}});
           },
           200, "",
           [](MemberCredentials& t, const FetchResult& r) {
             // One group, the school, with isgroupadmin 0 for the student. The restart test reads
             // the same route as the teacher and expects 1, so the flag follows the caller.
             return parsed(r).size() == 1 && parsed(r)[0]["groupcode"] == t.group.toStdString() &&
                    parsed(r)[0]["isgroupadmin"] == 0;
           }},
          {"the stranger reads the school's invited members as the administrator",
           as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("getgroupusertempGzip"),
                           Json{{"groupcode", t.group.toStdString()}, {"usercode", t.teacher.toStdString()}});
           },
           403, "actor", nullptr},
          {"a student blocks in another's name", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             return t.form(QStringLiteral("setuserblock"), {{"method", "insert"},
                                                            {"groupcode", t.group},
                                                            {"usercode", t.student2},
                                                            {"othercode", t.teacher}});
           },
           403, "actor",
           [&](MemberCredentials& t, const FetchResult&) {
             // The store is asked as well, because a block written under another member's name
             // would not show in a refused answer.
             return t.count("SELECT count(*) FROM user_blocks") == blocksBefore;
           }},
          {"a form naming the blocker twice", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // The form is a list of pairs, so the same key can be sent twice. Both values are the
             // caller's own code, which leaves the repetition as the ground for the 400.
             return t.form(QStringLiteral("setuserblock"), {{"method", "insert"},
                                                            {"groupcode", t.group},
                                                            {"usercode", t.student1},
                                                            {"usercode", t.student1},
                                                            {"othercode", t.teacher}});
           },
           400, "repeated", nullptr},
          {"the stranger invites to the school in the administrator's name", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("api/invitation/request"),
                           Json{{"invitercode", t.teacher.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", "-1"},
                                {"usertype", "1"},
                                {"description", nullptr}});
           },
           403, "actor", nullptr},
          {"a student invites a teacher to the school", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // Unlike the row above, the inviter named here is the caller, so the actor check
             // passes and the refusal comes from the lacking right. The two reasons, "actor" and
             // "NOT_ALLOWED", keep these steps apart.
             return t.json(QStringLiteral("api/invitation/request"),
                           Json{{"invitercode", t.student1.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"roomcode", "-1"},
                                {"usertype", "1"},
                                {"description", nullptr}});
           },
           403, "NOT_ALLOWED", nullptr},
          {"the stranger accepts an invitation for a student", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("api/invitation/accept"),
                           Json{{"request_id", "demo-student-invitation"},
                                {"usercode", t.student1.toStdString()},
                                {"information", nullptr}});
           },
           403, "actor", nullptr},
          {"the stranger closes the school's invitation", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             // This request has no field that names a user, so there is no name to compare with
             // the credential. Whether the stranger may close the invitation must be decided from
             // her place in the group.
             return t.json(QStringLiteral("api/invitation/setstatus"),
                           Json{{"request_id", "demo-student-invitation"}, {"status", "CLOSED"}});
           },
           403, "NOT_ALLOWED",
           [](MemberCredentials& t, const FetchResult&) {
             return t.value(
                        "SELECT status FROM room_invitations WHERE request_id = 'demo-student-invitation'") ==
                    QStringLiteral("OPEN");
           }},
          {"a student renames the school", as(&MemberCredentials::student1),
           [](MemberCredentials& t) {
             // The group is named in the path and the body names no user, so this too rests on the
             // caller's rights. The reason is left open; the stored name is what counts.
             return t.json(QStringLiteral("api/group/update/") + t.group, Json{{"group_name", "가짜 학교"}});
           },
           403, "",
           [](MemberCredentials& t, const FetchResult&) {
             // The request calls the field group_name while the stored record calls it groupname,
             // so the check reads the stored spelling.
             return t.value(
                        "SELECT json_extract(data, '$.groupname') FROM school_groups WHERE groupcode = ?1",
                        {t.group}) == QStringLiteral("타익소 데모중학교");
           }},
          {"the stranger creates a group in a student's name", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             return t.json(QStringLiteral("api/group/create"),
                           Json{{"adminusername", "x"},
                                {"adminusercode", t.student1.toStdString()},
                                {"group_type", "COMMUNITY"},
                                {"group_name", "가짜"}});
           },
           403, "actor", nullptr},
          {"the stranger registers a device as a student", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             // The route has two fields that must both be the caller. sendercode is truthful here
             // and usercode is not, and one wrong name is enough for the refusal. The table of
             // routes below lists both fields for it.
             return t.form(QStringLiteral("set_deviceinformation"),
                           {{"sendercode", t.stranger}, {"usercode", t.student1}, {"uuid", "u-1"}});
           },
           403, "actor",
           [](MemberCredentials& t, const FetchResult&) {
             return t.count("SELECT count(*) FROM devices") == "0";
           }},
          {"the stranger's own look-up of a student carries no address", as(&MemberCredentials::stranger),
           [](MemberCredentials& t) {
             // On this route usercode is the person looked up and not a claim about the caller, so
             // naming the teacher is allowed. The answer is 200 with the e-mail blanked, and the
             // next row shows the same record with the address when its owner asks.
             return t.form(QStringLiteral("getuser"), {{"sendercode", t.stranger}, {"usercode", t.teacher}});
           },
           200, "", [](MemberCredentials&, const FetchResult& r) { return parsed(r)[0]["email"] == ""; }},
          {"the teacher's own look-up carries hers", as(&MemberCredentials::teacher),
           [](MemberCredentials& t) {
             return t.form(QStringLiteral("getuser"), {{"usercode", t.teacher}});
           },
           200, "",
           [](MemberCredentials&, const FetchResult& r) {
             return parsed(r)[0]["email"] == "teacher@demo.tixo";
           }},
      });
}

TEST_F(MemberCredentials, ASignUpKeepsOnlyTheCallersOwnCode) {
  // A member who joined by code has no account: a visitor naming her code
  // at sign-up gets a code of her own, not the member's place.
  const QString mail = QStringLiteral("visitor@mail.invalid");
  // Signed out, so nothing proves that the visitor is the member whose code she sends. The
  // registration still succeeds, but under a new code.
  actAs(QString());
  tixo::api::HttpHelper http;
  run(http.sendMail(mail));
  const std::optional<QString> code = state().mailCode(mail, QStringLiteral("signup"));
  ASSERT_TRUE(code);
  ASSERT_EQ(run(http.regUser(mail, QStringLiteral("pass1234"), invited, *code)).value(0).resultcode, "0");
  // Looks the account up by its address. Both checks are needed: an empty code would differ from
  // the invited member's as well, without any account having been made.
  const QString made = accountCode("visitor@mail.invalid");
  EXPECT_FALSE(made.isEmpty());
  EXPECT_NE(made, invited);
  // Signed in as that member, the same sign-up keeps her code.
  actAs(invited);
  const QString mine = QStringLiteral("member@mail.invalid");
  run(http.sendMail(mine));
  const std::optional<QString> second = state().mailCode(mine, QStringLiteral("signup"));
  ASSERT_TRUE(second);
  ASSERT_EQ(run(http.regUser(mine, QStringLiteral("pass1234"), invited, *second)).value(0).resultcode, "0");
  EXPECT_EQ(accountCode("member@mail.invalid"), invited);
}

TEST_F(MemberCredentials, SocialSignInsAnswerACredentialOfTheirAccount) {
  actAs(QString());
  const FetchResult first = json(QStringLiteral("api/oauth/kakaocheck"),
                                 Json{{"idToken", "kakao-subject-7"}, {"device", "phone 1"}});
  ASSERT_EQ(first.status, 200);
  const std::string usercode = parsed(first)["userinfo"]["usercode"];
  const QString credential = QString::fromStdString(parsed(first).value("credential", ""));
  ASSERT_FALSE(credential.isEmpty());
  // count() is used here to read a text and not a number: the device sent with the sign-in must be
  // stored with the credential. The account is new, so the query has one row to find.
  EXPECT_EQ(
      count("SELECT device FROM sauth_credentials WHERE usercode = ?1", {QString::fromStdString(usercode)}),
      "phone 1");
  // It signs the account in: its own groups (none yet) read; another's do not.
  presentRaw(credential);
  // The credential from the answer is used as it came, not one minted by the test, so this shows
  // that the sign-in's own credential is accepted. An empty list with 200 tells "no groups yet"
  // apart from a refusal.
  const FetchResult own =
      json(QStringLiteral("getgroup2Gzip"), Json{{"usercode", usercode}, {"modifydate", ""}});
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(parsed(own), Json::array());
  EXPECT_EQ(json(QStringLiteral("getgroup2Gzip"), Json{{"usercode", teacher.toStdString()}}).status, 403);
  // Another provider's sign-in is another account, with a credential of its
  // own; the first still holds.
  const FetchResult again =
      json(QStringLiteral("api/oauth/googlecheck"), Json{{"idToken", "google-subject-7"}});
  EXPECT_FALSE(parsed(again).value("credential", "").empty());
  EXPECT_NE(parsed(again)["userinfo"]["usercode"], usercode);
  // The first credential is still the one presented, since the second sign-in's answer was never
  // put in its place. Reading with it again shows that the later sign-in did not end it.
  EXPECT_EQ(json(QStringLiteral("getgroup2Gzip"), Json{{"modifydate", ""}}).status, 200);
}

TEST_F(MemberCredentials, ACredentialOutlivesARestartAndARevocationStays) {
  // Two sign-ins of one account with the same device name must give two separate credentials. The
  // count of 2 shows that the second did not replace the first, which the rest of the test needs:
  // one is ended and the other kept.
  const QString kept = issued("teacher@demo.tixo", "demo1234");
  const QString ended = issued("teacher@demo.tixo", "demo1234");
  ASSERT_FALSE(kept.isEmpty() || ended.isEmpty());
  EXPECT_EQ(count("SELECT count(*) FROM sauth_credentials WHERE usercode = ?1 AND device = 'test desktop'",
                  {teacher}),
            "2");
  presentRaw(ended);
  ASSERT_EQ(parsed(post(QStringLiteral("api/sauth/revoke"), "{}", "application/json"))["ok"], true);

  // The old service is destroyed before the new one starts. What the new one knows of the
  // credentials can then come from what was stored and not from memory.
  service_.reset();
  startService(true);
  presentRaw(kept);
  const FetchResult groups =
      json(QStringLiteral("getgroup2Gzip"), Json{{"usercode", ""}, {"modifydate", ""}});
  ASSERT_EQ(groups.status, 200);
  ASSERT_EQ(parsed(groups).size(), 1u);
  EXPECT_EQ(parsed(groups)[0]["groupcode"], group.toStdString());
  // Being signed in is not enough here: the credential must still lead to the teacher, who
  // administers the school, and not merely to some account.
  EXPECT_EQ(parsed(groups)[0]["isgroupadmin"], 1);
  presentRaw(ended);
  const FetchResult refused = json(QStringLiteral("getgroup2Gzip"), Json{{"modifydate", ""}});
  EXPECT_EQ(refused.status, 401);
  // The reason must be "revoked" and not "unknown", the answer to a made-up credential. The store
  // therefore has to keep the ended credential and its state; deleting the row would change this
  // answer.
  EXPECT_EQ(refusal(refused), "revoked");
}

// Every route the service serves has a line of its own in the table of
// callers, and the membership routes are classed as their callers use them.
TEST(TableOfCallers, ListsEveryServedRouteWithItsActors) {
  // A plain TEST without the demo school fixture, because the program is asked to print its routes
  // and exit, and no request is made to it.
  QTemporaryDir data;
  QProcess program;
  program.start(QStringLiteral(TIXO_BINARY_DIR "/localservice"),
                {QStringLiteral("--data"), data.path(), QStringLiteral("--certs"),
                 QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0"),
                 QStringLiteral("--demo"), QStringLiteral("--print-routes")});
  QByteArray output;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Reads before looking at the state, so output is gathered while the program runs. Text
        // that arrives between the last read and its exit is fetched by the extra read after the
        // wait.
        output += program.readAllStandardOutput();
        return program.state() == QProcess::NotRunning;
      },
      tixo::test::kWaitBound));
  output += program.readAllStandardOutput();
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  QHash<QString, QString> classes;  // "POST /path" -> "open" | "signed-in ACTORS"
  for (const QByteArray& line : output.split('\n')) {
    // Lines that do not start with "route " are passed over, so other output of the program does
    // not disturb the table.
    if (!line.startsWith("route ")) continue;
    const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The line "route POST /deluser signed-in listed usercode" splits into the marker, method,
    // path, access, "listed" and the actor fields. It is stored as "POST /deluser" with "signed-in
    // usercode". A route without actor fields has just five words, and its class is the access
    // word alone.
    ASSERT_GE(words.size(), 5) << line.toStdString();
    const QString route = words[1] + QLatin1Char(' ') + words[2];
    EXPECT_EQ(words[4], QStringLiteral("listed")) << route.toStdString() << " has no line of its own";
    classes.insert(route, (QStringList{words[3]} + words.mid(5)).join(QLatin1Char(' ')));
  }
  // Guards against a vacuous pass: with no route lines the loop above would have checked nothing
  // and still succeeded.
  ASSERT_GT(classes.size(), 50);

  // The words after "signed-in" are the request fields that must name the caller, the same fields
  // the tries above fill with another's code to be refused as "actor". Routes not in this list are
  // checked just for having a line of their own.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"POST /loginuser", "open"},
      {"POST /reguser", "open"},
      {"POST /ckinvitecode", "open"},
      {"POST /api/sauth/credential", "open"},
      {"POST /api/oauth/kakaocheck", "open"},
      {"POST /api/oauth/navercheck", "open"},
      {"POST /api/oauth/googlecheck", "open"},
      {"POST /kyc/start", "open"},
      {"POST /kyc/verify", "open"},
      {"POST /guardian/start", "open"},
      {"GET /gateway/certify", "open"},
      {"GET /api/role/list", "open"},
      {"GET /status", "open"},
      {"POST /kyc/setusercode", "signed-in usercode"},
      {"POST /deluser", "signed-in usercode"},
      {"POST /api/sauth/revoke", "signed-in*"},
      {"POST /setinvitecode", "signed-in*"},
      {"POST /setinvitecodeforrelationuser", "signed-in*"},
      {"POST /updateuserinformation", "signed-in*"},
      {"POST /updateuserinformations", "signed-in*"},
      {"POST /resetusers", "signed-in*"},
      {"POST /recordtemporaryusers", "signed-in*"},
      {"POST /api/invitation/setstatus", "signed-in*"},
      {"POST /getgroup2Gzip", "signed-in usercode"},
      {"POST /getgroupuserGzip", "signed-in usercode"},
      {"POST /getgroupusertempGzip", "signed-in usercode"},
      {"POST /setuserblock", "signed-in usercode"},
      {"POST /updaterelationusers", "signed-in usercode"},
      {"POST /getinvitationsforuser", "signed-in usercode"},
      {"POST /set_deviceinformation", "signed-in sendercode usercode"},
      {"POST /api/invitation/request", "signed-in invitercode"},
      {"POST /api/invitation/getinvitations", "signed-in usercode"},
      {"POST /api/invitation/accept", "signed-in usercode"},
      {"POST /api/role/assign", "signed-in grant_by"},
      {"POST /api/role/revoke", "signed-in revoke_by"},
      {"POST /api/group/create", "signed-in adminusercode"},
  };
  // "signed-in*": signed in, whatever fields the line names (the calls that
  // name their editor or inviter inside a list or a nested text, which
  // their handlers read).
  for (const auto& [route, access] : expected) {
    // A route that is not served gives an empty string, which fails either comparison below, so a
    // renamed or dropped route is reported too.
    const QString found = classes.value(QString::fromLatin1(route));
    if (QByteArrayView(access).endsWith('*')) {
      EXPECT_TRUE(found.startsWith(QStringLiteral("signed-in"))) << route << ": " << found.toStdString();
    } else {
      // Compares the whole text, so the number and order of the actor fields count: "signed-in
      // sendercode usercode" would not match with the two fields swapped.
      EXPECT_EQ(found, QString::fromLatin1(access)) << route;
    }
  }
}

}  // namespace
