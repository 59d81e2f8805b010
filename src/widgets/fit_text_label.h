#pragma once
// A one-line label whose text shrinks to fit: where the layout gives it less
// width than its text needs at its own font, the font steps down (to a
// smallest size) until the text fits, and only below that is the text
// elided. Its size hint is the text at its own font; its minimum width is
// small, so a narrow window never has to widen for it.

#include <QFont>
#include <QLabel>
#include <QString>

namespace tixo::widgets {

class FitTextLabel : public QLabel {
  Q_OBJECT
 public:
  // smallestSize is in the unit the font is given in (pixels or points).
  FitTextLabel(const QString& text, const QFont& font, qreal smallestSize, QWidget* parent = nullptr);

  QString fullText() const { return text_; }
  void setFullText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString text_;
  QFont base_;
  qreal smallest_;
};

}  // namespace tixo::widgets
