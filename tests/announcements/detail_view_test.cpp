// A post's page: its body in the safe view with the site's own pictures
// only, its attachments saved under safe names and handed on by kind (a PDF
// to the viewer, an executable only to its folder, anything else to its
// application), and a page that cannot be had.

#include "announcements_fixture.h"

#include "announcements/announcement_detail_view.h"
#include "announcements/site_family.h"
#include "platform/file_manager.h"
#include "platform/system_launcher.h"
#include "support/fake_http_server.h"
#include "widgets/navigator.h"
#include "widgets/safe_html_view.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace announcements_test;
using tixo::announcements::AnnouncementDetailView;
using tixo::announcements::Attachment;
using tixo::announcements::attachmentSaveName;
using tixo::announcements::BoardRow;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Drives a single post's page against a fake server that answers the post, one picture and three
// attachments. Recorders stand in for the navigator, the system launcher and the file manager. The
// page tests open the page through the fixture, which waits for loading to end, then compare its
// widgets with what the server and the recorders saw. The save-name test needs none of this and
// calls its function directly. The helper here draws a picture 800 pixels wide, more than the
// 390-pixel page, so that scaling can be seen.
QByteArray png() {
  QImage image(800, 200, QImage::Format_RGB32);
  image.fill(QColor(0x6E, 0xA9, 0xE6));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// One post with each case the page must tell apart: a picture of the site, a picture on another
// host, scripts in head and body, a frame, and attachments ending in .pdf, in .exe and in nothing.
// Relative links count from /demo-school/t/board/, so "../images/poster.png" becomes
// /demo-school/t/images/poster.png, a path the fixture answers.
const char* const kPost =
    R"html(<html><head><meta charset="utf-8"><script src="/js/a.js"></script></head><body>
<div class="board_view"><div class="view_head"><h3 class="view_title">학부모 상담 주간 안내</h3>
<span class="writer">교무부</span> <span class="date">2024-03-04</span></div>
<div class="view_content"><p>상담 신청서를 보내 주세요.</p>
<p><img src="../images/poster.png" alt="포스터"></p>
<p><img src="https://counter.example.invalid/hit.gif" alt="방문자"></p>
<script>document.write('<p>스크립트</p>')</script><iframe src="../frame.html"></iframe></div>
<ul class="file_list"><li><a href="../files/post_21.pdf">상담 안내.pdf</a></li>
<li><a href="../files/setup.exe">프로그램.exe</a></li>
<li><a href="../files/notes">메모</a></li></ul></div></body></html>)html";

class PostPage : public ::testing::Test {
 protected:
  void SetUp() override {
    trustTestCa();
    tixo::shell::setNavigator(&nav_);
    tixo::platform::setSystemLauncher(&launcher_);
    tixo::platform::setFileManager(&files_);
    // Set for the path alone; the row's address adds a query and still gets this answer.
    server_.setAnswer("/demo-school/t/board/view.do",
                      FakeAnswer::text(kPost, 200, "text/html; charset=utf-8"));
    server_.setAnswer("/demo-school/t/images/poster.png", FakeAnswer::text(png(), 200, "image/png"));
    server_.setAnswer("/demo-school/t/files/post_21.pdf",
                      FakeAnswer::text("%PDF-1.4\n1 0 obj\n<< >>\nendobj\n%%EOF\n", 200, "application/pdf"));
    server_.setAnswer("/demo-school/t/files/setup.exe",
                      FakeAnswer::text("MZ-not-really", 200, "application/octet-stream"));
    server_.setAnswer("/demo-school/t/files/notes", FakeAnswer::text("memo", 200, "text/plain"));
  }
  void TearDown() override {
    // These globals point at members of the fixture, so all three are reset before the members are
    // destroyed.
    tixo::platform::setFileManager(nullptr);
    tixo::platform::setSystemLauncher(nullptr);
    tixo::shell::setNavigator(nullptr);
    forgetTestCa();
  }
  // Title, date and writer differ on purpose from those in the post: the row says 2024-03-01, the
  // post 2024-03-04. A test can thus tell which of the two the page shows.
  BoardRow row() const {
    return BoardRow{
        QStringLiteral("목록의 제목"), QStringLiteral("2024-03-01"), QStringLiteral("목록의 작성자"),
        server_.url(QStringLiteral("/demo-school/t/board/view.do?boardID=letter&nttId=21")).toString()};
  }
  // Builds the page with the first family's detail selectors and returns once loading has ended,
  // whether well or badly. A timeout is only a non-fatal failure, since a function that returns a
  // value cannot use ASSERT, so callers check showsNoInfo() themselves.
  std::unique_ptr<AnnouncementDetailView> open(bool showWriter = true) {
    auto page = std::make_unique<AnnouncementDetailView>(
        row(), tixo::announcements::siteFamilies().first().detail, QStringLiteral("가정통신문"), showWriter);
    page->resize(390, 760);
    page->show();
    EXPECT_TRUE(tixo::test::waitUntil([&] { return !page->loading(); }));
    return page;
  }

