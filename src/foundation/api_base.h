#pragma once
// The API server's base address: https, the API host setting, its port, and
// the endpoint's path.

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace tixo::api {

// The authority text: the API host, ":" and the port (22319 unless the
// settings move it, as tests do).
QString domain();

// https://<domain>/<path>. Classic paths are bare words ("loginuser"); the
// role and record families spell a leading "/" ("/api/role/list"), which is
// not doubled. A query is added only when one is given.
QUrl apiUrl(const QString& path, const QUrlQuery& query = {});

}  // namespace tixo::api
