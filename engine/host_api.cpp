// The C interface over this engine. Handles are the engine's own objects
// (a controller handle is a ViewController, an engine and a messenger handle
// an Engine, a registrar handle a PluginRegistrar, a view handle an
// EngineView); channels and results are small objects of their own, because
// they outlive or stand apart from the engine.

#include "engine/host_api.h"

#include "engine/display.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/output_streams.h"
#include "engine/view_controller.h"

#include <memory>
#include <optional>
#include <string>

struct TixoEngineMethodChannel {
  tixo::engine::BinaryMessenger messenger;
  std::string name;
};

struct TixoEngineMethodResult {
  std::unique_ptr<tixo::engine::MethodResult> result;
};

namespace {

using namespace tixo::engine;

ViewController* controllerOf(TixoEngineViewControllerRef ref) {
  return reinterpret_cast<ViewController*>(ref);
}
TixoEngineViewControllerRef refOf(ViewController* controller) {
  return reinterpret_cast<TixoEngineViewControllerRef>(controller);
}
Engine* engineOf(TixoEngineRef ref) { return reinterpret_cast<Engine*>(ref); }

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// One encoded value; nothing for bytes that are not exactly one value.
std::optional<EncodableValue> decodeValue(const std::uint8_t* bytes, std::size_t size) {
  if (!bytes) return EncodableValue();
  return StandardMessageCodec::decode(ByteBuffer(bytes, bytes + size));
}

TixoEngineWindowCreatedCallback windowCreated = nullptr;

void reportWindowCreated(ViewController* controller) {
  if (windowCreated) windowCreated(refOf(controller));
}

}  // namespace

extern "C" {

TixoEngineViewControllerRef TixoEngineViewControllerCreate(int width, int height,
                                                           const TixoEngineProject* project) {
  if (!project) return nullptr;
  EngineProject copy;
  copy.assetsPath = textOf(project->assets_path);
  copy.icuDataPath = textOf(project->icu_data_path);
  copy.applicationCodePath = textOf(project->application_code_path);
  copy.entryPoint = textOf(project->entry_point);
  if (project->entry_point_arguments) {
    for (int i = 0; i < project->entry_point_argument_count; ++i)
      copy.entryPointArguments.push_back(textOf(project->entry_point_arguments[i]));
  }
  auto controller = std::make_unique<ViewController>(width, height, copy);
  if (!controller->engine() || !controller->view()) return nullptr;
  return refOf(controller.release());
}

void TixoEngineViewControllerDestroy(TixoEngineViewControllerRef controller) {
  delete controllerOf(controller);
}

TixoEngineRef TixoEngineViewControllerGetEngine(TixoEngineViewControllerRef controller) {
  return controller ? reinterpret_cast<TixoEngineRef>(controllerOf(controller)->engine()) : nullptr;
}

TixoEngineViewRef TixoEngineViewControllerGetView(TixoEngineViewControllerRef controller) {
  return controller ? reinterpret_cast<TixoEngineViewRef>(controllerOf(controller)->view()) : nullptr;
}

bool TixoEngineViewControllerHandleTopLevelWindowMessage(TixoEngineViewControllerRef, void*, uint32_t,
                                                         uintptr_t, intptr_t, intptr_t*) {
  // This engine's windows are Qt's own; its plugins take window events
  // through Qt (ViewController::handleTopLevelWindowEvent), not a host's
  // native messages.
  return false;
}

void TixoEngineViewControllerForceRedraw(TixoEngineViewControllerRef controller) {
  if (controller) controllerOf(controller)->forceRedraw();
}

void* TixoEngineViewGetNativeWindow(TixoEngineViewRef view) {
  if (!view) return nullptr;
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(reinterpret_cast<EngineView*>(view)->winId()));
}

void TixoEngineSetNextFrameCallback(TixoEngineRef engine, TixoEngineFrameCallback callback, void* user_data) {
  if (!engine || !engineOf(engine)->viewController()) return;
  engineOf(engine)->viewController()->setNextFrameCallback([callback, user_data] {
    if (callback) callback(user_data);
  });
}

void TixoEngineReloadSystemFonts(TixoEngineRef engine) {
  if (engine) engineOf(engine)->reloadSystemFonts();
}

