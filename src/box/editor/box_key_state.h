#pragma once
// KEY_INTERFACE_PROVIDER: which keys are held in the box screens, the four
// modifier states and the label of the last pressed key. The box editor
// feeds it every key event and reads it to decide its shortcuts; the
// form-write screen and the movable items read it too. One per window.
//
// Keys are logical keys: the key itself plus, for the modifiers, the side
// of the keyboard ("Control Left", "Shift Right"), because a shortcut may
// hold one Control while the other is released. Labels follow the names the
// shortcuts are written with: "A", "1", "Escape", "Delete", "Arrow Up".

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QKeyEvent;

namespace tixo::box::box_keys {

enum class KeySide { none, left, right };

struct LogicalKey {
  int key = 0;  // a Qt::Key (Qt::Key_Control for both Controls, ...)
  KeySide side = KeySide::none;

  // The key's label ("Control Left", "A", "Arrow Up", ...).
  QString keyLabel() const;
  bool operator==(const LogicalKey& other) const { return key == other.key && side == other.side; }
};

// The logical keys of the modifiers.
LogicalKey controlLeft();
LogicalKey controlRight();
LogicalKey shiftLeft();
LogicalKey shiftRight();
LogicalKey altLeft();
LogicalKey altRight();
LogicalKey metaLeft();
LogicalKey metaRight();
// A key without a side (letters, digits, Escape, the arrows, ...).
LogicalKey plainKey(int qtKey);

enum class KeyEventKind { down, up, repeat };

struct BoxKeyEvent {
  KeyEventKind kind = KeyEventKind::down;
  LogicalKey key;

  // The event of a Qt key press or release: auto-repeated presses are
  // repeats; the side of a modifier comes from the native scan code (X11
  // key codes and Windows scan codes), the left side when it tells nothing.
  static BoxKeyEvent fromQt(const QKeyEvent& event);
};

}  // namespace tixo::box::box_keys

class KEY_INTERFACE_PROVIDER : public QObject {
  Q_OBJECT
 public:
  explicit KEY_INTERFACE_PROVIDER(QObject* parent = nullptr) : QObject(parent) {}

  // Key down adds the key (a held key keeps its place), key up removes it,
  // a repeat changes no key; then the modifier flags and the last label are
  // recomputed and the holder notifies.
  void updateKey(const tixo::box::box_keys::BoxKeyEvent& event);
  // Forgets every held key (the pointer left the page work area); notifies.
  void pop();

  // Held keys, in the order of their first press.
  const QList<tixo::box::box_keys::LogicalKey>& pressedKeys() const { return pressedKeys_; }
  bool isControlPressed = false;
  bool isShiftPressed = false;
  bool isAltPressed = false;
  bool isMetaPressed = false;
  // The label of the newest held key; kept when every key is released.
  std::optional<QString> lastKeyLabel;

 Q_SIGNALS:
  void changed();

 private:
  bool holds(const tixo::box::box_keys::LogicalKey& key) const { return pressedKeys_.contains(key); }
  QList<tixo::box::box_keys::LogicalKey> pressedKeys_;
};
