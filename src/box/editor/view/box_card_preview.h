#pragma once
// A plain card of a box for the send confirmation: the first-page picture
// when the box has one, the kind of box, its title, the start of its
// description and the number of its input items. It stands in for the box
// lists' own card (BoxCardWidget) until they install it through
// box_editor_hooks::makeBoxCard.

#include "box/model/model_box_main.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tixo::widgets {
class NetworkPicture;
}

class BoxCardPreview : public QWidget {
  Q_OBJECT
 public:
  BoxCardPreview(std::optional<QString> thumbnail, BoxMainPtr box, double scale, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The texts the card shows, in order (kind, title, description, items).
  QStringList shownTexts() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BoxMainPtr box_;
  double scale_;
  QPointer<tixo::widgets::NetworkPicture> picture_;
};
