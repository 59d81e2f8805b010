#pragma once
// VekoAuthProvider: whether a user is signed in. The desktop and mobile
// shells listen and switch between the start screen and the main home; the
// social-login buttons and the QR login read it.
//
// One instance per process (instance(), or VEKO_LOGIN_INTERFACE()). Setting
// the flag notifies every time, even with its present value, synchronously
// on the UI thread.

#include <QObject>

class VekoAuthProvider : public QObject {
  Q_OBJECT
 public:
  static VekoAuthProvider& instance();

  bool isSignedIn() const { return isSignedIn_; }
  // Stores the value, then emits signedInChanged(value) and changed().
  void setIsSignedIn(bool value);

 Q_SIGNALS:
  // The shells rebuild on it: the start screen while nobody is signed in,
  // the main home otherwise.
  void signedInChanged(bool signedIn);
  void changed();

 private:
  VekoAuthProvider() = default;
  bool isSignedIn_ = false;
};

inline VekoAuthProvider& VEKO_LOGIN_INTERFACE() { return VekoAuthProvider::instance(); }
