#pragma once
// A text of at most N lines that ends with an ellipsis when it does not fit,
// for the navigation bar's title and subtitle.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class VekoElidedText : public QWidget {
  Q_OBJECT
 public:
  VekoElidedText(QString text, QFont font, QColor color, int maxLines, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  QFont textFont() const { return font_; }
  QColor color() const { return color_; }
  // Letter spacing in logical pixels, used for showing only.
  void setLetterSpacing(qreal spacing);
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
  // The width of the text on one line, without a limit.
  qreal naturalWidth() const;
  // The lines as drawn at the current width (the last one may end in "…").
  QStringList shownLines() const;
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont shownFont() const;
  QStringList linesFor(qreal width, bool* elided) const;

  QString text_;
  QFont font_;
  QColor color_;
  int maxLines_;
  qreal letterSpacing_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
