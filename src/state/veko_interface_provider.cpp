#include "state/veko_interface_provider.h"

#include "foundation/labels.h"
#include "store/veko_database_helper.h"

VEKO_INTERFACE_PROVIDER& VEKO_INTERFACE_PROVIDER::instance() {
  static auto* provider = new VEKO_INTERFACE_PROVIDER;  // lives as long as the process
  return *provider;
}

VEKO_INTERFACE_PROVIDER::VEKO_INTERFACE_PROVIDER()
    : databaseHelper(&VekoDatabaseHelper::instance()),
      processingLabel(getLocalizedLabel(QStringLiteral("login"))) {}

QString VEKO_INTERFACE_PROVIDER::processingLabelForTag(const QString& tag) {
  if (tag == QLatin1String("START"))
    return getLocalizedLabel(QStringLiteral("login")) + QStringLiteral("···");
  if (tag == QLatin1String("LOGIN")) return getLocalizedLabel(QStringLiteral("waiting_message"));
  if (tag == QLatin1String("LOGIN_OK")) return QStringLiteral("사용자 정보가 확인되었습니다.");
  if (tag == QLatin1String("FETCHING_SART")) return QStringLiteral("채팅 데이터를 가져오고 있습니다.");
  if (tag == QLatin1String("CHAT_SETUP")) return QStringLiteral("데이터 설정 중.");
  if (tag == QLatin1String("FETCHING_END")) return QStringLiteral("마무리 중입니다.");
  if (tag == QLatin1String("DONE")) return getLocalizedLabel(QStringLiteral("complete"));
  if (tag == QLatin1String("END")) return getLocalizedLabel(QStringLiteral("login"));
  return QStringLiteral("작업 중");
}

void VEKO_INTERFACE_PROVIDER::setProcessingLabel(std::optional<QString> message, bool notifyFlag,
                                                 const QString& tag) {
  if (!notifyFlag) return;
  processingLabel = message ? *std::move(message) : processingLabelForTag(tag);
  Q_EMIT changed();
}
