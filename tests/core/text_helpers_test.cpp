/*
 * Exercises the small helpers for temporary codes, text clean-up, lists, emoji, device checks and
 * timed waits. Several of them depend on process-wide state: an installed cache clearer, a device
 * name source, environment variables, the debug flag and the loaded settings. Tests that change
 * such state put it back at their end so that later cases start clean. Coroutine helpers are run
 * to completion with QCoro::waitFor, except sleep, which is stepped with a fake clock.
 */
#include "foundation/text_helpers.h"

#include "foundation/debug_channels.h"
#include "foundation/settings.h"
#include "support/fake_clock.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <set>

namespace f = tixo::foundation::lib_veko_data_foundation;
using namespace std::chrono_literals;

// The marker may stand anywhere and needs no number after it, but case and underscores must match
// exactly.
TEST(TextHelpers, IsTemporaryCode) {
  const std::pair<QString, bool> cases[] = {
      {f::kTemporaryCodePrefix + QString::number(f::generateRandomCode()), true},
      {QStringLiteral("temporary_code_12345"), true},
      {QStringLiteral("xtemporary_codey"), true},  // anywhere in the text
      {QStringLiteral("temporary_code"), true},
      {QStringLiteral("4821"), false},
      {QStringLiteral("temporary-code_1"), false},
      {QStringLiteral("TEMPORARY_CODE_1"), false},
      {QString(), false},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code.toStdString());
    EXPECT_EQ(f::isTemporaryCode(code), expected);
  }
}

TEST(TextHelpers, RandomCodesAreFiveDigits) {
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int code = f::generateRandomCode();
    ASSERT_GE(code, 10000);
    ASSERT_LE(code, 99999);
    ASSERT_EQ(QString::number(code).size(), 5);
    seen.insert(code);
  }
  // 20,000 even draws from 90,000 codes give about 17,900 different ones, so 15,000 leaves ample
  // room for chance.
  EXPECT_GT(seen.size(), 15000u);  // not stuck on a few values
}

TEST(TextHelpers, RandomCodeDrawsAgainWhileHeld) {
  int calls = 0;
  // The predicate tells whether a code is already held. It says yes three times, so the fourth
  // draw is taken; the exact count also shows that each draw is asked about once.
  const int code = f::generateRandomCode([&](int) { return ++calls <= 3; });
  EXPECT_EQ(calls, 4);
  EXPECT_GE(code, 10000);
  EXPECT_LE(code, 99999);

  // Only one code free: found even though random draws keep missing it.
  EXPECT_EQ(f::generateRandomCode([](int c) { return c != 54321; }), 54321);
  // The lowest and highest codes check that the search for a free one includes both ends of the
  // range.
  EXPECT_EQ(f::generateRandomCode([](int c) { return c != 10000; }), 10000);
  EXPECT_EQ(f::generateRandomCode([](int c) { return c != 99999; }), 99999);

  // Every code held: still a five-digit code, and the exhaustion is logged.
  DEBUGFLAG = true;
  // The caller gets a code that is in use instead of an error, so only the log tells that the
  // codes have run out.
  const int any = f::generateRandomCode([](int) { return true; });
  EXPECT_GE(any, 10000);
  EXPECT_LE(any, 99999);
  EXPECT_TRUE(debugReportsNotifier().lines().join(u'\n').contains(QStringLiteral("every code is held")));
  DEBUGFLAG = false;
  debugReportsNotifier().clear();
}

TEST(TextHelpers, TemporaryCodeAvoidsPendingOnes) {
  const QString code = f::makeTemporaryCode();
  EXPECT_TRUE(code.startsWith(QStringLiteral("temporary_code_")));
  EXPECT_EQ(code.size(), QStringLiteral("temporary_code_").size() + 5);
  EXPECT_TRUE(f::isTemporaryCode(code));

  const QString free = QStringLiteral("temporary_code_12345");
  // This predicate gets the whole text with its prefix, not the bare number. With a single free
  // code the result is fixed despite the random draws.
  EXPECT_EQ(f::makeTemporaryCode([&](const QString& c) { return c != free; }), free);
}

