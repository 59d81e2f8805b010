#pragma once
// BoxRCVCardWidget: the tile that stands for one received box: one
// receiver's answer together with the box it answers. It looks like the box
// card (header in the type's colours, thumbnail, date, owner, open badge)
// but its status is that of the one answer, it has no selection, review
// mode or bar graph, and its menu has the single entry "열기".

#include "box/lists/box_card_frame.h"
#include "box/lists/box_card_rules.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QString>

#include <functional>
#include <optional>

class BoxRCVCardWidget : public BoxCardFrame {
  Q_OBJECT
 public:
  BoxRCVCardWidget(std::optional<QString> imageUrl, std::function<void()> onDoubleTap,
                   std::function<void()> onLongPress, std::function<void()> onSecondaryTap,
                   std::function<void()> onTap, qreal width, qreal scale, BoxUserResponsePtr response,
                   bool isChatItem = false, QWidget* parent = nullptr);

  const BoxUserResponsePtr& response() const { return response_; }
  // The answered box (none: the card shows nothing).
  const BoxMainPtr& parentBox() const { return parent_; }
  QString displayType() const { return displayType_; }
  // The status pill's text and colour (none: the default text colour).
  QString statusText() const { return statusText_; }
  std::optional<QColor> statusColor() const { return statusColor_; }
  const tixo::box::box_card::RcvApproval& approval() const { return approval_; }
  QRectF statusRect() const;

  QList<tixo::box::box_card::MenuEntry> menuFor(bool fromLongPress) override;
  void runMenuEntry(const tixo::box::box_card::MenuEntry& entry) override;
  void refresh();

 protected:
  void paintStatus(QPainter& painter) override;
  QColor ringColor() const override;

 private:
  BoxUserResponsePtr response_;
  BoxMainPtr parent_;
  UserPtr owner_;
  tixo::box::box_card::RcvApproval approval_;
  QString displayType_;
  QString statusText_;
  std::optional<QColor> statusColor_;
};
