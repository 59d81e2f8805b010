/*
 * Shows a service notice, given as JSON, on a card inside a scroll area. The constructor reads the
 * notice into members, lets group-specific information replace the general one, and only then
 * builds the widgets from those members. The notice's own show type decides between a full page
 * with a bar and a popup card with a check box that silences it. The dialog wraps the same widget,
 * sizes it to the window it covers and closes when the widget signals closeRequested. Link clicks
 * pass an address check and then go to a replaceable hook or the desktop.
 */
#include "widgets/maintenance_notice.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/url_helpers.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tixo::widgets::maintenance_notice {

namespace {

// The one table is made at the first call, so it can be used at any point of start-up. Resetting
// assigns to it, so references handed out by hooks() remain valid.
Hooks& hookTable() {
  static Hooks table;
  return table;
}

}  // namespace

Hooks& hooks() { return hookTable(); }
void resetHooks() { hookTable() = Hooks{}; }

QString defaultDescription() {
  return QStringLiteral("서비스 점검 중입니다.\n이용에 불편을 끼쳐드려 죄송합니다.");
}
QString defaultInformation() { return QStringLiteral("일정: 00 시 부터 오전 6시까지."); }

// Gives the web address to open, or nothing when the value is blank, has another scheme, cannot be
// completed or lacks a host. The checks run twice, before and after formatURL, because the
// completed address is what gets opened.
std::optional<QUrl> linkTarget(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // A scheme of its own ("file:", "javascript:", "mailto:") other than the
  // web's is refused before the address is completed; "host:8080" is a port.
  static const QRegularExpression kOwnScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?![0-9])"));
  // For "mailto:x" the captured name is "mailto" and the value is refused. In "host:8080" the
  // digit after the colon prevents a match, so the value goes on to be completed.
  const QRegularExpressionMatch own = kOwnScheme.match(trimmed);
  if (own.hasMatch()) {
    const QString name = own.captured(1).toLower();
    if (name != QLatin1String("http") && name != QLatin1String("https")) return std::nullopt;
  }
  QString formatted;
  try {
    formatted = foundation::lib_veko_data_web::formatURL(trimmed);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Strict mode makes a malformed address invalid instead of repairing it, so the test below turns
  // it away.
  const QUrl url(formatted, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Server-given addresses are opened only as web pages, never as local
  // files, scripts or other applications' schemes.
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

}  // namespace tixo::widgets::maintenance_notice

namespace {

// The look of the card.
constexpr QRgb kCardColor = 0xFFFFFFFFu;
constexpr QRgb kCardBorder = 0xFFE3E6EAu;
constexpr qreal kCardRadius = 10.25;
constexpr int kCardInset = 16;
constexpr int kShadowBlur = 14;
constexpr QRgb kShadowColor = 0x40808080u;
constexpr QRgb kDarkGrey = 0xFF3A3A3Au;
constexpr QRgb kMainColor = 0xFF6EA9E6u;
constexpr int kTitleSize = 20;
constexpr int kCopySize = 16;
constexpr int kTextSize = 14;
constexpr int kTextWidth = 256;
constexpr int kGap = 16;
constexpr int kLinkSize = 16;
// Gaps after the first, second and third link places, kept whether or not
// the links are there so that the card keeps its height.
constexpr int kLinkGaps[3] = {10, 10, 16};
constexpr int kCheckTextSize = 15;
// The picture: rounded, inset, cropped to cover.
constexpr qreal kPictureRadius = 13;
constexpr int kPictureHeight = 180;
// The popup close button: a black rounded square with a white cross.
constexpr int kCloseBoxSide = 24;
constexpr int kCloseIconSide = 16;
constexpr int kCloseBoxRadius = 6;
// The page bar of the full-page form.
constexpr int kPageBarHeight = 48;
// The dialog's width: the card and its insets at the phone width the
// notices are written for.
constexpr int kDialogWidth = 390;
constexpr int kDialogMaxHeight = 720;
// Room kept above and below the card inside the window, and the dimmed
// ground over the window while the notice is up.
constexpr int kDialogMargin = 16;
constexpr QRgb kDialogScrim = 0x8A000000u;

// Used both as the prefix for removing old flags and as the name under which the new one is
// stored; the two uses must stay the same.
const QString kNoMoreShowName = QStringLiteral("tixo_service_noti_nomoreshow");
// Stands in for a missing code or show type, so these texts are still filled when the notice lacks
// them.
const QString kUndefined = QStringLiteral("undefined");

// The member as text: the default when absent or null; a text as it is;
// any other value in its text form.
QString textOf(const tixo::Json& notice, const char* key, const QString& fallback) {
  if (!notice.is_object()) return fallback;
  const auto it = notice.find(key);
  if (it == notice.end() || it->is_null()) return fallback;
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return tixo::valueText(*it);
}

// Returns a copy of the member, independent of the notice. Null, texts, numbers and lists count as
// absent, so later code can rely on having an object.
std::optional<tixo::Json> objectOf(const tixo::Json& notice, const char* key) {
  if (!notice.is_object()) return std::nullopt;
  const auto it = notice.find(key);
  if (it == notice.end() || !it->is_object()) return std::nullopt;
  return *it;
}

QLabel* plainLabel(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Whatever the server writes is shown as it is, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(tixo::widgets::lib_veko_ui::vekoFont(size, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kDarkGrey));
  label->setPalette(palette);
  return label;
}

class NoticeCard : public QWidget {
 public:
  explicit NoticeCard(QWidget* parent) : QWidget(parent) {
    // The dialog finds the card by this name to learn its height; a rename here must be made in
    // wantedHeight too.
    setObjectName(QStringLiteral("notice_card"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor::fromRgba(kShadowColor));
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kCardBorder), 1));
    p.setBrush(QColor::fromRgba(kCardColor));
    // The half-pixel inset puts the centre of the 1-wide border on pixel centres, so the straight
    // edges stay sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
  }
};

}  // namespace

