// What a message sync starts after its transfer (the box follow-up and the
// badge refresh), and the small helpers of the chat screens that read the
// pool: schedules of a message and room notices made from a message.

#include "api/http_box_helper.h"
#include "api/http_chat_helper.h"
#include "box/model/model_box_main.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/preferences.h"
#include "models/record_error.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/model_chat_message_pool_hooks.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"

#include <QStringList>

#include <exception>
#include <utility>

namespace tixo::models::model_chat_message {

namespace {

using foundation::lib_veko_data_shared_preference::getVekoPreferString;
using state::model_chat_message_pool_hooks::GroupBadgeInfo;

const QString kLiveBox = QStringLiteral("N");

// The box of a message that the box pool does not hold: fetched by code,
// and pooled when live.
QCoro::Task<> fetchMissingBox(QString boxcode, QString usercode) {
  tixo::api::HttpBoxHelper helper;
  auto fetching = helper.getBoxByCode(boxcode, QString(), usercode);
  const QList<BoxMainPtr> found = co_await fetching;
  // No box, or a null first entry, ends quietly: nothing is pooled and the caller sees no error,
  // so it goes on with its next message.
  if (found.isEmpty() || !found.first()) co_return;
  const BoxMainPtr box = found.first();
  if (box->delYn != kLiveBox) co_return;
  // The answers are requested without waiting, so the box can be in the pool before they arrive,
  // and a failure to get them does not reach the catch in attachBoxesOfMessages.
  tixo::detach(box->getResponses(false, false),
               QStringLiteral("ChatMessage.updateChatMessagePool getResponses"));
  BOX_INTERFACE_INSTANCE().addUserBoxPool(box);
}

}  // namespace

bool hasBoxCode(const ChatMessage& message) {
  // The code may be absent as well as empty, and both count as no box. attachBoxesOfMessages
  // relies on this check before it dereferences the code.
  return message.extras().boxcode && !message.extras().boxcode->isEmpty();
}

// --- the box follow-up ---

QCoro::Task<> boxFollowUp(ChatMessageList fetched, QString usercode) {
  // The box sync finishes before any message is looked at, so single fetches are left for codes
  // the pool still lacks afterwards. If the sync throws, the exception leaves here and no message
  // is handled.
  auto syncing = box::model::model_box_main::updateBoxPool(QString(), usercode);
  QList<BoxMainPtr> boxes = co_await syncing;
  auto attaching = attachBoxesOfMessages(std::move(fetched), std::move(boxes));
  co_await attaching;
}

QCoro::Task<> attachBoxesOfMessages(ChatMessageList fetched, QList<BoxMainPtr> boxes) {
  QStringList codes;
  codes.reserve(boxes.size());
  // A null entry keeps its place in the log line: boxes A, null and B give "[A, null, B]".
  for (const BoxMainPtr& box : std::as_const(boxes)) codes << (box ? box->boxCode : QStringLiteral("null"));
  tixoDebugCHATMSG(QStringLiteral("ChatMessage.updateChatMessagePool.updateBoxPool() boxcodes:") +
                   QLatin1Char('[') + codes.join(QStringLiteral(", ")) + QLatin1Char(']'));

  // Messages are handled one at a time, and the pool is asked anew for each. When two messages
  // name the same missing live box, the first fetch pools it and the second message finds it
  // there. A box that is not live is never pooled here, so each message naming it fetches it
  // again.
  for (const ChatMessagePtr& m : std::as_const(fetched)) {
    if (!m || !hasBoxCode(*m)) continue;
    const QString boxcode = *m->extras().boxcode;
    // The pooled boxes gather their answers from the answer pool at once.
    const QList<BoxMainPtr> pooled = BOX_INTERFACE_INSTANCE().getBoxFromPool(boxcode);
    if (!pooled.isEmpty()) continue;
    try {
      auto fetching = fetchMissingBox(boxcode, m->usercode);
      co_await fetching;
    } catch (const std::exception& e) {
      // Caught inside the loop, so one failed box does not cost the later messages theirs.
      tixoDebugCHATMSG(QStringLiteral("ChatMessage.updateChatMessagePool() getBoxByCode(") + boxcode +
                       QStringLiteral(") failed: ") + QString::fromUtf8(e.what()));
    }
  }
}

// --- the badge refresh ---

void refreshBadges() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // Without user info the group counts as "0", so no unread count is taken and the listeners are
  // only notified.
  const QString groupcode = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  if (groupcode == QLatin1String("0")) {
    state::model_chat_message_pool_hooks::badgeNotifyListeners();
    return;
  }
  GroupBadgeInfo info;
  info.publicUnread = holder.getUnreadCountFromGroupCode(groupcode, VEKOROOMTYPE::public_);
  info.personalUnread = holder.getUnreadCountFromGroupCode(groupcode, VEKOROOMTYPE::personal);
  // With (3, 1) stored, a recount of (3, 1) stops here, while (3, 2) hands over both counts and
  // asks for the listeners to be notified.
  if (info == state::model_chat_message_pool_hooks::storedBadgeCounts()) return;
  state::model_chat_message_pool_hooks::updateBadgeCountFunction(info, true);
}

// --- schedules of a message ---

QList<VekoSchedulePtr>& getSchedulesFromPool(ChatMessage& message) {
  // This is a reference into the message's own extras, and it is also what the caller gets back.
  // The next call for the same message clears and refills that list, so copy it to keep a result.
  QList<VekoSchedulePtr>& schedules = message.editExtras().vekoSchedule;
  schedules.clear();
  const QString cached =
      getVekoPreferString(QStringLiteral("chat_TempVekoSchedule"), message.roomcode, message.code);
  if (!cached.isEmpty()) {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(cached.toUtf8());
    // The old schedules are already cleared when this throws, and hasSchedule keeps its earlier
    // value.
    if (!doc.ok() || !doc.root().isList()) {
      throw tixo::RecordError("chat_TempVekoSchedule is not a JSON list: " + cached.toStdString());
    }
    for (tixo::JsonView item : doc.root().items()) {
      if (!item.isMap()) throw tixo::RecordError("chat_TempVekoSchedule holds an entry that is not a map");
      schedules.append(VekoSchedule::fromJson(item));
    }
  }
  schedules.append(SCHEDULE_INTERFACE_INSTANCE().get_ChatSchedules(message.roomcode, message.code));
  if (!schedules.isEmpty()) {
    // The flag follows what was found before this removal: a single deleted schedule leaves the
    // returned list empty but hasSchedule true. When nothing was found, the flag is left as it
    // was, not set to false.
    schedules.removeIf([](const VekoSchedulePtr& s) { return !s || s->isDeleted; });
    message.hasSchedule = true;
  }
  return schedules;
}

// --- room notices ---

QCoro::Task<QList<tixo::Json>> setChatArticle(QString method, QString roomcode, QString usercode,
                                              QString msgcode, QString override, QString state,
                                              QString articlecode) {
  tixo::api::HttpChatHelper helper;
  // The helper takes articlecode fifth, before override and state, whereas this function takes it
  // last. All seven are QString, so the compiler would not notice a swapped pair.
  auto storing =
      helper.setChatArticle(std::move(method), std::move(roomcode), std::move(usercode), std::move(msgcode),
                            std::move(articlecode), std::move(override), std::move(state));
  QList<tixo::Json> answer = co_await storing;
  co_return answer;
}

}  // namespace tixo::models::model_chat_message
