/*
 * Keeps one child screen in a shell, either the start screen or the main home, and swaps it when
 * the sign-in state asks for the other. The constructor connects the sign-in holder's changed
 * signal to rebuild and runs it once; rebuild reads the sign-in state, the login flag and the
 * stored no-account preference again each time. The first show event leads to firstShown, where
 * the desktop shell attaches the tray and then, from a zero timer, fills the process-wide slot
 * that downloadsDirectory copies out.
 */
#include "shell/tixo_for_desktop.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/folders.h"
#include "foundation/preferences.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/holder_registry.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

#include <QVBoxLayout>

namespace tixo::shell {

namespace {

std::optional<QString>& downloadsSlot() {
  static std::optional<QString> folder;
  return folder;
}

// A holder found by lookupHolder wins; the fallback is called only when the lookup gives null.
template <typename T>
T& shellHolder(T& (*fallback)()) {
  T* found = lookupHolder<T>();
  return found ? *found : fallback();
}

}  // namespace

std::optional<QString> downloadsDirectory() { return downloadsSlot(); }

ShellContent shellContentFor(bool isSignedIn, bool isLoginProcess, bool noAccountMode) {
  // The no-account mode overrides both other flags. Signed in with a login in process gives the
  // start screen, but the same pair with noAccountMode true gives the main home.
  return (isSignedIn && !isLoginProcess) || noAccountMode ? ShellContent::mainHome
                                                          : ShellContent::startScreen;
}

QString shellScreenName(ShellContent content) {
  return content == ShellContent::mainHome ? screenName<tixo::routes::HomeArgs>()
                                           : screenName<tixo::routes::WelcomeUserArgs>();
}

SignInShell::SignInShell(const QString& name, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
  setObjectName(name);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  VekoAuthProvider& auth = shellHolder<VekoAuthProvider>(&VekoAuthProvider::instance);
  connect(&auth, &VekoAuthProvider::changed, this, &SignInShell::rebuild);
  rebuild();
}

SignInShell::~SignInShell() {
  // A closed shell leaves no call marked as talking.
  VEKO_SOCKETSERVICE_PROVIDER::instance().setIsTalking(false);
}

void SignInShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again, so the flag limits firstShown to the
  // first one.
  if (shownOnce_) return;
  shownOnce_ = true;
  firstShown();
}

TixoForDesktop::TixoForDesktop(QWidget* parent) : SignInShell(QStringLiteral("TixoForDesktop"), parent) {}

void TixoForDesktop::firstShown() {
  // Looked up without listening: the tray follows the badge holder only.
  (void)shellHolder<VEKO_SOCKETSERVICE_PROVIDER>(&VEKO_SOCKETSERVICE_PROVIDER::instance);
  (void)shellHolder<VEKO_INTERFACE_PROVIDER>(&VEKO_INTERFACE_PROVIDER::instance);
  Badgeprovider& badges = shellHolder<Badgeprovider>(&Badgeprovider::instance);
  // The tray is the process's, not this screen's: a login replaces the
  // screen stack and this shell with it, the tray stays.
  attachApplicationTray(this, badges);

  // After the first frame.
  QPointer<TixoForDesktop> self(this);
  tixo::Timer::singleShot(tixo::Millis{0}, this, [self] {
    if (!self) return;
    downloadsSlot() = platform::downloadsDir();
    self->rebuild();
  });
}

void SignInShell::rebuild() {
  noAccountMode_ = foundation::lib_veko_data_shared_preference::getVekoPreferBool(
      QStringLiteral("use_now_no_account"), QString(), QString());
  const VekoAuthProvider& auth = shellHolder<VekoAuthProvider>(&VekoAuthProvider::instance);
  const VEKO_INTERFACE_PROVIDER& holder =
      shellHolder<VEKO_INTERFACE_PROVIDER>(&VEKO_INTERFACE_PROVIDER::instance);
  const ShellContent wanted = shellContentFor(auth.isSignedIn(), holder.isLoginProcess, noAccountMode_);
  // contentWidget_ is a QPointer and turns null when the screen is destroyed elsewhere; the screen
  // is then built again even though the wanted content is unchanged.
  if (built_ && wanted == content_ && contentWidget_) return;
  built_ = true;
  content_ = wanted;
  if (contentWidget_) {
    layout_->removeWidget(contentWidget_);
    // Deletion waits for the event loop, because rebuild may be running inside a handler that the
    // old screen itself started.
    contentWidget_->deleteLater();
  }
  // The main home attaches its state to the interface holder's homeKey.
  contentWidget_ = wanted == ShellContent::mainHome
                       ? makeScreen(tixo::routes::HomeArgs{})
                       : makeScreen(tixo::routes::WelcomeUserArgs{.processing = false});
  contentWidget_->setParent(this);
  layout_->addWidget(contentWidget_);
  contentWidget_->show();
}

}  // namespace tixo::shell
