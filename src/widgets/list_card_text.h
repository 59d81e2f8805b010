#pragma once
// TextLines: a label of at most N lines that wraps at word or character
// boundaries and ends its last line with an ellipsis (or clips it) when the
// text is longer, which QLabel cannot do. Used by the list rows.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tixo::widgets {

class TextLines : public QWidget {
  Q_OBJECT
 public:
  enum class Overflow { ellipsis, clip };
  TextLines(QString text, QFont font, QColor color, int maxLines = 1, Qt::Alignment align = Qt::AlignLeft,
            Overflow overflow = Overflow::ellipsis, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  QColor color() const { return color_; }
  // Line height as a factor of the font's size (0: the font's own).
  void setLineHeight(qreal factor);

  // The lines as drawn at a width.
  QStringList linesAt(int width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int lineStep() const;
  QString text_;
  QColor color_;
  int maxLines_;
  Qt::Alignment align_;
  Overflow overflow_;
  qreal lineHeight_ = 0;
};

}  // namespace tixo::widgets
