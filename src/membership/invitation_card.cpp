/*
 * Shows one invitation as a card with a QR code, lets the inviter copy or share it, and builds the
 * texts and the picture path for that. In create mode the constructor starts a request whose
 * answer becomes the invitation; in review mode the invitation comes with the options. Both paths
 * set the state members first and then call refresh(), which picks the visible view from them and
 * emits changed(). The two coroutines hold a QPointer to the widget, because it may be destroyed
 * while they wait.
 */
#include "membership/invitation_card.h"
#include "foundation/folders.h"

#include "api/download_names.h"
#include "api/upload_paths.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/settings.h"
#include "membership/invitation_api.h"
#include "membership/invitation_visuals.h"
#include "membership/member_form_rules.h"
#include "membership/membership_dialogs.h"
#include "membership/membership_icons.h"
#include "models/group_type.h"
#include "models/model_user_hooks.h"
#include "platform/share_sheet.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_bar.h"
#include "widgets/veko_buttons.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::membership {

namespace invitation_texts {

// Plain concatenation with nothing escaped: the id "abc" gives the base address followed by
// "/invitation/abc". The QR code and the last line of the text both come from here, so they lead
// to the same page.
QString invitationLink(const QString& requestId) {
  return tixo::settings().webBaseUrl() + QStringLiteral("/invitation/") + requestId;
}

// An empty name counts the same as a missing one, so an inviter with an empty group name gets the
// sentence that names the inviter only. With both names, the two-argument arg() fills the places
// in one pass; chained calls would also replace a "%2" that happens to stand inside the inviter's
// name.
QString buildInvitationText(const std::optional<QString>& groupName,
                            const std::optional<QString>& inviterName, const QString& requestId) {
  const bool hasGroup = groupName && !groupName->isEmpty();
  const bool hasInviter = inviterName && !inviterName->isEmpty();
  QString line;
  if (hasInviter && hasGroup)
    line = getLocalizedLabel(QStringLiteral("invitation_share_by_inviter_to_group"))
               .arg(*inviterName, *groupName);
  else if (hasInviter)
    line = getLocalizedLabel(QStringLiteral("invitation_share_by_inviter")).arg(*inviterName);
  else if (hasGroup)
    line = getLocalizedLabel(QStringLiteral("invitation_share_to_group")).arg(*groupName);
  else
    line = getLocalizedLabel(QStringLiteral("invitation_share_plain"));
  // The heading, the chosen sentence and the link each take a line of their own, the link last.
  return getLocalizedLabel(QStringLiteral("invitation_share_heading")) + QLatin1Char('\n') + line +
         QLatin1Char('\n') + invitationLink(requestId);
}

QString buildInvitationSubject(const std::optional<QString>& inviterName) {
  if (inviterName && !inviterName->isEmpty())
    return getLocalizedLabel(QStringLiteral("invitation_share_subject_by_inviter")).arg(*inviterName);
  return getLocalizedLabel(QStringLiteral("invitation_share_subject"));
}

// The name depends on the request id alone, so the same invitation gives the same path each time.
QString sharedImagePath(const QString& requestId) {
  // The program's own temporary folder (the owner's only, emptied at logout),
  // one file per invitation: a second share writes over the first.
  const QString name =
      api::dio_helper::safeBaseName(QStringLiteral("veko_invitation_") + requestId + QStringLiteral(".png"));
  return api::dio_helper::normalizeNFD2NFC(tixo::platform::tempDir() + QLatin1Char('/') + name);
}

}  // namespace invitation_texts

