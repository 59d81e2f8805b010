/*
 * Shows an invite code on a card and renders that same card widget to a PNG, so the picture passed
 * on matches the page. fromArgs turns the route's arguments into records, and the constructor
 * replaces missing ones before it builds the texts and widgets. Saving and sharing are coroutines
 * started by the two buttons: they take the picture first, then wait for a dialog, the gallery or
 * the share sheet. The page may be destroyed during that wait, so they hold a QPointer to it and
 * check it before they touch a member again. Saving and sharing have separate flags, so one can
 * run while the other waits.
 */
#include "membership/invite_code_share.h"
#include "foundation/folders.h"

#include "api/download_files.h"
#include "api/download_names.h"
#include "api/upload_paths.h"
#include "foundation/async.h"
#include "foundation/date_format_pattern.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/settings.h"
#include "membership/group_rules.h"
#include "membership/membership_icons.h"
#include "platform/share_sheet.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::membership {

namespace {

// The white card with its shadow, inside the 20-unit margin that the
// captured picture keeps (transparent around the card).
class CodeCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(20, 20, -20, -20);
    // The widest outline reaches 8 units sideways, 5 up and 11 down, which stays inside the margin
    // of 20, so the captured picture does not cut the shadow.
    for (int i = 8; i >= 1; --i) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 5));
      p.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 24 + i, 24 + i);
    }
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 24, 24);
  }
};

// The format is named because a buffer has no file suffix from which QImage could tell it.
QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Replaces an existing file and counts a short write as a failure. Errors come back as false, not
// as an exception: saving logs them, while sharing turns them into a throw.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

