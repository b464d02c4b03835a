// The demonstration image must open, list its languages and lead every key to the menu or
// command meant for it through the same searches the editor and the analysis use.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/bytes.h"
#include "core/version.h"
#include "menus/records.h"
#include "output/texttables.h"
#include "sample/layout.h"
#include "sample/sample.h"
#include "text/cp1251.h"
#include "text/languages.h"

using namespace tirvol;
using namespace tirvol::sample;

namespace {

std::vector<std::uint8_t> hex(std::string_view h) { return hexToBytes(h); }

// The cast only changes the type longToBytes takes: an address above 0x7FFFFFFF keeps its bits.
// The tests search the image for these four bytes to find where an address is stored.
std::vector<std::uint8_t> be32(std::uint32_t v) {
  const auto b = longToBytes(static_cast<std::int32_t>(v));
  return {b.begin(), b.end()};
}

// Counts bytes, not digits: zeros(12) is 24 characters, which hex() turns into 12 zero bytes.
std::string zeros(int n) { return std::string(static_cast<std::size_t>(2 * n), '0'); }

// One image is built for the whole suite, and the searches store their results in the same
// Firmware, so state carries over from test to test. Each test that needs langPtr or the texts
// therefore runs findStrings, and load where required, itself; that keeps it able to run alone or
// in any order.
class SampleImage : public testing::Test {
protected:
  static void SetUpTestSuite() {
    fw_ = std::make_unique<Firmware>();
    fw_->bin = makeSampleImage();
  }
  static void TearDownTestSuite() { fw_.reset(); }

  static Firmware &fw() { return *fw_; }
  static ByteView bin() { return fw_->bin; }