TEST(TextHelpers, TextUtilities) {
  // Only the bracket characters go; the text between them and the rest of the address stay.
  EXPECT_EQ(f::checkUrl(QStringLiteral("(a){b}[c]<d>e")), QStringLiteral("abcde"));
  EXPECT_EQ(f::checkUrl(QStringLiteral("https://x.kr/p?q=1&r=(2)")),
            QStringLiteral("https://x.kr/p?q=1&r=2"));
  EXPECT_EQ(f::checkUrl(QString()), QString());

  EXPECT_EQ(f::removeNewLines(QStringLiteral("a\nb\n\nc")), QStringLiteral("a b  c"));
  EXPECT_EQ(f::removeNewLines(QStringLiteral("a\r\nb")), QStringLiteral("a\r b"));  // only \n

  // Pads with blanks on the right up to 20 units. Longer text is returned whole and not cut.
  EXPECT_EQ(f::formatString(QStringLiteral("abc")), QStringLiteral("abc                 "));
  EXPECT_EQ(f::formatString(QString()).size(), 20);
  const QString twentyFive(25, u'x');
  EXPECT_EQ(f::formatString(twentyFive), twentyFive);
  // The emoji takes two units, so 18 blanks follow it.
  EXPECT_EQ(f::formatString(QStringLiteral("😀")).size(), 20);  // counted in UTF-16 units
}

