#pragma once
// Two small list components: the empty-state panel of lists with nothing to
// show (vekoEmptyInformationWidget) and the icon with a count badge of the
// group home's tabs (tixo_badgeIcon_Widget).

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

class VekoCountLabel;
namespace tixo::widgets {
class TextLines;
}

// The line drawing (250 x 250, or `size` tinted with `color`), 10 units
// below it the text (size 14, weight 200, at most 20 lines), centred; a
// spinning indicator over it while `processing`; `color` as the ground.
class VekoEmptyInformation : public QWidget {
  Q_OBJECT
 public:
  VekoEmptyInformation(QString text, std::optional<QColor> color = std::nullopt, bool processing = false,
                       std::optional<qreal> size = std::nullopt,
                       std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);

  QWidget* picture() const { return picture_; }
  tixo::widgets::TextLines* textLine() const { return text_; }
  QWidget* indicator() const { return indicator_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<QColor> color_;
  QWidget* picture_ = nullptr;
  tixo::widgets::TextLines* text_ = nullptr;
  QWidget* indicator_ = nullptr;
};

// The icon centred in a 50-wide box; above 0, the count badge in red at 70 %
// at the top right corner.
class TixoBadgeIcon : public QWidget {
  Q_OBJECT
 public:
  TixoBadgeIcon(int count, QIcon icon, int iconSize = 24, QWidget* parent = nullptr);
  int count() const { return count_; }
  VekoCountLabel* badge() const { return badge_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int count_;
  QIcon icon_;
  int iconSize_;
  VekoCountLabel* badge_ = nullptr;
};

namespace tixo::widgets::lib_veko_ui {
VekoEmptyInformation* vekoEmptyInformationWidget(const QString& text,
                                                 std::optional<QColor> color = std::nullopt,
                                                 bool processing = false,
                                                 std::optional<qreal> size = std::nullopt,
                                                 std::optional<QColor> textColor = std::nullopt,
                                                 QWidget* parent = nullptr);
TixoBadgeIcon* tixo_badgeIcon_Widget(int count, const QIcon& icon, QWidget* parent = nullptr);
}  // namespace tixo::widgets::lib_veko_ui
