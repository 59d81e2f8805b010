/*
 * Brings a picture from an address to a decoded image without blocking the caller. load() answers
 * from the in-memory table when it can; otherwise it starts run(), a coroutine that reads events
 * from a file cache, has each file decoded on a worker thread and reports through setLoaded() or
 * setFailed(). The table and the in-flight count are shared by all NetworkPicture objects and have
 * no lock, so they must stay on one thread. A generation number, raised by each new load, lets an
 * outdated run notice that its result is no longer wanted.
 */
#include "widgets/profile_thumbnail_loader.h"

#include "api/file_cache.h"
#include "api/forever_cache_manager.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"

#include <QCache>
#include <QImageReader>
#include <QPointer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::widgets {

namespace {

// Decoded pictures kept in memory, weighed in kilobytes: a screen of avatars
// and list pictures without holding the whole disk cache in memory.
constexpr qsizetype kMemoryCacheKiB = 48 * 1024;
// Larger pictures are scaled down while decoding; list pictures never show
// larger than this on a side, and a huge upload must not fill the memory.
constexpr int kMaxDecodedSide = 1024;
// QImageReader's allocation bound for one picture, in MiB.
constexpr int kDecodeAllocationLimitMiB = 64;

// A 1024 x 1024 picture at 4 bytes a pixel weighs 4096 KiB, so twelve of them fill the table.
// QCache owns its entries and drops the least recently used ones when space runs out.
QCache<QString, QImage>& memoryCache() {
  static QCache<QString, QImage> cache(kMemoryCacheKiB);
  return cache;
}

// The prefix keeps entries of the two file caches apart when they hold the same address.
QString cacheKey(const QString& address, PictureCache cache) {
  return (cache == PictureCache::longLived ? QStringLiteral("F|") : QStringLiteral("G|")) + address;
}

tixo::api::FileCache& fileCache(PictureCache cache) {
  if (cache == PictureCache::general) return tixo::api::FileCache::general();
  return ForeverCacheManager::instance();
}

// Runs on a worker thread.
QImage decodeFile(const QString& path) {
  QImageReader reader(path);
  // In Qt this limit is static and applies to the whole process, not just this reader. A picture
  // needing more fails to read and comes back null.
  reader.setAllocationLimit(kDecodeAllocationLimitMiB);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The size comes without decoding the pixels; 4000 x 3000 becomes 1024 x 768. When the format
  // reports no size, the picture is decoded unscaled and only the allocation limit bounds it.
  if (size.isValid() && (size.width() > kMaxDecodedSide || size.height() > kMaxDecodedSide)) {
    reader.setScaledSize(size.scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

NetworkPicture::NetworkPicture(QObject* parent) : QObject(parent) {}

NetworkPicture::~NetworkPicture() = default;

void NetworkPicture::clearMemoryCache() { memoryCache().clear(); }

namespace {
int inFlight = 0;
}  // namespace

int NetworkPicture::loadsInFlight() { return inFlight; }

void NetworkPicture::load(const QString& address, PictureCache cache) {
  // The idle test lets a first load("") through, although address_ is empty from the start. A
  // failed address is not tried again here, and the cache argument is not compared.
  if (address == address_ && state_ != State::idle) return;
  address_ = address;
  // Raised before the early returns, so that an older run is also dropped when the new address is
  // empty or already in memory.
  ++generation_;
  image_ = QImage();
  arrivedAtMs_ = 0;
  if (address.isEmpty()) {
    setFailed();
    return;
  }
  if (const QImage* known = memoryCache().object(cacheKey(address, cache))) {
    setLoaded(*known, true);
    return;
  }
  state_ = State::loading;
  Q_EMIT stateChanged();
  tixo::detach(run(this, address, cache, generation_), QStringLiteral("NetworkPicture.load"));
}

// Static, with its arguments taken by value, because the coroutine can outlive both the object and
// the caller's variables.
QCoro::Task<> NetworkPicture::run(NetworkPicture* self, QString address, PictureCache cache,
                                  quint64 generation) {
  QPointer<NetworkPicture> guard(self);
  ++inFlight;
  const auto ended = qScopeGuard([] { --inFlight; });
  auto stream = fileCache(cache).getFileStream(address, false);
  bool shown = false;
  for (;;) {
    auto reading = stream->next();
    std::optional<tixo::api::FileCacheEvent> event = co_await reading;
    // Needed after each co_await, since the object may have been deleted or given another address
    // meanwhile. After loading A and then B, the run for A holds 1, finds 2 and ends without
    // touching the picture. The null test must come first.
    if (!guard || guard->generation_ != generation) co_return;
    if (!event) break;
    if (event->kind == tixo::api::FileCacheEvent::Kind::Error) {
      tixoDebugDIO(QStringLiteral("picture not loaded: ") + event->error);
      // An error does not end the loop: a file may come before or after it. Failure is decided
      // once, when the stream has ended with nothing shown.
      continue;
    }
    if (event->kind != tixo::api::FileCacheEvent::Kind::File) continue;
    const QString path = event->file.file;
    auto decoding = QtConcurrent::run(decodeFile, path);
    QImage image = co_await decoding;
    if (!guard || guard->generation_ != generation) co_return;
    if (image.isNull()) {
      tixoDebugDIO(QStringLiteral("picture does not decode: ") + address);
      continue;
    }
    // At least 1, so that tiny pictures also count towards the limit. The table's copy shares its
    // pixels with image, which stays usable even if the table drops its entry at once.
    const auto kib = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
    memoryCache().insert(cacheKey(address, cache), new QImage(image), kib);
    guard->setLoaded(std::move(image), false);
    shown = true;
  }
  if (!shown && guard && guard->generation_ == generation) guard->setFailed();
}

// All fields are set before the signal, because slots read the state, image and arrival time
// directly.
void NetworkPicture::setLoaded(QImage image, bool fromMemory) {
  image_ = std::move(image);
  arrivedAtMs_ = fromMemory ? 0 : tixo::clock::monotonicMs();
  state_ = State::loaded;
  Q_EMIT stateChanged();
}

void NetworkPicture::setFailed() {
  state_ = State::failed;
  Q_EMIT stateChanged();
}

}  // namespace tixo::widgets
