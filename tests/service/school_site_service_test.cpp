// The demo school's web site the local service serves: its pages in the
// shape of the client's site family, the home-letter board in euc-kr, the
// posts with their picture and PDF attachment, and nothing outside its
// own pages.

#include "school_service_support.h"

#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

class SchoolSite : public ServiceTest {
 protected:
  tixo::test::FetchResult get(const QString& path) {
    QNetworkRequest request(url(path));
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return tixo::test::fetch(request);
  }
  static QByteArray header(const tixo::test::FetchResult& result, const QByteArray& name) {
    for (const auto& [key, value] : result.headers)
      if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
  }
};

TEST_F(SchoolSite, TheNoticeBoardIsUtf8WithAPinnedRowOpeningThroughAScript) {
  const auto page = get(QStringLiteral("/demo-school/tixo-ms/board/list.do?boardID=notice"));
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(header(page, "content-type"), "text/html; charset=utf-8");
  const QString html = QString::fromUtf8(page.body);
  EXPECT_TRUE(html.contains(QStringLiteral("<table class=\"board_list\">")));
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"javascript:void(0);\"")));
  EXPECT_TRUE(html.contains(
      QStringLiteral("href=\"view.do?boardID=notice&amp;nttId=12\">3월 학부모 총회 개최 안내")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"writer\">교무부</td>")));
}

TEST_F(SchoolSite, TheHomeLetterBoardIsServedAsEucKr) {
  const auto page = get(QStringLiteral("/demo-school/tixo-ms/board/list.do?boardID=letter"));
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(header(page, "content-type"), "text/html; charset=euc-kr");
  EXPECT_FALSE(page.body.contains(QStringLiteral("학부모 상담 주간 안내").toUtf8()));
  QStringDecoder decoder("EUC-KR");
  const QString html = decoder.decode(page.body);
  EXPECT_TRUE(html.contains(QStringLiteral("학부모 상담 주간 안내")));
  EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"euc-kr\">")));
}

TEST_F(SchoolSite, ALettersPostNamesItsPdfWhichTheSiteServes) {
  const auto post = get(QStringLiteral("/demo-school/tixo-ms/board/view.do?boardID=letter&nttId=21"));
  ASSERT_EQ(post.status, 200);
  QStringDecoder decoder("EUC-KR");
  const QString html = decoder.decode(post.body);
  EXPECT_TRUE(html.contains(QStringLiteral("<h3 class=\"view_title\">학부모 상담 주간 안내</h3>")));
  EXPECT_TRUE(
      html.contains(QStringLiteral("<a href=\"../files/post_21.pdf\">학부모 상담 주간 안내.pdf</a>")));
  const auto pdf = get(QStringLiteral("/demo-school/tixo-ms/files/post_21.pdf"));
  ASSERT_EQ(pdf.status, 200);
  EXPECT_EQ(header(pdf, "content-type"), "application/pdf");
  EXPECT_TRUE(pdf.body.startsWith("%PDF-1.4"));
  EXPECT_TRUE(pdf.body.endsWith("%%EOF\n"));

  // The letter reads as printed: its text comes back from the document, and
  // its title band carries dark ink (text the same colour as its band would
  // read back and show nothing).
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("letter.pdf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf.body);
  file.close();
  QPdfDocument document;
  ASSERT_EQ(document.load(file.fileName()), QPdfDocument::Error::None);
  ASSERT_GE(document.pageCount(), 1);
  const QString text = document.getAllText(0).text().remove(u' ').remove(u'\n');
  EXPECT_TRUE(text.contains(QStringLiteral("학부모상담주간안내"))) << text.toStdString();
  const QImage page = document.render(0, QSize(595, 842)).convertToFormat(QImage::Format_ARGB32);
  int dark = 0;
  for (int y = 30; y < 69; ++y)  // above the band's rule
    for (int x = 40; x < 555; ++x) {
      const QColor c = page.pixelColor(x, y);
      dark += c.alpha() > 0 && qGray(c.rgb()) < 100;
    }
  EXPECT_GT(dark, 200);
}

TEST_F(SchoolSite, ANoticesPostHasTheSitesPictureAndAnotherSitesCounter) {
  const auto post = get(QStringLiteral("/demo-school/tixo-ms/board/view.do?boardID=notice&nttId=12"));
  ASSERT_EQ(post.status, 200);
  const QString html = QString::fromUtf8(post.body);
  EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"../images/notice_12.png\"")));
  EXPECT_TRUE(html.contains(QStringLiteral("https://counter.example.invalid/hit.gif")));
  const auto picture = get(QStringLiteral("/demo-school/tixo-ms/images/notice_12.png"));
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(header(picture, "content-type"), "image/png");
  EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
}

TEST_F(SchoolSite, TheCalendarListsThisMonthsEntries) {
  const auto page = get(QStringLiteral("/demo-school/tixo-ms/schedule/list.do"));
  ASSERT_EQ(page.status, 200);
  const QDate today = QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date();
  const QString month = today.toString(QStringLiteral("yyyy-MM-"));
  const QString html = QString::fromUtf8(page.body);
  EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"day\">") + month + QStringLiteral("02</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral(" ~ ")));
}

TEST_F(SchoolSite, NothingOutsideItsOwnPagesIsServed) {
  for (const char* path :
       {"/demo-school/other-site/", "/demo-school/tixo-ms/board/view.do?boardID=notice&nttId=13",
        "/demo-school/tixo-ms/board/view.do?boardID=admin&nttId=12", "/demo-school/tixo-ms/files/post_12.pdf",
        "/demo-school/tixo-ms/files/../../state.db", "/demo-school/tixo-ms/%2e%2e/%2e%2e/state.db",
        "/demo-school/tixo-ms/board/list.do?boardID=secret"}) {
    EXPECT_EQ(get(QString::fromLatin1(path)).status, 404) << path;
  }
  EXPECT_EQ(get(QStringLiteral("/demo-school/tixo-ms/")).status, 200);
}

}  // namespace
}  // namespace school_service_test
