/*
 * Supplies the messages, pictures, list rows and signed-in member that the bubble tests run on.
 * BubbleTest::SetUp fills the shared interface holder with users and a group and turns bubble
 * callbacks into entries in calls. bubbleOf then passes those callbacks and the user pool to the
 * room's own builder, so SetUp has to run first. MessagesModel and MemoryPictures stand behind a
 * list view and announce their changes through Qt signals.
 */
#include "bubble_support.h"

#include "chatroom/chat_room_items.h"
#include "chatroom/chat_room_list_model.h"
#include "models/model_group.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace bubble_test {

ChatMessagePtr text(const QString& code, const QString& usercode, const QString& body,
                    const QString& utctime) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{.code = code,
                                                         .roomcode = kRoom,
                                                         .usercode = usercode,
                                                         .username = QStringLiteral("u") + usercode,
                                                         .message = body,
                                                         .utctime = utctime});
}

void attach(const ChatMessagePtr& message, const QString& kind, const QString& address,
            const QString& extension) {
  tixo::Json entry{{"content_type", kind.toStdString()},
                   {"file", address.toStdString()},
                   {"filename", ("stored." + extension).toStdString()},
                   {"msgcode", message->code.toStdString()},
                   {"infomation",
                    {{"content_type", kind.toStdString()},
                     {"filename", ("첨부." + extension).toStdString()},
                     {"extension", extension.toStdString()},
                     {"identifier", "sorvani"},
                     {"filesize", 1234}}}};
  // Only images get thumbnail addresses. The "#128" and "#256" endings make them differ from the
  // full address, and MemoryPictures looks addresses up exactly, so serving the plain address does
  // not serve these.
  if (kind == QLatin1String("IMAGE")) {
    entry["thumb_w128"] = (address + "#128").toStdString();
    entry["thumb_w256"] = (address + "#256").toStdString();
  }
  message->attachmentsOfKind(kind).push_back(entry);
}

tixo::Json link(const QString& title, const QString& description, const QString& homepage,
                const QString& thumbimage, std::optional<int> edgeAlpha) {
  tixo::Json l{{"url", homepage.toStdString()},
               {"homepage", homepage.toStdString()},
               {"title", title.toStdString()},
               {"description", description.toStdString()},
               {"thumbimage", thumbimage.toStdString()}};
  // Without an alpha value the record has no "image" part at all, rather than one with a
  // transparent edge.
  if (edgeAlpha)
    l["image"] = {
        {"width", 640}, {"height", 360}, {"edge", {{"r", 20}, {"g", 120}, {"b", 60}, {"a", *edgeAlpha}}}};
  return l;
}

tixo::bubble::PictureSource::Picture MemoryPictures::picture(const QString& address) {
  // Noted before the answer is chosen, so failing and unknown addresses are recorded too.
  asked << address;
  // Checked before the lookup, so a "fail:" address fails even if a picture was served for it.
  if (address.isEmpty() || address.startsWith(QLatin1String("fail:"))) return {State::failed, {}};
  const auto it = images.constFind(address);
  if (it == images.cend()) return {State::loading, {}};
  return {State::loaded, *it};
}

tixo::bubble::PictureSource::Picture MemoryPictures::svg(const QString& address, int side) {
  Picture p = picture(address);
  // Only a loaded picture is scaled, and its proportions are kept: 400 by 200 at side 100 becomes
  // 100 by 50.
  if (p.state == State::loaded) p.image = p.image.scaled(side, side, Qt::KeepAspectRatio);
  return p;
}

void MemoryPictures::serve(const QString& address, const QImage& image) {
  // Stored before the signal goes out, so a listener that asks again at once gets the loaded
  // picture.
  images.insert(address, image);
  Q_EMIT changed(address);
}

int MessagesModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(messages.size());
}

QVariant MessagesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= messages.size()) return {};
  if (role == ChatRoomListModel::MessageRole) return QVariant::fromValue(messages.at(index.row()));
  if (role == Qt::DisplayRole) return messages.at(index.row())->message;
  return {};
}

void MessagesModel::setMessages(ChatMessageList list) {
  // The list is replaced between the begin and end calls, as Qt requires, so a view drops what it
  // knew about the old rows.
  beginResetModel();
  messages = std::move(list);
  endResetModel();
}

