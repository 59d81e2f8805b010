// The one awaitable of the dialogs: whatever ends a dialog (a button, Escape,
// its window closing, the asking screen or the dialog itself destroyed), the
// waiting code resumes with the answer, the dialog stays readable until then
// and is gone afterwards; a dialog that deletes itself on close answers too.
// And the layer: in its window, never a window of its own, newest on top.

#include "widgets/dialog_answer.h"
#include "support/dialogs.h"
#include "support/wait.h"
#include "widgets/dialog_layer.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using tixo::widgets::askDialog;
using tixo::widgets::kNoAnswer;

// Shared between a test and its coroutine. The optional stays empty until the waiting code has
// resumed, so has_value() tells "not yet" apart from any answer, 0 included.
struct Waiting {
  std::optional<int> answer;
};

// Runs as far as the co_await when called, since QCoro tasks start eagerly; the rest runs once the
// dialog has ended. The shared_ptr is copied into the coroutine frame, so the result outlives
// whichever side finishes first.
QCoro::Task<> wait(QDialog* dialog, QWidget* context, std::shared_ptr<Waiting> out) {
  auto asking = askDialog(dialog, context);
  const int answer = co_await asking;
  out->answer = answer;
}

// A plain dialog window over `window` with one button answering 7.
QDialog* dialogWindow(QWidget* window, bool deleteOnClose) {
  auto* dialog = new QDialog(window);
  if (deleteOnClose) dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* button = new QPushButton(QStringLiteral("일곱"), dialog);
  column->addWidget(button);
  // The dialog is also the connection's context, so the connection goes away with it. With
  // WA_DeleteOnClose set, done(7) closes the dialog and thereby schedules its deletion as well.
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { dialog->done(7); });
  return dialog;
}

// Gives each test its own visible 400 by 600 window, the parent for the dialogs and layers.
class DialogAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(400, 600);
    window->show();
  }
  std::unique_ptr<QWidget> window;
};

// Each way a dialog ends, and the answer the waiting code gets.
TEST_F(DialogAnswer, EveryWayOutReachesTheWaitingCode) {
  struct Case {
    const char* name;
    bool deleteOnClose;
    // Ends the dialog in the row's own way. It gets raw pointers and may delete either object; the
    // test's QPointers then turn null.
    std::function<void(QDialog*, QWidget* screen)> end;
    int expected;
  };
  const Case cases[] = {
      {"its button", false, [](QDialog*, QWidget*) { tixo::test::pressDialogButton(QStringLiteral("일곱")); },
       7},
      // The fault this helper mends: the deferred delete beat the queued
      // resumption and the waiting code never ran again.
      {"its button, deleting itself on close", true,
       [](QDialog*, QWidget*) { tixo::test::pressDialogButton(QStringLiteral("일곱")); }, 7},
      {"Escape", false, [](QDialog* d, QWidget*) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
      {"the dialog destroyed", false, [](QDialog* d, QWidget*) { delete d; }, kNoAnswer},
      {"the asking screen destroyed", false, [](QDialog*, QWidget* screen) { delete screen; }, kNoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen is a sibling of the dialog, not its parent. Deleting it does not destroy the
    // dialog through ownership, so the kNoAnswer of that row has to come from the context passed
    // to askDialog.
    QPointer<QWidget> screen = new QWidget(window.get());
    screen->show();
    QPointer<QDialog> dialog = dialogWindow(window.get(), c.deleteOnClose);
    auto out = std::make_shared<Waiting>();
    [[maybe_unused]] auto waiting = wait(dialog, screen, out);
    // The ending must not come before the dialog is up, or there would be no button to press and
    // no dialog to take the key.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return dialog && dialog->isVisible(); }));
    c.end(dialog, screen);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return out->answer.has_value(); }))
        << "the waiting code never ran";
    EXPECT_EQ(*out->answer, c.expected);
    // Holds for rows without WA_DeleteOnClose too: whoever asks through askDialog does not delete
    // the dialog.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return dialog.isNull(); })) << "the dialog is deleted afterwards";
    delete screen.data();  // when still there
  }
}

TEST_F(DialogAnswer, TheWindowClosingEndsItsDialogUnanswered) {
  QPointer<QDialog> dialog = dialogWindow(window.get(), false);
  auto out = std::make_shared<Waiting>();
  [[maybe_unused]] auto waiting = wait(dialog, nullptr, out);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return dialog && dialog->isVisible(); }));
  // close() only hides this window, which stays alive in the fixture, and no context was given.
  // The closing itself must therefore end the dialog.
  window->close();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return out->answer.has_value(); }));
  EXPECT_EQ(*out->answer, kNoAnswer);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return dialog.isNull(); }));
}

