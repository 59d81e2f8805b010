/*
 * Prepares a portfolio answer for the AI modal in two ways that share one pipeline: export to PDF,
 * upload, then ask the server for text or page images by a code cut from the stored name.
 * exportAndUpload does the common part and throws on errors, which the two public coroutines
 * catch. Both share the analyzing_ flag, so one blocks the other, and each keeps its own result
 * for later presses. After the awaits they check that the object and its context widget still
 * exist before using them.
 */
#include "records/portfolio/portfolio_ai_analysis.h"

#include "api/http_edr_helper.h"
#include "api/upload_files.h"
#include "box/portfolio/ai_analysis_modal.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "widgets/edr_dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace tixo::records::portfolio {

namespace portfolio_ai {

QString textTooltip() {
  return getLocalizedLabel(QStringLiteral("ai_text_analysis_tooltip"))
      .replace(QStringLiteral("{feature}"), getLocalizedLabel(QString::fromUtf8(kImageAnalysis)));
}

QString extractCode(const QString& storedName) {
  // The 5 is the length of "code=": in "x/code=ab12" the match is at 2 and the result starts at 7,
  // "ab12". Taking the last match matters when the name holds several.
  const qsizetype at = storedName.lastIndexOf(QStringLiteral("code="));
  return at < 0 ? storedName : storedName.mid(at + 5);
}

QString imagesCode(const QString& storedName) {
  // Cuts at the first dot, not the last: "ab12.x.pdf" gives "ab12".
  const qsizetype dot = storedName.indexOf(QLatin1Char('.'));
  return dot < 0 ? storedName : storedName.left(dot);
}

QString temporaryHash(const BoxUserResponse& response) {
  return QStringLiteral("box_portfolio_temp_") + response.boxCode + QLatin1Char('_') + response.resCode +
         QLatin1Char('_') + response.userCode;
}

tixo::Json uploadDescription(const QString& path) {
  const QFileInfo info(path);
  // Only the part after the last dot is the extension, and completeBaseName keeps the rest:
  // "a.b.pdf" is sent as filename "a.b" and extension "pdf".
  const QString suffix = info.fileName().section(QLatin1Char('.'), -1);
  tixo::Json entry = tixo::Json::object();
  entry["content_type"] = "DOCUMENT";
  entry["tag"] = "box";
  entry["filename"] = info.completeBaseName().toStdString();
  entry["extension"] = suffix.toStdString();
  entry["identifier"] = (QStringLiteral("https://") + tixo::api::domain()).toStdString();
  entry["filesize"] = qint64(info.size());
  return tixo::Json::array({entry});
}

}  // namespace portfolio_ai

