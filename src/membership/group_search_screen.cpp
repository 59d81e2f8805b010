/*
 * Shows one screen with two faces: the cards of a group search, or, while the shared search list
 * is empty, the invite code field, the QR button and the type board. The constructor builds the
 * frame once, and rebuild() replaces everything below the keyword field whenever the list or the
 * expansion changes. A typed code runs through checkInviteCode(), which branches on the service's
 * result code and hands a successful one to welcomeMember(). The network steps are coroutines that
 * can outlive the widget, so they hold a QPointer and test it before touching members after a
 * wait. busy_ keeps opening a group and checking a code from overlapping.
 */
#include "membership/group_search_screen.h"
#include "accounts/login_credential.h"
#include "accounts/qr_login_hooks.h"
#include "accounts/social_login.h"
#include "api/http_helper.h"
#include "domain/display_names.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "membership/group_board.h"
#include "membership/group_rules.h"
#include "membership/invitation_api.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_icons.h"
#include "models/model_user_hooks.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_user_pool.h"
#include "state/model_wrappers.h"
#include "state/socket_conn_hooks.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/group_home.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::membership {

namespace {

// The user code that means nobody is signed in; an empty code is treated the same way.
const QString kNobody = QStringLiteral("0");
const QList<GroupType> kBoardTypes = {GroupType::EDU_ACADEMY, GroupType::CORP, GroupType::CHURCH,
                                      GroupType::COMMUNITY, GroupType::FAMILY};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #E6E6E6;"));
  return line;
}

// Read afresh at each call, because welcomeMember() can change the answer halfway through its own
// run.
bool signedIn() {
  const QString me = models::model_hooks::loggedInUser()->userCode;
  return !me.isEmpty() && me != kNobody;
}

// The member's groups as the service has them now, into the group list,
// and the list told: a school just joined by a code or a family link shows
// in it at once, not at the next refresh. Failures are logged; the list
// then catches up at its next refresh.
QCoro::Task<> takeJoinedGroups(QString description) {
  // The description is a by-value parameter, so it lives in the coroutine's frame and can still be
  // logged after a wait.
  try {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    auto fetching = models::model_user::getGroup(models::model_hooks::loggedInUser()->userCode);
    const QList<GroupMainPtr> groups = co_await fetching;
    auto installing = holder.set_UserGroups_And_Update_UserPool(groups, true, false, true);
    co_await installing;
    // Emitted only after the install has finished, so listeners read the new groups. A throw in
    // either wait skips this line.
    Q_EMIT holder.changed();
  } catch (const std::exception& e) {
    tixoDebugPrint(description + QStringLiteral(": the joined groups were not read: ") +
                   QString::fromUtf8(e.what()));
  }
}

}  // namespace

// Builds the parts that survive every rebuild: navigation bar, scroll area, keyword field, divider
// and closing stretch. The changing part is added by the first rebuild() near the end.
SearchVekoScreen::SearchVekoScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SearchVekoScreen"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, QString(), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QWidget(scroll);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(16, 8, 16, 24);
  bodyLayout_->setSpacing(12);

  keyword_ = new QLineEdit(body_);
  keyword_->setObjectName(QStringLiteral("search_keyword"));
  keyword_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_input_hint")));
  keyword_->addAction(iconOf(QStringLiteral("search"), QColor(0x70, 0x70, 0x70), 18),
                      QLineEdit::LeadingPosition);
  keyword_->setMinimumHeight(44);
  keyword_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: #F1F3F5; border: none; border-radius: 22px; padding: 0 14px; }"));
  connect(keyword_, &QLineEdit::returnPressed, this, [this] {
    // Only staff search; for everybody else the field does nothing.
    if (isCORVEX_CREW()) tixo::detach(searchGroups(), QStringLiteral("SearchVekoScreen.search"));
  });
  bodyLayout_->addWidget(keyword_);
  bodyLayout_->addWidget(divider(body_));
  // Must be in the layout before rebuild() runs, which inserts at count() - 1. With field, divider
  // and stretch the count is 3, so the section lands at index 2, just above the stretch.
  bodyLayout_->addStretch(1);
  rebuild();
  scroll->setWidget(body_);
  column->addWidget(scroll, 1);
}

