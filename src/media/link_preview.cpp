/*
 * Builds a link record through coroutines that await one step at a time. The first answer's
 * content type chooses the path: images, videos and applications skip page reading, while
 * everything else is parsed on a worker and followed by extra requests until both title and
 * picture are there. A single PreviewWork value is handed into each reading and replaced by its
 * result, so what one page gave is carried into the next. The record is assembled last, and for
 * files its title and extension come from the address.
 */
#include "media/link_preview.h"

#include "api/http_helper.h"
#include "api/image_probe.h"
#include "foundation/debug_channels.h"
#include "foundation/text_helpers.h"
#include "foundation/url_helpers.h"
#include "media/link_preview_charset.h"
#include "media/link_preview_fetch.h"
#include "media/link_preview_page.h"
#include "models/model_user_hooks.h"

#include <QMimeDatabase>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <stdexcept>

namespace tixo::foundation::lib_veko_data_web {

namespace {

// The first bytes looked at when an answer names no content type.
constexpr qsizetype kMimeSniffBytes = 4096;

std::string utf8(const QString& text) { return text.toStdString(); }

QString describe(const std::optional<PreviewAnswer>& answer) {
  if (!answer) return QStringLiteral("null");
  return QStringLiteral("Response(statusCode: %1, contentLength: %2)")
      .arg(answer->status)
      .arg(answer->body.size());
}

// The type of an answer without Content-Type: by the body's leading bytes
// (what they show for certain: not the generic text or binary guess), else by
// the extension of the address's last path segment; empty when neither tells.
QString mimeTypeFromContent(const QString& address, const QByteArray& body) {
  const QMimeDatabase db;
  const QMimeType byData = db.mimeTypeForData(body.left(kMimeSniffBytes));
  if (byData.isValid() && !byData.isDefault() && byData.name() != QLatin1String("text/plain")) {
    return byData.name();
  }
  const QString fileName = QUrl(address, QUrl::TolerantMode).path().section(QLatin1Char('/'), -1);
  if (!fileName.contains(QLatin1Char('.'))) return {};
  const QList<QMimeType> byName = db.mimeTypesForFileName(fileName);
  return byName.isEmpty() ? QString() : byName.first().name();
}

// One of the two first requests, whose failure only leaves no answer.
QCoro::Task<std::optional<PreviewAnswer>> firstRequest(QString address, QString statusLabel,
                                                       QString failurePrefix) {
  // An answer with any status is returned, and the caller tests for 200. An empty failurePrefix
  // lets the kind of exception choose the log prefix.
  try {
    auto fetching = fetchPreviewPage(address, PreviewHeaderSet::A);
    PreviewAnswer answer = co_await fetching;
    tixoDebugPrint(statusLabel + QString::number(answer.status));
    co_return answer;
  } catch (const PreviewFetchError& e) {
    const QString prefix = failurePrefix.isEmpty() ? e.logPrefix() : failurePrefix;
    tixoDebugPrint(prefix + QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    const QString prefix = failurePrefix.isEmpty() ? QStringLiteral("Unknown exception: ") : failurePrefix;
    tixoDebugPrint(prefix + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

// Reads one answer into the working values on a worker; throws when the
// page cannot be read.
QCoro::Task<PreviewWork> readAnswer(PreviewWork work, PreviewAnswer answer) {
  const QString charset = getCharset(answer.headers);
  // The job holds its own copies of the working values, the body and the charset, so it does not
  // depend on this coroutine's locals. A reading error comes back as text in the outcome and is
  // turned into an exception on the awaiting side.
  auto reading = QtConcurrent::run(
      [work, body = answer.body, charset]() { return decodeAndReadPage(work, body, charset); });
  PageReadOutcome outcome = co_await reading;
  if (!outcome.error.isEmpty()) throw std::runtime_error(utf8(outcome.error));
  tixoDebugPrint(QStringLiteral("결과 title: ") + outcome.work.title + QStringLiteral(" image: ") +
                 outcome.work.picture);
  co_return outcome.work;
}

// The requests made while the title or the picture is missing, in order.
struct ExtraRequest {
  const char* label;
  PreviewHeaderSet set;
};
constexpr ExtraRequest kExtraRequests[] = {{"#1", PreviewHeaderSet::B},
                                           {"#3", PreviewHeaderSet::B},
                                           {"#4", PreviewHeaderSet::C},
                                           {"#5", PreviewHeaderSet::D}};

// The description does not count: a page with a title and a picture but no description causes no
// further request.
bool needsMore(const PreviewWork& work) { return work.title.isEmpty() || work.picture.isEmpty(); }

// Adjusts title and picture by the two parts of the type, compared upper-cased. "image/png" makes
// the address itself the picture, and "application/pdf" sets a fixed document title and clears the
// picture. With fewer than two parts nothing is changed.
void classify(const QStringList& mimetype, const QString& address, PreviewWork& work) {
  if (mimetype.size() < 2) return;
  const QString first = mimetype.first().toUpper();
  if (first == QLatin1String("IMAGE")) {
    work.picture = address;
    return;
  }
  if (first != QLatin1String("APPLICATION")) return;  // VIDEO, SOUND, AUDIO and others: unchanged
  const QString last = mimetype.last().toUpper();
  static const QStringList documents{QStringLiteral("PDF"), QStringLiteral("WORD"), QStringLiteral("DOC")};
  static const QStringList hangul{QStringLiteral("HWP"), QStringLiteral("HWPX"), QStringLiteral("X-HWP"),
                                  QStringLiteral("X-HWPX")};
  static const QStringList untouched{QStringLiteral("ZIP"), QStringLiteral("ARJ"), QStringLiteral("SOUND"),
                                     QStringLiteral("AUDIO")};
  if (documents.contains(last)) {
    work.title = QStringLiteral("도큐먼트");
    work.picture.clear();
  } else if (hangul.contains(last)) {
    work.title = QStringLiteral("한글문서");
    work.picture.clear();
  } else if (untouched.contains(last)) {
    // nothing changes
  } else if (last == QLatin1String("OCTET-STREAM")) {
    work.title = address.mid(address.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
  } else {
    work.picture = address;
  }
}

}  // namespace

QCoro::Task<tixo::Json> scrapeOGTags(QString text) {
  QString address = formatURL(text);
  tixoDebugPrint(QStringLiteral("scrapeOGTags(): input: ") + text + QStringLiteral(" formattedURL: ") +
                 address);

  auto https = firstRequest(address, QStringLiteral("HTTPS response: "), QString());
  std::optional<PreviewAnswer> answer = co_await https;
  tixoDebugPrint(QStringLiteral("main_response: ") + describe(answer));

  // A missing answer and a status other than 200 both lead to the second request. From here on the
  // address is the one made with useHttp, even if that request fails too.
  if (!answer || answer->status != 200) {
    address = formatURL(text, FormatUrlOptions::http());
    auto http = firstRequest(address, QStringLiteral("HTTP response: "),
                             QStringLiteral("Failed to fetch data over HTTP: "));
    std::optional<PreviewAnswer> second = co_await http;
    // When the second request fails, a first answer with another status is kept and still read as
    // a page below.
    if (second) answer = std::move(second);
  }

  QStringList mimetype;
  if (answer && answer->status == 200) {
    QByteArray contentType = tixo::api::headerValue(answer->headers, "content-type");
    // Content is examined only when the header value is null; a header that is present decides the
    // type itself.
    if (contentType.isNull()) {
      const QString found = mimeTypeFromContent(text, answer->body);
      tixoDebugPrint(QStringLiteral("MIME type from content: ") +
                     (found.isEmpty() ? QStringLiteral("null") : found));
      if (!found.isEmpty()) contentType = found.toUtf8();
    }
    // "image/png" becomes {"image", "png"}. Without a type the list stays empty, which means the
    // page path below and an empty "mimetype" in the record.
    if (!contentType.isNull()) mimetype = QString::fromUtf8(contentType).split(QLatin1Char('/'));
  }

  PreviewWork work;
  work.pageAddress = address;

  static const QStringList fileKinds{QStringLiteral("image"), QStringLiteral("video"),
                                     QStringLiteral("application")};
  // The emptiness test has to come first, since first() may not be called on an empty list.
  const bool isFile = !mimetype.isEmpty() && fileKinds.contains(mimetype.first());
  if (isFile) {
    tixoDebugPrint(QStringLiteral("THIS IS FILE DATA!"));
  } else {
    if (answer) {
      auto reading = readAnswer(work, *answer);
      work = co_await reading;
    }
    // No fallback here: a failure of one of these ends the preview.
    for (const ExtraRequest& extra : kExtraRequests) {
      if (!needsMore(work)) break;
      tixoDebugPrint(QString::fromLatin1(extra.label));
      auto fetching = fetchPreviewPage(address, extra.set);
      PreviewAnswer more = co_await fetching;
      auto reading = readAnswer(work, std::move(more));
      work = co_await reading;
    }
  }

  // Stays empty when there is no picture or the probe throws; the record then carries null for
  // "image" and the preview goes on.
  std::optional<api::dio_helper::ImageProbeResult> image;
  if (!work.picture.isEmpty()) {
    try {
      auto probing =
          api::dio_helper::getImageSizeAndEdgeColor(lib_veko_data_foundation::checkUrl(work.picture),
                                                    /*withoutCredential=*/true);
      image = co_await probing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("getImageSizeAndEdgeColor failed: ") + QString::fromUtf8(e.what()));
    }
  }

  classify(mimetype, address, work);

  if (work.homepage.isEmpty()) work.homepage = extractMainHomepage(address);

  tixo::Json record = tixo::Json::object();
  // Form C joins Hangul sent as separate jamo into whole syllables, so the same title has the same
  // bytes whichever form the page used.
  record["title"] = utf8(work.title.normalized(QString::NormalizationForm_C));
  record["description"] = utf8(work.description.normalized(QString::NormalizationForm_C));
  tixo::Json types = tixo::Json::array();
  for (const QString& part : mimetype) types.push_back(utf8(part));
  record["mimetype"] = std::move(types);
  record["url"] = utf8(address);
  // An address that is relative, has another scheme or carries a fragment is stored as the empty
  // text.
  record["homepage"] = utf8(isValidUrl(work.homepage) ? work.homepage : QString());
  record["thumbimage"] = utf8(isValidUrl(work.picture) ? work.picture : QString());
  record["image"] = image ? image->toJson() : tixo::Json(nullptr);

  if (isFile) {
    const std::optional<QString> decoded = decodeFull(isValidUrl(address) ? address : QString());
    if (decoded) {
      record["title"] = utf8(decoded->mid(decoded->lastIndexOf(QLatin1Char('/')) + 1).trimmed());
      record["extension"] = utf8(decoded->mid(decoded->lastIndexOf(QLatin1Char('.')) + 1).trimmed());
    }
  }
  co_return record;
}

QCoro::Task<QList<tixo::Json>> setlinkData(QStringList addresses) {
  QList<tixo::Json> records;
  try {
    // Previews run one after another, which keeps the records in address order but adds up their
    // waiting times. An exception from one of them skips the remaining addresses and discards the
    // records already collected.
    for (const QString& address : addresses) {
      auto scraping = scrapeOGTags(formatURL(address));
      tixo::Json record = co_await scraping;
      records.append(std::move(record));
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error fetching link data: ") + QString::fromUtf8(e.what()));
    co_return QList<tixo::Json>{};
  }
  co_return records;
}

QCoro::Task<std::optional<QString>> extractReadableSummary(QString address) {
  // The helper is a local of the coroutine, so it stays alive until the awaited extraction ends.
  // Unlike in setlinkData, an exception passes on to the caller.
  tixo::api::HttpHelper helper;
  auto extracting = helper.webPageExtract(address, models::model_hooks::loggedInUser()->userCode);
  std::optional<QString> summary = co_await extracting;
  co_return summary;
}

}  // namespace tixo::foundation::lib_veko_data_web
