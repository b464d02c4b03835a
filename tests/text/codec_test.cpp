/*
 * Checks the conversions between UTF-8 and Windows-1251 by feeding them exact bytes and comparing
 * whole strings. The fromUtf8 results pass through cp1251ToUtf8 before the comparison, so those
 * rows also depend on the plain conversion that the last test covers.
 */
#include <gtest/gtest.h>

#include "text/codec.h"
#include "text/cp1251.h"

using namespace tirvol;

namespace {
// Takes ints because values above 0x7F in a braced list of char would be a narrowing error where
// char is signed.
std::string bytes(std::initializer_list<int> xs) {
  std::string s;
  for (int x : xs)
    s += static_cast<char>(x);
  return s;
}
} // namespace

TEST(FromUtf8, DecodesTheTableAndItsQuirks) {
  const struct {
    const char *name;
    std::string in;
    std::string expectedUtf8; // what the Windows-1251 result reads as
  } rows[] = {
      {"two letters", bytes({0xD0, 0x90, 0xD0, 0x91}), "АБ"},
      {"word", "Привет", "Привет"},
      {"yo", bytes({0xD1, 0x91, 0xD0, 0xB6}), "ёж"},
      {"capital Yo dropped", bytes({0xD0, 0x81, 0xD0, 0xB6}), "ж"},
      {"accented Latin dropped", "Français", "Franais"},
      {"3-byte char takes the space", bytes({0xE2, 0x84, 0x96, 0x20, 0x35}), "5"},
      {"lone D0", bytes({0xD0}), "А"},
      {"lone D1", bytes({0xD1}), "р"},
      {"lone B0 rounds up", bytes({0xB0}), "б"},
      {"pair across letters", bytes({0x90, 0xD0}), "Б"},
      {"unknown pair eats ASCII", bytes({0x96, 0x41}), ""},
      {"empty", "", ""},
      {"ASCII", "Menu 12!", "Menu 12!"},
  };
  // EXPECT_EQ does not stop the loop, so one failing row still lets the later ones run, and the
  // trace tells which row failed.
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cp1251ToUtf8(fromUtf8(row.in)), row.expectedUtf8);
  }
}

TEST(ToUtf8, EncodesLettersAndKeepsOtherCharacters) {
  EXPECT_EQ(toUtf8(w1251("ёлка")), bytes({0xD1, 0x91, 0xD0, 0xBB, 0xD0, 0xBA, 0xD0, 0xB0}));
  EXPECT_EQ(toUtf8(w1251("Меню 2")),
            bytes({0xD0, 0x9C, 0xD0, 0xB5, 0xD0, 0xBD, 0xD1, 0x8E, 0x20, 0x32}));
  EXPECT_EQ(toUtf8(""), "");
  EXPECT_EQ(toUtf8("Menu"), "Menu");
  // Outside the 65 letters: the proper UTF-8 form, never dropped.
  EXPECT_EQ(toUtf8(w1251("Ё№«»—")), "Ё№«»—");
}

// Covers 64 letters from 0xC0 to 0xFF plus 0xB8, the small yo. Capital Yo is left out because
// fromUtf8 drops it, so it could not come back.
TEST(Codec, RoundTripsEveryLetter) {
  std::string all;
  for (int c = 0xC0; c <= 0xFF; ++c)
    all += static_cast<char>(c);
  all += static_cast<char>(0xB8);
  EXPECT_EQ(fromUtf8(toUtf8(all)), all);
}

TEST(Cp1251, ConvertsBothWaysAndLowersCyrillic) {
  EXPECT_EQ(cp1251ToUtf8(w1251("Меню и их пункты")), "Меню и их пункты");
  // One question mark for each character, not for each of the six bytes.
  EXPECT_EQ(utf8ToCp1251("日本"), "??");
  EXPECT_EQ(utf8ToCp1251(bytes({0xD0})), "?"); // a cut sequence
  EXPECT_EQ(lowerCp1251(w1251("ВВЕРХ Ёж Abc")), w1251("вверх ёж abc"));
  // Counts characters: these six letters take 12 bytes.
  EXPECT_EQ(utf8Length("Привет"), 6u);
}
