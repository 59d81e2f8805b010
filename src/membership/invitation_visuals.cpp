/*
 * Paints the shared invitation graphics from a few stored values at paint time and builds the text
 * parts from labels and settings. fancyWavePath supplies the shape that FancyBlackBackground
 * fills, and InvitationBackdrop paints that fill twice at fixed heights for its dark header.
 * validityLine and brandHeader read their labels when called, so what they returned keeps its
 * language until they are called again.
 */
#include "membership/invitation_visuals.h"

#include "foundation/date_format.h"
#include "foundation/date_format_pattern.h"
#include "foundation/labels.h"
#include "foundation/settings.h"
#include "membership/membership_icons.h"
#include "platform/qr_code.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace tixo::membership {

QPainterPath fancyWavePath(const QSizeF& size) {
  const qreal w = size.width();
  const qreal h = size.height();
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(w, 0);
  path.lineTo(w, 0.75 * h);
  // The first control point lies below the box, but the curve does not pass h: for h = 100 it
  // leaves the right edge at 75, is near 93 halfway and ends at 100 on the left.
  path.cubicTo(0.75 * w, 1.05 * h, 0.25 * w, 0.85 * h, 0, h);
  path.closeSubpath();
  return path;
}

void FancyBlackBackground::paint(QPainter& painter, const QSizeF& size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color_);
  painter.drawPath(fancyWavePath(size));
  painter.restore();
}

QString validityLine(const std::optional<tixo::DateTime>& expiresAt) {
  QString when = getLocalizedLabel(QStringLiteral("no_expiry_info"));
  if (expiresAt && currentLangCode() == QLatin1String("ko")) {
    // Korean time, the clock of every other label.
    const tixo::DateTime korean = expiresAt->toUtc().atFixedOffset(std::chrono::hours(9));
    // The fixed offset makes the machine's zone irrelevant: 15:30 UTC on 31 December reads 00시 30분
    // on 1 January.
    when = tixo::date_pattern::format(korean, u"yyyy년 MM월 dd일 HH시 mm분", u"ko").value_or(when);
  } else if (expiresAt) {
    when = foundation::lib_veko_data_foundation::getLocalTimeFormatString(
        expiresAt->toUtc().toStoredString(), foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat,
        foundation::lib_veko_data_foundation::NearDate::year);
  }
  return getLocalizedLabel(QStringLiteral("expiration_label")) + QStringLiteral(": ") + when;
}

QrCodeBox::QrCodeBox(QString text, int side, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), side_(side) {
  setObjectName(QStringLiteral("invitation_qr"));
  // 16 is the white margin of 8 on both sides, 12 the room of 6 around the box for the shadow: a
  // side of 100 gives a widget of 128, with the code at (14, 14).
  setFixedSize(side_ + 16 + 12, side_ + 16 + 12);
}

void QrCodeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(6, 6, side_ + 16, side_ + 16);
  // A soft shadow: a few widening, fading rounded outlines below the box.
  for (int i = 6; i >= 1; --i) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 6));
    painter.drawRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), 24 + i, 24 + i);
  }
  // The shadow outlines are filled shapes that also cover the box, so the white has to be painted
  // after them.
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(box, 24, 24);
  const tixo::platform::QrMatrix matrix = tixo::platform::encodeQrCode(text_);
  // A text that gives no matrix leaves the white box empty.
  if (!matrix.isNull()) tixo::platform::paintQrCode(painter, box.adjusted(8, 8, -8, -8), matrix);
}

InvitationBackdrop::InvitationBackdrop(QString watermark, bool darkHeader, QWidget* parent)
    : QWidget(parent), watermark_(std::move(watermark)), darkHeader_(darkHeader) {}

void InvitationBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  QPainterPath clip;
  if (capturing_) {
    clip.addRect(r);
  } else {
    clip.addRoundedRect(r, 16, 16);
  }
  // Set before any drawing, so that the gradient, the header and the watermark are all cut to the
  // same corners.
  painter.setClipPath(clip);
  QLinearGradient gradient(r.topLeft(), r.bottomRight());
  gradient.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  gradient.setColorAt(0.5, QColor(0xEE, 0xF4, 0xFB));
  gradient.setColorAt(1, QColor(0xE3, 0xEC, 0xF7));
  painter.fillRect(r, gradient);
  if (darkHeader_) {
    // The taller grey wave goes first; the black one then covers its upper part and leaves a grey
    // band, 50 high at the left edge and 37.5 at the right.
    FancyBlackBackground(QColor::fromRgba(0xFF505050u)).paint(painter, QSizeF(r.width(), 223));
    FancyBlackBackground(Qt::black).paint(painter, QSizeF(r.width(), 173));
  }
  // On a 320 x 400 card the mark is 176 wide and starts at (170.4, 250.4), so 15% of it runs past
  // the right and bottom edges and is cut off.
  const int mark = int(qMin(r.width(), r.height()) * 0.55);
  const QPixmap faint = tintedIcon(watermark_, QColor(0, 0, 0, 9), mark);
  painter.drawPixmap(QPointF(r.width() - mark * 0.85, r.height() - mark * 0.85), faint);
}

QWidget* brandHeader(const QColor& textColor, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("brand_header"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* mark = new QLabel(row);
  mark->setPixmap(originalIcon(QStringLiteral("app_mark"), 48, 48));
  mark->setFixedSize(48, 48);
  layout->addWidget(mark);
  auto* text = new QLabel(
      getLocalizedLabel(QStringLiteral("veko_copy")) + QLatin1Char('\n') + tixo::settings().webBaseUrl(),
      row);
  text->setObjectName(QStringLiteral("brand_text"));
  text->setFixedWidth(240);
  text->setWordWrap(true);
  text->setFont(widgets::lib_veko_ui::vekoFont(12, QFont::Bold));
  QPalette pal = text->palette();
  pal.setColor(QPalette::WindowText, textColor);
  text->setPalette(pal);
  layout->addWidget(text);
  layout->addStretch();
  return row;
}

}  // namespace tixo::membership
