/*
 * Supplies the bubbles' pictures, SVG drawings and GIF frames by address without making the
 * painter wait. A request answers at once with a state and, once loaded, an image; the first
 * request for an address starts a detached coroutine that gets a local file, has stills decoded on
 * a small thread pool, stores the outcome in this object's tables and emits changed, so that the
 * caller asks again. The coroutines hold the source through a QPointer and check it after each
 * wait, since it may be destroyed meanwhile. Separately, a message's downloaded image copy is
 * matched with the path remembered in preferences.
 */
#include "bubble/bubble_media.h"

#include "bubble/bubble_inputs.h"

#include "api/download_cached.h"
#include "api/forever_cache_manager.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_keys.h"
#include "foundation/worker_pools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMovie>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tixo::bubble {

namespace {

// An SVG file larger than this is not a preview drawing.
constexpr qint64 kMaxSvgBytes = 4 * 1024 * 1024;
// QImageReader's allocation bound for one picture, in MiB.
constexpr int kDecodeAllocationLimitMiB = 64;

// The bubbles' decodes run on two threads of their own: a screen of photos
// decodes in parallel without a memory pool per thread of the process-wide
// pool holding freed picture memory.
QThreadPool& decodePool() {
  // A heap object behind a static pointer: static teardown does not run the pool's destructor,
  // which would wait for running decodes.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    tixo::worker_pools::track(p);
    p->setMaxThreadCount(2);
    return p;
  }();
  return *pool;
}

QString imageCacheKey() { return tixo::prefs::kChatImageCache.name.toString(); }

// Runs on a decode thread. A missing, unreadable or oversized file gives a null image, which
// fetchSvg records as failed; the size is checked before any bytes are read.
QImage renderSvgFile(const QString& path, int side) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSvgBytes) return {};
  return renderSvg(file.readAll(), side);
}

// Drops the oldest entries of a table beyond its bound.
template <typename Table, typename Drop>
void bound(Table& table, QList<QString>& order, int max, Drop drop) {
  // The order list runs by insertion, not by last use, so an entry that is still being drawn can
  // be dropped; its next request starts it afresh. A key must be appended to the list whenever it
  // is inserted in the table, or it is never trimmed.
  while (order.size() > max) {
    const QString oldest = order.takeFirst();
    auto it = table.find(oldest);
    if (it == table.end()) continue;
    drop(it.value());
    table.erase(it);
  }
}

}  // namespace

QImage renderSvg(const QByteArray& bytes, int side) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "svg");
  const QSize natural = reader.size();
  if (!natural.isValid() || natural.isEmpty()) return {};
  // Fits the drawing into a side x side square, enlarging small ones too: with side 100, a 200 x
  // 100 drawing becomes 100 x 50 and a 20 x 20 one 100 x 100.
  reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct NetworkPictureSource::Movie {
  std::unique_ptr<QMovie> movie;
  State state = State::loading;
};

struct NetworkPictureSource::Drawing {
  State state = State::loading;
  QImage image;
};

// The cache's budget is in KiB, so load() must give each image's cost in the same unit.
NetworkPictureSource::NetworkPictureSource(QObject* parent) : PictureSource(parent), decoded_(kMemoryKiB) {}

// Physical pixels for the widest content, rounded up. Without a GUI application there is no device
// ratio to ask for, and 1 is used.
int NetworkPictureSource::decodedWidth() {
  const qreal dpr = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                        ? std::max<qreal>(1, qGuiApp->devicePixelRatio())
                        : 1;
  return int(std::ceil(kBaseContentWidth * dpr));
}

NetworkPictureSource::~NetworkPictureSource() = default;

