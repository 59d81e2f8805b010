/*
 * Turns screen names into widgets and keeps the stack of open ones. A process-wide table maps
 * names to factories; makeScreen looks a request up there and falls back to a placeholder page
 * when there is no factory or it returns null. StackNavigator puts the widget into a
 * QStackedWidget and keeps a parallel list of entries, so the two must grow and shrink together,
 * while RecordingNavigator keeps the list alone. An application-wide event filter sends back keys
 * and the mouse's back button to popForBackKey, which decides whether the top screen may close.
 */
#include "widgets/navigator.h"

#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tixo::shell {

namespace {

// Built on first use, so a registration that runs during static initialisation still finds a
// constructed table.
QHash<QString, ScreenFactory>& factories() {
  static QHash<QString, ScreenFactory> map;
  return map;
}

// Not owned: whoever installs a navigator must uninstall it before destroying it, or navigator()
// returns a dangling reference.
Navigator* installed = nullptr;

PlaceholderWatch& placeholderWatch() {
  static PlaceholderWatch watch;
  return watch;
}

// Why the last factory made nothing (set while it runs).
QString& unreadReason() {
  static QString reason;
  return reason;
}

constexpr QRgb kPlaceholderTextColor = 0xFF707070u;
constexpr int kPlaceholderTextSize = 15;

}  // namespace

// Watches the application's input for the back keys of one navigator's
// window, and for input-method compositions, which own Escape while they
// run (it cancels the composition, not the screen).
class DesktopBackKeys final : public QObject {
 public:
  explicit DesktopBackKeys(StackNavigator* nav) : nav_(nav) {
    qApp->installEventFilter(this);
    // A new focus has no composition of its own yet.
    connect(qApp, &QApplication::focusChanged, this, [this] { composing_ = false; });
  }

  bool composing() const { return composing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::InputMethod:
        // One flag serves the whole application. A non-empty preedit text sets it, and the event
        // that commits or cancels the composition carries an empty one and clears it.
        if (watched->isWidgetType())
          composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key must not empty the whole stack.
        if (key->isAutoRepeat() || !isDesktopBackKey(key->key(), key->modifiers())) return false;
        // Returning true consumes the key. When nothing was popped the event goes on to the
        // focused widget as usual.
        return inOurWindow(watched) && nav_->popForBackKey();
      }
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton) return false;
        return inOurWindow(watched) && nav_->popForBackKey();
      default:
        return false;
    }
  }

 private:
  bool inOurWindow(QObject* watched) const {
    // The filter sees the same key press first on the native window object and then on the widget;
    // counting widgets only keeps one press from being handled twice.
    if (!watched->isWidgetType()) return false;
    const QWidget* top = nav_->currentWidget();
    return top && static_cast<QWidget*>(watched)->window() == top->window();
  }

  StackNavigator* nav_;
  bool composing_ = false;
};

bool isDesktopBackKey(int key, Qt::KeyboardModifiers modifiers) {
  // Arrow keys can arrive with the keypad flag set, so it is masked out first: Alt+Keypad+Left
  // leaves Alt and matches, while Shift+Escape leaves Shift and does not.
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  if (key == Qt::Key_Escape) return held == Qt::NoModifier;
  if (key == Qt::Key_Left) return held == Qt::AltModifier;
  return key == Qt::Key_Back;
}

QString placeholderTitleKey(const QString& name) {
  static const QHash<QString, QString> keys = {
      {QStringLiteral("VekoChatInterface"), QStringLiteral("chatroom")},
      {QStringLiteral("VekoChatMemberList"), QStringLiteral("chat_partner")},
      {QStringLiteral("SettingScreen"), QStringLiteral("control")},
      {QStringLiteral("VekoScheduleListAllScreen"), QStringLiteral("schedule_overview")},
      {QStringLiteral("Announcement_Collection_View"), QStringLiteral("announcement_head")},
      {QStringLiteral("SchoolLifeView"), QStringLiteral("school_life")},
      {QStringLiteral("RoomInvitationPage"), QStringLiteral("chatroom_invitation")},
      {QStringLiteral("ShoppingView"), QStringLiteral("shopping")},
  };
  // An unlisted name gives an empty string, which makePlaceholderScreen replaces with the general
  // title.
  return keys.value(name);
}

