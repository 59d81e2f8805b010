/*
 * Routes each outside operation of the response check screen, except the alert, through a
 * replaceable function slot. A set function moves its argument into the slot. The matching
 * operation tests that slot on each call and runs either the installed function or the shipped
 * path. The slots are shared by the whole process, so a function installed by one caller is seen
 * by all until the slot is set again.
 */
#include "box/check/check_hooks.h"

#include "api/download_cached.h"
#include "box/editor/box_writes.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_box_sync.h"

#include "widgets/dialog_layer.h"

#include <QFileInfo>
#include <QUrlQuery>

namespace tixo::box::box_check_hooks {

namespace {

// A function-local static is built on first use, so a setter that runs during static
// initialization still finds a constructed slot. Returning a reference lets the setter and the
// operation work on the same object.
DownloadBackgroundFn& downloadFn() {
  static DownloadBackgroundFn fn;
  return fn;
}
FetchResponsesFn& fetchFn() {
  static FetchResponsesFn fn;
  return fn;
}
SyncBoxPoolsFn& syncFn() {
  static SyncBoxPoolsFn fn;
  return fn;
}
MarkResponseStatusFn& markFn() {
  static MarkResponseStatusFn fn;
  return fn;
}
SendSignalFn& signalFn() {
  static SendSignalFn fn;
  return fn;
}

// The tests run from the box down to the hash code, so each pointer or optional is checked before
// it is read. A missing link anywhere gives nullopt without a request.
QCoro::Task<std::optional<QByteArray>> defaultDownload(BoxMainPtr box) {
  if (!box || !box->canvas || !box->canvas->hashcode || box->canvas->hashcode->isEmpty())
    co_return std::nullopt;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("type"), QStringLiteral("attachment"));
  query.addQueryItem(QStringLiteral("content_type"), QStringLiteral("DOCUMENT"));
  query.addQueryItem(QStringLiteral("code"), *box->canvas->hashcode);
  const QString address = tixo::api::apiUrl(QStringLiteral("getfile"), query).toString();
  // Only the last path component is kept: "docs/plan.pdf" is cached as "plan.pdf", and a canvas
  // without a filename uses "background.pdf".
  const QString name = QFileInfo(box->canvas->filename.value_or(QStringLiteral("background.pdf"))).fileName();
  auto fetching = api::dio_helper::downloadAndSaveFile_with_Caching2(address, name);
  const std::optional<api::dio_helper::TixoFileData> file = co_await fetching;
  if (!file || !file->response) {
    tixoDebugPrint(QStringLiteral("파일 다운로드 실패!"));
    co_return std::nullopt;
  }
  co_return file->response->data;
}

}  // namespace

QCoro::Task<> alert(QWidget* context, QString text) {
  tixo::widgets::MessageRequest request;
  request.text = std::move(text);
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.name = QStringLiteral("box_check_alert");
  auto showing = tixo::widgets::askMessage(context, std::move(request));
  co_await showing;
}

void setDownloadBackground(DownloadBackgroundFn fn) { downloadFn() = std::move(fn); }
QCoro::Task<std::optional<QByteArray>> downloadBackground(BoxMainPtr box) {
  if (downloadFn()) {
    // A function written as a capturing coroutine lambda reads its captures from the closure in
    // the slot, so the slot must not be replaced until this task has finished.
    auto fetching = downloadFn()(std::move(box));
    std::optional<QByteArray> bytes = co_await fetching;
    co_return bytes;
  }
  auto fetching = defaultDownload(std::move(box));
  std::optional<QByteArray> bytes = co_await fetching;
  co_return bytes;
}

void setFetchResponses(FetchResponsesFn fn) { fetchFn() = std::move(fn); }
QCoro::Task<> fetchResponses(BoxMainPtr box) {
  // This test comes before the slot, so an installed function never receives a null box here;
  // downloadBackground passes a null box on.
  if (!box) co_return;
  if (fetchFn()) {
    auto fetching = fetchFn()(std::move(box));
    co_await fetching;
    co_return;
  }
  // The screen's first load asks for every answer of the box: answers held
  // singly (a pushed one, say) would make a fetch since the newest held one
  // miss older answers the pool never had.
  auto fetching = box->getResponses(true, false);
  co_await fetching;
}

void setSyncBoxPools(SyncBoxPoolsFn fn) { syncFn() = std::move(fn); }
QCoro::Task<bool> syncBoxPools(QString groupCode, QString userCode, QString description) {
  // An installed function gets the two codes but not the description, which serves the shipped
  // path alone.
  if (syncFn()) {
    auto syncing = syncFn()(std::move(groupCode), std::move(userCode));
    const bool any = co_await syncing;
    co_return any;
  }
  if (description.isEmpty()) description = QStringLiteral("_LayoutBoxResponseCheckViewState.initState()");
  auto syncing = model::model_box_main::updateBoxPool(std::move(groupCode), std::move(userCode), description);
  const QList<BoxMainPtr> got = co_await syncing;
  // False says only that the returned list was empty.
  co_return !got.isEmpty();
}

void setMarkResponseStatus(MarkResponseStatusFn fn) { markFn() = std::move(fn); }
QCoro::Task<bool> markResponseStatus(BoxUserResponsePtr response, QString status) {
  if (markFn()) {
    auto marking = markFn()(std::move(response), std::move(status));
    const bool ok = co_await marking;
    co_return ok;
  }
  auto marking = model::model_box_main::updateStatusCode(std::move(response), std::move(status));
  const bool ok = co_await marking;
  co_return ok;
}

void setSendSignal(SendSignalFn fn) { signalFn() = std::move(fn); }
QCoro::Task<bool> sendSignal(tixo::Json message) {
  if (signalFn()) {
    auto sending = signalFn()(std::move(message));
    const bool sent = co_await sending;
    co_return sent;
  }
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(message));
  const bool sent = co_await sending;
  co_return sent;
}

}  // namespace tixo::box::box_check_hooks
