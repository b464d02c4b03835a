// The analysis on the command line: what `tree --analyse` shows of the key menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "CliRun.h"
#include "core/bytes.h"
#include "sample/layout.h"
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
  // The map the analysis writes lists the found menus' items (commands among them) indented.
  ASSERT_EQ(runTirvol("analyse " + s.image() + " --map /nonexistent.mnu -o " + s.path("found.mnu"))
                .status,
            0);
  const CliRun found = runTirvol("map-check " + s.path("found.mnu") + " --image " + s.image());
  EXPECT_EQ(found.status, 0) << found.out;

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
      {"CommandThenMenuAtOneAddress", "[add]\nБ=0x400E0\n[menu]\nА=0x400E0\n",
       "адрес 0x400E0 уже указан в строке 6"},
      {"TextsPastTheTable", "[freetext]\n\n1020-1030\n",
       "номера 1024–1030 лежат за таблицей указателей языка (в ней место для 1024 текстов)"},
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
    const bool secondSection = std::string(c.name).find("AtOneAddress") != std::string::npos;
    const std::string line = s.path("bad.mnu") + (secondSection ? ":8: " : ":7: ");
    EXPECT_EQ(r.out.rfind(line, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

// [addbin] entries a whole-image save would split wrongly: a file overlapping the one before
// it, one below it and over the firmware's data. map-check --image names each at its line;
// the save refuses them, naming them, and writes nothing.
TEST(CliAnalysis, InsertedFilesThatOverlapOrLieOverDataAreFoundAndRefusedBySplitSaves) {
  using Bytes = std::vector<std::uint8_t>;
  SampleDir s;
  writeFile(s.path("a.bin"), Bytes(4096, 0x5A));
  writeFile(s.path("b.bin"), Bytes(256, 0));
  writeFile(s.path("c.bin"), Bytes(64, 0));
  const auto map = readFile(s.path("X100_DEMO_0521.mnu"));
  std::string text(map.begin(), map.end());
  const std::string section = "[AddBin]\r\n";
  text.insert(text.find(section) + section.size(),
              "a.bin=900000\r\nb.bin=900800\r\nc.bin=10000\r\n");
  writeFile(s.path("bad.mnu"), text);
  const std::string inserts = " --insert " + s.path("a.bin") + " --insert " + s.path("b.bin") +
                              " --insert " + s.path("c.bin");

  const CliRun r = runTirvol("map-check " + s.path("bad.mnu") + " --image " + s.image() + inserts);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string at = s.path("bad.mnu") + ":";
  for (const std::string &expected :
       {at + "15: файл " + s.path("b.bin") +
            " (0x900800–0x9008FF) перекрывает предыдущий, который кончается на 0x900FFF",
        at + "16: файл " + s.path("c.bin") +
            " (0x10000–0x1003F) вставлен не выше предыдущего (0x900800)",
        at + "16: файл " + s.path("c.bin") +
            " (0x10000–0x1003F) лёг бы на данные прошивки: байт по адресу 0x10000"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;

  const CliRun save = runTirvol("save " + s.image() + " --map " + s.path("bad.mnu") + inserts +
                                " -o " + s.path("whole.bin"));
  EXPECT_EQ(save.status, 1) << save.err;
  EXPECT_NE(save.err.find("Образ не сохранить по частям: файл " + s.path("b.bin")),
            std::string::npos)
      << save.err;
  EXPECT_FALSE(std::filesystem::exists(s.path("whole.bin")));
  EXPECT_FALSE(std::filesystem::exists(s.path("whole_2.bin")));

  // Files in order, apart and above the data: nothing found, the split save works.
  std::string good(map.begin(), map.end());
  good.insert(good.find(section) + section.size(), "a.bin=900000\r\nb.bin=901000\r\n");
  writeFile(s.path("good.mnu"), good);
  const std::string two = " --insert " + s.path("a.bin") + " --insert " + s.path("b.bin");
  EXPECT_EQ(runTirvol("map-check " + s.path("good.mnu") + " --image " + s.image() + two).status, 0);
  const CliRun saved = runTirvol("save " + s.image() + " --map " + s.path("good.mnu") + two +
                                 " -o " + s.path("w.bin"));
  EXPECT_EQ(saved.status, 0) << saved.err;
  const Bytes last = readFile(s.path("w_3.bin")); // b.bin, then the blocks the save added
  ASSERT_GE(last.size(), 256u);
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 256), Bytes(256, 0x00));
  EXPECT_EQ(readFile(s.path("w_2.bin")), Bytes(4096, 0x5A));
}

namespace {

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
    out.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return out;
}

} // namespace

// diff: an image against itself and against a copy changed only where nothing points are
// equal in menus; against the copy a patch made, exactly the script's edits are listed.
TEST(CliAnalysis, DiffSaysWhatTheEditsChangedAndNothingElse) {
  SampleDir s;
  const CliRun self = runTirvol("diff " + s.image() + " " + s.image() + s.mapDir());
  EXPECT_EQ(self.status, 0) << self.err;
  EXPECT_EQ(self.out, "Меню образов равны\n");

  auto fill = readFile(s.image());
  fill[0x200000] = 0x12; // erased flash, far above the data
  fill[0x7FFFFF] = 0x00;
  writeFile(s.path("free.bin"), fill);
  const CliRun free = runTirvol("diff " + s.image() + " " + s.path("free.bin") + s.mapDir());
  EXPECT_EQ(free.status, 0) << free.out;
  EXPECT_NE(free.out.find("Меню образов равны"), std::string::npos);
  auto code = readFile(s.image());
  code[0x90000] ^= 0x5A; // firmware code
  writeFile(s.path("code.bin"), code);
  const CliRun other = runTirvol("diff " + s.image() + " " + s.path("code.bin") + s.mapDir());
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.out.find("Прочие байты: областей 1, байт 1 (первая 0x90000)"), std::string::npos)
      << other.out;

  writeFile(s.path("e.txt"), std::string("rename m231904 Напомнить\ntitle kc Мои напоминания\n"
                                         "up m232064\nadd kвверх p232352\ndelete m232192\n"));
  ASSERT_EQ(runTirvol("save " + s.image() + s.mapDir() + " --edits " + s.path("e.txt") + " -o " +
                      s.path("e.dif"))
                .status,
            0);
  ASSERT_EQ(
      runTirvol("apply " + s.image() + " " + s.path("e.dif") + " -o " + s.path("e.bin")).status, 0);
  const CliRun edited = runTirvol("diff " + s.image() + " " + s.path("e.bin") + s.mapDir());
  EXPECT_EQ(edited.status, 1);
  std::vector<std::string> menuLines;
  for (const auto &line : linesOf(edited.out))
    if (line.rfind("Меню кнопки", 0) == 0 || line.rfind("  ", 0) == 0)
      menuLines.push_back(line.substr(0, line.find(" (слот")));
  EXPECT_EQ(menuLines, (std::vector<std::string>{
                           "Меню кнопки вверх",
                           "  добавлен пункт 2: «Тест дисплея » → 0x38BA0",
                           "Меню кнопки c",
                           "  Заголовок: «Напоминания» → «Мои напоминания »",
                           "  переименован пункт 1: «Новое напоминание» → «Напомнить »",
                           "Меню кнопки вниз",
                           "  перемещён пункт «Настройки Java »: 3 → 2",
                           "Меню кнопки влево",
                           "  удалён пункт 4: «Черновики» → 0x38B00",
                       }))
      << edited.out;
  EXPECT_EQ(edited.out.find("Текст "), std::string::npos) << "no text of the firmware changed";
  EXPECT_EQ(edited.out.find("Прочие байты"), std::string::npos) << edited.out;

  const CliRun json =
      runTirvol("diff " + s.image() + " " + s.path("e.bin") + s.mapDir() + " --json");
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_FALSE(doc["equal"].get<bool>());
  ASSERT_EQ(doc["keys"].size(), 4u);
  EXPECT_EQ(doc["keys"][3]["items"][0]["change"], "removed");
  EXPECT_EQ(doc["keys"][3]["items"][0]["target"], 0x38B00);
}

