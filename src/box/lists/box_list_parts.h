#pragma once
// The pieces the box list pages share: the search field, the collapsible
// section headers (the desktop pages' and the phones' pinned bands), the
// flow that wraps cards into rows, the empty screen with its faint box
// picture, the bottom bar with the card-size slider, and the properties
// panel that shows the selected box's card in review mode.

#include "box/model/model_box_main.h"
#include "widgets/popup_item.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class BoxCardWidget;

namespace tixo::box::box_list_parts {

// --- search field ---
// A filled, rounded field with the hint "검색어 입력", a search symbol
// before the text and, while it holds text, a cancel symbol after it whose
// tap clears it. Every change reports the trimmed text.
class SearchField : public QWidget {
  Q_OBJECT
 public:
  // width <= 0: the field stretches; otherwise it takes that width where
  // the row has room and gives way down to kMinimumWidth where it has not.
  explicit SearchField(int width, int height, QWidget* parent = nullptr);
  static constexpr int kMinimumWidth = 120;
  QSize sizeHint() const override;
  QLineEdit* edit() const { return edit_; }
  QString text() const;
  void clear();

 Q_SIGNALS:
  void searchChanged(const QString& trimmed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* edit_;
  class QAction* cancel_;
  int width_;
};

// --- section header of the desktop pages ---
// At least 24 high: a filled cube symbol of size 18, the title in bold at
// 13 x the card zoom factor (clamped to 1 .. 3), and at the end an arrow in
// a circle while open, a plain drop-down arrow while closed. A tap toggles.
class SectionHeader : public QWidget {
  Q_OBJECT
 public:
  SectionHeader(QString title, bool expanded, double zoom, QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  const QString& title() const { return title_; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void toggled(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  bool expanded_;
  double zoom_;
};

// --- the phones' section band (pinned while the list scrolls) ---
// 50 high, a thin border, light grey while open and off-white while closed:
// the section icon, the title and a triangle (down while open, up while
// closed). A tap anywhere toggles.
class SectionBand : public QWidget {
  Q_OBJECT
 public:
  SectionBand(QString title, QString icon, bool expanded, QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  const QString& title() const { return title_; }
  QSize sizeHint() const override { return {200, 50}; }
  static constexpr int kHeight = 50;
  static constexpr QRgb kOpenFill = 0xFFEFEFEFu;
  static constexpr QRgb kClosedFill = 0xFFFCFCFEu;

 Q_SIGNALS:
  void toggled(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  QString icon_;
  bool expanded_;
};

// --- flow of cards ---
// Lays its items left to right and wraps them into rows (height for width).
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4, Qt::Alignment rowAlignment = Qt::AlignLeft);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int doLayout(const QRect& rect, bool testOnly) const;

  QList<QLayoutItem*> items_;
  int spacing_;
  Qt::Alignment rowAlignment_;
};

// --- empty screen ---
// A plain background; the box picture very faint (5 %), square with side
// sqrt(width x height), its right and bottom edges a quarter of its side
// beyond the area's; the text in light grey, size 24, bold, at most 10
// lines, 5 from the right and bottom edges.
class EmptyScreen : public QWidget {
  Q_OBJECT
 public:
  explicit EmptyScreen(QString text, QWidget* parent = nullptr);
  const QString& text() const { return text_; }
  void setText(const QString& text);
  // Where the picture goes in an area of that size.
  static QRectF pictureRect(const QSizeF& area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// --- bottom bar ---
// 32 high; with the slider shown, a card-size slider at its right end.
class CardScaleBar : public QWidget {
  Q_OBJECT
 public:
  // steps + 1 positions from minimum to maximum.
  CardScaleBar(double minimum, double maximum, int steps, double value, QWidget* parent = nullptr);
  // Positions given as a list of values (the phones' steps).
  CardScaleBar(QList<double> values, double value, QWidget* parent = nullptr);
  void setSliderShown(bool shown);
  bool isSliderShown() const;
  double value() const;
  QSlider* slider() const { return slider_; }
  // The slider's label: the value with one decimal.
  QString valueText() const;

 Q_SIGNALS:
  void valueChanged(double value);

 private:
  void build(int positions, int position);
  double valueAt(int position) const;

  QList<double> values_;
  double minimum_ = 0;
  double maximum_ = 0;
  int steps_ = 0;
  QSlider* slider_ = nullptr;
  QLabel* label_ = nullptr;
};

// --- properties panel ---
// 331 wide: a gap, the header "상세 정보", a divider, an area with the faint
// word "properties" and, while a box is selected, its card in review mode at
// the top centre, a divider and an empty bar.
class PropertiesPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PropertiesPanel(QWidget* parent = nullptr);
  void setBox(const BoxMainPtr& box);
  const BoxMainPtr& box() const { return box_; }
  BoxCardWidget* card() const;
  static constexpr int kWidth = 331;

 private:
  BoxMainPtr box_;
  QWidget* area_;
  QVBoxLayout* areaLayout_;
  QPointer<BoxCardWidget> card_;
};

// A header strip (the pages' tab row): a fixed height, white.
QWidget* headerStrip(int height, QWidget* parent = nullptr);

// The desktop pages' bottom bar: the slider from 0.5 to 3 in 20 steps over
// the card factor every box list shares. A move sets the factor (without a
// notification) and runs `redraw`.
CardScaleBar* sharedScaleBar(QWidget* parent, QObject* page, std::function<void()> redraw);

// The scroll area a page's cards scroll in: no frame, the content as wide as
// the view, never a horizontal bar.
QScrollArea* cardScroll(QWidget* parent);

// One section of a desktop page, appended to the block's column: its header,
// then its cards (parented to the section) in a flow shown while the section
// is open. The page filters the flow's events (its taps and menus) and hears
// the header's toggle.
SectionHeader* addCardSection(QVBoxLayout* column, QWidget* block, const QString& title, bool expanded,
                              double zoom, const QList<QWidget*>& cards, QObject* page,
                              std::function<void(bool open)> toggled);

// What a page does once it has first been shown, queued so that it runs
// after the show: the page becomes the notices' context, then `then` runs.
// Nothing runs when the page is gone by then.
void afterFirstShow(QWidget* page, std::function<void()> then);

// --- context menu ---
// The lists' "새로고침" entry: closes the menu, then refreshes.
TixoPopupMenuItem refreshMenuEntry(std::function<void()> refresh);

}  // namespace tixo::box::box_list_parts
