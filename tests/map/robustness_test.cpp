#include <random>

#include "MapFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using MapRobustness = MapFixture;

// Random bytes, biased towards the characters the reader reacts to.
std::string randomMap(std::uint32_t seed, std::size_t size) {
  static constexpr char kAlphabet[] = "[]=,-;& xX0123456789abcdefHh\r\n\t";
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto r = rng();
    // Bit 0 chooses between an arbitrary byte and the alphabet, about half each. The character
    // comes from bit 8 upwards, so the choice does not influence it. Subtracting 1 keeps the
    // literal's closing zero out of the alphabet.
    out += (r & 1) ? static_cast<char>(r >> 8) : kAlphabet[(r >> 8) % (sizeof(kAlphabet) - 1)];
  }
  return out;
}

TEST_F(MapRobustness, RandomBytesAsMap) {
  fw.textCount = 1000;
  fw.bin = ImageBuilder(0x10000, 0xC8).build(); // every slot lands on an open record
  fw.texts.assign(10, "t");
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::string map = randomMap(seed, 20000);
    // Noise seldom forms a known header, and without one its lines are skipped early. Even seeds
    // supply the headers so that the entry code of both sections sees noise as well.
    if (seed % 2 == 0)
      map = "[keys]\r\n" + map + "\r\n[menu]\r\n" + randomMap(seed + 100, 20000);
    (void)checkMap(map, fw.textCount);
    load(map);
    for (const Node *k : model.lmenu.roots())
      EXPECT_TRUE(tagNumber(k->tag) != nullptr);
  }
}

TEST_F(MapRobustness, RandomImageUnderTheKeys) {
  // Slots pointing anywhere into an image made of opcode bytes: every walk stays inside.
  static constexpr std::uint8_t kOps[] = {0xC8, 0xA9, 0x60, 0x51, 0x52, 0x53, 0x4D, 0x00, 0xFF};
  std::mt19937 rng(7);
  ImageBuilder image(0x4000);
  for (std::size_t i = 0; i < 0x4000; ++i)
    image.bytes(i, {kOps[rng() % std::size(kOps)]});
  for (int k = 0; k < 64; ++k) {
    // The highest slot is 0x3FFB, whose four bytes end at 0x3FFE, so the slot itself can be read
    // in full.
    const std::size_t slot = (rng() % 0x3FFC);
    // Addresses run up to 0x400F, so a few lie just past the end of the image.
    image.be32(slot, rng() % 0x4010);
    model.lmenu.addRoot("k" + std::to_string(k), "key", static_cast<std::int32_t>(slot));
  }
  fw.bin = image.build();
  // A record holds its text number in two bytes, so each number that a header can name has a text.
  fw.texts.assign(0x10000, "t");
  refillKeyMenus(fw, model);
  // A refill goes one level deep: items below a key have no children of their own.
  for (const Node *k : model.lmenu.roots())
    for (const Node *item : k->children)
      EXPECT_TRUE(item->children.empty());
}

TEST_F(MapRobustness, EmptyMap) {
  const auto report = load("");
  EXPECT_EQ(report.status, Status::Done);
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_EQ(model.tMenu.size(), 2u);
  EXPECT_TRUE(checkMap("", 0).empty());
}

TEST_F(MapRobustness, MillionShortLines) {
  std::string map = "[keys]\r\n";
  for (int i = 0; i < 1'000'000; ++i)
    map += (i % 4 == 0) ? "k=1\r\n" : (i % 4 == 1) ? "x\r\n" : (i % 4 == 2) ? ";c\r\n" : "\r\n";
  const auto skipped = checkMap(map, 0);
  // 499 999 skipped lines: the first ones listed, the rest counted on one closing line.
  ASSERT_EQ(skipped.size(), 10001u);
  EXPECT_EQ(skipped[0].line, 3);
  EXPECT_EQ(skipped[0].text, "нет знака «=»");
  EXPECT_NE(skipped.back().text.find("489999"), std::string::npos) << skipped.back().text;
  const auto report = load(map);
  EXPECT_EQ(model.lmenu.size(), 1u);
  EXPECT_EQ(report.skipped.size(), 10001u);
}

TEST_F(MapRobustness, TenMebibyteLine) {
  std::string map = "[menu]\r\n";
  map += std::string(10 * 1024 * 1024, ' ') + "deep=5\r\n"; // depth capped, no previous node
  map += "name=0x10," + std::string(10 * 1024 * 1024, 'A') + "\r\n";
  map += "[freetext]\r\n" + std::string(10 * 1024 * 1024, '-') + "\r\n";
  map += "[" + std::string(10 * 1024 * 1024, 'k') + "]\r\n";
  const auto report = load(map);
  ASSERT_NE(model.tMenu.find("m16"), nullptr);
  EXPECT_EQ(tagText(model.tMenu.find("m16")->tag)->size(), 10u * 1024 * 1024);
  ASSERT_EQ(report.skipped.size(), 2u);
  EXPECT_EQ(report.skipped[0].text, "отступ без предыдущего пункта меню");
  EXPECT_EQ(report.skipped[1].text, "неизвестный раздел");
}

} // namespace
