#include "platform/webrtc_gst_peer.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/settings.h"

#include <gst/sdp/sdp.h>

#include <QUrl>
#include <QUuid>

#include <qcoro/qcorofuture.h>

namespace tixo::platform::gst_webrtc {

// What the connection's GStreamer threads read.
struct PeerThreadSide {
  GstWebRtcOptions::AudioOutput audioOutput = GstWebRtcOptions::AudioOutput::device;
  int number = 0;
  std::atomic<int> tracks{0};
};

namespace {

std::atomic<int> g_connections{0};

constexpr const char* kOpusCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2";
constexpr const char* kVp8Caps =
    "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";

struct Link {
  std::weak_ptr<GstPeerConnection> ui;
  std::shared_ptr<PeerThreadSide> side;
};

void freeLink(gpointer data, GClosure*) { delete static_cast<Link*>(data); }

// --- ICE servers ---

QString percent(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// "turn:host:3478?transport=udp" with its user and credential in the form
// webrtcbin takes ("turn://user:credential@host:3478?transport=udp").
QString turnUri(const QString& url, const QString& user, const QString& credential) {
  const qsizetype colon = url.indexOf(QLatin1Char(':'));
  return url.left(colon) + QStringLiteral("://") + percent(user) + QLatin1Char(':') + percent(credential) +
         QLatin1Char('@') + url.mid(colon + 1);
}

void applyIceServers(GstElement* webrtc, const tixo::Json& configuration) {
  const auto servers = configuration.is_object() ? configuration.find("iceServers") : configuration.end();
  if (!configuration.is_object() || servers == configuration.end() || !servers->is_array()) return;
  bool haveStun = false;
  for (const tixo::Json& entry : *servers) {
    if (!entry.is_object()) continue;
    QStringList urls;
    if (auto it = entry.find("urls"); it != entry.end()) {
      if (it->is_string()) urls << QString::fromStdString(it->get<std::string>());
      if (it->is_array())
        for (const tixo::Json& u : *it)
          if (u.is_string()) urls << QString::fromStdString(u.get<std::string>());
    }
    const QString user = entry.contains("username") && entry["username"].is_string()
                             ? QString::fromStdString(entry["username"].get<std::string>())
                             : QString();
    const QString credential = entry.contains("credential") && entry["credential"].is_string()
                                   ? QString::fromStdString(entry["credential"].get<std::string>())
                                   : QString();
    for (const QString& url : urls) {
      if (url.startsWith(QLatin1String("stun:")) && !haveStun) {
        const QByteArray uri = (QStringLiteral("stun://") + url.mid(5)).toUtf8();
        g_object_set(webrtc, "stun-server", uri.constData(), nullptr);
        haveStun = true;
      } else if (url.startsWith(QLatin1String("turn:")) || url.startsWith(QLatin1String("turns:"))) {
        if (user.isEmpty() || credential.isEmpty()) continue;
        const QByteArray uri = turnUri(url, user, credential).toUtf8();
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", uri.constData(), &added);
        // The address goes to the log, never the user or the credential.
        if (!added)
          tixoDebugPrint(QStringLiteral("webrtc: TURN server refused: ") +
                         url.section(QLatin1Char('?'), 0, 0));
      }
    }
  }
}

// ICE over TCP or not, and the addresses host candidates are gathered on.
void configureIceAgent(GstElement* webrtc, const GstWebRtcOptions& options) {
  GstObject* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (!ice) return;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
    g_object_set(ice, "ice-tcp", options.iceTcp ? TRUE : FALSE, nullptr);
  QStringList addresses = options.localAddresses;
  if (addresses.isEmpty()) addresses = tixo::settings().iceLocalAddresses();
  for (const QString& address : addresses) {
    gboolean added = FALSE;
    const QByteArray text = address.toUtf8();
    g_signal_emit_by_name(ice, "add-local-ip-address", text.constData(), &added);
    if (!added) tixoDebugPrint(QStringLiteral("webrtc: local address refused: ") + address);
  }
  gst_object_unref(ice);
}

// --- GStreamer's threads ---

void candidateFound(GstElement* webrtc, guint mline, gchar* candidate, gpointer data) {
  const auto* link = static_cast<const Link*>(data);
  QString mid;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(webrtc, "get-transceiver", gint(mline), &transceiver);
  if (transceiver) {
    gchar* text = nullptr;
    g_object_get(transceiver, "mid", &text, nullptr);
    mid = QString::fromUtf8(text);
    g_free(text);
    gst_object_unref(transceiver);
  }
  RtcIceCandidate found{QString::fromUtf8(candidate), mid, int(mline)};
  postToUi([ui = link->ui, found] {
    if (auto self = ui.lock()) self->localCandidate(found);
  });
}

QString capsText(GstCaps* caps, const char* field) {
  if (!caps || gst_caps_get_size(caps) == 0) return {};
  const gchar* value = gst_structure_get_string(gst_caps_get_structure(caps, 0), field);
  return value ? QString::fromUtf8(value) : QString();
}

// The stream id the sender gave its track ("ssrc-N-msid" = "stream track").
QString streamIdOf(GstCaps* caps, int connection) {
  if (caps && gst_caps_get_size(caps) > 0) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    for (int i = 0; i < gst_structure_n_fields(s); ++i) {
      const QString name = QString::fromUtf8(gst_structure_nth_field_name(s, guint(i)));
      if (name.startsWith(QLatin1String("ssrc-")) && name.endsWith(QLatin1String("-msid"))) {
        const gchar* value = gst_structure_get_string(s, gst_structure_nth_field_name(s, guint(i)));
        if (value) return QString::fromUtf8(value).section(QLatin1Char(' '), 0, 0);
      }
    }
  }
  return QStringLiteral("remote-%1").arg(connection);
}

bool haveElement(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

// The decoding branch of a received stream, or empty for a kind this engine
// does not decode.
QString receiveBranch(const QString& media, const QString& encoding, GstWebRtcOptions::AudioOutput output) {
  if (media == QLatin1String("audio")) {
    if (encoding != QLatin1String("OPUS")) return {};
    const QString head = QStringLiteral("rtpopusdepay ! opusdec plc=true ! audioconvert ! audioresample ! ");
    if (output == GstWebRtcOptions::AudioOutput::samples)
      return head + QStringLiteral(
                        "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1 ! volume "
                        "name=playback_volume "
                        "! appsink name=remote_sink");
    return head + QStringLiteral("volume name=playback_volume ! autoaudiosink sync=false");
  }
  if (media != QLatin1String("video")) return {};
  QString decode;
  if (encoding == QLatin1String("VP8")) {
    decode = QStringLiteral("rtpvp8depay ! vp8dec");
  } else if (encoding == QLatin1String("VP9") && haveElement("vp9dec")) {
    decode = QStringLiteral("rtpvp9depay ! vp9dec");
  } else if (encoding == QLatin1String("H264") && haveElement("avdec_h264")) {
    decode = QStringLiteral("rtph264depay ! h264parse ! avdec_h264");
  } else if (encoding == QLatin1String("H264") && haveElement("openh264dec")) {
    decode = QStringLiteral("rtph264depay ! h264parse ! openh264dec");
  } else {
    return {};
  }
  return decode + QStringLiteral(" ! videoconvert ! video/x-raw,format=BGRx ! appsink name=remote_sink");
}

void padAdded(GstElement* webrtc, GstPad* pad, gpointer data) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const auto* link = static_cast<const Link*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const QString media = capsText(caps, "media");
  const QString encoding = capsText(caps, "encoding-name").toUpper();
  const QString streamId = streamIdOf(caps, link->side->number);
  if (caps) gst_caps_unref(caps);

  GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
  if (!pipeline) return;
  QString description = receiveBranch(media, encoding, link->side->audioOutput);
  const bool decoded = !description.isEmpty();
  if (!decoded) description = QStringLiteral("fakesink");
  const QByteArray text = description.toUtf8();
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(text.constData(), TRUE, &error);
  if (!bin) {
    const QString why = takeErrorText(error);
    postToUi([why] { tixoDebugPrint(QStringLiteral("webrtc: receive branch: ") + why); });
    gst_object_unref(pipeline);
    return;
  }
  if (error) g_error_free(error);
  TrackCorePtr core;
  if (decoded) {
    core = std::make_shared<TrackCore>();
    core->id = QStringLiteral("%1-%2").arg(streamId).arg(++link->side->tracks);
    core->kind = media;
    core->volume = gst_bin_get_by_name(GST_BIN(bin), "playback_volume");
    if (GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "remote_sink")) {
      attachSink(sink, core, media == QLatin1String("video") ? SinkUse::frame : SinkUse::samples);
      gst_object_unref(sink);
    }
  }
  gst_bin_add(GST_BIN(pipeline), bin);
  gst_element_sync_state_with_parent(bin);
  GstPad* sinkPad = gst_element_get_static_pad(bin, "sink");
  const GstPadLinkReturn linked = gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
  gst_object_unref(pipeline);
  if (linked != GST_PAD_LINK_OK || !core) {
    postToUi([media, encoding, linked] {
      tixoDebugPrint(QStringLiteral("webrtc: a received %1 stream (%2) is not played (link %3)")
                         .arg(media, encoding)
                         .arg(int(linked)));
    });
    return;
  }
  postToUi([ui = link->ui, core, streamId] {
    if (auto self = ui.lock()) self->remoteTrack(core, streamId);
  });
}

void channelOpened(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
  const auto* link = static_cast<const Link*>(data);
  gst_object_ref(channel);
  postToUi([ui = link->ui, channel] {
    if (auto self = ui.lock()) {
      self->remoteDataChannel(channel);
    } else {
      gst_object_unref(channel);
    }
  });
}

void iceStateChanged(GstElement* webrtc, GParamSpec*, gpointer data) {
  const auto* link = static_cast<const Link*>(data);
  GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "ice-connection-state", &state, nullptr);
  postToUi([ui = link->ui, state] {
    if (auto self = ui.lock()) self->iceState(int(state));
  });
}

