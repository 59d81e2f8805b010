#pragma once
// Two button styles: the pill button of forms and dialogs
// (custom_button::buildCustomButton) and the frosted button of the chat
// room's prompt (VekoButtonDesignA), which blurs what lies behind it.

#include "widgets/list_card_glyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPen>
#include <QString>

#include <functional>
#include <optional>

// The named values of the pill button.
struct CustomButtonOptions {
  std::optional<QPen> border;  // none: no border
  qreal borderRadius = 128;    // a pill
  QColor buttonColor = QColor::fromRgba(0xFF000F1Fu);
  std::function<void()> function;  // none: taps do nothing
  QMargins padding{20, 0, 20, 0};
  QColor textColor = Qt::white;
  qreal textSize = 14;
};

// 32 units high; the label bold, centred, inside the padding. The label's
// size ignores the system text scale.
class CustomButton : public QAbstractButton {
  Q_OBJECT
 public:
  CustomButton(QString label, CustomButtonOptions options = {}, QWidget* parent = nullptr);
  const CustomButtonOptions& options() const { return options_; }
  QSize sizeHint() const override;
  static constexpr int kHeight = 32;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CustomButtonOptions options_;
};

namespace tixo::widgets::custom_button {
CustomButton* buildCustomButton(const QString& label, CustomButtonOptions options = {},
                                QWidget* parent = nullptr);
}  // namespace tixo::widgets::custom_button

// The icon (18) in the icon colour and the label in the text colour, with
// 10 units left and right and 5 above and below, on the background colour
// over a blur (sigma 5) of what lies behind; clipped to the corner radius,
// 5 units in from the widget's edge. A tap anywhere runs the action.
class VekoButtonDesignA : public QAbstractButton {
  Q_OBJECT
 public:
  VekoButtonDesignA(QString label, std::function<void()> onTap, QColor background, QColor iconColor,
                    QColor textColor, qreal cornerRadius, tixo::widgets::Glyph icon,
                    QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // The chat room's prompt button: " prompt" on near-white at 50 %.
  static VekoButtonDesignA* promptButton(std::function<void()> onTap, QWidget* parent = nullptr);

  static constexpr qreal kBlurSigma = 5;

  // Takes a new blurred picture of what lies behind. The button does so when
  // it is shown, moved or resized; a screen whose content scrolls under it
  // calls this after the scroll.
  void refreshBackdrop();
  bool hasBackdrop() const { return !backdrop_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onTap_;
  QColor background_;
  QColor iconColor_;
  QColor textColor_;
  qreal radius_;
  tixo::widgets::Glyph icon_;
  QImage backdrop_;
  bool backdropPending_ = false;

  void scheduleBackdrop();
};

namespace tixo::widgets {
// A Gaussian-like blur (three box passes) of the image with that sigma.
QImage blurred(const QImage& image, qreal sigma);
}  // namespace tixo::widgets
