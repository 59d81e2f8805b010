/*
 * Builds the widgets through which an approver acts: the frame with the two decision buttons, the
 * handle tab, and the panel that embeds the friend picker. They decide nothing themselves; a tap
 * or a picker report is passed to the ResponseCheckState, held in a QPointer so that a callback
 * arriving after the state has gone does nothing. The handle and the picker panel read the state
 * while they are built, so both need a non-null one, and what they read then stays as it was. The
 * parent passed in owns each widget.
 */
#include "box/check/approval_panels.h"

#include "box/check/approval_rules.h"
#include "box/check/check_panels.h"
#include "box/lists/box_friend_list.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::box::box_check {

namespace {

const QColor kGround(0xFC, 0xFC, 0xFE);
const QColor kGreyE0(0xE0, 0xE0, 0xE0);
constexpr int kPanelWidth = 331;

// Walks the outline clockwise from the end of the top left corner. Qt counts angles
// counter-clockwise from three o'clock, so each corner sweeps -90. Radii are first cut to half the
// shorter side so that neighbouring arcs cannot overlap: 50, 0, 25, 50 on a rectangle 200 wide and
// 59 high become 29.5, 0, 25, 29.5. A radius of 0 leaves a square corner. Neither side may be
// negative, since std::clamp needs an upper bound of at least 0.
QPainterPath roundedPath(const QRectF& r, double tl, double tr, double br, double bl) {
  const auto clampR = [&](double v) { return std::clamp(v, 0.0, std::min(r.width(), r.height()) / 2); };
  tl = clampR(tl);
  tr = clampR(tr);
  br = clampR(br);
  bl = clampR(bl);
  QPainterPath p;
  p.moveTo(r.left() + tl, r.top());
  p.lineTo(r.right() - tr, r.top());
  p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  p.lineTo(r.right(), r.bottom() - br);
  p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  p.lineTo(r.left() + bl, r.bottom());
  p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  p.lineTo(r.left(), r.top() + tl);
  p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  p.closeSubpath();
  return p;
}

// The tab of the picker handle: rounded on its right, an arrow inside.
class HandleTab : public QWidget {
 public:
  // The arrow's direction is fixed here; showing the other one takes a new tab.
  HandleTab(bool pointsLeft, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), left_(pointsLeft), onTap_(std::move(onTap)) {
    setFixedSize(24, 64);
    setCursor(Qt::PointingHandCursor);
    // The tab paints only an arrow, so this is the one text that assistive tools can read from it.
    setAccessibleName(getLocalizedLabel(QStringLiteral("approval_in_progress")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1-wide border on whole pixels; the further pixel at the right and
    // bottom makes room for the shadow. At 24 wide the body ends at 22.5 and its shifted copy at
    // 23.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -1.5, -1.5);
    // The shadow goes first so that the opaque body covers all but its shifted edge.
    p.setPen(QPen(QColor(0, 0, 0, 25), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(r.translated(1, 1), 0, 10, 10, 0));
    p.setPen(QPen(QColor(0xBA, 0xBA, 0xBA), 1));
    p.setBrush(kGround);
    p.drawPath(roundedPath(r, 0, 10, 10, 0));
    const QPixmap arrow =
        checkIcon(left_ ? QStringLiteral("arrow_left") : QStringLiteral("arrow_right"), Qt::black, 24);
    // Naming the whole pixmap as the source scales it to 24 x 24 whatever its pixel size; the top
    // lies at (64 - 24) / 2 = 20.
    p.drawPixmap(QRectF(0, (height() - 24) / 2.0, 24, 24), arrow, QRectF(arrow.rect()));
  }
  // A tap counts on release and only inside the tab, so dragging off before letting go cancels it.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  bool left_;
  std::function<void()> onTap_;
};

}  // namespace

ApprovalFrame::ApprovalFrame(double topLeft, double topRight, double bottomRight, double bottomLeft,
                             QWidget* parent)
    : QWidget(parent), tl_(topLeft), tr_(topRight), br_(bottomRight), bl_(bottomLeft) {
  // Without this a background could be filled in behind the rounded corners and the half-opaque
  // ground, hiding the page.
  setAttribute(Qt::WA_TranslucentBackground);
}

void ApprovalFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Works on a copy, because HandleTab uses the same colour at full opacity.
  QColor ground = kGround;
  ground.setAlphaF(0.5);
  p.setPen(QPen(kGreyE0, 1));
  p.setBrush(ground);
  p.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tl_, tr_, br_, bl_));
}

