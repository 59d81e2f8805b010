#pragma once
// The caps the service's servers (the HTTP server and both relays) hold
// their connections to, and how a newcomer past one gets its place. Each
// server decides which of its own connections gives way.

#include <QHostAddress>

#include <algorithm>

namespace tixo::server {

// Open connections in all, and from one peer address, counted from the
// accept on.
struct ConnectionCaps {
  int maxConnections = 512;
  int maxConnectionsPerAddress = 128;

  // Lowers the caps to what a share of the descriptor limit allows; one
  // address never holds more than all of them.
  void fitWithin(int budget) {
    maxConnections = std::min(maxConnections, budget);
    maxConnectionsPerAddress = std::min(maxConnectionsPerAddress, maxConnections);
  }
};

// Makes room for one more connection from `address`: past the address's
// share one of its own connections gives way, then, past the total, one of
// any address; false (the newcomer is turned away) when none does.
// `addressOf(connection)` is the peer address of one that counts, null for
// one already closed; `givingWay(address)` names the one to close among
// those of the address (of any, for null), or null; `close(connection)`
// closes it, after which it no longer counts.
template <class Connections, class AddressOf, class GivingWay, class Close>
bool makeRoom(const ConnectionCaps& caps, const QHostAddress& address, const Connections& connections,
              AddressOf addressOf, GivingWay givingWay, Close close) {
  int open = 0;
  int fromAddress = 0;
  for (const auto& connection : connections) {
    const QHostAddress* at = addressOf(connection);
    if (!at) continue;
    ++open;
    if (*at == address) ++fromAddress;
  }
  if (fromAddress >= caps.maxConnectionsPerAddress) {
    auto* way = givingWay(&address);
    if (!way) return false;
    close(way);
    --open;
  }
  if (open >= caps.maxConnections) {
    auto* way = givingWay(nullptr);
    if (!way) return false;
    close(way);
  }
  return true;
}

}  // namespace tixo::server
