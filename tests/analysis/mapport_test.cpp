// A menu that the next version changed: found by its title and most of its items, never by
// its title alone, and only when one menu of the image answers.
#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "analysis/mapport.h"
#include "core/bytes.h"

#include <algorithm>
#include <map>
#include <random>

using namespace tirvol;
using namespace tirvol::test;

namespace {

// A menu with a title and items whose texts follow on from firstText.
void menu(Firmware &fw, std::size_t at, int title, int firstText, int count) {
  Records r(fw.bin, at);
  r.open().title(title).header(firstText, count);
  for (int i = 0; i < count; ++i)
    r.item(0x7000, i == 0 ? 0x51 : i + 1 == count ? 0x53 : 0x52);
  r.close();
}

void image(Firmware &fw) {
  fw.bin.assign(0x8000, 0xFF);
  loadTexts(fw, 100);
}

} // namespace

TEST(MapPortMenus, AChangedMenuIsFoundByItsTitleAndMostOfItsItems) {
  Firmware old;
  image(old);
  menu(old, 0x1000, 10, 20, 3); // t10: t20 t21 t22
  const std::string map = "[menu]\r\nM=0x1000\r\n";
  struct Case {
    const char *name;
    std::vector<std::pair<std::size_t, int>> menus; // address, first text (title t10 each)
    int counts;                                     // items of each
    const char *line;                               // the line written, or nothing
    const char *reason;                             // why it was dropped
  };
  const Case cases[] = {
      {"OneItemLess", {{0x2000, 20}}, 2, "M=0x2000", nullptr},
      {"OneItemMore", {{0x2000, 20}}, 4, "M=0x2000", nullptr},
      {"MostItemsOther", {{0x2000, 22}}, 3, nullptr, "в новом образе не найдено"},
      {"TwoThatAnswer", {{0x2000, 20}, {0x3000, 20}}, 2, nullptr, "в новом образе найдено мест: 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Firmware next;
    image(next);
    for (const auto &[at, first] : c.menus)
      menu(next, at, 10, first, c.counts);
    const MapPortResult r = portMap(map, old, next);
    if (c.line) {
      EXPECT_NE(r.text.find(std::string(c.line) + "\r\n"), std::string::npos) << r.text;
      EXPECT_EQ(r.counts[0].moved, 1);
      EXPECT_TRUE(r.dropped.empty());
    } else {
      EXPECT_EQ(r.text, "[menu]\r\n");
      ASSERT_EQ(r.dropped.size(), 1u);
      EXPECT_EQ(r.dropped[0].text, c.reason);
    }
  }
}

// A command is carried when the 32 bytes at its address lie at one place of the new image,
// and is otherwise dropped with the number of places: counted right wherever the bytes lie,
// in repeating bytes, in runs of one byte (erased flash), across a run's edge, at the very
// start or end of the image, for windows that overlap themselves.
TEST(MapPortCommands, EveryWindowIsCountedAsOftenAsItLiesInTheNewImage) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Firmware old, next;
    old.bin.assign(0x2000 + rng() % 64, 0xFF);
    loadTexts(old, 10);
    loadTexts(next, 10);
    // Two-letter noise, a run of zeros and the 0xFF filler around them.
    for (std::size_t i = 0x40; i < 0xC00; ++i)
      old.bin[i] = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x4D : 0x52);
    for (std::size_t i = 0xC00; i < 0xC80; ++i)
      old.bin[i] = 0;
    for (std::size_t i = 0x1000; i < 0x1100; ++i)
      old.bin[i] = static_cast<std::uint8_t>(rng());
    // The new image: the old one with pieces of it copied elsewhere, and shifted.
    next.bin.assign(old.bin.size() + rng() % 40, 0xFF);
    const std::size_t shift = rng() % 40;
    std::copy(old.bin.begin(), old.bin.end() - static_cast<std::ptrdiff_t>(shift) - 1,
              next.bin.begin() + static_cast<std::ptrdiff_t>(shift));
    for (int k = 0; k < 4; ++k) {
      const std::size_t from = rng() % (old.bin.size() - 100), to = rng() % (next.bin.size() - 100);
      std::copy_n(old.bin.begin() + static_cast<std::ptrdiff_t>(from), 40 + rng() % 60,
                  next.bin.begin() + static_cast<std::ptrdiff_t>(to));
    }
    std::string map = "[add]\r\n";
    std::vector<std::size_t> at;
    // Inside the runs, across their edges, one byte of other than the run at either end.
    for (const std::size_t a :
         {std::size_t{1}, std::size_t{0x20}, std::size_t{0x21}, std::size_t{0xBF0},
          std::size_t{0xBFF}, std::size_t{0xC40}, std::size_t{0xC61}, std::size_t{0xC70},
          std::size_t{0xC7F}, std::size_t{0x1800}, old.bin.size() - 32})
      at.push_back(a);
    for (int k = 0; k < 12; ++k)
      if (const std::size_t a = rng() % (old.bin.size() - 31);
          std::find(at.begin(), at.end(), a) == at.end()) // the reader skips a repeated address
        at.push_back(a);
    for (std::size_t i = 0; i < at.size(); ++i)
      map += "C" + std::to_string(i) + "=0x" + hexUpper(static_cast<std::uint32_t>(at[i])) + "\r\n";

    const MapPortResult r = portMap(map, old, next);
    std::map<std::size_t, int> firstLine; // place -> the line carried there
    for (std::size_t i = 0; i < at.size(); ++i) {
      const ByteView window = ByteView(old.bin).subspan(at[i], 32);
      std::vector<std::size_t> places;
      for (std::size_t p = 0; p + 32 <= next.bin.size(); ++p)
        if (std::equal(window.begin(), window.end(),
                       next.bin.begin() + static_cast<std::ptrdiff_t>(p)))
          places.push_back(p);
      const std::string line =
          "C" + std::to_string(i) + "=0x" + hexUpper(static_cast<std::uint32_t>(at[i]));
      const auto dropped = std::find_if(r.dropped.begin(), r.dropped.end(),
                                        [&](const SkippedLine &d) { return d.content == line; });
      SCOPED_TRACE(line);
      if (places.size() == 1 && !firstLine.contains(places[0])) {
        firstLine[places[0]] = static_cast<int>(i);
        EXPECT_EQ(dropped, r.dropped.end()) << dropped->text;
        EXPECT_NE(r.text.find("C" + std::to_string(i) + "=0x" +
                              hexUpper(static_cast<std::uint32_t>(places[0])) + "\r\n"),
                  std::string::npos)
            << r.text;
        continue;
      }
      ASSERT_NE(dropped, r.dropped.end()) << r.text;
      if (places.empty()) {
        EXPECT_EQ(dropped->text, "в новом образе не найдено");
      } else if (places.size() > 1) {
        EXPECT_EQ(dropped->text, "в новом образе найдено мест: " + std::to_string(places.size()));
      }
    }
  }
}

