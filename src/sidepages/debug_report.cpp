/*
 * Shows the debug report with a search over its lines, and steps from match to match. Edits of the
 * field and changes of the report both lead to _searchAndHighlightMatches, which gets the matching
 * lines from the matcher, lets chooseCurrentMatch pick the current one and then redraws. state_
 * holds the result, and redraw carries it to the counter, the list's query and the highlighted
 * line, so code that changes state_ has to call redraw afterwards. Line indices are positions in
 * the model, which is synced with the report before they are used. The debug switch runs as a
 * coroutine because it may wait for an answer.
 */
#include "sidepages/debug_report.h"

#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_keys.h"
#include "sidepages/side_dialog.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tixo::sidepages {

namespace {

constexpr QRgb kPanelLine = 0xFFE5E7EBu;
constexpr QRgb kFieldFill = 0xFFF1F3F5u;
constexpr QRgb kSwitchOff = 0xFFC8CCD2u;
constexpr QRgb kCounterColor = 0xFF333333u;

// The switch of the debug mode: a rounded track with a white knob.
class DebugModeSwitch final : public QAbstractButton {
 public:
  explicit DebugModeSwitch(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("debug_mode_switch"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(DebugReport::kSwitchLabel);
    setFixedSize(sizeHint());
  }
  QSize sizeHint() const override { return {48, 28}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the fixed size of 48 by 28 the track is 46 by 22 with a corner radius of 11. The knob
    // is 24 wide and starts at x = 2 when off and at 48 - 24 - 2 = 22 when on, which leaves a
    // margin of 2 on either side.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor::fromRgba(widgets::lib_veko_ui::kVekoMainColor)
                           : QColor::fromRgba(kSwitchOff));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(isChecked() ? width() - d - 2 : 2, 2, d, d));
  }
};

QLabel* plainLabel(const QString& text, qreal size, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Keeps the label from reading markup in its text, which Qt's automatic format would otherwise
  // detect.
  label->setTextFormat(Qt::PlainText);
  label->setFont(widgets::lib_veko_ui::vekoFont(size));
  return label;
}

QPushButton* stepButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFont(widgets::lib_veko_ui::vekoFont(14));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { border: none; padding: 6px 16px; color: #1E6FBF; }"
                     "QPushButton:hover { background: #F1F3F5; border-radius: 6px; }"));
  return button;
}

}  // namespace

