#pragma once
// Start-up holders whose subsystems have not filled them in yet. Each is a
// change-notifying QObject under its own name, so the holder registry can
// register it in its place among the start-up holders and screens can look
// it up by type today; its subsystem gives it its state later.

#include <QObject>

#include <qcoro/qcorotask.h>

// The box editor's key state holder. A new one per window.
class KEY_INTERFACE_PROVIDER : public QObject {
  Q_OBJECT
 public:
  explicit KEY_INTERFACE_PROVIDER(QObject* parent = nullptr) : QObject(parent) {}
 Q_SIGNALS:
  void changed();
};

// The box editor's drawing holder: one process-wide instance, whose
// initialize step gives it a fresh painter controller.
class BOX_PAINTING_PROVIDER : public QObject {
  Q_OBJECT
 public:
  static BOX_PAINTING_PROVIDER& instance();

  // Starts a new painter controller with the default drawing settings.
  QCoro::Task<> initialize();
  // How many times initialize ran (a new controller each time).
  int controllerGeneration() const { return controllerGeneration_; }

 Q_SIGNALS:
  void changed();

 private:
  BOX_PAINTING_PROVIDER() = default;
  int controllerGeneration_ = 0;
};
