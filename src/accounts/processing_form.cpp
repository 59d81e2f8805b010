#include "accounts/processing_form.h"

#include "widgets/account_routes.h"

#include <QSizePolicy>

#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

// The processing form's picture box: 79 % of the screen's width, 20 % of its
// height.
constexpr double kPictureWidthShare = 0.79;
constexpr double kPictureHeightShare = 0.20;
// The plain light background behind the processing form.
constexpr QRgb kProcessingBackground = 0xFFF7F8FAu;
// Text of the processing line: dark grey on the light background.
constexpr QRgb kProcessingText = 0xFF333333u;
constexpr int kProcessingTextPx = 15;
// Colours of the drawn stand-in picture (the application's blue).
constexpr QRgb kStandInBack = 0xFFE3EEF9u;
constexpr QRgb kStandInFront = 0xFF6EA9E6u;
// The shipped picture is 4:3; the stand-in keeps that shape.
constexpr double kPictureAspect = 4.0 / 3.0;

QString shippedFile(const QString& assetPath) {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const QString& candidate :
       {dir.filePath(QStringLiteral("data/") + assetPath), dir.filePath(assetPath)}) {
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

}  // namespace

LoginPicture::LoginPicture(QWidget* parent) : QWidget(parent) {
  const QString file = shippedFile(QString::fromLatin1(kAssetPath));
  if (!file.isEmpty()) image_.load(file);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double aspect = image_.isNull() ? kPictureAspect : double(image_.width()) / qMax(1, image_.height());
  // Scaled down to fit the box, centred.
  double w = width();
  double h = w / aspect;
  if (h > height()) {
    h = height();
    w = h * aspect;
  }
  const QRectF box((width() - w) / 2, (height() - h) / 2, w, h);
  if (!image_.isNull()) {
    painter.drawImage(box, image_);
    return;
  }
  // Stand-in: two speech bubbles on a soft card.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kStandInBack));
  painter.drawRoundedRect(box, h * 0.08, h * 0.08);
  painter.setBrush(QColor::fromRgba(kStandInFront));
  const QRectF left(box.left() + w * 0.18, box.top() + h * 0.22, w * 0.38, h * 0.30);
  painter.drawRoundedRect(left, left.height() * 0.4, left.height() * 0.4);
  painter.setBrush(Qt::white);
  const QRectF right(box.left() + w * 0.44, box.top() + h * 0.50, w * 0.38, h * 0.28);
  painter.drawRoundedRect(right, right.height() * 0.4, right.height() * 0.4);
}

LoginProcessingForm::LoginProcessingForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("login_processing_form"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(kProcessingBackground));
  setPalette(pal);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->addStretch(1);
  picture_ = new LoginPicture(this);
  column->addWidget(picture_, 0, Qt::AlignHCenter);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("processing_text"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(false);
  QFont font(QStringLiteral("Noto Sans CJK KR"));
  font.setPixelSize(kProcessingTextPx);
  label_->setFont(font);
  QPalette textPal = label_->palette();
  textPal.setColor(QPalette::WindowText, QColor::fromRgba(kProcessingText));
  label_->setPalette(textPal);
  column->addWidget(label_);
  column->addStretch(1);

  connect(&VEKO_INTERFACE_INSTANCE(), &VEKO_INTERFACE_PROVIDER::changed, this, &LoginProcessingForm::follow);
  follow();
  layoutPicture();
}

QString LoginProcessingForm::text() const { return label_->text(); }

void LoginProcessingForm::follow() { label_->setText(VEKO_INTERFACE_INSTANCE().processingLabel); }

void LoginProcessingForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPicture();
}

void LoginProcessingForm::layoutPicture() {
  const QWidget* screen = window() ? window() : this;
  // A cap, not a fixed size: a fixed size taken from a larger window would
  // become the window's minimum and keep it from shrinking back.
  picture_->setMinimumSize(1, 1);
  picture_->setMaximumSize(qMax(1, int(screen->width() * kPictureWidthShare)),
                           qMax(1, int(screen->height() * kPictureHeightShare)));
  picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ProcessingOverlay::ProcessingOverlay(QWidget* host, std::function<bool()> busy)
    : QObject(host), host_(host), busy_(std::move(busy)) {
  host->installEventFilter(this);
  connect(&VEKO_INTERFACE_INSTANCE(), &VEKO_INTERFACE_PROVIDER::changed, this, &ProcessingOverlay::sync);
  sync();
}

void ProcessingOverlay::sync() {
  if (!host_) return;
  const bool show = VEKO_INTERFACE_INSTANCE().isLoginProcess || (busy_ && busy_());
  if (show && !cover_) {
    cover_ = tixo::shell::makeScreen(tixo::routes::WelcomeUserArgs{.processing = true});
    cover_->setParent(host_);
    cover_->setGeometry(host_->rect());
  }
  if (!cover_) return;
  if (show) {
    cover_->setGeometry(host_->rect());
    cover_->show();
    cover_->raise();
  } else {
    cover_->hide();
  }
}

bool ProcessingOverlay::isShown() const { return cover_ && !cover_->isHidden(); }

bool ProcessingOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && cover_ && event->type() == QEvent::Resize) cover_->setGeometry(host_->rect());
  return QObject::eventFilter(watched, event);
}

}  // namespace tixo::accounts