RtcIceConnectionState iceStateOf(int state) {
  switch (GstWebRTCICEConnectionState(state)) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
      return RtcIceConnectionState::newState;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
      return RtcIceConnectionState::checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
      return RtcIceConnectionState::connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
      return RtcIceConnectionState::completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
      return RtcIceConnectionState::failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
      return RtcIceConnectionState::disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
      return RtcIceConnectionState::closed;
  }
  return RtcIceConnectionState::newState;
}

// The sending branch of a local track: its app source, the encoder and the
// payloader with the caps the transceiver offers.
QString sendBranch(const QString& kind) {
  if (kind == QLatin1String("audio"))
    return QStringLiteral(
               "appsrc name=track_source is-live=true format=time do-timestamp=true ! queue ! audioconvert ! "
               "audioresample ! opusenc ! rtpopuspay pt=111 ! capsfilter caps=\"%1\"")
        .arg(QString::fromLatin1(kOpusCaps));
  return QStringLiteral(
             "appsrc name=track_source is-live=true format=time do-timestamp=true ! queue ! videoconvert ! "
             "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=60 error-resilient=partitions ! "
             "rtpvp8pay pt=96 picture-id-mode=15-bit ! capsfilter caps=\"%1\"")
      .arg(QString::fromLatin1(kVp8Caps));
}

