// A school notice board of 500 rows served as CP949 (about 1.5 MB, with the
// menus, scripts and row previews a school CMS page carries): the worker's
// part (decode, parse, select the rows) and the UI thread's part (the rows
// handed to the board list, laid out and painted at 390 px), on the
// offscreen platform.
//
//   board_parse_bench           10 rounds
//   board_parse_bench --smoke   2 rounds (CI)
//
// The worker's part runs on one thread of its own, as the board's worker
// does. Prints the median and worst of each, "ratio parse / 40 ms: X" for
// the worker's median and "ratio show / 16 ms: X" for the UI thread's worst.

#include "announcements/board_parse.h"
#include "announcements/board_view.h"
#include "announcements/site_family.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QListView>
#include <QStringEncoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using tixo::announcements::Board;
using tixo::announcements::BoardRow;
using tixo::announcements::BoardView;

constexpr int kRows = 500;
constexpr qsizetype kPageBytes = 1536 * 1024;
constexpr double kWorkerTargetMs = 40.0;
constexpr double kFrameMs = 16.0;

const char* const kWords[] = {"학교", "공지", "안내",     "가정통신문", "학부모", "학생", "방과후",
                              "급식", "신청", "운영",     "계획",       "결과",   "행사", "체험학습",
                              "상담", "주간", "교육과정", "설명회",     "모집",   "변경", "협조"};

QString words(int seed, int count) {
  QString out;
  for (int i = 0; i < count; ++i) {
    if (i) out += QLatin1Char(' ');
    out += QString::fromUtf8(kWords[(seed * 7 + i * 13) % int(std::size(kWords))]);
  }
  return out;
}

// The page's text: a header of menus and a script, the board's table, and
// each row with a preview of its post in a hidden cell, grown to the size.
QString boardPage(int previewWords) {
  QString html = QStringLiteral(
      "<!DOCTYPE html><html><head><meta charset=\"euc-kr\"><title>공지사항</title>"
      "<script>var menu = {};</script></head><body><div id=\"gnb\"><ul>");
  for (int i = 0; i < 200; ++i)
    html += QStringLiteral("<li class=\"menu\"><a href=\"/sub/%1.do\">%2</a></li>").arg(i).arg(words(i, 3));
  html += QStringLiteral(
      "</ul></div><table class=\"board_list\"><thead><tr><th>번호</th><th>제목</th>"
      "<th>작성자</th><th>작성일</th><th>조회</th></tr></thead><tbody>");
  for (int r = 0; r < kRows; ++r) {
    html += QStringLiteral(
                "<tr><td class=\"num\">%1</td><td class=\"subject\"><a href=\"view.do?boardID=notice&amp;"
                "nttId=%1\" title=\"%2\">%2</a><div class=\"preview\" style=\"display:none\">%3</div></td>"
                "<td class=\"writer\">교무실</td><td class=\"date\">2024-03-%4</td><td "
                "class=\"hits\">%5</td></tr>\n")
                .arg(kRows - r)
                .arg(words(r, 6))
                .arg(words(r, previewWords))
                .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                .arg(r * 3);
  }
  html += QStringLiteral("</tbody></table><div id=\"footer\">타익소 데모중학교</div></body></html>");
  return html;
}

struct Figures {
  std::vector<double> ms;
  double median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = smoke ? 2 : 10;

  // The preview grows until the encoded page is the size asked for.
  QStringEncoder encoder("EUC-KR");
  QByteArray body;
  for (int preview = 40; body.size() < kPageBytes; preview += 20) body = encoder.encode(boardPage(preview));
  const QUrl url(QStringLiteral("https://school.example/demo-school/tixo-ms/board/list.do?boardID=notice"));
  const tixo::announcements::SiteFamily& family = tixo::announcements::siteFamilies().first();

  // A pool of one thread: the worker's part may use no other.
  QThreadPool worker;
  worker.setMaxThreadCount(1);
  Figures parsing;
  QList<BoardRow> rows;
  for (int round = 0; round < rounds; ++round) {
    QFuture<std::pair<QList<BoardRow>, double>> work = QtConcurrent::run(&worker, [&body, &url, &family] {
      QElapsedTimer t;
      t.start();
      QList<BoardRow> picked =
          tixo::announcements::parseBoardPage(body, QStringLiteral("euc-kr"), url, family.list);
      return std::make_pair(std::move(picked), double(t.nsecsElapsed()) / 1e6);
    });
    auto [picked, ms] = work.result();
    parsing.ms.push_back(ms);
    rows = std::move(picked);
  }

  Figures showing;
  for (int round = 0; round < rounds; ++round) {
    BoardView view(Board::notice, url, &family, true);
    view.resize(390, 844);
    view.show();
    QApplication::processEvents();
    QList<BoardRow> copy = rows;
    QElapsedTimer t;
    t.start();
    view.takeRows(std::move(copy));
    view.repaint();
    showing.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    QApplication::processEvents();
    if (view.list()->model()->rowCount() != int(rows.size())) {
      std::printf("the list shows %d rows of %lld\n", view.list()->model()->rowCount(),
                  static_cast<long long>(rows.size()));
      return 1;
    }
  }

  std::printf("page: %lld bytes of CP949, %lld rows picked (first \"%s\")\n",
              static_cast<long long>(body.size()), static_cast<long long>(rows.size()),
              rows.isEmpty() ? "" : rows.first().title.toUtf8().constData());
  std::printf("worker (decode, parse, select): median %.3f ms, worst %.3f ms over %d rounds\n",
              parsing.median(), parsing.worst(), rounds);
  std::printf("UI thread (rows shown and painted): median %.3f ms, worst %.3f ms over %d rounds\n",
              showing.median(), showing.worst(), rounds);
  std::printf("ratio parse / 40 ms: %.3f\n", parsing.median() / kWorkerTargetMs);
  std::printf("ratio show / 16 ms: %.3f\n", showing.worst() / kFrameMs);
  return rows.size() == kRows ? 0 : 1;
}
