#pragma once
// Shared fixture of the group, member-pool and chat-data tests: the holder
// installed (logged-in member "7" of group "G1"), the API clients aimed at a
// loopback fake server, and builders of groups and members.

#include "api/http_helper_accounts.h"
#include "foundation/json.h"
#include "foundation/settings.h"
#include "holder/holder_fixture.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace groups_test {

using holder_test::holder;
using holder_test::kGroup;
using holder_test::kMe;
using holder_test::run;

inline GroupMainPtr group(const char* code, const char* type, const char* name) {
  return GroupMain::fromJson(tixo::Json{{"groupcode", code}, {"grouptype", type}, {"groupname", name}});
}

// A member as the server sends it.
inline tixo::Json memberMap(const char* group, const char* code, const char* name, const char* type = "2",
                            const char* modified = "2024-01-01 00:00:00") {
  return tixo::Json{{"groupcode", group},
                    {"usercode", code},
                    {"username", name},
                    {"usertype", type},
                    {"del_yn", "N"},
                    {"email", "x@y"},
                    {"userrelations", tixo::Json::array()},
                    {"usermodifytime", modified}};
}

inline UserPtr person(User::Init init) { return std::make_shared<User>(std::move(init)); }

// The stored rows of veko_userpool by key.
inline QStringList poolRowKeys() {
  const auto rows = run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_userpool"), QString()));
  QStringList keys;
  for (const tixo::Json& r : rows) keys << QString::fromStdString(r.value("usercode", std::string()));
  keys.sort();
  return keys;
}

class GroupsTest : public holder_test::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    tixo::api::installAccountsHooks();  // group member fetches go to the server
  }

  // The group code a member-fetch request asked for.
  static std::string askedGroup(const tixo::test::RecordedRequest& request) {
    const tixo::Json body = tixo::Json::parse(request.decodedBody().toStdString(), nullptr, false);
    return body.is_object() ? body.value("groupcode", std::string()) : std::string();
  }

  tixo::test::FakeHttpServer server;
};

}  // namespace groups_test
