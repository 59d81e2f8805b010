/*
 * Runs the screen on which a box answer is read, filled in, sketched on, saved, exported and sent
 * on. The constructor builds the frame and hands a private box copy to the shared box holder; the
 * first show starts a coroutine that loads the PDF, the boxes and the sketches. Commands then
 * change state such as editMode_, page_ or pdf_ and call rebuild, which makes the menu bar and
 * body anew from it. The page view outlives these rebuilds. Coroutines that go on after a wait
 * hold a QPointer and test it before they touch the screen again.
 */
#include "box/answer/layout_box_response_view.h"

#include "api/download_cached.h"
#include "api/download_names.h"
#include "api/upload_paths.h"
#include "box/answer/box_answer_pdf.h"
#include "box/answer/box_response_hooks.h"
#include "box/answer/box_response_rules.h"
#include "box/answer/box_response_values.h"
#include "box/answer/signature_panel.h"
#include "box/answer/sketch_painter_layer.h"
#include "box/check/check_panels.h"
#include "box/editor/box_painting_provider.h"
#include "box/editor/box_writes.h"
#include "box/editor/view/box_information_panels.h"
#include "box/lists/box_list_screens.h"
#include "domain/display_names.h"
#include "foundation/api_base.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/platform_kind.h"
#include "foundation/text_helpers.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_panels.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_routes.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QSaveFile>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace {

// The detail panel: its width beside the page where the window has room,
// and no minimum of its own, so that it never holds a narrowing window
// wider than the narrow layout (which leaves the panel out) needs.
class DetailPanel : public QWidget {
 public:
  using QWidget::QWidget;
  // This is only a wish: buildDetailPanel sets the same width as the maximum, so the panel can be
  // squeezed but does not grow past it.
  QSize sizeHint() const override {
    return {LayoutBoxResponseView::kDetailPanelWidth, QWidget::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

const QColor kScreenColor = QColor::fromRgba(0xFFFCFCFEu);
const QColor kTileColor = QColor::fromRgba(0xFF505050u);
const QColor kTileDisabled = QColor::fromRgba(0xFFBABABAu);
const QColor kBarTint = QColor(0xF6, 0xF6, 0xF7);  // 0xFFE0E0E0 at 30 % over the screen colour
constexpr int kMenuBarHeight = 60;
constexpr int kNavigationBarHeight = 32;
// Pages are rendered once each at this width and scaled by the view.
constexpr int kRenderWidth = 2048;

QString label(const char* key) { return getLocalizedLabel(QString::fromLatin1(key)); }

// A menu tile: an 18-size icon over its label, 60 wide.
QToolButton* makeTile(const QString& name, const QString& icon, const QString& text, const QColor& color,
                      bool highlighted, QWidget* parent) {
  auto* tile = new QToolButton(parent);
  tile->setObjectName(name);
  tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tile->setIcon(QIcon(VekoIcons::tinted(icon, color, QSize(18, 18))));
  tile->setIconSize(QSize(18, 18));
  tile->setText(text);
  tile->setFixedSize(60, 52);
  tile->setCursor(Qt::PointingHandCursor);
  // The label keeps the tile's width: a word longer than the tile (the
  // English "Download") is drawn smaller, down to 9 px, not elided.
  QFont font = tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Light);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.65);
  // A tile is 60 wide, so 52 px remain for the text.
  const int room = tile->width() - 8;
  // Each round measures the present font and then sets the next lower size. A text too wide in the
  // first round gets 11 px; the round with size 10 sets 9 px and is the last, even if the text is
  // still wider than the room.
  for (int size = 12; size > 9 && QFontMetrics(font).horizontalAdvance(text) > room; --size) {
    font.setPixelSize(size - 1);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  }
  tile->setFont(font);
  tile->setAutoRaise(true);
  tile->setStyleSheet(
      QStringLiteral("QToolButton { color: %1; border: none; border-radius: 5px; background: %2; }"
                     "QToolButton:hover { background: #EBEBEB; color: black; }")
          .arg(color.name(), highlighted ? QStringLiteral("#EBEBEB") : QStringLiteral("transparent")));
  return tile;
}

CustomButton* makePill(const QString& name, const QString& text, std::function<void()> action,
                       QWidget* parent, std::optional<QColor> color = std::nullopt) {
  CustomButtonOptions options;
  options.function = std::move(action);
  // Without a colour the options keep their own default, so only a caller with a special state
  // passes one.
  if (color) options.buttonColor = *color;
  if (!tixo::platform::isDesktop()) options.padding = QMargins(15, 0, 15, 0);
  auto* pill = tixo::widgets::custom_button::buildCustomButton(text, options, parent);
  pill->setObjectName(name);
  return pill;
}

// A value written out the way the send question shows the selection: maps
// as {key: value, ...}, lists as [a, b], texts bare.
QString shownText(const tixo::Json& value) {
  // Nested values are written by recursion: {"a": ["x", null]} becomes {a: [x, null]}. Texts are
  // not quoted, so the result is for reading and cannot be parsed back.
  if (value.is_object()) {
    QStringList parts;
    for (const auto& [key, item] : value.items())
      parts << QString::fromStdString(key) + QStringLiteral(": ") + shownText(item);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  if (value.is_array()) {
    QStringList parts;
    for (const tixo::Json& item : value) parts << shownText(item);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QStringLiteral("null");
  return tixo::valueText(value);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short write
// leaves an earlier file of that name whole. The folder is created first because opening would
// fail without it. False means that opening, writing or committing failed.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

// Only builds the frame and binds the answer; loading waits for the first show. The menu row, the
// body and the page view must exist before the rebuild at the end, which fills and rearranges
// them.
LayoutBoxResponseView::LayoutBoxResponseView(BoxUserResponsePtr response, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), response_(std::move(response)), onClose_(std::move(onClose)) {
  setObjectName(kScreenName);
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#LayoutBoxResponseView { background: #FCFCFE; }"));
  tixoDebugPrint(QStringLiteral("layout_box_response_view"));
  // No receiver picked on an earlier screen stays selected.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.clear();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The detail panel comes and goes with the width: it must never hold the
  // window wider than a narrow screen.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  menuBar_ = new QWidget(this);
  menuBar_->setObjectName(QStringLiteral("box_response_menu_bar"));
  menuBar_->setFixedHeight(kMenuBarHeight);
  menuRow_ = new QHBoxLayout(menuBar_);
  menuRow_->setContentsMargins(0, 4, 0, 4);
  menuRow_->setSpacing(0);
  column->addWidget(menuBar_);
  column->addWidget(VekoDivider::divider_h1wgrey25_forever());
  body_ = new QWidget(this);
  body_->setLayout(new QVBoxLayout);
  body_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);

  // Made without a parent because rebuildBody places it in a new page area each time and takes it
  // out again before the old area is deleted.
  pageView_ = new BoxAnswerPageView;
  connect(pageView_, &BoxAnswerPageView::pageTapped, this, [] {
    BOX_INTERFACE_INSTANCE().clearSelection(QStringLiteral("buildMainContextFrame onTap()"));
    tixo::detach(tixo::foundation::lib_veko_data_foundation::hideKeyboard(), QStringLiteral("hideKeyboard"));
  });
  connect(pageView_, &BoxAnswerPageView::interactionEnded, this, &LayoutBoxResponseView::stateChanged);

  // Null when there is no answer or no box is found for it, so later uses of box_ test it first.
  // The holder gets the same copy, which means that values laid on its contents are what the
  // loading in start() reads.
  box_ = tixo::box::box_response::openAnswerCopy(response_);
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.setDocument(box_, false, false);
  holder.sketches.clear();
  connect(&holder, &BOX_INTERFACE_PROVIDER::changed, this, [this] {
    // The holder is shared, so its signal also arrives while this screen is hidden; the overlay is
    // then left alone.
    if (isVisible()) updateSketchOverlay();
  });
  rebuild();
}

LayoutBoxResponseView::~LayoutBoxResponseView() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  // Sketches and painting mode live in the shared holder and would otherwise outlast this screen.
  holder.sketches.clear();
  if (holder.isPaintingMode()) holder.offPaintingMode();
  // While painting, rebuildBody leaves the page view without a parent, and Qt then does not delete
  // it together with the screen. With a parent it is deleted by the widget tree, so deleting it
  // here too would be wrong.
  if (!pageView_->parent()) delete pageView_;
}

int LayoutBoxResponseView::pageCount() const { return pdf_ ? pdf_->pageCount() : 0; }

QString LayoutBoxResponseView::pageCounterText() const {
  // Reads "0 / 0" with neither a page nor a document, and "2 / 5" on the second of five pages.
  return QString::number(page_.value_or(0)) + QStringLiteral(" / ") + QString::number(pageCount());
}

// Visibility is asked relative to this screen, so a control is found even while the screen itself
// is not shown. Several children can bear the same name after a rebuild, which is why the first
// match is not simply taken. Null when no such control is in use.
QAbstractButton* LayoutBoxResponseView::control(const QString& name) const {
  // Controls of an earlier build wait hidden for their deletion.
  for (QAbstractButton* found : findChildren<QAbstractButton*>(name))
    if (found->isVisibleTo(const_cast<LayoutBoxResponseView*>(this))) return found;
  return nullptr;
}

bool LayoutBoxResponseView::wide() const {
  // The width must be above the threshold; at exactly the threshold the panel is left out, and off
  // the desktop it does not appear at any width.
  return tixo::platform::isDesktop() && width() > kDetailPanelThreshold;
}

void LayoutBoxResponseView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it becomes visible again; the flag keeps the loading to
  // the first one.
  if (started_) return;
  started_ = true;
  tixo::detach(start(), QStringLiteral("LayoutBoxResponseView start"));
}

void LayoutBoxResponseView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Other resizes are left to the layouts. New widgets are needed only when the detail panel comes
  // or goes or the document information moves to another place.
  if (wide() != lastWide_ || !(informationPlacement() == lastPlacement_)) rebuildBody();
}

