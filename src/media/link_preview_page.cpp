#include "media/link_preview_page.h"

#include "foundation/url_helpers.h"
#include "media/link_preview_charset.h"
#include "platform/html_document.h"

#include <exception>

namespace tixo::foundation::lib_veko_data_web {

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;

// Joining a base that ends in "/" with a reference that starts with "//" can
// leave four slashes; pages also write them by hand.
QString collapseSlashes(QString address) {
  return address.replace(QLatin1String("////"), QLatin1String("//"));
}

QString pictureAddress(const QString& content, const QString& homepage) {
  return collapseSlashes(formatURL(content, FormatUrlOptions::against(homepage)));
}

}  // namespace

void readPage(PreviewWork& work, const QString& pageText) {
  const HtmlDocument document = HtmlDocument::parse(pageText);

  for (const HtmlElement& meta : document.elementsByTagName(u"meta")) {
    const std::optional<QString> property = meta.attribute(u"property");
    const std::optional<QString> name = meta.attribute(u"name");
    const QString content = meta.attribute(u"content").value_or(QString());
    if (property == QLatin1String("og:title") && work.title.isEmpty()) work.title = content;
    if (name == QLatin1String("description") && work.description == kDefaultLinkDescription) {
      work.description = content;
    }
    if (property == QLatin1String("og:description")) work.description = content;
    if (property == QLatin1String("og:url")) work.pageAddress = collapseSlashes(formatURL(content));
    work.homepage = extractMainHomepage(work.pageAddress);
    if (property == QLatin1String("og:image") && work.picture.isEmpty()) {
      work.picture = pictureAddress(content, work.homepage);
    }
    const std::optional<QString> itemprop = meta.attribute(u"itemprop");
    if (itemprop && itemprop->contains(QLatin1String("image")) && work.picture.isEmpty()) {
      work.picture = pictureAddress(content, work.homepage);
    }
  }

  if (work.title.isEmpty()) {
    const QList<HtmlElement> titles = document.elementsByTagName(u"title");
    if (!titles.isEmpty()) work.title = titles.first().text().trimmed();
  }

  if (work.picture.isEmpty()) {
    const QList<HtmlElement> images = document.elementsByTagName(u"img");
    if (images.isEmpty()) return;
    QStringList sources;
    for (const HtmlElement& img : images) sources.append(img.attribute(u"src").value_or(QString()));
    QString lastSvg;
    bool hasSvg = false;
    for (const QString& src : sources) {
      if (src.contains(QLatin1String("svg")) || src.contains(QLatin1String("SVG"))) {
        lastSvg = src;
        hasSvg = true;
      }
    }
    if (hasSvg) {
      work.picture = formatURL(lastSvg, FormatUrlOptions::against(work.homepage));
      return;
    }
    for (const QString& src : sources) {
      if (isCompletedUrl(src)) {
        work.picture = src;
        return;
      }
    }
    work.picture = formatURL(sources.last(), FormatUrlOptions::against(work.homepage));
  }
}

PageReadOutcome decodeAndReadPage(PreviewWork work, const QByteArray& body, const QString& charset) {
  PageReadOutcome outcome;
  try {
    readPage(work, decodeBody(body, charset));
    outcome.work = std::move(work);
  } catch (const std::exception& e) {
    outcome.work = std::move(work);
    outcome.error = QString::fromUtf8(e.what());
    if (outcome.error.isEmpty()) outcome.error = QStringLiteral("page reading failed");
  }
  return outcome;
}

}  // namespace tixo::foundation::lib_veko_data_web
