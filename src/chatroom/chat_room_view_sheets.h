#pragma once
// The room's dialogs as layers inside its window (no translucent top-level
// window, which draws as a black box without a compositor): a dimmed ground
// with one card. An alert has one text and "확인"; a preview sheet lists the
// picked files (pictures shown) with "보내기" and "취소". Each completes
// with the button chosen.

#include "platform/file_picker.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace tixo::chatroom {

class ChatRoomSheet : public QWidget {
  Q_OBJECT
 public:
  // An alert: an optional title, the text and the localized "ok".
  static ChatRoomSheet* alert(QWidget* over, const QString& title, const QString& text);
  // The file preview: the title and one row per file.
  static ChatRoomSheet* filePreview(QWidget* over, const QString& title,
                                    const QList<tixo::platform::PickedFile>& files);
  // One pasted picture.
  static ChatRoomSheet* imagePreview(QWidget* over, const QByteArray& bytes);
  // A sheet closed with its screen answers "cancel".
  ~ChatRoomSheet() override;

  // Completes with true for "ok"/"send", false for "cancel"; the sheet
  // deletes itself afterwards.
  QCoro::Task<bool> result();
  // Chooses as the user would.
  void choose(bool accepted);

  QPushButton* acceptButton() const { return accept_; }
  QPushButton* cancelButton() const { return cancel_; }

 Q_SIGNALS:
  void finished(bool accepted);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ChatRoomSheet(QWidget* over);
  QWidget* card() const { return card_; }
  void addButtons(const QString& acceptText, const QString& cancelText);
  void cover();

  QWidget* card_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool done_ = false;
  bool accepted_ = false;
};

}  // namespace tixo::chatroom
