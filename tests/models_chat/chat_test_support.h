#pragma once
// Shared fixture of the chat record tests: a logged-in member (code "7"), a
// frozen clock, the debug report on, and small readers of JSON literals.

#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/model_chat_message.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_clock.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace chat_test {

inline const QString kMe = QStringLiteral("7");

// "https://<api host>:<port>" as the records build it.
inline QString apiBase() { return QStringLiteral("https://") + tixo::api::domain(); }

inline tixo::Json json(const char* text) { return tixo::Json::parse(text); }

inline ChatMessagePtr readMessage(const char* text) {
  tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  EXPECT_TRUE(doc.ok()) << doc.error().toStdString();
  return ChatMessage::fromJson(doc.root());
}

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    me_ = std::make_shared<User>();
    me_->userCode = kMe;
    me_->groupCode = QStringLiteral("3");
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
  }
  void TearDown() override { tixo::models::model_hooks::setLoggedInUser({}); }

  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  // 2024-05-01T00:00:00Z, 09:00 in Seoul.
  tixo::test::FakeClock clock_;
  UserPtr me_;
};

}  // namespace chat_test