// --- opening ---

QCoro::Task<> LayoutBoxResponseView::start() {
  // The screen can be deleted during a wait, so self is tested after each one. The answer and the
  // box are kept as locals, since members cannot be reached once the screen is gone.
  QPointer<LayoutBoxResponseView> self(this);
  const BoxUserResponsePtr response = response_;
  if (!response) co_return;
  const BoxMainPtr box = box_;
  // The box's responses are refreshed only when isMyCode accepts the answer's or the box's user
  // code, and this is finished before the document is opened.
  if (box && (tixo::models::model_user::isMyCode(response->userCode) ||
              tixo::models::model_user::isMyCode(box->userCode))) {
    auto refreshing = box->getResponses(false, false);
    co_await refreshing;
    if (!self) co_return;
  }
  // Read on the server; the record keeps its status until a save.
  if (response->status == QLatin1String("UNREAD"))
    tixo::detach(tixo::box::model::model_box_main::updateStatusCode(response, QStringLiteral("READ")),
                 QStringLiteral("response READ"));
  // Awaited because it sets page_ to 1 when the PDF could be read. Without a readable PDF page_
  // has no value, the boxes are loaded for no page and the sketches are skipped.
  auto opening = openDocument();
  co_await opening;
  if (!self) co_return;
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  const QList<tixo::Json> contents = holder.boxDocument ? holder.boxDocument->contents : QList<tixo::Json>{};
  holder.loadBoxData(page_, contents);
  // Sketches that reached the holder during the waits are kept; only an empty list is filled from
  // the answer.
  if (holder.sketches.isEmpty() && page_) {
    const QList<tixo::Json> sketches = response->getSketchData(*page_);
    if (!sketches.isEmpty()) holder.setSketches(sketches);
  }
  // Must follow openDocument, whose closeBox call switches the preview mode off.
  holder.setPreviewMode(true);
  holder.clearSelection(QStringLiteral("LayoutBoxResponseView OPEN"));
  opened_ = true;
  rebuild();
  // Sent after the rebuild, so a listener finds the controls of the opened screen.
  Q_EMIT opened();
}

QCoro::Task<> LayoutBoxResponseView::openDocument() {
  QPointer<LayoutBoxResponseView> self(this);
  // While this is set, switchSketchMode does not enter or leave painting. The rebuild lets the
  // screen show the state before the download begins.
  switching_ = true;
  rebuild();
  // A second call during a running download does not start another one.
  if (!openingDocument_) {
    openingDocument_ = true;
    // Drops the previous document together with its rendered pages. Those are kept by page number
    // alone, so page 1 of the old document would otherwise be shown for the new one.
    closeBox();
    const BoxMainPtr document = BOX_INTERFACE_INSTANCE().boxDocument;
    const std::optional<BoxCanvasObject> canvas = document ? document->canvas : std::nullopt;
    // A box without a canvas or without a hash code has no background to fetch; pdf_ then stays
    // null and the body shows its placeholder.
    if (response_ && canvas && canvas->hashcode && !canvas->hashcode->isEmpty()) {
      QUrlQuery query;
      query.addQueryItem(QStringLiteral("type"), QStringLiteral("attachment"));
      query.addQueryItem(QStringLiteral("content_type"), QStringLiteral("DOCUMENT"));
      // Encoded before it goes in, because QUrlQuery does not encode a plus sign by itself: "a+b"
      // is handed over as "a%2Bb".
      query.addQueryItem(QStringLiteral("code"),
                         QString::fromLatin1(QUrl::toPercentEncoding(*canvas->hashcode)));
      const QString address =
          tixo::api::apiUrl(QStringLiteral("getfile"), query).toString(QUrl::FullyEncoded);
      // Only the last part of the stored name is used, so "docs/a.pdf" becomes "a.pdf" and no
      // folder gets into the download name.
      const QString name = QFileInfo(canvas->filename.value_or(QStringLiteral("document.pdf"))).fileName();
      auto downloading = tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(address, name);
      const std::optional<tixo::api::dio_helper::TixoFileData> data = co_await downloading;
      if (!self) co_return;
      if (data) {
        QByteArray bytes = data->response ? data->response->data : QByteArray();
        // The reply may carry no bytes in memory; the saved file is read instead.
        if (bytes.isEmpty()) {
          QFile file(data->file);
          if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        }
        auto* pdf = new QPdfDocument(this);
        // The document reads from the buffer for as long as it is in use, so the buffer is its
        // child and goes away with it, also on the failure path below.
        QBuffer* buffer = new QBuffer(pdf);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        pdf->load(buffer);
        // Only a loaded document with at least one page becomes pdf_. Code that finds pdf_ set can
        // therefore ask for the first page.
        if (pdf->status() == QPdfDocument::Status::Ready && pdf->pageCount() > 0) {
          pdf_ = pdf;
          // The original bytes are kept beside the parsed document because the export draws on
          // them.
          documentBytes_ = bytes;
          page_ = 1;
          renderCurrentPage();
        } else {
          tixoDebugPrint(QStringLiteral("openDocument(): the background is not a readable PDF"));
          delete pdf;
        }
      } else {
        tixoDebugPrint(QStringLiteral("파일 다운로드 실패!"));
      }
    }
    openingDocument_ = false;
  }
  switching_ = false;
  rebuild();
}

