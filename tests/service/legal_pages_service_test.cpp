// The web site's terms and privacy pages as the local service serves them:
// a whole page of the site whose "#sub_div #ctt_con" element holds the text.

#include "platform/html_document.h"
#include "platform/html_selector.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct PageCase {
  const char* coId;
  int status;
  const char* inText;  // a text the content element holds ("" for none)
};

// The case as its test name shows it.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.coId << " answering " << c.status; }

class LegalPagesService : public ::testing::TestWithParam<PageCase> {};

TEST_P(LegalPagesService, AnswersTheSitesContentPage) {
  const PageCase& c = GetParam();
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path());
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  const QUrl url(
      QStringLiteral("https://127.0.0.1:%1/bbs/content.php?co_id=%2").arg(service.port()).arg(c.coId));
  const tixo::test::FetchResult result = tixo::test::fetch(QNetworkRequest(url));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.status, c.status);
  bool html = false;
  for (const auto& [name, value] : result.headers)
    if (name.toLower() == "content-type") html = value.startsWith("text/html");
  EXPECT_TRUE(html);
  const tixo::html::HtmlDocument page = tixo::html::HtmlDocument::parseUtf8(result.body);
  const tixo::html::HtmlElement content = tixo::html::querySelector(page, u"#sub_div #ctt_con");
  if (*c.inText == '\0') {
    EXPECT_FALSE(content);
    return;
  }
  ASSERT_TRUE(content);
  EXPECT_TRUE(content.text().contains(QString::fromUtf8(c.inText)));
  // The site's menu and footer lie outside the element.
  EXPECT_TRUE(page.documentElement().text().contains(QStringLiteral("개인정보 처리방침")));
  EXPECT_FALSE(content.text().contains(QStringLiteral("시연용")));
}

INSTANTIATE_TEST_SUITE_P(Pages, LegalPagesService,
                         ::testing::Values(PageCase{"provision", 200, "제1조 (목적)"},
                                           PageCase{"privacy", 200, "처리하는 개인정보의 항목"},
                                           PageCase{"unknown", 404, ""}),
                         [](const auto& named) { return std::string(named.param.coId); });

}  // namespace
