/*
 * Runs the answer review: it prepares the tabs and view mode, loads the background document, and
 * lays one chosen answer over the box copy open in BOX_INTERFACE. initState() has to run before
 * the other steps, because it sets the holder pointers they use; afterFirstFrame() then does the
 * slow work and may open a form box's own answer through openBoxUserResponse(). Page changes go
 * through onPdfPageChanged(), which refits the page, reads its sketches from selectedResponse and
 * chooses one to show. The coroutines here keep a QPointer to the state and stop after a wait if
 * it has been destroyed meanwhile.
 */
#include "box/check/response_check_state.h"

#include "box/check/check_hooks.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/settings.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"

#include <QBuffer>
#include <QPdfDocument>

#include <qcoro/qcorosignal.h>

using tixo::box::box_check::ContentTab;

namespace {

const QString kDone = QStringLiteral("DONE");
const QString kUnread = QStringLiteral("UNREAD");

// Pairs a box item with an answer entry. For each of the three keys, both sides must lack it or
// both hold equal values: {"pageindex":1,"index":2} matches another entry with just those values,
// but not one that also has "parentindex":0, since that key then stands on one side only.
bool sameSlot(const tixo::Json& a, const tixo::Json& b) {
  for (const char* key : {"pageindex", "index", "parentindex"}) {
    const bool ha = a.is_object() && a.contains(key);
    const bool hb = b.is_object() && b.contains(key);
    if (ha != hb) return false;
    if (ha && a.at(key) != b.at(key)) return false;
  }
  return true;
}

// The approval state as it stands now: derived again at every opening, so
// that a step taken since (here or by another approver) counts; the held
// one only when the derivation fails.
std::optional<ApprovalInfo> freshApprovalInfo(BoxMain& box) {
  try {
    return box.getApprovalInfo();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("openBoxUserResponse() getApprovalInfo: ") + QString::fromUtf8(e.what()));
    return box.approvalInfo;
  }
}

}  // namespace

// Sets only the two platform flags; the holder pointers stay null until initState(). setDesktop()
// and setSubWindow() can override the flags, the latter before initState() if it is to affect the
// first view mode.
_LayoutBoxResponseCheckViewState::_LayoutBoxResponseCheckViewState(Params params, QObject* parent)
    : QObject(parent), params_(std::move(params)) {
  desktop_ = tixo::platform::isDesktop();
  subWindow_ = VEKO_INTERFACE_INSTANCE().issubwindow;
}

_LayoutBoxResponseCheckViewState::~_LayoutBoxResponseCheckViewState() {
  // Both pointers are still null when the state is destroyed without initState() having run, hence
  // the checks.
  if (ADCP) ADCP->currentSelectionRTreeNodes.clear();
  if (BOX_INTERFACE) {
    BOX_INTERFACE->boxDebugPrint(QStringLiteral("dispose()"));
    BOX_INTERFACE->sketches.clear();
  }
}

// Dereferences the hook's result, so a signed-in user is required. The caller gets a copy, which
// keeps its values across a co_await.
User _LayoutBoxResponseCheckViewState::signedIn() const { return *tixo::models::model_hooks::loggedInUser(); }

bool _LayoutBoxResponseCheckViewState::isDesktop() const { return desktop_; }

void _LayoutBoxResponseCheckViewState::initState() {
  ADCP = &ADMIN_CENTRAL_PROVIDER::instance();
  BOX_INTERFACE = &BOX_INTERFACE_PROVIDER::instance();
  BOX_INTERFACE->sketches.clear();
  const User me = signedIn();
  GUARD = tixo::models::model_hooks::pickUserFromPool(me.groupCode, QStringLiteral("1"));
  const BoxMainPtr& box = params_.boxMain;
  // Without a box the page tab stands alone, isMyBox and isFormBox keep their false defaults, and
  // no document is set in the holder. afterFirstFrame() returns early for the same case.
  if (!box) {
    contentTabs = {ContentTab::Page};
    return;
  }
  bool hasPublic = false, hasPersonal = false;
  for (const RoomMainPtr& room : box->receivers.roomList) {
    if (!room) continue;
    if (room->roomType == QLatin1String("1")) hasPublic = true;
    if (room->roomType == QLatin1String("2")) hasPersonal = true;
  }
  QList<UserPtr> users = box->receivers.getTargetUserList();
  const tixo::box::box_check::TabChoice tabs = tixo::box::box_check::chooseTabs(
      *box, me, params_.treeTabs, params_.allowResponseList, hasPublic, hasPersonal, !users.isEmpty());
  treeTabs = tabs.treeTabs;
  contentTabs = tabs.contentTabs;
  isFormBox = tabs.isFormBox;
  // A viewer given no content tab still sees the page.
  if (contentTabs.isEmpty()) contentTabs = {ContentTab::Page};
  // In the main window an ordinary box starts in the status view and a form box on its page. A sub
  // window leaves the flag at its default, false.
  if (!subWindow_) isStatusView = !isFormBox;
  isMyBox = box->userCode == me.userCode;
  BOX_INTERFACE->setDocument(box, false, false);
}

