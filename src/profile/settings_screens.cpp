/*
 * Builds three settings pages: a list of entries that depends on the caller and the user's rights,
 * an account page with login, logout and deletion, and a page with the user's own card and linked
 * users. They read the shared provider through hub() and open further pages by pushing route
 * arguments on the navigator. Longer work runs in coroutines detached from clicks and show events;
 * these hold a QPointer to their page and test it after a wait, because the page may have closed
 * meanwhile. The linked-user page changes by fetching again in update() and redrawing in build().
 */
#include "profile/settings_screens.h"

#include "accounts/processing_form.h"
#include "accounts/start_screen.h"
#include "domain/display_names.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_invitecode.h"
#include "profile/account_actions.h"
#include "profile/profile_dialogs.h"
#include "profile/profile_routes.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_user_pool.h"
#include "state/model_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/chatlist_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using tixo::widgets::TextLines;

namespace {

// Colours are written as 0xAARRGGBB. The leading FF matters, since QColor::fromRgba() takes the
// opacity from it and 0x003A7BD5 would be invisible.
constexpr QRgb kAccentBlue = 0xFF3A7BD5u;
constexpr QRgb kGreyText = 0xFF8A8A8Au;
// Shared by titles, rows and the bottom buttons, so that their edges line up.
constexpr int kSideInset = 16;

// A reference to the shared provider. Its user and group can change during a co_await, so a
// coroutine either copies the pointer it needs first or reads it again afterwards.
VEKO_INTERFACE_PROVIDER& hub() { return VEKO_INTERFACE_INSTANCE(); }

QLabel* label(const QString& text, int size, QRgb colour, QWidget* parent,
              QFont::Weight weight = QFont::Normal) {
  auto* l = new QLabel(text, parent);
  // Without this QLabel guesses the format and could render a text that looks like markup as rich
  // text.
  l->setTextFormat(Qt::PlainText);
  l->setFont(tixo::widgets::lib_veko_ui::vekoFont(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  l->setPalette(pal);
  return l;
}

// The fixed size keeps the surrounding layouts from stretching the icon, so texts in neighbouring
// rows start at the same place.
QLabel* iconLabel(const QString& icon, QRgb colour, int side, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(VekoIcons::tinted(icon, QColor::fromRgba(colour), QSize(side, side)));
  l->setFixedSize(side, side);
  return l;
}

QPushButton* textButton(const QString& text, QWidget* parent, QRgb colour = kAccentBlue) {
  auto* b = new QPushButton(text, parent);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(tixo::widgets::lib_veko_ui::vekoFont(14, QFont::DemiBold));
  // name() gives "#rrggbb" without the opacity, the form a style sheet reads: 0xFFE05555 becomes
  // "#e05555".
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 10px; color: %1; }"
                                  "QPushButton:hover { background: #F1F3F5; border-radius: 6px; }")
                       .arg(QColor::fromRgba(colour).name()));
  return b;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* l = label(text, 14, 0xFF555555u, parent, QFont::Bold);
  l->setContentsMargins(kSideInset, 18, kSideInset, 8);
  return l;
}

// A tappable row: the whole widget runs the action.
class TapRow : public QWidget {
 public:
  // The styled background lets a style sheet paint this plain widget; the dark own card relies on
  // it.
  TapRow(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  // Acts on release and only inside the row, so a user who pressed by mistake can drag off it and
  // let go without opening anything.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && action_) action_();
  }

 private:
  std::function<void()> action_;
};

// The read-only field of the account and relation rows: a leading picture,
// a floating label over the hint, a trailing button.
QWidget* fieldRow(QWidget* leading, const QString& floating, QRgb floatingColour, const QString& hint,
                  QRgb hintColour, QPushButton* trailing, QWidget* parent) {
  // The row takes over both widgets it is given: the layout moves leading into the row, and
  // trailing is reparented below. Either may be null, and the texts then use the free space.
  auto* row = new QWidget(parent);
  // The style below selects by this name, so the background and rounding apply to the row and not
  // to the labels and button inside it.
  row->setObjectName(QStringLiteral("field_row"));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("#field_row { background: #F7F8FA; border-radius: 10px; }"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 8, 8, 8);
  line->setSpacing(10);
  if (leading) line->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // An empty floating label is left out altogether, so the hint stands alone and centred; the
  // password row uses this.
  if (!floating.isEmpty()) {
    auto* f =
        new TextLines(floating, tixo::widgets::lib_veko_ui::vekoFont(12), QColor::fromRgba(floatingColour), 1,
                      Qt::AlignLeft, TextLines::Overflow::ellipsis, row);
    f->setObjectName(QStringLiteral("field_label"));
    texts->addWidget(f);
  }
  auto* h = new TextLines(hint, tixo::widgets::lib_veko_ui::vekoFont(15), QColor::fromRgba(hintColour), 1,
                          Qt::AlignLeft, TextLines::Overflow::ellipsis, row);
  h->setObjectName(QStringLiteral("field_hint"));
  texts->addWidget(h);
  // The texts take all spare width, which pushes the button to the right edge and lets a long name
  // be cut with an ellipsis.
  line->addLayout(texts, 1);
  if (trailing) {
    // The button was made with the page body or box as its parent; moved here, it is deleted
    // together with the row.
    trailing->setParent(row);
    line->addWidget(trailing, 0, Qt::AlignVCenter);
  }
  return row;
}

