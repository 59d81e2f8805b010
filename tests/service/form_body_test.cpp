// The one urlencoded form reader of localservice, on the bodies that split
// readers used to disagree about: fields without "=", empty names, repeated
// names, escapes that stand for the separators themselves, and bytes that
// are no UTF-8.

#include "http/form_body.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using tixo::server::FormBody;
using Fields = std::vector<std::pair<QString, QString>>;

// Copies the fields into plain pairs, so that one comparison checks their number, order and
// repeats together. A hash would lose the order and the repeated names.
Fields fieldsOf(const FormBody& form) {
  Fields out;
  for (const auto& [name, value] : form.fields()) out.emplace_back(name, value);
  return out;
}

struct Case {
  const char* what;
  QByteArray body;
  Fields fields;  // in the order of the body
};

TEST(FormBody, ReadsEveryFieldAsTheBodyWritesIt) {
  // Each bad value in the table gives exactly one U+FFFD: %FF can never occur in UTF-8, and %C3
  // opens a two-byte character whose second byte never comes.
  const QString replacement(QChar(0xFFFD));
  const std::vector<Case> cases = {
      {"plain fields", "a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"an empty body", "", {}},
      {"a field without \"=\" is a name with the empty value", "flag&a=1", {{"flag", ""}, {"a", "1"}}},
      {"an empty value", "a=&b=2", {{"a", ""}, {"b", "2"}}},
      {"a field with an empty name is dropped", "=v&a=1&=", {{"a", "1"}}},
      {"empty fields between separators are dropped", "&&a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"a repeated name keeps both, in order", "a=1&b=x&a=2", {{"a", "1"}, {"b", "x"}, {"a", "2"}}},
      {"\"+\" is a blank, in names and values", "first+name=Kim+Ha+Neul", {{"first name", "Kim Ha Neul"}}},
      {"an escaped \"+\" stays a plus", "a=1%2B1", {{"a", "1+1"}}},
      {"percent escapes of UTF-8", "name=%EA%B9%80%ED%95%98%EB%8A%98", {{"name", QStringLiteral("김하늘")}}},
      {"the value runs from the first \"=\"", "a=b=c", {{"a", "b=c"}}},
      {"an escaped \"=\" in a name belongs to the name", "a%3Db=c", {{"a=b", "c"}}},
      {"an escaped \"=\" in a value belongs to the value", "a=b%3Dc", {{"a", "b=c"}}},
      {"an escaped \"&\" does not split the field", "a=b%26c&d=e", {{"a", "b&c"}, {"d", "e"}}},
      {"an escaped name of an actor field reads as that name", "%65ditor=7", {{"editor", "7"}}},
      {"bytes that are no UTF-8 read as the replacement character",
       "a=%FF&b=%C3",
       {{"a", replacement}, {"b", replacement}}},
      {"a percent sign too near the end for an escape stays as typed",
       "a=100%&b=5%2",
       {{"a", "100%"}, {"b", "5%2"}}},
  };
  for (const Case& c : cases) {
    // QString's == takes null and empty as equal, so an expected "" here does not tell which of
    // the two was read. The lookup test below checks that with isNull().
    EXPECT_EQ(fieldsOf(FormBody::parse(c.body)), c.fields) << c.what;
  }
}

TEST(FormBody, LooksUpTheLastOfEqualNamesAndCountsThem) {
  // Four fields under three names: "editor" twice with different values, "usercode" with an empty
  // value, and "flag" without "=".
  const FormBody form = FormBody::parse("editor=3&usercode=&editor=4&flag");
  EXPECT_EQ(form.count(u"editor"), 2);
  EXPECT_EQ(form.value(u"editor"), QStringLiteral("4"));
  // The hash has room for one value per name, and it must settle on the same one as value(): the
  // last, "4".
  EXPECT_EQ(form.toHash().value(QStringLiteral("editor")), QStringLiteral("4"));
  // Present but empty, and present without "=", differ from absent.
  EXPECT_TRUE(form.contains(u"usercode"));
  EXPECT_FALSE(form.value(u"usercode").isNull());
  EXPECT_TRUE(form.value(u"usercode").isEmpty());
  EXPECT_TRUE(form.contains(u"flag"));
  EXPECT_EQ(form.count(u"missing"), 0);
  EXPECT_TRUE(form.value(u"missing").isNull());
  EXPECT_EQ(form.value(u"missing", QStringLiteral("fallback")), QStringLiteral("fallback"));
  // The fallback is for absent names only. "flag" is present, so its empty value wins over the
  // fallback.
  EXPECT_EQ(form.value(u"flag", QStringLiteral("fallback")), QString());
  // Splits into "", "=" and "", and all three are dropped, so a body that is not empty can still
  // give an empty form.
  EXPECT_TRUE(FormBody::parse("&=&").isEmpty());
}

}  // namespace
