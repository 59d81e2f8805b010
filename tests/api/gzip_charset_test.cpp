// gzip packing and unpacking, and answer text decoding by charset.

#include "api/charset.h"
#include "api/gzip.h"
#include "api/http_types.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

TEST(Gzip, RoundTripsTextAndLargeBodies) {
  const QByteArray small = QStringLiteral(R"([{"username":"김철수"}])").toUtf8();
  QByteArray large;
  for (int i = 0; i < 20000; ++i) large += QByteArray::number(i) + ",";
  for (const QByteArray& input : {small, large, QByteArray()}) {
    const QByteArray packed = gzipCompress(input);
    ASSERT_TRUE(hasGzipMagic(packed));
    const GunzipResult out = gzipDecompress(packed);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.bytes, input);
  }
}

TEST(Gzip, MagicNeedsBothBytes) {
  EXPECT_FALSE(hasGzipMagic(QByteArray("\x1f", 1)));
  EXPECT_FALSE(hasGzipMagic(QByteArray("[]")));
  EXPECT_TRUE(hasGzipMagic(QByteArray("\x1f\x8b", 2)));
}

TEST(Gzip, DamagedOrTruncatedStreamsFail) {
  const QByteArray packed = gzipCompress(QByteArray(5000, 'x') + QByteArray("tail"));
  const GunzipResult truncated = gzipDecompress(packed.left(packed.size() / 2));
  EXPECT_FALSE(truncated.ok);
  EXPECT_FALSE(truncated.error.isEmpty());

  QByteArray garbage("\x1f\x8b", 2);
  garbage += "this is not deflate data at all";
  const GunzipResult bad = gzipDecompress(garbage);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.isEmpty());
}

// The bound holds on what comes out: a member that unpacks to exactly the
// bound is read, one byte more is refused (a few hundred packed bytes can
// stand for hundreds of megabytes).
TEST(Gzip, UnpackedSizeIsBoundedExactly) {
  const QByteArray input(1 << 20, 'z');
  const QByteArray packed = gzipCompress(input);
  ASSERT_LT(packed.size(), 4096);
  const GunzipResult exact = gzipDecompress(packed, input.size());
  ASSERT_TRUE(exact.ok) << exact.error.toStdString();
  EXPECT_EQ(exact.bytes, input);
  const GunzipResult over = gzipDecompress(packed, input.size() - 1);
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(over.bytes.isEmpty());
  EXPECT_TRUE(over.error.contains(QStringLiteral("larger than")));
  // A trailer that lies about the size changes nothing but the first guess.
  QByteArray lying = packed;
  lying[lying.size() - 1] = char(0x7f);
  EXPECT_FALSE(gzipDecompress(lying, 64 << 20).ok);  // zlib checks the trailer too
}

TEST(Charset, ParameterIsFoundCaseInsensitivelyAndUnquoted) {
  EXPECT_EQ(charsetOf("application/json"), QByteArray());
  EXPECT_EQ(charsetOf("text/html; charset=EUC-KR"), "EUC-KR");
  EXPECT_EQ(charsetOf("text/plain;Charset=\"utf-8\"; x=y"), "utf-8");
}

TEST(Charset, AnswerTextFollowsDeclaredCharsetElseUtf8) {
  const QString korean = QStringLiteral("안녕하세요 [\"가\"]");
  HttpResult r;
  r.body = korean.toUtf8();
  r.headers = {{"content-type", "application/json"}};  // no charset: UTF-8
  EXPECT_EQ(r.text(), korean);

  r.headers = {{"content-type", "application/json; charset=unknown-charset-name"}};
  EXPECT_EQ(r.text(), korean);

  // "안" in EUC-KR (CP949) is B9 C8.
  r.body = QByteArray("\xbe\xc8", 2);
  r.headers = {{"content-type", "text/plain; charset=euc-kr"}};
  EXPECT_EQ(r.text(), QStringLiteral("안"));

  r.body = QByteArray("caf\xe9", 4);
  r.headers = {{"content-type", "text/plain; charset=ISO-8859-1"}};
  EXPECT_EQ(r.text(), QStringLiteral("café"));
}

TEST(Charset, StrictUtf8RejectsMalformedBytes) {
  EXPECT_EQ(decodeUtf8Strict(QStringLiteral("가").toUtf8()), QStringLiteral("가"));
  EXPECT_FALSE(decodeUtf8Strict(QByteArray("\xff\xfe", 2)).has_value());
  EXPECT_FALSE(decodeUtf8Strict(QByteArray("ab\xea\xb0", 4)).has_value());  // cut sequence
}

}  // namespace
}  // namespace tixo::api
