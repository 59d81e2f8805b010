#pragma once
// _LayoutBoxResponseCheckViewState: the one state of the response check
// screen, where the sender of a box (its approvers and, within the access
// rule, other members) reviews the answers: the receivers, the chosen
// tabs, the answer on screen and its author, the approval turn, the page
// on screen and its fit, the sketches of that page, the view flags.
//
// It holds no widgets: the screen (LayoutBoxResponseCheckView) builds its
// frame from these fields and rebuilds on changed(); tests drive it alone.
// The box holder (BOX_INTERFACE_PROVIDER) is borrowed: the screen opens a
// copy of the box there, lays the chosen answer's values over that copy's
// items (never over the pooled box) and keeps the page's sketches there.
// The background document is the state's own QPdfDocument.

#include "box/check/check_rules.h"
#include "box/model/model_box_main.h"
#include "models/model_chat_message.h"
#include "models/model_user.h"
#include "state/box_interface_provider.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPdfDocument>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ADMIN_CENTRAL_PROVIDER;

class _LayoutBoxResponseCheckViewState : public QObject {
  Q_OBJECT
 public:
  struct Params {
    std::function<void()> onClose;
    BoxMainPtr boxMain;
    QStringList treeTabs;  // the opener's receiver-tab labels
    bool allowResponseList = false;
  };

  explicit _LayoutBoxResponseCheckViewState(Params params, QObject* parent = nullptr);
  // Empties the receiver selection and the sketch list (the disposal).
  ~_LayoutBoxResponseCheckViewState() override;

  // The start-up: the holders, the tabs, the view mode, the box opened in
  // the box holder (a copy, without notifying).
  void initState();
  // After the first frame: the owner's answers from the server, the pool
  // refresh, the background document, preview mode, and for a form box its
  // owner's answer.
  QCoro::Task<> afterFirstFrame();
  // Opens the first answer of one member's list under the access rule (an
  // empty list only closes the answer on screen). The dialog's context.
  QCoro::Task<> openBoxUserResponse(QList<BoxUserResponsePtr> responses);
  // Enters page n (beyond the count: page 1).
  void onPdfPageChanged(int n);
  // The page area's size at the last layout: refits when it changed.
  void setPageArea(QSizeF area);
  // Fits the page on screen into the stored page area.
  void setPageSizeDat();
  // The bottom bar's arrows: wrap at both ends.
  void goNextPage();
  void goPreviousPage();
  // The menu bar.
  void toggleStatusView();
  void refreshPressed();
  void closeBox();
  void exitEditEnvironment();
  // The sketch controls.
  void sketch_switch();
  void sketchshow_switch();
  // A sketch was saved in painting mode.
  void sketchesSaved();
  // The page's sketches were read again on leaving painting mode: after a
  // save the page shows the signed-in user's sketch of it (else the choice
  // as it stands), with its controls.
  void sketchesReloaded();
  // A content tab chosen.
  void setContentTabIndex(int index);
  void setTreeTabIndex(int index);

  // --- the approval workflow (approval_workflow.cpp) ---
  // The approval step of the signed-in approver ("승인"); completes when
  // the step is done (the notices still going out).
  QCoro::Task<> approve_done();
  // The rejection ("반려"): returns at once, the rest runs on its own.
  void approve_reject();
  // The same, completing when the rejection's writes and its notice are
  // under way.
  QCoro::Task<> approve_rejectAwaited();
  // Records the message in the support user's one-to-one room with each
  // code and announces it there; returns at once.
  void sendMessageByGuard(QStringList userCodes, ChatMessagePtr message);
  QCoro::Task<> sendMessageByGuardAwaited(QStringList userCodes, ChatMessagePtr message);
  // The next-approver picker's report ({"usercodes": [keys]}; null ignored).
  void onApprovalTargetSelected(const tixo::Json& result);
  // Who the next-approver picker leaves out: the chosen approvers, the
  // owner, the signed-in user.
  QStringList approvalPickerExcludedCodes() const;
  // The position of the slot the signed-in approver signs now; -1 when it
  // is not his turn.
  int approvalSlotOnTurn() const;
  // Whether the next-approver picker's handle shows over the page, and the
  // picker panel beside it.
  bool showsNextApproverHandle() const;
  bool showsApprovalTargetPanel() const;
  void toggleApprovalTargetPanel();

