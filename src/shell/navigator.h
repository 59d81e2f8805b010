#pragma once
// The one navigator of the application: a stack of screens with push,
// replace and pop, named routes, and the context of the screen on top.
//
// Screens are reached by name. A subsystem registers a factory for each of
// its screens (registerScreen); code that opens a screen names it and passes
// its arguments, so notification routing, sharing and pickers need no header
// of the screen they open. A name with no factory yet opens a placeholder
// page with a back arrow and a short "not ready yet" text, never an empty
// page or a dead end.
//
// On the desktop, Escape, Alt+Left and the mouse's back button close the top
// screen, as desktop users expect, unless a menu or a dialog is open or the
// focused field is composing text through an input method.
//
// The process-wide navigator is installed by the shell (a QStackedWidget in
// the main window); tests install RecordingNavigator and read its stack.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace tixo::shell {

class DesktopBackKeys;

// Makes the screen for a name from its arguments.
using ScreenFactory = std::function<QWidget*(const QVariantMap& args)>;

// Registers (or replaces) the factory of a screen name.
void registerScreen(const QString& name, ScreenFactory factory);
bool hasScreen(const QString& name);
// The registered screen, else a placeholder for it. Never null.
QWidget* makeScreen(const QString& name, const QVariantMap& args = {});
// The page of a screen this build does not have yet: a top bar with a back
// arrow (it closes the navigator's top screen) titled with the screen's own
// label when it has one, else "screen_preparing", over the text
// "screen_preparing_desc". Object name: the screen name.
QWidget* makePlaceholderScreen(const QString& name);
// The label key that titles a screen's placeholder ("" when it has none).
QString placeholderTitleKey(const QString& name);

// Escape or Alt+Left (no other modifier): the desktop's keys for "back".
bool isDesktopBackKey(int key, Qt::KeyboardModifiers modifiers);

struct ScreenEntry {
  QString name;
  QVariantMap args;
};

class Navigator {
 public:
  virtual ~Navigator() = default;

  // Opens the named screen on top.
  virtual void push(const QString& name, const QVariantMap& args = {}) = 0;
  // Replaces the top screen with the named one.
  virtual void replace(const QString& name, const QVariantMap& args = {}) = 0;
  // Clears the stack and opens the named screen as its only one.
  virtual void resetTo(const QString& name, const QVariantMap& args = {}) = 0;
  // Closes the top screen (the root stays).
  virtual void pop() = 0;
  // Closes screens down to the root.
  virtual void popToRoot() = 0;
  // The names from root to top.
  virtual QStringList stackNames() const = 0;
  // The top entry (empty name when nothing is open).
  virtual ScreenEntry current() const = 0;
  // The top screen's widget when the navigator shows widgets.
  virtual QWidget* currentWidget() const { return nullptr; }
};

// The installed navigator, else a recording one made on first use.
Navigator& navigator();
// Installs the navigator (shell, tests); nullptr restores the default.
// The caller keeps ownership.
void setNavigator(Navigator* nav);

// Records the screens opened, for tests and for processes without a window.
class RecordingNavigator final : public Navigator {
 public:
  void push(const QString& name, const QVariantMap& args = {}) override;
  void replace(const QString& name, const QVariantMap& args = {}) override;
  void resetTo(const QString& name, const QVariantMap& args = {}) override;
  void pop() override;
  void popToRoot() override;
  QStringList stackNames() const override;
  ScreenEntry current() const override;

  const QList<ScreenEntry>& entries() const { return entries_; }

 private:
  QList<ScreenEntry> entries_;
};

// Shows the stack in a QStackedWidget; popped screens are deleted. On
// desktop platforms the back keys of the stack's window pop the top screen.
class StackNavigator final : public Navigator {
 public:
  explicit StackNavigator(QStackedWidget* stack);
  ~StackNavigator() override;

  void push(const QString& name, const QVariantMap& args = {}) override;
  void replace(const QString& name, const QVariantMap& args = {}) override;
  void resetTo(const QString& name, const QVariantMap& args = {}) override;
  void pop() override;
  void popToRoot() override;
  QStringList stackNames() const override;
  ScreenEntry current() const override;
  QWidget* currentWidget() const override;

  // Turns the desktop back keys on or off (on by default on the desktop).
  void setDesktopBackKeys(bool on);
  bool desktopBackKeys() const { return backKeys_ != nullptr; }
  // Pops the top screen when a back key may: more than one screen, no menu
  // or dialog open, no input-method composition in the focused field.
  // Answers whether it popped. The key handling and tests come here.
  bool popForBackKey();

 private:
  void dropTop();

  QPointer<QStackedWidget> stack_;
  QList<ScreenEntry> entries_;
  std::unique_ptr<DesktopBackKeys> backKeys_;
};

}  // namespace tixo::shell
