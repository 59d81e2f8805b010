#pragma once
// The progress of one file transfer and the one global progress snack that
// shows it.
//
// Every upload and download owns a TransferProgress from its start to its
// end: a value from 0 to 1, a completion signal that fires at most once, and
// the snack's label ("uploading" or "downloading"). The transfer hands it to
// the snack through transfer_snack::show() without waiting and removes the
// snack through transfer_snack::remove() when it ends. The UI layer installs
// the presenter that draws the overlay; until it does, showing and removing
// only forget the request, so transfers run the same with or without a UI.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace tixo::api {

class TransferProgress : public QObject {
  Q_OBJECT
 public:
  explicit TransferProgress(QString label, QObject* parent = nullptr);

  const QString& label() const { return label_; }
  double value() const { return value_; }
  bool isCompleted() const { return completed_; }
  bool isReleased() const { return released_; }

  // Sets the value (clamped to 0..1) and notifies, only while someone listens
  // and the transfer has not released the holder: a closed snack costs nothing.
  void setValue(double value);
  // Sets bytes done / bytes in all; ignored while the total is unknown (<= 0).
  void setFraction(qint64 done, qint64 total);
  // The transfer is done writing values; later setValue() calls change nothing.
  void release() { released_ = true; }
  // Fires completed() the first time; later calls change nothing.
  void complete();

  bool hasListeners() const;

 Q_SIGNALS:
  void valueChanged(double value);
  void completed();

 private:
  QString label_;
  double value_ = 0;
  bool completed_ = false;
  bool released_ = false;
};

// Owned by one transfer. Deleted through the event loop, so that a presenter
// that is inside one of its signals never sees it vanish under its feet.
struct TransferProgressDeleter {
  void operator()(TransferProgress* p) const {
    if (p) p->deleteLater();
  }
};
using TransferProgressPtr = std::unique_ptr<TransferProgress, TransferProgressDeleter>;
TransferProgressPtr makeTransferProgress(const QString& label);

}  // namespace tixo::api

namespace tixo::api::transfer_snack {

// What the overlay shows: the label in a box of `size` with its top-left
// corner at `topLeft`, fed by `progress` (null once the transfer has ended).
struct SnackRequest {
  QString text;
  QSize size;
  QPoint topLeft;
  QPointer<TransferProgress> progress;
};

// The UI layer's overlay: show replaces any snack shown; remove takes away
// whatever snack is shown (also another transfer's).
struct Presenter {
  std::function<void(const SnackRequest&)> show;
  std::function<void()> remove;
};
// An empty presenter restores the default (nothing is drawn).
void setPresenter(Presenter presenter);

// The snack's box, and where it sits on a screen of the given size: centred
// horizontally, its top edge at half the height.
inline constexpr QSize kSnackSize{100, 100};
QPoint snackTopLeft(const QSize& screen);
// The primary screen's size; 300 x 300 (and a console line) when there is none.
QSize screenSizeOrFallback();

// Shows the transfer's snack (label = the holder's label) without waiting.
void show(TransferProgress* progress);
void remove();

// For tests and the overlay: the request last shown and whether one is up.
bool isShown();
SnackRequest lastShown();

}  // namespace tixo::api::transfer_snack
