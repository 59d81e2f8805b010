/*
 * Shows a downloaded PDF from its bytes in memory and lets the user page through and share it. The
 * constructor builds the bar and a stacked body, then loads the bytes if they carry a PDF header.
 * From there the document's status drives the page: onStatus() swaps the loading indicator for the
 * pages or an error text, and the counter follows. Sharing runs as a coroutine that may outlive
 * the page. The free functions at the end carry a download through the navigator's typed arguments
 * and back into a page.
 */
#include "widgets/pdf_viewer_page.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page_view.h"
#include "widgets/veko_icons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 56;
constexpr int kIconSize = 24;
// The snack after a phone share: 100 x 100, centred across, at mid height.
constexpr qreal kSnackSide = 100;

enum class BarGlyph { previous, next, share };

// The bar's arrows and share mark, drawn in the action grey.
QIcon barIcon(BarGlyph glyph) {
  // The pixmap is 48 x 48 real pixels, but the ratio of 2 keeps the drawing coordinates below in a
  // 24-unit square.
  const qreal dpr = 2;
  QPixmap pixmap(QSize(kIconSize, kIconSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor::fromRgba(pdf_viewer::kActionColor), 2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  switch (glyph) {
    case BarGlyph::previous:
      p.drawLine(QPointF(19, 12), QPointF(5, 12));
      p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
      break;
    case BarGlyph::next:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)}));
      break;
    case BarGlyph::share: {
      const QPointF a(17, 5), b(6, 12), c(17, 19);
      p.drawLine(a, b);
      p.drawLine(b, c);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(pdf_viewer::kActionColor));
      for (const QPointF& pt : {a, b, c}) p.drawEllipse(pt, 3, 3);
      break;
    }
  }
  return QIcon(pixmap);
}

QToolButton* barButton(QWidget* parent, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAccessibleName(name);
  b->setIcon(icon);
  b->setIconSize(QSize(kIconSize, kIconSize));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// None yields an empty text. The switch has no default, so a compiler can warn about an enumerator
// left out; Unknown and unlisted values reach the last return.
QString errorTextOf(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::None:
      return {};
    case QPdfDocument::Error::DataNotYetAvailable:
      return QStringLiteral("PDF: the data is not available");
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("PDF: file not found");
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("PDF: invalid file format");
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("PDF: the document is password protected");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("PDF: unsupported security scheme");
    case QPdfDocument::Error::Unknown:
      break;
  }
  return QStringLiteral("PDF: unknown error");
}

}  // namespace

