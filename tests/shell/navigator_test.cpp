/*
 * Drives StackNavigator over a real QStackedWidget and checks that the list of screen names and
 * the stacked widgets change together, and which keys and clicks close the top screen. Plain tests
 * build their own stack, while the BackKeys tests start from three screens in a shown window, send
 * input and read stackNames() again. setNavigator() takes a pointer to a local object, so a test
 * that installs one sets it back to null before that object goes. Tests that compare Korean texts
 * call korean() before the first push, so that pages are built in that language.
 */
#include "widgets/navigator.h"

#include "foundation/labels_locale.h"
#include "support/fake_clock.h"
#include "support/screens.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tixo::shell;

namespace {
// The pages' texts as a Korean user reads them.
void korean() { tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")}); }
}  // namespace

TEST(Navigator, UnregisteredNameOpensAPageWithAWayBack) {
  korean();
  QStackedWidget stack;
  StackNavigator nav(&stack);
  setNavigator(&nav);
  nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
  nav.push(tixo::test::screenNamed(QStringLiteral("NotYetThereScreen")));
  ASSERT_EQ(stack.count(), 2);
  QWidget* page = stack.currentWidget();
  EXPECT_EQ(page->objectName(), QStringLiteral("NotYetThereScreen"));
  // Users read a short Korean text, not the screen's name.
  auto* text = page->findChild<QLabel*>(QStringLiteral("placeholder_text"));
  // An ASSERT, since the next line dereferences the pointer; an EXPECT would carry on into a null.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("이 화면은 아직 준비 중입니다."));
  // findChildren() searches the whole page, so the title bar's labels are covered too.
  for (const QLabel* label : page->findChildren<QLabel*>())
    EXPECT_FALSE(label->text().contains(QStringLiteral("NotYetThereScreen")));
  auto* bar = page->findChild<VekoNavigationBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->title(), QStringLiteral("준비 중"));
  ASSERT_NE(bar->button(QStringLiteral("nav_back")), nullptr);
  bar->button(QStringLiteral("nav_back"))->click();
  // Read straight after click() without spinning the event loop, so the pop has to happen within
  // the click itself.
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Root")});
  setNavigator(nullptr);
}

// A name with a title key gets its own title in place of the general one; an unknown name yields
// an empty key.
TEST(Navigator, APlaceholderOfAKnownScreenCarriesItsTitle) {
  korean();
  QStackedWidget stack;
  StackNavigator nav(&stack);
  nav.push(tixo::test::screenNamed(QStringLiteral("SettingScreen")));
  auto* bar = stack.currentWidget()->findChild<VekoNavigationBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->title(), QStringLiteral("설정"));
  EXPECT_EQ(placeholderTitleKey(QStringLiteral("VekoChatInterface")), QStringLiteral("chatroom"));
  EXPECT_EQ(placeholderTitleKey(QStringLiteral("Anything")), QString());
}

// Each test gets a fresh Root, First, Second, so a size of 3 means nothing closed and 2 means one
// screen did.
class BackKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(390, 600);
    nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
    nav.push(tixo::test::screenNamed(QStringLiteral("First")));
    nav.push(tixo::test::screenNamed(QStringLiteral("Second")));
    window.show();
    tixo::test::spinEventLoop();
  }
  // Sends press and release directly to the focus widget, or to the top page when nothing has
  // focus. The target is picked once, so the release reaches the widget that got the press even if
  // that press closed its screen; the widget must still exist then.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : nav.currentWidget();
    QKeyEvent press(QEvent::KeyPress, k, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &release);
  }
  QStackedWidget window;
  // Declared after window, so it is destroyed first and never outlives the stack it points to.
  StackNavigator nav{&window};
};

TEST_F(BackKeys, EscapeAltLeftAndTheBackButtonCloseTheTopScreen) {
  ASSERT_TRUE(nav.desktopBackKeys());  // tests run as the desktop
  key(Qt::Key_Escape);
  EXPECT_EQ(nav.stackNames(), (QStringList{QStringLiteral("Root"), QStringLiteral("First")}));
  // Pushed again so that each of the three ways to go back starts from three screens and ends with
  // two.
  nav.push(tixo::test::screenNamed(QStringLiteral("Second")));
  key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(nav.stackNames().size(), 2);
  nav.push(tixo::test::screenNamed(QStringLiteral("Second")));
  QTest::mouseClick(nav.currentWidget(), Qt::BackButton);
  EXPECT_EQ(nav.stackNames().size(), 2);
  key(Qt::Key_Escape);
  key(Qt::Key_Escape);  // the root stays
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Root")});
}

// Near misses: Left without Alt, Escape with Shift, Alt+Left with Control added, Backspace, and a
// repeated Escape. If repeats counted, one long press could close screen after screen.
TEST_F(BackKeys, OtherKeysAndHeldKeysCloseNothing) {
  key(Qt::Key_Left);
  key(Qt::Key_Escape, Qt::ShiftModifier);
  key(Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier);
  key(Qt::Key_Backspace);
  key(Qt::Key_Escape, Qt::NoModifier, /*autoRepeat=*/true);
  EXPECT_EQ(nav.stackNames().size(), 3);
  // The keypad flag only tells where a key sits, so it must not spoil the match.
  EXPECT_TRUE(isDesktopBackKey(Qt::Key_Escape, Qt::KeypadModifier));
  EXPECT_FALSE(isDesktopBackKey(Qt::Key_Right, Qt::AltModifier));
}

