#pragma once
// One of the three lists under "학교 소식": a notice or home-letter board (its
// posts, newest first as the site lists them) or the academic calendar (its
// entries grouped by month, opening on the month of the process's today).
//
// The board is read when the list is first shown and again by its retry
// button. While it is read a spinner shows; a board that has no address (the
// school's site is not one of a known family), or whose page cannot be had or
// read, shows "정보가 없습니다." with the retry button. A read that fails after
// rows were shown keeps the rows and shows the same words in a strip under
// them. A row without a link that may be opened opens nothing; any other
// opens its post's page (AnnouncementDetailView).

#include "announcements/board_list_model.h"
#include "announcements/site_family.h"

#include <QDate>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tixo::announcements {

// The label key of each board's tab.
QString boardLabelKey(Board board);

class BoardView : public QWidget {
  Q_OBJECT
 public:
  enum class State { idle, loading, shown, failed };

  // family: the family that reads the board (its selectors), or null when
  // the school's site has none; address: the board's page.
  BoardView(Board board, std::optional<QUrl> address, const SiteFamily* family, bool showWriter,
            QWidget* parent = nullptr);

  Board board() const { return board_; }
  const std::optional<QUrl>& address() const { return address_; }
  State state() const { return state_; }
  bool loading() const { return state_ == State::loading; }
  // How many times the board's page was asked for.
  int requests() const { return requests_; }

  // Reads the board again (the retry button).
  void reload();

  // "정보가 없습니다." shows: in place of the list, or in the strip under it.
  bool showsNoInfo() const;
  QListView* list() const { return list_; }
  BoardListModel* model() const { return model_; }
  BoardRowDelegate* delegate() const { return delegate_; }
  QPushButton* retryButton() const;
  // Every row the board gave (the calendar's model shows one month of them).
  const QList<BoardRow>& allRows() const { return rows_; }

  // The academic calendar's month (the first of it) and its paging.
  QDate shownMonth() const { return month_; }
  void showMonth(const QDate& month);
  QToolButton* previousMonthButton() const { return previousMonth_; }
  QToolButton* nextMonthButton() const { return nextMonth_; }
  QLabel* monthLabel() const { return monthLabel_; }

  // Opens the row's post (what a tap on the row does).
  void openRow(int row);

  // What a finished read does on the UI thread: the rows the worker picked
  // out are shown, or, with none, "정보가 없습니다." (keeping rows shown).
  void takeRows(std::optional<QList<BoardRow>> rows);

 Q_SIGNALS:
  // A read ended (shown or failed).
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> load();
  void present();
  void showMonthRows();
  QWidget* buildNoInfo(QPushButton** retry, QLabel** text);

  Board board_;
  std::optional<QUrl> address_;
  const SiteFamily* family_;
  bool showWriter_;
  State state_ = State::idle;
  int requests_ = 0;
  quint64 generation_ = 0;
  QList<BoardRow> rows_;
  QDate month_;

  QStackedLayout* stack_ = nullptr;
  QListView* list_ = nullptr;
  BoardListModel* model_ = nullptr;
  BoardRowDelegate* delegate_ = nullptr;
  QPushButton* retry_ = nullptr;       // in place of the list
  QLabel* noInfo_ = nullptr;           // its words
  QWidget* strip_ = nullptr;           // under the rows
  QPushButton* stripRetry_ = nullptr;  // its button
  QToolButton* previousMonth_ = nullptr;
  QToolButton* nextMonth_ = nullptr;
  QLabel* monthLabel_ = nullptr;
};

}  // namespace tixo::announcements