QCoro::Task<> LayoutBoxResponseView::onPdfPageChanged(int page) {
  if (!pdf_) {
    tixoDebugPrint(QStringLiteral("ERROR: pdfDocument() / pdfDocument is Null"));
    co_return;
  }
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  // The old page's sketches go before page_ changes, so an overlay update in between cannot pair
  // them with the new page.
  holder.sketches.clear();
  // A number outside the document leads to the first page: with 5 pages, both 0 and 6 become 1.
  if (page > pdf_->pageCount() || page < 1) page = 1;
  page_ = page;
  holder.clearSelection(QStringLiteral("onPdfPageChanged"));
  renderCurrentPage();
  // Sketches belong to a page, so the list is taken anew from the answer; without an answer it is
  // empty.
  holder.setSketches(response_ ? response_->getSketchData(page) : QList<tixo::Json>{});
  rebuild();
  co_return;
}

void LayoutBoxResponseView::renderCurrentPage() {
  if (!pdf_ || !page_) return;
  const int page = *page_;
  // page_ counts from 1 and QPdfDocument from 0, here and in the render call below.
  const QSizeF points = pdf_->pagePointSize(page - 1);
  if (!rendered_.contains(page) && points.width() > 0) {
    // The height follows the page's proportions: 595 x 842 points give 2048 x 2898 pixels. qMax
    // keeps a very flat page from getting a height of 0.
    const QSize size(kRenderWidth, qMax(1, qRound(kRenderWidth * points.height() / points.width())));
    QImage picture(size, QImage::Format_RGB32);
    // White is laid under the page because parts the PDF does not paint can come out transparent,
    // and the target format has no alpha.
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 0, pdf_->render(page - 1, size));
    p.end();
    rendered_.insert(page, picture);
  }
  // A page without a width was not rendered; value() then gives a null image instead of failing.
  pageView_->setPage(rendered_.value(page), points, page);
}

void LayoutBoxResponseView::updateSketchOverlay() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  // The controls are updated on this path too, so they disappear along with the last sketch.
  if (!page_ || holder.sketches.isEmpty()) {
    pageView_->setSketch(std::nullopt);
    updateSketchControls();
    return;
  }
  // The index may stem from another page or an older list, so it is resolved against the present
  // sketches before each use. A negative result means there is nothing to show.
  sketchIndex_ = tixo::box::box_response::resolveSketchIndex(holder.sketches, sketchIndex_, *page_);
  updateSketchControls();
  // The controls were updated before this test: with the sketch hidden, the toggle must stay in
  // reach to bring it back.
  if (sketchIndex_ < 0 || !sketchShow_) {
    pageView_->setSketch(std::nullopt);
    return;
  }
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  const QString address = tixo::box::box_response::sketchAddress(
      me ? me->userCode : QString(),
      tixo::box::box_response::sketchFileName(holder.sketches.at(sketchIndex_)));
  if (address.isEmpty()) {
    pageView_->setSketch(std::nullopt);
    return;
  }
  // A null picture stands for a fetch that is still running or has failed. In both cases nothing
  // is drawn and no second fetch begins, although this function runs on each change of the holder
  // while the screen is visible.
  if (const auto held = sketchPictures_.constFind(address); held != sketchPictures_.cend()) {
    pageView_->setSketch(held->isNull() ? std::nullopt : std::optional<QImage>(*held));
    return;
  }
  // The picture shown until now belongs to another address, so it is taken down while the new one
  // loads.
  pageView_->setSketch(std::nullopt);
  tixo::detach(fetchSketch(address), QStringLiteral("sketch picture"));
}

QCoro::Task<> LayoutBoxResponseView::fetchSketch(QString address) {
  QPointer<LayoutBoxResponseView> self(this);
  sketchPictures_.insert(address, QImage());  // one fetch per address
  auto fetching = tixo::api::dio_helper::getCachedFileFromUrl(address);
  const std::optional<QString> file = co_await fetching;
  if (!self) co_return;
  const QImage picture = file ? QImage(*file) : QImage();
  // A failed fetch stores a null picture again, so the address is not asked for again by this
  // screen object.
  sketchPictures_.insert(address, picture);
  // The overlay is worked out afresh and not set to this picture, because the user may have moved
  // to another sketch or page during the wait.
  if (!picture.isNull()) updateSketchOverlay();
}

void LayoutBoxResponseView::updateSketchControls() {
  // The controls exist only in a body built with a PDF; while painting, or before loading, there
  // is nothing to update.
  if (!sketchControls_) return;
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  const bool shown = pdf_ && !holder.sketches.isEmpty() && sketchIndex_ >= 0;
  sketchControls_->setVisible(shown);
  if (!shown) return;
  // Stepping to the next sketch needs at least two of them and makes sense only while they are
  // shown.
  const bool several = holder.sketches.size() >= 2 && sketchShow_;
  sketchNext_->setVisible(several);
  // The index counts from 0 and the label from 1, so index 0 reads as number 1.
  sketchNext_->setText(label("sketch") + QLatin1Char(' ') + QString::number(sketchIndex_ + 1));
  sketchToggle_->setText(sketchShow_ ? label("hide") : label("view_sketch"));
  QString author;
  if (sketchShow_ && sketchIndex_ < holder.sketches.size()) {
    const QString code = tixo::box::box_response::sketchUserCode(holder.sketches.at(sketchIndex_));
    // A sketch with an empty code or the code "0" gets no author line.
    if (code != QLatin1String("0") && !code.isEmpty()) {
      const UserPtr user =
          tixo::models::model_hooks::pickUserFromPool(response_ ? response_->groupCode : QString(), code);
      author =
          tixo::models::model_user::isMyCode(code) ? label("my_sketch") : getUserNameFromInfomation(user);
    }
  }
  sketchAuthor_->setText(author);
  sketchAuthor_->setVisible(!author.isEmpty());
  // The texts changed the width, so the block must be set against the right edge again.
  placeSketchControls();
}

void LayoutBoxResponseView::placeSketchControls() {
  if (!sketchControls_) return;
  sketchControls_->adjustSize();
  if (QWidget* area = sketchControls_->parentWidget())
    sketchControls_->move(area->width() - sketchControls_->width() - 2, 5);
  sketchControls_->raise();
}

