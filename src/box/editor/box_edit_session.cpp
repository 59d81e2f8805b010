/*
 * Runs one box document through an editor or form screen: it opens the background PDF, swaps it
 * for a picked file, saves the box, and sends it as a message or a filled form. The working
 * document and its items live in holder_, the chosen receivers come from admin_, and pdf_ reports
 * page changes back to the session. start() must run before firstFrame(), which opens the
 * background first and loads the items after it. send() works only while isSaved_ is on, isBusy_
 * guards opening and picking, and isSending_ guards both sends. The long steps are coroutines that
 * hold a shared pointer to the session, so it lives until they end.
 */
#include "box/editor/box_edit_session.h"

#include "api/download_cached.h"
#include "api/upload_files.h"
#include "box/editor/box_image_pdf.h"
#include "box/editor/box_writes.h"
#include "box/editor/view/box_editor_hooks.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/text_helpers.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/api_chat_drive.h"
#include "socket/chat_send_guard.h"
#include "socket/room_create.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"
#include "widgets/lib_veko_ui.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <exception>
#include <utility>

using tixo::Json;
using namespace tixo::box::box_send;

namespace {

// Placeholder for an approver not chosen yet; sendForm replaces it when it stands first in the
// approval sequence.
const QString kUndefined = QStringLiteral("UNDEFINED");
// Waited after each room share when deliverNotices is called with pauseBetweenRooms; send asks for
// it, sendForm does not.
constexpr tixo::Millis kRoomSharePause{50};

QString ok() { return getLocalizedLabel(QStringLiteral("ok")); }
QString yes() { return getLocalizedLabel(QStringLiteral("yes")); }
QString no() { return getLocalizedLabel(QStringLiteral("no")); }

UserPtr me() { return tixo::models::model_hooks::loggedInUser(); }
// Falls back to "0" when nobody is signed in, so callers get a code in either case and need no
// null check.
QString myCode() { return me() ? me()->userCode : QStringLiteral("0"); }
QString myGroup() { return me() ? me()->groupCode : QStringLiteral("0"); }

// Gives a string without its JSON quotes, null as an empty text, and other values as their JSON
// text, so the number 12 and the string "12" both become 12. The code comparisons after a save or
// send therefore work whichever form the reply uses.
QString textOf(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QString();
  return QString::fromStdString(tixo::jsonText(value));
}

// Takes a snapshot: the result holds separate JSON values in the order given, so edits made to the
// items afterwards do not reach it.
QList<Json> storedForms(const QList<MovableBoxDataPtr>& sorted) {
  QList<Json> contents;
  for (const MovableBoxDataPtr& item : sorted) contents << item->toJson();
  return contents;
}

// Overwrites whatever the user has on the clipboard, hence the early return unless DEBUGFLAG is
// on.
void copyToClipboardWhileDebugging(const QList<Json>& contents) {
  if (!DEBUGFLAG) return;
  Json list = Json::array();
  for (const Json& c : contents) list.push_back(c);
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromStdString(tixo::jsonText(list)));
}

// The background record of a file: its name and extension, none for bytes.
BoxCanvasObject canvasOfSource(const QString& source, bool fromMemory,
                               const std::optional<BoxCanvasObject>& old) {
  BoxCanvasObject canvas;
  canvas.content_type = QStringLiteral("DOCUMENT");
  // The old record's hashcode is carried over even when a new file was picked. It names the
  // earlier background until uploadBackground stores the name the server gives the new one, which
  // is why the upload comes before saving or sending.
  if (old) {
    canvas.hashcode = old->hashcode;
    canvas.thumbnail = old->thumbnail;
    canvas.identifier = old->identifier;
    canvas.filesize = old->filesize;
    canvas.tags = old->tags;
  }
  // Bytes from memory have no file name of their own, so the only usable name is the one in the
  // old record; without an old record both fields stay unset.
  if (fromMemory) {
    if (old) {
      canvas.filename = old->filename;
      canvas.extension = old->extension;
    }
  } else {
    // The source may be a prefixed file address or a bare path, so the prefix is cut first. A path
    // ending in plan.v2.pdf gives the filename "plan.v2.pdf" and the extension ".pdf", since
    // suffix() starts after the last dot.
    const QFileInfo info(source.startsWith(BoxPdfBackground::kFilePrefix)
                             ? source.mid(BoxPdfBackground::kFilePrefix.size())
                             : source);
    canvas.filename = info.fileName();
    canvas.extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  }
  return canvas;
}

}  // namespace

namespace tixo::box::box_send {

// Sorts a copy, so the holder's own order stays, but the pointers still lead to the same items.
// Items with equal indexes keep their relative order. The list must hold no null pointers, because
// the comparison reads through them.
QList<MovableBoxDataPtr> sortedItems(const QList<MovableBoxDataPtr>& items) {
  QList<MovableBoxDataPtr> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [](const MovableBoxDataPtr& a, const MovableBoxDataPtr& b) {
    return a->index < b->index;
  });
  return sorted;
}

// Children are listed as entries of their own beside their parents, linked only by "parentindex".
// An item left unfilled is still listed, with a null value.
QList<Json> formResponseOf(const QList<MovableBoxDataPtr>& sorted) {
  QList<Json> response;
  for (const MovableBoxDataPtr& item : sorted) {
    Json entry = Json::object();
    entry["pageindex"] = item->pageIndex;
    entry["index"] = item->index;
    entry["parentindex"] = item->parentIndex;
    entry["name"] = item->name.toStdString();
    entry["value"] = item->value;
    response << entry;
  }
  return response;
}

