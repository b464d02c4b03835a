#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/bytes.h"

using namespace tirvol;

namespace {
std::vector<std::uint8_t> v(std::initializer_list<int> xs) {
  std::vector<std::uint8_t> out;
  for (int x : xs)
    out.push_back(static_cast<std::uint8_t>(x));
  return out;
}
} // namespace

TEST(HexToBytes, SpellsPairsAndPadsAnOddDigit) {
  // An odd last digit becomes the high half of its byte: ABC gives AB C0, not 0A BC.
  const struct {
    const char *hex;
    std::vector<std::uint8_t> bytes;
  } rows[] = {
      {"", {}},
      {"ABC", v({0xAB, 0xC0})},
      {"00ff", v({0x00, 0xFF})},
      {"1a2B", v({0x1A, 0x2B})},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.hex);
    EXPECT_EQ(hexToBytes(row.hex), row.bytes);
  }
  EXPECT_TRUE(isHexText("09afAF"));
  EXPECT_FALSE(isHexText("0x12"));
}

TEST(LongToBytes, BigEndianTwosComplement) {
  EXPECT_EQ(longToBytes(0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(longToBytes(0x1234), (std::array<std::uint8_t, 4>{0, 0, 0x12, 0x34}));
  EXPECT_EQ(longToBytes(0x1E24), (std::array<std::uint8_t, 4>{0, 0, 0x1E, 0x24}));
  EXPECT_EQ(longToBytes(-1), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
  // hex8 pads to eight digits; hexUpper drops leading zeros yet keeps one digit for zero.
  EXPECT_EQ(hex8(0x1E24), "00001E24");
  EXPECT_EQ(hexUpper(10), "A");
  EXPECT_EQ(hexUpper(0), "0");
  EXPECT_EQ(hexUpper(0xFFFFFFFF), "FFFFFFFF");
}

TEST(ReadBE, ReadsInsideAndRefusesPastTheEnd) {
  const auto bin = v({0x00, 0x01, 0x23, 0x45, 0x80});
  EXPECT_EQ(readBE32(bin, 0), 0x12345);
  EXPECT_EQ(readBE32(bin, 1), static_cast<std::int32_t>(0x01234580));
  // Four bytes from offset 2 would need index 5, one past the last.
  EXPECT_FALSE(readBE32(bin, 2).has_value());
  EXPECT_FALSE(readBE32(bin, -1).has_value());
  // Offset plus 4 would overflow a signed 64-bit integer here, so the bounds check can't be
  // written as that sum.
  EXPECT_FALSE(readBE32(bin, INT64_MAX - 1).has_value());
  EXPECT_EQ(readBE16(bin, 3), 0x4580);
  EXPECT_FALSE(readBE16(bin, 4).has_value());
  EXPECT_EQ(byteAt(bin, 4), 0x80);
  EXPECT_FALSE(byteAt(bin, 5).has_value());
}

TEST(PutHex, WritesInPlaceAndNeverPastTheEnd) {
  auto bin = v({1, 2, 3, 4});
  EXPECT_TRUE(putHex(bin, 0, ""));
  EXPECT_EQ(bin, v({1, 2, 3, 4}));
  EXPECT_TRUE(putHex(bin, 3, "AB"));
  EXPECT_EQ(bin, v({1, 2, 3, 0xAB}));
  EXPECT_FALSE(putHex(bin, 3, "ABCD")); // would pass the end: nothing written
  EXPECT_EQ(bin, v({1, 2, 3, 0xAB}));
  EXPECT_FALSE(putHex(bin, -1, "00"));
  EXPECT_EQ(bin.size(), 4u);
}

TEST(FindBytes, MatchesAtAnyOffsetUpToTheLastByte) {
  const auto bin = v({9, 1, 2, 9, 1, 2, 3});
  const struct {
    std::vector<std::uint8_t> pattern;
    std::size_t from;
    std::optional<std::size_t> expected;
  } rows[] = {
      {v({1, 2}), 0, 1},       // odd offset
      {v({1, 2}), 2, 4},       // from skips the first
      {v({2, 3}), 0, 5},       // ends at the last byte
      {v({3, 4}), 0, {}},      // would need a byte past the end
      {v({9, 1, 2, 3}), 0, 3}, //
      {{}, 0, {}},             // empty pattern
      {v({9}), 7, {}},         // from at the end
      {v({9}), 100, {}},       // from beyond the end
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pattern) + " from " + std::to_string(row.from));
    EXPECT_EQ(findBytes(bin, row.pattern, row.from), row.expected);
  }
}

// The vectorised search must find exactly what a plain search finds: patterns of every length
// at every position near block edges, over data rich in the patterns' first and last bytes.
TEST(FindBytes, AgreesWithMemmemOnRandomCases) {
  // The fixed seed gives the same cases in each run, so a failing round can be replayed.
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = 1 + rng() % 300;
    std::vector<std::uint8_t> bin(size);
    const int alphabet = 1 + static_cast<int>(rng() % 3); // few distinct bytes: many near-misses
    for (auto &b : bin)
      b = static_cast<std::uint8_t>(0x4D + rng() % static_cast<unsigned>(alphabet));
    const std::size_t m = 1 + rng() % 20;
    std::vector<std::uint8_t> pattern(m);
    // About half of the rounds with room for it copy the pattern out of the data, so a match
    // exists somewhere; the rest draw it at random and may have none.
    if (m <= size && rng() % 2) {
      const std::size_t at = rng() % (size - m + 1);
      std::copy(bin.begin() + static_cast<std::ptrdiff_t>(at),
                bin.begin() + static_cast<std::ptrdiff_t>(at + m), pattern.begin());
    } else {
      for (auto &b : pattern)
        b = static_cast<std::uint8_t>(0x4D + rng() % static_cast<unsigned>(alphabet));
    }
    // Runs from 0 to size + 1, so it also covers a start at the end and one beyond it.
    const std::size_t from = rng() % (size + 2);
    std::optional<std::size_t> expected;
    // The test of from against size comes first because the subtraction is unsigned: with size 5
    // and from 6 it would wrap to a huge value and let the search start past the end. A pattern
    // longer than what is left keeps expected empty.
    if (from < size && size - from >= m)
      if (const auto hit = std::search(bin.begin() + static_cast<std::ptrdiff_t>(from), bin.end(),
                                       pattern.begin(), pattern.end());
          hit != bin.end())
        expected = static_cast<std::size_t>(hit - bin.begin());
    ASSERT_EQ(findBytes(bin, pattern, from), expected)
        << "round " << round << " size " << size << " m " << m << " from " << from;
  }
}

