#pragma once
// The AI analysis modal of a box response: a layer in the window over the
// calling screen (a tap outside it or Escape does not close it) with the
// memo, which starts as the response's teacher comment, a field for the
// teacher's request and a generate action that has the service's AI compose
// a memo from the box's title and tags, the request and the material: the
// extracted text through the text call, or, whenever an image list is given
// (an empty one too), the page images through the image call. "저장하기"
// stores the memo as the response's teacher comment, closes the modal and
// hands a copy of the response carrying it to the save callback; a refused
// or failed save says so and leaves the modal and the memo as they were.
// One generation at a time; the busy mark is cleared on every way out.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "widgets/dialog_layer.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tixo::records {

using AiSaveCallback = std::function<void(BoxUserResponsePtr)>;

class AiAnalysisModal : public tixo::widgets::DialogLayer {
  Q_OBJECT
 public:
  // The object name tests and style sheets find it by.
  static constexpr char kObjectName[] = "aiAnalysisModal";
  // What a refused or failed save shows.
  static constexpr char16_t kSaveFailed[] = u"저장에 실패했습니다. 다시 시도해주세요.";

  AiAnalysisModal(QWidget* context, BoxMainPtr box, BoxUserResponsePtr response, AiSaveCallback onSaved,
                  std::optional<QString> extractedPdfText, std::optional<QStringList> imgUrls);

  QPlainTextEdit* memo() const { return memo_; }
  QLineEdit* request() const { return request_; }
  QPushButton* generateButton() const { return generate_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* closeButton() const { return close_; }
  QLabel* notice() const { return notice_; }
  bool isGenerating() const { return generating_; }
  bool isSaving() const { return saving_; }

 private:
  static QCoro::Task<> generate(QPointer<AiAnalysisModal> self);
  static QCoro::Task<> save(QPointer<AiAnalysisModal> self);
  void setBusy();

  BoxMainPtr box_;
  BoxUserResponsePtr response_;
  AiSaveCallback onSaved_;
  std::optional<QString> text_;
  std::optional<QStringList> images_;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* request_ = nullptr;
  QPushButton* generate_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* notice_ = nullptr;
  bool generating_ = false;
  bool saving_ = false;
};

// Opens the modal in the window of `context` and returns once it is open
// (the modal itself, for tests; it goes when it closes).
AiAnalysisModal* showAISupportAnalysisModal(BoxMainPtr box, QWidget* context, BoxUserResponsePtr response,
                                            AiSaveCallback onSaved,
                                            std::optional<QString> extractedPdfText = std::nullopt,
                                            std::optional<QStringList> imgUrls = std::nullopt);

}  // namespace tixo::records
