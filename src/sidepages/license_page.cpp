/*
 * Shows the licence list as a column of entries that open and close on a click. The page starts a
 * coroutine that reads the registry, passes the result through buildLicenseList() and lets fill()
 * create one LicenseEntryWidget per library; the stacked layout then moves from the busy indicator
 * at index 0 to the list at index 1. Each entry keeps its text as a string and builds the text
 * widget on first opening. The coroutine can outlive the page, so it checks a QPointer after the
 * read before it touches members.
 */
#include "sidepages/license_page.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "platform/license_registry.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tixo::sidepages {

namespace {

// A long licence scrolls inside its entry past this height.
constexpr int kTextMaxHeight = 420;
// Texts up to this many characters are shown whole.
constexpr qsizetype kShortText = 4000;
constexpr int kHeaderHeight = 48;
constexpr int kHeaderPadding = 16;
constexpr int kChevronSize = 20;

// The entry's title row: the title at the left, a chevron at the right that
// points down while the entry is open.
class EntryHeader final : public QAbstractButton {
 public:
  // Checkable, because the checked state is what paintEvent() reads to turn the chevron;
  // setExpanded() keeps it equal to the entry's own state.
  EntryHeader(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("license_entry_header"));
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(widgets::lib_veko_ui::vekoFont(14, QFont::Bold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeaderHeight);
  }
  QSize sizeHint() const override { return {200, kHeaderHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) p.fillRect(rect(), QColor(0xF6, 0xF7, 0xF9));
    // The right side leaves room for the chevron, its padding and a gap of 8. In a header 400 wide
    // the text runs from 16 for 400 - 16 - 44 = 340 pixels, and a longer title is elided.
    const QRect textBox = rect().adjusted(kHeaderPadding, 0, -(kHeaderPadding + kChevronSize + 8), 0);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    const QPixmap chevron = VekoIcons::tinted(QStringLiteral("chevron_right"), QColor(0x60, 0x60, 0x60),
                                              QSize(kChevronSize, kChevronSize));
    // The painter's origin moves to the chevron's middle so that the rotation turns it in place.
    // At a width of 400 the middle lies at 400 - 16 - 10 = 374.
    const QPointF centre(width() - kHeaderPadding - kChevronSize / 2.0, height() / 2.0);
    p.translate(centre);
    // A positive angle turns clockwise, so the right-pointing icon points down.
    if (isChecked()) p.rotate(90);
    p.drawPixmap(QPointF(-kChevronSize / 2.0, -kChevronSize / 2.0), chevron);
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    // The hover background depends on underMouse(), so entering and leaving each need a repaint.
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }
};

}  // namespace

// --- LicenseEntryWidget