// The first differing byte (and the first byte other than a filler) wherever it lies: in the
// first or the last byte, at the edges of the 4 KiB blocks and 8-byte words the scan takes at
// once, in a short tail, or nowhere (the end of the range).
TEST(FirstDifference, FindsTheFirstDifferingByteAtEveryEdgeOfTheScan) {
  constexpr std::size_t kSize = 3 * 4096 + 21;
  const std::vector<std::uint8_t> a(kSize, 0xFF);
  for (const std::size_t from : {std::size_t{0}, std::size_t{5}, std::size_t{4096}}) {
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{4095}, std::size_t{4096},
          std::size_t{4103}, std::size_t{8191}, std::size_t{12288}, kSize - 1, kSize}) {
      std::vector<std::uint8_t> b = a;
      if (at < kSize)
        b[at] = 0x00;
      const std::size_t expected = at >= from ? at : kSize;
      if (at < from && at < kSize)
        continue; // a difference before the range is not looked at
      EXPECT_EQ(firstDifference(a, b, from, kSize), expected) << "from " << from << " at " << at;
      EXPECT_EQ(firstOtherThan(b, 0xFF, from, kSize), expected) << "from " << from << " at " << at;
      // A range that ends before the difference has none.
      EXPECT_EQ(firstDifference(a, b, from, std::min(at, kSize)), std::min(at, kSize));
    }
  }
  EXPECT_EQ(firstDifference(a, a, 9, 9), 9u);
  EXPECT_EQ(firstOtherThan(a, 0x00, kSize - 3, kSize), kSize - 3);
}
