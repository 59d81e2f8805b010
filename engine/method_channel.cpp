#include "engine/method_channel.h"

namespace tixo::engine {

void MethodResult::success(const EncodableValue& result) {
  if (answered_) return;
  answered_ = true;
  if (onSuccess_) onSuccess_(result);
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  if (answered_) return;
  answered_ = true;
  if (onError_) onError_(code, message, details);
}

void MethodResult::notImplemented() {
  if (answered_) return;
  answered_ = true;
  if (onNotImplemented_) onNotImplemented_();
}

void MethodResult::deliver(const ByteBuffer* envelope) {
  if (!envelope || envelope->empty()) {
    notImplemented();
    return;
  }
  const std::optional<MethodReply> reply = StandardMethodCodec::decodeEnvelope(*envelope);
  if (!reply) {
    error("malformed_reply", "the reply is not a method reply envelope");
  } else if (reply->success) {
    success(reply->result);
  } else {
    error(reply->errorCode, reply->errorMessage, reply->errorDetails);
  }
}

std::unique_ptr<MethodResult> resultCallback(std::function<void(std::optional<MethodReply>)> done) {
  auto shared = std::make_shared<std::function<void(std::optional<MethodReply>)>>(std::move(done));
  return std::make_unique<MethodResult>(
      [shared](const EncodableValue& result) {
        MethodReply reply;
        reply.result = result;
        (*shared)(std::move(reply));
      },
      [shared](const std::string& code, const std::optional<std::string>& message,
               const EncodableValue& details) {
        MethodReply reply;
        reply.success = false;
        reply.errorCode = code;
        reply.errorMessage = message;
        reply.errorDetails = details;
        (*shared)(std::move(reply));
      },
      [shared] { (*shared)(std::nullopt); });
}

namespace {

// Sends one envelope back through the binary reply; dropped unanswered it
// answers nothing, which the caller reads as "not implemented".
std::unique_ptr<MethodResult> replyingResult(BinaryReply reply) {
  auto shared = std::make_shared<BinaryReply>(std::move(reply));
  return std::make_unique<MethodResult>(
      [shared](const EncodableValue& result) {
        const ByteBuffer bytes = StandardMethodCodec::encodeSuccessEnvelope(result);
        (*shared)(&bytes);
      },
      [shared](const std::string& code, const std::optional<std::string>& message,
               const EncodableValue& details) {
        const ByteBuffer bytes = StandardMethodCodec::encodeErrorEnvelope(code, message, details);
        (*shared)(&bytes);
      },
      [shared] { (*shared)(nullptr); });
}

}  // namespace

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_.setMessageHandler(name_, {});
    return;
  }
  messenger_.setMessageHandler(
      name_, [handler = std::move(handler)](const ByteBuffer& message, BinaryReply reply) {
        std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
        if (!call) {
          reply(nullptr);
          return;
        }
        handler(*call, replyingResult(std::move(reply)));
      });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 std::unique_ptr<MethodResult> result) const {
  ByteBuffer message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
  if (!result) {
    messenger_.send(name_, std::move(message));
    return;
  }
  std::shared_ptr<MethodResult> shared(std::move(result));
  messenger_.send(name_, std::move(message), [shared](const ByteBuffer* reply) { shared->deliver(reply); });
}

}  // namespace tixo::engine
