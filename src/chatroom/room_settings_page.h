#pragma once
// ChatInterfaceSettingPage: the settings page of one chat room. Top to
// bottom: the room's picture and title (editable for those who may edit
// the room), the invitation entry, the room's pictures, videos and
// documents as strips, the background colour, two switches for teachers
// (notice-only room, "우리의 방") and the leave button at the bottom.
//
// Every change goes to the server first; the room in memory changes, and
// the check mark shows, only once the server has answered. Without an
// answer the page puts the switch or the fields back and says so.
//
// The room screen opens it with openRoomSettings() (its header's settings
// button) and waits for it to close; the page is registered with the
// navigator as "ChatInterfaceSettingPage".

#include "chatroom/room_media_open.h"
#include "chatroom/room_media_strips.h"
#include "chatroom/room_pages.h"
#include "models/model_veko_chat_data.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class VekoChatInterfaceState;

namespace tixo::chatroom {

struct SettingsPageArgs {
  VekoChatDataPtr chatData;
  MediaItems images = std::make_shared<QList<tixo::Json>>();
  MediaItems videos = std::make_shared<QList<tixo::Json>>();
  MediaItems documents = std::make_shared<QList<tixo::Json>>();
  bool isPrivate = false;
};

class ChatInterfaceSettingPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChatInterfaceSettingPage(SettingsPageArgs args, QWidget* parent = nullptr);
  ~ChatInterfaceSettingPage() override;

  // The navigator's factory (RoomSettingsArgs, room_routes.h).
  static QWidget* fromArgs(const tixo::routes::RoomSettingsArgs& args);

  // --- what the page decided at opening ---
  bool canEditRoom() const { return canEditRoom_; }
  bool isPublicRoom() const { return isPublicRoom_; }
  bool isPersonalRoom() const { return isPersonalRoom_; }
  bool isEditMode() const { return isEditMode_; }
  bool isNoticeOnly() const { return isNoticeOnly_; }
  bool isOpeningAttachment() const { return isOpeningAttachment_; }
  RoomMainPtr room() const;

  // --- the operations (also the controls' actions) ---
  // The notice-only switch: moves at once, back when the server gives no
  // answer.
  QCoro::Task<> setAnnouncementRoom(bool on);
  // The "우리의 방" switch: follows the room once the server has answered.
  QCoro::Task<> setPublicRoomType(bool on);
  // A colour of the picker: the open room takes it at once.
  void selectColor(int index);
  // The "편집하기" / "적용하기" button.
  QCoro::Task<> setRoomInfomation();
  void updateImageBuffer(const QString& path);
  void updateRoomNameBuffer(const QString& text);
  // Picks a picture for the room (edit mode).
  QCoro::Task<> pickImage();
  // The leave button: the explanation, or the question and the leave.
  QCoro::Task<> leaveChatRoom();
  // A video (desktop) or a document of the strips.
  QCoro::Task<> openAttachmentData(tixo::Json item);
  // The strips scrolled to their ends (after the first frame).
  void update();

  MediaStrip* strip(StripKind kind) const;
  QLineEdit* titleField() const { return titleField_; }

 Q_SIGNALS:
  // The page asked to close itself (leave, close button).
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildContent();
  QWidget* buildImageAndTitle();
  QWidget* buildBottomBar();
  QCoro::Task<> announcePresence();
  void closePage();

  SettingsPageArgs args_;
  bool canEditRoom_ = false;
  bool isEditMode_ = false;
  bool isNoticeOnly_ = false;
  bool isGroupAdmin_ = false;
  bool isPublicRoom_ = false;
  bool isPersonalRoom_ = false;
  bool isOpeningAttachment_ = false;
  bool announced_ = false;
  std::optional<QString> roomImageBuffer_;
  std::optional<QString> roomNameBuffer_;
  // The title item's own state, kept across rebuilds.
  QString titleText_;
  std::optional<QString> pickedImage_;
  bool isPicking_ = false;

  QVBoxLayout* column_;
  QScrollArea* scroll_ = nullptr;
  QPointer<QLineEdit> titleField_;
  QPointer<MediaStrip> imageStrip_;
  QPointer<MediaStrip> videoStrip_;
  QPointer<MediaStrip> documentStrip_;
  int stripOffsets_[3] = {-1, -1, -1};
  // The width the document cards were sized for.
  int builtWidth_ = 0;
};

}  // namespace tixo::chatroom
