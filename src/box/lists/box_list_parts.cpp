/*
 * Draws and lays out the pieces the box list pages are put together from: search field, section
 * titles, wrapping card rows, empty screen, scale slider and properties panel. The widgets keep
 * their own small state and report changes by signals; the pages decide what follows. The
 * functions at the end wire pieces to a page: addCardSection() puts a header over a FlowLayout of
 * cards, and sharedScaleBar() writes the chosen scale to the box state holder before it asks for a
 * redraw.
 */
#include "box/lists/box_list_parts.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_glyphs.h"
#include "box/lists/box_list_rules.h"
#include "foundation/labels.h"
#include "state/box_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tixo::box::box_list_parts {

namespace {

constexpr QRgb kHintGrey = 0xFFA0A0A0u;
constexpr QRgb kFieldFill = 0xFFF1F2F4u;
constexpr QRgb kEmptyText = 0xFFBDBDBDu;

}  // namespace

// --- SearchField

SearchField::SearchField(int width, int height, QWidget* parent) : QWidget(parent), width_(width) {
  setObjectName(QStringLiteral("box_search_field"));
  if (width > 0) {
    // Its width at most: the field gives way in a row too narrow for it
    // (the pages hide it below their width rule), rather than widening the
    // window before that rule runs.
    setFixedHeight(height);
    setMaximumWidth(width);
    // A field asked to be narrower than kMinimumWidth takes its own width as the minimum, so the
    // minimum never exceeds the maximum.
    setMinimumWidth(std::min(width, kMinimumWidth));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  } else {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("box_search_edit"));
  edit_->setFrame(false);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  edit_->setFont(widgets::lib_veko_ui::vekoFont(13));
  edit_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_input_hint")));
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(kHintGrey));
  edit_->setPalette(palette);
  edit_->addAction(QIcon(box_list_glyphs::glyph(QStringLiteral("search"), QColor(0x60, 0x60, 0x60), 20)),
                   QLineEdit::LeadingPosition);
  cancel_ =
      edit_->addAction(QIcon(box_list_glyphs::glyph(QStringLiteral("cancel"), QColor(0x80, 0x80, 0x80), 12)),
                       QLineEdit::TrailingPosition);
  cancel_->setObjectName(QStringLiteral("box_search_cancel"));
  cancel_->setVisible(false);
  connect(cancel_, &QAction::triggered, this, [this] { clear(); });
  row->addWidget(edit_);
  // The button follows the raw text and the signal carries the trimmed one: three blanks show the
  // button but report an empty search. Clearing the field by the button comes through here too, so
  // the page hears of it without a separate signal.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    cancel_->setVisible(!text.isEmpty());
    Q_EMIT searchChanged(text.trimmed());
  });
}

QString SearchField::text() const { return edit_->text().trimmed(); }

void SearchField::clear() { edit_->clear(); }

// The layout's own hint knows nothing of the wanted width. Giving width_ here makes a row offer
// that width first, and the size limits set in the constructor then let the field shrink but not
// grow.
QSize SearchField::sizeHint() const {
  const QSize hint = QWidget::sizeHint();
  return width_ > 0 ? QSize(width_, hint.height()) : hint;
}

void SearchField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // A radius of half the height makes the two ends full half circles.
  path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.fillPath(path, QColor::fromRgba(kFieldFill));
}

// --- SectionHeader

