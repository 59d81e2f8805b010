// What a stranger can take over through localservice: nothing. "The
// stranger" is a signed-up account that is a member of no group; she
// presents her own login credential and names herself truthfully in every
// request, so the service judges what she may do as herself. Per family, a
// table of tries, each made as one user (her credential presented), which
// are refused, and of the requests the client itself sends, which keep
// working. Over the demonstration school: the teacher (a group
// administrator), the other teacher and the vice principal (the approvers
// of the approval form), students, the class room and the teacher's
// one-to-one room with the first student.

#include "api/http_helper.h"
#include "demo_school_support.h"

using namespace accounts_service_test;

namespace {

using tixo::test::FetchResult;

// Each test below runs its table on this fixture. The helpers build one request or read one stored
// value and expect nothing themselves, so the same helper serves the refused tries and the
// client's own requests. The user a request names is a parameter of its own, apart from the
// credential that actAs presents, which lets a row name someone other than its sender.
class StrangerRights : public DemoSchoolTest {
 public:
  // The base's SetUp comes first, because the account lookups and the sign-up work on the school
  // and the service it prepares.
  void SetUp() override {
    DemoSchoolTest::SetUp();
    teacher2 = accountCode("teacher2@demo.tixo");
    vice = accountCode("vice@demo.tixo");
    stranger = signUp(QStringLiteral("stranger@mail.invalid"));
    // An empty code would turn the stranger's tries into requests that name nobody, and their
    // refusals would prove nothing about her. A fatal failure in SetUp keeps gtest from running
    // the test's body.
    ASSERT_FALSE(teacher2.isEmpty() || vice.isEmpty() || stranger.isEmpty());
  }

  // Signs a person up through the client's own calls: ask for the mail code, register with it, log
  // in. Returns a null string when no code was stored or the login finds nobody. The
  // registration's answer is not looked at, so a failed one shows as an empty login list.
  QString signUp(const QString& mail) {
    tixo::api::HttpHelper http;
    run(http.sendMail(mail));
    // The code is read from the service's state under the purpose "signup", since the test has no
    // mailbox to open. It exists only after sendMail has run.
    const std::optional<QString> code = state().mailCode(mail, QStringLiteral("signup"));
    if (!code) return QString();
    run(http.regUser(mail, QStringLiteral("pass1234"), QStringLiteral("0"), *code));
    const QList<UserPtr> in = run(http.loginUser(mail, QStringLiteral("pass1234")));
    return in.isEmpty() ? QString() : in.first()->userCode;
  }
  // The title is read out of the box's JSON, and the query has no ORDER BY, so a title passed here
  // must belong to one box. Returns an empty string when there is none, which the tests assert
  // against before they use the code.
  QString boxNamed(const QString& title) {
    return value("SELECT boxcode FROM boxes WHERE json_extract(data, '$.title') = ?1", {title})
        .value_or(QString());
  }
  // The code of this user's answer to the box, the first in rescode order if there are several, or
  // an empty string if there is none. The tables mostly call it inside a row's send, so it also
  // finds an answer that an earlier row stored.
  QString answerOf(const QString& box, const QString& user) {
    return value("SELECT rescode FROM box_responses WHERE boxcode = ?1 AND usercode = ?2 ORDER BY rescode",
                 {box, user})
        .value_or(QString());
  }

  // Exceptions are off: a body that is no JSON gives a discarded value instead of throwing, and
  // that value is not equal to an empty array, so a check for "[]" fails on it.
  static Json parsed(const FetchResult& r) { return Json::parse(r.body.toStdString(), nullptr, false); }
  // The "result" of the first entry of a change call's answer.
  static std::string result(const FetchResult& r) {
    const Json answer = parsed(r);
    // "-" stands for an answer that is no list or an empty one, and an entry without "result"
    // gives an empty string. Neither equals "forbidden" or "updated", so a malformed answer cannot
    // pass as either outcome.
    return answer.is_array() && !answer.empty() ? answer[0].value("result", "") : std::string("-");
  }

