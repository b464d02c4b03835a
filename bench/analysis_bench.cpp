// The analysis on 16 MiB images: a firmware-like one with a few hundred menus and the four
// key tables, and a worst case in which every fourth offset is an accepted open record; next
// to one plain memmem pass over the same bytes as the floor.

#include <benchmark/benchmark.h>
#include <span>

#include <random>
#include <string>

#include "analysis/analysis.h"
#include "core/bytes.h"

using namespace tirvol;

namespace {

constexpr std::size_t kImageSize = 16 * 1024 * 1024;
constexpr std::size_t kDataSize = 8 * 1024 * 1024; // 0xFF above, as in a real image

void put(std::span<std::uint8_t> bin, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  for (auto b : bytes)
    bin[at++] = b;
}

void be32(std::span<std::uint8_t> bin, std::size_t at, std::uint32_t v) {
  const auto b = longToBytes(static_cast<std::int32_t>(v));
  std::copy(b.begin(), b.end(), bin.begin() + static_cast<std::ptrdiff_t>(at));
}

void record(std::span<std::uint8_t> bin, std::size_t at,
            std::initializer_list<std::uint8_t> bytes) {
  std::fill_n(bin.begin() + static_cast<std::ptrdiff_t>(at), 16, 0);
  put(bin, at, bytes);
}

// Random "code" with menus at aligned offsets whose items point at each other, the key
// tables' patterns and slots, 0xFF above the data.
Firmware &firmwareImage() {
  static Firmware fw;
  if (!fw.bin.empty())
    return fw;
  fw.bin.assign(kImageSize, 0xFF);
  std::mt19937 rng(7);
  for (std::size_t i = 0; i < kDataSize; ++i)
    fw.bin[i] = static_cast<std::uint8_t>(rng());
  constexpr std::size_t kMenus = 400;
  const std::size_t stride = (kDataSize - 0x100000) / kMenus / 16 * 16;
  for (std::size_t m = 0; m < kMenus; ++m) {
    std::size_t r = 0x10000 + m * stride;
    record(fw.bin, r, {0xC8});
    record(fw.bin, r += 16, {0xA9, 0x0A, 0x00, static_cast<std::uint8_t>(m), 0, 0x02});
    record(fw.bin, r += 16, {0x60, 0x0A, 0x01, 0x00, 0, 6, 0x02, 0x42});
    for (std::size_t k = 0; k < 6; ++k) {
      record(fw.bin, r += 16, {static_cast<std::uint8_t>(k == 0 ? 0x51 : 0x52), 0x0A});
      be32(fw.bin, r + 8,
           static_cast<std::uint32_t>(0x10000 + ((m * 7 + k + 1) % kMenus) * stride));
    }
    record(fw.bin, r += 16, {0x4D, 0x01});
  }
  const std::size_t tables = kDataSize - 0x80000;
  record(fw.bin, tables + 96, {0x1C, 0x12, 0x00, 0x3F});
  record(fw.bin, tables + 112, {0x1C, 0x12, 0x00, 0x55});
  record(fw.bin, tables + 128, {0x96});
  record(fw.bin, tables + 0x1000, {0x05});
  put(fw.bin, tables + 0x1010, {0x1D, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
  record(fw.bin, tables + 0x2000, {0x61});
  put(fw.bin, tables + 0x2010, {0x1D, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00});
  record(fw.bin, tables + 0x3000, {0x05});
  record(fw.bin, tables + 0x3010, {0x61});
  put(fw.bin, tables + 0x3020, {0x60, 0x17});
  const std::size_t slots = kDataSize - 0x1000;
  be32(fw.bin, slots, static_cast<std::uint32_t>(tables));
  be32(fw.bin, slots + 16, static_cast<std::uint32_t>(tables + 0x1000));
  be32(fw.bin, slots + 32, static_cast<std::uint32_t>(tables + 0x2000));
  be32(fw.bin, slots + 48, static_cast<std::uint32_t>(tables + 0x3000));
  for (int i = 0; i < 2000; ++i)
    fw.texts.push_back("text " + std::to_string(i));
  return fw;
}

// Zeros behind one C8 byte, analysed with initMark and titleMark 00 (what a map line
// init=0xC8 leaves): every offset is an open record, every fourth one is accepted and walked.
Firmware &allCandidateImage() {
  static Firmware fw;
  if (fw.bin.empty()) {
    fw.bin.assign(kImageSize, 0);
    fw.bin[0] = 0xC8;
  }
  return fw;
}

void analyse(benchmark::State &state, const Firmware &fw, std::uint8_t initMark,
             std::uint8_t titleMark) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    Model model;
    model.marks.initMark = initMark;
    model.marks.titleMark = titleMark;
    model.tMenu.addRoot("m", "m");
    model.tMenu.addRoot("p", "p");
    model.tMenu.addRoot("f", "f");
    int lines = 0;
    findMenus(fw, model, [&lines](float) { ++lines; });
    (void)findKeyTables(fw, model);
    nodes = model.tMenu.size() + model.lmenu.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fw.bin.size()));
}

void BM_AnalyseFirmware(benchmark::State &state) { analyse(state, firmwareImage(), 0xC8, 0xA9); }

void BM_AnalyseAllCandidates(benchmark::State &state) {
  analyse(state, allCandidateImage(), 0x00, 0x00);
}

// One search that meets no match: the cost of reading the image once.
void memmemPass(benchmark::State &state, const Firmware &fw) {
  std::array<std::uint8_t, 16> absent{};
  absent[0] = 0xC8;
  absent[15] = 0x01;
  for (auto _ : state)
    benchmark::DoNotOptimize(findBytes(fw.bin, absent));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fw.bin.size()));
}

void BM_MemmemPassFirmware(benchmark::State &state) { memmemPass(state, firmwareImage()); }
void BM_MemmemPassAllCandidates(benchmark::State &state) { memmemPass(state, allCandidateImage()); }

BENCHMARK(BM_AnalyseFirmware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemPassFirmware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseAllCandidates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemPassAllCandidates)->Unit(benchmark::kMillisecond);

} // namespace
