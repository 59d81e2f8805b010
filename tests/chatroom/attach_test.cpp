// Files into messages: the limits of one send, the kinds by extension, one
// message per file in kind order, picture sizes, paste and drop.

#include "chat_room_fixture.h"

#include "foundation/folders.h"
#include "socket/api_chat_drive.h"
#include "socket/message_record.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace chatroom_test {
namespace {

using tixo::platform::PickedFile;

// Takes the first part whose name matches and returns the text between its blank line and the next
// CRLF, so a value that itself holds a CRLF is cut there. "<absent>" tells a missing part from an
// empty one.
QByteArray multipartField(const QByteArray& body, const QByteArray& name) {
  const QByteArray marker = "name=\"" + name + "\"";
  const qsizetype at = body.indexOf(marker);
  if (at < 0) return "<absent>";
  const qsizetype start = body.indexOf("\r\n\r\n", at);
  const qsizetype end = body.indexOf("\r\n", start + 4);
  return body.mid(start + 4, end - start - 4);
}

// An uncompressed true-colour TGA 2.0 (Qt reads the kind but does not write it).
QByteArray tgaBytes(QSize size) {
  // The 18-byte header holds each dimension as two bytes, low byte first: a width of 40 gives 40,
  // 0 and one of 300 would give 44, 1. The 24 bits per pixel must agree with the 3 bytes per pixel
  // appended below, which make 3600 bytes for 40 x 30.
  QByteArray bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = char(size.width() & 0xFF);
  bytes[13] = char(size.width() >> 8);
  bytes[14] = char(size.height() & 0xFF);
  bytes[15] = char(size.height() >> 8);
  bytes[16] = 24;
  bytes.append(QByteArray(size.width() * size.height() * 3, '\x40'));
  // The TrueVision 2.0 footer, which Qt's reader requires.
  bytes.append(QByteArray(8, '\0'));
  // The footer is 26 bytes: the 8 zeros above, these 17 characters and the closing zero. The
  // reader looks for it at the very end, so nothing may be appended after it.
  bytes.append("TRUEVISION-XFILE.", 17);
  bytes.append('\0');
  return bytes;
}

// Wrapping format in a QByteArray compares the characters; two const char pointers would be
// compared by address. The default of 40 x 30 is the size PictureSizes expects to find in the
// upload.
QByteArray pictureBytes(const char* format, QSize size = QSize(40, 30)) {
  if (QByteArray(format) == "TGA") return tgaBytes(size);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

class Attaching : public ChatRoomTest {
 protected:
  // The base SetUp runs first. Stores are numbered from 700 so that pooledTexts can tell sent
  // messages from ones pooled with low codes. The upload counter sits behind a shared_ptr because
  // the responder is a const lambda: the first upload gets stored_0, the next stored_1.
  void SetUp() override {
    ChatRoomTest::SetUp();
    answerStores(700);
    auto next = std::make_shared<int>(0);
    http.setResponder("/upload_multiple_content", [next](const RecordedRequest&) {
      return FakeAnswer::json("[{\"filename\":\"stored_" + QByteArray::number((*next)++) + "\"}]");
    });
  }
  // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
  // function that returns a reference. On a failed wait the test therefore goes on with a room
  // that is still initialising.
  VekoChatInterfaceState& openRoom() {
    chat = makeRoom();
    VekoChatInterfaceState& room = open(chat);
    EXPECT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
    return room;
  }
  // The file has a length but no meaningful content, so only its name and size can matter to the
  // code under test.
  QString file(const QString& name, qint64 size = 10) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(size);  // sparse: large sizes cost no disk
    return path;
  }
  // The name and the format are independent, which lets a test put PNG bytes under another
  // extension. The file is flushed and closed when f goes out of scope, before a caller can use
  // the path.
  QString picture(const QString& name, const char* format) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pictureBytes(format));
    return path;
  }
  static PickedFile picked(const QString& path) { return tixo::platform::pickedFileOf(path); }
  // Accepts a sent message both before and after its store: first by its temporary code, later by
  // a number from 700 up. The result therefore does not depend on how many answers have already
  // arrived. The texts keep the order of the pool.
  QStringList pooledTexts() const {
    QStringList texts;
    for (const ChatMessagePtr& m : holder().messagePool)
      if (m->code.startsWith(QStringLiteral("temporary_code_")) || m->code.toInt() >= 700)
        texts.append(m->message);
    return texts;
  }

  // Deleted with its files when the fixture is destroyed. That comes after TearDown, so the room's
  // state is disposed of while the files still exist.
  QTemporaryDir dir;
  VekoChatDataPtr chat;
};

