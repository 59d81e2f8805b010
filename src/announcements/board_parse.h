#pragma once
// Reading a school board's page: the body decoded by its charset, parsed as
// HTML, and its rows (or its post) picked out with the family's selectors.
//
// Pure computation on values: it runs on a worker thread (the charset is
// chosen on the UI thread first, where the application locale lives).

#include "announcements/site_family.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tixo::announcements {

struct BoardRow {
  QString title;
  QString date;
  QString writer;
  // An http or https address; empty when the row has none that may be
  // opened (a script call, a bare "#", another scheme).
  QString link;

  friend bool operator==(const BoardRow&, const BoardRow&) = default;
};

struct Attachment {
  QString name;  // as the page shows it; saved under its safe form
  QString link;  // an http or https address
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

struct DetailPage {
  QString title;
  QString date;
  QString writer;
  // The markup of the body element as the page holds it (shown through the
  // safe HTML view, which keeps only text and the site's own pictures).
  QString bodyHtml;
  QList<Attachment> attachments;
};

// The charset a page declares in a <meta> tag near its start (lower case),
// or empty. A page served without a charset in its header names it there.
QString declaredCharset(const QByteArray& body);

// The address a row or attachment link leads to: the reference resolved
// against the page when the result is an http or https address (without its
// fragment); empty for a script call, an empty or "#" reference and any other
// scheme.
QString linkOf(const QString& reference, const QUrl& pageUrl);

// The rows of a board page's text, in page order; rows without a title are
// passed over.
QList<BoardRow> readBoardRows(const QString& html, const QUrl& pageUrl, const RowSelectors& selectors);
// The same from the body bytes, decoded by the charset (decodeBody: CP949
// for "euc-kr", strict UTF-8 otherwise, lenient UTF-8 when that fails).
QList<BoardRow> parseBoardPage(const QByteArray& body, const QString& charset, const QUrl& pageUrl,
                               const RowSelectors& selectors);

DetailPage readDetailPage(const QString& html, const QUrl& pageUrl, const DetailSelectors& selectors);
DetailPage parseDetailPage(const QByteArray& body, const QString& charset, const QUrl& pageUrl,
                           const DetailSelectors& selectors);

// The first date a text names ("2024-03-05", "2024.3.5", "24.03.05",
// "2024년 3월 5일"; the start of a range "2024-03-04 ~ 2024-03-08").
std::optional<QDate> leadingDate(const QString& text);

}  // namespace tixo::announcements
