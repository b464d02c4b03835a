// Round trips of the save and the map writer over generated images and seeded random edits:
// a patch is worth exactly the whole-image save it stands for, its undo patch takes it back,
// every save of a session writes what one save of its tree over the file on disk writes,
// and a written map reads back into the same trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Session.h"
#include "analysis/analysis.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Image sizes: the sample's content alone (new blocks grow the image), content with 0xFF
// flash above it that does not end on a 16-byte group, and a roomier flash area.
constexpr std::size_t kSizes[] = {0, 0x100008, 0x140000};
constexpr int kSeeds = 30;

bool startsWith(const Bytes &whole, const Bytes &part) {
  return whole.size() >= part.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

// One session per case: the patch, then the whole image saved right after it.
TEST(SaveRoundTrip, PatchEqualsWholeImageAndUndoRestoresTheOriginal) {
  int changed = 0;
  for (const std::size_t size : kSizes) {
    const Bytes original = makeSampleImage(size);
    for (int seed = 0; seed < kSeeds; ++seed) {
      SCOPED_TRACE("size " + std::to_string(size) + ", seed " + std::to_string(seed));
      auto a = openSample(size, "rt-patch");
      randomEdits(*a->editor, static_cast<std::uint32_t>(seed), 1 + seed % 12);
      const SaveOutcome pa = a->save("edit.dif");
      ASSERT_NE(pa.status, Status::Failed) << pa.text;
      // The image in memory is the image as opened, whatever the save wrote.
      EXPECT_TRUE(a->fw().bin == original);
      if (pa.status == Status::Unchanged)
        continue;
      ++changed;
      ASSERT_EQ(pa.written.size(), 2u);
      ASSERT_EQ(a->save("edit.bin").written.size(), 1u);
      const Bytes whole = readFile(a->dir + "/edit.bin");
      const Bytes patched = applied(original, a->dir + "/edit.dif");
      ASSERT_EQ(patched.size(), whole.size());
      EXPECT_TRUE(patched == whole);
      // The undo patch holds the file's own bytes: the original carries it, and it takes the
      // patched image back (a grown image keeps its length, the growth turned to zeros).
      const auto undo = readDif(a->dir + "/edit_cancel.dif");
      EXPECT_FALSE(firstUndoMismatch(original, undo).has_value());
      const Bytes restored = applied(patched, a->dir + "/edit_cancel.dif");
      EXPECT_TRUE(startsWith(restored, original));
      EXPECT_TRUE(std::all_of(restored.begin() + static_cast<std::ptrdiff_t>(original.size()),
                              restored.end(), [](std::uint8_t v) { return v == 0; }));
    }
  }
  // The edits must have produced patches for the property to say anything.
  EXPECT_GT(changed, kSeeds);
}

// Two saves in one session, with or without edits between them: each writes what a single
// save of the same tree from a fresh session writes, against the file on disk; without edits
// between them the second patch is the first one again (no block written twice, no growth).
TEST(SaveRoundTrip, EverySaveOfASessionIsOneSaveOverTheOpenedImage) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{0x100008}}) {
    const Bytes original = makeSampleImage(size);
    for (int seed = 0; seed < 12; ++seed) {
      SCOPED_TRACE("size " + std::to_string(size) + ", seed " + std::to_string(seed));
      const bool editBetween = seed % 2 == 1;
      auto a = openSample(size, "rt2-session");
      auto b = openSample(size, "rt2-fresh");
      for (Session *s : {a.get(), b.get()})
        randomEdits(*s->editor, static_cast<std::uint32_t>(100 + seed), 4);
      const SaveOutcome first = a->save("one.dif");
      if (editBetween)
        for (Session *s : {a.get(), b.get()})
          randomEdits(*s->editor, static_cast<std::uint32_t>(200 + seed), 4);
      const SaveOutcome second = a->save("two.dif");
      EXPECT_TRUE(a->fw().bin == original);
      ASSERT_EQ(b->save("fresh.bin").status, second.status);
      if (second.status == Status::Unchanged)
        continue;
      EXPECT_TRUE(applied(original, a->dir + "/two.dif") == readFile(b->dir + "/fresh.bin"));
      if (!editBetween && first.status != Status::Unchanged) {
        EXPECT_EQ(readFile(a->dir + "/two.dif"), readFile(a->dir + "/one.dif"));
        EXPECT_EQ(readFile(a->dir + "/two_cancel.dif"), readFile(a->dir + "/one_cancel.dif"));
      }
    }
  }
}

namespace {

// Loads map text into a fresh session over the same image and returns it.
std::unique_ptr<Session> reload(std::size_t size, const std::string &map) {
  return openSession(makeSampleImage(size), map, sampleVersion(), "rt-map");
}

// Each key node's name and slot.
std::vector<std::string> slots(const Tree &lmenu) {
  std::vector<std::string> out;
  for (const Node *k : lmenu.roots())
    out.push_back(k->key + "=" + (tagNumber(k->tag) ? std::to_string(*tagNumber(k->tag)) : "-"));
  return out;
}

} // namespace

TEST(MapRoundTrip, WrittenMapOfLoadedTreesReadsBackIntoTheSameTrees) {
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    auto s = openSample(size, "rt-map");
    const std::string text = mapText(s->fw(), s->model());
    auto fresh = reload(size, text);
    EXPECT_TRUE(fresh->editor->mapSkipped().empty());
    EXPECT_EQ(shape(fresh->model().tMenu), shape(s->model().tMenu));
    EXPECT_EQ(shape(fresh->model().lmenu), shape(s->model().lmenu));
    EXPECT_EQ(mapText(fresh->fw(), fresh->model()), text);
  }
}

TEST(MapRoundTrip, MapWrittenByTheAnalysisReadsBackIntoTheAnalysedTrees) {
  for (const bool withMap : {true, false}) {
    SCOPED_TRACE(withMap ? "analysis after the sample's map" : "analysis without a map");
    auto s = withMap ? openSample(0, "rt-an")
                     : openSession(makeSampleImage(0), "", sampleVersion(), "rt-an");
    s->editor->analyse();
    ASSERT_EQ(s->editor->form.analysisCaption(), "Сохранить mnu");
    const std::string text = mapText(s->fw(), s->model());
    auto fresh = reload(0, text);
    EXPECT_TRUE(fresh->editor->mapSkipped().empty());
    // The writer puts the found resources ("f") under [menu], after those of "m".
    std::vector<std::string> menus = shape(s->model().tMenu, "m");
    for (const auto &line : shape(s->model().tMenu, "f"))
      if (line.rfind("0 ", 0) != 0)
        menus.push_back(line);
    EXPECT_EQ(shape(fresh->model().tMenu, "m"), menus);
    EXPECT_EQ(shape(fresh->model().tMenu, "p"), shape(s->model().tMenu, "p"));
    // The key slots read back as found. After a full load the analysis refills the keys on
    // top of the items already there, so only a map-less analysis compares item by item.
    EXPECT_EQ(slots(fresh->model().lmenu), slots(s->model().lmenu));
    if (!withMap) {
      EXPECT_EQ(shape(fresh->model().lmenu), shape(s->model().lmenu));
    }
    EXPECT_EQ(mapText(fresh->fw(), fresh->model()), text);
  }
}
