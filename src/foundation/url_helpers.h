#pragma once
// Web-address helpers shared by link previews, chat notices, link cards,
// the maintenance screen and the school-announcement pages: finding the
// addresses in a chat text, normalising a typed address, and the address
// checks.

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tixo::foundation::lib_veko_data_web {

struct FormatUrlOptions {
  // Resolve the text as a reference against this address (RFC 3986).
  std::optional<QString> baseUrl;
  // "http://" instead of "https://" for the scheme added to a bare address.
  bool useHttp = false;

  static FormatUrlOptions against(QString base) {
    FormatUrlOptions options;
    options.baseUrl = std::move(base);
    return options;
  }
  static FormatUrlOptions http() {
    FormatUrlOptions options;
    options.useHttp = true;
    return options;
  }
};

// A full address for a typed or scraped one; the empty text for none.
//   - texts beginning with "http://" or "https://" come back unchanged;
//   - with a base address, any other text not beginning with "www." is
//     resolved against it;
//   - without one, a text whose part before the first "/" has at most two
//     "."-separated labels gets "https://www." ("example.com" is taken for a
//     site's bare domain);
//   - everything else gets "https://" (or "http://" with useHttp).
// Throws UrlParseError when a base address is given and it or the text does
// not parse as an address.
QString formatURL(const std::optional<QString>& text, const FormatUrlOptions& options = {});

// True when the text is a web address: the loose address pattern matches
// somewhere in it, or the strict check isGeneralWebAddress accepts it.
bool isURL(const QString& text);

// The general web-address check with its standard settings: 1 to 2,083
// characters, not "mailto:"; an optional scheme http, https or ftp; no white
// space in path, query or fragment; an optional user and password; a port
// from 1 to 65535; a host that is an IPv4 address, an IPv6 address,
// "localhost", or a domain name whose last label is two or more letters a-z
// (lower case) and whose other labels are made of a-z, A-Z, digits, "-" and
// : ; < = > ? @ [ \ (the check's historical character class), neither
// beginning nor ending with "-" and without "---".
bool isGeneralWebAddress(const QString& text);

// True when the whole text is an e-mail address.
bool isEmail(const QString& text);

// The distinct words of the text that are web addresses and not e-mail
// addresses, in order of first appearance. Words are split at white space,
// "," and ". " (a dot followed by a blank); trailing punctuation stays.
QStringList extractURLs(const QString& text);

// True when the text parses as an absolute http or https address without a
// fragment.
bool isValidUrl(const QString& text);

// True when the text begins with "http://" or "https://" (exact case).
bool isCompletedUrl(const QString& text);

class UrlParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Scheme, "://" and host of the address, and ":" and the port when the
// address names one, so that relative pictures of a page on another port
// resolve to the same server. Throws UrlParseError when the text does not
// parse as an address.
QString extractMainHomepage(const QString& address);

// Percent-decodes every %XX of the text and reads the bytes as UTF-8.
// Nothing when an escape is not two hex digits or the bytes are not UTF-8.
std::optional<QString> decodeFull(const QString& text);

}  // namespace tixo::foundation::lib_veko_data_web
