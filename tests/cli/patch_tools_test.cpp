// explain and combine: reading patches back in menu terms, and merging them.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImageBuilder.h"
#include "core/limits.h"
#include "output/combine.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

std::vector<DifBlock> blocks(std::initializer_list<std::pair<std::uint32_t, Bytes>> list) {
  std::vector<DifBlock> out;
  for (const auto &[offset, data] : list)
    out.push_back({offset, data});
  return out;
}

} // namespace

TEST(CombinePatches, MergesInOrderAndRefusesDifferentBytesAtOneOffset) {
  const auto a = blocks({{0x10, {1, 2, 3, 4}}});
  const auto aUndo = blocks({{0x10, {9, 9, 9, 9}}});
  const auto b = blocks({{0x12, {3, 4, 5}}, {0x40, {7}}}); // overlaps a with the same bytes
  const auto bUndo = blocks({{0x12, {3, 4, 8}}, {0x40, {6}}});
  const auto merged = combinePatches({a, b}, {aUndo, bUndo}, {"a.dif", "b.dif"});
  ASSERT_FALSE(merged.conflict);
  ASSERT_EQ(merged.patch.size(), 2u);
  EXPECT_EQ(merged.patch[0].offset, 0x10u);
  EXPECT_EQ(merged.patch[0].data, (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(merged.patch[1].offset, 0x40u);
  // The undo bytes are those of the first patch writing each offset.
  ASSERT_EQ(merged.undo.size(), 2u);
  EXPECT_EQ(merged.undo[0].data, (Bytes{9, 9, 9, 9, 8}));
  EXPECT_EQ(merged.undo[1].data, (Bytes{6}));

  const auto c = blocks({{0x13, {0xAA}}});
  const auto conflict =
      combinePatches({a, b, c}, {aUndo, bUndo, std::nullopt}, {"a.dif", "b.dif", "c.dif"});
  EXPECT_EQ(conflict.status, Status::Refused);
  EXPECT_EQ(conflict.text, "Патчи a.dif и c.dif пишут разные байты по смещению 0x13");
  ASSERT_TRUE(conflict.conflict);
  EXPECT_EQ(conflict.conflict->offset, 0x13u);
  EXPECT_EQ(conflict.conflict->first, 0u);
  EXPECT_EQ(conflict.conflict->second, 2u);

  // Without an undo patch for every input there is no combined undo patch.
  EXPECT_TRUE(combinePatches({a, b}, {aUndo, std::nullopt}, {}).undo.empty());
  const auto tooFar = combinePatches({blocks({{0x7FFFFFF0, {1}}})}, {std::nullopt}, {});
  EXPECT_EQ(tooFar.status, Status::Refused);
  EXPECT_FALSE(tooFar.text.empty());
}

TEST(CombinePatches, BlocksFarApartCombineWithoutTheSpanBetweenThem) {
  // Two one-group patches at the two ends of the largest image: the combination holds the
  // bytes the patches carry, never one entry per byte of the distance between them.
  const std::uint32_t far = static_cast<std::uint32_t>(kMaxImageSize) - 16;
  const auto a = blocks({{0x0, Bytes(16, 1)}});
  const auto b = blocks({{far, Bytes(16, 2)}, {0x8, Bytes(4, 1)}});
  const auto merged = combinePatches(
      {a, b}, {blocks({{0x0, Bytes(16, 0)}}), blocks({{far, Bytes(16, 0)}, {0x8, Bytes(4, 1)}})},
      {});
  ASSERT_FALSE(merged.conflict);
  ASSERT_EQ(merged.patch.size(), 2u);
  EXPECT_EQ(merged.patch[0].offset, 0x0u);
  EXPECT_EQ(merged.patch[0].data, Bytes(16, 1));
  EXPECT_EQ(merged.patch[1].offset, far);
  EXPECT_EQ(merged.patch[1].data, Bytes(16, 2));
  ASSERT_EQ(merged.undo.size(), 2u);
  EXPECT_EQ(merged.undo[0].data, Bytes(16, 0));
  EXPECT_EQ(merged.undo[1].data, Bytes(16, 0));
}

TEST(CombinePatches, BytesAPatchLeavesAsTheyWereGiveWayToARealChange) {
  // Both patches carry the whole group 0x20..0x2F; each changes a different byte of it.
  Bytes original(16, 0x55);
  Bytes a = original, b = original;
  a[2] = 0xA0;
  b[9] = 0xB0;
  const auto merged = combinePatches({blocks({{0x20, a}}), blocks({{0x20, b}})},
                                     {blocks({{0x20, original}}), blocks({{0x20, original}})}, {});
  ASSERT_FALSE(merged.conflict);
  ASSERT_EQ(merged.patch.size(), 1u);
  Bytes both = original;
  both[2] = 0xA0;
  both[9] = 0xB0;
  EXPECT_EQ(merged.patch[0].data, both);
  EXPECT_EQ(merged.undo[0].data, original);
  // Without undo patches every carried byte counts as written: a conflict.
  EXPECT_TRUE(
      combinePatches({blocks({{0x20, a}}), blocks({{0x20, b}})}, {std::nullopt, std::nullopt}, {})
          .conflict);
}
