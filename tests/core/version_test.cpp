#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "core/version.h"

using namespace tirvol;
using tirvol::test::ImageBuilder;

namespace {
const std::string kMarker("GpS/W Version \0\0\0\0", 18);

std::string versionOf(const std::vector<std::uint8_t> &bytes) {
  Firmware fw;
  fw.bin = bytes;
  return findVersion(fw);
}
} // namespace

TEST(FindVersion, ReadsTheTextAfterTheMarker) {
  ImageBuilder b(256, 0x55);
  b.text(10, kMarker, false).text(28, "X100_R21");
  EXPECT_EQ(versionOf(b.data()), "X100_R21");
}

TEST(FindVersion, UnidentifiedImages) {
  EXPECT_EQ(versionOf({}), "");
  ImageBuilder zeroFirst(64, 0x55);
  zeroFirst.text(0, kMarker, false).bytes(18, {0});
  EXPECT_EQ(versionOf(zeroFirst.data()), "");
  // 40 bytes without a zero: not identified rather than a 40-character version.
  ImageBuilder noZero(100, 'A');
  noZero.text(0, kMarker, false);
  EXPECT_EQ(versionOf(noZero.data()), "");
  // The image ends within the 40 bytes without a zero.
  ImageBuilder cut(0);
  cut.text(0, kMarker, false).text(18, "V1", false);
  EXPECT_EQ(versionOf(cut.data()), "");
}
