// What the user waits for, through the editor's own sequences on the demonstration image at
// 1, 4, 16 and 64 MiB (the content is the same, only the 0xFF fill above it grows): the
// first press of "Анализ", and "Сохранить" of a small edit to a patch. Next to them, one
// memmem pass over the same image as the floor of any work that reads it once.
//
// Opening the image and confirming the language happen outside the timed part: each
// iteration starts from a freshly opened editor, as a user's first press does.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string.h>
#include <string>

#include "app/Editor.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Answers every save dialog with the patch name and every question with Yes; keeps quiet.
class BenchHost : public Host {
public:
  std::string answer;
  std::string fileDialog(FilePurpose, const std::string &) override { return answer; }
  void message(const std::string &, const std::string &, Icon) override {}
  bool ask(const std::string &, const std::string &) override { return true; }
};

// A folder with the sample image of the given size and its map, made once per size.
struct SampleFiles {
  std::string dir;
  std::string image;
  std::size_t size = 0;
};

const SampleFiles &sampleFiles(std::size_t size) {
  static std::array<SampleFiles, 4> made;
  for (auto &m : made)
    if (m.size == size)
      return m;
  for (auto &m : made) {
    if (m.size != 0)
      continue;
    const auto base = std::filesystem::temp_directory_path() /
                      ("tirvol-editor-bench-" + std::to_string(size / kMiB));
    std::filesystem::create_directories(base);
    m.dir = base.string();
    m.image = (base / "x100.bin").string();
    const auto bin = makeSampleImage(size);
    (void)writeFileAtomic(m.image, bin);
    (void)writeFileAtomic((base / (sampleVersion() + ".mnu")).string(), asBytes(makeSampleMap()));
    m.size = bin.size();
    return m;
  }
  std::abort(); // more sizes than slots: a mistake in this file
}

struct OpenEditor {
  explicit OpenEditor(const SampleFiles &files) : editor(host, files.dir) {
    editor.startUp(files.image);
    editor.confirmLanguage();
  }
  BenchHost host;
  Editor editor;
};

std::size_t sizeArg(const benchmark::State &state) {
  return static_cast<std::size_t>(state.range(0)) * kMiB;
}

void BM_Analysis(benchmark::State &state) {
  const auto &files = sampleFiles(sizeArg(state));
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<OpenEditor>(files);
    state.ResumeTiming();
    run->editor.analyse();
    state.PauseTiming();
    nodes = run->editor.model.tMenu.size() + run->editor.model.lmenu.size();
    run.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["MiB"] = static_cast<double>(files.size) / kMiB;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(files.size));
}

// One renamed item and one new title: a few records re-encoded, a patch of a few blocks.
void BM_Save(benchmark::State &state) {
  const auto &files = sampleFiles(sizeArg(state));
  const std::string patch = files.dir + "/x.dif";
  std::size_t blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<OpenEditor>(files);
    run->host.answer = patch;
    Editor &e = run->editor;
    if (Node *item = e.model.lmenu.find("m262368"))
      e.rename(item, "Contacts");
    state.ResumeTiming();
    e.save();
    state.PauseTiming();
    blocks = e.lastSave().blocks;
    run.reset();
    state.ResumeTiming();
  }
  if (blocks == 0)
    state.SkipWithError("the save wrote no patch");
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["MiB"] = static_cast<double>(files.size) / kMiB;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(files.size));
}

// A 16-byte pattern of the analysis's kind (an open record) that the image does not hold.
void BM_MemmemPass(benchmark::State &state) {
  const auto bin = makeSampleImage(sizeArg(state));
  std::array<std::uint8_t, 16> absent{};
  absent[0] = 0xC8;
  absent[15] = 0x01;
  for (auto _ : state)
    benchmark::DoNotOptimize(memmem(bin.data(), bin.size(), absent.data(), absent.size()));
  if (memmem(bin.data(), bin.size(), absent.data(), absent.size()) != nullptr)
    state.SkipWithError("the pattern occurs in the image");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bin.size()));
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int mib : {1, 4, 16, 64})
    b->Arg(mib);
  b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Analysis)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_MemmemPass)->Apply(sizes);
