/*
 * Builds two folding panels, one for the open document and one for a single answer, each with a
 * hand-painted bar on top and a content widget that is shown or hidden below it. Both listen to
 * the shared box holder: a change signal runs refresh(), which recomputes the names and dates and
 * then fills the fields. In the document panel data also flows back, as typing writes into the
 * holder's document and then notifies. Focus checks and a flag keep that round trip from
 * overwriting the text being typed or reporting the panel's own updates as edits.
 */
#include "box/editor/view/box_information_panels.h"

#include "box/editor/view/box_editor_glyphs.h"
#include "domain/display_names.h"
#include "foundation/date_format.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/markdown_detect.h"
#include "widgets/markdown_view.h"
#include "widgets/profile_thumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kLabelWidth = 50;
constexpr int kPictureSide = 24;
const QColor kMuted(0xFF9E9E9E);

QString dateText(const tixo::DateTime& date) { return getLocalTimeFormatString(date.toStoredString()); }

// The width of the label column: the widest of the row labels in the
// language shown, at least kLabelWidth, so that no label is cut.
int labelColumnWidth() {
  // This must be the font rowLabel() sets, or the measured widths would not match the drawn text.
  // A widest label of 71 gives a column of 73, while one of 40 leaves it at 50.
  const QFontMetrics metrics(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Medium));
  int widest = kLabelWidth;
  for (const char* key : {"title", "creator", "creation_date", "modification_date"})
    widest = std::max(widest, metrics.horizontalAdvance(getLocalizedLabel(QString::fromLatin1(key))) + 2);
  return widest;
}

// A row's label, in the label column; the description's label stands on
// its own line above its field and takes the width its text needs.
QLabel* rowLabel(const QString& key, QWidget* parent, bool inColumn = true) {
  auto* label = new QLabel(getLocalizedLabel(key), parent);
  label->setFont(tixo::widgets::lib_veko_ui::vekoFont(12, QFont::Medium));
  if (inColumn) label->setFixedWidth(labelColumnWidth());
  label->setStyleSheet(QStringLiteral("color: #505050;"));
  return label;
}

QLineEdit* readOnlyField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  field->setFrame(false);
  field->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #202020; }"));
  return field;
}

// A field with the focus is left alone, so a notification cannot replace text or move the cursor
// while the user types. Equal text is skipped too, since setText() would reset the cursor and the
// undo history.
void setTextKeepingEdits(QLineEdit* field, const QString& text) {
  if (field && !field->hasFocus() && field->text() != text) field->setText(text);
}

