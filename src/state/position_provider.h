#pragma once
// PositionProvider: a holder without state of its own, registered among the
// start-up holders of both windows so that screens may listen to it. Nothing
// reads it yet; it notifies nobody by itself.

#include <QObject>

class PositionProvider : public QObject {
  Q_OBJECT
 public:
  // The process's instance; screens that need one of their own may make
  // another.
  static PositionProvider& instance();
  explicit PositionProvider(QObject* parent = nullptr) : QObject(parent) {}

 Q_SIGNALS:
  void changed();
};
