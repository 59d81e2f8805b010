#include "widgets/profile_card.h"

#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/text_helpers.h"
#include "socket/veko_socketservice_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_card_conversation.h"
#include "widgets/profile_thumbnail.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tixo::widgets::profile_card {

namespace {
// The avatar, its gap and the two margins take 100 units of the width.
constexpr qreal kFixedShare = 100;
constexpr qreal kMinColumn = 100;
}  // namespace

qreal textColumnWidth(qreal available) {
  return available > kFixedShare ? available - kFixedShare : kMinColumn;
}

}  // namespace tixo::widgets::profile_card

namespace {

constexpr qreal kAvatarSide = 58;
constexpr int kMargin = 16;
constexpr int kGap = 10;
constexpr int kVertical = 10;
constexpr int kTitleSize = 15;
constexpr int kDescriptionSize = 12;
constexpr QRgb kDescriptionColor = 0xBF000000u;  // black at 75 %
constexpr qreal kDotRadius = 2.5;
constexpr QRgb kDotOnline = 0xFFFF0000u;
constexpr QRgb kDotOffline = 0xFFBABABAu;

class StaffDot : public QWidget {
 public:
  explicit StaffDot(QWidget* parent) : QWidget(parent) {
    const int side = int(2 * kDotRadius + 1);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&VEKO_SOCKETSERVICE_PROVIDER::instance(), &VEKO_SOCKETSERVICE_PROVIDER::changed, this,
            qOverload<>(&QWidget::update));
  }
  static QColor colour() {
    return QColor::fromRgba(VEKO_SOCKETSERVICE_PROVIDER::instance().isConnected() ? kDotOnline : kDotOffline);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour());
    p.drawEllipse(QRectF(rect()).center(), kDotRadius, kDotRadius);
  }
};

}  // namespace

VekoUserProfileCard::VekoUserProfileCard(QString title, QString description, QString imageReference,
                                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), singleTap_(new tixo::Timer(this)) {
  using tixo::widgets::TextLines;
  // As high as its row (the avatar and the margins): a list with room to
  // spare must not stretch the card into a blank band.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kMargin, kVertical, kMargin, kVertical);
  row->setSpacing(0);

  texts_ = new QWidget(this);
  // The column takes what the avatar and the margins leave, whatever its
  // texts would like: a long name or status never widens the card. Both are
  // right-aligned, so a clipped line would lose its beginning; they end in
  // an ellipsis instead, which keeps the start readable.
  texts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(texts_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  title_ = new TextLines(tixo::foundation::lib_veko_data_foundation::removeNewLines(title),
                         tixo::widgets::lib_veko_ui::vekoFont(kTitleSize, QFont::Bold), Qt::black, 1,
                         Qt::AlignRight, TextLines::Overflow::ellipsis, texts_);
  column->addWidget(title_);
  column->addSpacing(5);
  description_ = new TextLines(tixo::foundation::lib_veko_data_foundation::removeNewLines(description),
                               tixo::widgets::lib_veko_ui::vekoFont(kDescriptionSize),
                               QColor::fromRgba(kDescriptionColor), 1, Qt::AlignRight,
                               TextLines::Overflow::ellipsis, texts_);
  column->addWidget(description_);
  column->addStretch(1);
  row->addWidget(texts_, 1);
  row->addSpacing(kGap);

  avatar_ = tixo::widgets::lib_veko_ui::commonProfileThumbImageWidget(
      imageReference, 1, std::nullopt, [this] { runTap(); }, 1, kAvatarSide, this);
  row->addWidget(avatar_, 0, Qt::AlignVCenter);
  if (isCORVEX_CREW()) {
    dot_ = new StaffDot(avatar_);
    dot_->move(avatar_->width() - dot_->width(), 0);
  }

  texts_->installEventFilter(this);
  title_->installEventFilter(this);
  description_->installEventFilter(this);
  texts_->setCursor(Qt::PointingHandCursor);

  singleTap_->setSingleShot(true);
  connect(singleTap_, &tixo::Timer::timeout, this, [this] { runTap(); });
  conversation_ = [this] {
    tixo::detach(tixo::widgets::profile_card::onTapConversation(this),
                 QStringLiteral("VekoUserProfileCard.onTapConversation"));
  };
}

QColor VekoUserProfileCard::staffDotColor() const { return StaffDot::colour(); }

void VekoUserProfileCard::setConversationAction(std::function<void()> action) {
  conversation_ = std::move(action);
}

void VekoUserProfileCard::runTap() {
  if (onTap_) {
    auto onTap = onTap_;
    onTap();
  }
}

bool VekoUserProfileCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != texts_ && watched != title_ && watched != description_)
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      if (property("tixoSkipRelease").toBool()) {
        setProperty("tixoSkipRelease", false);  // the release that ends a double tap
        return true;
      }
      // A tap waits for the double-tap interval, as a double tap must not
      // also count as a tap.
      singleTap_->start(tixo::Millis(QApplication::doubleClickInterval()));
      return true;
    }
    case QEvent::MouseButtonDblClick:
      singleTap_->stop();
      setProperty("tixoSkipRelease", true);
      if (conversation_) {
        auto action = conversation_;
        action();
      }
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void VekoUserProfileCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Laid out from the width the card really has (never from a width
  // guessed before the first layout).
  texts_->setMaximumWidth(int(tixo::widgets::profile_card::textColumnWidth(event->size().width())));
}
