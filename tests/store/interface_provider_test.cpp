// The interface holder's processing label and its link to the store.

#include "foundation/labels.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each call returns a reference to the same process-wide object, so a label set by one test is
// still there for the next test in that process. Nothing here puts it back.
VEKO_INTERFACE_PROVIDER& provider() { return VEKO_INTERFACE_PROVIDER::instance(); }

TEST(InterfaceProvider, IsOneInstanceHoldingTheDatabaseHelper) {
  EXPECT_EQ(&provider(), &VEKO_INTERFACE_INSTANCE());
  EXPECT_EQ(provider().databaseHelper, &VekoDatabaseHelper::instance());
  EXPECT_FALSE(provider().issubwindow);
  EXPECT_FALSE(provider().isLoginProcess);
  // This holds only while no notifying setProcessingLabel call has run before it in the process,
  // since the label is expected to be the one the provider starts with.
  EXPECT_EQ(provider().processingLabel, getLocalizedLabel(QStringLiteral("login")));
}

TEST(InterfaceProvider, ProcessingLabelWithoutNotifyFlagChangesNothing) {
  QSignalSpy changed(&provider(), &VEKO_INTERFACE_PROVIDER::changed);
  const QString before = provider().processingLabel;
  // Both ways of choosing a label are tried with the flag off: a given message, and a tag that
  // would otherwise give the "complete" text. Neither may touch the label or emit the signal.
  provider().setProcessingLabel(QStringLiteral("x"), false);
  provider().setProcessingLabel(std::nullopt, false, QStringLiteral("DONE"));
  EXPECT_EQ(provider().processingLabel, before);
  EXPECT_EQ(changed.count(), 0);
}

TEST(InterfaceProvider, ProcessingLabelTakesTheMessageOrTheTagsText) {
  struct Case {
    std::optional<QString> message;
    QString tag;
    QString label;
  };
  // A message that is present wins over the tag, so the first row shows its own text in spite of
  // DONE. The tag is looked at only for nullopt, and an unrecognised or empty tag falls back to
  // one default text.
  const Case cases[] = {
      {QStringLiteral("채팅 메시지 저장 중··· (40%)"), QStringLiteral("DONE"),
       QStringLiteral("채팅 메시지 저장 중··· (40%)")},
      {QString(), QString(), QString()},  // an empty message is still a message
      {std::nullopt, QStringLiteral("START"),
       getLocalizedLabel(QStringLiteral("login")) + QStringLiteral("···")},
      {std::nullopt, QStringLiteral("LOGIN"), getLocalizedLabel(QStringLiteral("waiting_message"))},
      {std::nullopt, QStringLiteral("LOGIN_OK"), QStringLiteral("사용자 정보가 확인되었습니다.")},
      {std::nullopt, QStringLiteral("FETCHING_SART"), QStringLiteral("채팅 데이터를 가져오고 있습니다.")},
      {std::nullopt, QStringLiteral("CHAT_SETUP"), QStringLiteral("데이터 설정 중.")},
      {std::nullopt, QStringLiteral("FETCHING_END"), QStringLiteral("마무리 중입니다.")},
      {std::nullopt, QStringLiteral("DONE"), getLocalizedLabel(QStringLiteral("complete"))},
      {std::nullopt, QStringLiteral("END"), getLocalizedLabel(QStringLiteral("login"))},
      {std::nullopt, QStringLiteral("FETCHING_START"), QStringLiteral("작업 중")},
      {std::nullopt, QString(), QStringLiteral("작업 중")},
  };
  QSignalSpy changed(&provider(), &VEKO_INTERFACE_PROVIDER::changed);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag.toStdString());
    provider().setProcessingLabel(c.message, true, c.tag);
    EXPECT_EQ(provider().processingLabel, c.label);
    // The count must rise by exactly one per call. The last two rows give the same label, so the
    // signal is due even when the text does not change.
    EXPECT_EQ(changed.count(), ++n);
  }
}

}  // namespace
