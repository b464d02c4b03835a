// The analysis on the command line: what `tree --analyse` shows of the key menus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "CliRun.h"
#include "core/bytes.h"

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
