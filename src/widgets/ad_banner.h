#pragma once
// The house advertisement banner that screens place between their header
// and their content while the advertisement switch is on: a card of a random
// colour with "광고: " and the current group's type, a playful sentence, and
// a seconds counter in its corner. The colour (and the sentence) changes
// every 15 seconds; a tap opens the product's web address with the system.
// With the switch off the frame is an empty widget of no size: no banner, no
// timer, no counter.
//
// Each shown banner owns its two timers and its counter; removing the frame
// stops them.

#include "foundation/clock.h"
#include "models/group_type.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

// The seconds counter of one banner: 0, 1, ..., 15, 0, ... (sixteen steps a
// cycle).
class AdvertisementTimer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCycle = 15;

  explicit AdvertisementTimer(QObject* parent = nullptr) : QObject(parent) {}

  int timer() const { return timer_; }
  // Adds one (past 15 back to 0) and notifies.
  void incrementTimer();

 Q_SIGNALS:
  void changed();

 private:
  int timer_ = 0;
};

namespace tixo::widgets::lib_Advertisement_Widgets {

inline constexpr tixo::Millis kColorPeriod{15000};  // a new colour and sentence
inline constexpr tixo::Millis kCountPeriod{1000};   // the corner counter
inline constexpr int kCardHeight = 64;
inline constexpr qreal kVerticalSpace = 2.5;  // above and below the card
inline constexpr int kSideSpace = 16;
inline constexpr QRgb kBorderColor = 0x10FF0000u;

// The lead words of the sentence, drawn uniformly.
const QStringList& leadWords();

// Where the banner's random parts come from; tests replace them. Members left
// empty keep their defaults: VekoColors::getRandomColor, a uniform draw over
// the lead words, and the shared phrase generator.
struct BannerSources {
  std::function<QColor()> color;
  std::function<int(int count)> leadWordIndex;
  std::function<QString()> phrase;
  std::function<bool(const QUrl&)> openUrl;  // the system's URL handler by default
};
void setBannerSources(BannerSources sources);
const BannerSources& bannerSources();

// The product's web address: the setting "productWebUrl", else the web site's
// base address.
QUrl productUrl();

// The banner under its own counter when the advertisement switch is on,
// else an empty widget of no size.
QWidget* ADVERTISEMENT_FRAME_STD(GroupType type, QWidget* parent = nullptr);

}  // namespace tixo::widgets::lib_Advertisement_Widgets

class AdvertisementBanner : public QWidget {
  Q_OBJECT
 public:
  // `counter` is the counter provided above the banner (the frame's).
  AdvertisementBanner(GroupType type, AdvertisementTimer* counter, QWidget* parent = nullptr);
  ~AdvertisementBanner() override;

  GroupType groupType() const { return type_; }
  QColor bannerColor() const { return bannerColor_; }
  // Black or white, whichever reads better on the card.
  QColor textColor() const;
  // "광고: GroupType.<name>".
  QString headline() const;
  // The lead word, a blank and a random phrase; drawn anew at every build.
  const QString& sentence() const { return sentence_; }
  // The counter followed by "/15'".
  QString counterText() const;
  QRectF cardRect() const;

  bool colorTimerActive() const;
  bool countTimerActive() const;

  // The full build: the text colour follows the card colour, and a new
  // sentence is drawn.
  void rebuild();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void nextColor();

  GroupType type_;
  QPointer<AdvertisementTimer> counter_;
  QColor bannerColor_;
  QString sentence_;
  tixo::Timer* timer_;
  tixo::Timer* countTimer_;
};