bool offerFlag(const tixo::Json& constraints, const char* key) {
  if (!constraints.is_object()) return false;
  const auto mandatory = constraints.find("mandatory");
  if (mandatory == constraints.end() || !mandatory->is_object()) return false;
  const auto it = mandatory->find(key);
  return it != mandatory->end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// --- the connection ---

std::shared_ptr<GstPeerConnection> GstPeerConnection::create(const GstWebRtcOptions& options,
                                                             const tixo::Json& configuration) {
  std::shared_ptr<GstPeerConnection> self(new GstPeerConnection);
  self->side_ = std::make_shared<PeerThreadSide>();
  self->side_->audioOutput = options.audioOutput;
  self->side_->number = ++g_connections;
  const QByteArray name = QStringLiteral("webrtc-connection-%1").arg(self->side_->number).toUtf8();
  GstElement* pipeline = gst_pipeline_new(name.constData());
  GstElement* webrtc = gst_element_factory_make("webrtcbin", "webrtc");
  if (!pipeline || !webrtc) {
    if (pipeline) gst_object_unref(pipeline);
    if (webrtc) gst_object_unref(webrtc);
    throw WebRtcError("webrtcbin cannot be made");
  }
  gst_object_ref_sink(pipeline);
  pipelineMade();
  self->pipeline_ = pipeline;
  self->webrtc_ = webrtc;
  gst_bin_add(GST_BIN(pipeline), webrtc);
  g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  applyIceServers(webrtc, configuration);
  configureIceAgent(webrtc, options);
  self->connectSignals();
  watchBus(pipeline, QString::fromUtf8(name), {});
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    throw WebRtcError("the connection's pipeline did not start");
  }
  return self;
}

