/*
 * Downloads a notice picture into the file cache and paints it, cropped into a rounded box, with
 * its waiting, failed and animated looks. The local copy and the network picture run
 * independently, and a state change of either ends in follow(). That step starts the GIF if it is
 * due, runs the frame timer while the ring shows and asks for a repaint. What to paint is not
 * stored: showing() derives it afresh from both states, so the timer and the painting follow the
 * same rule.
 */
#include "chatroom/room_notice_picture.h"

#include "api/download_cached.h"
#include "api/mime_types.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "state/room_notice_rules.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

namespace tixo::chatroom {

// --- the local copy ---

NoticeLocalCopy::NoticeLocalCopy(QObject* parent) : QObject(parent) {}

// Works once per object: the state leaves idle here and does not come back, so a second address,
// or a retry after a failure, is ignored.
void NoticeLocalCopy::start(const QString& address) {
  if (state_ != State::idle || address.isEmpty()) return;
  address_ = address;
  isGif_ = isGifAddress(address);
  // Set before run(), because the task starts at once and may already reach ready or failed before
  // the call returns.
  state_ = State::running;
  tixo::detach(run(QPointer<NoticeLocalCopy>(this), address), QStringLiteral("notice picture: local copy"));
}

// Static with a guarded pointer, since the download can outlast the object; self is not touched
// until the check after the wait.
QCoro::Task<> NoticeLocalCopy::run(QPointer<NoticeLocalCopy> self, QString address) {
  std::optional<QString> path;
  try {
    auto fetching = api::dio_helper::getCachedFileFromUrl(address);
    path = co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("notice picture: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // An exception leaves path empty, and a path without a file counts as a failure too.
  if (path && QFileInfo::exists(*path)) {
    self->path_ = *path;
    self->state_ = State::ready;
    // The cached file's own name, else its type, may tell a GIF the address
    // did not.
    if (!self->isGif_) {
      self->isGif_ =
          isGifAddress(*path) || api::dio_helper::getMimeType(*path).toUpper().contains(QLatin1String("GIF"));
    }
  } else {
    self->state_ = State::failed;
  }
  // Sent last, because follow() reads the state, the path and the GIF flag in its slot.
  Q_EMIT self->stateChanged();
}

// --- the picture ---

NoticePicture::NoticePicture(QString address, NoticeLocalCopy* copy, bool waitsForCopy, qreal radius,
                             qreal spinnerSide, QWidget* parent)
    : QWidget(parent),
      address_(std::move(address)),
      copy_(copy),
      waitsForCopy_(waitsForCopy && copy),
      radius_(radius),
      spinnerSide_(spinnerSide),
      picture_(new tixo::widgets::NetworkPicture(this)),
      frame_(new tixo::Timer(this)) {
  frame_->setInterval(tixo::widgets::kAnimationFrame);
  connect(frame_, &tixo::Timer::timeout, this, qOverload<>(&QWidget::update));
  // Connected before load(), so a change reported during loading is not missed.
  connect(picture_, &tixo::widgets::NetworkPicture::stateChanged, this, &NoticePicture::follow);
  if (copy_) connect(copy_.data(), &NoticeLocalCopy::stateChanged, this, &NoticePicture::follow);
  picture_->load(address_);
  // A shared copy may have finished before this widget existed and will not signal again, so its
  // state is read once here.
  follow();
}

NoticePicture::~NoticePicture() = default;

// Opens the movie at most once; movie_ or movieFailed_ remembers the outcome across the repeated
// calls from follow().
void NoticePicture::startGif(const QString& path) {
  if (movie_ || movieFailed_) return;
  movie_ = new QMovie(path, QByteArray(), this);
  if (!movie_->isValid()) {
    movieFailed_ = true;
    movie_->deleteLater();
    movie_ = nullptr;
    return;
  }
  connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
  movie_->start();
}

void NoticePicture::follow() {
  using S = tixo::widgets::NetworkPicture::State;
  const bool copyReady = copy_ && copy_->state() == NoticeLocalCopy::State::ready;
  if (copyReady && copy_->isGif()) {
    // A GIF waiting for its copy plays it; a GIF thumbnail whose network
    // picture failed falls back on it too.
    if (waitsForCopy_ || picture_->state() == S::failed) startGif(copy_->path());
  }
  // Asked after startGif(), whose result it depends on; asked earlier, a ready GIF would still
  // count as a ring and the timer would keep running.
  const Showing now = showing();
  if (now == Showing::spinner) {
    if (!frame_->isActive()) frame_->start();
  } else {
    frame_->stop();
  }
  update();
}

// A failed network picture is decided first, then one still loading, and the copy matters after
// that. For a waiting GIF with the network picture loaded, a running copy gives the ring, a ready
// one the movie, and a file QMovie cannot read the fallback.
NoticePicture::Showing NoticePicture::showing() const {
  using S = tixo::widgets::NetworkPicture::State;
  const S net = picture_->state();
  // A copy that was not given, or has been deleted since, reads as idle.
  const NoticeLocalCopy::State copy = copy_ ? copy_->state() : NoticeLocalCopy::State::idle;
  if (net == S::failed) {
    if (movie_) return Showing::gif;
    if (copy_ && copy_->isGif() && copy == NoticeLocalCopy::State::running) return Showing::spinner;
    return Showing::fallback;
  }
  if (net != S::loaded) return Showing::spinner;
  if (!waitsForCopy_) return Showing::picture;
  switch (copy) {
    case NoticeLocalCopy::State::idle:
    case NoticeLocalCopy::State::running:
      return Showing::spinner;
    case NoticeLocalCopy::State::failed:
      return Showing::error;
    case NoticeLocalCopy::State::ready:
      // The ring covers the short gap between the copy turning ready and follow() starting the
      // movie.
      if (copy_->isGif())
        return movie_ ? Showing::gif : (movieFailed_ ? Showing::fallback : Showing::spinner);
      return Showing::picture;
  }
  return Showing::picture;
}

void NoticePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  painter.setClipPath(clip);
  switch (showing()) {
    case Showing::spinner: {
      painter.fillRect(box, QColor(0xEE, 0xF1, 0xF5));
      painter.save();
      // The ring is drawn in its own units around the centre and scaled, stroke included: a
      // spinnerSide_ of half kSpinnerSide gives a scale of 0.5.
      const qreal scale = spinnerSide_ / tixo::widgets::kSpinnerSide;
      painter.translate(box.center());
      painter.scale(scale, scale);
      // A darker ring under the light one, so it shows on light grounds too.
      painter.setPen(QPen(QColor(0, 0, 0, 40), tixo::widgets::kSpinnerStroke));
      // Half a stroke is kept inside, so the outer edge meets the side: a side of 36 with a stroke
      // of 4 would give a radius of 16.
      const qreal r = (tixo::widgets::kSpinnerSide - tixo::widgets::kSpinnerStroke) / 2;
      painter.drawEllipse(QPointF(0, 0), r, r);
      tixo::widgets::paintSpinner(painter, QPointF(0, 0), tixo::clock::monotonicMs());
      painter.restore();
      break;
    }
    case Showing::picture:
      tixo::widgets::drawCover(painter, picture_->image(), box);
      break;
    case Showing::gif:
      tixo::widgets::drawCover(painter, movie_->currentImage(), box);
      break;
    case Showing::fallback:
      tixo::widgets::drawCover(painter, VekoDefault::profile_default(), box);
      break;
    case Showing::error: {
      painter.fillRect(box, QColor(0xEE, 0xF1, 0xF5));
      // A box of 40 x 100 gives a mark of 24, while 100 x 100 would give 60 and is capped at 32.
      const int side = int(std::min<qreal>(32, std::min(box.width(), box.height()) * 0.6));
      const QPixmap mark =
          VekoIcons::tinted(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), QSize(side, side));
      painter.drawPixmap(QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0), mark);
      break;
    }
  }
}

void NoticePicture::mousePressEvent(QMouseEvent* event) {
  // Without a handler the base class ignores the event, so it travels on to the parent widget,
  // such as a card with its own tap.
  if (!onTap_ && !onTapAt_) {
    QWidget::mousePressEvent(event);
    return;
  }
  tap_.press(event);
  event->accept();
}

void NoticePicture::mouseReleaseEvent(QMouseEvent* event) {
  if (!onTap_ && !onTapAt_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  if (tap_.release(this, event)) {
    // The handler that takes a point wins when both are set.
    if (onTapAt_) {
      onTapAt_(event->position());
    } else if (onTap_) {
      onTap_();
    }
  }
  event->accept();
}

}  // namespace tixo::chatroom
