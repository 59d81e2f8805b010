// The snacks, the toast and the message dialog show their texts in the
// user's language: a key or a fixed Korean text the label table holds comes
// out in the application locale's language, and a text the table lacks
// (a name, a composed line) shows as it was given.

#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"
#include "widgets/snack_overlay.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// One round of a test: `given` goes in while `language` is set, and `shown` must come out. A row
// where the two are equal covers either a text already in the user's language or one the table
// lacks.
struct Case {
  const char* language;
  QString given;
  QString shown;
};

// The first three rows pass one Korean text under three languages, so a locale left over from the
// previous round would come out as a wrong translation. The `ok` row is looked up by key rather
// than by Korean text.
const Case kCases[] = {
    {"en", QStringLiteral("저장 실패!"), QStringLiteral("Saving failed!")},
    {"ko", QStringLiteral("저장 실패!"), QStringLiteral("저장 실패!")},
    {"ja", QStringLiteral("저장 실패!"), QStringLiteral("保存失敗！")},
    {"en", QStringLiteral("ok"), QStringLiteral("OK")},
    {"vi", QStringLiteral("박스를 삭제하지 못했습니다. 잠시 후 다시 시도해주세요."),
     QStringLiteral("Không thể xóa hộp. Vui lòng thử lại sau.")},
    // Not in the table: shown as given, in every language.
    {"en", QStringLiteral("이서준"), QStringLiteral("이서준")},
    {"ko", QStringLiteral("homework.txt"), QStringLiteral("homework.txt")},
};

class ShownLanguage : public ::testing::Test {
 protected:
  // The window has to be visible before a test body runs, because a snack asked for over a hidden
  // window is not shown.
  void SetUp() override {
    window.resize(400, 600);
    window.show();
    tixo::test::spinEventLoop();
  }
  // The snack is taken down while `window` still exists, since members are destroyed only after
  // TearDown. The locale is shared by the whole process, so it is reset for whichever test runs
  // next.
  void TearDown() override {
    tixo::widgets::lib_veko_ui::removeVekoSnackOverlay();
    tixo::test::spinEventLoop();
    tixo::app_locale::resetForTests();
  }
  // Clears the earlier locale before setting the new one. The second field stays empty, so the
  // rounds differ by language alone.
  static void use(const char* language) {
    tixo::app_locale::resetForTests();
    tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(language), QString()});
  }

  QWidget window;
};

TEST_F(ShownLanguage, TheSnackBarShowsItsTextAndActionInTheUsersLanguage) {
  for (const Case& c : kCases) {
    use(c.language);
    // Empties the shared list, so that the comparison at the end of the round sees just what this
    // one call recorded.
    tixo::widgets::snackBarTexts().clear();
    // The same text serves as message and action label, so one row checks both lookups.
    QLabel* bar = tixo::widgets::showSnackBar(&window, c.given, c.given, [] {});
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), c.shown) << c.language << " " << c.given.toStdString();
    auto* action = bar->findChild<QPushButton*>(QStringLiteral("snack_action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.shown) << c.language << " " << c.given.toStdString();
    // What the walks read back is what was shown.
    EXPECT_EQ(tixo::widgets::snackBarTexts(), QStringList{c.shown});
  }
}

TEST_F(ShownLanguage, TheTextSnackShowsItsTextInTheUsersLanguage) {
  tixo::test::FakeClock clock;
  for (const Case& c : kCases) {
    use(c.language);
    auto showing = tixo::widgets::lib_veko_ui::showVekoCommonTextSnack(&window, c.given, QSizeF(100, 100),
                                                                       QPointF(150, 300));
    auto* snack = qobject_cast<AnimatedIconOverlay*>(tixo::widgets::lib_veko_ui::currentVekoSnack());
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), c.shown) << c.language << " " << c.given.toStdString();
    // The snack runs its course before the next one.
    for (int i = 0; i < 20 && !showing.isReady(); ++i) {
      // Up to 20 steps of 50 ms give the snack 1000 ms of fake time, and the loop stops as soon as
      // its task is ready.
      clock.advance(50ms);
      tixo::test::spinEventLoop(2);
    }
    EXPECT_TRUE(showing.isReady());
  }
}

TEST_F(ShownLanguage, TheToastShowsItsTextInTheUsersLanguage) {
  // toastInfo is given no widget, so the window comes from this provider. The lambda holds `this`,
  // which is why the provider is cleared before the fixture goes away.
  tixo::widgets::setSnackContextProvider([this] { return &window; });
  for (const Case& c : kCases) {
    use(c.language);
    tixo::widgets::lib_veko_ui::toastInfo(c.given);
    QStringList shown;
    // A toast from an earlier round may still be a child of the window, so all matches are
    // gathered and the expected text need only be among them.
    for (QLabel* toast : window.findChildren<QLabel*>(QStringLiteral("toastInfo"))) {
      shown << toast->text();
      toast->deleteLater();
    }
    EXPECT_TRUE(shown.contains(c.shown))
        << c.language << " " << c.given.toStdString() << ": " << shown.join('|').toStdString();
    tixo::test::spinEventLoop();
  }
  tixo::widgets::setSnackContextProvider({});
}

TEST_F(ShownLanguage, TheMessageDialogShowsTitleTextAndButtonsInTheUsersLanguage) {
  for (const Case& c : kCases) {
    use(c.language);
    tixo::widgets::MessageRequest request;
    request.title = c.given;
    request.text = c.given;
    request.buttons = {c.given};
    request.cancelAnswer = 0;
    // The dialog is never opened here: its labels are read straight after construction, so the
    // constructor itself has to fill them with the translated texts.
    auto* dialog = new tixo::widgets::MessageDialog(&window, request);
    const auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialog_title"));
    const auto* text = dialog->findChild<QLabel*>(QStringLiteral("dialog_text"));
    const auto* button = dialog->findChild<QPushButton*>(QStringLiteral("dialog_button_0"));
    ASSERT_TRUE(title && text && button);
    EXPECT_EQ(title->text(), c.shown) << c.language << " " << c.given.toStdString();
    EXPECT_EQ(text->text(), c.shown) << c.language << " " << c.given.toStdString();
    EXPECT_EQ(button->text(), c.shown) << c.language << " " << c.given.toStdString();
    delete dialog;
  }
}

}  // namespace
