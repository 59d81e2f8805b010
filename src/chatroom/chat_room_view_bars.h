#pragma once
// The bars of the room screen: the input bar with its field, the reply strip
// above it, the search bar under the header, the search navigation that
// replaces the input while there are hits, and the notice-only strips.
// They show what the room's state holds and hand the user's actions back
// through callbacks; the screen (chat_room_view.h) connects them.

#include "models/model_chat_message.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace tixo::bubble {
class PictureSource;
class TextBlock;
}  // namespace tixo::bubble

namespace tixo::chatroom {

// The message field: 3 to 6 lines on the desktop (1 to 6 on phones), the
// hint "바른 말, 고운 말", Enter and the input method handed to the room.
class ChatInputField : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ChatInputField(QWidget* parent = nullptr);

  // The key press, before the field sees it: true when the room took it.
  std::function<bool(QKeyEvent*)> onKey;
  // The input method's composition: the text with the syllable being
  // composed, the composing range (-1, -1 when none) and the caret.
  std::function<void(const QString& text, int start, int end, int caret)> onComposing;
  // The desktop menu's "파일 붙여넣기".
  std::function<void()> onPasteFiles;

  // The text as the room sets it, without the change handler.
  void replaceText(const QString& text, int caret);
  bool isReplacing() const { return replacing_; }
  void setTextSize(qreal pixelSize);
  // The field's height for its lines, within its line bounds.
  int fittedHeight() const;
  int minLines() const;
  static constexpr int kMaxLines = 6;

 Q_SIGNALS:
  void heightChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool replacing_ = false;
};

class ChatInputBar : public QWidget {
  Q_OBJECT
 public:
  explicit ChatInputBar(QWidget* parent = nullptr);

  ChatInputField* field() const { return field_; }
  QToolButton* attachButton() const { return attach_; }
  QToolButton* sendButton() const { return send_; }
  QToolButton* clearButton() const { return clear_; }
  QToolButton* emoticonButton() const { return emoticon_; }
  void setEmoticonOpen(bool open);

  std::function<void()> onAttach;
  std::function<void()> onSend;
  std::function<void()> onClear;
  std::function<void()> onEmoticon;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeClear();

  QWidget* box_ = nullptr;
  ChatInputField* field_ = nullptr;
  QToolButton* attach_ = nullptr;
  QToolButton* send_ = nullptr;
  QToolButton* clear_ = nullptr;
  QToolButton* emoticon_ = nullptr;
};

// The strip naming the message being answered, over the input bar.
class ChatReplyStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ChatReplyStrip(bubble::PictureSource* pictures, QWidget* parent = nullptr);
  ~ChatReplyStrip() override;

  // The answered message, its sender line, and the picture shown: the first
  // image's 128-wide thumbnail, else the sender's picture.
  void setReply(const ChatMessagePtr& message, const QString& senderLine, const QString& pictureAddress,
                bool pictureIsImage);
  const QString& text() const { return text_; }
  const QString& senderLine() const { return senderLine_; }
  QRectF closeRect() const;
  QRectF pictureRect() const;

  std::function<void()> onClose;
  std::function<void()> onPictureTap;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPointer<bubble::PictureSource> pictures_;
  ChatMessagePtr message_;
  QString text_;
  QString senderLine_;
  QString picture_;
  bool pictureIsImage_ = false;
};

// The search bar under the header: the field, its clear or calendar
// button, and the close button.
class ChatSearchBar : public QWidget {
  Q_OBJECT
 public:
  explicit ChatSearchBar(QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QToolButton* trailingButton() const { return trailing_; }
  QToolButton* closeButton() const { return close_; }
  void setGround(const QColor& color);
  // The trailing button: a clear cross while the field holds text, the
  // whole-room calendar otherwise.
  void updateTrailing();

  std::function<void(const QString&)> onTextChanged;
  std::function<void()> onClearText;
  std::function<void()> onCalendar;
  std::function<void()> onClose;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* field_ = nullptr;
  QToolButton* trailing_ = nullptr;
  QToolButton* close_ = nullptr;
  QColor ground_;
};

// The row that replaces the input while there are search hits.
class ChatSearchNavigation : public QWidget {
  Q_OBJECT
 public:
  explicit ChatSearchNavigation(QWidget* parent = nullptr);
  // index 0-based (-1 none), the hits' count and the current hit's date.
  void setPosition(int index, int count, const QString& date);
  QToolButton* positionButton() const { return position_; }
  QToolButton* dateButton() const { return date_; }
  QToolButton* olderButton() const { return older_; }
  QToolButton* newerButton() const { return newer_; }

  std::function<void()> onOlder;
  std::function<void()> onNewer;
  std::function<void()> onCalendar;

 private:
  QToolButton* position_ = nullptr;
  QToolButton* date_ = nullptr;
  QToolButton* older_ = nullptr;
  QToolButton* newer_ = nullptr;
};

// The notice-only comment: 36 high with rounded top corners and a chat
// icon above a teacher's input, 48 high and alone for everyone else.
class ChatNoticeStrip : public QWidget {
  Q_OBJECT
 public:
  ChatNoticeStrip(bool withIcon, QWidget* parent = nullptr);
  void setComment(const QString& text);
  void setGround(const QColor& color);
  const QString& comment() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool withIcon_;
  QString text_;
  QColor ground_;
};

}  // namespace tixo::chatroom
