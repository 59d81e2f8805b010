#include "foundation/settings.h"

#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"

#include <QFile>
#include <QProcessEnvironment>

#include <optional>
#include <vector>

namespace tixo {
namespace {

// A settings file larger than this is not a hand-written settings file.
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr int kMaxPort = 65535;

enum class Kind { Text, Port, List };

struct Known {
  const char* key;
  Kind kind;
  Json defaultValue;
};

// Defaults point at the local service on loopback.
const std::vector<Known>& knownKeys() {
  static const std::vector<Known> keys = {
      {"apiHost", Kind::Text, "127.0.0.1"},
      {"apiPort", Kind::Port, Settings::kDefaultApiPort},
      {"socketHost", Kind::Text, "127.0.0.1"},
      {"socketPort", Kind::Port, Settings::kDefaultSocketPort},
      {"signalingHost", Kind::Text, "127.0.0.1"},
      {"signalingPort", Kind::Port, Settings::kDefaultSignalingPort},
      {"webBaseUrl", Kind::Text, "https://127.0.0.1:22319"},
      {"caFile", Kind::Text, ""},
      {"staffCodes", Kind::List, Json::array()},
      {"staffRndCodes", Kind::List, Json::array()},
      // The chat-completions endpoint of the schedule extraction and the
      // models it asks for; the default is the local service's own
      // stand-in, so a demo needs no outside service. Its key is a secret:
      // the secure store holds it, never these settings.
      {"chatCompletionsUrl", Kind::Text, "https://127.0.0.1:22319/v1/chat/completions"},
      {"chatCompletionsTextModel", Kind::Text, "gpt-4o-mini"},
      {"chatCompletionsImageModel", Kind::Text, "gpt-4o"},
      // The built-in support member's e-mail and picture; empty = none shown.
      {"supportEmail", Kind::Text, ""},
      {"supportUserImage", Kind::Text, ""},
      // The ICE servers of calls: a STUN host (port 19302) and a TURN host
      // (port 3478) with its user name; empty = none. The TURN credential
      // is a secret: the secure store holds it. iceLocalAddresses limits
      // the addresses calls gather host candidates on (empty = all).
      {"stunHost", Kind::Text, ""},
      {"turnHost", Kind::Text, ""},
      {"turnUsername", Kind::Text, ""},
      {"iceLocalAddresses", Kind::List, Json::array()},
  };
  return keys;
}

const Known* findKnown(const std::string& key) {
  for (const Known& k : knownKeys()) {
    if (key == k.key) return &k;
  }
  return nullptr;
}

Json splitCommaList(const QString& text) {
  Json out = Json::array();
  for (const QString& item : text.split(u',')) {
    const QString trimmed = item.trimmed();
    if (!trimmed.isEmpty()) out.push_back(trimmed.toStdString());
  }
  return out;
}

std::optional<qint64> integerOf(const Json& v) {
  if (v.is_number_integer()) return v.get<qint64>();
  if (v.is_string()) {
    bool ok = false;
    const qint64 n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// A value of a known key in the form the getters expect, or nullopt when the
// value is of the wrong kind.
std::optional<Json> normalise(Kind kind, const Json& v) {
  switch (kind) {
    case Kind::Text:
      if (v.is_string()) return v;
      return std::nullopt;
    case Kind::Port: {
      const std::optional<qint64> n = integerOf(v);
      if (n && *n >= 1 && *n <= kMaxPort) return Json(*n);
      return std::nullopt;
    }
    case Kind::List:
      if (v.is_string()) return splitCommaList(QString::fromStdString(v.get<std::string>()));
      if (v.is_array()) {
        Json out = Json::array();
        for (const Json& item : v) {
          if (item.is_string()) {
            out.push_back(item);
          } else if (item.is_number_integer()) {
            out.push_back(tixo::jsonText(item));
          } else {
            return std::nullopt;
          }
        }
        return out;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

QString textOf(const Json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_array()) {
    QStringList items;
    for (const Json& item : v) items << textOf(item);
    return items.join(u',');
  }
  return tixo::valueText(v);
}

}  // namespace

Settings& Settings::instance() {
  static Settings* settings = new Settings;  // lives as long as the process
  return *settings;
}

Settings& settings() { return Settings::instance(); }

QString Settings::filePath() { return platform::appSupportDir() + QStringLiteral("/settings.json"); }

QString Settings::envName(const QString& key) {
  QString out = QStringLiteral("TIXO_");
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key[i];
    // A capital after a lower-case letter or digit starts a new word.
    if (c.isUpper() && i > 0 && (key[i - 1].isLower() || key[i - 1].isDigit())) out += u'_';
    out += c.toUpper();
  }
  return out;
}

void Settings::reload() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

void Settings::ensureLoaded() const {
  // Called with mutex_ held.
  if (!loaded_) loadLocked();
}

void Settings::loadLocked() const {
  Json merged = Json::object();
  for (const Known& k : knownKeys()) merged[k.key] = k.defaultValue;

  // The file layer.
  QFile file(filePath());
  if (file.exists()) {
    Json parsed;
    bool usable = false;
    if (file.size() > kMaxFileBytes) {
      tixoDebugPrint(QStringLiteral("settings file too large, ignored: ") + file.fileName());
    } else if (!file.open(QIODevice::ReadOnly)) {
      tixoDebugPrint(QStringLiteral("settings file unreadable, ignored: ") + file.fileName());
    } else {
      const QByteArray bytes = file.readAll();
      parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
      usable = !parsed.is_discarded() && parsed.is_object();
      if (!usable)
        tixoDebugPrint(QStringLiteral("settings file damaged, defaults apply: ") + file.fileName());
    }
    if (usable) {
      for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (const Known* k = findKnown(it.key())) {
          if (std::optional<Json> v = normalise(k->kind, it.value())) {
            merged[it.key()] = *v;
          } else {
            tixoDebugPrint(QStringLiteral("settings file: bad value for ") +
                           QString::fromStdString(it.key()) + QStringLiteral(", ignored"));
          }
        } else if (!it.value().is_null()) {
          merged[it.key()] = it.value();
        }
      }
    }
  }

  // The environment layer: the known keys now, any other key at lookup.
  QHash<QString, QString>& env = env_;
  env.clear();
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString& name : system.keys()) {
    if (name.startsWith(QStringLiteral("TIXO_"))) env.insert(name, system.value(name));
  }
  for (auto it = merged.begin(); it != merged.end(); ++it) {
    const QString value = env.value(envName(QString::fromStdString(it.key())));
    if (value.isEmpty()) continue;
    if (const Known* k = findKnown(it.key())) {
      if (std::optional<Json> v = normalise(k->kind, Json(value.toStdString()))) {
        it.value() = *v;
      } else {
        tixoDebugPrint(QStringLiteral("settings: bad value in ") + envName(QString::fromStdString(it.key())) +
                       QStringLiteral(", ignored"));
      }
    } else {
      it.value() = value.toStdString();
    }
  }
  values_ = std::move(merged);
  loaded_ = true;
}

Json Settings::lookup(const QString& key) const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  const std::string k = key.toStdString();
  if (auto it = values_.find(k); it != values_.end()) return *it;
  const QString fromEnv = env_.value(envName(key));
  if (!fromEnv.isEmpty()) return Json(fromEnv.toStdString());
  return Json();
}

QString Settings::value(const QString& key, const QString& fallback) const {
  const Json v = lookup(key);
  return v.is_null() ? fallback : textOf(v);
}

qint64 Settings::intValue(const QString& key, qint64 fallback) const {
  return integerOf(lookup(key)).value_or(fallback);
}

bool Settings::contains(const QString& key) const { return !lookup(key).is_null(); }

int Settings::port(const QString& key) const { return int(intValue(key, 0)); }

QStringList Settings::list(const QString& key) const {
  const Json v = lookup(key);
  QStringList out;
  if (v.is_array()) {
    for (const Json& item : v) out << textOf(item);
  } else if (v.is_string()) {
    for (const Json& item : splitCommaList(QString::fromStdString(v.get<std::string>()))) out << textOf(item);
  } else if (!v.is_null()) {
    out << textOf(v);
  }
  return out;
}

}  // namespace tixo