// Returns the index of the first required item without a value, in the order given. Only a JSON
// null counts as missing. Take a required radio with index 3 and a required, unfilled child with
// index 4 and parent 3: the radio is passed over because of its type, then the child is reported,
// so the result is 4.
std::optional<std::int64_t> firstMissingRequired(const QList<MovableBoxDataPtr>& sorted) {
  for (const MovableBoxDataPtr& item : sorted) {
    if (!item->bNecessity) continue;
    const bool missing = item->value.is_null();
    // A parent index of zero or more marks a child. It is checked only when its parent is in the
    // list and required too, so a required child under an optional parent never blocks the send.
    // Children of an approval and signature items are exempt.
    if (item->parentIndex >= 0) {
      MovableBoxDataPtr parent;
      for (const MovableBoxDataPtr& p : sorted) {
        if (p->index == item->parentIndex) {
          parent = p;
          break;
        }
      }
      if (parent && parent->bNecessity && missing && parent->type != QLatin1String("approval") &&
          item->type != QLatin1String("signature"))
        return item->index;
    } else if (missing && item->type != QLatin1String("approval") && item->type != QLatin1String("radio")) {
      return item->index;
    }
  }
  return std::nullopt;
}

// The prefix marks a code that the server has not replaced yet. The reply to a save or send
// repeats this code as "tempcode", and the real one is then taken over.
QString newTemporaryBoxCode() {
  return model::model_box_main::kTemporaryBoxCodePrefix +
         QString::number(foundation::lib_veko_data_foundation::generateRandomCode());
}

}  // namespace tixo::box::box_send

// The page handler calls shared_from_this(), so the session must already be owned by a shared
// pointer when pdf_ first reports a page; building it on the stack would fail there.
BoxEditSession::BoxEditSession(Kind kind, BoxMainPtr givenBox, BOX_INTERFACE_PROVIDER& holder,
                               ADMIN_CENTRAL_PROVIDER& admin)
    : kind_(kind), given_(std::move(givenBox)), holder_(holder), admin_(admin) {
  connect(&pdf_, &BoxPdfBackground::currentPageChanged, this,
          [this](int page) { tixo::detach(onPdfPageChanged(page), QStringLiteral("box page change")); });
}

BoxEditSession::~BoxEditSession() = default;

void BoxEditSession::setContext(QWidget* context) { context_ = context; }
QWidget* BoxEditSession::context() const { return context_.data(); }

// Answers -1 when there is no widget to ask on. With the buttons {no, yes} the position of "yes"
// is 1, so callers test for exactly 1 and treat a closed or impossible dialog like "no".
QCoro::Task<int> BoxEditSession::ask(QString title, QString text, QStringList buttons) {
  QWidget* ctx = context();
  if (!ctx) co_return -1;
  auto asking = tixo::box::box_editor_hooks::ask(
      ctx,
      tixo::box::box_editor_hooks::AskRequest{
          .title = std::move(title), .text = std::move(text), .buttons = std::move(buttons), .content = {}});
  co_return co_await asking;
}

QCoro::Task<> BoxEditSession::snack(QString text) {
  QWidget* ctx = context();
  if (!ctx) co_return;
  auto showing = tixo::box::box_editor_hooks::showTextSnack(ctx, std::move(text));
  co_await showing;
}

// --- start ---

void BoxEditSession::start() {
  admin_.currentSelectionRTreeNodes.clear();
  // Decides whether firstFrame and closeBackground go to preview mode. The match is on part of the
  // type, so "FORM_BOXMESSAGE" counts as well; without a given box it is false.
  isFormView_ = given_ && given_->type.contains(QStringLiteral("FORM"));
  if (given_) {
    if (!holder_.boxDocument) holder_.resetDocument();
    holder_.setDocument(given_, true, false);
    if (kind_ == Kind::editor) {
      // The user's own box may be sent straight away, while a box of someone else has to go
      // through saveBox first, because send refuses to run with this flag off.
      isSaved_ = tixo::models::model_user::isMyCode(given_->userCode);
    } else if (holder_.boxDocument) {
      // A filled form is always a new box of the signed-in user.
      BoxMain& doc = *holder_.boxDocument;
      doc.userCode = myCode();
      doc.boxCode = newTemporaryBoxCode();
      // A template titled "Leave" filled in by a user shown as A becomes "[A]Leave". The title is
      // built from given_, not from the document's own title.
      doc.title = QLatin1Char('[') + getUserNameFromInfomation(me()) + QLatin1Char(']') + given_->title;
      doc.insertDate = tixo::DateTime::now();
      doc.modifyDate = doc.insertDate;
    }
  }
  holder_.boxDebugPrint(QStringLiteral("initState() %1 isFormView: %2 TYPE: %3")
                            .arg(kind_ == Kind::editor ? QStringLiteral("LayoutBoxEditView")
                                                       : QStringLiteral("LayoutBoxFormView"))
                            .arg(isFormView_ ? QStringLiteral("true") : QStringLiteral("false"))
                            .arg(holder_.boxDocument ? holder_.boxDocument->type : QStringLiteral("null")));
}

