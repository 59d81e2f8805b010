// One item dragged across a box page that holds many items: what one pointer
// update costs the editor, on the offscreen platform. The page frame shows a
// rendered PDF page with the item layer over it; each frame is the move, the
// box holder's notifications, the refreshes they queue and the repaint of
// what they marked (the page under the layer included), optionally with the
// attribute column beside the page.
//
//   box_page_drag_bench           300 items
//   box_page_drag_bench --smoke   40 items (CI)
//
// Prints the time of one drag frame and the frames per second it allows,
// for one dragged item and for twenty dragged together, with and without the
// attribute column.

#include "box/editor/box_edit_session.h"
#include "box/editor/box_key_state.h"
#include "box/editor/view/attribute_box.h"
#include "box/editor/view/box_page_frame.h"
#include "box/editor/view/movable_box_screen.h"
#include "foundation/async.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
// Read by the leak checker of sanitized builds: what Qt's own libraries keep
// until exit (QtPdf's document loader among them), as the tests have it.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libQt6Core\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Widgets\n"
         "leak:libQt6Pdf\n"
         "leak:libglib-2.0\n";
}
}

namespace {

constexpr int kFullItems = 300;
constexpr int kSmokeItems = 40;
constexpr int kFullFrames = 240;
constexpr int kSmokeFrames = 30;

QString writePdf(const QString& path) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(72);
  QPainter p(&writer);
  p.setPen(QPen(Qt::black, 1));
  for (int y = 60; y < 800; y += 24) p.drawLine(40, y, 555, y);
  QFont f;
  f.setPixelSize(28);
  p.setFont(f);
  p.drawText(QRectF(40, 10, 515, 40), Qt::AlignCenter, QStringLiteral("체험 학습 신청서"));
  return path;
}

void fillPage(BOX_INTERFACE_PROVIDER& holder, int items) {
  holder.boxes.clear();
  holder.selectedBoxes.clear();
  static const char* const kTypes[] = {"text", "number", "date", "list", "phone", "format"};
  for (int i = 0; i < items; ++i) {
    MovableBoxDataPtr item = holder.addBox(1);
    item->px = 20 + (i % 12) * 104;
    item->py = 20 + (i / 12) * 70;
    item->width = 96;
    item->height = 60;
    item->type = QString::fromLatin1(kTypes[i % 6]);
    item->name = QStringLiteral("항목 %1").arg(i);
  }
}

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Drags the first item back and forth; the milliseconds of one frame.
double dragFrames(MovableBoxScreen* layer, int frames, int selected) {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  holder.clearSelection(QStringLiteral("bench"));
  for (int i = 0; i < selected; ++i) holder.addSelection(i);
  const QPointF start = layer->itemRect(*holder.boxes.at(0)).center();
  send(layer, QEvent::MouseButtonPress, start, Qt::LeftButton);
  QApplication::processEvents();
  const int paintsBefore = layer->paintCount();
  QElapsedTimer timer;
  timer.start();
  for (int f = 0; f < frames; ++f) {
    const double dx = (f % 40 < 20 ? f % 20 : 20 - f % 20) * 6.0 + 4;
    send(layer, QEvent::MouseMove, start + QPointF(dx, dx / 3), Qt::LeftButton);
    // One frame: the queued refreshes and the repaint of what they marked.
    QApplication::processEvents();
  }
  const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;
  // Back where it started, so that every run drags the same page.
  send(layer, QEvent::MouseMove, start, Qt::LeftButton);
  send(layer, QEvent::MouseButtonRelease, start, Qt::NoButton);
  QApplication::processEvents();
  if (layer->paintCount() - paintsBefore < frames) std::printf("warning: fewer paints than frames\n");
  return ms;
}

void report(const char* what, int items, int selected, double ms) {
  std::printf("box page drag %s: %d items, %d dragged: %.3f ms per frame (%.0f fps)\n", what, items, selected,
              ms, 1000.0 / ms);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  static UserPtr me = std::make_shared<User>(User::Init{
      .groupCode = QStringLiteral("3"), .userCode = QStringLiteral("7"), .userName = QStringLiteral("나")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });

  const int items = smoke ? kSmokeItems : kFullItems;
  const int frames = smoke ? kSmokeFrames : kFullFrames;
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  KEY_INTERFACE_PROVIDER keys;
  QTemporaryDir dir;
  const QString pdf = writePdf(dir.filePath(QStringLiteral("page.pdf")));

  for (const bool withColumn : {false, true}) {
    auto session = std::make_shared<BoxEditSession>(BoxEditSession::Kind::editor, nullptr, holder,
                                                    ADMIN_CENTRAL_INSTANCE());
    bool opened = false;
    tixo::detach(
        [](std::shared_ptr<BoxEditSession> s, QString path, bool* done) -> QCoro::Task<> {
          auto opening = s->openPickedPdf(path);
          co_await opening;
          *done = true;
        }(session, pdf, &opened),
        QStringLiteral("bench pdf"));
    while (!opened) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    fillPage(holder, items);

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* frame = new BoxPageFrame(*session, holder, keys, {}, &window);
    row->addWidget(frame, 1);
    if (withColumn) {
      auto* column = new AttributeScreen(holder, &window);
      column->setFixedWidth(331);
      column->setPage(1);
      row->addWidget(column);
    }
    window.resize(withColumn ? 1231 : 900, 1000);
    window.show();
    // Until the page is rendered and laid under the items.
    while (session->pdf().rendered(1).isNull()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    frame->sync();
    QApplication::processEvents();
    const char* what = withColumn ? "(page, items and the attribute column)" : "(page and items)";
    report(what, items, 1, dragFrames(frame->layer(), frames, 1));
    report(what, items, 20, dragFrames(frame->layer(), frames, 20));
  }
  return 0;
}
