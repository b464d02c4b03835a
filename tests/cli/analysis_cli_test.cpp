// The analysis on the command line: what `tree --analyse` shows of the key menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "CliRun.h"
#include "core/bytes.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

std::int64_t addressOf(const std::string &nodeKey) { return std::stoll(nodeKey.substr(1)); }

} // namespace

// The refill after the analysis meets the map's command p229376 again as the found menu item
// m229376, and the key c's own menu as a found menu: each key leads to every target once, and
// no key lists the menu it opens as one of its items.
TEST(CliAnalysis, KeyMenusHoldEachTargetOnceAndNeverTheirOwnMenu) {
  SampleDir s;
  const CliRun r = runTirvol("tree " + s.image() + " --analyse --json" + s.mapDir());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto tree = nlohmann::json::parse(r.out);
  const auto bin = readFile(s.image());
  ASSERT_EQ(tree["lmenu"].size(), 8u);
  for (const auto &key : tree["lmenu"]) {
    SCOPED_TRACE(key["key"].get<std::string>());
    std::set<std::int64_t> targets;
    for (const auto &item : key["children"])
      EXPECT_TRUE(targets.insert(addressOf(item["key"])).second)
          << "twice: " << item["key"].get<std::string>();
    const auto opens = readBE32(bin, key["tag"].get<std::int64_t>());
    ASSERT_TRUE(opens);
    // A key that opens a single command lists it as its one item; a key that opens a menu
    // lists that menu's items, never the menu itself.
    if (bin[static_cast<std::size_t>(*opens)] == 0xC8)
      EXPECT_FALSE(targets.contains(*opens));
    else
      EXPECT_EQ(targets, std::set<std::int64_t>{*opens});
  }
}

// `analyse -o` over an existing map writes through "Сохранить mnu": the replaced map is kept.
TEST(CliAnalysis, ReplacedMapIsKeptAsBak) {
  SampleDir s;
  const std::string map = s.path("a.mnu");
  writeFile(map, std::string_view("[keys]\r\nвверх=0x20000\r\n"));
  const CliRun r = runTirvol("analyse " + s.image() + " --map /nonexistent.mnu --force -o " + map);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto kept = readFile(map + ".bak");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "[keys]\r\nвверх=0x20000\r\n");
  EXPECT_NE(readFile(map), kept);
}

// map-check --image: the sample's own map holds for the sample; each kind of wrong entry is
// named at its line, and the status says something was found.
TEST(CliAnalysis, MapCheckAgainstTheImageNamesEachFaultAtItsLine) {
  SampleDir s;
  const std::string sampleMap = s.path("X100_DEMO_0521.mnu");
  const CliRun clean = runTirvol("map-check " + sampleMap + " --image " + s.image());
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "");

  struct Case {
    const char *name;
    const char *map; // UTF-8; the fault is on line 3
    const char *reason;
  };
  const Case cases[] = {
      {"MenuNotARecordRun", "[menu]\nОк=0x400E0\nМимо=0x400E4\n", "не начинается меню"},
      {"MenuOutside", "[menu]\nОк=0x400E0\nДалеко=0x900000\n", "за пределами образа"},
      {"CommandOutside", "[add]\nОк=0x38100\nДалеко=0x7FFFFFF\n", "адрес 0x7FFFFFF за пределами"},
      {"SlotOutside", "[keys]\nвверх=0x20000\nc=0x7FFFFFF0\n", "слот 0x7FFFFFF0 за пределами"},
      {"SlotToNothingKnown", "[keys]\nвверх=0x20000\nc=0x20040\n", "там нет меню"},
      {"TextsInUse", "[freetext]\n\n1-3\n", "тексты 1–3 заняты"},
      {"AreaNotFiller", "[freemem]\n\n0x5FFF0-0x60100\n", "байт"},
      {"TwoAtOneAddress", "[menu]\nА=0x400E0\n[add]\nБ=0x400E0\n", "уже указан в строке 6"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string map = "[Command]\r\ninit=C8\r\n[add]\r\nКалендарь=0x38000\r\n";
    // Shifted by the four lines above: the fault stands on line 7 (or 8 for the last case).
    for (const char *p = c.map; *p; ++p)
      map += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    writeFile(s.path("bad.mnu"), w1251(map));
    const CliRun r = runTirvol("map-check " + s.path("bad.mnu") + " --image " + s.image());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::string line =
        s.path("bad.mnu") + (std::string(c.name) == "TwoAtOneAddress" ? ":8: " : ":7: ");
    EXPECT_EQ(r.out.rfind(line, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}
