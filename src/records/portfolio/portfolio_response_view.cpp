/*
 * Shows one answer over its box's PDF and keeps three things in step: the PDF and rendered pages
 * held here, the item and sketch state in the BOX_INTERFACE_PROVIDER singleton, and the child
 * widgets. The constructor builds the widgets and starts firstShow, a detached coroutine that
 * opens the document, loads the page's items and sets ready_. Page turns, zooming, the sketch
 * buttons and the holder's changed signal all end in relayout, which works out the layout again
 * from the current fields. firstShow and openDocument test a QPointer after each wait, since the
 * view may be gone by then.
 */
#include "records/portfolio/portfolio_response_view.h"

#include "api/download_cached.h"
#include "box/editor/box_writes.h"
#include "domain/display_names.h"
#include "foundation/api_base.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_ai_analysis.h"
#include "records/portfolio/portfolio_information_panel.h"
#include "records/portfolio/portfolio_page_items.h"
#include "records/portfolio/portfolio_painting_view.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "records/portfolio/portfolio_view_rules.h"
#include "records/portfolio/tcomment_wrapper.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

namespace tixo::records::portfolio {

// The page area: the rendered page where the fit and the zoom put it, the
// page of items over it (a child) and the sketch controls at its top right.
class ResponsePageArea : public QWidget {
 public:
  explicit ResponsePageArea(BoxResponseViewForPortfolio* view, QWidget* parent)
      : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("portfolio_page_area"));
    // Without tracking, move events arrive only while a button is held, so mouseMoveEvent sees
    // drags and no plain hovering.
    setMouseTracking(false);
  }
  // The fitted page rectangle with the zoom applied, in this widget's coordinates. paintEvent
  // draws the page into it and relayout places the items by it, so the two stay aligned.
  QRectF shownPage() const {
    const box::box_response::PageFit& f = view_->fit_;
    return view_->zoom_.shown(QRectF(f.offset, QSizeF(f.width, f.height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool hasPage = view_->pdf_ && view_->pageCount() > 0;
    p.fillRect(rect(), hasPage ? QColor(0xE9, 0xE9, 0xE9) : QColor(0xFA, 0xFA, 0xFA));
    if (!hasPage) return;
    // The first paint of a page renders it here, inside the paint event. Later paints reuse the
    // image at whatever zoom and only scale it.
    const QImage& page = view_->renderedPage(view_->page_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    p.drawImage(shownPage(), page);
  }
  // The fit depends on this widget's size, so the layout follows its own resize, which also comes
  // when the side panel appears or goes.
  void resizeEvent(QResizeEvent*) override { view_->relayout(); }
  void wheelEvent(QWheelEvent* e) override {
    if (view_->zoom_.wheel(e->angleDelta(), e->pixelDelta(), e->position(), QSizeF(size())))
      view_->relayout();
    // Accepted even when the zoom did not change, so the wheel does not travel on to a parent
    // widget.
    e->accept();
  }
  void mousePressEvent(QMouseEvent* e) override { view_->zoom_.press(e->position()); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (view_->zoom_.move(e->position(), QSizeF(size()))) view_->relayout();
  }
  // zoom_ has followed the gesture since the press and tells a tap from a drag. Only a tap clears
  // the selection, so dragging the page leaves it alone.
  void mouseReleaseEvent(QMouseEvent*) override {
    if (view_->zoom_.release() == box::box_answer::PageZoom::Release::tap)
      BOX_INTERFACE_PROVIDER::instance().clearSelection(QStringLiteral("portfolio page tap"));
  }

 private:
  BoxResponseViewForPortfolio* view_;
};

namespace {

// Each page is rendered once at this width, whatever the size shown.
constexpr int kRenderWidth = 2048;

QFrame* line(Qt::Orientation o, QWidget* parent) {
  auto* l = new QFrame(parent);
  l->setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  l->setStyleSheet(QStringLiteral("color: #e2e2e2;"));
  return l;
}

QPushButton* menuButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  b->setStyleSheet(QStringLiteral(
      "QPushButton { background: black; color: white; border-radius: 6px; padding: 6px 15px; }"));
  return b;
}

// Starts hidden and without text; updateSketchControls sets both from the sketches of the page.
QPushButton* sketchButton(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  b->setStyleSheet(QStringLiteral(
      "QPushButton { background: white; color: black; border: 1px solid #cfcfcf; border-radius: 6px; "
      "padding: 4px 10px; }"));
  b->hide();
  return b;
}

}  // namespace

// inputBoxResponse_ is initialised from given_ because response has been moved from by then. This
// relies on given_ being declared before it in the class, as members are initialised in
// declaration order.
BoxResponseViewForPortfolio::BoxResponseViewForPortfolio(BoxUserResponsePtr response,
                                                         std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), given_(std::move(response)), inputBoxResponse_(given_), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("BoxResponseViewForPortfolio"));
  // A QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  // Style sheet type selectors write the namespace separator :: as --, so this name has to follow
  // the class if its namespace or name changes.
  setStyleSheet(
      QStringLiteral("tixo--records--portfolio--BoxResponseViewForPortfolio { background: #fcfcfc; }"));
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();

  // The answered box as a copy carrying this answer only.
  const BoxMainPtr parentBox = given_ ? given_->getParent() : nullptr;
  // Without an answer or a parent box shown_ stays null, which is why later code tests it before
  // reading contents or canvas.
  if (parentBox) {
    shown_ = portfolio_view::answersOnClearedCopy(*parentBox, *given_);
    shown_->responseList = parentBox->responseList;
  }
  holder.setDocument(shown_, false, false);
  // The holder is shared, so sketches left in it by an earlier view are dropped before this one
  // can draw them.
  holder.sketches.clear();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The menu bar.
  auto* menu = new QWidget(this);
  menu->setObjectName(QStringLiteral("portfolio_menu_bar"));
  menu->setFixedHeight(kMenuBarHeight);
  auto* menuRow = new QHBoxLayout(menu);
  menuRow->setContentsMargins(8, 0, 12, 0);
  menuRow->setSpacing(8);
  auto* download = new QToolButton(menu);
  download->setObjectName(QStringLiteral("portfolio_download"));
  download->setText(getLocalizedLabel(QStringLiteral("download")));
  download->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  download->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  download->setFixedSize(60, 52);
  download->setAutoRaise(true);
  download->setFont(widgets::lib_veko_ui::vekoFont(10));
  download->setStyleSheet(
      QStringLiteral("QToolButton { color: #505050; border: none; border-radius: 6px; } "
                     "QToolButton:hover { background: #ececec; color: black; }"));
  connect(download, &QToolButton::clicked, this, [this] { exportPdf(); });
  menuRow->addWidget(download);
  menuRow->addStretch(1);
  ai_ = new PortfolioAiAnalysis(this);
  // The waiting panel covers the page while an analysis is prepared too.
  connect(ai_, &PortfolioAiAnalysis::analyzingChanged, this, [this] { relayout(); });
  // The analyses read the answers on the items: a document without items
  // offers none.
  if (shown_ && !shown_->contents.isEmpty()) {
    QPushButton* text =
        menuButton(getLocalizedLabel(QString::fromUtf8(portfolio_ai::kTextAnalysis)), "ai_text", menu);
    text->setToolTip(portfolio_ai::textTooltip());
    connect(text, &QPushButton::clicked, this, [this] { analyse(false); });
    menuRow->addWidget(text);
    QPushButton* images =
        menuButton(getLocalizedLabel(QString::fromUtf8(portfolio_ai::kImageAnalysis)), "ai_images", menu);
    images->setToolTip(getLocalizedLabel(QString::fromUtf8(portfolio_ai::kImageTooltip)));
    connect(images, &QPushButton::clicked, this, [this] { analyse(true); });
    menuRow->addWidget(images);
  }
  QPushButton* close = menuButton(getLocalizedLabel(QStringLiteral("close")), "portfolio_close", menu);
  connect(close, &QPushButton::clicked, this, [this] { exitEditEnvironment(); });
  menuRow->addWidget(close);
  column->addWidget(menu);
  column->addWidget(line(Qt::Horizontal, this));
  column->addWidget(line(Qt::Horizontal, this));

  // Everything under the menu bar.
  body_ = new QWidget(this);
  auto* row = new QHBoxLayout(body_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* main = new QWidget(body_);
  auto* mainColumn = new QVBoxLayout(main);
  mainColumn->setContentsMargins(0, 0, 0, 0);
  mainColumn->setSpacing(0);
  info_ = new BoxResponseInformationWidget(given_, main);
  mainColumn->addWidget(info_);
  mainColumn->addWidget(line(Qt::Horizontal, main));
  area_ = new ResponsePageArea(this, main);
  mainColumn->addWidget(area_, 1);
  items_ = new MovableBoxScreen(MovableBoxScreen::Options{}, area_);
  // The item layer covers the whole page area. Letting the mouse through keeps the items read-only
  // and lets drags, taps and the wheel reach the area below.
  items_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_ = new QLabel(getLocalizedLabel(QStringLiteral("box_message")), area_);
  placeholder_->setObjectName(QStringLiteral("portfolio_placeholder"));
  placeholder_->setStyleSheet(QStringLiteral("color: #c8c8c8;"));
  placeholder_->setFont(widgets::lib_veko_ui::vekoFont(28, QFont::Bold));
  waiting_ = new QLabel(getLocalizedLabel(QStringLiteral("waiting_message")), area_);
  waiting_->setObjectName(QStringLiteral("portfolio_waiting"));
  waiting_->setAlignment(Qt::AlignCenter);
  waiting_->setFixedSize(200, 200);
  waiting_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 20); border-radius: 12px;"));
  waiting_->hide();
  sketchNumber_ = sketchButton("sketch_number", area_);
  connect(sketchNumber_, &QPushButton::clicked, this, [this] { sketch_switch(); });
  sketchToggle_ = sketchButton("sketch_toggle", area_);
  connect(sketchToggle_, &QPushButton::clicked, this, [this] { sketchshow_switch(); });
  sketchAuthor_ = new QLabel(area_);
  sketchAuthor_->setObjectName(QStringLiteral("sketch_author"));
  sketchAuthor_->setStyleSheet(QStringLiteral("color: #d32f2f;"));
  sketchAuthor_->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  sketchAuthor_->hide();
  mainColumn->addWidget(line(Qt::Horizontal, main));

  // The page bar.
  pageBar_ = new QWidget(main);
  pageBar_->setObjectName(QStringLiteral("portfolio_page_bar"));
  pageBar_->setFixedHeight(kPageBarHeight);
  auto* bar = new QHBoxLayout(pageBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addStretch(1);
  auto* prev = new QToolButton(pageBar_);
  prev->setObjectName(QStringLiteral("page_previous"));
  prev->setArrowType(Qt::LeftArrow);
  prev->setAutoRaise(true);
  connect(prev, &QToolButton::clicked, this, [this] { previousPage(); });
  bar->addWidget(prev);
  pageLabel_ = new QLabel(pageBar_);
  pageLabel_->setObjectName(QStringLiteral("page_number"));
  pageLabel_->setFont(widgets::lib_veko_ui::vekoFont(12));
  bar->addWidget(pageLabel_);
  auto* next = new QToolButton(pageBar_);
  next->setObjectName(QStringLiteral("page_next"));
  next->setArrowType(Qt::RightArrow);
  next->setAutoRaise(true);
  connect(next, &QToolButton::clicked, this, [this] { nextPage(); });
  bar->addWidget(next);
  bar->addStretch(1);
  pageBar_->hide();
  mainColumn->addWidget(pageBar_);
  row->addWidget(main, 1);

  // The side panel with the memo.
  panel_ = new QWidget(body_);
  panel_->setObjectName(QStringLiteral("portfolio_properties"));
  panel_->setFixedWidth(kPanelWidth);
  auto* panelColumn = new QVBoxLayout(panel_);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  panelColumn->setSpacing(0);
  auto* header = new QLabel(getLocalizedLabel(QStringLiteral("detailed_info_box_response")), panel_);
  header->setFixedHeight(44);
  header->setContentsMargins(12, 0, 12, 0);
  header->setFont(widgets::lib_veko_ui::vekoFont(12));
  header->setStyleSheet(QStringLiteral("background: #f3f3f3; color: black;"));
  panelColumn->addWidget(header);
  panelColumn->addWidget(line(Qt::Horizontal, panel_));
  // The memo's callback holds a QPointer instead of a plain this, so an answer delivered after the
  // view is destroyed is dropped.
  QPointer<BoxResponseViewForPortfolio> self(this);
  memo_ = new TCommentWrapper(
      inputBoxResponse_,
      [self](BoxUserResponsePtr r) {
        if (self) self->updateInputBoxResponse(std::move(r));
      },
      panel_);
  panelColumn->addWidget(memo_, 1);
  auto* divider = line(Qt::Vertical, body_);
  // updatePanel looks the divider up by this name, so the two strings must stay equal.
  divider->setObjectName(QStringLiteral("portfolio_panel_divider"));
  row->addWidget(divider);
  row->addWidget(panel_);
  column->addWidget(body_, 1);

  // Connected only now that the widgets exist: a change signalled earlier, for instance by
  // setDocument above, would send relayout to pointers that are still null.
  connect(&holder, &BOX_INTERFACE_PROVIDER::changed, this, [this] { refresh(); });
  updatePanel();
  updatePageBar();
  tixo::detach(firstShow(), QStringLiteral("BoxResponseViewForPortfolio firstShow"));
}

BoxResponseViewForPortfolio::~BoxResponseViewForPortfolio() {
  // Disconnected by hand first. QObject would drop the connection only in its own destructor, when
  // the members relayout reads are already gone.
  disconnect(&BOX_INTERFACE_PROVIDER::instance(), nullptr, this, nullptr);
  BOX_INTERFACE_PROVIDER::instance().sketches.clear();
}

// Runs the opening in order: refetch, read mark, document, items, preview mode. The answer is
// copied into a local at the start, so the refetch and the read mark concern the answer the view
// was opened with even if showResponse replaces given_ during a wait.
QCoro::Task<> BoxResponseViewForPortfolio::firstShow() {
  QPointer<BoxResponseViewForPortfolio> self(this);
  const BoxUserResponsePtr response = given_;
  const BoxMainPtr parentBox = response ? response->parentBox() : nullptr;
  const UserPtr me = models::model_hooks::loggedInUser();
  // Let the first frame come up.
  auto firstFrame = tixo::sleepFor(tixo::Millis(0));
  co_await firstFrame;
  if (!self) co_return;
  if (parentBox && me && (me->userCode == response->userCode || me->userCode == parentBox->userCode)) {
    try {
      auto fetching = parentBox->getResponses(false, false);
      co_await fetching;
    } catch (const std::exception& e) {
      // A failed refetch is only logged; the opening goes on with the answers already held.
      tixoDebugEDR(QStringLiteral("BoxResponseViewForPortfolio getResponses ERROR: ") +
                   QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
  }
  // Detached, so the document does not wait for the status update.
  if (response && response->status == QLatin1String("UNREAD"))
    tixo::detach(markRead(response), QStringLiteral("BoxResponseViewForPortfolio markRead"));
  auto opening = self->openDocument();
  co_await opening;
  // A view closed during the download has already emptied the holder; loading items now would fill
  // it again.
  if (!self || self->closed_) co_return;
  self->loadPageItems();
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  holder.setPreviewMode(true);
  holder.clearSelection(QStringLiteral("portfolio first show"));
  // Set whether or not a PDF was opened. Until now openFromBytes left the items to the
  // loadPageItems call above; from here on it loads them itself.
  self->ready_ = true;
  self->relayout();
}

// After the wait this uses only its own parameter and no member, so it needs no check that the
// view still exists.
QCoro::Task<> BoxResponseViewForPortfolio::markRead(BoxUserResponsePtr response) {
  auto marking = box::model::model_box_main::updateStatusCode(response, QStringLiteral("READ"));
  const bool done = co_await marking;
  // The status changes here only after the update reported success, so after a failure the answer
  // still counts as UNREAD and a later view of it tries again.
  if (done) response->status = QStringLiteral("READ");
}

// Fetches the PDF named by the canvas's hashcode and hands the bytes to openFromBytes. With no
// canvas or an empty hashcode nothing is fetched: the flags are cleared again and the placeholder
// stays.
QCoro::Task<> BoxResponseViewForPortfolio::openDocument() {
  QPointer<BoxResponseViewForPortfolio> self(this);
  // documentOpening_ keeps a second call from starting another download while the first one waits.
  // documentLoading_ is separate and drives the waiting panel.
  if (documentOpening_) co_return;
  documentOpening_ = true;
  documentLoading_ = true;
  // Brings the waiting panel up before the download starts.
  relayout();
  const BoxMainPtr box = shown_;
  tixoDebugEDR(QStringLiteral("BoxResponseViewForPortfolio openDocument: ") +
               (box && box->canvas ? box->canvas->hashcode.value_or(QStringLiteral("no hashcode"))
                                   : QStringLiteral("no background")));
  if (box && box->canvas && box->canvas->hashcode && !box->canvas->hashcode->isEmpty()) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("attachment"));
    query.addQueryItem(QStringLiteral("content_type"), QStringLiteral("DOCUMENT"));
    query.addQueryItem(QStringLiteral("code"), *box->canvas->hashcode);
    const QString address = tixo::api::apiUrl(QStringLiteral("getfile"), query).toString();
    // The copy in the documents folder keeps the background's own name, its
    // extension too, and is used again at the next opening.
    const QString name =
        QFileInfo(box->canvas->filename.value_or(QStringLiteral("background.pdf"))).fileName();
    // Declared outside the try, so a download that throws leaves it empty and the code still
    // reaches the lines that clear the flags.
    std::optional<api::dio_helper::TixoFileData> file;
    try {
      auto fetching = api::dio_helper::downloadAndSaveFile_with_Caching2(address, name);
      file = co_await fetching;
    } catch (const std::exception& e) {
      tixoDebugEDR(QStringLiteral("BoxResponseViewForPortfolio download ERROR: ") +
                   QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    if (file && file->response && !file->response->data.isEmpty()) {
      // Kept whole for the export and the analyses, and set before the bytes are tried as a PDF,
      // so it is there even if they do not open.
      self->source_ = std::make_shared<api::dio_helper::TixoFileData>(*file);
      self->openFromBytes(file->response->data);
    }
  }
  // Reached after success and failure alike. A flag left set would keep the waiting panel up or
  // turn away the next call.
  self->documentOpening_ = false;
  self->documentLoading_ = false;
  self->relayout();
}

// Builds the new document aside and swaps it in only once it is ready and has pages. On false the
// previous document, page, zoom and rendered images are untouched.
bool BoxResponseViewForPortfolio::openFromBytes(const QByteArray& bytes) {
  auto doc = std::make_unique<QPdfDocument>();
  // The document reads from its device for as long as it is open, so the buffer is made its child
  // and lives as long as it does.
  auto* buffer = new QBuffer(doc.get());
  buffer->setData(bytes);
  buffer->open(QIODevice::ReadOnly);
  doc->load(buffer);
  if (doc->status() != QPdfDocument::Status::Ready || doc->pageCount() <= 0) return false;
  pdf_ = std::move(doc);
  // The cache is keyed by page number alone, so images of the old document would pass for pages of
  // the new one if they stayed.
  rendered_.clear();
  page_ = 1;
  zoom_.reset();
  if (ready_) loadPageItems();
  relayout();
  return true;
}

int BoxResponseViewForPortfolio::pageCount() const { return pdf_ ? pdf_->pageCount() : 0; }

// Returns the cached image of a page counted from 1, rendering it on first use. A page out of
// range, or no PDF, gives a shared null image. The reference points into the hash, so use it
// before another page is rendered or a document is opened.
const QImage& BoxResponseViewForPortfolio::renderedPage(int page) const {
  static const QImage none;
  if (!pdf_ || page < 1 || page > pdf_->pageCount()) return none;
  auto it = rendered_.constFind(page);
  if (it != rendered_.constEnd()) return *it;
  // QPdfDocument counts pages from 0, hence page - 1 here and in the render call.
  const QSizeF points = pdf_->pagePointSize(page - 1);
  const double ratio = points.height() > 0 ? points.width() / points.height() : 1;
  // The height follows the page's shape: 595 x 842 points gives a ratio of about 0.707 and an
  // image of 2048 x 2898. A page reporting height 0 is taken as square, and qMax keeps at least
  // one row for a very wide page.
  const QSize size(kRenderWidth, qMax(1, qRound(kRenderWidth / ratio)));
  QPdfDocumentRenderOptions options;
  options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
  const QImage raw = pdf_->render(page - 1, size, options);
  // The render can leave unpainted parts transparent, so it is laid on opaque white to look like
  // paper.
  QImage white(size, QImage::Format_RGB32);
  white.fill(Qt::white);
  {
    // The braces end the painter before white goes into the cache. Copying a QImage that is still
    // being painted on duplicates all its pixels instead of sharing them.
    QPainter p(&white);
    p.drawImage(0, 0, raw);
  }
  // The method stays const for its callers and fills the cache through this cast, which is well
  // defined as long as no view object is itself declared const.
  auto& cache = const_cast<QHash<int, QImage>&>(rendered_);
  return *cache.insert(page, white);
}

// Fills the holder for page_: the items come from the copy in shown_, the sketches from
// inputBoxResponse_. It has to run again whenever the page or the answer changes.
void BoxResponseViewForPortfolio::loadPageItems() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  if (shown_) holder.loadBoxData(page_, shown_->contents);
  const QList<tixo::Json> sketches =
      inputBoxResponse_ ? inputBoxResponse_->getSketchData(page_) : QList<tixo::Json>{};
  // Reset before the new list is set, so a layout run during the change does not apply the old
  // page's index to it. updateSketchControls then picks the index afresh.
  sketchIndex_ = -1;
  holder.setSketches(sketches);
}

// Keeps the PDF, the page and the zoom, which belong to the box and not to the answer: stepping to
// another answer while on page 3 stays on page 3.
void BoxResponseViewForPortfolio::showResponse(BoxUserResponsePtr response) {
  if (!response) return;
  const BoxMainPtr parentBox = response->getParent();
  given_ = response;
  inputBoxResponse_ = response;
  if (parentBox) shown_ = portfolio_view::answersOnClearedCopy(*parentBox, *response);
  BOX_INTERFACE_PROVIDER::instance().setDocument(shown_, false, false);
  loadPageItems();
  memo_->setResponse(inputBoxResponse_);
  relayout();
}

// Without a PDF the count is 0 and there is no page to wrap to, hence the early return here and in
// nextPage.
void BoxResponseViewForPortfolio::previousPage() {
  if (!pdf_) return;
  onPdfPageChanged(box::box_response::previousPage(page_, pageCount()));
}

void BoxResponseViewForPortfolio::nextPage() {
  if (!pdf_) return;
  onPdfPageChanged(box::box_response::nextPage(page_, pageCount()));
}

// Both page buttons come through here, so the zoom, the selection and the items are reset in one
// place.
void BoxResponseViewForPortfolio::onPdfPageChanged(int page) {
  if (!pdf_) {
    tixoDebugEDR("ERROR: pdfDocument() / pdfDocument is Null");
    return;
  }
  page_ = portfolio_view::shownPage(page, pageCount());
  zoom_.reset();
  // The selection belongs to items of the old page, so it is cleared before they are replaced.
  BOX_INTERFACE_PROVIDER::instance().clearSelection(QStringLiteral("portfolio page change"));
  loadPageItems();
  relayout();
}

// Empty when sketches are switched off, when none is chosen or when the index lies outside the
// list. The range test matters because relayout asks for the address before updateSketchControls
// has matched the index to the current list.
QString BoxResponseViewForPortfolio::sketchUrl() const {
  const QList<tixo::Json>& sketches = BOX_INTERFACE_PROVIDER::instance().sketches;
  if (!sketchVisible_ || sketchIndex_ < 0 || sketchIndex_ >= sketches.size()) return QString();
  const UserPtr me = models::model_hooks::loggedInUser();
  return box::box_response::sketchAddress(me ? me->userCode : QString(),
                                          box::box_response::sketchFileName(sketches[sketchIndex_]));
}

void BoxResponseViewForPortfolio::sketch_switch() {
  const qsizetype count = BOX_INTERFACE_PROVIDER::instance().sketches.size();
  // nextSketchIndex therefore gets a count of at least 1.
  if (count == 0) return;
  sketchIndex_ = box::box_response::nextSketchIndex(sketchIndex_, count);
  relayout();
}

// Only the flag changes. sketchIndex_ is left alone, so switching sketches on again brings back
// the one chosen before.
void BoxResponseViewForPortfolio::sketchshow_switch() {
  sketchVisible_ = !sketchVisible_;
  relayout();
}

// Settles the sketch index first, since the author and the button texts depend on it.
// portfolio_view::sketchControls then decides what is shown, and the rest applies that and places
// the controls.
void BoxResponseViewForPortfolio::updateSketchControls() {
  const QList<tixo::Json>& sketches = BOX_INTERFACE_PROVIDER::instance().sketches;
  if (!sketches.isEmpty() && pdf_)
    sketchIndex_ = box::box_response::resolveSketchIndex(sketches, sketchIndex_, page_);
  if (sketches.isEmpty()) sketchIndex_ = -1;
  const QString author =
      sketchIndex_ >= 0 ? box::box_response::sketchUserCode(sketches[sketchIndex_]) : QString();
  const UserPtr me = models::model_hooks::loggedInUser();
  const portfolio_view::SketchControls c = portfolio_view::sketchControls(
      int(sketches.size()), sketchIndex_, sketchVisible_, author, me ? me->userCode : QString());
  sketchNumber_->setVisible(c.numberButton);
  sketchNumber_->setText(c.numberLabel);
  sketchToggle_->setVisible(c.shown);
  sketchToggle_->setText(c.toggleLabel);
  sketchAuthor_->setVisible(c.authorLine);
  if (c.authorLine) {
    const UserPtr user =
        inputBoxResponse_ ? models::model_hooks::pickUserFromPool(inputBoxResponse_->groupCode, author, true)
                          : UserPtr{};
    sketchAuthor_->setText(QStringLiteral("● ") + (c.authorIsMe
                                                       ? getLocalizedLabel(QStringLiteral("my_sketch"))
                                                       : getUserNameFromInfomation(user)));
  }
  // The controls are placed leftwards from 10 units inside the right edge. In an area 800 wide, a
  // toggle 90 wide lands at x = 700 and a number button 60 wide at 634, with 6 between them.
  int x = area_->width() - 10;
  const int y = 10;
  for (QPushButton* b : {sketchToggle_, sketchNumber_}) {
    // A hidden button takes no room, so the other one moves to the edge. isVisible is also false
    // while a parent is hidden, so a layout run in that state places neither.
    if (!b->isVisible()) continue;
    // The texts were set above, so the width is taken only after the button has adjusted to them.
    b->adjustSize();
    x -= b->width();
    b->move(x, y);
    // Raised because the item layer is a sibling that covers the same area.
    b->raise();
    x -= 6;
  }
  if (sketchAuthor_->isVisible()) {
    sketchAuthor_->adjustSize();
    // One row below the buttons: with a toggle 30 high the line sits at y = 10 + 30 + 6 = 46.
    sketchAuthor_->move(area_->width() - 10 - sketchAuthor_->width(), y + sketchToggle_->height() + 6);
    sketchAuthor_->raise();
  }
}

void BoxResponseViewForPortfolio::updatePageBar() {
  pageBar_->setVisible(pdf_ != nullptr);
  // Without a PDF this reads "1 / 0", but the bar is hidden then.
  pageLabel_->setText(QString::number(page_) + QStringLiteral(" / ") + QString::number(pageCount()));
}

void BoxResponseViewForPortfolio::updatePanel() {
  // Strictly wider: at 720 the panel is hidden, at 721 it shows. The width tested is that of the
  // whole view, so showing the panel does not change the outcome.
  const bool wide = width() > kPanelFrom;
  panel_->setVisible(wide);
  if (QWidget* d = body_->findChild<QWidget*>(QStringLiteral("portfolio_panel_divider"))) d->setVisible(wide);
}

// Callers change fields and then call this to bring the widgets in line. Once closeBox has set
// closed_ it does nothing, so a late signal cannot set the view up again.
void BoxResponseViewForPortfolio::relayout() {
  if (closed_) return;
  const bool painting = BOX_INTERFACE_PROVIDER::instance().isPaintingMode() && pdf_;
  if (painting && !painting_) {
    painting_ = new BoxPaintingView(page_, inputBoxResponse_, this);
    painting_->setObjectName(QStringLiteral("portfolio_painting"));
    // addWidget with a stretch needs the box layout type; the cast holds because the constructor
    // installs a QVBoxLayout on this widget.
    static_cast<QVBoxLayout*>(layout())->addWidget(painting_, 1);
    // Hidden and not destroyed, so the page, the memo and their state are there again when
    // painting ends.
    body_->hide();
  } else if (!painting && painting_) {
    painting_->hide();
    // deleteLater, because this may run from a signal the painting view itself set off. The
    // pointer is cleared at once, so entering painting mode again builds a new view.
    painting_->deleteLater();
    painting_ = nullptr;
    body_->show();
  }
  const QSizeF area(area_->size());
  if (pdf_) {
    // The fit and the clamp come before shownPage, which reads both; the items would otherwise be
    // placed by the previous rectangle.
    fit_ = box::box_response::fitPage(area, pdf_->pagePointSize(page_ - 1), fit_);
    zoom_.clampTo(area);
  }
  const QRectF shown = area_->shownPage();
  MovableBoxScreen::Options o;
  o.pageNumber = pdf_ ? page_ : -1;
  o.pageOffset = shown.topLeft();
  // Taken from the width after zooming, so the items grow with the page: shown 640 wide the scale
  // is 0.5, shown 2560 wide it is 2. Before the first fit it is 1.
  o.scale = fit_.width > 0 ? shown.width() / 1280.0 : 1;
  o.pageSize = shown.size();
  o.isReviewMode = given_ && given_->parentBox() && given_->parentBox()->hasApproval;
  o.sketchUrl = sketchUrl();
  items_->setGeometry(area_->rect());
  items_->setOptions(o);
  items_->setVisible(pdf_ != nullptr);
  placeholder_->setVisible(!pdf_);
  placeholder_->adjustSize();
  placeholder_->move(area_->width() - placeholder_->width() - 24,
                     area_->height() - placeholder_->height() - 16);
  waiting_->setVisible(isWaiting());
  waiting_->move((area_->width() - waiting_->width()) / 2, (area_->height() - waiting_->height()) / 2);
  // Lifts the panel over the item layer. The sketch controls are raised afterwards and stay above
  // it.
  waiting_->raise();
  updateSketchControls();
  updatePageBar();
  // The page image is drawn in paintEvent, so a new fit or zoom shows only after a repaint.
  area_->update();
}

void BoxResponseViewForPortfolio::refresh() {
  if (closed_) return;
  relayout();
}

void BoxResponseViewForPortfolio::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updatePanel();
}

// Takes over an answer saved by the memo or an analysis; null is ignored. Only inputBoxResponse_
// and the memo change: given_, which the export uses, and the copy in shown_ stay as they are.
void BoxResponseViewForPortfolio::updateInputBoxResponse(BoxUserResponsePtr response) {
  if (!response) return;
  inputBoxResponse_ = std::move(response);
  memo_->setResponse(inputBoxResponse_);
  relayout();
}

// The holder outlives the view, so its modes and items are reset by hand. closed_ then stops
// relayout, and firstShow too if it is still waiting for the document.
void BoxResponseViewForPortfolio::closeBox() {
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
  holder.clearSelection(QStringLiteral("portfolio close"));
  holder.setPreviewMode(false);
  holder.setSelectMode(false);
  holder.setTransformMode(false);
  holder.boxes.clear();
  closed_ = true;
}

void BoxResponseViewForPortfolio::exitEditEnvironment() {
  closeBox();
  // Copied because the close action may destroy this view, and onClose_ with it, while it is still
  // running. No member may be used after the call.
  const std::function<void()> done = onClose_;
  if (done) done();
}

void BoxResponseViewForPortfolio::analyse(bool withImages) {
  // Both buttons share one analysis object, so a click while either analysis runs is ignored.
  if (ai_->isAnalyzing()) return;
  // Handed over anew each time, since the download may have finished after the last click; with no
  // downloaded file it is empty.
  ai_->setSource(source_ ? std::optional<api::dio_helper::TixoFileData>(*source_) : std::nullopt);
  QPointer<BoxResponseViewForPortfolio> self(this);
  // The analysis is detached and can finish after the view is gone, in which case its result is
  // not shown here.
  auto saved = [self](BoxUserResponsePtr r) {
    if (self) self->updateInputBoxResponse(std::move(r));
  };
  if (withImages) {
    tixo::detach(ai_->getAIAnalysisResponseWithImg(shown_, inputBoxResponse_, saved),
                 QStringLiteral("BoxResponseViewForPortfolio image analysis"));
  } else {
    tixo::detach(ai_->getAIAnalysisResponse(shown_, inputBoxResponse_, saved),
                 QStringLiteral("BoxResponseViewForPortfolio text analysis"));
  }
}

// Three independent causes, so the panel stays until the last one ends: a document that finishes
// loading during an analysis does not take it away.
bool BoxResponseViewForPortfolio::isWaiting() const {
  // exporter_ is a plain QObject pointer in the class. The cast holds because exportPdf is the
  // only place that sets it, and always to this type.
  const auto* exporter = static_cast<const box::exportBoxToPdf::ResponsePdfExport*>(exporter_);
  return documentLoading_ || (exporter && exporter->isBusy()) || (ai_ && ai_->isAnalyzing());
}

void BoxResponseViewForPortfolio::exportPdf() {
  // Made on the first click and kept, so busyChanged is connected once and not again with each
  // download.
  if (!exporter_) {
    auto* made = new box::exportBoxToPdf::ResponsePdfExport(this, this);
    // The waiting panel covers the page while the export draws the answers.
    connect(made, &box::exportBoxToPdf::ResponsePdfExport::busyChanged, this, [this] { relayout(); });
    exporter_ = made;
  }
  auto* exporter = static_cast<box::exportBoxToPdf::ResponsePdfExport*>(exporter_);
  // A click during a running export is ignored.
  if (exporter->isBusy()) return;
  exporter->setSource(source_ ? std::optional<api::dio_helper::TixoFileData>(*source_) : std::nullopt);
  tixo::detach(exporter->exportBoxResponseToPdf(given_),
               QStringLiteral("BoxResponseViewForPortfolio export"));
}

}  // namespace tixo::records::portfolio
