#pragma once
// TixoForDesktop: the main window's home on desktop platforms. It shows the
// start screen while nobody is signed in (or a login is being completed)
// and the main home otherwise, keeps the system tray with the unread count
// and reads the user's downloads folder for the chat bubble.
//
// The screens it shows are opened by name (WelcomeUserScreen, Veko_Home);
// a name that no subsystem has registered yet shows the navigator's
// placeholder.

#include "shell/system_tray.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace tixo::shell {

// The user's downloads folder, absent until a desktop shell has read it.
std::optional<QString> downloadsDirectory();

// Which content a shell shows.
enum class ShellContent { startScreen, mainHome };
// The main home when signed in and no login is being completed, or in the
// no-account mode; otherwise the start screen.
ShellContent shellContentFor(bool isSignedIn, bool isLoginProcess, bool noAccountMode);
// The screen name of a content ("WelcomeUserScreen", "Veko_Home").
QString shellScreenName(ShellContent content);

// What both shells share: the switch between the start screen and the main
// home, rebuilt on every notification of the sign-in holder. A closed shell
// clears the socket service's isTalking flag.
class SignInShell : public QWidget {
  Q_OBJECT
 public:
  explicit SignInShell(const QString& name, QWidget* parent = nullptr);
  ~SignInShell() override;

  // Reads the no-account mode and the sign-in state again and shows the
  // content they call for (the shown screen is kept when it stays the same).
  void rebuild();

  ShellContent content() const { return content_; }
  QWidget* contentWidget() const { return contentWidget_.data(); }
  bool noAccountMode() const { return noAccountMode_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Once, when the shell is first shown.
  virtual void firstShown() {}

 private:
  QVBoxLayout* layout_;
  QPointer<QWidget> contentWidget_;
  ShellContent content_ = ShellContent::startScreen;
  bool built_ = false;
  bool shownOnce_ = false;
  bool noAccountMode_ = false;
};

class TixoForDesktop : public SignInShell {
  Q_OBJECT
 public:
  explicit TixoForDesktop(QWidget* parent = nullptr);

  // The process's tray, which this shell attaches to when it is first
  // shown; it outlives the shell (applicationTray()).
  TixoSystemTray* systemTray() const { return applicationTray(); }

 protected:
  void firstShown() override;
};

}  // namespace tixo::shell
