// What a member tile says about a member: guardian subtitles for teachers,
// the name and description lines, and the relation mark.

#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "widgets/user_item_facts.h"

#include <gtest/gtest.h>

namespace {

using tixo::widgets::TinyUserFacts;
using tixo::widgets::tinyUserFacts;
using tixo::widgets::TinyUserMark;

// Builds a member from the fields the tests vary. In these tests type "1" is a teacher, "2" a
// student and "3" a guardian or other linked adult. The text goes through fromUtf8 because the
// names are Korean.
UserPtr person(const char* code, const char* type, const char* name, const char* desc = "") {
  return std::make_shared<User>(User::Init{.groupCode = QStringLiteral("G1"),
                                           .userCode = QString::fromUtf8(code),
                                           .userName = QString::fromUtf8(name),
                                           .userDesc = QString::fromUtf8(desc),
                                           .userType = QString::fromUtf8(type)});
}

// Display names as a school group would show them: students with their class.
QString displayName(const User& u) {
  // Only students get extra words, so for everyone else the display name equals the username. The
  // tests need both cases to see which text ends up on the description line.
  if (u.userType == QLatin1String("2")) return u.userName + QStringLiteral(" 3-2");
  return u.userName;
}

// The language is set for the whole application and stays set after the test, so a test that
// expects translated text has to call this first.
void use(const char* language) {
  tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(language), QString()});
}

