/*
 * Builds a small card with one line edit per format entry and a preview that is computed anew
 * after each edit. The item is parsed from its stored map once; the fields then write into that
 * parsed copy and, through the shared box holder, into the box. generateFormattedString is the
 * common end of the path: it reads all fields, refreshes the preview and, only when asked for a
 * result, writes the item's value. open() wraps the form in a dialog layer that ends on
 * closeRequested.
 */
#include "box/answer/format_value_form.h"

#include "foundation/async.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::box::box_format {

// With the code "${value1}-${value2}" and the texts "010" and "22", preview becomes "010-22" and
// joined "01022". The closing brace is part of the searched text, so "${value1}" does not match
// the start of "${value10}". A placeholder without a text stays in the preview as it is.
FormattedText formatWithTexts(const QString& code, const QStringList& texts) {
  FormattedText out{code, QString()};
  for (qsizetype i = 0; i < texts.size(); ++i) {
    out.preview.replace(QStringLiteral("${value%1}").arg(i + 1), texts.at(i));
    out.joined += texts.at(i);
  }
  return out;
}

}  // namespace tixo::box::box_format

using tixo::widgets::lib_veko_ui::vekoFont;

namespace {

// The form's content width on desktop platforms.
constexpr int kFormWidth = 256;

QString entryName(const tixo::Json& entry) {
  return entry.is_object() ? tixo::valueText(entry.value("name", tixo::Json(""))) : QString();
}

QPushButton* formButton(const QString& label, bool primary, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedHeight(32);
  b->setFont(vekoFont(14, QFont::Bold));
  b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #000F1F; color: white; border: none;"
                                            " border-radius: 16px; padding: 0 20px; }")
                           : QStringLiteral("QPushButton { background: #E0E0E0; color: black; border: none;"
                                            " border-radius: 16px; padding: 0 20px; }"));
  return b;
}

}  // namespace

DynamicForm_For_FromatInputItems::DynamicForm_For_FromatInputItems(tixo::Json map, QWidget* parent)
    : QWidget(parent), map_(std::move(map)) {
  try {
    item_ = MovableBoxData::fromJson(map_);
  } catch (const std::exception&) {
    item_.reset();  // no parsed item: no fields, and saving writes nothing
  }
  setObjectName(QStringLiteral("formatValueForm"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#formatValueForm { background: white; border-radius: 16px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 40));
  setGraphicsEffect(shadow);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(8);
  auto* title =
      new QLabel(map_.is_object() ? tixo::valueText(map_.value("name", tixo::Json(""))) : QString(), this);
  title->setFont(vekoFont(20, QFont::Bold));
  title->setWordWrap(true);
  column->addWidget(title);

  buildFormFields();
  // The names come from the raw map and the fields from the parsed item, so the index is checked
  // against the map's list; a field without a matching entry gets an empty label.
  for (qsizetype i = 0; i < fields_.size(); ++i) {
    const tixo::Json entries =
        map_.is_object() ? map_.value("formatitems", tixo::Json::array()) : tixo::Json();
    auto* label = new QLabel(
        entries.is_array() && qsizetype(entries.size()) > i ? entryName(entries[i]) : QString(), this);
    label->setFont(vekoFont(12));
    label->setStyleSheet(QStringLiteral("color: #505050;"));
    column->addWidget(label);
    column->addWidget(fields_.at(i));
  }

  auto* heading = new QLabel(getLocalizedLabel(QStringLiteral("preview")), this);
  heading->setFont(vekoFont(13, QFont::Bold));
  column->addSpacing(6);
  column->addWidget(heading);
  previewLabel_ = new QLabel(this);
  previewLabel_->setFont(vekoFont(14));
  previewLabel_->setWordWrap(true);
  previewLabel_->setStyleSheet(QStringLiteral("background: #F4F6F8; border-radius: 6px; padding: 6px;"));
  column->addWidget(previewLabel_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = formButton(getLocalizedLabel(QStringLiteral("cancel")), false, this);
  save_ = formButton(getLocalizedLabel(QStringLiteral("save_label")), true, this);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addSpacing(8);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &DynamicForm_For_FromatInputItems::closeRequested);
  connect(save_, &QPushButton::clicked, this, [this] {
    // The value is written before closeRequested goes out, because that signal ends the dialog the
    // form lives in.
    generateFormattedString(true);
    Q_EMIT closeRequested();
  });
  // The column has margins of 20 on the left and right, so 256 + 40 = 296 leaves 256 for the
  // content.
  setFixedWidth(kFormWidth + 40);
  // Fills the preview from the stored entry texts at once; without isResult nothing is written to
  // the box.
  generateFormattedString();
}

DynamicForm_For_FromatInputItems::~DynamicForm_For_FromatInputItems() = default;

void DynamicForm_For_FromatInputItems::buildFormFields() {
  if (!item_) return;
  for (qsizetype i = 0; i < item_->formatItems.size(); ++i) {
    tixo::Json& entry = item_->formatItems[i];
    // After these two lines each entry is an object with a text under "value". The
    // get<std::string>() below and the write in onFieldEdited rely on it; a number stored there is
    // replaced by an empty text.
    if (!entry.is_object()) entry = tixo::Json::object();
    if (!entry.contains("value") || !entry["value"].is_string()) entry["value"] = "";
    auto* field = new QLineEdit(this);
    field->setFont(vekoFont(15));
    field->setFixedHeight(34);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #BABABA; border-radius: 6px;"
                       " padding: 0 8px; background: white; }"));
    field->setText(QString::fromStdString(entry["value"].get<std::string>()));
    // textEdited reports typing and not setText, so filling a field from code does not write to
    // the box holder.
    connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { onFieldEdited(i, text); });
    fields_.append(field);
  }
}