bool LayoutBoxResponseView::eventFilter(QObject* watched, QEvent* event) {
  // Page areas of earlier bodies carry this filter too until they are deleted, so only the present
  // one counts. The event is passed on in either case, since the area still has to lay itself out.
  if (event->type() == QEvent::Resize && watched == pageArea_) {
    if (sketchControls_) placeSketchControls();
    if (busy_) busy_->setGeometry(pageArea_->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void LayoutBoxResponseView::closeBox() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  tixoDebugPrint(QStringLiteral("closeBox!"));
  holder.clearSelection(QStringLiteral("closeBox"));
  // These modes belong to the shared holder, so they are set back here and do not carry over to
  // what is opened next.
  holder.setPreviewMode(false);
  holder.setSelectMode(false);
  holder.setTransformMode(false);
  delete pdf_;
  pdf_ = nullptr;
  rendered_.clear();
}

void LayoutBoxResponseView::exitEditEnvironment() {
  closeBox();
  BOX_INTERFACE_INSTANCE().boxes.clear();
  // Called last because the close action may remove this screen; nothing after it touches a
  // member.
  if (onClose_) onClose_();
}

// --- the commands ---

void LayoutBoxResponseView::respond() {
  // One command serves both the respond and the save pill. A submitted answer only brings the
  // notice, a screen in edit mode is saved, and otherwise editing begins.
  if (response_ && response_->status == QLatin1String("DONE")) {
    tixo::detach(
        tixo::box::box_response_hooks::ask(
            this, label("notification"), QStringLiteral("제출된 문서는 수정할 수 없습니다."), {label("ok")}),
        QStringLiteral("submitted notice"));
    return;
  }
  if (editMode_) {
    BOX_INTERFACE_INSTANCE().boxDebugPrint(QStringLiteral("모바일: 박스 저장하기!"));
    // Saving needs a loaded page; without one the tap has no effect and the edit mode stays on.
    if (page_ && pdf_) tixo::detach(saveBox(), QStringLiteral("saveBox"));
    return;
  }
  editMode_ = true;
  // Shown sketches are switched off as editing begins; the toggle over the page can bring them
  // back.
  if (!BOX_INTERFACE_INSTANCE().sketches.isEmpty() && sketchShow_) sketchShow_ = false;
  rebuild();
}

QCoro::Task<> LayoutBoxResponseView::saveBox() {
  QPointer<LayoutBoxResponseView> self(this);
  const BoxUserResponsePtr response = response_;
  if (!response) co_return;
  const QList<MovableBoxDataPtr> sorted =
      tixo::box::box_response::sortedByIndex(BOX_INTERFACE_INSTANCE().boxes);
  // Collected before the questions below, so what is saved is the state at the time of the call.
  const QList<tixo::Json> entries = tixo::box::box_response::responseEntries(sorted);
  const tixo::box::box_response::RequiredCheck check = tixo::box::box_response::checkRequiredItems(sorted);
  if (!check.complete) {
    auto asking = tixo::box::box_response_hooks::ask(
        this, label("caution_wait_label"), tixo::box::box_response::missingItemsMessage(check.unrecorded),
        {QStringLiteral("계속 작성하기"), label("save")});
    const int answer = co_await asking;
    if (!self) co_return;
    // Only the second choice, index 1, saves an incomplete answer; any other result, such as a
    // dismissed dialog, goes on with editing. An incomplete answer is not offered for submission,
    // because submit can become true only in the branch for complete ones.
    if (answer != 1) {
      editMode_ = true;
      rebuild();
      co_return;
    }
  }
  // The status is reported only when it changes, so repeated saves of an answer in work do not
  // send it again.
  if (response->status != QLatin1String("WORKING")) {
    response->status = QStringLiteral("WORKING");
    tixo::detach(tixo::box::model::model_box_main::updateStatusCode(response, QStringLiteral("WORKING")),
                 QStringLiteral("response WORKING"));
  }
  bool submit = false;
  if (check.complete) {
    auto asking = tixo::box::box_response_hooks::ask(
        this, label("caution_wait_label"),
        QStringLiteral("지금 제출할까요? 나중에 하려면 임시저장을 선택해 주세요."),
        {QStringLiteral("제출하기"), QStringLiteral("임시저장"), label("cancel")});
    const int answer = co_await asking;
    if (!self) co_return;
    if (answer != 0 && answer != 1) co_return;  // cancelled: still editing
    // 0 submits, 1 keeps the answer as a draft, and everything else was sent back to editing by
    // the line above.
    submit = answer == 0;
  }
  // The record must hold the entries before the call below, which is handed nothing but the
  // record. cancelEditResponse compares the boxes with the same list.
  response->response = entries;
  auto posting = tixo::box::model::model_box_main::saveBoxResponse(response);
  const std::optional<tixo::Json> result = co_await posting;
  // DONE is set only after the values were stored, so an answer whose save failed is not reported
  // as submitted. This comes before the test of self on purpose: it uses only locals, and a
  // submission must be completed even if the screen was closed during the wait.
  if (result && submit) {
    response->status = QStringLiteral("DONE");
    tixo::detach(tixo::box::model::model_box_main::updateStatusCode(response, QStringLiteral("DONE")),
                 QStringLiteral("response DONE"));
  }
  if (!self) co_return;
  if (!result)
    tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("저장 실패!")),
                 QStringLiteral("save snack"));
  editMode_ = false;
  rebuild();
}

QCoro::Task<> LayoutBoxResponseView::cancelEditResponse() {
  QPointer<LayoutBoxResponseView> self(this);
  // The pill shown for a submitted answer is wired to this function too; outside the edit mode it
  // ends here.
  if (!editMode_ || !response_) co_return;
  const auto switchEditMode = [this] {
    editMode_ = !editMode_;
    if (!BOX_INTERFACE_INSTANCE().sketches.isEmpty() && sketchShow_) sketchShow_ = false;
    rebuild();
  };
  // Compared with the stored entries, so editing without a change is left without a question.
  if (tixo::box::box_response::isModified(BOX_INTERFACE_INSTANCE().boxes, response_->response)) {
    auto asking = tixo::box::box_response_hooks::ask(
        this, QString(), QStringLiteral("편집된 입력 내용이 있습니다. 저장할까요?"),
        {label("no"), label("save")});
    const int answer = co_await asking;
    if (!self) co_return;
    if (answer == 0) {
      // The boxes are in the shared holder and still carry the typed values. Without putting the
      // stored ones back, the discarded input would stay and be collected by the next save.
      tixo::box::box_response::restoreValues(BOX_INTERFACE_INSTANCE().boxes, response_->response);
      switchEditMode();
      // The values were changed in the boxes themselves, so the holder is told to draw them again.
      BOX_INTERFACE_INSTANCE().boxRedraw();
    } else if (answer == 1) {
      // No switch of the mode here: saveBox ends the editing itself, or keeps it when the user
      // cancels one of its questions. Any answer other than 0 or 1 leaves everything as it was,
      // still editing.
      auto saving = saveBox();
      co_await saving;
    }
    co_return;
  }
  switchEditMode();
}

