// The chat room's message list with a long history, on the offscreen
// platform: opening the room screen and painting its first screen, then
// scrolling through the whole room one wheel step a frame, and the resident
// memory the list holds afterwards.
//
//   message_list_bench           10,000 messages
//   message_list_bench --smoke   1,000 messages (CI)
//
// The messages mix short and long texts, Korean, emoji, links with preview
// cards, pictures and replies. Pictures are the room's own picture source
// over files in a folder (as the picture cache holds them): decoded on a
// worker thread a little after they are first asked for, so rows grow while
// the list scrolls. Nothing talks to a server: the room's API and
// socket point at closed loopback ports.
//
// Targets (Release): first screen under 100 ms, worst frame under 16 ms,
// memory growth under 50 MB.

#include "bubble/bubble_media.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_view.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/heap_policy.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int kFullMessages = 10'000;
constexpr int kSmokeMessages = 1'000;
constexpr int kWidth = 390;
constexpr int kHeight = 820;
constexpr qreal kWheelStep = 120;
const QString kMe = QStringLiteral("7");
const QString kGroup = QStringLiteral("G1");
const QString kRoom = QStringLiteral("900");

// Resident memory, and the part of it that is the process's own
// (anonymous) rather than pages of mapped files (fonts, libraries).
// The heap's blocks in use besides: on a machine short of memory the
// kernel takes resident pages away (file pages first), and only the heap
// figure still tells what the list holds.
struct Resident {
  double total = 0;
  double own = 0;
  double heap = 0;
};
double heapInUseMb() {
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
  return 0;
#endif
}
Resident resident() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 3) return {};
  const double page = double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  const double total = fields[1].toDouble() * page;
  return {total, total - fields[2].toDouble() * page, heapInUseMb()};
}

// The room's own picture source with files served from a folder instead of
// the network: what the picture cache does once it holds them (a worker
// decodes each at the size a bubble shows it, a bounded table keeps them).
class FolderPictures : public tixo::bubble::NetworkPictureSource {
 public:
  explicit FolderPictures(const QString& folder) {
    for (int i = 0; i < kFiles; ++i) {
      // Photos of a phone's sizes, drawn rather than shot.
      const int w = 800 + (i % 5) * 200;
      const int h = 600 + (i % 7) * 150;
      QImage image(w, h, QImage::Format_RGB32);
      image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
      QPainter p(&image);
      p.setPen(QPen(Qt::white, 12));
      p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
      p.end();
      const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i);
      image.save(path, "JPG", 85);
      files_ << path;
    }
  }

 protected:
  QCoro::Task<std::optional<QString>> localFile(QString address) override {
    co_return files_.at(int(qHash(address) % uint(files_.size())));
  }

 private:
  static constexpr int kFiles = 24;
  QStringList files_;
};

const char* const kLines[] = {
    "좋은 아침입니다. 오늘도 힘내요!",
    "선생님, 오늘 체육복 가져와야 하나요?",
    "네 😀 3교시가 체육이에요.",
    "수학 익힘책 32쪽까지 풀어 오세요. 모르는 문제는 표시해 두고 내일 같이 풀어 봅시다.",
    "알겠습니다!",
    "😀😀😀",
    "Please bring your permission slip signed by tomorrow morning.",
    "과학 실험 보고서는 금요일까지 제출입니다.\n양식은 학급 게시판에 있어요.\n늦으면 감점입니다.",
    "🎉 생일 축하해요! 🎂",
    "운동장 공사로 정문으로만 다닐 수 있어요. 후문은 다음 달까지 닫혀 있습니다.",
};

