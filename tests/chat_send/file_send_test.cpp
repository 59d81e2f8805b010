// Picked files: kinds by extension, the send limits, one upload and one
// stored message per file.

#include "chat_send_support.h"

#include "platform/file_picker.h"
#include "widgets/chat_share.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <set>

namespace chat_send_test {
namespace {

using tixo::socket::api_chatDrive::PickedFile;

struct KindCase {
  const char* name;
  const char* kind;
};

// The rows are chosen for their edges: "archive.tar.gz" is judged by "gz" alone, "Makefile" has no
// dot, and "trailing." has nothing after its dot, so these three end as UNDEFINED.
TEST(ContentKinds, ByTheLowerCasedTextAfterTheLastDot) {
  const KindCase cases[] = {
      {"Report.PDF", "DOCUMENT"},   {"clip.MOV", "VIDEO"},        {"archive.tar.gz", "UNDEFINED"},
      {"Makefile", "UNDEFINED"},    {"photo.Png", "IMAGE"},       {"song.acc", "SOUND"},
      {"song.aac", "UNDEFINED"},    {"letter.docx", "UNDEFINED"}, {"letter.doc", "DOCUMENT"},
      {"setup.exe", "EXECUTEABLE"}, {"pack.zip", "ARCHIVE"},      {"trailing.", "UNDEFINED"},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(tixo::socket::api_chatDrive::contentKindOfFileName(QString::fromUtf8(c.name)), c.kind)
        << c.name;
  }
  // The extension keeps the case of the name; only the kind lookup lowers it. So "Report.PDF"
  // gives "PDF" here although it counts as DOCUMENT above.
  EXPECT_EQ(tixo::socket::api_chatDrive::extensionOfFileName(QStringLiteral("Report.PDF")), "PDF");
  // Both the backslash and the slash end a folder name, and a space inside the file name is kept.
  EXPECT_EQ(tixo::socket::api_chatDrive::fileNameOfPath(QStringLiteral("C:\\docs\\a.txt")), "a.txt");
  EXPECT_EQ(tixo::socket::api_chatDrive::fileNameOfPath(QStringLiteral("/tmp/b c.txt")), "b c.txt");
}

// One send over a limit: the total offered is files times bytesEach, and alert is the exact text
// the user must see.
struct LimitCase {
  const char* name;
  int files;
  qint64 bytesEach;
  QString alert;
};

class SendLimits : public ChatSendTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SendLimits, OverTheLimitShowsTheAlertSendsNothingAndLeavesTheClipboard) {
  const LimitCase& c = GetParam();
  // A marker text that is compared again at the end, so a send that touched the clipboard before
  // checking its limits would be noticed.
  QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
  QList<PickedFile> files;
  for (int i = 0; i < c.files; ++i) {
    // No file is written here. The sizes are only stated in PickedFile, which lets a case claim
    // hundreds of megabytes, and the limits have to be judged from those stated sizes.
    files.append(PickedFile{QStringLiteral("/nowhere/f%1.png").arg(i), QStringLiteral("f%1.png").arg(i),
                            c.bytesEach, QString()});
  }
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  runToEnd(tixo::socket::api_chatDrive::apipickFiles_or_shareStart(nullptr, room, files));
  // The request count below must be zero, which proves something only after the background work
  // has ended; a late upload would otherwise slip past it.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());

