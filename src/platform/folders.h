#pragma once
// The standard folders. TIXO_DATA_DIR redirects all of them below one folder
// so that tests and several instances never share files.

#include <QString>

namespace tixo::platform {

QString appSupportDir();  // created on first use
QString documentsDir();
QString downloadsDir();
QString tempDir();

}  // namespace tixo::platform
