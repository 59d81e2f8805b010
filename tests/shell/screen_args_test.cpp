// The typed arguments of named screens: what a caller writes is what the
// screen reads, arguments that do not read are named with their reason, and
// a registered screen that cannot open is a logged placeholder that the
// walks' switch turns into a failure.

#include "widgets/screen_args.h"
#include "widgets/navigator.h"

#include "foundation/debug_channels.h"
#include "models/model_user.h"
#include "support/screens.h"

#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace tixo::shell;

// Held in the argument map as its own type, so an int does not pass for it: a spoiled case further
// down puts 1 under "shade" and gets "shade: holds int".
enum class Shade { light, dark };

// Mixes a shared record, a number, text, an optional, an enum and a callback. The defaults matter,
// since a key absent from the map leaves its member at the value given here, such as 3 for count.
struct SampleArgs {
  static constexpr char kScreen[] = "SampleScreen";
  UserPtr user{};
  int count = 3;
  QString title{};
  std::optional<QString> code{};
  Shade shade = Shade::light;
  std::function<void(int)> onDone{};
  // Pairs each map key with the member it fills; writing and reading both go by this list, so a
  // member left out of it would not travel. requiredArg makes an absent key an error, while arg
  // lets the default stand.
  static constexpr auto fields() {
    return std::tuple{requiredArg("user", &SampleArgs::user), arg("count", &SampleArgs::count),
                      arg("title", &SampleArgs::title),       arg("code", &SampleArgs::code),
                      arg("shade", &SampleArgs::shade),       requiredArg("onDone", &SampleArgs::onDone)};
  }
};

UserPtr someone() {
  auto user = std::make_shared<User>();
  user->userCode = QStringLiteral("31");
  return user;
}

TEST(ScreenArgs, WhatACallerWritesIsWhatTheScreenReads) {
  int done = 0;
  const SampleArgs given{.user = someone(),
                         .count = 7,
                         .title = QStringLiteral("제목"),
                         .code = QStringLiteral("K1"),
                         .shade = Shade::dark,
                         .onDone = [&done](int n) { done = n; }};
  const QVariantMap map = writeArgs(given);
  // QVariantMap sorts by key, so this is alphabetical order and not the order of fields().
  EXPECT_EQ(map.keys(), (QStringList{"code", "count", "onDone", "shade", "title", "user"}));
  QString why;
  const std::optional<SampleArgs> read = readArgs<SampleArgs>(map, &why);
  ASSERT_TRUE(read) << why.toStdString();
  // Compares pointers, not contents: the very record handed in comes back, not a copy of it.
  EXPECT_EQ(read->user, given.user);
  EXPECT_EQ(read->count, 7);
  EXPECT_EQ(read->title, QStringLiteral("제목"));
  EXPECT_EQ(read->code, QStringLiteral("K1"));
  EXPECT_EQ(read->shade, Shade::dark);
  // Calling it shows that the callback survived the trip through QVariant with its capture; done
  // is captured by reference and must outlive this call.
  read->onDone(4);
  EXPECT_EQ(done, 4);
}

TEST(ScreenArgs, OptionalFieldsKeepTheirDefaultsAndUnsetOnesAreNotWritten) {
  const SampleArgs given{.user = someone(), .onDone = [](int) {}};
  const QVariantMap map = writeArgs(given);
  EXPECT_FALSE(map.contains(QStringLiteral("code")));
  // Takes just the two required values over from a written map, so that they hold the types
  // readArgs expects and the other four fields have to fall back on their defaults.
  QVariantMap bare{{QStringLiteral("user"), map.value(QStringLiteral("user"))},
                   {QStringLiteral("onDone"), map.value(QStringLiteral("onDone"))}};
  const std::optional<SampleArgs> read = readArgs<SampleArgs>(bare);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count, 3);
  EXPECT_TRUE(read->title.isEmpty());
  EXPECT_FALSE(read->code.has_value());
  EXPECT_EQ(read->shade, Shade::light);
}

TEST(ScreenArgs, PlainValuesReadFromTheirTextForms) {
  QVariantMap map = writeArgs(SampleArgs{.user = someone(), .onDone = [](int) {}});
  // Plain values convert in both directions: the text "12" reads as the number 12, and the number
  // 5 reads as the text "5".
  map.insert(QStringLiteral("count"), QStringLiteral("12"));
  map.insert(QStringLiteral("title"), 5);
  const std::optional<SampleArgs> read = readArgs<SampleArgs>(map);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count, 12);
  EXPECT_EQ(read->title, QStringLiteral("5"));
}

