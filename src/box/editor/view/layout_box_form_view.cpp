/*
 * Lays out the form-filling screen on top of BoxWorkView and keeps its button and receiver panel
 * in step with the session. Opening the panel makes a new friend picker, whose callback stores the
 * chosen receiver in admin_.currentSelectionRTreeNodes and schedules a rebuild. pressSend() hands
 * the work to the session and lets rebuild() bring the button up to date. The builders have to run
 * before the first rebuild or panel toggle, because both use the widgets they create.
 */
#include "box/editor/view/layout_box_form_view.h"

#include "box/lists/box_friend_list.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_tab_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPanelWidth = 331;

// With isFormWritingMode set, the item layer leaves top-level approval items out of its list, so
// none of them is shown while the form is filled in.
MovableBoxScreen::Options formLayer() {
  MovableBoxScreen::Options o;
  o.isEditable = true;
  o.isFormWritingMode = true;
  return o;
}

}  // namespace

LayoutBoxFormView::LayoutBoxFormView(BoxMainPtr box, std::function<void()> onClose, QWidget* parent,
                                     KEY_INTERFACE_PROVIDER* keys)
    : BoxWorkView(BoxEditSession::Kind::formWrite, std::move(box), std::move(onClose), keys, formLayer(),
                  parent) {
  setObjectName(kScreenName);
  buildMenuBar();
  buildReceiverPanel();
  // Comes last in the constructor: rebuild() uses leadingGap_ and send_ without a null check.
  rebuildNow();
}

LayoutBoxFormView::~LayoutBoxFormView() = default;

void LayoutBoxFormView::buildMenuBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(60);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(0);
  // Starts at zero width; rebuild() widens it to the panel's width, which moves the send button to
  // the right of an open panel.
  leadingGap_ = new QWidget(bar);
  leadingGap_->setFixedWidth(0);
  row->addWidget(leadingGap_);
  row->addSpacing(16);
  send_ = new BoxMenuButton(tixo::box::box_editor_glyphs::Glyph::cloudUpload,
                            getLocalizedLabel(QStringLiteral("전송하기")), bar);
  connect(send_, &QAbstractButton::clicked, this, &LayoutBoxFormView::pressSend);
  row->addWidget(send_);
  row->addSpacing(10);
  row->addStretch(1);
  CustomButtonOptions close;
  close.function = [this] { exitEditEnvironment(); };
  row->addWidget(tixo::widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("close")),
                                                                 close, bar));
  row->addSpacing(16);
  root()->insertWidget(0, bar);
}

void LayoutBoxFormView::pressSend() {
  holder_.boxDebugPrint(QStringLiteral("onTAB 전송하기!2"));
  // The same two conditions decide in rebuild() whether the button is available, but pressSend()
  // is public and can be called without the button.
  if (!session_->hasPage() || !session_->pdf().isOpen()) {
    holder_.boxDebugPrint(
        QStringLiteral("current_page: %1 pdfController: %2")
            .arg(session_->hasPage() ? QStringLiteral("set") : QStringLiteral("null"))
            .arg(session_->pdf().isOpen() ? QStringLiteral("set") : QStringLiteral("null")));
    return;
  }
  tixo::detach(session_->sendForm(), QStringLiteral("form send"));
  // The send runs detached, so this pass reads isSending() again right away rather than when the
  // send ends.
  rebuildNow();
}

// A PRIVATE form without approval excludes nobody, so users may pick themselves. In the other
// cases the signed-in user's own code is excluded, or nothing when nobody is signed in.
QStringList LayoutBoxFormView::excludedUserCodes() const {
  const BoxMainPtr& form = session_->givenBox();
  if (form && form->type.contains(QStringLiteral("PRIVATE")) && !form->hasApproval) return {};
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  return me ? QStringList{me->userCode} : QStringList{};
}