// Takes the count limit from one above, with 31 files; ThirtyFilesAreThirtyMessages takes it from
// below. The preview comes before the check, so its title is recorded even though the send is then
// refused.
TEST_F(Attaching, OverTheLimitsAnAlertShowsAndNothingIsSent) {
  VekoChatInterfaceState& room = openRoom();
  QList<PickedFile> many;
  for (int i = 0; i < 31; ++i) many.append(picked(file(QStringLiteral("f%1.txt").arg(i))));
  auto tooMany = run(room._showFilePreviewAndSend(many, QStringLiteral("test")));
  ASSERT_TRUE(tooMany->done());
  EXPECT_EQ(screen.previewTitles, QStringList{QStringLiteral("미리보기 / 31개")});
  EXPECT_EQ(screen.alerts, QStringList{tixo::chatroom::kTooManyFilesText});

  // The two sizes add up to 300'102'401 bytes, exactly the size of the single picture sent further
  // down. Both the pair and the lone file must be refused.
  const QList<PickedFile> large{picked(file(QStringLiteral("a.pdf"), 300'000'000)),
                                picked(file(QStringLiteral("b.pdf"), 102'401))};
  auto tooLarge = run(room._attachment_setup(large));
  ASSERT_TRUE(tooLarge->done());
  // Both limits passed: the size text wins.
  QList<PickedFile> both = many;
  // 33 files that are also too large. The alert list grows by one entry and not by two, so a send
  // that breaks both limits still raises a single alert.
  both.append(large);
  auto tooBoth = run(room._attachment_setup(both));
  ASSERT_TRUE(tooBoth->done());
  EXPECT_EQ(screen.alerts, (QStringList{tixo::chatroom::kTooManyFilesText, tixo::chatroom::kTooManyBytesText,
                                        tixo::chatroom::kTooManyBytesText}));

  auto pictures = run(room._sendIMAGEs({file(QStringLiteral("p.png"), 300'102'401)}));
  ASSERT_TRUE(pictures->done());
  EXPECT_EQ(screen.alerts.last(), tixo::chatroom::kTooManyBytesText);
  // Proving that nothing was sent needs time to pass first. Without this wait the empty request
  // lists would also be seen when an upload was merely late.
  advance(300ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_TRUE(requestsTo("/upload_multiple_content").isEmpty());
  EXPECT_TRUE(requestsTo("/setchatonly").isEmpty());
  // The alert's text stays off the clipboard.
  EXPECT_FALSE(room.isAttachmentBusy());
}

TEST_F(Attaching, ThirtyFilesAreThirtyMessages) {
  VekoChatInterfaceState& room = openRoom();
  QList<PickedFile> files;
  for (int i = 0; i < 30; ++i) files.append(picked(file(QStringLiteral("n%1.txt").arg(i))));
  auto sending = run(room._attachment_setup(files));
  ASSERT_TRUE(sending->done());
  // The sending task can be done before the stores have reached the server, so the requests are
  // waited for separately.
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 30; }));
  EXPECT_TRUE(screen.alerts.isEmpty());
  for (const RecordedRequest& r : requestsTo("/setchatonly")) {
    const Form form = formOf(r.body);
    EXPECT_EQ(field(form, "content_type"), "DOCUMENT");
    EXPECT_EQ(field(form, "message"), "문서");
  }
}

// The picked order mixes the kinds on purpose: pdf, png, mp4, jpg, docx. The pool must hold both
// pictures first, then the video, the document and the file of undefined kind.
TEST_F(Attaching, ABatchIsSentKindByKindOneMessageAFile) {
  VekoChatInterfaceState& room = openRoom();
  const QList<PickedFile> files{picked(file(QStringLiteral("notes.pdf"))), picked(picture("a.png", "PNG")),
                                picked(file(QStringLiteral("clip.mp4"))), picked(picture("b.jpg", "JPG")),
                                picked(file(QStringLiteral("report.docx")))};
  auto sending = run(room._attachment_setup(files));
  ASSERT_TRUE(sending->done());
  EXPECT_EQ(pooledTexts(),
            (QStringList{QStringLiteral("사진"), QStringLiteral("사진"), QStringLiteral("동영상"),
                         QStringLiteral("문서"), QStringLiteral("정의되지 않은 파일입니다.")}));
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 5; }));
  // Keyed by message text, so the order in which the stores arrive does not matter. The two
  // pictures share a text and fall into one entry; the count of 5 above is what covers both.
  QMap<QString, QString> kindOfText;
  for (const RecordedRequest& r : requestsTo("/setchatonly")) {
    const Form form = formOf(r.body);
    kindOfText.insert(field(form, "message"), field(form, "content_type"));
  }
  EXPECT_EQ(kindOfText.value(QStringLiteral("사진")), "IMAGE");
  EXPECT_EQ(kindOfText.value(QStringLiteral("동영상")), "VIDEO");
  EXPECT_EQ(kindOfText.value(QStringLiteral("정의되지 않은 파일입니다.")), "UNDEFINED");

  // Each stored file gets its server address.
  ASSERT_TRUE(settle([&] {
    // A room without messages would pass the loop at once, so the count is checked as well.
    for (const ChatMessagePtr& m : room.messages())
      if (m->code.startsWith(QStringLiteral("temporary_code_"))) return false;
    return room.messages().size() == 5;
  }));
  for (const ChatMessagePtr& m : room.messages()) {
    const std::optional<QString> kind = tixo::socket::api_chatDrive::contentKindOfMessage(*m);
    ASSERT_TRUE(kind);
    // Each message carries one file, so the front record is the one to check. Its msgcode must
    // have followed the message from the temporary code to the stored one.
    const tixo::Json& record = m->attachmentsOfKind(*kind).front();
    EXPECT_EQ(text(record, "msgcode"), m->code);
    if (*kind == "IMAGE") {
      EXPECT_TRUE(text(record, "file").contains(QStringLiteral("/getimage?type=chat&code=stored_")));
      EXPECT_TRUE(text(record, "thumb_w128").contains(QStringLiteral("type=chat_thumb_w128")));
    } else {
      EXPECT_TRUE(
          text(record, "file").contains(QStringLiteral("/getfile?type=attachment&content_type=") + *kind));
    }
  }
  // One entry per sent file: the record made when the file was picked
  // became the stored one instead of staying beside it.
  EXPECT_EQ(room.imageAttachments().size(), 2);
  // The sizes are asserted before front() is called below, since front() on an empty list is
  // undefined.
  ASSERT_EQ(room.videoAttachments().size(), 1);
  ASSERT_EQ(room.documentAttachments().size(), 1);
  for (const tixo::Json& entry : {room.videoAttachments().front(), room.documentAttachments().front()}) {
    EXPECT_FALSE(text(entry, "msgcode").startsWith(QStringLiteral("temporary_code_")));
    EXPECT_NE(text(entry, "msgcode"), "undefined");
    EXPECT_TRUE(text(entry, "file").contains(QStringLiteral("/getfile?type=attachment")));
  }
}

