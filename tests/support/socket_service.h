#pragma once
// The end of a case that ran the application's socket service: the service
// disposed as the program's end disposes it, and its close waited for.

namespace tixo::test {

// Disposes the process's socket service and waits (the suite's default
// bound) until the close it started has ended and its socket is gone, so
// that nothing of it runs after the case's hooks are reset; true when it
// ended in the bound.
bool disposeSocketService();

}  // namespace tixo::test
