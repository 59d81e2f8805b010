#include "shell/navigator.h"

#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace tixo::shell;

TEST(Navigator, UnregisteredNameOpensAPlaceholderThatSaysSo) {
  QStackedWidget stack;
  StackNavigator nav(&stack);
  nav.push(QStringLiteral("NotYetThereScreen"));
  ASSERT_EQ(stack.count(), 1);
  auto* label = stack.currentWidget()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains(QStringLiteral("NotYetThereScreen")));
}

TEST(Navigator, StackOperationsKeepNamesAndWidgetsInStep) {
  registerScreen(QStringLiteral("ArgsScreen"), [](const QVariantMap& args) {
    auto* w = new QLabel(args.value(QStringLiteral("title")).toString());
    return w;
  });
  QStackedWidget stack;
  StackNavigator nav(&stack);
  nav.push(QStringLiteral("Root"));
  nav.push(QStringLiteral("ArgsScreen"), {{QStringLiteral("title"), QStringLiteral("x")}});
  EXPECT_EQ(qobject_cast<QLabel*>(nav.currentWidget())->text(), QStringLiteral("x"));
  nav.replace(QStringLiteral("Other"));
  EXPECT_EQ(nav.stackNames(), (QStringList{QStringLiteral("Root"), QStringLiteral("Other")}));
  nav.pop();
  nav.pop();  // the root stays
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Root")});
  EXPECT_EQ(stack.count(), 1);
  nav.push(QStringLiteral("A"));
  nav.push(QStringLiteral("B"));
  nav.popToRoot();
  EXPECT_EQ(stack.count(), 1);
  nav.resetTo(QStringLiteral("Fresh"));
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("Fresh")});
  EXPECT_EQ(stack.count(), 1);
}

TEST(Navigator, RecordingNavigatorIsTheDefaultAndRecordsArguments) {
  RecordingNavigator rec;
  setNavigator(&rec);
  navigator().push(QStringLiteral("ChatRoom"), {{QStringLiteral("roomcode"), QStringLiteral("r1")}});
  navigator().push(QStringLiteral("Profile"));
  navigator().pop();
  EXPECT_EQ(rec.current().name, QStringLiteral("ChatRoom"));
  EXPECT_EQ(rec.current().args.value(QStringLiteral("roomcode")).toString(), QStringLiteral("r1"));
  setNavigator(nullptr);
}
