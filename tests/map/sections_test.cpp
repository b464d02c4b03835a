#include "MapFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using MapSections = MapFixture;

TEST_F(MapSections, KeyNumberFormsGiveOneNode) {
  const auto report = load(crlf({"[keys]", "Вверх=0x1C2E34", "вверх=&H1C2E34", "ВВЕРХ=1846836",
                                 "a=0X1C2E34", "b= 0x10", "c= 1846836,ignored tag"}));
  EXPECT_EQ(report.status, Status::Done);
  ASSERT_EQ(model.lmenu.roots().size(), 2u);
  const Node *up = model.lmenu.roots()[0];
  EXPECT_EQ(up->key, "k" + w1251("вверх"));
  EXPECT_EQ(up->text, w1251("Вверх")) << "the text keeps the name as written";
  ASSERT_NE(tagNumber(up->tag), nullptr);
  EXPECT_EQ(*tagNumber(up->tag), 0x1C2E34);
  const Node *c = model.lmenu.roots()[1];
  EXPECT_EQ(c->key, "kc");
  EXPECT_EQ(*tagNumber(c->tag), 1846836);

  ASSERT_EQ(report.skipped.size(), 4u);
  // A skipped line is an outcome: refused, why, and where (the map file and the line).
  EXPECT_EQ(report.skipped[0].status, Status::Refused);
  EXPECT_FALSE(report.skipped[0].where.empty());
  EXPECT_EQ(report.skipped[0].where, model.mapPath);
  EXPECT_EQ(report.skipped[0].line, 3);
  EXPECT_EQ(report.skipped[0].text, "такой узел уже есть");
  EXPECT_EQ(report.skipped[2].content, "a=0X1C2E34");
  EXPECT_EQ(report.skipped[2].text, "число не больше 0");
  EXPECT_EQ(report.skipped[3].text, "число не больше 0");
}

// Leading spaces are compared with the depth of the last added node, not with the spaces of the
// line above. More spaces than that depth mean exactly one level down, however many there are;
// fewer give the depth directly. E has two spaces after D at depth 3, so it lands at depth 2.
TEST_F(MapSections, MenuNestingFollowsThePreviousNode) {
  load(crlf({
      "[menu]", "A=1",
      "   B=2", // three spaces after depth 0: depth 1
      "   C=3", // three again, deeper than B's 1: depth 2
      "   D=4", // deeper than C: depth 3
      "  E=5",  // shallower: beside C's ancestor at depth 2, i.e. under B
      " F=6",   // beside B
      "G=7,1A2B,0102", "[keys]", "x=1", "[menu]",
      " H=8", // the previous node carries over: a child of G
  }));
  const Tree &t = model.tMenu;
  EXPECT_EQ(childKeys(t.find("m")), (std::vector<std::string>{"m1", "m7"}));
  EXPECT_EQ(childKeys(t.find("m1")), (std::vector<std::string>{"m2", "m6"}));
  EXPECT_EQ(childKeys(t.find("m2")), (std::vector<std::string>{"m3", "m5"}));
  EXPECT_EQ(childKeys(t.find("m3")), (std::vector<std::string>{"m4"}));
  EXPECT_EQ(childKeys(t.find("m7")), (std::vector<std::string>{"m8"}));
  EXPECT_EQ(t.find("m2")->text, "B");
  EXPECT_TRUE(tagIsEmpty(t.find("m1")->tag));
  ASSERT_NE(tagText(t.find("m7")->tag), nullptr);
  // Only the first comma separates: everything behind it is the tag, later commas included.
  EXPECT_EQ(*tagText(t.find("m7")->tag), "1A2B,0102");
}

TEST_F(MapSections, FailedMenuAddKeepsThePreviousNode) {
  const auto report =
      load(crlf({"[menu]", " Orphan=9", "A=1", " B=2", "  A again=1", "  C=3", ";B=4", " [x]=5"}));
  // The duplicate does not become the previous node, so C goes below B.
  EXPECT_EQ(childKeys(model.tMenu.find("m2")), (std::vector<std::string>{"m3"}));
  EXPECT_FALSE(model.tMenu.contains("m4"));
  EXPECT_EQ(model.tMenu.find("m5")->text, "[x]") << "an indented bracket is an entry";
  ASSERT_EQ(report.skipped.size(), 2u);
  EXPECT_EQ(report.skipped[0].text, "отступ без предыдущего пункта меню");
  EXPECT_EQ(report.skipped[1].text, "такой узел уже есть");
}