// --- UnderMaintenance ---

UnderMaintenance::UnderMaintenance(std::optional<tixo::Json> data, bool enableExit, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), enableExit_(enableExit) {
  setObjectName(QStringLiteral("UnderMaintenance"));
  if (data_) {
    // The notice sits under "data", as in {"data": {"showtype": "POPUP"}}. If the outer value is
    // no object or has no such member, an empty object is read instead, which gives the default
    // texts. Without any data at all readNotice is not called.
    const auto it = data_->is_object() ? data_->find("data") : data_->end();
    readNotice(it != data_->end() ? *it : tixo::Json::object());
  }
  // Has to come after readNotice, which fills information_ and the overrides, and before
  // buildCard, which copies information_ into its label.
  if (overrideInformations_) applyOverrideInformations();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The page form paints a white ground of its own and puts its close button in a bar; the popup
  // form leaves both out here and gets its button in buildCard.
  if (!popupMode_) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    if (enableExit_) {
      auto* bar = new QWidget(this);
      bar->setObjectName(QStringLiteral("notice_page_bar"));
      bar->setFixedHeight(kPageBarHeight);
      auto* row = new QHBoxLayout(bar);
      row->setContentsMargins(8, 0, 8, 0);
      closeButton_ = new QPushButton(bar);
      closeButton_->setObjectName(QStringLiteral("notice_close"));
      closeButton_->setFlat(true);
      closeButton_->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("close"), Qt::black, QSize(24, 24))));
      closeButton_->setIconSize(QSize(24, 24));
      closeButton_->setAccessibleName(QStringLiteral("close"));
      row->addWidget(closeButton_);
      row->addStretch(1);
      layout->addWidget(bar);
      // The page is left through the navigator after the signal is sent. The popup's button only
      // sends the signal and leaves the closing to whoever listens.
      connect(closeButton_, &QPushButton::clicked, this, [this] {
        Q_EMIT closeRequested();
        tixo::shell::navigator().pop();
      });
    }
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("notice_scroll"));
  // Lets the holder follow the width of the view, so the card fills it between the insets and only
  // vertical scrolling remains.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget(scroll);
  holder->setAutoFillBackground(false);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
  holderLayout->addWidget(buildCard());
  holderLayout->addStretch(1);  // the card keeps its own height
  scroll->setWidget(holder);
  if (popupMode_) {
    // The dialog's dimmed ground shows around the card: nothing here paints
    // a ground of its own (no translucent widgets, which leave black).
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
  }
  layout->addWidget(scroll, 1);
}

