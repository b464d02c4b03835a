#include <gtest/gtest.h>

#include "encode_fixture.h"
#include "output/encode.h"
#include "text/codec.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr std::int32_t B = kData; // where the first block goes: just above the data

// A text block as the phone reads it: header, the UTF-8 text, a space, zero padding.
Bytes textBlock(const std::string &utf8, std::int32_t slot, std::int32_t old) {
  const std::string s = utf8 + " ";
  const auto len = static_cast<std::int32_t>(s.size());
  Bytes content(s.begin(), s.end());
  // The division rounds down before one is added, so at least one zero byte follows the text: 15
  // bytes fill 16, but 16 bytes take 32.
  content.resize(static_cast<std::size_t>((len / 16 + 1) * 16), 0);
  // The length field follows its own rounding and is not the padded size: for 9 bytes (10 / 4 + 1)
  // * 4 = 12, while the content takes 16.
  return cat({header(((len + 1) / 4 + 1) * 4, slot, old), content});
}

TEST(SetUpdate, WorkedExampleByteForByte) {
  EncodeWorld w;
  w.workedKey();
  Bytes expected = w.fw.bin.copy();
  w.save();

  const Bytes games = cat({header(0x0C, kTable + 4 * 5000, 0x11111111),
                           {0xD0, 0x98, 0xD0, 0xB3, 0xD1, 0x80, 0xD1, 0x8B, 0x20},
                           zeros(7)});
  const Bytes calendar = textBlock(toUtf8(w1251("Календарь")), kTable + 4 * 5001, 0x11111111);
  const Bytes alarm = textBlock(toUtf8(w1251("Будильник")), kTable + 4 * 5002, 0x11111111);
  ASSERT_EQ(calendar.size(), 48u);
  const Bytes menu = cat({
      header(0x60, 0x123450, 0x00ABCDEF),
      cat({{0xC8}, zeros(15)}),
      cat({{0xA9, 0x0A, 0x13, 0x88, 0x00, 0x02}, zeros(10)}),
      cat({{0x60, 0x0A, 0x13, 0x89, 0x00, 0x02, 0x02, 0x42}, zeros(8)}),
      {0x51, 0x0A, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x13, 0x89, 0, 0},
      {0x53, 0x0A, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0x00, 0x13, 0x8A, 0, 0},
      cat({{0x4D, 0x01}, zeros(14)}),
  });
  const Bytes blocks = cat({games, calendar, alarm, menu});
  std::copy(blocks.begin(), blocks.end(), expected.begin() + B);
  auto put = [&expected](std::int32_t pos, std::int32_t v) {
    const Bytes b = be(v);
    std::copy(b.begin(), b.end(), expected.begin() + pos);
  };
  put(kTable + 4 * 5000, B + 16);
  put(kTable + 4 * 5001, B + 48);
  put(kTable + 4 * 5002, B + 96);
  put(kSlot, B + 144);
  put(0x8000, 5004); // the text count covers the new numbers 5000..5002
  EXPECT_EQ(w.fw.bin, expected);
  EXPECT_TRUE(w.report.warnings.empty());
  EXPECT_EQ(w.report.blocksWritten, 4u);
  EXPECT_TRUE(w.report.ok()) << w.report.text;
}

// A title in the key text makes no difference with a single item: there is no menu to show it in.
TEST(SetUpdate, SingleItemPointsTheKeyStraightAtItAndAppliesItsPatchList) {
  EncodeWorld w;
  w.key("вверх", "вверх > Заголовок", kSlot, {{"m4096", "Игры", std::string("1A2B,0102")}});
  Bytes expected = w.fw.bin.copy();
  expected[0x1A2B] = 0x01;
  expected[0x1A2C] = 0x02;
  const Bytes target = be(4096);
  std::copy(target.begin(), target.end(), expected.begin() + kSlot);
  w.save();
  EXPECT_EQ(w.fw.bin, expected); // no text, no block, no count
  EXPECT_TRUE(w.report.warnings.empty());

  // An item decoded from the image carries its target as a number: no patch list.
  EncodeWorld d;
  d.key("вверх", "вверх", kSlot, {{"m8192", "Игры", std::int32_t{8192}}});
  Bytes plain = d.fw.bin.copy();
  const Bytes t2 = be(8192);
  std::copy(t2.begin(), t2.end(), plain.begin() + kSlot);
  d.save();
  EXPECT_EQ(d.fw.bin, plain);
}

