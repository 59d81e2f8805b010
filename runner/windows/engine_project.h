#pragma once
// What the Windows host hands the engine: UTF-16 paths, kept relative (the
// engine counts them from the program's folder), and the application's
// UTF-8 arguments.

#include "engine/host_api.h"

#include <string>
#include <vector>

namespace tixo::runner {

struct WindowsEngineProject {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring applicationCodePath;
  std::string entryPoint;  // empty: the application's default entry point
  std::vector<std::string> entryPointArguments;

  // folder\app_assets, folder\icudtl.dat and folder\app.so (the engine's
  // fixed names).
  static WindowsEngineProject fromFolder(const std::wstring& folder);
};

// A view of the project for the engine's C interface, valid while the
// project lives unchanged.
class EngineProjectView {
 public:
  explicit EngineProjectView(const WindowsEngineProject& project);
  EngineProjectView(const EngineProjectView&) = delete;
  EngineProjectView& operator=(const EngineProjectView&) = delete;

  const TixoEngineProject* get() const { return &project_; }

 private:
  std::vector<const char*> arguments_;
  TixoEngineProject project_{};
};

}  // namespace tixo::runner