QCoro::Task<> _LayoutBoxResponseCheckViewState::afterFirstFrame() {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  const BoxMainPtr box = params_.boxMain;
  if (!box) co_return;
  const User me = signedIn();
  // Awaited before anything else, so that the search through box->responseList further down runs
  // after the fetch. isMyBox comes from initState().
  if (isMyBox) {
    auto fetching = tixo::box::box_check_hooks::fetchResponses(box);
    co_await fetching;
    if (!self) co_return;
  }
  // Not awaited, so a slow refresh does not hold up the document. The lambda takes its values as
  // parameters, not captures: parameters are copied into the coroutine's frame, while captures
  // would die with the temporary lambda at the first suspension.
  tixo::detach(
      [](QPointer<_LayoutBoxResponseCheckViewState> s, QString g, QString u) -> QCoro::Task<> {
        auto syncing = tixo::box::box_check_hooks::syncBoxPools(g, u);
        const bool any = co_await syncing;
        if (s && any) Q_EMIT s->changed();
      }(self, me.groupCode, me.userCode),
      QStringLiteral("check view pool refresh"));
  auto opening = openDocument();
  co_await opening;
  if (!self) co_return;
  // Follows openDocument() because that sets current_PageNumber through onPdfPageChanged(). After
  // a failed first download the number is still empty and is passed on as such.
  if (BOX_INTERFACE->boxDocument)
    BOX_INTERFACE->loadBoxData(current_PageNumber, BOX_INTERFACE->boxDocument->contents);
  BOX_INTERFACE->setPreviewMode(true);
  BOX_INTERFACE->clearSelection(QStringLiteral("initState"));
  // For the owner or a viewer of user type "1", a form box opens straight on the answer whose user
  // code is the box owner's; if several match, the first in the list is taken.
  if (isFormBox && (isMyBox || me.userType == QLatin1String("1"))) {
    QList<BoxUserResponsePtr> own;
    for (const BoxUserResponsePtr& r : box->responseList)
      if (r && r->userCode == box->userCode) own << r;
    if (!own.isEmpty()) {
      auto showing = openBoxUserResponse({own.first()});
      co_await showing;
    }
  }
  if (self) Q_EMIT changed();
}

QCoro::Task<> _LayoutBoxResponseCheckViewState::openDocument() {
  // A second call during the download returns at once; it does not wait for the first one to
  // finish.
  if (isOpeningDocument) co_return;
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  isOpeningDocument = true;
  const BoxMainPtr doc = BOX_INTERFACE->boxDocument ? BOX_INTERFACE->boxDocument : params_.boxMain;
  auto fetching = tixo::box::box_check_hooks::downloadBackground(doc);
  const std::optional<QByteArray> bytes = co_await fetching;
  if (!self) co_return;
  isOpeningDocument = false;
  if (!bytes) {
    tixoDebugPrint(QStringLiteral("파일 다운로드 실패!"));
    Q_EMIT changed();
    co_return;
  }
  pdfFileData = *bytes;
  // The buffer is a child of the state, not a local, because the document goes on reading from its
  // device after load() returns.
  auto* buffer = new QBuffer(this);
  buffer->setData(*bytes);
  buffer->open(QIODevice::ReadOnly);
  if (pdfDocument_) pdfDocument_->deleteLater();
  pdfDocument_ = new QPdfDocument(this);
  pdfDocument_->load(buffer);
  // Waits only while the load is still running. If load() has already finished, no further
  // statusChanged would come and the coroutine would hang here. pdfDocument_ is tested again
  // afterwards because closeBox() can clear it during the wait.
  if (pdfDocument_->status() == QPdfDocument::Status::Loading) {
    co_await qCoro(pdfDocument_.data(), &QPdfDocument::statusChanged);
    if (!self || !pdfDocument_) co_return;
  }
  // A document without pages is treated like a failed load, since onPdfPageChanged() would
  // otherwise ask for the size of page index 0. The bytes are dropped too, so pdfFileData does not
  // keep a background that could not be opened.
  if (pdfDocument_->status() != QPdfDocument::Status::Ready || pdfDocument_->pageCount() < 1) {
    tixoDebugPrint(QStringLiteral("ERROR: pdfDocument() / pdfDocument is Null"));
    pdfFileData.clear();
    pdfDocument_->deleteLater();
    pdfDocument_ = nullptr;
    Q_EMIT changed();
    co_return;
  }
  onPdfPageChanged(default_PageNumber);
}