// Adding w to the layout makes the box its parent, so callers put the returned box in their list
// and need not track w separately.
QWidget* inset(QWidget* w, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(kSideInset, 4, kSideInset, 4);
  l->addWidget(w);
  return box;
}

void whiteGround(QWidget* w) {
  // A child widget does not paint its palette background by default; without this the white set
  // below would not show.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
}

// Pushes a page opened from the settings (the desktop's fade is the
// navigator's own change of screens).
template <tixo::shell::ScreenArgs A>
void pushPage(const A& args) {
  // The type of args decides which page opens, so a new page needs only its own argument type, not
  // a new helper.
  tixo::shell::navigator().push(args);
}

}  // namespace

// --- settings hub ---

SettingScreen::SettingScreen(QString caller, QWidget* parent) : QWidget(parent), caller_(std::move(caller)) {
  setObjectName(QStringLiteral("SettingScreen"));
  whiteGround(this);
  // Worked out once, when the screen is built; a change of the user's rights shows the next time
  // the screen is created.
  entries_ = tixo::profile::settings_rules::settingEntries(caller_, isCORVEX_CREW_RND(),
                                                           tixo::models::model_user::isGroupAdmin());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new VekoNavigationBar(VekoAppBarType::setting, getLocalizedLabel(QStringLiteral("control")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Created without a parent because the scroll area takes ownership in setWidget() below.
  auto* list = new QWidget;
  whiteGround(list);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(0);
  for (int i = 0; i < entries_.size(); ++i) {
    // Copied so that the click handler keeps its own entry after the loop has moved on.
    const tixo::profile::settings_rules::Setting entry = entries_[i];
    const tixo::profile::settings_rules::SettingTexts texts =
        tixo::profile::settings_rules::settingTexts(entry);
    auto* row =
        new TapRow([this, entry] { tixo::detach(open(entry), QStringLiteral("SettingScreen.open")); }, list);
    // Numbered by position on screen, not by enum value: for "group_list" setting_0 is the account
    // entry, although Setting::group is declared first.
    row->setObjectName(QStringLiteral("setting_%1").arg(i));
    row->setAccessibleName(texts.label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kSideInset, 12, kSideInset, 12);
    line->setSpacing(14);
    line->addWidget(iconLabel(texts.icon, 0xFF444444u, 26, row), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(new TextLines(texts.label, tixo::widgets::lib_veko_ui::vekoFont(16, QFont::DemiBold),
                                  Qt::black, 1, Qt::AlignLeft, TextLines::Overflow::ellipsis, row));
    text->addWidget(new TextLines(texts.description, tixo::widgets::lib_veko_ui::vekoFont(13),
                                  QColor::fromRgba(kGreyText), 1, Qt::AlignLeft,
                                  TextLines::Overflow::ellipsis, row));
    line->addLayout(text, 1);
    line->addWidget(iconLabel(QStringLiteral("chevron_right"), 0xFFBBBBBBu, 20, row), 0, Qt::AlignVCenter);
    rows->addWidget(row);
    rows_ << row;
    // Dividers stand between rows only: four entries get three, and one entry gets none.
    if (i + 1 < entries_.size()) rows->addWidget(VekoDivider::divider_h1wgrey25());
  }
  rows->addSpacing(12);
  rows->addWidget(tixo::widgets::lib_veko_ui::appVersionWidget(list));
  rows->addSpacing(16);
  rows->addStretch(1);
  // Comes after the layout is set, since QScrollArea does not show a widget whose layout is added
  // later.
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
}

// Runs each time the screen is shown, also when the user returns to it: the notification context
// is set again every time, the presence message goes through once.
void SettingScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  NotificationsProvider::setContext(this);
  if (announced_) return;
  announced_ = true;
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  const UserPtr me = hub().userinfo;
  if (!me) return;
  *socket.presenceMap = tixo::profile::settings_rules::settingPresence(hub().buildnumber, hub().appinfo, *me);
  // The shared map has to be filled before this call, which sends that same map.
  tixo::detach(socket.sendSignal(socket.presenceMap), QStringLiteral("SettingScreen presence"));
}

// Most entries push their page at once. The group entry first needs a real group, and the user
// entry waits for fresh data.
QCoro::Task<> SettingScreen::open(tixo::profile::settings_rules::Setting setting) {
  const tixo::profile::settings_rules::SettingTexts texts =
      tixo::profile::settings_rules::settingTexts(setting);
  tixoDebugPrint(QStringLiteral("Index : ") + texts.label);
  const QPointer<SettingScreen> self(this);
  switch (setting) {
    case tixo::profile::settings_rules::Setting::group: {
      const UserPtr me = hub().userinfo;
      // "0" is the code of the default group, which stands for no group at all, so there is
      // nothing to edit.
      if (!me || me->groupCode == QLatin1String("0")) co_return;
      const QList<GroupMainPtr> groups = hub().getUserGroup(me->groupCode);
      if (groups.isEmpty()) co_return;
      pushPage(tixo::routes::GroupEditArgs{.mode = QStringLiteral("edit"), .group = groups.first()});
      co_return;
    }
    case tixo::profile::settings_rules::Setting::userinfo: {
      // Refreshes the user before the page opens, so that it starts from current data.
      auto refreshing = hub().updateLoginUserInfo(hub().fnCurrentGroupInfo(), hub().userinfo);
      co_await refreshing;
      // The user may have left the settings during the refresh; pushing now would open a page over
      // whatever they went to.
      if (!self) co_return;
      pushPage(tixo::routes::UserInformationSettingArgs{.number = 3});
      co_return;
    }
    case tixo::profile::settings_rules::Setting::account:
      pushPage(tixo::routes::AccountSetupArgs{});
      co_return;
    case tixo::profile::settings_rules::Setting::terms:
      pushPage(tixo::routes::TermsOfServiceArgs{});
      co_return;
    case tixo::profile::settings_rules::Setting::terms2:
      pushPage(tixo::routes::TermsOfService2Args{});
      co_return;
    case tixo::profile::settings_rules::Setting::opensource:
      pushPage(tixo::routes::OpenSourceUsageArgs{});
      co_return;
    case tixo::profile::settings_rules::Setting::dev_debug:
      pushPage(tixo::routes::DebugReportArgs{});
      co_return;
  }
}

// --- account ---

AccountSetup_Page::AccountSetup_Page(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AccountSetup_Page"));
  whiteGround(this);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  VekoNavigationBarOptions options;
  // The bar's close button goes through closePage(), because where it leads depends on the login
  // state.
  options.onCloseEvent = [this] { closePage(); };
  column_->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                           getLocalizedLabel(QStringLiteral("account_information")),
                                           std::move(options), this));
  build();
  NotificationsProvider::setContext(this);
  // A login started from this page covers it with the processing screen.
  overlay_ = new tixo::accounts::ProcessingOverlay(this, {});
  // Passing this as the context ends the connection with the page, so a later change of the
  // provider cannot reach a deleted page.
  connect(&hub(), &VEKO_INTERFACE_PROVIDER::changed, this, [this] {
    if (overlay_) overlay_->sync();
  });
}

