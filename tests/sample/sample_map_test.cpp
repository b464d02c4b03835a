// The demonstration map must be in the map writer's canonical form and agree with the
// image: every address it names holds what its name says.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/bytes.h"
#include "menus/records.h"
#include "sample/layout.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::sample;

namespace {

// "a\r\n\r\nb\r\n" gives "a", "" and "b", with from ending at 8, the size of the text. A tail
// without CR LF is reported as a failure and left out of the result.
std::vector<std::string> splitCrLf(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return lines;
}

// The entries of each section, by header.
std::map<std::string, std::vector<std::string>> sections(const std::vector<std::string> &lines) {
  // A header without entries gets no key here. Callers look sections up with operator[], which
  // then creates an empty list, so [AddBin] reads as empty and the map they hold cannot be const.
  std::map<std::string, std::vector<std::string>> out;
  std::string current;
  for (const auto &l : lines) {
    if (!l.empty() && l[0] == '[')
      current = l;
    else if (!l.empty())
      out[current].push_back(l);
  }
  return out;
}

struct Entry {
  std::string name; // Windows-1251, indentation kept
  std::uint32_t number = 0;
  std::string tag;
};

// Splits at the first '=' and the first comma after it: " Name=0x1F0,20,FF" gives the name "
// Name", the number 496 and the tag "20,FF". EXPECT is used because the fatal ASSERT macros need a
// function that returns void.
Entry parseEntry(const std::string &line) {
  Entry e;
  const auto eq = line.find('=');
  EXPECT_NE(eq, std::string::npos) << line;
  e.name = line.substr(0, eq);
  std::string rest = line.substr(eq + 1);
  const auto comma = rest.find(',');
  if (comma != std::string::npos) {
    e.tag = rest.substr(comma + 1);
    rest.resize(comma);
  }
  // rfind with position 0 can match only at the start, so this is a prefix test; the two
  // characters are then cut off before the digits are read.
  EXPECT_EQ(rest.rfind("0x", 0), 0u) << line;
  e.number = static_cast<std::uint32_t>(std::stoul(rest.substr(2), nullptr, 16));
  return e;
}

// Image and map are made once for the suite, and the tests only read them, so their order does not
// matter.
class SampleMap : public testing::Test {
protected:
  static void SetUpTestSuite() {
    bin_ = makeSampleImage();
    lines_ = splitCrLf(makeSampleMap());
  }
  static inline std::vector<std::uint8_t> bin_;
  static inline std::vector<std::string> lines_;
};

TEST_F(SampleMap, EveryLineEndsWithCrLfAndNoEmptyLineEndsTheFile) {
  const std::string text = makeSampleMap();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // The index is tested first: at i = 0 the expression i - 1 would wrap around.
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
    }
  }
  ASSERT_FALSE(lines_.empty());
  EXPECT_FALSE(lines_.back().empty());
  // A second call must give the same bytes.
  EXPECT_EQ(text, makeSampleMap());
}

TEST_F(SampleMap, SectionsComeInTheWritersOrderEachFollowedByAnEmptyLine) {
  std::vector<std::string> headers;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!lines_[i].empty() && lines_[i][0] == '[') {
      headers.push_back(lines_[i]);
      // The first header has no line before it. Looking backwards from each later header checks
      // the empty line that closes the section above.
      if (i > 0) {
        EXPECT_TRUE(lines_[i - 1].empty()) << lines_[i];
      }
    }
  EXPECT_EQ(headers, (std::vector<std::string>{"[Command]", "[AddBin]", "[freemem]", "[freetext]",
                                               "[menu]", "[add]", "[keys]"}));
  const std::vector<std::string> command(lines_.begin(), lines_.begin() + 11);
  EXPECT_EQ(command, (std::vector<std::string>{"[Command]", "init=C8", "title=A9", "menu=60",
                                               "first=51", "next=52", "ends=53", "retmenu=4D",
                                               "code=A", "codetitle=2", "codemenu=242"}));
  auto s = sections(lines_);
  EXPECT_TRUE(s["[AddBin]"].empty());
  EXPECT_EQ(s["[freetext]"], std::vector<std::string>{"end-end*2"});
}

TEST_F(SampleMap, FreeMemNamesTheZeroArea) {
  auto s = sections(lines_);
  ASSERT_EQ(s["[freemem]"].size(), 1u);
  const std::string &range = s["[freemem]"][0];
  // In "0x100-0x200" dash is 5: the start is the dash - 2 = 3 digits from position 2, and the end
  // begins at dash + 3 = 8, behind "-0x".
  const auto dash = range.find("-0x");
  ASSERT_EQ(range.rfind("0x", 0), 0u);
  ASSERT_NE(dash, std::string::npos);
  const auto start = std::stoul(range.substr(2, dash - 2), nullptr, 16);
  const auto end = std::stoul(range.substr(dash + 3), nullptr, 16);
  EXPECT_EQ(start, kFreeStart);
  EXPECT_EQ(end, kFreeEnd);
  EXPECT_TRUE(std::all_of(bin_.begin() + static_cast<std::ptrdiff_t>(start),
                          bin_.begin() + static_cast<std::ptrdiff_t>(end),
                          [](auto b) { return b == 0; }));
}