  // --- reads for the screen ---
  const Params& params() const { return params_; }
  const BoxMainPtr& boxMain() const { return params_.boxMain; }
  BOX_INTERFACE_PROVIDER& boxInterface() const { return *BOX_INTERFACE; }
  QPdfDocument* pdfDocument() const { return pdfDocument_; }
  int pageCount() const;
  // The labels of contentTabs, the page tab's being pageTabLabel.
  QStringList contentTabLabels() const;
  bool isPageTabSelected() const { return contentTabIndex == contentTabs.size() - 1; }
  tixo::box::box_check::ContentTab selectedContentRole() const;
  // The sketch address for the page on screen (empty: none), the user it
  // belongs to and whether it is shown.
  QString sketchUrl() const;
  bool isDesktop() const;
  void setDesktop(bool on) { desktop_ = on; }
  void setSubWindow(bool on) { subWindow_ = on; }
  bool isSubWindow() const { return subWindow_; }
  // The widget refusal dialogs open over.
  void setDialogContext(QWidget* w) { dialogContext_ = w; }

  // --- fields, by the names the screen's parts share ---
  ADMIN_CENTRAL_PROVIDER* ADCP = nullptr;
  BOX_INTERFACE_PROVIDER* BOX_INTERFACE = nullptr;
  bool isMyBox = false;
  QStringList treeTabs;
  QList<tixo::box::box_check::ContentTab> contentTabs;
  int contentTabIndex = 0;
  int treeTabIndex = 0;
  QString pageTabLabel = tixo::box::box_check::kPageTabLabel;
  std::optional<int> current_PageNumber;
  int default_PageNumber = 1;
  std::optional<QSizeF> current_page;  // size of the page on screen, in points
  std::optional<QSizeF> pageConstraints;
  QPointF pdfOffset;
  double scaleratio = 1.0;
  double pageWidth = 0;
  double pageHeight = 0;
  double pdfRatio = 1.0;
  double viewRatio = 1.0;
  bool isProcessing = false;
  bool isFormBox = false;
  UserPtr GUARD;
  bool isExporting = false;
  bool showTreePanel = false;
  bool isStatusView = false;
  bool isOpeningDocument = false;
  QByteArray pdfFileData;  // the background's bytes, for the exports
  BoxUserResponsePtr selectedResponse;
  UserPtr selectedResponseUser;
  bool isMyApprovalTurn = false;
  QString nextApproverCode = QStringLiteral("UNDEFINED");
  QString currentApproverCode = QStringLiteral("UNDEFINED");
  bool isApprovalViewer = false;
  bool isForwardTarget = false;
  int sketchIndex = -1;
  UserPtr sketchUser;
  bool isSketchShow = true;
  double lastPageAreaWidth = -1;
  double lastPageAreaHeight = -1;
  bool showApprovalTargetPanel = false;
  bool isStatusChartExpanded = true;
  bool closed = false;  // the screen was left from its menu bar
  bool sketchSavedWhilePainting = false;

 Q_SIGNALS:
  // Rebuild the screen.
  void changed();

 private:
  QCoro::Task<> openDocument();
  void refreshSketchChoice();
  void markRead(const BoxUserResponsePtr& response, const QString& status);
  User signedIn() const;
  // The approval step's parts.
  QCoro::Task<> approveSteps();
  QCoro::Task<> passOn(BoxMainPtr box, ApprovalInfo info, QStringList picked);
  QCoro::Task<> refreshBoxFromServer(BoxMainPtr box);
  // Sends the text as the support user's box notice to the codes.
  QCoro::Task<> notifyByGuard(QStringList codes, QString text);
  void finishApprovalStep(const QString& description);

  Params params_;
  QPointer<QPdfDocument> pdfDocument_;
  QPointer<QWidget> dialogContext_;
  bool desktop_ = true;
  bool subWindow_ = false;
};

using ResponseCheckState = _LayoutBoxResponseCheckViewState;