QCoro::Task<> BoxEditSession::firstFrame() {
  const auto keep = shared_from_this();
  if (kind_ == Kind::editor) {
    // The refresh is detached so that opening the document does not wait for it. The session is
    // passed as a parameter and not captured: a coroutine's parameters live in its own frame,
    // while captures would vanish with this temporary lambda.
    tixo::detach(
        [](std::shared_ptr<BoxEditSession> session) -> QCoro::Task<> {
          auto updating = session->admin_.infomation_update();
          co_await updating;
          session->rebuild();
        }(keep),
        QStringLiteral("box editor admin update"));
  }
  holder_.setPreviewMode(isFormView_);
  holder_.boxDebugPrint(QStringLiteral("addPostFrameCallback()"));
  // An editor started without a box has nothing to open and stops here. The form writer looks at
  // the holder's document instead, since that is what it fills in.
  const bool open = kind_ == Kind::editor ? given_ != nullptr : holder_.boxDocument != nullptr;
  if (!open) co_return;
  auto opening = openDocument();
  co_await opening;
  const QList<Json> contents = holder_.boxDocument ? holder_.boxDocument->contents : QList<Json>{};
  // Must follow openDocument: that call may replace the holder's document and sets shownPage_, and
  // both are read here.
  holder_.loadBoxData(shownPage_, contents);
  if (kind_ == Kind::formWrite) {
    holder_.hasApprovalSequence();
    holder_.getApprovalNode();
  }
  rebuild();
}

// --- the background ---

void BoxEditSession::closeBackground() {
  // Drops the background and the selection but leaves the holder's items and shownPage_ alone;
  // closeBox is the one that also empties the items.
  holder_.boxDebugPrint(QStringLiteral("closeBox!"));
  holder_.clearSelection(QStringLiteral("closeBox"));
  holder_.setPreviewMode(isFormView_);
  holder_.setSelectMode(false);
  holder_.setTransformMode(false);
  pdf_.close();
  currentPage_.reset();
  rebuild();
}

// Shares isBusy_ with the two pickers, so a call made while a file is being picked or opened
// returns without doing anything. A failed download or an unreadable PDF is only logged, and the
// document stays without an open background.
QCoro::Task<> BoxEditSession::openDocument() {
  const auto keep = shared_from_this();
  if (isBusy_) co_return;
  closeBackground();
  isBusy_ = true;
  const BoxMainPtr doc = holder_.boxDocument;
  const bool wanted = kind_ == Kind::editor ? given_ != nullptr : doc != nullptr;
  if (!wanted) {
    tixoDebugPrint(QStringLiteral("#1"));
  } else if (doc && doc->canvas && doc->canvas->hashcode && !doc->canvas->hashcode->isEmpty() &&
             (kind_ == Kind::formWrite || doc->canvas->filename)) {
    // The hashcode is what the server finds the file by. The name is only for the local copy and
    // is cut to its last path part; a form whose record has no filename uses the hashcode as its
    // name.
    const QString hash = *doc->canvas->hashcode;
    const QString name = QFileInfo(doc->canvas->filename.value_or(hash)).fileName();
    tixoDebugPrint(QStringLiteral("박스 편집 뷰 :::: BOX_INTERFACE.boxDocument!.canvas!.filename! ") + name +
                   QLatin1Char(' ') + hash);
    const QString address = tixo::socket::api_chatDrive::chatFileAddress(QStringLiteral("DOCUMENT"), hash);
    auto downloading = tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(address, name);
    const std::optional<tixo::api::dio_helper::TixoFileData> file = co_await downloading;
    rebuild();
    if (!file || !file->response) {
      tixoDebugPrint(QStringLiteral("파일 다운로드 실패!"));
      rebuild();
    } else {
      auto opening = pdf_.openBytes(file->response->data);
      const bool opened = co_await opening;
      if (!opened) tixoDebugPrint(QStringLiteral("박스 배경 PDF를 열 수 없습니다: ") + name);
      auto updating = updatePdfDocument(QStringLiteral("#1"));
      co_await updating;
      rebuild();
    }
  }
  // Has to be reset on the failure paths too, otherwise every later open or pick would return at
  // its busy check.
  isBusy_ = false;
  rebuild();
}

void BoxEditSession::writeBackIntoGiven() {
  // Only into the box the screen was opened with, and only while the
  // document is that box (another user's box became a new one).
  if (given_ && holder_.boxDocument && holder_.boxDocument->boxCode == given_->boxCode)
    given_->setData(*holder_.boxDocument);
}

