#pragma once
// The "급식 식단" page of the school-life tab: the meals of one day (today in
// the school's zone at first, another day chosen with the month picker or
// the arrows beside the date), read with get_meal_articles_v2 and the day
// as "yyyyMMdd", one card per article (meal_card.h). A day without meals
// shows "급식 정보가 없습니다.". The day's meals are kept per group through
// the interface holder's setMealDataBuffer: coming back to the page shows
// them at once, then the fresh ones.

#include "models/model_group.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tixo::schoollife {

class MealCard;

class MealPage : public QWidget {
  Q_OBJECT
 public:
  explicit MealPage(GroupMainPtr group, QWidget* parent = nullptr);

  QDate day() const { return day_; }
  // Shows the day's meals: the kept ones at once when the buffer holds
  // them, then the fresh ones (read when the page is shown).
  void showDay(const QDate& day);
  bool loading() const { return loading_; }
  int reads() const { return reads_; }
  bool showsNoMeal() const;
  const QList<MealCard*>& cards() const { return cards_; }
  bool mealAdmin() const { return mealAdmin_; }

  QToolButton* calendarButton() const { return calendar_; }
  QToolButton* previousDayButton() const { return previous_; }
  QToolButton* nextDayButton() const { return next_; }
  QLabel* dayLabel() const { return dayLabel_; }

  // The month picker over the window; a tapped day is shown.
  QCoro::Task<> openDayPicker();

 Q_SIGNALS:
  void loaded();
  // The user chose another day (picker or arrows).
  void dayChosen(const QDate& day);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> load(QDate day, quint64 generation);
  void startLoad();
  void showArticles(const QList<tixo::Json>& articles);
  void choose(const QDate& day);

  GroupMainPtr group_;
  bool mealAdmin_ = false;
  QDate day_;
  QDate shownDay_;  // the day the cards are of
  bool loading_ = false;
  bool picking_ = false;
  int reads_ = 0;
  quint64 generation_ = 0;

  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* calendar_ = nullptr;
  QLabel* dayLabel_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* cardsBox_ = nullptr;
  QVBoxLayout* cardsColumn_ = nullptr;
  QLabel* noMeal_ = nullptr;
  QList<MealCard*> cards_;
};

}  // namespace tixo::schoollife
