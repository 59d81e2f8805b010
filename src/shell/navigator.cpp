/*
 * Keeps the table from screen names to factories and two navigators that work on it.
 * RecordingNavigator only keeps a list of entries, while StackNavigator also makes a widget for
 * each entry through makeScreen() and shows it. Callers reach whichever one is installed through
 * navigator(), so factories must be registered before their screens are opened.
 */
#include "shell/navigator.h"

#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tixo::shell {

namespace {

// The map is made on first use, so a registration that runs during static initialisation still
// finds it constructed.
QHash<QString, ScreenFactory>& factories() {
  static QHash<QString, ScreenFactory> map;
  return map;
}

Navigator* installed = nullptr;

}  // namespace

void registerScreen(const QString& name, ScreenFactory factory) {
  factories().insert(name, std::move(factory));
}

bool hasScreen(const QString& name) { return factories().contains(name); }

QWidget* makePlaceholderScreen(const QString& name) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(QStringLiteral("%1 is not available in this build yet").arg(name), page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label);
  return page;
}

// A name without a factory, an empty factory and a factory that returns null all lead to the
// placeholder. An object name set by the factory is kept.
QWidget* makeScreen(const QString& name, const QVariantMap& args) {
  const auto it = factories().constFind(name);
  QWidget* screen = it != factories().cend() && *it ? (*it)(args) : nullptr;
  if (!screen) return makePlaceholderScreen(name);
  if (screen->objectName().isEmpty()) screen->setObjectName(name);
  return screen;
}

// The fallback is one static object, so its entries persist between calls and are still there
// after another navigator was installed and removed.
Navigator& navigator() {
  if (installed) return *installed;
  static RecordingNavigator fallback;
  return fallback;
}

void setNavigator(Navigator* nav) { installed = nav; }

// --- RecordingNavigator

void RecordingNavigator::push(const QString& name, const QVariantMap& args) { entries_.append({name, args}); }

// On an empty list this acts as a plain push.
void RecordingNavigator::replace(const QString& name, const QVariantMap& args) {
  if (!entries_.isEmpty()) entries_.removeLast();
  entries_.append({name, args});
}

void RecordingNavigator::resetTo(const QString& name, const QVariantMap& args) {
  entries_.clear();
  entries_.append({name, args});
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

StackNavigator::StackNavigator(QStackedWidget* stack) : stack_(stack) {}

// Page and entry are appended together, so the last widget belongs to the last entry. dropTop()
// relies on this. Without a stack neither is added.
void StackNavigator::push(const QString& name, const QVariantMap& args) {
  if (!stack_) return;
  QWidget* screen = makeScreen(name, args);
  stack_->addWidget(screen);
  stack_->setCurrentWidget(screen);
  entries_.append({name, args});
}

// Removes even the root; keeping it is up to the callers. removeWidget() only takes the page out
// of the stack and does not delete it.
void StackNavigator::dropTop() {
  if (!stack_ || entries_.isEmpty()) return;
  QWidget* top = stack_->widget(stack_->count() - 1);
  stack_->removeWidget(top);
  // Later: the screen may be the sender of the click that closes it.
  if (top) top->deleteLater();
  entries_.removeLast();
}

void StackNavigator::replace(const QString& name, const QVariantMap& args) {
  dropTop();
  push(name, args);
}

void StackNavigator::resetTo(const QString& name, const QVariantMap& args) {
  while (!entries_.isEmpty()) dropTop();
  push(name, args);
}

void StackNavigator::pop() {
  if (entries_.size() <= 1) return;
  dropTop();
  // Selects the new last page explicitly: with three pages, closing the top one leaves index 1
  // current.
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