// The search list is shared and not a member, so it is emptied here; otherwise the next screen
// would open on this one's results.
SearchVekoScreen::~SearchVekoScreen() { models::model_group::groupListSearch().clear(); }

// The shared list alone decides which face is shown; there is no separate mode flag to keep in
// step.
bool SearchVekoScreen::showsResults() const { return !models::model_group::groupListSearch().isEmpty(); }

// Looks only inside the current header, so cards of a replaced one are not counted. The list is
// empty while the invite section shows.
QList<VekoGroupCardWidget*> SearchVekoScreen::resultCards() const {
  return header_ ? header_->findChildren<VekoGroupCardWidget*>() : QList<VekoGroupCardWidget*>{};
}

// False while results are shown, since code_ is null then.
bool SearchVekoScreen::codeLooksComplete() const {
  return code_ && group_rules::isCheckableCode(code_->text());
}

// Swaps the header for a newly built one and finishes with changed(). The typed code is read
// first, because its field goes away with the old header. It is carried from one invite section to
// the next, but not across a spell of results, where no field holds it.
void SearchVekoScreen::rebuild() {
  const QString typedCode = code_ ? code_->text() : QString();
  if (header_) {
    bodyLayout_->removeWidget(header_);
    retireWidget(header_);
    // Both widgets belong to the retired header. Null tells codeLooksComplete(),
    // refreshCodeButton() and checkInviteCode() that there is no code field.
    code_ = nullptr;
    codeOk_ = nullptr;
  }
  keywordHadText_ = !keyword_->text().isEmpty();
  // The clear button shows when the field held text at this rebuild.
  const auto actions = keyword_->actions();
  // Walks a copy of the action list, so removing an action does not disturb the loop. The leading
  // search icon has no such object name and stays.
  for (QAction* a : actions) {
    if (a->objectName() == QLatin1String("search_clear")) {
      keyword_->removeAction(a);
      // Deletion is deferred because this action may be the very one whose triggered signal led
      // here through clearSearch().
      a->deleteLater();
    }
  }
  if (keywordHadText_) {
    QAction* clear = keyword_->addAction(iconOf(QStringLiteral("close"), QColor(0x90, 0x90, 0x90), 16),
                                         QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("search_clear"));
    connect(clear, &QAction::triggered, this, &SearchVekoScreen::clearSearch);
  }
  header_ = new QWidget(body_);
  auto* v = new QVBoxLayout(header_);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);
  if (showsResults()) {
    buildResults(v);
  } else {
    buildInviteSection(v);
    // Restored after the section is built, when the field and its button both exist.
    code_->setText(typedCode);
    // Needed besides the textChanged connection: setting an empty text on an empty field emits no
    // signal, and the button would keep its default colour.
    refreshCodeButton();
  }
  // Above the closing stretch, so the sections keep their own heights.
  bodyLayout_->insertWidget(bodyLayout_->count() - 1, header_);
  Q_EMIT changed();
}

