// What a save may take: text numbers no text uses inside the language's own table, and
// bytes that hold filler or earlier saves' blocks. Each case asserts the bytes that must not
// change.
#include <gtest/gtest.h>

#include <algorithm>

#include "encode_fixture.h"
#include "output/encode.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr std::int32_t B = kData;

bool refusedWith(const EncodeReport &r, const std::string &needle) {
  return !r.ok() && r.text.find(needle) != std::string::npos;
}

// Data up to 0xDFF000, a 4 KiB gap of 0xFF, data again from 0xE00100 to the end of 16 MiB:
// the free-space scan (from 14 MiB down) finds the gap, which a 20 000-letter title does not
// fit. The save is refused; nothing above the gap is touched.
TEST(Room, ABlockThatDoesNotFitItsGapIsRefusedNotWrittenOverData) {
  EncodeWorld w;
  constexpr std::int64_t kGap = 0xDFF000, kAbove = 0xE00100, kImage = 0x1000000;
  w.fw.bin.resize(kImage, 0x33);
  std::fill(w.fw.bin.begin() + kData, w.fw.bin.begin() + kGap, 0x11);
  std::fill(w.fw.bin.begin() + kGap, w.fw.bin.begin() + kAbove, 0xFF);
  std::string title;
  for (int i = 0; i < 20000; ++i)
    title += "ж";
  w.key("вверх", "вверх > " + title, kSlot, {{"m4096", "a"}, {"m8192", "b"}});
  const Bytes above = w.at(kAbove, static_cast<std::size_t>(kImage - kAbove));
  w.save();
  EXPECT_TRUE(refusedWith(w.report, "не помещается")) << w.report.text;
  EXPECT_EQ(w.at(kAbove, static_cast<std::size_t>(kImage - kAbove)), above);
  EXPECT_EQ(w.fw.bin.size(), static_cast<std::size_t>(kImage));
  EXPECT_EQ(w.be32(kSlot), 0x00ABCDEF);

  // A title that fits the gap is written there as before.
  EncodeWorld fits;
  fits.fw.bin = w.fw.bin.copy();
  std::fill(fits.fw.bin.begin() + kGap, fits.fw.bin.begin() + kAbove, 0xFF);
  std::copy_n(be(0x00ABCDEF).begin(), 4, fits.fw.bin.begin() + kSlot);
  fits.workedKey();
  fits.save();
  EXPECT_TRUE(fits.report.ok()) << fits.report.text;
  EXPECT_EQ(fits.be32(kTable + 4 * 5000), kGap + 16);
  EXPECT_EQ(fits.at(kAbove, static_cast<std::size_t>(kImage - kAbove)), above);
}

// [freemem] naming bytes the firmware uses: the area is left alone, the blocks go after the
// data, and the user is told where the area is in use.
TEST(Room, InsideAreaOverUsedBytesIsNotTaken) {
  EncodeWorld w;
  constexpr std::int32_t kArea = 0x20000; // inside the 0x11 data
  w.model.insideEnabled = w.model.insideChecked = true;
  w.model.insideStart = kArea;
  w.model.insideEnd = kArea + 0x10000;
  w.workedKey();
  const Bytes area = w.at(kArea, 0x10000);
  w.save();
  EXPECT_EQ(w.at(kArea, 0x10000), area);
  EXPECT_FALSE(w.model.insideChecked);
  EXPECT_EQ(w.be32(kTable + 4 * 5000), B + 16); // placed as without the tick
  ASSERT_EQ(w.report.warnings.size(), 1u);
  EXPECT_NE(w.report.warnings[0].find("занята данными с 0x20000"), std::string::npos)
      << w.report.warnings[0];
}

