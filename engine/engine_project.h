#pragma once
// What an engine loads: the project a host builds and hands to a view
// controller. Paths are UTF-8; relative ones count from the program's folder.

#include <string>
#include <vector>

namespace tixo::engine {

// The application code's entry point: the UTF-8 arguments, returns 0 when it
// started. The host owns the QApplication; the entry point returns at once.
using EntryPointFunction = int (*)(int argc, const char* const* argv);

// The entry point run when the project names none.
inline constexpr char kDefaultEntryPoint[] = "app_main";
// The asset folder's fixed name inside the project folder.
inline constexpr char kAssetFolderName[] = "app_assets";
inline constexpr char kIcuDataFileName[] = "icudtl.dat";
inline constexpr char kApplicationCodeFileName[] = "app.so";

struct EngineProject {
  std::string assetsPath;
  std::string icuDataPath;
  std::string applicationCodePath;
  std::string entryPoint;  // empty: kDefaultEntryPoint
  std::vector<std::string> entryPointArguments;

  // The project of a folder: folder/app_assets, folder/icudtl.dat, folder/app.so.
  static EngineProject fromFolder(const std::string& folder);

  // A path made absolute against the program's folder.
  static std::string resolve(const std::string& path);
};

}  // namespace tixo::engine
