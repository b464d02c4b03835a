#include <gtest/gtest.h>

#include <random>

#include "output/patch.h"
#include "output/patch_apply.h"

using namespace tirvol;

namespace {

struct Span {
  std::uint32_t offset;
  std::size_t size;
  bool operator==(const Span &) const = default;
};

std::vector<Span> spans(const std::vector<DifBlock> &blocks) {
  std::vector<Span> out;
  for (const auto &b : blocks)
    out.push_back({b.offset, b.data.size()});
  return out;
}

Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes pattern(std::size_t n, unsigned seed) {
  Bytes b(n);
  std::mt19937 rng(seed);
  for (auto &x : b)
    x = static_cast<std::uint8_t>(rng());
  return b;
}

TEST(DiffImages, WorkedExampleOfThreeBlocks) {
  const Bytes file = pattern(0x100, 1);
  Bytes edited = file;
  // Byte 0x27 pulls in its whole group 0x20..0x2F. 0x40 and 0x5F lie in neighbouring groups, which
  // join into one block of 32. The bytes added at the end form a block of their own at 0x100.
  edited[0x27] ^= 0xFF;
  edited[0x40] ^= 1;
  edited[0x5F] ^= 1;
  edited.resize(0x120, 0x5A);
  const DiffResult d = diffImages(file, edited);
  const std::vector<Span> expected = {{0x20, 16}, {0x40, 32}, {0x100, 32}};
  EXPECT_EQ(spans(d.patch), expected);
  EXPECT_EQ(spans(d.undo), expected);

  const Bytes patch = buildDif(d.patch);
  // A 32-byte file header, then a 16-byte header and the data for each block: 32 + (16 + 16) + (16
  // + 32) + (16 + 32) = 160.
  ASSERT_EQ(patch.size(), 160u);
  EXPECT_EQ(std::string(patch.begin(), patch.begin() + 24), "SPFDSGHAPanelVoyagerX100");
  EXPECT_EQ(Bytes(patch.begin() + 24, patch.begin() + 32), (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
  // The length field also counts the four offset bytes behind it, so 16 bytes of data give 16 + 4
  // = 0x14.
  EXPECT_EQ(Bytes(patch.begin() + 32, patch.begin() + 48),
            (Bytes{0x46, 0x42, 0x4C, 0x4B, 0x4E, 0x4F, 0x52, 0x44, 0x14, 0, 0, 0, 0x20, 0, 0, 0}));
  EXPECT_EQ(Bytes(patch.begin() + 48, patch.begin() + 64),
            Bytes(edited.begin() + 0x20, edited.begin() + 0x30));

  const Bytes undo = buildDif(d.undo);
  ASSERT_EQ(undo.size(), 160u);
  EXPECT_EQ(Bytes(undo.begin(), undo.begin() + 48), Bytes(patch.begin(), patch.begin() + 48));
  EXPECT_EQ(Bytes(undo.begin() + 48, undo.begin() + 64),
            Bytes(file.begin() + 0x20, file.begin() + 0x30));
  // The original has nothing at 0x100..0x11F, so the undo data for the growth is zeros.
  EXPECT_EQ(Bytes(undo.end() - 32, undo.end()), Bytes(32, 0));
}

TEST(DiffImages, RunsOfChangedGroups) {
  struct Case {
    const char *name;
    std::size_t fileSize;
    std::vector<std::size_t> changed; // offsets flipped in the edited image
    std::size_t editedSize;           // 0: as the file
    std::vector<Span> blocks;
  };
  // 0x2F and 0x30 sit in two adjacent groups and give one block of 32. Chunks are 0x10000 bytes,
  // and their edges must not show in the result: 0xFFFF and 0x10000 still make one block from
  // 0xFFF0. Growth starts at the file size rounded up to 16, so a 0x25-byte file grown to 0x40
  // gets a full group at 0x20 and a separate block at 0x30.
  const Case cases[] = {
      {"one byte", 0x100, {0x25}, 0, {{0x20, 16}}},
      {"groups apart", 0x100, {0x20, 0x40}, 0, {{0x20, 16}, {0x40, 16}}},
      {"adjacent groups", 0x100, {0x2F, 0x30}, 0, {{0x20, 32}}},
      {"last group of the file", 0x100, {0xFF}, 0, {{0xF0, 16}}},
      {"run ending at a chunk", 0x30000, {0xFFF0}, 0, {{0xFFF0, 16}}},
      {"run across a chunk", 0x30000, {0xFFFF, 0x10000}, 0, {{0xFFF0, 32}}},
      {"first and last group of a chunk",
       0x30000,
       {0x20000, 0x2FFFF},
       0,
       {{0x20000, 16}, {0x2FFF0, 16}}},
      {"only grown", 0x100, {}, 0x105, {{0x100, 5}}},
      {"nothing", 0x100, {}, 0, {}},
      // A file that does not end on a group: its last group is compared up to its end.
      {"short last group", 0x25, {0x22}, 0, {{0x20, 5}}},
      {"short last group, grown", 0x25, {0x22}, 0x40, {{0x20, 16}, {0x30, 16}}},
      // Bytes added right behind such a file are new even where the file's bytes match.
      {"short last group, only grown", 0x25, {}, 0x28, {{0x20, 8}}},
      {"edited shorter than the file", 0x100, {0x10}, 0x80, {{0x10, 16}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = pattern(c.fileSize, 2);
    Bytes edited = file;
    edited.resize(c.editedSize ? c.editedSize : c.fileSize, 0x77);
    for (auto at : c.changed)
      edited[at] ^= 0x80;
    const DiffResult d = diffImages(file, edited);
    EXPECT_EQ(spans(d.patch), c.blocks);
    EXPECT_EQ(spans(d.undo), c.blocks);
    // One index serves both lists because block i of patch and of undo covers the same range.
    for (std::size_t i = 0; i < d.patch.size(); ++i) {
      const auto &p = d.patch[i];
      EXPECT_EQ(p.data,
                Bytes(edited.begin() + p.offset,
                      edited.begin() + p.offset + static_cast<std::ptrdiff_t>(p.data.size())));
      // Past the end of the file the undo byte is 0, as for 0x25..0x27 when a 0x25-byte file grows
      // to 0x28.
      for (std::size_t k = 0; k < p.data.size(); ++k)
        EXPECT_EQ(d.undo[i].data[k], p.offset + k < file.size() ? file[p.offset + k] : 0);
    }
  }
}

// The group walk without the chunk shortcut, for comparison.
std::vector<Span> plainWalk(const Bytes &f, const Bytes &e) {
  std::vector<Span> out;
  const std::size_t common = std::min(f.size(), e.size());
  std::size_t start = 0;
  bool open = false;
  std::size_t pos = 0;
  for (; pos < common; pos += 16) {
    const std::size_t end = std::min(pos + 16, f.size());
    // A short last group counts as changed as soon as the edited image is longer, even if the
    // shared bytes match. With sizes 0x25 and 0x28 the group at 0x20 opens a run here.
    bool differs = (end == f.size() && f.size() % 16 != 0 && e.size() > f.size());
    for (std::size_t i = pos; i < std::min(end, e.size()); ++i)
      differs = differs || f[i] != e[i];
    if (differs && !open)
      start = pos;
    if (!differs && open)
      out.push_back({static_cast<std::uint32_t>(start), pos - start});
    open = differs;
  }
  // pos has stepped to the next group boundary, which may lie past the edited image, so the end is
  // clamped: min(0x30, 0x28) - 0x20 = 8.
  if (open)
    out.push_back({static_cast<std::uint32_t>(start), std::min(pos, e.size()) - start});
  // Growth is reported from the next group boundary on; bytes before it already belong to the
  // short last group. It stays a separate block even when a run ends right there.
  const std::size_t a = (f.size() + 15) / 16 * 16;
  if (e.size() > a)
    out.push_back({static_cast<std::uint32_t>(a), e.size() - a});
  return out;
}

TEST(DiffImages, ChunkShortcutFindsWhatTheGroupWalkFinds) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const std::size_t size = 0x30000 + rng() % 0x100;
    const Bytes file = pattern(size, static_cast<unsigned>(round));
    Bytes edited = file;
    edited.resize(size + (round % 3 == 0 ? rng() % 64 : 0), 0x11);
    const int changes = static_cast<int>(rng() % 12);
    for (int i = 0; i < changes; ++i) {
      // Changes cluster near chunk boundaries, where the shortcut starts and stops.
      const std::size_t near = (rng() % 4) * 0x10000;
      // Gives offsets from 32 below to 31 above a boundary. Adding size before subtracting keeps
      // the unsigned sum from going below zero, so near = 0 can wrap round to the last bytes of
      // the file.
      const std::size_t at = (near + rng() % 64 + size - 32) % size;
      edited[at] ^= 0x01;
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(spans(diffImages(file, edited).patch), plainWalk(file, edited));
  }
}

TEST(DifFormat, RoundTripAndHostileFiles) {
  const std::vector<DifBlock> blocks = {{0x20, Bytes(16, 1)}, {0x7FFFFFF0, Bytes(16, 2)}};
  const Bytes good = buildDif(blocks);
  const PatchBlocks back = parseDif(good);
  ASSERT_TRUE(back.ok()) << back.text;
  ASSERT_EQ(back.blocks.size(), 2u);
  EXPECT_EQ(back.blocks[1].offset, 0x7FFFFFF0u);
  EXPECT_EQ(back.blocks[1].data, Bytes(16, 2));
  EXPECT_TRUE(parseDif(buildDif({})).ok());

  // Every truncation fails cleanly.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    const PatchBlocks p = parseDif(ByteView(good.data(), n));
    EXPECT_EQ(p.status, Status::Refused);
    EXPECT_FALSE(p.text.empty());
  }

  auto with = [&good](std::size_t at, const Bytes &bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  Bytes trailing = good;
  trailing.push_back(0);
  const struct {
    const char *name;
    Bytes file;
  } bad[] = {
      {"lying block count", with(28, le32(0xFFFFFFFF))},
      {"one block too many", with(28, le32(3))},
      {"length beyond the file", with(32 + 8, le32(0x7FFFFFFF))},
      {"length below 4", with(32 + 8, le32(3))},
      {"offset beyond 2 GiB", with(32 + 12, le32(0x80000000))},
      {"data reaching past 2 GiB", with(32 + 32 + 12, le32(0x7FFFFFF8))},
      {"bad block magic", with(32, {'X'})},
      {"bad file magic", with(0, {'X'})},
      {"bytes after the last block", trailing},
  };
  for (const auto &b : bad) {
    SCOPED_TRACE(b.name);
    const PatchBlocks p = parseDif(b.file);
    EXPECT_EQ(p.status, Status::Refused);
    EXPECT_FALSE(p.text.empty());
  }
}

TEST(DifNames, UndoAndPartPaths) {
  // The ending is matched with its case, and a name that consists of ".dif" alone is kept whole.
  const std::pair<const char *, const char *> undo[] = {
      {"a.dif", "a_cancel.dif"},
      {"a.txt", "a.txt_cancel.dif"},
      {"a.DIF", "a.DIF_cancel.dif"},
      {"/x.dif/a.dif", "/x.dif/a_cancel.dif"}, // beside the patch, whatever its folder is called
      {"menu.dif.new", "menu.dif.new_cancel.dif"}, // only a final ".dif" is replaced
      {"a.diff", "a.diff_cancel.dif"},
      {"d/.dif", "d/.dif_cancel.dif"},
  };
  for (const auto &[p, u] : undo)
    EXPECT_EQ(undoPathFor(p), u) << p;
  // The index counts from 0 and the number in the name from 1; the first part keeps the plain
  // name.
  EXPECT_EQ(partPathFor("fw.bin", 0), "fw.bin");
  EXPECT_EQ(partPathFor("fw.bin", 1), "fw_2.bin");
  EXPECT_EQ(partPathFor("/d/fw.bin", 2), "/d/fw_3.bin");
}

} // namespace

TEST(DiffImages, ReadingTheOriginalInPiecesGivesTheSameBlocks) {
  // Pieces are 256 KiB: sizes around two and three of them, changes and length differences
  // clustered at the piece boundaries, where a run must go on into the next piece, and at the
  // ends, where the short last group and the growth block lie.
  constexpr std::size_t kPiece = 0x40000;
  std::mt19937 rng(3);
  for (int round = 0; round < 60; ++round) {
    // Multiples of five give exactly two pieces and multiples of seven add nearly a third, so
    // round 0 ends at most 23 bytes short of three pieces.
    const std::size_t size = 2 * kPiece + (round % 5 == 0 ? 0 : rng() % kPiece) +
                             (round % 7 == 0 ? kPiece - rng() % 24 : 0);
    const Bytes file = pattern(size, static_cast<unsigned>(round));
    Bytes edited = file;
    switch (round % 4) {
    case 1: // grown, by a little or by pieces
      edited.resize(size + (round % 8 == 1 ? kPiece + rng() % 40 : rng() % 40), 0x22);
      break;
    case 2: // shorter than the file
      edited.resize(size - 1 - rng() % (kPiece + 40));
      break;
    default:
      break;
    }
    const int changes = static_cast<int>(rng() % 16);
    std::vector<ByteRange> changed;
    for (int i = 0; i < changes && !edited.empty(); ++i) {
      const std::size_t near = (1 + rng() % 3) * kPiece;
      // The offset lies within 24 bytes of a boundary. The modulo brings it back into the image
      // when the third boundary is beyond the edited end.
      const std::size_t at = (near + rng() % 48 - 24 + edited.size()) % edited.size();
      // Sometimes a run: every group from before the boundary to after it.
      const std::size_t length = rng() % 3 == 0 ? 64 : 1;
      for (std::size_t k = 0; k < length && at + k < edited.size(); ++k)
        edited[at + k] ^= 0x01;
      // Ranges are passed on unsorted, possibly overlapping, and with a length that may run past
      // the edited image. Growth is not listed, so the comparison has to find it by itself.
      changed.push_back({at, length});
    }
    SCOPED_TRACE(round);
    const DiffResult whole = diffImages(file, edited);
    // Compared whole, and only where the changes were made: the blocks are the same, and the
    // second reads no piece that holds none of them (but the last).
    for (const bool ranged : {false, true}) {
      SCOPED_TRACE(ranged);
      std::size_t reads = 0;
      const auto pieces = diffImagesInPieces(
          file.size(),
          [&](std::uint64_t at, std::span<std::uint8_t> into) {
            ++reads;
            // A read past the file fails the comparison, so the assertion on pieces also proves
            // that reads stay inside the file.
            if (at + into.size() > file.size())
              return false;
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), into.size(), into.begin());
            return true;
          },
          edited, ranged ? &changed : nullptr);
      ASSERT_TRUE(pieces);
      EXPECT_GE(reads, 1u);
      if (ranged) {
        // A range is at most 64 bytes long and touches two pieces at most; the one extra read is
        // for the last piece.
        EXPECT_LE(reads, 2 * changed.size() + 1);
      }
      ASSERT_EQ(spans(pieces->patch), spans(whole.patch));
      for (std::size_t b = 0; b < whole.patch.size(); ++b) {
        EXPECT_EQ(pieces->patch[b].data, whole.patch[b].data);
        EXPECT_EQ(pieces->undo[b].offset, whole.undo[b].offset);
        EXPECT_EQ(pieces->undo[b].data, whole.undo[b].data);
      }
    }
  }
  // A piece that cannot be read fails the whole comparison.
  const Bytes file = pattern(3 * kPiece, 9);
  // Reads starting in the first piece succeed and later ones fail. The result must then be empty,
  // not a diff of what was read so far.
  EXPECT_FALSE(diffImagesInPieces(
      file.size(), [](std::uint64_t at, std::span<std::uint8_t>) { return at < kPiece; }, file));
}

#include "output/explain.h"

TEST(ExplainBlocks, InPlaceTellsWhatTheCopyTellsAndPutsTheImageBack) {
  // Blocks that overlap, touch, write what is there already, and grow the image.
  Firmware fw;
  fw.bin = pattern(4096, 5);
  const Bytes opened = fw.bin.copy();
  const std::vector<DifBlock> blocks = {
      {10, Bytes{1, 2, 3}},
      {12, Bytes{4, 5, 6, 7}},
      {16, Bytes{8}},
      {100, Bytes(opened.begin() + 100, opened.begin() + 120)},
      {2000, Bytes{opened[2000], 9, opened[2002], 9}},
      {4090, Bytes{opened[4090], 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 8, 0}},
  };
  Bytes patched = fw.bin.copy();
  ASSERT_TRUE(applyBlocks(patched, blocks).ok());
  const Model model;
  const Explanation copy = explainPatch(fw, model, patched);
  const PatchExplained explained = explainBlocks(fw, model, blocks);
  ASSERT_TRUE(explained) << explained.text;
  const Explanation *inPlace = &explained.explanation;
  EXPECT_EQ(fw.bin, opened);
  ASSERT_EQ(inPlace->other.size(), copy.other.size());
  ASSERT_GE(copy.other.size(), 4u);
  for (std::size_t i = 0; i < copy.other.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inPlace->other[i].offset, copy.other[i].offset);
    EXPECT_EQ(inPlace->other[i].before, copy.other[i].before);
    EXPECT_EQ(inPlace->other[i].after, copy.other[i].after);
  }
  // A patch past the largest image is refused, and the image is left as it is.
  const PatchExplained tooFar = explainBlocks(fw, model, {{0x7FFFFFF0u, Bytes(32, 1)}});
  EXPECT_EQ(tooFar.status, Status::Refused);
  EXPECT_FALSE(tooFar.text.empty());
  EXPECT_EQ(fw.bin, opened);
}

