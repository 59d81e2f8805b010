#pragma once
// Screens by name for tests: test screens of their own ("Root", "Host"),
// argument maps made by hand to try a screen's reading, factories that
// stand in for a screen, and the switch that fails a walk when a registered
// screen opens as the navigator's placeholder.
//
// The application's code opens screens only through their typed arguments
// (widgets/screen_args.h); these untyped forms exist for tests alone.

#include "widgets/navigator.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tixo::shell {

struct ScreenRequestForTests {
  static ScreenRequest make(const QString& name, const QVariantMap& args) {
    return ScreenRequest(ScreenEntry{name, args});
  }
};

}  // namespace tixo::shell

namespace tixo::test {

// A request for the named screen with a hand-made argument map.
inline tixo::shell::ScreenRequest screenNamed(const QString& name, const QVariantMap& args = {}) {
  return tixo::shell::ScreenRequestForTests::make(name, args);
}

// The screen for a name and a hand-made map (the placeholder when none is
// registered or the map does not read).
inline QWidget* makeScreenNamed(const QString& name, const QVariantMap& args = {}) {
  return tixo::shell::makeScreen(screenNamed(name, args));
}

// Registers a factory that reads the map itself (a stand-in for a screen).
inline void registerScreenNamed(const QString& name, tixo::shell::ScreenFactory factory) {
  tixo::shell::nav_detail::registerFactory(name, std::move(factory));
}

// While it lives, a registered screen that opens as the placeholder (its
// arguments did not read, or its factory made nothing) fails the running
// case with the screen's name and the reason.
class FailOnPlaceholder {
 public:
  FailOnPlaceholder() {
    tixo::shell::setPlaceholderWatch([](const QString& name, const QString& why) {
      ADD_FAILURE() << "the screen " << name.toStdString()
                    << " opened as the placeholder: " << why.toStdString();
    });
  }
  ~FailOnPlaceholder() { tixo::shell::setPlaceholderWatch({}); }
  FailOnPlaceholder(const FailOnPlaceholder&) = delete;
  FailOnPlaceholder& operator=(const FailOnPlaceholder&) = delete;
};

}  // namespace tixo::test
