#pragma once
// The two fold-out panels beside the page of the box screens:
//
//   BoxDocumentInformationForm  the open document of the box holder: title,
//       creator, creation and modification dates and description. In the
//       editor and the form write view the title and a plain description
//       are edited in place (into the open document only: no notification,
//       no undo; they travel with the next save or send); in view mode both
//       are read only and a Markdown description shows formatted.
//   BoxResponseInformationWidget  one receiver's answer: "[name] title",
//       the responder, the submission date and the box's description.
//
// Both follow every notification of BOX_INTERFACE_PROVIDER while they are
// shown. A document panel shown with no document open gives the holder an
// empty one first.

#include "box/model/model_box_user_response.h"
#include "models/model_user.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BOX_INTERFACE_PROVIDER;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class VekoMarkdownView;

struct BoxDocumentInformationFormOptions {
  QString label;                    // the heading; "문서 정보" when empty
  bool isFromView = false;          // read only
  bool isFormBox = false;           // the form write view
  std::optional<double> height;     // the folded bar's height
  std::optional<QMargins> padding;  // of the rows; 16 left and right without
  double hostHeight = 800;          // the host's height limit
};

class BoxDocumentInformationForm : public QWidget {
  Q_OBJECT
 public:
  using Options = BoxDocumentInformationFormOptions;

  explicit BoxDocumentInformationForm(Options options, QWidget* parent = nullptr);
  ~BoxDocumentInformationForm() override;

  // The host changes the heading and the mode as it rebuilds.
  void setOptions(Options options);
  const Options& options() const { return options_; }

  // Recomputes the creator and the dates; with redraw the panel shows them.
  void refresh(bool redraw = true);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

  QString heading() const;
  const QString& authorName() const { return authorName_; }
  const QString& creationText() const { return creationText_; }
  const QString& modificationText() const { return modificationText_; }
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* descriptionField() const { return desc_; }
  VekoMarkdownView* markdownView() const { return markdown_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void redrawFields();
  QRectF barRect() const;

  Options options_;
  BOX_INTERFACE_PROVIDER& holder_;
  UserPtr author_;
  QString authorName_;
  QString creationText_;
  QString modificationText_;
  bool expanded_ = false;
  QVBoxLayout* column_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* creator_ = nullptr;
  QWidget* creatorPicture_ = nullptr;
  QLineEdit* created_ = nullptr;
  QLineEdit* modified_ = nullptr;
  QPlainTextEdit* desc_ = nullptr;
  VekoMarkdownView* markdown_ = nullptr;
  QWidget* descBox_ = nullptr;
  QString shownPictureOf_;
  bool showingDocument_ = false;
};

class BoxResponseInformationWidget : public QWidget {
  Q_OBJECT
 public:
  BoxResponseInformationWidget(BoxUserResponsePtr response, double hostHeight = 800,
                               QWidget* parent = nullptr);
  ~BoxResponseInformationWidget() override;

  void refresh(bool redraw = true);
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

  const QString& heading() const { return heading_; }
  const QString& responderName() const { return responderName_; }
  const QString& submissionText() const { return submissionText_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();

  BoxUserResponsePtr response_;
  double hostHeight_;
  BOX_INTERFACE_PROVIDER& holder_;
  UserPtr responder_;
  QString heading_;
  QString responderName_;
  QString submissionText_;
  bool expanded_ = false;
  QWidget* content_ = nullptr;
  QLabel* headingText_ = nullptr;
  QLabel* responder_Text_ = nullptr;
  QLabel* submitted_ = nullptr;
  QWidget* desc_ = nullptr;
};