  // Loads the language at list position i (after findStrings).
  static void load(std::size_t i) {
    // Replaces the texts of the language loaded before. The last listed language has a negative
    // count, so i must stay below kListedCount - 1.
    loadLanguage(fw(), fw().langPtr[i], languageTextCount(fw(), i));
  }

private:
  static inline std::unique_ptr<Firmware> fw_;
};

TEST_F(SampleImage, IdentifiesItsVersion) {
  EXPECT_EQ(sampleVersion(), "X100_DEMO_0521");
  EXPECT_EQ(findVersion(fw()), sampleVersion());
}

TEST_F(SampleImage, ListsFiveLanguagesWithRussianAsTheDefault) {
  ASSERT_TRUE(findLanguages(fw()));
  ASSERT_TRUE(findStrings(fw()));
  EXPECT_EQ(fw().textTablePos, static_cast<std::int32_t>(kStringHeader));
  EXPECT_EQ(fw().textCount, kTextCount);
  // The final 0 ends the list, while the leading 0 is a real entry, Deutsch. Number 2 is absent,
  // so from there on list positions and language numbers differ.
  EXPECT_EQ(fw().langList, (std::vector<std::int32_t>{0, 1, 3, 4, 5, 0}));
  const char *names[] = {"Deutsch", "English", "Nederlands", "Русский", "Polski"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(i);
    // A wrong list above does not stop the test, so a bad entry can get here; the remainder keeps
    // the index under 50.
    EXPECT_EQ(fw().langNames[static_cast<std::size_t>(fw().langList[i]) % 50], w1251(names[i]));
  }
  EXPECT_EQ(fw().langNames[2], "Italiano"); // named but not listed
  EXPECT_TRUE(fw().langNames[6].empty());
  // The opening default is b3 (more than three entries).
  EXPECT_GT(fw().langList.size(), 3u);
  // Position 3 holds language number 4, and langNames is indexed by the number: langList[3] = 4
  // gives Русский.
  EXPECT_EQ(fw().langNames[static_cast<std::size_t>(fw().langList[3])], w1251("Русский"));
}

TEST_F(SampleImage, EveryListedLanguageButTheLastLoadsItsOwnTexts) {
  ASSERT_TRUE(findStrings(fw()));
  const Plan &p = plan();
  // Texts above the count are free for new menus: the firmware's own must not reach them.
  ASSERT_EQ(p.texts.size(), static_cast<std::size_t>(kTextCount));
  for (std::size_t i = 0; i + 1 < kListedCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(languageTextCount(fw(), i), kTextTableSize / 4);
    load(i);
    // The list has one element more than the count asked for. The loops below cover them all: the
    // planned texts first, then every number from kTextCount up, the extra one included, which
    // must be empty.
    ASSERT_EQ(fw().texts.size(), kTextTableSize / 4 + 1);
    for (std::size_t j = 0; j < p.texts.size(); ++j)
      ASSERT_EQ(fw().texts[j], w1251(textFor(p.texts[j], i))) << "text " << j;
    for (std::size_t j = p.texts.size(); j < fw().texts.size(); ++j)
      ASSERT_TRUE(fw().texts[j].empty()) << "text " << j;
    EXPECT_EQ(fw().texts[0], "*ERROR*");
  }
  // Polski is followed by the list terminator (tag 0): it cannot be loaded.
  EXPECT_LT(languageTextCount(fw(), kListedCount - 1), 0);
}

// Packed, the tables hold exactly the firmware's texts, back to back, and the text bytes
// follow the last one: the same texts, no spare numbers, every other byte as in the roomy
// image outside the tables and texts.
TEST(PackedSample, TablesHoldExactlyTheirTexts) {
  // A Firmware of its own, because the packed image has other table addresses than the one the
  // fixture shares.
  Firmware fw;
  fw.bin = makeSampleImage(kSampleDefaultSize, SampleVersion::First, SampleTables::Packed);
  ASSERT_TRUE(findStrings(fw));
  const Plan &p = plan();
  for (std::size_t i = 0; i + 1 < kListedCount; ++i) {
    SCOPED_TRACE(i);
    // With four bytes to a pointer and no gaps, table i starts i full tables after the first: the
    // third (i = 2) lies 8 * kTextCount bytes above kTextTables.
    EXPECT_EQ(fw.langPtr[i], static_cast<std::int32_t>(kTextTables + 4 * kTextCount * i));
    ASSERT_EQ(textCountForReading(fw, i), kTextCount);
    loadLanguage(fw, fw.langPtr[i], kTextCount);
    for (std::size_t j = 0; j < p.texts.size(); ++j)
      ASSERT_EQ(fw.texts[j], w1251(textFor(p.texts[j], i))) << "text " << j;
  }
  // The last table ends where the first text begins.
  const auto last = kListedCount - 1;
  EXPECT_EQ(textTableEndForSaving(fw, last), fw.langPtr[last] + 4 * kTextCount);
  const auto roomy = makeSampleImage();
  // Below the tables only the language pointer table's entries differ.
  EXPECT_TRUE(std::equal(roomy.begin(), roomy.begin() + kLanguageTable, fw.bin.begin()));
  // First byte after the language pointer table. The comparisons leave out just two stretches,
  // that table and everything from kTextTables to kTextBytesEnd, since packing moves what is in
  // them.
  const auto q = kLanguageTable + 4 * kListedCount;
  EXPECT_TRUE(std::equal(roomy.begin() + q, roomy.begin() + kTextTables, fw.bin.begin() + q));
  EXPECT_TRUE(
      std::equal(roomy.begin() + kTextBytesEnd, roomy.end(), fw.bin.begin() + kTextBytesEnd));
}

TEST_F(SampleImage, RussianTextsAreCyrillic) {
  ASSERT_TRUE(findStrings(fw()));
  // A list position, not a language number: 3 is Русский here, whereas langNames[3] is Nederlands.
  load(3);
  const auto &t = fw().texts;
  EXPECT_NE(std::find(t.begin(), t.end(), w1251("Телефонная книга")), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), w1251("Новое сообщение")), t.end());
  EXPECT_EQ(t[1], w1251("Да"));
  EXPECT_EQ(t[kTextCount - 1], w1251("Текст 299"));
}

TEST_F(SampleImage, NewTextSlotsLieInsideTheLanguagesOwnTable) {
  ASSERT_TRUE(findStrings(fw()));
  // Texts the encoder adds are numbered textCount + 1 .. 2 * textCount; the slot of text j
  // is langPtr + 4 * j and must stay below the next language's table.
  EXPECT_GE(std::int64_t{kTextTableSize / 4}, 2 * std::int64_t{kTextCount} + 16);
  for (std::size_t i = 0; i < kListedCount; ++i) {
    SCOPED_TRACE(i);
    const std::int64_t table = fw().langPtr[i];
    const std::int64_t next = i + 1 < kListedCount ? fw().langPtr[i + 1] : table + kTextTableSize;
    // The last + 4 takes in the slot itself. If the count were 300, the highest new number would
    // be 600, its slot would fill bytes 2400 to 2403 of the table, and the next table could start
    // at 2404 at the earliest.
    EXPECT_LE(table + 4 * (2 * std::int64_t{kTextCount}) + 4, next);
  }
}

