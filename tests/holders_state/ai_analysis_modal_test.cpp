// The AI analysis modal as a teacher uses it: a layer in the window that a
// tap beside it does not close, the text call with the box's title and
// tags, the request, the text and the group's model; the image call for
// any image list; a refused save that keeps modal and memo; a save that
// closes it and hands on the copy.

#include "box/portfolio/ai_analysis_modal.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace holders_test {
namespace {

using tixo::records::AiAnalysisModal;

class AiModal : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    // The modal's texts are checked in Korean.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    // The model set on this group has to come back in the request body, which shows that the modal
    // reads the current group through the hook. The lambda holds the group by shared pointer and
    // keeps it alive until TearDown clears the hook.
    auto group =
        std::make_shared<GroupMain>(kGroup, QStringLiteral("학교"), QString(), QString(), false, false);
    group->groupEdrModel = QStringLiteral("gpt-4o");
    tixo::models::model_hooks::setFnCurrentGroupInfo([group] { return group; });
    box_ = std::make_shared<BoxMain>();
    box_->title = QStringLiteral("과학 탐구 보고서");
    box_->tags = QStringList{"과학", "탐구"};
    // The memo set on this response is the text the modal opens with, and later the mark that a
    // failed call or a refused save changed nothing.
    response_ = BoxUserResponse::reset("r1", kGroup, kMe, "20", "b1");
    response_->tComment = QStringLiteral("처음 메모");
    window_.resize(390, 844);
    // In Qt a child counts as visible only while its window is shown; without this the waits for
    // modal->isVisible() would run out.
    window_.show();
  }
  void TearDown() override {
    tixo::models::model_hooks::setFnCurrentGroupInfo({});
    HoldersTest::TearDown();
  }

  // Each test passes either a text or an image list and leaves the other as nullopt. An empty list
  // is not the same as nullopt: it still chooses the image call. The callback fills saved_, which
  // stays null until a save succeeds.
  AiAnalysisModal* open(std::optional<QString> text, std::optional<QStringList> images) {
    return tixo::records::showAISupportAnalysisModal(
        box_, &window_, response_, [this](BoxUserResponsePtr saved) { saved_ = saved; }, std::move(text),
        std::move(images));
  }

  QWidget window_;
  BoxMainPtr box_;
  BoxUserResponsePtr response_;
  BoxUserResponsePtr saved_;
};

TEST_F(AiModal, TextCallCarriesTheBoxTheRequestAndTheGroupsModel) {
  server_.setAnswer("/api/edr/ai/analyze", FakeAnswer::json(R"({"result": "AI가 쓴 메모"})"));
  // QPointer turns null when the modal is deleted, so the waits can test it without touching a
  // dead widget.
  QPointer<AiAnalysisModal> modal = open(QStringLiteral("추출된 본문"), std::nullopt);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return modal && modal->isVisible(); }));
  EXPECT_EQ(modal->parentWidget(), &window_);
  EXPECT_EQ(modal->memo()->toPlainText(), "처음 메모");
  // A tap beside the card does not close it.
  QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(modal, Qt::Key_Escape);
  EXPECT_TRUE(modal && modal->isVisible());

  modal->request()->setText(QStringLiteral("세 문장으로"));
  QTest::mouseClick(modal->generateButton(), Qt::LeftButton);
  // Checked straight after the click and before the next wait, while the call is still out: saving
  // is blocked until the answer is in.
  EXPECT_TRUE(modal->isGenerating());
  EXPECT_FALSE(modal->saveButton()->isEnabled());
  // The whole text must equal the answer, so the generated memo replaces the first one and is not
  // added to it.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return modal->memo()->toPlainText() == "AI가 쓴 메모"; }));
  EXPECT_FALSE(modal->isGenerating());
  EXPECT_TRUE(modal->generateButton()->isEnabled());
  const Json body = jsonOf(server_.requestsTo("/api/edr/ai/analyze")[0]);
  // Compares the complete body, so an extra key, such as an image list sent along with the text,
  // would fail as well as a missing one.
  EXPECT_EQ(body, Json::parse(R"({"usercode": "7", "groupcode": "3", "model": "gpt-4o",
    "title": "과학 탐구 보고서", "tags": ["과학", "탐구"], "request": "세 문장으로", "text": "추출된 본문"})"));
  // The two pictures, narrow and wide, are written to the build directory for looking at; nothing
  // here compares them. The events processed after the resize let the layout settle before the
  // second one.
  const QImage narrow = window_.grab().toImage();
  narrow.save(QStringLiteral(TIXO_BINARY_DIR "/ai_analysis_modal_390.png"));
  window_.resize(900, 760);
  QCoreApplication::processEvents();
  window_.grab().toImage().save(QStringLiteral(TIXO_BINARY_DIR "/ai_analysis_modal_900.png"));
  EXPECT_EQ(server_.requestsTo("/api/edr/ai/analyzeimages").size(), 0);
}

