/*
 * Checks the reading and writing of menu records, byte sequences laid out in steps of 16 bytes.
 * Decoding starts at an open record, takes a title, a header and items, and stops at the close
 * record or the end of the image. Text numbers pass through a running counter that the caller owns
 * and hands from one menu to the next. Encoding is checked byte by byte and then by feeding its
 * output back to the decoder.
 */
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "menus/records.h"

using namespace tirvol;
using tirvol::test::ImageBuilder;

TEST(DecodeMenu, ReadsTitleAndItemsUpToTheClose) {
  ImageBuilder b(0x200, 0xEE);
  b.record(0x100, {0xC8});
  b.record(0x110, {0xA9, 0x0A, 0x00, 0x10});
  b.record(0x120, {0xA9, 0x0A, 0x00, 0x11}); // a second title is ignored
  // Bytes 00 78 are the first text number, high byte first: 0x0078 is 120. The 03 is the item
  // count, which the decoder does not rely on.
  b.record(0x130, {0x60, 0x0A, 0x00, 0x78, 0x00, 0x03, 0x02, 0x42});
  // The mark is 0x51 for the first item, 0x52 for the middle ones and 0x53 for the last. The
  // target ends in bytes 0x20 and k, so the first item points to 0x2000.
  for (int k = 0; k < 4; ++k) // four items though the header says three
    b.record(0x140 + 16 * static_cast<std::size_t>(k), {0x51 + (k == 0   ? 0
                                                                : k == 3 ? 2
                                                                         : 1),
                                                        0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, k});
  b.record(0x180, {0x4D, 0x01});
  // The header overrides this start value: four items take 120 to 123, and 124 is left for
  // whatever is decoded next.
  std::int32_t running = 0;
  const auto menu = decodeMenu(b.data(), 0x100, Marks{}, running);
  ASSERT_TRUE(menu.isMenu);
  EXPECT_EQ(menu.title, 0x10);
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[0].target, 0x2000u);
  EXPECT_EQ(menu.items[0].textNumber, 120);
  EXPECT_EQ(menu.items[3].textNumber, 123);
  EXPECT_EQ(running, 124);
}

TEST(DecodeMenu, CommandsOpcodesAndTheImageEnd) {
  ImageBuilder b(0x40, 0);
  b.record(0x00, {0xC8});
  b.record(0x10, {0x51, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0});
  b.record(0x20, {0x71, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0});
  b.bytes(0x30, {0x53}); // an item cut off: only 16 bytes remain, so it is whole
  // There is no header record in this image, so the items are numbered from this value.
  std::int32_t running = 7;
  // Not an open record: a command.
  EXPECT_FALSE(decodeMenu(b.data(), 0x10, Marks{}, running).isMenu);
  // Offsets at the very end of the image and below zero must answer "not a menu" instead of
  // reading outside the data.
  EXPECT_FALSE(decodeMenu(b.data(), 0x40, Marks{}, running).isMenu);
  EXPECT_FALSE(decodeMenu(b.data(), -5, Marks{}, running).isMenu);
  Marks marks;
  // Changing the first mark turns the 0x51 record into an unknown one, which is skipped without
  // ending the menu; 0x53 still counts because the other marks keep their defaults.
  marks.firstMark = 0x71;
  const auto menu = decodeMenu(b.data(), 0, marks, running);
  ASSERT_EQ(menu.items.size(), 2u); // 51 is not an item now; 71 and 53 are
  EXPECT_EQ(menu.items[0].target, 0x2000u);
  EXPECT_EQ(menu.items[0].textNumber, 7); // continues the running number
  // A record cut off by the end is not read.
  auto cut = b.build();
  // The record at 0x30 now has 8 of its 16 bytes. With the default marks 0x71 is unknown as well,
  // so just the item at 0x10 remains.
  cut.resize(0x38);
  running = 0;
  EXPECT_EQ(decodeMenu(cut, 0, Marks{}, running).items.size(), 1u);
}

TEST(EncodeMenu, LaysOutRecords) {
  const EncodeItem one[] = {{0x1000, 0x51}};
  // Open, header, one item and close make four records, 4 * 16 = 64 bytes; a title adds a fifth,
  // giving 80.
  const auto plain = encodeMenu(Marks{}, std::nullopt, 5, one);
  EXPECT_EQ(plain.size(), 64u);
  const auto titled = encodeMenu(Marks{}, std::uint16_t{0x1388}, 0x1389, one);
  ASSERT_EQ(titled.size(), 80u);
  const std::vector<std::uint8_t> title(titled.begin() + 16, titled.begin() + 32);
  EXPECT_EQ(title, (std::vector<std::uint8_t>{0xA9, 0x0A, 0x13, 0x88, 0, 0x02, 0, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0}));
  const std::vector<std::uint8_t> header(titled.begin() + 32, titled.begin() + 48);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x60, 0x0A, 0x13, 0x89, 0, 1, 0x02, 0x42, 0, 0, 0, 0,
                                               0, 0, 0, 0}));
  // The target 0x1000 sits in bytes 10 and 11 and the text number 0x1389 in bytes 12 and 13, both
  // high byte first.
  const std::vector<std::uint8_t> item(titled.begin() + 48, titled.begin() + 64);
  EXPECT_EQ(item, (std::vector<std::uint8_t>{0x51, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x13,
                                             0x89, 0, 0}));
  EXPECT_EQ(titled[64], 0x4D);
  EXPECT_EQ(titled[65], 0x01);
  // Round trip through the decoder.
  std::int32_t running = 0;
  // The counter starts at 0, so reading 0x1389 back proves that the number came from the written
  // header.
  const auto back = decodeMenu(titled, 0, Marks{}, running);
  EXPECT_EQ(back.title, 0x1388);
  ASSERT_EQ(back.items.size(), 1u);
  EXPECT_EQ(back.items[0].textNumber, 0x1389);
}
