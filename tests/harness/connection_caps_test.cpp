// The connection caps the HTTP server and both relays share: when a newcomer
// gets its place, whose place it takes, and how the caps fit a budget. The
// servers' own tests show which connection each one lets go.

#include "http/connection_caps.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tixo::server::ConnectionCaps;

// A held connection: its peer ('a' or 'b'), whether the server would let it
// go for a newcomer, and whether it is closed already.
struct Held {
  char peer;
  bool mayGo = true;
  bool closed = false;
  QHostAddress address() const {
    return QHostAddress(peer == 'a' ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2"));
  }
};

struct Case {
  const char* what;
  ConnectionCaps caps;
  std::vector<Held> held;
  char newcomer;
  bool room;
  std::string closed;  // the indexes closed, in order ("" for none)
};

TEST(ConnectionCaps, ANewcomerTakesThePlaceOfOneThatMayGoOrIsRefused) {
  const Case cases[] = {
      {"below both caps", {4, 2}, {{'a'}, {'b'}}, 'a', true, ""},
      {"at the address's share: the first of its own that may go",
       {8, 2},
       {{'b'}, {'a', false}, {'a'}, {'a'}},
       'a',
       true,
       "2"},
      {"at the address's share with none of its own to go: another address's stays",
       {8, 2},
       {{'b'}, {'a', false}, {'a', false}},
       'a',
       false,
       ""},
      {"at the total: one of any address", {3, 3}, {{'b', false}, {'b'}, {'a'}}, 'a', true, "1"},
      {"at the total with none to go", {2, 2}, {{'a', false}, {'b', false}}, 'b', false, ""},
      // The one that made room for the address's share frees a place in all
      // too: nobody else goes.
      {"at both caps: one place frees both", {3, 2}, {{'a'}, {'a'}, {'b'}}, 'a', true, "0"},
      {"a closed connection holds no place", {2, 2}, {{'a', true, true}, {'b'}}, 'a', true, ""},
      {"the address within its share, the total met", {2, 2}, {{'a', false}, {'b'}}, 'a', true, "1"},
  };
  for (const Case& c : cases) {
    std::vector<Held> held = c.held;
    std::vector<Held*> records;
    for (Held& h : held) records.push_back(&h);
    std::vector<QHostAddress> addresses;
    for (const Held& h : held) addresses.push_back(h.address());
    std::string closed;
    const QHostAddress newcomer = Held{c.newcomer}.address();
    const bool room = tixo::server::makeRoom(
        c.caps, newcomer, records,
        [&](const Held* h) { return h->closed ? nullptr : &addresses[size_t(h - held.data())]; },
        [&](const QHostAddress* of) -> Held* {
          for (Held* h : records) {
            if (h->closed || !h->mayGo) continue;
            if (of && addresses[size_t(h - held.data())] != *of) continue;
            return h;
          }
          return nullptr;
        },
        [&](Held* h) {
          h->closed = true;
          closed += std::to_string(h - held.data());
        });
    EXPECT_EQ(room, c.room) << c.what;
    EXPECT_EQ(closed, c.closed) << c.what;
  }
}

TEST(ConnectionCaps, FitWithinABudgetKeepsTheShareBelowTheTotal) {
  struct Fit {
    ConnectionCaps caps;
    int budget;
    int total;
    int perAddress;
  };
  const Fit fits[] = {
      {{512, 128}, 1000, 512, 128},  // the budget is wider: unchanged
      {{512, 128}, 300, 300, 128},
      {{512, 128}, 100, 100, 100},  // one address never holds more than all
      {{4, 8}, 1000, 4, 4},
  };
  for (const Fit& f : fits) {
    ConnectionCaps caps = f.caps;
    caps.fitWithin(f.budget);
    EXPECT_EQ(caps.maxConnections, f.total) << f.budget;
    EXPECT_EQ(caps.maxConnectionsPerAddress, f.perAddress) << f.budget;
  }
}

}  // namespace
