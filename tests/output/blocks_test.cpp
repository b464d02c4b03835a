// The search for the blocks of earlier saves, over the whole image at once and over the same
// bytes fed a piece at a time (an image read from its file through a small buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/Firmware.h"
#include "output/blocks.h"

using namespace tirvol;

namespace {

std::array<std::int64_t, 2> inPieces(ByteView bytes, std::size_t piece) {
  BlockMarkerScan scan;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    scan.add(bytes.subspan(at, std::min(piece, bytes.size() - at)));
  return scan.found();
}

Bytes withMarkers(std::size_t size, std::initializer_list<std::size_t> at) {
  Bytes bin(size, 0xFF);
  for (const std::size_t a : at)
    std::copy(kBlockMarker.begin(), kBlockMarker.end(), bin.begin() + static_cast<long>(a));
  return bin;
}

TEST(BlockMarkerScan, FindsInPiecesWhatTheWholeImageHolds) {
  struct Case {
    const char *name;
    Bytes bin;
    std::array<std::int64_t, 2> found;
  };
  // 64-byte pieces in the pieces' table below: markers across their boundaries.
  const Case cases[] = {
      {"none", withMarkers(300, {}), {-1, -1}},
      {"empty", Bytes{}, {-1, -1}},
      {"one at the start", withMarkers(300, {0}), {0, 0}},
      {"one ending the image", withMarkers(300, {295}), {295, 295}},
      {"across a boundary, each split", withMarkers(300, {60, 125, 190, 255}), {60, 255}},
      {"one after another", withMarkers(300, {62, 67}), {62, 67}},
      {"the magic without its zero, across",
       [] {
         Bytes b = withMarkers(300, {});
         std::copy_n("MBLK\1", 5, b.begin() + 62);
         return b;
       }(),
       {-1, -1}},
      {"the image only a marker", withMarkers(5, {0}), {0, 0}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(firstAndLastBlockMarker(c.bin), c.found) << c.name;
    for (const std::size_t piece : {1, 2, 3, 4, 5, 6, 64, 1000})
      EXPECT_EQ(inPieces(c.bin, piece), c.found) << c.name << ", pieces of " << piece;
  }
}

TEST(BlockMarkerScan, PiecesOfEveryLengthAgreeWithTheWholeOnRandomImages) {
  // Bytes of only "MBLK\0" and filler, so that markers and near-markers are everywhere.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    Bytes bin(1 + random() % 400);
    for (auto &b : bin)
      b = "MBLK\0\xFF"[random() % 6];
    const auto whole = firstAndLastBlockMarker(bin);
    BlockMarkerScan scan;
    for (std::size_t at = 0; at < bin.size();) {
      const std::size_t n = std::min<std::size_t>(random() % 9, bin.size() - at);
      scan.add(ByteView(bin).subspan(at, n)); // empty pieces too
      at += n;
    }
    EXPECT_EQ(scan.found(), whole) << "round " << round;
  }
}

} // namespace