// Lays the cards out two to a row, or shows just the heading row and divider when collapsed. Call
// it only after header_ is set, since the widgets are parented to it.
void SearchVekoScreen::buildResults(QVBoxLayout* into) {
  auto* row = new QHBoxLayout;
  auto* all = new QPushButton(getLocalizedLabel(QStringLiteral("all")), header_);
  all->setFlat(true);
  row->addWidget(all);
  row->addStretch();
  auto* expand = new QToolButton(header_);
  expand->setObjectName(QStringLiteral("search_expand"));
  expand->setAutoRaise(true);
  expand->setIcon(
      iconOf(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Qt::black, 22));
  connect(expand, &QToolButton::clicked, this, &SearchVekoScreen::toggleExpanded);
  row->addWidget(expand);
  into->addLayout(row);
  into->addWidget(divider(header_));
  const QList<GroupMainPtr>& results = models::model_group::groupListSearch();
  // Rounds up to whole rows: 5 results give (5 + 1) / 2 = 3 rows, and 4 results give 2. Collapsed,
  // no card is created at all.
  resultRows_ = expanded_ ? int((results.size() + 1) / 2) : 0;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  for (int r = 0; r < resultRows_; ++r) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    for (int i = 2 * r; i < 2 * r + 2; ++i) {
      if (i >= results.size()) {
        // Fills the empty second place of the last row when the count is odd: with 5 results, row
        // 2 asks for indexes 4 and 5, and 5 is past the end.
        line->addSpacing(171);
        continue;
      }
      const GroupMainPtr g = results[i];
      VekoGroupCardWidget::Options o;
      o.groupcode = g->groupCode;
      o.imageAddress = g->groupImage;
      o.thumbnailAddress = g->groupImageThumb;
      o.name = g->groupName;
      o.description = g->groupDesc;
      // Read while the card is being built; the value passed in is the one at this rebuild.
      o.unreadCount = holder.getUnreadCountFromGroupCode(g->groupCode, std::nullopt, false);
      // Copied into the tap handler, so a tap does not depend on the shared list, which a new
      // search may have replaced.
      const QString code = g->groupCode;
      o.onTap = [this, code] { tixo::detach(openGroup(code), QStringLiteral("SearchVekoScreen.openGroup")); };
      line->addWidget(new VekoGroupCardWidget(o, header_));
    }
    line->addStretch();
    into->addLayout(line);
  }
}

// Builds the guide, the code row, the QR button and the type board. It sets code_ and codeOk_
// again, which rebuild() relies on straight afterwards.
void SearchVekoScreen::buildInviteSection(QVBoxLayout* into) {
  // No rows are shown here, so the count of an earlier result view must not linger.
  resultRows_ = 0;
  auto* guide = new QFrame(header_);
  guide->setObjectName(QStringLiteral("invite_code_guide"));
  guide->setStyleSheet(QStringLiteral("#invite_code_guide { background: #EEF5FC; border-radius: 14px; }"));
  auto* g = new QVBoxLayout(guide);
  g->setContentsMargins(16, 14, 16, 14);
  g->setSpacing(4);
  auto* top = new QHBoxLayout;
  auto* have = new QLabel(getLocalizedLabel(QStringLiteral("have_invite_code")), guide);
  have->setFont(widgets::lib_veko_ui::vekoFont(15, QFont::Bold));
  top->addWidget(have, 1);
  auto* faces = new QLabel(guide);
  faces->setPixmap(originalIcon(QStringLiteral("faces"), 36, 36));
  top->addWidget(faces);
  g->addLayout(top);
  auto* prompt = new QLabel(getLocalizedLabel(QStringLiteral("enter_invite_code_prompt")), guide);
  prompt->setWordWrap(true);
  prompt->setFont(widgets::lib_veko_ui::vekoFont(12));
  // Limits the prompt to two lines of its font, plus 2 pixels; longer translations are cut off.
  prompt->setMaximumHeight(prompt->fontMetrics().lineSpacing() * 2 + 2);
  g->addWidget(prompt);
  into->addWidget(guide);

  auto* label = new QLabel(getLocalizedLabel(QStringLiteral("enter_invite_code")), header_);
  label->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: #5F6368;"));
  into->addWidget(label);
  auto* codeRow = new QHBoxLayout;
  code_ = new QLineEdit(header_);
  code_->setObjectName(QStringLiteral("invite_code_field"));
  code_->setPlaceholderText(getLocalizedLabel(QStringLiteral("enter_invite_code_hint")));
  // Only a hint to on-screen keyboards. It does not reject other characters, and the later length
  // check does not either.
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  QFont big = widgets::lib_veko_ui::vekoFont(24, QFont::Bold);
  big.setLetterSpacing(QFont::AbsoluteSpacing, 12.5);
  code_->setFont(big);
  code_->setMinimumHeight(56);
  code_->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-bottom: 2px solid #D0D5DB; }"));
  connect(code_, &QLineEdit::textChanged, this, &SearchVekoScreen::refreshCodeButton);
  codeRow->addWidget(code_, 1);
  codeOk_ = new QPushButton(getLocalizedLabel(QStringLiteral("ok")), header_);
  codeOk_->setObjectName(QStringLiteral("invite_code_ok"));
  codeOk_->setFlat(true);
  codeOk_->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  // The button is never disabled, only dimmed, so checkInviteCode() has to test the code itself.
  // The task is detached because a slot cannot wait for it.
  connect(codeOk_, &QPushButton::clicked, this,
          [this] { tixo::detach(checkInviteCode(), QStringLiteral("SearchVekoScreen.checkInviteCode")); });
  codeRow->addWidget(codeOk_);
  into->addLayout(codeRow);

  auto* viewfinder = new QLabel;
  viewfinder->setPixmap(tintedIcon(QStringLiteral("qr_viewfinder"), Qt::black, 24));
  viewfinder->setFixedSize(24, 24);
  auto* scan = new tixo::accounts::SocialLoginButton(
      getLocalizedLabel(QStringLiteral("QR 스캔")),
      [] { tixo::shell::navigator().push(tixo::routes::InviteQrScanRouteArgs{}); },
      tixo::accounts::SocialLoginButton::Style{QColor::fromRgba(0xFFF8F9FAu), Qt::black}, viewfinder,
      QString(), header_);
  // Pins the button to its preferred height, so the surrounding layout cannot stretch it.
  scan->setFixedHeight(scan->sizeHint().height());
  scan->setObjectName(QStringLiteral("search_qr_scan"));
  into->addWidget(scan);

  GroupPinterestBoard::Options board;
  board.types = kBoardTypes;
  board.spacing = 10;
  board.iconFor = &boardIconFor;
  board.onTypeSelected = [this](GroupType type) { openCreateView(type); };
  // The add tile carries no type of its own, so the create page is opened with COMMUNITY.
  board.onAdd = [this] { openCreateView(GroupType::COMMUNITY); };
  into->addWidget(new GroupPinterestBoard(board, header_));
}

