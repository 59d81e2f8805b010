// The detail page (Shoes) and the buy page.

#include "foundation/labels.h"
#include "sidepages/fade_animation.h"
#include "sidepages/shopping_catalogue.h"
#include "sidepages/shopping_parts.h"
#include "sidepages/side_page_frame.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tixo::sidepages::shopping {

namespace {

// The band at the bottom of the detail page: a gradient from black at 90 %
// at its bottom edge to transparent at half its height, under the texts,
// and the texts' translucent box. The texts stand in a layer over the band
// (an animated element holds no other: fade_animation.h), so the band
// draws their box where the layer lays it out, and enters with it.
class DetailBand final : public QWidget {
 public:
  explicit DetailBand(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("detail_band")); }

  // The box of the texts, in a layer of the same place as the band.
  void setTextBox(QWidget* box) {
    box_ = box;
    box->installEventFilter(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient shade(QPointF(0, height()), QPointF(0, height() / 2.0));
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.9)));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(rect(), shade);
    if (box_ && box_->isVisible() && box_->parentWidget()) {
      const QRect at(box_->parentWidget()->mapTo(window(), box_->pos()) - mapTo(window(), QPoint()),
                     box_->size());
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 110));
      p.drawRoundedRect(QRectF(at), 10, 10);
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) update();
    return QWidget::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> box_;
};

}  // namespace

// --- Shoes

Shoes::Shoes(ShoppingBase holder, QString picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), base_(std::move(holder)) {
  setObjectName(QStringLiteral("Shoes"));
  paintWhite(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("shopping_scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  // The panel follows the viewport's width, which the scroll area sets
  // after this page's own resize.
  scroll_->viewport()->installEventFilter(this);
  outer->addWidget(scroll_);

  auto* panel = new PictureBox(picture_, PictureBox::Fit::cover, scroll_);
  panel->setObjectName(QStringLiteral("detail_panel"));
  panel->setGround(QColor(0x20, 0x20, 0x20));
  panel_ = panel;
  scroll_->setWidget(panel_);

  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(8, 8, 16, 0);
  auto* back = new QToolButton(panel_);
  back->setObjectName(QStringLiteral("detail_back"));
  back->setAccessibleName(QStringLiteral("back"));
  back->setAutoRaise(true);
  back->setIcon(QIcon(VekoIcons::tinted(QStringLiteral("arrow_back"), Qt::white, QSize(26, 26))));
  back->setIconSize(QSize(26, 26));
  back->setFixedSize(48, 48);
  back->setCursor(Qt::PointingHandCursor);
  back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(back, &QToolButton::clicked, this, [] { closePage(); });
  back_ = back;
  top->addWidget(back);
  top->addStretch(1);
  top->addWidget(new HeartBadge(true, panel_));
  column->addLayout(top);
  column->addStretch(1);

  // The band and, over it, its texts and the pay bar, each entering after
  // the band and with it.
  auto* bandCell = new QWidget(panel_);
  bandCell->setObjectName(QStringLiteral("detail_band_cell"));
  bandCell->setFixedHeight(kBandHeight);
  auto* cell = new QGridLayout(bandCell);
  cell->setContentsMargins(0, 0, 0, 0);
  cell->setSpacing(0);
  auto* band = new DetailBand(bandCell);
  cell->addWidget(FadeAnimation::wrap(1.0, band), 0, 0);
  auto* layer = new QWidget(bandCell);
  layer->setObjectName(QStringLiteral("detail_band_layer"));
  cell->addWidget(layer, 0, 0);
  const auto overBand = [band](double delay, QWidget* element) {
    return FadeAnimation::wrap(delay, element, band);
  };
  auto* inBand = new QVBoxLayout(layer);
  inBand->setContentsMargins(20, 0, 20, 0);
  inBand->setSpacing(0);
  inBand->addStretch(1);
  auto* box = new QWidget(layer);
  box->setObjectName(QStringLiteral("detail_text_box"));
  band->setTextBox(box);
  auto* texts = new QVBoxLayout(box);
  texts->setContentsMargins(14, 12, 14, 26);
  texts->setSpacing(8);
  auto* headline = shopLabel(bookHeadline(), 25, QFont::Bold, Qt::white, box);
  headline->setWordWrap(true);
  auto* description = shopLabel(bookDescription(), 14, QFont::Bold, Qt::white, box);
  description->setWordWrap(true);
  texts->addWidget(overBand(1.4, headline));
  texts->addWidget(overBand(1.4, description));
  box_ = box;
  auto* price = shopLabel(QString::fromUtf16(kDetailPrice), 20, QFont::Bold, Qt::white, layer);
  price->setObjectName(QStringLiteral("detail_price"));
  price->setContentsMargins(0, 0, 12, 0);
  price_ = overBand(1.5, price);
  // The price overlaps the box's lower right corner: the box spans rows 0
  // and 1, the price rows 1 and 2, which are each half the price's height.
  auto* overlap = new QGridLayout;
  overlap->setContentsMargins(0, 0, 0, 0);
  overlap->setSpacing(0);
  const int half = (price->sizeHint().height() + 1) / 2;
  overlap->setRowMinimumHeight(1, half);
  overlap->setRowMinimumHeight(2, half);
  overlap->setRowStretch(0, 1);
  overlap->addWidget(box, 0, 0, 2, 1);
  overlap->addWidget(price_, 1, 0, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
  inBand->addLayout(overlap);
  inBand->addSpacing(14);
  auto* bar = new QWidget(layer);
  bar->setObjectName(QStringLiteral("pay_bar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#pay_bar { background: #FFFFFF; border-radius: 12px; }"));
  bar->setFixedHeight(50);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  auto* pay = new TapLabel(getLocalizedLabel(QStringLiteral("결재 하기")), bar);
  pay->setObjectName(QStringLiteral("pay_label"));
  pay->setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Bold));
  pay->setCursor(Qt::PointingHandCursor);
  const ShoppingBase base = base_;
  connect(pay, &TapLabel::tapped, pay, [base] { openAlone(page<BuyPageArgs>(base), base); });
  pay_ = pay;
  barRow->addStretch(1);
  barRow->addWidget(pay);
  barRow->addStretch(1);
  inBand->addWidget(overBand(1.5, bar));
  inBand->addSpacing(36);
  column->addWidget(bandCell);
  price_->raise();
}

void Shoes::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitPanel();
}

bool Shoes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitPanel();
  return QWidget::eventFilter(watched, event);
}

void Shoes::fitPanel() {
  // One panel exactly as tall as the window.
  const QWidget* top = window();
  const int height = top ? top->height() : this->height();
  panel_->setFixedSize(scroll_->viewport()->width(), std::max(height, Shoes::kBandHeight + 120));
}

// --- BuyPage

BuyPage::BuyPage(ShoppingBase holder, QWidget* parent) : QWidget(parent), base_(std::move(holder)) {
  setObjectName(QStringLiteral("BuyPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame_ = new ShoppingFrame(QStringLiteral("BuyPage"), this);
  outer->addWidget(frame_);
  auto* text = new QLabel(QStringLiteral("Buy Page"), frame_);
  text->setObjectName(QStringLiteral("buy_text"));
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignCenter);
  frame_->body()->addWidget(text, 1);
  const ShoppingBase base = base_;
  frame_->setHomeAction([base] { openAlone(page<SneakersArgs>(base), base); });
}

}  // namespace tixo::sidepages::shopping
