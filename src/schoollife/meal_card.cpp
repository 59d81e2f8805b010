/*
 * Builds a card from one meal article and carries out what is tapped on it. The constructor turns
 * the article's JSON into widgets through the functions of meal_rules, and article_ stays as it
 * was given from then on. The heart and photo actions are coroutines: each returns early when its
 * flag is up, raises the flag, waits for an answer, checks through a QPointer that the card still
 * lives, and only then touches members again. The heart has its own flag, so it works while photos
 * are being stored. A stored photo change is not drawn here but announced with photosChanged, and
 * the large picture is a separate widget laid over the window.
 */
#include "schoollife/meal_card.h"

#include "api/upload_files.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "platform/picture_picker.h"
#include "state/emotion_interface_provider.h"
#include "state/model_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::schoollife {

namespace {

constexpr QRgb kTextColor = 0xFF202124u;
constexpr QRgb kMutedColor = 0xFF8A8F98u;
constexpr QRgb kBorderColor = 0xFFE3E7EDu;
constexpr QRgb kChipFill = 0xFFEEF3FAu;
constexpr QRgb kChipText = 0xFF3D7CC9u;
constexpr QRgb kHeartColor = 0xFFE5484Du;
// Written as 0xAARRGGBB like the colours above, but with alpha 0xE0, 224 of 255, so the window
// stays faintly visible under the photo layer.
constexpr QRgb kLayerColor = 0xE0000000u;
constexpr int kThumbSide = 72;
constexpr int kPadding = 14;

// Without a loaded user the code is "0", which isBlankCode in meal_rules counts as no code.
QString myUserCode() {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

QLabel* smallText(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  // Plain text keeps markup in an article's text from being rendered; it shows as typed.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(widgets::lib_veko_ui::vekoFont(12));
  // QColor::name() gives "#rrggbb" and drops the alpha, which is enough here because the colour is
  // opaque.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  return label;
}

QPushButton* actionButton(const QString& icon, const QString& text, const QString& objectName,
                          QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(QIcon(VekoIcons::tinted(icon, QColor::fromRgba(kMutedColor), QSize(18, 18))));
  button->setFont(widgets::lib_veko_ui::vekoFont(12));
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2;"
                     " border-radius: 14px; padding: 4px 10px; }")
          .arg(QColor::fromRgba(kMutedColor).name(), QColor::fromRgba(kBorderColor).name()));
  return button;
}

// What the upload names each picture with.
tixo::Json pictureDescription(const QString& path) {
  const QFileInfo info(path);
  tixo::Json d = tixo::Json::object();
  d["content_type"] = "IMAGE";
  d["filename"] = info.fileName().toStdString();
  // The part after the last dot in lower case: "Lunch.JPG" gives "jpg".
  d["extension"] = info.suffix().toLower().toStdString();
  d["identifier"] = nullptr;
  d["filesize"] = info.size();
  return d;
}

// The paths whose files read as pictures by their content, in order.
QStringList picturesAmong(const QStringList& paths) {
  QStringList out;
  for (const QString& path : paths) {
    // The name of the file plays no part: a text file renamed to "a.png" is left out, and a PNG
    // named "a.txt" stays in. A picture whose reader can't report a size is dropped too.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() && reader.size().isValid() && !reader.size().isEmpty()) out << path;
  }
  return out;
}

// One pointer for the whole program, created on first use. A newer layer replaces an older one in
// it, and QPointer turns null by itself when the layer is destroyed, so nobody has to clear it.
QPointer<MealPhotoLayer>& currentLayer() {
  static QPointer<MealPhotoLayer> layer;
  return layer;
}

}  // namespace

// --- DishList ---

DishList::DishList(QList<Dish> dishes, QWidget* parent) : QWidget(parent), dishes_(std::move(dishes)) {
  setObjectName(QStringLiteral("meal_dishes"));
  // With a fixed vertical policy the layout takes the height straight from sizeHint.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The dishes are painted and not made of labels, so without this name a screen reader would find
  // no text in the widget.
  QStringList spoken;
  for (const Dish& dish : dishes_) spoken << dish.name;
  setAccessibleName(spoken.join(QStringLiteral(", ")));
}

// Three dishes need 3 * 26 = 78 pixels, and an empty list takes no height. The list is set once in
// the constructor, so the hint never has to be announced as changed.
QSize DishList::sizeHint() const { return {240, int(dishes_.size()) * kLineHeight}; }

