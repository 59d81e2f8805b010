/*
 * Turns EncodableValue trees into tagged bytes and back, and builds method calls and reply
 * envelopes from the same values. Writer appends to a buffer it does not own, Reader walks one
 * with a single position, and both recurse through value() for lists and maps. Padding is measured
 * from the buffer's start on both sides, so one buffer has to hold the whole message from its
 * first byte. Reader throws on bad input, and the public decode functions turn that into an empty
 * result.
 */
#include "engine/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace tixo::engine {

static_assert(std::endian::native == std::endian::little, "the wire format is written in host order");

namespace {

// These numbers are the wire format, so a changed one breaks exchange with peers. 5 is unassigned
// and is refused by Reader::value.
enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Size markers: below this a size is its own byte.
constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

class Writer {
 public:
  explicit Writer(ByteBuffer& out) : out_(out) {}

  void byte(std::uint8_t b) { out_.push_back(b); }
  template <typename T>
  void raw(T v) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
  }
  void align(std::size_t n) {
    while (out_.size() % n != 0) out_.push_back(0);
  }
  // Examples: 253 is written as FD, 254 as FE FE 00, and 65536 as FF 00 00 01 00.
  void size(std::size_t n) {
    if (n < kSize16) {
      byte(std::uint8_t(n));
    } else if (n <= 0xffff) {
      byte(kSize16);
      raw(std::uint16_t(n));
    } else {
      if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("value too large to encode");
      byte(kSize32);
      raw(std::uint32_t(n));
    }
  }
  // The size goes first because its own length moves the padding. Two int32 at the start of a
  // buffer give tag, size, two zero bytes, then the elements from offset 4. An empty list is
  // padded as well, and Reader::numbers expects that.
  template <typename T>
  void numbers(const std::vector<T>& v) {
    size(v.size());
    align(sizeof(T));
    const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
    out_.insert(out_.end(), p, p + v.size() * sizeof(T));
  }

  // The overload of write is chosen by the type the variant holds, so a type added to the variant
  // needs its own write and a matching case in Reader::value.
  void value(const EncodableValue& v) {
    std::visit([this](const auto& x) { write(x); }, static_cast<const EncodableVariant&>(v));
  }