// [freetext] 1-2000 while texts 1..300 are the firmware's own: those numbers are passed over
// (their pointers stay), the menu takes 301 on, and the user is told which were in use.
TEST(Room, TextNumbersLeadingToTextsAreNeverTaken) {
  EncodeWorld w;
  constexpr std::int32_t kText = 0x8100; // "Да" somewhere in the data
  std::copy_n(std::begin({0xD0, 0x94, 0xD0, 0xB0, 0x00}), 5, w.fw.bin.begin() + kText);
  for (int t = 1; t <= 300; ++t)
    std::copy_n(be(kText).begin(), 4, w.fw.bin.begin() + kTable + 4 * t);
  const Bytes table = w.at(kTable, 4 * 301);
  w.model.freeTextStart = 1;
  w.model.freeTextEnd = 2000;
  w.workedKey();
  w.save();
  EXPECT_EQ(w.at(kTable, 4 * 301), table);
  EXPECT_EQ(w.be32(kTable + 4 * 301), B + 16); // the title takes the first free number
  EXPECT_EQ(w.be32(kTable + 4 * 303), B + 80 + 16);
  ASSERT_EQ(w.report.warnings.size(), 1u);
  EXPECT_NE(w.report.warnings[0].find("Номера текстов 1–300"), std::string::npos)
      << w.report.warnings[0];
}

// Text numbers that would run past the language's own table into the next language's are
// never written: the save is refused and the next table keeps its bytes.
TEST(Room, TextNumbersPastTheLanguagesTableRefuseTheSave) {
  EncodeWorld w; // language 0's table runs from kTable to 0x20000: numbers 0..16383
  w.model.freeTextStart = 16383;
  w.model.freeTextEnd = 20000;
  w.workedKey(); // the title at 16383, its items at 16384 and 16385
  const Bytes next = w.at(0x20000, 16);
  const Bytes before = w.fw.bin.copy();
  w.save();
  EXPECT_TRUE(refusedWith(w.report, "Свободные номера текстов исчерпаны"));
  EXPECT_TRUE(refusedWith(w.report, "исходный образ"));
  EXPECT_EQ(w.at(0x20000, 16), next);
  EXPECT_EQ(w.fw.bin, before); // refused before any block was written
  EXPECT_EQ(w.report.blocksWritten, 0u);
}

// A text that ends with the space a save appends (read back from an earlier save) gets no
// second one.
TEST(Room, TextEndingWithTheSaveSpaceGetsNoSecond) {
  for (const char *text : {"abc", "abc "}) {
    SCOPED_TRACE(text);
    EncodeWorld w;
    w.enc.blockPos = B;
    SaveTextToBin(w.enc, 0, 7, text, true);
    EXPECT_EQ(w.at(B + 16, 5), cat({{'a', 'b', 'c', ' '}, zeros(1)}));
  }
}

} // namespace

namespace {

// Block markers all over the data with lengths that reach past the end of the image: the
// save reads each byte about once (it ends at once) and writes over none of them. The last
// one's length would put the blocks some 16 MiB behind the image, which grew with zeros up
// to there: the save is refused, naming that block, and nothing changes.
TEST(Room, MarkersWithLyingLengthsAreNoRoom) {
  EncodeWorld w;
  const Bytes lying = header(0x00FFFFF0, kSlot, 0);
  for (std::int64_t at = 0x40000; at + 16 <= 0x100000; at += 16)
    std::copy(lying.begin(), lying.end(), w.fw.bin.begin() + at);
  const Bytes before = w.fw.bin.copy();
  w.workedKey();
  w.save();
  EXPECT_EQ(w.fw.bin, before);
  ASSERT_EQ(w.report.status, Status::Refused);
  EXPECT_NE(w.report.text.find("по смещению 0xFFFF0 указывает длину 16777200 байт, за конец "
                               "образа (1310720 байт)"),
            std::string::npos)
      << w.report.text;
  EXPECT_EQ(w.report.blocksWritten, 0u);

  // A length that ends inside the image leaves the blocks to the free room above the data.
  EncodeWorld fits;
  const Bytes inside = header(0x10, kSlot, 0);
  for (std::int64_t at = 0x40000; at + 16 <= 0x100000; at += 16)
    std::copy(inside.begin(), inside.end(), fits.fw.bin.begin() + at);
  const Bytes data = fits.at(0x40000, 0xC0000);
  fits.workedKey();
  fits.save();
  EXPECT_TRUE(fits.report.ok()) << fits.report.text;
  EXPECT_EQ(fits.report.blocksWritten, 4u);
  EXPECT_EQ(fits.at(0x40000, 0xC0000), data);
  EXPECT_EQ(fits.fw.bin.size(), static_cast<std::size_t>(kSize));
}

} // namespace