void DynamicForm_For_FromatInputItems::onFieldEdited(qsizetype i, const QString& text) {
  if (!item_ || i >= item_->formatItems.size()) return;
  item_->formatItems[i]["value"] = text.toStdString();
  // copyWith is handed the whole entry list, so the list in item_ must already hold the new text,
  // as it does after the line above.
  BOX_INTERFACE_INSTANCE().updateBox(item_->index, item_->copyWith({.formatItems = item_->formatItems}));
  generateFormattedString();
}

void DynamicForm_For_FromatInputItems::generateFormattedString(bool isResult) {
  QStringList texts;
  for (const QLineEdit* field : std::as_const(fields_)) texts << field->text();
  const QString code =
      map_.is_object() ? tixo::valueText(map_.value("formatcode", tixo::Json(""))) : QString();
  const tixo::box::box_format::FormattedText formatted = tixo::box::box_format::formatWithTexts(code, texts);
  preview_ = formatted.preview;
  joined_ = formatted.joined;
  if (previewLabel_) previewLabel_->setText(previewText());
  if (isResult && item_) {
    // The joined texts decide whether anything was typed, since the preview also holds the fixed
    // parts of the code: "No. ${value1}" with an empty field gives the preview "No. ", yet an
    // empty value is stored.
    const std::string value = joined_.isEmpty() ? std::string() : preview_.toStdString();
    BOX_INTERFACE_INSTANCE().updateBox(item_->index, item_->copyWith({.value = tixo::Json(value)}));
  }
}

QString DynamicForm_For_FromatInputItems::previewText() const {
  const QString code =
      map_.is_object() ? tixo::valueText(map_.value("formatcode", tixo::Json(""))) : QString();
  // With no code or no typed text the localized word for the preview stands in, so the label does
  // not show bare fixed parts of the code.
  if (code.isEmpty() || joined_.isEmpty()) return getLocalizedLabel(QStringLiteral("preview"));
  return preview_;
}

QDialog* DynamicForm_For_FromatInputItems::open(QWidget* context, const MovableBoxData& item) {
  // A layer in the window; the form draws its own rounded card.
  auto* layer = new tixo::widgets::DialogLayer(context);
  layer->setObjectName(QStringLiteral("formatValueDialog"));
  layer->setCancelAnswer(QDialog::Rejected);  // Escape closes it, as its cancel does
  layer->card()->setStyleSheet(QStringLiteral("#dialog_card { background: transparent; }"));
  auto* layout = new QVBoxLayout(layer->card());
  layout->setContentsMargins(12, 12, 12, 12);
  auto* form = new DynamicForm_For_FromatInputItems(item.toJson(), layer->card());
  layout->addWidget(form);
  // The form's 296 plus the layout margins of 12 on each side make a card 320 wide.
  layer->setCardWidth(form->width() + 24);
  // Cancel and save both end in accept, so the dialog's result does not tell them apart; the
  // difference is only whether the value was written before.
  QObject::connect(form, &DynamicForm_For_FromatInputItems::closeRequested, layer, &QDialog::accept);
  // The question runs detached, so open() returns while the dialog is still waiting for its
  // answer.
  tixo::detach(tixo::widgets::askDialog(layer, context), QStringLiteral("format value form"));
  return layer;
}
