#pragma once
// BoxResponseInformationWidget of the portfolio page: the fold-out panel
// "응답 정보" above the pages of one response. Opened, it shows the title
// ("[" + responder + "] " + the response's box title, nothing after the
// bracket when the response has no box link), the responder with the
// profile picture, the submission date (the response's last modification)
// and the description of the document open in the box holder: rendered as
// Markdown in a box 256 high when the portfolio's Markdown check says so,
// else in a disabled text field of 3 to 10 lines ("내용 없음..." when empty).
//
// It starts closed; a tap on the header opens or closes it. It follows every
// notification of BOX_INTERFACE_PROVIDER and changes no data.

#include "box/model/model_box_user_response.h"
#include "models/model_user.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class VekoMarkdownView;

namespace tixo::records::portfolio {

class BoxResponseInformationWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kHeaderHeight = 41.8;
  static constexpr int kMarkdownHeight = 256;

  explicit BoxResponseInformationWidget(BoxUserResponsePtr response, QWidget* parent = nullptr);
  ~BoxResponseInformationWidget() override;

  // Recomputes the responder, the name, the date and the title; with
  // redraw the panel shows them.
  void refresh(bool redraw = true);
  bool isOpen() const { return open_; }
  // The header's tap.
  void toggle();

  const QString& title() const { return title_; }
  const QString& responderName() const { return responderName_; }
  const QString& submissionText() const { return submissionText_; }
  // The description's view: one of the two is set while the panel is open.
  VekoMarkdownView* markdownView() const { return markdown_; }
  QPlainTextEdit* plainView() const { return plain_; }
  QRectF headerRect() const;
  // The header alone while closed; opened, the header and the whole body
  // (a host that gives less makes the body scroll).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void redrawBody();

  BoxUserResponsePtr response_;
  UserPtr responder_;
  QString responderName_;
  QString submissionText_;
  QString title_;
  QString shownDescription_;
  QString shownPictureOf_;
  bool open_ = false;
  QScrollArea* scroll_ = nullptr;
  QLabel* titleText_ = nullptr;
  QLabel* nameText_ = nullptr;
  QLabel* dateText_ = nullptr;
  QWidget* picture_ = nullptr;
  QWidget* pictureHolder_ = nullptr;
  QWidget* descHolder_ = nullptr;
  VekoMarkdownView* markdown_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
};

}  // namespace tixo::records::portfolio