// Turns route arguments into the page. An empty text or one that does not parse gives a page
// without data, not a failure; text that parses is passed on whatever its shape, since the
// constructor copes with values that are no objects.
QWidget* UnderMaintenance::fromArgs(const tixo::routes::MaintenanceArgs& args) {
  std::optional<tixo::Json> data;
  const QString& text = args.data;
  if (!text.isEmpty()) {
    bool ok = false;
    tixo::Json parsed = tixo::parseJson(text.toStdString(), nullptr, &ok);
    if (ok) data = std::move(parsed);
  }
  return new UnderMaintenance(std::move(data), args.enableExit);
}

// A link is an object whose key is the button's label and whose value is the address. If it has
// several members the first in the container's order counts, here and in getLinkValue alike, so
// label and address belong together. An empty object gives an empty text, as it has no first
// member to read.
QString UnderMaintenance::getLinkKey(const tixo::Json& link) {
  if (!link.is_object() || link.empty()) return {};
  return QString::fromStdString(link.begin().key());
}

QString UnderMaintenance::getLinkValue(const tixo::Json& link) {
  if (!link.is_object() || link.empty()) return {};
  const tixo::Json& value = link.begin().value();
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : tixo::valueText(value);
}

// Links are numbered from 1 to 3 while the array starts at 0, so link 2 is links_[1]. Any other
// number gives a reference to a lasting empty value, never to a temporary.
const std::optional<tixo::Json>& UnderMaintenance::link(int n) const {
  static const std::optional<tixo::Json> none;
  return n >= 1 && n <= 3 ? links_[n - 1] : none;
}

// Fills all the notice's members from one object. Defaults replace only absent or null members: an
// empty description stays empty, and an empty image has a meaning of its own in buildCard.
void UnderMaintenance::readNotice(const tixo::Json& notice) {
  code_ = textOf(notice, "code", kUndefined);
  showtype_ = textOf(notice, "showtype", kUndefined);
  title_ = textOf(notice, "title", QString());
  description_ = textOf(notice, "description", tixo::widgets::maintenance_notice::defaultDescription());
  image_ = textOf(notice, "image", QString());
  information_ = textOf(notice, "information", tixo::widgets::maintenance_notice::defaultInformation());
  overrideInformations_ = objectOf(notice, "override_informations");
  links_[0] = objectOf(notice, "link1");
  links_[1] = objectOf(notice, "link2");
  links_[2] = objectOf(notice, "link3");
  // Depends on showtype_ being read above. The comparison is exact, so "popup" in small letters
  // gives the page form.
  popupMode_ = showtype_ == QLatin1String("POPUP");
}

// Replaces the general information with the one meant for the user's groups. It may run only when
// overrideInformations_ holds a value, which the constructor checks, as the value is read here
// without a test.
void UnderMaintenance::applyOverrideInformations() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const tixo::Json& overrides = *overrideInformations_;
  // Without a signed-in user the group "0" is looked up, so an entry under that key serves as the
  // text for such users.
  const std::string myGroup =
      (holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0")).toStdString();
  // Separates no notice from an empty one: an absent or null notice leaves the information as it
  // was, while an empty text replaces it.
  const auto noticeOf = [](const tixo::Json& entry) -> std::optional<QString> {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find("notice");
    if (it == entry.end() || it->is_null()) return std::nullopt;
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : tixo::valueText(*it);
  };
  const auto mine = overrides.find(myGroup);
  if (mine != overrides.end()) {
    if (const auto notice = noticeOf(*mine)) information_ = *notice;
    // An entry for the user's current group settles the matter even if it carries no notice; the
    // other groups are not looked at then.
    return;
  }
  QStringList collected;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const QString groupCode = QString::fromStdString(it.key());
    // Only groups for which the holder has something on the user count. If "3" and "7" pass with
    // notices A and B, the information becomes A and B on two lines, in the order of the
    // overrides.
    if (holder.getUserGroup(groupCode).isEmpty()) continue;
    if (const auto notice = noticeOf(it.value())) collected << *notice;
  }
  if (!collected.isEmpty()) information_ = collected.join(QLatin1Char('\n'));
}

