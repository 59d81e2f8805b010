/*
 * Loads a PDF from a path or from bytes, tracks its current page and turns its pages into opaque
 * images. Both open calls first close what is held, then share finishLoading(), which waits for
 * the load and only then creates the renderer. A render request is remembered by its id, and the
 * renderer's answer is matched to it before the image is kept and announced. Members go in a fixed
 * order, because the renderer uses the document and the document reads from the buffer.
 */
#include "box/editor/box_pdf_background.h"

#include "foundation/debug_channels.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

BoxPdfBackground::BoxPdfBackground(QObject* parent) : QObject(parent) {}

namespace {

// Ends a page renderer. Its render thread is stopped and deleted by going
// back to one thread first: deleting a multi-threaded renderer stops the
// thread but leaves the thread object behind.
void endRenderer(QPdfPageRenderer*& renderer) {
  if (!renderer) return;
  renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
  delete renderer;
  renderer = nullptr;
}

}  // namespace

BoxPdfBackground::~BoxPdfBackground() {
  // The renderer refers to the document; it goes first.
  endRenderer(renderer_);
}

void BoxPdfBackground::close() {
  // The order follows who reads from whom: the renderer uses the document, the document reads the
  // buffer, and the buffer points at bytes_.
  endRenderer(renderer_);
  document_.reset();
  buffer_.reset();
  bytes_.clear();
  source_.clear();
  ready_ = false;
  current_ = 0;
  images_.clear();
  // With the ids gone, an answer to an earlier request can no longer be matched to a page.
  pending_.clear();
  Q_EMIT documentChanged();
}

QString BoxPdfBackground::filePath() const {
  // "file:/tmp/a.pdf" gives "/tmp/a.pdf"; a memory source gives an empty string.
  return source_.startsWith(kFilePrefix) ? source_.mid(kFilePrefix.size()) : QString();
}

QCoro::Task<bool> BoxPdfBackground::openFile(QString path) {
  close();
  document_ = std::make_unique<QPdfDocument>();
  source_ = kFilePrefix + QFileInfo(path).absoluteFilePath();
  document_->load(path);
  auto loading = finishLoading();
  co_return co_await loading;
}

QCoro::Task<bool> BoxPdfBackground::openBytes(QByteArray bytes) {
  close();
  // The bytes become a member first because QBuffer only points at the array it is given; array
  // and buffer must both last as long as the document.
  bytes_ = std::move(bytes);
  buffer_ = std::make_unique<QBuffer>(&bytes_);
  buffer_->open(QIODevice::ReadOnly);
  document_ = std::make_unique<QPdfDocument>();
  source_ = kMemorySource;
  document_->load(buffer_.get());
  auto loading = finishLoading();
  co_return co_await loading;
}

QCoro::Task<bool> BoxPdfBackground::finishLoading() {
  // The pointer is kept to notice, after each wait, that another open or a close has put a
  // different document in place; the older open then answers false and leaves the newer state
  // alone.
  QPdfDocument* doc = document_.get();
  while (doc && doc->status() == QPdfDocument::Status::Loading) {
    co_await qCoro(doc, &QPdfDocument::statusChanged);
    if (doc != document_.get()) co_return false;  // replaced meanwhile
  }
  ready_ = doc && doc->status() == QPdfDocument::Status::Ready && doc->pageCount() > 0;
  if (!ready_) {
    tixoDebugPrint(QStringLiteral("BoxPdfBackground: the document did not open: ") + source_);
    Q_EMIT documentChanged();
    co_return false;
  }
  renderer_ = new QPdfPageRenderer(this);
  renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
  renderer_->setDocument(doc);
  connect(renderer_, &QPdfPageRenderer::pageRendered, this,
          [this](int pageNumber, QSize, const QImage& image, QPdfDocumentRenderOptions, quint64 requestId) {
            // take() gives 0 for an unknown id, which cannot be a page since pages count from 1.
            // The renderer counts from 0, so its page 4 must answer a request for page 5.
            const int page = pending_.take(requestId);
            if (page <= 0 || page != pageNumber + 1) return;
            // Rendered pages may have transparent parts; painting onto white gives an opaque
            // sheet.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, image);
            p.end();
            images_.insert(page, flat);
            // Keep the page asked for last and this one.
            for (auto it = images_.begin(); it != images_.end();) {
              if (it.key() != page && it.key() != lastAsked_) {
                it = images_.erase(it);
              } else {
                ++it;
              }
            }
            Q_EMIT pageRendered(page);
          });
  current_ = 1;
  Q_EMIT documentChanged();
  co_return true;
}

int BoxPdfBackground::pageCount() const { return ready_ ? document_->pageCount() : 0; }

QSizeF BoxPdfBackground::pageSize(int page) const {
  if (!ready_ || page < 1 || page > document_->pageCount()) return {};
  return document_->pagePointSize(page - 1);
}

void BoxPdfBackground::jumpToPage(int page) {
  if (!ready_) return;
  // In a 10-page document 0 becomes 1 and 25 becomes 10. The ready check above guarantees at least
  // one page, so the clamp range is valid.
  page = std::clamp(page, 1, pageCount());
  if (page == current_) return;
  current_ = page;
  Q_EMIT currentPageChanged(page);
}

void BoxPdfBackground::requestRender(int page) {
  if (!ready_ || !renderer_) return;
  const QSizeF points = pageSize(page);
  if (points.isEmpty()) return;
  lastAsked_ = page;
  // The height follows the page's proportions: 595 x 842 points gives 2048 x 2898. qMax keeps a
  // very flat page at least one pixel high.
  const QSize size(kRenderWidth, qMax(1, qRound(kRenderWidth * points.height() / points.width())));
  const quint64 id = renderer_->requestPage(page - 1, size);
  pending_.insert(id, page);
}

QImage BoxPdfBackground::renderNow(int page, int width) const {
  const QSizeF points = pageSize(page);
  if (points.isEmpty()) return {};
  const QSize size(width, qMax(1, qRound(width * points.height() / points.width())));
  const QImage image = document_->render(page - 1, size);
  QImage flat(size, QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter p(&flat);
  p.drawImage(0, 0, image);
  return flat;
}