namespace {

const Bytes kDa = {0xD0, 0x94, 0xD0, 0xB0, 0x00}; // "Да", a firmware text

// [freetext] 5000-5000 and a key with a title and two items: the title takes 5000 and the
// first item would take 5001, past the range, whose pointer leads to a firmware text. That
// number is not taken either: the key opens its first item, and text 5001 keeps its pointer.
TEST(Room, TheNumberATitlePushesAnItemOntoIsNeverAFirmwareText) {
  EncodeWorld w;
  constexpr std::int32_t kText = 0x8100;
  std::copy(kDa.begin(), kDa.end(), w.fw.bin.begin() + kText);
  std::copy_n(be(kText).begin(), 4, w.fw.bin.begin() + kTable + 4 * 5001);
  w.model.freeTextStart = w.model.freeTextEnd = 5000;
  w.workedKey();
  const Bytes table = w.at(kTable + 4 * 4999, 4 * 4);
  w.save();
  EXPECT_TRUE(w.report.ok()) << w.report.text;
  EXPECT_EQ(w.at(kTable + 4 * 4999, 4 * 4), table); // 5000 and 5001 untouched
  EXPECT_EQ(w.at(kText, kDa.size()), kDa);
  EXPECT_EQ(w.be32(kSlot), 4096); // straight at Календарь
  EXPECT_EQ(w.report.blocksWritten, 0u);
  ASSERT_EQ(w.report.warnings.size(), 1u);
  EXPECT_NE(w.report.warnings[0].find("откроет сразу свой первый пункт"), std::string::npos)
      << w.report.warnings[0];

  // With 5001 free the item takes it, as the range's rule says.
  EncodeWorld free;
  free.model.freeTextStart = free.model.freeTextEnd = 5000;
  free.workedKey();
  free.save();
  EXPECT_EQ(free.be32(kTable + 4 * 5001), B + 32 + 16);
  EXPECT_NE(free.report.warnings.at(0).find("сохранятся только первые пункты (1 из 2)"),
            std::string::npos);
}

// The last listed language has no table above it: its table ends at the nearest thing in use
// above its start. A save whose numbers reach past it is refused, and that thing keeps its
// bytes.
TEST(Room, TheLastLanguagesTableEndsAtWhatLiesAboveIt) {
  constexpr std::int32_t kOther = 0x9000; // another language, below
  struct Case {
    const char *what;
    std::int32_t bound;
  };
  for (const Case c : {Case{"its own text", 0x10800}, Case{"another language's text", 0x10C00},
                       Case{"the string header's count", 0x10A00}}) {
    SCOPED_TRACE(c.what);
    EncodeWorld w;
    w.fw.langPtr = {kOther, kTable, 0};
    const std::string what = c.what;
    if (what == "its own text") {
      std::copy(kDa.begin(), kDa.end(), w.fw.bin.begin() + c.bound);
      std::copy_n(be(c.bound).begin(), 4, w.fw.bin.begin() + kTable + 4);
    } else if (what == "another language's text") {
      std::copy(kDa.begin(), kDa.end(), w.fw.bin.begin() + c.bound);
      std::copy_n(be(c.bound).begin(), 4, w.fw.bin.begin() + kOther + 8);
    } else {
      std::copy_n(be(4000).begin(), 4, w.fw.bin.begin() + c.bound);
      w.fw.textTablePos = c.bound + 4;
    }
    const std::int32_t lastInTable = (c.bound - kTable) / 4 - 1;
    w.fw.langIndex = 1;
    w.model.freeTextStart = lastInTable; // the title fits, its items would not
    w.model.freeTextEnd = lastInTable + 10;
    w.workedKey();
    const Bytes before = w.fw.bin.copy();
    w.save();
    EXPECT_NE(w.report.text.find("Свободные номера текстов исчерпаны"), std::string::npos);
    EXPECT_EQ(w.at(c.bound, 16), Bytes(before.begin() + c.bound, before.begin() + c.bound + 16));
    EXPECT_EQ(w.fw.bin, before);

    // Numbers inside the table are taken as before.
    w.model.freeTextStart = lastInTable - 2;
    w.save();
    EXPECT_TRUE(w.report.ok()) << w.report.text;
    EXPECT_EQ(w.be32(kTable + 4 * lastInTable), B + 80 + 16);
    EXPECT_EQ(w.at(c.bound, 16), Bytes(before.begin() + c.bound, before.begin() + c.bound + 16));
  }
}

// A pointer of 0 leads to no text, whatever byte the image starts with: the number is free.
TEST(Room, APointerOfZeroNamesNoText) {
  EncodeWorld w; // bin[0] is 0x11, data
  for (int t = 5000; t <= 5002; ++t)
    std::copy_n(be(0).begin(), 4, w.fw.bin.begin() + kTable + 4 * t);
  w.workedKey();
  w.save();
  EXPECT_TRUE(w.report.ok()) << w.report.text;
  EXPECT_EQ(w.be32(kTable + 4 * 5000), B + 16); // the title takes 5000
  EXPECT_EQ(w.be32(kTable + 4 * 5002), B + 80 + 16);
  EXPECT_TRUE(w.report.warnings.empty()) << w.report.warnings.at(0);
}

} // namespace

