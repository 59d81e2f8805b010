#pragma once
// DebugReport: the in-memory debug report (foundation/debug_channels.h) as
// a live list, newest line first, with a case-insensitive search that
// highlights every occurrence, the counter "2 / 5 (120)" and the "이전" and
// "다음" buttons, which step through the matching lines, wrapping around,
// and scroll to the line wherever it lies. R&D staff also get the "디버그
// 모드" switch, which turns DEBUGFLAG on and off, stores dev_debug_enable
// and, while the report holds lines, asks "디버그 리포트를 비울까요?".
//
// Opened by name from the settings screen; the top bar's close button
// closes it. It reads nothing from the network and writes only the
// switch's preference.
//
// The search runs again on every change of the field (text or cursor), on
// every change of the report (keeping the current match on its line), and
// 100 ms after the field is submitted. The rules are in
// debug_report_rules.h; the list is debug_report_list.h.

#include "foundation/clock.h"
#include "sidepages/debug_report_list.h"
#include "sidepages/debug_report_rules.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tixo::sidepages {

class DebugReport : public QWidget {
  Q_OBJECT
 public:
  explicit DebugReport(QWidget* parent = nullptr);
  ~DebugReport() override;

  static inline const QString kSwitchLabel = QStringLiteral("디버그 모드");
  static inline const QString kClearQuestion = QStringLiteral("디버그 리포트를 비울까요?");
  static inline const QString kSearchHint = QStringLiteral("입력...");
  static inline const QString kPreviousLabel = QStringLiteral("이전");
  static inline const QString kNextLabel = QStringLiteral("다음");
  static constexpr tixo::Millis kSubmitDelay{100};

  // The state the page shows.
  const QString& searchText() const { return searchText_; }
  const QList<int>& matchLines() const { return state_.matchLines; }
  int currentMatch() const { return state_.currentMatch; }
  std::optional<int> highlightedLine() const { return state_.highlightedLine; }

  // Recomputes the matches and the current match.
  void _searchAndHighlightMatches(std::optional<int> preserveGlobalIndex = std::nullopt);
  // Highlights the line and scrolls to it: from the buttons wherever it
  // lies, from a search only when its row is near the part in view.
  void _scrollToMatch(int line, bool wherever = false);
  void _goToNextMatch();
  void _goToPreviousMatch();
  // The runs a line is shown in for a search text.
  static QList<debug_report::Span> _highlightText(const QString& line, const QString& searchText);

  // The parts a user touches.
  QLineEdit* searchField() const { return search_; }
  QToolButton* clearButton() const { return clear_; }
  QPushButton* previousButton() const { return previous_; }
  QPushButton* nextButton() const { return next_; }
  QLabel* counter() const { return counter_; }
  QWidget* counterRow() const { return counterRow_; }
  // Null for users off the R&D staff list.
  QAbstractButton* debugSwitch() const { return switch_; }
  DebugReportList* list() const { return list_; }
  DebugReportModel* model() const { return model_; }

 private:
  void onSearchEdited();
  void onSearchSubmitted();
  void onClear();
  void onReportChanged();
  void onLineTapped(int line);
  void redraw();
  QCoro::Task<> onDebugSwitch(bool value);

  DebugReportModel* model_ = nullptr;
  DebugReportList* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* counter_ = nullptr;
  QWidget* counterRow_ = nullptr;
  QAbstractButton* switch_ = nullptr;
  QString searchText_;
  debug_report::SearchState state_;
  debug_report::LineMatcher matcher_;
};

}  // namespace tixo::sidepages
