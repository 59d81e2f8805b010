#pragma once
// VekoListCardWidget: one row of a group list, a chat list or a member
// picker: the picture (one round thumbnail or the member collage), the title
// with its pin, star and mute marks, the description, an optional check
// mark, the member-count box, the time text and the unread badge. What shows
// follows the card's width (listCardLayout); the card re-applies the rules
// when it is resized and re-reads its check mark whenever its check model
// notifies.

#include "models/model_room_main.h"
#include "models/model_veko_list_card_model.h"
#include "widgets/list_card_layout.h"
#include "widgets/tap_gesture.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class VekoCountLabel;
namespace tixo::widgets {
class TextLines;
}

// The named values of a list card.
struct VekoListCardOptions {
  QString overridedimageUrl;
  QString imageUrl;  // accepted and not shown
  std::optional<QColor> titleColor;
  std::optional<QColor> descriptionColor;
  QColor baseColor = Qt::transparent;
  int member_count = 0;
  RoomMainPtr roomInfo;
  QString updatetime = QStringLiteral("1분전");
  int badge = 1;
  std::optional<QIcon> optionIcon;
  bool use_checkbutton = false;
  VekoListCardModel* model = nullptr;
  QString selectionCode;
  bool pined = false;
  bool favorite = false;
  bool mute = false;
  std::function<void()> onUserListPressed;
};

class VekoListCardWidget : public QWidget {
  Q_OBJECT
 public:
  using Options = VekoListCardOptions;

  VekoListCardWidget(QString description, std::function<void()> onTap, QString thumbImage, QString groupname,
                     VekoListCardType type, Options options = {}, QWidget* parent = nullptr);

  VekoListCardType type() const { return type_; }
  const Options& options() const { return options_; }
  // The rules as applied at the current width.
  const tixo::widgets::ListCardLayout& currentLayout() const { return layout_; }
  void applyWidth(qreal width);

  // Parts, for lists and tests (null when the card has none).
  QWidget* picture() const { return picture_; }
  tixo::widgets::TextLines* titleLine() const { return title_; }
  tixo::widgets::TextLines* descriptionLine() const { return description_; }
  QWidget* memberCountBox() const { return memberBox_; }
  tixo::widgets::TextLines* timeText() const { return time_; }
  VekoCountLabel* badgeLabel() const { return badge_; }
  QWidget* badgeBlank() const { return badgeBlank_; }
  QWidget* checkMark() const { return check_; }
  // The marks after the title, in order (pin, star, mute).
  int markCount() const { return marks_; }

  enum class CheckGlyph { none, outlineBlank, checked, unchecked };
  CheckGlyph checkGlyph() const { return checkGlyph_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshCheck();
  tixo::widgets::ListCardFacts facts(qreal width) const;

  QString description_text_;
  std::function<void()> onTap_;
  QString thumbImage_;
  QString groupname_;
  VekoListCardType type_;
  Options options_;
  tixo::widgets::ListCardLayout layout_;

  QWidget* picture_ = nullptr;
  tixo::widgets::TextLines* title_ = nullptr;
  tixo::widgets::TextLines* description_ = nullptr;
  QWidget* check_ = nullptr;
  QWidget* memberGap_ = nullptr;
  QWidget* memberBox_ = nullptr;
  QWidget* badgeGap_ = nullptr;
  QWidget* badgeArea_ = nullptr;
  tixo::widgets::TextLines* time_ = nullptr;
  QWidget* timeGap_ = nullptr;
  VekoCountLabel* badge_ = nullptr;
  QWidget* badgeBlank_ = nullptr;
  QPointer<VekoListCardModel> model_;
  CheckGlyph checkGlyph_ = CheckGlyph::none;
  int marks_ = 0;
  tixo::widgets::TapGesture tap_;
};
