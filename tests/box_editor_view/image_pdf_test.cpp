// Pictures turned into a PDF background: A4 pages with the picture as large
// as fits and centred, missing files skipped, percent-encoded paths found,
// one file name replaced by every conversion, and pictures that are not
// PNG or JPEG refused by the first layout but taken by the editor's second.

#include "box/editor/box_image_pdf.h"
#include "foundation/folders.h"
#include "view_support.h"

#include <QPdfDocument>
#include <QUrl>

using namespace box_view_test;

namespace {

// The rectangle of the page, in points, whose pixels are not white.
QRect inkOf(const QString& pdf, int page = 0) {
  QPdfDocument doc;
  doc.load(pdf);
  const QSizeF points = doc.pagePointSize(page);
  const QImage image = doc.render(page, points.toSize());
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)).red() > 150 && QColor(image.pixel(x, y)).green() < 100)
        ink = ink.united(QRect(x, y, 1, 1));
  return ink;
}

int pagesOf(const QString& pdf) {
  QPdfDocument doc;
  doc.load(pdf);
  return doc.pageCount();
}

}  // namespace

TEST(ImagePdf, BothLayoutsWriteTheFileForItsOwnerAlone) {
  QTemporaryDir dir;
  const QString photo = makePicture(dir.filePath(QStringLiteral("가족.png")), QSize(400, 300));
  constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
  struct Case {
    const char* layout;
    QString (*write)(const QStringList&);
  };
  for (const Case& c : {Case{"A4", &tixo::box::exportBoxToPdf::generateImagePdf},
                        Case{"framed", &tixo::box::box_image_pdf::generateFramedImagePdf}}) {
    SCOPED_TRACE(c.layout);
    const QString pdf = c.write({photo});
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QFileDevice::Permissions mode = QFileInfo(pdf).permissions();
    EXPECT_TRUE(mode & QFileDevice::ReadOwner);
    EXPECT_TRUE(mode & QFileDevice::WriteOwner);
    EXPECT_EQ(mode & kOthers, QFileDevice::Permissions{});
  }
}

TEST(ImagePdf, APhotoFillsTheWidthOfItsA4PageAndIsCentredDown) {
  QTemporaryDir dir;
  const QString photo = makePicture(dir.filePath(QStringLiteral("wide.png")), QSize(1000, 500));
  const QString pdf = tixo::box::exportBoxToPdf::generateImagePdf({photo});
  EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("사진.pdf"));
  EXPECT_EQ(QFileInfo(pdf).absolutePath(), QDir(tixo::platform::documentsDir()).absolutePath());
  QPdfDocument doc;
  doc.load(pdf);
  EXPECT_EQ(doc.pagePointSize(0).toSize(), QSize(595, 842));
  // 515 x 257.5 points, 40 in from the left and 40 + 252.25 from the top.
  const QRect ink = inkOf(pdf);
  EXPECT_NEAR(ink.left(), 40, 1.5);
  EXPECT_NEAR(ink.width(), 515, 2);
  EXPECT_NEAR(ink.top(), 292.25, 1.5);
  EXPECT_NEAR(ink.height(), 257.5, 2);
}

TEST(ImagePdf, SmallPicturesAreEnlargedAndMissingFilesGiveNoPage) {
  QTemporaryDir dir;
  const QString small = makePicture(dir.filePath(QStringLiteral("작은.jpg")), QSize(100, 100), "JPEG");
  const QString other = makePicture(dir.filePath(QStringLiteral("b.png")), QSize(300, 600));
  const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(small, "/"));
  ASSERT_TRUE(encoded.contains(QLatin1Char('%')));
  const QString pdf = tixo::box::exportBoxToPdf::generateImagePdf(
      {encoded, dir.filePath(QStringLiteral("없는 사진.png")), other});
  EXPECT_EQ(pagesOf(pdf), 2);
  EXPECT_NEAR(inkOf(pdf, 0).width(), 515, 2);
  EXPECT_EQ(tixo::box::exportBoxToPdf::decodedPath(QStringLiteral("/tmp/%zz")), QStringLiteral("/tmp/%zz"));
  // Every conversion writes the same file.
  const QString again = tixo::box::exportBoxToPdf::generateImagePdf({other});
  EXPECT_EQ(again, pdf);
  EXPECT_EQ(pagesOf(again), 1);
}

TEST(ImagePdf, AGifEndsTheA4LayoutButTheEditorsOwnLayoutTakesIt) {
  QTemporaryDir dir;
  // A one-pixel red GIF (Qt reads GIF but does not write it).
  const QString gif = dir.filePath(QStringLiteral("움짤.gif"));
  {
    QFile file(gif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QByteArray::fromHex("47494638396101000100800000ff0000000000"
                            "21f90401000000002c00000000010001000002024401003b"));
  }
  ASSERT_FALSE(QImage(gif).isNull());
  EXPECT_THROW(tixo::box::exportBoxToPdf::generateImagePdf({gif}), tixo::box::exportBoxToPdf::ImagePdfError);
  const QString pdf = tixo::box::box_image_pdf::generatePdfFromImages({gif});
  ASSERT_EQ(pagesOf(pdf), 1);
  QPdfDocument doc;
  doc.load(pdf);
  EXPECT_NEAR(doc.pagePointSize(0).width(), 1536, 1);
  EXPECT_NEAR(doc.pagePointSize(0).height(), 1536, 1);
}
