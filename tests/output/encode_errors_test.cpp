/*
 * Feeds the encoder keys, patch lists, text tables and areas it cannot write, and checks that the
 * image changes only where it may and that each refusal is reported in the wording the user sees.
 * The pattern is the same nearly throughout: build an EncodeWorld, spoil one setting, copy the
 * image, save, then compare the image and the warnings. Whole images are compared where nothing
 * may be written, so a stray byte anywhere fails the test. The messages are compared as text, so
 * rewording one in the encoder means changing it here too.
 */
#include <gtest/gtest.h>

#include "encode_fixture.h"
#include "output/encode.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

bool anyContains(const EncodeReport &report, const std::string &needle) {
  for (const auto &t : report.warnings)
    if (t.find(needle) != std::string::npos)
      return true;
  return false;
}

TEST(EncodeErrors, KeySlotsOutsideTheImageAreSkippedAndReported) {
  // A slot takes a four-byte pointer, so kSize - 2 is outside too: its last two bytes would fall
  // past the end. The negative slot is reported as unsigned hex, FFFFFFFC.
  const std::int32_t slots[] = {0x7FFFFFF0, -4, kSize - 2, kSize};
  for (const std::int32_t slot : slots) {
    // One item makes the key point straight at it, two need a menu with texts. Both ways must
    // check the slot before writing anything, the patch list included.
    for (const int items : {1, 2}) {
      SCOPED_TRACE(std::to_string(slot) + " / " + std::to_string(items));
      EncodeWorld w;
      std::vector<Item> list = {{"m4096", "a", std::string("1A2B,0102")}, {"m8192", "b"}};
      list.resize(static_cast<std::size_t>(items));
      w.key("вверх", "вверх > Т", slot, list);
      const Bytes before = w.fw.bin.copy();
      w.save();
      EXPECT_EQ(w.fw.bin, before); // no patch list, no texts, no block
      ASSERT_EQ(w.report.warnings.size(), 1u);
      EXPECT_EQ(w.report.warnings[0], "Слот кнопки «вверх > Т» 0x" +
                                          hexUpper(static_cast<std::uint32_t>(slot)) +
                                          " вне образа — кнопка пропущена.");
    }
  }
}

TEST(EncodeErrors, PatchListPairsThatCannotBeWrittenAreSkippedAndReported) {
  struct Case {
    const char *list;
    std::vector<std::pair<std::int32_t, Bytes>> written;
    const char *message; // "" for none
  };
  // A list is pairs of hex address and hex bytes. An odd digit count is filled with a zero on the
  // right, so ABC becomes AB C0. 13FFFF holds one byte but not two, and then neither is written.
  // 100000000 does not fit 32 bits and must not wrap round to address 0. A bad pair costs only
  // itself: after 1A2G the pair 40,02 is still applied.
  const Case cases[] = {
      {"1A2B,0102", {{0x1A2B, {1, 2}}}, ""},
      {"0001A2B,01,30,ABC", {{0x1A2B, {1}}, {0x30, {0xAB, 0xC0}}}, ""},
      {"1A2B,0102,", {{0x1A2B, {1, 2}}}, ""},
      {"FFFFFF,0102", {}, "адрес 0xFFFFFF вне образа — правка пропущена."},
      {"13FFFF,0102", {}, "адрес 0x13FFFF вне образа — правка пропущена."},
      {"100000000,01", {}, "адрес 0x100000000 вне образа — правка пропущена."},
      {"1A2G,01,40,02", {{0x40, {2}}}, "пара «1A2G,01» — не шестнадцатеричные цифры"},
      {"40,0x02", {}, "пара «40,0x02» — не шестнадцатеричные цифры"},
      {",01", {}, "пара «,01» — не шестнадцатеричные цифры"},
      {"1A2B,0102,33", {{0x1A2B, {1, 2}}}, "поле «33» без байтов — пропущено."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.list);
    EncodeWorld w;
    w.key("вверх", "вверх", kSlot, {{"m4096", "Игры", std::string(c.list)}});
    Bytes expected = w.fw.bin.copy();
    for (const auto &[pos, bytes] : c.written)
      std::copy(bytes.begin(), bytes.end(), expected.begin() + pos);
    // The number in the item key "m4096" is what ends up in the slot, whatever becomes of the
    // patch list.
    const Bytes target = be(4096);
    std::copy(target.begin(), target.end(), expected.begin() + kSlot);
    w.save();
    EXPECT_EQ(w.fw.bin, expected); // the key still points at its item
    if (*c.message == '\0') {
      EXPECT_TRUE(w.report.warnings.empty());
    } else {
      ASSERT_EQ(w.report.warnings.size(), 1u);
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(w.report.warnings[0].rfind("Список правок пункта «Игры»: ", 0), 0u);
      EXPECT_TRUE(anyContains(w.report, c.message)) << w.report.warnings[0];
    }
  }
}