QWidget* buildApprovePanel(ResponseCheckState* state, QWidget* parent) {
  auto* frame = new ApprovalFrame(50, 0, 25, 50, parent);
  frame->setObjectName(QStringLiteral("approvePanel"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(0);
  QPointer<ResponseCheckState> s(state);
  CustomButtonOptions approve;
  approve.buttonColor = QColor(0xFF, 0, 0);
  approve.padding = QMargins(24, 0, 24, 0);
  // approve_done is a coroutine, so it is detached here; approve_reject below detaches its own
  // work and is called plainly.
  approve.function = [s] {
    if (s) tixo::detach(s->approve_done(), QStringLiteral("approve_done"));
  };
  CustomButton* ok = widgets::custom_button::buildCustomButton(
      getLocalizedLabel(QStringLiteral("approve_action")), approve, frame);
  ok->setObjectName(QStringLiteral("approveButton"));
  row->addWidget(ok);
  row->addSpacing(10);
  CustomButtonOptions reject;
  reject.padding = QMargins(24, 0, 24, 0);
  reject.function = [s] {
    if (s) s->approve_reject();
  };
  CustomButton* no = widgets::custom_button::buildCustomButton(
      getLocalizedLabel(QStringLiteral("reject_action")), reject, frame);
  no->setObjectName(QStringLiteral("rejectButton"));
  row->addWidget(no);
  // Takes the size the row asks for at once, so the frame measures right even when no layout holds
  // it.
  frame->adjustSize();
  return frame;
}

QWidget* buildNextApproverHandle(ResponseCheckState* state, QWidget* parent) {
  QPointer<ResponseCheckState> s(state);
  auto* tab = new HandleTab(
      state->showApprovalTargetPanel,
      [s] {
        if (s) s->toggleApprovalTargetPanel();
      },
      parent);
  tab->setObjectName(QStringLiteral("nextApproverHandle"));
  return tab;
}

ApprovalTargetPanel::ApprovalTargetPanel(ResponseCheckState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("approvalTargetPanel"));
  setFixedWidth(kPanelWidth);
  // The white of the palette is painted only with this set.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* head = new QWidget(this);
  head->setFixedHeight(44);
  head->setAutoFillBackground(true);
  QPalette hp = head->palette();
  QColor strip = kGreyE0;
  // At 30 % over the panel's white the grey comes out near F6F6F6. The bottom bar takes the same
  // palette, so both strips change together.
  strip.setAlphaF(0.3);
  hp.setColor(QPalette::Window, strip);
  head->setPalette(hp);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(16, 0, 0, 0);
  // Without tree tabs the header stays as an empty strip of the same height.
  if (!state->treeTabs.isEmpty()) {
    auto* controller = new VekoTabController(int(state->treeTabs.size()), 0, head);
    headRow->addWidget(
        widgets::custom_tab::buildCustomTabBar(state->treeTabs, controller, 12, std::nullopt, head), 0,
        Qt::AlignBottom);
  }
  headRow->addStretch(1);
  col->addWidget(head);
  col->addWidget(VekoDivider::divider_h1grey_forever());
  BoxShareToFriendView::Options options;
  options.filteredUserTypeCodeList = {QStringLiteral("2"), QStringLiteral("3")};
  QPointer<ResponseCheckState> s(state);
  // The excluded codes are taken once, here; an approver added later does not reach a picker that
  // is already open.
  picker_ = new BoxShareToFriendView(
      true, state->approvalPickerExcludedCodes(),
      [s](const tixo::Json& result) {
        if (s) s->onApprovalTargetSelected(result);
      },
      getLocalizedLabel(box_approval::kPickerTitle), false, true, options, this);
  // The only stretch in the column: the picker takes all the height that the strips and dividers
  // leave.
  col->addWidget(picker_, 1);
  col->addWidget(VekoDivider::divider_h1grey_forever());
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(32);
  bottom->setAutoFillBackground(true);
  bottom->setPalette(hp);
  col->addWidget(bottom);
}

}  // namespace tixo::box::box_check
