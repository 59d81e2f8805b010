/*
 * Lets plain synchronous tests drive the application's start-up coroutines and look at the
 * requests they cause. SetUp points the settings at the fake server before it installs the
 * process-wide holders, so calls of the code under test end up in server_, where requestsTo finds
 * them. run and errorOf pass a task to collect, which stores its value or error in a shared
 * Outcome while the event loop turns. Work that a task merely starts is not covered by that wait;
 * a test calls settle before it checks that something did not happen.
 */
#pragma once
// Shared fixture of the start-up load and routing tests: a loopback API
// server (every path answers an empty JSON list unless told otherwise), the
// holders installed as the application's, a device-information double, and
// builders of the server's member, group, room and message maps.

#include "api/http_helper_accounts.h"
#include "api/service_credential.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/notifications_provider.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace startup_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

// The code of the logged-in user: storeUserRow uses it for the row and for the credential's key,
// so a test's member maps must carry the same "7".
inline const QString kMe = QStringLiteral("7");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// Parses without exceptions: a body that is not JSON gives a discarded value.
inline Json bodyOf(const RecordedRequest& request) {
  return Json::parse(request.decodedBody().toStdString(), nullptr, false);
}

// Group "0" is used for the account record itself, a real group code for the user's entry in that
// group.
inline Json memberJson(const std::string& group, const std::string& code, const std::string& name = "m") {
  return Json{{"groupcode", group},
              {"usercode", code},
              {"username", name},
              {"usertype", "2"},
              {"del_yn", "N"},
              {"userrelations", Json::array()},
              {"usermodifytime", "2024-01-01 00:00:00"}};
}

inline Json groupJson(const std::string& code) {
  return Json{{"groupcode", code}, {"grouptype", "default"}, {"groupname", "group " + code}};
}

// The defaults describe a live public room of group "3", so a test names only what differs.
// Callers use designated initializers, which must follow the order of these fields.
struct RoomSpec {
  const char* code;
  const char* type = "1";
  const char* group = "3";
  bool deleted = false;
  const char* privateType = "0";
  const char* modifydate = "2024-05-01T00:00:00Z";
};

inline Json roomJson(const RoomSpec& s) {
  return Json{{"roomcode", s.code},
              {"roomtype", s.type},
              {"groupcode", s.group},
              {"roomname", "room"},
              {"private", s.privateType},
              {"modifydate", s.modifydate},
              {"lastread", "0"},
              {"del_yn", s.deleted ? "Y" : "N"},
              {"membercodes", Json::array()}};
}

// The default sender "20" is somebody other than the logged-in "7". Times are the same for every
// message, so only the code and the text made from it tell two apart.
inline Json messageJson(const std::string& code, const std::string& room, const std::string& sender = "20") {
  return Json{{"code", code},
              {"roomcode", room},
              {"usercode", sender},
              {"username", "someone"},
              {"message", "hello " + code},
              {"utctime", "2024-05-01 00:00:00.000Z"},
              {"type", "0"},
              {"insertdate", "2024-05-01 00:00:00.000Z"}};
}

// Starts from an explicit array, so that no items give "[]" and not null.
inline QByteArray listOf(const std::vector<Json>& items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return QByteArray::fromStdString(tixo::jsonText(list));
}

// Keeps the list's order, and shows a null entry as "null" so that a comparison fails readably
// instead of crashing.
inline QStringList roomCodesOf(const QList<VekoChatDataPtr>& list) {
  QStringList out;
  for (const VekoChatDataPtr& c : list) out << (c ? c->storedRoomInfo()->roomCode : QStringLiteral("null"));
  return out;
}

inline QStringList logLines(const QString& containing) {
  QStringList out;
  for (const QString& line : debugReportsNotifier().lines())
    if (line.contains(containing)) out << line;
  return out;
}

// The login credential the stored login's sign-in left in the keychain.
inline constexpr char kStoredCredential[] = "cred-stored-login";