ChatMessageList generate(int count) {
  std::mt19937 random(20240501);
  ChatMessageList out;  // oldest first
  out.reserve(count);
  const QStringList senders{kMe, QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                            QStringLiteral("11")};
  const qint64 startMs = 1714521600LL * 1000 - qint64(count) * 90'000;
  for (int i = 0; i < count; ++i) {
    const QString code = QString::number(i + 1);
    const QString sender = senders[int(random() % senders.size())];
    QString text = QString::fromUtf8(kLines[random() % std::size(kLines)]);
    const int kind = int(random() % 20);
    if (kind == 0) {
      // A long text of thirty lines.
      QStringList lines;
      for (int l = 0; l < 30; ++l) lines << QStringLiteral("%1. 가정통신문 안내 사항입니다.").arg(l + 1);
      text = lines.join(u'\n');
    }
    const QString time =
        tixo::DateTime::fromMicrosecondsSinceEpoch((startMs + qint64(i) * 90'000) * 1000, true)
            .toStoredString();
    auto m = std::make_shared<ChatMessage>(ChatMessage::Init{.code = code,
                                                             .roomcode = kRoom,
                                                             .usercode = sender,
                                                             .username = QStringLiteral("u") + sender,
                                                             .message = text,
                                                             .utctime = time});
    if (kind == 1 || kind == 2) {
      const std::string address = "https://bench.invalid/getimage?type=chat&code=p" + code.toStdString();
      m->editExtras().attachedImages.push_back(tixo::Json{
          {"content_type", "IMAGE"},
          {"file", address},
          {"thumb_w128", address + "&w=128"},
          {"thumb_w256", address + "&w=256"},
          {"filename", "p" + code.toStdString()},
          {"msgcode", code.toStdString()},
          {"infomation", {{"content_type", "IMAGE"}, {"filename", "사진.png"}, {"extension", "png"}}}});
      m->message = QStringLiteral("사진");
    } else if (kind == 3) {
      m->editExtras().linkdatas.push_back(tixo::Json{
          {"url", "https://school.example/notice/" + code.toStdString()},
          {"homepage", "https://www.school.example"},
          {"title", "학교 알림 " + code.toStdString()},
          {"description", "이번 주 행사와 준비물 안내입니다."},
          {"thumbimage", "https://bench.invalid/link/" + code.toStdString() + ".jpg"},
          {"image",
           {{"width", 640}, {"height", 360}, {"edge", {{"r", 250}, {"g", 250}, {"b", 250}, {"a", 255}}}}}});
      m->message = QStringLiteral("https://school.example/notice/") + code;
    } else if ((kind == 4 || kind == 5) && i > 3) {
      m->editExtras().parent = QString::number(i - int(random() % 3));
    }
    if (sender == kMe && random() % 3 == 0)
      m->editExtras().unreads = {QStringLiteral("8"), QStringLiteral("9")};
    out.append(std::move(m));
  }
  return out;
}

void setUpHolder(const ChatMessageList& messages) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.install();
  auto me = std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = kMe, .userName = QStringLiteral("김선생")});
  holder.userinfo = me;
  holder.accountUser = me;
  auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("타익소 중학교"), QString(), QString(),
                                           false, false);
  holder.userGroups = {group};
  holder.setCurrentGroupInfo(group);
  holder.userPool.append(me);
  for (const char* name : {"박하나", "최두리", "이서준", "정민지"}) {
    const QString code = QString::number(holder.userPool.size() + 7);
    holder.userPool.append(std::make_shared<User>(
        User::Init{.groupCode = kGroup, .userCode = code, .userName = QString::fromUtf8(name)}));
  }
  for (const ChatMessagePtr& m : messages) holder.messagePool.append(m);
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A folder of its own: no preferences, caches or store of another run.
  QTemporaryDir dataDir;
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  // No server: the room's requests and socket meet closed loopback ports.
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", "9");
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", "9");
  QApplication app(argc, argv);
  // As the application's start does.
  tixo::heap::mapLargeBlocksApart();
  // The room's own lines, when asked for.
  DEBUGFLAG = qEnvironmentVariableIsSet("MESSAGE_LIST_BENCH_LOG");
  tixo::settings().reload();
  const int count = smoke ? kSmokeMessages : kFullMessages;
  const ChatMessageList messages = generate(count);
  setUpHolder(messages);

  auto room = std::make_shared<RoomMain>();
  room->roomCode = kRoom;
  room->roomType = QStringLiteral("1");
  room->groupCode = kGroup;
  room->privateType = QStringLiteral("0");
  room->memberCodes = {kMe, QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                       QStringLiteral("11")};
  room->lastRead = QString::number(count);
  room->joiningDate = tixo::DateTime::parse(QStringView(u"2020-01-01 00:00:00.000Z"));
  auto chat = std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = kGroup, .messages = {}, .roomInfo = room, .roomType = QStringLiteral("1")});
  VEKO_INTERFACE_INSTANCE().addChatDataInPublic(chat, false);
  FolderPictures pictures(dataDir.path());
  // Warm the font and icon caches once, as a running program has them.
  {
    QImage warm(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&warm);
    p.setFont(QFont(QStringLiteral("Noto Sans CJK KR")));
    p.drawText(0, 10, QStringLiteral("가 😀"));
  }
  const Resident rssBefore = resident();

  // Open the room and paint its first screen.
  QElapsedTimer timer;
  timer.start();
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::public_;
  auto screen = std::make_unique<tixo::chatroom::VekoChatInterface>(std::move(args));
  screen->setPictureSource(&pictures);
  screen->resize(kWidth, kHeight);
  screen->show();
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  screen->render(&frame);
  const double openMs = double(timer.nsecsElapsed()) / 1e6;
  const Resident rssOpened = resident();

  // The rest of the history joins the list (the first load's completion).
  screen->state()->COMPLETE_INITIALIZATION();
  QElapsedTimer wait;
  wait.start();
  while ((screen->state()->messages().size() < count || screen->state()->isWaitingCompleteInit()) &&
         wait.elapsed() < 30'000)
    app.processEvents(QEventLoop::AllEvents, 5);
  tixo::chatroom::ChatMessageListView* list = screen->list();
  const Resident rssLoaded = resident();
  const int rows = int(screen->state()->messages().size());

  // Scroll through the whole room, one wheel step a frame.
  std::vector<double> frames;
  frames.reserve(std::size_t(rows) * 2);
  QWidget* viewport = list->viewport();
  QImage listFrame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  const int layoutsBefore = list->layoutsMade();
  for (int guard = 0; guard < rows * 20; ++guard) {
    // What arrived meanwhile (pictures) is handled between frames, as the
    // event loop does.
    app.processEvents();
    timer.restart();
    list->scrollByPixels(kWheelStep);
    viewport->render(&listFrame);
    frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    const QRectF top = list->rowRect(rows);
    if (!top.isEmpty() && top.top() >= -0.5) break;  // the welcome block is at the top
  }
  const Resident rssAfter = resident();
  const double mean =
      frames.empty() ? 0 : std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
  const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];

  std::printf(
      "message_list: %d messages (texts, long texts, Korean, emoji, links, pictures, replies), %d x %d "
      "offscreen\n",
      rows, kWidth, kHeight);
  std::printf("open and first paint: %.1f ms (target < 100)\n", openMs);
  std::printf(
      "scroll through the room: %zu frames of %.0f px, mean %.2f ms, p99 %.2f ms, worst %.2f ms (target < "
      "16)\n",
      frames.size(), kWheelStep, mean, p99, worst);
  std::printf("frames over 16 ms: %zu of %zu\n",
              std::size_t(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; })),
              frames.size());
  std::printf("layouts made while scrolling: %d, cached at the end: %d\n",
              list->layoutsMade() - layoutsBefore, list->cachedLayouts());
  std::printf(
      "resident memory growth: %.1f MB (target < 50): opened +%.1f, whole history held +%.1f, scrolled "
      "+%.1f\n",
      rssAfter.total - rssBefore.total, rssOpened.total - rssBefore.total, rssLoaded.total - rssOpened.total,
      rssAfter.total - rssLoaded.total);
  std::printf(
      "  of which the process's own memory: %.1f MB (opened +%.1f, whole history held +%.1f, scrolled "
      "+%.1f); "
      "pages of mapped files (fonts, libraries): %.1f MB\n",
      rssAfter.own - rssBefore.own, rssOpened.own - rssBefore.own, rssLoaded.own - rssOpened.own,
      rssAfter.own - rssLoaded.own, (rssAfter.total - rssAfter.own) - (rssBefore.total - rssBefore.own));
  std::printf("  heap in use: %.1f MB more (opened +%.1f, whole history held +%.1f, scrolled +%.1f)\n",
              rssAfter.heap - rssBefore.heap, rssOpened.heap - rssBefore.heap,
              rssLoaded.heap - rssOpened.heap, rssAfter.heap - rssLoaded.heap);
  std::printf("ratio worst frame / 16 ms: %.2f\n", worst / 16.0);
  std::fflush(stdout);
  if (qEnvironmentVariableIsSet("HOLD")) QThread::sleep(30);
  screen.reset();
  return 0;
}
