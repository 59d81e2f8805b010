#pragma once
// One meal article of the meal list as a card: its name ("중식"), calories,
// the dishes with their allergen numbers shown apart from the names, the
// allergens those numbers stand for, origins and nutrition, the photos (as
// "meal_thumb", a tap shows the "meal" picture over the window), and the
// heart.
//
// The heart posts one "SCH_MEAL" reaction with the article's code through
// the reaction holder and shows at once; a second tap takes the same
// reaction back. An article without a code of its own takes no heart. A
// meal admin also sees "사진 추가" (a picture chosen in the file dialog is
// uploaded as kind "meal" and stored with set_meal_article, beside the
// photos already there) and, when there are photos, "사진 삭제" ("null").

#include "foundation/json.h"
#include "models/model_group.h"
#include "schoollife/meal_rules.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;
class QHBoxLayout;

namespace tixo::widgets {
class NetworkPictureWidget;
}

namespace tixo::schoollife {

// The dishes drawn one a line: the name, then the allergen numbers in small
// rounded marks.
class DishList : public QWidget {
  Q_OBJECT
 public:
  explicit DishList(QList<Dish> dishes, QWidget* parent = nullptr);
  const QList<Dish>& dishes() const { return dishes_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  static constexpr int kLineHeight = 26;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<Dish> dishes_;
};

class MealCard : public QWidget {
  Q_OBJECT
 public:
  MealCard(tixo::Json article, GroupMainPtr group, bool mealAdmin, QWidget* parent = nullptr);

  const tixo::Json& article() const { return article_; }
  QString articleCode() const { return articleCodeOf(article_); }
  Hearts hearts() const { return hearts_; }

  DishList* dishList() const { return dishes_; }
  QLabel* allergenLabel() const { return allergens_; }
  QLabel* originLabel() const { return origins_; }
  QLabel* nutritionLabel() const { return nutrition_; }
  QLabel* caloriesLabel() const { return calories_; }
  QToolButton* heartButton() const { return heart_; }
  // Meal admins only (null otherwise).
  QPushButton* addPhotoButton() const { return addPhoto_; }
  QPushButton* removePhotosButton() const { return removePhotos_; }
  const QList<tixo::widgets::NetworkPictureWidget*>& photoWidgets() const { return photoWidgets_; }
  bool busy() const { return busy_; }

  // The heart's tap; ends when the answer was taken.
  QCoro::Task<> toggleHeart();
  // "사진 추가": the file dialog, the upload and the store.
  QCoro::Task<> addPhoto();
  // "사진 삭제".
  QCoro::Task<> removePhotos();
  // Shows the photo over the window (its tap).
  void showPhoto(int index);

 Q_SIGNALS:
  // The article's photos changed on the server: the list reads the day again.
  void photosChanged();
  void heartChanged();

 private:
  void refreshHearts();
  void showHearts(const Hearts& hearts);
  void buildPhotos(QHBoxLayout* row);

  tixo::Json article_;
  GroupMainPtr group_;
  bool mealAdmin_;
  Hearts hearts_;
  bool busy_ = false;
  bool heartBusy_ = false;

  DishList* dishes_ = nullptr;
  QLabel* allergens_ = nullptr;
  QLabel* origins_ = nullptr;
  QLabel* nutrition_ = nullptr;
  QLabel* calories_ = nullptr;
  QToolButton* heart_ = nullptr;
  QPushButton* addPhoto_ = nullptr;
  QPushButton* removePhotos_ = nullptr;
  QList<tixo::widgets::NetworkPictureWidget*> photoWidgets_;
};

// The "meal" picture over the window, closed by a tap or Escape.
class MealPhotoLayer : public QWidget {
  Q_OBJECT
 public:
  MealPhotoLayer(const QString& pictureAddress, QWidget* window);
  tixo::widgets::NetworkPictureWidget* picture() const { return picture_; }
  // The layer shown now over any window, or null.
  static MealPhotoLayer* current();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fit();
  tixo::widgets::NetworkPictureWidget* picture_ = nullptr;
};

}  // namespace tixo::schoollife