namespace {

constexpr int kCardWidth = 320;
// Image pixels per widget unit in captureCard(): the card's 320 units become 1280 pixels.
constexpr qreal kCapturePixelRatio = 4;

const QColor kNearWhite = QColor::fromRgba(0xFFFCFCFEu);

// A name the converter rejects by throwing becomes UNDEFINED. This matters because the view is
// also built from the refresh() at the end of generateInvitation(), which stands outside that
// coroutine's try block.
GroupType typeOf(const QString& name) {
  try {
    return GroupTypeConverter::fromServerCode(name);
  } catch (const std::exception&) {
    return GroupType::UNDEFINED;
  }
}

QLabel* centred(const QString& text, QWidget* parent, qreal size, QFont::Weight weight, bool italic = false) {
  auto* label = new QLabel(text, parent);
  QFont font = widgets::lib_veko_ui::vekoFont(size, weight);
  font.setItalic(italic);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

RoomInvitationQRWidget::RoomInvitationQRWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("RoomInvitationQRWidget"));
  // Fixed for the life of the widget. It decides the backdrop, the header colours and whether the
  // note about a single chat room appears.
  wholeGroup_ = options_.roomcode == RoomInvitation::kWholeGroup;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(12);
  card_ = new InvitationBackdrop(wholeGroup_ ? QStringLiteral("qr") : QStringLiteral("chat_bubbles"), false,
                                 this);
  card_->setObjectName(QStringLiteral("invitation_card_area"));
  card_->setFixedWidth(kCardWidth);
  // Holds the busy, error and invitation views, one visible at a time. The first two are built
  // here once; the invitation view is added when there is an invitation to show.
  states_ = new QStackedLayout(card_);

  busyView_ = new QWidget(card_);
  {
    auto* v = new QVBoxLayout(busyView_);
    v->setContentsMargins(10, 40, 10, 40);
    v->setSpacing(24);
    auto* spinner = new QProgressBar(busyView_);
    // A range of 0 to 0 turns the bar into a moving indicator without a percentage, as the length
    // of the request is unknown.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    v->addWidget(spinner, 0, Qt::AlignHCenter);
    v->addWidget(
        centred(getLocalizedLabel(QStringLiteral("invitation_creating")), busyView_, 14, QFont::Normal));
  }
  states_->addWidget(busyView_);

  errorView_ = new QWidget(card_);
  {
    auto* v = new QVBoxLayout(errorView_);
    v->setContentsMargins(10, 32, 10, 32);
    v->setSpacing(12);
    auto* mark = new QLabel(errorView_);
    mark->setPixmap(tintedIcon(QStringLiteral("error"), QColor::fromRgba(0xFFF44336u), 40));
    v->addWidget(mark, 0, Qt::AlignHCenter);
    // Starts empty; refresh() fills it from error_.
    errorLabel_ = centred(QString(), errorView_, 13, QFont::Normal);
    errorLabel_->setObjectName(QStringLiteral("invitation_error"));
    errorLabel_->setStyleSheet(QStringLiteral("color: #F44336;"));
    v->addWidget(errorLabel_);
    CustomButtonOptions retry;
    // The check of busy_ keeps a second press from sending a second request and so creating a
    // second invitation. refresh() also disables the button meanwhile.
    retry.function = [this] {
      if (!busy_) tixo::detach(generateInvitation(), QStringLiteral("RoomInvitationQRWidget.retry"));
    };
    retry_ = widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("retry")), retry,
                                                       errorView_);
    retry_->setObjectName(QStringLiteral("invitation_retry"));
    retry_->setIcon(iconOf(QStringLiteral("refresh"), Qt::white, 16));
    v->addWidget(retry_, 0, Qt::AlignHCenter);
  }
  states_->addWidget(errorView_);
  column->addWidget(card_, 0, Qt::AlignHCenter);

  textBox_ = new QLabel(this);
  textBox_->setObjectName(QStringLiteral("invitation_text"));
  textBox_->setFixedWidth(kCardWidth);
  textBox_->setWordWrap(true);
  textBox_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  textBox_->setStyleSheet(
      QStringLiteral("QLabel { background: #EEEEEE; border-radius: 12px; padding: 12px; color: #303030; }"));
  column->addWidget(textBox_, 0, Qt::AlignHCenter);

  buttons_ = new QWidget(this);
  {
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch();
    CustomButtonOptions share;
    share.buttonColor = Qt::black;
    share.function = [this] {
      tixo::detach(shareInviteCode(), QStringLiteral("RoomInvitationQRWidget.share"));
    };
    auto* shareButton = widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("share")),
                                                                  share, buttons_);
    shareButton->setObjectName(QStringLiteral("invitation_share"));
    shareButton->setIcon(iconOf(QStringLiteral("share"), Qt::white, 16));
    shareButton->setFixedHeight(40);
    row->addWidget(shareButton);
    auto* copy = new QToolButton(buttons_);
    copy->setObjectName(QStringLiteral("invitation_copy"));
    // The button is twice the radius wide and high, so the style's border radius makes it a
    // circle: 16 gives 32 by 32 on a desktop, 24 gives 48 by 48 elsewhere.
    const int radius = tixo::platform::isDesktop() ? 16 : 24;
    copy->setFixedSize(radius * 2, radius * 2);
    copy->setIcon(iconOf(QStringLiteral("copy"), Qt::white, radius));
    copy->setIconSize(QSize(radius, radius));
    copy->setToolTip(getLocalizedLabel(QStringLiteral("초대 글 복사")));
    copy->setStyleSheet(
        QStringLiteral("QToolButton { background: black; border-radius: %1px; }").arg(radius));
    connect(copy, &QToolButton::clicked, this, &RoomInvitationQRWidget::copyInvitationTextToClipboard);
    row->addWidget(copy);
    row->addStretch();
  }
  column->addWidget(buttons_);
  column->addSpacing(128);
  column->addStretch();

  // The invitation and its inviter are set before the first refresh(), so the card opens on the
  // invitation view without passing through the busy one.
  if (options_.mode == QLatin1String("review")) {
    invitation_ = options_.invitation;
    if (invitation_)
      inviter_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(invitation_->groupCode, invitation_->inviterCode);
  }
  // Has to come after all the widgets are made, since it uses the labels, the retry button and the
  // stack without checking them. The changed() it emits here comes before a caller can connect, so
  // the owner reads the first state from the getters.
  refresh();
  if (options_.mode == QLatin1String("create"))
    tixo::detach(generateInvitation(), QStringLiteral("RoomInvitationQRWidget.generate"));
}