class StartupTest : public ::testing::Test {
 protected:
  // The order counts: the variables are set before the settings reload, and the holders are
  // installed after it. The port is known here because server_ is a member and already
  // constructed.
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    qputenv("TIXO_PLATFORM", "linux");
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    device_.info.deviceId = QStringLiteral("dev-1");
    // The double is registered twice, with the platform and in the holder's own pointer, so both
    // ways of asking give "dev-1".
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
    holder().install();
    BOX_INTERFACE_INSTANCE().install();
    tixo::api::installAccountsHooks();
    NotificationsProvider::instance().install();
  }
  // Hooks may capture the test object and device_ dies with it, so neither registration may stay
  // behind. The credential is process-wide and would otherwise go out with a later test's calls.
  void TearDown() override {
    tixo::widgets::notifications_hooks::resetHooks();
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::api::clearServiceCredential();
  }

  // Runs the task to its end on the real event loop; fails the test when it
  // throws or does not end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    // Shared with the coroutine, which may still be running and write to it after the wait has
    // given up.
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->done);
    EXPECT_TRUE(out->error.empty()) << out->error;
    // The checks above do not stop the test. After a failure the caller gets a default value, a
    // null pointer for instance, so T must be default constructible.
    return out->value ? std::move(*out->value) : T{};
  }
  // Outcome cannot hold a void value, so the task is wrapped into one that returns true.
  void run(QCoro::Task<> task) {
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task));
    run(std::move(wrapped));
  }
  // What the task threw ("" when it did not).
  template <typename T>
  std::string errorOf(QCoro::Task<T> task) {
    // Unlike run, an exception is the result here and not a failure. A task that never ends also
    // gives an empty text, and only the check on done tells the two apart.
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->done);
    return out->error;
  }
  std::string errorOf(QCoro::Task<> task) {
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task));
    return errorOf(std::move(wrapped));
  }

  // Lets work started without waiting reach its end.
  static void settle() { EXPECT_TRUE(tixo::test::waitForBackgroundWorkToEnd()); }

  // The stored login of an earlier sign-in: its user row and, unless told
  // otherwise, its login credential in the keychain.
  void storeUserRow(const std::string& data, bool withCredential = true) {
    Json row = Json::object();
    row["usercode"] = kMe.toStdString();
    row["data"] = data;
    const qint64 written =
        run(holder().databaseHelper->insert(QStringLiteral("veko_user"), kMe, std::move(row)));
    // Ends only this helper, not the calling test; the credential is then not written.
    ASSERT_GE(written, 0);
    if (withCredential) {
      EXPECT_EQ(run(tixo::platform::secureStore().write(tixo::api::credentialKey(kMe),
                                                        QString::fromLatin1(kStoredCredential))),
                tixo::platform::SecureStoreStatus::ok);
    }
  }
  void writeRows(const char* table, const char* key, VekoDatabaseHelper::Rows rows) {
    run(holder().databaseHelper->upsertBatchRawSQL(QStringLiteral("test"), std::move(rows),
                                                   QString::fromLatin1(table), QString::fromLatin1(key)));
  }

  // Takes the path without its leading slash, unlike setAnswer: "getuser" here, "/getuser" there.
  QList<RecordedRequest> requestsTo(const char* path) { return server_.requestsTo(QByteArray("/") + path); }

  tixo::test::FakeHttpServer server_;
  tixo::platform::FakeDeviceInfo device_;

 private:
  // done is separate from the other two because an empty value alone could mean either a failure
  // or a task still running.
  template <typename T>
  struct Outcome {
    std::optional<T> value;
    std::string error;
    bool done = false;
  };
  // Static and with by-value parameters, so the coroutine frame owns all it uses and does not
  // depend on the fixture.
  template <typename T>
  static QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
      T value = co_await task;
      out->value = std::move(value);
    } catch (const std::exception& e) {
      out->error = e.what();
      // An empty error means success to the callers, so an exception without a text gets one.
      if (out->error.empty()) out->error = "exception";
    }
    // Set last, since the waiting side reads value and error as soon as it sees this.
    out->done = true;
  }
};

}  // namespace startup_test