namespace {

using Image = std::vector<std::uint8_t>;

std::uint32_t be32(const Image &b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}
void putBe32(Image &b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Moves [from, to) of the image by `by` bytes (the bytes left behind become code filler), and
// every pointer into it that a key slot or a menu item holds with it.
void moveRegion(Image &b, std::uint32_t from, std::uint32_t to, std::uint32_t by,
                std::uint32_t menusFrom, std::uint32_t menusTo) {
  const Image old = b;
  std::fill(b.begin() + from, b.begin() + from + by, 0x77);
  std::copy(old.begin() + from, old.begin() + to, b.begin() + from + by);
  for (std::size_t slot = 0x20000; slot < 0x20040; slot += 4)
    if (const auto v = be32(b, slot); v >= from && v < to)
      putBe32(b, slot, v + by);
  for (std::size_t r = menusFrom; r < menusTo; r += 16)
    if (b[r] >= 0x51 && b[r] <= 0x53 && b[r + 1] == 0x0A)
      if (const auto v = be32(b, r + 8); v >= from && v < to)
        putBe32(b, r + 8, v + by);
}

// The next version of the sample: commands 0x40 and menus 0x100 further on, every text
// number three higher, one more menu, and the games menu gone.
Image shiftedSample(const Image &sample) {
  Image b = sample;
  moveRegion(b, 0x40000, 0x47F00, 0x100, 0x40000, 0x48000);
  moveRegion(b, 0x38400, 0x3FFC0, 0x40, 0x40100, 0x48000);
  constexpr std::uint16_t kShift = 3;
  for (std::size_t table = 0x23000; table < 0x28000; table += 0x1000) {
    for (std::size_t n = 299; n >= 1; --n)
      putBe32(b, table + 4 * (n + kShift), be32(b, table + 4 * n));
    for (std::size_t n = 1; n <= kShift; ++n)
      putBe32(b, table + 4 * n, 0x22008); // the empty text
  }
  putBe32(b, 0x220FC, be32(b, 0x220FC) + kShift);
  for (std::size_t r = 0x40100; r < 0x40C00; r += 16)
    if ((b[r] == 0xA9 || b[r] == 0x60) && (b[r + 1] == 0x0A || b[r + 1] == 0x17)) {
      const auto n = static_cast<std::uint16_t>((b[r + 2] << 8 | b[r + 3]) + kShift);
      b[r + 2] = static_cast<std::uint8_t>(n >> 8);
      b[r + 3] = static_cast<std::uint8_t>(n);
    }
  std::fill(b.begin() + 0x403F0 + 0x100, b.begin() + 0x403F0 + 0x100 + 8 * 16, 0x77); // Игры
  // A menu of its own, which nothing in the old map is.
  const std::uint8_t extra[] = {0xC8, 0,    0, 0,    0, 0, 0, 0,    0, 0, 0,    0, 0, 0, 0, 0,
                                0x60, 0x0A, 0, 0x30, 0, 1, 2, 0x42, 0, 0, 0,    0, 0, 0, 0, 0,
                                0x51, 0x0A, 0, 0,    0, 0, 0, 0,    0, 3, 0x84, 0, 0, 0, 0, 0,
                                0x4D, 1,    0, 0,    0, 0, 0, 0,    0, 0, 0,    0, 0, 0, 0, 0};
  std::copy(std::begin(extra), std::end(extra), b.begin() + 0x47800);
  return b;
}

} // namespace

// map-port to the next version: every entry that exists in both lands at its new address,
// the removed menu is listed, the map is clean for map-check (an unrelated image: in
// mapport_cli_test.cpp).
TEST(CliAnalysis, MapPortCarriesEachEntryToWhereTheNewImageHoldsIt) {
  SampleDir s;
  const std::string oldMap = s.path("X100_DEMO_0521.mnu");
  writeFile(s.path("new.bin"), shiftedSample(readFile(s.image())));
  const CliRun port = runTirvol("map-port " + s.image() + " " + oldMap + " " + s.path("new.bin") +
                                " -o " + s.path("new.mnu") + " --json");
  ASSERT_EQ(port.status, 0) << port.err << port.out;
  const auto report = nlohmann::json::parse(port.out);
  const auto counts = [&](const char *section) {
    const auto &c = report["counts"][section];
    return std::vector<int>{c["moved"], c["unchanged"], c["dropped"]};
  };
  EXPECT_EQ(counts("[menu]"), (std::vector<int>{11, 0, 1}));
  EXPECT_EQ(counts("[add]"), (std::vector<int>{3, 3, 0}));
  EXPECT_EQ(counts("[keys]"), (std::vector<int>{0, 8, 0}));
  EXPECT_EQ(counts("[freemem]"), (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(report["dropped"].size(), 1u);
  EXPECT_EQ(report["dropped"][0]["text"], " Игры=0x403F0");

  // Each line as the old map had it, at its new address: menus 0x100 on, commands 0x40 on
  // (with their patch lists), the key tables' commands and the slots where they were.
  const auto written = readFile(s.path("new.mnu"));
  const std::string text = tirvol::cp1251ToUtf8(std::string(written.begin(), written.end()));
  for (const char *line :
       {"Телефонная книга=0x401E0\r\n", " Группы=0x40270\r\n", "Развлечения=0x40480\r\n",
        " Звук=0x407A0\r\n", "Календарь=0x38000\r\n", "Фонарик=0x38BC0,38BC5,01\r\n",
        "Инженерное меню=0x38C00\r\n", "вверх=0x20000\r\n", "0x60000-0x80000\r\n", "end-end*2\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << '\n' << text;
  EXPECT_EQ(text.find("Игры"), std::string::npos);
  const CliRun check =
      runTirvol("map-check " + s.path("new.mnu") + " --image " + s.path("new.bin"));
  EXPECT_EQ(check.status, 0) << check.out;
}

// The calendar's address stands in the "Органайзер" menu (an item's target, 0x402B8) before
// the key table holds it: a save after the analysis, with the key вверх given a menu, writes
// the key's slot in the key table and not a byte of the menus, the commands or the texts.
TEST(CliAnalysis, ASaveAfterTheAnalysisWritesKeySlotsOnlyInTheKeyTable) {
  SampleDir s;
  const auto original = readFile(s.image());
  ASSERT_EQ(readBE32(original, 0x402B8), std::optional<std::int32_t>(sample::kCalendar));
  writeFile(s.path("e.txt"), "analyse\nadd kвверх m262368\nsave " + s.path("out.bin") + "\n");
  const CliRun r =
      runTirvol("tree " + s.image() + " --map /nonexistent.mnu --edits " + s.path("e.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = readFile(s.path("out.bin"));
  ASSERT_EQ(out.size(), original.size());
  const auto slot = readBE32(out, sample::kSlotUp);
  ASSERT_TRUE(slot);
  EXPECT_GE(*slot, static_cast<std::int32_t>(sample::kMenusEnd)) << "the key opens a new block";
  const auto from = static_cast<std::ptrdiff_t>(sample::kTextBytes);
  const auto to = static_cast<std::ptrdiff_t>(sample::kMenusEnd);
  const auto changed =
      std::mismatch(original.begin() + from, original.begin() + to, out.begin() + from);
  EXPECT_EQ(changed.first, original.begin() + to)
      << "byte 0x" << std::hex << (changed.first - original.begin()) << " changed";
}
