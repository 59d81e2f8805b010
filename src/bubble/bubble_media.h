#pragma once
// Pictures of the bubbles: where a painted list gets them without blocking
// the UI thread. A PictureSource is asked for an address while a row is laid
// out or painted; it answers at once with what it holds (loading, loaded with
// the decoded picture, or failed) and starts loading what it does not hold.
// When a picture arrives or fails it announces the address, so that the list
// lays out again only the rows that show it and keeps its position.
//
// NetworkPictureSource is the program's: pictures through the long-lived
// picture cache (decoded on a worker at the size a bubble shows them,
// bounded in memory), SVG drawings
// rendered on a worker from the cached file, animated GIFs through QMovie on
// the cached file, and the message's local copy of its first image (the
// "chat_ImageCache" preference) resolved once per message.

#include "models/model_chat_message.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tixo::bubble {

class PictureSource : public QObject {
  Q_OBJECT
 public:
  enum class State { loading, loaded, failed };
  struct Picture {
    State state = State::loading;
    QImage image;  // when loaded
  };

  using QObject::QObject;

  // The raster picture at an address, starting its load when it is not
  // held. An empty address has failed.
  virtual Picture picture(const QString& address) = 0;
  // The SVG drawing at an address, contained in a square of `side` pixels
  // (loadSvg: failed for a status other than 200 or a body that is no
  // drawing).
  virtual Picture svg(const QString& address, int side) = 0;
  // The current frame of an animated GIF played from an address or a local
  // file, starting it when needed.
  virtual Picture movieFrame(const QString& addressOrFile) = 0;
  // The message's local copy of its first image: resolved once, written into
  // the message's cached file (and its preference); announces the image
  // address when it changed. Nothing for an empty address.
  virtual void resolveCachedFile(const ChatMessagePtr& message, const QString& imageFile) = 0;

 Q_SIGNALS:
  // A picture at this address arrived, failed or moved to its next frame.
  void changed(const QString& address);
};

class NetworkPictureSource : public PictureSource {
  Q_OBJECT
 public:
  explicit NetworkPictureSource(QObject* parent = nullptr);
  ~NetworkPictureSource() override;

  Picture picture(const QString& address) override;
  Picture svg(const QString& address, int side) override;
  Picture movieFrame(const QString& addressOrFile) override;
  void resolveCachedFile(const ChatMessagePtr& message, const QString& imageFile) override;

  // Pictures are decoded no wider than a bubble shows them: the widest
  // content width in device pixels (tall ones are shown cropped at that
  // width). A screen of photos then holds a few megabytes.
  static int decodedWidth();
  static int decodedHeight() { return 8 * decodedWidth(); }
  // Decoded pictures kept, weighed in KiB: a few screens of photos (a
  // phone screen full of them decodes to about 1.3 MiB). The rest are decoded
  // again from the cached file when their rows come back.
  static constexpr qsizetype kMemoryKiB = 4 * 1024;
  // Addresses whose load failed are remembered up to this many (not
  // retried while they are).
  static constexpr int kMaxFailed = 512;
  // Animated GIFs playing at once at most; the oldest stops for a new one.
  static constexpr int kMaxMovies = 6;
  static constexpr int kMaxSvgs = 64;

  // How many decodes have run (tests and the benchmark).
  int decodes() const { return decodes_; }

 protected:
  // The local file holding the address's content: the long-lived picture
  // cache's copy, downloaded when it holds none; none when it cannot be
  // had. The benchmark serves files of its own.
  virtual QCoro::Task<std::optional<QString>> localFile(QString address);

 private:
  struct Movie;
  struct Drawing;
  static QCoro::Task<> load(QPointer<NetworkPictureSource> self, QString address);
  static QCoro::Task<> fetchSvg(QPointer<NetworkPictureSource> self, QString address, int side);
  static QCoro::Task<> startMovie(QPointer<NetworkPictureSource> self, QString address);
  static QCoro::Task<> resolve(QPointer<NetworkPictureSource> self, ChatMessagePtr message,
                               QString imageFile);

  QCache<QString, QImage> decoded_;
  QSet<QString> loading_;
  QSet<QString> failed_;
  QHash<QString, std::shared_ptr<Movie>> movies_;
  QList<QString> movieOrder_;
  QHash<QString, std::shared_ptr<Drawing>> svgs_;
  QList<QString> svgOrder_;
  QSet<QString> resolved_;  // room code + message code
  int decodes_ = 0;
};

// Reads a picture file no larger than the bounds (aspect kept); null when
// it does not decode. Safe on a worker thread.
QImage decodeScaled(const QString& path, int maxWidth, int maxHeight);

// The SVG drawing of bytes, contained in side x side pixels; null when the
// bytes are not a drawing. Safe on a worker thread.
QImage renderSvg(const QByteArray& bytes, int side);

}  // namespace tixo::bubble
