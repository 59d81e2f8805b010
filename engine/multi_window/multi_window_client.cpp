#include "engine/multi_window/multi_window_client.h"

#include "engine/multi_window/multi_window_protocol.h"

namespace tixo::engine::multi_window {

MultiWindowClient::MultiWindowClient(BinaryMessenger messenger) : messenger_(std::move(messenger)) {}

void MultiWindowClient::setMethodHandler(CallHandler handler) const {
  const MethodChannel channel(messenger_, kCallChannel);
  if (!handler) {
    channel.setMethodCallHandler({});
    return;
  }
  channel.setMethodCallHandler(
      [handler = std::move(handler)](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        const EncodableMap* wrapped = call.arguments.getIf<EncodableMap>();
        const EncodableValue* from = wrapped ? wrapped->find(kFromWindowIdKey) : nullptr;
        const EncodableValue* arguments = wrapped ? wrapped->find(kArgumentsKey) : nullptr;
        if (!from || !from->isInteger()) {
          result->error(kErrorBadArguments, "a window call without its caller");
          return;
        }
        handler(MethodCall{call.method, arguments ? *arguments : EncodableValue()}, from->integerOr(0),
                std::move(result));
      });
}

void MultiWindowClient::createWindow(const std::string& argumentsText,
                                     std::unique_ptr<MethodResult> result) const {
  MethodChannel(messenger_, kControlChannel)
      .invokeMethod(kCreateWindow, EncodableValue(argumentsText), std::move(result));
}

void MultiWindowClient::windowCommand(std::int64_t windowId, const std::string& command,
                                      const EncodableValue& arguments,
                                      std::unique_ptr<MethodResult> result) const {
  EncodableMap map;
  map.set(kWindowIdKey, EncodableValue(windowId));
  map.set(kCommandKey, EncodableValue(command));
  map.set(kArgumentsKey, arguments);
  MethodChannel(messenger_, kControlChannel)
      .invokeMethod(kWindowCommand, EncodableValue(std::move(map)), std::move(result));
}

void MultiWindowClient::subWindowIds(std::unique_ptr<MethodResult> result) const {
  MethodChannel(messenger_, kControlChannel)
      .invokeMethod(kGetAllSubWindowIds, EncodableValue(), std::move(result));
}

void MultiWindowClient::endWindow(std::int64_t windowId, std::unique_ptr<MethodResult> result) const {
  EncodableMap map;
  map.set(kWindowIdKey, EncodableValue(windowId));
  MethodChannel(messenger_, kControlChannel)
      .invokeMethod(kEndWindow, EncodableValue(std::move(map)), std::move(result));
}

void MultiWindowClient::invokeMethod(std::int64_t windowId, const std::string& method,
                                     const EncodableValue& arguments,
                                     std::unique_ptr<MethodResult> result) const {
  EncodableMap map;
  map.set(kWindowIdKey, EncodableValue(windowId));
  map.set(kMethodKey, EncodableValue(method));
  map.set(kArgumentsKey, arguments);
  MethodChannel(messenger_, kControlChannel)
      .invokeMethod(kInvokeMethod, EncodableValue(std::move(map)), std::move(result));
}

}  // namespace tixo::engine::multi_window
