/*
 * Builds the memo dialog's widgets on the layer's card and runs its two slow actions, generate and
 * save, as detached coroutines. Both follow one path: check the flags, raise their own flag, read
 * what they need from the widgets, await the call, check that the dialog still exists, lower the
 * flag and show the result. The flags generating_ and saving_ exclude each other, and setBusy
 * turns them into enabled and disabled widgets. A generated text just replaces the memo on screen;
 * storing it takes a separate save.
 */
#include "box/portfolio/ai_analysis_modal.h"

#include "api/http_edr_helper.h"
#include "box/editor/box_writes.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"
#include "models/model_user_hooks.h"
#include "widgets/dialog_answer.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::records {

namespace {

// The card is a reading and writing place: wide where the window allows.
constexpr int kCardWidth = 560;
constexpr int kMemoMinHeight = 220;
// The modal's answers.
constexpr int kClosed = 0;
// Handed to done() as the layer's answer. showAISupportAnalysisModal drops that answer, so its
// caller learns of a save through the callback.
constexpr int kSaved = 1;

// The object name is read as Latin-1, so keep it to plain identifiers. A primary button is filled
// dark, the others are outlined; both styles carry their own disabled look, which setBusy relies
// on to show that an action is running.
QPushButton* makeButton(const QString& text, const char* name, bool primary, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Medium));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      primary ? QStringLiteral("QPushButton { color: white; background: #212121; border: none; "
                               "border-radius: 6px; padding: 8px 16px; }"
                               "QPushButton:disabled { background: #9E9E9E; }")
              : QStringLiteral("QPushButton { color: #1E88E5; background: transparent; border: "
                               "1px solid #BBDEFB; border-radius: 6px; padding: 8px 14px; }"
                               "QPushButton:disabled { color: #9E9E9E; border-color: #E0E0E0; }"));
  return button;
}

}  // namespace