  FakeHttpServer server_;
  tixo::shell::RecordingNavigator nav_;
  // Both only note the paths they are given, so a click in a test starts no program.
  tixo::platform::FakeSystemLauncher launcher_;
  tixo::platform::FakeFileManager files_;
};

TEST_F(PostPage, ShowsThePostWithTheSitesOwnPictureAndNothingElseFromOutside) {
  auto page = open();
  ASSERT_FALSE(page->showsNoInfo());
  EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("학부모 상담 주간 안내"));
  // Date and writer are those of the post, not of the list row.
  EXPECT_EQ(page->metaLabel()->text(), QStringLiteral("2024-03-04 · 교무부"));
  const QString shown = page->body()->shownHtml();
  EXPECT_TRUE(shown.contains(QStringLiteral("상담 신청서를 보내 주세요.")));
  // This is the text the script in the body would have written; neither the script nor its output
  // may remain.
  EXPECT_FALSE(shown.contains(QStringLiteral("스크립트")));
  EXPECT_FALSE(shown.contains(QStringLiteral("counter.example.invalid")));
  // The bare word catches both the iframe tag and its address.
  EXPECT_FALSE(shown.contains(QStringLiteral("frame")));
  EXPECT_TRUE(shown.contains(QStringLiteral("방문자")));  // the foreign picture leaves its alt text
  const QString poster = server_.url(QStringLiteral("/demo-school/t/images/poster.png")).toString();
  // Pictures can arrive after loading() has turned false, so the requests are looked at only once
  // one has been loaded.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->body()->loadedPictures() == 1; }));
  // The list holds the poster alone, so the picture on the other host was not even asked for.
  EXPECT_EQ(page->body()->requestedPictures(), QStringList{poster});
  EXPECT_EQ(server_.requestsTo("/demo-school/t/images/poster.png").size(), 1);
  EXPECT_TRUE(server_.requestsTo("/js/a.js").isEmpty());
  EXPECT_TRUE(server_.requestsTo("/demo-school/t/frame.html").isEmpty());
  // The wide picture is shown within the view's width.
  const QImage shownPicture =
      page->body()->document()->resource(QTextDocument::ImageResource, QUrl(poster)).value<QImage>();
  ASSERT_FALSE(shownPicture.isNull());
  // The stored picture itself has been scaled down from its 800 pixels, not merely clipped by the
  // view.
  EXPECT_LE(shownPicture.width(), page->body()->viewport()->width());
  ASSERT_EQ(page->attachmentButtons().size(), 3);
  EXPECT_EQ(page->attachmentButtons().at(0)->text(), QStringLiteral("상담 안내.pdf"));
  saveScreen(*page, QStringLiteral("announcements_post_390"));
}