// Changes the colour only: black at alpha 153 of 255 (60%) for a code of full length, at 51 (20%)
// otherwise. Does nothing while there is no code row.
void SearchVekoScreen::refreshCodeButton() {
  if (!codeOk_) return;
  const QString color =
      codeLooksComplete() ? QStringLiteral("rgba(0,0,0,153)") : QStringLiteral("rgba(0,0,0,51)");
  codeOk_->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: none; padding: 0 12px; }").arg(color));
}

void SearchVekoScreen::clearSearch() {
  keyword_->clear();
  models::model_group::groupListSearch().clear();
  // Forgotten along with the results, so that searching, clearing and entering the same word again
  // sends a new request instead of counting as unchanged.
  lastKeyword_.clear();
  rebuild();
}

// Redraws from the list already held, without a request. The state also applies to later searches
// on this screen.
void SearchVekoScreen::toggleExpanded() {
  expanded_ = !expanded_;
  rebuild();
}

// An empty keyword empties the results, a new one asks the service, and an unchanged one only
// redraws. A failed request leaves the answer empty, which brings back the invite section.
QCoro::Task<> SearchVekoScreen::searchGroups() {
  QPointer<SearchVekoScreen> self(this);
  const QString keyword = keyword_->text();
  if (keyword.isEmpty()) {
    models::model_group::groupListSearch().clear();
    lastKeyword_.clear();
  } else if (keyword != lastKeyword_) {
    // Set before the wait, so pressing Enter again on the same word while the answer is pending
    // does not send it twice.
    lastKeyword_ = keyword;
    QList<GroupMainPtr> answer;
    try {
      tixo::api::HttpHelper helper;
      auto searching = helper.searchGroup(keyword);
      answer = co_await searching;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("searchGroup 실패: ") + QString::fromUtf8(e.what()));
    }
    models::model_group::groupListSearchTemp() = answer;
    // The temporary list keeps the answer as received; the list on show is the filtered and sorted
    // one.
    models::model_group::groupListSearch() = group_rules::searchResults(answer);
  }
  // The screen may have been closed during the request, and rebuild() touches its widgets.
  if (self) self->rebuild();
}