// Rebuilds the holder's document around the PDF now open. With none open it only sets shownPage_
// to 1 and leaves the document untouched. The result is a fresh BoxMain, so a field has to be
// copied below to survive a change of background.
QCoro::Task<> BoxEditSession::updatePdfDocument(QString desc) {
  const auto keep = shared_from_this();
  if (pdf_.isOpen()) {
    // Pages count from 1 here and throughout the session.
    currentPage_ = 1;
    pageSize_ = pdf_.pageSize(1);
  }
  shownPage_ = 1;
  tixoDebugPrint(QStringLiteral("updatePdfDocument(desc:%1) :%2 %3 1")
                     .arg(desc, pdf_.sourceName(),
                          currentPage_ ? QString::number(*currentPage_) : QStringLiteral("null")));
  if (!pdf_.isOpen()) {
    rebuild();
    co_return;
  }
  const QString source = pdf_.sourceName();
  const bool fromMemory = pdf_.isFromMemory();
  // The title proposed for an untitled box is the file name without its last extension, so
  // plan.v2.pdf proposes "plan.v2".
  const QString candidate = QFileInfo(source.startsWith(BoxPdfBackground::kFilePrefix)
                                          ? source.mid(BoxPdfBackground::kFilePrefix.size())
                                          : source)
                                .completeBaseName();
  const BoxMainPtr open = holder_.boxDocument;
  auto doc = std::make_shared<BoxMain>();
  // A document without a canvas counts as a new box: it gets a temporary code, the signed-in user
  // as owner, the type PRIVATE and the file's name as its title.
  if (!open || !open->canvas) {
    holder_.resetDocument();
    doc->boxCode = newTemporaryBoxCode();
    doc->canvas = canvasOfSource(source, fromMemory, std::nullopt);
    doc->delYn = QStringLiteral("N");
    doc->groupCode = myGroup();
    doc->insertDate = tixo::DateTime::now();
    doc->modifyDate = doc->insertDate;
    doc->receivers = BoxReciversObject(myGroup(), QStringLiteral("undefined"));
    doc->title = candidate;
    doc->type = QStringLiteral("PRIVATE");
    doc->userCode = myCode();
  } else {
    doc->boxCode = open->boxCode;
    doc->userCode = open->userCode;
    doc->type = open->type;
    doc->tags = open->tags;
    doc->desc = open->desc;
    doc->contents = open->contents;
    doc->options = open->options;
    doc->status = open->status;
    doc->insertDate = open->insertDate;
    doc->modifyDate = open->modifyDate;
    doc->delYn = open->delYn;
    doc->receivers = open->receivers;
    doc->groupCode = myGroup();
    // The picked file names the box only while the box has no title: a
    // title the user typed stays through every save and every new background.
    doc->title = fromMemory || candidate == BoxPdfBackground::kMemorySource || !open->title.isEmpty()
                     ? open->title
                     : candidate;
    doc->canvas = canvasOfSource(source, fromMemory, open->canvas);
  }
  holder_.setDocument(doc);
  if (kind_ == Kind::editor) writeBackIntoGiven();
  rebuild();
  // The state was set to page 1 above, but the viewer may be elsewhere. After a save on page 3,
  // this call brings shownPage_, currentPage_ and the page size back to page 3.
  if (kind_ == Kind::editor && pdf_.isOpen())
    tixo::detach(onPdfPageChanged(pdf_.currentPage()), QStringLiteral("box page after update"));
}

QCoro::Task<> BoxEditSession::onPdfPageChanged(int page) {
  const auto keep = shared_from_this();
  if (!pdf_.isOpen()) {
    tixoDebugPrint(QStringLiteral("ERROR: pdfDocument() / pdfDocument is Null"));
    co_return;
  }
  const int count = pdf_.pageCount();
  // A page outside the document falls back to the first one: with 5 pages, both 0 and 7 become 1.
  if (page > count || page < 1) page = 1;
  // Set even when the page size turns out to be unreadable. currentPage_ and pageSize_ then keep
  // the last readable page, so the two page numbers can differ.
  shownPage_ = page;
  const QSizeF size = pdf_.pageSize(page);
  if (size.isEmpty()) {
    tixoDebugPrint(
        QStringLiteral("onPdfPageChanged() doc.getPage() ERROR / %1 pcount:%2").arg(page).arg(count));
  } else {
    pageSize_ = size;
    currentPage_ = page;
  }
  // This method is itself called on pdf_'s page change, so it relies on jumpToPage not reporting a
  // page that is already current; otherwise the two would call each other without end.
  pdf_.jumpToPage(page);
  tixoDebugPrint(QStringLiteral("onPdfPageChanged() current_page: %1 pcount:%2").arg(page).arg(count));
  if (currentPage_) {
    holder_.clearSelection(QStringLiteral("LayoutBoxCreateView onPdfPageChanged() page:%1 %2x%3")
                               .arg(page)
                               .arg(pageSize_.width())
                               .arg(pageSize_.height()));
    rebuild();
  }
  co_return;
}

// Does not look at isBusy_ itself; loadPdf and loadImages set the flag around this call. An empty
// path changes nothing.
QCoro::Task<> BoxEditSession::openPickedPdf(QString path) {
  const auto keep = shared_from_this();
  if (path.isEmpty()) co_return;
  auto opening = pdf_.openFile(path);
  const bool opened = co_await opening;
  if (!opened)
    tixoDebugPrint(QStringLiteral("Error picking PDF file: the file is not a readable PDF ") + path);
  // A different background makes the stored box out of date, so send is refused until saveBox has
  // succeeded again.
  isSaved_ = false;
  auto updating = updatePdfDocument(QStringLiteral("#3"));
  co_await updating;
  rebuild();
}