struct KeyCase {
  const char *key;
  std::uint32_t slot;
  const char *title; // Russian title of a decoded menu; "" for the untitled main menu;
                     // nullptr for a command
  std::uint32_t command;
};

TEST_F(SampleImage, EveryKeySlotLeadsToItsMenuOrCommand) {
  ASSERT_TRUE(findStrings(fw()));
  // The expected titles are Russian, so the texts must come from list position 3.
  load(3);
  const KeyCase cases[] = {
      {"вверх", kSlotUp, nullptr, kCalendar},
      {"c", kSlotC, "Напоминания", 0},
      {"вниз", kSlotDown, "Java", 0},
      {"i", kSlotI, nullptr, kWapBrowser},
      {"влево", kSlotLeft, "Сообщения", 0},
      {"вправо", kSlotRight, "Мелодии", 0},
      {"п.софт", kSlotSoftRight, nullptr, kPhoneMenus},
      {"л.софт", kSlotSoftLeft, "", 0},
  };
  const Marks marks;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    const auto target = readBE32(bin(), c.slot);
    ASSERT_TRUE(target);
    std::int32_t running = 0;
    const auto menu = decodeMenu(bin(), *target, marks, running);
    // Must come before any use of *c.title, which is null for a command. A command's slot holds
    // the command's own address, and decoding there must not yield a menu.
    if (!c.title) {
      EXPECT_EQ(static_cast<std::uint32_t>(*target), c.command);
      EXPECT_FALSE(menu.isMenu);
      continue;
    }
    ASSERT_TRUE(menu.isMenu);
    ASSERT_GE(menu.items.size(), 3u);
    for (const auto &item : menu.items) {
      // Stops the test before the index below can run past the texts; a negative number turns into
      // a huge one in the cast and fails here too.
      ASSERT_LT(static_cast<std::size_t>(item.textNumber), fw().texts.size());
      EXPECT_FALSE(fw().texts[static_cast<std::size_t>(item.textNumber)].empty());
    }
    if (*c.title == '\0') {
      EXPECT_EQ(static_cast<std::uint32_t>(*target), kMainMenu);
      EXPECT_FALSE(menu.title);
      EXPECT_GE(menu.items.size(), 8u);
      EXPECT_LE(menu.items.size(), 12u);
      EXPECT_EQ(fw().texts[static_cast<std::size_t>(menu.items[0].textNumber)],
                w1251("Телефонная книга"));
    } else {
      ASSERT_TRUE(menu.title);
      EXPECT_EQ(fw().texts[static_cast<std::size_t>(*menu.title)], w1251(c.title));
    }
  }
}

// Each pattern must match first at its own table, and the first copy of that table's address in
// the image must be the key slot. An earlier chance match of either would lead a search that takes
// the first hit to the wrong place.
TEST_F(SampleImage, KeyTablePatternsAndBasesAreFoundFirstWhereIntended) {
  struct Table {
    const char *name;
    std::vector<std::uint8_t> pattern;
    // Negative when the pattern starts above the base. The calendar pattern begins 96 bytes, six
    // 16-byte rows, into its table; the -1 patterns skip the table's first byte and start with the
    // 15 zeros after it.
    std::int64_t baseFromMatch; // base = match + this
    std::uint32_t base;
    std::uint32_t slot;
  };
  const Table tables[] = {
      {"calendar", hex("1C12003F" + zeros(12) + "1C120055" + zeros(12) + "96" + zeros(15)), -96,
       kCalendar, kSlotUp},
      {"wap", hex(zeros(15) + "1D0F00000002000000"), -1, kWapBrowser, kSlotI},
      {"phone menus", hex("61" + zeros(15) + "1D0500020001000000"), 0, kPhoneMenus, kSlotSoftRight},
      {"main menu", hex(zeros(15) + "61" + zeros(15) + "6017"), -1, kMainMenu, kSlotSoftLeft},
  };
  // Pattern lengths in bytes, in the order of the rows above, to catch a miscounted zeros(): the
  // main menu's is 15 + 1 + 15 + 2 = 33.
  const std::size_t sizes[] = {48, 24, 25, 33};
  for (std::size_t t = 0; t < std::size(tables); ++t) {
    const auto &table = tables[t];
    SCOPED_TRACE(table.name);
    ASSERT_EQ(table.pattern.size(), sizes[t]);
    const auto q = findBytes(bin(), table.pattern);
    ASSERT_TRUE(q);
    EXPECT_EQ(static_cast<std::int64_t>(*q) + table.baseFromMatch, table.base);
    EXPECT_EQ(findBytes(bin(), be32(table.base)), table.slot);
  }
}

