#pragma once
// LayoutBoxFormView: filling in a form box (a box whose type contains
// "FORM") and sending the filled copy to one friend as a FORM_BOXMESSAGE.
// The form opens as a new box of the signed-in user ("[<me>]<title>", a new
// temporary code, now as its dates); its items are the form's fill-in
// fields over its stored background.
//
//   menu bar        "전송하기" ... Close
//   receiver panel  one tab "친구": the friend picker in single choice
//   page column     the document strip, the page (zoom, pan, pointer menu),
//                   page navigation
//
// No keyboard shortcuts, no loading of another background, no attribute
// column. The send checks the receiver and the required items, then stores
// the box message with the filled form response and drops the chat notices.

#include "box/editor/view/box_work_view.h"
#include "box/lists/box_friend_list.h"
#include "widgets/box_routes.h"

#include <QPointer>

class VekoTabController;

class LayoutBoxFormView : public BoxWorkView {
  Q_OBJECT
 public:
  static inline const QString kScreenName = tixo::shell::screenName<tixo::routes::BoxFormArgs>();
  // The snack when the form's approval information does not read.
  static constexpr char kApprovalUnreadable[] = "결재 정보를 읽을 수 없습니다.";

  LayoutBoxFormView(BoxMainPtr box, std::function<void()> onClose, QWidget* parent = nullptr,
                    KEY_INTERFACE_PROVIDER* keys = nullptr);
  ~LayoutBoxFormView() override;

  BoxMenuButton* sendButton() const { return send_; }
  BoxShareToFriendView* friendPicker() const { return picker_; }
  // The picker's settings for this form and user.
  QStringList excludedUserCodes() const;
  QStringList filteredUserTypes() const;
  // Starts the send (what the send button does).
  void pressSend();

 protected:
  void rebuild() override;
  void panelToggled() override;

 private:
  void buildMenuBar();
  void buildReceiverPanel();

  QWidget* leadingGap_ = nullptr;
  BoxMenuButton* send_ = nullptr;
  QWidget* pickerHost_ = nullptr;
  QPointer<BoxShareToFriendView> picker_;
  VekoTabController* tabs_ = nullptr;
  QWidget* receiverDivider_ = nullptr;
};
