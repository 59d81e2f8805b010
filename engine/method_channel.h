#pragma once
// Method channels over a messenger, with the standard method codec.

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tixo::engine {

// The answer to one method call. The first answer counts; later ones are
// ignored. On the handler's side, a result dropped unanswered reaches the
// caller as "not implemented".
class MethodResult {
 public:
  using Success = std::function<void(const EncodableValue& result)>;
  using Error = std::function<void(const std::string& code, const std::optional<std::string>& message,
                                   const EncodableValue& details)>;
  using NotImplemented = std::function<void()>;

  MethodResult(Success onSuccess, Error onError = {}, NotImplemented onNotImplemented = {})
      : onSuccess_(std::move(onSuccess)),
        onError_(std::move(onError)),
        onNotImplemented_(std::move(onNotImplemented)) {}
  virtual ~MethodResult() = default;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const EncodableValue& result = EncodableValue());
  void error(const std::string& code, const std::optional<std::string>& message = {},
             const EncodableValue& details = EncodableValue());
  void notImplemented();
  bool answered() const { return answered_; }

  // The answer a reply envelope (or no reply) stands for.
  void deliver(const ByteBuffer* envelope);

 private:
  Success onSuccess_;
  Error onError_;
  NotImplemented onNotImplemented_;
  bool answered_ = false;
};

// One callback for every kind of answer: a reply, or nothing for "not implemented".
std::unique_ptr<MethodResult> resultCallback(std::function<void(std::optional<MethodReply>)> done);

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger messenger, std::string name)
      : messenger_(std::move(messenger)), name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // An empty handler removes it. Calls whose bytes are not a method call are
  // answered "not implemented".
  void setMethodCallHandler(MethodCallHandler handler) const;

  // Without a result, the call is sent and any answer is ignored.
  void invokeMethod(const std::string& method, const EncodableValue& arguments = EncodableValue(),
                    std::unique_ptr<MethodResult> result = nullptr) const;

 private:
  BinaryMessenger messenger_;
  std::string name_;
};

}  // namespace tixo::engine