QCoro::Task<> BoxEditSession::loadPdf() {
  const auto keep = shared_from_this();
  if (isBusy_) co_return;
  isBusy_ = true;
  try {
    auto picking = tixo::box::box_editor_hooks::pickFiles(context(), false, QStringLiteral("PDFs"),
                                                          {QStringLiteral("pdf")});
    const QStringList paths = co_await picking;
    // An empty list means no file was picked; the current background and the saved state then stay
    // as they are.
    if (!paths.isEmpty()) {
      tixoDebugPrint(QStringLiteral("Picked PDF: ") + QFileInfo(paths.first()).fileName() + QLatin1Char(' ') +
                     paths.first());
      auto opening = openPickedPdf(paths.first());
      co_await opening;
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error picking PDF file: ") + QString::fromUtf8(e.what()));
  }
  // Reached after a caught exception as well, so a failed pick does not leave the session busy.
  isBusy_ = false;
  rebuild();
}

QCoro::Task<> BoxEditSession::loadImages() {
  const auto keep = shared_from_this();
  if (isBusy_) co_return;
  isBusy_ = true;
  try {
    auto picking = tixo::box::box_editor_hooks::pickFiles(
        context(), true, QStringLiteral("IMAGEs"),
        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")});
    const QStringList paths = co_await picking;
    if (!paths.isEmpty()) {
      // The images become one PDF file, and from here on the background is handled like a picked
      // PDF, including its later upload from that file's path. The file must therefore still exist
      // when the box is saved or sent.
      const QString pdf = tixo::box::box_image_pdf::generatePdfFromImages(paths);
      auto opening = openPickedPdf(pdf);
      co_await opening;
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Error picking PDF file: ") + QString::fromUtf8(e.what()));
  }
  isBusy_ = false;
  rebuild();
}

void BoxEditSession::previousPage() {
  if (!pdf_.isOpen()) return;
  const int n = pdf_.currentPage();
  // Wraps around: in a document of 5 pages, page 3 leads to 2 and page 1 leads to 5.
  pdf_.jumpToPage(n >= 2 ? n - 1 : pdf_.pageCount());
}

void BoxEditSession::nextPage() {
  if (!pdf_.isOpen()) return;
  const int n = pdf_.currentPage();
  // Wraps the other way: page 5 of 5 leads to page 1.
  pdf_.jumpToPage(n + 1 > pdf_.pageCount() ? 1 : n + 1);
}

// --- commands ---

void BoxEditSession::addItem() {
  // Both checks are needed, since shownPage_ can be set while no page is usable, and it is
  // dereferenced below.
  if (!hasPage() || !shownPage_) return;
  holder_.boxDebugPrint(QStringLiteral("onTAB 입력추가!"));
  holder_.addBox(*shownPage_);
  holder_.addUndoBuffer(QStringLiteral("ADD_INPUT_ITEM"), *shownPage_);
}

void BoxEditSession::togglePreview() {
  if (!hasPage()) return;
  holder_.boxDebugPrint(QStringLiteral("onTAB 미리 보기!"));
  holder_.setPreviewMode(!holder_.previewMode);
  holder_.clearSelection(QStringLiteral("previewMode"));
  rebuild();
}

// True means the caller may go on, which includes having nothing to upload: no document, no open
// PDF, or a background that came as bytes and not from a local file. False means the server
// returned no stored name, and both callers then stop before saving or sending.
QCoro::Task<bool> BoxEditSession::uploadBackground() {
  const auto keep = shared_from_this();
  BoxMainPtr doc = holder_.boxDocument;
  if (!doc || !pdf_.isOpen() || pdf_.isFromMemory()) co_return true;
  const QString path = pdf_.filePath();
  if (!doc->canvas) doc->canvas = canvasOfSource(pdf_.sourceName(), false, std::nullopt);
  tixoDebugPrint(QStringLiteral("box background: ") +
                 QString::fromStdString(tixo::jsonText(doc->canvas->toJson())));
  VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  Json information = Json::array();
  information.push_back(doc->canvas->toJson());
  auto uploading = tixo::api::dio_helper::uploadFiles({path}, QStringLiteral("attachment"), information,
                                                      QStringLiteral("DOCUMENT"));
  const std::vector<Json> reply = co_await uploading;
  Json replyList = Json::array();
  for (const Json& r : reply) replyList.push_back(r);
  tixoDebugPrint(QStringLiteral("uploadFiles : result ") + QString::fromStdString(tixo::jsonText(replyList)));
  if (reply.empty()) co_return false;
  const QString stored = tixo::valueText(reply.front(), "filename");
  if (stored.isEmpty()) co_return false;
  // Read again because the holder may have been given another document while the upload was
  // running.
  doc = holder_.boxDocument;
  if (doc && doc->canvas) doc->canvas->hashcode = stored;
  co_return true;
}

// The order matters: settle the entered values, take the snapshot of the items, upload the
// background, choose code and type, save, then take over the server's code. A failed upload or
// save tells the user and returns with isSaved_ as it was.
QCoro::Task<> BoxEditSession::saveBox() {
  const auto keep = shared_from_this();
  if (!tixo::platform::isDesktop()) tixo::widgets::lib_veko_ui::heavyHaptic();
  if (holder_.checkInputValues()) {
    auto asking =
        ask(getLocalizedLabel(QStringLiteral("caution_wait_label")), kValuesOnSaveText, {no(), yes()});
    // Only "yes" empties the entered values; with "no" or a closed dialog they are saved as part
    // of the items.
    if (co_await asking == 1) holder_.resetInputValues();
  }
  // Taken before the upload, so items edited while it runs are not part of this save.
  const QList<Json> contents = storedForms(sortedItems(holder_.boxes));
  copyToClipboardWhileDebugging(contents);
  // A background picked from a file goes to the server first; without it
  // the saved box would lose its background.
  auto uploading = uploadBackground();
  if (!co_await uploading) {
    auto telling = snack(kSaveFailedSnack);
    co_await telling;
    rebuild();
    co_return;
  }
  const BoxMainPtr doc = holder_.boxDocument;
  if (!doc) co_return;
  doc->contents = contents;
  // Saving someone else's box never goes under their code: it becomes a PRIVATE box of the
  // signed-in user with a temporary code.
  if (tixo::models::model_user::isNotMyCode(doc->userCode)) {
    doc->boxCode = newTemporaryBoxCode();
    doc->userCode = myCode();
    doc->type = QStringLiteral("PRIVATE");
  } else {
    // The partial match covers "FORM_BOXMESSAGE" too. A message keeps its type when saved, and
    // gets a new temporary code if the box the screen was opened with is the user's own; any other
    // box becomes PRIVATE.
    if (doc->type.contains(QStringLiteral("BOXMESSAGE"))) {
      if (given_ && tixo::models::model_user::isMyCode(given_->userCode))
        doc->boxCode = newTemporaryBoxCode();
    } else {
      doc->type = QStringLiteral("PRIVATE");
    }
    doc->userCode = myCode();
  }
  auto saving = tixo::box::model::model_box_main::saveBoxDocument(doc);
  const std::optional<Json> result = co_await saving;
  if (!result) {
    auto telling = snack(kSaveFailedSnack);
    co_await telling;
    rebuild();
    co_return;
  }
  // If the document went out as T1 and the reply holds "tempcode" T1 and "code" 812, the document
  // becomes 812. When the temporary code does not match, code and dates stay unchanged.
  if (doc->boxCode == textOf(result->value("tempcode", Json()))) {
    // The service answers a stored box's own code as its "tempcode" too: a
    // box saved again keeps the day it was made, only a new one is made now.
    const bool made = tixo::box::model::model_box_main::isTemporaryBoxCode(doc->boxCode);
    // Overwrites the code that the temporary check above has just read, so the two must not be
    // swapped.
    doc->boxCode = textOf(result->value("code", Json()));
    doc->modifyDate = tixo::DateTime::now();
    if (made) doc->insertDate = doc->modifyDate;
    holder_.boxRedraw();
  }
  tixoDebugPrint(QStringLiteral("저장된 박스메시지 정보 \n ") +
                 QString::fromStdString(tixo::jsonText(doc->summery())));
  auto telling = snack(kSaveSnack);
  co_await telling;
  // Comes after the server's code is taken over, because the comparison inside is by box code.
  writeBackIntoGiven();
  auto updating = updatePdfDocument(QStringLiteral("#11"));
  co_await updating;
  isSaved_ = true;
  rebuild();
}

// The message carries the box code, so callers must take over the server's code first. Without a
// signed-in user nothing is delivered.
QCoro::Task<> BoxEditSession::deliverNotices(BoxMainPtr document, bool withAdminRooms,
                                             bool pauseBetweenRooms) {
  const auto keep = shared_from_this();
  const UserPtr sender = me();
  if (!sender) co_return;
  auto making =
      tixo::socket::api_chatDrive::gen_SimpleChatMessage(document->boxCode, kNoticePrefix + document->title);
  const ChatMessagePtr message = co_await making;
  QList<VekoChatDataPtr> rooms = document->receivers.getTargetChatDataList();
  if (!document->receivers.userCodeList.isEmpty()) {
    const QList<UserPtr> users = document->receivers.getTargetUserList();
    // The admin room list is only a fallback for when the receivers yielded no chat rooms. Each
    // room code takes the first room that matches, and codes without a match are skipped.
    if (rooms.isEmpty() && withAdminRooms) {
      for (const QString& code : document->receivers.roomCodeList) {
        for (const RoomMainPtr& room : std::as_const(admin_.groupRoomList)) {
          if (!room || room->roomCode != code) continue;
          rooms << std::make_shared<VekoChatData>(VekoChatData::Init{
              .groupCode = room->groupCode, .messages = {}, .roomInfo = room, .roomType = room->roomType});
          break;
        }
      }
    }
    for (const UserPtr& user : users) {
      if (!user) continue;
      // A user who is a member of a receiving room gets the notice there and not a second time in
      // private. With A in room R and B in none, R receives one notice and B gets one in a chat of
      // their own.
      const bool inARoom = std::any_of(rooms.cbegin(), rooms.cend(), [&](const VekoChatDataPtr& room) {
        return room && room->roomInfo() && room->roomInfo()->memberCodes.contains(user->userCode);
      });
      if (inARoom) continue;
      auto chatting = tixo::socket::api_chatDrive::complete_makeChat(context(), {user}, sender);
      const VekoChatDataPtr room = co_await chatting;
      // A chat that could not be made skips this user only; the others still get their notice.
      if (!room) continue;
      auto sharing =
          tixo::socket::api_chatDrive::share_completion(context(), room, sender, message, std::nullopt);
      co_await sharing;
    }
  }
  for (const VekoChatDataPtr& room : std::as_const(rooms)) {
    auto sharing =
        tixo::socket::api_chatDrive::share_completion(context(), room, sender, message, std::nullopt);
    co_await sharing;
    if (pauseBetweenRooms) {
      auto pausing = tixo::sleepFor(kRoomSharePause);
      co_await pausing;
    }
  }
}

QCoro::Task<> BoxEditSession::send(bool panelShown) {
  const auto keep = shared_from_this();
  // The receivers panel has to be visible on devices other than desktops; on a desktop panelShown
  // makes no difference.
  if (!isSaved_ || isSending_ || !(tixo::platform::isDesktop() || panelShown)) co_return;
  // One send at a time: the flag stays on until the send has ended, so a
  // second tap meanwhile starts nothing.
  isSending_ = true;
  // From here on each way out has to clear isSending_ and rebuild, or no further send could start.
  rebuild();
  holder_.boxDebugPrint(QStringLiteral("onTAB 보내기기!"));
  const BoxMainPtr doc = holder_.boxDocument;
  if (!hasPage() || !doc) {
    isSending_ = false;
    rebuild();
    co_return;
  }
  // Kept apart from the document until the upload has succeeded, so a cancelled confirmation
  // leaves the document's receivers as they were. One room or one user is enough.
  const BoxReciversObject receivers = admin_.getCurrentBoxReciversObject(myGroup());
  if (receivers.roomCodeList.isEmpty() && receivers.userCodeList.isEmpty()) {
    auto telling = ask(getLocalizedLabel(QStringLiteral("notification")), kNoReceiversText, {ok()});
    co_await telling;
    isSending_ = false;
    rebuild();
    co_return;
  }
  // The card is drawn from a changed copy, so showing the box as a form message does not alter the
  // real document's type. If the copy cannot be read back, the preview stays null and the
  // confirmation is still asked.
  Json previewMap = doc->toJson();
  previewMap["type"] = "FORM_BOXMESSAGE";
  BoxMainPtr preview;
  try {
    preview = BoxMain::fromJson(previewMap);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("send preview: ") + QString::fromUtf8(e.what()));
  }
  const std::optional<QString> thumbnail = doc->canvas ? doc->canvas->thumbnail : std::nullopt;
  // Stays -1 when there is no widget to confirm on, and then nothing is sent.
  int answer = -1;
  if (QWidget* ctx = context()) {
    auto confirming = tixo::box::box_editor_hooks::ask(
        ctx, tixo::box::box_editor_hooks::AskRequest{
                 .title = kSendConfirmTitle,
                 .text = kSendTip,
                 .buttons = {no(), yes()},
                 .content = [preview, thumbnail](QWidget* parent) -> QWidget* {
                   return tixo::box::box_editor_hooks::makeBoxCard(thumbnail, preview, 1, true, parent);
                 }});
    answer = co_await confirming;
  }
  if (answer != 1) {
    isSending_ = false;
    rebuild();
    co_return;
  }

  if (holder_.checkInputValues()) {
    auto asking =
        ask(getLocalizedLabel(QStringLiteral("caution_wait_label")), kValuesOnSendText, {no(), yes()});
    if (co_await asking == 1) holder_.resetInputValues();
  }
  const QList<Json> contents = storedForms(sortedItems(holder_.boxes));
  copyToClipboardWhileDebugging(contents);
  // The coroutine reaches the session through the lambda's captured pointer, so the lambda object
  // must outlive it. That holds because each use awaits it while this frame, which also holds
  // keep, is still alive.
  const auto fail = [this]() -> QCoro::Task<> {
    auto telling = snack(kSendFailedSnack);
    co_await telling;
    if (!tixo::platform::isDesktop()) tixo::widgets::lib_veko_ui::heavyHaptic();
    auto alerting = ask(QString(), kSendFailedText, {ok()});
    co_await alerting;
  };
  auto uploading = uploadBackground();
  if (!co_await uploading) {
    auto failing = fail();
    co_await failing;
    isSending_ = false;
    rebuild();
    co_return;
  }
  doc->contents = contents;
  doc->receivers = receivers;
  // Each send goes out under a fresh temporary code and not under that of the saved box; the reply
  // is matched against it below.
  doc->boxCode = newTemporaryBoxCode();
  auto sending = tixo::box::model::model_box_main::sendBoxMessage(doc);
  const std::optional<Json> reply = co_await sending;
  if (!reply) {
    auto failing = fail();
    co_await failing;
    isSending_ = false;
    rebuild();
    co_return;
  }
  doc->type = QStringLiteral("BOXMESSAGE");
  // Has to be done before deliverNotices, otherwise the notices would point to the temporary code.
  if (textOf(reply->value("tempcode", Json())) == doc->boxCode) {
    doc->boxCode = textOf(reply->value("code", Json()));
    doc->insertDate = tixo::DateTime::now();
    doc->modifyDate = doc->insertDate;
    holder_.boxRedraw();
  }
  auto delivering = deliverNotices(doc, true, true);
  co_await delivering;
  auto telling = snack(kSendSnack);
  co_await telling;
  auto alerting = ask(QString(), kSentText, {ok()});
  co_await alerting;
  isSending_ = false;
  rebuild();
}

// Unlike send, this leaves the template's contents in the document and passes the filled values
// separately as the response list. The receivers are written into the document before the checks,
// while code, owner and type change only once all checks have passed.
QCoro::Task<> BoxEditSession::sendForm() {
  const auto keep = shared_from_this();
  if (isSending_) co_return;
  const BoxMainPtr doc = holder_.boxDocument;
  if (!doc || !hasPage()) {
    holder_.boxDebugPrint(QStringLiteral("current_page: %1 pdfController: %2")
                              .arg(hasPage() ? QStringLiteral("set") : QStringLiteral("null"))
                              .arg(pdf_.isOpen() ? QStringLiteral("set") : QStringLiteral("null")));
    co_return;
  }
  // One send at a time, whatever the user presses meanwhile.
  isSending_ = true;
  rebuild();
  // Ends the send on each way out after the flag is set, so the button state is redrawn together
  // with it.
  const auto finish = [this] {
    isSending_ = false;
    rebuild();
  };
  doc->receivers = admin_.getCurrentBoxReciversObject(myGroup());
  if (doc->receivers.roomCodeList.isEmpty() && doc->receivers.userCodeList.isEmpty()) {
    auto telling = ask(getLocalizedLabel(QStringLiteral("caution_wait_label")), kFormNoReceiverText, {ok()});
    co_await telling;
    finish();
    co_return;
  }
  // Rooms alone are not enough for a form: at least one user has to be among the receivers.
  if (doc->receivers.userCodeList.isEmpty()) {
    holder_.boxDebugPrint(QStringLiteral("BOX_INTERFACE.boxDocument!.receivers.userCodeList.isEmpty"));
    finish();
    co_return;
  }
  const QList<MovableBoxDataPtr> sorted = sortedItems(holder_.boxes);
  copyToClipboardWhileDebugging(storedForms(sorted));
  const QList<Json> response = formResponseOf(sorted);
  const std::optional<std::int64_t> missing = firstMissingRequired(sorted);
  holder_.boxDebugPrint(
      QStringLiteral("required check: approval %1, missing %2")
          .arg(holder_.hasApprovalSequence() ? QStringLiteral("true") : QStringLiteral("false"))
          .arg(missing ? QString::number(*missing) : QStringLiteral("none")));
  if (missing) {
    auto telling = ask(getLocalizedLabel(QStringLiteral("caution_wait_label")), kFormRequiredText, {ok()});
    co_await telling;
    finish();
    co_return;
  }
  doc->boxCode = newTemporaryBoxCode();
  doc->userCode = myCode();
  doc->type = QStringLiteral("FORM_BOXMESSAGE");
  for (const Json& entry : doc->contents) {
    if (!entry.is_object() || tixo::valueText(entry, "type") != QLatin1String("approval")) continue;
    // A missing key or a value that is no array gives an empty list. Nulls are dropped, so later
    // entries move up, and numeric codes become text.
    const auto listOf = [&entry](const char* key) {
      QStringList out;
      const auto it = entry.find(key);
      if (it == entry.end() || !it->is_array()) return out;
      for (const Json& v : *it)
        if (!v.is_null()) out << textOf(v);
      return out;
    };
    doc->hasApproval = true;
    doc->approvalSequence = listOf("targetusercodes");
    doc->forwardSequence = listOf("forwardsusercodes");
    std::optional<ApprovalInfo> info;
    try {
      info = doc->getApprovalInfo();
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("getApprovalInfo: ") + QString::fromUtf8(e.what()));
    }
    // Only the first place is filled in: the sequence UNDEFINED, u7 with the receivers u3, u5
    // becomes u3, u7. If the approval info could not be read, the sequence stays as stored.
    if (info && !doc->approvalSequence.isEmpty() && doc->approvalSequence.first() == kUndefined &&
        !doc->receivers.userCodeList.isEmpty())
      doc->approvalSequence[0] = doc->receivers.userCodeList.first();
    // Only the first approval item found supplies the sequences; further ones are ignored.
    break;
  }
  auto sending = tixo::box::model::model_box_main::sendBoxMessage(doc, response);
  const std::optional<Json> reply = co_await sending;
  if (!reply) {
    auto telling = snack(kSaveFailedSnack);
    co_await telling;
    auto alerting = ask(QString(), kFormSendFailedText, {ok()});
    co_await alerting;
    finish();
    co_return;
  }
  if (textOf(reply->value("tempcode", Json())) == doc->boxCode) {
    doc->boxCode = textOf(reply->value("code", Json()));
    doc->insertDate = tixo::DateTime::now();
    doc->modifyDate = doc->insertDate;
    holder_.boxRedraw();
  }
  // No admin room fallback and no pauses here: receiving rooms come only from the document's own
  // receivers.
  auto delivering = deliverNotices(doc, false, false);
  co_await delivering;
  tixoDebugPrint(QStringLiteral("저장된 박스메시지 정보 \n ") +
                 QString::fromStdString(tixo::jsonText(doc->summery())));
  auto telling = snack(kFormSentSnack);
  co_await telling;
  // The form template the screen was opened with stays as it is: the sent
  // box reaches the lists through the sync.
  auto alerting = ask(QString(), kSentText, {ok()});
  co_await alerting;
  finish();
}

// Goes further than closeBackground by emptying the item and selection lists, and a form writer
// always ends up in preview mode. The holder's document itself stays set.
void BoxEditSession::closeBox() {
  holder_.boxDebugPrint(QStringLiteral("closeBox!"));
  holder_.clearSelection(QStringLiteral("closeBox"));
  holder_.setPreviewMode(isFormView_ || kind_ == Kind::formWrite);
  holder_.setSelectMode(false);
  holder_.setTransformMode(false);
  holder_.boxes.clear();
  holder_.selectedBoxes.clear();
  holder_.boxRedraw();
  pdf_.close();
  currentPage_.reset();
  rebuild();
}
