// The demo school's rooms as a client fetches them: the class room with a
// week of talk (replies, pictures, home letters) and the one-to-one room,
// their attachments served whole, and all of it visible to a member (none
// of it before the member joined).

#include "two_clients_support.h"

#include "api/download_to_file.h"
#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "foundation/date_time.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "state/veko_interface_provider.h"

#include "support/wait.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace two_clients;

namespace {

// Signs in as the demo teacher, fetches all messages in one call and sorts them by room, then
// downloads samples of what they carry. The totals are lower bounds, so the demo data may grow
// without breaking the test.
TEST(DemoRooms, TheClassRoomHoldsAWeekOfTalkWithRepliesAndAttachments) {
  QTemporaryDir data;
  // The directory is declared before the service that works in it, so it is removed only after the
  // service is gone.
  DemoService service(data.path());
  ASSERT_TRUE(service.started()) << service.diagnostics();
  pointClientAt(service);
  std::string error;
  SignedIn signedIn;
  const QString signInError = logInByEmail(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234"),
                                           QStringLiteral("demo rooms"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const UserPtr account = signedIn.account;
  const UserPtr teacher = signedIn.member;
  ASSERT_TRUE(teacher);
  // An empty string means success, otherwise it holds the error. The room lists below are read
  // from the shared provider after this load.
  ASSERT_EQ(signInAndLoad(teacher, account, signedIn.groups), QString());

  RoomMainPtr classRoom;
  RoomMainPtr personal;
  // A room that is not found leaves its pointer null, which the assertion after both loops catches
  // before anything uses it.
  for (const RoomMainPtr& r : *VEKO_INTERFACE_INSTANCE().roomStructure.publicRooms)
    if (r->roomName == QStringLiteral("2학년 3반")) classRoom = r;
  for (const RoomMainPtr& r : *VEKO_INTERFACE_INSTANCE().roomStructure.personalRooms)
    if (r->privateType == QLatin1String("3")) personal = r;
  ASSERT_TRUE(classRoom && personal);

  tixo::api::HttpChatHelper chat;
  const auto all =
      runStep(chat.getChat(QStringLiteral("0"), teacher->userCode, true, false, false, false), &error);
  ASSERT_TRUE(all) << error;
  int inClass = 0, inPersonal = 0, replies = 0;
  QSet<QString> days;
  QStringList pictures;
  QStringList documents;
  QHash<QString, tixo::DateTime> latest;  // per room: times rise with the codes
  for (const ChatMessagePtr& m : *all) {
    const auto t = tixo::DateTime::tryParse(QStringView(m->utctime()));
    ASSERT_TRUE(t);
    // A room's first message has nothing to compare with. Equal times pass, since only an earlier
    // time than the one before it fails.
    if (latest.contains(m->roomcode)) {
      EXPECT_FALSE(t->isBefore(latest.value(m->roomcode))) << m->code.toStdString();
    }
    latest.insert(m->roomcode, *t);
    if (m->roomcode == classRoom->roomCode) {
      ++inClass;
      // Days are counted in local time: messages at 23:30 and 00:30 fall on two days, while many
      // on one day add a single entry to the set.
      const auto f = t->toLocal().fields();
      days.insert(QStringLiteral("%1-%2-%3").arg(f.year).arg(f.month).arg(f.day));
    }
    if (m->roomcode == personal->roomCode) ++inPersonal;
    // Replies and attachments are counted over all fetched messages, not just those of the class
    // room.
    if (!m->extras().parent.isEmpty()) ++replies;
    for (const tixo::Json& a : m->extras().attachedImages)
      pictures.append(QString::fromStdString(a.value("file", "")));
    for (const tixo::Json& a : m->extras().attachedDocuments)
      documents.append(QString::fromStdString(a.value("file", "")));
    // Nothing from before the member joined.
    EXPECT_FALSE(
        m->insertDate.isBefore((m->roomcode == classRoom->roomCode ? classRoom : personal)->joiningDate))
        << m->code.toStdString();
  }
  EXPECT_GE(inClass, 300);
  EXPECT_GE(days.size(), 4);
  EXPECT_GE(inPersonal, 8);
  EXPECT_GE(replies, 10);
  // These must stop the test, because first() below needs a list that is not empty.
  ASSERT_GE(pictures.size(), 5);
  ASSERT_GE(documents.size(), 5);

  // The attachments are there to fetch.
  QTemporaryDir downloads;
  // One picture and one document stand for the rest.
  for (const QString& address : {pictures.first(), documents.first()}) {
    const auto fetched =
        runStep(tixo::api::downloadToTemporaryFile(QUrl(address), downloads.path(), {}), &error);
    // The result is empty when the step itself failed, so it is tested before its ok flag is read.
    ASSERT_TRUE(fetched && fetched->ok) << error << " " << address.toStdString();
    EXPECT_GT(fetched->bytes, 0);
  }
  QFile picture(
      runStep(tixo::api::downloadToTemporaryFile(QUrl(pictures.first()), downloads.path(), {}), &error)
          ->temporaryPath);
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  // A PNG file opens with the byte 0x89 followed by the letters PNG, so an error page served in
  // its place would fail here.
  EXPECT_TRUE(picture.readAll().startsWith("\x89PNG"));
}

}  // namespace