TEST(EncodeErrors, KeysWithoutItemsAndEmptyTreesLeaveTheImageAlone) {
  EncodeWorld w;
  w.key("вверх", "вверх > Т", kSlot, {});
  const Bytes before = w.fw.bin.copy();
  w.save();
  EXPECT_EQ(w.fw.bin, before);
  EXPECT_TRUE(w.report.warnings.empty());

  EncodeWorld empty;
  const Bytes image = empty.fw.bin.copy();
  empty.save();
  EXPECT_EQ(empty.fw.bin, image);
  EXPECT_TRUE(empty.report.warnings.empty());
}

TEST(EncodeErrors, TextCountIsNotWrittenWithoutStringResources) {
  // The count is the word just before textTablePos (0x8000 for 0x8004). Position 0 would put it at
  // -4, and kSize + 8 at kSize + 4, both outside the image.
  for (const std::int32_t tablePos : {-1, 0, kSize + 8}) {
    SCOPED_TRACE(tablePos);
    EncodeWorld w;
    w.fw.textTablePos = tablePos;
    w.workedKey();
    // A second menu gives the encoder another chance to repeat the warning.
    w.key("вверх", "вверх", 0x123460, {{"m1", "a"}, {"m2", "b"}});
    w.save();
    EXPECT_EQ(w.be32(kSlot), kData + 144); // the menus are written all the same
    EXPECT_EQ(w.be32(0x8000), 4000);
    ASSERT_EQ(w.report.warnings.size(), 1u); // once, not after every key
    EXPECT_EQ(w.report.warnings[0],
              "Счётчик текстов не записан: таблица строк не найдена в образе.");
  }
}

TEST(EncodeErrors, TextSlotsOutsideTheImageSkipTheWholeKey) {
  struct Case {
    const char *name;
    std::vector<std::int32_t> langPtr;
    std::int16_t langIndex;
    const char *message;
  };
  // In the first case the slot of text 5000 is the last word of the image, kSize - 4, and that of
  // 5001 is kSize. Since even 5000 must stay unwritten, the slots have to be checked before the
  // first text goes out. In the second case language 5 has no entry in a list of two tables.
  const Case cases[] = {
      // 5000 fits, 5001 does not: nothing of the key is written.
      {"table runs off the image",
       {kSize - 4 * 5000 - 4, 0},
       0,
       "Слот текста № 5001 вне образа — кнопка «л.софт > Игры» пропущена."},
      {"no table for the language",
       {kTable, 0},
       5,
       "Слот текста № 5000 вне образа — кнопка «л.софт > Игры» пропущена."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EncodeWorld w;
    w.fw.langPtr = c.langPtr;
    w.fw.langIndex = c.langIndex;
    w.workedKey();
    const Bytes before = w.fw.bin.copy();
    w.save();
    EXPECT_EQ(w.fw.bin, before);
    ASSERT_EQ(w.report.warnings.size(), 1u);
    EXPECT_EQ(w.report.warnings[0], c.message);
  }

  // Called directly, the text writer has no key to skip and reports the single text instead.
  // blockPos is set by hand because save() is not run. The slot would be kSize + 4 * 3.
  EncodeWorld direct;
  direct.fw.langPtr = {kSize};
  direct.enc.blockPos = kData;
  const Bytes before = direct.fw.bin.copy();
  SaveTextToBin(direct.enc, 0, 3, "x", true);
  EXPECT_EQ(direct.fw.bin, before);
  EXPECT_EQ(direct.enc.report.warnings,
            std::vector<std::string>{"Слот текста № 3 вне образа — текст пропущен."});
}

TEST(EncodeErrors, InsideAreaOutsideTheImageIsNotUsed) {
  // With -16 the area begins outside but ends inside the image, and it is refused all the same.
  for (const std::int32_t start : {-16, kSize + 16}) {
    SCOPED_TRACE(start);
    EncodeWorld w;
    w.model.insideEnabled = w.model.insideChecked = true;
    w.model.insideStart = start;
    w.model.insideEnd = start + 0x1000;
    w.workedKey();
    w.save();
    EXPECT_EQ(w.be32(kSlot), kData + 144); // placed as without the tick
    EXPECT_EQ(w.fw.bin.size(), static_cast<std::size_t>(kSize));
    // The tick is cleared in the model itself, so the caller's setting changes with the save.
    EXPECT_FALSE(w.model.insideChecked);
    ASSERT_EQ(w.report.warnings.size(), 1u);
    EXPECT_NE(w.report.warnings[0].find("лежит вне образа"), std::string::npos);
  }
}

} // namespace
