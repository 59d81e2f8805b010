#pragma once
// The chat room's screens as other screens open them, with their typed
// arguments (widgets/screen_args.h). Callers include this header, not the
// screens'.
//
//   VekoChatInterface         the room screen
//   ChatInterfaceSettingPage  the room's settings page
//   VekoArticleListView       the room's notice list
//   ArticleDetailView         one article over the whole window
//   NoticeView                the main home's notice tab (its name only)
//   BleScreen                 the attendance scan

#include "foundation/json.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/room_notice_rules.h"
#include "widgets/screen_args.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

// roomType "public" (or "1") or "personal"; the room opens at
// initialMessageCode, or searching initialSearchKeyword, when given. Without
// chat data the room is an empty one.
struct ChatRoomArgs {
  static constexpr char kScreen[] = "VekoChatInterface";
  VekoChatDataPtr chatData{};
  QString roomType = QStringLiteral("personal");
  bool isNew = false;
  bool isPrivate = false;
  std::optional<QString> initialMessageCode{};
  std::optional<QString> initialSearchKeyword{};
  static constexpr auto fields() {
    return std::tuple{arg("chatData", &ChatRoomArgs::chatData),
                      arg("roomType", &ChatRoomArgs::roomType),
                      arg("isNew", &ChatRoomArgs::isNew),
                      arg("isPrivate", &ChatRoomArgs::isPrivate),
                      arg("initialMessageCode", &ChatRoomArgs::initialMessageCode),
                      arg("initialSearchKeyword", &ChatRoomArgs::initialSearchKeyword)};
  }
};

// The room's media items by kind, as the room lists them (the page reads
// and writes the very lists).
using RoomMediaItems = std::shared_ptr<QList<tixo::Json>>;

struct RoomSettingsArgs {
  static constexpr char kScreen[] = "ChatInterfaceSettingPage";
  VekoChatDataPtr chatData{};
  RoomMediaItems images{};
  RoomMediaItems videos{};
  RoomMediaItems documents{};
  bool isPrivate = false;
  static constexpr auto fields() {
    return std::tuple{requiredArg("chatData", &RoomSettingsArgs::chatData),
                      arg("images", &RoomSettingsArgs::images), arg("videos", &RoomSettingsArgs::videos),
                      arg("documents", &RoomSettingsArgs::documents),
                      arg("isPrivate", &RoomSettingsArgs::isPrivate)};
  }
};

// The notice list shares the room's list of notices; its bar shows "공지
// 목록" whatever the title.
struct ArticleListArgs {
  static constexpr char kScreen[] = "VekoArticleListView";
  VekoChatDataPtr chatData{};
  QString articleType = QStringLiteral("notification");
  QString title = QStringLiteral("공지 목록");
  chatroom::NoticeListPtr noticeList{};
  static constexpr auto fields() {
    return std::tuple{requiredArg("chatData", &ArticleListArgs::chatData),
                      arg("articleType", &ArticleListArgs::articleType),
                      arg("title", &ArticleListArgs::title), arg("noticeList", &ArticleListArgs::noticeList)};
  }
};

// One message's text over the whole window: its time (UTC text), the
// author and the room (chatDriver); the title "전체보기" unless given.
struct ArticleDetailArgs {
  static constexpr char kScreen[] = "ArticleDetailView";
  QString text{};
  QString time{};
  UserPtr author{};
  VekoChatDataPtr chatDriver{};
  std::optional<QString> titlelabel{};
  static constexpr auto fields() {
    return std::tuple{arg("text", &ArticleDetailArgs::text), arg("time", &ArticleDetailArgs::time),
                      arg("author", &ArticleDetailArgs::author),
                      arg("chatDriver", &ArticleDetailArgs::chatDriver),
                      arg("titlelabel", &ArticleDetailArgs::titlelabel)};
  }
};

struct NoticeViewArgs {
  static constexpr char kScreen[] = "NoticeView";
  static constexpr auto fields() { return std::tuple{}; }
};

struct AttendanceArgs {
  static constexpr char kScreen[] = "BleScreen";
  static constexpr auto fields() { return std::tuple{}; }
};

}  // namespace tixo::routes
