/*
 * Builds a screen's top bar as a single row of widgets picked from the bar type and the caller's
 * options. build() discards the old content widget and assembles a new one, calling addLeading(),
 * addTitle(), addSubtitle() and addRightGroup() in the order the parts stand from left to right.
 * The title's room is computed rather than laid out: the window's width less a reserved width per
 * type, less the unread prefix. Because that depends on the window, builtForWidth_ remembers the
 * width last built for, and the show, resize and event-filter handlers build again when it no
 * longer matches. Widgets handed in by the caller outlive each build, so they are moved out of the
 * old content before it is deleted.
 */
#include "widgets/veko_nav_bar.h"

#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_veko_list_card_model.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar_text.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using T = VekoAppBarType;

// Also the base for placing the door badge in addLeading(). The title's room is counted in
// iconSlotWidth() units instead, so changing this box does not change reservedWidth().
constexpr int kButtonBox = 36;   // each icon button's box
constexpr int kButtonIcon = 24;  // the icon inside it
constexpr int kEndBlank = 16;    // blank after the right group (and before the logo)
constexpr int kTitleGap = 5;     // blank after the title and around the subtitle
constexpr int kSubtitleMaxWidth = 250;
constexpr int kLogoHeight = 26;
constexpr qreal kTitleLetterSpacing = 0.5;
constexpr int kMobileLeadingInset = 8;
constexpr qreal kDoorBadgeScale = 0.8;
// QRgb values here are 0xAARRGGBB, so a leading FF is fully opaque. They go through
// QColor::fromRgba(), which keeps the alpha.
constexpr QRgb kDoorBadgeColor = 0xFFD71010u;
constexpr QRgb kUnreadPrefixColor = 0xAA000000u;  // black at 67 %
constexpr QRgb kCompleteDisabled = 0xFFD0D0D0u;
constexpr QRgb kTranslucentBg = 0x50000000u;
constexpr double kDefaultBlur = 5;
constexpr int kUnreadPrefixSize = 18;
constexpr int kCompleteSize = 18;

bool inList(T type, std::initializer_list<T> types) {
  for (T t : types)
    if (t == type) return true;
  return false;
}

// The object name carries the width, such as "blank16", so blanks of equal width in one row share
// a name and cannot be told apart by it.
QWidget* blank(int width, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setFixedWidth(width);
  w->setObjectName(QStringLiteral("blank%1").arg(width));
  return w;
}

// The tappable title area: the title followed by a 5-wide blank.
class TitleArea : public QWidget {
 public:
  TitleArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {}