// The folded bar: an icon, the heading cut with an ellipsis, an arrow.
void paintBar(QPainter& p, QRectF bar, const QString& heading, bool expanded, bool outlined,
              tixo::box::box_editor_glyphs::Glyph icon) {
  p.setRenderHint(QPainter::Antialiasing);
  if (outlined) {
    p.setPen(QPen(QColor(0xFFDDDDDD), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  // The icon shrinks with a low bar: a height of 24 gives 18, a height of 20 gives 16.
  const double side = std::min(18.0, bar.height() - 4);
  const double iconTop = bar.center().y() - side / 2;
  tixo::box::box_editor_glyphs::paint(p, icon, QRectF(bar.left() + 8, iconTop, side, side),
                                      QColor(0xFF505050));
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(14, QFont::Medium);
  p.setFont(font);
  p.setPen(Qt::black);
  // The text ends 32 before the bar's right edge, 2 short of the arrow's box. In a bar 300 wide
  // with an icon of 18 it runs from 34 to 268 and the arrow's box starts at 270.
  const QRectF text(bar.left() + 16 + side, bar.top(), bar.width() - 48 - side, bar.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(heading, Qt::ElideRight, text.width()));
  // The arrow: up while open, down while folded.
  p.save();
  const QRectF box(bar.right() - 30, bar.center().y() - 11, 22, 22);
  QPen pen(QColor(0xFF505050), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const QPointF c = box.center();
  if (expanded) {
    // The y axis points down, so the middle point at -3 is the tip of an upward arrow.
    p.drawPolyline(QPolygonF({c + QPointF(-6, 3), c + QPointF(0, -3), c + QPointF(6, 3)}));
  } else {
    p.drawPolyline(QPolygonF({c + QPointF(-6, -3), c + QPointF(0, 3), c + QPointF(6, -3)}));
  }
  p.restore();
}

}  // namespace

// --- the document panel ---

BoxDocumentInformationForm::BoxDocumentInformationForm(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), holder_(BOX_INTERFACE_PROVIDER::instance()) {
  expanded_ = false;
  build();
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, [this] { refresh(); });
  // refresh(false) only stores the name and the dates; redrawFields() then shows them. It also
  // makes sure a document is open, without which redrawFields() would return at once.
  refresh(false);
  redrawFields();
}

BoxDocumentInformationForm::~BoxDocumentInformationForm() = default;

QString BoxDocumentInformationForm::heading() const {
  return options_.label.isEmpty() ? getLocalizedLabel(QStringLiteral("document_info")) : options_.label;
}

QRectF BoxDocumentInformationForm::barRect() const {
  // A height of 40 gives a bar of 38. No height gives 24, and a height of 20 gives 19, which is
  // raised to 24 below.
  const double h = options_.height ? *options_.height * 0.95 : 24;
  const QMargins pad = options_.padding.value_or(QMargins(16, 0, 16, 0));
  return QRectF(pad.left(), 0, width() - pad.left() - pad.right(), std::max(24.0, h));
}

void BoxDocumentInformationForm::build() {
  setAutoFillBackground(false);
  column_ = new QVBoxLayout(this);
  // The bar is painted, not a child widget, so the layout must keep its strip free. Painting,
  // clicks and this margin all take their size from barRect() and have to stay in step.
  column_->setContentsMargins(0, int(barRect().height()), 0, 0);
  column_->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The opened rows take at most 55 percent of the host's height, but the limit never drops below
  // 220: a host of 800 allows 440, a host of 300 still 220. Longer content scrolls.
  scroll_->setMaximumHeight(int(std::max(220.0, options_.hostHeight * 0.55)));
  content_ = new QWidget(scroll_);
  content_->setStyleSheet(QStringLiteral("background: white;"));
  auto* rows = new QVBoxLayout(content_);
  const QMargins pad = options_.padding.value_or(QMargins(16, 2, 16, 2));
  // The padding may widen these margins but not go below 6 at the top and 10 at the bottom; the
  // default of 2 ends up as 6 and 10.
  rows->setContentsMargins(pad.left(), std::max(6, pad.top()), pad.right(), std::max(10, pad.bottom()));
  rows->setSpacing(6);

  // Adds one line to the content: the label, an optional small widget such as the creator's
  // picture, then the field, which takes the remaining width.
  const auto row = [&](const QString& key, QWidget* field, QWidget* lead = nullptr) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(rowLabel(key, content_));
    if (lead) line->addWidget(lead);
    line->addWidget(field, 1);
    rows->addLayout(line);
  };

  title_ = new QLineEdit(content_);
  title_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  title_->setPlaceholderText(getLocalizedLabel(QStringLiteral("title_input")));
  title_->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid #DDDDDD; border-radius: 6px; padding: 3px 6px; }"
                     "QLineEdit:read-only { border-color: transparent; }"));
  // The document first: turning the workspace off notifies, and the
  // refresh that follows must find the text already there.
  const auto writeTitle = [this](const QString& text) {
    if (holder_.boxDocument) holder_.boxDocument->title = text;
    holder_.setWorkSpaceOn(false);
  };
  // textEdited fires for user input only, so the setText() calls in redrawFields() do not come
  // back here as edits.
  connect(title_, &QLineEdit::textEdited, this, writeTitle);
  connect(title_, &QLineEdit::returnPressed, this, [this, writeTitle] { writeTitle(title_->text()); });
  row(QStringLiteral("title"), title_);

  creator_ = readOnlyField(content_);
  creatorPicture_ = new QWidget(content_);
  creatorPicture_->setFixedSize(kPictureSide, kPictureSide);
  // Holds at most one item, the picture that redrawFields() swaps when the creator changes.
  new QHBoxLayout(creatorPicture_);
  creatorPicture_->layout()->setContentsMargins(0, 0, 0, 0);
  row(QStringLiteral("creator"), creator_, creatorPicture_);
  created_ = readOnlyField(content_);
  row(QStringLiteral("creation_date"), created_);
  modified_ = readOnlyField(content_);
  row(QStringLiteral("modification_date"), modified_);

  rows->addWidget(rowLabel(QStringLiteral("description"), content_, /*inColumn=*/false));
  descBox_ = new QWidget(content_);
  auto* descColumn = new QVBoxLayout(descBox_);
  descColumn->setContentsMargins(8, 6, 8, 6);
  desc_ = new QPlainTextEdit(descBox_);
  desc_->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  desc_->setFrameShape(QFrame::NoFrame);
  // The field is between 3 and 10 lines high. With a line spacing of 18 that is 66 to 192; longer
  // text scrolls inside it.
  const int line = QFontMetrics(desc_->font()).lineSpacing();
  desc_->setMinimumHeight(line * 3 + 12);
  desc_->setMaximumHeight(line * 10 + 12);
  // Unlike the title's textEdited, textChanged also fires when code sets the text, so the handler
  // needs the flag to tell the two apart.
  connect(desc_, &QPlainTextEdit::textChanged, this, [this] {
    if (showingDocument_) return;  // the panel's own rewrite, not typing
    if (holder_.boxDocument) holder_.boxDocument->desc = desc_->toPlainText();
    holder_.setWorkSpaceOn(false);
  });
  descColumn->addWidget(desc_);
  // Shares the box with the plain field; redrawFields() shows exactly one of the two, depending on
  // the text and the mode.
  markdown_ = new VekoMarkdownView(descBox_);
  markdown_->hide();
  descColumn->addWidget(markdown_);
  rows->addWidget(descBox_);

  scroll_->setWidget(content_);
  column_->addWidget(scroll_);
  scroll_->setVisible(expanded_);
}

