/*
 * Keeps the one picker pointer in a function-local static, null until set and never deleted here.
 */
#include "schoollife/schoollife_hooks.h"

namespace tixo::schoollife {

namespace {

MealDayPicker*& installed() {
  static MealDayPicker* picker = nullptr;
  return picker;
}

}  // namespace

MealDayPicker* mealDayPicker() { return installed(); }
void setMealDayPicker(MealDayPicker* picker) { installed() = picker; }

}  // namespace tixo::schoollife