TEST_F(DialogAnswer, TheDialogIsReadableWhenTheAnswerArrives) {
  auto* dialog = dialogWindow(window.get(), true);
  auto* field = new QLineEdit(dialog);
  dialog->layout()->addWidget(field);
  QTest::keyClicks(field, QStringLiteral("kept"));
  auto read = std::make_shared<QString>();
  // The values come in as parameters because a coroutine copies those into its frame. Captures
  // would live in the lambda object, a temporary that is gone by the time the coroutine resumes.
  // The field is a child of the dialog, so it is read only while the QPointer is still set.
  [[maybe_unused]] auto waiting = [](QPointer<QDialog> d, QLineEdit* f,
                                     std::shared_ptr<QString> out) -> QCoro::Task<> {
    auto asking = askDialog(d);
    co_await asking;
    *out = d ? f->text() : QStringLiteral("gone");
  }(dialog, field, read);
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("일곱")));
  // Both outcomes, "kept" and "gone", are non-empty, so a lost dialog fails the comparison below
  // rather than timing out here.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !read->isEmpty(); }));
  EXPECT_EQ(*read, QStringLiteral("kept"));
}

TEST_F(DialogAnswer, ALayerWithoutAWindowAnswersAtOnce) {
  // The fixture's window has to go first, so that the layer finds none to stand in and gets no
  // parent.
  window->hide();
  window.reset();
  auto* layer = new tixo::widgets::DialogLayer(nullptr);
  EXPECT_EQ(layer->parentWidget(), nullptr);
  auto out = std::make_shared<Waiting>();
  [[maybe_unused]] auto waiting = wait(layer, nullptr, out);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return out->answer.has_value(); }));
  EXPECT_EQ(*out->answer, kNoAnswer);
}

TEST_F(DialogAnswer, AMessageLayerStandsInTheWindowAndAnswersItsButtons) {
  tixo::widgets::MessageRequest request;
  request.title = QStringLiteral("잠깐만요!");
  request.text = QStringLiteral("보낼까요?");
  request.buttons = {QStringLiteral("아니오"), QStringLiteral("네")};
  auto answer = std::make_shared<std::optional<int>>();
  [[maybe_unused]] auto asking = [](QWidget* context, tixo::widgets::MessageRequest r,
                                    std::shared_ptr<std::optional<int>> out) -> QCoro::Task<> {
    // The coroutine moves from its own copy of the request; the test's copy stays intact for the
    // comparison of the buttons below.
    auto running = tixo::widgets::askMessage(context, std::move(r));
    *out = co_await running;
  }(window.get(), request, answer);
  const std::optional<tixo::test::SeenDialog> seen = tixo::test::waitForDialog();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, QStringLiteral("잠깐만요!"));
  EXPECT_EQ(seen->text, QStringLiteral("보낼까요?"));
  EXPECT_EQ(seen->buttons, request.buttons);
  QDialog* layer = tixo::test::frontDialog();
  EXPECT_FALSE(layer->isWindow());
  EXPECT_EQ(layer->parentWidget(), window.get());
  EXPECT_EQ(layer->geometry(), window->rect()) << "the dimmed ground covers the window";
  // Escape does nothing to a dialog without a cancel answer.
  QTest::keyClick(layer, Qt::Key_Escape);
  // The point: nothing may happen in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(30));
  EXPECT_FALSE(answer->has_value());
  EXPECT_TRUE(layer->isVisible());
  // A part the screen adds under the open layer stays under it.
  auto* late = new QWidget(window.get());
  late->setGeometry(window->rect());
  late->show();
  // Qt keeps child widgets in stacking order, the last on top. The new part starts out last, so
  // this waits for the layer to come back above it.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return window->children().last() == layer; }));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("네")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return answer->has_value(); }));
  // The answer is the button's index in the request: the second of two gives 1. The first star
  // opens the shared_ptr, the second the optional.
  EXPECT_EQ(**answer, 1);
  EXPECT_TRUE(tixo::test::waitForNoDialog());
}

TEST_F(DialogAnswer, ASheetEndsWithEscapeOrATapBesideItsCard) {
  for (const bool byTap : {false, true}) {
    SCOPED_TRACE(byTap ? "a tap beside" : "Escape");
    auto* sheet = new tixo::widgets::DialogLayer(window.get(), tixo::widgets::DialogLayer::Placement::bottom);
    // Escape and the tap must both give this value, which no button index could produce.
    sheet->setCancelAnswer(-5);
    auto* column = new QVBoxLayout(sheet->card());
    column->addWidget(new QPushButton(QStringLiteral("하나"), sheet->card()));
    auto out = std::make_shared<Waiting>();
    [[maybe_unused]] auto waiting = wait(sheet, nullptr, out);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->card()->geometry().bottom(), sheet->rect().bottom()) << "at the bottom of the window";
    if (byTap) {
      // The card sits at the bottom, so a point near the top left corner hits the layer itself.
      QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
      QTest::keyClick(sheet, Qt::Key_Escape);
    }
    ASSERT_TRUE(tixo::test::waitUntil([&] { return out->answer.has_value(); }));
    EXPECT_EQ(*out->answer, -5);
  }
}

}  // namespace
