/*
 * Builds the address of a legal page and turns the site's answer into the markup to show. The
 * status, the presence of a body and its decoding are checked before the HTML is parsed, and a
 * failure at one of these steps gives the same error text.
 */
#include "sidepages/legal_content.h"

#include "api/charset.h"
#include "platform/html_document.h"
#include "platform/html_selector.h"

namespace tixo::sidepages {

namespace {

QString errorText() { return QString::fromLatin1(kLegalErrorText); }

// The body as text, or nothing when it is not text in its charset.
std::optional<QString> bodyText(const QByteArray& body, const QByteArray& contentType) {
  // Lower-cased so that "UTF-8" takes the strict branch as well; a missing charset is read as
  // UTF-8.
  const QByteArray charset = tixo::api::charsetOf(contentType).trimmed().toLower();
  std::optional<QString> text;
  if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") {
    text = tixo::api::decodeUtf8Strict(body);
  } else {
    text = tixo::api::decodeText(body, charset);
  }
  // A NUL character rules the body out as text even when it decoded.
  if (!text || text->contains(QChar(0))) return std::nullopt;
  return text;
}

}  // namespace

QString legalPagePath(LegalPage page) {
  return page == LegalPage::terms ? QStringLiteral("/bbs/content.php?co_id=provision")
                                  : QStringLiteral("/bbs/content.php?co_id=privacy");
}

QUrl legalPageUrl(LegalPage page, const QString& webBaseUrl) {
  // Trailing slashes go because the path brings its own; a base ending in "//" loses both.
  QString base = webBaseUrl.trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  return QUrl(base + legalPagePath(page));
}

QString legalContentOf(LegalPage page, int status, const std::optional<QByteArray>& body,
                       const QByteArray& contentType) {
  if (status != 200 || !body) return errorText();
  const std::optional<QString> text = bodyText(*body, contentType);
  if (!text) return errorText();
  const tixo::html::HtmlDocument document = tixo::html::HtmlDocument::parse(*text);
  const tixo::html::HtmlElement element =
      tixo::html::querySelector(document, QString::fromLatin1(kLegalSelector));
  if (element) return element.innerHtml();
  if (page == LegalPage::privacy) return *text;
  return errorText();
}

}  // namespace tixo::sidepages