DebugReport::DebugReport(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DebugReport"));
  QVBoxLayout* column = barredColumn(this, VekoAppBarType::exit, QString());

  // For other users the row is not built and switch_ stays null, so callers of debugSwitch have to
  // check it.
  if (isCORVEX_CREW_RND()) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("debug_mode_row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 4, 16, 4);
    h->addWidget(plainLabel(kSwitchLabel, 15, row));
    h->addStretch(1);
    auto* toggle = new DebugModeSwitch(row);
    // The flag is shown before toggled is connected. In the other order, opening the page with the
    // flag on would run onDebugSwitch, storing the preference and perhaps asking to clear the
    // report.
    toggle->setChecked(DEBUGFLAG.load());
    h->addWidget(toggle);
    switch_ = toggle;
    connect(toggle, &QAbstractButton::toggled, this,
            [this](bool on) { tixo::detach(onDebugSwitch(on), QStringLiteral("debug mode switch")); });
    column->addWidget(row);
  }

  model_ = new DebugReportModel(this);
  model_->reload(debugReportsNotifier());
  list_ = new DebugReportList(model_, this);
  column->addWidget(list_, 1);
  connect(list_, &DebugReportList::lineTapped, this, [this](int line) { onLineTapped(line); });
  // search_ is created further down; the lambda reads the member when the tap comes, not when the
  // connection is made.
  connect(list_, &DebugReportList::emptyAreaTapped, this, [this] { search_->clearFocus(); });

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("debug_search_panel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(
      QStringLiteral("#debug_search_panel { background: #FFFFFF; border-top: 1px solid %1; }")
          .arg(QColor::fromRgba(kPanelLine).name()));
  auto* bottom = new QVBoxLayout(panel);
  bottom->setContentsMargins(12, 6, 12, 10);
  bottom->setSpacing(6);

  counterRow_ = new QWidget(panel);
  counterRow_->setObjectName(QStringLiteral("debug_counter_row"));
  auto* counterLine = new QHBoxLayout(counterRow_);
  counterLine->setContentsMargins(0, 0, 0, 0);
  previous_ = stepButton(kPreviousLabel, "debug_previous", counterRow_);
  next_ = stepButton(kNextLabel, "debug_next", counterRow_);
  counter_ = plainLabel(QString(), 14, counterRow_);
  counter_->setObjectName(QStringLiteral("debug_counter"));
  counter_->setAlignment(Qt::AlignCenter);
  QPalette counterPalette = counter_->palette();
  counterPalette.setColor(QPalette::WindowText, QColor::fromRgba(kCounterColor));
  counter_->setPalette(counterPalette);
  counterLine->addWidget(previous_);
  counterLine->addWidget(counter_, 1);
  counterLine->addWidget(next_);
  connect(previous_, &QPushButton::clicked, this, [this] { _goToPreviousMatch(); });
  connect(next_, &QPushButton::clicked, this, [this] { _goToNextMatch(); });
  bottom->addWidget(counterRow_);

  auto* fieldRow = new QWidget(panel);
  fieldRow->setObjectName(QStringLiteral("debug_field_row"));
  fieldRow->setAttribute(Qt::WA_StyledBackground);
  fieldRow->setStyleSheet(QStringLiteral("#debug_field_row { background: %1; border-radius: 8px; }")
                              .arg(QColor::fromRgba(kFieldFill).name()));
  auto* fieldLine = new QHBoxLayout(fieldRow);
  fieldLine->setContentsMargins(10, 0, 2, 0);
  fieldLine->setSpacing(0);
  search_ = new QLineEdit(fieldRow);
  search_->setObjectName(QStringLiteral("debug_search"));
  search_->setPlaceholderText(kSearchHint);
  search_->setFont(widgets::lib_veko_ui::vekoFont(14));
  search_->setFixedHeight(38);
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  clear_ = new QToolButton(fieldRow);
  clear_->setObjectName(QStringLiteral("debug_search_clear"));
  clear_->setAccessibleName(QStringLiteral("clear"));
  clear_->setAutoRaise(true);
  clear_->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("close"), QColor(0x70, 0x70, 0x70), QSize(18, 18))));
  clear_->setIconSize(QSize(18, 18));
  clear_->setCursor(Qt::PointingHandCursor);
  fieldLine->addWidget(search_, 1);
  fieldLine->addWidget(clear_);
  bottom->addWidget(fieldRow);
  column->addWidget(panel);

  connect(search_, &QLineEdit::textChanged, this, [this] { onSearchEdited(); });
  // Moving the cursor alone also searches again. One typed character can send both signals, so
  // onSearchEdited has to bear running twice in a row for the same text.
  connect(search_, &QLineEdit::cursorPositionChanged, this, [this] { onSearchEdited(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { onSearchSubmitted(); });
  connect(clear_, &QToolButton::clicked, this, [this] { onClear(); });
  connect(&debugReportsNotifier(), &DebugReportsNotifier::changed, this, [this] { onReportChanged(); });
  // Needs the counter, the list and the model, so it comes last. With no matches yet it hides the
  // counter row.
  redraw();
}

// The connection to the report ends with the page (the page is its context).
DebugReport::~DebugReport() = default;

// The line and the search text go through the same fold, which is what makes the comparison ignore
// case.
QList<debug_report::Span> DebugReport::_highlightText(const QString& line, const QString& searchText) {
  return debug_report::highlightSpans(debug_report::searchFold(line), debug_report::searchFold(searchText));
}

void DebugReport::redraw() {
  const bool matches = !state_.matchLines.isEmpty();
  counterRow_->setVisible(matches);
  if (matches) {
    counter_->setText(
        debug_report::counterText(state_.currentMatch, int(state_.matchLines.size()), model_->lineCount()));
  }
  list_->setQuery(debug_report::searchFold(searchText_));
  list_->setHighlight(
      state_.highlightedLine,
      matches ? debug_report::badgeText(state_.currentMatch, int(state_.matchLines.size())) : QString());
}

void DebugReport::_searchAndHighlightMatches(std::optional<int> preserveGlobalIndex) {
  // Every line is searched again; the matcher skips what cannot have
  // changed since the last search.
  QList<int> matches =
      matcher_.matches(model_->foldedLines(), model_->serialOf(0), debug_report::searchFold(searchText_));
  state_ = debug_report::chooseCurrentMatch(state_, std::move(matches), preserveGlobalIndex);
  redraw();
  // Scrolls without the wherever flag, so a search does not pull the list away to a match whose
  // row is not built. The match is highlighted all the same, by the redraw above.
  if (state_.highlightedLine) _scrollToMatch(*state_.highlightedLine);
}

void DebugReport::_scrollToMatch(int line, bool wherever) {
  // The range test comes before isLineBuilt and before the state changes: a line outside the model
  // leaves the highlight where it was.
  if (line < 0 || line >= model_->lineCount()) return;
  if (!wherever && !list_->isLineBuilt(line)) return;
  state_.highlightedLine = line;
  redraw();
  list_->scrollToLine(line);
}

void DebugReport::_goToNextMatch() {
  if (state_.matchLines.isEmpty()) return;
  state_.currentMatch = debug_report::nextMatchPosition(state_.currentMatch, int(state_.matchLines.size()));
  // A button press is an explicit request, so the list goes to the match even when its row is not
  // built yet.
  _scrollToMatch(state_.matchLines[state_.currentMatch], true);
}

void DebugReport::_goToPreviousMatch() {
  if (state_.matchLines.isEmpty()) return;
  state_.currentMatch =
      debug_report::previousMatchPosition(state_.currentMatch, int(state_.matchLines.size()));
  _scrollToMatch(state_.matchLines[state_.currentMatch], true);
}

void DebugReport::onSearchEdited() {
  searchText_ = search_->text();
  redraw();
  _searchAndHighlightMatches();
}

void DebugReport::onSearchSubmitted() {
  searchText_ = search_->text();
  redraw();
  // The timer is bound to the page and is dropped with it. The search reads searchText_ when it
  // fires, so text typed during the delay is what gets searched.
  tixo::Timer::singleShot(kSubmitDelay, this, [this] { _searchAndHighlightMatches(); });
}

void DebugReport::onClear() {
  // Clearing a field that holds text sends textChanged at once, which runs a search before the
  // next line. The state is therefore reset afterwards, overwriting what that search left. An
  // already empty field sends nothing, and the reset still removes a highlight set by a tap.
  search_->clear();
  searchText_.clear();
  state_.matchLines.clear();
  state_.currentMatch = 0;
  state_.highlightedLine.reset();
  redraw();
}

void DebugReport::onReportChanged() {
  const DebugReportModel::Change change = model_->sync(debugReportsNotifier());
  // Lines that left the report's front move every index down: the state
  // follows its lines.
  if (change.dropped > 0) state_ = debug_report::shiftedState(state_, change.dropped);
  // Holds a line index, not a position in matchLines, because positions can change when the new
  // search adds or removes matches. It stays empty when there is no current match to keep.
  std::optional<int> preserve;
  if (!state_.matchLines.isEmpty() && state_.currentMatch >= 0 &&
      state_.currentMatch < state_.matchLines.size())
    preserve = state_.matchLines[state_.currentMatch];
  _searchAndHighlightMatches(preserve);
}

void DebugReport::onLineTapped(int line) {
  state_.highlightedLine = line;
  const auto it = std::find(state_.matchLines.cbegin(), state_.matchLines.cend(), line);
  // A tap on a matching line makes it the current match, so the buttons go on from there. With
  // matches 4, 9 and 30, a tap on 9 gives position 1; a tap on 12 moves just the highlight.
  if (it != state_.matchLines.cend()) state_.currentMatch = int(it - state_.matchLines.cbegin());
  redraw();
}

QCoro::Task<> DebugReport::onDebugSwitch(bool value) {
  // The page may be closed while the question is open, so the coroutine tests this pointer before
  // it touches a member again.
  QPointer<DebugReport> self(this);
  // The flag and the stored preference follow the switch at once, whatever the answer to the
  // question; the answer decides only about the lines.
  DEBUGFLAG = value;
  tixo::detach(foundation::lib_veko_data_shared_preference::setVekoPreferBool(
                   tixo::prefs::kDevDebugEnable.name.toString(), QString(), QString(), value),
               QStringLiteral("dev_debug_enable"));
  if (debugReportsNotifier().lines().isEmpty()) co_return;
  auto asking = askAlert(this, kClearQuestion,
                         {getLocalizedLabel(QStringLiteral("ok")), getLocalizedLabel(QStringLiteral("no"))});
  const int answer = co_await asking;
  if (!self) co_return;
  // 0 is the first of the two buttons, "ok"; with another answer the report keeps its lines. Their
  // order in the list above must match this test.
  if (answer == 0) {
    debugReportsNotifier().clearInPlace();
    // The stored indices refer to lines that have just been removed, so they go before the redraw.
    state_.matchLines.clear();
    state_.highlightedLine.reset();
  }
  // The list shows the report as it now is.
  model_->reload(debugReportsNotifier());
  redraw();
}

}  // namespace tixo::sidepages
