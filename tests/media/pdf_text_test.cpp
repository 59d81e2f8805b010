// The text of a stored PDF, asked of the server by its file code.

#include "api_test_support.h"

#include "media/media_helpers_pdf.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using tixo::api::test::run;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Each test gets its own loopback server, and the API is pointed at that server's port before any
// call is made.
class PdfText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    tixo::api::test::pointApiAt(server.port());
    // The extraction request takes its usercode from this hook, so "42" is what the first test
    // finds in the request body. The hook outlives the fixture, so TearDown replaces it with an
    // empty function.
    tixo::models::model_hooks::setLoggedInUser([] {
      auto user = std::make_shared<User>();
      user->userCode = QStringLiteral("42");
      return user;
    });
  }
  void TearDown() override { tixo::models::model_hooks::setLoggedInUser({}); }
  FakeHttpServer server;
};

TEST(PdfFileCode, TextAfterTheLastCodeMark) {
  // The text after the last "code=" counts, matched as plain text and not as a parameter name:
  // "barcode=9" gives "9". Without the mark the whole input comes back, and with nothing after it
  // the result is empty.
  EXPECT_EQ(tixo::media::parser_pdf::fileCodeOf(
                "https://api.example:22319/getfile?type=attachment&content_type=DOCUMENT&code=ABC"),
            "ABC");
  EXPECT_EQ(tixo::media::parser_pdf::fileCodeOf("https://x/getfile?code=one&code=two"), "two");
  EXPECT_EQ(tixo::media::parser_pdf::fileCodeOf("https://x/getfile?barcode=9"), "9");
  EXPECT_EQ(tixo::media::parser_pdf::fileCodeOf("abc.pdf"), "abc.pdf");
  EXPECT_EQ(tixo::media::parser_pdf::fileCodeOf("https://x/getfile?code="), "");
}

TEST_F(PdfText, AsksForTheCodeAndTrimsTheAnswer) {
  // The text sits two levels deep, in result.result. Only the ends are trimmed; the spaces between
  // the words stay.
  server.setAnswer("/pdfextract",
                   FakeAnswer::json(R"({"result":{"result":"\n  가정통신문 3월 5일 개학  \n"}})"));
  auto out = run(tixo::media::parser_pdf::extractPdfTextFromYora(
      server.url("/getfile?type=attachment&content_type=DOCUMENT&code=ABC").toString()));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(*out->value, QStringLiteral("가정통신문 3월 5일 개학"));
  const auto body = nlohmann::json::parse(server.lastRequest().body.toStdString());
  EXPECT_EQ(body["code"], "ABC");
  EXPECT_EQ(body["usercode"], "42");
}

TEST_F(PdfText, NoTextGivesTheEmptyText) {
  // A number in place of the text, a status of 500 and a dropped connection each complete with an
  // empty string, not with an error.
  for (FakeAnswer answer : {FakeAnswer::json(R"({"result":{"result":3}})"),
                            FakeAnswer::json(R"({"x":1})", 500), FakeAnswer::closed()}) {
    server.setAnswer("/pdfextract", answer);
    auto out = run(tixo::media::parser_pdf::extractPdfTextFromYora("https://x/getfile?code=Z"));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    EXPECT_EQ(*out->value, "");
  }
}

}  // namespace