SectionHeader::SectionHeader(QString title, bool expanded, double zoom, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), expanded_(expanded), zoom_(std::clamp(zoom, 1.0, 3.0)) {
  setObjectName(QStringLiteral("box_section_header"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height is fixed once, from the zoom, which the initialiser list has already clamped to 1.0
  // to 3.0. A header for another zoom has to be built anew.
  setFixedHeight(sizeHint().height());
}

QSize SectionHeader::sizeHint() const {
  const QFontMetrics fm(widgets::lib_veko_ui::vekoFont(13 * zoom_, QFont::Bold));
  // Twelve pixels of air around the text line, and at least 24 in all: a font height of 20 gives
  // 32, one of 10 gives 24.
  return {200, std::max(24, fm.height() + 12)};
}

void SectionHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal cy = height() / 2.0;
  p.drawPixmap(QPointF(8, cy - 9),
               box_list_glyphs::glyph(QStringLiteral("cube_filled"), QColor(0x30, 0x30, 0x30), 18));
  p.setFont(widgets::lib_veko_ui::vekoFont(13 * zoom_, QFont::Bold));
  p.setPen(Qt::black);
  // The title leaves 34 pixels at the left for the cube and 40 at the right for the arrow.
  p.drawText(QRectF(34, 0, width() - 34 - 40, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
  const QString arrow = expanded_ ? QStringLiteral("arrow_circle") : QStringLiteral("arrow_drop_down");
  p.drawPixmap(QPointF(width() - 32, cy - 10), box_list_glyphs::glyph(arrow, QColor(0x40, 0x40, 0x40), 20));
}

void SectionHeader::mouseReleaseEvent(QMouseEvent* event) {
  // The widget that got the press also gets the release, wherever the pointer is by then. Letting
  // go outside the header thus cancels the click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  expanded_ = !expanded_;
  update();
  // Sent after the flag has flipped, so the receiver gets the new state. The header opens or
  // closes nothing itself.
  Q_EMIT toggled(expanded_);
}

// --- SectionBand

SectionBand::SectionBand(QString title, QString icon, bool expanded, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), icon_(std::move(icon)), expanded_(expanded) {
  setObjectName(QStringLiteral("box_section_band"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

void SectionBand::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(expanded_ ? kOpenFill : kClosedFill));
  p.setPen(QPen(QColor(0, 0, 0, 31), 1));
  // The half pixel inset centres the one pixel pen on the edge pixels; without it part of the
  // outline would fall outside the band.
  p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  const qreal cy = height() / 2.0;
  p.drawPixmap(QPointF(16, cy - 9), box_list_glyphs::glyph(icon_, QColor(0x30, 0x30, 0x30), 18));
  p.setFont(widgets::lib_veko_ui::vekoFont(14, QFont::DemiBold));
  p.setPen(Qt::black);
  p.drawText(QRectF(50, 0, width() - 100, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
  const QString triangle = expanded_ ? QStringLiteral("triangle_down") : QStringLiteral("triangle_up");
  p.drawPixmap(QPointF(width() - 16 - 20, cy - 10),
               box_list_glyphs::glyph(triangle, QColor(0x40, 0x40, 0x40), 20));
}

// Same click rule as the section header: left button, released inside, and the signal carries the
// state after the flip.
void SectionBand::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  expanded_ = !expanded_;
  update();
  Q_EMIT toggled(expanded_);
}

// --- FlowLayout

FlowLayout::FlowLayout(QWidget* parent, int spacing, Qt::Alignment rowAlignment)
    : QLayout(parent), spacing_(spacing), rowAlignment_(rowAlignment) {
  setContentsMargins(8, 6, 8, 6);
}

// A layout owns its items, and QLayout leaves deleting them to the subclass. The card widgets
// themselves belong to their parent widget and are not deleted here.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  // Null past the end is what QLayout expects of takeAt(), and it is also what ends the loop in
  // the destructor.
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// The widest and the tallest item, plus the margins: the layout can be squeezed down to one item
// per row, but not below its widest item.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

// Breaks the items into rows and returns the height needed, margins included; with testOnly
// nothing is moved. Example: a width of 316 less the side margins leaves 300. With a spacing of 10
// and three items of 100 x 50, two take 210 and a third would need 320, so it starts a second row.
// The height is 6 + 50 + 10 + 50 + 6 = 122.
int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // Rows first, then each row placed by the row alignment.
  struct Row {
    QList<QLayoutItem*> items;
    int width = 0;
    int height = 0;
  };
  QList<Row> rows;
  Row row;
  for (QLayoutItem* item : items_) {
    // Items of hidden widgets count as empty and take neither room nor a gap.
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    const int next = row.items.isEmpty() ? size.width() : row.width + spacing_ + size.width();
    // A row is closed only when it already holds something, so an item wider than the area gets a
    // row of its own and no empty row comes before it.
    if (!row.items.isEmpty() && next > area.width()) {
      rows << row;
      row = Row{};
    }
    row.width = row.items.isEmpty() ? size.width() : row.width + spacing_ + size.width();
    row.height = std::max(row.height, size.height());
    row.items << item;
  }
  if (!row.items.isEmpty()) rows << row;
  int y = area.y();
  for (const Row& r : std::as_const(rows)) {
    int x = area.x();
    // Each row is centred by its own width: one of 210 in an area of 300 starts 45 further right.
    // A row wider than the area stays at the left edge rather than starting at a negative offset.
    if (rowAlignment_ & Qt::AlignHCenter) x += std::max(0, (area.width() - r.width) / 2);
    for (QLayoutItem* item : r.items) {
      const QSize size = item->sizeHint();
      if (!testOnly) item->setGeometry(QRect(QPoint(x, y), size));
      x += size.width() + spacing_;
    }
    y += r.height + spacing_;
  }
  // Takes back the gap added after the last row. With no rows there was none, and the height is
  // just the two margins.
  if (!rows.isEmpty()) y -= spacing_;
  return y - rect.y() + m.bottom();
}

// --- EmptyScreen

EmptyScreen::EmptyScreen(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
  setObjectName(QStringLiteral("box_empty_screen"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
}

void EmptyScreen::setText(const QString& text) {
  text_ = text;
  update();
}

// The side of the square is the geometric mean of width and height, and the square hangs a quarter
// of its side over the right and bottom edges. For 400 x 900 the side is 600 and the corner is at
// (-50, 450), so the picture ends 150 beyond both edges.
QRectF EmptyScreen::pictureRect(const QSizeF& area) {
  const qreal side = std::sqrt(area.width() * area.height());
  return QRectF(area.width() + side / 4 - side, area.height() + side / 4 - side, side, side);
}

void EmptyScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF picture = pictureRect(QSizeF(size()));
  p.setOpacity(0.05);
  const QSize side(int(picture.width()), int(picture.height()));
  p.drawPixmap(picture.topLeft(), VekoIcons::box_message(Qt::black, side));
  // Back to full opacity, or the text would be as faint as the picture.
  p.setOpacity(1.0);
  p.setFont(widgets::lib_veko_ui::vekoFont(24, QFont::Bold));
  p.setPen(QColor::fromRgba(kEmptyText));
  const QRectF textArea = QRectF(rect()).adjusted(16, 16, -5, -5);
  p.drawText(textArea, Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap, text_);
}

// --- CardScaleBar

CardScaleBar::CardScaleBar(double minimum, double maximum, int steps, double value, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), steps_(std::max(1, steps)) {
  const double step = (maximum_ - minimum_) / steps_;
  // The value is turned into the nearest slider position; one outside the range lands on the
  // nearer end. From 0.5 to 3.0 in 20 steps a step is 0.125, so 1.0 gives position 4.
  const int position = int(std::lround(std::clamp((value - minimum_) / step, 0.0, double(steps_))));
  build(steps_ + 1, position);
}

CardScaleBar::CardScaleBar(QList<double> values, double value, QWidget* parent)
    : QWidget(parent), values_(std::move(values)) {
  // A value not in the list starts at the last entry. The comparison allows for rounding in
  // doubles, and of equal entries the later one wins. An empty list would leave -1 here, which the
  // call of build() raises to 0.
  int position = int(values_.size()) - 1;
  for (int i = 0; i < values_.size(); ++i) {
    if (std::abs(values_[i] - value) < 1e-9) position = i;
  }
  build(int(values_.size()), std::max(0, position));
}

void CardScaleBar::build(int positions, int position) {
  setObjectName(QStringLiteral("box_bottom_bar"));
  setFixedHeight(32);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 12, 0);
  row->addStretch(1);
  label_ = new QLabel(this);
  label_->setFont(widgets::lib_veko_ui::vekoFont(11));
  label_->setStyleSheet(QStringLiteral("color: #707070;"));
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("box_card_scale_slider"));
  slider_->setRange(0, positions - 1);
  slider_->setPageStep(1);
  // Set before the connection below is made, so building the bar sends no valueChanged. That is
  // also why the label gets its first text by hand.
  slider_->setValue(position);
  slider_->setFixedWidth(180);
  row->addWidget(label_);
  row->addWidget(slider_);
  label_->setText(valueText());
  connect(slider_, &QSlider::valueChanged, this, [this] {
    label_->setText(valueText());
    Q_EMIT valueChanged(value());
  });
}

// With a list the position is an index, held within its bounds; otherwise it is a step between
// minimum and maximum. Position 5 of 20 from 0.5 to 3.0 gives 0.5 + 2.5 * 5 / 20 = 1.125.
double CardScaleBar::valueAt(int position) const {
  if (!values_.isEmpty()) return values_.value(std::clamp(position, 0, int(values_.size()) - 1));
  return minimum_ + (maximum_ - minimum_) * position / steps_;
}

double CardScaleBar::value() const { return valueAt(slider_->value()); }

// One decimal for the label only: value() and the signal keep the full number, so neighbouring
// positions can show the same text.
QString CardScaleBar::valueText() const { return QString::number(value(), 'f', 1); }

// Hides the slider and its label but not the bar, which keeps its height, so the page's layout
// does not jump.
void CardScaleBar::setSliderShown(bool shown) {
  slider_->setVisible(shown);
  label_->setVisible(shown);
}

// isHidden() tells whether the slider itself was hidden. isVisible() would also be false while the
// window is not yet shown.
bool CardScaleBar::isSliderShown() const { return !slider_->isHidden(); }

// --- PropertiesPanel

namespace {

// The faint word "properties" at the bottom right of the panel's area.
class PropertiesArea : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Painted by the parent of the card, so the card lies over the word.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(widgets::lib_veko_ui::vekoFont(24));
    p.setPen(QColor(0, 0, 0, 20));
    p.drawText(QRectF(rect()).adjusted(0, 0, -10, -8), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("properties"));
  }
};

}  // namespace

PropertiesPanel::PropertiesPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("box_properties_panel"));
  setFixedWidth(kWidth);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(10);
  auto* header = new QLabel(getLocalizedLabel(QStringLiteral("detailed_info")), this);
  header->setObjectName(QStringLiteral("box_properties_title"));
  header->setFixedHeight(44);
  header->setContentsMargins(16, 0, 16, 0);
  header->setFont(widgets::lib_veko_ui::vekoFont(14));
  column->addWidget(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  area_ = new PropertiesArea(this);
  areaLayout_ = new QVBoxLayout(area_);
  areaLayout_->setContentsMargins(0, 8, 0, 8);
  areaLayout_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // The one stretching entry of the column: the title, the dividers and the strip below keep their
  // heights, and the area takes the rest.
  column->addWidget(area_, 1);
  column->addWidget(VekoDivider::divider_h1grey_forever());
  auto* bar = new QWidget(this);
  bar->setFixedHeight(32);
  column->addWidget(bar);
}

