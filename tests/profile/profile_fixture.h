#pragma once
// The profile tests' fixture: the pools fixture (a loopback API server that
// answers every path with an empty list unless told otherwise, member "7" of
// group "3" logged in), a recording navigator, a loopback socket server the
// socket service talks to, and the pop-ups recorded and answered at once.

#include "foundation/labels_locale.h"
#include "pools/pools_fixture.h"
#include "profile/profile_dialogs.h"
#include "socket/veko_socketservice_provider.h"
#include "support/dialogs.h"
#include "support/fake_tcp_server.h"
#include "support/socket_marker.h"
#include "support/socket_service.h"
#include "widgets/navigator.h"

namespace profile_test {

using namespace pools_test;

// The JSON objects a socket client sent, in order.
inline QList<Json> socketMessages(const QByteArray& bytes) {
  QList<Json> out;
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  qsizetype start = -1;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{') {
      if (depth++ == 0) start = i;
    } else if (c == '}' && depth > 0 && --depth == 0) {
      Json j = Json::parse(bytes.mid(start, i - start + 1).toStdString(), nullptr, false);
      if (j.is_object()) out << j;
    }
  }
  return out;
}

class ProfileTest : public PoolsTest {
 protected:
  void SetUp() override {
    PoolsTest::SetUp();
    // The screens' texts in Korean, as a Korean user reads them.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    tixo::settings().reload();
    tixo::shell::setNavigator(&nav_);
    me_->userType = QStringLiteral("1");
    holder().accountUser = me_;
    holder().setIsLoginState(true);
    holder().isInitLoading = false;
    // The pop-ups answered through their buttons: a choice's button at
    // choiceAnswer_, a sheet's action at sheetAnswer_ (-1: its cancel).
    dialogs_.onSeen = [this](const tixo::test::SeenDialog& d) {
      if (d.name == QLatin1String("profile_sheet")) {
        sheets_ << d;
        dialogs_.presses = {sheetAnswer_ < 0 ? d.buttons.value(d.buttons.size() - 1)
                                             : QStringLiteral("#%1").arg(sheetAnswer_)};
      } else {
        choices_ << d;
        dialogs_.presses = {QStringLiteral("#%1").arg(choiceAnswer_)};
      }
    };
    tixo::profile::profile_dialogs::setNoticePresenter(
        [this](QWidget*, const QString& text) { notices_ << text; });
  }
  void TearDown() override {
    tixo::profile::profile_dialogs::setNoticePresenter({});
    tixo::shell::setNavigator(nullptr);
    EXPECT_TRUE(tixo::test::disposeSocketService());
    PoolsTest::TearDown();
  }

  // Every message the socket server received.
  QList<Json> socketReceived() const {
    QByteArray all;
    for (int i = 0; i < socket_.connectionCount(); ++i) all += socket_.received(i);
    return socketMessages(all);
  }
  QList<Json> tasksSent(const char* taskcode) const {
    QList<Json> out;
    for (const Json& m : socketReceived())
      if (m.value("connectionCode", "") == "mts" && m.contains("task") &&
          m["task"].value("taskcode", "") == taskcode)
        out << m;
    return out;
  }

  UserPtr pooled(const char* code, const char* name, const char* type = "2") {
    UserPtr u = member(kGroup, QString::fromLatin1(code), QString::fromUtf8(name));
    u->userType = QString::fromLatin1(type);
    holder().userPool.append(u);
    return u;
  }

  tixo::test::FakeTcpServer socket_;
  tixo::shell::RecordingNavigator nav_;
  tixo::test::DialogAnswerer dialogs_;
  QList<tixo::test::SeenDialog> choices_;
  QList<tixo::test::SeenDialog> sheets_;  // the buttons: the actions, then the cancel
  QStringList notices_;
  int choiceAnswer_ = 0;
  int sheetAnswer_ = 0;
};

}  // namespace profile_test
