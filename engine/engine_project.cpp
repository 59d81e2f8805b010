#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace tixo::engine {

EngineProject EngineProject::fromFolder(const std::string& folder) {
  EngineProject project;
  project.assetsPath = folder + "/" + kAssetFolderName;
  project.icuDataPath = folder + "/" + kIcuDataFileName;
  project.applicationCodePath = folder + "/" + kApplicationCodeFileName;
  return project;
}

std::string EngineProject::resolve(const std::string& path) {
  const QString p = QString::fromStdString(path);
  if (QDir::isAbsolutePath(p)) return path;
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(p).toStdString();
}

}  // namespace tixo::engine