 protected:
  // The release must fall inside the area, so pressing and then dragging off cancels the tap. An
  // empty onTap_ makes the title inert.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

namespace tixo::widgets::veko_nav_bar {

// The table is indexed by the enum's value, so it must keep the declared order and gain an entry
// with every new type; chat_room is 8 and reads the ninth name. A value without an entry would
// read past the end.
QString toString(VekoAppBarType type) {
  static const char* const names[] = {"grouplist_home",
                                      "publicchatlist_home",
                                      "personalchatlist_home",
                                      "schoolLife_home",
                                      "shopping",
                                      "box",
                                      "reserved_unused",
                                      "invite",
                                      "chat_room",
                                      "chatList",
                                      "memberlist",
                                      "exit",
                                      "arrow",
                                      "setting",
                                      "profileview",
                                      "edit"};
  return QStringLiteral("VekoAppBarType.") + QLatin1String(names[int(type)]);
}

int iconSlotWidth() { return tixo::platform::isDesktop() ? 34 : 44; }

// Most results follow n slots plus 10n + 22, so one more button costs a slot and 10 pixels;
// grouplist_home has its own constant. A chat room on desktop reserves 3 * 34 + 52 = 154, or 4 *
// 34 + 62 = 198 with the invite button. hasInviteCallback matters to chat_room alone.
int reservedWidth(VekoAppBarType type, bool hasInviteCallback) {
  const int a = iconSlotWidth();
  switch (type) {
    case T::grouplist_home:
      return 2 * a + 52;
    case T::publicchatlist_home:
    case T::box:
      return 4 * a + 62;
    case T::personalchatlist_home:
      return 5 * a + 72;
    case T::chat_room:
      return hasInviteCallback ? 4 * a + 62 : 3 * a + 52;
    case T::profileview:
      return 3 * a + 52;
    default:
      return 2 * a + 42;
  }
}

int titleSize(VekoAppBarType type) {
  switch (type) {
    case T::grouplist_home:
    case T::exit:
      return 30;
    case T::chat_room:
      return 18;
    case T::arrow:
      return 20;
    default:
      return 24;
  }
}

}  // namespace tixo::widgets::veko_nav_bar

// Builds once straight away, so the buttons and measurements are available before the bar is
// shown. The width used here may be provisional, since the bar may not sit in its final window
// yet; showEvent() corrects that.
VekoNavigationBar::VekoNavigationBar(VekoAppBarType type, QString title, VekoNavigationBarOptions options,
                                     QWidget* parent)
    : QWidget(parent), type_(type), title_(std::move(title)), options_(std::move(options)) {
  setObjectName(QStringLiteral("VekoNavigationBar"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The caller's extra widgets live in the bar from now on.
  if (options_.customButtonWidget) options_.customButtonWidget->setParent(this);
  // Parenting to the bar itself, not to the content, is what gives the bar ownership: the widget
  // is destroyed with the bar and not with a replaced content.
  if (options_.bottomAddtionalMenuWidget) options_.bottomAddtionalMenuWidget->setParent(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Qt drops this connection when either the model or the bar is destroyed, so neither side has to
  // disconnect.
  if (options_.listCardModel)
    connect(options_.listCardModel, &VekoListCardModel::changed, this, &VekoNavigationBar::rebuild);
  build();
}

// watchedWindow_ is a QPointer and reads null if the window was destroyed first, so a dead window
// is not touched.
VekoNavigationBar::~VekoNavigationBar() {
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

// Used both for drawing the title and for measuring it, so the computed limit belongs to the font
// on screen. A caller's style replaces size and weight together.
QFont VekoNavigationBar::titleFont() const {
  if (options_.appbarTitleStyle) return options_.appbarTitleStyle->font;
  return tixo::widgets::lib_veko_ui::vekoFont(tixo::widgets::veko_nav_bar::titleSize(type_),
                                              type_ == T::chat_room ? QFont::Normal : QFont::Bold);
}

// For a bar without a parent window() is the bar itself, so this is then the bar's own width.
int VekoNavigationBar::windowWidth() const { return window()->width(); }

// Can be negative in a narrow window: 100 wide on desktop for a chat room without invite gives 100
// - 154 = -54. addTitle() clamps the final limit to 0.
int VekoNavigationBar::availableTitleWidth() const {
  return windowWidth() -
         tixo::widgets::veko_nav_bar::reservedWidth(type_, bool(options_.onTapInvitePersonEvent));
}

qreal VekoNavigationBar::titleTextWidth() const {
  // Measured without the letter spacing of the shown style.
  return QFontMetricsF(titleFont()).horizontalAdvance(title_);
}

// Measures the count followed by a dot and a space, for example "12. ". A count below 1 gives
// exactly 0, which callers take as "no prefix" and then leave out the gap too.
qreal VekoNavigationBar::unreadPrefixWidth() const {
  if (options_.addtional_unread_count < 1) return 0;
  const QFont font = options_.appbarTitleStyle
                         ? options_.appbarTitleStyle->font
                         : tixo::widgets::lib_veko_ui::vekoFont(
                               kUnreadPrefixSize, type_ == T::chat_room ? QFont::Normal : QFont::Bold);
  return QFontMetricsF(font).horizontalAdvance(QString::number(options_.addtional_unread_count) +
                                               QStringLiteral(". "));
}

// The gap is deducted only together with a prefix. With 246 available and a prefix of 20, the
// title may take 246 - 20 - 5 = 221, so a text of 230 is too wide. addTitle() repeats this sum for
// its limit, so change both together.
bool VekoNavigationBar::titleTooWide() const {
  const qreal u = unreadPrefixWidth();
  const qreal g = u > 0 ? kTitleGap : 0;
  return titleTextWidth() > availableTitleWidth() - u - g;
}

// The first match wins: the caller's colour, then the translucent black, then the chat room's
// colour. Everything else is transparent, for which paintEvent() paints nothing.
QColor VekoNavigationBar::backgroundColor() const {
  if (options_.appbarBgcolor) return *options_.appbarBgcolor;
  if (options_.isVisibleTranslucentBG) return QColor::fromRgba(kTranslucentBg);
  if (type_ == T::chat_room) {
    // Works on a copy, so the 0.8 is applied to the caller's original alpha on every call and does
    // not build up over repeated paints. An opaque colour becomes 0.8, a half-transparent one 0.4.
    QColor c = options_.chatroom_bg_default;
    c.setAlphaF(c.alphaF() * 0.8f);
    return c;
  }
  return Qt::transparent;
}

// A given appbarBlurSize counts only for a chat room or a translucent background; otherwise the
// result is 0 even when the option is set. The bar reports this value and does not blur anything
// in its own painting.
double VekoNavigationBar::blurSize() const {
  if (type_ == T::chat_room || options_.isVisibleTranslucentBG)
    return options_.appbarBlurSize.value_or(kDefaultBlur);
  return 0;
}

// Returns object names such as "nav_search", not the spoken labels. The search is recursive, so
// buttons inside the caller's custom widget or bottom menu are listed as well.
QStringList VekoNavigationBar::buttonNames() const {
  QStringList names;
  if (!content_) return names;
  // Children in creation order are the row's order left to right.
  const auto buttons = content_->findChildren<QAbstractButton*>();
  for (auto* b : buttons) names << b->objectName();
  return names;
}

// Finds tool buttons only: "nav_complete" is a QPushButton and gives null. Do not keep the
// pointer, because the next build deletes the button.
QToolButton* VekoNavigationBar::button(const QString& objectName) const {
  return content_ ? content_->findChild<QToolButton*>(objectName) : nullptr;
}

void VekoNavigationBar::rebuild() { build(); }

// May run at any time, including from a button's own callback, and always starts from options_, so
// nothing set directly on a child widget survives it.
void VekoNavigationBar::build() {
  // Keep the caller's widgets out of the old content before it goes.
  if (options_.customButtonWidget) options_.customButtonWidget->setParent(this);
  // Left inside the old content, the widget would be deleted along with it and options_ would hold
  // a dangling pointer.
  if (options_.bottomAddtionalMenuWidget) options_.bottomAddtionalMenuWidget->setParent(this);
  // Deletion is deferred because the build may have been started by a click on a button in this
  // very content. Until the event loop gets to it the old content is still a child of the bar, so
  // it is taken out of the layout and hidden at once.
  if (content_) {
    layout()->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  auto* content = new QWidget(this);
  // Set before the parts are added, so buttonNames() and button() look in the new content while
  // the old one awaits deletion.
  content_ = content;
  layout()->addWidget(content);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignBottom);
  // An unset, zero or negative height adds no strip.
  if (options_.additional_statusbar_height && *options_.additional_statusbar_height > 0) {
    auto* strip = new QWidget(content);
    strip->setObjectName(QStringLiteral("statusbar_blank"));
    strip->setFixedHeight(*options_.additional_statusbar_height);
    column->addWidget(strip);
  }
  if (tixo::platform::isDesktop() && options_.isUseTopBlank)
    column->addWidget(tixo::widgets::lib_veko_ui::top_blank_widget(content));

  auto* rowWidget = new QWidget(content);
  rowWidget->setObjectName(QStringLiteral("nav_row"));
  // Installing the layout on rowWidget here is what lets the add methods find the parent for their
  // widgets through row->parentWidget().
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  column->addWidget(rowWidget);

  row->addWidget(tixo::widgets::lib_veko_ui::setSideDynamicMargin(options_.userSafeFrame, rowWidget));
  if (type_ == T::grouplist_home) row->addWidget(blank(kEndBlank, rowWidget));
  addLeading(row);
  addTitle(row);
  // A member count of 0 or 1 is not shown. The badge stands right after the title, before the
  // stretch.
  if (type_ == T::chat_room && options_.label_number > 1 && options_.visible_memberCount) {
    auto* count =
        VekoCountLabelWidget(options_.label_number,
                             QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor), false, rowWidget);
    count->setObjectName(QStringLiteral("nav_member_count"));
    row->addWidget(count, 0, Qt::AlignVCenter);
  }
  // Takes up the spare width, which pushes the subtitle and the right group to the far side.
  row->addStretch(1);
  addSubtitle(row);
  addRightGroup(row);
  if (options_.customButtonWidget) {
    options_.customButtonWidget->setParent(rowWidget);
    row->addWidget(options_.customButtonWidget);
    // Changing a widget's parent hides it in Qt, so it has to be shown again after each build.
    options_.customButtonWidget->show();
  }
  row->addWidget(tixo::widgets::lib_veko_ui::setSideDynamicMargin(options_.userSafeFrame, rowWidget));

  if (options_.bottomAddtionalMenuWidget) {
    options_.bottomAddtionalMenuWidget->setParent(content);
    column->addWidget(options_.bottomAddtionalMenuWidget);
    options_.bottomAddtionalMenuWidget->show();
  }
  // A child created under an already visible parent stays hidden until shown, which is the case on
  // every rebuild of a visible bar.
  content->show();
  // Recorded last, as the width this content was fitted to; the handlers below compare against it
  // to avoid needless builds.
  builtForWidth_ = windowWidth();
  // The vertical size policy is Fixed, so the height comes from the size hint, and the parent
  // layout must hear that it may have changed.
  updateGeometry();
}

// `kind` names the button ("nav_" + kind) while `icon` picks the drawing, so the two can differ:
// the back button is "nav_back" but draws "arrow_back". The click handler holds its own copy of
// `action`, which lives as long as the button.
QToolButton* VekoNavigationBar::addIconButton(QHBoxLayout* row, const QString& kind, const QString& icon,
                                              const QString& label, const std::function<void()>& action,
                                              bool readyMade) {
  auto* button = new QToolButton(row->parentWidget());
  button->setObjectName(QStringLiteral("nav_") + kind);
  button->setFixedSize(kButtonBox, kButtonBox);
  button->setIconSize(QSize(kButtonIcon, kButtonIcon));
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAccessibleName(label);
  button->setToolTip(label);
  const QSize iconSize(kButtonIcon, kButtonIcon);
  QPixmap pixmap;
  // readyMade selects one of the two dedicated drawings by name; any other name falls through to
  // the tinted glyph.
  if (readyMade && icon == QLatin1String("veko_box_message"))
    pixmap = VekoIcons::box_message(options_.icon_color, iconSize);
  else if (readyMade && icon == QLatin1String("veko_make_chatroom"))
    pixmap = VekoIcons::make_chatroom(options_.icon_color);
  else
    pixmap = VekoIcons::tinted(icon, options_.icon_color, iconSize);
  // A drawing that could not be read leaves a null pixmap: the button then has no picture but
  // keeps its size, label and action.
  button->setIcon(QIcon(pixmap));
  // A button without its action is shown and stays inert.
  if (action) connect(button, &QToolButton::clicked, button, [action] { action(); });
  row->addWidget(button, 0, Qt::AlignVCenter);
  return button;
}

// Chooses one of three leading buttons by type. They differ in drawing and object name but share
// the "leave" label and the close action.
void VekoNavigationBar::addLeading(QHBoxLayout* row) {
  QString icon;
  QString kind;
  if (inList(type_, {T::publicchatlist_home, T::personalchatlist_home, T::box, T::schoolLife_home,
                     T::shopping, T::chat_room, T::memberlist})) {
    icon = QStringLiteral("door");
    kind = QStringLiteral("door");
  } else if (inList(type_, {T::exit, T::edit, T::invite, T::profileview})) {
    icon = QStringLiteral("close");
    kind = QStringLiteral("close");
  } else if (inList(type_, {T::arrow, T::setting})) {
    icon = QStringLiteral("arrow_back");
    kind = QStringLiteral("back");
  } else {
    return;  // grouplist_home, chatList and the unused value have none
  }
  if (!tixo::platform::isDesktop()) row->addWidget(blank(kMobileLeadingInset, row->parentWidget()));
  std::function<void()> close = options_.onCloseEvent;
  if (!close) {
    // A screen shown in a dialog window of its own (the terms over the
    // sign-up's consents) closes that dialog: the navigator's top screen is
    // the one beneath it.
    close = [self = QPointer<VekoNavigationBar>(this)] {
      // The window is looked up at click time, not at build time, so a bar moved into a dialog
      // later still closes that dialog. reject() ends it with the Rejected result.
      if (auto* dialog = self ? qobject_cast<QDialog*>(self->window()) : nullptr) {
        dialog->reject();
        return;
      }
      tixo::shell::navigator().pop();
    };
  }
  QToolButton* button = addIconButton(row, kind, icon, getLocalizedLabel(QStringLiteral("leave")), close);
  // Only the door shows the unread badge; the close and back buttons ignore the count.
  if (kind == QLatin1String("door") && options_.addtional_unread_count > 0) {
    auto* badge =
        new VekoCountLabel(options_.addtional_unread_count, QColor::fromRgba(kDoorBadgeColor), true, button);
    badge->setObjectName(QStringLiteral("nav_door_badge"));
    badge->setScale(kDoorBadgeScale);
    // Clicks on the badge pass through to the door button beneath it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sits one pixel in from the top and right edges: a badge 20 wide goes to x = 36 - 1 - 20 =
    // 15. It reads the badge's width, so it comes after setScale().
    badge->move(kButtonBox - 1 - badge->width(), 1);
  }
}

// The tappable area is made for each type, with the logo or the text inside, so onTapTitleEvent
// works for both.
void VekoNavigationBar::addTitle(QHBoxLayout* row) {
  auto* area = new TitleArea(options_.onTapTitleEvent, row->parentWidget());
  area->setObjectName(QStringLiteral("nav_title_area"));
  area->setAccessibleName(title_);
  auto* inner = new QHBoxLayout(area);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  if (type_ == T::grouplist_home) {
    // The logo is a fixed drawing: it is never cut.
    auto* logo = new QLabel(area);
    logo->setObjectName(QStringLiteral("nav_logo"));
    logo->setPixmap(VekoIcons::original(QStringLiteral("sorvani_logo_dark_var"), kLogoHeight));
    logo->setAlignment(Qt::AlignCenter);
    // Without this the label could receive the mouse events meant for the title area around it.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inner->addWidget(logo);
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  } else {
    const QColor color =
        options_.appbarTitleStyle ? options_.appbarTitleStyle->color : options_.appbarTitleColor;
    auto* text = new VekoElidedText(title_, titleFont(), color, 1, area);
    text->setObjectName(QStringLiteral("nav_title"));
    // A caller's style is taken as it is, without the extra spacing.
    if (!options_.appbarTitleStyle) text->setLetterSpacing(kTitleLetterSpacing);
    inner->addWidget(text, 1);
    // Only chat rooms get a computed cap; other types leave the title's width to the layout. This
    // is why later window resizes rebuild chat rooms alone.
    if (type_ == T::chat_room && titleTooWide()) {
      const qreal u = unreadPrefixWidth();
      const int limit = int(availableTitleWidth() - u - (u > 0 ? kTitleGap : 0));
      // In a 300 wide desktop window with the invite button and no unread count the cap is 300 -
      // 198 = 102. The max() covers narrow windows, where the sum goes below zero and is not a
      // valid maximum width.
      text->setMaximumWidth(std::max(0, limit));
    }
  }
  // Lies inside the area, so a tap on the gap counts as a tap on the title.
  inner->addWidget(blank(kTitleGap, area));
  row->addWidget(area, type_ == T::grouplist_home ? 0 : 0);
}

// An empty subtitle adds nothing at all, not even its blanks, and a description given without a
// subtitle is dropped with it.
void VekoNavigationBar::addSubtitle(QHBoxLayout* row) {
  if (options_.appbarSubtitle.isEmpty()) return;
  QWidget* parent = row->parentWidget();
  if (type_ != T::grouplist_home) row->addWidget(blank(kTitleGap, parent));
  auto* column = new QWidget(parent);
  column->setObjectName(QStringLiteral("nav_subtitle_area"));
  column->setAccessibleName(options_.appbarSubtitle);
  column->setMaximumWidth(kSubtitleMaxWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QFont::Weight weight = type_ == T::chat_room ? QFont::Normal : QFont::Bold;
  auto* subtitle =
      new VekoElidedText(options_.appbarSubtitle, tixo::widgets::lib_veko_ui::vekoFont(12, weight),
                         options_.appbarSubtitleColor, 2, column);
  subtitle->setObjectName(QStringLiteral("nav_subtitle"));
  subtitle->setAlignment(Qt::AlignRight);
  subtitle->setMaximumWidth(kSubtitleMaxWidth);
  layout->addWidget(subtitle, 0, Qt::AlignRight);
  if (!options_.appbarSubtitle_desc.isEmpty()) {
    QColor descColor = options_.appbarSubtitleColor;
    // The description is fainter than the subtitle in proportion: alpha 1.0 becomes 0.7, and 0.5
    // becomes 0.35.
    descColor.setAlphaF(descColor.alphaF() * 0.7f);
    auto* desc = new VekoElidedText(options_.appbarSubtitle_desc,
                                    tixo::widgets::lib_veko_ui::vekoFont(11, weight), descColor, 2, column);
    desc->setObjectName(QStringLiteral("nav_subtitle_desc"));
    desc->setAlignment(Qt::AlignRight);
    desc->setMaximumWidth(kSubtitleMaxWidth);
    layout->addWidget(desc, 0, Qt::AlignRight);
  }
  row->addWidget(column, 0, Qt::AlignVCenter);
  row->addWidget(blank(kTitleGap, parent));
}

// Adds the count badge and the text button that completes the screen's action. Every caller but
// the setting type asks for the leading blank, which parts the group from the buttons before it.
void VekoNavigationBar::addCompleteGroup(QHBoxLayout* row, bool leadingBlank) {
  QWidget* parent = row->parentWidget();
  if (leadingBlank) row->addWidget(blank(8, parent));
  auto* badge = VekoCountLabelWidget(
      options_.label_number, QColor::fromRgba(tixo::widgets::lib_veko_ui::kVekoMainColor), true, parent);
  badge->setObjectName(QStringLiteral("nav_complete_count"));
  row->addWidget(badge, 0, Qt::AlignVCenter);
  // The default key is itself the localized "ok", looked up once more.
  const QString key = options_.customCompleteTapLabel.value_or(getLocalizedLabel(QStringLiteral("ok")));
  // A custom label goes through the lookup too, so callers pass a label key. The accessible name
  // stays the localized "ok" whatever text is shown.
  auto* button = new QPushButton(getLocalizedLabel(key), parent);
  button->setObjectName(QStringLiteral("nav_complete"));
  button->setFlat(true);
  button->setAccessibleName(getLocalizedLabel(QStringLiteral("ok")));
  button->setFont(tixo::widgets::lib_veko_ui::vekoFont(kCompleteSize, QFont::Bold));
  // Disabling is a matter of look and wiring: the button turns grey and gets no click handler, but
  // setEnabled(false) is not called. The "disabledLook" property lets others read the state.
  const QColor color = options_.disable_complete ? QColor::fromRgba(kCompleteDisabled) : QColor(Qt::black);
  // HexArgb writes the alpha into the style sheet too, so the disabled grey becomes "#ffd0d0d0".
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                       "padding: 0 8px; color: %1; }")
                            .arg(color.name(QColor::HexArgb)));
  button->setProperty("disabledLook", options_.disable_complete);
  if (!options_.disable_complete && options_.onTapCompleteEvent) {
    auto action = options_.onTapCompleteEvent;
    connect(button, &QPushButton::clicked, button, [action] { action(); });
  }
  row->addWidget(button, 0, Qt::AlignVCenter);
}

// The order of the checks below is the order of the buttons on screen. A chat room with an invite
// callback gets search, invite and settings; personalchatlist_home gets search, box, new room and
// settings.
void VekoNavigationBar::addRightGroup(QHBoxLayout* row) {
  QWidget* parent = row->parentWidget();
  const bool desktop = tixo::platform::isDesktop();
  // Handled apart and left early: search appears only with a callback, the common buttons are
  // skipped, and the end blank is added only off desktop and only after a search button.
  if (type_ == T::setting) {
    if (options_.visible_complete) addCompleteGroup(row, false);
    if (options_.onSearchEvent) {
      addIconButton(row, QStringLiteral("search"), QStringLiteral("search"),
                    getLocalizedLabel(QStringLiteral("search_input_hint")), options_.onSearchEvent);
      if (!desktop) row->addWidget(blank(kEndBlank, parent));
    }
    return;
  }
  // These types have no search button. For the others it is shown even without a callback and is
  // then inert.
  if (!inList(type_, {T::exit, T::edit, T::invite, T::schoolLife_home, T::profileview, T::box})) {
    addIconButton(row, QStringLiteral("search"), QStringLiteral("search"),
                  getLocalizedLabel(QStringLiteral("search_input_hint")), options_.onSearchEvent);
    // The QR button carries its own action and needs no callback from the screen.
    if (type_ == T::grouplist_home)
      addIconButton(row, QStringLiteral("qr_scan"), QStringLiteral("qr_viewfinder"), QStringLiteral("QR"),
                    [] { tixo::shell::navigator().push(tixo::routes::InviteQrScanRouteArgs{}); });
  }
  // Needs both a callback and a desktop platform; elsewhere a given onRefresh adds no button.
  if (options_.onRefresh && desktop)
    addIconButton(row, QStringLiteral("refresh"), QStringLiteral("refresh"),
                  getLocalizedLabel(QStringLiteral("refresh_action")), options_.onRefresh);
  if (options_.onScheduleEvent)
    addIconButton(row, QStringLiteral("schedule"), QStringLiteral("schedule"),
                  getLocalizedLabel(QStringLiteral("schedule_check")), options_.onScheduleEvent);
  if (inList(type_, {T::personalchatlist_home, T::publicchatlist_home}))
    addIconButton(row, QStringLiteral("box_message"), QStringLiteral("veko_box_message"),
                  getLocalizedLabel(QStringLiteral("box_message_short")), options_.onBoxEvent, true);
  // Shares onBoxEvent with the box button above, so what the callback has to do depends on the bar
  // type.
  if (type_ == T::box)
    addIconButton(row, QStringLiteral("new_box"), QStringLiteral("add"),
                  getLocalizedLabel(QStringLiteral("create_box")), options_.onBoxEvent);
  if (type_ == T::personalchatlist_home)
    addIconButton(row, QStringLiteral("make_chatroom"), QStringLiteral("veko_make_chatroom"),
                  getLocalizedLabel(QStringLiteral("create_room")), options_.onMakeChatEvent, true);
  // Appears for any type that gets this far, as long as the callback is set; the drawing and label
  // tell inviting into a room from creating an invitation.
  if (options_.onTapInvitePersonEvent) {
    if (type_ == T::chat_room)
      addIconButton(row, QStringLiteral("invite"), QStringLiteral("person_add"),
                    getLocalizedLabel(QStringLiteral("invite")), options_.onTapInvitePersonEvent);
    else
      addIconButton(row, QStringLiteral("invite"), QStringLiteral("qr_code"),
                    getLocalizedLabel(QStringLiteral("invitation_creation")),
                    options_.onTapInvitePersonEvent);
  }
  // The object name stays "nav_settings" whichever drawing is used, so lookups by name need not
  // know the type.
  if (!inList(type_, {T::exit, T::memberlist, T::edit, T::invite, T::profileview})) {
    const QString icon = type_ == T::shopping    ? QStringLiteral("shopping_cart")
                         : type_ == T::chat_room ? QStringLiteral("density_medium")
                                                 : QStringLiteral("settings");
    addIconButton(row, QStringLiteral("settings"), icon, getLocalizedLabel(QStringLiteral("control")),
                  options_.onSettingEvent);
  }
  if (type_ == T::edit)
    addIconButton(row, QStringLiteral("confirm"), QStringLiteral("check"),
                  getLocalizedLabel(QStringLiteral("confirm_label")), options_.onTapCompleteEvent);
  if (options_.useCustomTap)
    addIconButton(row, QStringLiteral("custom_menu"), QStringLiteral("menu"),
                  getLocalizedLabel(QStringLiteral("ok")), options_.onTapCustomEvent);
  // The invite type has the complete group even when visible_complete is false.
  if (options_.visible_complete || type_ == T::invite) addCompleteGroup(row, true);
  // A custom button widget is added by build() after this blank, so it stands to the right of it.
  row->addWidget(blank(kEndBlank, parent));
}

// The colour is worked out at each paint and fills the whole bar, including the status bar strip
// and the bottom menu.
void VekoNavigationBar::paintEvent(QPaintEvent*) {
  const QColor bg = backgroundColor();
  if (bg.alpha() == 0) return;
  QPainter p(this);
  p.fillRect(rect(), bg);
}

// The bar can move to another window during its life, so the filter is taken off the old window
// before it goes on the new one; otherwise resizes of the old window would still reach this bar.
void VekoNavigationBar::watchWindow() {
  QWidget* w = window();
  if (w == watchedWindow_.data()) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  // A bar that is its own window needs no filter, as resizeEvent() covers that case.
  if (w && w != this) w->installEventFilter(this);
}

// By now the bar is in its real window, so this is where the filter is attached and a width
// guessed in the constructor is put right, for every type.
void VekoNavigationBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
  if (builtForWidth_ != windowWidth()) build();
}

void VekoNavigationBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A top-level bar is its own window: the title's room follows its width.
  if (window() == this && type_ == T::chat_room && builtForWidth_ != windowWidth()) build();
}

// The window already has its new size when the event arrives, so windowWidth() is current. Changes
// of height alone do not rebuild. The event is passed on to the base class, so the window still
// handles its own resize.
bool VekoNavigationBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_.data() && event->type() == QEvent::Resize && type_ == T::chat_room &&
      builtForWidth_ != windowWidth())
    build();
  return QWidget::eventFilter(watched, event);
}
