#pragma once
// The settings object: server hosts and ports, the web-site base address, the
// extra CA file for tests, the staff user-code lists and later members.
//
// Each value comes from, in rising precedence:
//   1. the built-in default (the local service on loopback),
//   2. "settings.json" in the app-support folder (a JSON object whose member
//      names are the keys below: {"apiHost": "...", "apiPort": 22319,
//      "staffCodes": ["12", "34"]}),
//   3. an environment variable named TIXO_ plus the key in upper snake case
//      (apiHost -> TIXO_API_HOST, staffRndCodes -> TIXO_STAFF_RND_CODES).
// An environment variable that is set but empty counts as not set. A settings
// file that is not a JSON object is logged and ignored; a value of the wrong
// kind (a port that is not a number from 1 to 65535, for example) is logged
// and the layer below it applies.
//
// Settings hold no secrets: credentials belong to the secure store.
//
// Loaded at first use; reload() reads the file and the environment again.
// Safe to read from any thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include "foundation/json.h"

#include <mutex>

namespace tixo {

class Settings {
 public:
  // The ports the servers listen on unless told otherwise.
  static constexpr int kDefaultApiPort = 22319;
  static constexpr int kDefaultSocketPort = 22317;
  static constexpr int kDefaultSignalingPort = 22312;

  static Settings& instance();

  QString apiHost() const { return text(QStringLiteral("apiHost")); }
  int apiPort() const { return port(QStringLiteral("apiPort")); }
  QString socketHost() const { return text(QStringLiteral("socketHost")); }
  int socketPort() const { return port(QStringLiteral("socketPort")); }
  QString signalingHost() const { return text(QStringLiteral("signalingHost")); }
  int signalingPort() const { return port(QStringLiteral("signalingPort")); }
  // The product web site: invitation links, terms and privacy pages.
  QString webBaseUrl() const { return text(QStringLiteral("webBaseUrl")); }
  // A PEM file of an extra CA to trust; empty = the system's CAs only.
  QString caFile() const { return text(QStringLiteral("caFile")); }
  QStringList staffCodes() const { return list(QStringLiteral("staffCodes")); }
  QStringList staffRndCodes() const { return list(QStringLiteral("staffRndCodes")); }
  // The chat-completions service of the schedule extraction: its full
  // endpoint address (the local service's stand-in by default) and the
  // models asked for text and for picture messages.
  QString chatCompletionsUrl() const { return text(QStringLiteral("chatCompletionsUrl")); }
  QString chatCompletionsTextModel() const { return text(QStringLiteral("chatCompletionsTextModel")); }
  QString chatCompletionsImageModel() const { return text(QStringLiteral("chatCompletionsImageModel")); }
  // The ICE servers of calls (empty = none) and the addresses calls gather
  // candidates on (empty = every interface).
  QString stunHost() const { return text(QStringLiteral("stunHost")); }
  QString turnHost() const { return text(QStringLiteral("turnHost")); }
  QString turnUsername() const { return text(QStringLiteral("turnUsername")); }
  QStringList iceLocalAddresses() const { return list(QStringLiteral("iceLocalAddresses")); }

  // Any key, for members added later: the text of the value (numbers and
  // booleans in their JSON text, lists joined with ","), or fallback when the
  // key is set nowhere.
  QString value(const QString& key, const QString& fallback = {}) const;
  // A list value: a JSON list of texts or numbers, or a comma-separated text
  // (items trimmed, empty items dropped).
  QStringList listValue(const QString& key) const { return list(key); }
  // An integer value, or fallback when unset or not an integer.
  qint64 intValue(const QString& key, qint64 fallback) const;
  bool contains(const QString& key) const;

  // Reads the settings file and the environment again (tests).
  void reload();

  // The file read, and the environment variable that overrides a key.
  static QString filePath();
  static QString envName(const QString& key);

 private:
  Settings() = default;
  void ensureLoaded() const;
  void loadLocked() const;
  QString text(const QString& key) const { return value(key); }
  int port(const QString& key) const;
  QStringList list(const QString& key) const;
  // The merged value of key, or null when unset.
  Json lookup(const QString& key) const;

  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable Json values_ = Json::object();  // defaults < file < environment, merged
  mutable QHash<QString, QString> env_;   // the TIXO_ variables at the last load
};

// The process-wide instance.
Settings& settings();

}  // namespace tixo
