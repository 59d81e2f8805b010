#pragma once
// The application's side of the engine: what app code reaches of the engine
// that runs it. When no engine runs the application (tests that link the
// library directly), isHosted() is false and the rest does nothing.

#include "engine/binary_messenger.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tixo::engine::app {

bool isHosted();
// The application end of the running engine's messages.
BinaryMessenger messenger();
// The entry-point arguments the engine was started with.
std::vector<std::string> arguments();
// Shows root as the engine's view content (reparented into the view); false
// when there is no engine view to take it.
bool setRootWidget(QWidget* root);
// Whether the host registered the platform service of this name for this
// window (names in engine/plugin_names.h).
bool hasPlatformService(std::string_view name);

}  // namespace tixo::engine::app