AccountSetup_Page::~AccountSetup_Page() = default;

void AccountSetup_Page::closePage() {
  // A logged-in user goes back one page. Otherwise the whole stack is replaced by the group list,
  // so the pages below, opened for a login that is gone, cannot be returned to.
  if (hub().isLoginState()) {
    tixo::shell::navigator().pop();
  } else {
    tixo::shell::navigator().resetTo(tixo::routes::GroupListArgs{});
  }
}

void AccountSetup_Page::build() {
  // Lets build() run again on a living page. deleteLater() keeps the old body until control is
  // back in the event loop, so a button inside it may safely be the one that caused the rebuild.
  if (body_) {
    column_->removeWidget(body_);
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(sectionTitle(getLocalizedLabel(QStringLiteral("base_information")), body_));
  column->addWidget(accountRows());
  const UserPtr me = hub().userinfo;
  // After a logout userinfo can hold the default user instead of null, so its code "0" has to be
  // tested too. accountRows() uses the same test.
  const bool loggedOut = !me || me->userCode == QLatin1String("0");
  // These pointed into the old body; they stay null when the logged-out layout below has no such
  // buttons.
  logout_ = nullptr;
  deletion_ = nullptr;
  if (loggedOut) {
    column->addWidget(loginGuide());
    column->addSpacing(16);
    column->addWidget(inset(tixo::accounts::makeLoginButtonGroup([](bool) {}, true, body_), body_));
    column->addStretch(1);
  } else {
    column->addStretch(1);
    auto* bottom = new QWidget(body_);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(kSideInset, 8, kSideInset, 24);
    deletion_ = textButton(getLocalizedLabel(QStringLiteral("account_deletion")), bottom, 0xFF999999u);
    deletion_->setObjectName(QStringLiteral("account_deletion"));
    logout_ = textButton(getLocalizedLabel(QStringLiteral("logout")), bottom, 0xFFE05555u);
    logout_->setObjectName(QStringLiteral("account_logout"));
    connect(deletion_, &QPushButton::clicked, this,
            [this] { tixo::detach(pressDeletion(), QStringLiteral("AccountSetup_Page.deletion")); });
    connect(logout_, &QPushButton::clicked, this,
            [this] { tixo::detach(pressLogout(), QStringLiteral("AccountSetup_Page.logout")); });
    row->addWidget(deletion_);
    // The stretch keeps deletion at the left edge and logout at the right, well apart from each
    // other.
    row->addStretch(1);
    row->addWidget(logout_);
    column->addWidget(bottom);
  }
  column_->addWidget(body_, 1);
}

QWidget* AccountSetup_Page::accountRows() {
  auto* box = new QWidget(body_);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const UserPtr me = hub().userinfo;
  // Two records are in play: userinfo tells whether someone is logged in, accountUser supplies the
  // provider and the password state. Either can be null.
  const UserPtr account = hub().accountUser;
  const bool loggedOut = !me || me->userCode == QLatin1String("0");
  const QString email = me ? tixo::profile::account_actions::signedInEmail() : QString();
  providerLabel_ =
      tixo::profile::settings_rules::providerLabel(account ? account->accountProvider : QString());
  // Being logged out wins over a known e-mail: the hint then reads as unregistered and the button
  // offers to register, not to change.
  emailHint_ = loggedOut || email.isEmpty() ? getLocalizedLabel(QStringLiteral("email_unregistered")) : email;
  // Stays null on the desktop, where the e-mail row is shown without a button.
  QPushButton* emailButton = nullptr;
  if (!tixo::platform::isDesktop()) {
    emailButton = textButton(getLocalizedLabel(loggedOut || email.isEmpty() ? QStringLiteral("register_label")
                                                                            : QStringLiteral("change_label")),
                             box);
    connect(emailButton, &QPushButton::clicked, this, [this] {
      // busy_ is shared with logout and deletion, so this button does nothing while one of them is
      // at work.
      if (busy_) return;
      busy_ = true;
      pushPage(tixo::routes::SignUpArgs{});
      busy_ = false;
    });
  }
  column->addWidget(inset(fieldRow(iconLabel(QStringLiteral("mail"), 0xFF666666u, 22, box), providerLabel_,
                                   0xFF666666u, emailHint_, kAccentBlue, emailButton, box),
                          box));
  // Cleared first, since without an e-mail there is no password row and the hint of an earlier
  // build must not remain.
  passwordHint_.clear();
  if (!email.isEmpty()) {
    // hasPassword is optional; when it is not set, or there is no account record, the row says
    // that no password is registered.
    passwordHint_ = getLocalizedLabel(account && account->hasPassword.value_or(false)
                                          ? QStringLiteral("password_registered")
                                          : QStringLiteral("password_unregistered"));
    auto* change = textButton(
        getLocalizedLabel(loggedOut ? QStringLiteral("register_label") : QStringLiteral("change_label")),
        box);
    change->setObjectName(QStringLiteral("account_password"));
    // The address is captured as it was when the row was built, so the reset page gets the one the
    // user saw.
    connect(change, &QPushButton::clicked, this, [this, email] {
      if (busy_) return;
      busy_ = true;
      pushPage(tixo::routes::PasswordResetArgs{.email = email});
      busy_ = false;
    });
    column->addWidget(inset(fieldRow(iconLabel(QStringLiteral("key"), 0xFF666666u, 22, box), QString(), 0,
                                     passwordHint_, kAccentBlue, change, box),
                            box));
  }
  return box;
}

QWidget* AccountSetup_Page::loginGuide() {
  auto* panel = new QWidget(body_);
  panel->setObjectName(QStringLiteral("login_guide"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("#login_guide { background: #F1F6FC; border-radius: 14px; }"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(18, 16, 18, 12);
  column->setSpacing(10);
  column->addWidget(label(getLocalizedLabel(QStringLiteral("hello")), 18, 0xFF222222u, panel, QFont::Bold));
  QString text;
  // The Korean text is put together from pieces because its sentence about signing up only fits
  // where the sign-up button exists. Other languages use one finished label.
  if (currentLangCode() == QLatin1String("ko")) {
    text = QStringLiteral("등록된 계정이 있으시면 ") + getLocalizedLabel(QStringLiteral("login")) +
           QStringLiteral("을");
    if (!tixo::platform::isDesktop()) text += QStringLiteral(" 계정 등록을 원하시면 아래 계정 등록 ");
    text += QStringLiteral("버튼을 이용해주세요.");
  } else {
    text = getLocalizedLabel(QStringLiteral("account_registration_prompt"));
  }
  auto* body = label(text, 14, 0xFF444444u, panel);
  body->setWordWrap(true);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* login = textButton(getLocalizedLabel(QStringLiteral("login")), panel);
  login->setObjectName(QStringLiteral("account_login"));
  connect(login, &QPushButton::clicked, this, [this] {
    if (busy_) return;
    busy_ = true;
    pushPage(tixo::routes::EmailLoginArgs{});
    busy_ = false;
  });
  buttons->addWidget(login);
  // The same platform test as for the Korean text above; change both together, or the text will
  // mention a button that is not there.
  if (!tixo::platform::isDesktop()) {
    auto* signup = textButton(getLocalizedLabel(QStringLiteral("sign_up")), panel);
    connect(signup, &QPushButton::clicked, this, [] { pushPage(tixo::routes::SignUpArgs{}); });
    buttons->addWidget(signup);
  }
  column->addLayout(buttons);
  return inset(panel, body_);
}

// Tells the caller whether the logout went through; a press while other work runs returns false
// without starting a second one.
QCoro::Task<bool> AccountSetup_Page::pressLogout() {
  if (busy_) co_return false;
  busy_ = true;
  const QPointer<AccountSetup_Page> self(this);
  auto leaving = tixo::profile::account_actions::logout(this);
  const bool done = co_await leaving;
  // The page can be gone once the logout has finished, so the member is written only if it still
  // exists. done is a local and can be returned either way.
  if (self) busy_ = false;
  co_return done;
}

QCoro::Task<bool> AccountSetup_Page::pressDeletion() {
  // Read once before the question, so the dialog's text and the deletion below go by the same
  // answer even if the account changes while the dialog is open.
  const bool withEmail = !tixo::profile::account_actions::signedInEmail().isEmpty();
  const QPointer<AccountSetup_Page> self(this);
  tixo::profile::profile_dialogs::Choice choice;
  choice.title = getLocalizedLabel(QStringLiteral("caution_wait_label"));
  if (withEmail) {
    choice.text = getLocalizedLabel(
        QStringLiteral("회원 탈퇴를 진행하시겠습니까?\n 회원 탈퇴 시 연결된 모든 벤이 닫힙니다"));
    // The confirming button must stay second in both variants, because the test below takes only
    // index 1 as consent. Swapped, "no" would delete the account.
    choice.buttons = {getLocalizedLabel(QStringLiteral("no")), getLocalizedLabel(QStringLiteral("yes"))};
  } else {
    choice.text = getLocalizedLabel(QStringLiteral(
        "회원탈퇴를 하시겠어요?\n 확인을 누르시면 연결된 계정 정보는 삭제되고 모든 벤이 닫힙니다."));
    choice.buttons = {getLocalizedLabel(QStringLiteral("cancel")), getLocalizedLabel(QStringLiteral("ok"))};
  }
  auto asking = tixo::profile::profile_dialogs::askChoice(this, choice);
  const int answer = co_await asking;
  // busy_ is tested after the answer, not on the press, which also catches a logout begun while
  // the question was open. Any answer other than 1 leaves the account alone.
  if (!self || answer != 1 || busy_) co_return false;
  busy_ = true;
  auto deleting = tixo::profile::account_actions::deleteAccount(this, withEmail);
  const bool deleted = co_await deleting;
  if (self) busy_ = false;
  co_return deleted;
}

// --- user information ---

UserInformationSetting::UserInformationSetting(int number, QWidget* parent) : QWidget(parent) {
  Q_UNUSED(number);
  setObjectName(QStringLiteral("UserInformationSetting"));
  whiteGround(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting,
                                          getLocalizedLabel(QStringLiteral("user_information")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Has no parent until setWidget() below hands it to the scroll area; its layout is set before
  // that so the content becomes visible.
  body_ = new QWidget;
  whiteGround(body_);
  list_ = new QVBoxLayout(body_);
  list_->setContentsMargins(0, 0, 0, 16);
  list_->setSpacing(0);
  scroll->setWidget(body_);
  column->addWidget(scroll, 1);
  // Draws straight away from the data at hand, so the page is not empty while the first update()
  // is still waiting.
  build();
}

// Only the first show starts a refresh; returning from another page keeps the rows as they are.
// After that the invite, cancel and release actions call update() themselves.
void UserInformationSetting::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  NotificationsProvider::setContext(this);
  if (started_) return;
  started_ = true;
  tixo::detach(update(), QStringLiteral("UserInformationSetting.update"));
}

// Covers the linked-user section only, from top to bottom: one linked user and one pending code
// give "linked", "pending", "add".
QStringList UserInformationSetting::rowKinds() const { return rowKinds_; }

// Refreshes the user, then reads the pending codes, then redraws. The page is tested after each
// wait, as it can close during either.
QCoro::Task<> UserInformationSetting::update() {
  const QPointer<UserInformationSetting> self(this);
  auto refreshing = hub().updateLoginUserInfo(hub().fnCurrentGroupInfo(), hub().userinfo, true);
  co_await refreshing;
  if (!self) co_return;
  // Read after the refresh, which may have put a different record in place.
  const UserPtr me = hub().userinfo;
  if (!me) co_return;
  auto reading = tixo::models::model_invitecode::getInvitationsForUser(me->groupCode, me->userCode);
  // Stays empty if the read below fails: the page is still redrawn, with the linked users but
  // without pending codes.
  QList<tixo::Json> pending;
  try {
    pending = co_await reading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getInvitationsForUser() unreadable: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  invitations_ = pending;
  for (const UserPtr& u : me->userRelations())
    tixoDebugPrint(QStringLiteral("linked: ") + getUserNameFromInfomation(u));
  build();
}

void UserInformationSetting::build() {
  // takeAt() hands over the layout item, which has to be deleted here. The closing stretch is an
  // item without a widget, hence the test, and deleteLater() spares a button whose click is still
  // being handled.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  rowKinds_.clear();
  // The old button goes with its row; the pointer stays null when no add row is drawn.
  addButton_ = nullptr;
  const UserPtr me = hub().userinfo;
  const GroupMainPtr group = hub().fnCurrentGroupInfo();
  list_->addWidget(sectionTitle(getLocalizedLabel(QStringLiteral("edit_my_information")), body_));

  auto* card = new TapRow([this] { openSelfUpdateForm(); }, body_);
  card->setObjectName(QStringLiteral("own_card"));
  card->setStyleSheet(QStringLiteral("#own_card { background: #2F3642; border-radius: 14px; }"));
  auto* line = new QHBoxLayout(card);
  line->setContentsMargins(14, 14, 14, 14);
  line->setSpacing(12);
  // Without a user the card is still drawn, just without picture and lines, so the page keeps its
  // shape.
  if (me)
    line->addWidget(tixo::widgets::lib_veko_ui::getProfileWidget(*me, 1, {}, 52, card), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  if (me && group) {
    const tixo::profile::settings_rules::InfoLines lines =
        tixo::profile::settings_rules::informationLines(*group, *me);
    if (!lines.first.isEmpty())
      texts->addWidget(new TextLines(lines.first, tixo::widgets::lib_veko_ui::vekoFont(16, QFont::Bold),
                                     Qt::white, 1, Qt::AlignLeft, TextLines::Overflow::ellipsis, card));
    for (const QString& further : lines.further)
      texts->addWidget(new TextLines(further, tixo::widgets::lib_veko_ui::vekoFont(12),
                                     QColor(0xC8, 0xC8, 0xC8), 1, Qt::AlignLeft,
                                     TextLines::Overflow::ellipsis, card));
  }
  line->addLayout(texts, 1);
  line->addWidget(
      iconLabel(group && group->isCanEditUserInfo ? QStringLiteral("edit") : QStringLiteral("lock"),
                0xFFFFFFFFu, 22, card),
      0, Qt::AlignVCenter);
  ownCard_ = card;
  list_->addWidget(inset(card, body_));

  list_->addWidget(sectionTitle(getLocalizedLabel(QStringLiteral("linked_user_information")), body_));
  const QList<UserPtr> linked = me ? me->userRelations() : QList<UserPtr>{};
  for (int i = 0; i < linked.size(); ++i) {
    list_->addWidget(inset(relationRow(i, linked[i], nullptr), body_));
    rowKinds_ << QStringLiteral("linked");
  }
  for (const tixo::Json& invitation : invitations_) {
    // The address is good only during this call, because update() replaces the list; relationRow()
    // makes its own copy.
    list_->addWidget(inset(relationRow(-1, nullptr, &invitation), body_));
    rowKinds_ << QStringLiteral("pending");
  }
  // Counted from the same two lists as the rows above: two linked users and no code add a third
  // row for inviting, two and one add nothing.
  if (tixo::profile::settings_rules::showsAddRow(int(linked.size()), int(invitations_.size()))) {
    list_->addWidget(inset(relationRow(-1, nullptr, nullptr), body_));
    rowKinds_ << QStringLiteral("add");
  }
  list_->addStretch(1);
}

// The arguments choose the row: an index of 0 or more with a user gives a linked user, an
// invitation gives a pending code, neither gives the row for inviting.
QWidget* UserInformationSetting::relationRow(int index, const UserPtr& linked, const tixo::Json* invitation) {
  if (index >= 0 && linked) {
    auto* release = textButton(getLocalizedLabel(QStringLiteral("unlink_action")), body_);
    // linked is captured as a copy, since the reference it came in by ends with this call. The
    // local button hides the method of the same name, which is why the lambda writes
    // this->release().
    connect(release, &QPushButton::clicked, this, [this, linked] {
      tixo::detach(this->release(linked), QStringLiteral("UserInformationSetting.release"));
    });
    return fieldRow(tixo::widgets::lib_veko_ui::getProfileWidget(*linked, 1, {}, 34, body_),
                    getUserNameFromInfomation(linked), 0xFF333333u,
                    getLocalizedLabel(QStringLiteral("registered_account_user")), kAccentBlue, release,
                    body_);
  }
  if (invitation) {
    // The handler runs long after this call, when the list behind the pointer may have been
    // replaced, so it works on a copy.
    const tixo::Json copy = *invitation;
    const QString name = tixo::valueText(copy, "invitationname");
    const std::optional<tixo::DateTime> inserted =
        tixo::DateTime::tryParse(QStringView(tixo::valueText(copy, "insertdate")));
    // The minutes are worked out as the row is drawn and do not count down by themselves; the next
    // build() shows the new figure. Without a readable date the hint is the code alone.
    const QString hint = tixo::profile::settings_rules::remainingText(tixo::valueText(copy, "invitationcode"),
                                                                      inserted, tixo::DateTime::now());
    auto* cancel = textButton(getLocalizedLabel(QStringLiteral("cancel")), body_);
    connect(cancel, &QPushButton::clicked, this, [this, copy] {
      tixo::detach(cancelInvitation(copy), QStringLiteral("UserInformationSetting.cancel"));
    });
    return fieldRow(iconLabel(QStringLiteral("account_circle"), 0xFF888888u, 30, body_), name, kAccentBlue,
                    hint, kAccentBlue, cancel, body_);
  }
  // Reached when there is neither a user nor an invitation. The button is kept in a member, which
  // build() resets before each redraw.
  addButton_ = textButton(getLocalizedLabel(QStringLiteral("invite")), body_);
  addButton_->setObjectName(QStringLiteral("relation_invite"));
  connect(addButton_, &QPushButton::clicked, this,
          [this] { tixo::detach(invite(), QStringLiteral("UserInformationSetting.invite")); });
  return fieldRow(iconLabel(QStringLiteral("person"), 0xFFAAAAAAu, 30, body_),
                  getLocalizedLabel(QStringLiteral("no_registered_user")), 0xFFAAAAAAu, QString(),
                  kAccentBlue, addButton_, body_);
}

// Sends one new code for the current user, redraws the page so the code appears as pending, then
// opens the page for sharing it.
QCoro::Task<> UserInformationSetting::invite() {
  // One code per press: a second press while the first request runs does
  // nothing (two quick presses would otherwise make two codes).
  if (inviting_) co_return;
  // Set before the first co_await, so no other click can be handled between the test and this
  // line.
  inviting_ = true;
  const QPointer<UserInformationSetting> self(this);
  // Both are held across the waits, so the share page gets the user and group the code was made
  // for, even if update() changes the current ones.
  const UserPtr me = hub().userinfo;
  const GroupMainPtr group = hub().fnCurrentGroupInfo();
  QList<InviteCodePtr> answer;
  try {
    // These lists are shared through the model and may hold an earlier request; without clearing,
    // that one would be sent again with this one.
    tixo::models::model_invitecode::inviteCodeListGen().clear();
    tixo::models::model_invitecode::inviteCodeListResult().clear();
    // The name is numbered from the pending codes on this page: with one pending, the new name
    // ends in 2.
    auto request = std::make_shared<InviteCode>(tixo::profile::settings_rules::inviteRequest(
        *me, *group, tixo::profile::settings_rules::inviteName(*me, int(invitations_.size())), std::nullopt));
    tixo::models::model_invitecode::inviteCodeListGen() << request;
    tixo::Json list = tixo::Json::array();
    for (const InviteCodePtr& c : tixo::models::model_invitecode::inviteCodeListGen()) {
      list.push_back(c->toJson());
      list.back()["use_yn"] = nullptr;  // a new code has no state yet
    }
    auto sending = tixo::models::model_invitecode::setInviteCodeForRelationUser(
        QString::fromStdString(tixo::jsonText(list)));
    answer = co_await sending;
    // Stored before the page is tested, so the shared result is kept even if the page has closed.
    tixo::models::model_invitecode::inviteCodeListResult() = answer;
    if (self) {
      auto refreshing = update();
      co_await refreshing;
    }
  } catch (const std::exception& e) {
    // Covers both the request and the refresh. If only the refresh fails, answer is already filled
    // and the share page still opens.
    tixoDebugPrint(QStringLiteral("invite failed: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Reached after a failure too, so the user can try again; it stays set until the refresh is
  // over, not just until the answer.
  inviting_ = false;
  // Empty after a failed request, and then no page opens. Of several codes the last is shared.
  if (!answer.isEmpty()) {
    pushPage(tixo::routes::InviteCodeShareArgs{
        .group = group,
        .user = me,
        .inviteCode = QString::fromStdString(tixo::jsonText(answer.last()->toJson()))});
  }
}

// The invitation is taken by value so that it lives in the coroutine itself; the row and handler
// that started it may be gone before it ends.
QCoro::Task<> UserInformationSetting::cancelInvitation(tixo::Json invitation) {
  const QPointer<UserInformationSetting> self(this);
  const UserPtr me = hub().userinfo;
  const GroupMainPtr group = hub().fnCurrentGroupInfo();
  tixo::models::model_invitecode::inviteCodeListGen().clear();
  tixo::models::model_invitecode::inviteCodeListResult().clear();
  // Uses the same record as a new code, with the pending code's own name and "N" as its state.
  tixo::models::model_invitecode::inviteCodeListGen()
      << std::make_shared<InviteCode>(tixo::profile::settings_rules::inviteRequest(
             *me, *group, tixo::valueText(invitation, "invitationname"), QStringLiteral("N")));
  tixo::Json list = tixo::Json::array();
  // Unlike invite(), use_yn is left as it is: the "N" is what makes this a cancellation.
  for (const InviteCodePtr& c : tixo::models::model_invitecode::inviteCodeListGen())
    list.push_back(c->toJson());
  try {
    auto sending = tixo::models::model_invitecode::setInviteCodeForRelationUser(
        QString::fromStdString(tixo::jsonText(list)));
    const QList<InviteCodePtr> answer = co_await sending;
    tixoDebugPrint(QStringLiteral("cancel invitation answered ") + QString::number(answer.size()));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("cancel invitation failed: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Also runs after a failure, so the list shows what the server holds and not what was hoped for.
  auto refreshing = update();
  co_await refreshing;
}

// Ends the link between the current user and the given one. The pointer is taken by value so the
// user is still at hand after the row has been removed.
QCoro::Task<> UserInformationSetting::release(UserPtr linked) {
  const QPointer<UserInformationSetting> self(this);
  const UserPtr me = hub().userinfo;
  if (!me || !linked) co_return;
  try {
    auto releasing =
        tixo::models::model_user::updateRelationUsers(me->groupCode, me->userCode, linked->userCode);
    // The answer is only logged; the rows come from the refresh below, which runs whether or not
    // the request succeeded.
    const QList<tixo::Json> answer = co_await releasing;
    tixoDebugPrint(QStringLiteral("updateRelationUsers answered ") + QString::number(answer.size()));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updateRelationUsers failed: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  auto refreshing = update();
  co_await refreshing;
}

void UserInformationSetting::openSelfUpdateForm() {
  const GroupMainPtr group = hub().fnCurrentGroupInfo();
  // Tested at the moment of the tap, so a change of the group's setting counts even if the card's
  // icon was drawn before it.
  if (group && group->isCanEditUserInfo) {
    pushPage(tixo::routes::UserSelfUpdateArgs{.group = group, .user = hub().userinfo});
    return;
  }
  const QString text =
      group && group->isGroupAdmin
          ? getLocalizedLabel(QStringLiteral(
                "이 그룹은 사용자 정보 편집을 허용하지 않습니다. 변경하려면 설정(그룹) > 그룹 설정 > 기타 "
                "기능 으로 이동, \"사용자 정보 편집 허용\"을 켜세요."))
          : getLocalizedLabel(
                QStringLiteral("이 그룹은 사용자 정보를 직접 관리하고 있습니다. 관리자에게 문의하세요."));
  // A notice with a single button, so the callback has no choice to evaluate and nothing waits for
  // it.
  tixo::profile::profile_dialogs::showChoice(
      this,
      {getLocalizedLabel(QStringLiteral("notification")), text, {getLocalizedLabel(QStringLiteral("ok"))}},
      [](int) {});
}