TEST_F(MapSections, AddEntriesGoUnderP) {
  // [add] knows no nesting, so a leading space is part of the name here and not an indent.
  load(crlf({"[add]", " Календарь =0x2B0120,10,FF", "Будильник=300"}));
  EXPECT_EQ(childKeys(model.tMenu.find("p")),
            (std::vector<std::string>{"p" + std::to_string(0x2B0120), "p300"}));
  const Node *cal = model.tMenu.find("p" + std::to_string(0x2B0120));
  EXPECT_EQ(cal->text, w1251(" Календарь ")) << "taken as written, spaces included";
  EXPECT_EQ(*tagText(cal->tag), "10,FF");
}

TEST_F(MapSections, FullLoadMakesTheRootsOnce) {
  load("");
  load("");
  ASSERT_EQ(model.tMenu.roots().size(), 2u);
  EXPECT_EQ(model.tMenu.roots()[0]->key, "m");
  EXPECT_EQ(model.tMenu.roots()[0]->text, w1251("Меню и их пункты"));
  EXPECT_EQ(model.tMenu.roots()[1]->key, "p");
  EXPECT_EQ(model.tMenu.roots()[1]->text, w1251("Прочие комманды"));
}

struct CommandCase {
  const char *line;
  std::uint8_t Marks::*member; // nullptr: codemenu
  // The second byte counts for codemenu only; the other members are compared with the first.
  std::array<std::uint8_t, 2> expected;
  const char *reason; // nullptr: not skipped
};

// codemenu is read as digit pairs. An odd count gets a 0 in front, the first two bytes are kept
// and a missing second one is 0: "242" becomes 02 42, "2" becomes 02 00 and "12345" becomes 01 23.
// The other keys take one bare hex number, so "0xC8" stops at the x and stores 0 without a skip.
// Key names ignore case but not a blank before "=".
const CommandCase kCommands[] = {
    {"init=C8", &Marks::initMark, {0xC8, 0}, nullptr},
    {"init=0xC8", &Marks::initMark, {0x00, 0}, nullptr},
    {"INIT=c9", &Marks::initMark, {0xC9, 0}, nullptr},
    {"init=100", &Marks::initMark, {0xC8, 0}, "значение вне диапазона 00..FF"},
    {"init=FFFFFFFF", &Marks::initMark, {0xC8, 0}, "значение вне диапазона 00..FF"},
    {"init=123456789", &Marks::initMark, {0xC8, 0}, "число не помещается в 32 бита"},
    {"init =C9", &Marks::initMark, {0xC8, 0}, "неизвестный ключ раздела [command]"},
    {"init", &Marks::initMark, {0xC8, 0}, "нет знака «=»"},
    {"title=a8", &Marks::titleMark, {0xA8, 0}, nullptr},
    {"retmenu=4E", &Marks::retmenuMark, {0x4E, 0}, nullptr},
    {"codetitle=3", &Marks::codetitleMark, {0x03, 0}, nullptr},
    {"codemenu=242", nullptr, {0x02, 0x42}, nullptr},
    {"codemenu=0242", nullptr, {0x02, 0x42}, nullptr},
    {"codemenu=2", nullptr, {0x02, 0x00}, nullptr},
    {"codemenu=123456", nullptr, {0x12, 0x34}, nullptr},
    {"codemenu=12345", nullptr, {0x01, 0x23}, nullptr},
};

TEST_F(MapSections, CommandSetsTheOpcodes) {
  for (const auto &c : kCommands) {
    SCOPED_TRACE(c.line);
    model.marks = Marks{};
    const auto report = load(crlf({"[command]", c.line}));
    if (c.member) {
      EXPECT_EQ(model.marks.*c.member, c.expected[0]);
    } else {
      EXPECT_EQ(model.marks.codemenuMark, c.expected);
    }
    ASSERT_EQ(report.skipped.size(), c.reason ? 1u : 0u);
    if (c.reason) {
      EXPECT_EQ(report.skipped[0].text, c.reason);
    }
  }
}

struct BoundsCase {
  const char *line;
  std::int32_t start;
  std::int32_t end;
};