void DishList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont nameFont = widgets::lib_veko_ui::vekoFont(14);
  const QFont chipFont = widgets::lib_veko_ui::vekoFont(10, QFont::Medium);
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF chipMetrics(chipFont);
  for (qsizetype i = 0; i < dishes_.size(); ++i) {
    const Dish& dish = dishes_.at(i);
    const qreal top = qreal(i) * kLineHeight;
    qreal x = 0;
    p.setFont(nameFont);
    p.setPen(QColor::fromRgba(kTextColor));
    // A long name is cut at 60% of the width so that room is left for the allergen marks behind
    // it.
    const QString name = nameMetrics.elidedText(dish.name, Qt::ElideRight, width() * 0.6);
    // drawText takes the baseline at this point, not the top. With an ascent of 13 and a descent
    // of 3 it lies (26 + 13 - 3) / 2 = 18 below the top of the line, which centres the text.
    p.drawText(QPointF(x, top + (kLineHeight + nameMetrics.ascent() - nameMetrics.descent()) / 2), name);
    x += nameMetrics.horizontalAdvance(name) + 6;
    p.setFont(chipFont);
    for (int n : dish.allergens) {
      const QString text = QString::number(n);
      // At least 18 wide, so a one-digit mark keeps the rounded shape and longer numbers widen it.
      const qreal w = std::max<qreal>(18, chipMetrics.horizontalAdvance(text) + 8);
      // Marks don't wrap: the first that would cross the right edge ends the row. At width 240, x
      // = 225 and w = 18 reach 243, so it is left out. The allergen legend of the card still names
      // its number.
      if (x + w > width()) break;
      // The mark is 16 high, so it starts (26 - 16) / 2 = 5 pixels below the top of the line.
      const QRectF chip(x, top + (kLineHeight - 16) / 2.0, w, 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kChipFill));
      p.drawRoundedRect(chip, 8, 8);
      p.setPen(QColor::fromRgba(kChipText));
      p.drawText(chip, Qt::AlignCenter, text);
      x += w + 3;
    }
  }
}

// --- MealCard ---

