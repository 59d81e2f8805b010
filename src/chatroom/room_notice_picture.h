#pragma once
// The picture of a notice as the banner, the article sheet and the notice
// cards show it.
//
// NoticeLocalCopy prepares the local copy of a notice picture once (the
// general file cache's download of the address): running, then a local
// path or failed. NoticePicture draws the address through the long-lived
// picture cache, cropped to fill its rounded box, and, when told to wait
// for the local copy (the big pictures always, the thumbnail of a GIF),
// follows it: a ring while it runs, an error mark when it failed, the GIF
// played from the copy when it is one, else the downloaded picture. A
// picture that fails to load shows the default profile picture; a GIF
// thumbnail then tries the copy the cache produced (never a path taken
// from the address).

#include "foundation/clock.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/tap_gesture.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMovie;

namespace tixo::chatroom {

class NoticeLocalCopy : public QObject {
  Q_OBJECT
 public:
  enum class State { idle, running, ready, failed };

  explicit NoticeLocalCopy(QObject* parent = nullptr);
  // Starts the download into the general cache; an empty address stays
  // idle (no file).
  void start(const QString& address);

  State state() const { return state_; }
  // The cached file once ready.
  const QString& path() const { return path_; }
  const QString& address() const { return address_; }
  // Whether the copy or its address names a GIF picture.
  bool isGif() const { return isGif_; }

 Q_SIGNALS:
  void stateChanged();

 private:
  static QCoro::Task<> run(QPointer<NoticeLocalCopy> self, QString address);

  QString address_;
  QString path_;
  State state_ = State::idle;
  bool isGif_ = false;
};

class NoticePicture : public QWidget {
  Q_OBJECT
 public:
  enum class Showing { spinner, picture, gif, fallback, error };

  // copy may be null (nothing to wait for); the widget does not own it.
  NoticePicture(QString address, NoticeLocalCopy* copy, bool waitsForCopy, qreal radius, qreal spinnerSide,
                QWidget* parent = nullptr);
  ~NoticePicture() override;

  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  // The tap's point in the widget, for callers that split the picture.
  void setOnTapAt(std::function<void(QPointF)> onTapAt) { onTapAt_ = std::move(onTapAt); }
  Showing showing() const;
  const QString& address() const { return address_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void follow();
  void startGif(const QString& path);

  QString address_;
  QPointer<NoticeLocalCopy> copy_;
  bool waitsForCopy_;
  qreal radius_;
  qreal spinnerSide_;
  tixo::widgets::NetworkPicture* picture_;
  QMovie* movie_ = nullptr;
  bool movieFailed_ = false;
  tixo::Timer* frame_;
  std::function<void()> onTap_;
  std::function<void(QPointF)> onTapAt_;
  tixo::widgets::TapGesture tap_;
};

}  // namespace tixo::chatroom
