// The answer readers (plain and gzip) and the changed-since date conversion.

#include "api/gzip.h"
#include "api/http_api_client.h"
#include "api/http_helper.h"
#include "api/http_helper_utils.h"
#include "foundation/debug_channels.h"
#include "foundation/settings.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <time.h>

#include <string>

namespace tixo::api {
namespace {

using http_helper_utils::syncServerTimeZone;

// The readers unpack and parse on a worker; the test waits for them.
std::optional<JsonDocument> decodeGzipResponse(const HttpResult& answer) {
  // waitFor runs a nested event loop until the task ends, so a plain TEST body can call the
  // coroutine like a blocking function.
  return QCoro::waitFor(http_helper_utils::decodeGzipResponse(answer));
}
// The entry through HttpHelper also writes its failures to the debug report, so tests that count
// report lines go through this one.
std::optional<JsonDocument> decodeLogged(const HttpResult& answer) {
  return QCoro::waitFor(HttpHelper::_decodeGzipResponse(answer));
}

// Sets no content-encoding header; a test that wants one appends it itself.
HttpResult answer(const QByteArray& body, const QByteArray& contentType = "application/json") {
  HttpResult r;
  r.status = 200;
  r.body = body;
  r.headers = {{"content-type", contentType}};
  return r;
}

TEST(GzipReader, UnpacksByMagicWhateverTheHeadersSay) {
  // Each Korean character takes three bytes in UTF-8, so a wrong charset guess would show up in
  // the name.
  const QByteArray json = QStringLiteral(R"([{"username":"김철수","code":1}])").toUtf8();
  // Packed, with no Content-Encoding header at all.
  auto packed = decodeLogged(answer(gzipCompress(json)));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->root().at(0).text("username"), QStringLiteral("김철수"));
  // Already unpacked by the transport (plain bytes) although the header says gzip.
  HttpResult plain = answer(json);
  // The body starts with '[' and not with the gzip magic 1f 8b, so the bytes must win over the
  // header.
  plain.headers.append(qMakePair(QByteArray("content-encoding"), QByteArray("gzip")));
  auto unpacked = decodeGzipResponse(plain);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->root().at(0).integer("code"), 1);
}

TEST(GzipReader, StrictUtf8WhateverTheCharset) {
  // Declared EUC-KR, but the reader decodes UTF-8 regardless.
  auto doc = decodeGzipResponse(
      answer(gzipCompress(QStringLiteral(R"(["가"])").toUtf8()), "application/json; charset=euc-kr"));
  // In UTF-8 this character is the bytes EA B0 80; read as EUC-KR, as declared, they would not
  // come back as the same single character.
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->root().at(0).string(), QStringLiteral("가"));
}

struct BadBody {
  const char* name;
  QByteArray body;
};
// gtest finds PrintTo by argument lookup and shows the case name in a failure instead of dumping
// the struct's bytes.
void PrintTo(const BadBody& c, std::ostream* os) { *os << c.name; }

class GzipReaderFailure : public ::testing::TestWithParam<BadBody> {};

TEST_P(GzipReaderFailure, LogsAndReturnsNothing) {
  DEBUGFLAG = true;
  // The report is shared by the whole process, so it is emptied first and the count below covers
  // this one call.
  debugReportsNotifier().clear();
  EXPECT_FALSE(decodeLogged(answer(GetParam().body)));
  const QStringList lines = debugReportsNotifier().lines();
  // One line per refused body, whichever stage refused it: unpacking, UTF-8 decoding or JSON
  // parsing.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[DEBUG] ❌ 응답 디코딩 실패: "))) << lines[0].toStdString();

  // The other reader prints on the console only: nothing reaches the report.
  debugReportsNotifier().clear();
  EXPECT_FALSE(decodeGzipResponse(answer(GetParam().body)));
  // DEBUGFLAG is still on here, so an empty report shows that this reader offers it nothing, not
  // that reporting was off.
  EXPECT_TRUE(debugReportsNotifier().lines().isEmpty());
  DEBUGFLAG = false;
}

TEST(GzipReaderConsole, TheFailureLineIsPrintedWhateverTheChannelFlags) {
  // A precondition: with the channel off, text found on stdout must have gone around the flag.
  ASSERT_FALSE(tixo::debug::channelFlag(tixo::debug::Channel::Print));  // the general channel is off
  testing::internal::CaptureStdout();
  // A lone 0x1f is neither a whole gzip magic nor JSON, so it fails whether it is taken as packed
  // or plain.
  EXPECT_FALSE(decodeGzipResponse(answer(QByteArray("\x1f", 1))));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("❌ 응답 디코딩 실패: "), std::string::npos) << out;
}

// Explicit lengths keep the raw bytes exact: 17 is the two magic bytes plus 15 characters. The
// name generator at the end needs names of letters, digits and underscores, unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, GzipReaderFailure,
    ::testing::Values(BadBody{"one_byte", QByteArray("\x1f", 1)},
                      BadBody{"magic_but_not_gzip", QByteArray("\x1f\x8bnot gzip at all", 17)},
                      BadBody{"truncated_gzip", gzipCompress(QByteArray(3000, 'a')).left(20)},
                      BadBody{"invalid_utf8", QByteArray("[\"\xff\"]", 5)},
                      BadBody{"not_json", gzipCompress("<html>busy</html>")}, BadBody{"empty", QByteArray()}),
    [](const auto& p) { return std::string(p.param.name); });

