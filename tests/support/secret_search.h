#pragma once
// Where a secret ended up on disk: every file below a folder (the data
// folder of TIXO_DATA_DIR, say) whose bytes hold it, in any of the forms it
// could be written in (as it is, in UTF-16, base64 or percent-escaped).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tixo::test {

// The paths of the files below `folder` (hidden ones included) that hold
// `secret`; empty when none does.
QStringList filesHolding(const QString& folder, const QByteArray& secret);

}  // namespace tixo::test
