/*
 * Builds the header row above a list section and decides from a width which of its parts are
 * visible. The constructor makes the parts once, from the Options it keeps, and layoutFor turns a
 * kind and a width into three flags. applyWidth copies those flags to the widgets; it runs at the
 * end of the constructor and again on each resize, so the last width given wins. Clicks on the two
 * buttons go straight to the callbacks held in the options.
 */
#include "widgets/group_separator.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/veko_divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::widgets::group_separator {

namespace {
// Width thresholds (strictly above each).
constexpr qreal kCountGapWidth = 250;
constexpr qreal kCountWidth = 220;
constexpr qreal kViewButtonWidth = 260;
}  // namespace

QString toString(GroupSeparatorType type) {
  switch (type) {
    case GroupSeparatorType::defalut:
      return QStringLiteral("GroupSeparatorType.defalut");
    case GroupSeparatorType::chat:
      return QStringLiteral("GroupSeparatorType.chat");
    case GroupSeparatorType::members:
      return QStringLiteral("GroupSeparatorType.members");
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the result is then a
  // null string.
  return {};
}

// Only the chat kind reads groupName. The trailing blank keeps label and count apart even at
// widths where the separate gap is hidden: at 240, the name "Team" with count 7 reads "Team 7".
QString labelText(GroupSeparatorType type, const QString& groupName) {
  switch (type) {
    case GroupSeparatorType::defalut:
      return getLocalizedLabel(QStringLiteral("which_door_to_open")) + QLatin1Char(' ');
    case GroupSeparatorType::chat:
      return groupName + QLatin1Char(' ');
    case GroupSeparatorType::members:
      return getLocalizedLabel(QStringLiteral("friend")) + QLatin1Char(' ');
  }
  return {};
}

// The parts drop out one by one as the row narrows: at 260 the view button is gone, at 250 the gap
// too, at 220 also the count. The tests are strict, so 220 shows no count and 221 does.
Layout layoutFor(GroupSeparatorType type, qreal width) {
  Layout out;
  out.gapBeforeCount = width > kCountGapWidth;
  out.count = width > kCountWidth;
  out.viewButton = width > kViewButtonWidth && type != GroupSeparatorType::chat;
  return out;
}

}  // namespace tixo::widgets::group_separator

namespace {

// The section ground: black at 2 %.
constexpr QRgb kGround = 0x05000000u;
constexpr QRgb kViewColor = 0xFF505050u;
constexpr QRgb kExpandColor = 0xFF616161u;
// The count: black at 60 %, bold.
constexpr QRgb kCountColor = 0x99000000u;
constexpr int kIconSize = 24;
constexpr int kLabelSize = 14;

QToolButton* iconButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setIconSize(QSize(kIconSize, kIconSize));
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  return b;
}

}  // namespace

VekoGroupSeparater::VekoGroupSeparater(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  using tixo::widgets::Glyph;
  using tixo::widgets::glyphIcon;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(VekoDivider::divider_161grey());

  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("groupSeparatorRow"));
  // A plain child QWidget paints its Window colour only with this on; without it the tint set
  // below would not show.
  row->setAutoFillBackground(true);
  QPalette pal = row->palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(kGround));
  row->setPalette(pal);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(16 + 10, 0, 16, 0);
  h->setSpacing(0);

  label_ = new QLabel(tixo::widgets::group_separator::labelText(options_.kind, options_.group_name), row);
  label_->setFont(tixo::widgets::lib_veko_ui::vekoFont(kLabelSize));
  QPalette labelPalette = label_->palette();
  labelPalette.setColor(QPalette::WindowText, Qt::black);
  label_->setPalette(labelPalette);
  h->addWidget(label_);

  // A widget instead of layout spacing, so that applyWidth can hide it.
  countGap_ = new QWidget(row);
  countGap_->setFixedWidth(5);
  h->addWidget(countGap_);

  count_ = new QLabel(QString::number(options_.count), row);
  count_->setFont(tixo::widgets::lib_veko_ui::vekoFont(kLabelSize, QFont::Bold));
  QPalette countPalette = count_->palette();
  countPalette.setColor(QPalette::WindowText, QColor::fromRgba(kCountColor));
  count_->setPalette(countPalette);
  h->addWidget(count_);

  // Placed before the stretch, so it stays beside the count; applyWidth does not hide it.
  if (options_.optionWidget) {
    h->addSpacing(5);
    options_.optionWidget->setParent(row);
    h->addWidget(options_.optionWidget);
  }
  h->addStretch(1);

  view_ = iconButton(row);
  view_->setObjectName(QStringLiteral("viewButton"));
  // The icon is chosen once, here; a click runs the callback and leaves the icon as it is.
  view_->setIcon(glyphIcon(options_.grid ? Glyph::gridView : Glyph::rowsView, QColor::fromRgba(kViewColor)));
  connect(view_, &QToolButton::clicked, this, [this] {
    if (options_.onView) options_.onView();
  });
  h->addWidget(view_);

  expand_ = iconButton(row);
  expand_->setObjectName(QStringLiteral("expandButton"));
  expand_->setIcon(
      glyphIcon(options_.expanded ? Glyph::expandLess : Glyph::expandMore, QColor::fromRgba(kExpandColor)));
  connect(expand_, &QToolButton::clicked, this, [this] {
    if (options_.onExpand) options_.onExpand();
  });
  h->addWidget(expand_);

  column->addWidget(row);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Before a layout has placed the row, width() is Qt's default size, so this first result holds
  // only until the next resize event.
  applyWidth(width());
}

void VekoGroupSeparater::applyWidth(qreal width) {
  const auto layout = tixo::widgets::group_separator::layoutFor(options_.kind, width);
  countGap_->setVisible(layout.gapBeforeCount);
  count_->setVisible(layout.count);
  view_->setVisible(layout.viewButton);
}

void VekoGroupSeparater::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}