LicenseEntryWidget::LicenseEntryWidget(QString title, QString text, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), text_(std::move(text)) {
  setObjectName(QStringLiteral("license_entry"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new EntryHeader(title_, this);
  column->addWidget(header_);
  // The click has already toggled the button's checked state; setExpanded() then sets it from
  // expanded_. setChecked() does not emit clicked, so this cannot loop.
  connect(header_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
}

void LicenseEntryWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  header_->setChecked(expanded);
  // Built once; later openings only show the same widget again, and closing hides it without
  // deleting it.
  if (expanded && !body_) {
    QWidget* text = nullptr;
    // A text of exactly 4000 characters still goes into a label that grows with it; from 4001 on
    // it gets the fixed-height editor, whatever height it really needs.
    if (text_.size() <= kShortText) {
      auto* label = new QLabel(text_, this);
      // Without this the label would guess the format, and a licence text that looks like markup
      // could be rendered as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      text = label;
    } else {
      // Long texts (whole copyright files) scroll inside their entry.
      auto* edit = new QPlainTextEdit(this);
      edit->setReadOnly(true);
      edit->setFrameShape(QFrame::NoFrame);
      edit->setPlainText(text_);
      // Drops the document's own margin, so the frame below sets the spacing for both kinds of
      // text widget.
      edit->document()->setDocumentMargin(0);
      edit->setFixedHeight(kTextMaxHeight);
      text = edit;
    }
    text->setObjectName(QStringLiteral("license_entry_text"));
    text->setFont(widgets::lib_veko_ui::vekoFont(12));
    auto* framed = new QWidget(this);
    auto* margins = new QVBoxLayout(framed);
    margins->setContentsMargins(OpenSourceUsagePage::kTextMargin, OpenSourceUsagePage::kTextMargin,
                                OpenSourceUsagePage::kTextMargin, OpenSourceUsagePage::kTextMargin);
    margins->addWidget(text);
    body_ = framed;
    // The cast holds because the constructor installs a QVBoxLayout on this widget.
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
  }
  if (body_) body_->setVisible(expanded);
}

// --- OpenSourceUsagePage

OpenSourceUsagePage::OpenSourceUsagePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OpenSourceUsagePage"));
  QVBoxLayout* column = barredColumn(this, VekoAppBarType::setting, kTitle);

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  stack_->addWidget(whileProcessing(true, body));
  auto* scroll = new QScrollArea(body);
  scroll->setObjectName(QStringLiteral("license_list"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content takes the viewport's width, which lets the labels wrap; the horizontal scroll bar
  // is off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setObjectName(QStringLiteral("license_list_content"));
  entries_ = new QVBoxLayout(content);
  entries_->setContentsMargins(0, 0, 0, 0);
  entries_->setSpacing(0);
  scroll->setWidget(content);
  stack_->addWidget(scroll);
  column->addWidget(body, 1);

  tixo::detach(_loadLicenses(), QStringLiteral("licence list"));
}

QCoro::Task<> OpenSourceUsagePage::_loadLicenses() {
  QPointer<OpenSourceUsagePage> self(this);
  QList<tixo::platform::LicenseEntry> read;
  try {
    auto reading = tixo::platform::licenseRegistry().entries();
    read = co_await reading;
  } catch (const tixo::platform::LicenseRegistryError& error) {
    tixoDebugPrint(QStringLiteral("licence registry: ") + QString::fromUtf8(error.what()));
    // Leaves loading_ true and the stack on the busy indicator, and loaded is not emitted. Nothing
    // here touches the page, so self needs no check on this path.
    co_return;
  }
  if (!self) co_return;
  list_ = licenses::buildLicenseList(read);
  loading_ = false;
  // The entries exist before loaded is emitted, so a slot can call entryTitles() and entry() at
  // once.
  fill();
  Q_EMIT loaded();
}

// Appends to the layout and to entryWidgets_ without clearing either, so it is meant to run once
// per page; _loadLicenses() is its one caller.
void OpenSourceUsagePage::fill() {
  QWidget* content = entries_->parentWidget();
  const auto add = [this, content](const QString& title, const QString& text) {
    auto* entry = new LicenseEntryWidget(title, text, content);
    entries_->addWidget(entry);
    entries_->addWidget(VekoDivider::divider_h1black12());
    entryWidgets_.append(entry);
  };
  for (const licenses::ListedLibrary& library : list_.listed) add(library.name, library.text);
  // With no listed library there is no closing entry either, and the list stays blank.
  if (!list_.listed.isEmpty()) {
    add(list_.closingTitle, list_.closingText);
    entries_->addSpacing(kEndSpace);
  }
  // Takes up the spare height so that a short list stays at the top.
  entries_->addStretch(1);
  stack_->setCurrentIndex(1);
}

QStringList OpenSourceUsagePage::entryTitles() const {
  QStringList out;
  for (const LicenseEntryWidget* entry : entryWidgets_) out << entry->title();
  return out;
}

LicenseEntryWidget* OpenSourceUsagePage::entry(int index) const {
  // An index out of range gives null, so callers must check the result.
  return index >= 0 && index < entryWidgets_.size() ? entryWidgets_[index] : nullptr;
}

}  // namespace tixo::sidepages