TEST_F(BackKeys, AnOpenDialogOrMenuKeepsTheKeyForItself) {
  auto* dialog = new QDialog(&window);
  dialog->show();
  key(Qt::Key_Escape);
  EXPECT_EQ(nav.stackNames().size(), 3);
  // Escape merely hides a QDialog, so it is deleted by hand before the menu part begins.
  delete dialog;
  tixo::test::spinEventLoop();  // the window is active again

  QMenu menu(&window);
  menu.addAction(QStringLiteral("항목"));
  // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
  menu.popup(window.mapToGlobal(QPoint(20, 20)));
  tixo::test::spinEventLoop();
  // Without an active popup the refusal checked next would prove nothing.
  ASSERT_EQ(QApplication::activePopupWidget(), &menu);
  EXPECT_FALSE(nav.popForBackKey());
  menu.close();
  tixo::test::spinEventLoop();
  EXPECT_EQ(nav.stackNames().size(), 3);
}

TEST_F(BackKeys, AnInputMethodCompositionKeepsEscape) {
  auto* field = new QLineEdit(nav.currentWidget());
  // A child added to a page that is already visible stays hidden until shown, and a hidden field
  // can't take the focus that key() looks for.
  field->show();
  field->setFocus();
  tixo::test::spinEventLoop();
  // Preedit text without a commit string leaves the composition open; the later event commits and
  // has no preedit, which ends it. The same Escape then takes the stack from 3 to 2.
  QInputMethodEvent composing(QStringLiteral("ㅎ"), {});
  QCoreApplication::sendEvent(field, &composing);
  key(Qt::Key_Escape);
  EXPECT_EQ(nav.stackNames().size(), 3);  // Escape cancels the composition
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("하"));
  QCoreApplication::sendEvent(field, &committed);
  key(Qt::Key_Escape);
  EXPECT_EQ(nav.stackNames().size(), 2);
}

TEST_F(BackKeys, KeysOfAnotherWindowCloseNothingHere) {
  QWidget other;
  other.show();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent directly to the other window, because key() would choose its own target.
  QCoreApplication::sendEvent(&other, &press);
  EXPECT_EQ(nav.stackNames().size(), 3);
  nav.setDesktopBackKeys(false);
  key(Qt::Key_Escape);
  EXPECT_EQ(nav.stackNames().size(), 3);
}

TEST(Navigator, StackOperationsKeepNamesAndWidgetsInStep) {
  // The label shows the title it was given, which proves that the arguments of push() reach the
  // factory.
  tixo::test::registerScreenNamed(QStringLiteral("ArgsScreen"), [](const QVariantMap& args) {
    auto* w = new QLabel(args.value(QStringLiteral("title")).toString());
    return w;
  });
  QStackedWidget stack;
  StackNavigator nav(&stack);
  nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
  nav.push(tixo::test::screenNamed(QStringLiteral("ArgsScreen"),
                                   {{QStringLiteral("title"), QStringLiteral("x")}}));
  EXPECT_EQ(qobject_cast<QLabel*>(nav.currentWidget())->text(), QStringLiteral("x"));
  // Only the top is swapped: Root, ArgsScreen becomes Root, Other at the same depth.
  nav.replace(tixo::test::screenNamed(QStringLiteral("Other")));
  EXPECT_EQ(nav.stackNames(), (QStringList{QStringLiteral("Root"), QStringLiteral("Other")}));
  nav.pop();
  nav.pop();  // the root stays
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Root")});
  EXPECT_EQ(stack.count(), 1);
  nav.push(tixo::test::screenNamed(QStringLiteral("A")));
  nav.push(tixo::test::screenNamed(QStringLiteral("B")));
  nav.popToRoot();
  EXPECT_EQ(stack.count(), 1);
  // Unlike popToRoot(), this replaces the root as well.
  nav.resetTo(tixo::test::screenNamed(QStringLiteral("Fresh")));
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Fresh")});
  EXPECT_EQ(stack.count(), 1);
}

TEST(Navigator, RecordingNavigatorIsTheDefaultAndRecordsArguments) {
  RecordingNavigator rec;
  setNavigator(&rec);
  navigator().push(tixo::test::screenNamed(QStringLiteral("ChatRoom"),
                                           {{QStringLiteral("roomcode"), QStringLiteral("r1")}}));
  navigator().push(tixo::test::screenNamed(QStringLiteral("Profile")));
  navigator().pop();
  // After two pushes and a pop the current entry is the first one again, with its arguments
  // intact.
  EXPECT_EQ(rec.current().name, QStringLiteral("ChatRoom"));
  EXPECT_EQ(rec.current().args.value(QStringLiteral("roomcode")).toString(), QStringLiteral("r1"));
  setNavigator(nullptr);
}
