#pragma once
// BoxCardWidget: the tile that stands for one box wherever boxes are listed
// or previewed: the box message and document lists, the all-boxes list, the
// properties panels (review mode), the box editor's send preview and the
// chat bubble of box messages (chat-item mode). It shows the header band in
// the box type's colours with the title, the background's thumbnail, the
// modification date, the owner, a status area (answer counts, an approval
// state or the small bar graph) and a badge while answers are still open,
// and carries the context menu that opens, edits, copies and deletes a box
// and changes its sharing type.
//
// The card shows the box it is given and changes it only through the box
// writes its menu starts; the colours of another user's box message are
// computed for display (the pooled box keeps its type). The approval facts
// are taken once, when the card is made.

#include "box/lists/box_card_frame.h"
#include "box/lists/box_card_rules.h"
#include "box/model/model_box_main.h"

#include <QString>

#include <functional>
#include <optional>

class BoxCardWidget : public BoxCardFrame {
  Q_OBJECT
 public:
  struct Options {
    // The card width before scaling; none is 250.
    std::optional<qreal> flexiable_width;
    // Whether a secondary click opens the context menu.
    bool func_enable = true;
    bool isChatItem = false;
    bool isReview = false;
    bool isSelected = false;
    // The type to show instead of the stored one (the all-boxes list shows
    // its owner's stored received type as sent); the menu still follows
    // the stored type.
    std::optional<QString> shownType;
  };

  BoxCardWidget(std::optional<QString> imageUrl, BoxMainPtr box, std::function<void()> onDoubleTap,
                std::function<void()> onSecondaryTap, std::function<void()> onTap, qreal scale,
                Options options, QWidget* parent = nullptr);
  BoxCardWidget(std::optional<QString> imageUrl, BoxMainPtr box, std::function<void()> onDoubleTap,
                std::function<void()> onSecondaryTap, std::function<void()> onTap, qreal scale,
                QWidget* parent = nullptr)
      : BoxCardWidget(std::move(imageUrl), std::move(box), std::move(onDoubleTap), std::move(onSecondaryTap),
                      std::move(onTap), scale, Options{}, parent) {}

  static constexpr qreal kDefaultWidth = 250;

  const BoxMainPtr& box() const { return box_; }
  const Options& options() const { return options_; }
  bool isSelected() const { return options_.isSelected; }
  void setSelected(bool selected);

  // What the card shows now.
  QString displayType() const { return displayType_; }
  const tixo::box::box_card::StatusArea& status() const { return status_; }
  const tixo::box::box_card::CardApproval& approval() const { return approval_; }
  const UserPtr& owner() const { return owner_; }
  // Where the status area is drawn (empty when it is not).
  QRectF statusRect() const;
  // The font the status text is drawn in: the card's bold text size, made
  // smaller until the text, wrapped at its spaces, fits within room (a
  // long label such as an approval state in English would otherwise lose
  // its start at the area's left edge). Never below 7 pixels times scale.
  static QFont statusFont(const QString& text, const QSizeF& room, qreal scale);
  // How the status text is laid into its rectangle.
  static constexpr int kStatusTextFlags = Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap;
  // The menu the card offers (a secondary click, or a long press).
  QList<tixo::box::box_card::MenuEntry> menuFor(bool fromLongPress) override;
  // Runs a menu entry's action, as choosing it does.
  void runMenuEntry(const tixo::box::box_card::MenuEntry& entry) override;

  // Reads the box again (a list redraws a card in place).
  void refresh();

 protected:
  void paintStatus(QPainter& painter) override;
  QColor ringColor() const override;

 private:
  BoxMainPtr box_;
  Options options_;
  UserPtr owner_;
  tixo::box::box_card::CardApproval approval_;
  QString displayType_;
  tixo::box::box_card::StatusArea status_;
};

namespace tixo::box::box_card_widget {

// The card of the box editor's send preview and the chat bubble: chat-item
// mode at the given scale (the signature the editor's card hook takes).
QWidget* makeBoxCard(std::optional<QString> thumbnail, BoxMainPtr box, double scale, bool isChatItem,
                     QWidget* parent);

}  // namespace tixo::box::box_card_widget