int _LayoutBoxResponseCheckViewState::pageCount() const {
  return pdfDocument_ ? pdfDocument_->pageCount() : 0;
}

void _LayoutBoxResponseCheckViewState::onPdfPageChanged(int n) {
  if (!pdfDocument_) {
    tixoDebugPrint(QStringLiteral("ERROR: pdfDocument() / pdfDocument is Null"));
    default_PageNumber = 1;
    return;
  }
  BOX_INTERFACE->sketches.clear();
  // Page numbers count from 1 while QPdfDocument counts from 0, so page 1 is index 0. With 5
  // pages, both 0 and 6 lead to page 1.
  if (n > pageCount() || n < 1) n = 1;
  current_PageNumber = n;
  current_page = pdfDocument_->pagePointSize(n - 1);
  default_PageNumber = n;
  BOX_INTERFACE->clearSelection(QStringLiteral("onPdfPageChanged"));
  // The new page may have another size while the area is unchanged. Without this reset
  // setPageArea() would see the same area as last time and keep the old page's fit.
  lastPageAreaWidth = -1;
  lastPageAreaHeight = -1;
  if (pageConstraints) setPageArea(*pageConstraints);
  // The list was emptied above, so without a chosen answer the page has no sketches.
  if (selectedResponse) BOX_INTERFACE->sketches = selectedResponse->getSketchData(n);
  refreshSketchChoice();
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::setPageArea(QSizeF area) {
  // Stored even when no page is open yet, so that onPdfPageChanged() can fit the first page as
  // soon as it arrives, without waiting for another layout.
  pageConstraints = area;
  if (!current_page) return;
  if (area.width() == lastPageAreaWidth && area.height() == lastPageAreaHeight) return;
  setPageSizeDat();
  lastPageAreaWidth = area.width();
  lastPageAreaHeight = area.height();
}

// Replaces the six fit fields together or not at all, so the size, offset and ratios stay those of
// one fit.
void _LayoutBoxResponseCheckViewState::setPageSizeDat() {
  if (!current_page || !pageConstraints) return;
  const std::optional<tixo::box::box_check::PageFit> fit = tixo::box::box_check::fitPage(
      pageConstraints->width(), pageConstraints->height(), current_page->width(), current_page->height());
  if (!fit) return;  // a ratio that is not a number keeps the last fit
  pageWidth = fit->pageWidth;
  pageHeight = fit->pageHeight;
  pdfOffset = fit->offset;
  scaleratio = fit->scaleratio;
  pdfRatio = fit->pdfRatio;
  viewRatio = fit->viewRatio;
}

void _LayoutBoxResponseCheckViewState::goNextPage() {
  if (!pdfDocument_ || !current_PageNumber) return;
  onPdfPageChanged(tixo::box::box_check::nextPage(*current_PageNumber, pageCount()));
}

void _LayoutBoxResponseCheckViewState::goPreviousPage() {
  if (!pdfDocument_ || !current_PageNumber) return;
  onPdfPageChanged(tixo::box::box_check::previousPage(*current_PageNumber, pageCount()));
}

// Writes whichever status is passed, not only READ: form boxes pass DONE. The write runs on its
// own, so the caller must not count on it being finished.
void _LayoutBoxResponseCheckViewState::markRead(const BoxUserResponsePtr& response, const QString& status) {
  if (!response) return;
  tixo::detach(
      [](BoxUserResponsePtr r, QString s) -> QCoro::Task<> {
        auto marking = tixo::box::box_check_hooks::markResponseStatus(r, s);
        co_await marking;  // a failed mark changes nothing here
      }(response, status),
      QStringLiteral("check view status mark"));
}

QCoro::Task<> _LayoutBoxResponseCheckViewState::openBoxUserResponse(QList<BoxUserResponsePtr> responses) {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  // These resets come before the check for an empty list, which is how an empty list still takes
  // the items off the page and restores the blank tab label.
  BOX_INTERFACE->clearSelection(QStringLiteral("openBoxUserResponse"));
  BOX_INTERFACE->setPreviewMode(true);
  BOX_INTERFACE->setSelectMode(false);
  BOX_INTERFACE->setTransformMode(false);
  BOX_INTERFACE->loadBoxData(std::nullopt, {});
  pageTabLabel = tixo::box::box_check::kPageTabLabel;
  if (responses.isEmpty() || !responses.first()) {
    Q_EMIT changed();
    co_return;
  }
  const BoxMainPtr box = params_.boxMain;
  if (!box) co_return;
  BOX_INTERFACE->sketches.clear();
  const BoxUserResponsePtr first = responses.first();
  const UserPtr responder = tixo::models::model_hooks::pickUserFromPool(first->groupCode, first->userCode);
  const User me = signedIn();

  // Status marks and the approval turn.
  if (isMyApprovalTurn || box->approvalSequence.isEmpty() || !box->hasApproval) {
    if (box->type.contains(QLatin1String("FORM_BOXMESSAGE"))) {
      for (const BoxUserResponsePtr& r : box->responseList) {
        // Only the viewer's first answer in the list counts: the loop ends there whether or not it
        // was UNREAD.
        if (!r || r->userCode != me.userCode) continue;
        if (r->status == kUnread) markRead(r, kDone);
        break;
      }
    }
  } else if (const std::optional<ApprovalInfo> info = freshApprovalInfo(*box)) {
    if (info->approval_status == QLatin1String("WORKING")) {
      currentApproverCode = info->approval_order_usercode.value_or(QStringLiteral("UNDEFINED"));
      if (info->isapprovaltarget) {
        isMyApprovalTurn = currentApproverCode == me.userCode;
        // Looks up who follows the current approver. With three approvers, order 1 gives
        // approval[2]; order 2 gives index 3, which is past the end, so the code becomes "NONE".
        const qsizetype nextAt = qsizetype(info->approval_order) + 1;
        nextApproverCode = nextAt < info->approval.size() ? info->approval[nextAt] : QStringLiteral("NONE");
        // this_user_response is an index into responseList, so it is checked against both ends
        // first. Opening on one's turn marks the answer READ, not DONE.
        if (isMyApprovalTurn && info->this_user_response >= 0 &&
            info->this_user_response < box->responseList.size()) {
          const BoxUserResponsePtr mine = box->responseList[qsizetype(info->this_user_response)];
          if (mine && mine->status == kUnread) markRead(mine, QStringLiteral("READ"));
        }
        // While the approval is running, an approver gains this role only after their own answer
        // is DONE; one whose turn is still to come does not.
        isApprovalViewer = info->this_user_response_status == kDone;
      }
    } else {
      // With any status but WORKING, being one of the approvers is enough. The forward target's
      // role is read only here, so a running approval does not grant it.
      isApprovalViewer = info->isapprovaltarget;
      isForwardTarget = info->isforwardtarget;
    }
  }

  // The access rule.
  tixo::box::box_check::AccessFacts facts;
  // Filled after the approval part because three of the facts are set there. A responder not found
  // in the pool counts as no teacher.
  facts.responderIsMe = first->userCode == me.userCode;
  facts.isMyBox = isMyBox;
  facts.responderIsFamily = tixo::models::model_user::isFamilyUserCode(first->userCode);
  facts.ownerIsTeacher = tixo::models::model_user::isTeacherCode(box->userCode);
  facts.iAmTeacher = me.userType == QLatin1String("1");
  facts.responderIsTeacher = responder && responder->userType == QLatin1String("1");
  facts.isMyApprovalTurn = isMyApprovalTurn;
  facts.isForwardTarget = isForwardTarget;
  facts.isApprovalViewer = isApprovalViewer;
  facts.boxType = box->type;
  // A refusal returns before selectedResponse, the item values and the sketches are taken from
  // this answer, so nothing of it reaches the screen.
  if (!tixo::box::box_check::mayViewResponse(facts)) {
    auto asking = tixo::box::box_check_hooks::alert(dialogContext_, tixo::box::box_check::kRefusalText);
    co_await asking;
    if (!self) co_return;
    pageTabLabel = tixo::box::box_check::kPageTabLabel;
    Q_EMIT changed();
    co_return;
  }

  if (!subWindow_) isStatusView = false;
  // The answer's values go onto the open copy of the box, cleared first, so
  // nothing of an answer shown before stays.
  BoxMainPtr doc = BOX_INTERFACE->boxDocument;
  if (doc)
    for (tixo::Json& item : doc->contents)
      if (item.is_object()) item["value"] = nullptr;
  selectedResponse = first;
  // Only a DONE answer fills the items and moves to the page tab; with any other status the values
  // stay null and the tab is kept. Each item takes the first entry of its slot, and an entry
  // without "value" gives null.
  if (first->status == kDone && doc) {
    for (tixo::Json& item : doc->contents) {
      for (const tixo::Json& entry : first->response) {
        if (!sameSlot(item, entry)) continue;
        item["value"] = entry.is_object() && entry.contains("value") ? entry.at("value") : tixo::Json();
        break;
      }
    }
    contentTabIndex = tixo::box::box_check::pageTabIndexAfterOpen(isFormBox, int(contentTabs.size()));
    BOX_INTERFACE->loadBoxData(current_PageNumber, doc->contents);
  }
  selectedResponseUser = responder;
  BOX_INTERFACE->sketches = first->getSketchData(current_PageNumber.value_or(1));
  pageTabLabel = isFormBox ? (doc ? doc->title : box->title) : getUserNameFromInfomation(responder);
  // default_PageNumber is the page last entered, so going from one member's answer to another's
  // stays on that page. The call reads the sketches again from selectedResponse, which therefore
  // has to be set by now.
  if (pdfDocument_)
    onPdfPageChanged(default_PageNumber);
  else
    refreshSketchChoice();
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::refreshSketchChoice() {
  const QList<tixo::Json>& list = BOX_INTERFACE->sketches;
  // An empty list leaves sketchIndex and sketchUser as they were, so readers have to check the
  // list first, as sketchUrl() does.
  if (list.isEmpty() || !current_page) return;
  sketchIndex = tixo::box::box_check::chooseSketchIndex(sketchIndex, list, current_PageNumber.value_or(1));
  if (sketchIndex < 0) {
    sketchUser.reset();
    return;
  }
  const tixo::Json& entry = list[sketchIndex];
  // The type is tested before get<std::string>(), which throws on a value that is not a string. An
  // entry without a usable code is looked up as "0".
  const QString code = entry.is_object() && entry.contains("usercode") && entry.at("usercode").is_string()
                           ? QString::fromStdString(entry.at("usercode").get<std::string>())
                           : QStringLiteral("0");
  sketchUser = tixo::models::model_hooks::pickUserFromPool(
      params_.boxMain ? params_.boxMain->groupCode : QString(), code);
}

QString _LayoutBoxResponseCheckViewState::sketchUrl() const {
  const QList<tixo::Json>& list = BOX_INTERFACE->sketches;
  // Gives an empty address when the sketch is hidden, the index is outside the list, or the entry
  // lacks a file name as text.
  if (!isSketchShow || list.isEmpty() || !current_page || sketchIndex < 0 || sketchIndex >= list.size())
    return {};
  const tixo::Json& entry = list[sketchIndex];
  if (!entry.is_object() || !entry.contains("sketch_information")) return {};
  const tixo::Json& info = entry.at("sketch_information");
  if (!info.is_object() || !info.contains("filename") || !info.at("filename").is_string()) return {};
  return tixo::box::box_check::sketchAddress(tixo::settings().apiHost(), tixo::settings().apiPort(),
                                             signedIn().userCode,
                                             QString::fromStdString(info.at("filename").get<std::string>()));
}

void _LayoutBoxResponseCheckViewState::sketch_switch() {
  const QList<tixo::Json>& list = BOX_INTERFACE->sketches;
  if (list.isEmpty()) return;
  // Steps through the list whatever page an entry names. With three sketches the index goes 0, 1,
  // 2, 0; from -1, nothing chosen, it goes to 0.
  ++sketchIndex;
  if (sketchIndex >= list.size()) sketchIndex = 0;
  const tixo::Json& entry = list[sketchIndex];
  const QString code = entry.is_object() && entry.contains("usercode") && entry.at("usercode").is_string()
                           ? QString::fromStdString(entry.at("usercode").get<std::string>())
                           : QStringLiteral("0");
  sketchUser = tixo::models::model_hooks::pickUserFromPool(
      params_.boxMain ? params_.boxMain->groupCode : QString(), code);
  Q_EMIT changed();
}

// Only leaves a note for sketchesReloaded(), which uses it once and clears it.
void _LayoutBoxResponseCheckViewState::sketchesSaved() { sketchSavedWhilePainting = true; }

void _LayoutBoxResponseCheckViewState::sketchesReloaded() {
  const QList<tixo::Json>& list = BOX_INTERFACE->sketches;
  if (sketchSavedWhilePainting) {
    const QString me = signedIn().userCode;
    // The loop runs to the end, so the last of the user's entries wins: with their sketches at 1
    // and 2, index 2 is chosen. If none is theirs, the index stays.
    for (qsizetype i = 0; i < list.size(); ++i) {
      const tixo::Json& entry = list[i];
      if (entry.is_object() && entry.contains("usercode") && entry.at("usercode").is_string() &&
          QString::fromStdString(entry.at("usercode").get<std::string>()) == me)
        sketchIndex = int(i);
    }
  }
  sketchSavedWhilePainting = false;
  // The list read again may be shorter. An index past its end becomes -1, which lets
  // refreshSketchChoice() pick by page.
  if (sketchIndex >= list.size()) sketchIndex = -1;
  refreshSketchChoice();
  isSketchShow = true;
}

void _LayoutBoxResponseCheckViewState::sketchshow_switch() {
  isSketchShow = !isSketchShow;
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::toggleStatusView() {
  // Ignored while painting, so the page being drawn on stays in view.
  if (BOX_INTERFACE->isPaintingMode()) return;
  tixoDebugPrint(QStringLiteral("수신 응답 현황 응답보기 상태보기 toggle"));
  isStatusView = !isStatusView;
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::refreshPressed() { tixoDebugPrint(QStringLiteral("새로고침")); }

void _LayoutBoxResponseCheckViewState::closeBox() {
  ADCP->currentSelectionRTreeNodes.clear();
  BOX_INTERFACE->boxDebugPrint(QStringLiteral("closeBox!"));
  BOX_INTERFACE->clearSelection(QStringLiteral("closeBox"));
  BOX_INTERFACE->setPreviewMode(false);
  BOX_INTERFACE->setSelectMode(false);
  BOX_INTERFACE->setTransformMode(false);
  BOX_INTERFACE->loadBoxData(std::nullopt, {});
  BOX_INTERFACE->sketches.clear();
  // Clearing the document makes pageCount() 0 and stops the page arrows; without current_page,
  // setPageArea() only stores the area and sketchUrl() is empty.
  if (pdfDocument_) pdfDocument_->deleteLater();
  pdfDocument_ = nullptr;
  current_page.reset();
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::exitEditEnvironment() {
  closeBox();
  closed = true;
  // Has to stay last: the callback may destroy this state, so no member may be touched after it.
  if (params_.onClose) params_.onClose();
}

void _LayoutBoxResponseCheckViewState::setContentTabIndex(int index) {
  // Choosing the tab already selected does nothing, so a tab bar reporting back the index it was
  // just given causes no second rebuild.
  if (index < 0 || index >= contentTabs.size() || index == contentTabIndex) return;
  contentTabIndex = index;
  tixoDebugPrint(
      QStringLiteral(
          "layout_box_response_check_view._onContentTabChanged() : index:%1 length:%2 isFormBox:%3")
          .arg(index)
          .arg(contentTabs.size())
          .arg(isFormBox ? QStringLiteral("true") : QStringLiteral("false")));
  Q_EMIT changed();
}

void _LayoutBoxResponseCheckViewState::setTreeTabIndex(int index) {
  // Unlike the content tabs, choosing the same tree tab again still emits changed().
  if (index < 0 || index >= treeTabs.size()) return;
  treeTabIndex = index;
  tixoDebugPrint(QStringLiteral("layout_box_response_check_view._onTreeTabChanged()"));
  Q_EMIT changed();
}

QStringList _LayoutBoxResponseCheckViewState::contentTabLabels() const {
  QStringList out;
  for (ContentTab t : contentTabs) {
    switch (t) {
      case ContentTab::ResponseList:
        out << getLocalizedLabel(QStringLiteral("response_list"));
        break;
      case ContentTab::DataSheet:
        out << getLocalizedLabel(QStringLiteral("data_sheet"));
        break;
      case ContentTab::Page:
        out << pageTabLabel;
        break;
    }
  }
  return out;
}

ContentTab _LayoutBoxResponseCheckViewState::selectedContentRole() const {
  // An index outside the list counts as the page tab, so callers need no check of their own.
  if (contentTabIndex < 0 || contentTabIndex >= contentTabs.size()) return ContentTab::Page;
  return contentTabs[contentTabIndex];
}
