#pragma once
// The top bar of the screens (VekoNavigationBar) and the count badge
// (VekoCountLabelWidget) that the bar, the list cards and other screens use
// for unread and member counts.
//
// A screen picks a bar type and passes its title and the callbacks it
// supports. The type decides the leading button, the title size, how much
// room the title may take and which buttons stand on the right. A button
// whose callback is not given is still shown where the type asks for it, but
// does nothing when pressed. The leading button closes the navigator's top
// screen unless onCloseEvent is given (or the bar's window is a dialog, which
// it then closes).

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPainter;
class QToolButton;
class QVBoxLayout;
class VekoListCardModel;

// Bar types, in their declared order.
enum class VekoAppBarType {
  grouplist_home,
  publicchatlist_home,
  personalchatlist_home,
  schoolLife_home,
  shopping,
  box,
  reserved_unused,  // declared, used by no screen
  invite,
  chat_room,
  chatList,
  memberlist,
  exit,
  arrow,
  setting,
  profileview,
  edit,
};

namespace tixo::widgets::veko_nav_bar {

// "VekoAppBarType." followed by the value name.
QString toString(VekoAppBarType type);

// The width of one icon slot: 34 on desktop platforms, 44 elsewhere.
int iconSlotWidth();
// The width the type keeps free of the title (n x slot + c).
int reservedWidth(VekoAppBarType type, bool hasInviteCallback = false);
// The title's default pixel size for the type.
int titleSize(VekoAppBarType type);

}  // namespace tixo::widgets::veko_nav_bar

// A text style that replaces the type's title style, for showing and measuring.
struct VekoTextStyle {
  QFont font;
  QColor color = Qt::black;
};

// The named values of the bar; every one is optional.
struct VekoNavigationBarOptions {
  std::optional<VekoTextStyle> appbarTitleStyle;
  QColor appbarTitleColor = Qt::black;
  QString appbarSubtitle;
  QColor appbarSubtitleColor = Qt::black;
  QString appbarSubtitle_desc;
  std::optional<QColor> appbarBgcolor;
  std::optional<double> appbarBlurSize;
  bool isVisibleTranslucentBG = false;
  QColor chatroom_bg_default = QColor::fromRgba(0xFFC9D8EAu);
  std::optional<int> additional_statusbar_height;
  bool isUseTopBlank = true;
  bool userSafeFrame = true;
  QColor icon_color = Qt::black;
  int addtional_unread_count = 0;
  int label_number = 0;
  bool visible_memberCount = true;
  bool visible_complete = false;
  bool disable_complete = false;
  std::optional<QString> customCompleteTapLabel;  // default: the localized "ok"
  bool useCustomTap = false;
  QWidget* customButtonWidget = nullptr;         // the bar takes ownership
  QWidget* bottomAddtionalMenuWidget = nullptr;  // the bar takes ownership
  std::function<void()> onCloseEvent;
  std::function<void()> onTapTitleEvent;
  std::function<void()> onSearchEvent;
  std::function<void()> onScheduleEvent;
  std::function<void()> onRefresh;
  std::function<void()> onBoxEvent;
  std::function<void()> onMakeChatEvent;
  std::function<void()> onTapInvitePersonEvent;
  std::function<void()> onSettingEvent;
  std::function<void()> onTapCompleteEvent;
  std::function<void()> onTapCustomEvent;
  // Accepted from callers; they change nothing that is shown.
  bool visible_exit = true;
  bool visible_title = true;
  // The list-card check model the bar rebuilds on (may be null).
  VekoListCardModel* listCardModel = nullptr;
};

// The count badge: an empty box for counts that show nothing; a 24 x 24
// circle below 10; a capsule (radius 12, inner margin 5 / 2) above, "+999"
// from 1000 on, font 13 above 99.
class VekoCountLabel : public QWidget {
  Q_OBJECT
 public:
  VekoCountLabel(int count, const QColor& color, bool useOne, QWidget* parent = nullptr);

  int count() const { return count_; }
  QColor color() const { return color_; }
  bool useOne() const { return useOne_; }
  // Whether anything is drawn.
  bool isShown() const { return shown_; }
  bool isCircle() const { return shown_ && count_ < 10; }
  QString text() const { return shown_ ? textFor(count_) : QString(); }
  // Draws the badge scaled (the door button's badge is at 80 %).
  void setScale(qreal scale);
  qreal scale() const { return scale_; }

  static bool showsFor(int count, bool useOne);
  static QString textFor(int count);
  static int fontSizeFor(int count);
  // The badge of a shown count at scale 1, and its drawing with its top left
  // corner at `at`, scaled (for lists that paint their rows themselves).
  static QSize naturalSizeFor(int count);
  static void paintBadge(QPainter& painter, const QPointF& at, int count, const QColor& color,
                         qreal scale = 1.0);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize naturalSize() const;

  int count_;
  QColor color_;
  bool useOne_;
  bool shown_;
  qreal scale_ = 1.0;
};

QWidget* VekoCountLabelWidget(int count, const QColor& color = QColor::fromRgba(0xFF6EA9E6u),
                              bool useOne = false, QWidget* parent = nullptr);

class VekoNavigationBar : public QWidget {
  Q_OBJECT
 public:
  VekoNavigationBar(VekoAppBarType type, QString title, VekoNavigationBarOptions options = {},
                    QWidget* parent = nullptr);
  ~VekoNavigationBar() override;

  VekoAppBarType type() const { return type_; }
  const QString& title() const { return title_; }
  const VekoNavigationBarOptions& options() const { return options_; }

  // The accessibility labels of the bar's buttons, left to right (the
  // leading button first). Buttons carry object names "nav_<kind>".
  QStringList buttonNames() const;
  QToolButton* button(const QString& objectName) const;

  // The title's fitting: widths as the fitting rule computes them from the
  // width of the bar's window.
  int availableTitleWidth() const;
  qreal titleTextWidth() const;
  qreal unreadPrefixWidth() const;
  bool titleTooWide() const;

  // The background colour and the blur strength the bar asks for.
  QColor backgroundColor() const;
  double blurSize() const;

  // Builds the bar again from the current values (the list-card model and
  // window resizes do this).
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  QToolButton* addIconButton(QHBoxLayout* row, const QString& kind, const QString& icon, const QString& label,
                             const std::function<void()>& action, bool readyMade = false);
  void addCompleteGroup(QHBoxLayout* row, bool leadingBlank);
  void addLeading(QHBoxLayout* row);
  void addTitle(QHBoxLayout* row);
  void addSubtitle(QHBoxLayout* row);
  void addRightGroup(QHBoxLayout* row);
  QFont titleFont() const;
  int windowWidth() const;
  void watchWindow();

  VekoAppBarType type_;
  QString title_;
  VekoNavigationBarOptions options_;
  QPointer<QWidget> content_;
  QPointer<QWidget> watchedWindow_;
  int builtForWidth_ = -1;
};
