// The relay splits its input exactly as the client does: the one framing
// implementation, compiled into localservice as well.
#include "../../src/socket/socket_framing.cpp"
