#include "widgets/list_card.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/veko_nav_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

using tixo::widgets::Glyph;
using tixo::widgets::ListCardBadgeArea;
using tixo::widgets::TextLines;

namespace {

constexpr int kSide = 16;  // setSideDynamicMargin()
constexpr qreal kThumbSide = 50;
constexpr int kOptionIconBox = 20;
constexpr qreal kOptionIconBorder = 1.8;
constexpr QRgb kOptionIconBorderColor = 0xFFFCFCFEu;
constexpr int kTitleSize = 14;
constexpr int kDescriptionSize = 12;
constexpr QRgb kDescriptionColor = 0xFF505050u;
constexpr int kMarkSize = 16;
constexpr QRgb kMarkColor = 0xFFBABABAu;
constexpr int kCheckBox = 24;
constexpr QRgb kCheckedColor = 0xFF6EA9E6u;
constexpr QRgb kUncheckedColor = 0x4D000000u;    // black at 30 %
constexpr QRgb kDefaultIconColor = 0xDD000000u;  // the theme's default icon colour
constexpr int kMemberBoxWidth = 24;
constexpr int kMemberBoxHeight = 35;
constexpr QRgb kMemberBoxFill = 0x99B1B1B1u;
constexpr QRgb kMemberBoxBorder = 0x809E9E9Eu;  // grey at 50 %
constexpr int kMemberTextSize = 13;
constexpr int kBadgeColumnWidth = 64;
constexpr int kTimeSize = 9;
constexpr int kBadgeBlankWidth = 18;
constexpr int kBadgeBlankHeight = 16;
constexpr QRgb kBadgeColor = 0xFFFF0000u;
constexpr qreal kBadgeScale = 0.8;

QWidget* blank(int w, int h, QWidget* parent) {
  auto* b = new QWidget(parent);
  b->setFixedSize(w, h);
  b->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

// A glyph in a fixed box.
class GlyphView : public QWidget {
 public:
  GlyphView(Glyph glyph, QColor color, int side, QWidget* parent)
      : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void set(Glyph glyph, QColor color) {
    glyph_ = glyph;
    color_ = std::move(color);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    tixo::widgets::paintGlyph(p, glyph_, QRectF(rect()), color_);
  }

 private:
  Glyph glyph_;
  QColor color_;
};

// The small black box in the thumbnail's corner.
class OptionIconBadge : public QWidget {
 public:
  OptionIconBadge(QIcon icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
    const int side = int(kOptionIconBox + 2 * kOptionIconBorder + 0.5);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kOptionIconBorderColor));
    p.drawEllipse(outer);  // the border, drawn outside the box's edge
    const QRectF box =
        outer.adjusted(kOptionIconBorder, kOptionIconBorder, -kOptionIconBorder, -kOptionIconBorder);
    p.setBrush(Qt::black);
    p.drawEllipse(box);
    const int inner = kOptionIconBox * 3 / 4;
    icon_.paint(
        &p, QRectF(box.center().x() - inner / 2.0, box.center().y() - inner / 2.0, inner, inner).toRect());
  }

 private:
  QIcon icon_;
};

// The 24 x 35 box with the member count.
class MemberCountBox : public QWidget {
 public:
  MemberCountBox(int count, std::function<void()> onPress, QWidget* parent)
      : QWidget(parent), count_(count), onPress_(std::move(onPress)) {
    setFixedSize(kMemberBoxWidth, kMemberBoxHeight);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kMemberBoxBorder), 1));
    p.setBrush(QColor::fromRgba(kMemberBoxFill));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(Qt::white);
    p.setFont(tixo::widgets::lib_veko_ui::vekoFont(kMemberTextSize));
    p.drawText(rect(), Qt::AlignCenter, QString::number(count_));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (rect().contains(event->position().toPoint()) && onPress_) {
      auto onPress = onPress_;
      onPress();
    }
  }

 private:
  int count_;
  std::function<void()> onPress_;
};

}  // namespace