QWidget* RoomInvitationQRWidget::cardArea() const { return card_; }

// Takes the name from the current group, for the line on the card. The shared texts use
// groupNameForTexts() instead, which looks the group up by options_.groupcode.
QString RoomInvitationQRWidget::groupName() const {
  const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  return current ? current->groupName : QString();
}

// nullopt when no group is held under that code; the invitation text then leaves the group out.
std::optional<QString> RoomInvitationQRWidget::groupNameForTexts() const {
  const GroupMainPtr held = VEKO_INTERFACE_INSTANCE().heldGroup(options_.groupcode);
  if (!held) return std::nullopt;
  return held->groupName;
}

// inviter_ may be null, before an invitation exists or when the pool lookup finds no one. The
// texts then use the wording without an inviter.
std::optional<QString> RoomInvitationQRWidget::inviterName() const {
  if (!inviter_) return std::nullopt;
  return getUserNameFromInfomation(inviter_);
}

QString RoomInvitationQRWidget::invitationText() const {
  if (!invitation_) return QString();
  return invitation_texts::buildInvitationText(groupNameForTexts(), inviterName(), invitation_->requestId);
}

// The null check has to stay first, as the other conditions read the invitation. Someone else's
// open invitation shows its card and text but no buttons, and so does one's own once its status is
// neither open nor pending.
bool RoomInvitationQRWidget::showsShareButtons() const {
  return invitation_ && models::model_user::isMyCode(invitation_->inviterCode) &&
         (invitation_->status == RoomInvitation::kOpen || invitation_->status == RoomInvitation::kPending);
}