  ASSERT_EQ(alerts().size(), 1);
  EXPECT_EQ(alerts().first().text, c.alert);
  EXPECT_FALSE(alerts().first().title.has_value());
  EXPECT_EQ(http.requestCount(), 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
}

// 31 files of 1 byte can only break the count limit. Two files of 150,051,201 bytes, each one byte
// above half the size limit, total 300,102,402. 31 files of 10,000,000 bytes break both limits,
// and the size text must win. The names become part of the test names, so they keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Limits, SendLimits,
    ::testing::Values(LimitCase{"thirty_one_files", 31, 1, tixo::socket::api_chatDrive::kTooManyFilesText},
                      // 300,102,400 bytes is the limit itself; one more byte is over it.
                      LimitCase{"one_byte_over", 2, 150'051'201, tixo::socket::api_chatDrive::kTooLargeText},
                      LimitCase{"both_over_names_the_size", 31, 10'000'000,
                                tixo::socket::api_chatDrive::kTooLargeText}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ChatSendTest, ThreePickedImagesBecomeThreeUploadsAndThreeStoredMessages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList paths;
  for (int i = 0; i < 3; ++i) {
    QImage image(4 + i, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("pic%1.png").arg(i));
    ASSERT_TRUE(image.save(path, "PNG"));
    paths.append(path);
  }
  // The picker is a local whose address is handed to a global setting. It is withdrawn right after
  // the send, before the assertions below that could leave the test early.
  tixo::platform::FakeFilePicker picker(paths);
  tixo::platform::setFilePicker(&picker);

  auto uploads = std::make_shared<int>(0);
  // The responder holds the counter by shared pointer, so the count lives as long as the responder
  // does. The uploads are answered stored0.png, stored1.png and stored2.png in the order they
  // arrive.
  http.setResponder("/upload_multiple_content", [uploads](const RecordedRequest&) {
    return FakeAnswer::json("[{\"filename\":\"stored" + QByteArray::number((*uploads)++) + ".png\"}]");
  });
  answerStores(900);
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  runToEnd(tixo::socket::api_chatDrive::pickFilesAndSend(nullptr, room));
  tixo::platform::setFilePicker(nullptr);
  EXPECT_EQ(picker.requests(), 1);

  ASSERT_TRUE(tixo::test::waitUntil([&] { return stores().size() == 3; })) << stores().size();
  ASSERT_TRUE(waitForSocketObjects("mcm", 3));

  const auto uploadRequests = http.requestsTo("/upload_multiple_content");
  ASSERT_EQ(uploadRequests.size(), 3);
  // Each request must hold exactly one file part, which rules out one upload carrying all three
  // pictures.
  for (const RecordedRequest& r : uploadRequests) {
    const QByteArray body = r.readBody();
    EXPECT_EQ(multipartField(body, "type"), "chat");
    EXPECT_EQ(multipartField(body, "content_type"), "IMAGE");
    EXPECT_EQ(body.count("filename=\""), 1);
  }

  // The order among the three is not fixed; each is its own message.
  std::set<QString> tempcodes;
  std::set<QString> storedNames;
  for (const RecordedRequest& r : stores()) {
    const Form form = formOf(r.body);
    EXPECT_EQ(field(form, "message"), "사진");
    EXPECT_EQ(field(form, "content_type"), "IMAGE");
    EXPECT_EQ(field(form, "attachedfiles"), "");
    tempcodes.insert(field(form, "tempcode"));
    // The field holds JSON as text, so it is parsed first; the assertion on its size guards the
    // read of images[0] below.
    const tixo::Json images = tixo::parseJson(field(form, "attachedimages").toStdString());
    ASSERT_TRUE(images.is_array() && images.size() == 1) << field(form, "attachedimages").toStdString();
    storedNames.insert(text(images[0], "filename"));
  }
  // A set drops duplicates, so a size of three proves that no two messages shared a temporary
  // code.
  EXPECT_EQ(tempcodes.size(), 3u);
  EXPECT_EQ(storedNames, (std::set<QString>{"stored0.png", "stored1.png", "stored2.png"}));

  std::set<QString> noticed;
  for (const tixo::Json& notice : socketObjects("mcm")) {
    EXPECT_EQ(text(notice, "text"), "사진");
    noticed.insert(text(notice, "msgcode"));
  }
  // The notices carry the codes from the store answers, which count up from the 900 given to
  // answerStores(), and not the temporary codes.
  EXPECT_EQ(noticed, (std::set<QString>{"900", "901", "902"}));
}

TEST_F(ChatSendTest, ImageInformationCarriesKindNameExtensionSizeAndPixelSize) {
  QTemporaryDir dir;
  QImage image(7, 5, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = dir.filePath(QStringLiteral("Shot.PNG"));
  ASSERT_TRUE(image.save(path, "PNG"));
  const PickedFile file = tixo::platform::pickedFileOf(path);
  const auto room = personalRoom(QStringLiteral("900"), QStringLiteral("3"), {me});
  const auto described =
      runToEnd(tixo::socket::api_chatDrive::gen_ContentInfomation(room, {file}, QStringLiteral("IMAGE")));
  ASSERT_EQ(described.INFO.size(), 1);
  EXPECT_EQ(described.FILES, QStringList{path});
  const tixo::Json& info = described.INFO.first();
  // The whole text is compared, so the key order and the number form count too: a picture of 7 by
  // 5 pixels must appear as [7.0,5.0]. The file size is filled in from the picked file because the
  // length of the encoded PNG is not fixed by this test.
  EXPECT_EQ(QString::fromStdString(tixo::jsonText(info)),
            QStringLiteral(R"({"content_type":"IMAGE","tag":"chat","filename":"Shot.PNG","extension":"PNG",)"
                           R"("identifier":"","filesize":%1,"imagesize":[7.0,5.0]})")
                .arg(file.size));
}

}  // namespace
}  // namespace chat_send_test
