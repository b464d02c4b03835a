// Saving: findFreeSpace on a 16 MiB image whose top 8 MiB are 0xFF (a scan of 6 MiB below the
// 14 MiB limit), and diffImages on 16 MiB with 100 scattered changes. Their anchors: the
// plainest fast way to find where the 0xFF fill ends (memcmp of 4 KiB blocks from the top of
// the image down), and a comparison of the two buffers that reads them whole (memcmp in
// 64 KiB chunks, going on past differences).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "core/Firmware.h"
#include "output/blocks.h"
#include "output/freespace.h"
#include "output/patch.h"

namespace {

constexpr std::size_t kSize = 16 * 1024 * 1024;

const tirvol::Bytes &image() {
  static const tirvol::Bytes bin = [] {
    tirvol::Bytes b(kSize);
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < kSize / 2; ++i)
      b[i] = static_cast<std::uint8_t>(rng() & 0x7F);
    std::memset(b.data() + kSize / 2, 0xFF, kSize / 2);
    return b;
  }();
  return bin;
}

const tirvol::Bytes &edited() {
  static const tirvol::Bytes bin = [] {
    tirvol::Bytes b = image();
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i)
      b[rng() % kSize] ^= 0x5A;
    return b;
  }();
  return bin;
}

void BM_FindFreeSpace(benchmark::State &state) {
  tirvol::Firmware fw;
  fw.bin = image();
  // As after the opening, which looks for the markers of earlier blocks once.
  fw.blockMarkers = tirvol::firstAndLastBlockMarker(fw.bin);
  for (auto _ : state)
    benchmark::DoNotOptimize(tirvol::findFreeSpace(fw));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          (tirvol::kScanLimit + 1 - static_cast<std::int64_t>(kSize / 2)));
}
BENCHMARK(BM_FindFreeSpace)->Unit(benchmark::kMillisecond);

// Walks down from the top of the image in 4 KiB blocks while a block is all 0xFF.
void BM_BackwardsScan4K(benchmark::State &state) {
  const auto &bin = image();
  constexpr std::size_t kBlock = 4096;
  static const tirvol::Bytes ff(kBlock, 0xFF);
  std::size_t end = 0;
  for (auto _ : state) {
    std::size_t at = bin.size() / kBlock * kBlock;
    while (at >= kBlock && std::memcmp(bin.data() + at - kBlock, ff.data(), kBlock) == 0)
      at -= kBlock;
    end = at;
    benchmark::DoNotOptimize(end);
  }
  if (end != kSize / 2)
    state.SkipWithError("the scan did not stop at the data");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kSize - end));
}
BENCHMARK(BM_BackwardsScan4K)->Unit(benchmark::kMillisecond);

void BM_DiffImages(benchmark::State &state) {
  const auto &a = image();
  const auto &b = edited();
  for (auto _ : state) {
    auto d = tirvol::diffImages(a, b);
    benchmark::DoNotOptimize(d.patch.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_DiffImages)->Unit(benchmark::kMillisecond);

void BM_PlainMemcmp(benchmark::State &state) {
  const auto &a = image();
  const auto &b = edited();
  for (auto _ : state)
    benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), kSize));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainMemcmp)->Unit(benchmark::kMillisecond);

// Both buffers read whole: 64 KiB chunks, each compared whatever the one before gave.
void BM_ChunkedMemcmp(benchmark::State &state) {
  const auto &a = image();
  const auto &b = edited();
  constexpr std::size_t kChunk = 0x10000;
  int differing = 0;
  for (auto _ : state) {
    differing = 0;
    for (std::size_t at = 0; at < kSize; at += kChunk)
      differing += std::memcmp(a.data() + at, b.data() + at, kChunk) != 0;
    benchmark::DoNotOptimize(differing);
  }
  state.counters["differingChunks"] = differing;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_ChunkedMemcmp)->Unit(benchmark::kMillisecond);

// memcmp stops at the first difference; over two equal buffers it reads all 16 MiB.
void BM_PlainMemcmpEqual(benchmark::State &state) {
  const auto &a = image();
  static const tirvol::Bytes copy = image();
  for (auto _ : state)
    benchmark::DoNotOptimize(std::memcmp(a.data(), copy.data(), kSize));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_PlainMemcmpEqual)->Unit(benchmark::kMillisecond);

} // namespace
