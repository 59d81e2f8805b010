/*
 * Loads one invitation, lets the signed-in user accept it and shows the server's verdict. The
 * flags and words held by the page are its whole state: the two coroutines change them and then
 * call rebuild(), which draws either a fresh invitation view or the fixed result view. The
 * constructor draws once with nothing loaded and then starts the load, whose answer supplies the
 * invitation that the button needs. Both coroutines can outlive the page while they wait, so they
 * hold a QPointer to it and test that before touching members again.
 */
#include "membership/invitation_accept_page.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "membership/invitation_api.h"
#include "membership/invitation_input_form.h"
#include "membership/invitation_visuals.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_hooks.h"
#include "membership/membership_icons.h"
#include "models/model_user_hooks.h"
#include "state/model_room_pool.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tixo::membership {

namespace accept_words {

// An error word wins over the status: error "EXPIRED" with status "PENDING" gives the expired
// text. An unknown word, or neither value present, falls through to the waiting text, which is
// also what the page shows before its load has answered.
QString information(const std::optional<QString>& errorWord, const std::optional<QString>& status) {
  const std::optional<QString>& word = errorWord ? errorWord : status;
  const QString w = word.value_or(QString());
  if (w == QLatin1String("INVALID_ID")) return getLocalizedLabel(QStringLiteral("유효하지 않은 요청입니다."));
  if (w == QLatin1String("PENDING"))
    return getLocalizedLabel(QStringLiteral("보류 중인 초대장입니다. 초대자에게 확인하세요."));
  if (w == QLatin1String("CLOSED")) return getLocalizedLabel(QStringLiteral("종료된 초대장입니다."));
  if (w == QLatin1String("EXPIRED")) return getLocalizedLabel(QStringLiteral("유효기간이 만료되었습니다."));
  return getLocalizedLabel(QStringLiteral("waiting_message"));
}

// The flag and the return value answer different questions. {"error":null} sets the flag and
// returns nothing, so the caller clears its error word; {"status":"x"} leaves the flag false, so
// the caller keeps the word it had.
std::optional<QString> loadError(const QByteArray& body, bool* isSet) {
  *isSet = false;
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(body);
  if (!doc.ok()) {
    *isSet = true;
    return QStringLiteral("INVALID_RESPONSE");
  }
  const tixo::JsonView root = doc.root();
  if (!root.isMap() || !root.contains("error")) return std::nullopt;
  *isSet = true;
  const tixo::JsonView value = root["error"];
  if (value.isNull()) return std::nullopt;
  if (value.isString()) return value.string();
  return QStringLiteral("INVALID_RESPONSE");
}

// An empty result matters to the caller: acceptInvitationProcess() hides the badge when there is
// no text for the word.
QString resultText(const std::optional<QString>& word) {
  const QString w = word.value_or(QString());
  if (w == QLatin1String("ACCEPT_INVITATION"))
    return getLocalizedLabel(QStringLiteral("초대를 수락했습니다."));
  if (w == QLatin1String("ALREADY_EXISTED"))
    return getLocalizedLabel(QStringLiteral("이미 참여 중인 그룹/채팅방입니다."));
  if (w == QLatin1String("INVALID_REQUEST"))
    return getLocalizedLabel(QStringLiteral("앗! 잘못된 요청입니다. 초대장을 다시 요청해보세요~"));
  return QString();
}

}  // namespace accept_words