void GstPeerConnection::connectSignals() {
  auto connectLink = [this](const char* signal, GCallback callback) {
    handlers_.push_back(g_signal_connect_data(webrtc_, signal, callback, new Link{weak_from_this(), side_},
                                              &freeLink, GConnectFlags(0)));
  };
  connectLink("on-ice-candidate", G_CALLBACK(&candidateFound));
  connectLink("pad-added", G_CALLBACK(&padAdded));
  connectLink("on-data-channel", G_CALLBACK(&channelOpened));
  connectLink("notify::ice-connection-state", G_CALLBACK(&iceStateChanged));
}

GstPeerConnection::~GstPeerConnection() {
  if (closed_ || !pipeline_) return;
  closed_ = true;
  disconnectOutputs();
  for (gulong handler : handlers_) g_signal_handler_disconnect(webrtc_, handler);
  handlers_.clear();
  releasePipelineNow(std::exchange(pipeline_, nullptr));
}

void GstPeerConnection::disconnectOutputs() {
  for (auto& [core, source] : outputs_) {
    core->removeOutput(source);
    gst_object_unref(source);
  }
  outputs_.clear();
}

QCoro::Task<> GstPeerConnection::addStream(MediaStreamPtr stream) {
  if (closed_) throw WebRtcError("the connection is closed");
  auto* local = dynamic_cast<GstLocalStream*>(stream.get());
  if (!local) throw WebRtcError("only this engine's local streams can be sent");
  for (const MediaStreamTrackPtr& track : local->getTracks()) {
    const TrackCorePtr& core = static_cast<GstTrack*>(track.get())->core();
    const QByteArray description = sendBranch(core->kind).toUtf8();
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) throw WebRtcError(("send branch: " + takeErrorText(error)).toStdString());
    if (error) g_error_free(error);
    GstElement* sourceElement = gst_bin_get_by_name(GST_BIN(bin), "track_source");
    auto* source = GST_APP_SRC(sourceElement);
    const QByteArray capsText = core->capsText.toUtf8();
    GstCaps* caps = gst_caps_from_string(capsText.constData());
    gst_app_src_set_caps(source, caps);
    gst_caps_unref(caps);
    gst_app_src_set_max_time(source, 500 * GST_MSECOND);
    gst_app_src_set_leaky_type(source, GST_APP_LEAKY_TYPE_DOWNSTREAM);
    gst_bin_add(GST_BIN(pipeline_), bin);
    GstPad* webrtcPad = gst_element_request_pad_simple(webrtc_, "sink_%u");
    GstPad* binPad = gst_element_get_static_pad(bin, "src");
    const GstPadLinkReturn linked = gst_pad_link(binPad, webrtcPad);
    gst_object_unref(binPad);
    if (linked == GST_PAD_LINK_OK) {
      GstWebRTCRTPTransceiver* transceiver = nullptr;
      g_object_get(webrtcPad, "transceiver", &transceiver, nullptr);
      if (transceiver) {
        GstCaps* offered = gst_caps_from_string(core->kind == QLatin1String("audio") ? kOpusCaps : kVp8Caps);
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
                     "codec-preferences", offered, nullptr);
        gst_caps_unref(offered);
        gst_object_unref(transceiver);
      }
    }
    gst_object_unref(webrtcPad);
    if (linked != GST_PAD_LINK_OK) {
      gst_object_unref(sourceElement);
      throw WebRtcError("a local track could not be linked");
    }
    gst_element_sync_state_with_parent(bin);
    core->addOutput(source);
    outputs_.emplace_back(core, source);  // keeps the reference taken above
    sentKinds_ << core->kind;
  }
  co_return;
}