namespace nav_detail {

void registerFactory(const QString& name, ScreenFactory factory) {
  factories().insert(name, std::move(factory));
}

// Only stores the text. makeScreen prints it once the factory has returned null, and clears it
// before each factory call so that an old reason is not reported for another screen.
void reportUnreadArgs(const QString& name, const QString& why) {
  unreadReason() =
      QStringLiteral("the arguments of ") + name + QStringLiteral(" do not read (") + why + QLatin1Char(')');
}

}  // namespace nav_detail

void setPlaceholderWatch(PlaceholderWatch watch) { placeholderWatch() = std::move(watch); }

bool hasScreen(const QString& name) { return factories().contains(name); }

// The page is returned without a parent, so the caller must take it over; StackNavigator does so
// by adding it to its stack.
QWidget* makePlaceholderScreen(const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setAutoFillBackground(true);
  // Only the screen's name, for accessibility tools and logs: users read the
  // title and the text.
  page->setAccessibleDescription(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QString titleKey = placeholderTitleKey(name);
  // The settings-style bar: the back arrow and the title, no other buttons.
  layout->addWidget(new VekoNavigationBar(
      VekoAppBarType::setting,
      getLocalizedLabel(titleKey.isEmpty() ? QStringLiteral("screen_preparing") : titleKey), {}, page));
  auto* text = new QLabel(getLocalizedLabel(QStringLiteral("screen_preparing_desc")), page);
  text->setObjectName(QStringLiteral("placeholder_text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(widgets::lib_veko_ui::vekoFont(kPlaceholderTextSize));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kPlaceholderTextColor));
  text->setPalette(palette);
  text->setContentsMargins(24, 0, 24, 0);
  // The free height is split 2:3, which puts the text a little above the middle: 500 spare pixels
  // give 200 above and 300 below.
  layout->addStretch(2);
  layout->addWidget(text);
  layout->addStretch(3);
  return page;
}

QWidget* makeScreen(const ScreenRequest& request) {
  const QString& name = request.name();
  const auto it = factories().constFind(name);
  // An unknown name or an empty factory is an expected case and skips the log and the watch; only
  // a factory that ran and returned null reaches them.
  if (it == factories().cend() || !*it) return makePlaceholderScreen(name);
  unreadReason().clear();
  QWidget* screen = (*it)(request.args());
  if (!screen) {
    // A screen that exists but cannot open with what it was given: never a
    // silent placeholder.
    const QString why = unreadReason().isEmpty() ? QStringLiteral("the screen made nothing of its arguments")
                                                 : unreadReason();
    unreadReason().clear();
    tixoDebugPrint(QStringLiteral("screen ") + name + QStringLiteral(" opens as a placeholder: ") + why,
                   QStringLiteral("navigator"));
    if (placeholderWatch()) placeholderWatch()(name, why);
    return makePlaceholderScreen(name);
  }
  // A name the factory chose itself is kept.
  if (screen->objectName().isEmpty()) screen->setObjectName(name);
  return screen;
}

Navigator& navigator() {
  if (installed) return *installed;
  static RecordingNavigator fallback;
  return fallback;
}

void setNavigator(Navigator* nav) { installed = nav; }

// --- RecordingNavigator

void RecordingNavigator::push(const ScreenRequest& screen) { entries_.append(screen.entry()); }

// On an empty stack this acts as a push.
void RecordingNavigator::replace(const ScreenRequest& screen) {
  if (!entries_.isEmpty()) entries_.removeLast();
  entries_.append(screen.entry());
}

void RecordingNavigator::resetTo(const ScreenRequest& screen) {
  entries_.clear();
  entries_.append(screen.entry());
}

void RecordingNavigator::pop() {
  if (entries_.size() > 1) entries_.removeLast();
}

void RecordingNavigator::popToRoot() {
  while (entries_.size() > 1) entries_.removeLast();
}

QStringList RecordingNavigator::stackNames() const {
  QStringList names;
  for (const auto& entry : entries_) names << entry.name;
  return names;
}

ScreenEntry RecordingNavigator::current() const {
  return entries_.isEmpty() ? ScreenEntry{} : entries_.last();
}

// --- StackNavigator

StackNavigator::StackNavigator(QStackedWidget* stack) : stack_(stack) {
  setDesktopBackKeys(platform::isDesktop());
}

// Defined here because the unique_ptr member needs the complete DesktopBackKeys type, which the
// header only declares.
StackNavigator::~StackNavigator() = default;

void StackNavigator::setDesktopBackKeys(bool on) {
  if (!on) {
    backKeys_.reset();
  } else if (!backKeys_ && QCoreApplication::instance()) {
    // Needs a running application object, since the filter installs itself on it; without one the
    // back keys stay off. Turning them on twice keeps the existing filter and its composition
    // state.
    backKeys_ = std::make_unique<DesktopBackKeys>(this);
  }
}

bool StackNavigator::popForBackKey() {
  if (!stack_ || entries_.size() <= 1) return false;
  // An open menu or dialog takes the key for itself (Escape closes it).
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // activeModalWidget misses dialogs that are not modal, so every visible QDialog below the window
  // also blocks the key.
  for (const QDialog* dialog : stack_->window()->findChildren<QDialog*>()) {
    if (dialog->isVisible()) return false;
  }
  if (backKeys_ && backKeys_->composing()) return false;
  pop();
  return true;
}

void StackNavigator::push(const ScreenRequest& request) {
  if (!stack_) return;
  // The entry is appended only after the screen is built and shown, so a factory that asks for
  // current() still gets the previous screen.
  QWidget* screen = makeScreen(request);
  stack_->addWidget(screen);
  stack_->setCurrentWidget(screen);
  entries_.append(request.entry());
}

void StackNavigator::dropTop() {
  if (!stack_ || entries_.isEmpty()) return;
  // Takes the last page, not the current one, so the QStackedWidget must hold nothing but this
  // navigator's screens, in entry order.
  QWidget* top = stack_->widget(stack_->count() - 1);
  // removeWidget does not delete the page, hence the separate deleteLater.
  stack_->removeWidget(top);
  // Later: the screen may be the sender of the click that closes it.
  if (top) top->deleteLater();
  entries_.removeLast();
}

void StackNavigator::replace(const ScreenRequest& screen) {
  dropTop();
  push(screen);
}

void StackNavigator::resetTo(const ScreenRequest& screen) {
  while (!entries_.isEmpty()) dropTop();
  push(screen);
}

void StackNavigator::pop() {
  if (entries_.size() <= 1) return;
  dropTop();
  // Selects the new last page explicitly instead of relying on the one Qt picks after a removal:
  // with three screens, closing the third leaves a count of 2 and shows index 1.
  if (stack_) stack_->setCurrentIndex(stack_->count() - 1);
}

void StackNavigator::popToRoot() {
  while (entries_.size() > 1) dropTop();
  if (stack_) stack_->setCurrentIndex(stack_->count() - 1);
}

QStringList StackNavigator::stackNames() const {
  QStringList names;
  for (const auto& entry : entries_) names << entry.name;
  return names;
}

ScreenEntry StackNavigator::current() const { return entries_.isEmpty() ? ScreenEntry{} : entries_.last(); }

QWidget* StackNavigator::currentWidget() const { return stack_ ? stack_->currentWidget() : nullptr; }

}  // namespace tixo::shell
