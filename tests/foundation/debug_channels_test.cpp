/*
 * Checks how debug prints turn into tagged lines in a shared report and on stdout. The DEBUGFLAG
 * switch decides whether a line reaches the report, while stdout follows a flag that a channel
 * latches at its first use. The switch and the report belong to the whole process, so a test that
 * touches them leaves the switch off and the report empty. A latched flag stays for the life of
 * the process, so the tests of latching use channels that no other test here prints to.
 */
#include "foundation/debug_channels.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Sets the switch for one test and undoes it in the destructor, which also runs when a failed
// ASSERT leaves the test early.
struct DebugFlagGuard {
  explicit DebugFlagGuard(bool on) { DEBUGFLAG = on; }
  ~DebugFlagGuard() {
    DEBUGFLAG = false;
    debugReportsNotifier().clear();
  }
};

TEST(DebugChannels, OffStoresNothingAndNotifiesNobody) {
  DebugFlagGuard flag(false);
  QSignalSpy spy(&debugReportsNotifier(), &DebugReportsNotifier::changed);
  tixoDebugPrint("hello");
  tixoDebugSOCKET("hello");
  debugReport(QStringLiteral("direct"));
  EXPECT_TRUE(debugReportsNotifier().lines().isEmpty());
  EXPECT_EQ(spy.count(), 0);
}

TEST(DebugChannels, ReportKeepsTheNewest2048Lines) {
  DebugFlagGuard flag(true);
  // Writes 0 to 2048, which is 2049 lines and one more than the report holds, so "0" falls out and
  // "1" becomes the first.
  for (int i = 0; i < 2049; ++i) debugReport(QString::number(i));
  const QStringList& lines = debugReportsNotifier().lines();
  ASSERT_EQ(lines.size(), 2048);
  EXPECT_EQ(lines.first(), QStringLiteral("1"));
  EXPECT_EQ(lines.last(), QStringLiteral("2048"));
}

TEST(DebugChannels, LineShapes) {
  DebugFlagGuard flag(true);
  tixoDebugPrint("message", "desc");
  // An empty description is not the same as none: it keeps its separating space, which gives two
  // spaces before "message".
  tixoDebugPrint("message", "");
  tixoDebugPrint("message");
  tixoDebugLOCALDB(std::nullopt);
  tixoDebugSOCKET(42);
  tixoDebugEDR(57.0);
  const QStringList expected{
      "[DEBUG] desc message",  "[DEBUG]  message",      "[DEBUG] message",
      "[DEBUG_LOCAL_DB] null", "[DEBUGFLAG_SOCKET] 42", "[DEBUGFLAG_EDR] 57.0",
  };
  EXPECT_EQ(debugReportsNotifier().lines(), expected);
}

TEST(DebugChannels, TagsAreExact) {
  using tixo::debug::Channel;
  const std::pair<Channel, const char*> table[] = {
      {Channel::Print, "[DEBUG] "},
      {Channel::Message, "[DEBUG_MESSAGE] "},
      {Channel::Box, "[DEBUG_BOX] "},
      {Channel::Emotion, "[DEBUG_EMOTION] "},
      {Channel::Cif, "[DEBUG_CIF] "},
      {Channel::Socket, "[DEBUGFLAG_SOCKET] "},
      {Channel::Dio, "[DEBUG_DIO] "},
      {Channel::Edr, "[DEBUGFLAG_EDR] "},
      {Channel::Schedule, "[DEBUG_SCHEDULE] "},
      {Channel::SocialLogin, "[DEBUGFLAG_SOCIAL_LOGIN] "},
      {Channel::LocalDb, "[DEBUG_LOCAL_DB] "},
  };
  for (const auto& [channel, tag] : table) EXPECT_EQ(tixo::debug::tag(channel), QString::fromLatin1(tag));
}

// Needs to hold the first use of both channels in the process; an earlier print to either would
// have latched its flag already.
TEST(DebugChannels, FlagLatchesAtFirstUse) {
  DEBUGFLAG = false;
  testing::internal::CaptureStdout();
  tixoDebugBOX("before");  // first use while off: silent for the whole process
  DEBUGFLAG = true;
  tixoDebugBOX("after");
  tixoDebugEMOTION("first use while on");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[DEBUG_EMOTION] first use while on\n");
  // The latched-off channel still reaches the report once DEBUGFLAG is on.
  EXPECT_EQ(debugReportsNotifier().lines(),
            (QStringList{"[DEBUG_BOX] after", "[DEBUG_EMOTION] first use while on"}));
  DEBUGFLAG = false;
  debugReportsNotifier().clear();
}

// The store's worker logs too: the master switch and the latched flags are
// read and latched from several threads at once.
static_assert(std::is_same_v<decltype(DEBUGFLAG), std::atomic<bool>>);

TEST(DebugChannels, EveryThreadSeesTheOneLatchedFlag) {
  DebugFlagGuard flag(true);
  constexpr int kThreads = 8;
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  // -1 means that the thread never reported, 0 or 1 the flag it saw throughout, and 2 that the
  // flag changed under it. Each thread writes its own element, so no lock is needed.
  std::vector<int> seen(kThreads, -1);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&go, &seen, t] {
      while (!go.load()) std::this_thread::yield();
      const bool first = tixo::debug::channelFlag(tixo::debug::Channel::Schedule);
      bool steady = true;
      for (int i = 0; i < 1000; ++i)
        steady = steady && tixo::debug::channelFlag(tixo::debug::Channel::Schedule) == first;
      seen[size_t(t)] = steady ? (first ? 1 : 0) : 2;
    });
  }
  // Releases the waiting threads together, so that their first uses race with each other and with
  // the switch going off. Either value may win; the test asks just that all threads and the later
  // read agree on it.
  go = true;
  DEBUGFLAG = false;  // switched while the threads latch
  for (std::thread& t : threads) t.join();
  const bool latched = tixo::debug::channelFlag(tixo::debug::Channel::Schedule);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[size_t(t)], latched ? 1 : 0) << t;
}

TEST(DebugChannels, PrintJsonSortsKeys) {
  DebugFlagGuard flag(true);
  // ordered_json keeps the order of insertion, b before a, so the sorted lines can only come from
  // the printing function.
  nlohmann::ordered_json map;
  map["b"] = 2;
  map["a"] = "x";
  vekoPrintJson(map);
  EXPECT_EQ(debugReportsNotifier().lines(), (QStringList{"[DEBUG]  json a: x", "[DEBUG]  json b: 2"}));
}

TEST(DebugChannels, PrintJsonSilentWhenOff) {
  DebugFlagGuard flag(false);
  vekoPrintJson(nlohmann::ordered_json{{"a", 1}});
  EXPECT_TRUE(debugReportsNotifier().lines().isEmpty());
}

}  // namespace
