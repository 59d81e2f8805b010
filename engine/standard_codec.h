#pragma once
// The standard message codec and the standard method codec: the binary format
// every method channel speaks.
//
// A value is one type byte followed by its data, little-endian:
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 string (UTF-8),
//   8 uint8 list, 9 int32 list, 10 int64 list, 11 float64 list, 12 list,
//   13 map, 14 float32 list.
// Sizes (string bytes, element and member counts) take one byte below 254,
// 254 then a uint16, or 255 then a uint32. A float64 and the elements of the
// numeric lists start on a multiple of their own width, counted from the start
// of the whole message; the gap is filled with zero bytes.
//
// Method call: the method name (a string value), then the arguments value.
// Reply envelope: byte 0 then the result, or byte 1 then the error code
// (string), message (string or null) and details.

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tixo::engine {

using ByteBuffer = std::vector<std::uint8_t>;

class StandardMessageCodec {
 public:
  // Nesting deeper than this is refused when decoding: messages come from
  // other processes too, and a hostile one must not exhaust the stack.
  static constexpr int kMaxDepth = 256;

  static ByteBuffer encode(const EncodableValue& value);
  // Appends one value to out; alignment counts from out's start.
  static void encodeInto(const EncodableValue& value, ByteBuffer& out);
  // The one value the bytes hold; nothing when they are malformed or hold
  // anything after the value.
  static std::optional<EncodableValue> decode(const ByteBuffer& bytes);
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// A decoded reply envelope.
struct MethodReply {
  bool success = true;
  EncodableValue result;  // success only
  std::string errorCode;  // error only
  std::optional<std::string> errorMessage;
  EncodableValue errorDetails;
};

class StandardMethodCodec {
 public:
  static ByteBuffer encodeMethodCall(const MethodCall& call);
  static std::optional<MethodCall> decodeMethodCall(const ByteBuffer& bytes);

  static ByteBuffer encodeSuccessEnvelope(const EncodableValue& result = EncodableValue());
  static ByteBuffer encodeErrorEnvelope(const std::string& code,
                                        const std::optional<std::string>& message = {},
                                        const EncodableValue& details = EncodableValue());
  // Nothing when the bytes are not a well-formed envelope.
  static std::optional<MethodReply> decodeEnvelope(const ByteBuffer& bytes);
};

}  // namespace tixo::engine
