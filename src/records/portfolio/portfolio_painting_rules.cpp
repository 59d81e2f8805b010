/*
 * Counts presses and releases on the canvas and replays short undo and redo strings at the turning
 * points, so that a stroke begun before a second pointer landed is taken back. A move or zoom step
 * raises interacting_, and zoomEnd alone lowers it; pointerDown reads it to tell a new gesture
 * from one more pointer.
 */
#include "records/portfolio/portfolio_painting_rules.h"

namespace tixo::records::portfolio {

PaintingPointerRules::PaintingPointerRules(PaintingCanvasOps ops, bool desktop)
    : ops_(std::move(ops)), desktop_(desktop) {}

void PaintingPointerRules::parked(const char* steps) {
  saved_ = ops_.mode();
  ops_.setMode(Mode::none);
  for (const char* s = steps; *s; ++s) {
    if (*s == 'u') ops_.undo();
    if (*s == 'r') ops_.redo();
  }
  ops_.setMode(saved_);
}

void PaintingPointerRules::pointerDown(std::int64_t nowMs) {
  // Time alone is not enough: a press 200 ms after the last one, while interacting_ is off, goes
  // to the other branch and can bring count_ to 2.
  if (lastDownMs_ && nowMs - *lastDownMs_ > kPressGapMs && interacting_) {
    // A fresh press after an interaction: one pointer again.
    multiTouch_ = false;
    count_ = 1;
    parked("uurr");
  } else {
    ++count_;
    if (count_ == 2) {
      multiTouch_ = true;
      parked("uur");
    } else if (count_ == 3) {
      multiTouch_ = true;
      parked("rruurr");
    } else {
      multiTouch_ = false;
    }
    if (count_ > 2) count_ = 2;
  }
  lastDownMs_ = nowMs;
}

void PaintingPointerRules::pointerMove() {
  interacting_ = true;
  if (desktop_) {
    if (count_ < 2) {
      multiTouch_ = false;
      count_ = 0;
    }
    return;
  }
  if (count_ < 2 && multiTouch_) {
    multiTouch_ = false;
    count_ = 0;
    parked("ur");
  }
}

void PaintingPointerRules::pointerUp() {
  if (desktop_) {
    if (multiTouch_) {
      multiTouch_ = false;
      count_ = 0;
    }
    return;
  }
  mark_ = ops_.drawables();
  --count_;
  if (count_ < 2) multiTouch_ = false;
  if (count_ <= 0) count_ = 0;
  parked("ur");
}

void PaintingPointerRules::zoomEnd() {
  interacting_ = false;
  // With a mark of 4 and five strokes now, undo, undo, redo leaves four.
  if (ops_.mode() != Mode::none && count_ > 1 && mark_ < ops_.drawables()) {
    ops_.undo();
    ops_.undo();
    ops_.redo();
  }
  mark_ = ops_.drawables();
  multiTouch_ = false;
  count_ = 0;
  ops_.undo();
  ops_.redo();
}

}  // namespace tixo::records::portfolio