void MessagesModel::prepend(const ChatMessagePtr& message) {
  beginInsertRows(QModelIndex(), 0, 0);
  messages.prepend(message);
  endInsertRows();
}

void MessagesModel::appendOlder(const ChatMessageList& older) {
  // With nothing to add, the last row computed below would come before the first, which is not a
  // valid range for beginInsertRows.
  if (older.isEmpty()) return;
  const int first = int(messages.size());
  // The last row is inclusive: 40 older messages after 60 existing ones are rows 60 to 99.
  beginInsertRows(QModelIndex(), first, first + int(older.size()) - 1);
  messages += older;
  endInsertRows();
}

QImage solid(int width, int height, QRgb color) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // The value is written as a raw premultiplied pixel, so opaque colours come out as given, while
  // translucent ones would have to be premultiplied by the caller.
  image.fill(color);
  return image;
}

QColor meanColor(const QImage& image, const QRect& area) {
  qint64 r = 0, g = 0, b = 0, n = 0;
  // Clipped to the picture so that no pixel outside it is read. If nothing is left, the result is
  // an invalid QColor.
  const QRect a = area.intersected(image.rect());
  for (int y = a.top(); y <= a.bottom(); ++y) {
    for (int x = a.left(); x <= a.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      r += qRed(p);
      g += qGreen(p);
      b += qBlue(p);
      ++n;
    }
  }
  if (n == 0) return {};
  return QColor(int(r / n), int(g / n), int(b / n));
}

QImage save(QWidget* widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  // Lets pending layout and paint work finish, so the picture shows the widget's latest state.
  tixo::test::spinEventLoop();
  const QImage image = widget->grab().toImage();
  image.save(dir + name + QStringLiteral(".png"));
  return image;
}

void BubbleTest::SetUp() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.install();
  auto me = std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = kMe, .userName = QStringLiteral("김선생")});
  holder.userinfo = me;
  // The account and the current user are the same object, so the member "7" is signed in under
  // both.
  holder.accountUser = me;
  auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("타익소 중학교"), QString(), QString(),
                                           false, false);
  holder.userGroups = {group};
  holder.setCurrentGroupInfo(group);
  holder.userPool.append(me);
  holder.userPool.append(std::make_shared<User>(User::Init{
      .groupCode = kGroup, .userCode = QStringLiteral("8"), .userName = QStringLiteral("박하나")}));
  holder.userPool.append(std::make_shared<User>(User::Init{
      .groupCode = kGroup, .userCode = QStringLiteral("9"), .userName = QStringLiteral("최두리")}));
  recorded = std::make_shared<tixo::bubble::VekoChatBubbleCallbacks>();
  // Makes a callback that adds "name:code" to calls, with an empty code for a null message. The
  // name is kept as a bare pointer, which is fine for the string literals passed below.
  const auto note = [this](const char* name) {
    return [this, name](const ChatMessagePtr& m) {
      calls << QString::fromLatin1(name) + u':' + (m ? m->code : QString());
    };
  };
  recorded->onOpenMedia = note("openMedia");
  recorded->onNotice = note("notice");
  recorded->onProfileTap = note("profile");
  recorded->onFullView = note("fullView");
  recorded->onReplyEvent = note("reply");
  recorded->onScrollToParent = note("toParent");
  recorded->onDelete = note("delete");
  recorded->onRetry = note("retry");
  recorded->onUnfocus = note("unfocus");
}

void BubbleTest::TearDown() { tixo::test::spinEventLoop(); }

tixo::bubble::CallbacksPtr BubbleTest::callbacks() { return recorded; }

tixo::bubble::VekoChatBubble BubbleTest::bubbleOf(const ChatMessageList& newestFirst, int index,
                                                  double width) {
  tixo::chatroom::ItemContext context;
  context.screenWidth = width;
  context.callbacks = recorded;
  // Users are looked up in the pool filled by SetUp, which holds "7", "8" and "9" of this group.
  context.pickUser = [](const QString& code) {
    return VEKO_INTERFACE_INSTANCE().PickUserFromPool(kGroup, code, true);
  };
  return tixo::chatroom::builder_MSGI(newestFirst, index, context);
}

}  // namespace bubble_test
