// The key and painting holders of the box screens.

#include "box/editor/box_key_state.h"
#include "box/editor/box_painting_provider.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tixo::box::box_keys;

namespace {

BoxKeyEvent down(LogicalKey k) { return {KeyEventKind::down, k}; }
BoxKeyEvent up(LogicalKey k) { return {KeyEventKind::up, k}; }

// Follows which keys are held, the four modifier flags drawn from them, and the label, which has a
// rule of its own when keys are released.
TEST(BoxKeys, HeldKeysModifiersAndTheLastLabel) {
  KEY_INTERFACE_PROVIDER keys;
  QSignalSpy changed(&keys, &KEY_INTERFACE_PROVIDER::changed);
  keys.updateKey(down(controlLeft()));
  keys.updateKey(down(plainKey(Qt::Key_A)));
  EXPECT_EQ(keys.lastKeyLabel, std::optional<QString>(QStringLiteral("A")));
  keys.updateKey(up(plainKey(Qt::Key_A)));
  // With A released, the label falls back to the key still held.
  EXPECT_EQ(keys.pressedKeys(), QList<LogicalKey>{controlLeft()});
  EXPECT_TRUE(keys.isControlPressed);
  EXPECT_EQ(keys.lastKeyLabel, std::optional<QString>(QStringLiteral("Control Left")));
  keys.updateKey(up(controlLeft()));
  EXPECT_TRUE(keys.pressedKeys().isEmpty());
  EXPECT_FALSE(keys.isControlPressed);
  // Once no key is held there is nothing to fall back to, so the last label stays.
  EXPECT_EQ(keys.lastKeyLabel, std::optional<QString>(QStringLiteral("Control Left")));

  keys.updateKey(down(shiftRight()));
  EXPECT_TRUE(keys.isShiftPressed);
  keys.updateKey(down(shiftRight()));  // held keys keep their place
  keys.updateKey({KeyEventKind::repeat, plainKey(Qt::Key_B)});
  EXPECT_EQ(keys.pressedKeys().size(), 1);
  // Every updateKey call notifies, even when the held keys stay the same: four calls with Control
  // and A, two with the right Shift and the repeat of B make 7. The repeat adds no held key, so B
  // is missing from the list.
  EXPECT_EQ(changed.count(), 7);

  keys.updateKey(down(altRight()));
  keys.updateKey(down(metaLeft()));
  EXPECT_TRUE(keys.isAltPressed);
  EXPECT_TRUE(keys.isMetaPressed);
  // Unlike releasing the keys one by one, this forgets the label too.
  keys.pop();
  EXPECT_TRUE(keys.pressedKeys().isEmpty());
  EXPECT_FALSE(keys.isShiftPressed || keys.isAltPressed || keys.isMetaPressed || keys.isControlPressed);
  EXPECT_FALSE(keys.lastKeyLabel.has_value());
}

TEST(BoxKeys, LabelsAndToolkitEvents) {
  struct Case {
    LogicalKey key;
    const char* label;
  };
  const QList<Case> cases = {
      {plainKey(Qt::Key_Escape), "Escape"},
      {plainKey(Qt::Key_Delete), "Delete"},
      {plainKey(Qt::Key_Up), "Arrow Up"},
      {plainKey(Qt::Key_Right), "Arrow Right"},
      {plainKey(Qt::Key_1), "1"},
      {plainKey(Qt::Key_S), "S"},
      {shiftRight(), "Shift Right"},
      {metaLeft(), "Meta Left"},
      {plainKey(Qt::Key_Backspace), "Backspace"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key.keyLabel(), QString::fromLatin1(c.label));

  // The side of a modifier comes from its native code (X11 key codes here).
  const QKeyEvent rightControl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0, 0);
  EXPECT_EQ(BoxKeyEvent::fromQt(rightControl).key, controlRight());
  const QKeyEvent leftShift(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0);
  const BoxKeyEvent released = BoxKeyEvent::fromQt(leftShift);
  EXPECT_EQ(released.kind, KeyEventKind::up);
  EXPECT_EQ(released.key, shiftLeft());
  // The last argument marks an automatic repeat. Its event type is still KeyPress, so the flag
  // must be looked at or a held key would count as pressed anew.
  const QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
  EXPECT_EQ(BoxKeyEvent::fromQt(repeated).kind, KeyEventKind::repeat);
}

TEST(BoxPainter, InitializeGivesTheSketchDefaults) {
  // The holder is one instance for the whole process. The first two checks need it untouched, so
  // no case that runs earlier may initialize it.
  BOX_PAINTING_PROVIDER& painter = BOX_PAINTING_PROVIDER::instance();
  QSignalSpy changed(&painter, &BOX_PAINTING_PROVIDER::changed);
  // Before the first initialize: the canvas's own defaults.
  EXPECT_EQ(painter.painterController.freeStyle.color, QColor(Qt::black));
  EXPECT_DOUBLE_EQ(painter.painterController.scale.minScale, 1.0);
  // A leftover drawing, so that the empty list further down shows that initializing clears it.
  painter.painterController.drawables << QVariant(1);
  {
    // No event loop runs before the checks, so the defaults have to be in place when the call
    // returns.
    auto starting = painter.initialize();
    (void)starting;
  }
  const auto& c = painter.painterController;
  EXPECT_EQ(c.freeStyle.mode, tixo::box::box_painter::FreeStyleMode::none);
  EXPECT_EQ(c.freeStyle.color, QColor(Qt::red));
  EXPECT_DOUBLE_EQ(c.freeStyle.strokeWidth, 5.0);
  EXPECT_TRUE(c.scale.enabled);
  EXPECT_DOUBLE_EQ(c.scale.minScale, 0.2);
  EXPECT_DOUBLE_EQ(c.scale.maxScale, 5.0);
  EXPECT_DOUBLE_EQ(c.text.fontSize, 18);
  EXPECT_EQ(c.text.weight, 700);
  EXPECT_EQ(painter.shapePaint.cap, Qt::RoundCap);
  EXPECT_EQ(painter.shapePaint.style, tixo::box::box_painter::Paint::Style::stroke);
  EXPECT_TRUE(c.drawables.isEmpty());
  // Initializing tells no listener, so the spy still stands at 0 for the count at the end.
  EXPECT_EQ(changed.count(), 0);

  QImage page(4, 4, QImage::Format_RGB32);
  {
    auto setting = painter.setBackgroundImage(page);
    (void)setting;
  }
  EXPECT_TRUE(painter.painterController.background.has_value());
  {
    // Passing no image clears both places that hold one, the holder's own field and the painter
    // controller.
    auto clearing = painter.setBackgroundImage(std::nullopt);
    (void)clearing;
  }
  EXPECT_FALSE(painter.backgroundImage.has_value());
  EXPECT_FALSE(painter.painterController.background.has_value());
  painter.setFreeStyleStrokeWidth(2.5);
  EXPECT_DOUBLE_EQ(painter.painterController.freeStyle.strokeWidth, 2.5);
  // The two background calls and the new stroke width bring a single notification between them.
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
