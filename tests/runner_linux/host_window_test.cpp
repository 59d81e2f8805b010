// The Linux host's main window on an X server without a window manager, as
// the window system treats it: a close request closes it and ends the
// program (and every sub window it opened) whatever the session left open
// over it, and the window paints its whole area at every size it is given.

#include "x_display.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace runner_linux_test {
namespace {

using namespace std::chrono_literals;

const QString kTitle = QStringLiteral("tixo");

// The processes a process started, as the kernel lists them.
QList<qint64> childrenOf(qint64 pid) {
  QList<qint64> out;
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& id : file.readAll().split(' '))
      if (!id.trimmed().isEmpty()) out << id.trimmed().toLongLong();
  }
  return out;
}

// Alive: there and not yet ended (an ended child waits for its parent as a
// zombie, "Z").
bool alive(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray stat = file.readAll();
  const qsizetype after = stat.lastIndexOf(')');
  return after > 0 && stat.size() > after + 2 && stat.at(after + 2) != 'Z';
}

class HostWindow : public ::testing::Test {
 protected:
  // Starts the host on the display, playing `session`, and waits for its
  // main window.
  void start(const QString& session) {
    ASSERT_TRUE(display_.ok()) << "no X server";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display_.name());
    env.insert(QStringLiteral("TIXO_TEST_APP_SESSION"), session);
    // The point is the host's end, not what a sanitizer says of leaks.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    host_.setProcessEnvironment(env);
    host_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host_.start(QStringLiteral(TIXO_ENGINE_TEST_HOST), {});
    ASSERT_TRUE(host_.waitForStarted(30000)) << host_.errorString().toStdString();
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      window_ = display_.windowTitled(kTitle).value_or(0);
      return window_ != 0;
    })) << "the main window never showed";
  }
  void TearDown() override {
    if (host_.state() != QProcess::NotRunning) {
      host_.kill();
      host_.waitForFinished(10000);
    }
  }

  bool hostEnded() {
    return tixo::test::waitUntil([&] { return host_.state() == QProcess::NotRunning; });
  }

  XDisplay display_;
  QProcess host_;
  std::uint32_t window_ = 0;
};

// What a long session leaves open: nothing, a window-modal dialog over the
// window (Qt drops a close request of a window it blocks), a sub window, and
// both.
TEST_F(HostWindow, ACloseRequestEndsTheProgramWhateverTheSessionLeftOpen) {
  const struct {
    const char* session;
    bool dialog;
    bool subWindow;
  } cases[] = {{"", false, false}, {"modal", true, false}, {"sub", false, true}, {"sub modal", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("session \"") + c.session + "\"");
    start(QString::fromLatin1(c.session));
    if (HasFatalFailure()) return;
    if (c.dialog) {
      ASSERT_TRUE(tixo::test::waitUntil([&] {
        return display_.windowTitled(QStringLiteral("session dialog")).has_value();
      })) << "the session's dialog never showed";
    }
    QList<qint64> subWindows;
    if (c.subWindow) {
      ASSERT_TRUE(tixo::test::waitUntil([&] {
        return display_.windowTitled(QStringLiteral("session sub window")).has_value();
      })) << "the session's sub window never showed";
      subWindows = childrenOf(host_.processId());
      ASSERT_FALSE(subWindows.isEmpty());
    }
    display_.requestClose(window_);
    EXPECT_TRUE(hostEnded()) << "the close request was refused";
    EXPECT_EQ(host_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host_.exitCode(), 0);
    for (const qint64 pid : subWindows)
      EXPECT_TRUE(tixo::test::waitUntil([&] { return !alive(pid); })) << "sub window process " << pid;
    EXPECT_FALSE(display_.windowTitled(kTitle).has_value());
    TearDown();
  }
}

// The share of the pixels in columns [from, to) of the picture that are black.
double blackShare(const QImage& image, int from, int to) {
  qint64 black = 0;
  qint64 all = 0;
  for (int y = 0; y < image.height(); y += 4) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = from; x < to && x < image.width(); x += 2) {
      ++all;
      if ((line[x] & 0xFFFFFFu) == 0) ++black;
    }
  }
  return all ? double(black) / double(all) : 1.0;
}

TEST_F(HostWindow, TheWindowPaintsItsWholeAreaAtEverySize) {
  start(QString());
  if (HasFatalFailure()) return;
  const QSize first = display_.sizeOf(window_);
  ASSERT_FALSE(first.isEmpty());
  // Wider and taller than it started, back, and wider again.
  for (const QSize size :
       {QSize(first.width() + 510, first.height()), QSize(first.width(), first.height() - 200),
        QSize(1100, first.height() + 40), QSize(first.width() + 300, first.height())}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    display_.resize(window_, size);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return display_.sizeOf(window_) == size; }));
    QImage shown;
    EXPECT_TRUE(tixo::test::waitUntil([&] {
      shown = display_.pixelsOf(window_);
      return shown.size() == size && blackShare(shown, 0, size.width()) == 0.0;
    })) << "black in the first "
        << first.width() << " columns: " << blackShare(shown, 0, first.width())
        << ", beyond them: " << blackShare(shown, first.width(), size.width());
  }
}

}  // namespace
}  // namespace runner_linux_test