InviteCode_Share::InviteCode_Share(GroupMainPtr group, InviteCodePtr code, UserPtr user, QWidget* parent)
    : QWidget(parent), group_(std::move(group)), code_(std::move(code)), user_(std::move(user)) {
  setObjectName(QStringLiteral("InviteCode_Share"));
  setAutoFillBackground(true);
  if (!group_) group_ = GroupMain::placeholder();
  if (!code_) code_ = std::make_shared<InviteCode>();
  if (!user_) user_ = std::make_shared<User>();
  // Both texts are worked out once, here, so a later change to the group or the user does not
  // reach an open page.
  help_ = group_rules::helpComment(*group_, *user_);
  cardLine_ = group_rules::cardLine(*group_, *user_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new VekoNavigationBar(
      VekoAppBarType::setting, getLocalizedLabel(QStringLiteral("share_invitation_code")), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(16, 12, 16, 32);
  v->setSpacing(12);
  auto* help = new QLabel(help_, body);
  help->setObjectName(QStringLiteral("invite_code_help"));
  help->setWordWrap(true);
  help->setFixedWidth(280);
  help->setFont(widgets::lib_veko_ui::vekoFont(12));
  help->setStyleSheet(QStringLiteral("color: #707070;"));
  // Centred in the column, the label gets its size hint's height, not the
  // height its lines need at its fixed width; longer guides take more lines.
  help->setMinimumHeight(help->heightForWidth(help->width()));
  v->addWidget(help, 0, Qt::AlignHCenter);

  card_ = new CodeCard(body);
  card_->setObjectName(QStringLiteral("invite_code_card"));
  // The sum is 352: 256 for the picture, 20 of transparent margin and 20 of padding on both sides,
  // and 16 more. The white card is therefore 312 wide, and the layout margins of 28 and 36 leave
  // 288 for the content.
  card_->setFixedWidth(256 + 2 * 20 + 2 * 20 + 16);
  auto* c = new QVBoxLayout(card_);
  // The first 20 in each sum is the transparent margin that CodeCard leaves around the white area;
  // a change to its inset has to be repeated here and in the width above.
  c->setContentsMargins(20 + 8, 20 + 20, 20 + 16, 20 + 16);
  c->setSpacing(8);
  auto* picture = new QLabel(card_);
  picture->setPixmap(originalIcon(QStringLiteral("school_picture"), 256, 170));
  picture->setAlignment(Qt::AlignCenter);
  c->addWidget(picture, 0, Qt::AlignHCenter);
  auto* codeText = new QLabel(code_->invitationcode, card_);
  codeText->setObjectName(QStringLiteral("invite_code_text"));
  QFont big = widgets::lib_veko_ui::vekoFont(30, QFont::Bold);
  big.setLetterSpacing(QFont::AbsoluteSpacing, 15);
  codeText->setFont(big);
  codeText->setAlignment(Qt::AlignCenter);
  c->addWidget(codeText);
  auto* line = new QLabel(cardLine_, card_);
  line->setObjectName(QStringLiteral("invite_code_card_line"));
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignRight);
  line->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  line->setStyleSheet(QStringLiteral("color: grey;"));
  c->addWidget(line);
  auto* footer = new QLabel(getLocalizedLabel(QStringLiteral("invite_code_card_footer")) + QLatin1Char('\n') +
                                tixo::settings().webBaseUrl(),
                            card_);
  footer->setAlignment(Qt::AlignRight);
  footer->setFont(widgets::lib_veko_ui::vekoFont(10));
  footer->setStyleSheet(QStringLiteral("color: grey;"));
  c->addWidget(footer);
  v->addWidget(card_, 0, Qt::AlignHCenter);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  const auto iconButton = [body](const char* name, const char* icon) {
    auto* b = new QToolButton(body);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setIcon(iconOf(QString::fromLatin1(icon), QColor(0x30, 0x30, 0x30), 28));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(48, 48);
    return b;
  };
  QToolButton* share = iconButton("invite_code_share", "upload");
  QToolButton* save = iconButton("invite_code_save", "download");
  // A click handler cannot wait for a coroutine, so the task is detached; a second click during a
  // running share starts one that returns at once on sharing_.
  connect(share, &QToolButton::clicked, this,
          [this] { tixo::detach(shareInviteCode(), QStringLiteral("InviteCode_Share.share")); });
  connect(save, &QToolButton::clicked, this,
          [this] { tixo::detach(saveInviteCode(), QStringLiteral("InviteCode_Share.save")); });
  buttons->addWidget(share);
  buttons->addSpacing(100);
  buttons->addWidget(save);
  buttons->addStretch();
  v->addLayout(buttons);
  v->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
}

QWidget* InviteCode_Share::fromArgs(const tixo::routes::InviteCodeShareArgs& args) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // The group and the member come as records or by their codes; the code as
  // JSON text.
  GroupMainPtr group = args.group;
  // A record that was passed in wins over the bare code, so the member lookup below uses the group
  // that is really shown.
  const QString groupcode = group ? group->groupCode : args.groupcode;
  if (!group) {
    const QList<GroupMainPtr> held = holder.getUserGroup(groupcode);
    // With no held group for the code, the current group stands in; if that is null as well, the
    // constructor puts in its placeholder.
    group = held.isEmpty() ? holder.fnCurrentGroupInfo() : held.first();
  }
  UserPtr user = args.user;
  // An empty user code means the holder's own userinfo; otherwise the member is looked up within
  // the group found above.
  if (!user)
    user = args.usercode.isEmpty() ? holder.userinfo : holder.PickUserFromPool(groupcode, args.usercode);
  const QString& codeText = args.inviteCode;
  InviteCodePtr code;
  // Text that does not parse, or whose root is not a map, leaves code null. The page then still
  // opens, with an empty code record made by the constructor.
  try {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(codeText.toUtf8());
    if (doc.ok() && doc.root().isMap()) code = InviteCode::fromJson(doc.root());
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("InviteCode_Share: ") + QString::fromUtf8(e.what()));
  }
  return new InviteCode_Share(group, code, user);
}

