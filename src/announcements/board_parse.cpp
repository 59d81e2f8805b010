/*
 * Turns the bytes or text of a school page into plain values by running a family's CSS selectors
 * over the parsed HTML. The parse functions decode and hand the text to the read functions, which
 * search each row, or the page's body, for the pieces they want. A selector left empty in the
 * family's table gives an empty field and not an error. Links from rows and attachments both pass
 * through linkOf, so one rule decides which addresses leave here.
 */
#include "announcements/board_parse.h"

#include "foundation/url_helpers.h"
#include "media/link_preview_charset.h"
#include "platform/html_document.h"
#include "platform/html_selector.h"

#include <QRegularExpression>
#include <QSet>

namespace tixo::announcements {

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;
using tixo::html::Selector;

// How far into a page its <meta> charset is looked for (browsers read the
// first 1024 bytes; pages with long heads put it a little later).
constexpr qsizetype kCharsetSniffBytes = 4096;

// An empty text means the family has no selector for that field. The helpers below take nullopt as
// "nothing found", so callers need no check of their own.
std::optional<Selector> selectorOf(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return Selector::parse(text);
}

QString firstText(const HtmlElement& scope, const std::optional<Selector>& selector) {
  if (!selector) return {};
  const QList<HtmlElement> found = tixo::html::querySelectorAll(scope, *selector);
  return found.isEmpty() ? QString() : found.first().text().simplified();
}

HtmlElement firstElement(const HtmlElement& scope, const std::optional<Selector>& selector) {
  if (!selector) return {};
  const QList<HtmlElement> found = tixo::html::querySelectorAll(scope, *selector);
  return found.isEmpty() ? HtmlElement() : found.first();
}

// Without a pattern the attribute's value is itself the reference. With one, the value must match
// and the template is filled from its groups: for the value "goView('123')", the pattern
// "goView\('(\d+)'\)" and the template "view?id={1}", the reference is "view?id=123". An element
// without the attribute counts as an empty value.
QString rowLink(const HtmlElement& row, const std::optional<Selector>& selector, const LinkRule& rule,
                const QRegularExpression& pattern, const QUrl& pageUrl) {
  const HtmlElement element = firstElement(row, selector);
  if (!element) return {};
  const QString value = element.attribute(rule.attribute).value_or(QString()).trimmed();
  if (rule.pattern.isEmpty()) return linkOf(value, pageUrl);
  const QRegularExpressionMatch match = pattern.match(value);
  if (!match.hasMatch()) return {};
  QString reference = rule.linkTemplate;
  const QStringList groups = match.capturedTexts();
  for (qsizetype i = groups.size() - 1; i >= 0; --i) {
    reference.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), groups.at(i));
  }
  return linkOf(reference, pageUrl);
}

// The path is decoded first, so "/files/a%20b.pdf" gives "a b.pdf". A path that ends in a slash
// gives an empty text.
QString lastPathSegment(const QString& link) {
  const QString path = QUrl(link).path(QUrl::FullyDecoded);
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Starting at the body keeps elements of the head out of the detail page's searches. A document
// without a body child is searched from its root element.
HtmlElement bodyOf(const HtmlDocument& document) {
  for (const HtmlElement& child : document.documentElement().children()) {
    if (child.tagName() == QLatin1String("body")) return child;
  }
  return document.documentElement();
}

}  // namespace

