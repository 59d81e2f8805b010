// The portfolio's Markdown check and the response information panel.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "portfolio_support.h"
#include "records/portfolio/portfolio_information_panel.h"
#include "records/portfolio/portfolio_markdown.h"
#include "widgets/markdown_detect.h"
#include "widgets/markdown_view.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace portfolio_test;
using tixo::records::portfolio::BoxResponseInformationWidget;
namespace portfolio = tixo::records::portfolio;

// Checks which texts count as Markdown and how the response panel uses that decision to pick a
// rendered or a plain view for a description. The portfolio and the chat have separate pattern
// registries with the same function name, so the namespace in front of the call decides which
// rules apply. The panel tests sign in and set the holder's document before they build a panel.
TEST(PortfolioMarkdown, PatternsAloneDecide) {
  struct Case {
    const char* text;
    bool markdown;
  };
  // The block markers are also tried at the start of a later line, not just at the start of the
  // text. A heading needs the space after its hash, and a fence in the middle of a line doesn't
  // count.
  const Case cases[] = {
      {"", false},
      {"# a", true},
      {"#a", false},
      {"  # a", false},  // nothing is trimmed
      {"**", true},      // the italic pattern finds the two asterisks
      {"a_b_c", true},
      {"*", false},
      {"첫 줄\n## 둘째 줄", true},
      {"첫 줄\n> 인용", true},
      {"첫 줄\n- 항목", true},
      {"첫 줄\n3. 항목", true},
      {"첫 줄\n| 가 | 나 |", true},
      {"[링크](http://a)", true},
      {"![그림](a.png)", true},
      {"```\ncode\n```", true},
      {"중간에 ``` 만", false},
      {"그냥 글입니다.", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(portfolio::globalMarkdownPatternRegistry().isMarkdown(QString::fromUtf8(c.text)), c.markdown)
        << c.text;
  // The chat side trims and calls a lone pair of asterisks plain.
  EXPECT_TRUE(::globalMarkdownPatternRegistry().isMarkdown(QStringLiteral("  # a")));
  // The leading :: selects the chat registry; for these two inputs its answers are the opposite of
  // the portfolio's.
  EXPECT_FALSE(::globalMarkdownPatternRegistry().isMarkdown(QStringLiteral("**")));
}

namespace {

// A null box gives a response with a box code but no parent link, the case in which the panel has
// no title to add.
BoxUserResponsePtr responseOf(const BoxMainPtr& box) {
  auto r = std::make_shared<BoxUserResponse>();
  r->groupCode = QStringLiteral("3");
  r->userCode = QStringLiteral("7");
  r->boxCode = box ? box->boxCode : QStringLiteral("1");
  if (box) r->setParentBox(box);
  return r;
}

BoxMainPtr boxWith(const QString& title, const QString& desc) {
  auto box = std::make_shared<BoxMain>();
  box->boxCode = QStringLiteral("11");
  box->title = title;
  box->desc = desc;
  return box;
}

}  // namespace

TEST(PortfolioInformationPanel, StartsClosedAndTitlesTheResponse) {
  signIn();
  const BoxMainPtr box =
      boxWith(QStringLiteral("수련회 참가 동의서"), QStringLiteral("참가 여부를 적어 주세요."));
  holder().setDocument(box);
  BoxResponseInformationWidget panel(responseOf(box));
  panel.resize(390, 500);
  EXPECT_FALSE(panel.isOpen());
  EXPECT_TRUE(panel.title().startsWith(QLatin1Char('[')));
  EXPECT_TRUE(panel.title().endsWith(QStringLiteral("] 수련회 참가 동의서")));
  ASSERT_NE(panel.plainView(), nullptr);
  // The plain view is there for reading only, so it is disabled even though it is a text editor.
  EXPECT_FALSE(panel.plainView()->isEnabled());
  EXPECT_EQ(panel.markdownView(), nullptr);
  panel.toggle();
  EXPECT_TRUE(panel.isOpen());
  panel.toggle();
  EXPECT_FALSE(panel.isOpen());
}

TEST(PortfolioInformationPanel, WithoutItsBoxLinkTheTitleEndsAfterTheBracket) {
  signIn();
  holder().setDocument(boxWith(QStringLiteral("x"), QString()));
  BoxResponseInformationWidget panel(responseOf(nullptr));
  // The holder's document is titled "x", yet that title doesn't appear: it has to come from the
  // response's own box link. The space after the bracket stays.
  EXPECT_EQ(panel.title(), QLatin1Char('[') + panel.responderName() + QStringLiteral("] "));
  ASSERT_NE(panel.plainView(), nullptr);
  EXPECT_EQ(panel.plainView()->placeholderText(), QStringLiteral("내용 없음..."));
}

TEST(PortfolioInformationPanel, MarkdownDescriptionShowsRenderedIn256) {
  signIn();
  const BoxMainPtr box = boxWith(QStringLiteral("안내"), QStringLiteral("# 준비물\n- 물병"));
  holder().setDocument(box);
  BoxResponseInformationWidget panel(responseOf(box));
  ASSERT_NE(panel.markdownView(), nullptr);
  // The panel is neither resized nor shown here, so the height must be set on the view itself.
  EXPECT_EQ(panel.markdownView()->height(), BoxResponseInformationWidget::kMarkdownHeight);
  // The holder's document changes: the panel follows.
  holder().boxDocument->desc = QStringLiteral("평범한 글");
  // The description was assigned directly to the field; boxRedraw() is the step after which the
  // panel must have swapped its view. Both pointers are fetched again because the Markdown view is
  // gone by then.
  holder().boxRedraw();
  EXPECT_EQ(panel.markdownView(), nullptr);
  ASSERT_NE(panel.plainView(), nullptr);
  EXPECT_EQ(panel.plainView()->toPlainText(), QStringLiteral("평범한 글"));
}
