#pragma once
// The network monitor every test case starts with: a fake that reports a
// wired connection, installed by the test main before each case. The
// desktop monitor would ask the system bus for NetworkManager and answer
// from whatever network this machine has.

#include "platform/connectivity.h"

namespace tixo::test {

// The process's fake monitor (it lives to the process's exit).
tixo::platform::FakeConnectivity& testConnectivity();

// Installs it again: where a fixture's own fake monitor goes away, the rest
// of the case runs on this one, never on the desktop monitor.
void restoreTestConnectivity();

}  // namespace tixo::test