QCoro::Task<std::optional<QString>> LayoutBoxResponseView::exportBoxToPdf() {
  QPointer<LayoutBoxResponseView> self(this);
  const BoxUserResponsePtr response = response_;
  // The export starts from the original PDF bytes; without them there is nothing to draw on.
  if (!response || documentBytes_.isEmpty()) co_return std::nullopt;
  exporting_ = true;
  rebuild();
  const UserPtr author = tixo::models::model_hooks::pickUserFromPool(response->groupCode, response->userCode);
  const QString title = tixo::api::dio_helper::normalizeNFD2NFC(box_ ? box_->title : QString());
  // The items are copied by value while still on the GUI thread, so edits made during the drawing
  // do not reach the worker thread.
  QList<MovableBoxData> items;
  for (const MovableBoxDataPtr& item : BOX_INTERFACE_INSTANCE().boxes)
    if (item) items << *item;
  const QString base =
      tixo::box::box_answer_pdf::exportBaseName(getUserNameFromInfomation(author), title, !items.isEmpty());
  QByteArray pdf = documentBytes_;
  // Without items the original bytes are exported unchanged and no drawing is started.
  if (!items.isEmpty()) {
    // The worker captures this local and the item list, not the screen, which may be deleted while
    // the drawing runs.
    const QByteArray background = documentBytes_;
    QFuture<tixo::box::box_answer_pdf::Result> drawing = QtConcurrent::run(
        [background, items] { return tixo::box::box_answer_pdf::drawAnswers(background, items); });
    const tixo::box::box_answer_pdf::Result result = co_await drawing;
    if (!self) co_return std::nullopt;
    if (!result.ok()) {
      tixoDebugPrint(QStringLiteral("exportBoxToPdf: ") + result.error);
      // Each way out after exporting_ was set must clear it and rebuild, or the screen would go on
      // showing the running export.
      exporting_ = false;
      rebuild();
      tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("내려받기 실패!")),
                   QStringLiteral("export snack"));
      co_return std::nullopt;
    }
    pdf = result.pdf;
  }
  // The name is brought into composed form (NFC), so that Korean syllables split into their parts
  // become single characters again. This is the documents-folder place; on the desktop the user
  // names a second one below.
  const QString written = tixo::platform::noteOwnFile(tixo::api::dio_helper::normalizeNFD2NFC(
      tixo::platform::documentsDir() + QLatin1Char('/') + base + QStringLiteral(".pdf")));
  exporting_ = false;
  rebuild();
  // Off the desktop there is no save dialog: the file goes straight to the documents folder, and a
  // failed write ends the export before a viewer is opened.
  if (!tixo::platform::isDesktop()) {
    if (!writeFile(written, pdf)) {
      tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("내려받기 실패!")),
                   QStringLiteral("export snack"));
      co_return std::nullopt;
    }
    // The viewer page shows the bytes; the documents-folder copy is opened.
    tixo::api::dio_helper::DownloadResponse shown;
    shown.data = pdf;
    shown.requestPath = written;
    tixo::shell::navigator().push(pdfViewerArgs(shown, base + QStringLiteral(".pdf")));
    if (pdf.startsWith("%PDF-")) {
      auto opening = tixo::box::box_response_hooks::openFile(written);
      co_await opening;
    }
    co_return written;
  }
  // On the desktop nothing is written before the save dialog named a place:
  // a cancelled dialog leaves nothing behind (and an earlier file of the
  // name in the documents folder as it was).
  auto choosing = tixo::box::box_response_hooks::saveFileDialog(
      this, getLocalizedLabel(QStringLiteral("PDF 저장하기")), base + QStringLiteral(".pdf"));
  const std::optional<QString> chosen = co_await choosing;
  // A cancelled dialog ends here, before anything is written.
  if (!chosen || chosen->isEmpty()) co_return std::nullopt;
  const QString path = tixo::api::dio_helper::normalizeNFD2NFC(*chosen);
  // The documents folder keeps a copy, as where the export is opened from
  // there.
  if (path != written) writeFile(written, pdf);
  // Only this write decides the result; a documents-folder copy that could not be written does not
  // stop the export. When the chosen path is that very place, the file is written once, here. The
  // screen may be gone after the dialog, so from there on only locals are used and self is tested
  // before the message.
  if (!writeFile(path, pdf)) {
    if (self)
      tixo::detach(tixo::box::box_response_hooks::showTextSnack(self, QStringLiteral("저장 실패!")),
                   QStringLiteral("export snack"));
    co_return std::nullopt;
  }
  // Only what is really a PDF is handed to the system to open.
  if (pdf.startsWith("%PDF-")) {
    auto opening = tixo::box::box_response_hooks::openFile(path);
    co_await opening;
  }
  co_return path;
}

QCoro::Task<> LayoutBoxResponseView::switchSketchMode() {
  QPointer<LayoutBoxResponseView> self(this);
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.boxDebugPrint(QStringLiteral("onTAB 스케치!resView2 ") +
                       (switching_ ? QStringLiteral("true") : QStringLiteral("false")));
  if (!switching_) {
    // Blocks a second tap during the waits below. The mode is changed only by a call that found
    // the flag clear; the later part, which refreshes the sketches, runs in any case.
    switching_ = true;
    if (holder.isPaintingMode()) {
      // The stored page picture is removed before painting is switched off, and the rebuild
      // afterwards brings the page view back.
      auto clearing = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(std::nullopt);
      co_await clearing;
      if (!self) co_return;
      holder.setPaintingMode(false);
      switching_ = false;
      rebuild();
    } else {
      tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("준비 중···")),
                   QStringLiteral("sketch snack"));
      // An empty size stands for no loaded page.
      const QSizeF points = pdf_ && page_ ? pdf_->pagePointSize(*page_ - 1) : QSizeF();
      const std::optional<tixo::box::box_response::CaptureGeometry> geometry =
          tixo::box::box_response::captureGeometry(points, pageView_->fit().width, pageView_->fit().offset);
      if (geometry && pageView_->isVisible()) {
        holder.setCapturing(true);
        // Captured before the mode changes: once painting is on, rebuildBody takes the page view
        // out of the window.
        const QImage shot = pageView_->capturePage(geometry->size);
        auto setting = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(shot);
        co_await setting;
        if (!self) co_return;
        // The picture is also kept as a file named by page, so page 3 gives temp_boxsketch_3.png
        // and a later capture of that page takes its place.
        const QString path = tixo::platform::noteOwnFile(tixo::api::dio_helper::normalizeNFD2NFC(
            tixo::platform::documentsDir() + QStringLiteral("/temp_boxsketch_") + QString::number(*page_) +
            QStringLiteral(".png")));
        const bool written = !shot.isNull() && shot.save(path, "PNG");
        if (!written) tixoDebugPrint(QStringLiteral("Error rendering image: ") + path);
        holder.setCapturing(false);
        switching_ = false;
        // Painting begins only when the picture was written; after a failed write the rebuild
        // shows the normal page again.
        if (written) holder.setPaintingMode(true);
        rebuild();
      }
    }
    // Also reached when no capture was possible, so the flag does not stay set and the next tap
    // works.
    switching_ = false;
  }
  // Covers a failed attempt to enter painting as well: the background picture set for it is
  // cleared again.
  if (!holder.isPaintingMode()) {
    auto clearing = BOX_PAINTING_PROVIDER::instance().setBackgroundImage(std::nullopt);
    co_await clearing;
    if (!self) co_return;
  }
  // The answer as the pool now holds it (a saved sketch changed it).
  if (response_) {
    for (const BoxUserResponsePtr& pooled : holder.getRCVboxFromPool(response_->boxCode)) {
      // The same response code marks the same answer. The pointer test leaves out response_
      // itself, which needs no copying.
      if (pooled && pooled->resCode == response_->resCode && pooled != response_) {
        // The data is copied into the existing record and the pointer is not exchanged, so others
        // that hold response_ see the new sketches too.
        response_->setData(*pooled);
        break;
      }
    }
    if (page_) holder.setSketches(response_->getSketchData(*page_));
  }
  // Sketches are switched on, so one that was just saved is visible on returning from painting.
  sketchShow_ = true;
  rebuild();
}

