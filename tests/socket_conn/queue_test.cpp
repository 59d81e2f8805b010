// The state rule and the queue's identity by qid.

#include "socket/socket_queue.h"

#include <gtest/gtest.h>

namespace {

using tixo::Json;

// Checks how a message's state is fitted to the lifecycle text, and how the send queue orders and
// recognises its messages. The queue works with pointers to maps, so a message can be found by the
// qid inside it or by the pointer itself. No case opens a socket or needs an event loop.
TEST(SocketQueue, StateRule) {
  struct Case {
    const char* lifecycle;
    Json state;  // null: no state member
    Json expected;
  };
  const Case cases[] = {
      {"paused", "online", "offline"},      {"paused", "offline", "offline"},
      {"detached", "online", "offline"},    {"inactive", "offline", "online"},
      {"resumed", "offline", "online"},     {"resumed", "online", "online"},
      {"paused", "terminate", "terminate"}, {"resumed", "terminate", "terminate"},
      {"hidden", "offline", "online"},      {"paused", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Json message{{"connectionCode", "msc"}};
    // A null row sends no state at all, and its null expectation then demands that the rule adds
    // none.
    if (!c.state.is_null()) message["state"] = c.state;
    tixo::socket::applyStateRule(message, QString::fromLatin1(c.lifecycle));
    if (c.expected.is_null()) {
      EXPECT_FALSE(message.contains("state")) << c.lifecycle;
    } else {
      EXPECT_EQ(message["state"], c.expected) << c.lifecycle << " " << c.state.dump();
    }
  }
}

TEST(SocketQueue, FirstInFirstOutWithIdentityByQid) {
  tixo::socket::SocketSendQueue queue;
  queue.append(tixo::socket::makeSocketMessage({{"connectionCode", "mcm"}, {"qid", 7}}));
  queue.append(tixo::socket::makeSocketMessage({{"connectionCode", "heartbeat"}, {"qid", 8}}));
  // This message has no qid, so the look-ups below also have to cope with a map that lacks one.
  queue.append(tixo::socket::makeSocketMessage({{"connectionCode", "mts"}}));
  EXPECT_TRUE(queue.containsQid(7));
  EXPECT_TRUE(queue.containsQid(8));
  EXPECT_FALSE(queue.containsQid(9));
  EXPECT_EQ(queue.nonHeartbeatCodes(), (QStringList{"mcm", "mts"}));

  // Taking 7 out leaves two messages; pushing the same pointer back in front restores three, with
  // 7 first again.
  auto first = queue.takeFirst();
  EXPECT_EQ((*first)["qid"], 7);
  EXPECT_FALSE(queue.containsQid(7));
  queue.pushFront(first);  // a failed write keeps its place at the head
  EXPECT_EQ(queue.first(), first);
  EXPECT_EQ(queue.size(), 3);
}

TEST(SocketQueue, QueuedMapIsSharedWithItsSender) {
  tixo::socket::SocketSendQueue queue;
  auto presence = tixo::socket::makeSocketMessage({{"connectionCode", "msc"}, {"groupcode", ""}});
  queue.append(presence);
  (*presence)["groupcode"] = "10";  // the same map, sent again before it is written
  EXPECT_EQ((*queue.first())["groupcode"], "10");
}

TEST(SocketQueue, KnowsTheMapsItHolds) {
  tixo::socket::SocketSendQueue queue;
  auto presence = tixo::socket::makeSocketMessage({{"connectionCode", "msc"}, {"groupcode", ""}});
  // Copies the contents into a second map, so the two compare equal but have different addresses.
  auto equal = tixo::socket::makeSocketMessage(*presence);
  queue.append(presence);
  EXPECT_TRUE(queue.holds(presence));
  EXPECT_FALSE(queue.holds(equal));  // the very map, not an equal one
  EXPECT_FALSE(queue.holds(nullptr));
  queue.takeFirst();
  EXPECT_FALSE(queue.holds(presence));
}

}  // namespace
