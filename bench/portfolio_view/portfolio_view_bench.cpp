// The portfolio response view stepping from one answer to the next, on the
// offscreen platform: each switch lays the answer on the cleared copy of
// the box, rebuilds the item views and paints the view (the page itself is
// rendered only the first time it shows).
//
//   portfolio_view_bench           3 pages, 200 items, 40 submitted answers, 3 rounds
//   portfolio_view_bench --smoke   3 pages, 40 items, 8 answers, 1 round (CI)
//
// Nothing talks to a server: the pools are filled directly and the source
// PDF is given to the view as bytes.
//
// Target (Release): a switch under 50 ms.

#include "box/model/movable_box_model.h"
#include "records/portfolio/portfolio_response_view.h"
#include "state/box_interface_provider.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kPages = 3;
constexpr double kTargetMs = 50;

QByteArray pdfOfPages(int pages) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) writer.newPage();
      p.setPen(QColor(0, 0, 0, 60));
      for (int y = 60; y < 800; y += 20) p.drawLine(40, y, 555, y);
    }
  }
  return buffer.data();
}

const char* const kTypes[] = {"text", "number", "date", "checkbox"};

tixo::Json itemMap(int index, int items) {
  const int perPage = (items + kPages - 1) / kPages;
  const int page = index / perPage + 1;
  const int slot = index % perPage;
  const char* type = kTypes[index % 4];
  MovableBoxData d;
  d.type = QString::fromLatin1(type);
  d.name = QStringLiteral("항목 %1").arg(index);
  d.pageIndex = page;
  d.index = index;
  d.parentIndex = -1;
  d.px = 80 + (slot % 4) * 290;
  d.py = 80 + (slot / 4) * 100;
  d.width = std::string(type) == "checkbox" ? 36 : 260;
  d.height = std::string(type) == "checkbox" ? 36 : 60;
  d.value = nullptr;
  return d.toJson();
}

tixo::Json entryOf(int index, int answer) {
  tixo::Json value;
  switch (index % 4) {
    case 0:
      value = "학생 " + std::to_string(answer) + "의 답 " + std::to_string(index);
      break;
    case 1:
      value = std::to_string(answer * 10 + index);
      break;
    case 2:
      value = "2024-03-05 00:00:00.000";
      break;
    default:
      value = (answer + index) % 2 == 0;
      break;
  }
  return tixo::Json{{"pageindex", 0}, {"index", index}, {"parentindex", -1}, {"value", value}};
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  QApplication app(argc, argv);
  const int items = smoke ? 40 : 200;
  const int answers = smoke ? 8 : 40;
  const int rounds = smoke ? 1 : 3;

  auto box = std::make_shared<BoxMain>();
  box->boxCode = QStringLiteral("9001");
  box->groupCode = QStringLiteral("3");
  box->userCode = QStringLiteral("7");
  box->type = QStringLiteral("BOXMESSAGE");
  box->title = QStringLiteral("현장체험학습 보고서");
  for (int i = 0; i < items; ++i) box->contents << itemMap(i, items);
  QList<BoxUserResponsePtr> responses;
  const int perPage = (items + kPages - 1) / kPages;
  for (int a = 0; a < answers; ++a) {
    auto r = std::make_shared<BoxUserResponse>();
    r->resCode = QString::number(50000 + a);
    r->groupCode = box->groupCode;
    r->boxCode = box->boxCode;
    r->userCode = QString::number(100 + a);
    r->status = QStringLiteral("DONE");
    for (int i = 0; i < items; ++i) {
      // Every third answer leaves some items out.
      if (a % 3 == 2 && i % 5 == 0) continue;
      tixo::Json e = entryOf(i, a);
      e["pageindex"] = i / perPage + 1;
      r->response << e;
    }
    responses << r;
  }
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  holder.userBoxPool.replaceAll({box});
  holder.userRCVBoxPool.replaceAll(responses);

  tixo::records::portfolio::BoxResponseViewForPortfolio view(responses.first(), [] {});
  view.resize(kWidth, kHeight);
  view.show();
  QElapsedTimer wait;
  wait.start();
  while (!view.isReady() && wait.elapsed() < 10'000) QCoreApplication::processEvents();
  if (!view.isReady() || !view.openFromBytes(pdfOfPages(kPages))) {
    std::fprintf(stderr, "portfolio_view_bench: the view did not open\n");
    return 1;
  }
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&] {
    QCoreApplication::processEvents();
    QPainter p(&frame);
    view.render(&p);
  };
  paint();

  std::vector<double> switches;
  for (int round = 0; round < rounds; ++round) {
    for (int a = 1; a < answers; ++a) {
      QElapsedTimer t;
      t.start();
      view.showResponse(responses[a]);
      paint();
      switches.push_back(ms(t));
    }
    // Each round also looks at every page once: those renders happen once.
    for (int page = 0; page < kPages; ++page) {
      view.nextPage();
      paint();
    }
  }
  std::sort(switches.begin(), switches.end());
  double sum = 0;
  for (double s : switches) sum += s;
  const double mean = sum / double(switches.size());
  const double median = switches[switches.size() / 2];
  const double worst = switches.back();
  std::printf("portfolio_view: %d pages, %d items, %d answers, %d switches\n", kPages, items, answers,
              int(switches.size()));
  std::printf("switch mean: %.2f ms, median: %.2f ms, worst: %.2f ms (pages rendered: %d)\n", mean, median,
              worst, view.renderedPages());
  std::printf("ratio switch / 50 ms: %.3f\n", mean / kTargetMs);
  return 0;
}