TEST(TextHelpers, CommaSequence) {
  // A comma is added only once the text built so far is non-empty. For "a", "", "b" it grows from
  // "a" to "a," to "a,,b", while leading empty items leave nothing to put a comma after.
  const std::pair<QStringList, QString> cases[] = {
      {{}, QString()},
      {{QStringLiteral("a")}, QStringLiteral("a")},
      {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("a,b,c")},
      // Empty items at the start add no comma; after a non-empty one they do.
      {{QString(), QString(), QStringLiteral("a")}, QStringLiteral("a")},
      {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a,,b")},
      {{QStringLiteral("a"), QString()}, QStringLiteral("a,")},
  };
  for (const auto& [items, expected] : cases) {
    EXPECT_EQ(f::genStringListToCommaSequence(items), expected) << items.join(u'|').toStdString();
  }
}

TEST(TextHelpers, FileValuesOfMaps) {
  const tixo::Json maps = tixo::Json::parse(R"([
    {"file": "https://h/1", "x": 1}, {"thumb": "t"}, {"file": null}, 7, {"file": "https://h/2"}
  ])");
  // What counts is that the key is present: a null file is kept as null, while objects without the
  // key and the bare 7 are skipped.
  EXPECT_EQ(f::genMapDataFromList(maps), tixo::Json::parse(R"(["https://h/1", null, "https://h/2"])"));
  // Input that is not a list gives an empty list, not an error.
  EXPECT_EQ(f::genMapDataFromList(tixo::Json::object()), tixo::Json::array());

  const QVariantList variants = {QVariantMap{{QStringLiteral("file"), QStringLiteral("a")}},
                                 QVariantMap{{QStringLiteral("other"), 1}}, QStringLiteral("not a map"),
                                 QVariantMap{{QStringLiteral("file"), QStringLiteral("b")}}};
  EXPECT_EQ(f::genMapDataFromList(variants), (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(TextHelpers, OnlyEmoji) {
  // The cases fit one rule: one to three emoji matches that cover the whole text, with its length
  // exactly twice the number of matches. The thumb with a skin tone is one match of four units, so
  // it fails, and "©©" is two matches in two units and fails as well.
  const std::pair<const char*, bool> cases[] = {
      {"😀", true},
      {"😀😃", true},
      {"😀😃👍", true},
      {"😀😃👍😀", false},  // more than three
      {"😀a", false},
      {"a😀", false},
      {"😀 ", false},
      {"", false},
      {"a", false},
      {"ab", false},
      {"©", false},  // one UTF-16 unit
      {"©©", false},
      {"👍🏻", false},            // skin-tone modifier: one sequence of four units
      {"👨‍👩‍👧", false},  // joined family: one sequence
      {"🇰🇷", false},                  // flag: one sequence of four units
      {"😀️", false},             // a pair plus a presentation selector
      // Two units in one match pass the count rule, whatever their make-up.
      {"❤️", true},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // The literals hold multi-byte characters, so fromLatin1 would turn each byte into a character
    // of its own.
    EXPECT_EQ(f::isOnlyEmoji2(QString::fromUtf8(text)), expected);
  }
}

TEST(TextHelpers, HideKeyboard) {
  EXPECT_FALSE(QCoro::waitFor(f::hideKeyboard()));  // desktop
  // The platform override takes effect between two calls in one process, so it must be removed
  // again afterwards.
  qputenv("TIXO_PLATFORM", "android");
  EXPECT_TRUE(QCoro::waitFor(f::hideKeyboard()));
  qunsetenv("TIXO_PLATFORM");
}

namespace {
// Kept outside the function because countingClear captures nothing. It is not reset, so the
// expected count of 1 relies on a single test using it.
int clearCalls = 0;
QCoro::Task<> countingClear() {
  ++clearCalls;
  co_return;
}
}  // namespace

TEST(TextHelpers, ClearAppCacheUsesTheInstalledClearer) {
  QCoro::waitFor(f::clearAppCacheAll());  // none installed: nothing happens
  f::setAppCacheClearer(&countingClear);
  QCoro::waitFor(f::clearAppCacheAll());
  EXPECT_EQ(clearCalls, 1);
  // The clearer is shared by the whole process; an empty one takes this test's function out again.
  f::setAppCacheClearer({});
}

TEST(TextHelpers, SleepWaitsHalfTheValueRoundedUp) {
  // Half of 3 is 1.5 and becomes 2 ms, half of 1 becomes 1 ms, and a negative value counts as no
  // wait.
  const std::pair<double, int> cases[] = {{300, 150}, {1, 1}, {3, 2}, {0, 0}, {-5, 0}};
  for (const auto& [x, expectedMs] : cases) {
    SCOPED_TRACE(x);
    // A fresh clock for each case, created before sleep starts so that the wait runs on fake time.
    tixo::test::FakeClock clock;
    QCoro::Task<> task = f::sleep(x);
    if (expectedMs > 0) {
      // One millisecond before the end the task must still be waiting; the next step lands exactly
      // on the expected time. Cases of 0 ms skip this and are checked only after that step.
      clock.advance(tixo::Millis(expectedMs - 1));
      EXPECT_FALSE(task.isReady());
    }
    clock.advance(1ms);
    EXPECT_TRUE(task.isReady());
  }
}

TEST(TextHelpers, DeviceTests) {
  EXPECT_FALSE(QCoro::waitFor(f::isTablet()));
  EXPECT_FALSE(f::isiPadOS());  // no device data yet
  // The source is asked again at each check, so replacing it changes the answer at once.
  f::setDeviceSystemNameSource([] { return QStringLiteral("iPadOS"); });
  EXPECT_TRUE(f::isiPadOS());
  f::setDeviceSystemNameSource([] { return QStringLiteral("iOS"); });
  EXPECT_FALSE(f::isiPadOS());
  f::setDeviceSystemNameSource({});
}

// The address is built once per process, at its first use (each case runs in
// its own process under ctest).
TEST(TextHelpers, ErrorImageAddressUsesTheApiHostAndIsBuiltOnce) {
  qputenv("TIXO_API_HOST", "api.test");
  // Settings read the environment only when loading, so without this reload the address would be
  // built from the earlier host.
  tixo::settings().reload();
  const QString first = f::errorImageAlterUrl();
  EXPECT_EQ(first, QStringLiteral("https://api.test:22319/getimage?type=user&code=0"));
  qputenv("TIXO_API_HOST", "other.test");
  tixo::settings().reload();
  // The settings now name the other host, so getting the first address back shows that it was
  // kept.
  EXPECT_EQ(f::errorImageAlterUrl(), first);
  qunsetenv("TIXO_API_HOST");
  // Drops the test host from the loaded settings; removing the variable alone would leave it
  // there.
  tixo::settings().reload();
}
