// The four key tables on a hand-built image: each table's command record, the key slots that
// point at it, and the commands beside them.

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "ScriptedHost.h"
#include "core/bytes.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Commands (the tables' bases), key slots and targets, chosen so that no address's four
// bytes occur anywhere else in the image.
constexpr std::size_t kCalendar = 0x11100, kWap = 0x12000, kPhones = 0x13000, kMain = 0x14000;
constexpr std::size_t kSlots1 = 0x20000, kSlots2 = 0x20100, kSlots3 = 0x20200, kSlots4 = 0x20300;
constexpr std::uint32_t kReminder = 0x15000, kJava = 0x16000, kMessage = 0x17000, kTunes = 0x18000;

struct Tables {
  bool calendar = true, wap = true, phones = true, main = true;
};

Bytes keyImage(Tables t = {}) {
  Bytes bin(0x30000, 0xFF);
  if (t.calendar) // three records six records into the command
    Records(bin, kCalendar + 96)
        .put({0x1C, 0x12, 0x00, 0x3F})
        .put({0x1C, 0x12, 0x00, 0x55})
        .put({0x96});
  if (t.wap)
    Records(bin, kWap).put({0x05}).put(
        {0x1D, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF});
  if (t.phones)
    Records(bin, kPhones)
        .put({0x61})
        .put({0x1D, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF});
  if (t.main)
    Records(bin, kMain).put({0x05}).put({0x61}).put({0x60, 0x17, 0xFF});
  auto be32 = [&bin](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bin[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  be32(kSlots1, kCalendar);
  be32(kSlots1 + 4, kReminder);
  be32(kSlots1 + 12, kJava);
  be32(kSlots2, kWap);
  be32(kSlots2 + 4, kMessage);
  be32(kSlots2 + 8, kTunes);
  be32(kSlots3, kPhones);
  be32(kSlots4, kMain);
  return bin;
}

std::string entry(std::size_t address, const char *title) {
  return "p" + std::to_string(address) + ":" + w1251(title);
}

struct KeyLine {
  std::string key, text;
  std::int32_t slot;
  bool operator==(const KeyLine &) const = default;
};

std::vector<KeyLine> keys(const Model &model) {
  std::vector<KeyLine> out;
  for (const Node *n : model.lmenu.roots())
    out.push_back({n->key, n->text, tagNumber(n->tag) ? *tagNumber(n->tag) : -1});
  return out;
}

KeyLine key(const char *name, std::size_t slot) {
  return {"k" + w1251(name), w1251(name), static_cast<std::int32_t>(slot)};
}

class KeyTablesTest : public ::testing::Test {
protected:
  KeyTablesTest() { makeRoots(model); }
  Outcome run(Tables t = {}) {
    fw.bin = keyImage(t);
    return findKeyTables(fw, model);
  }
  Firmware fw;
  Model model;
};

TEST_F(KeyTablesTest, AllFourTables) {
  const Outcome found = run();
  EXPECT_TRUE(found);
  EXPECT_EQ(found.text, "");
  EXPECT_EQ(children(model.tMenu, "p"),
            (Strings{entry(kCalendar, "Календарь"), entry(kReminder, "Новое напоминание"),
                     entry(kJava, "Мир JAVA"), entry(kWap, "Wap браузер"),
                     entry(kMessage, "Новое сообщение"), entry(kTunes, "Мои мелодии"),
                     entry(kPhones, "Меню телефонов"), entry(kMain, "Главное меню телефона")}));
  EXPECT_EQ(keys(model),
            (std::vector<KeyLine>{key("вверх", kSlots1), key("c", kSlots1 + 4),
                                  key("вниз", kSlots1 + 12), key("i", kSlots2),
                                  key("влево", kSlots2 + 4), key("вправо", kSlots2 + 8),
                                  key("п.софт", kSlots3), key("л.софт", kSlots4)}));
}

TEST_F(KeyTablesTest, WithoutTheCalendarTableNothingIsRecorded) {
  const Outcome found = run({.calendar = false});
  EXPECT_EQ(found.status, Status::Refused);
  EXPECT_EQ(found.text, "Ресурсы кнопок не найдены.");
  EXPECT_TRUE(children(model.tMenu, "p").empty());
  EXPECT_TRUE(model.lmenu.empty());
}

TEST_F(KeyTablesTest, MissingWapTableLeavesItsKeysAndCommandsOut) {
  EXPECT_TRUE(run({.wap = false}));
  EXPECT_EQ(children(model.tMenu, "p"),
            (Strings{entry(kCalendar, "Календарь"), entry(kReminder, "Новое напоминание"),
                     entry(kJava, "Мир JAVA"), entry(kPhones, "Меню телефонов"),
                     entry(kMain, "Главное меню телефона")}));
  EXPECT_EQ(keys(model), (std::vector<KeyLine>{key("вверх", kSlots1), key("c", kSlots1 + 4),
                                               key("вниз", kSlots1 + 12), key("п.софт", kSlots3),
                                               key("л.софт", kSlots4)}));
}

TEST_F(KeyTablesTest, KnownKeysAndCommandsAreLeftAsTheyAre) {
  model.lmenu.addRoot("k" + w1251("вверх"), w1251("вверх > Меню"), 1234);
  model.tMenu.addChild("p", "p" + std::to_string(kCalendar), "Calendar");
  model.tMenu.addChild("p", "p" + std::to_string(kJava), "Java");
  EXPECT_TRUE(run());
  EXPECT_EQ(keys(model).front(), (KeyLine{"k" + w1251("вверх"), w1251("вверх > Меню"), 1234}));
  EXPECT_EQ(keys(model)[1], key("c", kSlots1 + 4));
  EXPECT_EQ(model.tMenu.find("p" + std::to_string(kCalendar))->text, "Calendar");
  EXPECT_EQ(model.tMenu.find("p" + std::to_string(kJava))->text, "Java");
}

TEST_F(KeyTablesTest, TargetThatIsAFoundMenuGetsNoCommand) {
  model.tMenu.addChild("f", "m" + std::to_string(kReminder), "found");
  EXPECT_TRUE(run());
  EXPECT_FALSE(model.tMenu.contains("p" + std::to_string(kReminder)));
  EXPECT_TRUE(model.tMenu.contains("p" + std::to_string(kJava)));
}

TEST_F(KeyTablesTest, CommandWhoseAddressIsNowhereGivesOnlyItsEntry) {
  fw.bin = keyImage();
  std::fill_n(fw.bin.begin() + kSlots3, 4, 0xFF);
  EXPECT_TRUE(findKeyTables(fw, model));
  EXPECT_TRUE(model.tMenu.contains("p" + std::to_string(kPhones)));
  EXPECT_FALSE(model.lmenu.contains("k" + w1251("п.софт")));
}

TEST_F(KeyTablesTest, FirstCopyOfTheAddressIsTheSlotAtAnyAlignment) {
  fw.bin = keyImage();
  // An earlier, unaligned copy of the main menu's address wins.
  const std::size_t early = 0x1F001;
  const auto addr = longToBytes(static_cast<std::int32_t>(kMain));
  std::copy(addr.begin(), addr.end(), fw.bin.begin() + early);
  EXPECT_TRUE(findKeyTables(fw, model));
  EXPECT_EQ(keys(model).back(), key("л.софт", early));
}

// A menu that lists the calendar holds a copy of its address before the key table does; the
// copy is an item's target, and a run of item records is no key table.
TEST_F(KeyTablesTest, SlotsAreTakenOnlyInsideAKeyTable) {
  fw.bin = keyImage();
  Records(fw.bin, 0x1000).open().header(5).item(kCalendar, 0x51).item(kJava, 0x53).close();
  // An earlier copy of the phone menus' address among bytes that are no pointers.
  const std::size_t stray = 0x1F000;
  for (std::size_t i = 0; i < 16; ++i)
    fw.bin[stray + i] = 0x77;
  const auto phones = longToBytes(static_cast<std::int32_t>(kWap));
  std::copy(phones.begin(), phones.end(), fw.bin.begin() + stray);
  EXPECT_TRUE(findKeyTables(fw, model));
  EXPECT_EQ(keys(model)[0], key("вверх", kSlots1));
  EXPECT_EQ(keys(model)[3], key("i", kSlots2));
}

// Slots that hold 0 (an empty pointer) or a value past the image's end are no slots: no key
// node and no command entry for them.
TEST_F(KeyTablesTest, EmptyOrOutsideSlotsMakeNoKeyAndNoCommand) {
  struct Case {
    const char *name;
    std::uint32_t down; // what the slot of вниз (Мир JAVA) holds
    bool tableFound;
  };
  for (const Case c : {Case{"Zero", 0, true}, Case{"PastTheEnd", 0x30000, false},
                       Case{"TopBitSet", 0x80001000u, false}}) {
    SCOPED_TRACE(c.name);
    Model m;
    makeRoots(m);
    fw.bin = keyImage();
    for (int i = 0; i < 4; ++i)
      fw.bin[kSlots1 + 12 + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(c.down >> (24 - 8 * i));
    EXPECT_TRUE(findKeyTables(fw, m));
    EXPECT_FALSE(m.lmenu.contains("k" + w1251("вниз")));
    EXPECT_EQ(m.lmenu.contains("k" + w1251("вверх")), c.tableFound);
    for (const Node *n : m.tMenu.find("p")->children) {
      EXPECT_NE(n->text, w1251("Мир JAVA"));
      EXPECT_GT(keyAddress(n->key), 0);
    }
  }
}

TEST_F(KeyTablesTest, WithoutLanguageOnlyKeyNodesResult) {
  // Before the full load there is no root "p": no command entry can be made.
  Model bare;
  bare.tMenu.addRoot("f", "F");
  fw.bin = keyImage();
  EXPECT_TRUE(findKeyTables(fw, bare));
  EXPECT_EQ(bare.tMenu.size(), 1u);
  EXPECT_EQ(bare.lmenu.size(), 8u);
}

TEST(KeyTables, PatternTooCloseToTheStartCountsAsMissing) {
  struct Case {
    const char *name;
    std::size_t calendarMatch; // where the calendar's three records lie
    bool found;
  };
  // A base at 0 would name the empty pointer: the map's reader drops a line "…=0x0".
  for (const Case c : {Case{"BaseAtFour", 100, true}, Case{"BaseAtZero", 96, false},
                       Case{"BaseNegative", 80, false}}) {
    SCOPED_TRACE(c.name);
    Firmware fw;
    fw.bin.assign(0x1000, 0xFF);
    Records(fw.bin, c.calendarMatch)
        .put({0x1C, 0x12, 0x00, 0x3F})
        .put({0x1C, 0x12, 0x00, 0x55})
        .put({0x96});
    // The Wap pattern at the very start would put its command one byte in front of it.
    Records(fw.bin, 0x400).put({0x1D, 0x0F, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF});
    std::fill_n(fw.bin.begin(), 16, 0);
    std::copy_n(fw.bin.begin() + 0x400, 10, fw.bin.begin() + 15);
    Model model;
    makeRoots(model);
    const Outcome found = findKeyTables(fw, model);
    EXPECT_EQ(found.ok(), c.found);
    EXPECT_EQ(found.text.empty(), c.found);
    EXPECT_EQ(model.tMenu.contains("p4"), c.found);
    EXPECT_FALSE(model.tMenu.contains("p0"));
    EXPECT_FALSE(model.tMenu.contains("p-1"));
    for (const Node *n : model.tMenu.find("p")->children)
      EXPECT_NE(n->text, w1251("Wap браузер"));
  }
}

} // namespace

namespace {

TEST(Analysis, MapAfterTheAnalysisListsMenusCommandsAndKeys) {
  Firmware fw;
  fw.bin = keyImage();
  loadTexts(fw, 100);
  Records(fw.bin, 0x1000).open().title(5).header(42).item(kReminder, 0x51).close();
  Model model;
  makeRoots(model);
  findMenus(fw, model, {});
  ScriptedHost host;
  ASSERT_TRUE(findKeyTables(fw, model));
  const std::string text = mapText(fw, model);
  auto section = [&text](const std::string &header, const std::string &next) {
    const auto from = text.find(header + "\r\n") + header.size() + 2;
    return text.substr(from, text.find(next, from) - from);
  };
  EXPECT_EQ(section("[menu]", "[add]"), "t5=0x1000\r\n t42=0x15000\r\n\r\n");
  EXPECT_EQ(section("[add]", "[keys]"),
            w1251("Календарь=0x11100\r\nМир JAVA=0x16000\r\nWap браузер=0x12000\r\n"
                  "Новое сообщение=0x17000\r\nМои мелодии=0x18000\r\nМеню телефонов=0x13000\r\n"
                  "Главное меню телефона=0x14000\r\n\r\n"));
  EXPECT_EQ(text.substr(text.find("[keys]\r\n") + 8),
            w1251("вверх=0x20000\r\nc=0x20004\r\nвниз=0x2000C\r\ni=0x20100\r\nвлево=0x20104\r\n"
                  "вправо=0x20108\r\nп.софт=0x20200\r\nл.софт=0x20300\r\n"));
}

} // namespace
