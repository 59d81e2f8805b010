#pragma once
// LayoutBoxResponseCheckView: the response check screen. A menu bar 60
// high (view switch, download, refresh in the sub window, sketch, close)
// over the work area: the receiver panel (trees by room and by person and
// the status chart), the content column (the content tabs, the response
// list, the data sheet or the page with the answer's items and sketches,
// and the page navigation) and, on a wide desktop frame, the properties
// panel. Its state (_LayoutBoxResponseCheckViewState) holds everything the
// parts read; the screen rebuilds its frame whenever the state or the box
// holder changes, once per burst.

#include "box/answer/page_zoom.h"
#include "box/check/response_check_state.h"
#include "foundation/posted_call.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class BoxInputItem_static;
namespace tixo::widgets {
class NetworkPicture;
}
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tixo::box::box_check {

class ApprovalTargetPanel;

// The page area: the rendered background page fitted into the area, the
// answer's items over it at the page's scale, and the sketch controls.
class CheckPageView : public QWidget {
  Q_OBJECT
 public:
  CheckPageView(ResponseCheckState* state, QWidget* parent = nullptr);
  // The fill-in controls over the page now.
  const QList<BoxInputItem_static*>& items() const { return items_; }
  // The sketch controls over the page ("가리기" and the author), or null.
  QWidget* sketchControls() const { return sketchControls_; }
  // Puts the items and controls where the current fit and zoom say.
  void relayout();
  // The zoom and pan over the fitted page (box_answer::PageZoom): scale
  // limits 0.2 and 20, about a point of the area, the pan bounded by the
  // area; identity again after a page change.
  double zoom() const { return zoom_.zoom(); }
  void zoomAbout(double factor, QPointF at);
  void resetZoom();
  // The page as shown now (fit, then zoom and pan).
  QRectF shownPage() const;
  // Whether the pointer entering and leaving the page turns the work area's
  // mark on and off (off while the screen moves the page view).
  void setHoverTracking(bool on) { tracksHover_ = on; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void buildSketchControls();
  void addApprovalOverlays();
  ResponseCheckState* state_;
  QList<BoxInputItem_static*> items_;
  QWidget* sketchControls_ = nullptr;
  QWidget* approvalBadge_ = nullptr;   // the approval status badge
  QWidget* approvalOverlays_[2] = {};  // the approve panel, the picker handle
  QImage rendered_;
  int renderedPage_ = -1;
  tixo::widgets::NetworkPicture* sketch_ = nullptr;  // the chosen sketch drawn over the page
  QString sketchAddress_;
  box_answer::PageZoom zoom_;
  int zoomPage_ = -1;
  bool tracksHover_ = true;
};

}  // namespace tixo::box::box_check

class LayoutBoxResponseCheckView : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutBoxResponseCheckView(ResponseCheckState::Params params, QWidget* parent = nullptr);
  ~LayoutBoxResponseCheckView() override;

  ResponseCheckState* state() const { return state_.get(); }
  // The page area while the page tab is shown (null otherwise).
  tixo::box::box_check::CheckPageView* pageView() const { return pageView_; }
  // Rebuilds the frame now (normally posted once per burst of changes).
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  QWidget* buildMainMenuBar(QWidget* parent);
  QWidget* buildTargetTreePanel(QWidget* parent, bool fill);
  QWidget* buildContentColumn(QWidget* parent);
  QWidget* buildPropertiesPanel(QWidget* parent);
  QWidget* buildBottomBar(QWidget* parent, QWidget* child);
  QWidget* menuButton(QWidget* parent, const QString& icon, const QString& label, const QColor& color,
                      bool highlighted, std::function<void()> onTap);
  void openResponses(QList<BoxUserResponsePtr> responses);

  std::unique_ptr<ResponseCheckState> state_;
  QWidget* body_ = nullptr;
  QPointer<tixo::box::box_check::CheckPageView> pageView_;
  QPointer<QWidget> sketchLayer_;  // the sketch layer while painting
  // The next-approver picker panel, kept across rebuilds while it is shown.
  QPointer<tixo::box::box_check::ApprovalTargetPanel> approvalPanel_;
  tixo::PostedCall rebuildCall_{this, [this] { rebuild(); }};
  bool started_ = false;
  int lastWidth_ = -1;
};
