// Reading resource maps into the trees, and the full load with the key-menu refill.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/bytes.h"
#include "core/files.h"
#include "map/loader.h"
#include "map/mapread.h"
#include "menus/records.h"

using namespace tirvol;

namespace {

// A map in the writer's form: opcodes, a nested [menu] of `lines` entries, an [add] part and
// a few keys.
std::string syntheticMap(int lines) {
  std::string map =
      "[Command]\r\ninit=C8\r\ntitle=A9\r\nmenu=60\r\ncodemenu=242\r\n\r\n"
      "[freemem]\r\n0x1F4000-0x1F8000\r\n\r\n[freetext]\r\nend-end*2\r\n\r\n[menu]\r\n";
  // `lines` is split 80 to 20 between [menu] and [add]: 1000 gives 800 and 200. Section headers,
  // opcodes and keys come on top.
  for (int i = 0; i < lines * 8 / 10; ++i) {
    // The indent runs 0, 1, 2, 3 and starts again. Entry 7 becomes three spaces and "Menu item
    // 7=0x100070,1A2B,0102", since 7 % 7 is 0; entry 5 gets one space and no extra fields.
    map.append(static_cast<std::size_t>(i % 4), ' ');
    map += "Menu item " + std::to_string(i) + "=0x" + hexUpper(0x100000u + 16u * i) +
           (i % 7 == 0 ? ",1A2B,0102\r\n" : "\r\n");
  }
  map += "\r\n[add]\r\n";
  for (int i = 0; i < lines * 2 / 10; ++i)
    map += "Command " + std::to_string(i) + "=0x" + hexUpper(0x800000u + 16u * i) + "\r\n";
  // [keys] has to stay the last section, because callers append more key lines straight to the
  // returned text. These four slots are the ones syntheticImage fills for k = 0 to 3.
  map += "\r\n[keys]\r\nup=0x10\r\ndown=0x14\r\nleft=0x18\r\nright=0x1C\r\n";
  return map;
}

void BM_ReadMapIntoTrees(benchmark::State &state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string map = syntheticMap(lines);
  for (auto _ : state) {
    // A new Firmware and Model per pass keep entries from piling up; making and freeing them is
    // part of the measured time here, unlike in BM_FullLoad.
    Firmware fw;
    fw.textCount = 5000;
    Model model;
    model.tMenu.addRoot("m", "m");
    model.tMenu.addRoot("p", "p");
    SkipList skipped;
    readMapContent(map, MapPass::FullLoad, fw, model, nullptr, skipped);
    benchmark::DoNotOptimize(model.tMenu.size());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ReadMapIntoTrees)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// An 8 MiB image whose eight key slots point at menus of 40 items each.
Bytes syntheticImage(Model &model) {
  Bytes bin(8 * 1024 * 1024, 0xFF);
  std::string map = "[keys]\r\n";
  for (int k = 0; k < 8; ++k) {
    std::vector<EncodeItem> items;
    // No two items share an address: k = 1, i = 2 gives 0x200000 + 0x1000 * 42 = 0x22A000. The
    // highest, 0x33F000, stays below the first menu at 0x400000.
    for (int i = 0; i < 40; ++i)
      items.push_back(
          {0x200000 + 0x1000 * (40 * k + i), static_cast<std::uint8_t>(i == 0    ? 0x51
                                                                       : i == 39 ? 0x53
                                                                                 : 0x52)});
    const auto menu =
        encodeMenu(model.marks, std::uint16_t{7}, static_cast<std::uint16_t>(100 + 40 * k), items);
    const std::int64_t address = 0x400000 + 0x1000 * k;
    putBytes(bin, address, menu);
    // Slot k receives the address of menu k: k = 5 puts 0x405000 at 0x24, the slot the callers'
    // maps name k5.
    const auto ptr = longToBytes(static_cast<std::int32_t>(address));
    putBytes(bin, 0x10 + 4 * k, ptr);
  }
  return bin;
}

void BM_FullLoadWithRefill(benchmark::State &state) {
  const auto dir = std::filesystem::temp_directory_path() / "tirvol-map-bench";
  std::filesystem::create_directories(dir);
  const std::string mapPath = (dir / "bench.mnu").string();
  std::string map = syntheticMap(1000);
  map += "k4=0x20\r\nk5=0x24\r\nk6=0x28\r\nk7=0x2C\r\n";
  (void)writeFileAtomic(mapPath, asBytes(map));
  Firmware fw;
  {
    Model scratch;
    fw.bin = syntheticImage(scratch);
  }
  fw.textCount = 1000;
  fw.texts.assign(1001, "Text");
  for (auto _ : state) {
    Model model;
    model.mapPath = mapPath;
    const auto report = loadMapBin(fw, model, MapPass::FullLoad);
    benchmark::DoNotOptimize(report.status);
    benchmark::DoNotOptimize(model.lmenu.size());
  }
  Model check;
  check.mapPath = mapPath;
  loadMapBin(fw, check, MapPass::FullLoad);
  state.counters["keyTreeNodes"] = static_cast<double>(check.lmenu.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FullLoadWithRefill)->Unit(benchmark::kMillisecond);

// The full load of a map of `lines` lines from its file, with the key-menu refill: the same
// work per line at 10 000 and 100 000 lines if the load is linear.
void BM_FullLoad(benchmark::State &state) {
  const int lines = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "tirvol-map-bench-lines";
  std::filesystem::create_directories(dir);
  const std::string mapPath = (dir / ("bench" + std::to_string(lines) + ".mnu")).string();
  (void)writeFileAtomic(mapPath, asBytes(syntheticMap(lines) + "k4=0x20\r\nk5=0x24\r\n"));
  Firmware fw;
  {
    Model scratch;
    fw.bin = syntheticImage(scratch);
  }
  fw.textCount = 1000;
  fw.texts.assign(1001, "Text");
  std::size_t nodes = 0;
  for (auto _ : state) {
    // Only the load is timed: making the empty model and freeing the loaded one are not.
    state.PauseTiming();
    auto model = std::make_unique<Model>();
    model->mapPath = mapPath;
    state.ResumeTiming();
    const auto report = loadMapBin(fw, *model, MapPass::FullLoad);
    benchmark::DoNotOptimize(report.status);
    state.PauseTiming();
    nodes = model->tMenu.size() + model->lmenu.size();
    model.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(state.iterations() * lines);
  std::filesystem::remove(mapPath);
}
BENCHMARK(BM_FullLoad)->Arg(10'000)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

} // namespace
