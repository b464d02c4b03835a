// A menu that the next version changed: found by its title and most of its items, never by
// its title alone, and only when one menu of the image answers.
#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "analysis/mapport.h"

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
      EXPECT_EQ(r.dropped[0].reason, c.reason);
    }
  }
}