QCoro::Task<> LayoutBoxResponseView::sendBox() {
  QPointer<LayoutBoxResponseView> self(this);
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  holder.boxDebugPrint(QStringLiteral("onTAB 보내기기!"));
  // The send tile stays clickable while it is drawn grey; this test is what stops a send before
  // the page is loaded.
  if (!page_ || !pdf_) co_return;
  ADMIN_CENTRAL_PROVIDER& central = ADMIN_CENTRAL_PROVIDER::instance();
  // The receivers come from the shared selection of another panel. The constructor empties it, so
  // only a choice made since this screen was created counts.
  if (central.currentSelectionRTreeNodes.isEmpty()) {
    auto telling = tixo::box::box_response_hooks::ask(
        this, label("notification"),
        QStringLiteral(
            "박스메시지를 전달 대상이 없습니다. 왼쪽 우리의 방과 나만의 방 또는 친구 선택 패널에서 전달 "
            "대상을 선택해주세요."),
        {label("ok")});
    co_await telling;
    co_return;
  }
  tixo::Json selection = tixo::Json::array();
  for (const tixo::Json& entry : std::as_const(central.currentSelectionRTreeNodes))
    selection.push_back(entry);
  auto asking = tixo::box::box_response_hooks::ask(
      this, QStringLiteral("이렇게 보낼까요?"),
      getLocalizedLabel(QStringLiteral("표시된 정보와 같이 전달됩니다. 이대로 보낼까요?")) +
          QLatin1Char(' ') + shownText(selection),
      {label("cancel"), label("send")});
  const int answer = co_await asking;
  // The choices are cancel at 0 and send at 1; a dismissed question counts as cancel.
  if (!self || answer != 1) co_return;
  // The document and the user are read after the question, so the send uses what is current when
  // the user agrees.
  const BoxMainPtr document = holder.boxDocument;
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  if (!document || !me) co_return;
  document->receivers = central.getCurrentBoxReciversObject(me->groupCode);
  // A random code under the temporary prefix marks the message until the server gives the final
  // one.
  document->boxCode = tixo::box::model::model_box_main::kTemporaryBoxCodePrefix +
                      QString::number(tixo::foundation::lib_veko_data_foundation::generateRandomCode());
  auto sending = tixo::box::model::model_box_main::sendBoxMessage(document);
  const std::optional<tixo::Json> reply = co_await sending;
  if (!self) co_return;
  if (!reply) {
    tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("보내기 실패!")),
                 QStringLiteral("send snack"));
    co_return;
  }
  document->type = QStringLiteral("BOXMESSAGE");
  if (reply->is_object() && reply->contains("tempcode") && reply->contains("code")) {
    // The final code is taken only if the document still bears the temporary code the reply names;
    // a different code, set during the wait, is left alone. A reply without both keys leaves the
    // temporary code in place.
    if (document->boxCode == tixo::valueText(reply->at("tempcode")))
      document->boxCode = tixo::valueText(reply->at("code"));
  }
  tixo::detach(tixo::box::box_response_hooks::showTextSnack(this, QStringLiteral("박스 보내기!")),
               QStringLiteral("send snack"));
}

void LayoutBoxResponseView::showPreviousPage() {
  if (!pdf_ || !page_) return;
  tixo::detach(onPdfPageChanged(tixo::box::box_response::previousPage(*page_, pdf_->pageCount())),
               QStringLiteral("page"));
  // onPdfPageChanged waits for nothing and a QCoro task starts at once, so the new page is already
  // set here and the fit applies to it.
  pageView_->fitTPDFView();
}

void LayoutBoxResponseView::showNextPage() {
  if (!pdf_ || !page_) return;
  tixo::detach(onPdfPageChanged(tixo::box::box_response::nextPage(*page_, pdf_->pageCount())),
               QStringLiteral("page"));
  pageView_->fitTPDFView();
}

void LayoutBoxResponseView::sketchShowSwitch() {
  sketchShow_ = !sketchShow_;
  // Updates both the picture and the controls, so a full rebuild is not needed.
  updateSketchOverlay();
}

void LayoutBoxResponseView::sketchSwitch() {
  const qsizetype count = BOX_INTERFACE_INSTANCE().sketches.size();
  sketchIndex_ = tixo::box::box_response::nextSketchIndex(sketchIndex_, count);
  // The new index is resolved again in there against the sketches of the present page.
  updateSketchOverlay();
}

// --- layout ---

void LayoutBoxResponseView::rebuild() {
  rebuildMenuBar();
  rebuildBody();
  // Sent last, so listeners that look up controls find the new ones.
  Q_EMIT stateChanged();
}

void LayoutBoxResponseView::rebuildMenuBar() {
  while (QLayoutItem* item = menuRow_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // Deleted later and not at once, because a rebuild can be started by a click on one of these
      // very buttons, whose handler is still running. Hiding it first takes it from the screen and
      // from what control() finds.
      w->deleteLater();
    }
    delete item;
  }
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  tixo::box::box_response::MenuState state;
  state.editing = editMode_;
  state.submitted = response_ && response_->status == QLatin1String("DONE");
  state.sharedForm = box_ && box_->type.toUpper() == QLatin1String("PUBLIC_FORM");
  state.hasItems = holder.boxDocument && !holder.boxDocument->contents.isEmpty();
  state.sketchMode = holder.isPaintingMode();
  const bool pageLoaded = page_ && pdf_;
  // menuControls decides which controls appear and in which order; the loop below only turns each
  // name into a widget.
  const QStringList names = tixo::box::box_response::menuControls(state);
  const auto add = [this](QWidget* w) {
    w->hide();  // shown by the layout once placed, never as a window
    menuRow_->addWidget(w);
    w->show();
  };
  for (const QString& name : names) {
    if (name == QLatin1String("download")) {
      add(makeTile(name, QStringLiteral("answer_download"), label("download"), kTileColor, false, menuBar_));
      // add() has just appended the tile, so the last item of the row is the tile to connect.
      connect(static_cast<QToolButton*>(menuRow_->itemAt(menuRow_->count() - 1)->widget()),
              &QToolButton::clicked, this,
              [this] { tixo::detach(exportBoxToPdf(), QStringLiteral("exportBoxToPdf")); });
    } else if (name == QLatin1String("cancel") || name == QLatin1String("response_complete_line")) {
      menuRow_->addSpacing(16);
      const bool done = name == QLatin1String("response_complete_line");
      add(makePill(
          name, done ? label("response_complete_line") : label("cancel"),
          [this] { tixo::detach(cancelEditResponse(), QStringLiteral("cancelEditResponse")); }, menuBar_,
          done ? std::optional<QColor>(kTileColor) : std::nullopt));
    } else if (name == QLatin1String("send")) {
      menuRow_->addSpacing(10);
      add(makeTile(name, QStringLiteral("answer_cube"), label("send"),
                   pageLoaded ? kTileColor : kTileDisabled, false, menuBar_));
      connect(static_cast<QToolButton*>(menuRow_->itemAt(menuRow_->count() - 1)->widget()),
              &QToolButton::clicked, this, [this] { tixo::detach(sendBox(), QStringLiteral("sendBox")); });
    } else if (name == QLatin1String("sketch")) {
      menuRow_->addSpacing(10);
      // Grey before a page is loaded, black while painting, the normal tile colour otherwise.
      const QColor color = !pageLoaded ? kTileDisabled : state.sketchMode ? QColor(Qt::black) : kTileColor;
      add(makeTile(name, QStringLiteral("answer_pen"), label("sketch"), color, state.sketchMode, menuBar_));
      connect(static_cast<QToolButton*>(menuRow_->itemAt(menuRow_->count() - 1)->widget()),
              &QToolButton::clicked, this,
              [this] { tixo::detach(switchSketchMode(), QStringLiteral("switchSketchMode")); });
    } else if (name == QLatin1String("respond") || name == QLatin1String("save")) {
      menuRow_->addSpacing(10);
      // The stretch takes up the free width and so pushes this pill, and those after it, to the
      // right edge.
      menuRow_->addStretch(1);
      add(makePill(
          name, label(name == QLatin1String("save") ? "save" : "respond"), [this] { respond(); }, menuBar_));
    } else if (name == QLatin1String("close")) {
      // The respond pill has already brought a stretch. A second one here would share the free
      // width with it and leave a wide gap between the two pills.
      if (!names.contains(QStringLiteral("respond"))) {
        menuRow_->addSpacing(10);
        menuRow_->addStretch(1);
      } else {
        menuRow_->addSpacing(8);
      }
      add(makePill(
          name, label("close"), [this] { exitEditEnvironment(); }, menuBar_));
    }
  }
  // With none of the right-hand pills a stretch at the end keeps the tiles at the left.
  if (!names.contains(QStringLiteral("respond")) && !names.contains(QStringLiteral("save")) &&
      !names.contains(QStringLiteral("close")))
    menuRow_->addStretch(1);
  menuRow_->addSpacing(16);
}