TEST(TinyUserFacts, TeacherSeesGuardians) {
  use("ko");
  const auto teacher = person("7", "1", "선생님");
  const auto kid1 = person("21", "2", "민수");
  const auto kid2 = person("22", "2", "지아");
  const auto aunt = person("23", "3", "이모");
  const auto uncle = person("24", "3", "삼촌");
  // The label is looked up when this line runs, so it must come after use("ko").
  const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
  struct Case {
    const char* what;
    QList<UserPtr> relations;
    QString description;
    QRgb descriptionColor;
    QString displayName;
    TinyUserMark mark;
  };
  // Students take precedence in the text: with at least one among the relations, only students are
  // named and counted. The mark counts every relation instead. For aunt, 지아 and uncle the text
  // names 지아 alone, as one student, while three relations give the group mark. With several, the
  // first is named and the rest are counted, so two students read as one name and 1 more.
  const Case cases[] = {
      {"one student",
       {kid1},
       QStringLiteral("민수 3-2 의 보호자"),
       tixo::widgets::kTinyDescriptionColor,
       QStringLiteral("보호자 - 보호자"),
       TinyUserMark::onePerson},
      {"two students",
       {kid1, kid2},
       QStringLiteral("민수 3-2 외 1명 학생 의 보호자"),
       tixo::widgets::kTinyDescriptionColor,
       QStringLiteral("보호자 - 보호자"),
       TinyUserMark::twoPersons},
      {"students counted among other relations",
       {aunt, kid2, uncle},
       QStringLiteral("지아 3-2 의 보호자"),
       tixo::widgets::kTinyDescriptionColor,
       QStringLiteral("보호자 - 보호자"),
       TinyUserMark::group},
      {"one linked member",
       {aunt},
       QStringLiteral("이모 과 ") + linked,
       tixo::widgets::kTinyDescriptionColor,
       QStringLiteral("보호자 - ") + linked,
       TinyUserMark::onePerson},
      {"two linked members",
       {aunt, uncle},
       QStringLiteral("이모 외 1명 과 ") + linked,
       tixo::widgets::kTinyDescriptionColor,
       QStringLiteral("보호자 - ") + linked,
       TinyUserMark::twoPersons},
      {"no relations",
       {},
       getLocalizedLabel(QStringLiteral("no_registered_children_or_linked_users")),
       tixo::widgets::kTinyWarningColor,
       QStringLiteral("보호자"),
       TinyUserMark::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The guardian has a status text of their own, which the relation text must replace, even when
    // there are no relations and the warning line is shown.
    const auto guardian = person("30", "3", "보호자", "상태");
    // The arguments are the member shown, that member's relations, the viewer, the viewer's
    // relations and the function that makes display names.
    const TinyUserFacts f = tinyUserFacts(*guardian, c.relations, *teacher, {}, displayName);
    EXPECT_EQ(f.nameColor, QColor::fromRgba(tixo::widgets::kTinyGuardianNameColor));
    EXPECT_EQ(f.description, c.description);
    EXPECT_EQ(f.descriptionColor, QColor::fromRgba(c.descriptionColor));
    EXPECT_EQ(f.displayName, c.displayName);
    // The suffix after the dash is added to displayName alone; the name line keeps the bare
    // username.
    EXPECT_EQ(f.nameLine, QStringLiteral("보호자"));
    // The display name has no extra words, so the description line shows it.
    EXPECT_EQ(f.descriptionLine, c.description);
    EXPECT_EQ(f.mark, c.mark);
    // Without a mark there is no circle whose colour could be checked.
    if (c.mark != TinyUserMark::none) {
      EXPECT_EQ(f.markCircle, QColor::fromRgba(0xFFFF8A00u));
    }
  }
}

TEST(TinyUserFacts, AnEnglishTeacherReadsTheGuardianLinesInEnglish) {
  // Replaces the language left by an earlier test.
  use("en");
  const auto teacher = person("7", "1", "Teacher");
  const auto kid1 = person("21", "2", "민수");
  const auto kid2 = person("22", "2", "지아");
  const auto kid3 = person("25", "2", "도윤");
  const auto aunt = person("23", "3", "이모");
  const auto uncle = person("24", "3", "삼촌");
  struct Case {
    QList<UserPtr> relations;
    QString description;
    QString displayName;
  };
  // English needs a singular and a plural, so the rows cover one and two further students: two
  // relations give "1 other student", three give "2 other students". Names come from the member
  // data and stay Korean.
  const Case cases[] = {
      {{kid1}, QStringLiteral("Guardian of 민수 3-2"), QStringLiteral("보호자 - Guardian")},
      {{kid1, kid2},
       QStringLiteral("Guardian of 민수 3-2 and 1 other student"),
       QStringLiteral("보호자 - Guardian")},
      {{kid1, kid2, kid3},
       QStringLiteral("Guardian of 민수 3-2 and 2 other students"),
       QStringLiteral("보호자 - Guardian")},
      {{aunt}, QStringLiteral("Linked user of 이모"), QStringLiteral("보호자 - Linked User")},
      {{aunt, uncle},
       QStringLiteral("Linked user of 이모 and 1 other"),
       QStringLiteral("보호자 - Linked User")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    const auto guardian = person("30", "3", "보호자", "상태");
    const TinyUserFacts f = tinyUserFacts(*guardian, c.relations, *teacher, {}, displayName);
    EXPECT_EQ(f.description, c.description);
    EXPECT_EQ(f.displayName, c.displayName);
  }
}

TEST(TinyUserFacts, OthersKeepTheirStatusLine) {
  const auto student = person("8", "2", "학생");
  const auto guardian = person("30", "3", "보호자", "상태 메시지");
  // The viewer is a student, so the guardian texts do not apply although the member shown has type
  // "3"; the member's own status is kept.
  const auto f = tinyUserFacts(*guardian, {}, *student, {}, displayName);
  EXPECT_EQ(f.nameColor, QColor(Qt::black));
  EXPECT_EQ(f.description, QStringLiteral("상태 메시지"));
  // Black at alpha 0xBA, about 73 percent.
  EXPECT_EQ(f.descriptionColor, QColor::fromRgba(0xBA000000u));
  EXPECT_EQ(f.mark, TinyUserMark::none);
}

TEST(TinyUserFacts, ExtraWordsOfTheDisplayNameWinOverTheStatusLine) {
  const auto teacher = person("7", "1", "선생님");
  const auto student = person("21", "2", "민수", "상태");
  const auto f = tinyUserFacts(*student, {}, *teacher, {}, displayName);
  EXPECT_EQ(f.nameLine, QStringLiteral("민수"));
  // The display name is "민수 3-2"; taking the username away leaves "3-2", which replaces the status
  // text on this line.
  EXPECT_EQ(f.descriptionLine, QStringLiteral("3-2"));
  // A teacher sees a mark only when the student has relations.
  EXPECT_EQ(f.mark, TinyUserMark::none);
  // With an empty username there is nothing to take away, so the whole display name becomes the
  // name line, including its leading space.
  const auto blank = person("25", "2", "");
  const auto g = tinyUserFacts(*blank, {}, *teacher, {}, displayName);
  EXPECT_EQ(g.nameLine, QStringLiteral(" 3-2"));  // no username: the display name
}

TEST(TinyUserFacts, MarksForMeMyRelationsAndOtherParents) {
  const auto me = person("7", "3", "나");
  const auto kid = person("21", "2", "민수");
  const auto other = person("31", "3", "다른 보호자");
  // Myself.
  auto f = tinyUserFacts(*me, {kid}, *me, {kid}, displayName);
  EXPECT_TRUE(f.isMe);
  EXPECT_EQ(f.mark, TinyUserMark::me);
  EXPECT_EQ(f.markCircle, QColor(Qt::black));
  // My child, who has relations: a heart.
  f = tinyUserFacts(*kid, {me}, *me, {kid}, displayName);
  EXPECT_TRUE(f.relatedToMe);
  EXPECT_EQ(f.mark, TinyUserMark::heart);
  EXPECT_EQ(f.markIcon, QColor::fromRgba(0xFFFF5500u));
  // Another parent, not a teacher watching: no mark.
  f = tinyUserFacts(*other, {kid}, *me, {kid}, displayName);
  EXPECT_EQ(f.mark, TinyUserMark::none);
  // A teacher sees the relation count in blue for a non-guardian.
  const auto teacher = person("9", "1", "선생님");
  // Three relations give the group mark, as for guardians, but the member shown is a student, so
  // the circle is blue instead of orange.
  f = tinyUserFacts(*kid, {me, other, person("32", "3", "x")}, *teacher, {}, displayName);
  EXPECT_EQ(f.mark, TinyUserMark::group);
  EXPECT_EQ(f.markCircle, QColor::fromRgba(0xFF0095FFu));
}

}  // namespace