VekoListCardWidget::VekoListCardWidget(QString description, std::function<void()> onTap, QString thumbImage,
                                       QString groupname, VekoListCardType type, Options options,
                                       QWidget* parent)
    : QWidget(parent),
      description_text_(std::move(description)),
      onTap_(std::move(onTap)),
      thumbImage_(std::move(thumbImage)),
      groupname_(std::move(groupname)),
      type_(type),
      options_(std::move(options)),
      model_(options_.model) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSide, 5, kSide, 5);
  row->setSpacing(0);

  // The picture: the collage decision does not depend on the width.
  layout_ = tixo::widgets::listCardLayout(facts(0));
  auto tap = [this] {
    if (onTap_) {
      auto onTapCopy = onTap_;
      onTapCopy();
    }
  };
  if (layout_.collage) {
    const RoomMainPtr& room = options_.roomInfo;
    auto* collage = new MultipleProfile(room ? room->groupCode : QStringLiteral("0"),
                                        room ? room->memberCodes : QStringList(), this);
    collage->setOnTap(tap);
    picture_ = collage;
  } else {
    const QString address = options_.overridedimageUrl.isEmpty() ? thumbImage_ : options_.overridedimageUrl;
    auto* thumb = tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(
        address, 1, VekoDefault::school_default(), tap, 1, kThumbSide, this);
    if (options_.optionIcon) {
      auto* badge = new OptionIconBadge(*options_.optionIcon, thumb);
      badge->move(thumb->width() - badge->width(), thumb->height() - badge->height());
    }
    picture_ = thumb;
  }
  row->addWidget(picture_, 0, Qt::AlignVCenter);
  row->addSpacing(5);

  // The texts.
  auto* texts = new QWidget(this);
  texts->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(0);
  const QColor titleColor = options_.titleColor.value_or(QColor(Qt::black));
  const QFont titleFont = options_.titleColor
                              ? tixo::widgets::lib_veko_ui::vekoFont(kTitleSize)
                              : tixo::widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Medium);
  title_ = new TextLines(groupname_, titleFont, titleColor, 1, Qt::AlignLeft, TextLines::Overflow::ellipsis,
                         texts);
  titleRow->addWidget(title_, 1);
  if (options_.pined || options_.favorite || options_.mute) {
    titleRow->addSpacing(5);
    const std::pair<bool, Glyph> marks[] = {{options_.pined, Glyph::pushPin},
                                            {options_.favorite, Glyph::star},
                                            {options_.mute, Glyph::notificationsOff}};
    for (const auto& [on, glyph] : marks) {
      if (!on) continue;
      titleRow->addSpacing(5);
      titleRow->addWidget(new GlyphView(glyph, QColor::fromRgba(kMarkColor), kMarkSize, texts));
      titleRow->addSpacing(4);
      ++marks_;
    }
  }
  column->addLayout(titleRow);
  if (!description_text_.isEmpty()) {
    description_ = new TextLines(description_text_, tixo::widgets::lib_veko_ui::vekoFont(kDescriptionSize),
                                 options_.descriptionColor.value_or(QColor::fromRgba(kDescriptionColor)), 2,
                                 Qt::AlignLeft, TextLines::Overflow::ellipsis, texts);
    column->addWidget(description_);
  }
  column->addStretch(1);
  row->addWidget(texts, 1);

  if (options_.use_checkbutton) {
    check_ = new GlyphView(Glyph::checkBoxOutlineBlank, QColor::fromRgba(kDefaultIconColor), kCheckBox, this);
    row->addWidget(check_, 0, Qt::AlignVCenter);
  }
  if (model_) connect(model_, &VekoListCardModel::changed, this, &VekoListCardWidget::refreshCheck);
  refreshCheck();

  if (options_.roomInfo) {
    memberGap_ = blank(10, 1, this);
    row->addWidget(memberGap_);
    memberBox_ = new MemberCountBox(options_.member_count, options_.onUserListPressed, this);
    row->addWidget(memberBox_, 0, Qt::AlignVCenter);
  }
  badgeGap_ = blank(10, 1, this);
  row->addWidget(badgeGap_);

  const bool hasBadge = type_ == VekoListCardType::groupitem || type_ == VekoListCardType::chatitem ||
                        type_ == VekoListCardType::multichatitem;
  if (hasBadge) {
    badgeArea_ = new QWidget(this);
    badgeArea_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badgeColumn = new QVBoxLayout(badgeArea_);
    badgeColumn->setContentsMargins(0, 0, 0, 0);
    badgeColumn->setSpacing(0);
    badgeColumn->addStretch(1);
    if (type_ != VekoListCardType::groupitem) {
      time_ = new TextLines(options_.updatetime, tixo::widgets::lib_veko_ui::vekoFont(kTimeSize), Qt::black,
                            1, Qt::AlignHCenter, TextLines::Overflow::ellipsis, badgeArea_);
      badgeColumn->addWidget(time_);
      timeGap_ = blank(1, 8, badgeArea_);
      badgeColumn->addWidget(timeGap_, 0, Qt::AlignHCenter);
    }
    if (options_.badge < 1) {
      badgeBlank_ = blank(kBadgeBlankWidth, kBadgeBlankHeight, badgeArea_);
      badgeColumn->addWidget(badgeBlank_, 0, Qt::AlignHCenter);
    } else {
      badge_ = new VekoCountLabel(options_.badge, QColor::fromRgba(kBadgeColor), true, badgeArea_);
      badge_->setScale(kBadgeScale);
      badgeColumn->addWidget(badge_, 0, Qt::AlignHCenter);
    }
    badgeColumn->addStretch(1);
    row->addWidget(badgeArea_);
  }

  QPalette pal = palette();
  pal.setColor(QPalette::Window, options_.baseColor);
  setPalette(pal);
  setCursor(Qt::PointingHandCursor);
  applyWidth(width());
}

