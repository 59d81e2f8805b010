#pragma once
// The state holders a window starts with, registered in their fixed order:
// the main window 24, a sub window 23 (the same list without
// VekoAuthProvider).

#include "widgets/holder_registry.h"

namespace tixo::shell {

enum class WindowKind { main, sub };

// Registers the start-up holders of the window kind into an empty registry
// (an already filled one is cleared first).
void registerStartupHolders(HolderRegistry& registry, WindowKind kind);

}  // namespace tixo::shell