// Opens a result only if it is among the user's own groups; a tap on another one does nothing
// further. The code is taken by value because the task outlives the tap.
QCoro::Task<> SearchVekoScreen::openGroup(QString groupcode) {
  if (busy_) co_return;
  QPointer<SearchVekoScreen> self(this);
  busy_ = true;
  widgets::lib_veko_ui::selectionHaptic();
  try {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    const QList<GroupMainPtr> mine = holder.getUserGroup(groupcode);
    if (!mine.isEmpty() && mine.first()) {
      const GroupMainPtr target = mine.first();
      // Made current before the user info is updated for it, and both come before the group's page
      // opens.
      holder.setCurrentGroupInfo(target);
      auto updating = holder.updateLoginUserInfo(target, holder.userinfo);
      co_await updating;
      // If the screen was closed during the update, the group stays current but no page is opened.
      if (self) {
        widgets::lib_veko_ui::selectionHaptic();
        auto opening =
            openPageAndWait(tixo::shell::screen(widgets::group_home::groupHomeArgs(target, 0, true)));
        co_await opening;
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("그룹 열기 실패: ") + QString::fromUtf8(e.what()));
  }
  // Reached after success, after a group that is not held and after a logged failure, so busy_
  // does not stay set. It stays true until openPageAndWait() completes.
  if (self) self->busy_ = false;
}

// Passes the type on as its enumerator name in text, the form the edit route's grouptype takes.
void SearchVekoScreen::openCreateView(GroupType type) {
  tixo::shell::navigator().push(tixo::routes::GroupEditArgs{.mode = QStringLiteral("create"),
                                                            .grouptype = models::group_type::nameText(type)});
}

// Pops only if this screen is the current one, judged by widget or, when the navigator has no
// widget, by route name. Without the test, a late call after a dialog could close another page.
void SearchVekoScreen::closeScreen() {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  if (nav.currentWidget() == this || (!nav.currentWidget() && nav.current().name == objectName())) nav.pop();
}

// Checks the typed code and acts on the first entry of the answer: "2" reports a linked user, "1"
// shows a caution, "0" goes to welcomeMember(). Any other result just ends the check. Each path on
// which the screen still exists has to release busy_, here or in welcomeMember().
QCoro::Task<> SearchVekoScreen::checkInviteCode() {
  if (busy_ || !code_) co_return;
  QPointer<SearchVekoScreen> self(this);
  busy_ = true;
  const QString code = code_->text();
  // The button can be pressed with a short code, so the length is tested again before anything is
  // sent.
  if (!group_rules::isCheckableCode(code)) {
    busy_ = false;
    co_return;
  }
  // While signed out an empty code is sent, not the "0" that may stand in the user object.
  const QString me = signedIn() ? models::model_hooks::loggedInUser()->userCode : QString();
  InviteCodeCheck check;
  try {
    InvitationClient client;
    auto checking = client.checkInviteCode(me, code);
    check = co_await checking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ckInviteCode 실패: ") + QString::fromUtf8(e.what()));
  }
  // A failed request is only logged and arrives here with check as it was constructed, then leaves
  // through the empty-answer exit below.
  if (!self) co_return;
  // A reference into check, which lives in the coroutine's frame and so stays valid across the
  // waits.
  const QList<InviteCodePtr>& answer = check.entries;
  models::model_invitecode::inviteCodeList() = answer;
  tixoDebugPrint(QStringLiteral("ckInviteCode: %1 entries").arg(answer.size()));
  if (answer.isEmpty() || !answer.first()) {
    busy_ = false;
    co_return;
  }
  const InviteCodePtr entry = answer.first();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (entry->resultcode == QLatin1String("2")) {
    auto finding = holder.checkAndSetupUserPool(entry->groupcode, entry->invitercode);
    const QList<UserPtr> issuers = co_await finding;
    if (!self) co_return;
    // Taken before takeJoinedGroups() installs the fresh list, so the background update below runs
    // only for a group found at this point.
    const QList<GroupMainPtr> held = holder.getUserGroup(entry->groupcode);
    if (signedIn()) {
      auto taking = takeJoinedGroups(QStringLiteral("SearchVekoScreen.linkedUser"));
      co_await taking;
      if (!self) co_return;
    }
    if (!held.isEmpty() && held.first()) {
      // The group is a parameter, not a capture: parameters are copied into the coroutine's frame,
      // while captures would vanish with the temporary lambda at its first suspension.
      tixo::detach(
          [](GroupMainPtr group) -> QCoro::Task<> {
            auto& h = VEKO_INTERFACE_INSTANCE();
            auto updating = h.updateLoginUserInfo(group, h.userinfo, true);
            co_await updating;
            auto registering = state::socket_conn_hooks::saveFMCToken(
                h.userinfo ? h.userinfo->userCode : QString(), h.deviceId.value_or(QString()));
            co_await registering;
          }(held.first()),
          QStringLiteral("SearchVekoScreen.linkedUser"));
    }
    // The notice needs the issuer's name. With no issuer found, the screen stays open and only
    // busy_ is released at the end.
    if (!issuers.isEmpty()) {
      const QString name = getUserNameFromInfomation(issuers.first());
      auto alert =
          showNotice(this, QString(),
                     getLocalizedLabel(QStringLiteral("linked_user_registered")).arg(name, entry->groupname));
      // Released before the wait, while the screen is known to exist; after the notice closes it
      // may not.
      busy_ = false;
      co_await alert;
      if (self) self->closeScreen();
      co_return;
    }
  } else if (entry->resultcode == QLatin1String("1")) {
    ChoiceRequest caution;
    caution.title = getLocalizedLabel(QStringLiteral("caution_wait_label"));
    caution.text =
        getLocalizedLabel(QStringLiteral("등록된 초대코드가 아니에요! 입력한 코드가 정확한지 확인보세요!"));
    caution.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
    // Cleared first, so the code can be corrected and checked again once the caution is closed.
    // Nothing after the wait touches the screen.
    busy_ = false;
    auto alert = askChoice(this, caution);
    co_await alert;
    co_return;
  } else if (entry->resultcode == QLatin1String("0")) {
    // busy_ stays set on purpose: welcomeMember() clears it just before closing the screen.
    auto welcoming = welcomeMember(entry, check.credential);
    co_await welcoming;
    co_return;
  }
  // Reached by result codes not handled above and by "2" without an issuer.
  if (self) self->busy_ = false;
}

// Signs the member in if needed, shows the welcome, refreshes groups and start data, announces the
// user as online, then closes the screen. The entry and credential are held by value, since
// several waits lie between their uses.
QCoro::Task<> SearchVekoScreen::welcomeMember(InviteCodePtr entry, QString credential) {
  QPointer<SearchVekoScreen> self(this);
  // A code typed while nobody is signed in signs its member in, but only with
  // the credential the check handed out for it, and through the one login
  // completion every sign-in takes. Without one nobody is signed in.
  if (!signedIn() && entry->usercode != kNobody && !entry->usercode.isEmpty()) {
    if (!credential.isEmpty()) {
      try {
        // Held before the member is fetched: that call already presents it.
        auto keeping = accounts::login_credential::keep(entry->usercode, credential);
        co_await keeping;
        tixo::api::HttpHelper helper;
        auto fetching = helper.getUser(entry->usercode);
        const QList<UserPtr> users = co_await fetching;
        if (!users.isEmpty() && users.first()) {
          auto login = accounts::qr_login_hooks::loginProcessing(users.first());
          co_await login;
          // Set only after loginProcessing() has completed; if that throws, the flag is not
          // touched and no push token is saved from here.
          VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
          tixo::detach(state::socket_conn_hooks::saveFMCToken(
                           entry->usercode, VEKO_INTERFACE_INSTANCE().deviceId.value_or(QString())),
                       QStringLiteral("SearchVekoScreen.saveFMCToken"));
        }
      } catch (const std::exception& e) {
        tixoDebugPrint(QStringLiteral("초대코드 로그인 실패: ") + QString::fromUtf8(e.what()));
      }
    } else {
      tixoDebugPrint(QStringLiteral("초대코드 확인: 로그인 자격 증명이 없어 로그인하지 않습니다."));
    }
  }
  // Shown whether or not the sign-in above succeeded. The QPointer yields null as parent if the
  // screen has gone in the meantime.
  auto alert = showNotice(
      self, QString(),
      getLocalizedLabel(QStringLiteral("invite_code_welcome")).arg(entry->invitationname, entry->groupname));
  co_await alert;
  // Asked again rather than remembered, so it covers both a user who was signed in before and one
  // signed in a moment ago.
  if (signedIn()) {
    auto taking = takeJoinedGroups(QStringLiteral("SearchVekoScreen.LOGIN_BY_INVITECODE()"));
    co_await taking;
    try {
      auto& holder = VEKO_INTERFACE_INSTANCE();
      auto loading = holder.loadAppInitData(QStringLiteral("SearchVekoScreen.LOGIN_BY_INVITECODE()"));
      const UserPtr loaded = co_await loading;
      // Presence is announced only for a real user, by the same empty and "0" test as signedIn().
      if (loaded && !loaded->userCode.isEmpty() && loaded->userCode != kNobody) {
        VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_PROVIDER::instance();
        tixo::Json presence = tixo::Json::object();
        presence["connectionCode"] = "msc";
        presence["buildnumber"] = holder.buildnumber;
        presence["description"] = "LOGIN_BY_INVITECODE()";
        presence["usercode"] = loaded->userCode.toStdString();
        presence["username"] = loaded->userName.toStdString();
        presence["groupcode"] = "";
        presence["roomcode"] = "";
        presence["msgcode"] = "";
        presence["state"] = "online";
        // Stored before the initial signal is started. The JSON object is moved from here and must
        // not be used afterwards.
        socket.presenceMap = tixo::socket::makeSocketMessage(std::move(presence));
        // Sent in the background: the socket may still be connecting.
        tixo::detach(socket.sendInitialSignalToServer(QStringLiteral("recent"),
                                                      QStringLiteral("LOGIN_BY_INVITECODE()")),
                     QStringLiteral("SearchVekoScreen.presence"));
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("초대코드 환영 후 불러오기 실패: ") + QString::fromUtf8(e.what()));
    }
  }
  // The steps above work on shared state and run on without the screen; only busy_ and the closing
  // need it.
  if (!self) co_return;
  busy_ = false;
  closeScreen();
}

// Tells the socket service once per screen object that the user is here.
void SearchVekoScreen::announcePresence() {
  if (presenceSent_) return;
  // Set before sending, so later show events do not repeat the signal, whatever becomes of this
  // one.
  presenceSent_ = true;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  NotificationsProvider::setContext(this);
  const UserPtr me = models::model_hooks::loggedInUser();
  tixo::Json presence = tixo::Json::object();
  presence["connectionCode"] = "msc";
  presence["buildnumber"] = holder.buildnumber;
  presence["appinfo"] = holder.appinfo.toStdString();
  presence["usercode"] = me->userCode.toStdString();
  presence["username"] = me->userName.toStdString();
  // Holds the name of this screen, not the code of a group.
  presence["groupcode"] = "group_search_screen";
  presence["roomcode"] = "";
  presence["msgcode"] = "";
  presence["receivers"] = tixo::Json::array();
  presence["description"] = "SearchVekoScreen";
  presence["state"] = "online";
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_PROVIDER::instance();
  socket.presenceMap = tixo::socket::makeSocketMessage(std::move(presence));
  tixo::detach(socket.sendSignal(socket.presenceMap), QStringLiteral("SearchVekoScreen.presence"));
}

// Tied to showing rather than construction, so a screen that is built but not yet displayed
// announces nothing.
void SearchVekoScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  announcePresence();
}

// A press that no child widget accepts ends up here and takes the focus away from the keyword or
// code field.
void SearchVekoScreen::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

// Has to run before a GroupSearchArgs route is opened. Each opening creates a new screen without a
// parent and hands it to the caller.
void installGroupSearchScreen() {
  tixo::shell::registerScreen<tixo::routes::GroupSearchArgs>(
      [](const tixo::routes::GroupSearchArgs&) -> QWidget* { return new SearchVekoScreen(); });
}

}  // namespace tixo::membership
