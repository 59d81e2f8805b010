// The number selector's limits and steps in plain double arithmetic, typed
// input, and what the owner hears.

#include "widgets/number_selector.h"
#include "misc_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tixo::widgets::number_selector::InputVerdict;

// The step functions return the new value, or nothing when the step would leave the range. They
// never clamp: from 99.98 the answer is a refusal, not 100.
TEST(NumberSelectorSteps, EdgesOfTheRange) {
  struct Row {
    double from;
    bool up;
    std::optional<double> to;
  };
  const Row rows[] = {
      {1.0, true, 1.05},           {1.0, false, 0.95},         {99.98, true, std::nullopt},  // 100.03 > 100
      {99.95, true, 99.95 + 0.05},  // exactly 100 in doubles
      {0.12, false, std::nullopt},  // 0.07 < 0.1
      {0.15, false, std::nullopt},  // 0.09999999999999999 < 0.1
      {100, true, std::nullopt},   {0.1, false, std::nullopt},
  };
  for (const Row& r : rows) {
    const auto got = r.up ? tixo::widgets::number_selector::stepUp(r.from)
                          : tixo::widgets::number_selector::stepDown(r.from);
    EXPECT_EQ(got.has_value(), r.to.has_value()) << r.from << (r.up ? " up" : " down");
    if (got && r.to) {
      // Compared within a few units in the last place, so the rows can give plain decimals such as
      // 0.95 for 1.0 - 0.05.
      EXPECT_DOUBLE_EQ(*got, *r.to);
    }
  }
}

// Seventeen steps take 0.85 off 1.0. The rounding error of each subtraction stays in the value, so
// the last accepted one lies just under 0.15, and the eighteenth step would land just under the
// lower limit of 0.1.
TEST(NumberSelectorSteps, SeventeenStepsDownFromOneAndTheEighteenthRefused) {
  std::vector<double> heard;
  NumberSelector selector([&](double v) { heard.push_back(v); }, 1.0);
  for (int i = 0; i < 17; ++i) selector._decrementCounter();
  EXPECT_EQ(selector.value(), 0.1499999999999997);  // the exact double, not a rounded one
  // The field shows two decimals, while value() keeps the full double that the next step starts
  // from.
  EXPECT_EQ(selector.field()->text(), QStringLiteral("0.15"));
  selector._decrementCounter();
  EXPECT_EQ(selector.value(), 0.1499999999999997);
  // The owner hears each accepted step and nothing for the refused one. The check must be an
  // ASSERT, because back() on an empty vector is undefined.
  ASSERT_EQ(heard.size(), 17u);
  EXPECT_EQ(heard.back(), 0.1499999999999997);
}

TEST(NumberSelectorInput, TypedTexts) {
  struct Row {
    const char* text;
    InputVerdict verdict;
    // Compared for accepted texts only; the 0 in the other rows is a filler.
    double value;
  };
  const Row rows[] = {
      {"5", InputVerdict::accepted, 5},     {"0.1", InputVerdict::accepted, 0.1},
      {"100", InputVerdict::accepted, 100}, {".5", InputVerdict::accepted, 0.5},
      {"150", InputVerdict::outOfRange, 0}, {"0.09", InputVerdict::outOfRange, 0},
      {"0", InputVerdict::outOfRange, 0},   {"1..2", InputVerdict::invalid, 0},
      {"", InputVerdict::invalid, 0},       {"abc", InputVerdict::invalid, 0},
      {"inf", InputVerdict::invalid, 0},
  };
  for (const Row& r : rows) {
    const auto typed = tixo::widgets::number_selector::readTyped(QString::fromUtf8(r.text));
    EXPECT_EQ(typed.verdict, r.verdict) << r.text;
    if (r.verdict == InputVerdict::accepted) {
      EXPECT_DOUBLE_EQ(typed.value, r.value) << r.text;
    }
  }
}

TEST(NumberSelectorInput, RefusedInputOnlyLogsAndStaysInTheField) {
  misc_test::captureDebugLines();
  int reports = 0;
  NumberSelector selector([&](double) { ++reports; }, 2.0);
  selector.field()->setText(QStringLiteral("150"));
  // The handler gets the text as its argument, so the field was filled separately above to look as
  // it would after typing.
  selector._onUserInput(QStringLiteral("150"));
  EXPECT_TRUE(misc_test::loggedLine(QStringLiteral("[DEBUG] Value is out of range")));
  EXPECT_EQ(selector.value(), 2.0);
  EXPECT_EQ(selector.field()->text(), QStringLiteral("150"));
  selector._onUserInput(QStringLiteral("1..2"));
  EXPECT_TRUE(misc_test::loggedLine(QStringLiteral("[DEBUG] Invalid input")));
  EXPECT_EQ(reports, 0);
  // The next change replaces the refused text.
  selector._incrementCounter();
  // The step starts from the last accepted value, 2.0 + 0.05, and not from the refused 150.
  EXPECT_EQ(selector.field()->text(), QStringLiteral("2.05"));
  EXPECT_EQ(reports, 1);
}

TEST(NumberSelectorWidget, TypingOnlyDigitsAndPointsAndSubmitting) {
  std::vector<double> heard;
  NumberSelector selector([&](double v) { heard.push_back(v); }, 1.0);
  selector.show();
  selector.field()->clear();
  // The minus sign and the letters are dropped key by key, which leaves 12.5.
  QTest::keyClicks(selector.field(), QStringLiteral("-1a2.5e"));
  EXPECT_EQ(selector.field()->text(), QStringLiteral("12.5"));
  QTest::keyClick(selector.field(), Qt::Key_Return);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard.front(), 12.5);
  EXPECT_EQ(selector.field()->text(), QStringLiteral("12.50"));
}

TEST(NumberSelectorWidget, ButtonsStepAndRenderForReview) {
  std::vector<double> heard;
  // The four clicks go 99.9, 99.95, 100, refused, then back to 99.95, so three changes reach both
  // the callback and the signal.
  NumberSelector selector([&](double v) { heard.push_back(v); }, 99.9);
  QSignalSpy changes(&selector, &NumberSelector::valueChanged);
  selector.show();
  QTest::mouseClick(selector.plusButton(), Qt::LeftButton);
  QTest::mouseClick(selector.plusButton(), Qt::LeftButton);  // 99.95 + 0.05 is still within 100
  QTest::mouseClick(selector.plusButton(), Qt::LeftButton);  // refused
  QTest::mouseClick(selector.minusButton(), Qt::LeftButton);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(selector.field()->text(), QStringLiteral("99.95"));
  misc_test::saveScreen(selector, QStringLiteral("number_selector"));
}

}  // namespace
