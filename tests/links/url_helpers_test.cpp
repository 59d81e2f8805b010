// Address normalisation, the address checks and finding addresses in text.

#include "foundation/url_helpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tixo::foundation::lib_veko_data_web::FormatUrlOptions;

struct FormatCase {
  const char* name;
  std::optional<QString> text;
  FormatUrlOptions options;
  QString expected;
};

// Makes options that resolve a reference against the given address. An empty address is a case of
// its own: formatURL then hands the reference back unchanged.
FormatUrlOptions base(const char* address) { return FormatUrlOptions::against(QString::fromUtf8(address)); }

TEST(FormatUrl, EdgeCases) {
  const FormatCase cases[] = {
      {"none", std::nullopt, {}, ""},
      {"bare domain of two labels", "example.com", {}, "https://www.example.com"},
      {"two labels with a path", "example.com/a/b.html", {}, "https://www.example.com/a/b.html"},
      {"three labels", "news.example.com/x", {}, "https://news.example.com/x"},
      {"www prefix", "www.example.com", {}, "https://www.example.com"},
      {"www prefix of two labels", "www.kr", {}, "https://www.kr"},
      {"http wanted", "example.com", FormatUrlOptions::http(), "http://www.example.com"},
      {"http wanted, three labels", "a.b.example", FormatUrlOptions::http(), "http://a.b.example"},
      {"complete http stays", "http://x.example/a", {}, "http://x.example/a"},
      {"complete https stays even for http", "https://x.example/a", FormatUrlOptions::http(),
       "https://x.example/a"},
      {"upper-case scheme is not complete", "HTTP://X", {}, "https://www.HTTP://X"},
      {"leading slash without base", "/path/x", {}, "https://www./path/x"},
      {"empty text without base", "", {}, "https://www."},
      {"network-path reference", "//cdn.example.org/i.png", base("https://site.example.com/a/b"),
       "https://cdn.example.org/i.png"},
      {"relative path", "img/p.png", base("https://site.example.com/a/b"),
       "https://site.example.com/a/img/p.png"},
      {"dot segments", "../p.png", base("https://s.example.com/a/b/c"), "https://s.example.com/a/p.png"},
      {"absolute path keeps the base port", "/p.png", base("https://127.0.0.1:8443/a"),
       "https://127.0.0.1:8443/p.png"},
      {"www ignores the base", "www.x.com/p", base("https://s.example.com/"), "https://www.x.com/p"},
      {"empty base leaves the reference", "img/p.png", base(""), "img/p.png"},
  };
  // The row name is printed on a mismatch, and since EXPECT does not stop the loop, one run
  // reports every failing row.
  for (const FormatCase& c : cases) {
    EXPECT_EQ(tixo::foundation::lib_veko_data_web::formatURL(c.text, c.options), c.expected) << c.name;
  }
  // The bracket of the IPv6 host is never closed, so this base cannot be parsed. That must throw,
  // unlike the empty base in the table.
  EXPECT_THROW(tixo::foundation::lib_veko_data_web::formatURL(QStringLiteral("/x"), base("http://[::1")),
               tixo::foundation::lib_veko_data_web::UrlParseError);
}

// Rows come in near pairs that mark where a rule flips: ports 65535 and 65536, two hyphens in a
// row and three, "x.co" and "foo". Letter case matters only in the last label, so "A-B.com" passes
// and "example.COM" does not. A user part is accepted before the host, but "mailto:" is not.
TEST(IsUrl, WordsThatAreAndAreNotAddresses) {
  // 2080 letters plus ".com" make 2084 characters. The word is otherwise shaped like an accepted
  // domain, so only its length can make it fail.
  const QString tooLong = QString(2080, QLatin1Char('a')) + QStringLiteral(".com");
  const struct {
    QString word;
    bool expected;
  } cases[] = {
      {"https://example.com", true},
      {"ftp://files.example.org/x", true},
      {"abc://x", true},  // "://" followed by a host character, anywhere
      {"://x", true},
      {"http://", false},
      {"localhost", true},
      {"localhost:8080", true},
      {"127.0.0.1", true},
      {"127.0.0.1:22319/path?q=1", true},
      {"256.1.1.1", false},
      {"report.pdf", true},  // a file name: its last label is lower-case letters
      {"3.14", false},
      {"example.COM", false},
      {QStringLiteral("한국.com"), false},
      {"x.co", true},
      {"foo", false},
      {"foo.", false},
      {"example.com:0", false},
      {"example.com:65535", true},
      {"example.com:65536", false},
      {"example.com:80a", false},
      {"-bad.com", false},
      {"bad-.com", false},
      {"a---b.com", false},
      {"a--b.com", true},
      {"A-B.com", true},
      {"a_b.com", false},
      {"user:pass@example.com", true},
      {":8080", false},
      {"mailto:x@example.com", false},
      {"example.com/a b", false},
      {"example.com/a?b c", false},
      {tooLong, false},
      {"", false},
  };
  for (const auto& c : cases) {
    // QString has no output operator for standard streams, hence the conversion, which also keeps
    // the Korean row readable as UTF-8.
    EXPECT_EQ(tixo::foundation::lib_veko_data_web::isURL(c.word), c.expected) << c.word.toStdString();
  }
}