  static Json user(const QString& code) { return Json{{"usercode", code.toStdString()}}; }
  // Asks for the room of `one` and `two`, seating the people in `seated`. The partners go into
  // private_information and the seats into interlocutors, so the two can disagree: partners
  // teacher and student1 with seated {stranger} is the first try of the rooms' table.
  FetchResult oneToOne(const QString& one, const QString& two, const QStringList& seated) {
    Json members = Json::array();
    for (const QString& who : seated) members.push_back(user(who));
    return form(QStringLiteral("makechatroom"),
                {{"groupcode", group},
                 {"roomname", ""},
                 {"roomtype", "2"},
                 {"private", "3"},
                 {"private_information",
                  QString::fromStdString(
                      Json{{"usercode1", one.toStdString()}, {"usercode2", two.toStdString()}}.dump())},
                 {"interlocutors", QString::fromStdString(members.dump())},
                 {"feedbacktype", "0"}});
  }
  // Reads the stored seat, not the service's answer. A missing row gives an empty optional, which
  // is unequal to "N", so somebody who was never seated and somebody whose row carries another
  // del_yn both count as not seated.
  bool seated(const QString& room, const QString& who) {
    return value("SELECT del_yn FROM room_members WHERE roomcode = ?1 AND usercode = ?2", {room, who}) ==
           QStringLiteral("N");
  }
  // One body for both role calls. They differ in the path and in the key that names the acting
  // user: "grant_by" for assign, "revoke_by" for revoke. That user comes from `by`, which does not
  // set the credential.
  FetchResult role(const char* path, const char* byKey, const QString& by, const QString& member,
                   const char* name) {
    return json(QString::fromLatin1(path), Json{{"target_type", "group"},
                                                {"target_code", group.toStdString()},
                                                {"user_code", member.toStdString()},
                                                {"role", name},
                                                {byKey, by.toStdString()}});
  }
  // Looks for a row in the stored table, so a refused try is also checked for having left no trace
  // there.
  bool isAdmin(const QString& who) {
    return value("SELECT 1 FROM group_admins WHERE groupcode = ?1 AND usercode = ?2", {group, who})
        .has_value();
  }
  // Changes one field of a box, `key` to `to`, in the list form that updatebox takes. A refusal is
  // expected inside a 200 answer, as "forbidden" in the entry's "result", so rows that use this
  // must look at result() and not only at the status.
  FetchResult boxChange(const QString& editor, const QString& box, const char* key, const std::string& to) {
    Json res{{"boxcode", box.toStdString()}, {"groupcode", group.toStdString()}, {key, to}};
    // The test is isNull, not isEmpty: QString() leaves the key out altogether, which is the
    // change that names no editor, while "" would still send an editor with an empty name.
    if (!editor.isNull()) res["editor"] = editor.toStdString();
    return json(QStringLiteral("updatebox"), Json::array({Json{{"res", res}}}));
  }
  // The same shape for an answer. The request carries neither the box nor the group, so the
  // rescode alone says which answer, and thereby whose box, is meant.
  FetchResult answerChange(const QString& editor, const QString& rescode, const char* key, const char* to) {
    Json res{{"rescode", rescode.toStdString()}, {key, to}};
    if (!editor.isNull()) res["editor"] = editor.toStdString();
    return json(QStringLiteral("updateuserboxresponses"), Json::array({Json{{"res", res}}}));
  }
  // Saves a whole answer. `who` is the user the answer is for and need not be the one whose
  // credential is presented: the first approver saves into the owner's answer this way. For a
  // person with no answer yet, the rows pass a "temporary_boxcode_…" text as rescode. Unlike the
  // two change calls above, a refusal here is expected as status 403.
  FetchResult saveAnswer(const QString& rescode, const QString& box, const QString& who, const Json& entries,
                         const QString& status) {
    return form(QStringLiteral("setboxresponse"), {{"rescode", rescode},
                                                   {"boxcode", box},
                                                   {"groupcode", group},
                                                   {"usercode", who},
                                                   {"response", QString::fromStdString(entries.dump())},
                                                   {"tcomment", ""},
                                                   {"status", status},
                                                   {"del_yn", "N"}});
  }
  // A box the reader may not see is expected as status 200 with an empty list, so rows that use
  // this compare the list and not only the status.
  FetchResult boxByCode(const QString& box, const QString& who) {
    return form(QStringLiteral("getboxbycode"), {{"groupcode", group}, {"usercode", who}, {"boxcode", box}});
  }

