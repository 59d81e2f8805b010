#pragma once
// How many connections the service may hold without running out of file
// descriptors: a crowd of connections must leave room for the state file,
// the spooled bodies and streamed files, and the next client.

namespace tixo::service {

struct DescriptorBudget {
  int limit = 0;                 // the process's descriptor limit (after raising it)
  int apiConnections = 0;        // each may hold its socket, a spooled body and a streamed file
  int relayConnections = 0;      // one socket each
  int signalingConnections = 0;  // one socket each
};

// Raises the soft descriptor limit to the hard one (at most 65536) and shares
// what it allows, less a reserve for the service's own files, between the
// API, the socket relay and the signaling relay.
DescriptorBudget descriptorBudget();

}  // namespace tixo::service