void GstPeerConnection::addReceiveTransceiver(const QString& kind) {
  GstCaps* caps = gst_caps_from_string(kind == QLatin1String("audio") ? kOpusCaps : kVp8Caps);
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                        &transceiver);
  gst_caps_unref(caps);
  if (transceiver) gst_object_unref(transceiver);
  sentKinds_ << kind;  // one transceiver of the kind is there now
}

QCoro::Task<RtcSessionDescription> GstPeerConnection::createOffer(tixo::Json constraints) {
  if (closed_) throw WebRtcError("the connection is closed");
  if (offerFlag(constraints, "OfferToReceiveAudio") && !sentKinds_.contains(QStringLiteral("audio")))
    addReceiveTransceiver(QStringLiteral("audio"));
  if (offerFlag(constraints, "OfferToReceiveVideo") && !sentKinds_.contains(QStringLiteral("video")))
    addReceiveTransceiver(QStringLiteral("video"));
  QFuture<PromiseReply> future = emitWithPromise(webrtc_, "create-offer", nullptr, "offer");
  const PromiseReply reply = co_await future;
  if (!reply.ok || !reply.hasDescription)
    throw WebRtcError(("create-offer: " + (reply.error.isEmpty() ? QStringLiteral("no offer") : reply.error))
                          .toStdString());
  co_return RtcSessionDescription{reply.sdp, reply.type};
}

QCoro::Task<std::optional<RtcSessionDescription>> GstPeerConnection::createAnswer(tixo::Json) {
  if (closed_) throw WebRtcError("the connection is closed");
  QFuture<PromiseReply> future = emitWithPromise(webrtc_, "create-answer", nullptr, "answer");
  const PromiseReply reply = co_await future;
  if (!reply.ok) tixoDebugPrint(QStringLiteral("webrtc: create-answer: ") + reply.error);
  if (!reply.ok || !reply.hasDescription) co_return std::nullopt;
  co_return RtcSessionDescription{reply.sdp, reply.type};
}

QCoro::Task<> GstPeerConnection::setDescription(const char* signal, RtcSessionDescription description) {
  if (closed_) throw WebRtcError("the connection is closed");
  const int type = sdpTypeOf(description.type);
  if (type < 0) throw WebRtcError(("unknown description type " + description.type).toStdString());
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  const QByteArray text = description.sdp.toUtf8();
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()), guint(text.size()),
                                   sdp) != GST_SDP_OK ||
      gst_sdp_message_medias_len(sdp) == 0) {
    gst_sdp_message_free(sdp);
    throw WebRtcError("the description is not SDP");
  }
  GstWebRTCSessionDescription* gstDescription =
      gst_webrtc_session_description_new(GstWebRTCSDPType(type), sdp);
  QFuture<PromiseReply> future = emitWithPromise(webrtc_, signal, gstDescription, nullptr);
  gst_webrtc_session_description_free(gstDescription);
  const PromiseReply reply = co_await future;
  if (!reply.ok)
    throw WebRtcError((QString::fromLatin1(signal) + QStringLiteral(": ") + reply.error).toStdString());
}

QCoro::Task<> GstPeerConnection::setLocalDescription(RtcSessionDescription description) {
  auto setting = setDescription("set-local-description", std::move(description));
  co_await setting;
}

namespace {

// The local description as text with its type; nothing before one is set.
std::optional<RtcSessionDescription> localDescriptionOf(GstElement* webrtc) {
  GstWebRTCSessionDescription* description = nullptr;
  g_object_get(webrtc, "local-description", &description, nullptr);
  if (!description) return std::nullopt;
  gchar* text = gst_sdp_message_as_text(description->sdp);
  RtcSessionDescription found{QString::fromUtf8(text), sdpTypeName(description->type)};
  g_free(text);
  gst_webrtc_session_description_free(description);
  return found;
}

}  // namespace