TEST_F(PostPage, TheWriterIsLeftOutWhereTheGroupHidesWriters) {
  // Without the writer its separator goes too: "2024-03-04 · 교무부" becomes "2024-03-04".
  auto page = open(false);
  EXPECT_EQ(page->metaLabel()->text(), QStringLiteral("2024-03-04"));
}

TEST_F(PostPage, AttachmentsAreSavedUnderSafeNamesAndHandedOnByKind) {
  auto page = open();
  ASSERT_EQ(page->attachmentButtons().size(), 3);
  // Attached before the first click so that no signal is missed. Its first argument is the path of
  // the saved file.
  QSignalSpy handled(page.get(), &AnnouncementDetailView::attachmentHandled);

  // The PDF opens in the viewer.
  QTest::mouseClick(page->attachmentButtons().at(0), Qt::LeftButton);
  // Each click waits for its own signal before the next one, so entry n of the spy belongs to
  // button n.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return handled.count() == 1; }));
  ASSERT_EQ(nav_.entries().size(), 1);
  EXPECT_EQ(nav_.current().name, QStringLiteral("pdf_viewer"));
  const QString pdfPath = handled.at(0).at(0).toString();
  EXPECT_EQ(QFileInfo(pdfPath).fileName(), QStringLiteral("상담 안내.pdf"));
  // The file must already be on disk when the signal arrives.
  EXPECT_TRUE(QFileInfo::exists(pdfPath));

  // A program is only shown in its folder.
  QTest::mouseClick(page->attachmentButtons().at(1), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return handled.count() == 2; }));
  EXPECT_EQ(files_.revealed, QStringList{handled.at(1).at(0).toString()});
  // Revealing the program must not also launch it.
  EXPECT_TRUE(launcher_.openedFiles.isEmpty());

  // Anything else goes to its application.
  QTest::mouseClick(page->attachmentButtons().at(2), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return handled.count() == 3; }));
  EXPECT_EQ(launcher_.openedFiles, QStringList{handled.at(2).at(0).toString()});
  // Still only the PDF's entry: the other two kinds push no page.
  EXPECT_EQ(nav_.entries().size(), 1);
}

TEST(AttachmentNames, AreSafeBaseNamesThatKeepTheirExtension) {
  // Only the last part of the path survives, so the name cannot climb out of the download folder.
  EXPECT_EQ(
      attachmentSaveName(Attachment{QStringLiteral("../../etc/passwd.pdf"), QStringLiteral("https://a/x")}),
      QStringLiteral("passwd.pdf"));
  // A name with no extension borrows the one in the link: "안내문" with letter.hwp gives "안내문.hwp".
  EXPECT_EQ(
      attachmentSaveName(Attachment{QStringLiteral("안내문"), QStringLiteral("https://a/files/letter.hwp")}),
      QStringLiteral("안내문.hwp"));
  // CON is a reserved device name on Windows, so it gets a leading underscore. The link ends in
  // "x", which has no extension to borrow.
  EXPECT_EQ(attachmentSaveName(Attachment{QStringLiteral("CON"), QStringLiteral("https://a/files/x")}),
            QStringLiteral("_CON"));
  // Windows allows neither ":" nor "?" in a file name; each becomes one underscore.
  EXPECT_EQ(attachmentSaveName(Attachment{QStringLiteral("a:b?.pdf"), QStringLiteral("https://a/f")}),
            QStringLiteral("a_b_.pdf"));
}

TEST_F(PostPage, APageThatCannotBeHadShowsNoInformationWithARetry) {
  // A queued answer is used up by the first request, after which the fixture's standing answer
  // applies again. The page therefore meets a 503 first and the real post on the retry.
  server_.queueAnswer("/demo-school/t/board/view.do", FakeAnswer::text("busy", 503));
  auto page = open();
  EXPECT_TRUE(page->showsNoInfo());
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  // Both conditions are needed: the page is not loading before the retry starts either, but it
  // then still shows no information.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page->loading() && !page->showsNoInfo(); }));
  EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("학부모 상담 주간 안내"));
}

}  // namespace