TEST_F(SampleMap, MenuEntriesAreTheMainMenusSubmenusNestedByIndentation) {
  auto s = sections(lines_);
  const auto &entries = s["[menu]"];
  ASSERT_FALSE(entries.empty());
  const Marks marks;
  // Holds the latest entry of depth 0. An indented line is checked against it, so the entries must
  // be handled in file order.
  std::uint32_t parent = 0;
  std::int32_t running = 0;
  const auto mainMenu = decodeMenu(bin_, kMainMenu, marks, running);
  for (const auto &line : entries) {
    SCOPED_TRACE(cp1251ToUtf8(line));
    const Entry e = parseEntry(line);
    const auto depth = e.name.find_first_not_of(' ');
    // A name that is empty or all spaces gives npos, which fails here before substr is called with
    // it.
    ASSERT_LE(depth, 1u);
    const std::string name = e.name.substr(depth);
    const auto menu = decodeMenu(bin_, e.number, marks, running);
    ASSERT_TRUE(menu.isMenu);
    ASSERT_TRUE(menu.title);
    // The title's text in the Russian table is the entry's name.
    const auto title = plan().texts.at(*menu.title).ru;
    EXPECT_EQ(name, w1251(title));
    // Depth 0: an item of the main menu; depth 1: an item of the entry above it.
    const auto &owner =
        depth == 0 ? mainMenu.items : decodeMenu(bin_, parent, marks, running).items;
    EXPECT_TRUE(std::any_of(owner.begin(), owner.end(),
                            [&](const auto &item) { return item.target == e.number; }));
    if (depth == 0)
      parent = e.number;
    // Neither the main menu nor the menus behind the keys are listed: they are decoded.
    for (const auto keyMenu :
         {kMainMenu, plan().menuC, plan().menuDown, plan().menuLeft, plan().menuRight})
      EXPECT_NE(e.number, keyMenu);
  }
}

TEST_F(SampleMap, AddListsTheKeyTableCommandsAndAPatchInsideTheImage) {
  auto s = sections(lines_);
  // Keyed by the whole name in Windows-1251, hence the w1251 calls in the lookups. A name absent
  // from the map yields an Entry with number 0 and an empty tag instead of an exception.
  std::map<std::string, Entry> add;
  for (const auto &line : s["[add]"]) {
    const Entry e = parseEntry(line);
    add[e.name] = e;
    SCOPED_TRACE(cp1251ToUtf8(line));
    const auto first = byteAt(bin_, e.number);
    ASSERT_TRUE(first);
    EXPECT_NE(*first, 0xC8) << "a command, not a menu";
    EXPECT_NE(e.number, kMainMenu);
  }
  EXPECT_EQ(add[w1251("Календарь")].number, kCalendar);
  EXPECT_EQ(add[w1251("Wap браузер")].number, kWapBrowser);
  EXPECT_EQ(add[w1251("Меню телефонов")].number, kPhoneMenus);

  // This entry's tag has two hex fields, an offset and the patch bytes. parseEntry cuts at the
  // first comma only, so both arrive together and are split here.
  const Entry &torch = add[w1251("Фонарик")];
  ASSERT_FALSE(torch.tag.empty());
  const auto comma = torch.tag.find(',');
  ASSERT_NE(comma, std::string::npos);
  const std::string offsetHex = torch.tag.substr(0, comma);
  const std::string bytesHex = torch.tag.substr(comma + 1);
  // Both fields are checked before conversion, because stoul accepts trailing characters that are
  // not digits.
  ASSERT_TRUE(isHexText(offsetHex));
  ASSERT_TRUE(isHexText(bytesHex));
  const auto offset = std::stoul(offsetHex, nullptr, 16);
  const auto bytes = hexToBytes(bytesHex);
  // Must come before the comparison below, which reads bytes.size() bytes of the image from offset
  // without a check of its own.
  ASSERT_TRUE(inRange(bin_.size(), static_cast<std::int64_t>(offset),
                      static_cast<std::int64_t>(bytes.size())));
  // The patch changes the image: the torch is switched off until it is applied.
  EXPECT_FALSE(std::equal(bytes.begin(), bytes.end(), bin_.begin() + offset));
}

TEST_F(SampleMap, KeysNameTheEightSlotsInOrder) {
  auto s = sections(lines_);
  const std::pair<const char *, std::uint32_t> expected[] = {
      {"вверх", kSlotUp},         {"c", kSlotC},
      {"вниз", kSlotDown},        {"i", kSlotI},
      {"влево", kSlotLeft},       {"вправо", kSlotRight},
      {"п.софт", kSlotSoftRight}, {"л.софт", kSlotSoftLeft},
  };
  const auto &keys = s["[keys]"];
  // Fatal on purpose: the loop uses the same index for both lists, and a longer section would run
  // past the expected pairs.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    const Entry e = parseEntry(keys[i]);
    EXPECT_EQ(e.name, w1251(expected[i].first));
    EXPECT_EQ(e.number, expected[i].second);
    EXPECT_TRUE(e.tag.empty());
  }
  // [keys] is the last section.
  EXPECT_EQ(lines_.back(), keys.back());
}

} // namespace
