// Images that are no firmware at all, or built to be worst cases: the analysis finishes on
// each, reads nothing outside the image and keeps the progress bar to a hundred steps.

#include <gtest/gtest.h>

#include <random>

#include "AnalysisFixture.h"
#include "ScriptedHost.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct Outcome {
  std::vector<float> progress;
  bool keys = false;
  std::string map;
};

Outcome analyse(const Firmware &fw, Model &model) {
  Outcome run;
  ScriptedHost host;
  findMenus(fw, model, [&](float f) { run.progress.push_back(f); });
  run.keys = findKeyTables(fw, model).ok();
  run.map = mapText(fw, model);
  return run;
}

void expectProgressInOrder(const std::vector<float> &progress) {
  EXPECT_LE(progress.size(), 101u);
  for (std::size_t i = 0; i < progress.size(); ++i) {
    EXPECT_GE(progress[i], 0.0f);
    EXPECT_LE(progress[i], 1.0f);
    if (i > 0) {
      EXPECT_LT(progress[i - 1], progress[i]);
    }
  }
}

TEST(Robustness, SixteenMiBOfZeros) {
  Firmware fw;
  fw.bin.assign(16 * kMiB, 0);
  Model model;
  makeRoots(model);
  const Outcome run = analyse(fw, model);
  EXPECT_EQ(model.marks.initMark, 0xC9);
  EXPECT_TRUE(run.progress.empty()); // no open record at all
  EXPECT_TRUE(children(model.tMenu, "f").empty());
  EXPECT_FALSE(run.keys);
}

TEST(Robustness, OpenRecordThenSixteenMiBOfZeros) {
  Firmware fw;
  fw.bin.assign(16 * kMiB, 0);
  fw.bin[0] = 0xC8;
  Model model;
  makeRoots(model);
  const Outcome run = analyse(fw, model);
  EXPECT_EQ(model.marks.initMark, 0xC8);
  EXPECT_EQ(run.progress, std::vector<float>{1.0f / (16 * kMiB)});
  EXPECT_TRUE(children(model.tMenu, "f").empty());
}

TEST(Robustness, EveryFourthOffsetAnAcceptedCandidate) {
  // A map whose [command] reads init=0xC8 and title=0xA9 leaves both opcodes at 00: then
  // every offset of a zero image opens a menu and every aligned one is accepted and walked.
  Firmware fw;
  fw.bin.assign(kMiB, 0);
  fw.bin[0] = 0xC8;
  Model model;
  makeRoots(model);
  model.marks.initMark = 0;
  model.marks.titleMark = 0;
  const Outcome run = analyse(fw, model);
  EXPECT_EQ(run.progress.size(), 101u);
  expectProgressInOrder(run.progress);
  EXPECT_TRUE(children(model.tMenu, "f").empty());
}

TEST(Robustness, DenseMenusAndRings) {
  // A menu every 64 bytes, each with one item pointing at the next menu, the last at the
  // first: one long chain under "f" that loops back on itself.
  Firmware fw;
  fw.bin.assign(kMiB, 0xFF);
  loadTexts(fw, 10);
  const std::size_t count = fw.bin.size() / 64;
  for (std::size_t i = 0; i < count; ++i) {
    const auto next = static_cast<std::uint32_t>(((i + 1) % count) * 64);
    Records(fw.bin, i * 64).open().title(static_cast<int>(i % 10)).item(next, 0x51).close();
  }
  Model model;
  makeRoots(model);
  const Outcome run = analyse(fw, model);
  expectProgressInOrder(run.progress);
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m0:t0"});
  EXPECT_EQ(model.tMenu.size(), 3 + count);
  EXPECT_EQ(parentKey(model.tMenu, "m64"), "m0");
  EXPECT_EQ(parentKey(model.tMenu, "m" + std::to_string((count - 1) * 64)),
            "m" + std::to_string((count - 2) * 64));
}

TEST(Robustness, RandomImages) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Firmware fw;
    fw.bin.resize(kMiB);
    for (auto &b : fw.bin)
      b = static_cast<std::uint8_t>(rng());
    loadTexts(fw, 300);
    // Open records at aligned offsets, followed by records of the kinds the walk knows,
    // with random fields.
    const std::uint8_t kinds[] = {0xA9, 0x60, 0x51, 0x52, 0x57, 0x73, 0x03, 0x61, 0x4D, 0x00};
    for (int i = 0; i < 2000; ++i) {
      const std::size_t at = (rng() % (fw.bin.size() / 4)) * 4;
      Records r(fw.bin, at);
      r.open();
      for (int k = 0; k < 4 && r.end() + 16 <= fw.bin.size(); ++k)
        r.put({kinds[rng() % std::size(kinds)], static_cast<int>(rng() & 0xFF), 0,
               static_cast<int>(rng() % 400), 0, 0, 0, static_cast<int>(rng() % 4), 0, 0,
               static_cast<int>(rng() % 16), static_cast<int>(rng() & 0xF0), 0,
               static_cast<int>(rng() % 400)});
    }
    fw.bin.resize(fw.bin.size() - rng() % 16); // an image cut anywhere
    Model model;
    makeRoots(model);
    const Outcome run = analyse(fw, model);
    EXPECT_FALSE(run.progress.empty());
    expectProgressInOrder(run.progress);
    EXPECT_FALSE(children(model.tMenu, "f").empty());
    for (const Node *n : model.tMenu.find("f")->children)
      EXPECT_EQ(n->key[0], 'm');
    EXPECT_EQ(run.map.substr(run.map.size() - 2), "\r\n");
  }
}

} // namespace