// [freetext] moves with the text count in its numeric form, and stands as written in the
// keyword form, which counts from the image's own texts: the port tells the two forms apart
// as the reader does, by the start's first three letters in any case.
TEST(MapPortFreeText, TheRangeMovesWithTheTextCountUnlessItCountsFromIt) {
  Firmware old, next;
  image(old);
  image(next);
  old.textCount = 100;
  next.textCount = 120;
  // One menu found in both images: the new image is another version of the old one.
  menu(old, 0x1000, 10, 20, 3);
  menu(next, 0x1000, 10, 20, 3);
  const struct {
    const char *line;
    const char *written;
    int moved, unchanged;
  } cases[] = {
      {"0x200-0x300", "0x214-0x314", 1, 0},
      {"101-200", "0x79-0xDC", 1, 0},
      {"end-end*2", "end-end*2", 0, 1},
      {"END-END*2", "END-END*2", 0, 1},
      {"End-End*2", "End-End*2", 0, 1},
      {"eNd-5", "eNd-5", 0, 1},
      // Numeric: the reader stops at the ";", and the word behind it is no keyword.
      {"0x65-0xC8 ; end", "0x79-0xDC", 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const std::string map = "[menu]\r\nM=0x1000\r\n[freetext]\r\n" + std::string(c.line) + "\r\n";
    const MapPortResult r = portMap(map, old, next);
    EXPECT_EQ(r.text, "[menu]\r\nM=0x1000\r\n[freetext]\r\n" + std::string(c.written) + "\r\n");
    EXPECT_EQ(r.counts[3].moved, c.moved);
    EXPECT_EQ(r.counts[3].unchanged, c.unchanged);
  }
}
