#pragma once
// BoxInputItem_static of the portfolio page: one answered input item drawn
// at its place over the shown page. It only shows the answer: it takes no
// input and lets pointer events through to the page beneath.
//
// The view sits at (px x scale, py x scale) plus the page offset, at the
// item's scaled size, and paints by the item's type (the rules are in
// portfolio_item_rules.h): text, number and phone as one read-only line (a
// "text" item 64 units high or more wraps), cut from its end to fit, with
// the "n/limit" counter at the bottom right; format, list and date items on
// white; a check mark for a checkbox whose value is true; a signature's
// picture (or its name while unsigned); radio and approval groups hold one
// nested view per child, placed inside the group's border. Every build also
// writes the page's normalisations into the held record (checkbox size, the
// list's value, format entries).

#include "box/model/movable_box_model.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace tixo::records::portfolio {

class BoxInputItem_static : public QWidget {
  Q_OBJECT
 public:
  BoxInputItem_static(MovableBoxDataPtr item, double scale, QPointF pageOffset, bool isReviewMode,
                      QWidget* parent = nullptr);

  const MovableBoxDataPtr& item() const { return item_; }
  double scale() const { return scale_; }
  // 12 x scale x fontscale x 1.6.
  double fontSize() const { return fontSize_; }
  double borderWidth() const { return border_; }
  // The text the view shows (a text item's text as cut to fit; a format,
  // list or date item's text); empty when it shows none.
  const QString& shownText() const { return shown_; }
  // Whether a text, number or phone field shows (not hidden by review).
  bool showsField() const { return field_; }
  bool isWrapping() const { return wrapping_; }
  const std::optional<QString>& counter() const { return counter_; }
  bool showsCheckMark() const { return checkMark_; }
  Qt::Alignment contentAlignment() const { return frameAlign_; }
  Qt::Alignment textAlignment() const { return textAlign_; }
  const QList<BoxInputItem_static*>& children() const { return children_; }
  // A list item's entries as shown ("..." first unless it is there), the
  // chosen one marked true.
  const QList<tixo::Json>& listEntries() const { return listEntries_; }

  // The build: normalises the record, recomputes what is shown and the
  // place, and rebuilds the children of a group.
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF contentRect() const;
  void paintCheckMark(QPainter& p, QRectF area) const;

  MovableBoxDataPtr item_;
  double scale_;
  QPointF offset_;
  bool review_;
  double fontSize_ = 12;
  double border_ = 1;
  QString shown_;
  bool field_ = false;
  bool wrapping_ = false;
  bool checkMark_ = false;
  bool white_ = false;
  std::optional<QString> counter_;
  Qt::Alignment frameAlign_ = Qt::AlignCenter;
  Qt::Alignment textAlign_ = Qt::AlignHCenter;
  QImage signature_;
  QString signatureSource_;
  QList<BoxInputItem_static*> children_;
  QList<tixo::Json> listEntries_;
};

}  // namespace tixo::records::portfolio