void LayoutBoxResponseView::buildSketchControls(QWidget* area) {
  // Over the page's top right: the next-sketch and show/hide pills joined,
  // and below them the shown sketch's author.
  sketchControls_ = new QWidget(area);
  area->installEventFilter(this);  // kept at the top right as the area resizes
  sketchControls_->setObjectName(QStringLiteral("sketch_controls"));
  auto* column = new QVBoxLayout(sketchControls_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addStretch(1);
  CustomButtonOptions pill;
  // An alpha of 77 out of 255 is about 30 %, so the page shows through the pills.
  pill.buttonColor = QColor(0xFC, 0xFC, 0xFE, 77);
  pill.textColor = QColor::fromRgba(0xFF1E88E5u);
  pill.border = QPen(QColor(0xFC, 0xFC, 0xFE), 1);
  pill.function = [this] { sketchSwitch(); };
  sketchNext_ = tixo::widgets::custom_button::buildCustomButton(label("sketch"), pill, sketchControls_);
  sketchNext_->setObjectName(QStringLiteral("sketch_next"));
  row->addWidget(sketchNext_);
  // The same options serve both pills; only the action is exchanged before the second is built.
  pill.function = [this] { sketchShowSwitch(); };
  sketchToggle_ = tixo::widgets::custom_button::buildCustomButton(label("hide"), pill, sketchControls_);
  sketchToggle_->setObjectName(QStringLiteral("sketch_show"));
  row->addWidget(sketchToggle_);
  column->addLayout(row);
  sketchAuthor_ = new QLabel(sketchControls_);
  sketchAuthor_->setObjectName(QStringLiteral("sketch_author"));
  sketchAuthor_->setAlignment(Qt::AlignRight);
  sketchAuthor_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  sketchAuthor_->setContentsMargins(0, 0, 5, 0);
  column->addWidget(sketchAuthor_);
  // Stays hidden until updateSketchControls finds a sketch to show.
  sketchControls_->hide();
}

QWidget* LayoutBoxResponseView::buildNavigationBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("box_response_navigation"));
  bar->setFixedHeight(kNavigationBarHeight);
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, kBarTint);
  bar->setPalette(pal);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The old label goes away with the old bar, so the pointer is cleared before the early return,
  // which makes no new one.
  counter_ = nullptr;
  // Without a PDF the empty bar still holds its height, so the page area does not change size when
  // the buttons appear.
  if (!pdf_) return bar;
  const auto pageButton = [bar](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(QIcon(VekoIcons::tinted(icon, Qt::black, QSize(18, 18))));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
  };
  row->addStretch(1);
  QToolButton* previous = pageButton(QStringLiteral("previous_page"), QStringLiteral("answer_chevron_left"));
  connect(previous, &QToolButton::clicked, this, &LayoutBoxResponseView::showPreviousPage);
  row->addWidget(previous);
  // The text is fixed when the bar is built; a page change shows here because onPdfPageChanged
  // ends in a rebuild.
  counter_ = new QLabel(pageCounterText(), bar);
  counter_->setObjectName(QStringLiteral("page_counter"));
  counter_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  counter_->setContentsMargins(8, 0, 8, 0);
  row->addWidget(counter_);
  QToolButton* next = pageButton(QStringLiteral("next_page"), QStringLiteral("answer_chevron_right"));
  connect(next, &QToolButton::clicked, this, &LayoutBoxResponseView::showNextPage);
  row->addWidget(next);
  row->addStretch(1);
  return bar;
}

