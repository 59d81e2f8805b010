// The invitation record and pool, the answer words, the management page's
// list rules and the QR scan screen's reading of code texts.

#include "foundation/folders.h"
#include "foundation/labels_locale.h"
#include "membership/invitation_api.h"
#include "membership/invitation_card.h"
#include "membership/invitation_page.h"
#include "membership/qr_scan_rules.h"
#include "membership_fixture.h"
#include "models/record_error.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace membership_test {
namespace {

using tixo::DateTime;
using namespace std::chrono;

// Builds a time from ISO text; the trailing Z in the literals makes it UTC, so results don't shift
// with the machine's time zone. The pointer must not be null, because string_view measures it.
DateTime at(const char* text) { return DateTime::parse(std::string_view(text)); }

// --- remaining time ---

struct RemainingCase {
  const char* name;
  // Distance from the fixed "now" to the expiry: empty stands for an invitation with no expiry,
  // negative for one already past. Hours, minutes and milliseconds all convert to microseconds
  // without loss, so rows can use whichever unit reads best.
  std::optional<microseconds> ahead;
  const char* text;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Without it
// a failing row would be printed as raw bytes instead of its name.
void PrintTo(const RemainingCase& c, std::ostream* os) { *os << c.name; }

class RemainingTime : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(RemainingTime, CountsEachUnitOverTheWholeDuration) {
  const RemainingCase& c = GetParam();
  // The current time is passed in rather than read from the clock, so a row such as 59 seconds
  // can't tip over while the test runs.
  const DateTime now = at("2024-05-01T00:00:00Z");
  std::optional<DateTime> expiry;
  if (c.ahead) expiry = now + *c.ahead;
  EXPECT_EQ(RoomInvitation::remainingTimeText(expiry, now), QString::fromUtf8(c.text));
}

// Units are cut off, never rounded up: 29 h 59 min gives 1 day 5 hours and the 59 minutes vanish,
// while 23 h 59 min has no whole day and shows hours alone. A zero hour count is still written
// after days. Half a second holds no whole second, so it already reads as expired, the same as a
// time five hours past.
INSTANTIATE_TEST_SUITE_P(
    Table, RemainingTime,
    ::testing::Values(RemainingCase{"NoExpiry", std::nullopt, "만료 정보 없음"},
                      RemainingCase{"ThreeDays", hours(72), "3일 0시간 남음"},
                      RemainingCase{"OneDayExactly", hours(24), "1일 0시간 남음"},
                      RemainingCase{"OneDayFiveHours", hours(29) + minutes(59), "1일 5시간 남음"},
                      RemainingCase{"AlmostADay", hours(23) + minutes(59), "23시간 남음"},
                      RemainingCase{"AlmostAnHour", minutes(59) + seconds(59), "59분 남음"},
                      RemainingCase{"AlmostAMinute", seconds(59), "59초 남음"},
                      RemainingCase{"HalfASecond", milliseconds(500), "만료됨"},
                      RemainingCase{"Past", -hours(5), "만료됨"}));

TEST(RemainingTimeInEnglish, ReadsWhollyInEnglishWithItsSingulars) {
  // remainingTimeText takes no language argument, so the locale has to be set before the first
  // call.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  const DateTime now = at("2024-05-01T00:00:00Z");
  // The rows of one hour, one minute and one second pin the singular words; 23 hours and 59
  // seconds pin the plurals. The form with days uses the short "d" and "h", which need no plural.
  const struct {
    std::optional<microseconds> ahead;
    const char* text;
  } cases[] = {
      {std::nullopt, "No expiry information"},
      {hours(29) + minutes(59), "1 d 5 h left"},
      {hours(1), "1 hour left"},
      {hours(23) + minutes(59), "23 hours left"},
      {minutes(1), "1 minute left"},
      {seconds(59), "59 seconds left"},
      {seconds(1), "1 second left"},
      {-hours(5), "Expired"},
  };
  for (const auto& c : cases) {
    std::optional<DateTime> expiry;
    if (c.ahead) expiry = now + *c.ahead;
    // The expected text is streamed as well, since all rows share this one line and a failure
    // would otherwise not say which row it was.
    EXPECT_EQ(RoomInvitation::remainingTimeText(expiry, now), QString::fromUtf8(c.text)) << c.text;
  }
}

// --- reading and writing the record ---

TEST(RoomInvitationRecord, ReadsCodesAsTextAndToleratesUnparsableTimes) {
  Json j = invitationJson("abc");
  // A code sent as a number must come out as text: 42 is read as "42" and is also written back in
  // quotes below.
  j["groupcode"] = 42;
  // Text that can't be parsed as a time counts as no expiry instead of failing the record. A value
  // of another type is refused, as the next test shows.
  j["expires_at"] = "not a date";
  j["description"] = "어서 오세요";
  const RoomInvitationPtr inv = RoomInvitation::fromJson(j);
  EXPECT_EQ(inv->groupCode, "42");
  EXPECT_FALSE(inv->expiresAt.has_value());
  EXPECT_EQ(inv->createdAt->toIso8601String(), "2024-05-01T00:00:00.000Z");
  EXPECT_EQ(*inv->description, "어서 오세요");
  // This overload is given no time, but the missing expiry decides the answer, so the result
  // doesn't depend on when the test runs.
  EXPECT_EQ(inv->getRemainingTimeText(), "만료 정보 없음");
  const Json back = inv->toJson();
  // Comparing the whole text pins the order of members as well as their values. The unreadable
  // expiry is written as null, so the original "not a date" is not kept.
  EXPECT_EQ(tixo::jsonText(back),
            R"({"request_id":"abc","inviter_code":"7","groupcode":"42","roomcode":"-1","usertype":"2",)"
            R"("status":"OPEN","description":"어서 오세요","expires_at":null,)"
            R"("created_at":"2024-05-01T00:00:00.000Z","updated_at":"2024-05-01T00:00:00.000Z",)"
            R"("qr_url":"https://invite.tixo.test/invitation/abc"})");
  // copyWith hands back a changed record and leaves its source alone; the next line checks that
  // the source is still OPEN.
  EXPECT_EQ(inv->copyWith(QStringLiteral("CLOSED"))->status, "CLOSED");
  EXPECT_EQ(inv->status, "OPEN");
}

TEST(RoomInvitationRecord, RefusesRecordsOfTheWrongShape) {
  for (const char* missing : {"qr_url", "request_id", "status"}) {
    // A fresh record for each round, so that exactly one member is missing at a time and each is
    // shown to be required by itself.
    Json j = invitationJson("abc");
    j.erase(missing);
    EXPECT_THROW(RoomInvitation::fromJson(j), tixo::RecordError) << missing;
  }
  Json numberTime = invitationJson("abc");
  // A time must be text or null. A number is refused even though it could be taken for a count of
  // seconds.
  numberTime["expires_at"] = 1714521600;
  EXPECT_THROW(RoomInvitation::fromJson(numberTime), tixo::RecordError);
  Json listDescription = invitationJson("abc");
  listDescription["description"] = Json::array();
  EXPECT_THROW(RoomInvitation::fromJson(listDescription), tixo::RecordError);
}

// --- the pool ---

TEST(RoomInvitationPool, ReplacesInPlaceAppendsAndKeepsGroupAndRoomApart) {
  auto& pool = RoomInvitationPoolProvider::instance();
  // The pool is a single shared instance, so entries left by another test would upset the sizes
  // and positions checked below.
  pool.clearForTests();
  // Attached after the clearing, so the count starts at zero and covers just the calls made below.
  QSignalSpy notified(&pool, &RoomInvitationPoolProvider::changed);
  pool.addOrUpdateInvite(RoomInvitation::fromJson(invitationJson("a")));
  pool.addOrUpdateInvite(RoomInvitation::fromJson(invitationJson("b")));
  // The arguments after the id are inviter, status, creation, expiry and room. Room "55" puts this
  // record under another key than the two before it, which have room "-1", the value for the group
  // itself.
  pool.addOrUpdateInvite(RoomInvitation::fromJson(
      invitationJson("r", "7", "OPEN", "2024-05-01T00:00:00Z", "2024-05-08T00:00:00Z", "55")));
  // The same request id again: the entry is replaced where it stands, so "a" stays first and the
  // list keeps two entries. The replacement also notifies, which makes four signals for four
  // calls.
  pool.addOrUpdateInvite(RoomInvitation::fromJson(invitationJson("a", "7", "CLOSED")));
  EXPECT_EQ(notified.count(), 4);
  const QList<RoomInvitationPtr> group = pool.getInvitesByRoom("G1", "-1");
  ASSERT_EQ(group.size(), 2);
  EXPECT_EQ(group[0]->requestId, "a");
  EXPECT_EQ(group[0]->status, "CLOSED");
  EXPECT_EQ(pool.getInvitesByRoom("G1", "55").size(), 1);

  // Only the request id is given, so the pool itself has to find which group and room hold the
  // record.
  EXPECT_TRUE(pool.updateStatus("r", "REVOKED"));
  EXPECT_EQ(pool.getInvitesByRoom("G1", "55")[0]->status, "REVOKED");
  EXPECT_EQ(notified.count(), 5);
  // An unknown id returns false and sends no signal, so the count stays at 5.
  EXPECT_FALSE(pool.updateStatus("nobody", "OPEN"));
  EXPECT_EQ(notified.count(), 5);

  // The lookup comes before hasKey on purpose: asking for an unknown group must give an empty list
  // without creating an entry for it.
  EXPECT_TRUE(pool.getInvitesByRoom("G9", "-1").isEmpty());
  EXPECT_FALSE(pool.hasKey("G9", "-1"));
}

// --- answer words ---

struct WordCase {
  const char* name;
  QByteArray body;
  const char* member;
  // Empty when the member is present but null, meaning there is no word to report; this differs
  // from an empty string.
  std::optional<QString> word;
};
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class AnswerWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(AnswerWords, ReadTheMemberOrSayWhy) {
  const WordCase& c = GetParam();
  EXPECT_EQ(tixo::membership::answerWord(c.body, c.member), c.word);
}

// A string member is returned as it is. An object lacking the member gives UNKNOWN_JSON_ERROR,
// while a body that isn't JSON, or a member of another type such as 5, gives INVALID_RESPONSE.
// Valid JSON that isn't an object comes back as its own text, so the bare string keeps its quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerWords,
    ::testing::Values(WordCase{"Status", R"({"status":"ACCEPT_INVITATION"})", "status",
                               QStringLiteral("ACCEPT_INVITATION")},
                      WordCase{"EmptyObject", "{}", "status", QStringLiteral("UNKNOWN_JSON_ERROR")},
                      WordCase{"PlainText500", "Internal Server Error", "error",
                               QStringLiteral("INVALID_RESPONSE")},
                      WordCase{"NullMember", R"({"error":null})", "error", std::nullopt},
                      WordCase{"NumberMember", R"({"error":5})", "error", QStringLiteral("INVALID_RESPONSE")},
                      WordCase{"BareString", R"("conflict")", "error", QStringLiteral("\"conflict\"")},
                      WordCase{"List", "[1,2]", "status", QStringLiteral("[1,2]")}));

// --- the management page's lists ---

TEST(InvitationSections, ShowsRecentlyExpiredAndSortsNewestFirstWithoutTimesLast) {
  const DateTime now = at("2024-05-20T12:00:00Z");
  Json noCreation = invitationJson("none", "7", "OPEN", "2024-05-01T00:00:00Z", "2024-06-01T00:00:00Z");
  // A null creation time is accepted by the reader and leaves nothing to sort by, so this record
  // must come last although it is first in the input.
  noCreation["created_at"] = nullptr;
  const QList<RoomInvitationPtr> list = {
      RoomInvitation::fromJson(noCreation),
      RoomInvitation::fromJson(
          invitationJson("old", "7", "OPEN", "2024-05-01T00:00:00Z", "2024-06-01T00:00:00Z")),
      RoomInvitation::fromJson(
          invitationJson("new", "7", "OPEN", "2024-05-03T00:00:00Z", "2024-06-01T00:00:00Z")),
      // expired 5 days and 23 hours ago: still listed
      RoomInvitation::fromJson(
          invitationJson("recent", "7", "EXPIRED", "2024-05-02T00:00:00Z", "2024-05-14T13:00:00Z")),
      // expired 6 days ago: gone
      RoomInvitation::fromJson(
          invitationJson("gone", "7", "EXPIRED", "2024-05-02T00:00:00Z", "2024-05-14T12:00:00Z")),
      RoomInvitation::fromJson(
          invitationJson("other", "9", "OPEN", "2024-05-01T00:00:00Z", "2024-06-01T00:00:00Z")),
  };
  // The code "7" stands for the user looking at the page: records whose inviter matches go to
  // mine, the one from "9" to others.
  const tixo::membership::InvitationSections s = tixo::membership::sectionsOf(list, QStringLiteral("7"), now);
  QStringList mine;
  for (const auto& i : s.mine) mine << i->requestId;
  // The order follows creation, not expiry or status: 3 May, 2 May, 1 May, then the record without
  // a time. "recent" therefore stands between two open invitations.
  EXPECT_EQ(mine, (QStringList{"new", "recent", "old", "none"}));
  ASSERT_EQ(s.others.size(), 1);
  EXPECT_EQ(s.others[0]->requestId, "other");
}

TEST(InvitationSections, CountsGraphemesUpToAHundred) {
  // The count stops at the limit: 150 letters are reported as 100.
  EXPECT_EQ(tixo::membership::descriptionCount(QString(150, QLatin1Char('a'))), 100);
  EXPECT_EQ(tixo::membership::descriptionCount(QStringLiteral("가나다")), 3);
  // A family emoji is one character to the eye.
  EXPECT_EQ(tixo::membership::descriptionCount(QStringLiteral("👨‍👩‍👧")), 1);
}

// The blanks belong to the returned words, so trimming them in the table would break these
// comparisons. The action names the step a user can take, the state what the invitation is now.
TEST(InvitationStatusLooks, CarryBlanksAroundTheirWords) {
  EXPECT_EQ(tixo::membership::statusLook("PENDING")->state, " 보류 ");
  EXPECT_EQ(tixo::membership::statusLook("OPEN")->action, " 열기 ");
  EXPECT_EQ(tixo::membership::statusLook("OPEN")->state, " 열림 ");
  EXPECT_EQ(tixo::membership::statusLook("CLOSED")->color, QColor::fromRgba(0xFF505050u));
  EXPECT_EQ(tixo::membership::statusLook("REVOKED")->state, " 삭제됨 ");
  // A status without a look gives an empty optional, so callers have to check before reading from
  // it.
  EXPECT_FALSE(tixo::membership::statusLook("EXPIRED").has_value());
}

TEST(InvitationStatusLooks, ReadInEnglishForAnEnglishUser) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(tixo::membership::statusLook("PENDING")->action, " Hold ");
  EXPECT_EQ(tixo::membership::statusLook("PENDING")->state, " On hold ");
  EXPECT_EQ(tixo::membership::statusLook("OPEN")->state, " Open ");
  EXPECT_EQ(tixo::membership::statusLook("CLOSED")->action, " Close ");
  EXPECT_EQ(tixo::membership::statusLook("CLOSED")->state, " Closed ");
  EXPECT_EQ(tixo::membership::statusLook("REVOKED")->action, " Revoke ");
  // State and action are separate words, not forms of one: REVOKED offers "Revoke" but is shown as
  // "Deleted".
  EXPECT_EQ(tixo::membership::statusLook("REVOKED")->state, " Deleted ");
}

// --- the invitation texts ---

class InvitationTexts : public MembershipTest {};

TEST_F(InvitationTexts, NameTheInviterAndTheGroupWhenKnown) {
  using namespace tixo::membership::invitation_texts;
  EXPECT_EQ(invitationLink("abc"), "https://invite.tixo.test/invitation/abc");
  EXPECT_EQ(buildInvitationText(QStringLiteral("타익소중학교"), QStringLiteral("김하늘"), "abc"),
            "[초대장] '키보라'에서 대화해요!\n김하늘 님이 타익소중학교 벤으로 초대합니다.\n"
            "https://invite.tixo.test/invitation/abc");
  // Without a group name the sentence closes up around the gap and leaves no stray blank or empty
  // quotes; the same holds below when the inviter is unknown too.
  EXPECT_EQ(buildInvitationText(std::nullopt, QStringLiteral("김하늘"), "abc"),
            "[초대장] '키보라'에서 대화해요!\n김하늘 님이 벤으로 "
            "초대합니다.\nhttps://invite.tixo.test/invitation/abc");
  EXPECT_EQ(buildInvitationText(std::nullopt, std::nullopt, "abc"),
            "[초대장] '키보라'에서 대화해요!\n벤으로 초대합니다.\nhttps://invite.tixo.test/invitation/abc");
  EXPECT_EQ(buildInvitationSubject(QStringLiteral("김하늘")),
            "[초대장] '키보라'에서 대화해요! 김하늘 님이 초대했습니다.");
  // With no inviter the subject is a different sentence altogether, not the usual one with the
  // name cut out.
  EXPECT_EQ(buildInvitationSubject(std::nullopt), "[초대장] 학교공동체를 위한 메신저 플랫폼 '키보라'");
  // Every language the table holds the same way: names as they stand.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(buildInvitationText(QStringLiteral("타익소중학교"), QStringLiteral("김하늘"), "abc"),
            "[Invitation] Let's talk on sorvani!\n김하늘 invites you to 타익소중학교.\n"
            "https://invite.tixo.test/invitation/abc");
  // English needs a subject, so an unknown inviter turns the sentence into "You are invited".
  EXPECT_EQ(buildInvitationText(QStringLiteral("타익소중학교"), std::nullopt, "abc"),
            "[Invitation] Let's talk on sorvani!\nYou are invited to 타익소중학교.\n"
            "https://invite.tixo.test/invitation/abc");
  EXPECT_EQ(buildInvitationSubject(QStringLiteral("김하늘")),
            "[Invitation] Let's talk on sorvani! 김하늘 invited you.");
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  // A request id from the server never leaves the program's own temporary
  // folder, and one invitation has one file there.
  EXPECT_TRUE(sharedImagePath("../../x").startsWith(tixo::platform::tempDir() + QLatin1Char('/')));
  // The first check compares only the start of the path, which "../" further along could still
  // lead out of; this one rules that out.
  EXPECT_FALSE(sharedImagePath("../../x").contains(QLatin1String("/../")));
  EXPECT_FALSE(sharedImagePath("abc").startsWith(QDir::tempPath() + QStringLiteral("/veko")));
  // The path depends on the id alone, with no random or time part, so sharing again reaches the
  // same file.
  EXPECT_EQ(sharedImagePath("abc"), sharedImagePath("abc"));
  // Masks out the read bits of group and others and expects none of them to be set, so other
  // accounts can't list the folder.
  EXPECT_EQ(
      QFileInfo(tixo::platform::tempDir()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
      QFileDevice::Permissions());
}

// --- reading scanned texts ---

struct ScanCase {
  const char* name;
  const char* text;
  tixo::membership::qr_scan::CodeKind kind;  // none: unusable
  // Compared only when a target is expected; rows of kind none leave it blank.
  const char* id;
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

// The fixture brings the running server whose port the login row needs. WithParamInterface adds
// just the parameter, as TestWithParam would bring in a second test base class.
class ScanTexts : public MembershipTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTexts, OpenOnlyThisServicesLinks) {
  const ScanCase& c = GetParam();
  QString text = QString::fromUtf8(c.text);
  // The port is known only at run time, so the table writes {api} and each test fills it in here.
  // Rows without the mark pass through unchanged.
  text.replace(QStringLiteral("{api}"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
  const std::optional<tixo::membership::qr_scan::ScanTarget> target =
      tixo::membership::qr_scan::readCode(text);
  // Unusable text must give no target at all, rather than a target of kind none. Returning here
  // also keeps the checks below from reading an empty optional.
  if (c.kind == tixo::membership::qr_scan::CodeKind::none) {
    EXPECT_FALSE(target.has_value());
    return;
  }
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->kind, c.kind);
  EXPECT_EQ(target->requestId, QString::fromUtf8(c.id));
}

// The id is percent-decoded, so a%20b becomes "a b", and a path with both login and invitation
// counts as an invitation. A signature is known by its prefix and carries no id. The refused rows
// each differ from a good link in one point: host, scheme, port, missing id, unknown word, or
// upper case, since the word is matched exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanTexts,
    ::testing::Values(ScanCase{"Invitation", "https://invite.tixo.test/invitation/abc",
                               tixo::membership::qr_scan::CodeKind::invitation, "abc"},
                      ScanCase{"EscapedId", "https://invite.tixo.test/invitation/a%20b",
                               tixo::membership::qr_scan::CodeKind::invitation, "a b"},
                      ScanCase{"BothWordsOpenTheInvitation", "https://invite.tixo.test/login/invitation/x",
                               tixo::membership::qr_scan::CodeKind::invitation, "x"},
                      ScanCase{"LoginOfTheApiServer", "https://{api}/sauth/login/r1",
                               tixo::membership::qr_scan::CodeKind::login, "r1"},
                      ScanCase{"Signature", "signature:anything",
                               tixo::membership::qr_scan::CodeKind::signature, ""},
                      ScanCase{"OtherHost", "https://elsewhere.example/invitation/abc",
                               tixo::membership::qr_scan::CodeKind::none, ""},
                      ScanCase{"PlainHttp", "http://invite.tixo.test/invitation/abc",
                               tixo::membership::qr_scan::CodeKind::none, ""},
                      ScanCase{"OtherPort", "https://invite.tixo.test:8443/invitation/abc",
                               tixo::membership::qr_scan::CodeKind::none, ""},
                      ScanCase{"EmptyId", "https://invite.tixo.test/invitation/",
                               tixo::membership::qr_scan::CodeKind::none, ""},
                      ScanCase{"NoWord", "https://invite.tixo.test/welcome/abc",
                               tixo::membership::qr_scan::CodeKind::none, ""},
                      ScanCase{"UpperCaseWord", "https://invite.tixo.test/INVITATION/abc",
                               tixo::membership::qr_scan::CodeKind::none, ""}));

}  // namespace
}  // namespace membership_test