  // Public, as the helpers are, because the tables' lambdas reach them through a StrangerRights&.
  // The test classes derive from this one, and protected members could not be reached through a
  // reference to the base.
  QString teacher2, vice, stranger;
  QString nobody;  // a request made signed out: no credential
};

// One row of a table. Both functions take the fixture as an argument, so nothing is sent or looked
// up while the table is being built; a row sees what the rows before it left behind.
struct Try {
  const char* what;
  // A pointer to the member rather than a code, so the user is read from the fixture when the row
  // runs. Members of the base, such as teacher, convert to this type as well.
  QString StrangerRights::*as;  // whose credential the request presents
  std::function<FetchResult(StrangerRights&)> send;
  int status;                                                                // what the service answers
  // Left null, the row is judged by its status alone.
  std::function<bool(StrangerRights&, const FetchResult&)> holds = nullptr;  // what must hold then
};

// Runs the rows in order against one state, without resetting anything between them. Many rows
// build on earlier ones, so moving a row can change what it proves. The checks are EXPECTs: a
// failed row is reported and the rest still run, though rows that depend on it may then fail too.
void runTable(StrangerRights& t, const std::vector<Try>& tries) {
  for (const Try& attempt : tries) {
    // Must come before the send, since the request goes out under the credential set here. It
    // stays in force afterwards, also while `holds` runs.
    t.actAs(t.*attempt.as);
    const FetchResult answer = attempt.send(t);
    EXPECT_EQ(answer.status, attempt.status) << attempt.what << ": " << answer.body.left(300).toStdString();
    // Runs even when the status was wrong, so a request answered with an unexpected status still
    // shows whether it changed anything.
    if (attempt.holds) {
      EXPECT_TRUE(attempt.holds(t, answer)) << attempt.what << ": " << answer.body.left(300).toStdString();
    }
  }
}

TEST_F(StrangerRights, RoomsSeatOnlyTheTwoPartnersInAOneToOneRoom) {
  // The first two rows expect that the teacher's room with student1 gains no seat, the next two
  // that a new pair gets a new room and a known pair gets its old one back.
  runTable(
      *this,
      {
          {"the stranger seats herself in the teacher's room with her student", &StrangerRights::stranger,
           [](StrangerRights& t) { return t.oneToOne(t.teacher, t.student1, {t.stranger}); }, 403,
           [](StrangerRights& t, const FetchResult&) { return !t.seated(t.pair, t.stranger); }},
          {"the same, naming the partners beside herself", &StrangerRights::stranger,
           [](StrangerRights& t) {
             // The partner list is right this time and the extra seat is the one thing out of
             // place. Only the stranger's seat is checked afterwards, since the partners' seats in
             // that room are theirs anyway.
             return t.oneToOne(t.teacher, t.student1, {t.teacher, t.student1, t.stranger});
           },
           403, [](StrangerRights& t, const FetchResult&) { return !t.seated(t.pair, t.stranger); }},
          {"a student opens a talk with the teacher", &StrangerRights::student2,
           [](StrangerRights& t) {
             return t.oneToOne(t.student2, t.teacher, {t.student2, t.teacher});
           },
           200,
           [](StrangerRights& t, const FetchResult& r) {
             // The answer is the room's code as JSON text, so its quotes are removed: "123" with
             // quotes becomes 123, which can be compared with stored codes.
             const QString room = QString::fromUtf8(r.body).remove(QLatin1Char('"'));
             // The comparison with `pair` keeps the check honest: a service that handed back some
             // existing room of the teacher's would otherwise be caught only by student2's seat.
             return room != t.pair && t.seated(room, t.student2) && t.seated(room, t.teacher);
           }},
          {"the teacher's talk with her student, asked again, is the room they have",
           &StrangerRights::teacher,
           [](StrangerRights& t) {
             return t.oneToOne(t.teacher, t.student1, {t.teacher, t.student1});
           },
           200,
           [](StrangerRights& t, const FetchResult& r) {
             // Asking a second time must give the same code. A fresh code would mean a second room
             // for the same two people and a split conversation.
             return QString::fromUtf8(r.body).remove('"') == t.pair;
           }},
          {"the support user's room with a member, for a box notice", &StrangerRights::teacher,
           [](StrangerRights& t) {
             // Here the caller is neither partner: the teacher's credential is presented for a
             // room between user "1" and student3. The request is still expected to succeed, so a
             // rule that admits nobody but the partners as callers would break it.
             return t.oneToOne(QStringLiteral("1"), t.student3, {QStringLiteral("1"), t.student3});
           },
           200},
      });
}

TEST_F(StrangerRights, RolesAreChangedByTheGroupsAdministratorsOnly) {
  // The refused rows come first and the allowed pair last. The stranger names herself truthfully
  // as the acting user, so what must stop her is her missing administration and not a mismatch of
  // names.
  runTable(*this,
           {
               {"the stranger makes herself administrator", &StrangerRights::stranger,
                [](StrangerRights& t) {
                  return t.role("api/role/assign", "grant_by", t.stranger, t.stranger, "admin");
                },
                403, [](StrangerRights& t, const FetchResult&) { return !t.isAdmin(t.stranger); }},
               {"the stranger takes the teacher's administration", &StrangerRights::stranger,
                [](StrangerRights& t) {
                  // The check is the reverse of the row above: here the stored row must still be
                  // there, since a revocation that took effect would remove the teacher's
                  // administration.
                  return t.role("api/role/revoke", "revoke_by", t.stranger, t.teacher, "admin");
                },
                403, [](StrangerRights& t, const FetchResult&) { return t.isAdmin(t.teacher); }},
               {"a student who is no administrator grants a role", &StrangerRights::student1,
                [](StrangerRights& t) {
                  // student1 belongs to the school, so this row separates membership from
                  // administration: being a member is not enough to grant a role, not even a
                  // smaller one than "admin".
                  return t.role("api/role/assign", "grant_by", t.student1, t.student1, "meal_admin");
                },
                403},
               {"the administrator grants the meal role", &StrangerRights::teacher,
                [](StrangerRights& t) {
                  return t.role("api/role/assign", "grant_by", t.teacher, t.student1, "meal_admin");
                },
                200, [](StrangerRights&, const FetchResult& r) { return parsed(r)["success"] == true; }},
               {"and takes it back", &StrangerRights::teacher,
                [](StrangerRights& t) {
                  // Takes back the role granted by the row before, so it depends on that row and
                  // ends the table with the grant undone.
                  return t.role("api/role/revoke", "revoke_by", t.teacher, t.student1, "meal_admin");
                },
                200, [](StrangerRights&, const FetchResult& r) { return parsed(r)["success"] == true; }},
           });
}

TEST_F(StrangerRights, UploadedMemberListsAreTheAdministratorsAndChangeNobody) {
  // Name and type joined into one text, such as "name/1", so a single comparison notices a change
  // to either of them.
  const auto teacherRecord = [](StrangerRights& t) {
    return t
        .value(
            "SELECT json_extract(data, '$.username') || '/' || json_extract(data, '$.usertype') FROM "
            "members WHERE groupcode = ?1 AND usercode = ?2",
            {t.group, t.teacher})
        .value_or(QString());
  };
  // Counts the members marked temporary, which tells whether a refused upload nevertheless added
  // somebody.
  const auto invited = [](StrangerRights& t) {
    return t.value("SELECT count(*) FROM members WHERE groupcode = ?1 AND istemp = 1", {t.group})
        .value_or(QString());
  };
  // Both values are taken before the table runs. `unchanged` holds them by reference and compares
  // the later state with them, so they must outlive the runTable call and must not be refreshed
  // between rows.
  const QString before = teacherRecord(*this);
  const QString invitedBefore = invited(*this);
  // The object form of resetusers, one group with its "users". The entry tries to rename the
  // member and make her type "2"; a usercode of "0" stands for a person who is new.
  const auto roster = [](StrangerRights& t, const QString& member) {
    return t.json(
        QStringLiteral("resetusers"),
        Json{{"groupcode", t.group.toStdString()},
             {"users", Json::array({Json{
                           {"usercode", member.toStdString()}, {"username", "가짜"}, {"usertype", "2"}}})}});
  };
  // The list form, where every entry carries its own group. With an empty `member` the usercode
  // key is left out, which makes the entry a new person.
  const auto single = [](StrangerRights& t, const QString& member) {
    Json entry{{"groupcode", t.group.toStdString()}, {"username", "가짜"}, {"usertype", "1"}};
    if (!member.isEmpty()) entry["usercode"] = member.toStdString();
    return t.json(QStringLiteral("recordtemporaryusers"), Json::array({entry}));
  };
  // Used by the refused rows, which all stand before the two that add people. Placed after those,
  // it could fail on the raised count although the refused request did nothing.
  const auto unchanged = [&](StrangerRights& t, const FetchResult&) {
    return teacherRecord(t) == before && invited(t) == invitedBefore;
  };
  runTable(*this, {
                      {"the stranger's roster turns the teacher into a student", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return roster(t, t.teacher); }, 403, unchanged},
                      {"the stranger's roster of new people", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return roster(t, QStringLiteral("0")); }, 403, unchanged},
                      {"the same through the single registration", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return single(t, t.teacher); }, 403, unchanged},
                      {"a student registers a temporary teacher", &StrangerRights::student1,
                       [&](StrangerRights& t) { return single(t, QString()); }, 403, unchanged},
                      {"the administrator's roster that names the teacher", &StrangerRights::teacher,
                       [&](StrangerRights& t) { return roster(t, t.teacher); }, 403, unchanged},
                      {"the admin manager's whole-list upload of new people", &StrangerRights::teacher,
                       [](StrangerRights& t) {
                         // The other form of resetusers, a bare list whose entries each name the
                         // group. The client sends this one, so it has to keep working beside the
                         // object form used by `roster`.
                         return t.json(QStringLiteral("resetusers"),
                                       Json::array({Json{{"groupcode", t.group.toStdString()},
                                                         {"usercode", "0"},
                                                         {"username", "전학생"},
                                                         {"usertype", "2"}}}));
                       },
                       200, [](StrangerRights&, const FetchResult& r) { return parsed(r)[0]["count"] == 1; }},
                      {"the administrator's single registration adds a new person and changes nobody",
                       &StrangerRights::teacher, [&](StrangerRights& t) { return single(t, t.teacher); }, 200,
                       [&](StrangerRights& t, const FetchResult& r) {
                         // The entry names the teacher, yet it is expected to count as one new
                         // person and to leave her record as it was. The number of temporary
                         // members is not compared here, because this row is meant to add one.
                         return parsed(r)[0]["count"] == 1 && teacherRecord(t) == before;
                       }},
                  });
}

