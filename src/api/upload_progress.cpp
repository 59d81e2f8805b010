/*
 * Carries a transfer's progress from the code that counts its bytes to the overlay the UI has
 * installed. Byte counts pass through setFraction() into setValue(), and show() packs the holder
 * with a box and a position into a request for the presenter. Presenter, shown flag and last
 * request are one state for the whole process.
 */
#include "api/upload_progress.h"

#include "api/http_helper_utils.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>

#include <algorithm>

namespace tixo::api {

TransferProgress::TransferProgress(QString label, QObject* parent)
    : QObject(parent), label_(std::move(label)) {}

void TransferProgress::setValue(double value) {
  // A value dropped here is not stored either, so value() keeps the last one a listener was told.
  if (released_ || !hasListeners()) return;
  value = std::clamp(value, 0.0, 1.0);
  if (value == value_) return;
  value_ = value;
  Q_EMIT valueChanged(value_);
}

void TransferProgress::setFraction(qint64 done, qint64 total) {
  if (total <= 0 || done < 0) return;
  // A count past the total is cut to it: 120 of 100 bytes gives 1.0.
  setValue(double(std::min(done, total)) / double(total));
}

void TransferProgress::complete() {
  if (completed_) return;
  // Set before the signal, so a slot that calls complete() again stops at the guard.
  completed_ = true;
  Q_EMIT completed();
}

bool TransferProgress::hasListeners() const {
  static const QMetaMethod signal = QMetaMethod::fromSignal(&TransferProgress::valueChanged);
  return isSignalConnected(signal);
}

TransferProgressPtr makeTransferProgress(const QString& label) {
  return TransferProgressPtr(new TransferProgress(label));
}

}  // namespace tixo::api

namespace tixo::api::transfer_snack {
namespace {

// The screen assumed when none can be read.
constexpr QSize kFallbackScreen{300, 300};

struct SnackState {
  Presenter presenter;
  bool shown = false;
  SnackRequest last;
};

SnackState& state() {
  static SnackState s;
  return s;
}

}  // namespace

void setPresenter(Presenter presenter) { state().presenter = std::move(presenter); }

QPoint snackTopLeft(const QSize& screen) {
  // A 1920 x 1080 screen gives (910, 540): 960 less half the 100-wide box, and half the height.
  return QPoint(int(screen.width() * 0.5 - kSnackSize.width() / 2.0), int(screen.height() * 0.5));
}

QSize screenSizeOrFallback() {
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  if (!screen || screen->size().isEmpty()) {
    http_helper_utils::consolePrint(QStringLiteral("화면 크기 읽기 실패: no screen"));
    return kFallbackScreen;
  }
  return screen->size();
}

void show(TransferProgress* progress) {
  SnackState& s = state();
  const QSize screen = screenSizeOrFallback();
  s.last = SnackRequest{progress ? progress->label() : QString(), kSnackSize, snackTopLeft(screen), progress};
  s.shown = true;
  if (s.presenter.show) s.presenter.show(s.last);
}

void remove() {
  SnackState& s = state();
  if (!s.shown) return;
  // Cleared first, so a presenter that calls remove() again returns at once.
  s.shown = false;
  if (s.presenter.remove) s.presenter.remove();
}

bool isShown() { return state().shown; }
SnackRequest lastShown() { return state().last; }

}  // namespace tixo::api::transfer_snack
