#pragma once
// The one navigator of the application: a stack of screens with push,
// replace and pop, named routes, and the context of the screen on top.
//
// Screens are reached by name. A subsystem registers a factory for each of
// its screens (registerScreen); code that opens a screen names it and passes
// its arguments, so notification routing, sharing and pickers need no header
// of the screen they open. A name with no factory yet opens a placeholder
// that says so in the window, never an empty page.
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

// Makes the screen for a name from its arguments.
using ScreenFactory = std::function<QWidget*(const QVariantMap& args)>;

// Registers (or replaces) the factory of a screen name.
void registerScreen(const QString& name, ScreenFactory factory);
bool hasScreen(const QString& name);
// The registered screen, else a placeholder naming it. Never null.
QWidget* makeScreen(const QString& name, const QVariantMap& args = {});
// A screen that says "<name> is not available in this build yet".
QWidget* makePlaceholderScreen(const QString& name);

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

// Shows the stack in a QStackedWidget; popped screens are deleted.
class StackNavigator final : public Navigator {
 public:
  explicit StackNavigator(QStackedWidget* stack);

  void push(const QString& name, const QVariantMap& args = {}) override;
  void replace(const QString& name, const QVariantMap& args = {}) override;
  void resetTo(const QString& name, const QVariantMap& args = {}) override;
  void pop() override;
  void popToRoot() override;
  QStringList stackNames() const override;
  ScreenEntry current() const override;
  QWidget* currentWidget() const override;

 private:
  void dropTop();

  QPointer<QStackedWidget> stack_;
  QList<ScreenEntry> entries_;
};

}  // namespace tixo::shell