TEST_F(MapSections, FreeTextKeywordAndNumericForms) {
  fw.textCount = 1000;
  // With 1000 texts the keyword form starts at 1001. Its end is 1000 times the factor if that lies
  // above the start, as 1500 does for 1.5; otherwise it is start plus 5, which gives 1006. In the
  // numeric form a second hyphen ends the number, and an end that is no number reads as 0.
  const BoundsCase cases[] = {
      {"end-end*2", 1001, 2000},
      {"END-End*1", 1001, 1006}, // 1000 is not above 1001
      {"end", 1001, 1006},       // an earlier end does not survive the keyword form
      {"end-end*1.5", 1001, 1500},
      {"end-3000", 1001, 1006}, // a numeric end has no meaning in the keyword form
      {"0x1000-0x2000", 0x1000, 0x2000},
      {"4096 - 8192-99", 4096, 8192},
      {"5000-end*2", 5000, 0},
      {"0x1000=0x2000", 0x1000, 77}, // no hyphen: the start only
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    model.freeTextStart = 0;
    // A marker that no case computes, so it remains visible when a line sets the start only.
    model.freeTextEnd = 77;
    const auto report = load(crlf({"[freetext]", c.line}));
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(model.freeTextStart, c.start);
    EXPECT_EQ(model.freeTextEnd, c.end);
  }
}

TEST_F(MapSections, FreeTextLastLineWinsAndOverflowSkips) {
  fw.textCount = 1000;
  const auto report =
      load(crlf({"[freetext]", "0x10-0x20", "[freetext]", "0x30-0x40", "0x50-0x123456789"}));
  EXPECT_EQ(model.freeTextStart, 0x30);
  EXPECT_EQ(model.freeTextEnd, 0x40);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].text, "число не помещается в 32 бита");
}

// An entry line switches the inside placement on even if it holds no number: "nonsense" sets the
// start to 0 and leaves the end alone. insideChecked is not touched by this.
TEST_F(MapSections, FreeMemLinesEnableInsidePlacement) {
  const struct {
    const char *line;
    std::int32_t start;
    std::int32_t end;
  } cases[] = {
      {"0x1F4000-0x1F8000", 0x1F4000, 0x1F8000},
      {"0x1000=0x2000", 0x1000, 5},
      {"nonsense", 0, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    model.insideEnabled = false;
    model.insideStart = 1;
    model.insideEnd = 5;
    load(crlf({"[freemem]", c.line}));
    EXPECT_TRUE(model.insideEnabled);
    EXPECT_FALSE(model.insideChecked);
    EXPECT_EQ(model.insideStart, c.start);
    EXPECT_EQ(model.insideEnd, c.end);
  }
  // Comments and blank lines are not entries, so a section holding nothing else leaves the
  // placement off.
  model.insideEnabled = false;
  load(crlf({"[freemem]", "; a comment is no entry", ""}));
  EXPECT_FALSE(model.insideEnabled);
}

TEST_F(MapSections, StructuralSkipsAreReported) {
  const auto report =
      load(crlf({"key=1", "[Keys] ", "k=1", "[keys]", "[addbin]", "x=1", "nothing"}));
  ASSERT_EQ(report.skipped.size(), 3u) << "the full load leaves [addbin] to its own pass";
  EXPECT_EQ(report.skipped[0].text, "строка до первого заголовка раздела");
  EXPECT_EQ(report.skipped[1].text, "неизвестный раздел");
  EXPECT_EQ(report.skipped[2].text, "строка неизвестного раздела");
  EXPECT_TRUE(model.lmenu.empty());
}

TEST_F(MapSections, CheckMapListsEverySkippedLineInOrder) {
  const auto skipped =
      checkMap(crlf({"[AddBin]", "no equals", "f.bin=1A0000", "g.bin=80000000", "[keys]", "a=0",
                     "b=1", "b=2", "[menu]", " x=3", "[freetext]", "end-end*2"}),
               1000);
  const std::vector<std::pair<int, std::string>> expected = {
      {2, "нет знака «=»"},
      {4, "смещение выходит за пределы 256 МБ"},
      {6, "число не больше 0"},
      {8, "такой узел уже есть"},
      {10, "отступ без предыдущего пункта меню"},
  };
  ASSERT_EQ(skipped.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(skipped[i].line, expected[i].first);
    EXPECT_EQ(skipped[i].text, expected[i].second);
  }
}

} // namespace
