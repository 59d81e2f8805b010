#pragma once
// The two AI analyses of the portfolio response view:
//   - "AI 내용 분석" (getAIAnalysisResponse): the filled answer is exported
//     as a PDF (the export stays in the documents folder), uploaded as a
//     document, and the server's text of it ("/pdfextract" with the stored
//     name after its last "code=") goes, trimmed, to the AI analysis modal;
//   - "문서+이미지 AI 분석" (getAIAnalysisResponseWithImg): the same export
//     uploaded under the hash "box_portfolio_temp_" + box code + "_" +
//     answer code + "_" + user code (one stored file per answer), the
//     export deleted at once, and the page-image addresses of the server
//     ("/pdfpagestoimages" with the stored name up to its first ".") go to
//     the modal.
// The text and the addresses are kept for later presses while they are not
// empty. A press while one analysis is being prepared is ignored. When the
// export or the upload gives nothing, the modal still opens with empty
// material (the teacher can write the request by hand); an error on the way
// shows "AI 분석을 준비하지 못했습니다. 다시 시도해주세요." instead. The
// busy flag is cleared on every way out. The memo is changed only by the
// modal's own save.

#include "api/download_cached.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::records::portfolio {

namespace portfolio_ai {

inline constexpr auto kTextAnalysis = "AI 내용 분석";
inline constexpr auto kImageAnalysis = "문서+이미지 AI 분석";
inline constexpr auto kImageTooltip = "문서 내 포함된 이미지까지 분석할 때 사용을 권장합니다.";
inline constexpr auto kPrepareFailed = "AI 분석을 준비하지 못했습니다. 다시 시도해주세요.";
// The text analysis' tooltip.
QString textTooltip();

// The code "/pdfextract" gets: the stored name after its last "code=" (all
// of it without one).
QString extractCode(const QString& storedName);
// The code "/pdfpagestoimages" gets: the stored name up to its first ".".
QString imagesCode(const QString& storedName);
// The upload hash of the image analysis.
QString temporaryHash(const BoxUserResponse& response);
// The upload description of an exported file.
tixo::Json uploadDescription(const QString& path);

}  // namespace portfolio_ai

class PortfolioAiAnalysis : public QObject {
  Q_OBJECT
 public:
  using SaveCallback = std::function<void(BoxUserResponsePtr)>;

  // context: the view the modal and the messages stand over.
  explicit PortfolioAiAnalysis(QWidget* context);

  void setSource(std::optional<api::dio_helper::TixoFileData> source) { source_ = std::move(source); }
  bool isAnalyzing() const { return analyzing_; }
  const QString& extractedPdfText() const { return extractedPdfText_; }
  const QStringList& imgUrls() const { return imgUrls_; }

  QCoro::Task<> getAIAnalysisResponse(BoxMainPtr box, BoxUserResponsePtr response, SaveCallback onSaved);
  QCoro::Task<> getAIAnalysisResponseWithImg(BoxMainPtr box, BoxUserResponsePtr response,
                                             SaveCallback onSaved);

 Q_SIGNALS:
  void analyzingChanged(bool on);

 private:
  // The stored name of the uploaded export; none when there was nothing
  // to upload or the upload gave nothing. Throws on an error on the way.
  QCoro::Task<std::optional<QString>> exportAndUpload(BoxMainPtr box, BoxUserResponsePtr response,
                                                      bool forImages);
  void setAnalyzing(bool on);

  QPointer<QWidget> context_;
  std::optional<api::dio_helper::TixoFileData> source_;
  QString extractedPdfText_;
  QStringList imgUrls_;
  bool analyzing_ = false;
};

}  // namespace tixo::records::portfolio
