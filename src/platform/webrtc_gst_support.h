#pragma once
// What the GStreamer engine's parts share: the one start of GStreamer, the
// hop from GStreamer's threads to the UI thread, owning references, promise
// results as futures, and the count of live pipelines. Included only by the
// engine's own sources.

#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API  // the WebRTC library marks itself unstable
#endif

#include "platform/webrtc.h"

#include <gst/gst.h>

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

namespace tixo::platform::gst_webrtc {

// Starts GStreamer once per process (the plugin registry is read or built
// then); later calls return at once. Throws WebRtcError when it cannot start.
void ensureStarted();

// An object living on the UI thread that posted work runs in the context of.
// Made by ensureStarted(), which the engine calls on the UI thread.
QObject* uiContext();

// Runs fn on the UI thread, later. Safe from any thread; what fn touches it
// must guard itself (a weak pointer checked there).
template <typename F>
void postToUi(F fn) {
  QMetaObject::invokeMethod(uiContext(), std::move(fn), Qt::QueuedConnection);
}

// The count behind livePipelines(): a pipeline made by the engine counts
// until it has been set to NULL and released.
void pipelineMade();
void pipelineReleased();

// An owning reference to a GstObject (elements, pads, pipelines).
template <typename T>
struct ObjectUnref {
  void operator()(T* object) const {
    if (object) gst_object_unref(object);
  }
};
template <typename T>
using GstRef = std::unique_ptr<T, ObjectUnref<T>>;

// A new reference to the same object.
template <typename T>
GstRef<T> addRef(T* object) {
  if (object) gst_object_ref(object);
  return GstRef<T>(object);
}

// The text of a GError, freeing it.
QString takeErrorText(GError* error);

// The reply of a GstPromise as it reaches the UI thread: for a description
// (offer, answer) its SDP text, else only whether it failed.
struct PromiseReply {
  bool ok = true;
  QString error;
  QString sdp;
  QString type;  // "offer" or "answer" when a description came back
  bool hasDescription = false;
};

// Emits one of webrtcbin's promise signals (arg, promise) and gives its
// reply as a future. descriptionField names the reply's description
// ("offer", "answer"), or is null when none is expected. The future is
// completed from GStreamer's thread and awaited on the UI thread; a promise
// the element drops unanswered completes it as failed.
QFuture<PromiseReply> emitWithPromise(GstElement* element, const char* signal, gpointer arg,
                                      const char* descriptionField);

// The SDP type word of a description type ("offer", "answer", ...).
QString sdpTypeName(int gstSdpType);
// The description type of a word; -1 for an unknown one.
int sdpTypeOf(const QString& word);

// A pipeline's bus errors and warnings become log lines (posted to the UI
// thread), and errors also reach onError there.
void watchBus(GstElement* pipeline, const QString& what, std::function<void(QString)> onError);

}  // namespace tixo::platform::gst_webrtc