// Builds the card from top to bottom out of the members already read, so later changes to those
// members do not show by themselves. It also sets the pointers to the picture, the information
// label, the link buttons and the check box.
QWidget* UnderMaintenance::buildCard() {
  auto* card = new NoticeCard(this);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, kGap, 0, kGap);
  column->setSpacing(0);

  if (popupMode_ && enableExit_) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kGap, 0, kGap, 0);
    row->addStretch(1);
    closeButton_ = new QPushButton(card);
    closeButton_->setObjectName(QStringLiteral("notice_close"));
    closeButton_->setAccessibleName(QStringLiteral("close"));
    closeButton_->setFixedSize(kCloseBoxSide, kCloseBoxSide);
    closeButton_->setIcon(
        QIcon(VekoIcons::tinted(QStringLiteral("close"), Qt::white, QSize(kCloseIconSide, kCloseIconSide))));
    closeButton_->setIconSize(QSize(kCloseIconSide, kCloseIconSide));
    closeButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: black; border: none; border-radius: %1px; }")
            .arg(kCloseBoxRadius));
    connect(closeButton_, &QPushButton::clicked, this, &UnderMaintenance::closeRequested);
    row->addWidget(closeButton_);
    column->addLayout(row);
  }

  auto* heading = new QVBoxLayout;
  heading->setContentsMargins(kGap, 0, kGap, 0);
  heading->setSpacing(2);
  QLabel* title = plainLabel(title_, kTitleSize, QFont::Black, card);
  title->setObjectName(QStringLiteral("notice_title"));
  heading->addWidget(title);
  QLabel* copy = plainLabel(getLocalizedLabel(QStringLiteral("veko_copy")), kCopySize, QFont::Normal, card);
  copy->setObjectName(QStringLiteral("notice_copy"));
  heading->addWidget(copy);
  column->addLayout(heading);

  // Three cases: the word "none" leaves the picture out, an empty text shows the built-in default,
  // and anything else is taken as the address to load.
  if (image_ != QLatin1String("none")) {
    tixo::widgets::PictureLook look;
    look.boxRadii = tixo::widgets::allCorners(kPictureRadius);
    look.clipRadii = tixo::widgets::allCorners(kPictureRadius);
    look.fit = tixo::widgets::PictureFit::cover;
    look.errorImage = VekoDefault::school_default();
    auto* picture = new tixo::widgets::NetworkPictureWidget(look, card);
    picture->setObjectName(QStringLiteral("notice_picture"));
    picture->setFixedHeight(kPictureHeight);
    if (image_.isEmpty()) {
      picture->setFixedImage(VekoDefault::school_default());
      defaultPicture_ = true;
    } else {
      picture->setAddress(image_);
    }
    picture_ = picture;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kGap, kGap, kGap, kGap);
    row->addWidget(picture);
    column->addLayout(row);
  } else {
    // Without the picture its row's margins are gone too; this keeps heading and description
    // apart.
    column->addSpacing(kGap);
  }

  QLabel* description = plainLabel(description_, kTextSize, QFont::Normal, card);
  description->setObjectName(QStringLiteral("notice_description"));
  // A wrapping label needs a definite width for its height to be worked out; the fixed width also
  // makes both texts break at the same place.
  description->setFixedWidth(kTextWidth);
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addSpacing(kGap);
  informationLabel_ = plainLabel(information_, kTextSize, QFont::Normal, card);
  informationLabel_->setObjectName(QStringLiteral("notice_information"));
  informationLabel_->setFixedWidth(kTextWidth);
  column->addWidget(informationLabel_, 0, Qt::AlignHCenter);
  column->addSpacing(kGap);

  for (int i = 0; i < 3; ++i) {
    if (links_[i]) {
      auto* button = new QPushButton(getLinkKey(*links_[i]), card);
      button->setObjectName(QStringLiteral("notice_link%1").arg(i + 1));
      button->setFlat(true);
      button->setCursor(Qt::PointingHandCursor);
      button->setFont(tixo::widgets::lib_veko_ui::vekoFont(kLinkSize));
      button->setStyleSheet(
          QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
              .arg(QColor::fromRgba(kMainColor).name()));
      // The handler keeps its own copy of the number, since the click comes long after the loop
      // has ended. The number is 1-based, as link() expects.
      const int n = i + 1;
      connect(button, &QPushButton::clicked, this, [this, n] { openLink(n); });
      column->addWidget(button, 0, Qt::AlignHCenter);
      linkButtons_.append(button);
    }
    column->addSpacing(kLinkGaps[i]);
  }

  if (popupMode_) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kGap, 0, kGap, 0);
    row->addStretch(1);
    noMoreShowBox_ = new QCheckBox(card);
    noMoreShowBox_->setObjectName(QStringLiteral("notice_nomoreshow"));
    noMoreShowBox_->setChecked(noMoreShow_);
    // Reacts to clicked, which a click by the user sends but setChecked does not, so the
    // correction in toggleNoMoreShow cannot call itself again.
    connect(noMoreShowBox_, &QCheckBox::clicked, this, [this] { toggleNoMoreShow(); });
    row->addWidget(noMoreShowBox_);
    QLabel* text = plainLabel(QStringLiteral("그만 보기"), kCheckTextSize, QFont::Normal, card);
    text->setWordWrap(false);
    row->addWidget(text);
    column->addLayout(row);
  }
  return card;
}