namespace {

// A number whose pointer leads into a text block an earlier save wrote is judged by what it
// named before that save, as the block's header keeps it: taken again when that was no text
// (a number the earlier save took from the free ones), never when it was a firmware text
// that a save gave new words, however many saves ago.
TEST(Room, ATextAnEarlierSaveWroteOverAFirmwareTextStaysInUse) {
  constexpr std::int32_t kText = 0x8100;                       // "Да", a firmware text
  constexpr std::int32_t kFirst = kData, kSecond = kData + 32; // two earlier text blocks
  struct Case {
    const char *name;
    std::int32_t firstOld; // what number 5000 named before the first earlier save
    bool inUse;
  };
  for (const Case c : {Case{"was no text", 0x11111111, false}, Case{"was empty", 0, false},
                       Case{"was a firmware text", kText, true}}) {
    SCOPED_TRACE(c.name);
    EncodeWorld w;
    std::copy(kDa.begin(), kDa.end(), w.fw.bin.begin() + kText);
    // Two saves wrote number 5000: the second block's old value leads into the first.
    const Bytes text = cat({{'a', 'b', 'c', ' '}, zeros(12)});
    const Bytes first = cat({header(8, kTable + 4 * 5000, c.firstOld), text});
    const Bytes second = cat({header(8, kTable + 4 * 5000, kFirst + 16), text});
    std::copy(first.begin(), first.end(), w.fw.bin.begin() + kFirst);
    std::copy(second.begin(), second.end(), w.fw.bin.begin() + kSecond);
    std::copy_n(be(kSecond + 16).begin(), 4, w.fw.bin.begin() + kTable + 4 * 5000);
    w.workedKey();
    w.save();
    EXPECT_TRUE(w.report.ok()) << w.report.text;
    if (c.inUse) {
      EXPECT_EQ(w.be32(kTable + 4 * 5000), kSecond + 16); // kept
      ASSERT_FALSE(w.report.warnings.empty());
      EXPECT_NE(w.report.warnings.back().find("Номера текстов 5000 "), std::string::npos)
          << w.report.warnings.back();
    } else {
      EXPECT_NE(w.be32(kTable + 4 * 5000), kSecond + 16); // taken by the title again
      EXPECT_TRUE(w.report.warnings.empty());
    }
  }
}

} // namespace
