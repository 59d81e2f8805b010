// The socket relay under a crowd of connections, each case as it was
// measured (512 connections that kept their heartbeat refused 20 of 20
// newcomers): a crowd from one address holds at most that address's share,
// nameless connections give way before any user's, and beside each crowd
// 20 newcomers sign in and deliver as honest clients do.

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
  Json beat{{"connectionCode", "heartbeat"},
            {"usercode", usercode},
            {"state", "online"},
            {"groupcode", "10"},
            {"roomcode", "public_chatlist"}};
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

// As measured: 20 newcomers came after the crowd, and all 20 were refused.
constexpr int kNewcomers = 20;

const Crowd kCrowds[] = {
    // Default limits: 512 in all, 128 per address.
    {"512 signed-in connections with their heartbeat, from one address", {}, 512, true, 1, 128},
    // Every place taken by connections that never sign in (the grace set
    // long so that only the cap can free a place): each newcomer takes one.
    {"512 nameless connections with heartbeats, from four addresses",
     {QStringLiteral("--socket-credential-ms"), QStringLiteral("600000")},
     512,
     false,
     4,
     512 - kNewcomers},
    {"no crowd", {}, 0, false, 1, 0},
};

TEST(RelayCrowd, NewcomersSignInAndDeliverBesideEachCrowd) {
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
    // Each one is answered or turned away.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      for (const auto& m : members)
        if (!m->closed && !m->received.contains("checkinok")) return false;
      return true;
    }));

    // The newcomers come from the clients' own address, each signed in as a
    // user of its own; the first delivers to all the others.
    std::vector<std::unique_ptr<service_test::RawConnection>> newcomers;
    for (int i = 0; i < kNewcomers; ++i) {
      newcomers.push_back(std::make_unique<service_test::RawConnection>(service.socketPort()));
      ASSERT_TRUE(newcomers.back()->connected) << i;
      const QString user = QString::number(200 + i);
      newcomers.back()->socket.write(
          heartbeat(user.toLatin1().constData(), tixo::test::mintCredential(data.path(), user)));
    }
    int signedIn = 0;
    tixo::test::waitUntil([&] {
      signedIn = 0;
      for (const auto& n : newcomers) signedIn += n->received.contains("REQINFO") ? 1 : 0;
      return signedIn == kNewcomers;
    });
    EXPECT_EQ(signedIn, kNewcomers);
    Json task{{"connectionCode", "mts"},
              {"usercode", "200"},
              {"groupcode", "10"},
              {"receivers", Json::array()},
              {"task", {{"taskcode", "NEWCOMER_TASK"}, {"data", Json::object()}}}};
    for (int i = 1; i < kNewcomers; ++i) task["receivers"].push_back(std::to_string(200 + i));
    newcomers[0]->socket.write(QByteArray::fromStdString(task.dump()));
    for (int i = 1; i < kNewcomers; ++i) {
      EXPECT_TRUE(tixo::test::waitUntil([&] {
        return newcomers[size_t(i)]->received.contains("NEWCOMER_TASK");
      })) << i;
    }
    for (const auto& n : newcomers) EXPECT_FALSE(n->closed);

    int open = 0;
    for (const auto& m : members) open += m->closed ? 0 : 1;
    EXPECT_LE(open, crowd.openAtMost);
    // Of a nameless crowd only as many as the newcomers needed gave way,
    // the ones that had waited longest.
    if (!crowd.signedIn && crowd.connections > 0) {
      EXPECT_EQ(open, crowd.openAtMost);
      for (int i = 0; i < kNewcomers; ++i) EXPECT_TRUE(members[size_t(i)]->closed) << i;
    }
  }
}

}  // namespace