void UnderMaintenance::toggleNoMoreShow() {
  namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
  // One notice at a time is silenced: the flags of earlier notices go.
  prefs::removeVekoPreferByPrefix({kNoMoreShowName});
  // The member is the source of truth and the box follows it, so the method also works when there
  // is no box, as in the page form.
  noMoreShow_ = !noMoreShow_;
  if (noMoreShowBox_) {
    const QSignalBlocker blocker(noMoreShowBox_);
    noMoreShowBox_->setChecked(noMoreShow_);
  }
  // The flag is stored under the show type and code of this notice, so a notice with another code
  // is not silenced by it. Nothing here waits for the write to finish. Unticking stores false.
  tixo::detach(prefs::setVekoPreferBool(kNoMoreShowName, showtype_, code_, noMoreShow_),
               QStringLiteral("UnderMaintenance nomoreshow"));
}

// Checks the address at the time of the click, so a link that is refused still has its button but
// only leaves a debug line. A number without a link does nothing.
void UnderMaintenance::openLink(int n) {
  const std::optional<tixo::Json>& entry = link(n);
  if (!entry) return;
  const QString value = getLinkValue(*entry);
  const std::optional<QUrl> target = tixo::widgets::maintenance_notice::linkTarget(value);
  if (!target) {
    tixoDebugPrint(QStringLiteral("UnderMaintenance: link not opened (not a web address): ") + value);
    return;
  }
  const auto& open = tixo::widgets::maintenance_notice::hooks().openUrl;
  // A hook, when set, takes the place of the desktop service and must report success in the same
  // way, as the result decides whether a failure is logged.
  const bool opened = open ? open(*target) : QDesktopServices::openUrl(*target);
  if (!opened) tixoDebugPrint(QStringLiteral("UnderMaintenance: could not open ") + target->toString());
}

// --- the dialog ---

