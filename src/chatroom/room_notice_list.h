#pragma once
// The room's notice list ("공지 목록", VekoArticleListView) and the article
// sheet (VekoArticleView).
//
// The list works on the room's own notice list: it refills it from the
// server's notices (posted ones first, the last posted one at the front)
// and shows one card (VekoArticleItem) per notice: the author, the time,
// "[공지]" for a posted notice, the first 100 characters and the picture.
// A card's menu copies, shares, posts again, takes down or deletes the
// notice; a change is written to the server, announced to the room's
// members and the list reloads.
//
// The sheet shows one article in full: a message's whole text (the room's
// "전체보기") or a notice's details (a card's tap), with the same menu; it
// announces a notice change only when it was given the room's chat data.

#include "models/model_veko_chat_data.h"
#include "state/room_notice_rules.h"
#include "widgets/room_routes.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tixo::chatroom {

class NoticeLocalCopy;

// The notice actions both screens share.
namespace article_actions {
// Writes the new state ("Y", "N", "D") of a notice; the server's records,
// empty on any failure.
QCoro::Task<QList<tixo::Json>> setChatNotify(QString roomcode, QString msgcode, QString articlecode,
                                             QString state);
// Announces the first record to the room's members under the state's task
// code; nothing without a room or a record.
void announce(const VekoChatDataPtr& chatData, const QList<tixo::Json>& answer, const QString& state);
void copyText(const QString& text);
// The text to the clipboard and the share path; with a picture, the picture
// too (saved into the temporary folder when it reads as a picture).
QCoro::Task<> share(QString text, QString image, QString authorName);
}  // namespace article_actions

class VekoArticleItem;

class VekoArticleListView : public QWidget {
  Q_OBJECT
 public:
  VekoArticleListView(VekoChatDataPtr chatData, NoticeListPtr noticeList, QWidget* parent = nullptr);
  // "chatData", "noticeList" (NoticeListPtr); the title is always "공지 목록".
  static QWidget* fromArgs(const tixo::routes::ArticleListArgs& args);

  // Reloads the notices and rebuilds the cards.
  QCoro::Task<> updateAricleView(QString reason);
  const NoticeListPtr& noticeList() const { return noticeList_; }
  QList<VekoArticleItem*> cards() const;
  const VekoChatDataPtr& chatData() const { return chatData_; }

 private:
  void rebuildRows();

  VekoChatDataPtr chatData_;
  NoticeListPtr noticeList_;
  QVBoxLayout* rows_ = nullptr;
};

class VekoArticleItem : public QWidget {
  Q_OBJECT
 public:
  VekoArticleItem(NoticeEntry entry, VekoArticleListView* list, QWidget* parent = nullptr);

  const NoticeEntry& entry() const { return entry_; }
  bool isActive() const { return active_; }
  QList<ArticleMenuRow> menuRows() const;
  // A chosen menu value ("copy", "share", "set_notification", ...).
  QCoro::Task<> choose(QString value);
  // Opens the article sheet with the notice's details.
  void openDetails();
  // A tap on the picture at an x of the window.
  void tapImage(qreal windowX);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  NoticeEntry entry_;
  QPointer<VekoArticleListView> list_;
  bool active_;
  NoticeLocalCopy* copy_;
};

class VekoArticleView : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    Articletype type = Articletype::message;
    NoticeEntry entry;  // notification mode; contents.time for a message's time
    QString text;
    UserPtr author;
    VekoChatDataPtr chatDriver;
    QString titlelabel = QStringLiteral("전체보기");
  };
  explicit VekoArticleView(Args args, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::ArticleDetailArgs& args);

  const Args& args() const { return args_; }
  QList<ArticleMenuRow> menuRows() const;
  QCoro::Task<> choose(QString value);
  bool showsMarkdown() const { return markdown_; }

 private:
  Args args_;
  bool markdown_ = false;
  NoticeLocalCopy* copy_;
};

// Opens the article sheet over the current screen (the room's "전체보기"):
// a bottom sheet that a downward drag closes only when isExitDragDown.
void openArticleView(VekoArticleView::Args args, bool isExitDragDown = true);

}  // namespace tixo::chatroom
