/*
 * Lays one page's item views and the sketch over the page. Any provider notification or new set of
 * options runs rebuild(), which throws away all item views and makes them again from the
 * provider's current records. The sketch layer lives as long as the screen, is kept on top, and
 * asks the screen for its picture and place at each paint. Mouse events pass through both widgets.
 */
#include "records/portfolio/portfolio_page_items.h"

#include "records/portfolio/portfolio_item_view.h"
#include "state/box_interface_provider.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QPainter>

namespace tixo::records::portfolio {

namespace {

// The sketch over the page, drawn from the picture once it has loaded.
class SketchLayer : public QWidget {
 public:
  // The page is also the parent, so the raw pointer stays valid for the layer's life.
  SketchLayer(MovableBoxScreen* page, QWidget* parent) : QWidget(parent), page_(page) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Null until a sketch has first been requested; until loading completes the layer paints
    // nothing.
    tixo::widgets::NetworkPicture* picture = page_->sketchPicture();
    if (!picture || picture->state() != tixo::widgets::NetworkPicture::State::loaded ||
        picture->image().isNull())
      return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF box = page_->sketchRect();
    // A 1000 x 500 picture in a 400 x 600 page box becomes 400 x 200, centred in it.
    const QSizeF fitted = QSizeF(picture->image().size()).scaled(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(box.center());
    p.drawImage(target, picture->image());
  }

 private:
  MovableBoxScreen* page_;
};

}  // namespace

MovableBoxScreen::MovableBoxScreen(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("portfolio_page_items"));
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // Created before the first rebuild(), which positions and raises it.
  sketchLayer_ = new SketchLayer(this, this);
  connect(&BOX_INTERFACE_PROVIDER::instance(), &BOX_INTERFACE_PROVIDER::changed, this,
          &MovableBoxScreen::rebuild);
  rebuild();
}

MovableBoxScreen::~MovableBoxScreen() = default;

void MovableBoxScreen::setOptions(Options options) {
  options_ = std::move(options);
  rebuild();
}

// Top-level items of this page only: an item with a parent is drawn by its group's view and would
// otherwise appear twice.
QList<MovableBoxDataPtr> MovableBoxScreen::listedItems() const {
  QList<MovableBoxDataPtr> out;
  for (const MovableBoxDataPtr& item : BOX_INTERFACE_PROVIDER::instance().boxes)
    if (item && item->pageIndex == options_.pageNumber && item->parentIndex < 0) out << item;
  return out;
}

// The sketch is left out while the provider reports a capture.
bool MovableBoxScreen::showsSketch() const {
  return !options_.sketchUrl.isEmpty() && !BOX_INTERFACE_PROVIDER::instance().isCapturing();
}

// Centres the page-sized box in the widget: a 400 x 600 page in a 500 x 700 widget starts at (50,
// 50).
QRectF MovableBoxScreen::sketchRect() const {
  QRectF box(QPointF(0, 0), options_.pageSize);
  box.moveCenter(QRectF(rect()).center());
  return box;
}

void MovableBoxScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sketchLayer_->setGeometry(rect());
}

void MovableBoxScreen::rebuild() {
  qDeleteAll(views_);
  views_.clear();
  // Outside preview mode no item views exist, but the sketch can still show.
  if (BOX_INTERFACE_PROVIDER::instance().previewMode) {
    for (const MovableBoxDataPtr& item : listedItems()) {
      auto* view =
          new BoxInputItem_static(item, options_.scale, options_.pageOffset, options_.isReviewMode, this);
      view->show();
      views_ << view;
    }
  }
  if (showsSketch()) {
    // The picture object is made once and reused, so its signal is connected once. qOverload<>()
    // picks the update() without arguments.
    if (!sketch_) {
      sketch_ = new tixo::widgets::NetworkPicture(this);
      connect(sketch_, &tixo::widgets::NetworkPicture::stateChanged, sketchLayer_,
              qOverload<>(&QWidget::update));
    }
    sketch_->load(options_.sketchUrl);
  }
  sketchLayer_->setGeometry(rect());
  sketchLayer_->setVisible(showsSketch());
  // The views just created stack above older siblings, so without this the sketch would end up
  // beneath them.
  sketchLayer_->raise();
  update();
}

}  // namespace tixo::records::portfolio