QImage InviteCode_Share::capture(qreal pixelRatio) const {
  // The image is sized in pixels: at ratio 4 the 352 units of width become 1408.
  QImage image(card_->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  // Lets render() go on working in card units; without it the card would fill just the top left
  // part of a larger image.
  image.setDevicePixelRatio(pixelRatio);
  // A new QImage holds undefined pixels, and the card does not paint its margin, so the image has
  // to be cleared first.
  image.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground keeps the widget's background out of the picture, so
  // the margin stays transparent.
  card_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QCoro::Task<> InviteCode_Share::saveInviteCode() {
  if (saving_) co_return;
  QPointer<InviteCode_Share> self(this);
  saving_ = true;
  // Taken before the first wait, while the page certainly exists; after it the code works on this
  // local copy.
  const QByteArray png = pngOf(capture(1));
  try {
    if (tixo::platform::isDesktop()) {
      auto asking = api::dio_helper::downloadPlatform().saveFileDialog(
          QStringLiteral("Please select an output file:"), group_rules::savedCardName(*code_));
      // No path or an empty one means that the user gave none: nothing is written and nothing is
      // logged.
      const std::optional<QString> path = co_await asking;
      // The user chose this path in the dialog, so it may replace a file there.
      if (path && !path->isEmpty() && !writeFile(api::dio_helper::normalizeNFD2NFC(*path), png))
        tixoDebugPrint(QStringLiteral("초대코드 저장 실패: ") + *path);
    } else {
      // Gives names that sort by time: 7 March 2025, 09:05:02 becomes 20250307090502.
      const QString stamp =
          tixo::date_pattern::format(tixo::DateTime::now(), u"yyyyMMddHHmmss", u"ko").value_or(QString());
      auto saving = tixo::platform::shareSheet().saveToGallery(png, group_rules::galleryNamePrefix() + stamp);
      const bool saved = co_await saving;
      tixoDebugPrint(QStringLiteral("초대코드 갤러리 저장: ") +
                     (saved ? QStringLiteral("true") : QStringLiteral("false")));
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대코드 저장 실패: ") + QString::fromUtf8(e.what()));
  }
  // Reached after success, cancelling and a caught exception alike, so the button works again;
  // self is null if the page went away during the wait.
  if (self) self->saving_ = false;
}

QCoro::Task<> InviteCode_Share::shareInviteCode() {
  if (sharing_) co_return;
  QPointer<InviteCode_Share> self(this);
  sharing_ = true;
  const QByteArray png = pngOf(capture(4));
  // Named after the code record in the program's own temporary folder (the
  // owner's only, emptied at logout); a second share writes over the first.
  const QString path = api::dio_helper::normalizeNFD2NFC(tixo::platform::tempDir() + QLatin1Char('/') +
                                                         group_rules::sharedCardName(*code_));
  try {
    // The throw goes to the catch below, so the share sheet is not opened for a file that is
    // missing or incomplete.
    if (!writeFile(path, png)) throw std::runtime_error("the card could not be written");
    tixo::platform::ShareRequest request;
    request.files = {path};
    request.mimeType = QStringLiteral("image/png");
    request.subject = group_rules::shareSubject();
    // The group, user and code are read before the wait, since the members may be gone once it
    // ends.
    request.text = group_rules::shareText(*group_, *user_, *code_);
    // The anchor is the upper half of the primary screen, 1920 x 540 on a 1920 x 1080 one; with no
    // screen it keeps its default.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      request.anchor = QRect(0, 0, screen->geometry().width(), screen->geometry().height() / 2);
    auto sharing = tixo::platform::shareSheet().share(std::move(request));
    co_await sharing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("초대코드 공유 실패: ") + QString::fromUtf8(e.what()));
  }
  if (self) self->sharing_ = false;
}

// Ties the route's argument type to fromArgs, so it has to run before anything opens the page
// through that route.
void installInviteCodeShare() {
  tixo::shell::registerScreen<tixo::routes::InviteCodeShareArgs>(&InviteCode_Share::fromArgs);
}

}  // namespace tixo::membership