TEST_F(AiModal, AnEmptyImageListTakesTheImageCallAndAFailedCallIsNoMemo) {
  server_.setAnswer("/api/edr/ai/analyzeimages", FakeAnswer::json(R"({"error": "busy"})", 500));
  QPointer<AiAnalysisModal> modal = open(std::nullopt, QStringList());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return modal && modal->isVisible(); }));
  QTest::mouseClick(modal->generateButton(), Qt::LeftButton);
  // Waits for the end of generating and not for a new memo, because a failed call leaves the memo
  // as it was.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !modal->isGenerating(); }));
  ASSERT_EQ(server_.requestsTo("/api/edr/ai/analyzeimages").size(), 1);
  // The empty list is sent as an empty array, not left out of the request.
  EXPECT_EQ(jsonOf(server_.requestsTo("/api/edr/ai/analyzeimages")[0])["images"], Json::array());
  EXPECT_EQ(modal->memo()->toPlainText(), "처음 메모");
  EXPECT_TRUE(modal->notice()->isVisible());
}

TEST_F(AiModal, RefusedSaveKeepsModalAndMemoAndASaveClosesWithTheCopy) {
  // The refusal is in the body's result field, with no error status given, so the modal has to
  // read the answer to notice it.
  server_.setAnswer("/updateuserboxresponses", FakeAnswer::json(R"([{"result": "failed"}])"));
  QPointer<AiAnalysisModal> modal = open(QStringLiteral("본문"), std::nullopt);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return modal && modal->isVisible(); }));
  modal->memo()->setPlainText(QStringLiteral("고친 메모"));
  QTest::mouseClick(modal->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return modal && !modal->isSaving(); }));
  EXPECT_TRUE(modal->isVisible());
  EXPECT_EQ(modal->notice()->text(), QString::fromUtf16(AiAnalysisModal::kSaveFailed));
  EXPECT_EQ(modal->memo()->toPlainText(), "고친 메모");
  // The edit lives only in the modal until a save succeeds; the response the modal was opened with
  // keeps its first memo.
  EXPECT_EQ(response_->tComment, "처음 메모");
  EXPECT_FALSE(saved_);

  server_.setAnswer("/updateuserboxresponses", FakeAnswer::json(R"([{"result": "updated"}])"));
  // The memo is not typed again: the second try has to send what the refused one left in the
  // field.
  QTest::mouseClick(modal->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return saved_ != nullptr; }));
  EXPECT_EQ(saved_->tComment, "고친 메모");
  // The callback hands on another object than the one passed in, which is why saved_ has to be
  // read for the new memo.
  EXPECT_NE(saved_.get(), response_.get());
  // A closed modal may be deleted or merely hidden; either is accepted.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return modal.isNull() || !modal->isVisible(); }));
}

}  // namespace
}  // namespace holders_test