BoxCardWidget* PropertiesPanel::card() const { return card_.data(); }

void PropertiesPanel::setBox(const BoxMainPtr& box) {
  // Nothing to do when the box is the same and its card still stands, or when there was no box and
  // there is none now. If the card has been destroyed meanwhile, the same box gets a new one.
  if (box == box_ && (card_ || !box)) return;
  box_ = box;
  // Deleted later, since the change of box may come from the old card's own event handler. The
  // pointer is cleared right away, so card() no longer gives the old card.
  if (card_) card_->deleteLater();
  card_ = nullptr;
  if (!box) return;
  BoxCardWidget::Options options;
  options.flexiable_width = 321;
  options.isReview = true;
  // The card gets callbacks that do nothing, so it triggers no page action from the panel.
  card_ = new BoxCardWidget(
      box_list_rules::thumbnailOf(*box), box, [] {}, [] {}, [] {}, 1.0, options, area_);
  areaLayout_->addWidget(card_, 0, Qt::AlignTop | Qt::AlignHCenter);
}

QWidget* headerStrip(int height, QWidget* parent) {
  auto* strip = new QWidget(parent);
  strip->setFixedHeight(height);
  return strip;
}

// The scale lives in the box state holder, so a bar made on another page starts from the value
// last chosen. It is stored before the redraw, which may read it. The page is the connection's
// context: once it is gone, `redraw` is no longer called.
CardScaleBar* sharedScaleBar(QWidget* parent, QObject* page, std::function<void()> redraw) {
  auto* bar = new CardScaleBar(0.5, 3.0, 20, BOX_INTERFACE_INSTANCE().boxCardScale, parent);
  QObject::connect(bar, &CardScaleBar::valueChanged, page, [redraw = std::move(redraw)](double value) {
    BOX_INTERFACE_INSTANCE().boxCardScale = value;
    redraw();
  });
  return bar;
}

