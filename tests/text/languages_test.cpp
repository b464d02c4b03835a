#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "LanguageImage.h"
#include "core/bytes.h"
#include "text/cp1251.h"
#include "text/languages.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {
// Replaces the image only; results of an earlier search in the same Firmware stay as they were.
void load(Firmware &fw, std::vector<std::uint8_t> bin) { fw.bin = std::move(bin); }
} // namespace

TEST(FindLanguages, ReadsNamesFromTheGermanEntry) {
  Firmware fw;
  LanguageRecipe recipe;
  recipe.names = {"Deutsch", "English", "Русский"};
  load(fw, makeLanguageImage(recipe).bin);
  ASSERT_TRUE(findLanguages(fw));
  EXPECT_EQ(fw.langNames[0], "Deutsch");
  EXPECT_EQ(fw.langNames[1], "English");
  EXPECT_EQ(fw.langNames[2], w1251("Русский"));
  EXPECT_EQ(fw.langNames[3], "");
}

TEST(FindLanguages, EntriesBeforeGermanAreNotReadAndZerosJoin) {
  Firmware fw;
  // Room for ten entries of 40 bytes. German sits in the second, yet its name must land in slot 0.
  ImageBuilder b(400, 0);
  b.text(0, "Francais"); // an entry before the German one
  b.text(40, "Deutsch");
  // "Eng" fills 80 to 82 and "lish" starts at 84, so byte 83 keeps the zero fill and splits the
  // name.
  b.text(80, "Eng", false).text(84, "lish"); // a zero inside the name
  load(fw, b.build());
  ASSERT_TRUE(findLanguages(fw));
  EXPECT_EQ(fw.langNames[0], "Deutsch");
  EXPECT_EQ(fw.langNames[1], "English");
}

TEST(FindLanguages, ReadsAtMostFiftyAndStopsAtTheImageEnd) {
  Firmware fw;
  ImageBuilder b(40 * 60, 0);
  b.text(0, "Deutsch");
  for (int n = 1; n < 60; ++n)
    b.text(40 * static_cast<std::size_t>(n), "L" + std::to_string(n));
  load(fw, b.build());
  ASSERT_TRUE(findLanguages(fw));
  // The entry at 49 * 40 = 1960 is the fiftieth and last one read; the image holds ten more that
  // must be ignored.
  EXPECT_EQ(fw.langNames[49], "L49");
  EXPECT_EQ(fw.langNames[50], "");

  // A table that runs into the end: the whole entries before it are read.
  Firmware cut;
  // The second entry starts at 40 but the image ends before 80, so it is not whole and its name
  // stays empty.
  ImageBuilder c(0);
  c.fill(0, 40, 0).text(0, "Deutsch").text(40, "English", false);
  load(cut, c.build());
  ASSERT_TRUE(findLanguages(cut));
  EXPECT_EQ(cut.langNames[1], "");
}

// The return value is false, yet the names are still filled in, numbered from one: slot 50 carries
// number 51.
TEST(FindLanguages, DefaultNamesWhenThereIsNoTable) {
  Firmware fw;
  load(fw, std::vector<std::uint8_t>(100, 0x20));
  EXPECT_FALSE(findLanguages(fw));
  EXPECT_EQ(fw.langNames[0], w1251("Язык № 1"));
  EXPECT_EQ(fw.langNames[50], w1251("Язык № 51"));
}

TEST(FindStrings, FillsListsFromTheHeader) {
  Firmware fw;
  LanguageRecipe recipe;
  recipe.list = {0, 1, 2};
  recipe.textCount = 77;
  const auto image = makeLanguageImage(recipe);
  load(fw, image.bin);
  ASSERT_TRUE(findStrings(fw));
  EXPECT_EQ(fw.textTablePos, static_cast<std::int32_t>(image.header));
  EXPECT_EQ(fw.textCount, 77);
  // The 0 in first place is a language number and does not end the list; the last 0 is the closing
  // one, and langPtr has a matching 0 at its end.
  EXPECT_EQ(fw.langList, (std::vector<std::int32_t>{0, 1, 2, 0}));
  ASSERT_EQ(fw.langPtr.size(), 4u);
  EXPECT_EQ(fw.langPtr[0], static_cast<std::int32_t>(image.tables[0]));
  EXPECT_EQ(fw.langPtr[3], 0);
}

TEST(FindStrings, SingleLanguageList) {
  Firmware fw;
  LanguageRecipe recipe;
  recipe.list = {5};
  const auto image = makeLanguageImage(recipe);
  load(fw, image.bin);
  ASSERT_TRUE(findStrings(fw));
  EXPECT_EQ(fw.langList, (std::vector<std::int32_t>{5, 0}));
  EXPECT_EQ(fw.langPtr, (std::vector<std::int32_t>{static_cast<std::int32_t>(image.tables[0]), 0}));
}