QWidget* LayoutBoxResponseView::buildDetailPanel() {
  auto* panel = new DetailPanel;
  panel->setObjectName(QStringLiteral("box_response_details"));
  // Together with the minimum of 0 in DetailPanel this lets the panel shrink in a narrow window
  // but not grow in a wide one.
  panel->setMaximumWidth(kDetailPanelWidth);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(label("detailed_info"), panel);
  title->setFixedHeight(44);
  title->setContentsMargins(10, 0, 0, 0);
  title->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  title->setAutoFillBackground(true);
  QPalette pal = title->palette();
  pal.setColor(QPalette::Window, kBarTint);
  title->setPalette(pal);
  column->addWidget(title);
  column->addWidget(VekoDivider::divider_h1wgrey25_forever());
  // Once a page is loaded, a tinted area with only the watermark; the
  // document's own information is on the information bar or form.
  if (pdf_ && page_) {
    auto* area = new QWidget(panel);
    area->setObjectName(QStringLiteral("box_response_properties"));
    area->setAutoFillBackground(true);
    area->setPalette(pal);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(8, 8, 8, 8);
    areaColumn->addStretch(1);
    auto* mark = new QLabel(QStringLiteral("properties"), area);
    mark->setObjectName(QStringLiteral("box_response_watermark"));
    mark->setFont(tixo::widgets::lib_veko_ui::vekoFont(24));
    QPalette markPal = mark->palette();
    markPal.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    mark->setPalette(markPal);
    areaColumn->addWidget(mark, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addWidget(area, 1);
    column->addWidget(VekoDivider::divider_h1wgrey25_forever());
  } else {
    column->addStretch(1);
  }
  if (VEKO_INTERFACE_INSTANCE().issubwindow) {
    // Level with the page navigation bar.
    column->addWidget(VekoDivider::divider_h1wgrey25_forever());
    auto* foot = new QWidget(panel);
    foot->setFixedHeight(kNavigationBarHeight);
    foot->setAutoFillBackground(true);
    foot->setPalette(pal);
    column->addWidget(foot);
  }
  return panel;
}

void LayoutBoxResponseView::rebuildBody() {
  QLayout* layout = body_->layout();
  // Taken out first, as the old page area is deleted below and would delete the page view as its
  // child.
  pageView_->setParent(nullptr);
  if (sketchLayer_ && !BOX_INTERFACE_INSTANCE().isPaintingMode()) sketchLayer_->deleteLater();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // The sketch layer is spared here, so a rebuild during painting keeps the layer and the
    // strokes on it; its removal after painting is decided by the line before the loop.
    if (QWidget* w = item->widget(); w && w != sketchLayer_) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  lastWide_ = wide();
  // The old controls are children of the page area being deleted. With the pointer cleared,
  // updateSketchControls returns early until new ones are built.
  sketchControls_ = nullptr;
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  if (holder.isPaintingMode()) {
    // Made once for each painting session, with the page and answer current at that moment, and
    // put back into the layout by later rebuilds.
    if (!sketchLayer_) {
      sketchLayer_ = new SketchPainterLayer(page_, response_);
      connect(sketchLayer_, &SketchPainterLayer::sketchSaved, this, [this] { updateSketchOverlay(); });
    }
    layout->addWidget(sketchLayer_);
    sketchLayer_->show();
    // The layer takes the whole body, so neither page, navigation bar nor panel is built while
    // painting.
    return;
  }
  lastPlacement_ = informationPlacement();
  pageArea_ = nullptr;
  informationBar_ = nullptr;
  const bool pageLoaded = pdf_ && page_;
  // This form stands above the whole row and appears only with a loaded page; the bar further down
  // sits in the page column and holds its place before that.
  if (lastPlacement_.form && pageLoaded) {
    BoxDocumentInformationForm::Options info;
    info.isFromView = true;
    info.hostHeight = height();
    layout->addWidget(new BoxDocumentInformationForm(info));
  }
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  auto* pageColumn = new QWidget(row);
  auto* columnLayout = new QVBoxLayout(pageColumn);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  if (lastPlacement_.bar) {
    informationBar_ = buildInformationBar(tixo::box::box_response::kInformationBarHeight);
    columnLayout->addWidget(informationBar_);
    columnLayout->addWidget(VekoDivider::divider_h1wgrey25_forever());
  }
  if (pdf_) {
    const bool approval = box_ && box_->hasApproval;
    BoxAnswerPageView::Modes modes;
    modes.isReviewMode = approval;
    // A box with approval is shown for review, and its page is not editable even in edit mode.
    modes.isEditable = !approval && editMode_;
    modes.isResponseEditMode = editMode_;
    pageView_->setModes(modes);
    pageArea_ = new BoxPageArea(pageView_, pageColumn);
    // Changing the parent hides a widget, so the page view must be shown again after each move.
    pageView_->show();
  } else {
    pageArea_ =
        new BoxPageArea(tixo::box::box_check::emptyBoxScreen(label("box_message"), nullptr), pageColumn);
    pageArea_->content()->setObjectName(QStringLiteral("box_response_placeholder"));
  }
  pageArea_->setPageLoaded(pageLoaded);
  pageArea_->installEventFilter(this);  // the overlays follow its size
  columnLayout->addWidget(pageArea_, 1);
  if (pdf_) {
    buildSketchControls(pageArea_);
    // Runs after the controls are built, as it decides whether they are visible and what they say.
    updateSketchOverlay();
  }
  columnLayout->addWidget(VekoDivider::divider_h1wgrey25_forever());
  columnLayout->addWidget(buildNavigationBar());
  rowLayout->addWidget(pageColumn, 1);
  // Uses the value recorded above, which resizeEvent compares with the current width to see
  // whether the panel must come or go.
  if (lastWide_) {
    rowLayout->addWidget(VekoDivider::divider_w1grey_forever());
    rowLayout->addWidget(buildDetailPanel());
  }
  layout->addWidget(row);
  row->show();  // at once, not on the next turn of the event loop
  // The indicator belongs to the previous page area, so it is replaced and not moved over.
  if (busy_) busy_->deleteLater();
  busy_ = nullptr;
  if (isBusy()) {
    // "잠시만 기다려주세요." with the running indicator over the page area.
    busy_ = tixo::widgets::lib_veko_ui::vekoEmptyInformationWidget(
        label("waiting_message"), QColor(0, 0, 0, 10), true, 200.0, std::nullopt, pageArea_);
    busy_->setObjectName(QStringLiteral("box_response_busy"));
    // In no layout, so it is sized by hand here and by eventFilter on later resizes. It is raised
    // afterwards to lie over the sketch controls too.
    busy_->setGeometry(pageArea_->rect());
    busy_->show();
    busy_->raise();
  }
}

// Both variants bear the same object name and are at least the given height, so a lookup by name
// works before and after the page is loaded.
QWidget* LayoutBoxResponseView::buildInformationBar(double height) {
  // Before a page is loaded an empty tinted bar holds the place.
  if (!pdf_ || !page_) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("box_response_information"));
    bar->setFixedHeight(int(height));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, kBarTint);
    bar->setPalette(pal);
    return bar;
  }
  BoxDocumentInformationForm::Options info;
  info.isFromView = true;
  info.height = height;
  info.hostHeight = this->height();
  auto* form = new BoxDocumentInformationForm(info);
  form->setObjectName(QStringLiteral("box_response_information"));
  form->setMinimumHeight(int(height));  // folded, the form is a little lower than the bar
  return form;
}

tixo::box::box_response::InformationPlacement LayoutBoxResponseView::informationPlacement() const {
  // Portrait: the window no wider than high (the screen's own test).
  const QWidget* screen = window();
  // A square window counts as portrait. The test uses the top-level window, while the width passed
  // on below is this screen's own: in a window of 1200 x 900 with the screen 700 wide, portrait is
  // false and the width is 700.
  const bool portrait = screen->width() <= screen->height();
  return tixo::box::box_response::informationPlacement(
      tixo::platform::isDesktop(), VEKO_INTERFACE_INSTANCE().issubwindow, portrait, width(),
      tixo::foundation::lib_veko_data_foundation::isiPadOS());
}

// --- the navigator ---

QWidget* LayoutBoxResponseView::fromArgs(const tixo::routes::BoxFillInArgs& args) {
  // The box lists hand the answer and a close action (the screen shows inside
  // their page); a caller by name gives the box's and the answer's codes.
  if (args.response) {
    std::function<void()> onClose = args.onClose;
    // Without a close action from the caller, closing takes the page off the navigator.
    if (!onClose) onClose = [] { tixo::shell::navigator().pop(); };
    return new LayoutBoxResponseView(args.response, std::move(onClose));
  }
  const QString& boxCode = args.boxcode;
  const QString& resCode = args.rescode;
  BoxUserResponsePtr response;
  const QList<BoxUserResponsePtr> answers = BOX_INTERFACE_INSTANCE().getRCVboxFromPool(boxCode);
  for (const BoxUserResponsePtr& answer : answers) {
    // Without a response code the first answer that carries the user's own code is taken; with
    // one, the codes must be equal. The first match ends the search.
    if (answer && (resCode.isEmpty() ? tixo::models::model_user::isMyCode(answer->userCode)
                                     : answer->resCode == resCode)) {
      response = answer;
      break;
    }
  }
  if (!response) return nullptr;  // no such answer held: logged, the placeholder
  return new LayoutBoxResponseView(response, [] { tixo::shell::navigator().pop(); });
}

void LayoutBoxResponseView::install() {
  tixo::shell::registerScreen<tixo::routes::BoxFillInArgs>([](const tixo::routes::BoxFillInArgs& args) {
    // The screen is registered as a builder, so nothing is created before a caller navigates with
    // these arguments.
    return BOX_INTERFACE_INSTANCE().trackDocumentScreen(LayoutBoxResponseView::fromArgs(args));
  });
  tixo::box::signature_panel::install();
}
