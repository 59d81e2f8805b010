#pragma once
// What the terms and privacy pages show for an answer of the web site.
//
// The text lives on the product web site: the terms of service at
// webBaseUrl() + "/bbs/content.php?co_id=provision", the privacy policy at
// "...?co_id=privacy". A 200 answer shows what the element "#sub_div
// #ctt_con" holds; the privacy page shows the whole page when it has no
// such element. Everything else shows kLegalErrorText: another status, no
// answer at all, a body cut off, beyond kLegalMaxBytes or not readable as
// text, and the terms page without its element (it has no fallback).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tixo::sidepages {

enum class LegalPage { terms, privacy };

inline constexpr char kLegalErrorText[] = "Error: Unable to load content";
inline constexpr char kLegalSelector[] = "#sub_div #ctt_con";
// Far above any legal text; a page past it is refused whole.
inline constexpr qsizetype kLegalMaxBytes = 2 * 1024 * 1024;

// "/bbs/content.php?co_id=provision" or "...=privacy".
QString legalPagePath(LegalPage page);
QUrl legalPageUrl(LegalPage page, const QString& webBaseUrl);

// The markup to show. body is none when no whole, bounded body arrived.
QString legalContentOf(LegalPage page, int status, const std::optional<QByteArray>& body,
                       const QByteArray& contentType);

}  // namespace tixo::sidepages
