// The fill-in items' input filters and the Korean phone-number formatter as
// pure functions.

#include "box/answer/box_input_rules.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace tixo::box::box_input;

namespace {

TEST(PhoneFormatter, GroupsDomesticAndInternationalNumbers) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"0212345678", "02-1234-5678"},    // ten digits with 02
      {"021234567", "02-123-4567"},      // nine with 02
      {"02123", "02-123"},               // five with 02
      {"02", "02"},                      //
      {"01012345678", "010-1234-5678"},  // eleven
      {"0101234567", "010-123-4567"},    // ten
      {"010123", "010123"},              // six stay as typed
      {"010123456", "010123456"},        // nine without 02
      {"010123456789", "010123456789"},  // twelve
      {"+821012345678", "+82 10-1234-5678"},
      {"+8210", "+82 10"},
      {"+821012", "+82 10-12"},
      {"+82", "+82"},
      {"+1415555", "+1415555"},            // another country: digits only
      {"010-1234-5678", "010-1234-5678"},  // typed dashes are grouped again
      {"010 1234", "010"},                 // a blank ends the accepted text
      {"0a10", "0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filterPhoneInput(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
  }
  // The formatter keeps digits and "+" only and puts the cursor at the end.
  const EditValue formatted =
      KoreanPhoneNumberFormatter::formatEditUpdate({}, {QStringLiteral("010-12x3"), 3});
  EXPECT_EQ(formatted, (EditValue{QStringLiteral("010123"), 6}));
  // Deleting a dash changes nothing: the digits are grouped the same way.
  EXPECT_EQ(KoreanPhoneNumberFormatter::formatEditUpdate({}, {QStringLiteral("010-12345678"), 4}).text,
            QStringLiteral("010-1234-5678"));
}

TEST(NumberFilter, KeepsTheLeadingNumber) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {{"12a3", "12"}, {"-3.5.1", "-3.5"}, {"+5", ""}, {"-", "-"},
                        {"3.", "3."},   {".5", ".5"},       {"", ""},   {"1 2", "1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(filterNumberInput(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
  }
}

TEST(TextLimit, CutsAtTheLimitAndCounts) {
  struct Case {
    const char* typed;
    std::int64_t limit;
    const char* kept;
    const char* counter;
  };
  const Case cases[] = {
      {"abc", 10, "abc", "3/10"},
      {"abcdefghijkl", 10, "abcdefghij", "10/10"},
      {"abcdefghijkl", 0, "abcdefghijkl", ""},
      {"abcdefghijkl", -1, "abcdefghijkl", ""},
      {"가나다라", 2, "가나", "2/2"},
  };
  for (const Case& c : cases) {
    const QString kept = applyLimit(QString::fromUtf8(c.typed), c.limit);
    EXPECT_EQ(kept, QString::fromUtf8(c.kept)) << c.typed << " " << c.limit;
    EXPECT_EQ(limitCounterText(kept, c.limit), QString::fromUtf8(c.counter));
  }
  // A surrogate pair is never split.
  const QString emoji = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600");
  EXPECT_EQ(applyLimit(emoji, 2), QStringLiteral("a"));
}

TEST(TextLimit, MultiLineTextsFitTheirAllowedHeight) {
  EXPECT_DOUBLE_EQ(allowedTextHeight(200), 136);
  EXPECT_DOUBLE_EQ(allowedTextHeight(128), 128);
  EXPECT_DOUBLE_EQ(allowedTextHeight(60), 60);
  QFont font;
  font.setPixelSize(20);
  const QString longText = QString(400, QLatin1Char('x'));
  const QString kept = trimToFit(longText, font, 200, 50);
  EXPECT_LT(kept.size(), longText.size());
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_EQ(trimToFit(QStringLiteral("short"), font, 200, 50), QStringLiteral("short"));
}

TEST(ItemLook, FontSizeAlignmentAndLines) {
  // The PDF export's size: fontscale x 20 x scale.
  EXPECT_DOUBLE_EQ(fontSize(0.5, 1.5), 20 * 0.5 * 1.5);
  // A field's text keeps the column of its align word.
  EXPECT_EQ(alignmentOf(QStringLiteral("TOP_CENTER")).text, Qt::AlignHCenter);
  EXPECT_EQ(alignmentOf(QStringLiteral("CENTER_LEFT")).text, Qt::AlignLeft);
  EXPECT_EQ(alignmentOf(QStringLiteral("BOTTOM_RIGHT")).frame, Qt::AlignBottom | Qt::AlignRight);
  EXPECT_EQ(alignmentOf(QStringLiteral("nonsense")).frame, Qt::AlignCenter);
  MovableBoxData text;
  text.type = QStringLiteral("text");
  text.height = 63;
  EXPECT_FALSE(isMultiLine(text));
  text.height = 64;
  EXPECT_TRUE(isMultiLine(text));
  text.type = QStringLiteral("number");
  EXPECT_FALSE(isMultiLine(text));
}

TEST(ItemLook, TheFrameSaysWhatIsMissing) {
  const double scale = 0.5;
  MovableBoxData field;
  field.type = QStringLiteral("text");
  field.bNecessity = true;
  field.color = 0xFFBFCDDE;
  FrameStyle style = frameStyle(field, true, false, scale);
  EXPECT_EQ(style.border, QColor(255, 0, 0, 128));  // red at half
  EXPECT_DOUBLE_EQ(style.borderWidth, 1.35 * scale);
  EXPECT_DOUBLE_EQ(style.radius, 5 * scale);
  EXPECT_EQ(style.fill.alpha(), 51);
  field.value = "answer";
  style = frameStyle(field, true, false, scale);
  EXPECT_EQ(style.border, QColor(0x6E, 0xA9, 0xE6, 128));
  EXPECT_DOUBLE_EQ(style.borderWidth, scale);
  // Optional and unanswered: dark grey.
  field.value = tixo::Json();
  field.bNecessity = false;
  EXPECT_EQ(frameStyle(field, true, false, scale).border, QColor(0x50, 0x50, 0x50));
  // A check box answered false is answered.
  MovableBoxData box;
  box.type = QStringLiteral("checkbox");
  box.bNecessity = true;
  box.value = false;
  EXPECT_EQ(frameStyle(box, true, true, scale).border, QColor(0x6E, 0xA9, 0xE6, 128));
  EXPECT_DOUBLE_EQ(frameStyle(box, true, true, scale).radius, 5 * scale);  // a child check box stays round
  // Not editable: nothing visible; a group: no fill, no border.
  EXPECT_EQ(frameStyle(field, false, false, scale).border.alpha(), 0);
  EXPECT_EQ(frameStyle(field, false, false, scale).fill.alpha(), 0);
  MovableBoxData group;
  group.type = QStringLiteral("radio");
  group.bNecessity = true;
  EXPECT_EQ(frameStyle(group, true, false, scale).border.alpha(), 0);
  EXPECT_EQ(frameStyle(group, true, false, scale).fill.alpha(), 0);
  // A list left at "..." still asks for its answer.
  MovableBoxData list;
  list.type = QStringLiteral("list");
  list.bNecessity = true;
  list.value = "...";
  EXPECT_FALSE(isAnswered(list));
  EXPECT_EQ(frameStyle(list, true, false, scale).border, QColor(255, 0, 0, 128));
}

}  // namespace