 private:
  void write(std::monostate) { byte(kNull); }
  void write(bool b) { byte(b ? kTrue : kFalse); }
  void write(std::int32_t i) {
    byte(kInt32);
    raw(i);
  }
  void write(std::int64_t i) {
    byte(kInt64);
    raw(i);
  }
  // At the start of a buffer the tag takes offset 0, seven zero bytes follow, and the number
  // begins at offset 8.
  void write(double d) {
    byte(kFloat64);
    align(8);
    raw(d);
  }
  void write(const std::string& s) {
    byte(kString);
    size(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void write(const std::vector<std::uint8_t>& v) {
    byte(kUint8List);
    numbers(v);
  }
  void write(const std::vector<std::int32_t>& v) {
    byte(kInt32List);
    numbers(v);
  }
  void write(const std::vector<std::int64_t>& v) {
    byte(kInt64List);
    numbers(v);
  }
  void write(const std::vector<float>& v) {
    byte(kFloat32List);
    numbers(v);
  }
  void write(const std::vector<double>& v) {
    byte(kFloat64List);
    numbers(v);
  }
  void write(const EncodableList& list) {
    byte(kList);
    size(list.size());
    for (const auto& e : list) value(e);
  }
  void write(const EncodableMap& map) {
    byte(kMap);
    size(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
      value(map.keyAt(i));
      value(map.valueAt(i));
    }
  }

  ByteBuffer& out_;
};

// Thrown by Reader for input that breaks the format. Each decode function catches it, so it does
// not leave this file.
struct Malformed {};

// Keeps pos_ at or below the input's size by checking before each advance, so remaining() cannot
// wrap around. It holds a reference, so the bytes must outlive it.
class Reader {
 public:
  explicit Reader(const ByteBuffer& in) : in_(in) {}

  bool atEnd() const { return pos_ == in_.size(); }
  std::size_t remaining() const { return in_.size() - pos_; }

  std::uint8_t byte() {
    need(1);
    return in_[pos_++];
  }
  template <typename T>
  T raw() {
    need(sizeof(T));
    T v;
    std::memcpy(&v, in_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  // Skipped padding is not checked for being zero.
  void align(std::size_t n) {
    const std::size_t mod = pos_ % n;
    if (mod) {
      need(n - mod);
      pos_ += n - mod;
    }
  }
  // A longer form than necessary is accepted: FE 05 00 reads as 5.
  std::size_t size() {
    const std::uint8_t b = byte();
    if (b < kSize16) return b;
    if (b == kSize16) return raw<std::uint16_t>();
    return raw<std::uint32_t>();
  }
  template <typename T>
  std::vector<T> numbers() {
    const std::size_t n = size();
    align(sizeof(T));
    // Dividing avoids the overflow that n * sizeof(T) could have, and the check comes before the
    // allocation. With 20 bytes left, at most two doubles pass.
    if (n > remaining() / sizeof(T)) throw Malformed{};
    std::vector<T> v(n);
    if (n) std::memcpy(v.data(), in_.data() + pos_, n * sizeof(T));
    pos_ += n * sizeof(T);
    return v;
  }

  EncodableValue value(int depth) {
    // The outermost value has depth 0 and each list or map adds one, so a value at depth 256 is
    // still read and one at 257 is refused.
    if (depth > StandardMessageCodec::kMaxDepth) throw Malformed{};
    switch (byte()) {
      case kNull:
        return EncodableValue();
      case kTrue:
        return EncodableValue(true);
      case kFalse:
        return EncodableValue(false);
      case kInt32:
        return EncodableValue(raw<std::int32_t>());
      case kInt64:
        return EncodableValue(raw<std::int64_t>());
      case kFloat64:
        align(8);
        return EncodableValue(raw<double>());
      case kString: {
        const std::size_t n = size();
        need(n);
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
        return EncodableValue(std::move(s));
      }
      case kUint8List:
        return EncodableValue(numbers<std::uint8_t>());
      case kInt32List:
        return EncodableValue(numbers<std::int32_t>());
      case kInt64List:
        return EncodableValue(numbers<std::int64_t>());
      case kFloat32List:
        return EncodableValue(numbers<float>());
      case kFloat64List:
        return EncodableValue(numbers<double>());
      case kList: {
        const std::size_t n = size();
        if (n > remaining()) throw Malformed{};  // every element takes at least one byte
        EncodableList list;
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
        return EncodableValue(std::move(list));
      }
      case kMap: {
        const std::size_t n = size();
        // A member takes at least two bytes, one for the key and one for the value, so 10
        // remaining bytes allow at most 5 members.
        if (n > remaining() / 2) throw Malformed{};
        // Read whole, then indexed in one pass (EncodableMap::fromMembers).
        std::vector<EncodableValue> keys;
        std::vector<EncodableValue> values;
        keys.reserve(n);
        values.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          keys.push_back(value(depth + 1));
          values.push_back(value(depth + 1));
        }
        EncodableMap map = EncodableMap::fromMembers(std::move(keys), std::move(values));
        return EncodableValue(std::move(map));
      }
      default:
        throw Malformed{};
    }
  }

 private:
  void need(std::size_t n) const {
    // Compared with what remains, not as pos_ + n, which a huge n could overflow.
    if (n > remaining()) throw Malformed{};
  }

  const ByteBuffer& in_;
  std::size_t pos_ = 0;
};

}  // namespace

ByteBuffer StandardMessageCodec::encode(const EncodableValue& value) {
  ByteBuffer out;
  encodeInto(value, out);
  return out;
}

void StandardMessageCodec::encodeInto(const EncodableValue& value, ByteBuffer& out) {
  Writer(out).value(value);
}

std::optional<EncodableValue> StandardMessageCodec::decode(const ByteBuffer& bytes) {
  try {
    Reader reader(bytes);
    EncodableValue v = reader.value(0);
    if (!reader.atEnd()) return std::nullopt;
    return v;
  } catch (const Malformed&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // The list check counts one byte per element, but reserve needs room for whole values, so a
    // large size can exhaust memory. That counts as undecodable input.
    return std::nullopt;
  }
}

// Both values share one buffer because the method name shifts the padding of the arguments. The
// name "ab" takes 4 bytes, so a double argument has its tag at offset 4, three zero bytes, and its
// number at offset 8.
ByteBuffer StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  ByteBuffer out;
  Writer w(out);
  w.value(EncodableValue(call.method));
  w.value(call.arguments);
  return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const ByteBuffer& bytes) {
  try {
    Reader reader(bytes);
    EncodableValue method = reader.value(0);
    EncodableValue arguments = reader.value(0);
    auto* name = method.getIf<std::string>();
    if (!name || !reader.atEnd()) return std::nullopt;
    return MethodCall{std::move(*name), std::move(arguments)};
  } catch (const Malformed&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

ByteBuffer StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& result) {
  ByteBuffer out;
  Writer w(out);
  // This byte counts towards alignment: a double result has its tag at offset 1 and its number at
  // offset 8.
  w.byte(0);
  w.value(result);
  return out;
}

ByteBuffer StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                    const std::optional<std::string>& message,
                                                    const EncodableValue& details) {
  ByteBuffer out;
  Writer w(out);
  w.byte(1);
  w.value(EncodableValue(code));
  // A missing message becomes null, which decodeEnvelope reads back as no message, so it stays
  // distinct from an empty string.
  w.value(message ? EncodableValue(*message) : EncodableValue());
  w.value(details);
  return out;
}

std::optional<MethodReply> StandardMethodCodec::decodeEnvelope(const ByteBuffer& bytes) {
  try {
    Reader reader(bytes);
    MethodReply reply;
    const std::uint8_t kind = reader.byte();
    if (kind == 0) {
      reply.result = reader.value(0);
    } else if (kind == 1) {
      EncodableValue code = reader.value(0);
      EncodableValue message = reader.value(0);
      reply.errorDetails = reader.value(0);
      auto* codeText = code.getIf<std::string>();
      if (!codeText) return std::nullopt;
      reply.success = false;
      reply.errorCode = std::move(*codeText);
      if (auto* m = message.getIf<std::string>()) {
        reply.errorMessage = std::move(*m);
      } else if (!message.isNull()) {
        return std::nullopt;
      }
      // Some senders add a stack trace text after the details.
      if (!reader.atEnd()) {
        // Read to move past it and check its type; the text itself is dropped.
        EncodableValue trace = reader.value(0);
        if (!trace.isNull() && !trace.is<std::string>()) return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
    if (!reader.atEnd()) return std::nullopt;
    return reply;
  } catch (const Malformed&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace tixo::engine