UnderMaintenanceDialog::UnderMaintenanceDialog(const tixo::Json& body, bool enableExit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), enableExit_(enableExit) {
  setObjectName(QStringLiteral("UnderMaintenanceDialog"));
  // A QDialog is made a window whatever its flags say; over a window it
  // becomes a plain child afterwards.
  if (parent) setWindowFlags(Qt::Widget);
  setModal(true);
  // The dialog deletes itself once it is closed, by accept() as well, so a pointer kept to it must
  // not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Over a window the dialog is a layer inside it (a dimmed ground and the
  // card), never a window of its own: a translucent window is a black box
  // where no compositor blends it, and may open anywhere on the screen.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  notice_ = new UnderMaintenance(body, enableExit, this);
  layout->addWidget(notice_, 0, Qt::AlignCenter);
  // Goes to accept() and not to reject(), which this class blocks for notices that may not be
  // closed.
  connect(notice_, &UnderMaintenance::closeRequested, this, &QDialog::accept);
  if (parent) {
    // A child does not follow its parent's size without a layout, so the dialog watches the
    // parent's resize events and fits itself again.
    parent->installEventFilter(this);
    fitToParent();
  } else {
    notice_->setFixedSize(kDialogWidth, wantedHeight(kDialogMaxHeight));
    resize(notice_->size());
  }
}

// Gives the card's height with its insets, limited by the maximum and by the room. A card of 500
// wants 532; in a window 480 high the room is 480 - 32 = 448, so 448 is used and the rest scrolls.
// A window lower than 32 makes the room negative, hence the lower limit of 0.
int UnderMaintenanceDialog::wantedHeight(int room) const {
  // The scroll area asks for little; the card says how much room it needs.
  const QWidget* card = notice_->findChild<QWidget*>(QStringLiteral("notice_card"));
  const int wanted = (card ? card->sizeHint().height() : 0) + 2 * kCardInset;
  return std::max(0, std::min({wanted, kDialogMaxHeight, room}));
}

// Covers the whole parent with the dimmed ground and limits the notice to the parent's size; the
// layout then centres it. Without a parent the size set in the constructor stays.
void UnderMaintenanceDialog::fitToParent() {
  QWidget* over = parentWidget();
  if (!over) return;
  setGeometry(over->rect());
  notice_->setFixedSize(std::min(kDialogWidth, over->width()),
                        wantedHeight(over->height() - 2 * kDialogMargin));
  raise();
}

// The event is passed on after the fitting, so the parent still handles its own resize.
bool UnderMaintenanceDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) fitToParent();
  return QDialog::eventFilter(watched, event);
}

void UnderMaintenanceDialog::paintEvent(QPaintEvent* event) {
  // As a window of its own the dialog has nothing beneath it to dim and keeps the normal ground.
  if (!parentWidget()) return QDialog::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kDialogScrim));
}

void UnderMaintenanceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The parent may have changed size since the constructor, and the base class may move a dialog
  // as it is shown, so the fitting comes after it.
  fitToParent();
  // Key presses go to the widget with the focus; taking it brings Escape to this dialog instead of
  // the content beneath.
  setFocus();
}

// A mouse press that a child widget ignores travels on to its parent, which here is the covered
// window, so the press has to be accepted.
void UnderMaintenanceDialog::mousePressEvent(QMouseEvent* event) {
  // A tap on the dimmed ground closes nothing and reaches nothing beneath.
  event->accept();
}

void UnderMaintenanceDialog::reject() {
  // Escape closes only a notice that may be closed.
  if (enableExit_) QDialog::reject();
}

void UnderMaintenanceDialog::closeEvent(QCloseEvent* event) {
  // The window system's close (a tap outside has none on a dialog) is
  // refused for a notice without a close button; the program's own close
  // (its windows going away) still ends it.
  if (!enableExit_ && event->spontaneous()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

namespace tixo::widgets::maintenance_notice {

UnderMaintenanceDialog* showDialog(QWidget* context, const tixo::Json& body, bool enableExit) {
  // Takes the top-level window of the context, so the dimmed ground covers all of it and not just
  // one widget. Without a context the active window is used; if there is none either, the dialog
  // opens as a window of its own.
  QWidget* parent = context ? context->window() : QApplication::activeWindow();
  auto* dialog = new UnderMaintenanceDialog(body, enableExit, parent);
  // Shows without waiting, so the caller goes on at once and gets a dialog that is still open. The
  // returned pointer is good only until the notice closes.
  dialog->show();
  dialog->raise();
  return dialog;
}

}  // namespace tixo::widgets::maintenance_notice