TEST(ScreenArgs, ArgumentsThatDoNotReadNameTheirKeyAndWhy) {
  // Valid baseline, copied for each case, so a case differs from a readable map by the one entry
  // it spoils and the reason can come from nowhere else.
  const QVariantMap good = writeArgs(SampleArgs{.user = someone(), .onDone = [](int) {}});
  struct Case {
    const char* name;
    std::function<void(QVariantMap&)> spoil;
    const char* why;
  };
  const Case cases[] = {
      {"a required record missing", [](QVariantMap& m) { m.remove(QStringLiteral("user")); },
       "user: missing"},
      {"a record by its code instead",
       [](QVariantMap& m) { m.insert(QStringLiteral("user"), QStringLiteral("31")); }, "user: holds QString"},
      {"a null record",
       [](QVariantMap& m) { m.insert(QStringLiteral("user"), QVariant::fromValue(UserPtr())); },
       "user: blank"},
      {"an empty completion",
       [](QVariantMap& m) {
         // Present and of the right type but not callable, so it is reported as blank; an absent
         // key gives "missing" and another type gives "holds".
         m.insert(QStringLiteral("onDone"), QVariant::fromValue(std::function<void(int)>()));
       },
       "onDone: blank"},
      {"a number that is no number",
       [](QVariantMap& m) { m.insert(QStringLiteral("count"), QStringLiteral("많이")); },
       "count: holds QString"},
      {"a kind of another type", [](QVariantMap& m) { m.insert(QStringLiteral("shade"), 1); },
       "shade: holds int"},
  };
  for (const Case& c : cases) {
    QVariantMap map = good;
    c.spoil(map);
    QString why;
    EXPECT_FALSE(readArgs<SampleArgs>(map, &why)) << c.name;
    EXPECT_EQ(why, QString::fromLatin1(c.why)) << c.name;
  }
}

// Records placeholder reports while it lives. The callback captures this, so the destructor has to
// clear it before the lists go; a copy would not receive reports.
struct CountingWatch {
  CountingWatch() {
    setPlaceholderWatch([this](const QString& name, const QString& why) {
      names << name;
      reasons << why;
    });
  }
  ~CountingWatch() { setPlaceholderWatch({}); }
  QStringList names;
  QStringList reasons;
};

TEST(ScreenArgs, ARegisteredScreenWhoseArgumentsDoNotReadIsALoggedPlaceholder) {
  DEBUGFLAG = true;
  registerScreen<SampleArgs>([](const SampleArgs& a) -> QWidget* { return new QLabel(a.title); });
  CountingWatch watch;
  QStackedWidget stack;
  StackNavigator nav(&stack);
  nav.push(SampleArgs{.user = someone(), .title = QStringLiteral("열림"), .onDone = [](int) {}});
  auto* label = qobject_cast<QLabel*>(nav.currentWidget());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("열림"));
  EXPECT_TRUE(watch.names.isEmpty());

  // The same screen with a code where it reads a record.
  nav.push(tixo::test::screenNamed(QStringLiteral("SampleScreen"),
                                   {{QStringLiteral("user"), QStringLiteral("31")}}));
  EXPECT_EQ(qobject_cast<QLabel*>(nav.currentWidget()), nullptr);
  ASSERT_NE(nav.currentWidget()->findChild<QLabel*>(QStringLiteral("placeholder_text")), nullptr);
  EXPECT_EQ(watch.names, QStringList{QStringLiteral("SampleScreen")});
  ASSERT_EQ(watch.reasons.size(), 1);
  EXPECT_TRUE(watch.reasons.first().contains(QStringLiteral("user: holds QString")))
      << watch.reasons.first().toStdString();
  bool logged = false;
  for (const QString& line : debugReportsNotifier().lines())
    if (line.contains(QStringLiteral("SampleScreen opens as a placeholder"))) logged = true;
  EXPECT_TRUE(logged);

  // A screen nobody registered yet is the plain "not ready" page, not a fault.
  nav.push(tixo::test::screenNamed(QStringLiteral("NotBuiltYetScreen")));
  EXPECT_EQ(watch.names.size(), 1);
}

TEST(ScreenArgs, AFactoryThatMakesNothingIsReportedToo) {
  // Registered by name without typed arguments, so nothing can fail to read and the null result is
  // the sole cause of the report.
  tixo::test::registerScreenNamed(QStringLiteral("EmptyHanded"), [](const QVariantMap&) { return nullptr; });
  CountingWatch watch;
  std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(QStringLiteral("EmptyHanded")));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("EmptyHanded"));
  EXPECT_EQ(watch.names, QStringList{QStringLiteral("EmptyHanded")});
}

TEST(ScreenArgs, TheWalksSwitchFailsACaseThatReachesThePlaceholder) {
  // No arguments are given when the screen is made by name below, so the required user is missing
  // and this factory is not reached.
  registerScreen<SampleArgs>([](const SampleArgs&) -> QWidget* { return new QLabel; });
  // Passes when the block raises exactly one non-fatal failure containing this text. The switch
  // lives inside the block, so it is gone before the last line makes the same placeholder again.
  EXPECT_NONFATAL_FAILURE(
      {
        const tixo::test::FailOnPlaceholder failing;
        std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(QStringLiteral("SampleScreen")));
      },
      "the screen SampleScreen opened as the placeholder");
  // Outside the switch nothing fails.
  std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(QStringLiteral("SampleScreen")));
}

}  // namespace