pdf_viewer::pdf_viewer(tixo::api::dio_helper::DownloadResponse fileResponse, tixo::Json attachment,
                       QWidget* parent)
    : QWidget(parent), response_(std::move(fileResponse)) {
  // Each level is checked before it is read, so an attachment of another shape just leaves the
  // name empty. The key spelling "infomation" must match the one written by
  // pdfAttachmentForTitle() and installPdfViewerScreens().
  if (attachment.is_object() && attachment.contains("infomation") && attachment["infomation"].is_object()) {
    const tixo::Json& info = attachment["infomation"];
    if (info.contains("filename") && info["filename"].is_string()) {
      fileName_ = QString::fromStdString(info["filename"].get<std::string>());
    }
  }
  setObjectName(QStringLiteral("pdf_viewer"));
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // ---- title bar: white, black items ----
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("titleBar"));
  bar->setFixedHeight(kBarHeight);
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, Qt::white);
  barPalette.setColor(QPalette::WindowText, Qt::black);
  bar->setPalette(barPalette);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 8, 0);
  row->setSpacing(4);
  back_ = barButton(
      bar, QIcon(VekoIcons::tinted(QStringLiteral("arrow_back"), Qt::black, QSize(kIconSize, kIconSize))),
      QStringLiteral("back"));
  title_ = new QLabel(bar);
  title_->setObjectName(QStringLiteral("title"));
  title_->setFont(tixo::widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Bold));
  title_->setStyleSheet(QStringLiteral("color: black;"));
  title_->setText(fileName_);
  title_->setToolTip(fileName_);
  // With the Ignored policy a long file name cannot force the bar wider; the label takes what the
  // buttons leave, and the tool tip carries the full name.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  previous_ = barButton(bar, barIcon(BarGlyph::previous), QStringLiteral("previousPage"));
  counter_ = new QLabel(bar);
  counter_->setObjectName(QStringLiteral("pageCounter"));
  counter_->setFont(tixo::widgets::lib_veko_ui::vekoFont(kCounterSize, QFont::Normal));
  counter_->setStyleSheet(QStringLiteral("color: black;"));
  counter_->setAlignment(Qt::AlignCenter);
  next_ = barButton(bar, barIcon(BarGlyph::next), QStringLiteral("nextPage"));
  share_ = barButton(bar, barIcon(BarGlyph::share), QStringLiteral("share"));
  row->addWidget(back_);
  row->addWidget(title_, 1);
  row->addWidget(previous_);
  row->addWidget(counter_);
  row->addWidget(next_);
  row->addWidget(share_);
  column->addWidget(bar);

  // ---- body: indicator, error or pages ----
  auto* bodyHost = new QWidget(this);
  bodyHost->setAutoFillBackground(true);
  QPalette bodyPalette = bodyHost->palette();
  bodyPalette.setColor(QPalette::Window, QColor::fromRgba(PdfPagesView::kGroundColor));
  bodyHost->setPalette(bodyPalette);
  body_ = new QStackedLayout(bodyHost);
  loading_ = tixo::widgets::lib_veko_ui::whileProcessing(true, bodyHost);
  error_ = new QLabel(bodyHost);
  error_->setObjectName(QStringLiteral("errorText"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  pages_ = new PdfPagesView(bodyHost);
  body_->addWidget(loading_);
  body_->addWidget(error_);
  body_->addWidget(pages_);
  body_->setCurrentWidget(loading_);
  column->addWidget(bodyHost, 1);

  // ---- document, opened once from the bytes ----
  buffer_ = new QBuffer(this);
  buffer_->setData(response_.data);
  buffer_->open(QIODevice::ReadOnly);
  document_ = new QPdfDocument(this);
  pages_->setDocument(document_);
  // The signals are connected before load() is called, so a change raised during loading is not
  // missed.
  connect(document_, &QPdfDocument::statusChanged, this, [this] { onStatus(); });
  connect(document_, &QPdfDocument::pageCountChanged, this, [this] { updateCounter(); });
  connect(pages_, &PdfPagesView::currentPageChanged, this, [this] { updateCounter(); });
  connect(back_, &QToolButton::clicked, this, [] { tixo::shell::navigator().pop(); });
  connect(previous_, &QToolButton::clicked, pages_, &PdfPagesView::previousPage);
  connect(next_, &QToolButton::clicked, pages_, &PdfPagesView::nextPage);
  // The coroutine gets a guarded pointer, since the user may close the page while the sharing is
  // still running.
  connect(share_, &QToolButton::clicked, this,
          [this] { tixo::detach(runShare(QPointer<pdf_viewer>(this)), QStringLiteral("pdf_viewer.share")); });

  // The download showed its snack while it ran.
  tixo::widgets::lib_veko_ui::removeVekoSnackOverlay();
  if (tixo::widgets::pdf_viewer_share::hasPdfHeader(response_.data)) {
    document_->load(buffer_);
    // Called directly as well, in case the status has already been reached; a second call for
    // Ready does not repeat the fade because of shown_.
    onStatus();
  } else {
    // Not handed to the reader at all: QtPdf 6.4 keeps a small allocation
    // of every load that fails (its close() skips a document it never
    // made), and a download that is no PDF is the common failure.
    showError(errorTextOf(QPdfDocument::Error::InvalidFileFormat));
  }
  updateCounter();
  updateArrows();
}

// Detaches the view and closes the document while the child widgets still exist, so a status
// signal raised here can still update the counter. Left to the base destructor, which deletes the
// children one by one, the buffer could go before the document that reads it.
pdf_viewer::~pdf_viewer() {
  // The document reads the buffer until it is closed.
  pages_->setDocument(nullptr);
  document_->close();
}

// Serves both failure paths: a download refused for its header and a load that ends in the Error
// status. Nothing here sets failed_ back, so isLoading() stays false afterwards.
void pdf_viewer::showError(const QString& text) {
  failed_ = true;
  error_->setText(text);
  body_->setCurrentWidget(error_);
  tixoDebugPrint(text, QStringLiteral("pdf_viewer:"));
}

bool pdf_viewer::isLoading() const {
  // Asked first because a download refused for its header is never loaded: its document stays
  // Null, which would otherwise count as loading.
  if (failed_) return false;
  const QPdfDocument::Status s = document_->status();
  return s == QPdfDocument::Status::Loading || s == QPdfDocument::Status::Null;
}

QString pdf_viewer::errorText() const { return error_->text(); }

// currentPage() counts from zero, so index 2 of 10 pages gives "3/10". Until the document is ready
// the text is "1/0", and it stays so after a failure.
QString pdf_viewer::pageCounterText() const {
  const bool ready = document_->status() == QPdfDocument::Status::Ready;
  const int count = ready ? document_->pageCount() : 0;
  const int current = ready && count > 0 ? pages_->currentPage() + 1 : 1;
  return QString::number(current) + QLatin1Char('/') + QString::number(count);
}

void pdf_viewer::updateCounter() { counter_->setText(pageCounterText()); }

// Runs from the constructor and again on each resize, so turning the device shows or hides the two
// arrows.
void pdf_viewer::updateArrows() {
  const bool landscape = isLandscape();
  previous_->setVisible(landscape);
  next_->setVisible(landscape);
}

void pdf_viewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateArrows();
}

