#pragma once
// A call posted to the event loop once, however often it is asked for
// before it runs: a screen that many changes ask to rebuild rebuilds once,
// after the changes of the current turn. The owner holds it as a member, so
// a call still queued when the owner goes is dropped with it.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace tixo {

class PostedCall {
 public:
  PostedCall(QObject* owner, std::function<void()> call) : owner_(owner), call_(std::move(call)) {}
  PostedCall(const PostedCall&) = delete;
  PostedCall& operator=(const PostedCall&) = delete;

  void post() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        owner_,
        [this] {
          posted_ = false;
          call_();
        },
        Qt::QueuedConnection);
  }
  bool isPosted() const { return posted_; }

 private:
  QObject* owner_;
  std::function<void()> call_;
  bool posted_ = false;
};

}  // namespace tixo