QScrollArea* cardScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the view, which is what makes a FlowLayout inside wrap its
  // rows. With the horizontal bar off, only vertical scrolling is offered.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// Adds a header and, below it, a box with the cards to the column. The cards are reparented to
// that box and are destroyed with it. The header is returned for further wiring.
SectionHeader* addCardSection(QVBoxLayout* column, QWidget* block, const QString& title, bool expanded,
                              double zoom, const QList<QWidget*>& cards, QObject* page,
                              std::function<void(bool open)> toggled) {
  auto* header = new SectionHeader(title, expanded, zoom, block);
  column->addWidget(header);
  auto* flowBox = new QWidget(block);
  // The page sees the events of the box first, in its eventFilter().
  flowBox->installEventFilter(page);
  auto* flow = new FlowLayout(flowBox);
  for (QWidget* card : cards) {
    card->setParent(flowBox);
    flow->addWidget(card);
  }
  // A closed section still holds its cards, just not shown. The header is not connected to this
  // box, so opening or closing later is up to `toggled`.
  flowBox->setVisible(expanded);
  column->addWidget(flowBox);
  QObject::connect(header, &SectionHeader::toggled, page, std::move(toggled));
  return header;
}

// Queued, so `then` runs when control is back in the event loop and the calling constructor has
// finished; it waits for no show event. The page becomes the notifications' context before `then`
// runs, so that a notice raised there already has it. If the page is gone by then, nothing
// happens.
void afterFirstShow(QWidget* page, std::function<void()> then) {
  QPointer<QWidget> alive(page);
  QMetaObject::invokeMethod(
      page,
      [alive, then = std::move(then)] {
        if (!alive) return;
        NotificationsProvider::setContext(alive.data());
        then();
      },
      Qt::QueuedConnection);
}

TixoPopupMenuItem refreshMenuEntry(std::function<void()> refresh) {
  return TixoPopupMenuItem(
      [refresh = std::move(refresh)] {
        // The menu closes first, so the refresh runs without an open menu over widgets it may
        // rebuild.
        vekoContextMenu().close();
        refresh();
      },
      getLocalizedLabel(QStringLiteral("새로고침")), box_list_glyphs::menuIcon(QStringLiteral("restart")));
}

}  // namespace tixo::box::box_list_parts
