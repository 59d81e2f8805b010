#pragma once
// The standard folders. TIXO_DATA_DIR redirects all of them below one folder
// so that tests and several instances never share files.
//
// The application-support and temporary folders are the application's own
// and are made readable by their owner only (0700); documents and downloads
// are the user's folders and keep their permissions.

#include <QString>

namespace tixo::platform {

QString appSupportDir();  // created on first use
QString documentsDir();
QString downloadsDir();
QString tempDir();

// Makes an existing file readable and writable by its owner only (0600);
// true when there is no such file.
bool restrictToOwner(const QString& filePath);

}  // namespace tixo::platform
