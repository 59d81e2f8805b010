#include "families/thumbnails.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace tixo::service::thumbnails {

namespace {

// A poster frame is read within this long, or the video has none.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
// QImageReader's allocation bound for one source picture, in MiB.
constexpr int kDecodeLimitMiB = 256;

QByteArray png(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

QSize scaledTo(const QSize& natural, int width) {
  if (!natural.isValid() || natural.isEmpty()) return {};
  int w = width > 0 ? std::min(width, natural.width()) : natural.width();
  int h = int(qint64(natural.height()) * w / natural.width());
  if (std::max(w, h) > kMaxSide) {
    const QSize capped = QSize(w, h).scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
    w = capped.width();
    h = capped.height();
  }
  return QSize(std::max(1, w), std::max(1, h));
}

QImage fromPicture(const QString& path, int width) {
  QImageReader reader(path);
  reader.setAllocationLimit(kDecodeLimitMiB);
  reader.setAutoTransform(true);
  const QSize size = scaledTo(reader.size(), width);
  if (size.isValid()) reader.setScaledSize(size);
  // The first frame of an animated picture is its still.
  return reader.read();
}

// The rendered size of a page of that shape at that width, bounded to
// kMaxSide on its longer side as every thumbnail is (a page 1 point wide
// and 2000 high is no reason for a picture of half a million rows).
QSize pageSize(const QSizeF& points, int width) {
  if (!(points.width() > 0) || !(points.height() > 0)) return {};
  const double w = width > 0 ? width : 256;
  const double h = w * points.height() / points.width();
  const double scale = std::min(1.0, double(kMaxSide) / std::max(w, h));
  return QSize(std::clamp(int(w * scale), 1, kMaxSide), std::clamp(int(h * scale), 1, kMaxSide));
}

QImage fromPdf(const QString& path, int width) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
  const QSize size = pageSize(document.pagePointSize(0), width);
  if (!size.isValid()) return {};
  QImage page = document.render(0, size);
  if (page.isNull()) return {};
  // Pages are drawn on white, as paper.
  QImage out(page.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  {
    QPainter p(&out);
    p.drawImage(0, 0, page);
  }
  return out;
}

// The poster's size, set on the pipeline's size filter once the decoder
// names the video's own size: the frame is scaled in the pipeline, in the
// decoder's format, before it is converted and handed over, so what leaves
// the pipeline is the thumbnail's size, never the video's.
struct PosterSizing {
  GstElement* size = nullptr;  // the caps filter after the scaler
  int width = 0;               // the kind's width (0: the poster's own)
};

// Decoders found for the source decode on one thread: a frame decoder's
// threads each hold frames of the video's own size.
void decodeOnOneThread(GstBin*, GstBin*, GstElement* element, gpointer) {
  GstElementFactory* factory = gst_element_get_factory(element);
  const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
  if (name && g_str_has_prefix(name, "avdec_") &&
      g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
    g_object_set(element, "max-threads", 1, nullptr);
}

GstPadProbeReturn sizePoster(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
  int w = 0;
  int h = 0;
  if (!s || !gst_structure_get_int(s, "width", &w) || !gst_structure_get_int(s, "height", &h)) {
    return GST_PAD_PROBE_OK;
  }
  // Shown with square pixels: a wide-pixel video's poster is as wide as it
  // shows.
  int parN = 1;
  int parD = 1;
  if (gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) && parN > 0 && parD > 0)
    w = int(std::clamp<qint64>(qint64(w) * parN / parD, 1, 1 << 20));
  const auto* sizing = static_cast<const PosterSizing*>(data);
  const QSize poster = scaledTo(QSize(w, h), sizing->width);
  if (!poster.isValid()) return GST_PAD_PROBE_OK;
  GstCaps* sized =
      gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, poster.width(), "height", G_TYPE_INT,
                          poster.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
  g_object_set(sizing->size, "caps", sized, nullptr);
  gst_caps_unref(sized);
  return GST_PAD_PROBE_OK;
}

QImage fromVideo(const QString& path, int width) {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(
      // The first converter passes the decoder's frames through untouched
      // unless the scaler cannot take their format.
      "uridecodebin name=source ! videoconvert ! videoscale name=scale add-borders=false ! "
      "capsfilter name=size ! videoconvert ! video/x-raw,format=RGBA ! "
      "appsink name=sink sync=false max-buffers=1",
      &error);
  if (!pipeline) {
    if (error) g_error_free(error);
    return {};
  }
  if (error) g_error_free(error);
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
  GstElement* scale = gst_bin_get_by_name(GST_BIN(pipeline), "scale");
  GstElement* size = gst_bin_get_by_name(GST_BIN(pipeline), "size");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  PosterSizing sizing{size, width};
  QImage frame;
  GstPad* scaleInput = scale ? gst_element_get_static_pad(scale, "sink") : nullptr;
  if (source && size && sink && scaleInput) {
    gst_pad_add_probe(scaleInput, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, sizePoster, &sizing, nullptr);
    g_signal_connect(source, "deep-element-added", G_CALLBACK(decodeOnOneThread), nullptr);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    g_object_set(source, "uri", uri.constData(), nullptr);
    // Paused, the pipeline prerolls the first frame; a file that is no video
    // fails the state change at once.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    const GstStateChangeReturn paused = gst_element_get_state(pipeline, nullptr, nullptr, kPrerollTimeout);
    GstSample* sample = paused == GST_STATE_CHANGE_FAILURE
                            ? nullptr
                            : gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), GST_SECOND);
    if (sample) {
      GstCaps* caps = gst_sample_get_caps(sample);
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      int w = 0;
      int h = 0;
      if (caps) {
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(s, "width", &w);
        gst_structure_get_int(s, "height", &h);
      }
      GstMapInfo map;
      // The sizes the pipeline was given: a frame of any other size is not
      // taken.
      if (buffer && w > 0 && h > 0 && std::max(w, h) <= kMaxSide &&
          gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const qsizetype stride = qsizetype(map.size) / h;
        if (stride >= qsizetype(w) * 4) {
          frame = QImage(map.data, w, h, int(stride), QImage::Format_RGBA8888).copy();
        }
        gst_buffer_unmap(buffer, &map);
      }
      gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
  }
  if (scaleInput) gst_object_unref(scaleInput);
  for (GstElement* element : {source, scale, size, sink})
    if (element) gst_object_unref(element);
  gst_object_unref(pipeline);
  return frame;
}

}  // namespace