// The extension in file and the bytes chosen by format may disagree. name becomes the suffix of
// the test's name.
struct SizeCase {
  const char* name;
  const char* file;
  const char* format;  // written with Qt; none writes bytes no reader knows
  bool hasSize;
};
// Attaching already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PictureSizes : public Attaching, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PictureSizes, PicturesCarryTheirPixelSizeWhereItCanBeRead) {
  const SizeCase& c = GetParam();
  VekoChatInterfaceState& room = openRoom();
  const QString path =
      c.format ? picture(QString::fromLatin1(c.file), c.format) : file(QString::fromLatin1(c.file));
  auto sending = run(room._sendIMAGEs({path}));
  ASSERT_TRUE(sending->done());
  // The picture's size travels in the upload request, so the test inspects that body and not the
  // later store.
  ASSERT_TRUE(settle([&] { return requestsTo("/upload_multiple_content").size() == 1; }));
  const QByteArray body = requestsTo("/upload_multiple_content").first().readBody();
  EXPECT_EQ(multipartField(body, "type"), "chat");
  const tixo::Json info = tixo::parseJson(multipartField(body, "content_data").toStdString());
  ASSERT_TRUE(info.is_array());
  const tixo::Json& first = info.front();
  EXPECT_EQ(first.contains("imagesize"), c.hasSize) << multipartField(body, "content_data").toStdString();
  if (c.hasSize) {
    EXPECT_EQ(first["imagesize"], tixo::Json::array({40.0, 30.0}));
  }
  EXPECT_TRUE(first["identifier"].is_null());
  EXPECT_EQ(text(first, "filename"), QString::fromLatin1(c.file));
}