// The blocks a patch explains are those whose header it wrote, in any byte: a header whose
// last bytes alone it changed begins before the range it wrote, one whose first byte alone it
// changed reaches past it. Read from the ranges the patch wrote, as from the whole image.
TEST(ExplainBlocks, EveryHeaderThePatchTouchedWhereverItBegins) {
  Firmware fw;
  fw.bin = pattern(4096, 7);
  const auto header = [&fw](std::size_t at, char first) {
    const char magic[] = {first, 'B', 'L', 'K'};
    std::copy(std::begin(magic), std::end(magic), fw.bin.begin() + static_cast<std::ptrdiff_t>(at));
    const std::uint8_t rest[] = {0, 0, 0, 16, 0, 0, 0, 0x20, 0, 0, 0, 0};
    std::copy(std::begin(rest), std::end(rest),
              fw.bin.begin() + static_cast<std::ptrdiff_t>(at) + 4);
  };
  header(0x100, 'M'); // a block of an earlier save
  header(0x200, 'X'); // made a header by the patch's one byte
  header(0x280, 'M'); // untouched
  const Bytes opened = fw.bin.copy();
  Bytes fresh(32, 0x41);
  const char magic[] = {'M', 'B', 'L', 'K'};
  std::copy(std::begin(magic), std::end(magic), fresh.begin());
  const std::vector<DifBlock> blocks = {
      {0x10C, Bytes{1, 2, 3, 4}}, // the old value of the header at 0x100
      {0x150, Bytes{9}},          // inside a block, no header
      {0x200, Bytes{'M'}},
      {0x300, fresh},
  };
  Bytes patched = fw.bin.copy();
  ASSERT_TRUE(applyBlocks(patched, blocks).ok());
  const Model model;
  const auto blocksOf = [](const Explanation &e) {
    std::vector<std::uint32_t> at;
    for (const auto &t : e.texts)
      at.push_back(t.block);
    for (const auto &m : e.menus)
      at.push_back(m.block);
    std::sort(at.begin(), at.end());
    return at;
  };
  const std::vector<std::uint32_t> expected = {0x100, 0x200, 0x300};
  EXPECT_EQ(blocksOf(explainPatch(fw, model, patched)), expected);
  const PatchExplained inPlace = explainBlocks(fw, model, blocks);
  ASSERT_TRUE(inPlace) << inPlace.text;
  EXPECT_EQ(blocksOf(inPlace.explanation), expected);
  EXPECT_EQ(fw.bin, opened);
}

