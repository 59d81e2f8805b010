// The desktop picture chooser: the interface through its test double, and
// the real file dialog driven on the offscreen platform.

#include "api_test_support.h"

#include "foundation/debug_channels.h"
#include "media/media_helpers_picker.h"
#include "platform/file_picker.h"
#include "platform/picture_picker.h"
#include "platform/picture_picker_fake.h"
#include "support/wait.h"
#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using tixo::api::test::run;
using tixo::api::test::start;
using tixo::platform::FakePicturePicker;

// The picker is installed as a plain pointer to the fixture's own fake, so TearDown has to take it
// out again before the fake is destroyed.
class PicturePicking : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log lines that report() reads are collected while this flag is on. Clearing them here
    // keeps lines of earlier tests from satisfying a check.
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    tixo::platform::setPicturePicker(&fake);
  }
  void TearDown() override {
    tixo::platform::setPicturePicker(nullptr);
    DEBUGFLAG = false;
  }
  static QString report() { return debugReportsNotifier().lines().join(QLatin1Char('\n')); }

  FakePicturePicker fake;
};

TEST_F(PicturePicking, FirstChosenFileOrNothing) {
  // The fake hands out its queued answers in order, one for each call: two files, then a cancel,
  // then a platform without a dialog.
  fake.queue(QStringList{"/pictures/a.png", "/pictures/b.png"});
  fake.queue(QStringList{});
  fake.queue(FakePicturePicker::Unsupported{": no file dialog on this platform"});

  auto chosen = run(tixo::media::lib_desktop_imagepicker::desktop_imagePicker());
  ASSERT_TRUE(chosen->value) << chosen->error.value_or("");
  EXPECT_EQ(*chosen->value, std::optional<QString>("/pictures/a.png"));

  auto cancelled = run(tixo::media::lib_desktop_imagepicker::desktop_imagePicker());
  // Two optionals are nested here. The outer one says that the call completed, the inner one
  // whether a picture was chosen, so a cancel has a value that is itself empty.
  ASSERT_TRUE(cancelled->value);
  EXPECT_FALSE(*cancelled->value);

  auto unsupported = run(tixo::media::lib_desktop_imagepicker::desktop_imagePicker());
  ASSERT_TRUE(unsupported->value) << unsupported->error.value_or("");
  EXPECT_FALSE(*unsupported->value);
  // The caller sees the same empty result as for a cancel; the reason goes to the debug report
  // alone.
  EXPECT_TRUE(report().contains("Unsupported operation: no file dialog on this platform"))
      << report().toStdString();
  EXPECT_EQ(fake.calls(), 3);
}

// Runs the event loop until a visible file dialog is among the top-level widgets. Hidden dialogs
// are passed over, so one that was answered before is not taken for the new one. The result is
// null when the wait runs out, which is why callers assert on it.
QFileDialog* openDialog() {
  QFileDialog* found = nullptr;
  tixo::test::waitUntil([&found] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) found = dialog;
    }
    return found != nullptr;
  });
  return found;
}

TEST(DesktopPicturePicker, TheFileDialogOpensWithoutBlocking) {
  const QString dir = qEnvironmentVariable("TIXO_DATA_DIR");
  ASSERT_FALSE(dir.isEmpty());
  const QString picture = dir + QStringLiteral("/프로필.png");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));

  // The program's file dialog, as the start-up installs it.
  tixo::widgets::installFileDialogs();
  tixo::platform::DesktopPicturePicker picker;
  // start() leaves the pick pending, so the test can operate the dialog before the answer exists.
  // Waiting for completion here would block, since the answer comes from the steps below.
  auto chosen = start(picker.pickPictureFiles());
  QFileDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(chosen->done());  // the event loop ran while the dialog was open
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(dialog->nameFilters().join(";").contains("*.png"));
  dialog->setDirectory(dir);
  // ExistingFile mode accepts only a file that is on disk, which is why a real 4 by 4 picture was
  // saved above.
  dialog->selectFile(picture);
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own accept() protected
  ASSERT_TRUE(tixo::test::waitUntil([&] { return chosen->done(); }));
  ASSERT_TRUE(chosen->value) << chosen->error.value_or("");
  EXPECT_EQ(*chosen->value, QStringList{picture});

  auto cancelled = start(picker.pickPictureFiles());
  QFileDialog* second = openDialog();
  ASSERT_TRUE(second);
  second->reject();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return cancelled->done(); }));
  ASSERT_TRUE(cancelled->value);
  EXPECT_TRUE(cancelled->value->isEmpty());

  // A dialog that goes away unanswered (its window closed by the system)
  // ends the wait as a cancel.
  auto dropped = start(picker.pickPictureFiles());
  QFileDialog* third = openDialog();
  ASSERT_TRUE(third);
  delete third;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return dropped->done(); }));
  ASSERT_TRUE(dropped->value);
  EXPECT_TRUE(dropped->value->isEmpty());
  // The installed dialogs are shared by the whole process, so they are removed for the tests that
  // follow.
  tixo::platform::setFileDialogs({});
}

TEST(DesktopPicturePicker, WithoutAFileDialogThePickIsUnsupported) {
  tixo::platform::setFileDialogs({});
  tixo::platform::DesktopPicturePicker picker;
  auto chosen = start(picker.pickPictureFiles());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return chosen->done(); }));
  // At this level a missing dialog is an error, unlike a cancel, which gives an empty list.
  EXPECT_FALSE(chosen->value);
  EXPECT_TRUE(chosen->error) << "the caller is told no dialog can open";
}

}  // namespace