void pdf_viewer::onStatus() {
  switch (document_->status()) {
    case QPdfDocument::Status::Ready:
      // Ready can be seen twice, by signal and by the direct call after load(); the flag keeps the
      // fade to a single run.
      if (!shown_) {
        shown_ = true;
        body_->setCurrentWidget(pages_);
        // Fade the pages in over the place where the indicator was.
        auto* effect = new QGraphicsOpacityEffect(pages_);
        effect->setOpacity(0);
        pages_->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", pages_);
        fade->setDuration(kFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Clearing the effect deletes it, as the widget owns it, and the pages are then painted
        // directly again.
        connect(fade, &QPropertyAnimation::finished, pages_,
                [pages = pages_] { pages->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
      }
      break;
    case QPdfDocument::Status::Error:
      showError(errorTextOf(document_->error()));
      break;
    default:
      break;
  }
  updateCounter();
}

// Copies the response and the name into the coroutine first, because the page may be destroyed
// while the sharing is awaited and its members must not be read after that. Desktop sharing works
// from the request path and returns its outcome unchanged; phone sharing works from the bytes and
// reports just success or failure, with a snack if the page still exists.
QCoro::Task<tixo::widgets::pdf_viewer_share::Outcome> pdf_viewer::shareDocument() {
  const tixo::api::dio_helper::DownloadResponse response = response_;
  const QString name = fileName_;
  if (tixo::platform::isDesktop()) {
    auto sharing = tixo::widgets::pdf_viewer_share::shareOnDesktop(response.requestPath, name);
    tixo::widgets::pdf_viewer_share::Outcome outcome = co_await sharing;
    co_return outcome;
  }
  QPointer<pdf_viewer> self(this);
  auto sharing = tixo::widgets::pdf_viewer_share::shareOnPhone(response.data, name);
  const bool saved = co_await sharing;
  tixo::widgets::pdf_viewer_share::Outcome outcome;
  outcome.ok = saved;
  if (saved && self) {
    QWidget* window = self->window();
    // A window 400 wide and 800 high gives the offset (150, 400).
    const QPointF offset(window->width() / 2.0 - kSnackSide / 2, window->height() / 2.0);
    tixo::detach(
        tixo::widgets::lib_veko_ui::showVekoCommonSnack(self, QSizeF(kSnackSide, kSnackSide), offset),
        QStringLiteral("pdf_viewer.snack"));
  }
  co_return outcome;
}

// Works through the guarded pointer and tests it again after the wait: if the page has gone
// meanwhile, the outcome is dropped. lastShare_ is stored before the signal, so a listener that
// reads it finds the new outcome.
QCoro::Task<> pdf_viewer::runShare(QPointer<pdf_viewer> self) {
  if (!self) co_return;
  auto sharing = self->shareDocument();
  tixo::widgets::pdf_viewer_share::Outcome outcome = co_await sharing;
  if (!self) co_return;
  self->lastShare_ = outcome;
  Q_EMIT self->shareFinished(outcome);
}

tixo::routes::PdfViewerArgs pdfViewerArgs(const tixo::api::dio_helper::DownloadResponse& response,
                                          const QString& fileName) {
  return {.data = response.data,
          .requestPath = response.requestPath,
          .statusCode = response.statusCode,
          .filename = fileName};
}

// Builds the nested shape the constructor reads: the title "Report" gives the filename
// "Report.pdf". The suffix is appended to whatever is passed, so the title should come without it.
tixo::Json pdfAttachmentForTitle(const QString& title) {
  tixo::Json info = tixo::Json::object();
  info["filename"] = (title + QStringLiteral(".pdf")).toStdString();
  tixo::Json attachment = tixo::Json::object();
  attachment["infomation"] = info;
  return attachment;
}

// Teaches the navigator to turn PdfViewerArgs into a page, the reverse of pdfViewerArgs(). The
// file name is wrapped in JSON again because the constructor takes it from the attachment; it is
// used as given, with no suffix added. A field added to the arguments has to be copied in both
// places.
void installPdfViewerScreens() {
  using tixo::routes::PdfViewerArgs;
  tixo::shell::registerScreen<PdfViewerArgs>([](const PdfViewerArgs& args) -> QWidget* {
    tixo::api::dio_helper::DownloadResponse response;
    response.data = args.data;
    response.requestPath = args.requestPath;
    response.statusCode = args.statusCode;
    tixo::Json info = tixo::Json::object();
    info["filename"] = args.filename.toStdString();
    tixo::Json attachment = tixo::Json::object();
    attachment["infomation"] = info;
    return new pdf_viewer(std::move(response), std::move(attachment));
  });
}
