#pragma once
// A marker through the application's socket service, for checks that a
// message went out once or not at all: the service writes its queue in order
// on one connection, so whatever it was given before the marker has reached
// the fake server by the time the marker has. The API requests under way end
// first, so that a message a step sends on an answer is queued before it.

#include "support/fake_tcp_server.h"
#include "support/work_in_flight.h"

#include <QString>

namespace tixo::test {

// Lets the requests under way end, sends a message carrying the marker text (a
// connection code of its own, "test_marker") and waits until the server
// has it on any connection; true when it came in the bound.
bool socketMarkerArrives(FakeTcpServer& server, const QString& marker = QStringLiteral("test marker"));

}  // namespace tixo::test
