// The socket relay under a crowd of connections, each case as it was
// measured (512 connections that keep their heartbeat locked every
// newcomer out): a crowd from one address holds at most that address's
// share, nameless connections give way before any user's, and beside each
// crowd a newcomer signs in and delivers as an honest client does.

#include "raw_connection.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

QByteArray heartbeat(const char* usercode, const QString& credential = QString()) {
  Json beat{{"connectionCode", "heartbeat"}, {"usercode", usercode}, {"state", "online"},
            {"groupcode", "10"},             {"roomcode", "public_chatlist"}};
  if (!credential.isEmpty()) beat["credential"] = credential.toStdString();
  return QByteArray::fromStdString(beat.dump());
}

struct Crowd {
  const char* what;
  QStringList limits;  // the service's options beside the defaults
  int connections;
  bool signedIn;  // each presents a live credential (all the same user's)
  int addresses;  // spread over 127.0.0.2 and up, in turn
  int openAtMost;
};

const Crowd kCrowds[] = {
    // Default limits: 512 in all, 128 per address.
    {"512 signed-in connections with their heartbeat, from one address", {}, 512, true, 1, 128},
    // Every place taken by connections that never sign in (the grace set
    // long so that only the cap can free a place): the newcomers' two
    // connections each take one.
    {"512 nameless connections with heartbeats, from four addresses",
     {QStringLiteral("--socket-credential-ms"), QStringLiteral("600000")},
     512,
     false,
     4,
     510},
    {"no crowd", {}, 0, false, 1, 0},
};

TEST(RelayCrowd, ANewcomerSignsInAndDeliversBesideEachCrowd) {
  for (const Crowd& crowd : kCrowds) {
    SCOPED_TRACE(crowd.what);
    QTemporaryDir data;
    tixo::test::LocalServiceProcess service(data.path(), false, crowd.limits);
    ASSERT_NE(service.socketPort(), 0) << service.errors().toStdString();
    const QString crowdCredential = tixo::test::mintCredential(data.path(), QStringLiteral("900"));

    std::vector<std::unique_ptr<service_test::RawConnection>> members;
    for (int i = 0; i < crowd.connections; ++i) {
      const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + i % crowd.addresses));
      members.push_back(std::make_unique<service_test::RawConnection>(service.socketPort(), from));
      ASSERT_TRUE(members.back()->connected) << i;
      members.back()->socket.write(heartbeat("900", crowd.signedIn ? crowdCredential : QString()) +
                                   "checkin");
    }
    // Each one is answered (a user's asked for its full heartbeat) or turned away.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      for (const auto& m : members)
        if (!m->closed && !m->received.contains("checkinok")) return false;
      return true;
    }));

    // The newcomers come from the clients' own address.
    service_test::RawConnection receiver(service.socketPort());
    service_test::RawConnection sender(service.socketPort());
    ASSERT_TRUE(receiver.connected && sender.connected);
    receiver.socket.write(heartbeat("201", tixo::test::mintCredential(data.path(), QStringLiteral("201"))));
    sender.socket.write(heartbeat("202", tixo::test::mintCredential(data.path(), QStringLiteral("202"))));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return receiver.received.contains("REQINFO") && sender.received.contains("REQINFO");
    })) << receiver.received.toStdString();
    sender.socket.write(R"({"connectionCode":"mts","usercode":"202","groupcode":"10","receivers":["201"],)"
                        R"("task":{"taskcode":"NEWCOMER_TASK","data":{}}})");
    EXPECT_TRUE(tixo::test::waitUntil([&] { return receiver.received.contains("NEWCOMER_TASK"); }));
    EXPECT_FALSE(receiver.closed || sender.closed);

    int open = 0;
    for (const auto& m : members) open += m->closed ? 0 : 1;
    EXPECT_LE(open, crowd.openAtMost);
    // Of a nameless crowd only as many as the newcomers needed gave way,
    // the ones that waited longest.
    if (!crowd.signedIn && crowd.connections > 0) {
      EXPECT_EQ(open, crowd.openAtMost);
      EXPECT_TRUE(members[0]->closed && members[1]->closed);
    }
  }
}

}  // namespace
