#include "media/media_helpers_pdf.h"

#include "api/http_helper.h"
#include "models/model_user_hooks.h"

#include <optional>

namespace tixo::media::parser_pdf {

QString fileCodeOf(const QString& address) {
  static const QString marker = QStringLiteral("code=");
  const qsizetype at = address.lastIndexOf(marker);
  return at < 0 ? address : address.mid(at + marker.size());
}

QCoro::Task<QString> extractPdfTextFromYora(QString address) {
  tixo::api::HttpHelper helper;
  auto extracting = helper.pdfPageExtract(fileCodeOf(address), models::model_hooks::loggedInUser()->userCode);
  const std::optional<QString> text = co_await extracting;
  co_return text ? text->trimmed() : QString();
}

}  // namespace tixo::media::parser_pdf