TEST(AddMenu, RecordsAndTextNumbersForTheMenuShapes) {
  struct Case {
    const char *name;
    const char *keyText;
    int items;
    std::size_t size;
    std::vector<std::uint8_t> types;
    std::int32_t textsWritten;
  };
  // The size is 16 bytes for each of the opening, list header and closing records, one more for a
  // title, and one per item: 3 items with a title give 16 * 7 = 112. The first item has type 0x51,
  // the last 0x53, those between 0x52.
  const Case cases[] = {
      {"two items, no title", "вверх", 2, 80, {0x51, 0x53}, 2},
      {"three items", "вверх", 3, 96, {0x51, 0x52, 0x53}, 3},
      {"three items and a title", "вверх > Т", 3, 112, {0x51, 0x52, 0x53}, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EncodeWorld w;
    std::vector<Item> items;
    for (int i = 0; i < c.items; ++i)
      items.push_back({"m" + std::to_string(0x1000 * (i + 1)), "x" + std::to_string(i)});
    const Node &n = w.key("вверх", c.keyText, kSlot, items);
    w.enc.blockPos = B;
    std::int32_t textindex = 5000;
    const Bytes content = addMenu(w.enc, n, textindex);
    ASSERT_EQ(content.size(), c.size);
    EXPECT_EQ(textindex, 5000 + c.textsWritten);
    const bool titled = c.textsWritten > c.items;
    // The title record pushes the list header back by 16 bytes and takes the first text number, so
    // the items start one number later.
    const std::size_t list = titled ? 32 : 16;
    EXPECT_EQ(content[list], 0x60);
    EXPECT_EQ(content[list + 5], c.items); // count
    const std::int32_t first = 5000 + (titled ? 1 : 0);
    EXPECT_EQ((content[list + 2] << 8) | content[list + 3], first);
    for (std::size_t k = 0; k < c.types.size(); ++k) {
      const std::uint8_t *r = content.data() + list + 16 * (k + 1);
      EXPECT_EQ(r[0], c.types[k]);
      EXPECT_EQ((r[12] << 8) | r[13], first + static_cast<int>(k));
      EXPECT_EQ(w.be32(kTable + 4 * (first + static_cast<int>(k))),
                B + 16 + 32 * (titled ? 1 : 0) + 32 * static_cast<int>(k));
    }
    // Each text block here is 32 bytes: the texts are short.
    EXPECT_EQ(w.enc.blockPos, B + 32 * c.textsWritten);
    // The filler is still there because addMenu returns the menu's bytes and leaves writing them
    // to its caller; only the texts are in the image by now.
    EXPECT_EQ(w.be32(w.enc.blockPos), -1); // nothing written beyond the texts
  }
}

TEST(SetUpdate, TextNumbersRunningOutShortenTheMenuAndPointTheNextKeyAtItsFirstItem) {
  EncodeWorld w;
  // The end is inclusive: 5000 and 5001 are free, enough for two texts. The first key uses both,
  // so the order of the keys decides which one goes without a menu.
  w.model.freeTextEnd = 5001;
  w.key("л.софт", "л.софт", kSlot, {{"m4096", "a"}, {"m8192", "b"}, {"m12288", "c"}});
  w.key("п.софт", "п.софт > Меню", 0x123460, {{"m16384", "d"}, {"m20480", "e"}});
  w.save();

  const std::int32_t menuAt = B + 64; // behind the texts 5000 and 5001
  EXPECT_EQ(w.be32(kSlot), menuAt + 16);
  const Bytes content = w.at(menuAt + 16, 80);
  EXPECT_EQ(content[16 + 5], 2); // count
  EXPECT_EQ(content[32], 0x51);
  EXPECT_EQ(content[48], 0x52); // no 53: the menu ends after the second item
  EXPECT_EQ(content[64], 0x4D);
  EXPECT_EQ(w.be32(0x123460), 16384);      // no numbers left: straight at its first item
  EXPECT_EQ(w.be32(menuAt + 16 + 80), -1); // and nothing written for it
  // The count is the last number used plus 2: 5001 + 2 here, as 5002 + 2 in the worked example.
  EXPECT_EQ(w.be32(0x8000), 5003);
  // The user is told what the save left out.
  ASSERT_EQ(w.report.warnings.size(), 2u);
  EXPECT_NE(w.report.warnings[0].find("только первые пункты (2 из 3)"), std::string::npos)
      << w.report.warnings[0];
  EXPECT_NE(w.report.warnings[1].find("откроет сразу свой первый пункт"), std::string::npos)
      << w.report.warnings[1];
}

TEST(SetUpdate, KeyTextWithoutArrowWritesNoTitle) {
  EncodeWorld w;
  w.key("вверх", "вверх", kSlot, {{"m4096", "a"}, {"m8192", "b"}});
  w.save();
  EXPECT_EQ(w.be32(kTable + 4 * 5000), B + 16); // the first item takes the first number
  const std::int32_t menuAt = B + 64;
  // Five records: opening, list header, two items and closing, 5 * 16 = 80.
  EXPECT_EQ(w.at(menuAt, 8), cat({{'M', 'B', 'L', 'K'}, be(80)}));  // no title record
  EXPECT_EQ(w.fw.bin[static_cast<std::size_t>(menuAt + 32)], 0x60); // list header follows init
}

TEST(SaveTextToBin, TextBlockSizes) {
  struct Case {
    std::size_t length;
    std::int32_t lengthField;
    std::int32_t blockSize;
  };
  // 14 and 15 letters become 15 and 16 bytes with the space. Both give the length field 20, but
  // the second no longer fits 16 bytes with a zero behind it and takes 32, so its block is 48. An
  // empty text still takes a full block for its space.
  for (const Case c : {Case{14, 20, 32}, Case{15, 20, 48}, Case{0, 4, 32}, Case{31, 36, 64}}) {
    SCOPED_TRACE(c.length);
    EncodeWorld w;
    w.enc.blockPos = B;
    const std::string text(c.length, 'a');
    SaveTextToBin(w.enc, 0, 7, text, true);
    EXPECT_EQ(w.at(B, 16), header(c.lengthField, kTable + 28, 0x11111111));
    EXPECT_EQ(w.be32(kTable + 28), B + 16);
    const Bytes content = w.at(B + 16, static_cast<std::size_t>(c.blockSize - 16));
    EXPECT_EQ(
        std::string(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(c.length + 1)),
        text + " ");
    EXPECT_EQ(content.back(), 0);
    EXPECT_EQ(w.enc.blockPos, B + c.blockSize);
  }
}

} // namespace
