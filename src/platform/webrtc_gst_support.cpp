/*
 * Joins GStreamer's threads to Qt's UI thread for the engine. ensureStarted() has to succeed
 * first: it initialises the library, looks up the needed elements and makes the object that
 * uiContext() returns, without which postToUi() has nowhere to post. From then on two paths lead
 * back to Qt: emitWithPromise() turns the reply to a GstPromise into a QFuture, and watchBus()
 * installs a handler that posts errors and warnings as UI work. The counters are atomic, so
 * different threads may change and read them.
 */
#include "platform/webrtc_gst_support.h"

#include "foundation/debug_channels.h"
#include "platform/webrtc_gst.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <QThread>

#include <mutex>

namespace tixo::platform::gst_webrtc {

namespace {

std::atomic<int> g_livePipelines{0};
// Stays 0 until gst_init_check has succeeded. The stored value is at least 1, so a start of under
// a millisecond still differs from no start.
std::atomic<qint64> g_startMs{0};

QObject*& contextSlot() {
  static QObject* context = nullptr;
  return context;
}

}  // namespace

void ensureStarted() {
  static std::once_flag once;
  static QString failure;
  // The body runs once, and its outcome stays in the static failure text: a failed start is not
  // tried again, and later calls throw the same message.
  std::call_once(once, [] {
    QElapsedTimer timer;
    timer.start();
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      failure = QStringLiteral("GStreamer did not start: ") + takeErrorText(error);
      return;
    }
    // The elements the calls cannot do without; a missing one is reported
    // here instead of as a pipeline that never links.
    for (const char* name :
         {"webrtcbin", "nicesrc", "dtlssrtpenc", "opusenc", "opusdec", "rtpopuspay", "appsrc", "appsink",
          "audioconvert", "audioresample", "videoconvert", "vp8enc", "vp8dec"}) {
      GstElementFactory* factory = gst_element_factory_find(name);
      if (!factory) {
        // Collects the missing names into one message: without both VP8 elements it reads
        // "GStreamer lacks vp8enc, vp8dec".
        failure += (failure.isEmpty() ? QStringLiteral("GStreamer lacks ") : QStringLiteral(", ")) +
                   QString::fromLatin1(name);
        continue;
      }
      gst_object_unref(factory);
    }
    g_startMs = std::max<qint64>(1, timer.elapsed());
    gchar* version = gst_version_string();
    tixoDebugPrint(
        QStringLiteral("webrtc: %1 started in %2 ms").arg(QString::fromUtf8(version)).arg(g_startMs.load()));
    g_free(version);
  });
  // Thrown outside call_once on purpose: an exception leaving the callable would keep the flag
  // unset, and the next call would run the whole start again.
  if (!failure.isEmpty()) throw WebRtcError(failure.toStdString());
  QObject*& context = contextSlot();
  // A QObject belongs to the thread that makes it, so the first successful call decides where
  // posted work runs. The application object owns it.
  if (!context) {
    context = new QObject(QCoreApplication::instance());
    context->setObjectName(QStringLiteral("webrtc_ui_context"));
  }
}

QObject* uiContext() {
  QObject* context = contextSlot();
  Q_ASSERT(context);
  return context;
}

void pipelineMade() { ++g_livePipelines; }
void pipelineReleased() { --g_livePipelines; }

QString takeErrorText(GError* error) {
  if (!error) return QStringLiteral("unknown error");
  QString text = QString::fromUtf8(error->message);
  g_error_free(error);
  return text;
}

QString sdpTypeName(int gstSdpType) {
  return QString::fromUtf8(gst_webrtc_sdp_type_to_string(GstWebRTCSDPType(gstSdpType)));
}

int sdpTypeOf(const QString& word) {
  if (word == QLatin1String("offer")) return GST_WEBRTC_SDP_TYPE_OFFER;
  if (word == QLatin1String("answer")) return GST_WEBRTC_SDP_TYPE_ANSWER;
  if (word == QLatin1String("pranswer")) return GST_WEBRTC_SDP_TYPE_PRANSWER;
  if (word == QLatin1String("rollback")) return GST_WEBRTC_SDP_TYPE_ROLLBACK;
  return -1;
}

