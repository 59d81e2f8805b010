#pragma once
// AnnouncementDetailView: one post of a school board, opened from its row.
//
// The post's page is read as the boards are (bounded, capped, parsed on a
// worker). It shows the post's title, its date (and writer, where the group
// shows writers), its body in the safe HTML view, which runs no script and
// loads nothing but the pictures of the school's own site, and its
// attachments. An attachment is fetched through the download cache and saved
// under its safe name in the documents folder; a PDF then opens in the PDF
// viewer, an executable or script kind is only shown in its folder, anything
// else goes to its default application. A page that cannot be had shows
// "정보가 없습니다." with a retry button.
//
// Navigator screen "AnnouncementDetailView" (AnnouncementDetailArgs,
// announcement_routes.h).

#include "announcements/announcement_routes.h"
#include "announcements/board_parse.h"
#include "announcements/site_family.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace tixo::widgets {
class SafeHtmlView;
}

namespace tixo::announcements {

// The name an attachment is saved under: its safe base name, with the
// extension of its address's last segment when the shown name has none.
QString attachmentSaveName(const Attachment& attachment);

class AnnouncementDetailView : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromArgs(const tixo::routes::AnnouncementDetailArgs& args);
  AnnouncementDetailView(BoardRow row, DetailSelectors selectors, QString boardLabel, bool showWriter,
                         QWidget* parent = nullptr);

  bool loading() const { return loading_; }
  bool showsNoInfo() const;
  const DetailPage& page() const { return page_; }
  tixo::widgets::SafeHtmlView* body() const { return body_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* metaLabel() const { return meta_; }
  QPushButton* retryButton() const { return retry_; }
  const QList<QPushButton*>& attachmentButtons() const { return attachmentButtons_; }

  // Reads the post's page again (the retry button).
  void reload();
  // What a tap on the attachment does; ends when it was handed on.
  QCoro::Task<> openAttachment(int index);

 Q_SIGNALS:
  void loaded();
  // The saved copy of an attachment that was handed on (viewer, folder or
  // application).
  void attachmentHandled(const QString& path);

 private:
  QCoro::Task<> load();
  void present();

  BoardRow row_;
  DetailSelectors selectors_;
  bool showWriter_;
  DetailPage page_;
  bool loading_ = false;
  bool failed_ = false;
  bool opening_ = false;

  QStackedLayout* stack_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* meta_ = nullptr;
  tixo::widgets::SafeHtmlView* body_ = nullptr;
  QWidget* attachmentsBox_ = nullptr;
  QVBoxLayout* attachmentsColumn_ = nullptr;
  QList<QPushButton*> attachmentButtons_;
  QPushButton* retry_ = nullptr;
};

}  // namespace tixo::announcements
