// QR drawing and reading: what is drawn reads back as the same text.

#include "platform/qr_code.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using tixo::platform::decodeQrCodes;
using tixo::platform::encodeQrCode;
using tixo::platform::renderQrCode;

// Draws texts as QR codes and reads them back, so encoder, renderer and reader are checked against
// each other. Text that cannot be encoded has to come out as a null matrix or image, and a picture
// without a code as an empty list.
TEST(QrCode, DrawnCodesReadBackAsTheirText) {
  const QString texts[] = {
      QStringLiteral("https://127.0.0.1:22319/sauth/login/0123456789abcdef0123456789abcdef"),
      QStringLiteral("로그인 요청 ✓"),  // beyond Latin-1: the bytes are UTF-8
      QString(600, QLatin1Char('x')),
  };
  for (const QString& text : texts) {
    const QImage image = renderQrCode(text, 400);
    ASSERT_FALSE(image.isNull()) << text.toStdString();
    EXPECT_EQ(decodeQrCodes(image), QStringList{text}) << text.toStdString();
  }
}

TEST(QrCode, TheMatrixHasAQrSizeAndNothingEncodesTheEmptyOrTooLongText) {
  const tixo::platform::QrMatrix matrix = encodeQrCode(QStringLiteral("hello"));
  ASSERT_FALSE(matrix.isNull());
  // A size of 21 leaves 4 and 25 leaves 8; a size of 23 would leave 6 and fail.
  EXPECT_EQ((matrix.size - 17) % 4, 0);  // versions grow by 4 modules from 21
  EXPECT_EQ(matrix.modules.size(), qsizetype(matrix.size) * matrix.size);
  EXPECT_TRUE(matrix.dark(0, 0));  // the top-left finder pattern
  EXPECT_TRUE(encodeQrCode(QString()).isNull());
  // The largest QR code holds 2953 bytes, so 5000 fit in no version.
  EXPECT_TRUE(encodeQrCode(QString(5000, QLatin1Char('x'))).isNull());
  EXPECT_TRUE(renderQrCode(QString(), 200).isNull());
}

TEST(QrCode, ReadsACodeInsideALargerPictureAndNothingFromABlankOne) {
  QImage photo(900, 700, QImage::Format_RGB32);
  photo.fill(QColor(0xFFD0D4DAu));
  {
    // The inner scope ends the painter before the picture is read.
    QPainter painter(&photo);
    painter.drawImage(QPoint(310, 180), renderQrCode(QStringLiteral("login/abc"), 300));
  }
  EXPECT_EQ(decodeQrCodes(photo), QStringList{QStringLiteral("login/abc")});
  QImage blank(300, 300, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decodeQrCodes(blank).isEmpty());
  EXPECT_TRUE(decodeQrCodes(QImage()).isEmpty());
}

}  // namespace
