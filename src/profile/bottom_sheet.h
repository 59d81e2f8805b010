#pragma once
// showVekoBottomSheet: any page as a full-window sheet that a fast downward
// drag closes (unless told otherwise). The sheet is the navigator's screen
// "VekoBottomSheet" (BottomSheetArgs, profile_routes.h); the page closes it
// by closing the top screen.

#include "profile/profile_routes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

// Completes when the sheet has closed.
QCoro::Task<> showVekoBottomSheet(QObject* context, QWidget* page, bool isExitDragDown = true);

class VekoBottomSheet : public QWidget {
  Q_OBJECT
 public:
  // A downward drag update of this many logical pixels closes the sheet.
  static constexpr double kCloseDelta = 25;

  VekoBottomSheet(QWidget* page, bool isExitDragDown, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::BottomSheetArgs& args);

  QWidget* page() const { return page_; }
  bool closesOnDrag() const { return isExitDragDown_; }
  // One vertical drag update (primary delta, positive downwards).
  void dragUpdate(double primaryDelta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> page_;
  bool isExitDragDown_;
  std::optional<QPointF> lastAt_;
};
