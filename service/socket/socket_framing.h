#pragma once
// The client's socket framing, shared with the relay (localservice does not
// link the application library; socket_relay_framing.cpp compiles its
// implementation here).
#include "../../src/socket/socket_framing.h"
