// Replays the inputs kept under regressions/ through the calls of the fuzz target they were
// found by, so that a fixed crash stays fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "Session.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/analysis.h"
#include "core/bytes.h"
#include "fuzz/refill_input.h"
#include "map/loader.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;
namespace fs = std::filesystem;

namespace {

void replayOpen(const Bytes &input) {
  auto s = openSession(input, makeSampleMap(), sampleVersion(), "replay-open");
  EXPECT_TRUE(s->editor->imageOpen());
  EXPECT_GE(s->fw().bin.size(), input.size());
}

void replayMap(const Bytes &input) {
  const std::string map(input.begin(), input.end());
  (void)checkMap(map, 1024);
  auto s = openSession(makeSampleImage(0), map, sampleVersion(), "replay-map");
  EXPECT_GE(s->fw().bin.size(), makeSampleImage(0).size());
}

void replayRefill(const Bytes &input) {
  Firmware fw;
  fw.bin = input;
  loadTexts(fw, 64);
  fuzz::refillFromInput(fw);
}

void replayAnalysis(const Bytes &input) {
  Firmware fw;
  fw.bin = input;
  loadTexts(fw, 64);
  fw.binVersion = "REPLAY";
  Model model;
  makeRoots(model);
  ScriptedHost host;
  findMenus(fw, model, [](float) {});
  if (findKeyTables(fw, model, host))
    loadMapBin(fw, model, host, MapPass::Refill);
  (void)checkMap(mapText(fw, model), 64);
}

void replayDif(const Bytes &input) {
  const DifParse p = parseDif(input);
  if (!p.blocks) {
    EXPECT_FALSE(p.error.empty());
    return;
  }
  Bytes image(4096, 7);
  const ApplyResult r = applyBlocks(image, *p.blocks);
  if (!r.ok) {
    EXPECT_EQ(image, Bytes(4096, 7));
  }
}

} // namespace

TEST(Regressions, EveryKeptInputReplaysCleanly) {
  const std::map<std::string, std::function<void(const Bytes &)>> targets = {
      {"open", replayOpen},         {"map", replayMap}, {"refill", replayRefill},
      {"analysis", replayAnalysis}, {"dif", replayDif},
  };
  const fs::path root = fs::path(TIRVOL_SOURCE_DIR) / "tests" / "reliability" / "regressions";
  for (const auto &[name, replay] : targets) {
    const fs::path dir = root / name;
    if (!fs::is_directory(dir))
      continue;
    for (const auto &entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file())
        continue;
      SCOPED_TRACE(entry.path().string());
      replay(readFile(entry.path().string()));
    }
  }
}