namespace {

// Travels with the GstPromise as its user data and is deleted by freePromiseData(). The field name
// is kept as a bare pointer, so the string must live until the reply; a literal does.
struct PromiseData {
  QPromise<PromiseReply> promise;
  const char* field = nullptr;
};

void promiseChanged(GstPromise* promise, gpointer userData) {
  auto* data = static_cast<PromiseData*>(userData);
  PromiseReply reply;
  // The promise has already left its pending state when this callback runs, so the wait returns at
  // once. An interrupted or expired promise ends here as "no reply".
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
    reply.ok = false;
    reply.error = QStringLiteral("no reply");
  } else if (const GstStructure* s = gst_promise_get_reply(promise)) {
    if (gst_structure_has_field(s, "error")) {
      GError* error = nullptr;
      gst_structure_get(s, "error", G_TYPE_ERROR, &error, nullptr);
      reply.ok = false;
      reply.error = takeErrorText(error);
    } else if (data->field) {
      // A reply without the expected field leaves ok true and hasDescription false, so a caller
      // that needs the SDP has to look at both.
      GstWebRTCSessionDescription* description = nullptr;
      gst_structure_get(s, data->field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
      if (description) {
        gchar* text = gst_sdp_message_as_text(description->sdp);
        reply.sdp = QString::fromUtf8(text);
        g_free(text);
        reply.type = sdpTypeName(description->type);
        reply.hasDescription = true;
        gst_webrtc_session_description_free(description);
      }
    }
  } else if (data->field) {
    reply.ok = false;
    reply.error = QStringLiteral("empty reply");
  }
  data->promise.addResult(reply);
  data->promise.finish();
}

void freePromiseData(gpointer userData) {
  auto* data = static_cast<PromiseData*>(userData);
  // A promise dropped unanswered (its element went away) still completes.
  if (!data->promise.future().isFinished()) {
    PromiseReply reply;
    reply.ok = false;
    reply.error = QStringLiteral("dropped");
    data->promise.addResult(reply);
    data->promise.finish();
  }
  delete data;
}

}  // namespace

QFuture<PromiseReply> emitWithPromise(GstElement* element, const char* signal, gpointer arg,
                                      const char* descriptionField) {
  auto* data = new PromiseData;
  data->field = descriptionField;
  data->promise.start();
  // The reply may arrive during the emit below, and data may be deleted by the time it returns.
  // The future is therefore taken first, and data is not touched afterwards.
  QFuture<PromiseReply> future = data->promise.future();
  GstPromise* promise = gst_promise_new_with_change_func(&promiseChanged, data, &freePromiseData);
  // The element keeps its own reference for as long as it works on it.
  g_signal_emit_by_name(element, signal, arg, promise);
  gst_promise_unref(promise);
  return future;
}

namespace {

struct BusWatch {
  QString what;
  std::function<void(QString)> onError;
};

GstBusSyncReply busMessage(GstBus*, GstMessage* message, gpointer userData) {
  const auto* watch = static_cast<const BusWatch*>(userData);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING) {
    GError* error = nullptr;
    gchar* details = nullptr;
    if (type == GST_MESSAGE_ERROR) {
      gst_message_parse_error(message, &error, &details);
    } else {
      gst_message_parse_warning(message, &error, &details);
    }
    const QString text = takeErrorText(error);
    g_free(details);
    const QString source = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)));
    const bool isError = type == GST_MESSAGE_ERROR;
    // Copies, because the posted work runs later, when the bus may already have freed the watch. A
    // warning gets an empty function and is just logged.
    QString what = watch->what;
    std::function<void(QString)> onError = isError ? watch->onError : std::function<void(QString)>();
    postToUi([what, source, text, isError, onError] {
      tixoDebugPrint(
          QStringLiteral("webrtc: %1 %2 from %3: %4")
              .arg(what, isError ? QStringLiteral("error") : QStringLiteral("warning"), source, text));
      if (onError) onError(text);
    });
  }
  return GST_BUS_DROP;
}

void freeBusWatch(gpointer userData) { delete static_cast<BusWatch*>(userData); }

}  // namespace

void watchBus(GstElement* pipeline, const QString& what, std::function<void(QString)> onError) {
  GstBus* bus = gst_element_get_bus(pipeline);
  // The BusWatch now belongs to the bus, which frees it through freeBusWatch when the handler is
  // replaced or the bus goes away.
  gst_bus_set_sync_handler(bus, &busMessage, new BusWatch{what, std::move(onError)}, &freeBusWatch);
  gst_object_unref(bus);
}

qint64 startMilliseconds() { return g_startMs.load(); }
int livePipelines() { return g_livePipelines.load(); }

}  // namespace tixo::platform::gst_webrtc