TixoEnginePluginRegistrarRef TixoEngineGetPluginRegistrar(TixoEngineRef engine, const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  return reinterpret_cast<TixoEnginePluginRegistrarRef>(engineOf(engine)->registrarForPlugin(plugin_name));
}

TixoEngineMessengerRef TixoEngineGetMessenger(TixoEngineRef engine) {
  return reinterpret_cast<TixoEngineMessengerRef>(engine);
}

TixoEngineMethodChannelRef TixoEngineMethodChannelCreate(TixoEngineMessengerRef messenger, const char* name) {
  if (!messenger || !name) return nullptr;
  Engine* engine = reinterpret_cast<Engine*>(messenger);
  return new TixoEngineMethodChannel{engine->messenger(), name};
}

void TixoEngineMethodChannelDestroy(TixoEngineMethodChannelRef channel) { delete channel; }

void TixoEngineMethodChannelSetMethodCallHandler(TixoEngineMethodChannelRef channel,
                                                 TixoEngineMethodCallHandler handler, void* user_data) {
  if (!channel) return;
  const MethodChannel methods(channel->messenger, channel->name);
  if (!handler) {
    methods.setMethodCallHandler({});
    return;
  }
  methods.setMethodCallHandler(
      [handler, user_data](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        const ByteBuffer arguments = StandardMessageCodec::encode(call.arguments);
        handler(new TixoEngineMethodResult{std::move(result)}, call.method.c_str(), arguments.data(),
                arguments.size(), user_data);
      });
}

void TixoEngineMethodChannelInvokeMethod(TixoEngineMethodChannelRef channel, const char* method,
                                         const uint8_t* arguments, size_t arguments_size,
                                         TixoEngineReplyCallback reply, void* user_data) {
  if (!channel || !method) {
    if (reply) reply(nullptr, 0, user_data);
    return;
  }
  std::optional<EncodableValue> value = decodeValue(arguments, arguments_size);
  if (!value) {
    if (reply) reply(nullptr, 0, user_data);
    return;
  }
  // The envelope goes to the host as it came, so the message is sent on the
  // messenger rather than through a method result.
  ByteBuffer message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(*value)});
  BinaryReply onReply;
  if (reply) {
    onReply = [reply, user_data](const ByteBuffer* envelope) {
      if (envelope && !envelope->empty()) {
        reply(envelope->data(), envelope->size(), user_data);
      } else {
        reply(nullptr, 0, user_data);
      }
    };
  }
  channel->messenger.send(channel->name, std::move(message), std::move(onReply));
}

void TixoEngineMethodResultSuccess(TixoEngineMethodResultRef result, const uint8_t* value,
                                   size_t value_size) {
  if (!result) return;
  const std::unique_ptr<TixoEngineMethodResult> owned(result);
  if (std::optional<EncodableValue> decoded = decodeValue(value, value_size)) {
    owned->result->success(*decoded);
  } else {
    owned->result->error("invalid_value", "the result is not one encoded value");
  }
}

void TixoEngineMethodResultError(TixoEngineMethodResultRef result, const char* code, const char* message) {
  if (!result) return;
  const std::unique_ptr<TixoEngineMethodResult> owned(result);
  owned->result->error(textOf(code),
                       message ? std::optional<std::string>(message) : std::optional<std::string>());
}

void TixoEngineMethodResultNotImplemented(TixoEngineMethodResultRef result) {
  if (!result) return;
  const std::unique_ptr<TixoEngineMethodResult> owned(result);
  owned->result->notImplemented();
}

void TixoEngineMultiWindowRegisterWithRegistrar(TixoEnginePluginRegistrarRef registrar) {
  if (registrar) multi_window::MultiWindowPlugin::registerWith(reinterpret_cast<PluginRegistrar*>(registrar));
}

void TixoEngineMultiWindowSetWindowCreatedCallback(TixoEngineWindowCreatedCallback callback) {
  windowCreated = callback;
  multi_window::setWindowCreatedCallback(callback ? &reportWindowCreated : nullptr);
}

double TixoEngineGetDpiForMonitorNearest(int x, int y) { return dpiForMonitorNearest(x, y); }

void TixoEngineResyncOutputStreams(void) { resyncOutputStreams(); }

}  // extern "C"
