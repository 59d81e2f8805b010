// A filled response exported as a PDF from the portfolio: the answers of a
// 20-page form drawn onto its background on the export's worker, the file
// written into the documents folder and shown (the phone branch, so no
// dialog waits). Meanwhile the UI thread's event loop is watched for its
// longest stall.
//
//   answer_pdf_export_bench           20 pages, 600 items (20 signatures)
//   answer_pdf_export_bench --smoke   2 pages, 60 items (CI)
//
// Prints the time to the written file, the longest stall of the UI thread,
// and "ratio export / 1 s" and "ratio stall / 16 ms" against the targets.

#include "box/export/box_export_hooks.h"
#include "foundation/async.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "state/box_interface_provider.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
// Read by the leak checker of sanitized builds: what Qt's own libraries keep
// until exit, as the tests have it.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libQt6Core\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Widgets\n"
         "leak:libglib-2.0\n";
}
}

namespace {

const char* kSignature =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 200\">"
    "<path d=\"M20 180 C 120 20, 240 20, 480 180\" stroke=\"black\" fill=\"none\" stroke-width=\"8\"/></svg>";

void writeBackground(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(72);
  QPainter p(&writer);
  QFont f;
  f.setPixelSize(12);
  p.setFont(f);
  for (int n = 0; n < pages; ++n) {
    if (n) writer.newPage();
    for (int y = 60; y < 800; y += 24) p.drawLine(40, y, 555, y);
    p.drawText(QRectF(40, 10, 515, 40), Qt::AlignCenter,
               QStringLiteral("생활기록 포트폴리오 %1쪽").arg(n + 1));
  }
}

// Thirty items a page: texts, checkboxes, lists and one signature.
void fillItems(BOX_INTERFACE_PROVIDER& holder, int pages) {
  holder.boxes.clear();
  for (int page = 1; page <= pages; ++page) {
    for (int i = 0; i < 30; ++i) {
      MovableBoxDataPtr item = holder.addBox(page);
      item->pageIndex = page;
      item->px = 40 + (i % 3) * 400;
      item->py = 40 + (i / 3) * 170;
      item->width = 360;
      item->height = 60;
      item->parentIndex = -1;
      if (i == 29) {
        item->type = QStringLiteral("signature");
        item->height = 120;
        item->value = kSignature;
      } else if (i % 3 == 1) {
        item->type = QStringLiteral("checkbox");
        item->width = item->height = 36;
        item->value = i % 2 == 0;
      } else if (i % 5 == 0) {
        item->type = QStringLiteral("list");
        item->value = "참가";
      } else {
        item->type = QStringLiteral("text");
        item->align = QStringLiteral("CENTER_LEFT");
        item->value = QStringLiteral("답변 %1-%2 학생의 생각을 적었습니다").arg(page).arg(i).toStdString();
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TIXO_PLATFORM", "android");
  QTemporaryDir data;
  qputenv("TIXO_DATA_DIR", data.path().toUtf8());
  QApplication app(argc, argv);
  const int pages = smoke ? 2 : 20;

  static UserPtr me = std::make_shared<User>(User::Init{.groupCode = QStringLiteral("3"),
                                                        .userCode = QStringLiteral("21"),
                                                        .userName = QStringLiteral("김하늘")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  tixo::models::model_hooks::setPickUserFromPool([](const QString&, const QString&, bool) { return me; });
  tixo::box::box_export_hooks::hooks().openFile = [](QString) -> QCoro::Task<bool> { co_return true; };
  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);

  const QString background = data.path() + QStringLiteral("/background.pdf");
  writeBackground(background, pages);
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  fillItems(holder, pages);

  auto box = std::make_shared<BoxMain>();
  box->boxCode = QStringLiteral("601");
  box->title = QStringLiteral("수련회 참가 동의서");
  auto response = std::make_shared<BoxUserResponse>();
  response->groupCode = QStringLiteral("3");
  response->userCode = QStringLiteral("21");
  response->setParentBox(box);
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(nullptr);
  tixo::api::dio_helper::TixoFileData source;
  source.file = background;
  exporter.setSource(source);

  // The UI thread's longest gap between two turns of its event loop.
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });

  std::optional<QString> written;
  bool done = false;
  clock.start();
  watch.start();
  tixo::detach(
      [](tixo::box::exportBoxToPdf::ResponsePdfExport* e, BoxUserResponsePtr r, std::optional<QString>* out,
         bool* finished) -> QCoro::Task<> {
        auto exporting = e->exportBoxResponseToPdf(r);
        *out = co_await exporting;
        *finished = true;
      }(&exporter, response, &written, &done),
      QStringLiteral("bench export"));
  while (!done) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  watch.stop();
  const double stallMs = double(longest) / 1e6;
  tixo::shell::setNavigator(nullptr);
  if (!written) {
    std::fprintf(stderr, "the export failed\n");
    return 1;
  }
  const qint64 bytes = QFile(*written).size();
  std::printf("pages: %d, items: %lld, signatures: %d\n", pages, qlonglong(holder.boxes.size()), pages);
  std::printf("export to the written file: %.1f ms (%lld bytes)\n", ms, qlonglong(bytes));
  std::printf("longest UI thread stall: %.2f ms\n", stallMs);
  std::printf("ratio export / 1 s: %.3f\n", ms / 1000.0);
  std::printf("ratio stall / 16 ms: %.3f\n", stallMs / 16.0);
  return 0;
}
