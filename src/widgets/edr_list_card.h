#pragma once
// VekoEdrListCardWidget: the selectable member card of the school-record
// screens (card kind "selectitem"): a round picture, the title in its
// colour, the subtitle, and the tick of the member's check state. The tick
// reads the member holder's check states when a holder is given, else the
// check-state model's, else it stays empty. A tap runs the tap action; a
// right-click reports the point. The member pickers (widgets/selection_list)
// build their rows and chips from it.

#include "models/model_veko_list_card_model.h"
#include "state/edr_providers.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tixo::widgets::veko_edr_card {
inline constexpr QRgb kTitleColor = 0xFF000000u;
}

class VekoEdrListCardWidget : public QWidget {
  Q_OBJECT
 public:
  // The nine inputs, in their order.
  VekoEdrListCardWidget(QString subtitle, EdrUserProvider* memberHolder, QString userImage,
                        VekoListCardModel* checkModel, std::function<void()> onTap, QString checkKey,
                        QString thumbnail, QString title,
                        QColor titleColor = QColor::fromRgba(tixo::widgets::veko_edr_card::kTitleColor),
                        QWidget* parent = nullptr);

  static constexpr VekoListCardType kCardType = VekoListCardType::selectitem;
  VekoListCardType cardType() const { return kCardType; }

  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }
  const QColor& titleColor() const { return titleColor_; }
  const QString& checkKey() const { return checkKey_; }
  const QString& userImage() const { return userImage_; }
  const QString& thumbnail() const { return thumbnail_; }
  // The tick as the card shows it now.
  bool isChecked() const { return checked_; }

  // New texts (the pickers compute them again when their holders change).
  void setTexts(QString title, QString subtitle, QColor titleColor);
  // Reads the check state again and repaints.
  void refresh();

  static constexpr int kHeight = 60;
  static constexpr int kPictureSide = 40;

  QSize sizeHint() const override;

 Q_SIGNALS:
  void tapped();
  void secondaryTapped(QPoint globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool readCheckState() const;

  QString subtitle_;
  QPointer<EdrUserProvider> memberHolder_;
  QString userImage_;
  QPointer<VekoListCardModel> checkModel_;
  std::function<void()> onTap_;
  QString checkKey_;
  QString thumbnail_;
  QString title_;
  QColor titleColor_;
  bool checked_ = false;
};