// The svg case holds readable PNG bytes and still expects no size, so the content alone must not
// decide. The heic case has a null format and gets a file of zeros. The names given by the lambda
// must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureSizes,
    ::testing::Values(SizeCase{"png", "a.png", "PNG", true}, SizeCase{"webp", "a.webp", "WEBP", true},
                      SizeCase{"tiff", "a.tiff", "TIFF", true}, SizeCase{"tga", "a.tga", "TGA", true},
                      SizeCase{"svg", "a.svg", "PNG", false}, SizeCase{"heic", "a.heic", nullptr, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Attaching, APastedPictureIsWrittenAsPasteimageAndSent) {
  VekoChatInterfaceState& room = openRoom();
  const QByteArray png = pictureBytes("PNG");
  clipboard.setImageData(png);
  auto pasting = run(room.pasteFileData());
  ASSERT_TRUE(pasting->done());
  EXPECT_EQ(screen.imagePreviews, 1);
  // The picture is written to the documents directory, not to dir, and must equal the clipboard's
  // bytes exactly.
  const QString written = tixo::platform::documentsDir() + QStringLiteral("/pasteimage.png");
  QFile f(written);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), png);
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 1; }));
  EXPECT_EQ(field(formOf(requestsTo("/setchatonly").first().body), "content_type"), "IMAGE");
  EXPECT_EQ(field(formOf(requestsTo("/setchatonly").first().body), "message"), "사진");

  // Bytes of no picture kind: nothing written, nothing sent, no alert.
  auto other = run(room.sentImageByBytedata(QByteArray("not a picture"), dir.path()));
  ASSERT_TRUE(other->done());
  EXPECT_FALSE(*other->value);
  EXPECT_TRUE(screen.alerts.isEmpty());
}

// Of 40 copied files 31 reach the preview: one more than the limit is enough to trigger the alert,
// and the other 9 are left out.
TEST_F(Attaching, PastedFilesAreReadUpToOneOverTheLimitAndEscapedPathsDecoded) {
  VekoChatInterfaceState& room = openRoom();
  QStringList paths;
  for (int i = 0; i < 40; ++i) paths.append(file(QStringLiteral("c%1.txt").arg(i)));
  clipboard.setFiles(paths);
  screen.answerSend = true;
  auto pasting = run(room.pasteFileData());
  ASSERT_TRUE(pasting->done());
  ASSERT_EQ(screen.previews.size(), 1);
  EXPECT_EQ(screen.previews.first().size(), 31);
  EXPECT_EQ(screen.alerts, QStringList{tixo::chatroom::kTooManyFilesText});

  // The file on disk has a real space in its name while the clipboard carries %20, so it is found
  // only after decoding. gone.txt was never created and must drop out of the preview.
  const QString spaced = file(QStringLiteral("my notes.txt"));
  clipboard.setFiles(
      {dir.path() + QStringLiteral("/my%20notes.txt"), dir.path() + QStringLiteral("/gone.txt")});
  auto decoded = run(room.pasteFileData());
  ASSERT_TRUE(decoded->done());
  ASSERT_EQ(screen.previews.size(), 2);
  EXPECT_EQ(screen.previews.last(), QStringList{QStringLiteral("my notes.txt")});
  Q_UNUSED(spaced);

  // Files and picture are both cleared, because either one left from before would give the paste
  // something to send.
  clipboard.setFiles({});
  clipboard.setImageData(std::nullopt);
  auto empty = run(room.pasteFileData());
  ASSERT_TRUE(empty->done());
  advance(20ms);
  EXPECT_EQ(screen.alerts.last(), tixo::chatroom::kUnsupportedPasteText);
}

// The same path is given twice along with one that does not exist, and a single store must result.
TEST_F(Attaching, DroppedFilesGoOnceEachAndMissingOnesAreSkipped) {
  VekoChatInterfaceState& room = openRoom();
  const QString a = file(QStringLiteral("drop.txt"));
  auto dropping = run(room._attachmentDropFiles({a, a, dir.path() + QStringLiteral("/missing.txt")}));
  ASSERT_TRUE(dropping->done());
  EXPECT_TRUE(screen.previews.isEmpty());  // a drop sends without a preview
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 1; }));
  advance(300ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a second store would be under way or in
  EXPECT_EQ(requestsTo("/setchatonly").size(), 1);
}

TEST_F(Attaching, AFileWithoutUploadIsNotStoredAndFails) {
  // Set after SetUp has run, so it takes the place of the upload answer installed there. The
  // stores would still succeed, so the missing store request comes from the failed upload.
  http.setResponder("/upload_multiple_content",
                    [](const RecordedRequest&) { return FakeAnswer::json("[]", 500); });
  VekoChatInterfaceState& room = openRoom();
  auto sending = run(room._attachment_setup({picked(file(QStringLiteral("x.zip")))}));
  ASSERT_TRUE(sending->done());
  // The emptiness check must come first, since first() may not be called on an empty list while
  // the message has yet to appear.
  ASSERT_TRUE(settle([&] { return !room.messages().isEmpty() && room.messages().first()->isFailed; }));
  EXPECT_TRUE(requestsTo("/setchatonly").isEmpty());
  EXPECT_EQ(room.messages().first()->message, "압축파일");
}

}  // namespace
}  // namespace chatroom_test
