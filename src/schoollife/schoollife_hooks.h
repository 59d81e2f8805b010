#pragma once
// What the school-life page takes from outside its folder: the month
// picker the meal list opens (the schedules' TableEventsCalendar in its
// bottom sheet), installed by the shell's wiring; tests may install a
// double.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tixo::schoollife {

// The days that have meals (their markers) and what the marker stands for.
using MealMarkers = QMap<QDate, QStringList>;

class MealDayPicker {
 public:
  virtual ~MealDayPicker() = default;
  // Shows the picker over the context's window on initialDay; a tapped day
  // reaches onDaySelected. Completes when the picker has closed.
  virtual QCoro::Task<> show(QWidget* context, QDate initialDay, MealMarkers markers,
                             std::function<void(QDate day)> onDaySelected) = 0;
};

// The installed picker; null until the wiring installs it.
MealDayPicker* mealDayPicker();
// Installs the picker; nullptr removes it. The caller keeps ownership.
void setMealDayPicker(MealDayPicker* picker);

}  // namespace tixo::schoollife