tixo::widgets::ListCardFacts VekoListCardWidget::facts(qreal width) const {
  tixo::widgets::ListCardFacts f;
  f.type = type_;
  f.width = width;
  f.memberCount = options_.member_count;
  f.hasRoom = options_.roomInfo != nullptr;
  f.roomType = options_.roomInfo ? options_.roomInfo->roomType : QString();
  f.privateType = options_.roomInfo ? options_.roomInfo->privateType : QString();
  f.hasOverrideImage = !options_.overridedimageUrl.isEmpty();
  f.badge = options_.badge;
  return f;
}

void VekoListCardWidget::applyWidth(qreal width) {
  const bool collage = layout_.collage;
  layout_ = tixo::widgets::listCardLayout(facts(width));
  layout_.collage = collage;  // the picture was chosen when the card was made
  if (memberGap_) memberGap_->setVisible(layout_.memberCountBox);
  if (memberBox_) memberBox_->setVisible(layout_.memberCountBox);
  badgeGap_->setVisible(layout_.gapBeforeBadgeArea);
  if (badgeArea_) {
    const bool column = layout_.badgeArea == ListCardBadgeArea::column;
    if (time_) time_->setVisible(layout_.timeText);
    if (timeGap_) timeGap_->setVisible(column && time_ != nullptr);
    if (column) {
      badgeArea_->setFixedWidth(kBadgeColumnWidth);
    } else {
      const QWidget* shown = badge_ ? static_cast<QWidget*>(badge_) : badgeBlank_;
      badgeArea_->setFixedWidth(shown->sizeHint().width());
    }
  }
}

void VekoListCardWidget::refreshCheck() {
  if (!check_) return;
  auto* view = static_cast<GlyphView*>(check_);
  if (!model_) {
    checkGlyph_ = CheckGlyph::outlineBlank;
    view->set(Glyph::checkBoxOutlineBlank, QColor::fromRgba(kDefaultIconColor));
    return;
  }
  const bool checked = model_->getCheckState(options_.selectionCode);
  checkGlyph_ = checked ? CheckGlyph::checked : CheckGlyph::unchecked;
  view->set(checked ? Glyph::checkCircleOutline : Glyph::radioOff,
            QColor::fromRgba(checked ? kCheckedColor : kUncheckedColor));
}

QSize VekoListCardWidget::sizeHint() const {
  const QSize hint = QWidget::sizeHint();
  return {std::max(hint.width(), 300), hint.height()};
}

void VekoListCardWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}

void VekoListCardWidget::paintEvent(QPaintEvent*) {
  if (options_.baseColor.alpha() == 0) return;
  QPainter p(this);
  p.fillRect(rect(), options_.baseColor);
}

void VekoListCardWidget::mousePressEvent(QMouseEvent* event) {
  tap_.press(event);
  event->accept();
}

void VekoListCardWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(this, event);
  event->accept();
  if (tapped && onTap_) {
    auto onTap = onTap_;
    onTap();
  }
}
