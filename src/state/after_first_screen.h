#pragma once
// Work of the application's start that its first screen does not need: the
// member lists fetched again for every group, the schedule fetch, the device
// registration, the database statistics, the integrity check of the whole
// cache file and the catch-ups of the socket. While the main window's start
// holds it (from before the start-up load until its first screen is shown),
// such work is kept here instead of being started, so that the requests and
// reads the first screen waits for have the network, the server and the disk
// to themselves; once the screen is shown, the kept work starts in the order
// it was kept. At any other time (a later login, the sub window, a load
// called on its own) nothing is held and the work starts at once.
//
// Everything is called on the UI thread. The work itself runs where it
// always does: requests on the network thread, reads on the store's threads.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace tixo::startup {

class AfterFirstScreen : public QObject {
  Q_OBJECT
 public:
  static AfterFirstScreen& instance();

  // Later work is kept from now until release().
  void hold();
  // Starts the kept work, in the order kept; later work starts at once again.
  void release();
  bool isHeld() const { return held_; }

  // Starts the work now, or keeps it until release() while held. The
  // factory is called only when the work starts, so what it reads (the
  // held records, the stored user) is read then.
  void start(std::function<QCoro::Task<>()> work, QString description);
  // Completes once nothing is held (at once when nothing is).
  QCoro::Task<> whenShown();
  // Completes once nothing is held and no work started here still runs.
  QCoro::Task<> settled();

  // Work started here that has not yet completed, and work kept.
  int running() const { return running_; }
  int kept() const { return int(kept_.size()); }

 Q_SIGNALS:
  void released();
  void allSettled();

 private:
  struct Kept {
    std::function<QCoro::Task<>()> work;
    QString description;
  };
  AfterFirstScreen() = default;
  void run(Kept kept);
  void noteIfSettled();
  static QCoro::Task<> tracked(AfterFirstScreen* self, QCoro::Task<> task);

  bool held_ = false;
  int running_ = 0;
  std::vector<Kept> kept_;
};

inline AfterFirstScreen& afterFirstScreen() { return AfterFirstScreen::instance(); }

}  // namespace tixo::startup