// An answer that unpacks beyond the bound is refused as the reader refuses
// a damaged one, whatever its packed size; up to the bound it is read.
TEST(GzipReader, UnpackedSizeIsBounded) {
  // 2 + 4000 + 2 = 4004 bytes unpacked, while the packed form of such a run is far smaller; only
  // the unpacked size can hit the bounds used below.
  QByteArray json = "[\"";
  json += QByteArray(4000, 'a');
  json += "\"]";
  const QByteArray packed = gzipCompress(json);

  // The bound is inclusive: at exactly 4004 the answer is still read. The new value counts only
  // after reload().
  qputenv("TIXO_MAX_UNPACKED_ANSWER_BYTES", QByteArray::number(json.size()));
  settings().reload();
  EXPECT_EQ(maxUnpackedAnswerBytes(), json.size());
  EXPECT_TRUE(decodeGzipResponse(answer(packed)));

  // At 4003 the same answer is one byte too large and is refused with a report line that names the
  // size as the reason.
  qputenv("TIXO_MAX_UNPACKED_ANSWER_BYTES", QByteArray::number(json.size() - 1));
  settings().reload();
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  EXPECT_FALSE(decodeLogged(answer(packed)));
  const QStringList lines = debugReportsNotifier().lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("larger than"))) << lines[0].toStdString();
  DEBUGFLAG = false;

  // Takes the bound away again for later tests in this process, and checks that an unset variable
  // means the default.
  qunsetenv("TIXO_MAX_UNPACKED_ANSWER_BYTES");
  settings().reload();
  EXPECT_EQ(maxUnpackedAnswerBytes(), kDefaultMaxUnpackedAnswerBytes);
}

TEST(PlainReader, KoreanWithoutCharsetArrivesIntact) {
  // The content type names no charset; a fallback to Latin-1 would garble the Korean text.
  const JsonDocument doc = HttpApiClient::readAnswer(answer(QStringLiteral(R"({"msg":"점검 중"})").toUtf8()));
  EXPECT_EQ(doc.root().text("msg"), QStringLiteral("점검 중"));
}

TEST(PlainReader, NotJsonIsAnErrorTowardTheCaller) {
  // The status is 200, so the body alone causes the exception. The gzip readers return an empty
  // optional in this situation, while this one throws.
  EXPECT_THROW(HttpApiClient::readAnswer(answer("<html>502 Bad Gateway</html>", "text/html")),
               HttpAnswerError);
}

struct ZoneCase {
  const char* name;
  QString input;
  QString expected;
};
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class SyncServerTimeZone : public ::testing::TestWithParam<ZoneCase> {};

// Runs under TZ=Asia/Seoul (UTC + 9 h), as the test environment sets it.
TEST_P(SyncServerTimeZone, ConvertsToLocalText) {
  // The expected texts hold only at UTC+9; in another zone the case stops here rather than with a
  // puzzling time difference.
  ASSERT_STREQ(getenv("TZ"), "Asia/Seoul");
  EXPECT_EQ(syncServerTimeZone(GetParam().input), GetParam().expected);
}

// A zone mark decides whether the time moves: 03:00Z becomes 12:00, while 12:00 without a zone
// stays 12:00. 20:30Z on 31 December is 29:30, so 05:30 on 1 January. The output has three
// decimals, or six when there are microseconds to keep, and text without a date gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncServerTimeZone,
    ::testing::Values(ZoneCase{"utc_z", "2024-05-01T03:00:00Z", "2024-05-01 12:00:00.000"},
                      ZoneCase{"no_zone_is_local", "2024-05-01 12:00:00", "2024-05-01 12:00:00.000"},
                      ZoneCase{"micros_kept", "2024-05-01T03:00:00.000250Z", "2024-05-01 12:00:00.000250"},
                      ZoneCase{"millis", "2024-05-01 03:00:00.123Z", "2024-05-01 12:00:00.123"},
                      ZoneCase{"offset", "2024-05-01T12:00:00+09:00", "2024-05-01 12:00:00.000"},
                      ZoneCase{"basic_form", "20240501T030000Z", "2024-05-01 12:00:00.000"},
                      ZoneCase{"date_only", "2024-05-01", "2024-05-01 00:00:00.000"},
                      ZoneCase{"crosses_midnight", "2024-12-31T20:30:00Z", "2025-01-01 05:30:00.000"},
                      ZoneCase{"empty", "", ""}, ZoneCase{"no_date", "null", ""},
                      ZoneCase{"garbage", "yesterday", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SyncServerTimeZoneOtherZone, FollowsTheMachineZone) {
  const QByteArray old = qgetenv("TZ");
  qputenv("TZ", "UTC");
  // The C library keeps the zone it has read, so a changed TZ needs tzset() to take effect.
  tzset();
  // Under UTC the same input no longer moves, so the nine hours above come from the machine's zone
  // and are not a constant.
  EXPECT_EQ(syncServerTimeZone("2024-05-01T03:00:00Z"), "2024-05-01 03:00:00.000");
  EXPECT_EQ(syncServerTimeZone("2024-05-01 12:00:00"), "2024-05-01 12:00:00.000");
  // The cases above assert Asia/Seoul and share this process environment, so the old zone must
  // come back.
  qputenv("TZ", old);
  tzset();
}

}  // namespace
}  // namespace tixo::api