Kind kindOf(const QString& type) {
  static const QRegularExpression videoWidth(QStringLiteral("^video_thumb_w(\\d{2,4})$"));
  if (type == QLatin1String("chat_thumb_w128")) return {Kind::Source::picture, 128};
  if (type == QLatin1String("chat_thumb_w256")) return {Kind::Source::picture, 256};
  if (type == QLatin1String("meal_thumb")) return {Kind::Source::picture, 256};  // "meal" is the photo itself
  if (type == QLatin1String("pdf_thumb")) return {Kind::Source::pdf, 256};
  if (type == QLatin1String("video_thumb")) return {Kind::Source::video, 0};
  const QRegularExpressionMatch m = videoWidth.match(type);
  if (m.hasMatch()) return {Kind::Source::video, std::min(kMaxSide, m.captured(1).toInt())};
  return {};
}

QByteArray make(const Kind& kind, const QString& path) {
  switch (kind.source) {
    case Kind::Source::picture:
      return png(fromPicture(path, kind.width));
    case Kind::Source::pdf:
      return png(fromPdf(path, kind.width));
    case Kind::Source::video:
      return png(fromVideo(path, kind.width));
    case Kind::Source::none:
      break;
  }
  return {};
}

namespace {

// The thumbnails' own workers and what waits for them; used on the
// service's thread only (the workers report back through the event loop).
struct Work {
  QThreadPool pool;
  int queued = 16;  // beyond the workers
  // The exchanges waiting for each piece of work, by its key, with how
  // each is to be answered.
  using Waiter = std::pair<QPointer<server::HttpExchange>, Answer>;
  QHash<QString, QList<Waiter>> waiting;
};

Work& work() {
  static Work* w = [] {
    auto* made = new Work;
    made->pool.setMaxThreadCount(2);
    return made;
  }();
  return *w;
}

void answerThumbnail(server::HttpExchange& exchange, const QByteArray& bytes, const Kind& kind,
                     const QString& path, const QByteArray& originalType) {
  if (!bytes.isEmpty()) {
    server::HttpResponse response;
    response.headers = {{"Content-Type", "image/png"}};
    response.body = bytes;
    exchange.respond(std::move(response));
  } else if (kind.source == Kind::Source::picture) {
    // Not a picture we can scale: the file as it is.
    exchange.respond(server::HttpResponse::file(path, originalType));
  } else {
    exchange.respond(server::HttpResponse::json(R"({"error":"no_thumbnail"})", 404));
  }
}

}  // namespace

void setWorkLimits(int workers, int queued) {
  work().pool.setMaxThreadCount(std::max(1, workers));
  work().queued = std::max(0, queued);
}

void onPool(server::HttpExchange& exchange, const QString& key, std::function<QByteArray()> make,
            Answer answer) {
  Work& w = work();
  if (const auto making = w.waiting.find(key); making != w.waiting.end()) {
    making->append({QPointer<server::HttpExchange>(&exchange), std::move(answer)});
    return;
  }
  if (w.waiting.size() >= w.pool.maxThreadCount() + w.queued) {
    server::HttpResponse busy = server::HttpResponse::json(R"({"error":"busy"})", 503);
    busy.headers.append({"Retry-After", "1"});
    exchange.respond(std::move(busy));
    return;
  }
  w.waiting.insert(key, {{QPointer<server::HttpExchange>(&exchange), std::move(answer)}});
  w.pool.start([key, make = std::move(make)] {
    const QByteArray result = make();
    // Back on the service's thread, where the exchanges live (or are gone).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [key, result] {
          const QList<Work::Waiter> waiters = work().waiting.take(key);
          for (const auto& [waiter, answerIt] : waiters) {
            if (waiter) answerIt(*waiter, result);
          }
        },
        Qt::QueuedConnection);
  });
}

void respond(server::HttpExchange& exchange, const QString& type, const QString& path,
             const QString& thumbsDir, const QByteArray& originalType) {
  const Kind kind = kindOf(type);
  if (kind.source == Kind::Source::none) {
    exchange.respond(server::HttpResponse::file(path, originalType));
    return;
  }
  const QString kept =
      QDir(thumbsDir).filePath(QFileInfo(path).fileName() + QLatin1Char('.') + type + ".png");
  if (QFileInfo::exists(kept)) {
    exchange.respond(server::HttpResponse::file(kept, "image/png"));
    return;
  }
  onPool(
      exchange, kept,
      [kind, path, kept, thumbsDir] {
        const QByteArray bytes = make(kind, path);
        if (!bytes.isEmpty() && QDir().mkpath(thumbsDir)) {
          QSaveFile file(kept);
          if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) file.commit();
        }
        return bytes;
      },
      [kind, path, originalType](server::HttpExchange& waiter, const QByteArray& bytes) {
        answerThumbnail(waiter, bytes, kind, path, originalType);
      });
}

}  // namespace tixo::service::thumbnails
