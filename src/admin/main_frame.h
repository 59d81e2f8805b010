#pragma once
// MainFrame: the root of the desktop sub window that the chat list's box
// button opens. It turns the window's start data (the opener's current
// group and logged-in user) into the window's state, runs the start-up load
// in its sub-window form, and then shows the desktop navigation frame
// (LayoutNavigationFrame) as its whole content; while the load runs it shows
// the product logo on black.
//
// The start data's group and user win over what the local store holds: they
// replace what the load set once it is done. Calls from other windows
// arrive through the multi-window facility at any time: a call whose
// arguments read "ping" is answered "pong" (whatever its method); any other
// call only redraws the frame and is answered with nothing.
//
// Registered with the navigator as "MainFrame" (installAdminScreens); the
// sub window's start pushes it with its start data (JSON text) and id.

#include "engine/binary_messenger.h"
#include "foundation/json.h"
#include "widgets/shell_routes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace tixo::admin {

class MainFrame : public QWidget {
  Q_OBJECT
 public:
  // args3: {"groupinfo": group record, "userinfo": user record}. messenger:
  // the application end of the window's engine (none outside an engine).
  MainFrame(tixo::Json args3, qint64 windowId, tixo::engine::BinaryMessenger messenger,
            QWidget* parent = nullptr);
  ~MainFrame() override;

  // The answer to a call from another window: "pong" when the arguments'
  // text form is "ping", none otherwise (the frame redraws then).
  std::optional<QString> handleMethodCall(const QString& method, const QString& argumentsText,
                                          qint64 fromWindowId);

  // The logo shows (the load has not finished, or a later load runs).
  bool isShowingLogo() const;
  // The navigation frame, once made.
  QWidget* navigationFrame() const { return frame_; }
  qint64 windowId() const { return windowId_; }
  const tixo::engine::BinaryMessenger& messenger() const { return messenger_; }
  // Whether the start-up load this frame started has finished.
  bool isLoadFinished() const { return loadFinished_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applyStartData();
  void finishLoad();
  void updateContent();

  tixo::Json args3_;
  qint64 windowId_;
  tixo::engine::BinaryMessenger messenger_;
  QStackedWidget* stack_ = nullptr;
  QWidget* logo_ = nullptr;
  QPointer<QWidget> frame_;
  bool loadFinished_ = false;
  bool firstShown_ = false;
};

// The messenger of the window's engine: the live MainFrame's (the sub
// window's root), else the running engine's. The admin manager installs
// its method handler through it.
tixo::engine::BinaryMessenger windowMessenger();

// The sub window's root screen name.
inline constexpr const char* kMainFrameScreen = tixo::routes::MainFrameArgs::kScreen;

// Registers "MainFrame" with the navigator (args: "startData", the JSON text
// of the start data; "windowId") and the admin manager
// ("LayoutAdminManagerView"). Calling it again changes nothing.
void installAdminScreens();

}  // namespace tixo::admin