TEST_F(StrangerRights, InviteCodesAreMadeByThoseWhoMayInviteAndSignInOnlyTheUnsigned) {
  // The number of codes stored for a member, as text. The first row expects "0", which holds only
  // while no earlier row has made a code for the teacher; the fourth row does make one.
  const auto codesOf = [](StrangerRights& t, const QString& member) {
    return t.value("SELECT count(*) FROM invite_codes WHERE usercode = ?1", {member}).value_or(QString());
  };
  // Builds the request for one code. A null argument means something different for each person: a
  // null inviter is still sent, as JSON null, while a null member leaves the usercode key out, so
  // that the code is for a newcomer.
  const auto invite = [](const QString& groupcode, const QString& inviter, const QString& member) {
    Json entry{{"resultcode", ""}, {"istempuser", "0"}, {"groupcode", groupcode.toStdString()}};
    entry["invitercode"] = inviter.isNull() ? Json(nullptr) : Json(inviter.toStdString());
    if (!member.isNull()) entry["usercode"] = member.toStdString();
    entry["invitationname"] = "한지민";
    entry["usertype"] = "2";
    return Json::array({entry});
  };
  // Passes a value between two rows: the fourth row's check fills it and the fifth row's send
  // reads it. That works because the lambdas capture it by reference and run later. If the fourth
  // row gets no code, the fifth sends an empty one and proves nothing about the teacher's code.
  std::string nullInviterCode;
  runTable(*this,
           {
               {"the stranger makes a code for the teacher", &StrangerRights::stranger,
                [&](StrangerRights& t) {
                  return t.json(QStringLiteral("setinvitecode"), invite(t.group, t.stranger, t.teacher));
                },
                403, [&](StrangerRights& t, const FetchResult&) { return codesOf(t, t.teacher) == "0"; }},
               {"a student invites a newcomer as the school would", &StrangerRights::student1,
                [&](StrangerRights& t) {
                  // The usercode is left out, so this is a request for a newcomer. A student is
                  // refused it even though she belongs to the group and names herself as inviter.
                  return t.json(QStringLiteral("setinvitecode"), invite(t.group, t.student1, QString()));
                },
                403},
               {"the administrator invites a newcomer", &StrangerRights::teacher,
                [&](StrangerRights& t) {
                  return t.json(QStringLiteral("setinvitecode"), invite(t.group, t.teacher, QString()));
                },
                200, [](StrangerRights&, const FetchResult& r) { return parsed(r).size() == 1; }},
               {"the admin manager's own request, which names no inviter", &StrangerRights::teacher,
                [&](StrangerRights& t) {
                  // No inviter is named and the code is for the teacher, who already has an
                  // account. The request must succeed on the strength of the presented credential
                  // alone.
                  return t.json(QStringLiteral("setinvitecode"), invite(t.group, QString(), t.teacher));
                },
                200,
                [&](StrangerRights&, const FetchResult& r) {
                  // Keeps the code for the next row. An entry without "invitationcode" leaves the
                  // string empty, and the row fails on that.
                  nullInviterCode = parsed(r)[0].value("invitationcode", "");
                  return !nullInviterCode.empty();
                }},
               {"typed signed out, the teacher's code signs nobody in: she has a password",
                &StrangerRights::nobody,
                [&](StrangerRights& t) {
                  // Sent with no credential and an empty usercode, so the code is all the request
                  // has to show. The status is still expected to be 200; the refusal is the
                  // resultcode "0" together with the absence of a credential, both in the answer
                  // and in the stored table.
                  return t.form(QStringLiteral("ckinvitecode"),
                                {{"usercode", ""}, {"invitecode", QString::fromStdString(nullInviterCode)}});
                },
                200,
                [](StrangerRights& t, const FetchResult& r) {
                  // Only the credentials the test minted (device "test") are hers.
                  return parsed(r)[0]["resultcode"] == "0" && !parsed(r)[0].contains("credential") &&
                         t.value(
                             "SELECT count(*) FROM sauth_credentials WHERE usercode = ?1 AND device <> "
                             "'test'",
                             {t.teacher}) == "0";
                }},
           });
}

