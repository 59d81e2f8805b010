/*
 * Builds and paints the fold-out panel describing one response. The constructor builds the widget
 * tree once, then refresh() derives strings from the response and redrawBody() copies them into
 * the labels; a change notification runs both again. The header is no child widget: paintEvent()
 * draws it and mousePressEvent() tests clicks against the same headerRect(). The open flag drives
 * the size hints, the scroll area's visibility and the header's look, so toggle() changes them
 * together. The portrait and description view are replaced only when what they show has changed.
 */
#include "records/portfolio/portfolio_information_panel.h"

#include "domain/display_names.h"
#include "foundation/date_format.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "records/portfolio/portfolio_markdown.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/markdown_view.h"
#include "widgets/profile_thumbnail.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tixo::records::portfolio {

namespace {

constexpr int kLabelColumn = 50;
constexpr int kPictureSide = 24;
const QColor kDarkGrey(0x50, 0x50, 0x50);

QLabel* rowLabel(const QString& key, QWidget* parent) {
  auto* label = new QLabel(getLocalizedLabel(key), parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(12));
  label->setStyleSheet(QStringLiteral("color: #505050;"));
  label->setFixedWidth(kLabelColumn);
  return label;
}

// The text is left empty here; redrawBody() fills it on each redraw.
QLabel* valueLabel(int size, const char* color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(widgets::lib_veko_ui::vekoFont(size));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// build() must come first because redrawBody() writes through the label and holder pointers it
// sets. Passing false keeps refresh() from drawing, so the first draw happens once, at the end.
// With this as the connection's context, Qt drops the connection when the panel is destroyed, and
// the lambda cannot run on a dead object.
BoxResponseInformationWidget::BoxResponseInformationWidget(BoxUserResponsePtr response, QWidget* parent)
    : QWidget(parent), response_(std::move(response)) {
  setObjectName(QStringLiteral("portfolio_response_information"));
  build();
  refresh(false);
  connect(&BOX_INTERFACE_PROVIDER::instance(), &BOX_INTERFACE_PROVIDER::changed, this, [this] { refresh(); });
  redrawBody();
}

BoxResponseInformationWidget::~BoxResponseInformationWidget() = default;

QRectF BoxResponseInformationWidget::headerRect() const { return QRectF(0, 0, width(), kHeaderHeight); }

// The header height is rounded up, 41.8 to 42, so that the body never overlaps the painted strip.
// The open height uses the body's own hint rather than the scroll area's, which would not reflect
// the full content.
QSize BoxResponseInformationWidget::sizeHint() const {
  const int header = int(std::ceil(kHeaderHeight));
  if (!open_) return QSize(360, header);
  return QSize(360, header + scroll_->widget()->sizeHint().height());
}

// Opened, the minimum is 42 + 120 = 162, which leaves a usable scrolling area; closed, it is the
// header's 42.
QSize BoxResponseInformationWidget::minimumSizeHint() const {
  const int header = int(std::ceil(kHeaderHeight));
  return QSize(0, open_ ? header + 120 : header);
}

void BoxResponseInformationWidget::build() {
  auto* column = new QVBoxLayout(this);
  // The top margin reserves the strip where paintEvent() draws the header; without it the scroll
  // area would cover the header and take its clicks.
  column->setContentsMargins(0, int(std::ceil(kHeaderHeight)), 0, 0);
  column->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
  auto* body = new QWidget(scroll_);
  body->setObjectName(QStringLiteral("portfolio_information_body"));
  body->setStyleSheet(QStringLiteral("#portfolio_information_body { background: white; }"));
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(16, 8, 16, 0);
  rows->setSpacing(0);

  auto* titleRow = new QHBoxLayout;
  // Top alignment keeps the caption beside the first line when a long title wraps.
  titleRow->addWidget(rowLabel(QStringLiteral("title"), body), 0, Qt::AlignTop);
  titleText_ = valueLabel(14, "#000000", body);
  titleRow->addWidget(titleText_, 1);
  rows->addLayout(titleRow);
  rows->addSpacing(8);

  auto* creatorRow = new QHBoxLayout;
  creatorRow->setSpacing(0);
  creatorRow->addWidget(rowLabel(QStringLiteral("creator"), body));
  pictureHolder_ = new QWidget(body);
  pictureHolder_->setFixedSize(kPictureSide, kPictureSide);
  // A layout constructed with a widget installs itself on it, so layout() is valid on the next
  // line and redrawBody() can add the picture later.
  new QVBoxLayout(pictureHolder_);
  pictureHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  creatorRow->addWidget(pictureHolder_);
  creatorRow->addSpacing(5);
  nameText_ = valueLabel(12, "#505050", body);
  creatorRow->addWidget(nameText_, 1);
  rows->addLayout(creatorRow);
  rows->addSpacing(8);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(rowLabel(QStringLiteral("submission_date"), body));
  dateText_ = valueLabel(12, "#505050", body);
  dateRow->addWidget(dateText_, 1);
  rows->addLayout(dateRow);
  rows->addSpacing(8);

  // An empty holder keeps the description's place among the rows while redrawBody() swaps the view
  // inside it.
  descHolder_ = new QWidget(body);
  new QVBoxLayout(descHolder_);
  descHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(descHolder_);
  rows->addSpacing(8);
  rows->addStretch(1);
  scroll_->setWidget(body);
  column->addWidget(scroll_);
  // Must agree with open_, which starts false; toggle() only flips the two from there.
  scroll_->setVisible(false);
}

// Without a response nothing is recomputed or redrawn. Otherwise everything is looked up anew,
// since the user or the box title may have changed since the last call.
void BoxResponseInformationWidget::refresh(bool redraw) {
  if (!response_) return;
  responder_ = models::model_hooks::pickUserFromPool(response_->groupCode, response_->userCode);
  responderName_ = getUserNameFromInfomation(responder_);
  submissionText_ = getLocalTimeFormatString(response_->modifyDate.toStoredString());
  const BoxMainPtr box = response_->parentBox();
  // A responder "Mina" and a box titled "Essay" give "[Mina] Essay"; without a parent box the
  // result is "[Mina] ", with the trailing space.
  title_ = QLatin1Char('[') + responderName_ + QStringLiteral("] ") + (box ? box->title : QString());
  if (redraw) redrawBody();
}

void BoxResponseInformationWidget::redrawBody() {
  titleText_->setText(title_);
  nameText_->setText(responderName_);
  dateText_->setText(submissionText_);
  // Joins the user's code and thumbnail value, so either a different responder or a new thumbnail
  // replaces the portrait, while other notifications leave it alone.
  const QString pictureOf = responder_ ? responder_->userCode + responder_->userImageThumb : QString();
  if (responder_ && (pictureOf != shownPictureOf_ || !picture_)) {
    // Deleting a widget also takes it out of its layout, and deleting null on the first pass does
    // nothing.
    delete picture_;
    picture_ = widgets::lib_veko_ui::getProfileWidget(*responder_, 1, {}, kPictureSide, pictureHolder_);
    pictureHolder_->layout()->addWidget(picture_);
    shownPictureOf_ = pictureOf;
  }
  const BoxMainPtr doc = BOX_INTERFACE_PROVIDER::instance().boxDocument;
  const QString desc = doc ? doc->desc : QString();
  const bool markdown = globalMarkdownPatternRegistry().isMarkdown(desc);
  // True only when the view of the needed kind already exists. On the first call both pointers are
  // null, so a view is built even for an empty description, and its placeholder can show.
  const bool sameKind = markdown ? markdown_ != nullptr : plain_ != nullptr;
  if (!sameKind || desc != shownDescription_) {
    // Both pointers are cleared before one is set again, which keeps at most one view alive and
    // leaves no dangling pointer for markdownView() or plainView().
    delete markdown_;
    delete plain_;
    markdown_ = nullptr;
    plain_ = nullptr;
    if (markdown) {
      markdown_ = new VekoMarkdownView(descHolder_);
      markdown_->setMarkdownText(desc, VekoMarkdownTheme::otherSide());
      markdown_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
      markdown_->setFixedHeight(kMarkdownHeight);
      descHolder_->layout()->addWidget(markdown_);
    } else {
      plain_ = new QPlainTextEdit(descHolder_);
      plain_->setReadOnly(true);
      plain_->setEnabled(false);
      plain_->setFont(widgets::lib_veko_ui::vekoFont(13));
      plain_->setPlainText(desc);
      plain_->setPlaceholderText(getLocalizedLabel(QStringLiteral("no_content")));
      // Heights follow the font: with a line spacing of 18 the field is between 18 x 3 + 12 = 66
      // and 18 x 10 + 12 = 192 high.
      const int line = QFontMetrics(plain_->font()).lineSpacing();
      plain_->setMinimumHeight(line * 3 + 12);
      plain_->setMaximumHeight(line * 10 + 12);
      plain_->setStyleSheet(
          QStringLiteral("QPlainTextEdit { color: #303030; background: #F7F8FA; border: none; "
                         "border-radius: 6px; }"));
      descHolder_->layout()->addWidget(plain_);
    }
    shownDescription_ = desc;
  }
  update();
}

// updateGeometry() tells the parent layout that the size hints have changed; update() repaints the
// header's colour and arrow.
void BoxResponseInformationWidget::toggle() {
  open_ = !open_;
  scroll_->setVisible(open_);
  updateGeometry();
  update();
}

// Only presses inside the painted header toggle the panel; others get QWidget's default handling.
void BoxResponseInformationWidget::mousePressEvent(QMouseEvent* event) {
  if (headerRect().contains(event->position())) {
    toggle();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void BoxResponseInformationWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);
  const QRectF bar = headerRect();
  p.fillRect(bar, open_ ? QColor(0xFA, 0xFA, 0xFC) : QColor(0xEE, 0xEF, 0xF2));
  // Two stacked rectangles.
  p.setPen(QPen(kDarkGrey, 1.4));
  p.setBrush(Qt::NoBrush);
  const double cy = bar.center().y();
  // The outlines span x 18 to 29 and 21 to 32, which leaves 10 before the text at 42. The text's
  // width is cut by 84, so 42 also stays free on the right for the arrow.
  p.drawRoundedRect(QRectF(18, cy - 7, 11, 9), 1.5, 1.5);
  p.drawRoundedRect(QRectF(21, cy - 4, 11, 9), 1.5, 1.5);
  p.setFont(widgets::lib_veko_ui::vekoFont(12));
  p.setPen(kDarkGrey);
  p.drawText(QRectF(42, bar.top(), bar.width() - 84, bar.height()), Qt::AlignVCenter | Qt::AlignLeft,
             getLocalizedLabel(QStringLiteral("response_info")));
  // The arrow: down while closed, up while open.
  const double ax = bar.right() - 24;
  QPainterPath arrow;
  if (open_) {
    arrow.moveTo(ax - 5, cy + 3);
    arrow.lineTo(ax, cy - 2);
    arrow.lineTo(ax + 5, cy + 3);
  } else {
    arrow.moveTo(ax - 5, cy - 2);
    arrow.lineTo(ax, cy + 3);
    arrow.lineTo(ax + 5, cy - 2);
  }
  p.setPen(QPen(kDarkGrey, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(arrow);
}

}  // namespace tixo::records::portfolio
