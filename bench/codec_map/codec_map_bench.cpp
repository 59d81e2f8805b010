// Decoding a method-channel map of many keys (the best of 11 decodes of
// each size, the sizes taking turns): each key is looked up as it is
// inserted (a repeated key replaces the earlier one), so the decode must stay
// linear in the number of keys. Prints the time for n and 2n keys and their
// ratio (about 2 when linear, about 4 when every insertion searches the map).
// Then the same for keys a sender picks to defeat the map's index: 64-bit
// integers that differ only in their high 32 bits (all alike in the low
// bits an unkeyed hash keeps for its slot) and NaN keys (one hash, never
// equal to one another, so each is a new key); its ratio is the second
// "ratio" line, the worse of the two kinds.

#include "engine/standard_codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using tixo::engine::ByteBuffer;
using tixo::engine::EncodableMap;
using tixo::engine::EncodableValue;
using tixo::engine::StandardMessageCodec;

constexpr std::size_t kFullKeys = 160000;
constexpr std::size_t kSmokeKeys = 2000;

enum class Keys { plain, highBits, nan };

const char* describeKeys(Keys kind) {
  switch (kind) {
    case Keys::plain:
      return "plain text keys";
    case Keys::highBits:
      return "int64 keys alike in their low 32 bits";
    case Keys::nan:
      return "NaN keys";
  }
  return "";
}

EncodableValue keyOf(Keys kind, std::size_t i) {
  switch (kind) {
    case Keys::plain:
      break;
    case Keys::highBits:
      return EncodableValue(std::int64_t((std::uint64_t(i) + 1) << 32));
    case Keys::nan:
      return EncodableValue(std::numeric_limits<double>::quiet_NaN());
  }
  return EncodableValue("member/" + std::to_string(i));
}

// The bytes a sender writes for a map of that many keys of the kind (NaN
// keys never match one another, so the map holds every one of them).
ByteBuffer mapBytes(Keys kind, std::size_t keys) {
  EncodableMap map;
  for (std::size_t i = 0; i < keys; ++i) map.set(keyOf(kind, i), EncodableValue(std::int64_t(i)));
  return StandardMessageCodec::encode(EncodableValue(std::move(map)));
}

// One decode, in seconds; negative when the map did not decode whole.
double decodeOnce(const ByteBuffer& bytes, std::size_t expected) {
  const auto start = std::chrono::steady_clock::now();
  const auto value = StandardMessageCodec::decode(bytes);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const auto* map = value ? value->getIf<EncodableMap>() : nullptr;
  if (!map || map->size() != expected) {
    std::printf("WARNING: the map did not decode whole\n");
    return -1;
  }
  return took.count();
}

constexpr int kPasses = 11;

const ByteBuffer* gBytes = nullptr;

void BM_DecodeMap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StandardMessageCodec::decode(*gBytes));
}

struct Figures {
  double one = 0;
  double two = 0;
  double ratio() const { return one > 0 && two > 0 ? two / one : -1; }
};

Figures measure(Keys kind, std::size_t n) {
  const ByteBuffer one = mapBytes(kind, n);
  const ByteBuffer two = mapBytes(kind, 2 * n);
  // The two sizes take turns, so that both meet the same load on a busy
  // machine; the best pass of each counts.
  Figures out{1e30, 1e30};
  for (int pass = 0; pass < kPasses; ++pass) {
    const double a = decodeOnce(one, n);
    const double b = decodeOnce(two, 2 * n);
    if (a < 0 || b < 0) return Figures{};
    out.one = std::min(out.one, a);
    out.two = std::min(out.two, b);
  }
  std::printf("decode map of %zu %s (%zu bytes): %.4f s\n", n, describeKeys(kind), one.size(), out.one);
  std::printf("decode map of %zu %s (%zu bytes): %.4f s\n", 2 * n, describeKeys(kind), two.size(), out.two);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::size_t n = smoke ? kSmokeKeys : kFullKeys;
  const Figures plain = measure(Keys::plain, n);
  if (plain.ratio() > 0)
    std::printf("ratio %.2f (time for 2n keys / time for n keys; 2 is linear)\n", plain.ratio());

  const Figures highBits = measure(Keys::highBits, n);
  const Figures nan = measure(Keys::nan, n);
  const bool adversarialDecoded = highBits.ratio() > 0 && nan.ratio() > 0;
  if (adversarialDecoded) {
    std::printf(
        "ratio %.2f (adversarial keys, the worse of int64 %.2f and NaN %.2f: time for 2n keys / time for n "
        "keys; 2 is linear)\n",
        std::max(highBits.ratio(), nan.ratio()), highBits.ratio(), nan.ratio());
  }

  const ByteBuffer one = mapBytes(Keys::plain, n);
  gBytes = &one;
  benchmark::RegisterBenchmark("decode_map", BM_DecodeMap)->Unit(benchmark::kMillisecond);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (!smoke) benchmark::RunSpecifiedBenchmarks();
  return plain.ratio() > 0 && adversarialDecoded ? 0 : 1;
}
