#pragma once
// The pages of a PDF document in one vertical column, on a grey ground: each
// page as wide as the view less 10 units on each side, 10 units above the
// first page and between pages, on a near-white box with a soft shadow.
// The column zooms between 1x and 20x (pinch, or Ctrl + wheel) around the
// pointer and scrolls to pan.
//
// Only what is visible is rendered, and only the visible part of a zoomed
// page, so a 20x zoom never allocates a whole page at that size.

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRectF>

#include <optional>

class QPdfDocument;

class PdfPagesView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr qreal kMinZoom = 1;
  static constexpr qreal kMaxZoom = 20;
  static constexpr qreal kPageMargin = 10;  // sides, above the first page, between pages
  static constexpr QRgb kGroundColor = 0xFFBABABAu;
  static constexpr QRgb kPageColor = 0xFFFAFAFAu;

  explicit PdfPagesView(QWidget* parent = nullptr);

  // The document shown (not owned); null shows only the ground.
  void setDocument(QPdfDocument* document);

  qreal zoom() const { return zoom_; }
  // Zooms to the factor (clamped to 1..20), keeping the content point under
  // `anchor` (viewport coordinates) in place; the viewport centre by default.
  void setZoom(qreal factor, std::optional<QPointF> anchor = std::nullopt);

  // The page (0-based) at the middle of the view; 0 without pages.
  int currentPage() const;
  int pageCount() const;
  // Scrolls so that the page's top is at the top of the view (clamped).
  void goToPage(int page);
  void previousPage() { goToPage(currentPage() - 1); }
  void nextPage() { goToPage(currentPage() + 1); }

  // Where a page lies in content coordinates at the current zoom.
  QRectF pageRect(int page) const;

 Q_SIGNALS:
  void currentPageChanged(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void relayout();
  void updateScrollBars();
  void notePage();
  qreal contentHeight() const;

  QPointer<QPdfDocument> document_;
  qreal zoom_ = 1;
  // Page tops and heights at zoom 1, in view units.
  QList<QRectF> unitRects_;
  int lastPage_ = -1;
  qreal pinchStart_ = 1;

  struct Tile {
    QSize scaledSize;
    QRect clip;
    QImage image;
  };
  QHash<int, Tile> tiles_;
};