// The verdict's badge: a circle whose radius grows from 24 to 64 over 1.5 s
// on an elastic curve, with a check mark (8 to 80 over 3 s) or a chat bubble.
class AcceptBadge final : public QWidget {
 public:
  static constexpr int kSide = 140;
  explicit AcceptBadge(QWidget* parent) : QWidget(parent), frames_(new tixo::Timer(this)) {
    setFixedSize(kSide, kSide);
    frames_->setInterval(tixo::Millis(16));
    connect(frames_, &tixo::Timer::timeout, this, [this] {
      update();
      // The check mark is the slower of the two animations, so the frames run for its full 3 s.
      // The last update has been requested by then, and it paints the final sizes.
      if (elapsed() >= 3000) frames_->stop();
    });
  }
  // Can be called again: the new start time replays the animation from its first frame. The direct
  // update() paints at once instead of waiting for the first tick.
  void start(bool accepted) {
    accepted_ = accepted;
    started_ = tixo::clock::monotonicMs();
    frames_->start();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is drawn until start() has set a time, so a badge that was never started stays
    // blank.
    if (started_ < 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 t = elapsed();
    const QEasingCurve elastic(QEasingCurve::OutElastic);
    // Progress is capped at 1, so the circle rests at 24 + 40 = 64 from 1500 ms on while the check
    // mark keeps growing. The elastic curve passes its end value before it settles, so the radius
    // is briefly larger than 64.
    const qreal radius = 24 + 40 * elastic.valueForProgress(qMin(1.0, t / 1500.0));
    const QPointF c(kSide / 2.0, kSide / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(accepted_ ? QColor::fromRgba(widgets::lib_veko_ui::kVekoMainColor) : QColor(0x9E, 0x9E, 0x9E));
    p.drawEllipse(c, radius, radius);
    if (accepted_) {
      const int mark = int(8 + 72 * elastic.valueForProgress(qMin(1.0, t / 3000.0)));
      p.drawPixmap(QPointF(c.x() - mark / 2.0, c.y() - mark / 2.0),
                   tintedIcon(QStringLiteral("check"), Qt::white, mark));
    } else {
      // The bubble's side equals the circle's radius, so it follows the same curve and ends at 64
      // inside a circle 128 wide.
      const int mark = int(radius);
      p.drawPixmap(QPointF(c.x() - mark / 2.0, c.y() - mark / 2.0),
                   tintedIcon(QStringLiteral("chat_bubble"), Qt::white, mark));
    }
  }

 private:
  qint64 elapsed() const { return started_ < 0 ? 0 : tixo::clock::monotonicMs() - started_; }
  tixo::Timer* frames_;
  // Monotonic start time in milliseconds; a negative value means not started.
  qint64 started_ = -1;
  bool accepted_ = true;
};

// The column, the stack and the result view must exist before rebuild(), which inserts the bar
// into the column and the invitation view into the stack. The result view is built once and kept,
// whereas the invitation view is replaced on each redraw.
RoomInvitationAcceptPage::RoomInvitationAcceptPage(QString requestId, QWidget* parent)
    : QWidget(parent), requestId_(std::move(requestId)) {
  setObjectName(QStringLiteral("RoomInvitationAcceptPage"));
  setAutoFillBackground(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  views_ = new QStackedWidget(this);
  column_->addWidget(views_, 1);

  resultView_ = new QWidget(views_);
  auto* r = new QVBoxLayout(resultView_);
  r->addStretch(1);
  badge_ = new AcceptBadge(resultView_);
  r->addWidget(badge_, 0, Qt::AlignHCenter);
  resultMain_ = new QLabel(resultView_);
  resultMain_->setObjectName(QStringLiteral("accept_result"));
  resultMain_->setFont(widgets::lib_veko_ui::vekoFont(20, QFont::Bold));
  resultMain_->setAlignment(Qt::AlignCenter);
  resultMain_->setWordWrap(true);
  r->addWidget(resultMain_);
  auto* closing = new QLabel(getLocalizedLabel(accept_words::kClosingSoon), resultView_);
  closing->setObjectName(QStringLiteral("accept_closing"));
  closing->setAlignment(Qt::AlignCenter);
  closing->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
  r->addWidget(closing);
  r->addStretch(2);
  views_->addWidget(resultView_);
  rebuild();
  tixo::detach(loadRequestInfo(), QStringLiteral("RoomInvitationAcceptPage.loadRequestInfo"));
}

RoomInvitationAcceptPage::~RoomInvitationAcceptPage() = default;

QString RoomInvitationAcceptPage::informationText() const {
  return accept_words::information(errorWord_,
                                   invitation_ ? std::optional<QString>(invitation_->status) : std::nullopt);
}

// With no invitation the line is the page's only message, so it is shown while loading and after a
// failed load. An open invitation needs no explanation and hides it.
bool RoomInvitationAcceptPage::showsInformation() const {
  return !invitation_ || invitation_->status != RoomInvitation::kOpen;
}

bool RoomInvitationAcceptPage::showsButton() const { return invitation_ != nullptr; }

QString RoomInvitationAcceptPage::buttonText() const {
  return getLocalizedLabel(processing_ ? QStringLiteral("invitation_approving")
                                       : QStringLiteral("accept_invitation"));
}

QString RoomInvitationAcceptPage::resultText() const { return accept_words::resultText(resultWord_); }

// Needs a loaded invitation, which rebuild() checks before calling, and a current loaded_, which
// becomes the card's first parent. The group may still be null; its name is then left empty. A
// description made only of spaces gets no label.
void RoomInvitationAcceptPage::buildCard(QVBoxLayout* into) {
  auto* card = new InvitationBackdrop(QStringLiteral("qr"), false, loaded_);
  card->setObjectName(QStringLiteral("accept_card"));
  card->setFixedWidth(320);
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(14, 14, 14, 18);
  v->setSpacing(12);
  v->addWidget(brandHeader(Qt::black, card));
  v->addWidget(new QrCodeBox(invitation_->qrUrl, 200, card), 0, Qt::AlignHCenter);
  auto* name = new QLabel(group_ ? group_->groupName : QString(), card);
  name->setObjectName(QStringLiteral("accept_group_name"));
  name->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  v->addWidget(name);
  if (invitation_->description && !invitation_->description->trimmed().isEmpty()) {
    auto* description = new QLabel(QLatin1Char('"') + *invitation_->description + QLatin1Char('"'), card);
    QFont f = widgets::lib_veko_ui::vekoFont(14, QFont::Bold);
    f.setItalic(true);
    description->setFont(f);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    v->addWidget(description);
  }
  auto* validity = new QLabel(validityLine(invitation_->expiresAt), card);
  validity->setAlignment(Qt::AlignCenter);
  validity->setFont(widgets::lib_veko_ui::vekoFont(13));
  v->addWidget(validity);
  into->addWidget(card, 0, Qt::AlignHCenter);
}

// Redraws the page from its fields, so state has to be changed before the call, not after it. It
// ends with changed() on both paths.
void RoomInvitationAcceptPage::rebuild() {
  const QString title = getLocalizedLabel(isGroupInvitation_ ? QStringLiteral("group_invitation")
                                                             : QStringLiteral("chatroom_invitation"));
  // The bar is replaced only when the title differs. The page starts with the chat room title, and
  // a loaded invitation to a whole group switches it to the group title.
  if (!bar_ || title != title_) {
    title_ = title;
    retireWidget(bar_);
    bar_ = new VekoNavigationBar(VekoAppBarType::setting, title_, {}, this);
    column_->insertWidget(0, bar_);
  }
  // Once done, the invitation view is left as it is and only the result view is brought forward.
  if (done_) {
    resultMain_->setText(resultText());
    views_->setCurrentWidget(resultView_);
    Q_EMIT changed();
    return;
  }
  // The button's own click can lead here through acceptInvitationProcess(), and that button sits
  // inside this view. The old view is therefore taken out of the stack and handed to
  // retireWidget() instead of being deleted on the spot.
  if (loaded_) {
    views_->removeWidget(loaded_);
    retireWidget(loaded_);
  }
  loaded_ = new QWidget(views_);
  auto* outer = new QVBoxLayout(loaded_);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(loaded_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(16, 24, 16, 0);
  v->setSpacing(0);
  v->addStretch(1);
  if (invitation_) buildCard(v);
  information_ = new QLabel(informationText(), body);
  information_->setObjectName(QStringLiteral("accept_information"));
  information_->setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
  information_->setStyleSheet(QStringLiteral("color: #505050;"));
  information_->setAlignment(Qt::AlignCenter);
  information_->setWordWrap(true);
  information_->setVisible(showsInformation());
  v->addSpacing(16);
  v->addWidget(information_);
  v->addSpacing(24);
  CustomButtonOptions options;
  // While an acceptance is running the new button gets no handler, so a second tap does nothing.
  if (!processing_)
    options.function = [this] {
      tixo::detach(acceptInvitationProcess(), QStringLiteral("RoomInvitationAcceptPage.accept"));
    };
  if (tixo::platform::isMobile()) options.padding = QMargins(15, 0, 15, 0);
  button_ = widgets::custom_button::buildCustomButton(buttonText(), options, body);
  button_->setObjectName(QStringLiteral("accept_button"));
  button_->setFixedSize(256, 48);
  button_->setVisible(showsButton());
  v->addWidget(button_, 0, Qt::AlignHCenter);
  v->addSpacing(128);
  v->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll);
  // Inserting before the current widget leaves the current one showing, and the result view is
  // already in the stack. The explicit switch below is what brings the new view forward.
  views_->insertWidget(0, loaded_);
  views_->setCurrentWidget(loaded_);
  Q_EMIT changed();
}

// Answers other than 200, 400 and 403 change nothing, so the page keeps showing what it showed
// before the call.
QCoro::Task<> RoomInvitationAcceptPage::loadRequestInfo() {
  QPointer<RoomInvitationAcceptPage> self(this);
  const QString id = requestId_;
  try {
    InvitationClient client;
    auto loading = client.getInvitation(id);
    const tixo::api::HttpResult answer = co_await loading;
    if (!self) co_return;
    if (answer.status == 200) {
      RoomInvitationPtr invitation = readInvitation(answer);
      GroupMainPtr group;
      bool member = false;
      // A group found among the user's own marks the user as a member, and the member form is
      // skipped later. Otherwise the group comes from the answer's "groupinfo", and stays null if
      // that is not an object.
      const QList<GroupMainPtr> mine = VEKO_INTERFACE_INSTANCE().getUserGroup(invitation->groupCode);
      if (!mine.isEmpty() && mine.first()) {
        group = mine.first();
        member = true;
      } else {
        const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(answer);
        const tixo::JsonView info = doc.root()["groupinfo"];
        if (info.isMap()) group = GroupMain::fromJson(info);
      }
      // The fields are assigned only after all reading has succeeded, so an exception while
      // reading leaves the page's earlier state whole. There is no wait between here and
      // rebuild(), so the page needs no second check.
      invitation_ = invitation;
      group_ = group;
      isMember_ = member;
      isGroupInvitation_ = invitation->isWholeGroup();
      RoomInvitationPoolProvider::instance().addOrUpdateInvite(invitation);
      rebuild();
    } else if (answer.status == 400 || answer.status == 403) {
      bool set = false;
      const std::optional<QString> word = accept_words::loadError(answer.body, &set);
      if (set) {
        errorWord_ = word;
        errorSet_ = true;
      }
      rebuild();
    }
  } catch (const std::exception& e) {
    // The page may already be gone when the request throws, so this handler only logs and uses no
    // member.
    tixoDebugPrint(QStringLiteral("초대장을 불러오지 못했습니다: ") + QString::fromUtf8(e.what()));
  }
}

// Each early exit clears processing_ and rebuilds while the page lives; otherwise the button would
// stay without a handler.
QCoro::Task<> RoomInvitationAcceptPage::acceptInvitationProcess() {
  if (processing_ || !invitation_) co_return;
  QPointer<RoomInvitationAcceptPage> self(this);
  processing_ = true;
  rebuild();
  // Local copies keep this attempt on one group and one invitation across the waits, even if a new
  // load replaces the fields meanwhile.
  const GroupMainPtr group = group_;
  const RoomInvitationPtr invitation = invitation_;
  if (!group) {
    processing_ = false;
    rebuild();
    co_return;
  }
  const QString me = models::model_hooks::loggedInUser()->userCode;
  if (me.isEmpty() || me == QLatin1String("0")) {
    // An acceptance names the signed-in member; nobody is signed in yet.
    auto notice = showNotice(this, getLocalizedLabel(QStringLiteral("alert")),
                             QStringLiteral("로그인이 필요합니다. 로그인한 뒤 초대장을 다시 열어주세요."));
    co_await notice;
    if (!self) co_return;
    processing_ = false;
    rebuild();
    co_return;
  }
  std::optional<tixo::Json> information;
  if (!isMember_) {
    const QString type = invitation->userType.isEmpty() ? QStringLiteral("3") : invitation->userType;
    // The form's callback needs the sheet, but the sheet is opened with the finished form. The
    // shared holder breaks that circle: it is empty when the callback is made and filled once the
    // sheet exists. The QPointer inside turns a late callback into a no-op after the sheet is
    // destroyed.
    auto sheetRef = std::make_shared<QPointer<BottomSheet>>();
    auto* form = new InvitationInputForm(group, type, [sheetRef](tixo::Json value) {
      if (*sheetRef) (*sheetRef)->finish(std::move(value));
    });
    BottomSheet* sheet = BottomSheet::open(this, form, 0.95);
    *sheetRef = sheet;
    auto waiting = sheet->result();
    information = co_await waiting;
    if (!self) co_return;
    // A sheet that ends without a value cancels the acceptance, and nothing is sent. A member
    // never gets here and sends no information.
    if (!information) {
      processing_ = false;
      rebuild();
      co_return;
    }
  }
  tixo::api::HttpResult answer;
  try {
    InvitationClient client;
    auto sending = client.accept(invitation->requestId, me, information);
    answer = co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대 수락 실패: ") + QString::fromUtf8(e.what()));
    // A thrown request is turned into status 0 with the exception's text as body, so it takes the
    // same failure path below as a refusal by the server.
    answer.status = 0;
    answer.body = e.what();
  }
  if (!self) co_return;
  if (answer.status != 200) {
    errorWord_ = answerWord(answer.body, "error");
    processing_ = false;
    rebuild();
    showSnackBar(this, getLocalizedLabel(QStringLiteral("승인 실패: ")) + answer.text());
    co_return;
  }
  const std::optional<QString> word = answerWord(answer.body, "status");
  // The page may be destroyed during the waits in this block, so it works only with locals and
  // shared state; the page is checked again after it.
  if (word && *word == QLatin1String("ACCEPT_INVITATION")) {
    try {
      auto& holder = VEKO_INTERFACE_INSTANCE();
      auto fetching = models::model_user::getGroup(me);
      const QList<GroupMainPtr> groups = co_await fetching;
      if (!groups.isEmpty()) {
        auto rebuilding = holder.set_UserGroups_And_Update_UserPool(holder.userGroups, true, true);
        co_await rebuilding;
        // The group list shows the school just joined at once.
        Q_EMIT holder.changed();
      }
    } catch (const std::exception& e) {
      // A failed refresh is only logged, because the server has already accepted and the verdict
      // must still be shown.
      tixoDebugPrint(QStringLiteral("그룹 다시 읽기 실패: ") + QString::fromUtf8(e.what()));
    }
    // The user code is a parameter and not a capture: parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda at the first wait. The structure
    // is fetched before it is post-processed.
    tixo::detach(
        [](QString usercode) -> QCoro::Task<> {
          auto structure = models::model_room::getRoomStructure(usercode);
          co_await structure;
          auto post = models::model_room::postProcessRoomStructure();
          co_await post;
        }(me),
        QStringLiteral("RoomInvitationAcceptPage.rooms"));
    tixo::detach(membership_hooks::sendGroupTask(group->groupCode, GroupEditViewType::edit, {me}),
                 QStringLiteral("RoomInvitationAcceptPage.groupTask"));
  }
  if (!self) co_return;
  // Any word of a 200 answer ends here, not just an acceptance. "ALREADY_EXISTED" shows its text
  // with the grey bubble badge, while an unknown word shows neither text nor badge, and the page
  // still closes.
  resultWord_ = word;
  done_ = true;
  processing_ = false;
  const QString w = word.value_or(QString());
  if (!resultText().isEmpty()) badge_->start(w == QLatin1String("ACCEPT_INVITATION"));
  badge_->setVisible(!resultText().isEmpty());
  rebuild();
  auto waiting = tixo::sleepFor(kCloseDelay);
  co_await waiting;
  if (!self) co_return;
  widgets::lib_veko_ui::heavyHaptic();
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  // The user may have moved on during the delay, so the page pops only if it is still the current
  // one. The name is compared only when the navigator has no current widget.
  if (nav.currentWidget() == self.data() ||
      (!nav.currentWidget() && nav.current().name == QLatin1String("RoomInvitationAcceptPage")))
    nav.pop();
}

// Opening the screen with these arguments builds a new page each time, and its constructor starts
// the load by itself.
void installAcceptPage() {
  tixo::shell::registerScreen<tixo::routes::InvitationAcceptArgs>(
      [](const tixo::routes::InvitationAcceptArgs& args) -> QWidget* {
        return new RoomInvitationAcceptPage(args.requestId);
      });
}

}  // namespace tixo::membership