// Needs a non-null invitation_, which refresh() checks before the call. A view built for another
// invitation leaves the stack before it is retired, so the stack holds one invitation view at
// most.
void RoomInvitationQRWidget::buildInvitationView() {
  if (invitationView_) {
    states_->removeWidget(invitationView_);
    retireWidget(invitationView_);
  }
  invitationView_ = new QWidget(card_);
  invitationView_->setObjectName(QStringLiteral("invitation_view"));
  auto* v = new QVBoxLayout(invitationView_);
  v->setContentsMargins(10, 14, 10, 18);
  v->setSpacing(12);
  // The mark's colour has to go with setDarkHeader() in refresh(): near white on the dark header
  // of a whole-group invitation, black otherwise.
  v->addWidget(brandHeader(wholeGroup_ ? kNearWhite : QColor(Qt::black), invitationView_));
  v->addWidget(new QrCodeBox(invitation_texts::invitationLink(invitation_->requestId), 200, invitationView_),
               0, Qt::AlignHCenter);
  // The role's wording depends on the kind of group, which comes from the type name in the
  // options, while the role itself comes from the invitation.
  const QString role = member_form::userTypeLabel(typeOf(options_.groupTypeName), invitation_->userType);
  auto* name =
      centred(groupName() + QStringLiteral(" (") + role + QLatin1Char(')'), invitationView_, 16, QFont::Bold);
  name->setObjectName(QStringLiteral("invitation_group_line"));
  v->addWidget(name);
  // A description of nothing but spaces gets no line, instead of an empty pair of quotes. Trimming
  // serves this test only; the text is shown as it was stored.
  if (invitation_->description && !invitation_->description->trimmed().isEmpty()) {
    auto* description = centred(QLatin1Char('"') + *invitation_->description + QLatin1Char('"'),
                                invitationView_, 14, QFont::Normal, true);
    description->setObjectName(QStringLiteral("invitation_description"));
    v->addWidget(description);
  }
  auto* validity = centred(validityLine(invitation_->expiresAt), invitationView_, 13, QFont::Normal);
  validity->setObjectName(QStringLiteral("invitation_validity"));
  v->addWidget(validity);
  if (!wholeGroup_) {
    auto* note = centred(
        QStringLiteral("* ") + getLocalizedLabel(QStringLiteral("already_registered_member_chatroom_only")),
        invitationView_, 12, QFont::Normal);
    note->setStyleSheet(QStringLiteral("color: #505050;"));
    v->addWidget(note);
  }
  states_->addWidget(invitationView_);
}

// Brings every view in line with invitation_, error_ and busy_, and has to be called after any of
// them changes. An invitation takes precedence over an error, and with neither the busy view
// shows.
void RoomInvitationQRWidget::refresh() {
  card_->setDarkHeader(wholeGroup_ && invitation_ != nullptr);
  if (invitation_) {
    // The view carries the id it was built for and is kept while that id stays the same. A change
    // of status alone therefore reaches the buttons below, but does not rebuild the card.
    if (!invitationView_ || invitationView_->property("requestId").toString() != invitation_->requestId) {
      buildInvitationView();
      invitationView_->setProperty("requestId", invitation_->requestId);
    }
    states_->setCurrentWidget(invitationView_);
  } else if (error_) {
    errorLabel_->setText(*error_);
    states_->setCurrentWidget(errorView_);
  } else {
    states_->setCurrentWidget(busyView_);
  }
  retry_->setEnabled(!busy_);
  textBox_->setVisible(invitation_ != nullptr);
  textBox_->setText(invitationText());
  buttons_->setVisible(showsShareButtons());
  // captureCard() takes the card's size as it stands, so the size is settled here, before
  // changed() tells the owner.
  card_->adjustSize();
  Q_EMIT changed();
}