namespace {

// Only the first reply entry is read. A missing or non-string "filename" counts as no upload
// result instead of raising an error, so the callers go on with empty material.
std::optional<QString> storedNameOf(const std::vector<tixo::Json>& reply) {
  if (reply.empty() || !reply.front().is_object()) return std::nullopt;
  const auto it = reply.front().find("filename");
  if (it == reply.front().end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

QString myCode() {
  const UserPtr me = models::model_hooks::loggedInUser();
  return me ? me->userCode : QString();
}

}  // namespace

// The context is both the QObject parent and a guarded pointer, so this object is destroyed along
// with the view.
PortfolioAiAnalysis::PortfolioAiAnalysis(QWidget* context) : QObject(context), context_(context) {}

void PortfolioAiAnalysis::setAnalyzing(bool on) {
  // The signal goes out only on a real change, so listeners don't get repeated values.
  if (analyzing_ == on) return;
  analyzing_ = on;
  Q_EMIT analyzingChanged(on);
}

QCoro::Task<std::optional<QString>> PortfolioAiAnalysis::exportAndUpload(BoxMainPtr box,
                                                                         BoxUserResponsePtr response,
                                                                         bool forImages) {
  QPointer<PortfolioAiAnalysis> self(this);
  auto exporting = box::exportBoxToPdf::exportBoxToPdf(box, source_);
  const box::exportBoxToPdf::ExportOutcome outcome = co_await exporting;
  // An unavailable source is not treated as a failure: it passes this check and, with no file,
  // ends as nullopt. Other errors are thrown for the caller to report.
  if (!outcome.error.isEmpty() && outcome.error != box::exportBoxToPdf::kSourceNotAvailable)
    throw std::runtime_error(outcome.error.toStdString());
  if (!outcome.file) co_return std::nullopt;
  const QString path = *outcome.file;
  std::optional<QStringList> hashes;
  // The hash depends only on the box, answer and user codes, so repeated image uploads of one
  // answer carry the same one. The text analysis sends none.
  if (forImages) hashes = QStringList{portfolio_ai::temporaryHash(*response)};
  auto uploading =
      api::dio_helper::uploadFiles(QStringList{path}, QStringLiteral("attachment"),
                                   portfolio_ai::uploadDescription(path), QStringLiteral("DOCUMENT"), hashes);
  // The upload must finish before the export is removed below, since it is given the file by path.
  const std::vector<tixo::Json> reply = co_await uploading;
  // The image analysis keeps no copy of the export.
  if (forImages) QFile::remove(path);
  tixo::Json logged = tixo::Json::array();
  for (const tixo::Json& r : reply) logged.push_back(r);
  tixoDebugBOX(QStringLiteral("업로드 result: ") + tixo::debug::text(logged));
  co_return storedNameOf(reply);
}

QCoro::Task<> PortfolioAiAnalysis::getAIAnalysisResponse(BoxMainPtr box, BoxUserResponsePtr response,
                                                         SaveCallback onSaved) {
  // The flag is set before the first await, so a second press of either analysis returns here. The
  // null check also protects exportAndUpload, which dereferences the response.
  if (analyzing_ || !response) co_return;
  setAnalyzing(true);
  // The view can close during an await and take this object with it; the guarded pointer tells
  // afterwards whether members may still be touched.
  QPointer<PortfolioAiAnalysis> self(this);
  bool failed = false;
  QString text = extractedPdfText_;
  if (text.isEmpty()) {
    try {
      auto preparing = exportAndUpload(box, response, false);
      const std::optional<QString> stored = co_await preparing;
      if (stored) {
        tixo::api::HttpEdrHelper helper;
        auto extracting = helper.pdfPageExtract(portfolio_ai::extractCode(*stored), myCode());
        const std::optional<QString> got = co_await extracting;
        // No answer and a whitespace-only answer both become an empty string, which is not reused,
        // so the next press runs the export again.
        text = got ? got->trimmed() : QString();
      }
    } catch (const std::exception& e) {
      tixoDebugEDR(QStringLiteral("getAIAnalysisResponse ERROR: ") + QString::fromUtf8(e.what()));
      // Recorded instead of returning, so that the busy flag is cleared in one place below.
      failed = true;
    }
  }
  if (!self) co_return;
  self->extractedPdfText_ = text;
  // Cleared before the context check and the modal, so neither a vanished view nor a failure
  // leaves the object busy.
  self->setAnalyzing(false);
  if (!self->context_) co_return;
  if (failed) {
    widgets::showMySnackBar::showErrorSnackBar(self->context_,
                                               QString::fromUtf8(portfolio_ai::kPrepareFailed));
    co_return;
  }
  tixo::records::showAISupportAnalysisModal(box, self->context_, response, std::move(onSaved), text);
}

QCoro::Task<> PortfolioAiAnalysis::getAIAnalysisResponseWithImg(BoxMainPtr box, BoxUserResponsePtr response,
                                                                SaveCallback onSaved) {
  if (analyzing_ || !response) co_return;
  setAnalyzing(true);
  QPointer<PortfolioAiAnalysis> self(this);
  bool failed = false;
  // A kept, non-empty list skips the export, upload and conversion and goes straight to the modal.
  QStringList urls = imgUrls_;
  if (urls.isEmpty()) {
    try {
      auto preparing = exportAndUpload(box, response, true);
      const std::optional<QString> stored = co_await preparing;
      if (stored) {
        tixoDebugEDR(" PDF파일을 모두 이미지로 변환");
        tixo::api::HttpEdrHelper helper;
        auto converting = helper.pdfPagesToJpg(portfolio_ai::imagesCode(*stored), myCode());
        const std::optional<QStringList> got = co_await converting;
        urls = got.value_or(QStringList{});
      }
    } catch (const std::exception& e) {
      tixoDebugEDR(QStringLiteral("getAIAnalysisResponseWithImg ERROR: ") + QString::fromUtf8(e.what()));
      failed = true;
    }
  }
  if (!self) co_return;
  self->imgUrls_ = urls;
  self->setAnalyzing(false);
  if (!self->context_) co_return;
  if (failed) {
    widgets::showMySnackBar::showErrorSnackBar(self->context_,
                                               QString::fromUtf8(portfolio_ai::kPrepareFailed));
    co_return;
  }
  // The text argument is nullopt here and the page addresses go last; the text analysis passes its
  // text and no addresses.
  tixo::records::showAISupportAnalysisModal(box, self->context_, response, std::move(onSaved), std::nullopt,
                                            urls);
}

}  // namespace tixo::records::portfolio
