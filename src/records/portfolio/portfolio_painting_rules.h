#pragma once
// The pointer rules of the portfolio's sketch layer, apart from widgets: a
// second pointer that comes down within 133 ms of the first turns drawing
// into zoom and pan, and the stroke the first pointer began meanwhile is
// taken back. The canvas is reached through its operations (mode, undo,
// redo, the number of drawables), so the rules are tested on a record of
// the calls.
//
// "With the mode parked": the mode is saved, set to none for the listed
// undo and redo steps, then restored.

#include "box/editor/box_painting_provider.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace tixo::records::portfolio {

struct PaintingCanvasOps {
  std::function<box::box_painter::FreeStyleMode()> mode;
  std::function<void(box::box_painter::FreeStyleMode)> setMode;
  std::function<void()> undo;
  std::function<void()> redo;
  std::function<int()> drawables;
};

class PaintingPointerRules {
 public:
  using Mode = box::box_painter::FreeStyleMode;
  static constexpr std::int64_t kPressGapMs = 133;

  PaintingPointerRules(PaintingCanvasOps ops, bool desktop);

  void pointerDown(std::int64_t nowMs);
  void pointerMove();
  void pointerUp();
  // Every zoom or pan update, and its end.
  void zoomUpdate() { interacting_ = true; }
  void zoomEnd();
  // Back in the foreground.
  void resumed() { multiTouch_ = false; }

  bool interacting() const { return interacting_; }
  bool multiTouch() const { return multiTouch_; }
  int pointerCount() const { return count_; }
  int drawableMark() const { return mark_; }
  Mode savedMode() const { return saved_; }
  void setSavedMode(Mode mode) { saved_ = mode; }

 private:
  // The steps ("u" undo, "r" redo) with the mode parked.
  void parked(const char* steps);

  PaintingCanvasOps ops_;
  bool desktop_;
  Mode saved_ = Mode::none;
  bool interacting_ = false;
  bool multiTouch_ = false;
  int count_ = 0;
  int mark_ = 0;
  std::optional<std::int64_t> lastDownMs_;
};

}  // namespace tixo::records::portfolio
