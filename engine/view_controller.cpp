#include "engine/view_controller.h"

#include "engine/binary_messenger.h"

#include <QVBoxLayout>

namespace tixo::engine {

EngineView::EngineView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void EngineView::setRootWidget(QWidget* root) {
  if (root_ == root) return;
  if (root_) {
    layout()->removeWidget(root_);
    root_->deleteLater();
  }
  root_ = root;
  if (root) {
    root->setParent(this);
    layout()->addWidget(root);
    root->show();
  }
}

ViewController::ViewController(int width, int height, const EngineProject& project) {
  view_ = new EngineView;
  // The host passes physical pixels; widgets count device-independent ones.
  const qreal ratio = view_->devicePixelRatioF() > 0 ? view_->devicePixelRatioF() : 1.0;
  view_->resize(int(width / ratio), int(height / ratio));
  engine_ = std::make_unique<Engine>(project);
  engine_->setViewController(this);
  if (!engine_->run()) {
    engine_.reset();
    delete view_.data();
  }
}

ViewController::~ViewController() {
  *alive_ = false;
  // The engine (and with it the application's last messages) goes first,
  // then the view and the application's widgets in it.
  engine_.reset();
  delete view_.data();
}

std::optional<bool> ViewController::handleTopLevelWindowEvent(QEvent* event) {
  if (!engine_) return std::nullopt;
  return engine_->offerWindowEvent(event);
}

void ViewController::setNextFrameCallback(std::function<void()> fn) { nextFrame_ = std::move(fn); }

void ViewController::forceRedraw() {
  if (view_) view_->update();
  if (framePosted_) return;
  framePosted_ = true;
  // Queued behind the application's entry point and what it queued, so the
  // frame shows what the application built.
  detail::postToEventLoop([alive = std::weak_ptr<bool>(alive_), this] {
    if (const auto a = alive.lock(); !a || !*a) return;
    frame();
  });
}

void ViewController::frame() {
  framePosted_ = false;
  if (view_) view_->repaint();
  if (auto fn = std::move(nextFrame_)) {
    nextFrame_ = nullptr;
    fn();
  }
}

}  // namespace tixo::engine
