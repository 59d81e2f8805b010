#pragma once
// The application's side of the multi-window facility: opening sub windows,
// commanding them, and method calls between windows. Everything goes as
// method calls on the window's engine (see multi_window_protocol.h).

#include "engine/app_binding.h"
#include "engine/method_channel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tixo::engine::multi_window {

class MultiWindowClient {
 public:
  explicit MultiWindowClient(BinaryMessenger messenger = app::messenger());

  // Calls other windows make on this one; fromWindowId is the caller's id.
  // An empty handler removes it (callers then get "not implemented").
  using CallHandler = std::function<void(const MethodCall& call, std::int64_t fromWindowId,
                                         std::unique_ptr<MethodResult> result)>;
  void setMethodHandler(CallHandler handler) const;

  // Main window only. The result is the new window's id.
  void createWindow(const std::string& argumentsText, std::unique_ptr<MethodResult> result) const;
  // Main window only: setFrame, setMinimumSize, setTitle, center, show,
  // hide, close (multi_window_protocol.h).
  void windowCommand(std::int64_t windowId, const std::string& command, const EncodableValue& arguments = {},
                     std::unique_ptr<MethodResult> result = nullptr) const;
  // Main window only. The result is a list of the ids.
  void subWindowIds(std::unique_ptr<MethodResult> result) const;
  // Main window only: ends the window and its process without asking it.
  void endWindow(std::int64_t windowId, std::unique_ptr<MethodResult> result) const;
  // Calls a method on another window's application; the result is its answer.
  void invokeMethod(std::int64_t windowId, const std::string& method, const EncodableValue& arguments,
                    std::unique_ptr<MethodResult> result) const;

 private:
  BinaryMessenger messenger_;
};

}  // namespace tixo::engine::multi_window
