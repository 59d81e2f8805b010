#pragma once
// NetworkPicture: one network picture for a widget, read through a file cache
// without blocking the UI thread. The cached file is decoded on a worker
// thread; decoded pictures are kept in a small in-memory table so that lists
// that rebuild their rows show known pictures at once, without a placeholder.
//
//   auto* picture = new NetworkPicture(this);
//   connect(picture, &NetworkPicture::stateChanged, this, qOverload<>(&QWidget::update));
//   picture->load(address);          // loading(), then loaded() or failed()

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::widgets {

// Which file cache a picture comes through: the long-lived picture cache
// (ForeverCacheManager) or the general cache of downloaded files.
enum class PictureCache { longLived, general };

class NetworkPicture : public QObject {
  Q_OBJECT
 public:
  enum class State { idle, loading, loaded, failed };

  explicit NetworkPicture(QObject* parent = nullptr);
  ~NetworkPicture() override;

  // Starts loading the address (a new address replaces the one before; the
  // same address again changes nothing). An empty address fails at once.
  void load(const QString& address, PictureCache cache = PictureCache::longLived);

  const QString& address() const { return address_; }
  State state() const { return state_; }
  // The decoded picture once loaded (a null image before).
  const QImage& image() const { return image_; }
  // Monotonic time (project clock) at which the picture arrived; the fades
  // of the thumbnails run from it. 0 when it came from the in-memory table.
  qint64 arrivedAtMs() const { return arrivedAtMs_; }

  // Empties the in-memory table of decoded pictures (tests, memory pressure).
  static void clearMemoryCache();
  // Loads started and not yet ended, of every picture; a test lets them end
  // before its process exits.
  static int loadsInFlight();

 Q_SIGNALS:
  void stateChanged();

 private:
  static QCoro::Task<> run(NetworkPicture* self, QString address, PictureCache cache, quint64 generation);
  void setLoaded(QImage image, bool fromMemory);
  void setFailed();

  QString address_;
  State state_ = State::idle;
  QImage image_;
  qint64 arrivedAtMs_ = 0;
  quint64 generation_ = 0;
};

}  // namespace tixo::widgets
