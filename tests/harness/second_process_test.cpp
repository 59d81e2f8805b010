// The second-process helper: a peer case started as its own process gets its
// arguments and data folder, reports results, and receives messages.

#include "support/second_process.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
namespace peer = tixo::test::peer;

namespace {

TEST(PeerHarness, EchoesItsArgumentsAndAnswersAMessage) {
  TIXO_PEER_CASE();
  // Leaves a file in its data folder so the first process can see which one it used.
  QFile marker(QDir(qEnvironmentVariable("TIXO_DATA_DIR")).filePath(QStringLiteral("peer-was-here")));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.write("yes");
  marker.close();
  peer::report("args", {{"word", peer::argText("word").toStdString()}, {"number", peer::arg("number")}});
  const auto go = peer::waitFor("go");
  ASSERT_TRUE(go);
  peer::report("after-go", *go);
}

TEST(PeerHarness, FailsOnPurpose) {
  TIXO_PEER_CASE();
  peer::report("started");
  FAIL() << "this peer case fails so that the helper's failure report is tested";
}

TEST(SecondProcess, PeerReportsWhatTheFirstReads) {
  tixo::test::SecondProcess second("PeerHarness.EchoesItsArgumentsAndAnswersAMessage");
  second.arg("word", "안녕").arg("number", 42);
  ASSERT_TRUE(second.start());

  const auto args = second.waitForResult("args");
  ASSERT_TRUE(args) << second.output().toStdString();
  EXPECT_EQ((*args)["word"], "안녕");
  EXPECT_EQ((*args)["number"], 42);

  second.tell("go", {{"step", 2}});
  const auto afterGo = second.waitForResult("after-go");
  ASSERT_TRUE(afterGo) << second.output().toStdString();
  EXPECT_EQ((*afterGo)["step"], 2);

  ASSERT_TRUE(second.waitForFinished());
  EXPECT_TRUE(second.passed()) << second.output().toStdString();
  EXPECT_TRUE(QFile::exists(QDir(second.dataDir()).filePath(QStringLiteral("peer-was-here"))));
  EXPECT_NE(second.dataDir(), qEnvironmentVariable("TIXO_DATA_DIR"));
}

TEST(SecondProcess, FailingPeerIsReportedAndMissingResultsTimeOut) {
  tixo::test::SecondProcess second("PeerHarness.FailsOnPurpose");
  ASSERT_TRUE(second.start());
  EXPECT_TRUE(second.waitForResult("started"));
  // The process ends without this result: the wait returns at its end, not at the bound.
  EXPECT_FALSE(second.waitForResult("never", 60s));
  ASSERT_TRUE(second.waitForFinished());
  EXPECT_FALSE(second.passed());
  EXPECT_TRUE(second.output().contains(QStringLiteral("fails on purpose")) ||
              second.output().contains(QStringLiteral("this peer case fails")));
}

}  // namespace
