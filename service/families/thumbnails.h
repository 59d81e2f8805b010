#pragma once
// The smaller pictures "/getimage" answers for its thumbnail kinds instead
// of the stored original: chat pictures 128 and 256 wide
// (chat_thumb_w128, chat_thumb_w256), meal photos 256 wide (meal_thumb),
// the first page of a PDF (pdf_thumb,
// rendered with QtPdf), a video's poster frame (video_thumb, and
// video_thumb_wN at N wide, through GStreamer). Each is made once and kept
// beside the stored files; later requests get the kept PNG. Member pictures
// have their own copies (picture_thumbs.h).
//
// Every kind is bounded to kMaxSide on its longer side, whatever the
// source's shape; a picture is decoded at that size, a video's frame scaled
// to it inside the GStreamer pipeline, so that what leaves the pipeline is
// never the video's own size. They are made on a pool of their own with a bounded
// queue: requests for a thumbnail already being made wait for that one, and
// past the queue a request is answered 503 with Retry-After, so a burst of
// renders neither takes the service's other work nor grows without end.

#include "http/http_exchange.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tixo::service::thumbnails {

// The width a thumbnail kind is made at; 0 for a kind that is served as the
// original (and for "video_thumb", which keeps the poster's own size up to
// kMaxSide).
struct Kind {
  enum class Source { none, picture, pdf, video };
  Source source = Source::none;
  int width = 0;
};
Kind kindOf(const QString& type);
inline constexpr int kMaxSide = 1024;

// The thumbnail of the file as PNG bytes, empty when it cannot be made.
// Safe on any thread.
QByteArray make(const Kind& kind, const QString& path);

// How many thumbnails are made at once, and how many more may wait for a
// worker (the service's options; call before the first request).
void setWorkLimits(int workers, int queued);

// How a request waiting for work of the pool is answered, with what the
// work made; on the service's thread.
using Answer = std::function<void(server::HttpExchange& exchange, const QByteArray& made)>;
// Runs make() on the thumbnails' pool for the exchange (joined with the
// requests already waiting for the same key), then answer() for each of
// them still there; past the queue the exchange is answered 503 with
// Retry-After. The member pictures' copies (picture_thumbs.h) are made
// this way too.
void onPool(server::HttpExchange& exchange, const QString& key, std::function<QByteArray()> make,
            Answer answer);

// Answers the exchange with the thumbnail of the stored file at path (kept
// under thumbsDir by its name and kind); a file of a picture kind that does
// not decode is served as it is, a PDF or video without a picture answers
// 404.
void respond(server::HttpExchange& exchange, const QString& type, const QString& path,
             const QString& thumbsDir, const QByteArray& originalType);

}  // namespace tixo::service::thumbnails
