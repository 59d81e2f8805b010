#include "box/export/box_sketch_capture.h"

#include "api/upload_paths.h"
#include "box/answer/box_response_rules.h"
#include "box/check/response_check_view.h"
#include "box/editor/box_painting_provider.h"
#include "box/export/box_export_hooks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/own_files.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace tixo::box::box_export {

namespace {

QString capturePath(int page) {
  return tixo::platform::noteOwnFile(
      api::dio_helper::normalizeNFD2NFC(tixo::platform::documentsDir() + QStringLiteral("/temp_boxsketch_") +
                                        QString::number(page) + QStringLiteral(".png")));
}

bool writePng(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

}  // namespace

QImage capturePageArea(QWidget* area, QRectF shownPage, QSizeF pagePoints) {
  if (!area) return {};
  const std::optional<box_response::CaptureGeometry> g =
      box_response::captureGeometry(pagePoints, shownPage.width(), shownPage.topLeft());
  if (!g || g->size.isEmpty()) return {};
  // Only the page is drawn into the picture: the area is rendered shifted
  // by the crop at the ratio, onto a picture of the page's size.
  QImage shot(g->size, QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::white);
  {
    QPainter p(&shot);
    p.translate(-g->crop);
    p.scale(g->ratio, g->ratio);
    area->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return shot;
}

QCoro::Task<std::optional<QString>> captureScreenForSketch(ResponseCheckState* state, QPointer<QWidget> area,
                                                           QRectF shownPage) {
  QPointer<ResponseCheckState> self(state);
  if (!state || !area || !area->isVisible() || !state->current_page || !state->current_PageNumber)
    co_return std::nullopt;
  // The page as the answer shows it: no sketch over it (the capturing flag
  // hides it) and no busy mark.
  if (auto* page = qobject_cast<box_check::CheckPageView*>(area.data())) page->relayout();
  const bool processing = std::exchange(state->isProcessing, false);
  const bool exporting = std::exchange(state->isExporting, false);
  const QImage shot = capturePageArea(area, shownPage, *state->current_page);
  state->isProcessing = processing;
  state->isExporting = exporting;
  if (shot.isNull()) co_return std::nullopt;
  const QString path = capturePath(*state->current_PageNumber);
  auto setting = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(shot);
  co_await setting;
  // The PNG of a page 2048 wide takes a moment; the UI goes on meanwhile.
  QFuture<bool> writing = QtConcurrent::run([shot, path] { return writePng(shot, path); });
  const bool written = co_await writing;
  if (!written) {
    tixoDebugPrint(QStringLiteral("Error rendering image: cannot write ") + path);
    co_return std::nullopt;
  }
  co_return path;
}

QCoro::Task<> sketchSwitch(ResponseCheckState* state, QPointer<QWidget> area, QRectF shownPage,
                           QPointer<QWidget> context) {
  QPointer<ResponseCheckState> self(state);
  if (!state) co_return;
  tixoDebugPrint(QStringLiteral("onTAB 스케치!_checkView2 ") +
                 (state->isProcessing ? QStringLiteral("true") : QStringLiteral("false")));
  // A tap while a capture (or an approval step) runs does nothing at all.
  if (state->isProcessing) co_return;
  BOX_INTERFACE_PROVIDER& holder = state->boxInterface();
  state->isProcessing = true;
  holder.setCapturing(true);
  Q_EMIT state->changed();
  if (holder.isPaintingMode()) {
    auto clearing = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(std::nullopt);
    co_await clearing;
    if (!self) co_return;
    holder.setPaintingMode(false);
  } else {
    tixo::detach(box_export_hooks::showTextSnack(context, QStringLiteral("준비 중···")),
                 QStringLiteral("sketch snack"));
    auto capturing = captureScreenForSketch(state, area, shownPage);
    const std::optional<QString> file = co_await capturing;
    if (!self) co_return;
    if (file) holder.setPaintingMode(true);
  }
  holder.setCapturing(false);
  state->isProcessing = false;
  if (!holder.isPaintingMode()) {
    auto clearing = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(std::nullopt);
    co_await clearing;
    if (!self) co_return;
  }
  // The answer as the box now holds it (a saved sketch changed it), and
  // its sketches of the page.
  const BoxMainPtr box = state->boxMain();
  if (box && state->selectedResponse) {
    if (BoxUserResponsePtr again = box->getResponseByresCode(state->selectedResponse->resCode))
      state->selectedResponse = again;
    holder.setSketches(state->selectedResponse->getSketchData(state->current_PageNumber.value_or(1)));
  }
  state->sketchesReloaded();
  Q_EMIT state->changed();
}

}  // namespace tixo::box::box_export