QCoro::Task<std::optional<RtcSessionDescription>> GstPeerConnection::gatheredLocalDescription(
    tixo::Millis bound) {
  // webrtcbin writes every local candidate it finds into its local
  // description. The host's own addresses come within milliseconds of each
  // other; webrtcbin reports gathering complete only much later, so the
  // wait also ends once candidates are in and none came for a while
  // (reflexive and relayed ones found after that still leave as messages).
  constexpr tixo::Millis kStep{5};
  constexpr int kQuietSteps = 4;
  qsizetype lastCount = 0;
  int quiet = 0;
  for (tixo::Millis waited{0}; waited < bound; waited += kStep) {
    if (closed_) co_return std::nullopt;
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc_, "ice-gathering-state", &state, nullptr);
    if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) break;
    const std::optional<RtcSessionDescription> now = localDescriptionOf(webrtc_);
    if (!now) co_return std::nullopt;
    const qsizetype count = now->sdp.count(QStringLiteral("a=candidate:"));
    quiet = (count > 0 && count == lastCount) ? quiet + 1 : 0;
    lastCount = count;
    if (quiet >= kQuietSteps) break;
    co_await tixo::sleepFor(kStep);
  }
  if (closed_) co_return std::nullopt;
  co_return localDescriptionOf(webrtc_);
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(RtcSessionDescription description) {
  auto setting = setDescription("set-remote-description", std::move(description));
  co_await setting;
}

QCoro::Task<> GstPeerConnection::addCandidate(RtcIceCandidate candidate) {
  if (closed_) co_return;
  // An empty line only marks the end of the other side's candidates.
  if (candidate.candidate.trimmed().isEmpty()) co_return;
  const QByteArray line = candidate.candidate.toUtf8();
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(std::max(0, candidate.sdpMLineIndex)),
                        line.constData());
}

QCoro::Task<RtcDataChannelPtr> GstPeerConnection::createDataChannel(QString label, RtcDataChannelInit init) {
  if (closed_) throw WebRtcError("the connection is closed");
  GstStructure* options = gst_structure_new("data-channel-options", "ordered", G_TYPE_BOOLEAN, init.ordered,
                                            "negotiated", G_TYPE_BOOLEAN, init.negotiated, nullptr);
  if (init.maxRetransmits >= 0)
    gst_structure_set(options, "max-retransmits", G_TYPE_INT, init.maxRetransmits, nullptr);
  if (init.maxPacketLifeTime >= 0)
    gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, init.maxPacketLifeTime, nullptr);
  const QByteArray protocol = init.protocol.toUtf8();
  if (!protocol.isEmpty())
    gst_structure_set(options, "protocol", G_TYPE_STRING, protocol.constData(), nullptr);
  // An id is the application's only for a channel both sides agreed on.
  if (init.negotiated && init.id >= 0) gst_structure_set(options, "id", G_TYPE_INT, init.id, nullptr);
  GstWebRTCDataChannel* channel = nullptr;
  const QByteArray name = label.toUtf8();
  g_signal_emit_by_name(webrtc_, "create-data-channel", name.constData(), options, &channel);
  gst_structure_free(options);
  if (!channel) throw WebRtcError("the data channel could not be made");
  RtcDataChannelPtr wrapped = GstDataChannel::wrap(channel);
  channels_.append(wrapped);
  co_return wrapped;
}

QCoro::Task<> GstPeerConnection::close() {
  if (closed_ || !pipeline_) co_return;
  closed_ = true;
  disconnectOutputs();
  for (gulong handler : handlers_) g_signal_handler_disconnect(webrtc_, handler);
  handlers_.clear();
  if (remote_) {
    auto ending = remote_->dispose();
    co_await ending;
  }
  QList<RtcDataChannelPtr> channels = std::exchange(channels_, {});
  for (const RtcDataChannelPtr& channel : channels) {
    auto closing = channel->close();
    co_await closing;
  }
  GstElement* pipeline = std::exchange(pipeline_, nullptr);
  webrtc_ = nullptr;
  auto releasing = releasePipeline(pipeline);
  co_await releasing;
}

void GstPeerConnection::localCandidate(RtcIceCandidate candidate) {
  if (closed_ || candidate.candidate.isEmpty()) return;
  if (onIceCandidate) onIceCandidate(std::move(candidate));
}

