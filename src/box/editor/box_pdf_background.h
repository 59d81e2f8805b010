#pragma once
// The background PDF of a box screen: the document opened from a file or
// from bytes, its pages, the page shown (the page controller of the page
// frame) and the rendering of pages.
//
// A document names its source: "file:" and the path for a file, the text
// "memory:binary" for bytes held in memory (a stored background fetched from
// the server). The screens tell a file they must upload from a background
// that is already stored by that name.
//
// Pages are numbered from 1. Rendering runs on QtPdf's worker threads: a
// request is answered by pageRendered(), and the newest image of each of the
// last two pages asked for is kept.

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QPdfDocument;
class QPdfPageRenderer;

class BoxPdfBackground : public QObject {
  Q_OBJECT
 public:
  static inline const QString kMemorySource = QStringLiteral("memory:binary");
  static inline const QString kFilePrefix = QStringLiteral("file:");
  // The width the shown page is rendered at, whatever the zoom.
  static constexpr int kRenderWidth = 2048;

  explicit BoxPdfBackground(QObject* parent = nullptr);
  ~BoxPdfBackground() override;

  // Opens the file or the bytes in place of the document held; true once it
  // is ready with at least one page. The current page becomes 1.
  QCoro::Task<bool> openFile(QString path);
  QCoro::Task<bool> openBytes(QByteArray bytes);
  // Forgets the document.
  void close();

  bool isOpen() const { return ready_; }
  QString sourceName() const { return source_; }
  bool isFromMemory() const { return source_.contains(QStringLiteral(":binary")); }
  // The file path of a document opened from a file ("file:" removed).
  QString filePath() const;
  int pageCount() const;
  // A page's size in points; an empty size for a page that does not exist.
  QSizeF pageSize(int page) const;

  int currentPage() const { return current_; }
  // Shows the page (clamped into the document); emits currentPageChanged
  // when it changes.
  void jumpToPage(int page);

  // Asks for the page rendered kRenderWidth wide on white.
  void requestRender(int page);
  // The last image of the page, or a null image.
  QImage rendered(int page) const { return images_.value(page); }
  // Renders at once, on the calling thread (tests and captures).
  QImage renderNow(int page, int width = kRenderWidth) const;

 Q_SIGNALS:
  void currentPageChanged(int page);
  void pageRendered(int page);
  void documentChanged();

 private:
  QCoro::Task<bool> finishLoading();

  std::unique_ptr<QPdfDocument> document_;
  std::unique_ptr<QBuffer> buffer_;
  QByteArray bytes_;
  QPdfPageRenderer* renderer_ = nullptr;
  QString source_;
  bool ready_ = false;
  int current_ = 0;
  int lastAsked_ = 0;
  QHash<int, QImage> images_;
  QHash<quint64, int> pending_;
};