// box and response may both be null: the subject line is then empty and the memo starts blank.
// images_ keeps "no list" apart from "empty list", because generate picks its call by has_value()
// and not by the list's size.
AiAnalysisModal::AiAnalysisModal(QWidget* context, BoxMainPtr box, BoxUserResponsePtr response,
                                 AiSaveCallback onSaved, std::optional<QString> extractedPdfText,
                                 std::optional<QStringList> imgUrls)
    : DialogLayer(context, Placement::centre),
      box_(std::move(box)),
      response_(std::move(response)),
      onSaved_(std::move(onSaved)),
      text_(std::move(extractedPdfText)),
      images_(std::move(imgUrls)) {
  setObjectName(QString::fromLatin1(kObjectName));
  // Only its own buttons end it: a tap beside it or Escape would lose a memo.
  setCancelAnswer(std::nullopt);
  setCardWidth(kCardWidth);

  auto* column = new QVBoxLayout(card());
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(getLocalizedLabel(QStringLiteral("AI 내용 분석")), card());
  title->setObjectName(QStringLiteral("dialog_title"));
  title->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  column->addWidget(title);
  auto* subject = new QLabel(box_ ? box_->title : QString(), card());
  subject->setObjectName(QStringLiteral("ai_subject"));
  subject->setTextFormat(Qt::PlainText);
  subject->setWordWrap(true);
  subject->setFont(widgets::lib_veko_ui::vekoFont(13));
  subject->setStyleSheet(QStringLiteral("color: #616161;"));
  column->addWidget(subject);

  memo_ = new QPlainTextEdit(card());
  memo_->setObjectName(QStringLiteral("ai_memo"));
  memo_->setFont(widgets::lib_veko_ui::vekoFont(14));
  memo_->setMinimumHeight(kMemoMinHeight);
  // A comment holding the four letters "null" counts as no comment, so the teacher starts with an
  // empty memo instead of that word.
  const QString start = response_ ? response_->tComment : QString();
  memo_->setPlainText(start == QLatin1String("null") ? QString() : start);
  memo_->setPlaceholderText(getLocalizedLabel(QStringLiteral("선생님 메모")));
  memo_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid #E0E0E0; border-radius: 6px; padding: 6px; }"));
  // The memo is the one entry of the column with a stretch factor, so spare height in the card
  // goes to it.
  column->addWidget(memo_, 1);

  auto* askRow = new QHBoxLayout;
  askRow->setSpacing(8);
  request_ = new QLineEdit(card());
  request_->setObjectName(QStringLiteral("ai_request"));
  request_->setFont(widgets::lib_veko_ui::vekoFont(14));
  request_->setPlaceholderText(getLocalizedLabel(QStringLiteral("AI에게 요청할 내용 (예: 세 문장으로)")));
  request_->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid #E0E0E0; border-radius: 6px; padding: 7px 8px; }"));
  askRow->addWidget(request_, 1);
  generate_ = makeButton(getLocalizedLabel(QStringLiteral("AI로 작성")), "ai_generate", false, card());
  askRow->addWidget(generate_);
  column->addLayout(askRow);

  // Hidden until an action fails. Each new generate or save hides it again first, so an old
  // failure does not stand beside a running attempt.
  notice_ = new QLabel(card());
  notice_->setObjectName(QStringLiteral("ai_notice"));
  notice_->setFont(widgets::lib_veko_ui::vekoFont(13));
  notice_->setWordWrap(true);
  notice_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  notice_->hide();
  column->addWidget(notice_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_ = makeButton(getLocalizedLabel(QStringLiteral("닫기")), "ai_close", false, card());
  save_ = makeButton(getLocalizedLabel(QStringLiteral("저장하기")), "ai_save", true, card());
  buttons->addWidget(close_);
  buttons->addWidget(save_);
  column->addLayout(buttons);

  // The coroutines are static and get a QPointer instead of this, because the dialog can be closed
  // and destroyed while a call is under way; the pointer then reads as null.
  connect(generate_, &QPushButton::clicked, this,
          [this] { tixo::detach(generate(QPointer<AiAnalysisModal>(this)), QStringLiteral("AI analysis")); });
  connect(save_, &QPushButton::clicked, this,
          [this] { tixo::detach(save(QPointer<AiAnalysisModal>(this)), QStringLiteral("AI memo save")); });
  connect(close_, &QPushButton::clicked, this, [this] { done(kClosed); });
}

// Derives the widget states from both flags, so it must be called after every change of either
// one. The close button is left out on purpose of the busy state: the dialog can be left during a
// long call. The memo becomes read-only rather than disabled and can still be scrolled and
// selected.
void AiAnalysisModal::setBusy() {
  const bool busy = generating_ || saving_;
  generate_->setEnabled(!busy);
  save_->setEnabled(!busy);
  request_->setEnabled(!busy);
  memo_->setReadOnly(busy);
}

QCoro::Task<> AiAnalysisModal::generate(QPointer<AiAnalysisModal> self) {
  // The flags are checked here as well as through the disabled buttons, so a second call made
  // directly also ends without effect.
  if (!self || self->generating_ || self->saving_) co_return;
  self->generating_ = true;
  self->notice_->hide();
  self->setBusy();
  tixo::api::HttpEdrHelper::AiRequest request;
  const UserPtr me = models::model_hooks::loggedInUser();
  request.usercode = me->userCode;
  request.groupcode = me->groupCode;
  request.model = models::model_hooks::fnCurrentGroupInfo()->groupEdrModel;
  request.title = self->box_ ? self->box_->title : QString();
  request.tags = self->box_ ? self->box_->tags : QStringList();
  request.request = self->request_->text();
  // All widget and member reads happen before the first co_await; after it self may be null. With
  // no image list, a missing text is sent as an empty one.
  const bool withImages = self->images_.has_value();
  if (withImages) {
    request.images = *self->images_;
  } else {
    request.text = self->text_.value_or(QString());
  }
  // Empty means the call failed, by exception or by its own answer. An empty string is still a
  // result and would clear the memo.
  std::optional<QString> memo;
  try {
    tixo::api::HttpEdrHelper helper;
    if (withImages) {
      auto asking = helper.aiAnalyzeImages(std::move(request));
      memo = co_await asking;
    } else {
      auto asking = helper.aiAnalyze(std::move(request));
      memo = co_await asking;
    }
  } catch (const std::exception& e) {
    tixoDebugEDR(QStringLiteral("AI analysis failed: ") + QString::fromUtf8(e.what()));
    memo.reset();
  }
  // The dialog may have gone during the call; the result is then dropped, and there is no flag
  // left to lower.
  if (!self) co_return;
  self->generating_ = false;
  self->setBusy();
  if (!memo) {
    // A failed call never becomes the memo.
    self->notice_->setText(getLocalizedLabel(QStringLiteral("AI 분석에 실패했습니다. 다시 시도해주세요.")));
    self->notice_->show();
    co_return;
  }
  // Replaces the whole memo, including what the teacher had typed before asking.
  self->memo_->setPlainText(*memo);
}

QCoro::Task<> AiAnalysisModal::save(QPointer<AiAnalysisModal> self) {
  // Without a response there is nothing to write the comment to, so the click ends here with no
  // notice.
  if (!self || self->generating_ || self->saving_ || !self->response_) co_return;
  self->saving_ = true;
  self->notice_->hide();
  self->setBusy();
  // Text and response are held in locals, so the text that is stored is the same one the callback
  // receives, whatever happens to the dialog meanwhile.
  const QString text = self->memo_->toPlainText();
  const BoxUserResponsePtr response = self->response_;
  // Stays false when the call throws, so a refusal and an exception share the failure path below.
  bool saved = false;
  try {
    auto writing = box::model::model_box_main::updateTComment(response, text);
    saved = co_await writing;
  } catch (const std::exception& e) {
    tixoDebugEDR(QStringLiteral("AI memo save failed: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  self->saving_ = false;
  self->setBusy();
  if (!saved) {
    self->notice_->setText(getLocalizedLabel(QString::fromUtf16(kSaveFailed)));
    self->notice_->show();
    co_return;
  }
  // The callback is copied out first because done() ends the dialog, and self is not used after
  // it. The callback gets a copy of the response with the new text, and runs after closing, so it
  // may open another screen.
  const AiSaveCallback onSaved = self->onSaved_;
  self->done(kSaved);
  if (onSaved) onSaved(response->copyWith(text));
}

AiAnalysisModal* showAISupportAnalysisModal(BoxMainPtr box, QWidget* context, BoxUserResponsePtr response,
                                            AiSaveCallback onSaved, std::optional<QString> extractedPdfText,
                                            std::optional<QStringList> imgUrls) {
  auto* modal = new AiAnalysisModal(context, std::move(box), std::move(response), std::move(onSaved),
                                    std::move(extractedPdfText), std::move(imgUrls));
  // The wait for the dialog's answer runs on its own, which lets this function return while the
  // dialog is open. Keep the returned pointer in a QPointer if it is used later.
  tixo::detach(tixo::widgets::askDialog(modal, context), QStringLiteral("AI analysis modal"));
  return modal;
}

}  // namespace tixo::records
