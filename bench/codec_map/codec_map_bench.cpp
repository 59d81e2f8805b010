// Decoding a method-channel map of many keys: each key is looked up as it is
// inserted (a repeated key replaces the earlier one), so the decode must stay
// linear in the number of keys. Prints the time for n and 2n keys and their
// ratio (about 2 when linear, about 4 when every insertion searches the map).

#include "engine/standard_codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tixo::engine::ByteBuffer;
using tixo::engine::EncodableMap;
using tixo::engine::EncodableValue;
using tixo::engine::StandardMessageCodec;

constexpr std::size_t kFullKeys = 160000;
constexpr std::size_t kSmokeKeys = 2000;

ByteBuffer mapBytes(std::size_t keys) {
  EncodableMap map;
  for (std::size_t i = 0; i < keys; ++i)
    map.set(EncodableValue("member/" + std::to_string(i)), EncodableValue(std::int64_t(i)));
  return StandardMessageCodec::encode(EncodableValue(std::move(map)));
}

// The best of five decodes, in seconds (a busy machine spreads single runs).
double decodeSeconds(const ByteBuffer& bytes, std::size_t expected) {
  double best = 1e30;
  for (int pass = 0; pass < 5; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    const auto value = StandardMessageCodec::decode(bytes);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const auto* map = value ? value->getIf<EncodableMap>() : nullptr;
    if (!map || map->size() != expected) {
      std::printf("WARNING: the map did not decode whole\n");
      return -1;
    }
    best = std::min(best, took.count());
  }
  return best;
}

const ByteBuffer* gBytes = nullptr;

void BM_DecodeMap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StandardMessageCodec::decode(*gBytes));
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
  const ByteBuffer one = mapBytes(n);
  const ByteBuffer two = mapBytes(2 * n);
  const double t1 = decodeSeconds(one, n);
  const double t2 = decodeSeconds(two, 2 * n);
  std::printf("decode map of %zu keys (%zu bytes): %.4f s\n", n, one.size(), t1);
  std::printf("decode map of %zu keys (%zu bytes): %.4f s\n", 2 * n, two.size(), t2);
  if (t1 > 0) std::printf("ratio %.2f (time for 2n keys / time for n keys; 2 is linear)\n", t2 / t1);

  gBytes = &one;
  benchmark::RegisterBenchmark("decode_map", BM_DecodeMap)->Unit(benchmark::kMillisecond);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (!smoke) benchmark::RunSpecifiedBenchmarks();
  return t1 > 0 && t2 > 0 ? 0 : 1;
}