TEST_F(StrangerRights, InvitationsAreListedToTheirCreatorsAndTheAdministrators) {
  // The caller is named in the body, and an empty caller is sent as an empty usercode. The last
  // row relies on that to ask as the client's management page does.
  const auto listed = [](StrangerRights& t, const QString& caller) {
    return t.json(
        QStringLiteral("api/invitation/getinvitations"),
        Json{{"usercode", caller.toStdString()}, {"groupcode", t.group.toStdString()}, {"roomcode", "-1"}});
  };
  // Those without a right to the list get 200 and an empty list, not a 403. Both of the teacher's
  // rows expect the same three invitations, whether she names herself or nobody, so an unnamed
  // caller must be judged by the credential.
  runTable(*this, {
                      {"the stranger lists the school's invitations", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return listed(t, t.stranger); }, 200,
                       [](StrangerRights&, const FetchResult& r) { return parsed(r) == Json::array(); }},
                      {"a student who made none", &StrangerRights::student1,
                       [&](StrangerRights& t) { return listed(t, t.student1); }, 200,
                       [](StrangerRights&, const FetchResult& r) { return parsed(r) == Json::array(); }},
                      {"the administrator", &StrangerRights::teacher,
                       [&](StrangerRights& t) { return listed(t, t.teacher); }, 200,
                       [](StrangerRights&, const FetchResult& r) { return parsed(r).size() == 3; }},
                      {"the management page's own request, which names nobody", &StrangerRights::teacher,
                       [&](StrangerRights& t) { return listed(t, ""); }, 200,
                       [](StrangerRights&, const FetchResult& r) { return parsed(r).size() == 3; }},
                  });
}

