#pragma once
// MoreView: the page of the group home's shopping tab. From top to bottom:
// the shopping top bar (its cart button opens the settings, its door button
// closes the group home), a search field that does nothing yet, and the
// shopping demonstration page.
//
// Screens it opens by name:
//   "SettingScreen"    {caller: "shopping"}  (pushed by the cart button)
//   "ShoppingHomePage" {number: 2}           (made as the page's body)

#include <QWidget>

class QLineEdit;
class VekoNavigationBar;

class MoreView : public QWidget {
  Q_OBJECT
 public:
  explicit MoreView(QWidget* parent = nullptr);

  VekoNavigationBar* navigationBar() const { return bar_; }
  QLineEdit* searchField() const { return search_; }
  QWidget* shoppingPage() const { return shopping_; }

  // The caller name the settings screen is opened with.
  static constexpr const char* kSettingCaller = "shopping";
  // The page number handed to the shopping demonstration.
  static constexpr int kShoppingPageNumber = 2;
  // The search field's height and side margins.
  static constexpr int kSearchHeight = 36;
  static constexpr int kSearchMargin = 16;

 private:
  VekoNavigationBar* bar_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* shopping_ = nullptr;
};
