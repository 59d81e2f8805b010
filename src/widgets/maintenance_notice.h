#pragma once
// UnderMaintenance: the operators' notice of a maintenance or a new version,
// as a card with the notice's title, the product line, a picture, the main
// and the information texts and up to three links. Shown either as the
// content of a dialog (popup mode: the notice's "showtype" is "POPUP"),
// which then also carries the "그만 보기" (stop showing) check box, or as a
// full page, which has a white page bar with a close button only when the
// notice may be closed.
//
// Every text of the notice comes from the server and is shown as plain text.
// Links open with the system only when they are http or https addresses.

#include "foundation/json.h"
#include "widgets/shell_routes.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tixo::widgets::maintenance_notice {

// The defaults of a notice that lacks the member.
QString defaultDescription();
QString defaultInformation();

// Opens an address with the system; tests install a recorder. An empty
// function restores the default (QDesktopServices).
struct Hooks {
  std::function<bool(const QUrl& url)> openUrl;
};
Hooks& hooks();
void resetHooks();

// The address a link opens: the formatted value when it is an http or
// https address with a host, else nothing.
std::optional<QUrl> linkTarget(const QString& value);

}  // namespace tixo::widgets::maintenance_notice

class UnderMaintenance : public QWidget {
  Q_OBJECT
 public:
  // data: the status answer body (the notice is its member "data"); none
  // leaves every text empty, no links and the popup mode off.
  UnderMaintenance(std::optional<tixo::Json> data, bool enableExit, QWidget* parent = nullptr);

  // The screen factory of "UnderMaintenance": {data (JSON text), enableExit}.
  static QWidget* fromArgs(const tixo::routes::MaintenanceArgs& args);

  // The name of the link object's first member / its value as text; "" for
  // an empty object (or anything that is not an object).
  static QString getLinkKey(const tixo::Json& link);
  static QString getLinkValue(const tixo::Json& link);

  // --- state ---
  bool enableExit() const { return enableExit_; }
  bool popupMode() const { return popupMode_; }
  const QString& code() const { return code_; }
  const QString& showtype() const { return showtype_; }
  const QString& title() const { return title_; }
  const QString& description() const { return description_; }
  const QString& image() const { return image_; }
  const QString& information() const { return information_; }
  const std::optional<tixo::Json>& link(int n) const;  // n = 1, 2, 3
  bool noMoreShow() const { return noMoreShow_; }

  // --- what is shown (null when absent) ---
  QPushButton* closeButton() const { return closeButton_; }
  QCheckBox* noMoreShowBox() const { return noMoreShowBox_; }
  QWidget* pictureWidget() const { return picture_; }
  // The picture is the built-in school picture (an empty "image").
  bool showsDefaultPicture() const { return defaultPicture_; }
  QLabel* informationLabel() const { return informationLabel_; }
  QList<QPushButton*> linkButtons() const { return linkButtons_; }

  // Changes the stop-showing box: every earlier stop-showing flag goes, then
  // this notice's flag flips and is stored under (showtype, code).
  void toggleNoMoreShow();

 Q_SIGNALS:
  // The close button was pressed (the dialog closes on it; a page closes
  // itself through the navigator).
  void closeRequested();

 private:
  void readNotice(const tixo::Json& notice);
  void applyOverrideInformations();
  QWidget* buildCard();
  void openLink(int n);

  std::optional<tixo::Json> data_;
  bool enableExit_;
  bool popupMode_ = false;
  QString code_;
  QString showtype_;
  QString title_;
  QString description_;
  QString image_;
  QString information_;
  std::optional<tixo::Json> overrideInformations_;
  std::optional<tixo::Json> links_[3];
  bool noMoreShow_ = false;

  QPushButton* closeButton_ = nullptr;
  QCheckBox* noMoreShowBox_ = nullptr;
  QWidget* picture_ = nullptr;
  bool defaultPicture_ = false;
  QLabel* informationLabel_ = nullptr;
  QList<QPushButton*> linkButtons_;
};

// The dialog that holds a notice in popup mode. Over a window it is a layer
// inside that window: a dimmed ground over all of it and the card centred,
// following the window's size. A tap outside never closes it; without
// enableExit nothing but the end of the program does (no close button,
// Escape ignored). Without a parent it is a frameless window of its own.
class UnderMaintenanceDialog : public QDialog {
  Q_OBJECT
 public:
  UnderMaintenanceDialog(const tixo::Json& body, bool enableExit, QWidget* parent = nullptr);
  UnderMaintenance* notice() const { return notice_; }

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The card's height within the room given.
  int wantedHeight(int room) const;
  void fitToParent();

  UnderMaintenance* notice_;
  bool enableExit_;
};

namespace tixo::widgets::maintenance_notice {
// Opens the dialog inside the context's window (without waiting for it);
// the dialog deletes itself when closed.
UnderMaintenanceDialog* showDialog(QWidget* context, const tixo::Json& body, bool enableExit);
}  // namespace tixo::widgets::maintenance_notice
