#pragma once
// The one navigator of the application: a stack of screens with push,
// replace and pop, named routes, and the context of the screen on top.
//
// Screens are reached by name. A subsystem registers a factory for each of
// its screens (registerScreen); code that opens a screen pushes the screen's
// typed arguments (screen_args.h, one struct per screen in its family's
// small public header), so notification routing, sharing and pickers need
// no header of the screen they open, and what a caller passes is what the
// screen reads. A name with no factory yet opens a placeholder page with a
// back arrow and a short "not ready yet" text, never an empty page or a
// dead end. A registered screen whose arguments do not read (or whose
// factory makes nothing) opens the same placeholder, logs the reason and
// tells the placeholder watch, which the walks turn into a failure.
//
// On the desktop, Escape, Alt+Left and the mouse's back button close the top
// screen, as desktop users expect, unless a menu or a dialog is open or the
// focused field is composing text through an input method.
//
// The process-wide navigator is installed by the shell (a QStackedWidget in
// the main window); tests install RecordingNavigator and read its stack.

#include "widgets/screen_args.h"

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

struct ScreenEntry {
  QString name;
  QVariantMap args;
};

struct ScreenRequestForTests;
namespace nav_detail {
struct RequestMaker;
}

// A screen to open: its name and argument map, made only from the screen's
// typed arguments (screen(args)).
class ScreenRequest {
 public:
  const QString& name() const { return entry_.name; }
  const QVariantMap& args() const { return entry_.args; }
  const ScreenEntry& entry() const { return entry_; }

 private:
  explicit ScreenRequest(ScreenEntry entry) : entry_(std::move(entry)) {}
  friend struct nav_detail::RequestMaker;
  friend struct ScreenRequestForTests;  // tests/support/screens.h

  ScreenEntry entry_;
};

namespace nav_detail {
struct RequestMaker {
  template <ScreenArgs A>
  static ScreenRequest make(const A& args) {
    return ScreenRequest(ScreenEntry{screenName<A>(), writeArgs(args)});
  }
};
}  // namespace nav_detail

template <ScreenArgs A>
ScreenRequest screen(const A& args) {
  return nav_detail::RequestMaker::make(args);
}

// Makes the screen from its argument map (the registered factories).
using ScreenFactory = std::function<QWidget*(const QVariantMap& args)>;

namespace nav_detail {
// Registers (or replaces) the factory of a screen name.
void registerFactory(const QString& name, ScreenFactory factory);
// Logs arguments of a screen that do not read.
void reportUnreadArgs(const QString& name, const QString& why);
}  // namespace nav_detail

// Registers (or replaces) the factory of a screen: make receives the
// screen's arguments as read from the map; arguments that do not read are
// logged and open the placeholder.
template <ScreenArgs A, typename Make>
void registerScreen(Make make) {
  nav_detail::registerFactory(screenName<A>(), [make = std::move(make)](const QVariantMap& map) -> QWidget* {
    QString why;
    std::optional<A> args = readArgs<A>(map, &why);
    if (!args) {
      nav_detail::reportUnreadArgs(screenName<A>(), why);
      return nullptr;
    }
    return make(*args);
  });
}

bool hasScreen(const QString& name);
// The registered screen, else a placeholder for it. Never null.
QWidget* makeScreen(const ScreenRequest& screen);
template <ScreenArgs A>
QWidget* makeScreen(const A& args) {
  return makeScreen(screen(args));
}
// The page of a screen this build does not have yet: a top bar with a back
// arrow (it closes the navigator's top screen) titled with the screen's own
// label when it has one, else "screen_preparing", over the text
// "screen_preparing_desc". Object name: the screen name.
QWidget* makePlaceholderScreen(const QString& name);
// The label key that titles a screen's placeholder ("" when it has none).
QString placeholderTitleKey(const QString& name);

// Told whenever a registered screen opens as the placeholder (its
// arguments did not read or its factory made nothing), with the screen's
// name and the reason. The walks set it to fail the case; empty by default.
using PlaceholderWatch = std::function<void(const QString& name, const QString& why)>;
void setPlaceholderWatch(PlaceholderWatch watch);

// Escape or Alt+Left (no other modifier): the desktop's keys for "back".
bool isDesktopBackKey(int key, Qt::KeyboardModifiers modifiers);

class Navigator {
 public:
  virtual ~Navigator() = default;

  // Opens the screen on top.
  virtual void push(const ScreenRequest& screen) = 0;
  // Replaces the top screen with the given one.
  virtual void replace(const ScreenRequest& screen) = 0;
  // Clears the stack and opens the screen as its only one.
  virtual void resetTo(const ScreenRequest& screen) = 0;
  template <ScreenArgs A>
  void push(const A& args) {
    push(screen(args));
  }
  template <ScreenArgs A>
  void replace(const A& args) {
    replace(screen(args));
  }
  template <ScreenArgs A>
  void resetTo(const A& args) {
    resetTo(screen(args));
  }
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
  using Navigator::push;
  using Navigator::replace;
  using Navigator::resetTo;
  void push(const ScreenRequest& screen) override;
  void replace(const ScreenRequest& screen) override;
  void resetTo(const ScreenRequest& screen) override;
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

  using Navigator::push;
  using Navigator::replace;
  using Navigator::resetTo;
  void push(const ScreenRequest& screen) override;
  void replace(const ScreenRequest& screen) override;
  void resetTo(const ScreenRequest& screen) override;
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