// PRIVATE is tested first and regardless of approval. A PRIVATE form with approval thus gives an
// empty type list here, while excludedUserCodes() still returns the user's own code. Without a
// form the last line applies.
QStringList LayoutBoxFormView::filteredUserTypes() const {
  const BoxMainPtr& form = session_->givenBox();
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  if (form && form->type.contains(QStringLiteral("PRIVATE"))) return {};
  if (me && me->userType == QLatin1String("1") && form && !form->hasApproval) return {};
  return {QStringLiteral("2"), QStringLiteral("3")};
}

void LayoutBoxFormView::buildReceiverPanel() {
  auto* column = new QVBoxLayout(receiverSlot());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QStringList labels = {getLocalizedLabel(QStringLiteral("friend"))};
  tabs_ = new VekoTabController(1, 0, this);
  // A change of tab drops the receiver picked so far.
  connect(tabs_, &VekoTabController::currentChanged, this,
          [this] { admin_.currentSelectionRTreeNodes.clear(); });
  auto* header = new QWidget(receiverSlot());
  header->setFixedHeight(44);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(tixo::widgets::custom_tab::buildCustomTabBar(labels, tabs_, 12, kPanelWidth, header));
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  pickerHost_ = new QWidget(receiverSlot());
  auto* hostColumn = new QVBoxLayout(pickerHost_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pickerHost_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* strip = new QWidget(receiverSlot());
  strip->setFixedHeight(32);
  column->addWidget(strip);
  receiverDivider_ = VekoDivider::divider_w1grey_forever();
  receiverDivider_->hide();
  // The divider sits in the outer row beside the slot, not inside it, so panelToggled() has to
  // show and hide it separately.
  row()->insertWidget(1, receiverDivider_);
}

void LayoutBoxFormView::panelToggled() {
  receiverDivider_->setVisible(isPanelOpen());
  // A reopened panel starts with no friend picked.
  if (picker_) picker_->deleteLater();
  // deleteLater() keeps the old picker alive until the event loop runs; clearing the pointer makes
  // friendPicker() return null at once.
  picker_.clear();
  if (!isPanelOpen()) return;
  if (const BoxMainPtr& form = session_->givenBox()) {
    try {
      form->getApprovalInfo();
    } catch (const std::exception& e) {
      // The picker still opens (the form counts as one with approval when it
      // holds an approval item); the user learns that the chain is unread.
      tixoDebugBOX(QStringLiteral("LayoutBoxFormView getApprovalInfo: ") + QString::fromUtf8(e.what()));
      tixo::widgets::showSnackBar(this, QString::fromUtf8(kApprovalUnreadable));
    }
  }
  BoxShareToFriendView::Options options;
  options.filteredUserTypeCodeList = filteredUserTypes();
  // The picker's callback goes through this guard, because a captured plain pointer would dangle
  // if the view were destroyed first.
  QPointer<LayoutBoxFormView> guard(this);
  picker_ = new BoxShareToFriendView(
      true, excludedUserCodes(),
      [guard](const tixo::Json& result) {
        // A result that is not an object leaves the earlier selection as it was.
        if (!guard || !result.is_object()) return;
        const UserPtr me = tixo::models::model_hooks::loggedInUser();
        tixo::Json entry = tixo::Json::object();
        entry["groupcode"] = (me ? me->groupCode : QStringLiteral("0")).toStdString();
        entry["roomcode"] = nullptr;
        entry["checked"] = false;
        entry["userlist"] = result.value("usercodes", tixo::Json::array());
        // Assigns rather than appends, so a new choice replaces the previous receiver entry.
        guard->admin_.currentSelectionRTreeNodes = {entry};
        guard->scheduleRebuild();
      },
      getLocalizedLabel(QStringLiteral("전달대상 선택")), false, true, options, pickerHost_);
  pickerHost_->layout()->addWidget(picker_);
}

void LayoutBoxFormView::rebuild() {
  const bool page = session_->hasPage() && session_->pdf().isOpen();
  // The gap needs an open panel and a width above 739: at 740 it is 331 wide, at 739 it is 0.
  leadingGap_->setFixedWidth(isPanelOpen() && width() > 739 ? kPanelWidth : 0);
  send_->setAvailable(page && !session_->isSending());
}
