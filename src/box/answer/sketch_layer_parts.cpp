/*
 * Provides the building blocks of a page sketch layer as free functions: they create the tool bar,
 * pickers and canvas, match their look to the canvas, and render, store, upload or copy the
 * drawing. The mode, colour, width and strokes live in the SketchCanvas, so tintTools() has to run
 * again after these change, and placePickers() after a change of size or visibility. For output,
 * renderPng() makes the bytes, writeSketchFile() puts them at a path, and uploadSketch() sends the
 * file at a path.
 */
#include "box/answer/sketch_layer_parts.h"

#include "api/download_names.h"
#include "api/upload_files.h"
#include "api/upload_paths.h"
#include "box/answer/box_response_hooks.h"
#include "box/model/model_box_main.h"
#include "domain/display_names.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>

#include <stdexcept>

namespace tixo::box::box_sketch {

QToolButton* toolButton(const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  b->setIconSize(QSize(24, 24));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void paintIcon(QToolButton* button, const QString& name, const QColor& color) {
  // The colour is part of the picture, so a change of tint means setting a new icon.
  button->setIcon(QIcon(VekoIcons::tinted(name, color, QSize(24, 24))));
}

SketchToolBar makeToolBar(QWidget* parent, const QString& name, bool spread) {
  SketchToolBar out;
  out.bar = new QWidget(parent);
  out.bar->setObjectName(name);
  out.bar->setAttribute(Qt::WA_StyledBackground, true);
  out.bar->setStyleSheet(QStringLiteral("#%1 { background: #FCFCFE; }").arg(name));
  auto* row = new QHBoxLayout(out.bar);
  row->setContentsMargins(10, 4, 10, 4);
  row->setSpacing(8);
  out.eraser = toolButton(getLocalizedLabel(QStringLiteral("지우개")), out.bar);
  out.pen = toolButton(getLocalizedLabel(QStringLiteral("펜")), out.bar);
  out.clear = toolButton(getLocalizedLabel(QStringLiteral("모두 지우기")), out.bar);
  out.save = toolButton(getLocalizedLabel(QStringLiteral("save")), out.bar);
  for (QToolButton* b : {out.eraser, out.pen, out.clear, out.save}) {
    // With spread, a stretch before each tool and one after the last space them evenly. Without it
    // the tools stay at the left and the single stretch below pushes the pickers to the right.
    if (spread) row->addStretch(1);
    row->addWidget(b);
  }
  row->addStretch(1);
  out.pickerHolder = new QWidget(out.bar);
  // Left empty here; makePickers() finds this layout through the holder and fills it, so the bar
  // has to be made first.
  auto* pickers = new QHBoxLayout(out.pickerHolder);
  pickers->setContentsMargins(0, 0, 0, 0);
  pickers->setSpacing(10);
  row->addWidget(out.pickerHolder);
  return out;
}

// Builds two sets of pickers on the same actions, one for the bar and one floating over the
// canvas. Both start from the canvas's current colour and width, so those should be set
// beforehand, as makeCanvas() does.
SketchPickers makePickers(const SketchPickerActions& actions, SketchCanvas* canvas, QWidget* pickerHolder) {
  SketchPickers out;
  out.colors = new ColorAndDrawingModeSelector(actions.color, canvas->color(), pickerHolder);
  out.widths =
      new StrokeWidthSelector(actions.width, actions.redo, actions.undo, canvas->strokeWidth(), pickerHolder);
  if (QLayout* row = pickerHolder->layout()) {
    row->addWidget(out.colors);
    row->addWidget(out.widths);
  }
  // Children of the canvas and in no layout, so placePickers() has to position them.
  out.floatingWidths =
      new StrokeWidthSelector(actions.width, actions.redo, actions.undo, canvas->strokeWidth(), canvas);
  out.floatingColors = new ColorAndDrawingModeSelector(actions.color, canvas->color(), canvas);
  return out;
}

SketchCanvas* makeCanvas(QWidget* parent) {
  auto* canvas = new SketchCanvas(parent);
  canvas->setMode(box_painter::FreeStyleMode::draw);
  canvas->setColor(QColor(0xFF, 0x00, 0x00));
  canvas->setStrokeWidth(2.5);
  return canvas;
}

void tintTools(const SketchToolBar& tools, const SketchPickers& pickers, const SketchCanvas& canvas,
               bool saveHeld) {
  using Mode = box_painter::FreeStyleMode;
  const bool strokes = canvas.drawing().drawnCount() > 0;
  const Mode mode = canvas.mode();
  // The test for strokes comes first, so with nothing to erase the eraser is grey even while erase
  // mode is on.
  paintIcon(tools.eraser, QStringLiteral("answer_eraser"),
            !strokes              ? kGreyedTint
            : mode == Mode::erase ? kActiveTint
                                  : kDefaultTint);
  paintIcon(tools.pen, QStringLiteral("answer_pen"), mode == Mode::draw ? kActiveTint : kDefaultTint);
  paintIcon(tools.clear, QStringLiteral("answer_delete"), strokes ? kDefaultTint : kGreyedTint);
  paintIcon(tools.save, QStringLiteral("answer_save"), strokes && !saveHeld ? kDefaultTint : kGreyedTint);
  // Both sets take their selection from the canvas, so a choice made in one also shows in the
  // other.
  for (StrokeWidthSelector* w : {pickers.widths, pickers.floatingWidths})
    w->setSelectedStrokeWidth(canvas.strokeWidth());
  for (ColorAndDrawingModeSelector* c : {pickers.colors, pickers.floatingColors})
    c->setSelectedColor(canvas.color());
}

void placePickers(const SketchToolBar& tools, const SketchPickers& pickers, const SketchCanvas& canvas,
                  bool inBar, bool floating) {
  tools.pickerHolder->setVisible(inBar);
  pickers.floatingWidths->setVisible(floating);
  pickers.floatingColors->setVisible(floating && BOX_INTERFACE_PROVIDER::instance().isPaintingMode());
  // Keeps 5 pixels from the canvas's right edge: a canvas 800 wide and a selector 60 wide give x =
  // 735. The positions are computed once from the current sizes and do not follow a later resize.
  pickers.floatingWidths->move(canvas.width() - pickers.floatingWidths->width() - 5, 5);
  pickers.floatingColors->move(canvas.width() - pickers.floatingColors->width() - 5,
                               canvas.height() - pickers.floatingColors->height() - 5);
  pickers.floatingWidths->raise();
  pickers.floatingColors->raise();
}

box_painter::FreeStyleMode toggleTool(SketchCanvas& canvas, box_painter::FreeStyleMode tool) {
  using Mode = box_painter::FreeStyleMode;
  const bool on = canvas.mode() == tool;
  // Choosing the tool already in use switches it off.
  canvas.setMode(on ? Mode::none : tool);
  return on ? tool : Mode::none;
}

QCoro::Task<bool> confirmClearAll(QWidget* context) {
  if (!platform::isDesktop()) widgets::lib_veko_ui::heavyHaptic();
  auto asking = box_response_hooks::ask(
      context, QString(), QStringLiteral("모두 삭제하고 다시 그리시겠어요?"),
      {getLocalizedLabel(QStringLiteral("no")), getLocalizedLabel(QStringLiteral("yes"))});
  const int answer = co_await asking;
  // The answer is a position in the list of labels: 0 is no and 1 is yes. Any other result counts
  // as no, so the drawing is cleared only on a clear yes.
  co_return answer == 1;
}

void writeSketchFile(const QString& path, const QByteArray& png) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed or
  // short write leaves an earlier sketch intact. The caller learns of it through the exception.
  if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
    throw std::runtime_error(("cannot write " + path).toStdString());
}

QCoro::Task<std::vector<tixo::Json>> uploadSketch(QString path, qint64 bytes, QSize pixels) {
  // The part after the last slash: /a/b.png gives b.png, and a path without a slash is used whole.
  const QString fileName = path.section(QLatin1Char('/'), -1);
  // The description goes in an array beside the list of paths, one entry for the one file.
  const tixo::Json description = uploadRecord(path, fileName, bytes, pixels);
  auto uploading = api::dio_helper::uploadFiles({path}, QStringLiteral("box"),
                                                tixo::Json::array({description}), QStringLiteral("IMAGE"));
  std::vector<tixo::Json> reply = co_await uploading;
  co_return reply;
}

tixo::Json uploadRecord(const QString& path, const QString& fileName, qint64 size, QSize pixels) {
  const UserPtr me = models::model_hooks::loggedInUser();
  // Without a logged-in user the record carries the code 0 and an empty name.
  const QString code = me ? me->userCode : QStringLiteral("0");
  const QString name = me ? me->userName : QString();
  tixo::Json info = tixo::Json::object();
  info["content_type"] = "IMAGE";
  info["tag"] = "boxsketch";
  info["filename"] = fileName.toStdString();
  info["extension"] = "JPG";
  info["identifier"] = name.toStdString();
  // Size and pixel dimensions are taken from the caller, not read from the file, so they have to
  // belong to the bytes stored at path.
  info["filesize"] = size;
  info["imagesize"] = tixo::Json::array({pixels.width(), pixels.height()});
  tixo::Json d = tixo::Json::object();
  d["content_type"] = "IMAGE";
  d["msgcode"] = "undefined";
  d["usercode"] = code.toStdString();
  d["userinfomation"] = getUserNameFromInfomation(me).toStdString();
  d["index"] = 9999999;
  d["fileindex"] = 0;
  d["file"] = path.toStdString();
  d["thumb_w128"] = "";
  d["thumb_w256"] = "";
  d["infomation"] = info;
  d["time"] = tixo::DateTime::now().toString().toStdString();
  return d;
}

QByteArray renderPng(const SketchDrawing& drawing, const std::optional<QImage>& background, QSize size) {
  QByteArray png;
  const QImage picture = drawing.render(background, size);
  // The buffer writes directly into png, which therefore has to be declared first and outlive it.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

// The name depends on the page number alone: page 3 gives TIXK_BOX_SKETCH_3.png in the documents
// folder, and a later sketch of a page with the same number replaces that file.
QString sketchFilePath(int pageNumber) {
  return tixo::platform::noteOwnFile(
      api::dio_helper::normalizeNFD2NFC(tixo::platform::documentsDir() + QStringLiteral("/TIXK_BOX_SKETCH_") +
                                        QString::number(pageNumber) + QStringLiteral(".png")));
}

QCoro::Task<> offerDiskCopy(QWidget* context, BoxUserResponsePtr response, QByteArray png) {
  // The widget can be destroyed while the question is open; the QPointer then turns null and the
  // function ends before using it. After the second dialog the widget is no longer needed, so it
  // is not checked again.
  QPointer<QWidget> self(context);
  auto asking = box_response_hooks::ask(
      context, QString(), QStringLiteral("스케치한 페이지를 디스크에 저장할까요?"),
      {getLocalizedLabel(QStringLiteral("no")), getLocalizedLabel(QStringLiteral("ok"))});
  const int answer = co_await asking;
  if (!self || answer != 1) co_return;
  const BoxMainPtr box = response ? response->parentBox() : nullptr;
  // Falls back to BOX when there is no response, no parent box or an empty title, so the suggested
  // name does not begin with a bare underscore.
  const QString title = box && !box->title.isEmpty() ? box->title : QStringLiteral("BOX");
  const QString suggested = api::dio_helper::safeBaseName(
      title + QStringLiteral("_[") + getLocalTimeFormatString(tixo::DateTime::now().toString()) +
      QStringLiteral("].png"));
  auto choosing = box_response_hooks::saveFileDialog(
      self, getLocalizedLabel(QStringLiteral("스케치 저장하기:")), suggested);
  const std::optional<QString> chosen = co_await choosing;
  if (!chosen || chosen->isEmpty()) co_return;
  QSaveFile copy(api::dio_helper::normalizeNFD2NFC(*chosen));
  // Commits only after a complete write; otherwise a file already at the chosen path stays as it
  // was.
  if (copy.open(QIODevice::WriteOnly) && copy.write(png) == png.size()) copy.commit();
}

}  // namespace tixo::box::box_sketch
