/*
 * Checks how settings are put together from three layers: built-in defaults, the JSON settings
 * file, and TIXO_ environment variables on top. The layers are read at reload(), so a test first
 * writes the file and sets its variables, then reloads, then reads through the shared settings()
 * object. A value that cannot be used is logged and gives way to the layer below it. The guards
 * undo changes to the environment and to the debug reports, which are process-wide, but they do
 * not reload the settings.
 */
#include "foundation/settings.h"

#include "foundation/debug_channels.h"
#include "foundation/folders.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using tixo::settings;

namespace {

// Takes raw bytes so that tests can write broken JSON too. The file is closed when f goes out of
// scope, so the content is complete before the caller reloads. ASSERT needs a void function and
// returns only from this helper, not from the calling test.
void writeSettingsFile(const QByteArray& bytes) {
  QFile f(tixo::Settings::filePath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Sets environment variables for one test and removes them afterwards.
class EnvGuard {
 public:
  // Variables are removed, not put back to an earlier value, so set() suits names that were absent
  // beforehand. Values already loaded stay in settings() until the next reload().
  ~EnvGuard() {
    for (const QByteArray& name : names_) qunsetenv(name.constData());
  }
  void set(const char* name, const QByteArray& value) {
    qputenv(name, value);
    names_.push_back(name);
  }

 private:
  std::vector<QByteArray> names_;
};

// Turns debug reports on while it lives, so it must be created before the reload whose messages
// are checked. Clearing them at the end keeps a message from one round of a loop from satisfying
// the next.
struct ReportGuard {
  ReportGuard() { DEBUGFLAG = true; }
  ~ReportGuard() {
    DEBUGFLAG = false;
    debugReportsNotifier().clear();
  }
  static bool mentions(const QString& part) {
    for (const QString& line : debugReportsNotifier().lines()) {
      if (line.contains(part)) return true;
    }
    return false;
  }
};

}  // namespace

TEST(Settings, DefaultsPointAtLoopback) {
  // The object is shared, so it is reloaded before reading. The defaults show only where neither
  // the file nor a variable gives a value.
  settings().reload();
  EXPECT_EQ(settings().apiHost(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings().apiPort(), 22319);
  EXPECT_EQ(settings().socketHost(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings().socketPort(), 22317);
  EXPECT_EQ(settings().signalingHost(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings().signalingPort(), 22312);
  EXPECT_EQ(settings().webBaseUrl(), QStringLiteral("https://127.0.0.1:22319"));
  EXPECT_TRUE(settings().caFile().isEmpty());
  EXPECT_TRUE(settings().staffCodes().isEmpty());
  EXPECT_TRUE(settings().staffRndCodes().isEmpty());
  EXPECT_EQ(settings().chatCompletionsUrl(), QStringLiteral("https://127.0.0.1:22319/v1/chat/completions"));
  EXPECT_EQ(settings().chatCompletionsTextModel(), QStringLiteral("gpt-4o-mini"));
  EXPECT_EQ(settings().chatCompletionsImageModel(), QStringLiteral("gpt-4o"));
  EXPECT_EQ(settings().value(QStringLiteral("somethingLater"), QStringLiteral("fb")), QStringLiteral("fb"));
  EXPECT_FALSE(settings().contains(QStringLiteral("somethingLater")));
  EXPECT_TRUE(tixo::Settings::filePath().startsWith(tixo::platform::appSupportDir()));
}

// A capital starts a new word: staffRndCodes becomes TIXO_STAFF_RND_CODES.
TEST(Settings, EnvironmentNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"apiHost", "TIXO_API_HOST"},
      {"apiPort", "TIXO_API_PORT"},
      {"socketHost", "TIXO_SOCKET_HOST"},
      {"signalingPort", "TIXO_SIGNALING_PORT"},
      {"webBaseUrl", "TIXO_WEB_BASE_URL"},
      {"caFile", "TIXO_CA_FILE"},
      {"staffCodes", "TIXO_STAFF_CODES"},
      {"staffRndCodes", "TIXO_STAFF_RND_CODES"},
      {"chatCompletionsUrl", "TIXO_CHAT_COMPLETIONS_URL"},
  };
  for (const auto& [key, env] : cases) {
    EXPECT_EQ(tixo::Settings::envName(QString::fromLatin1(key)), QString::fromLatin1(env));
  }
}

TEST(Settings, FileOverridesDefaultsAndEnvironmentOverridesFile) {
  // Values come in mixed types on purpose: a port as text, a list holding both text and a number,
  // and a list written as one comma-separated text.
  writeSettingsFile(R"({
    "apiHost": "file.host", "apiPort": 30001, "socketPort": "30002",
    "signalingHost": "sig.file", "webBaseUrl": "https://web.file",
    "staffCodes": ["12", 34], "staffRndCodes": "5, 6,,7",
    "chatCompletionsUrl": "https://chat.file/v1", "laterKey": 7, "laterList": ["a", "b"]
  })");
  EnvGuard env;
  env.set("TIXO_API_HOST", "env.host");
  env.set("TIXO_SIGNALING_PORT", "30003");
  env.set("TIXO_STAFF_CODES", " 1,2 ");
  env.set("TIXO_CA_FILE", "/tmp/ca.pem");
  env.set("TIXO_LATER_KEY", "8");
  env.set("TIXO_ONLY_IN_ENV", "yes");
  env.set("TIXO_WEB_BASE_URL", "");  // set but empty: the file's value stays
  settings().reload();

  // Present in both layers, so the environment wins. apiPort below is only in the file, and
  // socketHost is in neither and keeps its default.
  EXPECT_EQ(settings().apiHost(), QStringLiteral("env.host"));
  EXPECT_EQ(settings().apiPort(), 30001);
  EXPECT_EQ(settings().socketPort(), 30002);
  EXPECT_EQ(settings().socketHost(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings().signalingHost(), QStringLiteral("sig.file"));
  EXPECT_EQ(settings().signalingPort(), 30003);
  EXPECT_EQ(settings().webBaseUrl(), QStringLiteral("https://web.file"));
  EXPECT_EQ(settings().caFile(), QStringLiteral("/tmp/ca.pem"));
  // The variable replaces the file's list as a whole; 12 and 34 are not merged in. Blanks around
  // items are trimmed.
  EXPECT_EQ(settings().staffCodes(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  // The empty item between the two commas is dropped, so "5, 6,,7" gives three codes.
  EXPECT_EQ(settings().staffRndCodes(),
            (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
  EXPECT_EQ(settings().chatCompletionsUrl(), QStringLiteral("https://chat.file/v1"));
  // Keys without a getter of their own follow the same layers: the file's number 7 gives way to
  // the variable's 8, which can be read as text or as a number.
  EXPECT_EQ(settings().value(QStringLiteral("laterKey")), QStringLiteral("8"));
  EXPECT_EQ(settings().intValue(QStringLiteral("laterKey"), 0), 8);
  // A JSON list asked for as plain text comes back joined with commas.
  EXPECT_EQ(settings().value(QStringLiteral("laterList")), QStringLiteral("a,b"));
  EXPECT_EQ(settings().listValue(QStringLiteral("laterList")),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(settings().value(QStringLiteral("onlyInEnv")), QStringLiteral("yes"));
  // "yes" is not a number, so the caller's fallback is returned even though the key exists.
  EXPECT_EQ(settings().intValue(QStringLiteral("onlyInEnv"), -1), -1);
}

TEST(Settings, ReloadPicksUpChanges) {
  settings().reload();
  EXPECT_EQ(settings().apiPort(), 22319);
  writeSettingsFile(R"({"apiPort": 40000})");
  EXPECT_EQ(settings().apiPort(), 22319);  // read at load, not at every call
  settings().reload();
  EXPECT_EQ(settings().apiPort(), 40000);
}

TEST(Settings, DamagedFileIsLoggedAndIgnored) {
  // A cut-off object, two valid JSON values that are not objects, an empty file and bytes that are
  // not UTF-8. Nothing is salvaged from the first one: its apiHost must not show up.
  const QByteArray damaged[] = {"{\"apiHost\": \"x\",", "[1, 2]", "\"text\"", "", "\xff\xfe{}"};
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toStdString());
    ReportGuard report;
    EnvGuard env;
    env.set("TIXO_SOCKET_PORT", "31000");
    writeSettingsFile(bytes);
    settings().reload();
    EXPECT_EQ(settings().apiHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(settings().apiPort(), 22319);
    EXPECT_EQ(settings().socketPort(), 31000);  // the environment still applies
    EXPECT_TRUE(ReportGuard::mentions(QStringLiteral("settings file damaged")));
  }
}

TEST(Settings, BadValuesFallToTheLayerBelow) {
  ReportGuard report;
  // 70000 is above the highest port, 65535; "abc" is no number, a host cannot be a number, and an
  // object is no staff code.
  writeSettingsFile(R"({"apiPort": 70000, "socketPort": "abc", "apiHost": 5,
                        "signalingPort": 30005, "staffCodes": [{"x": 1}]})");
  EnvGuard env;
  env.set("TIXO_SIGNALING_PORT", "0");
  env.set("TIXO_SOCKET_HOST", "env.socket");
  settings().reload();
  EXPECT_EQ(settings().apiPort(), 22319);
  EXPECT_EQ(settings().socketPort(), 22317);
  EXPECT_EQ(settings().apiHost(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(settings().signalingPort(), 30005);  // the bad environment value is ignored
  EXPECT_EQ(settings().socketHost(), QStringLiteral("env.socket"));
  EXPECT_TRUE(settings().staffCodes().isEmpty());
  // A bad file value is reported by its key, a bad environment value by its variable name.
  EXPECT_TRUE(ReportGuard::mentions(QStringLiteral("bad value for apiPort")));
  EXPECT_TRUE(ReportGuard::mentions(QStringLiteral("bad value in TIXO_SIGNALING_PORT")));
}