TEST(FindStrings, UnalignedHeaderIsAccepted) {
  Firmware fw;
  ImageBuilder b(0x200, 0x11);
  b.text(0x10, "*ERROR*");
  b.be32(0x41, 0x10); // P at an odd offset
  // Relative to P at 0x41, the word at +8 leads to the pointer table at 0x100 and the word at +60
  // to the language list at 0x180, where the bytes 7, 0 give one language.
  b.be32(0x41 - 4, 3).be32(0x41 + 8, 0x100).be32(0x41 + 60, 0x180);
  b.bytes(0x180, {7, 0});
  b.be32(0x100, 0x150);
  load(fw, b.build());
  ASSERT_TRUE(findStrings(fw));
  EXPECT_EQ(fw.textTablePos, 0x41);
  EXPECT_EQ(fw.langList, (std::vector<std::int32_t>{7, 0}));
}

TEST(FindStrings, NotFoundCases) {
  {
    Firmware fw;
    load(fw, std::vector<std::uint8_t>(64, 0));
    EXPECT_FALSE(findStrings(fw));
    // The two failures differ: without the text the position is 0, while a text that no word
    // points to gives -1.
    EXPECT_EQ(fw.textTablePos, 0);
  }
  {
    SCOPED_TRACE("*ERROR* never pointed to");
    Firmware fw;
    ImageBuilder b(64, 0);
    // The position matters, since unaligned words count as pointers. The three zeros before the
    // text and its first byte, 0x2A, read as 0x2A; text placed at that offset would point to
    // itself.
    b.text(0x21, "*ERROR*");
    load(fw, b.build());
    EXPECT_FALSE(findStrings(fw));
    EXPECT_EQ(fw.textTablePos, -1);
  }
  // Q and L are the words at +8 and +60 from P, which is at 0x40 here. Each row breaks one of them
  // in an image of 0x200 bytes, and langList must be left empty after the failure.
  const struct {
    const char *name;
    std::uint32_t Q, L;
    bool zeroAfterList;
  } broken[] = {
      {"list beyond the end", 0x100, 0xFFFFFF, true},
      {"no zero after the list", 0x100, 0x1F0, false},
      {"pointer table beyond the end", 0x7FFFFFF0, 0x180, true},
  };
  for (const auto &row : broken) {
    SCOPED_TRACE(row.name);
    Firmware fw;
    ImageBuilder b(0x200, 0x11);
    b.text(0x10, "*ERROR*").be32(0x40, 0x10).be32(0x3C, 3).be32(0x48, row.Q).be32(0x7C, row.L);
    b.bytes(0x180, {1, 2, row.zeroAfterList ? 0 : 3});
    // Fills the last 16 bytes, 0x1F0 to 0x1FF, with nonzero values, so a list starting at 0x1F0
    // meets the image end before a zero.
    b.fill(0x1F0, 16, 0x22);
    load(fw, b.build());
    EXPECT_FALSE(findStrings(fw));
    EXPECT_TRUE(fw.langList.empty());
  }
}

TEST(LoadLanguage, ReadsTextsUpToTheNextTable) {
  Firmware fw;
  LanguageRecipe recipe;
  recipe.list = {0, 1, 2};
  recipe.texts = {{"", "Menu", "Меню", ""}, {"", "Menue"}, {""}};
  const auto image = makeLanguageImage(recipe);
  load(fw, image.bin);
  ASSERT_TRUE(findStrings(fw));
  EXPECT_EQ(languageTextCount(fw, 0), 4);
  loadLanguage(fw, fw.langPtr[0], languageTextCount(fw, 0));
  // The count is the last index to read, so a count of 4 gives five entries, 0 to 4.
  ASSERT_EQ(fw.texts.size(), 5u);
  EXPECT_EQ(fw.texts[0], "*ERROR*");
  EXPECT_EQ(fw.texts[1], "Menu");
  EXPECT_EQ(fw.texts[2], w1251("Меню"));
  EXPECT_EQ(fw.texts[3], ""); // points at a zero byte
  EXPECT_EQ(fw.texts[4], "");
  EXPECT_EQ(fw.textPtr[4], readBE32(fw.bin, fw.langPtr[1])); // the next table's first pointer
}

TEST(LoadLanguage, NegativeCountAndBrokenPointers) {
  Firmware fw;
  ImageBuilder b(0x40, 0);
  b.fill(0, 1, 0x41); // the image does not start with a zero
  b.be32(0x10, 0x20).be32(0x14, 0x7FFFFFFF).be32(0x18, 0x3F).be32(0x1C, 0).text(0x20, "ok");
  b.fill(0x3F, 1, 0x41); // last byte, no zero after it
  load(fw, b.build());
  loadLanguage(fw, 0x10, -1);
  EXPECT_TRUE(fw.texts.empty());
  EXPECT_TRUE(fw.textPtr.empty());
  loadLanguage(fw, 0x10, 4);
  ASSERT_EQ(fw.texts.size(), 5u);
  EXPECT_EQ(fw.texts[0], "ok");
  EXPECT_EQ(fw.texts[1], ""); // outside the image
  EXPECT_EQ(fw.texts[2], ""); // no zero byte follows
  EXPECT_EQ(fw.texts[3], ""); // pointer 0: no text, whatever the image starts with
  // A count far beyond the image is cut at its end instead of allocating for it.
  loadLanguage(fw, 0, 500'000'000);
  EXPECT_LE(fw.texts.size(), 0x40u / 4);
}
