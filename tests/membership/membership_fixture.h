#pragma once
// Shared by the membership tests: the interface holder installed with a
// signed-in teacher of group "G1", a recording navigator, the API pointed at
// a loopback fake server, the invitation web address set, and doubles for
// the dialogs, the share sheet and the picture picker.

#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "membership/membership_dialogs.h"
#include "membership/room_invitation.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "platform/picture_picker.h"
#include "platform/picture_picker_fake.h"
#include "platform/share_sheet.h"
#include "platform/share_sheet_fake.h"
#include "shell/route_table.h"
#include "state/veko_interface_provider.h"
#include "support/fake_http_server.h"
#include "support/screen_check.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Readable texts in failure messages (korean_locale_env.cpp).
void PrintTo(const QString& text, std::ostream* os);

namespace membership_test {

using tixo::Json;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");
inline constexpr char kInvitationBase[] = "https://invite.tixo.test";

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

inline UserPtr member(const QString& group, const QString& code, const char* name = "김하늘",
                      const char* type = "1") {
  return User::fromJson(Json{{"groupcode", group.toStdString()},
                             {"usercode", code.toStdString()},
                             {"username", name},
                             {"usertype", type},
                             {"del_yn", "N"}});
}

inline GroupMainPtr group(const char* code, const char* type, const char* name = "타익소중학교",
                          bool admin = false) {
  return GroupMain::fromJson(
      Json{{"groupcode", code}, {"grouptype", type}, {"groupname", name}, {"isgroupadmin", admin ? 1 : 0}});
}

// An invitation object as the server answers it.
inline Json invitationJson(const char* id, const char* inviter = "7", const char* status = "OPEN",
                           const char* created = "2024-05-01T00:00:00.000Z",
                           const char* expires = "2099-05-08T00:00:00.000Z", const char* room = "-1") {
  return Json{{"request_id", id},
              {"inviter_code", inviter},
              {"groupcode", "G1"},
              {"roomcode", room},
              {"usertype", "2"},
              {"status", status},
              {"description", nullptr},
              {"expires_at", expires},
              {"created_at", created},
              {"updated_at", created},
              {"qr_url", std::string(kInvitationBase) + "/invitation/" + id}};
}

inline QByteArray text(const Json& value) { return QByteArray::fromStdString(tixo::jsonText(value)); }

// Runs the task on the event loop (real time) to its end; false when it did
// not end in time.
inline bool finish(QCoro::Task<> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  auto done = std::make_shared<bool>(false);
  [](QCoro::Task<> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
    co_await t;
    *d = true;
  }(std::move(task), done);
  return tixo::test::waitUntil([&] { return *done; }, bound);
}

template <typename T>
bool finish(QCoro::Task<T> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  return finish([](QCoro::Task<T> t) -> QCoro::Task<> { co_await t; }(std::move(task)), bound);
}

// Saves the widget's picture at a width under <build>/screens/membership/.
inline void saveScreen(QWidget& widget, const QString& name, int width, int height = 820) {
  widget.resize(width, height);
  widget.show();
  // For the picture alone: what it shows settles (layouts, fades) in this time.
  tixo::test::runEventLoopFor(30ms);
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/membership");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral("_%1.png").arg(width);
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
  TIXO_EXPECT_ALL_SHOWN(&widget, name.toStdString() + " at " + std::to_string(width));
}

class MembershipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_WEB_BASE_URL", kInvitationBase);
    tixo::settings().reload();
    holder().install();
    holder().userinfo = member(kGroup, kMe);
    holder().accountUser = member(QStringLiteral("0"), kMe);
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    holder().userPool.append(holder().userinfo);
    holder().userGroups = {group("G1", "SCH_MIDDLE", "타익소중학교", true)};
    holder().setCurrentGroupInfo(holder().userGroups.first());
    tixo::shell::setNavigator(&nav);
    tixo::membership::setChoicePresenter(
        [this](QWidget*, const tixo::membership::ChoiceRequest& request, std::function<void(int)> answer) {
          choices.append(request);
          const int index = answers.isEmpty() ? -1 : answers.takeFirst();
          answer(index);
        });
    tixo::membership::snackTexts().clear();
    tixo::platform::setShareSheet(&shares);
    tixo::platform::setPicturePicker(&picker);
    RoomInvitationPoolProvider::instance().clearForTests();
  }
  void TearDown() override {
    // Pictures the screens started loading settle before the process ends.
    EXPECT_TRUE(tixo::test::waitForRequestsToEnd());
    tixo::platform::setShareSheet(nullptr);
    tixo::platform::setPicturePicker(nullptr);
    tixo::membership::setChoicePresenter({});
    tixo::shell::setNavigator(nullptr);
    qunsetenv("TIXO_PLATFORM");
  }

  // The bodies that reached a path, as JSON.
  QList<Json> bodiesTo(const QByteArray& path) const {
    QList<Json> out;
    for (const auto& r : server.requestsTo(path))
      out << Json::parse(r.readBody().toStdString(), nullptr, false);
    return out;
  }

  tixo::test::FakeHttpServer server;
  tixo::shell::RecordingNavigator nav;
  tixo::platform::FakeShareSheet shares;
  tixo::platform::FakePicturePicker picker;
  QList<tixo::membership::ChoiceRequest> choices;
  QList<int> answers;  // the buttons the presenter presses, in order (-1 when none are left)
};

}  // namespace membership_test
