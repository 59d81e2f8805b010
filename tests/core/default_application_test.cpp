// Whether the desktop has a program for a file's kind, as xdg-mime answers
// it: a stand-in xdg-mime on the PATH knows plain text only.

#include "platform/system_launcher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DefaultApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bin_.isValid() && files_.isValid());
    QFile script(bin_.filePath(QStringLiteral("xdg-mime")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "[ \"$1 $2\" = \"query default\" ] || exit 2\n"
        "[ \"$3\" = text/plain ] && echo editor.desktop\n"
        "exit 0\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    path_ = qgetenv("PATH");
    qputenv("PATH", bin_.path().toUtf8() + ':' + path_);
  }
  void TearDown() override { qputenv("PATH", path_); }

  QString file(const char* name, const QByteArray& bytes) {
    QFile f(files_.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  QTemporaryDir bin_;
  QTemporaryDir files_;
  QByteArray path_;
};

TEST_F(DefaultApplication, OnlyAKindWithAProgramCountsAsOpenable) {
#if !defined(Q_OS_LINUX)
  GTEST_SKIP() << "only Linux's desktop is asked";
#endif
  EXPECT_TRUE(tixo::platform::hasDefaultApplication(file("note.txt", "hello")));
  // A kind nobody opens: the hand-over must not report it opened.
  EXPECT_FALSE(tixo::platform::hasDefaultApplication(file("drawing.xcf", "gimp xcf v011")));
  // Without an answer from xdg-mime the hand-over is still tried.
  qputenv("PATH", QByteArray("/nonexistent"));
  EXPECT_TRUE(tixo::platform::hasDefaultApplication(file("drawing2.xcf", "gimp xcf v011")));
}

}  // namespace