TEST_F(SampleImage, StringHeaderIsTheFirstPointerToTheErrorText) {
  const auto s = findBytes(bin(), std::string_view("*ERROR*"));
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, kErrorText);
  EXPECT_FALSE(findBytes(bin(), std::string_view("*ERROR*"), *s + 1));
  const auto p = findBytes(bin(), be32(kErrorText));
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, kStringHeader);
  // Text 0 of the languages is this same error text, so their tables point to it as well; the
  // header is the first hit only while it lies below them.
  EXPECT_LT(*p, kTextTables);
}

TEST_F(SampleImage, OpenRecordsAreTheMenusAtSixteenByteBoundaries) {
  std::vector<std::uint8_t> open(16, 0);
  open[0] = 0xC8;
  std::vector<std::uint32_t> found;
  // Advances one byte at a time, so a match off the 16-byte grid would be found too and break the
  // comparison. Hits come in rising order, which means the plan must list its menus by rising
  // address.
  for (auto at = findBytes(bin(), open); at; at = findBytes(bin(), open, *at + 1))
    found.push_back(static_cast<std::uint32_t>(*at));
  std::vector<std::uint32_t> menus;
  for (const auto &m : plan().menus)
    menus.push_back(m.address);
  EXPECT_EQ(found, menus);
  for (const auto at : found)
    EXPECT_EQ(at % 16, 0u) << at;
}

TEST_F(SampleImage, HoldsAFreeZeroAreaAndNoAddedBlock) {
  EXPECT_EQ(kFreeStart % 16, 0u);
  EXPECT_EQ(kFreeEnd % 16, 0u);
  EXPECT_GE(kFreeEnd - kFreeStart, 64u * 1024);
  const auto first = bin().begin() + kFreeStart;
  EXPECT_TRUE(std::all_of(first, bin().begin() + kFreeEnd, [](auto b) { return b == 0; }));
  // Non-zero bytes on both sides pin the area's limits: the run of zeros is exactly kFreeStart to
  // kFreeEnd.
  EXPECT_NE(bin()[kFreeStart - 1], 0);
  EXPECT_NE(bin()[kFreeEnd], 0);
  EXPECT_FALSE(findBytes(bin(), hex("4D424C4B00")));
}

TEST_F(SampleImage, DataEndsOnABoundaryWithErasedFlashAbove) {
  ASSERT_EQ(bin().size(), kSampleDefaultSize);
  EXPECT_EQ(kContentEnd % 16, 0u);
  // Content ending in 0xFF would blend into the fill, and the end of the data could no longer be
  // told from the bytes.
  EXPECT_NE(bin()[kContentEnd - 1], 0xFF);
  EXPECT_TRUE(
      std::all_of(bin().begin() + kContentEnd, bin().end(), [](auto b) { return b == 0xFF; }));
}

TEST(SampleImageSize, SameBytesForTheSameSizeAndOnlyTheFillGrows) {
  const auto base = makeSampleImage();
  EXPECT_EQ(makeSampleImage(), base);

  // An odd excess, 4099 bytes, shows that the size is taken as asked and not rounded to a 16-byte
  // boundary.
  const auto bigger = makeSampleImage(kSampleDefaultSize + 4096 + 3);
  ASSERT_EQ(bigger.size(), kSampleDefaultSize + 4096 + 3);
  EXPECT_TRUE(std::equal(base.begin(), base.end(), bigger.begin()));
  EXPECT_TRUE(std::all_of(bigger.begin() + kSampleDefaultSize, bigger.end(),
                          [](auto b) { return b == 0xFF; }));

  // Sizes too small for the content, down to one byte short, are raised to kContentEnd: nothing is
  // cut off and no fill is added.
  for (const std::size_t small : {std::size_t{0}, std::size_t{kContentEnd - 1}}) {
    SCOPED_TRACE(small);
    const auto raised = makeSampleImage(small);
    ASSERT_EQ(raised.size(), kContentEnd);
    EXPECT_TRUE(std::equal(raised.begin(), raised.end(), base.begin()));
  }
}

} // namespace
