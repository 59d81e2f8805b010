#pragma once
// The approval parts of the response check screen: the approve panel over
// the page ("승인" and "반려"), the handle that opens the next-approver
// picker, and the picker panel itself (the box friend picker, one choice,
// teachers only, without the chosen approvers, the owner and oneself).

#include "box/check/response_check_state.h"

#include <QPointer>
#include <QWidget>

class BoxShareToFriendView;

namespace tixo::box::box_check {

// A frosted panel: FCFCFE at 50 % with a 1-wide E0E0E0 border and its own
// radius per corner.
class ApprovalFrame : public QWidget {
  Q_OBJECT
 public:
  ApprovalFrame(double topLeft, double topRight, double bottomRight, double bottomLeft, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double tl_, tr_, br_, bl_;
};

// The approve panel: "승인" (red, runs approve_done) and "반려" (runs
// approve_reject), 24 of padding on each side of their labels.
QWidget* buildApprovePanel(ResponseCheckState* state, QWidget* parent);
// The tab at the page area's left edge that opens and closes the picker.
QWidget* buildNextApproverHandle(ResponseCheckState* state, QWidget* parent);

// buildAPPROVALTargetTreePanel: 331 wide; a header with the tree tabs, the
// embedded picker, the bottom bar. It lives as long as it is shown, across
// the screen's rebuilds, so the picker keeps its choice.
class ApprovalTargetPanel : public QWidget {
  Q_OBJECT
 public:
  ApprovalTargetPanel(ResponseCheckState* state, QWidget* parent);
  BoxShareToFriendView* picker() const { return picker_; }

 private:
  ResponseCheckState* state_;
  BoxShareToFriendView* picker_ = nullptr;
};

}  // namespace tixo::box::box_check
