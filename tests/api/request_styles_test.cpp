// Request bodies and headers of the form, JSON, gzip and GET styles.

#include "api/request_styles.h"
#include "api/gzip.h"
#include "api_test_support.h"
#include "foundation/api_base.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

// A row of the encoding table: fields in sending order and the exact bytes they must become. The
// expected text is read up to its first zero byte, so a row cannot expect one.
struct FormCase {
  const char* name;
  FormFields fields;
  const char* body;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FormCase. A failing row then prints its name instead of a dump of the object's bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormEncodingTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormEncodingTest, EncodesFieldsInOrder) {
  const FormCase& c = GetParam();
  EXPECT_EQ(formEncode(c.fields), QByteArray(c.body));
}

// A blank becomes "+" and a real plus becomes "%2B", which keeps the two apart after decoding. The
// names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEncodingTest,
    ::testing::Values(
        FormCase{"blank_and_ampersand", {{"keyword", "a b&c"}}, "keyword=a+b%26c"},
        FormCase{"order_kept", {{"z", "1"}, {"a", "2"}, {"m", "3"}}, "z=1&a=2&m=3"},
        FormCase{"plus_and_equals_escaped", {{"pass", "a+b=c"}}, "pass=a%2Bb%3Dc"},
        FormCase{"unreserved_kept", {{"k", "AZaz09-._~"}}, "k=AZaz09-._~"},
        FormCase{"reserved_escaped",
                 {{"k", "*!'()/?#[]@$,;:%"}},
                 "k=%2A%21%27%28%29%2F%3F%23%5B%5D%40%24%2C%3B%3A%25"},
        FormCase{
            "korean_utf8_upper_hex", {{"message", QStringLiteral("안녕")}}, "message=%EC%95%88%EB%85%95"},
        FormCase{"json_value", {{"userinfo", R"({"a":"b c"})"}}, "userinfo=%7B%22a%22%3A%22b+c%22%7D"},
        FormCase{"empty_value_and_name", {{"modifydate", ""}, {"", "x"}}, "modifydate=&=x"},
        FormCase{"newline_and_tab", {{"m", "a\nb\tc"}}, "m=a%0Ab%09c"}, FormCase{"no_fields", {}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RequestStyles, FormRequestHasExactContentType) {
  const HttpRequest r = formRequest(QUrl("https://127.0.0.1:1/searchgroup"), {{"keyword", "a b&c"}});
  EXPECT_EQ(r.method, "POST");
  // Stops the test here if the count is wrong, because headers[0] below would be out of range on
  // an empty list.
  ASSERT_EQ(r.headers.size(), 1);
  EXPECT_EQ(r.headers[0].first, "Content-Type");
  EXPECT_EQ(r.headers[0].second, "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(r.body, "keyword=a+b%26c");
}

TEST(RequestStyles, JsonRequestSendsTextUnchangedOrObjectInOrder) {
  // Parsing and writing this text again would lose its uneven spacing, so equal bytes show that a
  // text body is passed through as it stands.
  const QByteArray text = R"({ "b": 1,  "a": "x" })";
  const HttpRequest unchanged = jsonRequest(QUrl("https://h/p"), text);
  EXPECT_EQ(unchanged.body, text);
  ASSERT_EQ(unchanged.headers.size(), 1);
  EXPECT_EQ(unchanged.headers[0].second, "application/json; charset=utf-8");

  // The keys are added out of alphabetical order; a sorting object would put n first and fail the
  // comparison.
  Json object = Json::object();
  object["usercode"] = "12";
  object["url"] = "https://example.invalid/a b";
  object["n"] = 3;
  EXPECT_EQ(jsonRequest(QUrl("https://h/p"), object).body,
            R"({"usercode":"12","url":"https://example.invalid/a b","n":3})");
}

TEST(RequestStyles, GzipRequestHeadersInOrderAndBodyUnpacksToFields) {
  Json fields = Json::object();
  fields["groupcode"] = "7";
  fields["usercode"] = "34";
  fields["modifydate"] = "";
  fields["desc"] = "getGroupMemberList(x)";
  const HttpRequest r = gzipRequest(QUrl("https://h/getgroupuserGzip"), fields);
  EXPECT_EQ(r.method, "POST");
  const HeaderList expected = {
      {"Content-Encoding", "gzip"}, {"Content-Type", "application/json"}, {"Accept-Encoding", "gzip"}};
  EXPECT_EQ(r.headers, expected);
  // The compressed bytes are not compared, since they can differ between compressors. The format
  // mark is checked first, then the unpacked text.
  ASSERT_TRUE(hasGzipMagic(r.body));
  const GunzipResult unpacked = gzipDecompress(r.body);
  ASSERT_TRUE(unpacked.ok) << unpacked.error.toStdString();
  // The delimiter js is needed because the text itself contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  EXPECT_EQ(unpacked.bytes,
            R"js({"groupcode":"7","usercode":"34","modifydate":"","desc":"getGroupMemberList(x)"})js");
}

TEST(RequestStyles, GetRequestHasNoHeadersOrBody) {
  const HttpRequest r = getRequest(QUrl("https://h/status"));
  EXPECT_EQ(r.method, "GET");
  EXPECT_TRUE(r.headers.isEmpty());
  EXPECT_TRUE(r.body.isEmpty());
}

TEST(ApiBase, AddressJoinsHostPortAndPath) {
  // Has to come first, because the addresses below are built from this port.
  test::pointApiAt(22319);
  EXPECT_EQ(domain(), "127.0.0.1:22319");
  EXPECT_EQ(apiUrl("loginuser").toString(), "https://127.0.0.1:22319/loginuser");
  EXPECT_EQ(apiUrl("/api/role/list").toString(), "https://127.0.0.1:22319/api/role/list");
  QUrlQuery query;
  query.addQueryItem("target_type", "group");
  query.addQueryItem("target_code", "12");
  EXPECT_EQ(apiUrl("/api/role/list", query).toString(),
            "https://127.0.0.1:22319/api/role/list?target_type=group&target_code=12");
}

}  // namespace
}  // namespace tixo::api