void BoxDocumentInformationForm::setOptions(Options options) {
  options_ = std::move(options);
  // The new options may carry another bar height, so the strip kept free for the bar is measured
  // again before the repaint.
  column_->setContentsMargins(0, int(barRect().height()), 0, 0);
  redrawFields();
  update();
}

void BoxDocumentInformationForm::setExpanded(bool expanded) {
  // An unchanged state returns early, which spares the redraw and the new layout.
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  scroll_->setVisible(expanded_);
  redrawFields();
  updateGeometry();
  update();
}

void BoxDocumentInformationForm::refresh(bool redraw) {
  if (!holder_.boxDocument) holder_.resetDocument();
  // The reference relies on the line above: after it a document must be present, even if an empty
  // one.
  const BoxMain& doc = *holder_.boxDocument;
  author_ = tixo::models::model_hooks::pickUserFromPool(doc.groupCode, doc.userCode);
  authorName_ = getUserNameFromInfomation(author_);
  creationText_ = dateText(doc.insertDate);
  modificationText_ = dateText(doc.modifyDate);
  if (redraw) redrawFields();
}

void BoxDocumentInformationForm::redrawFields() {
  if (!holder_.boxDocument) return;
  const BoxMain& doc = *holder_.boxDocument;
  const bool viewMode = options_.isFromView;
  title_->setReadOnly(viewMode);
  setTextKeepingEdits(title_, doc.title);
  setTextKeepingEdits(creator_, authorName_);
  setTextKeepingEdits(created_, creationText_);
  setTextKeepingEdits(modified_, modificationText_);
  // The code and image together identify the picture shown, so it is rebuilt only when one of them
  // changes and not on each notification. An author missing from the pool is null and must not be
  // read.
  if (author_ && shownPictureOf_ != author_->userCode + author_->userImage) {
    shownPictureOf_ = author_->userCode + author_->userImage;
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. On the first run the layout is empty and it returns null.
    QLayoutItem* old = creatorPicture_->layout()->takeAt(0);
    if (old) {
      delete old->widget();
      delete old;
    }
    creatorPicture_->layout()->addWidget(
        tixo::widgets::lib_veko_ui::getProfileWidget(*author_, 1, {}, kPictureSide, creatorPicture_));
  }
  // In the plain editor Markdown stays as source text, because the user edits it there. Only view
  // mode and the form screen show it formatted.
  const bool markdown =
      (options_.isFromView || options_.isFormBox) && globalMarkdownPatternRegistry().isMarkdown(doc.desc);
  desc_->setVisible(!markdown);
  markdown_->setVisible(markdown);
  if (markdown) {
    // Notifications are frequent and mostly leave the description as it was, so equal text is not
    // set again.
    if (markdown_->markdownText() != doc.desc)
      markdown_->setMarkdownText(doc.desc, VekoMarkdownTheme::otherSide());
    // 40 percent of the host's height, capped at 512: a host of 800 gives 320, and the cap applies
    // from 1280 up.
    markdown_->setFixedHeight(int(std::min(512.0, options_.hostHeight * 0.4)));
  } else {
    desc_->setReadOnly(viewMode);
    desc_->setPlaceholderText(
        getLocalizedLabel(viewMode ? QStringLiteral("no_content") : QStringLiteral("content_input")));
    desc_->setStyleSheet(viewMode
                             ? QStringLiteral("QPlainTextEdit { color: #808080; background: transparent; }")
                             : QStringLiteral("QPlainTextEdit { color: #202020; background: transparent; }"));
    // As with the title, a focused field is the user's and is not rewritten.
    if (!desc_->hasFocus() && desc_->toPlainText() != doc.desc) {
      // setPlainText() emits textChanged before it returns, so the flag must be set around the
      // call. Otherwise merely showing a document would count as an edit, turn the workspace off
      // and trigger another notification.
      showingDocument_ = true;
      desc_->setPlainText(doc.desc);
      showingDocument_ = false;
    }
  }
  const bool lighter = options_.isFromView || options_.isFormBox;
  descBox_->setStyleSheet(lighter ? QStringLiteral("background: #F7F8FA; border-radius: 8px;")
                                  : QStringLiteral("background: #EEF1F5; border-radius: 8px;"));
  update();
}

