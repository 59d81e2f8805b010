#pragma once
// The snack widgets that the one global snack entry shows: the check-mark
// box and the message box with its optional progress ring.
//
// Both sit on the top-level window of the screen they were shown for, as a
// raised child: their left edge `offset.x()` from the window's left and their
// bottom edge `offset.y()` from its bottom; they follow the window's resizes.
// A tap on either removes the snack that is shown.

#include "widgets/lib_veko_ui.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class VekoSnackBox : public QWidget {
  Q_OBJECT
 public:
  VekoSnackBox(QSizeF size, QPointF offset, QWidget* window);

  QSizeF boxSize() const { return size_; }
  QPointF offset() const { return offset_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void place();

 private:
  QSizeF size_;
  QPointF offset_;
};

// The check-mark snack: a white outlined check circle the box's width across,
// with a soft shadow below it.
class VekoCheckSnack : public VekoSnackBox {
  Q_OBJECT
 public:
  VekoCheckSnack(QSizeF size, QPointF offset, QWidget* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The message snack: the text in white on a dark rounded box; with a
// progress notifier, a ring and its percentage while the value is below 1;
// once the text flag is off and no ring is due, a white check mark.
class AnimatedIconOverlay : public VekoSnackBox {
  Q_OBJECT
 public:
  AnimatedIconOverlay(QString text, QSizeF size, QPointF offset,
                      QPointer<tixo::widgets::lib_veko_ui::VekoProgressNotifier> progressNotifier,
                      QWidget* window);
  ~AnimatedIconOverlay() override;

  const QString& text() const { return text_; }
  // Whether the message text is shown (true at the start).
  bool textFlag() const { return textFlag_; }
  bool showsProgressRing() const;
  bool showsCheckMark() const;
  // The value of the ring, and its text: value x 100 rounded up, then "%".
  double progressValue() const;
  QString percentText() const;
  static QString percentTextFor(double value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onProgress(double value);
  void stopListening();

  QString text_;
  QPointer<tixo::widgets::lib_veko_ui::VekoProgressNotifier> progress_;
  QMetaObject::Connection progressConnection_;
  bool hadProgress_ = false;
  bool textFlag_ = true;
};

// The one global snack entry (for lib_veko_ui's functions).
namespace tixo::widgets::veko_snack_entry {
// Replaces the remembered entry (the caller removed the old one first).
void remember(QWidget* entry);
QWidget* current();
// Removes `entry` only when it is still the one remembered; a snack that
// ended late never takes away the one that replaced it.
void removeIfCurrent(const QWidget* entry);
}  // namespace tixo::widgets::veko_snack_entry