// Runs at once up to the co_await, so the busy view is up before the constructor or the retry
// handler goes on. After the wait it uses only its own locals until self is checked.
QCoro::Task<> RoomInvitationQRWidget::generateInvitation() {
  QPointer<RoomInvitationQRWidget> self(this);
  busy_ = true;
  error_.reset();
  refresh();
  // A copy held by the coroutine, which stays valid even if the widget is gone.
  const Options options = options_;
  const QString me = models::model_hooks::loggedInUser()->userCode;
  RoomInvitationPtr created;
  std::optional<QString> failure;
  try {
    InvitationClient client;
    auto sending =
        client.requestInvitation(me, options.groupcode, options.roomcode, options.role, options.description);
    const tixo::api::HttpResult answer = co_await sending;
    // A refusal shows the body of the answer, and so does the synthetic 408 after the time limit.
    // readInvitation() throws for a body that is not a valid invitation, which leads to the catch
    // below and its other message.
    if (answer.ok()) {
      created = readInvitation(answer);
      // Done before the check of self: the server has already created the invitation, so the pool
      // gets it even if the card was closed meanwhile.
      RoomInvitationPoolProvider::instance().addOrUpdateInvite(created);
    } else {
      failure = getLocalizedLabel(QStringLiteral("서버 오류: ")) + answer.text();
    }
  } catch (const std::exception& e) {
    failure = getLocalizedLabel(QStringLiteral("네트워크 오류: ")) + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  // On failure invitation_ and inviter_ keep their values; only the error text changes.
  if (created) {
    invitation_ = created;
    inviter_ = VEKO_INTERFACE_INSTANCE().PickUserFromPool(created->groupCode, created->inviterCode);
  }
  error_ = failure;
  // Cleared before refresh(), which would otherwise leave the retry button disabled beside the
  // error.
  busy_ = false;
  refresh();
}

void RoomInvitationQRWidget::copyInvitationTextToClipboard() {
  if (!invitation_) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(invitationText());
  showSnackBar(this, QStringLiteral("초대글을 클립보드에 복사했습니다."));
}

// The image has four times the card's size in each direction, and its pixel ratio lets the painter
// go on working in card units: a card of 320 by 500 gives 1280 by 2000 pixels. The ratio has to be
// set before rendering, or the card would fill only the top left corner.
QImage RoomInvitationQRWidget::captureCard() const {
  const QSize size = card_->size();
  QImage image(size * kCapturePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kCapturePixelRatio);
  // A new QImage has undefined content, so pixels the card leaves unpainted would otherwise show
  // noise.
  image.fill(Qt::transparent);
  // Switched on for this one rendering only; without the matching call below, the card on the
  // screen would stay in its capturing state.
  card_->setCapturing(true);
  card_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
  card_->setCapturing(false);
  return image;
}

// Does nothing while an earlier share is still running or when there is no invitation. The picture
// is captured and written before the first wait, while the widget is certain to exist.
QCoro::Task<> RoomInvitationQRWidget::shareInviteCode() {
  if (sharing_ || !invitation_) co_return;
  QPointer<RoomInvitationQRWidget> self(this);
  sharing_ = true;
  // Keeps the shared invitation alive through the waits, so the status check at the end concerns
  // the invitation that was shared.
  const RoomInvitationPtr invitation = invitation_;
  try {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!captureCard().save(&buffer, "PNG")) throw std::runtime_error("the card could not be encoded");
    const QString path = invitation_texts::sharedImagePath(invitation->requestId);
    QFile file(path);
    // A partial write counts as a failure too, so a cut-off picture does not reach the share
    // sheet.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
      throw std::runtime_error("the card could not be written");
    // QFile buffers its writes; closing puts all the bytes on disk before another program opens
    // the path.
    file.close();
    lastSharedPath_ = path;
    tixo::platform::ShareRequest request;
    request.files = {path};
    request.mimeType = QStringLiteral("image/png");
    request.subject = invitation_texts::buildInvitationSubject(inviterName());
    request.text = invitationText();
    // The anchor is the upper half of the primary screen: 1920 by 1080 gives a rectangle of 1920
    // by 540 at the origin. Without a screen the request keeps its default anchor.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      request.anchor = QRect(0, 0, g.width(), g.height() / 2);
    }
    auto sharing = tixo::platform::shareSheet().share(std::move(request));
    co_await sharing;
    // A desktop has no share sheet: the picture lies in a folder and the
    // text on the clipboard, and the user is told where.
    if (self && tixo::platform::isDesktop())
      widgets::showSnackBar(self, getLocalizedLabel(QStringLiteral("invitation_picture_saved"))
                                      .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대장 공유 실패: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Reached after a logged failure as well, so the user can try again. It is cleared before the
  // notice, which would otherwise block sharing for as long as it stays open.
  sharing_ = false;
  if (invitation->status == RoomInvitation::kPending) {
    auto notice = showNotice(this, getLocalizedLabel(QStringLiteral("alert")),
                             getLocalizedLabel(QStringLiteral("invitation_pending_alert")));
    co_await notice;
  }
}

}  // namespace tixo::membership
