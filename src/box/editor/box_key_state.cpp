/*
 * Translates Qt key events into logical keys with a keyboard side and keeps the list of keys held
 * down. An event passes through BoxKeyEvent::fromQt and then updateKey, which changes the list and
 * derives the modifier flags and the label from it. Keys are compared by code and side together,
 * so a press and its release have to translate to the same pair for the key to leave the list.
 * pop() empties this state at once, and both methods notify after their last change.
 */
#include "box/editor/box_key_state.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace tixo::box::box_keys {

namespace {

LogicalKey sided(int key, KeySide side) { return LogicalKey{key, side}; }

// Native codes of the right-hand modifiers: X11 key codes and Windows scan
// codes (extended keys carry 0x100). Nothing else tells the sides apart.
bool isRightHand(quint32 scanCode) {
  // X11 and Windows codes can share one switch because fromQt asks just for modifier keys. 0x36 is
  // right Shift on Windows but a letter key on usual X11 keyboards, and that letter doesn't get
  // here.
  switch (scanCode) {
    case 105:    // X11 Control_R
    case 62:     // X11 Shift_R
    case 108:    // X11 Alt_R
    case 134:    // X11 Super_R
    case 0x11D:  // Windows right Control
    case 0x36:   // Windows right Shift
    case 0x138:  // Windows right Alt
    case 0x15C:  // Windows right Windows key
      return true;
    default:
      return false;
  }
}

// A side of none also reads as left.
QString sideWord(KeySide side) {
  return side == KeySide::right ? QStringLiteral(" Right") : QStringLiteral(" Left");
}

}  // namespace

LogicalKey controlLeft() { return sided(Qt::Key_Control, KeySide::left); }
LogicalKey controlRight() { return sided(Qt::Key_Control, KeySide::right); }
LogicalKey shiftLeft() { return sided(Qt::Key_Shift, KeySide::left); }
LogicalKey shiftRight() { return sided(Qt::Key_Shift, KeySide::right); }
LogicalKey altLeft() { return sided(Qt::Key_Alt, KeySide::left); }
LogicalKey altRight() { return sided(Qt::Key_Alt, KeySide::right); }
LogicalKey metaLeft() { return sided(Qt::Key_Meta, KeySide::left); }
LogicalKey metaRight() { return sided(Qt::Key_Meta, KeySide::right); }
LogicalKey plainKey(int qtKey) { return LogicalKey{qtKey, KeySide::none}; }

// Modifiers carry their side in the label. Return and the keypad's Enter share one label although
// they remain different keys in the held list.
QString LogicalKey::keyLabel() const {
  switch (key) {
    case Qt::Key_Control:
      return QStringLiteral("Control") + sideWord(side);
    case Qt::Key_Shift:
      return QStringLiteral("Shift") + sideWord(side);
    case Qt::Key_Alt:
      return QStringLiteral("Alt") + sideWord(side);
    case Qt::Key_Meta:
      return QStringLiteral("Meta") + sideWord(side);
    case Qt::Key_Escape:
      return QStringLiteral("Escape");
    case Qt::Key_Delete:
      return QStringLiteral("Delete");
    case Qt::Key_Backspace:
      return QStringLiteral("Backspace");
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("Enter");
    case Qt::Key_Tab:
      return QStringLiteral("Tab");
    case Qt::Key_Space:
      // The label of the space bar is the space character itself, not a word.
      return QStringLiteral(" ");
    case Qt::Key_Up:
      return QStringLiteral("Arrow Up");
    case Qt::Key_Down:
      return QStringLiteral("Arrow Down");
    case Qt::Key_Left:
      return QStringLiteral("Arrow Left");
    case Qt::Key_Right:
      return QStringLiteral("Arrow Right");
    case Qt::Key_PageUp:
      return QStringLiteral("Page Up");
    case Qt::Key_PageDown:
      return QStringLiteral("Page Down");
    case Qt::Key_Home:
      return QStringLiteral("Home");
    case Qt::Key_End:
      return QStringLiteral("End");
    case Qt::Key_Insert:
      return QStringLiteral("Insert");
    default:
      break;
  }
  // Letters, digits, signs and function keys read as their portable names.
  return QKeySequence(key).toString(QKeySequence::PortableText);
}

// Brings the different Qt codes for one modifier to a single form, so that the result can equal
// controlLeft(), metaRight() and the like.
BoxKeyEvent BoxKeyEvent::fromQt(const QKeyEvent& event) {
  BoxKeyEvent out;
  if (event.type() == QEvent::KeyRelease) {
    out.kind = KeyEventKind::up;
  } else {
    out.kind = event.isAutoRepeat() ? KeyEventKind::repeat : KeyEventKind::down;
  }
  int key = event.key();
  KeySide side = KeySide::none;
  switch (key) {
    // Here the key code already names the side, so the scan code isn't needed. Both become
    // Key_Meta, the code that metaLeft() and metaRight() use.
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      side = key == Qt::Key_Super_R ? KeySide::right : KeySide::left;
      key = Qt::Key_Meta;
      break;
    // AltGr counts as the right Alt and so sets isAltPressed.
    case Qt::Key_AltGr:
      key = Qt::Key_Alt;
      side = KeySide::right;
      break;
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
      side = isRightHand(event.nativeScanCode()) ? KeySide::right : KeySide::left;
      break;
    default:
      break;
  }
  out.key = LogicalKey{key, side};
  return out;
}

}  // namespace tixo::box::box_keys

// A repeat takes neither branch: a key that isn't in the list, for instance after pop(), is not
// added by its repeats and needs a new press.
void KEY_INTERFACE_PROVIDER::updateKey(const tixo::box::box_keys::BoxKeyEvent& event) {
  using namespace tixo::box::box_keys;
  if (event.kind == KeyEventKind::down) {
    if (!holds(event.key)) pressedKeys_.append(event.key);
  } else if (event.kind == KeyEventKind::up) {
    pressedKeys_.removeAll(event.key);
  }
  // The flags are recomputed from the list instead of being switched by the event, so releasing
  // one Control leaves the flag set while the other is held.
  isControlPressed = holds(controlLeft()) || holds(controlRight());
  isShiftPressed = holds(shiftLeft()) || holds(shiftRight());
  isAltPressed = holds(altLeft()) || holds(altRight());
  isMetaPressed = holds(metaLeft()) || holds(metaRight());
  // Press A, then B, and the label is "B"; release B and it returns to "A"; release A and it stays
  // "A" because the list is empty.
  if (!pressedKeys_.isEmpty()) lastKeyLabel = pressedKeys_.last().keyLabel();
  Q_EMIT changed();
}

// Unlike the release of the last key, this clears the label as well. A release that arrives later
// finds nothing to remove and does no harm.
void KEY_INTERFACE_PROVIDER::pop() {
  pressedKeys_.clear();
  isControlPressed = false;
  isShiftPressed = false;
  isAltPressed = false;
  isMetaPressed = false;
  lastKeyLabel.reset();
  Q_EMIT changed();
}
