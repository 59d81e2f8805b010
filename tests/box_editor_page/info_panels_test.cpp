// The document and answer information panels: their headings, the
// placeholder author of a document nobody in the pool wrote, the title and
// description written into the open document as typed, and the answer
// panel's heading with and without its box.

#include "box/editor/view/box_information_panels.h"
#include "page_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace box_page_test;

// Checks the two information panels on the document and the answer they show. Building a document
// panel has a side effect on the holder: with no document open it puts an empty one there, and
// typing then writes straight into that document without an undo entry. The answer panel reads
// from the response it is given and takes up later changes through refresh. Names that cannot be
// found fall back to a placeholder.
TEST(DocumentPanel, WithNoDocumentOpenItGivesTheHolderAnEmptyOneAndShowsThePlaceholderAuthor) {
  signInMember();
  ASSERT_FALSE(holder().boxDocument);
  BoxDocumentInformationForm panel({});
  ASSERT_TRUE(holder().boxDocument);
  EXPECT_EQ(holder().boxDocument->groupCode, QStringLiteral("0"));
  EXPECT_EQ(holder().boxDocument->userCode, QStringLiteral("0"));
  EXPECT_EQ(panel.heading(), QStringLiteral("문서 정보"));
  EXPECT_EQ(panel.authorName(), QStringLiteral("알 수 없는 사용자"));
  EXPECT_FALSE(panel.creationText().isEmpty());
  // Even the empty document must carry a date that can be formatted, not the text shown for a bad
  // one.
  EXPECT_NE(panel.creationText(), QStringLiteral("Invalid date format"));
}

TEST(DocumentPanel, TheTitleAndAPlainDescriptionAreWrittenAsTypedWithoutAnUndoEntry) {
  signInMember();
  holder().setDocument(BoxMain::reset(kGroup, kMe));
  BoxDocumentInformationForm::Options options;
  options.label = QStringLiteral("현장 체험 학습");
  BoxDocumentInformationForm panel(options);
  panel.resize(600, 400);
  // The panel is opened and shown before typing, since a hidden field cannot take the keyboard
  // focus.
  panel.setExpanded(true);
  panel.show();
  EXPECT_EQ(panel.heading(), QStringLiteral("현장 체험 학습"));
  const qsizetype undo = holder().undoBuffer.size();
  // Switched on so that the check below can show that working in the title field turns it off.
  holder().setWorkSpaceOn(true);
  panel.titleField()->setFocus();
  typeText(panel.titleField(), QStringLiteral("신청서"));
  EXPECT_EQ(holder().boxDocument->title, QStringLiteral("신청서"));
  EXPECT_FALSE(holder().workSpaceOn());
  panel.descriptionField()->setFocus();
  typeText(panel.descriptionField(), QStringLiteral("설명"));
  EXPECT_EQ(holder().boxDocument->desc, QStringLiteral("설명"));
  EXPECT_EQ(holder().undoBuffer.size(), undo);
  EXPECT_EQ(panel.descriptionField()->placeholderText(), QStringLiteral("내용 입력..."));
}

TEST(DocumentPanel, InViewModeTheFieldsAreReadOnlyAndMarkdownShowsFormatted) {
  signInMember();
  BoxMainPtr doc = BoxMain::reset(kGroup, kMe);
  doc->desc = QStringLiteral("# 안내\n\n준비물을 챙기세요.");
  holder().setDocument(doc);
  BoxDocumentInformationForm::Options options;
  options.isFromView = true;
  BoxDocumentInformationForm viewing(options);
  EXPECT_TRUE(viewing.titleField()->isReadOnly());
  // isHidden tells whether the field itself was hidden; isVisible would be false for both panels
  // here, as neither is ever shown.
  EXPECT_TRUE(viewing.descriptionField()->isHidden());
  BoxDocumentInformationForm editing({});
  EXPECT_FALSE(editing.descriptionField()->isHidden()) << "the editor shows the raw text";
  EXPECT_EQ(editing.descriptionField()->toPlainText(), doc->desc);
}

TEST(AnswerPanel, TheHeadingIsNameAndTitleOrNameAloneWithoutItsBox) {
  signInMember();
  auto answer = std::make_shared<BoxUserResponse>();
  answer->groupCode = kGroup;
  answer->userCode = QStringLiteral("55");
  BoxResponseInformationWidget alone(answer);
  // Without a box the heading still ends with the space that would separate the name from a title.
  EXPECT_EQ(alone.heading(), QStringLiteral("[알 수 없는 사용자] "));
  auto box = BoxMain::reset(kGroup, kMe);
  box->title = QStringLiteral("급식 신청서");
  answer->setParentBox(box);
  // The box was set after the panel was built, on the same answer object, so the panel has to read
  // it again.
  alone.refresh();
  EXPECT_EQ(alone.heading(), QStringLiteral("[알 수 없는 사용자] 급식 신청서"));
}
