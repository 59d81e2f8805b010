/*
 * Writes login credentials directly into the service's SQLite state and sets the one the client
 * presents. The table gets only a digest, so the plain credential exists just in the returned
 * string, and revoking finds its row by hashing that string again.
 */
#include "support/service_credentials.h"

#include "api/service_credential.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tixo::test {

namespace {

QString digestOf(const QString& secret) {
  return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Runs one statement with text parameters on the service's state file.
bool runOnState(const QString& dataDir, const char* sql, const QStringList& values) {
  const QByteArray path = QDir(dataDir).filePath(QStringLiteral("localservice.db")).toUtf8();
  sqlite3* db = nullptr;
  // Without the create flag a missing state file is an error, not a new empty database.
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path.constData() << ": " << sqlite3_errmsg(db);
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 10000);  // the service may be writing
  sqlite3_stmt* stmt = nullptr;
  bool done = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
  QList<QByteArray> held;
  for (int i = 0; done && i < values.size(); ++i) {
    held.append(values[i].toUtf8());
    // SQLite numbers parameters from 1, so values[0] fills ?1.
    sqlite3_bind_text(stmt, i + 1, held.last().constData(), int(held.last().size()), SQLITE_TRANSIENT);
  }
  // An UPDATE that matches no row also ends with SQLITE_DONE; the change count turns an unknown
  // credential into a failure.
  done = done && sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(db) > 0;
  if (!done) ADD_FAILURE() << "cannot write the state: " << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return done;
}

}  // namespace

QString mintCredential(const QString& dataDir, const QString& usercode) {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
  // 32 random bytes give 43 characters once the padding is dropped, all of them usable in a header
  // or URL.
  const QString credential =
      QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  const bool stored = runOnState(
      dataDir,
      "INSERT INTO sauth_credentials (digest, usercode, issued_ms, device) VALUES (?1, ?2, ?3, 'test')",
      {digestOf(credential), usercode, QString::number(QDateTime::currentMSecsSinceEpoch())});
  return stored ? credential : QString();
}

bool revokeMintedCredential(const QString& dataDir, const QString& credential) {
  return runOnState(dataDir, "UPDATE sauth_credentials SET revoked_ms = ?2 WHERE digest = ?1",
                    {digestOf(credential), QString::number(QDateTime::currentMSecsSinceEpoch())});
}

void presentCredential(const QString& credential) { tixo::api::setServiceCredential(credential); }

QString actAs(const QString& dataDir, const QString& usercode) {
  const QString credential = mintCredential(dataDir, usercode);
  presentCredential(credential);
  return credential;
}

}  // namespace tixo::test
