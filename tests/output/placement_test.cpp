#include <gtest/gtest.h>

#include "encode_fixture.h"
#include "output/encode.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr std::int32_t B = kData;
const Bytes kMblk = {'M', 'B', 'L', 'K'};

TEST(Placement, FullInsideAreaFallsBackToTheEndOfTheData) {
  struct Case {
    const char *name;
    bool earlierBlock;     // a block of an earlier save lies at kData
    std::int32_t secondAt; // where the second block (the first item's text) goes
  };
  const Case cases[] = {
      {"no earlier blocks: freeMem(1)", false, B},
      {"earlier block in the way: freeMem(0)", true, B + 32 + 0x60},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EncodeWorld w;
    std::fill_n(w.fw.bin.begin() + 0x100000, 40, 0xFF); // the inside area holds filler
    if (c.earlierBlock) {
      const Bytes block = cat({header(0x60, 0x100, 0), Bytes(0x60, 0x22)});
      std::copy(block.begin(), block.end(), w.fw.bin.begin() + B);
    }
    w.workedKey();
    w.model.insideEnabled = w.model.insideChecked = true;
    w.model.insideStart = 0x100000;
    w.model.insideEnd = 0x100000 + 40; // room for the title's 32 bytes, not for 48 more
    w.save();

    EXPECT_EQ(w.at(0x100000, 4), kMblk);
    EXPECT_EQ(w.be32(kTable + 4 * 5000), 0x100000 + 16);
    EXPECT_EQ(w.at(c.secondAt, 4), kMblk);
    EXPECT_EQ(w.be32(kTable + 4 * 5001), c.secondAt + 16);
    EXPECT_EQ(w.be32(kSlot), c.secondAt + 48 + 48 + 16); // the menu follows the texts
    EXPECT_FALSE(w.model.insideChecked);                 // the tick is gone for good
  }
}

TEST(Placement, BlocksPastTheEndLengthenTheImageWithZeros) {
  // Text block alone: exactly to its end.
  EncodeWorld t;
  t.enc.blockPos = kSize - 8;
  SaveTextToBin(t.enc, 0, 1, "abc", true);
  EXPECT_EQ(t.fw.bin.size(), static_cast<std::size_t>(kSize - 8 + 32));
  EXPECT_EQ(t.be32(kTable + 4), kSize - 8 + 16);

  // 64 bytes of 0xFF above the data: the texts run past the end, the menu block is
  // followed by 16 spare zero bytes.
  EncodeWorld w(kSize - 64);
  w.workedKey();
  w.save();
  const std::int32_t start = kSize - 64;
  const std::int32_t menuAt = start + 32 + 48 + 48;
  EXPECT_EQ(w.be32(kSlot), menuAt + 16);
  ASSERT_EQ(w.fw.bin.size(), static_cast<std::size_t>(menuAt + 16 + 96 + 16));
  EXPECT_EQ(w.at(menuAt + 16 + 96, 16), zeros(16));
}

TEST(Placement, SavingTwicePutsTheNewBlocksBehindTheOldOnes) {
  EncodeWorld w;
  w.workedKey();
  w.save();
  const std::int32_t firstMenu = B + 128;
  ASSERT_EQ(w.be32(kSlot), firstMenu + 16);

  w.save();
  EXPECT_EQ(w.fw.mblkPos, B);
  EXPECT_EQ(w.fw.freeMem[0], firstMenu + 32 + 0x60);
  const std::int32_t second = firstMenu + 32 + 0x60; // freeMem(0), behind the old menu
  EXPECT_EQ(w.at(second, 4), kMblk);
  EXPECT_EQ(w.be32(kTable + 4 * 5000), second + 16); // the same numbers again
  const std::int32_t secondMenu = second + 128;
  EXPECT_EQ(w.be32(kSlot), secondMenu + 16);
  EXPECT_EQ(w.be32(secondMenu + 8), kSlot);
  EXPECT_EQ(w.be32(secondMenu + 12), firstMenu + 16); // the header remembers the old menu
  // The first save's blocks are still there, untouched.
  EXPECT_EQ(w.at(firstMenu, 4), kMblk);
  EXPECT_EQ(w.be32(firstMenu + 12), 0x00ABCDEF);
}

} // namespace

namespace {
// A second save with "inside" ticked, whose earlier blocks lie in the inside area: the
// texts fill the area again from its start; the menu block that no longer fits goes above
// the image's data — not over the texts just written, nor past the area into the firmware.
TEST(Placement, FullInsideAreaHoldingTheEarlierBlocksFallsBackAboveTheData) {
  EncodeWorld w;
  const std::int32_t areaStart = 0x100000, areaEnd = 0x100000 + 0x80;
  w.fw.bin = ImageBuilder(kSize, 0xFF)
                 .fill(0, static_cast<std::size_t>(kData), 0x11)
                 .fill(areaStart, areaEnd - areaStart, 0)
                 .be32(0x8000, 4000)
                 .be32(kSlot, 0x00ABCDEF)
                 .build();
  const Bytes block = cat({header(0x60, kSlot, 0), Bytes(0x60, 0x22)}); // the earlier save
  std::copy(block.begin(), block.end(), w.fw.bin.begin() + areaStart);
  const Bytes firmwareAbove = w.at(areaEnd, 0x200);
  w.workedKey();
  w.model.insideEnabled = w.model.insideChecked = true;
  w.model.insideStart = areaStart;
  w.model.insideEnd = areaEnd; // room for the three texts (32 + 48 + 48), not the menu
  w.save();
  EXPECT_EQ(w.at(areaEnd, 0x200), firmwareAbove);
  EXPECT_FALSE(w.model.insideChecked);
  EXPECT_EQ(w.be32(kTable + 4 * 5000), areaStart + 16); // the title text stays inside
  EXPECT_EQ(w.at(areaStart, 4), kMblk);
  EXPECT_EQ(w.be32(areaStart + 8), kTable + 4 * 5000); // and was not overwritten
  EXPECT_EQ(w.be32(kSlot), kData + 16);                // the menu lies above the data
}
} // namespace