// Against a whole original, the bytes left over are every maximal run of differing bytes
// (past the original's end it held zeros), wherever the runs lie against the blocks and
// words the comparison passes over at once.
TEST(ExplainPatch, ListsEveryRunOfDifferingBytesOfTheWholeImage) {
  std::mt19937 rng(11);
  const Model model;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Firmware fw;
    fw.bin = pattern(3 * 4096 + rng() % 100, 3);
    Bytes patched = fw.bin.copy();
    patched.resize(patched.size() + rng() % 40, 0); // grown with zeros: no difference
    for (int k = 0, runs = static_cast<int>(rng() % 6); k < runs; ++k) {
      const std::size_t at = rng() % patched.size();
      for (std::size_t i = at, n = 1 + rng() % 9; i < at + n && i < patched.size(); ++i)
        patched[i] = static_cast<std::uint8_t>(patched[i] + 1);
    }
    const auto before = [&](std::size_t i) -> std::uint8_t {
      return i < fw.bin.size() ? fw.bin[i] : 0;
    };
    std::vector<std::pair<std::size_t, Bytes>> expected;
    for (std::size_t i = 0; i < patched.size(); ++i)
      if (patched[i] != before(i)) {
        if (expected.empty() || expected.back().first + expected.back().second.size() != i)
          expected.push_back({i, {}});
        expected.back().second.push_back(patched[i]);
      }
    const Explanation e = explainPatch(fw, model, patched);
    ASSERT_EQ(e.other.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(e.other[i].offset, expected[i].first);
      EXPECT_EQ(e.other[i].after, expected[i].second);
    }
  }
}
