#pragma once
// Reading one fetched page into the preview being built: its Open Graph and
// plain meta tags, its title and its pictures. Pure computation on values,
// so that a large page is parsed off the UI thread.

#include <QByteArray>
#include <QString>

namespace tixo::foundation::lib_veko_data_web {

// What a preview shows when the page describes itself nowhere.
inline const QString kDefaultLinkDescription = QStringLiteral("여기를 눌러 링크를 확인하세요!");

// The working values of one preview fetch. Each page read fills only what
// is still empty, except that a later "og:description" replaces the
// description and a later "og:url" the page address and home page.
struct PreviewWork {
  QString title;
  QString description = kDefaultLinkDescription;
  QString picture;
  QString homepage;
  QString pageAddress;
};

// Reads the page text into work (the page reader of a preview):
//  1. every meta element in document order: "og:title" while the title is
//     empty; name "description" while the default description stands;
//     "og:description" always; "og:url" sets the page address; then the
//     home page follows the page address; "og:image", and an "itemprop"
//     containing "image", while the picture is empty (resolved against the
//     home page);
//  2. the first title element while the title is still empty;
//  3. while the picture is still empty, the img sources: the last one that
//     mentions "svg"/"SVG", else the first complete http(s) address, else the
//     last one resolved against the home page.
// Throws UrlParseError when the page address or a picture address does not
// parse.
void readPage(PreviewWork& work, const QString& pageText);

// The outcome of decoding and reading one answer's body on a worker.
struct PageReadOutcome {
  PreviewWork work;
  QString error;  // empty when the page was read
};

// decodeBody in the charset, then readPage; never throws.
PageReadOutcome decodeAndReadPage(PreviewWork work, const QByteArray& body, const QString& charset);

}  // namespace tixo::foundation::lib_veko_data_web