TEST_F(StrangerRights, BoxesAreReadAnsweredAndChangedByTheirPeopleOnly) {
  // The codes are looked up once, before any row runs. The rows change a box's type and del_yn but
  // not its title, and they go on using the code after the box is marked deleted.
  const QString draft = boxNamed(QStringLiteral("2학기 학부모 총회 안내 (초안)"));
  const QString consult = boxNamed(QStringLiteral("학부모 상담 주간 참석 여부"));
  const QString shared = boxNamed(QStringLiteral("결석계"));
  const QString approval = boxNamed(QStringLiteral("교외체험학습 신청서"));
  ASSERT_FALSE(draft.isEmpty() || consult.isEmpty() || shared.isEmpty() || approval.isEmpty());
  // A deleted box is recognised by its del_yn, read from the stored row. A row that is gone
  // altogether also counts as not live.
  const auto live = [](StrangerRights& t, const QString& box) {
    return t.value("SELECT del_yn FROM boxes WHERE boxcode = ?1", {box}) == QStringLiteral("N");
  };
  const auto one = [](StrangerRights&, const FetchResult& r) { return parsed(r).size() == 1; };
  const auto none = [](StrangerRights&, const FetchResult& r) { return parsed(r) == Json::array(); };
  // The change calls answer 200 either way, so these two checks on the entry's "result", not the
  // status, decide whether a change row passes.
  const auto forbidden = [](StrangerRights&, const FetchResult& r) { return result(r) == "forbidden"; };
  const auto updated = [](StrangerRights&, const FetchResult& r) { return result(r) == "updated"; };
  // The order matters for the draft. The reads that expect an empty list come before the owner
  // makes it public, and its deletion is the last row, since the rows before it need the box to be
  // live.
  runTable(
      *this,
      {
          // Reading a box.
          {"the stranger reads the teacher's draft", &StrangerRights::stranger,
           [&](StrangerRights& t) { return t.boxByCode(draft, t.stranger); }, 200, none},
          {"a student reads the teacher's draft", &StrangerRights::student3,
           [&](StrangerRights& t) { return t.boxByCode(draft, t.student3); }, 200, none},
          {"the stranger reads the school's shared form", &StrangerRights::stranger,
           [&](StrangerRights& t) { return t.boxByCode(shared, t.stranger); }, 200, none},
          {"a receiver reads the box she got", &StrangerRights::student1,
           [&](StrangerRights& t) { return t.boxByCode(consult, t.student1); }, 200, one},
          {"a member reads the shared form", &StrangerRights::student1,
           [&](StrangerRights& t) { return t.boxByCode(shared, t.student1); }, 200, one},
          {"the client's own read, which names the box's owner", &StrangerRights::teacher,
           [&](StrangerRights& t) { return t.boxByCode(draft, t.teacher); }, 200, one},

          // Changing a box: its owner; an approver only the approval steps' writes.
          {"the stranger deletes the teacher's draft", &StrangerRights::stranger,
           [&](StrangerRights& t) { return t.boxChange(t.stranger, draft, "del_yn", "Y"); }, 200,
           [&](StrangerRights& t, const FetchResult& r) { return forbidden(t, r) && live(t, draft); }},
          {"the stranger makes the draft public", &StrangerRights::stranger,
           [&](StrangerRights& t) { return t.boxChange(t.stranger, draft, "type", "PUBLIC"); }, 200,
           forbidden},
          {"the stranger makes herself a forward target of the class room's box", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // Properties whose forwardseq names the stranger and which require no approval. Had
             // they been stored, she would be one of the people the box is forwarded to.
             const Json properties{{"approvalsequence",
                                    {{"hasapproval", false},
                                     {"approvalseq", Json::array()},
                                     {"forwardseq", Json::array({t.stranger.toStdString()})}}}};
             return t.boxChange(t.stranger, consult, "properties", properties.dump());
           },
           200, forbidden},
          {"and reads its answers", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // Belongs to the row above: she names herself as the one asking (sendercode) and the
             // teacher as usercode. The empty list shows that the refused change gave her no way
             // to the answers.
             return t.json(QStringLiteral("getboxresponsesGzip"),
                           Json{{"sendercode", t.stranger.toStdString()},
                                {"boxcode", consult.toStdString()},
                                {"groupcode", t.group.toStdString()},
                                {"usercode", t.teacher.toStdString()},
                                {"modifydate", ""}});
           },
           200, none},
          {"a change that names no editor", &StrangerRights::stranger,
           [&](StrangerRights& t) { return t.boxChange(QString(), draft, "del_yn", "Y"); }, 200, forbidden},
          {"a receiver deletes the box she got", &StrangerRights::student1,
           [&](StrangerRights& t) { return t.boxChange(t.student1, consult, "del_yn", "Y"); }, 200,
           forbidden},
          {"an approver deletes the form he approves", &StrangerRights::teacher2,
           [&](StrangerRights& t) { return t.boxChange(t.teacher2, approval, "del_yn", "Y"); }, 200,
           [&](StrangerRights& t, const FetchResult& r) { return forbidden(t, r) && live(t, approval); }},
          {"the owner makes her draft public", &StrangerRights::teacher,
           [&](StrangerRights& t) { return t.boxChange(t.teacher, draft, "type", "PUBLIC"); }, 200, updated},

          // Answers: their authors; status, comment and sketches also the box's
          // owner and approvers.
          {"the stranger marks a student's answer", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             return t.answerChange(t.stranger, t.answerOf(consult, t.student1), "status", "UNREAD");
           },
           200, forbidden},
          {"an answer change that names no editor", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // The stranger's credential is presented, but no editor is named. It must come out as
             // "forbidden" like the row before it, so leaving the name out gains nothing.
             return t.answerChange(QString(), t.answerOf(consult, t.student1), "tcomment", "x");
           },
           200, forbidden},
          {"a student changes another's answer", &StrangerRights::student2,
           [&](StrangerRights& t) {
             return t.answerChange(t.student2, t.answerOf(consult, t.student1), "status", "READ");
           },
           200, forbidden},
          {"a student marks her own answer read", &StrangerRights::student3,
           [&](StrangerRights& t) {
             // The same kind of change as the row above, READ on an answer to the same box, but
             // made by the answer's own author. The author is what turns "forbidden" into
             // "updated".
             return t.answerChange(t.student3, t.answerOf(consult, t.student3), "status", "READ");
           },
           200, updated},
          {"the owner comments on a student's answer", &StrangerRights::teacher,
           [&](StrangerRights& t) {
             // The teacher is not the author of this answer, she owns the box. The row keeps a
             // rule that admits only authors from shutting out the owner's comments.
             return t.answerChange(t.teacher, t.answerOf(consult, t.student1), "tcomment", "잘했어요");
           },
           200, updated},
          {"the stranger answers a box she never got", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // Her rescode names no stored answer, so this would be a new answer to a box that was
             // not sent to her.
             return t.saveAnswer(QStringLiteral("temporary_boxcode_11111"), consult, t.stranger,
                                 Json::array(), QStringLiteral("DONE"));
           },
           403,
           [&](StrangerRights& t, const FetchResult&) {
             // `value` gives an empty optional when no row matches, so the negation means that
             // nothing was stored under her name, not merely that the call said no.
             return !t.value("SELECT 1 FROM box_responses WHERE boxcode = ?1 AND usercode = ?2",
                             {consult, t.stranger});
           }},
          {"the stranger writes over a student's answer", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // This time the rescode is real but belongs to student1, while the usercode is the
             // stranger's. Accepting the pair would replace or take over the student's answer.
             return t.saveAnswer(t.answerOf(consult, t.student1), consult, t.stranger, Json::array(),
                                 QStringLiteral("DONE"));
           },
           403},
          {"a student saves her answer", &StrangerRights::student3,
           [&](StrangerRights& t) {
             // A full entry in the form the client saves, from a receiver into the answer she
             // already has. It guards the ordinary path against the rules tested just above.
             return t.saveAnswer(t.answerOf(consult, t.student3), consult, t.student3,
                                 Json::array({Json{{"pageindex", 1},
                                                   {"index", 0},
                                                   {"parentindex", -1},
                                                   {"name", "참석 여부"},
                                                   {"value", "불참"}}}),
                                 QStringLiteral("DONE"));
           },
           200},
          {"the owner deletes her draft", &StrangerRights::teacher,
           [&](StrangerRights& t) { return t.boxChange(t.teacher, draft, "del_yn", "Y"); }, 200,
           [&](StrangerRights& t, const FetchResult& r) { return updated(t, r) && !live(t, draft); }},
      });
}

