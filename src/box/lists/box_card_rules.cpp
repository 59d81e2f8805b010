/*
 * Works out the texts, colours, badges, menu entries and bar shares of box cards and received-box
 * cards, without drawing anything. For a box, initialApproval() builds the viewer's approval
 * state, and statusArea() then uses that state with the answer counts to choose between a text and
 * a bar graph. Received cards take the parallel path through initialRcvApproval() and
 * rcvStatusLabel(). The state object belongs to the caller and is passed along; statusLabel() also
 * writes its colour into it. The approval and count functions take the box by mutable reference,
 * because deriving information or fetching answers works on the box itself.
 */
#include "box/lists/box_card_rules.h"

#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/record_error.h"

#include <algorithm>

namespace tixo::box::box_card {

namespace {

// Keys go through fromLatin1(), so they must be plain Latin-1. The menu labels with Korean keys
// call getLocalizedLabel() directly for that reason.
QString label(const char* key) { return getLocalizedLabel(QString::fromLatin1(key)); }

// The two-line label in chat-item mode, the one-line one elsewhere.
QString label(const char* key, const char* lineKey, bool chatItem) { return label(chatItem ? lineKey : key); }

// Starts with a line break because it is appended to the progress, as in "2/3" above the request
// label.
QString requestSuffix(bool chatItem) {
  return QLatin1Char('\n') + label(chatItem ? "approval_request_line" : "approval_request");
}

bool isApprovalFinished(const QString& status) {
  return status == QLatin1String("DONE") || status == QLatin1String("APPROVED") ||
         status == QLatin1String("REJECTED");
}

// The viewer's own answer at the position the approval information names,
// when it is still unread (what a card marks read on the approver's turn).
BoxUserResponsePtr unreadAnswerAt(const BoxMain& box, std::int64_t position) {
  // The position comes from the approval information and need not fit the list, so both ends are
  // checked. A null entry or an answer that is not UNREAD also gives a null pointer, which means
  // there is nothing to mark read.
  if (position < 0 || position >= box.responseList.size()) return {};
  const BoxUserResponsePtr& answer = box.responseList[qsizetype(position)];
  return answer && answer->status == QLatin1String("UNREAD") ? answer : BoxUserResponsePtr();
}

}  // namespace

// Only the two message types have a received form. The owner sees the stored type, and other types
// pass through unchanged.
QString displayType(const QString& type, bool viewerOwnsBox) {
  if (viewerOwnsBox) return type;
  if (type == QLatin1String("BOXMESSAGE")) return QStringLiteral("RCV_BOXMESSAGE");
  if (type == QLatin1String("FORM_BOXMESSAGE")) return QStringLiteral("RCV_FORM_BOXMESSAGE");
  return type;
}

std::optional<QColor> statusWordColor(const QString& status) {
  if (status == QLatin1String("DONE")) return QColor::fromRgba(kStatusDone);
  if (status == QLatin1String("UNREAD")) return QColor::fromRgba(kStatusUnread);
  if (status == QLatin1String("WORKING")) return QColor::fromRgba(kStatusWorking);
  // READ and an empty status have no colour of their own; the caller has to handle the missing
  // value.
  return std::nullopt;
}

// Returns the information stored on the box unless there is none or deriveAgain asks for a new
// derivation. A RecordError is logged and turned into an empty result, so one bad record does not
// stop a card from being built. Callers must check for that.
std::optional<ApprovalInfo> approvalOf(BoxMain& box, bool deriveAgain) {
  if (box.approvalInfo && !deriveAgain) return box.approvalInfo;
  try {
    std::optional<ApprovalInfo> info = box.getApprovalInfo();
    return info;
  } catch (const tixo::RecordError& e) {
    tixoDebugBOX(QStringLiteral("box card: no approval information for ") + box.boxCode +
                 QStringLiteral(": ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

ResponseCounts countResponses(BoxMain& box) {
  // Fetches the answers only when the list is empty. statusArea() relies on this running first,
  // because statusLabel() reads the same list.
  if (box.responseList.isEmpty()) box.getResponsesFromPool();
  const BoxMain::AnswerCounts counted = box.answerCounts();
  ResponseCounts c;
  c.total = counted.total;
  c.done = counted.done;
  c.unread = counted.unread;
  return c;
}

// Builds the approval state for the viewer me. Without an approval, or when its information cannot
// be derived, the fields keep their defaults and only hasApproval tells the two cases apart.
CardApproval initialApproval(BoxMain& box, const QString& me) {
  CardApproval st;
  // The result is dropped; the call is made for what it does to the box. It has to come before
  // hasApproval and the stored information are read below.
  if (box.type == QLatin1String("FORM_BOXMESSAGE")) approvalOf(box, /*deriveAgain=*/true);
  st.hasApproval = box.hasApproval;
  if (!st.hasApproval) return st;
  const std::optional<ApprovalInfo> info = approvalOf(box);
  if (!info) return st;
  if (info->approval_status == QLatin1String("WORKING")) {
    if (info->isapprovaltarget) {
      if (info->approval_order_usercode) {
        st.isMyTurn = *info->approval_order_usercode == me;
        // Looks one place past the current approver. With three approvers, order 0 names
        // approval[1], while order 2 gives next = 3, outside the list, and so "NONE".
        const qsizetype next = qsizetype(info->approval_order) + 1;
        st.nextApprover =
            next >= 0 && next < info->approval.size() ? info->approval[next] : QStringLiteral("NONE");
        if (st.isMyTurn) st.toMarkRead = unreadAnswerAt(box, info->this_user_response);
      }
      // While the approval runs, a target counts as a viewer only after giving an answer of its
      // own. Once it is no longer WORKING, the other branch lets every target count, and forward
      // targets too.
      st.isApprovalViewer = info->this_user_response_status == QLatin1String("DONE");
    }
  } else {
    st.isApprovalViewer = info->isapprovaltarget;
    st.isForwardTarget = info->isforwardtarget;
  }
  // Order 0 leaves the progress at its default; order 2 of 3 approvers gives "2/3".
  if (info->approval_order > 0) {
    st.approvalProgress =
        QString::number(info->approval_order) + QLatin1Char('/') + QString::number(info->approval_count);
  }
  return st;
}

// Chooses the wording in three stages: approval texts for people involved in the approval, "..."
// when there is nothing to tell, and otherwise a text from the answers. Not every path sets
// state.statusColor, so a colour from an earlier call can remain.
QString statusLabel(BoxMain& box, CardApproval& state, const QString& status, bool viewerOwnsBox,
                    const QString& me, bool chatItem) {
  const bool viewer =
      viewerOwnsBox || state.isApprovalViewer || state.isForwardTarget || state.nextApprover == me;
  if (state.hasApproval && viewer) {
    const std::optional<ApprovalInfo> info = approvalOf(box);
    // The outcome of the whole approval is tested before the viewer's own answer, so a rejected
    // approval reads as rejected even to someone whose answer is DONE.
    if (info && info->approval_status == QLatin1String("REJECTED")) {
      state.statusColor = Qt::black;
      return label("rejected");
    }
    if (info && info->approval_status == QLatin1String("DONE")) {
      if (viewerOwnsBox) {
        state.statusColor = QColor::fromRgba(kApprovalRed);
        return label("approval_complete", "approval_complete_line", chatItem);
      }
      state.statusColor = QColor::fromRgba(kApprovalBlue);
      return label("approval_done", "approval_done_line", chatItem);
    }
    // Stays empty when no information could be derived. None of the comparisons then match, and
    // the general approval request at the end of the branch is shown.
    const QString mine = info ? info->this_user_response_status : QString();
    if (mine == QLatin1String("DONE")) {
      state.statusColor = QColor::fromRgba(kApprovalBlue);
      return state.approvalProgress + QLatin1Char('\n') + label("approval_in_progress");
    }
    if (mine == QLatin1String("WORKING")) return label("approval_in_progress");
    if (mine == QLatin1String("UNREAD") || mine == QLatin1String("READ")) {
      state.statusColor = QColor::fromRgba(kApprovalRed);
      return state.approvalProgress + requestSuffix(chatItem);
    }
    state.statusColor = QColor::fromRgba(kApprovalRed);
    return label("approval_request", "approval_request_line", chatItem);
  }
  // Reached with an approval only by someone who is not involved in it; that person learns no more
  // than "...". Past this line the list has at least one entry.
  if (state.hasApproval || box.responseList.isEmpty()) return QStringLiteral("...");

  QString s = status;
  const auto& answers = box.responseList;
  const auto unreadCount = std::count_if(answers.cbegin(), answers.cend(), [](const BoxUserResponsePtr& r) {
    // Null entries do not count as unread, but they still count in answers.size(), the total shown
    // below.
    return r && r->status == QLatin1String("UNREAD");
  });
  // Without contents the stored status is ignored and reading alone decides: one unread answer is
  // enough for UNREAD.
  if (box.contents.isEmpty()) s = unreadCount > 0 ? QStringLiteral("UNREAD") : QStringLiteral("READ");
  if (!box.contents.isEmpty() && s == QLatin1String("DONE")) {
    return label("response_complete", "response_complete_line", chatItem);
  }
  if (s == QLatin1String("WORKING")) return label("writing");
  if (s == QLatin1String("UNREAD")) {
    // With one of three answers unread this gives "1/3" above the label.
    return QString::number(unreadCount) + QLatin1Char('/') + QString::number(answers.size()) +
           QLatin1Char('\n') + label("unread");
  }
  if (s == QLatin1String("READ")) return answers.size() <= 1 ? label("read") : label("all_read");
  return label("unread");
}

// Later steps override earlier ones. Three answers with one done give the bar graph; once all
// three are done the last block turns it into a text. An approval returns early and takes neither
// path, though its counts are filled in.
StatusArea statusArea(BoxMain& box, CardApproval& state, const StatusContext& context) {
  StatusArea area;
  area.counts = countResponses(box);
  const ResponseCounts& c = area.counts;
  const QString status = box.status.value_or(QString());
  if (state.hasApproval) {
    area.kind = StatusKind::text;
    area.isApprovalText = true;
    area.text = statusLabel(box, state, status, context.viewerOwnsBox, context.me, context.chatItem);
    area.color = state.statusColor;
    return area;
  }
  const bool isMessage = typeHas(box.type, "BOXMESSAGE");
  if (c.total > 1 && !box.contents.isEmpty()) {
    area.kind = StatusKind::barGraph;
  } else if (isMessage && !context.review) {
    area.kind = StatusKind::text;
    area.text = c.done == c.total
                    ? label("response_complete", "response_complete_line", context.chatItem)
                    : statusLabel(box, state, status, context.viewerOwnsBox, context.me, context.chatItem);
    // Colours by the stored status, which can differ from the one statusLabel() derives for a box
    // without contents. A status without a colour leaves the field empty.
    area.color = statusWordColor(status);
  }
  // The test for total > 0 keeps a box without answers, where 0 equals 0, from counting as
  // finished here.
  if (c.total > 0 && c.done == c.total) {
    area.kind = StatusKind::text;
    if (isMessage) {
      area.text = label("document_reviewed", "document_reviewed_complete_line", context.chatItem);
      area.color = QColor(Qt::black);
    } else {
      area.text = context.chatItem ? label("complete") + QLatin1Char('\n') + QString::number(c.done) +
                                         QLatin1Char('?') + label("count_unit")
                                   : getCountedLabel(QStringLiteral("responses_complete_count"), c.done);
      area.color = QColor::fromRgba(kApprovalRed);
    }
  }
  return area;
}

// Only a box in WORKING has a badge. For forms the approval decides the icon; for other types the
// number of answers does, with zero or one giving the single document.
BadgeIcon boxBadge(const BoxMain& box) {
  if (box.getStatus() != QLatin1String("WORKING")) return BadgeIcon::none;
  if (typeHas(box.type, "FORM")) return box.hasApproval ? BadgeIcon::signature : BadgeIcon::document;
  return box.responseList.size() <= 1 ? BadgeIcon::document : BadgeIcon::documents;
}

// A missing parent, an answer already DONE, and a parent that has no contents or is not a message
// all give no badge. The checks on the parent follow the null test, since they dereference it.
BadgeIcon rcvBadge(const BoxUserResponse& response, const BoxMainPtr& parentLink) {
  if (response.status == QLatin1String("DONE") || !parentLink) return BadgeIcon::none;
  if (parentLink->contents.isEmpty() || !typeHas(parentLink->type, "BOXMESSAGE")) return BadgeIcon::none;
  // Looks only at information already stored on the parent and derives nothing. Without stored
  // information the approval counts as unfinished.
  if (parentLink->approvalInfo && isApprovalFinished(parentLink->approvalInfo->approval_status)) {
    return BadgeIcon::none;
  }
  if (typeHas(parentLink->type, "FORM")) {
    return parentLink->hasApproval ? BadgeIcon::signature : BadgeIcon::document;
  }
  return BadgeIcon::reply;
}

// Builds the menu in display order. The last field of an entry holds a box type for the actions
// that change the type and is empty for the others. A teacher who right-clicks an own PRIVATE box
// outside the chat gets edit, copy, makePublic, makeSharedForm, makeMyForm and remove. An owner
// who is not a teacher gets only edit, copy, makeMyForm and remove.
QList<MenuEntry> menuEntries(const QString& t, const MenuContext& c) {
  // FORM_BOXMESSAGE does not count as a form here; it is handled as a message.
  const bool isForm = typeHas(t, "PRIVATE_FORM") || typeHas(t, "PUBLIC_FORM");
  const bool isMessage = typeHas(t, "BOXMESSAGE");
  const bool isPublic = typeHas(t, "PUBLIC");
  const bool isPrivate = typeHas(t, "PRIVATE");
  QList<MenuEntry> out;
  if (isPrivate)
    out.append({MenuAction::edit,
                getLocalizedLabel(QStringLiteral("편집 하기")),
                QStringLiteral("app_registration"),
                {}});
  if (isPrivate && !isForm)
    out.append(
        {MenuAction::copy, getLocalizedLabel(QStringLiteral("복제 하기")), QStringLiteral("copy"), {}});
  if (isMessage || isPublic) {
    out.append({MenuAction::open, label("open"), QStringLiteral("app_registration"), {}});
  }
  // A long press offers this to everyone, a right click only to teachers. For unshare below it is
  // the reverse: there the long press is the case that requires a teacher.
  if (!isPublic && !isMessage && (c.fromLongPress || c.viewerIsTeacher)) {
    out.append({MenuAction::makePublic, getLocalizedLabel(QStringLiteral("우리의 박스 만들기")),
                QStringLiteral("share"), QStringLiteral("PUBLIC")});
  }
  if (isPublic && !isForm && !isMessage && c.viewerOwnsBox && (!c.fromLongPress || c.viewerIsTeacher)) {
    out.append({MenuAction::unshare, getLocalizedLabel(QStringLiteral("공유 해제")),
                QStringLiteral("rotate_left"), QStringLiteral("PRIVATE")});
  }
  if (!isForm && !isMessage && c.viewerOwnsBox && c.viewerIsTeacher) {
    out.append({MenuAction::makeSharedForm, getLocalizedLabel(QStringLiteral("공유 서식 만들기")),
                QStringLiteral("note"), QStringLiteral("PUBLIC_FORM")});
  }
  if (!isForm && !isMessage && c.viewerOwnsBox) {
    out.append({MenuAction::makeMyForm, getLocalizedLabel(QStringLiteral("나만의 서식 만들기")),
                QStringLiteral("note_pen"), QStringLiteral("PRIVATE_FORM")});
  }
  if (isForm && c.viewerOwnsBox) {
    out.append({MenuAction::unform, getLocalizedLabel(QStringLiteral("서식 해제")),
                QStringLiteral("rotate_left"), QStringLiteral("PRIVATE")});
  }
  // The exact comparison leaves PRIVATE_FORM out, so a form must first be turned back with unform
  // before it can be removed.
  if (!c.chatItem && c.viewerOwnsBox && (t == QLatin1String("PRIVATE") || isMessage)) {
    out.append({MenuAction::remove, getLocalizedLabel(QStringLiteral("삭제")), QStringLiteral("delete"), {}});
  }
  return out;
}

RcvApproval initialRcvApproval(const BoxUserResponse&, const BoxMainPtr& parent, const QString& me,
                               bool chatItem) {
  RcvApproval st;
  // The progress starts as a waiting text. Chat items replace it with their own line, and a
  // running order above 0 replaces either one with numbers such as "1/3".
  st.approvalProgress = label("approval_in_queue");
  if (!parent) return st;
  st.hasApproval = parent->hasApproval;
  // Unlike initialApproval(), this checks hasApproval before deriving again, so a parent without
  // an approval is left untouched.
  if (!st.hasApproval) return st;
  if (parent->type == QLatin1String("FORM_BOXMESSAGE") ||
      parent->type == QLatin1String("RCV_FORM_BOXMESSAGE")) {
    approvalOf(*parent, /*deriveAgain=*/true);
  }
  if (chatItem) st.approvalProgress = label("approval_pending_line");
  // Checked a second time because the derivation above works on the parent and may have changed
  // the flag.
  if (!parent->hasApproval) return st;
  const std::optional<ApprovalInfo> info = approvalOf(*parent);
  if (!info) return st;
  if (info->approval_status == QLatin1String("WORKING") && info->isapprovaltarget &&
      info->approval_order_usercode) {
    st.isMyTurn = *info->approval_order_usercode == me;
    if (st.isMyTurn) st.toMarkRead = unreadAnswerAt(*parent, info->this_user_response);
  }
  if (info->approval_order > 0) {
    st.approvalProgress =
        QString::number(info->approval_order) + QLatin1Char('/') + QString::number(info->approval_count);
  }
  return st;
}

// Follows the same order as statusLabel() but yields only the text, with no colour and no test for
// who is looking. Without an approval or a parent, the status of this one answer decides, and an
// unknown status reads as unread.
QString rcvStatusLabel(const BoxUserResponse& response, const BoxMainPtr& parent, const RcvApproval& state,
                       const QString& me, bool chatItem) {
  if (state.hasApproval && parent) {
    const std::optional<ApprovalInfo> info = approvalOf(*parent);
    if (info && info->approval_status == QLatin1String("REJECTED")) return label("rejected");
    if (info && info->approval_status == QLatin1String("DONE")) {
      return parent->userCode == me ? label("approval_complete", "approval_complete_line", chatItem)
                                    : label("approval_done", "approval_done_line", chatItem);
    }
    const QString mine = info ? info->this_user_response_status : QString();
    if (mine == QLatin1String("DONE"))
      return state.approvalProgress + QLatin1Char('\n') + label("approval_in_progress");
    if (mine == QLatin1String("WORKING")) return label("approval_in_progress");
    if (mine == QLatin1String("UNREAD") || mine == QLatin1String("READ")) {
      return state.approvalProgress + requestSuffix(chatItem);
    }
    return label("approval_request", "approval_request_line", chatItem);
  }
  const QString& s = response.status;
  if (s == QLatin1String("DONE")) return label("response_complete", "response_complete_line", chatItem);
  if (s == QLatin1String("WORKING")) return label("writing");
  if (s == QLatin1String("READ")) return label("read");
  return label("unread");
}

BarShares barShares(int total, int done, int unread) {
  BarShares b;
  b.open = total - done;
  b.red = b.open < 1 || total <= 0 ? 0.0 : double(b.open) / total;
  b.blue = unread < 1 || total <= 0 ? 0.0 : double(unread) / total;
  return b;
}

}  // namespace tixo::box::box_card