QImage decodeScaled(const QString& path, int maxWidth, int maxHeight) {
  QImageReader reader(path);
  // This is a static setting of QImageReader, so it holds for other readers in the process as
  // well. At 4 bytes a pixel, 64 MiB is 4096 x 4096.
  reader.setAllocationLimit(kDecodeAllocationLimitMiB);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Only shrinks: under a 1000 x 1000 bound, 4000 x 3000 is read as 1000 x 750, while 300 x 200
  // keeps its size. A file whose size can't be told up front is read unscaled.
  if (size.isValid() && (size.width() > maxWidth || size.height() > maxHeight)) {
    reader.setScaledSize(size.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

PictureSource::Picture NetworkPictureSource::picture(const QString& address) {
  if (address.isEmpty() || failed_.contains(address)) return {State::failed, {}};
  if (const QImage* held = decoded_.object(address)) return {State::loaded, *held};
  // Repaints ask again while a load is running; the set keeps one load per address.
  if (!loading_.contains(address)) {
    loading_.insert(address);
    tixo::detach(load(QPointer<NetworkPictureSource>(this), address), QStringLiteral("bubble picture"));
  }
  return {State::loading, {}};
}

QCoro::Task<std::optional<QString>> NetworkPictureSource::localFile(QString address) {
  auto stream = ForeverCacheManager::instance().getFileStream(address, false);
  for (;;) {
    auto reading = stream->next();
    std::optional<tixo::api::FileCacheEvent> event = co_await reading;
    if (!event) break;
    if (event->kind == tixo::api::FileCacheEvent::Kind::Error) {
      tixoDebugDIO(QStringLiteral("picture not loaded: ") + event->error);
      // An error event does not end the search, as the stream may still deliver a file. Only the
      // end of the stream gives nullopt.
      continue;
    }
    if (event->kind == tixo::api::FileCacheEvent::Kind::File) co_return event->file.file;
  }
  co_return std::nullopt;
}

QCoro::Task<> NetworkPictureSource::load(QPointer<NetworkPictureSource> self, QString address) {
  auto finding = self->localFile(address);
  const std::optional<QString> path = co_await finding;
  if (!self) co_return;
  QImage image;
  if (path) {
    auto decoding = QtConcurrent::run(&decodePool(), decodeScaled, *path, decodedWidth(), decodedHeight());
    image = co_await decoding;
    if (!self) co_return;
    ++self->decodes_;
  }
  // Tables are updated before the signal, so a listener calling picture() from it sees the outcome
  // instead of loading.
  self->loading_.remove(address);
  if (image.isNull()) {
    // A failed address isn't tried again until the set fills up; clearing it then gives every
    // address in it another attempt.
    if (self->failed_.size() >= kMaxFailed) self->failed_.clear();
    self->failed_.insert(address);
  } else {
    // A 500 x 400 image takes 800000 bytes and costs 781. The minimum of 1 keeps tiny images from
    // counting as free.
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    self->decoded_.insert(address, new QImage(std::move(image)), kib);
  }
  Q_EMIT self->changed(address);
}

PictureSource::Picture NetworkPictureSource::svg(const QString& address, int side) {
  if (address.isEmpty()) return {State::failed, {}};
  // The side is part of the key, so one address drawn at two sizes has two entries.
  const QString key = address + u'#' + QString::number(side);
  auto it = svgs_.constFind(key);
  if (it == svgs_.cend()) {
    svgs_.insert(key, std::make_shared<Drawing>());
    svgOrder_.append(key);
    bound(svgs_, svgOrder_, kMaxSvgs, [](const std::shared_ptr<Drawing>&) {});
    tixo::detach(fetchSvg(QPointer<NetworkPictureSource>(this), address, side), QStringLiteral("bubble svg"));
    // Looked up again because inserting, trimming and the started task can all change the table.
    it = svgs_.constFind(key);
    if (it == svgs_.cend()) return {State::loading, {}};
  }
  return {(*it)->state, (*it)->image};
}

QCoro::Task<> NetworkPictureSource::fetchSvg(QPointer<NetworkPictureSource> self, QString address, int side) {
  const QString key = address + u'#' + QString::number(side);
  auto finding = self->localFile(address);
  const std::optional<QString> path = co_await finding;
  if (!self) co_return;
  QImage image;
  if (path) {
    auto rendering = QtConcurrent::run(&decodePool(), renderSvgFile, *path, side);
    image = co_await rendering;
    if (!self) co_return;
  }
  auto it = self->svgs_.find(key);
  // The entry may have been trimmed during the fetch; the result is then dropped without a signal.
  if (it == self->svgs_.end()) co_return;
  (*it)->image = image;
  (*it)->state = image.isNull() ? State::failed : State::loaded;
  if (image.isNull()) tixoDebugPrint(QStringLiteral("SVG Not Found ") + address);
  Q_EMIT self->changed(address);
}

PictureSource::Picture NetworkPictureSource::movieFrame(const QString& addressOrFile) {
  if (addressOrFile.isEmpty()) return {State::failed, {}};
  auto it = movies_.constFind(addressOrFile);
  if (it == movies_.cend()) {
    movies_.insert(addressOrFile, std::make_shared<Movie>());
    movieOrder_.append(addressOrFile);
    // The start task may still share a trimmed movie, so playback is stopped explicitly.
    bound(movies_, movieOrder_, kMaxMovies, [](const std::shared_ptr<Movie>& m) {
      if (m->movie) m->movie->stop();
    });
    tixo::detach(startMovie(QPointer<NetworkPictureSource>(this), addressOrFile),
                 QStringLiteral("bubble gif"));
    it = movies_.constFind(addressOrFile);
    if (it == movies_.cend()) return {State::loading, {}};
  }
  const Movie& m = **it;
  if (m.state != State::loaded || !m.movie) return {m.state, {}};
  // The frame showing now; every frameChanged is passed on as changed, which brings the caller
  // back for the next one.
  return {State::loaded, m.movie->currentImage()};
}

QCoro::Task<> NetworkPictureSource::startMovie(QPointer<NetworkPictureSource> self, QString address) {
  QString path;
  // An existing absolute path is played directly; anything else goes through the file cache.
  if (QFileInfo(address).isAbsolute() && QFileInfo::exists(address)) {
    path = address;
  } else {
    auto finding = self->localFile(address);
    const std::optional<QString> found = co_await finding;
    if (!self) co_return;
    path = found.value_or(QString());
  }
  auto it = self->movies_.find(address);
  if (it == self->movies_.end()) co_return;
  std::shared_ptr<Movie> movie = *it;
  auto player = std::make_unique<QMovie>(path, QByteArray("gif"));
  if (path.isEmpty() || !player->isValid()) {
    movie->state = State::failed;
    Q_EMIT self->changed(address);
    co_return;
  }
  // With the source as context object, the connection ends with it, so the raw pointer in the
  // lambda can't outlive it.
  QObject::connect(player.get(), &QMovie::frameChanged, self.data(),
                   [s = self.data(), address] { Q_EMIT s->changed(address); });
  // Player and state are set before start(), which can signal the first frame at once; a listener
  // then already finds the movie loaded.
  movie->movie = std::move(player);
  movie->state = State::loaded;
  movie->movie->start();
  Q_EMIT self->changed(address);
}

void NetworkPictureSource::resolveCachedFile(const ChatMessagePtr& message, const QString& imageFile) {
  if (!message || imageFile.isEmpty()) return;
  // One attempt per message and source, whatever its outcome: room r1 with message m5 gives
  // "r1|m5", and later calls with that key return early.
  const QString key = message->roomcode + u'|' + message->code;
  if (resolved_.contains(key)) return;
  resolved_.insert(key);
  tixo::detach(resolve(QPointer<NetworkPictureSource>(this), message, imageFile),
               QStringLiteral("bubble cached image"));
}

QCoro::Task<> NetworkPictureSource::resolve(QPointer<NetworkPictureSource> self, ChatMessagePtr message,
                                            QString imageFile) {
  namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
  const QString stored = prefs::getVekoPreferString(imageCacheKey(), message->roomcode, message->code);
  // The remembered path takes precedence over the one in the message, so it is copied in before
  // the path is checked.
  if (!stored.isEmpty()) message->editExtras().cachedFilePath = stored;
  const std::optional<QString> held = message->extras().cachedFilePath;
  if (!held || held->isEmpty()) {
    auto fetching = api::dio_helper::getCachedFileFromUrl(imageFile);
    const std::optional<QString> path = co_await fetching;
    // A failed fetch leaves message and preferences untouched and emits nothing.
    if (!path) co_return;
    message->editExtras().cachedFilePath = *path;
    prefs::setVekoPreferString(imageCacheKey(), message->roomcode, message->code, *path);
  } else if (!QFileInfo::exists(*held)) {
    // A copy that is gone is forgotten: the picture comes from the network.
    message->editExtras().cachedFilePath.reset();
    prefs::removeVekoPreferRecord(imageCacheKey(), message->roomcode, message->code);
  }
  // Only the signal needs the source; the message and preferences are updated even if it is gone.
  // It carries the image's address, not the local path.
  if (self) Q_EMIT self->changed(imageFile);
}

}  // namespace tixo::bubble