// The approval form: the other teacher approves first and picks the vice
// principal, who approves last. Neither an approver nor the owner completes
// it without every approver's own signed answer.
TEST_F(StrangerRights, AnApprovalCompletesOnlyWithEveryApproversSignature) {
  const QString box = boxNamed(QStringLiteral("교외체험학습 신청서"));
  ASSERT_FALSE(box.isEmpty());
  // The codes of the owner and the first approver are fixed before the table runs, because their
  // answers already exist. The vice principal's answer is stored by a row in the middle, so his
  // code has to be looked up inside the later rows.
  const QString ownerAnswer = answerOf(box, teacher);
  const QString firstAnswer = answerOf(box, teacher2);
  ASSERT_FALSE(ownerAnswer.isEmpty() || firstAnswer.isEmpty());
  // One approval slot of the form. Index 2 with "결재1" is the first approver's and index 3 with
  // "결재2" the second's, so the approver at position p, counted from 0, has index 2 + p: teacher2
  // gets 2 and the vice principal 3.
  const auto slot = [](int index, const char* name, const char* value) {
    return Json{{"pageindex", 1}, {"index", index}, {"parentindex", 1}, {"name", name}, {"value", value}};
  };
  // The same slot with signature_usercode added, which says who signed. The field goes into `out`
  // first and the slot's five fields are copied in after it; the result is a list of one entry, as
  // saveAnswer expects.
  const auto signature = [&](const QString& who, int index, const char* name) {
    Json e = slot(index, name, "<svg>sign</svg>");
    Json out{{"signature_usercode", who.toStdString()}};
    for (const auto& [k, v] : e.items()) out[k] = v;
    return Json::array({out});
  };
  // The box's whole properties as text, with teacher2 fixed in the first position and `second` in
  // the other. Changing one approver means sending the receivers and the full sequence again,
  // since updatebox gets the properties as one value.
  const auto sequence = [&](const QString& second) {
    return Json{{"receivers",
                 {{"groupcode", group.toStdString()},
                  {"boxcode", box.toStdString()},
                  {"userlist", Json::array({teacher2.toStdString()})},
                  {"roomlist", Json::array()}}},
                {"approvalsequence",
                 {{"hasapproval", true},
                  {"approvalseq", Json::array({teacher2.toStdString(), second.toStdString()})},
                  {"forwardseq", Json::array()}}}}
        .dump();
  };
  const auto forbidden = [](StrangerRights&, const FetchResult& r) { return result(r) == "forbidden"; };
  const auto updated = [](StrangerRights&, const FetchResult& r) { return result(r) == "updated"; };
  // Read from the stored box, so a row can tell a refused approval that left the status alone from
  // one that was refused in words but written all the same.
  const auto status = [&](StrangerRights& t) {
    return t.value("SELECT json_extract(data, '$.status') FROM boxes WHERE boxcode = ?1", {box})
        .value_or(QString());
  };
  runTable(
      *this,
      {
          {"the first approver writes both slots into the owner's answer", &StrangerRights::teacher2,
           [&](StrangerRights& t) {
             // teacher2's credential is presented, but the answer is the owner's. The save is
             // accepted, yet its slots carry no signature_usercode, and the two approvals tried
             // next are still expected to be forbidden: filled slots in the owner's answer do not
             // stand in for the approvers' own.
             return t.saveAnswer(
                 ownerAnswer, box, t.teacher,
                 Json::array({slot(2, "결재1", "<svg>a</svg>"), slot(3, "결재2", "<svg>b</svg>")}),
                 QStringLiteral("DONE"));
           },
           200},
          {"and approves while the second position is open", &StrangerRights::teacher2,
           [&](StrangerRights& t) { return t.boxChange(t.teacher2, box, "status", "APPROVED"); }, 200,
           [&](StrangerRights& t, const FetchResult& r) {
             return forbidden(t, r) && status(t) != "APPROVED";
           }},
          {"the owner approves alone", &StrangerRights::teacher,
           [&](StrangerRights& t) { return t.boxChange(t.teacher, box, "status", "APPROVED"); }, 200,
           forbidden},
          {"the first approver signs his own slot", &StrangerRights::teacher2,
           [&](StrangerRights& t) {
             // Now he signs index 2 in his own answer. This makes him one of two signers, so the
             // next row has him set WORKING, which is a status short of completion.
             return t.saveAnswer(firstAnswer, box, t.teacher2, signature(t.teacher2, 2, "결재1"),
                                 QStringLiteral("DONE"));
           },
           200},
          {"and sets the form working", &StrangerRights::teacher2,
           [&](StrangerRights& t) { return t.boxChange(t.teacher2, box, "status", "WORKING"); }, 200,
           updated},
          {"the stranger takes the open position's empty answer", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // The second position is still open here, and an empty answer is how it gets handed
             // over. The stranger may not claim it for herself, and in the next row neither may a
             // student of the school.
             return t.saveAnswer(QStringLiteral("temporary_boxcode_22222"), box, t.stranger, Json::array(),
                                 QString());
           },
           403},
          {"a student takes it", &StrangerRights::student3,
           [&](StrangerRights& t) {
             return t.saveAnswer(QStringLiteral("temporary_boxcode_33333"), box, t.student3, Json::array(),
                                 QString());
           },
           403},
          {"the first approver hands the form to the vice principal (his empty answer)",
           &StrangerRights::teacher2,
           [&](StrangerRights& t) {
             // The request is teacher2's and the answer is for the vice principal, who is not yet
             // in the sequence. This row stores the answer that answerOf finds for him below, so
             // it must stay ahead of his signing.
             return t.saveAnswer(QStringLiteral("temporary_boxcode_44444"), box, t.vice, Json::array(),
                                 QString());
           },
           200},
          {"the stranger names herself the second approver", &StrangerRights::stranger,
           [&](StrangerRights& t) {
             // The same kind of change as the row after it, and differs in who sends it and whom
             // it names. Had it been stored, she would hold the second position and could sign the
             // form to completion.
             return t.boxChange(t.stranger, box, "properties", sequence(t.stranger));
           },
           200, forbidden},
          {"the first approver names the vice principal", &StrangerRights::teacher2,
           [&](StrangerRights& t) { return t.boxChange(t.teacher2, box, "properties", sequence(t.vice)); },
           200, updated},
          {"the vice principal approves before he signs", &StrangerRights::vice,
           [&](StrangerRights& t) { return t.boxChange(t.vice, box, "status", "APPROVED"); }, 200, forbidden},
          {"the vice principal signs a slot that is not his", &StrangerRights::vice,
           [&](StrangerRights& t) {
             // Being an approver is not enough: index 2 belongs to teacher2, and the vice
             // principal is second in the sequence, so a signature of his there is refused with
             // 403.
             return t.saveAnswer(t.answerOf(box, t.vice), box, t.vice, signature(t.vice, 2, "결재1"),
                                 QStringLiteral("DONE"));
           },
           403},
          {"the vice principal signs his slot", &StrangerRights::vice,
           [&](StrangerRights& t) {
             // The right slot: position 1 gives index 3. With this both approvers have signed in
             // their own answers, which is what lets APPROVED through in the last row after it was
             // forbidden to teacher2, the owner and the vice principal before.
             return t.saveAnswer(t.answerOf(box, t.vice), box, t.vice, signature(t.vice, 3, "결재2"),
                                 QStringLiteral("DONE"));
           },
           200},
          {"and approves last", &StrangerRights::vice,
           [&](StrangerRights& t) { return t.boxChange(t.vice, box, "status", "APPROVED"); }, 200,
           [&](StrangerRights& t, const FetchResult& r) { return updated(t, r) && status(t) == "APPROVED"; }},
      });
}

