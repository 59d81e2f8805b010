/*
 * Recognises web and e-mail addresses, completes partial ones, picks them out of running text and
 * decodes percent escapes. isURL tries a pattern first and then the stepwise isGeneralWebAddress,
 * which peels an address from the outside in until only the host is left; extractURLs applies
 * isURL word by word. Malformed input is reported in two ways: formatURL and extractMainHomepage
 * may throw UrlParseError, while decodeFull answers nullopt. The patterns are compiled at first
 * use and stay constant, so calls share no changing state.
 */
#include "foundation/url_helpers.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace tixo::foundation::lib_veko_data_web {

namespace {

// The longest address the general check accepts (the historical browser limit).
constexpr qsizetype kMaxUrlLength = 2083;
constexpr int kMaxPort = 65535;

const QRegularExpression& webAddressPattern() {
  static const QRegularExpression re(
      QStringLiteral(R"((https?|ftp|)://(-\.)?([^\s/?\.#-]+\.?)+(\/[^\s]*)?)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& emailPattern() {
  // The whole text must match; \z, unlike $, does not accept a final newline.
  static const QRegularExpression re(QStringLiteral(R"(\A[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}\z)"));
  return re;
}

const QRegularExpression& wordSeparators() {
  // The last branch takes the full stop of a sentence along with the blank after it, so "see
  // a.com. Then" yields "a.com"; dots within an address stay.
  static const QRegularExpression re(QStringLiteral(R"(\s+|\n+|\r+|,|\. )"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& whiteSpace() {
  // With Unicode properties \s also matches blanks beyond ASCII, such as the no-break space.
  static const QRegularExpression re(QStringLiteral(R"(\s)"), QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

bool hasWhiteSpace(const QString& text) { return whiteSpace().match(text).hasMatch(); }

// The first piece of text split at sep, and the rest joined again.
std::pair<QString, QString> shift(const QString& text, const QString& sep) {
  const qsizetype at = text.indexOf(sep);
  // A missing separator and one at the very end both give an empty rest, so a caller that must
  // tell "host" from "host:" has to look for the separator itself.
  if (at < 0) return {text, QString()};
  return {text.left(at), text.mid(at + sep.size())};
}

bool isIPv4(const QString& host) {
  static const QRegularExpression re(QStringLiteral(R"(\A([0-9]?[0-9]?[0-9])\.([0-9]?[0-9]?[0-9])\.)"
                                                    R"(([0-9]?[0-9]?[0-9])\.([0-9]?[0-9]?[0-9])\z)"));
  const QRegularExpressionMatch m = re.match(host);
  if (!m.hasMatch()) return false;
  for (int i = 1; i <= 4; ++i) {
    // The pattern limits each part to three digits, which still lets 256 to 999 through to this
    // test.
    if (m.captured(i).toInt() > 255) return false;
  }
  return true;
}

bool isIPv6(const QString& host) {
  static const QRegularExpression re(
      QStringLiteral(R"(^::|^::1|^([a-fA-F0-9]{1,4}::?){1,7}([a-fA-F0-9]{1,4})\z)"));
  return re.match(host).hasMatch();
}

bool isDomainName(const QString& host) {
  static const QRegularExpression tldPattern(QStringLiteral(R"(\A[a-z]{2,}\z)"));
  static const QRegularExpression labelPattern(QStringLiteral(R"(\A[a-zA-Z0-9:;<=>?@\[\\-]+\z)"));
  QStringList labels = host.split(QLatin1Char('.'));
  // A host without a dot gives its only label away here, leaves the list empty and is refused;
  // that is why localhost is compared by name elsewhere.
  const QString tld = labels.takeLast();
  if (labels.isEmpty() || !tldPattern.match(tld).hasMatch()) return false;
  for (const QString& label : labels) {
    // The pattern needs at least one character, so the empty label in "a..com" is refused.
    if (!labelPattern.match(label).hasMatch()) return false;
    // Two hyphens in a row are allowed, as in "xn--" labels; three are not.
    if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')) ||
        label.contains(QLatin1String("---"))) {
      return false;
    }
  }
  return true;
}

QString resolveReference(const QString& base, const QString& reference) {
  // An empty base or reference is no error: the other one stands.
  if (base.isEmpty())
    return reference.isEmpty() ? QString() : QUrl(reference, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
  // QUrl counts an empty address as invalid, so without these early returns an empty side would
  // end in the throw below.
  if (reference.isEmpty()) return QUrl(base, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
  const QUrl baseUrl(base, QUrl::TolerantMode);
  const QUrl ref(reference, QUrl::TolerantMode);
  if (!baseUrl.isValid() || !ref.isValid()) {
    // When both are invalid the message names the base.
    throw UrlParseError("not an address: " + (baseUrl.isValid() ? reference : base).toStdString());
  }
  return baseUrl.resolved(ref).toString(QUrl::FullyEncoded);
}

}  // namespace

QString formatURL(const std::optional<QString>& text, const FormatUrlOptions& options) {
  if (!text) return {};
  const QString& t = *text;
  if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"))) return t;
  const QString scheme = options.useHttp ? QStringLiteral("http://") : QStringLiteral("https://");
  if (!t.startsWith(QLatin1String("www."))) {
    if (options.baseUrl) return resolveReference(*options.baseUrl, t);
    const QString head = t.section(QLatin1Char('/'), 0, 0);
    if (head.split(QLatin1Char('.')).size() <= 2) return scheme + QStringLiteral("www.") + t;
  }
  return scheme + t;
}

bool isGeneralWebAddress(const QString& input) {
  if (input.isEmpty() || input.size() > kMaxUrlLength || input.startsWith(QLatin1String("mailto:")))
    return false;

  QString rest = input;
  if (rest.contains(QLatin1String("://"))) {
    auto [protocol, after] = shift(rest, QStringLiteral("://"));
    protocol = protocol.toLower();
    if (protocol != QLatin1String("http") && protocol != QLatin1String("https") &&
        protocol != QLatin1String("ftp")) {
      return false;
    }
    rest = after;
  }
  // Fragment, query and path may hold anything but white space.
  for (const char* sep : {"#", "?", "/"}) {
    auto [head, tail] = shift(rest, QString::fromLatin1(sep));
    if (!tail.isEmpty() && hasWhiteSpace(tail)) return false;
    rest = head;
  }
  // user[:password]@host
  if (rest.contains(QLatin1Char('@'))) {
    auto [auth, hostPart] = shift(rest, QStringLiteral("@"));
    if (auth.contains(QLatin1Char(':'))) {
      const QString user = auth.section(QLatin1Char(':'), 0, 0);
      if (user.isEmpty() || hasWhiteSpace(user)) return false;
    }
    rest = hostPart;
  }
  auto [host, portText] = shift(rest, QStringLiteral(":"));
  // The colon is looked for again because "a.com:" leaves an empty port text, which must fail the
  // digits test and not pass as "no port".
  if (rest.contains(QLatin1Char(':'))) {
    static const QRegularExpression digits(QStringLiteral(R"(\A[0-9]+\z)"));
    // toLongLong alone would also take a sign or surrounding blanks.
    if (!digits.match(portText).hasMatch()) return false;
    bool ok = false;
    const qlonglong port = portText.toLongLong(&ok);
    // ok is false when the digits overflow 64 bits; ports 1 to 65535 pass.
    if (!ok || port <= 0 || port > kMaxPort) return false;
  }
  return isIPv4(host) || isIPv6(host) || isDomainName(host) || host == QLatin1String("localhost");
}

bool isURL(const QString& text) {
  if (webAddressPattern().match(text).hasMatch()) return true;
  // The pattern needs "://", so a bare "example.com" is decided here.
  return isGeneralWebAddress(text);
}

bool isEmail(const QString& text) { return emailPattern().match(text).hasMatch(); }

QStringList extractURLs(const QString& text) {
  QStringList out;
  QSet<QString> seen;
  for (const QString& word : text.split(wordSeparators())) {
    if (!isURL(word) || isEmail(word) || seen.contains(word)) continue;
    seen.insert(word);
    out.append(word);
  }
  return out;
}

bool isValidUrl(const QString& text) {
  const QUrl url(text, QUrl::TolerantMode);
  // hasFragment() is true even for a bare "#" at the end.
  if (!url.isValid() || url.scheme().isEmpty() || url.hasFragment()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isCompletedUrl(const QString& text) {
  // The same prefixes, in lower case, that make formatURL return its text unchanged.
  return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

QString extractMainHomepage(const QString& address) {
  const QUrl url(address, QUrl::TolerantMode);
  if (!url.isValid()) throw UrlParseError("not an address: " + address.toStdString());
  QString host = url.host();
  // host() gives an IPv6 address without its brackets; they are put back so that its colons cannot
  // run into the port's.
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  QString out = url.scheme() + QStringLiteral("://") + host;
  if (url.port() != -1) out += QLatin1Char(':') + QString::number(url.port());
  return out;
}

std::optional<QString> decodeFull(const QString& text) {
  const auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const QByteArray utf8 = text.toUtf8();
  // Escapes are collected as raw bytes and decoded together at the end, since one character may
  // span several: "%C3%A9" is the two bytes of a single letter.
  QByteArray bytes;
  bytes.reserve(utf8.size());
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '%') {
      bytes += utf8[i];
      continue;
    }
    if (i + 2 >= utf8.size()) return std::nullopt;  // fewer than two digits left
    const int hi = hexValue(utf8[i + 1]);
    const int lo = hexValue(utf8[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the letter A.
    bytes += char(hi * 16 + lo);
    i += 2;
  }
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a proxy that does its work when converted to QString, so the result must be a
  // QString before hasError() is asked.
  QString out = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return out;
}

}  // namespace tixo::foundation::lib_veko_data_web