MealCard::MealCard(tixo::Json article, GroupMainPtr group, bool mealAdmin, QWidget* parent)
    : QWidget(parent), article_(std::move(article)), group_(std::move(group)), mealAdmin_(mealAdmin) {
  setObjectName(QStringLiteral("meal_card"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#meal_card { background: white; border: 1px solid %1; border-radius: 12px; }")
                    .arg(QColor::fromRgba(kBorderColor).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 4);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  auto* name = new QLabel(this);
  name->setObjectName(QStringLiteral("meal_name"));
  name->setTextFormat(Qt::PlainText);
  // An absent name can also arrive as the text "null"; both cases fall back to the general label.
  const QString description = tixo::valueText(article_, "description").trimmed();
  name->setText(description.isEmpty() || description == QLatin1String("null")
                    ? getLocalizedLabel(QStringLiteral("급식"))
                    : description);
  name->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  header->addWidget(name);
  header->addStretch(1);
  calories_ = new QLabel(this);
  calories_->setObjectName(QStringLiteral("meal_calories"));
  calories_->setTextFormat(Qt::PlainText);
  calories_->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Medium));
  calories_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMutedColor).name()));
  // A missing key is read as a null value, for which calorieText returns an empty text, so the
  // label is there but blank.
  calories_->setText(calorieText(article_.value("override_cal", tixo::Json())));
  header->addWidget(calories_);
  column->addLayout(header);

  const QList<Dish> dishes = dishesOf(article_.value("override_menu", tixo::Json()));
  dishes_ = new DishList(dishes, this);
  column->addWidget(dishes_);

  allergens_ = smallText(QStringLiteral("meal_allergens"), this);
  const QString legend = allergenLegend(dishes);
  allergens_->setText(getLocalizedLabel(QStringLiteral("알레르기 정보: ")) + legend);
  // The label is created in any case and only hidden when there is nothing to tell, so its
  // accessor never gives null and the bare prefix isn't seen. Origins and nutrition work the same
  // way.
  allergens_->setVisible(!legend.isEmpty());
  column->addWidget(allergens_);
  origins_ = smallText(QStringLiteral("meal_origins"), this);
  const QString origin = originText(article_.value("override_org", tixo::Json()));
  origins_->setText(getLocalizedLabel(QStringLiteral("원산지: ")) + origin);
  origins_->setVisible(!origin.isEmpty());
  column->addWidget(origins_);
  nutrition_ = smallText(QStringLiteral("meal_nutrition"), this);
  const QString nutrients = nutritionText(article_.value("override_nut", tixo::Json()));
  nutrition_->setText(getLocalizedLabel(QStringLiteral("영양 정보: ")) + nutrients);
  nutrition_->setVisible(!nutrients.isEmpty());
  column->addWidget(nutrition_);

  auto* photos = new QHBoxLayout;
  photos->setSpacing(6);
  // Has to run before the action row is built: photoWidgets_ decides below whether the remove
  // button is made.
  buildPhotos(photos);
  photos->addStretch(1);
  column->addLayout(photos);

  auto* actions = new QHBoxLayout;
  heart_ = new QToolButton(this);
  heart_->setObjectName(QStringLiteral("meal_heart"));
  heart_->setCursor(Qt::PointingHandCursor);
  heart_->setAutoRaise(true);
  heart_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  heart_->setIconSize(QSize(22, 22));
  heart_->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Medium));
  // toggleHeart checks the code as well, because it is public and can be called without the
  // button.
  heart_->setEnabled(!articleCode().isEmpty());
  // A slot can't await, so the coroutine is handed to detach together with a name for it.
  connect(heart_, &QToolButton::clicked, this,
          [this] { tixo::detach(toggleHeart(), QStringLiteral("meal heart")); });
  actions->addWidget(heart_);
  actions->addStretch(1);
  // For other members both button pointers stay null, so users of the accessors have to check
  // them.
  if (mealAdmin_) {
    addPhoto_ =
        actionButton(QStringLiteral("schoollife_add_photo"), getLocalizedLabel(QStringLiteral("사진 추가")),
                     QStringLiteral("meal_add_photo"), this);
    connect(addPhoto_, &QPushButton::clicked, this,
            [this] { tixo::detach(addPhoto(), QStringLiteral("meal photo")); });
    actions->addWidget(addPhoto_);
    if (!photoWidgets_.isEmpty()) {
      removePhotos_ =
          actionButton(QStringLiteral("schoollife_delete"), getLocalizedLabel(QStringLiteral("사진 삭제")),
                       QStringLiteral("meal_remove_photos"), this);
      connect(removePhotos_, &QPushButton::clicked, this,
              [this] { tixo::detach(removePhotos(), QStringLiteral("meal photo removal")); });
      actions->addWidget(removePhotos_);
    }
  }
  column->addLayout(actions);

  // While a tap waits for its answer, a change of the reaction pool must not redraw the heart, or
  // the count shown ahead of the answer would be overwritten. toggleHeart catches up with
  // refreshHearts afterwards.
  connect(&EMOTION_INTERFACE_INSTANCE(), &EMOTION_INTERFACE_PROVIDER::changed, this, [this] {
    if (!heartBusy_) refreshHearts();
  });
  refreshHearts();
}

void MealCard::buildPhotos(QHBoxLayout* row) {
  // photosOf leaves out unusable entries, so i counts the shown photos and not the places in the
  // article's JSON.
  const QList<MealPhoto> photos = photosOf(article_);
  for (qsizetype i = 0; i < photos.size(); ++i) {
    tixo::widgets::PictureLook look;
    look.fill = QColor::fromRgba(kChipFill);
    look.boxRadii = tixo::widgets::allCorners(8);
    look.clipRadii = tixo::widgets::allCorners(8);
    auto* picture = new tixo::widgets::NetworkPictureWidget(look, this);
    picture->setObjectName(QStringLiteral("meal_photo_%1").arg(i));
    picture->setFixedSize(kThumbSide, kThumbSide);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setAddress(photos.at(i).thumbAddress);
    // Only the index is captured. showPhoto parses article_ again and finds the same photo there,
    // because the article doesn't change during the card's life.
    picture->setOnTap([this, i] { showPhoto(int(i)); });
    row->addWidget(picture);
    // The list doesn't own the pictures; the card does, as their parent.
    photoWidgets_ << picture;
  }
}

// The only place that writes hearts_, always from the article and the pool together.
void MealCard::refreshHearts() {
  hearts_ = heartsOf(article_, EMOTION_INTERFACE_INSTANCE().emotionPool(), myUserCode());
  showHearts(hearts_);
}