void GstPeerConnection::remoteTrack(TrackCorePtr core, QString streamId) {
  if (closed_) return;
  auto track = std::make_shared<GstTrack>(std::move(core));
  if (!remote_) {
    remote_ = std::make_shared<GstRemoteStream>(streamId);
    remote_->addTrack(track);
    if (onAddStream) onAddStream(remote_);
    return;
  }
  remote_->addTrack(track);
}

void GstPeerConnection::remoteDataChannel(GstWebRTCDataChannel* channel) {
  RtcDataChannelPtr wrapped = GstDataChannel::wrap(channel);
  if (closed_) return;
  channels_.append(wrapped);
  if (onDataChannel) onDataChannel(wrapped);
}

void GstPeerConnection::iceState(int state) {
  if (closed_) return;
  const RtcIceConnectionState value = iceStateOf(state);
  tixoDebugPrint(
      QStringLiteral("webrtc: connection %1 ICE %2").arg(side_->number).arg(iceConnectionStateName(value)));
  if (onIceConnectionState) onIceConnectionState(value);
}

// --- data channels ---

namespace {

struct ChannelLink {
  std::weak_ptr<GstDataChannel> ui;
};

void freeChannelLink(gpointer data, GClosure*) { delete static_cast<ChannelLink*>(data); }

void onChannelMessage(GstWebRTCDataChannel*, gchar* text, gpointer data) {
  const auto* link = static_cast<const ChannelLink*>(data);
  QString message = QString::fromUtf8(text);
  postToUi([ui = link->ui, message] {
    if (auto self = ui.lock()) Q_EMIT self->messageReceived(message);
  });
}

void onChannelState(GstWebRTCDataChannel*, GParamSpec*, gpointer data) {
  const auto* link = static_cast<const ChannelLink*>(data);
  postToUi([ui = link->ui] {
    if (auto self = ui.lock()) Q_EMIT self->stateChanged(self->state());
  });
}

}  // namespace

std::shared_ptr<GstDataChannel> GstDataChannel::wrap(GstWebRTCDataChannel* channel) {
  std::shared_ptr<GstDataChannel> self(new GstDataChannel(channel));
  self->connectSignals();
  return self;
}

void GstDataChannel::connectSignals() {
  handlers_.push_back(g_signal_connect_data(channel_, "on-message-string", G_CALLBACK(&onChannelMessage),
                                            new ChannelLink{weak_from_this()}, &freeChannelLink,
                                            GConnectFlags(0)));
  handlers_.push_back(g_signal_connect_data(channel_, "notify::ready-state", G_CALLBACK(&onChannelState),
                                            new ChannelLink{weak_from_this()}, &freeChannelLink,
                                            GConnectFlags(0)));
}

GstDataChannel::~GstDataChannel() {
  for (gulong handler : handlers_) g_signal_handler_disconnect(channel_, handler);
  gst_object_unref(channel_);
}

QString GstDataChannel::label() const {
  gchar* text = nullptr;
  g_object_get(channel_, "label", &text, nullptr);
  QString label = QString::fromUtf8(text);
  g_free(text);
  return label;
}

int GstDataChannel::id() const {
  gint id = -1;
  g_object_get(channel_, "id", &id, nullptr);
  return id;
}

RtcDataChannelState GstDataChannel::state() const {
  GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
  g_object_get(channel_, "ready-state", &state, nullptr);
  switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN:
      return RtcDataChannelState::open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING:
      return RtcDataChannelState::closing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED:
      return RtcDataChannelState::closed;
    default:
      return RtcDataChannelState::connecting;
  }
}

void GstDataChannel::send(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  GError* error = nullptr;
  if (!gst_webrtc_data_channel_send_string_full(channel_, utf8.constData(), &error))
    tixoDebugPrint(QStringLiteral("webrtc: data channel send: ") + takeErrorText(error));
}

QCoro::Task<> GstDataChannel::close() {
  const RtcDataChannelState now = state();
  if (now != RtcDataChannelState::closed && now != RtcDataChannelState::closing)
    gst_webrtc_data_channel_close(channel_);
  co_return;
}

}  // namespace tixo::platform::gst_webrtc
