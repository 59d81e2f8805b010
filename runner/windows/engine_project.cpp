/*
 * Builds the engine's file paths from a folder and presents a project as the C struct that the
 * engine takes. The view copies no text: its struct points into the project's strings and into the
 * view's own array of pointers, so both must outlast its use.
 */
#include "runner/windows/engine_project.h"

#include "engine/engine_project.h"

namespace tixo::runner {

namespace {

// The engine's fixed names are ASCII.
std::wstring widen(const char* ascii) {
  // Widens char by char, which gives the right text only for ASCII.
  return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

}  // namespace

WindowsEngineProject WindowsEngineProject::fromFolder(const std::wstring& folder) {
  WindowsEngineProject project;
  project.assetsPath = folder + L"\\" + widen(engine::kAssetFolderName);
  project.icuDataPath = folder + L"\\" + widen(engine::kIcuDataFileName);
  project.applicationCodePath = folder + L"\\" + widen(engine::kApplicationCodeFileName);
  return project;
}

EngineProjectView::EngineProjectView(const WindowsEngineProject& project) {
  arguments_.reserve(project.entryPointArguments.size());
  for (const std::string& argument : project.entryPointArguments) arguments_.push_back(argument.c_str());
  project_.assets_path = project.assetsPath.c_str();
  project_.icu_data_path = project.icuDataPath.c_str();
  project_.application_code_path = project.applicationCodePath.c_str();
  project_.entry_point = project.entryPoint.empty() ? nullptr : project.entryPoint.c_str();
  // Read after the array is filled, since growth could move its storage. With no arguments this is
  // null and the count 0.
  project_.entry_point_arguments = arguments_.empty() ? nullptr : arguments_.data();
  project_.entry_point_argument_count = static_cast<int>(arguments_.size());
}

}  // namespace tixo::runner
