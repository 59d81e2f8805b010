#pragma once
// LayoutBoxResponseView: the fill-in screen on which a receiver opens a
// received box, reads it page by page over the box's background PDF, fills
// in its items, saves the answer for later ("WORKING") or submits it
// ("DONE"), sketches over a page, and exports the filled box as a PDF.
//
// From the top: the 60-high menu bar (download, cancel, send for shared
// forms, sketch, respond or save, close), a divider, then either the sketch
// layer (sketch mode) or a row of the page column (in the sub window the
// 44-high information bar with the document's information, the page area
// and the page navigation bar) and, on a desktop window wider than 720, the
// detail panel. The page area (BoxPageArea) has the workspace border and
// takes the keyboard's target on pointer entry; inside it the page zooms
// (0.2 to 20, the wheel about the pointer) and pans (a drag on the page),
// and the page buttons bring it back to the fitted page.
//
// Opening works on a private copy of the answer's box with the stored
// values laid on its items (box_response_values.h), opened in
// BOX_INTERFACE_PROVIDER without notifying; an "UNREAD" answer is marked
// "READ" on the server (not awaited, the record keeps its status). The
// background PDF comes through the file cache; without it the page area
// shows the box-message placeholder and the items still load.
//
// Saving: the required-item check (box_response_rules.h) and its question,
// the status "WORKING" sent first (not awaited), the submit question, the
// answer posted ("setboxresponse") and, for a submit the server accepted,
// "DONE". A post that brings nothing back shows "저장 실패!" and leaves the
// answer "WORKING". Dialogs and snacks go through box_response_hooks.
//
// The screen is registered with the navigator as "LayoutBoxResponseView"
// with the arguments {"boxcode", "rescode"} of a pooled answer; closing it
// pops the navigator (install()).

#include "box/answer/box_answer_page_view.h"
#include "box/answer/sketch_painter_layer.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "widgets/box_routes.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPdfDocument;

class LayoutBoxResponseView : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kScreenName = tixo::shell::screenName<tixo::routes::BoxFillInArgs>();
  // Wider than this, on the desktop, the detail panel stands beside the page.
  static constexpr int kDetailPanelThreshold = 720;
  static constexpr int kDetailPanelWidth = 331;

  LayoutBoxResponseView(BoxUserResponsePtr response, std::function<void()> onClose,
                        QWidget* parent = nullptr);
  ~LayoutBoxResponseView() override;

  // --- state, for the menu bar, the hosts and tests ---
  const BoxUserResponsePtr& response() const { return response_; }
  // The private copy of the answer's box this screen shows.
  const BoxMainPtr& box() const { return box_; }
  bool isOpened() const { return opened_; }
  bool responseEditMode() const { return editMode_; }
  bool isSketchShow() const { return sketchShow_; }
  bool isBusy() const { return switching_ || exporting_; }
  // The background PDF as downloaded (empty until it is).
  const QByteArray& documentBytes() const { return documentBytes_; }
  std::optional<int> currentPageNumber() const { return page_; }
  int pageCount() const;
  bool hasDocument() const { return pdf_ != nullptr; }
  BoxAnswerPageView* pageView() const { return pageView_; }
  // The bordered page area (null in sketch mode).
  BoxPageArea* pageArea() const { return pageArea_; }
  // The information bar above the page area, when shown.
  QWidget* informationBar() const { return informationBar_; }
  SketchPainterLayer* sketchLayer() const { return sketchLayer_; }
  // A control of the menu bar by its name (box_response::menuControls), or
  // a page button ("previous_page", "next_page"); null when not shown.
  QAbstractButton* control(const QString& name) const;
  // The page counter's text ("1 / 3").
  QString pageCounterText() const;

  // --- the opening (started once the screen is first shown) ---
  QCoro::Task<> start();
  QCoro::Task<> openDocument();
  QCoro::Task<> onPdfPageChanged(int page);

  // --- the commands ---
  void respond();
  QCoro::Task<> saveBox();
  QCoro::Task<> cancelEditResponse();
  // The written file (the chosen path on the desktop), or none.
  QCoro::Task<std::optional<QString>> exportBoxToPdf();
  QCoro::Task<> switchSketchMode();
  QCoro::Task<> sendBox();
  void exitEditEnvironment();
  void showPreviousPage();
  void showNextPage();
  // The two sketch pills: the shown sketch on or off, the next sketch.
  void sketchShowSwitch();
  void sketchSwitch();
  int sketchIndex() const { return sketchIndex_; }

  // The screen as the navigator makes it from {"boxcode", "rescode"}.
  static QWidget* fromArgs(const tixo::routes::BoxFillInArgs& args);
  // Registers the screen with the navigator and makes the fill-in items open
  // the signature pad.
  static void install();

 Q_SIGNALS:
  void opened();
  void stateChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void rebuildMenuBar();
  void rebuildBody();
  void renderCurrentPage();
  void updateSketchOverlay();
  void updateSketchControls();
  void placeSketchControls();
  void buildSketchControls(QWidget* area);
  QCoro::Task<> fetchSketch(QString address);
  QWidget* buildNavigationBar();
  QWidget* buildDetailPanel();
  QWidget* buildInformationBar(double height);
  tixo::box::box_response::InformationPlacement informationPlacement() const;
  bool wide() const;
  void closeBox();

  BoxUserResponsePtr response_;
  BoxMainPtr box_;
  std::function<void()> onClose_;
  bool started_ = false;
  bool opened_ = false;
  bool editMode_ = false;
  bool sketchShow_ = true;
  bool switching_ = false;
  bool exporting_ = false;
  bool openingDocument_ = false;
  int sketchIndex_ = -1;
  std::optional<int> page_;
  QPdfDocument* pdf_ = nullptr;
  QByteArray documentBytes_;
  QHash<int, QImage> rendered_;
  QHash<QString, QImage> sketchPictures_;  // by address; null: being fetched or none

  QWidget* menuBar_ = nullptr;
  QHBoxLayout* menuRow_ = nullptr;
  QWidget* body_ = nullptr;
  BoxAnswerPageView* pageView_ = nullptr;
  QPointer<BoxPageArea> pageArea_;
  QPointer<QWidget> informationBar_;
  QPointer<SketchPainterLayer> sketchLayer_;
  QLabel* counter_ = nullptr;
  QWidget* sketchControls_ = nullptr;
  QAbstractButton* sketchNext_ = nullptr;
  QAbstractButton* sketchToggle_ = nullptr;
  QLabel* sketchAuthor_ = nullptr;
  QPointer<QWidget> busy_;
  bool lastWide_ = false;
  tixo::box::box_response::InformationPlacement lastPlacement_;
};
