#pragma once
// BoxResponseViewForPortfolio: one student's answer to a box message shown
// as a portfolio page, inside the reference box view. It opens a copy of
// the answered box in the box state holder (the pooled box's values are
// cleared on the copy and the answer's entries laid on it, so another
// answer opened before never shows through and the pool is never written),
// refetches the box's answers for the responder or the owner, marks an
// unread answer read, downloads the source PDF through the long-lived file
// cache and shows its pages (each rendered once, 2048 pixels wide) with the
// answers as read-only items and the sketches drawn over the page.
//
// Layout: the menu bar ("내려받기", the two AI analyses when the box has
// items, "닫기"), the response information
// panel, the page area (zoom 0.2 to 20 about the pointer, the sketch
// controls at its top right: "스케치" n with two or more sketches,
// "가리기" / "첨삭 보기", "나의 스케치" or the author's name), the page bar
// (previous on page 1 goes to the last page, next on the last to page 1,
// both back to the fitted page) and, wider than 720 units, the side panel
// with the teacher memo (TCommentWrapper). While the holder's painting flag
// is on the sketch layer stands in for everything under the menu bar.
//
// "닫기" switches the holder's modes off, empties its items, then runs the
// close action.

#include "box/answer/box_response_rules.h"
#include "box/answer/page_zoom.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPdfDocument;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tixo::api::dio_helper {
struct TixoFileData;
}

namespace tixo::records::portfolio {

class MovableBoxScreen;
class PortfolioAiAnalysis;
class TCommentWrapper;
class ResponsePageArea;

class BoxResponseViewForPortfolio : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMenuBarHeight = 60;
  static constexpr int kPageBarHeight = 32;
  static constexpr int kPanelWidth = 331;
  static constexpr int kPanelFrom = 720;

  BoxResponseViewForPortfolio(BoxUserResponsePtr response, std::function<void()> onClose,
                              QWidget* parent = nullptr);
  ~BoxResponseViewForPortfolio() override;

  const BoxUserResponsePtr& inputBoxResponse() const { return inputBoxResponse_; }
  void updateInputBoxResponse(BoxUserResponsePtr response);
  // "닫기".
  void exitEditEnvironment();

  // The copy the holder shows, with the answer's values.
  const BoxMainPtr& shownBox() const { return shown_; }
  QPdfDocument* pdfDocument() const { return pdf_.get(); }
  // Opens the source PDF from its bytes (what the download delivered) at
  // page 1; false when they are not a PDF with pages (the placeholder stays).
  bool openFromBytes(const QByteArray& bytes);
  int currentPage() const { return page_; }
  int pageCount() const;
  void previousPage();
  void nextPage();
  // The page the PDF reports (a page beyond the count is page 1).
  void onPdfPageChanged(int page);
  const box::box_response::PageFit& pageFit() const { return fit_; }
  double zoom() const { return zoom_.zoom(); }
  box::box_answer::PageZoom& pageZoom() { return zoom_; }
  // How many pages have been rendered (each once).
  int renderedPages() const { return int(rendered_.size()); }
  const QImage& renderedPage(int page) const;

  bool sketchVisible() const { return sketchVisible_; }
  int sketchIndex() const { return sketchIndex_; }
  void sketch_switch();
  void sketchshow_switch();
  QString sketchUrl() const;

  TCommentWrapper* memoPanel() const { return memo_; }
  MovableBoxScreen* pageItems() const { return items_; }
  bool isDocumentLoading() const { return documentLoading_; }
  // The waiting panel is over the page: the document opens, the download's
  // export draws the answers, or an AI analysis is being prepared.
  bool isWaiting() const;
  QLabel* waitingPanel() const { return waiting_; }
  // Set once the first show finished (the document opened or given up).
  bool isReady() const { return ready_; }
  PortfolioAiAnalysis* aiAnalysis() const { return ai_; }

  // Lays a new answer of the same box on the view (what the benchmark and
  // a list stepping through answers do): the copy's values are cleared and
  // take the answer's entries, the items are rebuilt and the page is
  // rendered only when it is not held yet.
  void showResponse(BoxUserResponsePtr response);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class ResponsePageArea;

  QCoro::Task<> firstShow();
  QCoro::Task<> openDocument();
  QCoro::Task<> markRead(BoxUserResponsePtr response);
  void closeBox();
  void loadPageItems();
  void refresh();
  void relayout();
  void updateSketchControls();
  void updatePageBar();
  void updatePanel();
  void exportPdf();
  void analyse(bool withImages);

  BoxUserResponsePtr given_;
  BoxUserResponsePtr inputBoxResponse_;
  std::function<void()> onClose_;
  BoxMainPtr shown_;
  std::unique_ptr<QPdfDocument> pdf_;
  std::shared_ptr<api::dio_helper::TixoFileData> source_;
  QHash<int, QImage> rendered_;
  int page_ = 1;
  box::box_response::PageFit fit_;
  box::box_answer::PageZoom zoom_;
  bool sketchVisible_ = true;
  int sketchIndex_ = -1;
  bool documentLoading_ = false;
  bool documentOpening_ = false;
  bool ready_ = false;
  bool closed_ = false;

  QWidget* body_ = nullptr;
  QWidget* painting_ = nullptr;
  ResponsePageArea* area_ = nullptr;
  MovableBoxScreen* items_ = nullptr;
  QWidget* panel_ = nullptr;
  TCommentWrapper* memo_ = nullptr;
  QWidget* info_ = nullptr;
  QLabel* placeholder_ = nullptr;
  QLabel* waiting_ = nullptr;
  QPushButton* sketchNumber_ = nullptr;
  QPushButton* sketchToggle_ = nullptr;
  QLabel* sketchAuthor_ = nullptr;
  QWidget* pageBar_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QObject* exporter_ = nullptr;
  PortfolioAiAnalysis* ai_ = nullptr;
};

}  // namespace tixo::records::portfolio
