#pragma once
// The full-window sheet of a ringing call in the phone layout: the kind of
// call, the caller's picture and name, and the two round buttons that take
// or refuse it. It covers the whole window it is given (and stays above
// what the window gains later) until its owner deletes it; it only reports
// the taps.

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace tixo::platform {

// The sheet's object name, for what must keep it on top and for walks.
inline constexpr char kIncomingCallSheetName[] = "incoming_call_sheet";

struct IncomingCallLook {
  QString callerName;
  bool video = false;
  QString kindText;     // "영상통화 요청이 왔습니다." and the like
  QString acceptText;   // under the accept button
  QString declineText;  // under the decline button
  // The caller's picture, taken over by the sheet; null draws the caller's
  // initial on a round plate.
  QWidget* picture = nullptr;
};

class IncomingCallSheet : public QWidget {
  Q_OBJECT
 public:
  IncomingCallSheet(QWidget* window, IncomingCallLook look);

  // The side of the round picture and of the two buttons, in pixels.
  static constexpr int kPictureSide = 132;
  static constexpr int kButtonSide = 72;

  const IncomingCallLook& look() const { return look_; }
  QPushButton* acceptButton() const { return accept_; }
  QPushButton* declineButton() const { return decline_; }

 Q_SIGNALS:
  void accepted();
  void declined();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* buttonColumn(QPushButton* button, const QString& text, const char* name);

  IncomingCallLook look_;
  QPointer<QWidget> window_;
  QPushButton* accept_ = nullptr;
  QPushButton* decline_ = nullptr;
};

// A round button whose face is a handset (a video camera for a video
// call's accept), drawn rather than read from a file.
class CallActionButton : public QPushButton {
  Q_OBJECT
 public:
  enum class Glyph { handset, hangUp, camera };
  CallActionButton(Glyph glyph, QColor face, QWidget* parent = nullptr);
  Glyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor face_;
};

// The missed-call notice the sheet leaves when a call rang out: one line at
// the top of the window ("부재중 전화" and the caller's name) until tapped.
class MissedCallNotice : public QWidget {
  Q_OBJECT
 public:
  MissedCallNotice(QWidget* window, const QString& title, const QString& callerName);
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void place();
  QPointer<QWidget> window_;
  QString title_;
  QString callerName_;
};

}  // namespace tixo::platform
