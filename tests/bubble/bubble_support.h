#pragma once
// Bubbles on the offscreen platform: messages of every kind, a list model
// over them, pictures served from memory (or failing, or never arriving),
// the logged-in member "7", and pictures saved beside the test program
// ("screens/") to be looked at.

#include "bubble/bubble_inputs.h"
#include "bubble/bubble_layout.h"
#include "bubble/bubble_media.h"
#include "chatroom/chat_room_list_view.h"
#include "models/model_chat_message.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace bubble_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kRoom = QStringLiteral("900");
inline const QString kGroup = QStringLiteral("G1");

// A text message; mine when usercode is kMe. utctime is UTC.
ChatMessagePtr text(const QString& code, const QString& usercode, const QString& body,
                    const QString& utctime = QStringLiteral("2024-04-30 01:00:00.000Z"));
// A message with one attachment of a kind ("IMAGE" entries get "file",
// "thumb_w128", "thumb_w256" and "infomation" with the extension).
void attach(const ChatMessagePtr& message, const QString& kind, const QString& address,
            const QString& extension = QStringLiteral("png"));
// A link preview record.
tixo::Json link(const QString& title, const QString& description, const QString& homepage,
                const QString& thumbimage, std::optional<int> edgeAlpha = std::nullopt);

// Pictures from memory: an address maps to a picture, "fail:" addresses
// fail, unknown addresses stay loading.
class MemoryPictures : public tixo::bubble::PictureSource {
  Q_OBJECT
 public:
  Picture picture(const QString& address) override;
  Picture svg(const QString& address, int side) override;
  Picture movieFrame(const QString& address) override { return picture(address); }
  void resolveCachedFile(const ChatMessagePtr&, const QString&) override {}
  void serve(const QString& address, const QImage& image);
  QHash<QString, QImage> images;
  QStringList asked;
};

// The rows of a list of messages (newest first), for the list view.
class MessagesModel : public QAbstractListModel {
  Q_OBJECT
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void setMessages(ChatMessageList messages);
  void prepend(const ChatMessagePtr& message);  // a newer message
  void appendOlder(const ChatMessageList& older);
  ChatMessageList messages;
};

// A picture of one colour.
QImage solid(int width, int height, QRgb color);

// The mean colour of an area of a picture.
QColor meanColor(const QImage& image, const QRect& area);

// Saves the widget's picture as screens/<name>.png beside the test program.
QImage save(QWidget* widget, const QString& name);

// The base of every bubble test: the logged-in member, the pool users.
class BubbleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The bubble of a message as the room would build it at a width (the
  // message's neighbours given).
  tixo::bubble::VekoChatBubble bubbleOf(const ChatMessageList& newestFirst, int index, double width);
  tixo::bubble::CallbacksPtr callbacks();

  std::shared_ptr<tixo::bubble::VekoChatBubbleCallbacks> recorded;
  QStringList calls;  // "name:code"
};

}  // namespace bubble_test
