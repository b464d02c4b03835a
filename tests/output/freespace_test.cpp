#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "output/blocks.h"
#include "output/freespace.h"

using namespace tirvol;
using tirvol::test::ImageBuilder;

namespace {

// "MBLK", then a big-endian length whose high byte is zero.
void marker(ImageBuilder &b, std::size_t at, std::uint32_t length) {
  b.text(at, "MBLK", false).be32(at + 4, length);
}

struct Found {
  std::int32_t result, mblkPos, freeMem0, freeMem1;
};

Found scanWith(const ImageBuilder &b, std::optional<std::array<std::int64_t, 2>> markers) {
  Firmware fw;
  fw.bin = b.build();
  fw.blockMarkers = markers;
  const std::int32_t r = findFreeSpace(fw);
  EXPECT_EQ(fw.bin, b.data()); // the image is only read
  return {r, fw.mblkPos, fw.freeMem[0], fw.freeMem[1]};
}

bool operator==(const Found &a, const Found &b) {
  return a.result == b.result && a.mblkPos == b.mblkPos && a.freeMem0 == b.freeMem0 &&
         a.freeMem1 == b.freeMem1;
}

// The search on its own, and again from the markers the opening finds (and from markers
// that no longer stand where they were found, which the search must not trust): the same.
Found scan(const ImageBuilder &b) {
  const Found searched = scanWith(b, std::nullopt);
  const Bytes bin = b.build();
  const auto markers = firstAndLastBlockMarker(bin);
  EXPECT_TRUE(scanWith(b, markers) == searched) << "from the markers found at the opening";
  if (markers[0] >= 0) {
    EXPECT_TRUE(scanWith(b, std::array<std::int64_t, 2>{markers[0] + 1, markers[1]}) == searched)
        << "from markers that moved";
  }
  if (bin.size() > 8) {
    EXPECT_TRUE(scanWith(b, std::array<std::int64_t, 2>{0, 0}) == searched)
        << "from markers that were never there";
  }
  return searched;
}

TEST(FindFreeSpace, DataEndBelowTheFillerAndTheScanLimit) {
  struct Case {
    const char *name;
    ImageBuilder image;
    std::int32_t result;
  };
  const Case cases[] = {
      // 16 MiB, 0xFF from 0x7A4000: the scan starts at 0xDFFFFF and stops at 0x7A3FFF.
      {"top of a 16 MiB image",
       ImageBuilder(0x1000000, 0x00)
           .fill(0x7A4000, 0x1000000 - 0x7A4000, 0xFF)
           .bytes(0x7A3FFF, {1}),
       0x7A4000},
      // Bytes above 0xE00002 never count.
      {"data above the limit ignored",
       ImageBuilder(0x1000000, 0xFF).fill(0, 0x100, 0x11).bytes(0xE00003, {1}).bytes(0xF00000, {2}),
       0x100},
      // N - 5 is the first group: the last byte of a short image is never looked at.
      {"last byte not examined", ImageBuilder(64, 0xFF).fill(0, 32, 0x11).bytes(63, {0x22}), 32},
      // Data ending inside the stopping group: moved up to the next 16-byte boundary.
      {"data not ending on the word", ImageBuilder(0x100, 0xFF).fill(0, 0x82, 0x11), 0x90},
      {"all 0xFF below the limit", ImageBuilder(0x100, 0xFF), 0},
      {"shorter than one group", ImageBuilder(4, 0x11), 4},
      {"empty image", ImageBuilder(0), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Found f = scan(c.image);
    EXPECT_EQ(f.result, c.result);
    EXPECT_EQ(f.freeMem1, c.result); // no marker: the end of the data
    EXPECT_EQ(f.mblkPos, 0);
    EXPECT_EQ(f.freeMem0, 0);
  }
}

TEST(FindFreeSpace, BoundsOfEarlierBlocks) {
  struct Case {
    const char *name;
    ImageBuilder image;
    Found expected;
  };
  auto image = [](std::size_t size) { return ImageBuilder(size, 0xFF); };
  ImageBuilder oneBlock = image(0x800000).fill(0, 0x7A4000, 0x11);
  oneBlock.fill(0x7A3FFB, 5, 0).bytes(0x7A3FFD, {7});
  marker(oneBlock, 0x7A4000, 0x60);
  oneBlock.fill(0x7A4010, 0x60, 0x22);

  ImageBuilder twoBlocks = image(0x800000).fill(0, 0x7A4000, 0x11);
  marker(twoBlocks, 0x7A4000, 0x0C);
  twoBlocks.fill(0x7A4010, 0x10, 0x22);
  marker(twoBlocks, 0x7A4100, 0x60);
  twoBlocks.fill(0x7A4110, 0x60, 0x22);

  // Zero filling between the data (ending at 0x1003) and the first block at 0x1100.
  ImageBuilder zeros = image(0x2000).fill(0, 0x1100, 0).fill(0, 0x1003, 0x11);
  marker(zeros, 0x1100, 0x20);
  zeros.fill(0x1110, 0x20, 0x22);

  // Both scans stop at groups whose used bytes go past the word: below the marker the group
  // 0x1ED..0x1F0 (last used byte 0x1F0, so 0x1F0 itself would be inside the data), above
  // it the group 0x207..0x20A (the header's length ends at 0x209).
  ImageBuilder inside = image(0x400).fill(0, 0x202, 0).fill(0, 0x1F1, 0x11);
  marker(inside, 0x202, 0x10);

  // A marker in the first bytes: the scan below it would start before offset 0.
  ImageBuilder early = image(0x100);
  marker(early, 2, 0x10);

  const Case cases[] = {
      {"one block", oneBlock, {0x7A4070, 0x7A4000, 0x7A4000 + 32 + 0x60, 0x7A4000}},
      {"last block sets the end", twoBlocks, {0x7A4170, 0x7A4000, 0x7A4180, 0x7A4000}},
      {"zeros below the first block", zeros, {0x1130, 0x1100, 0x1100 + 32 + 0x20, 0x1010}},
      {"bounds clear of data", inside, {0x210, 0x202, 0x202 + 32 + 0x10, 0x200}},
      {"marker near offset 0", early, {0x10, 2, 2 + 32 + 0x10, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Found f = scan(c.image);
    EXPECT_EQ(f.result, c.expected.result);
    EXPECT_EQ(f.mblkPos, c.expected.mblkPos);
    EXPECT_EQ(f.freeMem0, c.expected.freeMem0);
    EXPECT_EQ(f.freeMem1, c.expected.freeMem1);
  }
}

TEST(FindFreeSpace, AHeaderCutShortByTheImageEndCountsAsLengthZero) {
  Firmware fw;
  fw.bin = ImageBuilder(0xFF, 0xFF).fill(0, 0x80, 0x11).text(0xFB, "MBLK", false).build();
  fw.bin.push_back(0); // "MBLK" 0 as the image's last five bytes
  findFreeSpace(fw);
  EXPECT_EQ(fw.mblkPos, 0xFB);
  EXPECT_EQ(fw.freeMem[0], 0xFB + 32);
}

TEST(FindFreeSpace, YieldsNowAndThenNotAtEveryStep) {
  // 14 MiB of filler: 3.5 million steps, with the event loop run every 20 ms or so.
  Firmware fw;
  fw.bin = ImageBuilder(0xE00004, 0xFF).fill(0, 16, 0x11).build();
  int yields = 0;
  EXPECT_EQ(findFreeSpace(fw, [&yields] { ++yields; }), 16);
  EXPECT_LT(yields, 3'500'000 / 1000);
}

// Where a reader of the blocks (the diff of two images) looks for their markers: between the
// first and the last the opening found, the last one whole, while they stand where they were
// found; all of the image when nothing was found at an opening or the image changed since.
TEST(BlockMarkers, TheirRangeComesFromTheOpeningWhileItsMarkersStand) {
  ImageBuilder b(0x200, 0xFF);
  marker(b, 0x40, 16);
  marker(b, 0xA0, 16);
  marker(b, 0x100, 16);
  const Bytes bin = b.build();
  using Markers = std::optional<std::array<std::int64_t, 2>>;
  struct Case {
    const char *name;
    Markers found;
    std::size_t from, to;
  };
  const Case cases[] = {
      {"not opened", std::nullopt, 0, 0x200},
      {"as found", firstAndLastBlockMarker(bin), 0x40, 0x105},
      {"the first one moved", std::array<std::int64_t, 2>{0x41, 0x100}, 0, 0x200},
      {"the last one gone", std::array<std::int64_t, 2>{0x40, 0x1FE}, 0, 0x200},
      {"one of them only", std::array<std::int64_t, 2>{0x40, -1}, 0, 0x200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MarkerRange r = blockMarkerRange(bin, c.found);
    EXPECT_EQ(r.from, c.from);
    EXPECT_EQ(r.to, c.to);
    std::vector<std::size_t> seen;
    const ByteView within = ByteView(bin).first(r.to);
    for (auto at = findBlockMarker(within, r.from); at; at = findBlockMarker(within, *at + 1))
      seen.push_back(*at);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0x40, 0xA0, 0x100}));
  }
  const Bytes none(0x200, 0xFF);
  const MarkerRange empty = blockMarkerRange(none, firstAndLastBlockMarker(none));
  EXPECT_EQ(empty.to, 0u) << "nothing found at the opening: nothing to look through";
}

} // namespace