TEST(IsUrl, EmailAddressesWholeText) {
  EXPECT_TRUE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("a.b+c@school.ac.kr")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("a@b")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("a@b.c")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("a @b.com")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("a@b.com\n")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::isEmail(QStringLiteral("see a@b.com")));
}

TEST(ExtractUrls, DistinctAddressesInOrderWithoutEmails) {
  // The text mixes addresses with things to drop: a comma and a full stop directly after an
  // address, an email address, a repeat of the first address, and two words that isURL refuses as
  // well, "3.14" and "example.COM".
  const QString text = QStringLiteral(
      "보세요 https://a.example.com/x, www.b.com. 그리고 user@mail.com 또는 https://a.example.com/x\n"
      "(see https://c.example/a) 3.14 example.COM");
  // Comparing whole lists checks order and absence of extras together: the repeated address
  // appears once, at the place where it was first found.
  EXPECT_EQ(tixo::foundation::lib_veko_data_web::extractURLs(text),
            (QStringList{"https://a.example.com/x", "www.b.com", "https://c.example/a)"}));
  EXPECT_TRUE(tixo::foundation::lib_veko_data_web::extractURLs(QStringLiteral("안녕하세요")).isEmpty());
}

TEST(UrlChecks, ValidAndCompletedAddresses) {
  const struct {
    const char* text;
    bool valid;
    bool completed;
  } cases[] = {
      {"https://a.example/x", true, true},    {"http://a.example", true, true},
      {"ftp://a.example", false, false},      {"https://a.example/x#top", false, true},
      {"https://a.example/?q=1", true, true}, {"a.example", false, false},
      {"HTTPS://a.example", true, false},     {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tixo::foundation::lib_veko_data_web::isValidUrl(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_EQ(tixo::foundation::lib_veko_data_web::isCompletedUrl(QString::fromUtf8(c.text)), c.completed)
        << c.text;
  }
}

// Path and query are dropped and the host is lower-cased, but a port written in the address
// survives. An unparsable address throws the same error type as a bad base in formatURL.
TEST(UrlChecks, MainHomepageKeepsAnExplicitPort) {
  EXPECT_EQ(
      tixo::foundation::lib_veko_data_web::extractMainHomepage(QStringLiteral("https://Example.com/a?b=1")),
      "https://example.com");
  EXPECT_EQ(
      tixo::foundation::lib_veko_data_web::extractMainHomepage(QStringLiteral("http://127.0.0.1:8080/x")),
      "http://127.0.0.1:8080");
  EXPECT_THROW(tixo::foundation::lib_veko_data_web::extractMainHomepage(QStringLiteral("http://[::1")),
               tixo::foundation::lib_veko_data_web::UrlParseError);
}

TEST(UrlChecks, PercentDecoding) {
  // Each Korean syllable is three UTF-8 bytes, so escapes must be gathered into bytes before
  // decoding: EA B0 80 becomes the first syllable and EC A0 95 the second.
  EXPECT_EQ(tixo::foundation::lib_veko_data_web::decodeFull(QStringLiteral("/docs/%EA%B0%80%EC%A0%95.pdf")),
            QStringLiteral("/docs/가정.pdf"));
  // A plus sign stays a plus sign; the form-encoding habit of reading it as a space does not
  // apply. A raw space passes through as well.
  EXPECT_EQ(tixo::foundation::lib_veko_data_web::decodeFull(QStringLiteral("a+b c")),
            QStringLiteral("a+b c"));
  // Bad input gives an empty result instead of a partly decoded text: first an escape cut short,
  // then one with digits that are not hexadecimal, then a byte that cannot occur in UTF-8.
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::decodeFull(QStringLiteral("a%2")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::decodeFull(QStringLiteral("a%zz")));
  EXPECT_FALSE(tixo::foundation::lib_veko_data_web::decodeFull(QStringLiteral("a%FF")));  // not UTF-8
}

}  // namespace
