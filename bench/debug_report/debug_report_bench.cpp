// The debug report page with a full report (2,048 lines of 80 to 400
// characters), on the offscreen platform: the cost of one keystroke while
// "socket" is typed character by character (the search run again over
// every line and the page drawn with the highlighted rows), and of one new
// line arriving while that search is active (the oldest line leaves, the
// search runs again, the page is drawn).
//
//   debug_report_bench           10 rounds of typing, 400 new lines
//   debug_report_bench --smoke   2 rounds, 40 new lines (CI)
//
// Prints the mean and worst of each and "ratio worst / 16 ms: X" for the
// worst of both, one frame at 60 Hz being the target.

#include "foundation/debug_channels.h"
#include "sidepages/debug_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kLines = int(DebugReportsNotifier::kMaxLines);
constexpr double kFrameMs = 16.0;

const char* const kWords[] = {"socket", "message", "room", "connectionCode", "msc",   "presence", "box",
                              "answer", "chat",    "user", "group",          "sync",  "pool",     "cache",
                              "store",  "request", "200",  "timeout",        "retry", "Socket",   "SOCKET"};

QString line(QRandomGenerator& random, int index) {
  const int length = 80 + int(random.bounded(321));
  QString out = QStringLiteral("[DEBUG] %1 ").arg(index);
  while (out.size() < length) {
    out += QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    out += random.bounded(4) == 0 ? QStringLiteral(": {\"k\": 1} ") : QStringLiteral(" ");
  }
  return out.left(length);
}

struct Figures {
  std::vector<double> ms;
  std::vector<double> drawMs;  // the drawing's part of each
  double mean() const {
    double sum = 0;
    for (double v : ms) sum += v;
    return ms.empty() ? 0 : sum / double(ms.size());
  }
  double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  double median() const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  double drawMean() const {
    double sum = 0;
    for (double v : drawMs) sum += v;
    return drawMs.empty() ? 0 : sum / double(drawMs.size());
  }
};

// The page's next frame: the whole page painted at once, then whatever else
// was posted (nothing is left to paint). Answers the painting's share in ms.
double drawFrame(QWidget& page) {
  QElapsedTimer t;
  t.start();
  page.repaint();
  const double ms = double(t.nsecsElapsed()) / 1e6;
  QApplication::processEvents();
  return ms;
}

void print(const char* what, const Figures& f, const char* unit) {
  std::printf("%s: mean %.3f ms (drawing %.3f ms), median %.3f ms, worst %.3f ms over %zu %s\n", what,
              f.mean(), f.drawMean(), f.median(), f.worst(), f.ms.size(), unit);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = smoke ? 2 : 10;
  const int arrivals = smoke ? 40 : 400;

  DEBUGFLAG = true;
  QRandomGenerator random(20240501);
  for (int i = 0; i < kLines; ++i) debugReportsNotifier().append(line(random, i));

  tixo::sidepages::DebugReport page;
  page.resize(390, 844);
  page.show();
  drawFrame(page);

  QLineEdit* field = page.searchField();
  Figures typing;
  const QString word = QStringLiteral("socket");
  for (int round = 0; round < rounds; ++round) {
    field->clear();
    drawFrame(page);
    for (const QChar c : word) {
      QElapsedTimer t;
      t.start();
      field->insert(QString(c));  // as a keystroke: the text and the cursor change
      typing.drawMs.push_back(drawFrame(page));
      typing.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  const qsizetype matches = page.matchLines().size();

  Figures arriving;
  for (int i = 0; i < arrivals; ++i) {
    const QString next = line(random, kLines + i);
    QElapsedTimer t;
    t.start();
    debugReportsNotifier().append(next);
    arriving.drawMs.push_back(drawFrame(page));
    arriving.ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  std::printf("report: %d lines of 80 to 400 characters, %lld matching \"socket\"\n", kLines,
              static_cast<long long>(matches));
  print("keystroke (search and draw)", typing, "keystrokes");
  print("new line during the search (search and draw)", arriving, "lines");
  const double worst = std::max(typing.worst(), arriving.worst());
  std::printf("ratio worst / 16 ms: %.3f\n", worst / kFrameMs);
  return 0;
}