void BoxDocumentInformationForm::mousePressEvent(QMouseEvent* event) {
  // Only a press on the bar folds or unfolds the panel; one elsewhere gets the default handling,
  // which lets it travel on to the parent.
  if (barRect().contains(event->position())) {
    setExpanded(!expanded_);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void BoxDocumentInformationForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QRectF bar = barRect();
  // The outline belongs to the standard bar; a host that sets its own height gets the bar without
  // one.
  paintBar(p, bar, heading(), expanded_, !options_.height, tixo::box::box_editor_glyphs::Glyph::cube);
}

// --- the answer panel ---

BoxResponseInformationWidget::BoxResponseInformationWidget(BoxUserResponsePtr response, double hostHeight,
                                                           QWidget* parent)
    : QWidget(parent),
      response_(std::move(response)),
      hostHeight_(hostHeight),
      holder_(BOX_INTERFACE_PROVIDER::instance()) {
  build();
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, [this] { refresh(); });
  refresh(false);
  refresh(true);
}

BoxResponseInformationWidget::~BoxResponseInformationWidget() = default;

void BoxResponseInformationWidget::build() {
  auto* column = new QVBoxLayout(this);
  // Leaves 28 free for the painted bar, which covers 1 to 25, so the rows start just below it.
  column->setContentsMargins(0, 28, 0, 0);
  content_ = new QWidget(this);
  auto* rows = new QVBoxLayout(content_);
  rows->setContentsMargins(16, 6, 16, 10);
  rows->setSpacing(6);
  // The value label is passed as a reference to the member pointer, so the helper creates the
  // label and stores it for refresh() to fill.
  const auto row = [&](const QString& key, QLabel*& value) {
    auto* line = new QHBoxLayout;
    line->addWidget(rowLabel(key, content_));
    value = new QLabel(content_);
    value->setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(value, 1);
    rows->addLayout(line);
  };
  row(QStringLiteral("title"), headingText_);
  row(QStringLiteral("author"), responder_Text_);
  row(QStringLiteral("submission_date"), submitted_);
  // Only an empty holder here: refresh() puts in either a Markdown view or a plain field to suit
  // the text.
  desc_ = new QWidget(content_);
  new QVBoxLayout(desc_);
  desc_->layout()->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(desc_);
  column->addWidget(content_);
  content_->setVisible(false);
}

void BoxResponseInformationWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  content_->setVisible(expanded_);
  update();
}

void BoxResponseInformationWidget::refresh(bool redraw) {
  // Without an answer the panel keeps its row labels and empty values.
  if (!response_) return;
  responder_ = tixo::models::model_hooks::pickUserFromPool(response_->groupCode, response_->userCode);
  responderName_ = getUserNameFromInfomation(responder_);
  submissionText_ = dateText(response_->modifyDate);
  const BoxMainPtr parent = response_->parentBox();
  // Responder "A" and box title "Trip" give "[A] Trip". If the answer has no parent box the title
  // part is empty, and so is the description below.
  heading_ = QLatin1Char('[') + responderName_ + QStringLiteral("] ") + (parent ? parent->title : QString());
  if (!redraw) return;
  headingText_->setText(heading_);
  responder_Text_->setText(responderName_);
  submitted_->setText(submissionText_);
  const QString desc = parent ? parent->desc : QString();
  // The description widget is rebuilt on each redraw, so its scroll position and selection start
  // over. The layout item and its widget are deleted separately, as takeAt() releases only the
  // item.
  QLayoutItem* old = desc_->layout()->takeAt(0);
  if (old) {
    delete old->widget();
    delete old;
  }
  if (globalMarkdownPatternRegistry().isMarkdown(desc)) {
    auto* view = new VekoMarkdownView(desc_);
    view->setMarkdownText(desc, VekoMarkdownTheme::otherSide());
    view->setFixedHeight(int(hostHeight_ * 0.4));
    desc_->layout()->addWidget(view);
  } else {
    auto* field = new QPlainTextEdit(desc_);
    field->setReadOnly(true);
    field->setPlainText(desc);
    field->setPlaceholderText(getLocalizedLabel(QStringLiteral("no_content")));
    field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: #808080; background: #F7F8FA; border-radius: 8px; }"));
    desc_->layout()->addWidget(field);
  }
  update();
}

void BoxResponseInformationWidget::mousePressEvent(QMouseEvent* event) {
  // The whole width down to 26 reacts, slightly more than the painted bar, which is inset by 8 at
  // the sides.
  if (event->position().y() < 26) {
    setExpanded(!expanded_);
    return;
  }
  QWidget::mousePressEvent(event);
}

void BoxResponseInformationWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QRectF bar(8, 1, width() - 16, 24);
  paintBar(p, bar, getLocalizedLabel(QStringLiteral("response_info")), expanded_, true,
           tixo::box::box_editor_glyphs::Glyph::copyAll);
}