// Draws whatever it is given without storing it, which lets toggleHeart show a result that isn't
// settled yet and later return to the old one.
void MealCard::showHearts(const Hearts& hearts) {
  heart_->setIcon(
      QIcon(VekoIcons::tinted(hearts.mine ? QStringLiteral("favorite") : QStringLiteral("favorite_border"),
                              QColor::fromRgba(hearts.mine ? kHeartColor : kMutedColor), QSize(22, 22))));
  heart_->setText(QString::number(hearts.count));
  heart_->setAccessibleName(getLocalizedLabel(QStringLiteral("공감 %1")).arg(hearts.count));
}

// Shows the expected result, posts, then either recounts or puts the old state back. hearts_ keeps
// the settled value during the wait; only the button runs ahead of it.
QCoro::Task<> MealCard::toggleHeart() {
  const QString code = articleCode();
  if (code.isEmpty() || heartBusy_) co_return;
  // The card can be deleted while the answer is awaited. Locals live on in the coroutine frame,
  // but members may be used again only after this pointer has been checked.
  QPointer<MealCard> self(this);
  const Hearts before = hearts_;
  // The tap shows at once; the answer settles it.
  Hearts shown = before;
  shown.mine = !before.mine;
  // From 3 hearts with one's own among them the count goes to 2, from 0 without it to 1. The lower
  // bound keeps it from ever showing a negative number.
  shown.count = std::max(0, before.count + (before.mine ? -1 : 1));
  showHearts(shown);
  heartBusy_ = true;
  QList<tixo::Json> answer;
  try {
    // Taking a heart back sends "Y" with the code of the member's existing reaction; giving one
    // sends "N" and an empty code.
    auto posting = EMOTION_INTERFACE_INSTANCE().setEmotion(
        myUserCode(), code, heartInfoText(), before.mine ? QStringLiteral("Y") : QStringLiteral("N"),
        before.mine ? before.myEmotionCode : QString());
    answer = co_await posting;
  } catch (const std::exception& e) {
    // answer stays empty after an exception, so an unreadable answer takes the same way as a heart
    // that wasn't stored.
    tixoDebugEMOTION(QStringLiteral("meal heart answer unreadable: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  heartBusy_ = false;
  if (answer.isEmpty()) {
    // Not stored: the heart goes back to what the server holds.
    showHearts(before);
    widgets::lib_veko_ui::toastInfo(QStringLiteral("공감을 저장하지 못했습니다."));
    co_return;
  }
  // Counted anew, not taken from the guess, so pool changes held back while heartBusy_ was up are
  // included now.
  refreshHearts();
  Q_EMIT heartChanged();
}

// Runs in four steps: pick files, keep the real pictures, upload them, store the new list with the
// article. Each wait is followed by a check of self.
QCoro::Task<> MealCard::addPhoto() {
  if (busy_ || !mealAdmin_ || !group_) co_return;
  QPointer<MealCard> self(this);
  // Raised before the dialog opens, so a second tap can't open another one, and removePhotos is
  // blocked too until this ends.
  busy_ = true;
  QStringList paths;
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    paths = co_await picking;
  } catch (const tixo::platform::PickerUnsupportedError& e) {
    // paths stays empty here, and the run ends quietly at the check for an empty list.
    tixoDebugPrint(QStringLiteral("meal photo: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Only what reads as a picture by its content goes up: anything else
  // would show every member an empty tile (the service refuses it too).
  const QStringList pictures = picturesAmong(paths);
  // With three files chosen and one of them no picture, the other two still go up and the toast
  // tells about the rest. A cancelled dialog compares 0 with 0 and shows nothing.
  if (pictures.size() < paths.size())
    widgets::lib_veko_ui::toastInfo(QStringLiteral("사진 파일만 올릴 수 있습니다."));
  paths = pictures;
  if (paths.isEmpty()) {
    busy_ = false;
    co_return;
  }
  // One description per path in the same order, so both lists given to the upload line up.
  tixo::Json information = tixo::Json::array();
  for (const QString& path : std::as_const(paths)) information.push_back(pictureDescription(path));
  auto uploading =
      api::dio_helper::uploadFiles(paths, QStringLiteral("meal"), information, QStringLiteral("IMAGE"));
  const std::vector<tixo::Json> uploaded = co_await uploading;
  if (!self) co_return;
  if (uploaded.empty()) {
    busy_ = false;
    widgets::lib_veko_ui::toastInfo(QStringLiteral("사진을 올리지 못했습니다."));
    co_return;
  }
  // The store gets the full list, the photos already there followed by the new ones; sending only
  // the new ones would lose the old.
  const QString photos = photosAfterAdding(article_, QList<tixo::Json>(uploaded.begin(), uploaded.end()));
  QList<tixo::Json> stored;
  try {
    auto storing = models::model_group::setMealArticle(group_->groupCode, myUserCode(),
                                                       tixo::valueText(article_, "mealcode"),
                                                       tixo::valueText(article_, "meal_articlecode"), photos);
    stored = co_await storing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("meal photo answer unreadable: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Lowered before the outcome is told, so the card is ready for the next action on either path.
  busy_ = false;
  if (stored.isEmpty()) {
    widgets::lib_veko_ui::toastInfo(QStringLiteral("사진을 저장하지 못했습니다."));
    co_return;
  }
  // Nothing of the card is used after this. MealPage answers by loading the day again, which can
  // replace this very card while the signal is still being handled; it uses deleteLater for that
  // reason.
  Q_EMIT photosChanged();
}

QCoro::Task<> MealCard::removePhotos() {
  if (busy_ || !mealAdmin_ || !group_) co_return;
  QPointer<MealCard> self(this);
  // Shares its flag with addPhoto, so a photo can't be added and removed at the same time.
  busy_ = true;
  QList<tixo::Json> stored;
  try {
    // The text "null" in place of a photo list clears all photos of the article at once; there is
    // no way here to remove a single one.
    auto storing = models::model_group::setMealArticle(
        group_->groupCode, QStringLiteral("null"), tixo::valueText(article_, "mealcode"),
        tixo::valueText(article_, "meal_articlecode"), QStringLiteral("null"));
    stored = co_await storing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("meal photo removal answer unreadable: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  busy_ = false;
  if (stored.isEmpty()) {
    widgets::lib_veko_ui::toastInfo(QStringLiteral("사진을 지우지 못했습니다."));
    co_return;
  }
  Q_EMIT photosChanged();
}

void MealCard::showPhoto(int index) {
  const QList<MealPhoto> photos = photosOf(article_);
  // The method is public, so the index is checked against the photos the article has.
  if (index < 0 || index >= photos.size() || !window()) return;
  // No pointer is kept: the window owns the layer as its parent, and the layer deletes itself when
  // closed.
  auto* layer = new MealPhotoLayer(photos.at(index).pictureAddress, window());
  layer->show();
}

// --- MealPhotoLayer ---

MealPhotoLayer::MealPhotoLayer(const QString& pictureAddress, QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("meal_photo_layer"));
  // close() is all it takes to remove the layer; the pointer in currentLayer() then becomes null.
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  tixo::widgets::PictureLook look;
  look.fit = tixo::widgets::PictureFit::contain;
  picture_ = new tixo::widgets::NetworkPictureWidget(look, this);
  picture_->setObjectName(QStringLiteral("meal_photo_picture"));
  // Clicks pass through the picture to the layer, so a tap on the photo closes it just like a tap
  // beside it.
  picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  picture_->setAddress(pictureAddress);
  // A child widget isn't resized along with its parent unless a layout does it, so the window's
  // resize events are watched.
  window->installEventFilter(this);
  currentLayer() = this;
  // Needs picture_ to exist already, since it places the picture as well as the layer.
  fit();
  raise();
  // Without the focus, Escape would go to the widget that held it before.
  setFocus();
}

MealPhotoLayer* MealPhotoLayer::current() {
  MealPhotoLayer* layer = currentLayer();
  // A layer that was built but not shown yet, or is closed and waiting for deletion, doesn't count
  // as current.
  return layer && layer->isVisible() ? layer : nullptr;
}

void MealPhotoLayer::fit() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  // Leaves 16 pixels at the sides and 48 above and below: a window of 800 x 600 gives a picture
  // area of 768 x 504.
  picture_->setGeometry(rect().adjusted(16, 48, -16, -48));
}

bool MealPhotoLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) fit();
  // The event is only observed; passing on the base result lets the window handle its resize as
  // usual.
  return QWidget::eventFilter(watched, event);
}

void MealPhotoLayer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // The base class ignores other keys, so they travel on to the parent.
  QWidget::keyPressEvent(event);
}

void MealPhotoLayer::mouseReleaseEvent(QMouseEvent*) { close(); }

void MealPhotoLayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgba(kLayerColor));
}

}  // namespace tixo::schoollife
