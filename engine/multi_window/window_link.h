#pragma once
// One framed connection between two windows' processes.

#include "engine/encodable_value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QLocalSocket;

namespace tixo::engine::multi_window {

class WindowLink : public QObject {
  Q_OBJECT
 public:
  // Takes the socket (reparented to the link). Frames sent while it is still
  // connecting wait and go out, in order, once it is connected.
  explicit WindowLink(QLocalSocket* socket, QObject* parent = nullptr);
  ~WindowLink() override;

  std::function<void(const EncodableList& frame)> onFrame;
  // Once, when the connection ends (either side, or a broken frame).
  std::function<void()> onClosed;

  void send(const EncodableList& frame);
  void close();
  bool isOpen() const;

 private:
  void readFrames();
  void closed();

  QPointer<QLocalSocket> socket_;
  QByteArray buffer_;
  std::vector<QByteArray> waiting_;  // frames sent before the connection was up
  bool closedReported_ = false;
};

}  // namespace tixo::engine::multi_window