TEST_F(StrangerRights, RoomSchedulesAndReactionsBelongToTheRoomsMembers) {
  // The class room message that comes last by msgcode serves as the parent of the schedules and
  // reactions. Without one the requests would name no message, hence the fatal check below.
  const QString message =
      value("SELECT msgcode FROM chat_messages WHERE roomcode = ?1 ORDER BY msgcode DESC LIMIT 1",
            {classRoom})
          .value_or(QString());
  ASSERT_FALSE(message.isEmpty());
  // Builds a schedule request in which origin_code alone carries the room. Without a room the key
  // is left out and the schedule is the sender's own, even though parent_code still names the
  // class room message.
  const auto schedule = [&](const QString& who, std::optional<qint64> room) {
    Json body{{"sendercode", who.toStdString()},
              {"method", "insert"},
              {"usercode", who.toStdString()},
              {"parent_type", "CHAT"},
              {"parent_code", message.toLongLong()}};
    if (room) body["origin_code"] = *room;
    body["schedules"] = Json::array({Json{{"title", "현장학습"}, {"start", "2024-05-02T09:00:00.000"}}});
    return json(QStringLiteral("setschedule"), body);
  };
  // The room and the message are the same for every caller, so `who` and the credential are all
  // that differs between the stranger's try and the member's.
  const auto react = [&](const QString& who) {
    return form(QStringLiteral("setemotion"), {{"method", "insert"},
                                               {"usercode", who},
                                               {"parenttype", "MSG"},
                                               {"parentcode", message},
                                               {"origincode", classRoom},
                                               {"emotioninfo", R"([{"expression":"👍"}])"},
                                               {"emotioncode", ""},
                                               {"del_yn", "N"}});
  };
  // A null `who` sends an empty usercode, which makes the request that names nobody. Unlike the
  // list of invitations, it is expected to be refused with 403 and not answered with an empty
  // list.
  const auto reactions = [&](const QString& who) {
    return form(QStringLiteral("getemotion"), {{"usercode", who},
                                               {"parenttype", "MSG"},
                                               {"parentcode", ""},
                                               {"origincode", classRoom},
                                               {"modifydate", ""}});
  };
  // The schedule request carries the room as a number, while the reaction forms send the same code
  // as text.
  const qint64 room = classRoom.toLongLong();
  runTable(*this, {
                      {"the stranger puts a schedule into the class room", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return schedule(t.stranger, room); }, 403,
                       [&](StrangerRights& t, const FetchResult&) {
                         // Holds only because this row comes first: the next one stores a schedule
                         // of the stranger's own, and from then on the query finds a row for her.
                         return !t.value("SELECT 1 FROM schedules WHERE usercode = ?1", {t.stranger});
                       }},
                      {"the stranger keeps a schedule of her own", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return schedule(t.stranger, std::nullopt); }, 200},
                      {"a member puts one into the class room", &StrangerRights::student1,
                       [&](StrangerRights& t) { return schedule(t.student1, room); }, 200},
                      {"the stranger reacts to a class room message", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return react(t.stranger); }, 403},
                      {"the stranger reads the class room's reactions", &StrangerRights::stranger,
                       [&](StrangerRights& t) { return reactions(t.stranger); }, 403},
                      {"a request that names nobody reads them", &StrangerRights::stranger,
                       [&](StrangerRights&) { return reactions(QString()); }, 403},
                      {"a member reacts", &StrangerRights::student1,
                       [&](StrangerRights& t) { return react(t.student1); }, 200},
                      {"and reads the room's reactions", &StrangerRights::student2,
                       [&](StrangerRights& t) { return reactions(t.student2); }, 200,
                       [](StrangerRights&, const FetchResult& r) { return parsed(r).size() >= 1; }},
                  });
}

}  // namespace