QString declaredCharset(const QByteArray& body) {
  // The match may begin anywhere inside the tag, so both <meta charset="utf-8"> and the older
  // content="text/html; charset=EUC-KR" form are found; the second gives "euc-kr".
  static const QRegularExpression meta(
      QStringLiteral(R"(<meta[^>]*?charset\s*=\s*["']?\s*([A-Za-z0-9_.:\-]+))"),
      QRegularExpression::CaseInsensitiveOption);
  // The charset is not known yet, so the bytes are read as Latin-1, which maps each byte to one
  // character and cannot fail. The names looked for are plain ASCII.
  const QString head = QString::fromLatin1(body.left(kCharsetSniffBytes));
  const QRegularExpressionMatch match = meta.match(head);
  return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString linkOf(const QString& reference, const QUrl& pageUrl) {
  const QString text = reference.trimmed();
  if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) return {};
  QString resolved;
  try {
    resolved = foundation::lib_veko_data_web::formatURL(
        text, foundation::lib_veko_data_web::FormatUrlOptions::against(pageUrl.toString(QUrl::FullyEncoded)));
  } catch (const foundation::lib_veko_data_web::UrlParseError&) {
    return {};
  }
  // A script call or a mail address can resolve without an error, so the scheme is checked on the
  // resolved text and not on the reference.
  if (!isWebAddress(resolved)) return {};
  QUrl url(resolved);
  // Without the fragment, two links to different places in one file compare equal, which the
  // duplicate check in readDetailPage relies on.
  url.setFragment(QString());
  return url.toString(QUrl::FullyEncoded);
}

QList<BoardRow> readBoardRows(const QString& html, const QUrl& pageUrl, const RowSelectors& selectors) {
  QList<BoardRow> out;
  const std::optional<Selector> row = selectorOf(selectors.row);
  if (!row) return out;
  const std::optional<Selector> title = selectorOf(selectors.title);
  const std::optional<Selector> date = selectorOf(selectors.date);
  const std::optional<Selector> writer = selectorOf(selectors.writer);
  std::optional<Selector> link;
  QRegularExpression pattern;
  if (selectors.link) {
    link = selectorOf(selectors.link->selector);
    pattern = QRegularExpression(selectors.link->pattern);
  }
  // One parse on the calling thread: the parser keeps the page's long
  // texts out of its tree building (HtmlDocument), which is what made a
  // long board slow, so the worker needs no other threads.
  const HtmlDocument document = HtmlDocument::parse(html);
  for (const HtmlElement& element : tixo::html::querySelectorAll(document, *row)) {
    BoardRow r;
    r.title = firstText(element, title);
    // The title is read first, so a heading or spacer row that has none is dropped before its
    // other fields are searched.
    if (r.title.isEmpty()) continue;
    r.date = firstText(element, date);
    r.writer = firstText(element, writer);
    // A broken link pattern costs the rows only their links; titles, dates and writers are still
    // read. An empty pattern is valid and passes here.
    if (selectors.link && pattern.isValid())
      r.link = rowLink(element, link, *selectors.link, pattern, pageUrl);
    out << std::move(r);
  }
  return out;
}

QList<BoardRow> parseBoardPage(const QByteArray& body, const QString& charset, const QUrl& pageUrl,
                               const RowSelectors& selectors) {
  return readBoardRows(foundation::lib_veko_data_web::decodeBody(body, charset), pageUrl, selectors);
}

DetailPage readDetailPage(const QString& html, const QUrl& pageUrl, const DetailSelectors& selectors) {
  DetailPage out;
  const HtmlDocument document = HtmlDocument::parse(html);
  const HtmlElement root = bodyOf(document);
  out.title = firstText(root, selectorOf(selectors.title));
  out.date = firstText(root, selectorOf(selectors.date));
  out.writer = firstText(root, selectorOf(selectors.writer));
  if (const HtmlElement body = firstElement(root, selectorOf(selectors.body)))
    out.bodyHtml = body.innerHtml();
  if (const std::optional<Selector> files = selectorOf(selectors.attachments)) {
    QSet<QString> seen;
    for (const HtmlElement& element : tixo::html::querySelectorAll(root, *files)) {
      const QString link = linkOf(element.attribute(u"href").value_or(QString()), pageUrl);
      // A file linked twice, say by an icon and by its name, is listed once, under the name its
      // first link gives.
      if (link.isEmpty() || seen.contains(link)) continue;
      seen.insert(link);
      QString name = element.text().simplified();
      // The name comes from the link's text, then from its download attribute, then from the end
      // of its address, so a link holding only a picture can still get a name.
      if (name.isEmpty()) name = element.attribute(u"download").value_or(QString()).trimmed();
      if (name.isEmpty()) name = lastPathSegment(link);
      out.attachments << Attachment{name, link};
    }
  }
  return out;
}

DetailPage parseDetailPage(const QByteArray& body, const QString& charset, const QUrl& pageUrl,
                           const DetailSelectors& selectors) {
  return readDetailPage(foundation::lib_veko_data_web::decodeBody(body, charset), pageUrl, selectors);
}

std::optional<QDate> leadingDate(const QString& text) {
  // Four digits are tried before two, so "2024.3.5" is not read as the year 20. The search is not
  // tied to the start of the text: words before the date are skipped.
  static const QRegularExpression date(
      QStringLiteral(R"((\d{4}|\d{2})\s*[-./년]\s*(\d{1,2})\s*[-./월]\s*(\d{1,2}))"));
  const QRegularExpressionMatch match = date.match(text);
  if (!match.hasMatch()) return std::nullopt;
  int year = match.captured(1).toInt();
  // A two-digit year is taken to lie in this century: "24.03.05" becomes 5 March 2024.
  if (match.captured(1).size() == 2) year += 2000;
  const QDate day(year, match.captured(2).toInt(), match.captured(3).toInt());
  // Digits that fit the pattern but name no real day, such as "2024-02-30", give nullopt; later
  // dates in the text are not tried.
  if (!day.isValid()) return std::nullopt;
  return day;
}

}  // namespace tixo::announcements
