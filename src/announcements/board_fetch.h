#pragma once
// Fetching a school web site's pages: a plain HTTP GET bounded as a whole
// (kPageBound, the body included) and capped (kPageMaxBytes), the charset
// chosen, then the decoding, parsing and selection on a worker thread.
//
// A page counts only when its whole body arrived with status 200 within the
// bound and the cap; anything else (another status, no answer, a body cut off,
// too slow, too large) is no page, and the screens show "정보가 없습니다.".

#include "announcements/board_parse.h"
#include "foundation/clock.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::announcements {

// A school page has this long to arrive, body and all.
inline constexpr Millis kPageBound = 30s;
// Far above any board page (a long board is a few hundred kilobytes); a page
// beyond it is refused whole.
inline constexpr qsizetype kPageMaxBytes = 8 * 1024 * 1024;

struct FetchedPage {
  QUrl url;
  QByteArray body;
  QString charset;
};

// The charset to decode a body with: the one the answer's Content-Type
// names, else the one the page declares in a <meta> tag, else the
// application locale's default (getCharset). Reads the locale: UI thread.
QString charsetFor(const QByteArray& contentType, const QByteArray& body);

// The page, or nothing (logged) when no whole, bounded 200 answer came.
QCoro::Task<std::optional<FetchedPage>> fetchPage(QUrl url);

// A board's rows, read on a worker; nothing when the page could not be had.
QCoro::Task<std::optional<QList<BoardRow>>> loadBoard(QUrl url, RowSelectors selectors);

// A post's detail page, read on a worker; nothing when it could not be had.
QCoro::Task<std::optional<DetailPage>> loadDetail(QUrl url, DetailSelectors selectors);

}  // namespace tixo::announcements
