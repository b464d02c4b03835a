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

// "" when every node of the tree is reachable once from its roots, points back at its
// parent and is the node its key finds; else the first fault.
std::string treeFault(const Tree &tree) {
  std::size_t seen = 0;
  std::string fault;
  auto walk = [&](auto &self, const std::vector<Node *> &level, const Node *parent) -> void {
    for (const Node *n : level) {
      if (!fault.empty())
        return;
      ++seen;
      if (n->parent != parent)
        fault = "wrong parent: " + n->key;
      else if (tree.find(n->key) != n)
        fault = "not indexed: " + n->key;
      else if (seen > tree.size())
        fault = "a node reached twice: " + n->key;
      else
        self(self, n->children, n);
    }
  };
  walk(walk, tree.roots(), nullptr);
  if (fault.empty() && seen != tree.size())
    fault = "indexed but unreachable: " + std::to_string(tree.size() - seen) + " nodes";
  return fault;
}

void expectWellFormed(const Model &model) {
  EXPECT_EQ(treeFault(model.lmenu), "");
  EXPECT_EQ(treeFault(model.tMenu), "");
}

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
  expectWellFormed(s->model());
}

void replayRefill(const Bytes &input) {
  Firmware fw;
  fw.bin = input;
  loadTexts(fw, 64);
  Model model;
  fuzz::refillFromInput(fw, model);
  expectWellFormed(model);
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
  if (findKeyTables(fw, model))
    loadMapBin(fw, model, MapPass::Refill);
  EXPECT_EQ(fw.bin.size(), input.size());
  expectWellFormed(model);
  // The map written from what was found reads back without a skipped line.
  for (const auto &line : checkMap(mapText(fw, model), 64))
    ADD_FAILURE() << "map line " << line.line << " skipped: " << line.text;
}

void replayDif(const Bytes &input) {
  const PatchBlocks p = parseDif(input);
  if (!p.ok()) {
    EXPECT_FALSE(p.text.empty());
    return;
  }
  Bytes image(4096, 7);
  const BlocksApplied r = applyBlocks(image, p.blocks);
  if (!r.ok()) {
    EXPECT_EQ(image, Bytes(4096, 7));
  }
}

} // namespace

TEST(Regressions, EveryKeptInputReplaysCleanly) {
  // One row per target that has kept an input; a target's row comes with its first finding
  // (the other targets' replays run on the sample below, which keeps them compiled and true).
  // A listed folder that is missing or empty fails: its replays would run on nothing.
  const std::map<std::string, std::function<void(const Bytes &)>> targets = {
      {"open", replayOpen},
  };
  const fs::path root = fs::path(TIRVOL_SOURCE_DIR) / "tests" / "reliability" / "regressions";
  for (const auto &[name, replay] : targets) {
    const fs::path dir = root / name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir << " is missing";
    EXPECT_NE(fs::directory_iterator(dir), fs::directory_iterator()) << dir << " is empty";
    for (const auto &entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file())
        continue;
      SCOPED_TRACE(entry.path().string());
      replay(readFile(entry.path().string()));
    }
  }
}

// The replays' invariants hold on the sample, so a kept input that breaks one is a finding.
TEST(Regressions, TheInvariantsHoldOnTheSample) {
  const Bytes image = makeSampleImage(0);
  const std::string map = makeSampleMap();
  replayOpen(image);
  replayMap(Bytes(map.begin(), map.end()));
  replayRefill(image);
  replayAnalysis(image);
  replayDif(buildDif({{16, Bytes(16, 1)}}));
}
