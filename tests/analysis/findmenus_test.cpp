// Menu discovery on small hand-built images: which open records are walked, what the walk
// makes of the records behind them, and where the nodes end up in the resource tree.

#include <gtest/gtest.h>

#include "AnalysisFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Runs findMenus on an image filled with 0xFF, so that the records a test writes are the only
// possible open records. The constructor prepares the image, the texts t0 to t99 and the roots; a
// test then places records through at(), calls run() and compares the tree. Node keys carry the
// offset in decimal, so a menu at 0x1000 is m4096. Texts and roots have to exist before run(),
// because titles are looked up in the first and new menus are hung under root f.
class FindMenusTest : public ::testing::Test {
protected:
  FindMenusTest() {
    fw.bin.assign(0x8000, 0xFF);
    loadTexts(fw, 100);
    makeRoots(model);
  }
  void run() {
    // Appends to progress without clearing it, so a test that calls run() twice would see the
    // values of both runs.
    findMenus(fw, model, [this](float f) { progress.push_back(f); });
  }
  // The writer refers to fw.bin itself and enlarges it when a record passes the end. A test that
  // needs a cut-off record must therefore shrink the image after writing.
  Records<ImageBuffer> at(std::size_t offset) { return Records(fw.bin, offset); }

  Firmware fw;
  Model model;
  std::vector<float> progress;
};

TEST_F(FindMenusTest, WorkedExample) {
  // The smaller image makes the progress value easy to check. It also puts all three item targets
  // at or past the image's end (0x2000 is its size), which shows that a target need not lie inside
  // the image to get a node.
  fw.bin.assign(0x2000, 0xFF);
  at(0x1000)
      .open()
      .put({0xA9, 0x0A, 0x00, 0x10, 0, 0x02})
      .put({0x60, 0x0A, 0x00, 0x2A, 0x00, 0x03, 0x02, 0x42})
      .item(0x2000, 0x51)
      .item(0x3000, 0x52)
      .item(0x4000, 0x53)
      .close();
  run();
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m4096:t16"});
  // The list header's text 0x2A is 42, and each following item takes the next number: 42, 43, 44.
  EXPECT_EQ(children(model.tMenu, "m4096"), (Strings{"m8192:t42", "m12288:t43", "m16384:t44"}));
  EXPECT_EQ(model.marks.initMark, 0xC8);
  EXPECT_EQ(model.marks.titleMark, 0xA9);
  // p = 0x1001 of 0x2000: 500.1 per mille, a multiple of ten after rounding.
  EXPECT_EQ(progress, std::vector<float>{4097.0f / 8192.0f});
}

// With no C8 byte in the image, C9 becomes the mark. Text 42 appears twice in the result: the
// header names the menu with it, and the numbering of the items starts from it.
TEST_F(FindMenusTest, ImageWithoutC8OpenRecordIsSearchedWithC9) {
  // The walk knows titles only as A9: the A8 record is skipped, the list header names it.
  at(0x1000).open(0xC9).put({0xA8, 0x0A, 0x00, 0x10}).header(42).item(0x2000, 0x51).close();
  run();
  EXPECT_EQ(model.marks.initMark, 0xC9);
  EXPECT_EQ(model.marks.titleMark, 0xA8);
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m4096:t42"});
  EXPECT_EQ(children(model.tMenu, "m4096"), Strings{"m8192:t42"});
}

TEST_F(FindMenusTest, C9MenusAreIgnoredWhereC8OpenRecordsExist) {
  at(0x1000).open(0xC9).title(5).item(0x2000).close();
  // This record is here just to make C8 the mark. Its empty list ends the walk at once, so it adds
  // no menu of its own and root f must stay empty.
  at(0x2000).open(0xC8).put({0x61});
  run();
  EXPECT_EQ(model.marks.initMark, 0xC8);
  EXPECT_TRUE(children(model.tMenu, "f").empty());
}

TEST_F(FindMenusTest, OnlyOpenRecordsAtMultiplesOfFourAreWalked) {
  // Eight shifts cover two whole steps of four: 0x1000 and 0x1004 give a menu, the six offsets
  // between and after them do not.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    // A new image and model for each pass, since nodes and marks left by an earlier shift would
    // hide a wrong result.
    Firmware image;
    image.bin.assign(0x8000, 0xFF);
    loadTexts(image, 100);
    Model m;
    makeRoots(m);
    Records(image.bin, 0x1000 + shift).open().title(5).item(0x2000).close();
    // An empty progress callback is allowed.
    findMenus(image, m, {});
    const std::string key = "m" + std::to_string(0x1000 + shift);
    EXPECT_EQ(m.tMenu.contains(key), shift % 4 == 0);
  }
}

// One case of the rule that decides from the two records behind an open record whether it is
// walked at all.
struct Acceptance {
  const char *name;
  std::vector<int> first, second; // the records at o + 16 and o + 32
  // Expected both for the menu m4096 and for the item m12288 behind the two records, so a menu
  // that is kept without its item fails too.
  bool kept;
};

class AcceptanceTest : public FindMenusTest, public ::testing::WithParamInterface<Acceptance> {};

TEST_P(AcceptanceTest, FollowingRecordsDecide) {
  const Acceptance &c = GetParam();
  at(0x1000).open().put(c.first).put(c.second).item(0x3000, 0x52).close();
  run();
  EXPECT_EQ(model.tMenu.contains("m4096"), c.kept);
  EXPECT_EQ(model.tMenu.contains("m12288"), c.kept);
}

// These records are given without their trailing zeros; put() fills them up to 16 bytes.
const std::vector<int> kHeader{0x60, 0x0A, 0x00, 0x2A};
const std::vector<int> kTitle{0xA9, 0x0A, 0x00, 0x05};
const std::vector<int> kEmptyList{0x61};
const std::vector<int> kSkipped{0x03, 0x01};
// Bytes 8-11 hold the target 0x2000. The test does not look at that node (m8192), but at the item
// it writes itself after both records.
const std::vector<int> kItem{0x51, 0x0A, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0x00};

INSTANTIATE_TEST_SUITE_P(
    FindMenus, AcceptanceTest,
    ::testing::Values(Acceptance{"TitleFirst", kTitle, kHeader, true},
                      Acceptance{"HeaderFirst", kHeader, kItem, true},
                      Acceptance{"HeaderSecond", kSkipped, kHeader, true},
                      Acceptance{"TitleSecond", kSkipped, kTitle, true},
                      // Accepted, but the empty list ends the walk before anything is found.
                      Acceptance{"EmptyList", kEmptyList, kItem, false},
                      // Not accepted, though a walk would have found the items.
                      Acceptance{"ItemSecond", kSkipped, kItem, false},
                      Acceptance{"ItemsOnly", kItem, kItem, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindMenusTest, TitleAloneMakesAMenu) {
  at(0x1000).open().title(5).close();
  at(0x2000).open().header(6).close(); // a list header alone is not enough
  run();
  // The title keeps m4096 although it has no items, while m8192 with its header 6 is absent.
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m4096:t5"});
}

// The open record is accepted because of the empty list behind it, so the menu is walked. A map
// entry is dropped when that walk finds nothing; the root above it stays.
TEST_F(FindMenusTest, MapMenuWhoseWalkFindsNothingIsRemovedWithItsChildren) {
  model.tMenu.addChild("m", "m4096", w1251("Старое"));
  model.tMenu.addChild("m4096", "m999", "X");
  at(0x1000).open().put({0x61});
  run();
  EXPECT_FALSE(model.tMenu.contains("m4096"));
  EXPECT_FALSE(model.tMenu.contains("m999"));
  EXPECT_TRUE(model.tMenu.contains("m"));
}

// m4096 first lands under f and is moved when the item of m8192 names it, keeping its own title t5
// and its child. That item still uses up number 50, so the next one gets t51.
TEST_F(FindMenusTest, SubmenuWalkedBeforeItsParentMovesUnderIt) {
  at(0x1000).open().title(5).header(42).item(0x5000).close();
  at(0x2000).open().title(6).header(50).item(0x1000, 0x51).item(0x3000, 0x53).close();
  run();
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m8192:t6"});
  EXPECT_EQ(children(model.tMenu, "m8192"), (Strings{"m4096:t5", "m12288:t51"}));
  EXPECT_EQ(children(model.tMenu, "m4096"), Strings{"m20480:t42"});
}

// The item first gives m8192 the text t42. The walk of 0x2000 then overwrites it with the
// submenu's title, or with its list header's text if it has no title.
TEST_F(FindMenusTest, SubmenuWalkedLaterReplacesTheItemText) {
  struct Case {
    const char *name;
    bool title;
    const char *text;
  };
  for (const Case c : {Case{"OwnTitle", true, "t7"}, Case{"ListHeaderOnly", false, "t60"}}) {
    SCOPED_TRACE(c.name);
    Firmware image;
    image.bin.assign(0x8000, 0xFF);
    loadTexts(image, 100);
    Model m;
    makeRoots(m);
    Records(image.bin, 0x1000).open().title(5).header(42).item(0x2000).close();
    Records sub(image.bin, 0x2000);
    sub.open();
    if (c.title)
      sub.title(7);
    sub.header(60).item(0x6000).close();
    findMenus(image, m, {});
    EXPECT_EQ(children(m.tMenu, "m4096"), Strings{std::string("m8192:") + c.text});
  }
}

// The command's key p4096 stands for the same address as the open record at 0x1000. The missing
// m20480 shows that the record was not even walked.
TEST_F(FindMenusTest, KnownCommandAddressIsNeitherWalkedNorAdded) {
  model.tMenu.addChild("p", "p4096", w1251("Команда"));
  at(0x1000).open().title(5).header(42).item(0x5000).close();
  run();
  EXPECT_TRUE(children(model.tMenu, "f").empty());
  EXPECT_FALSE(model.tMenu.contains("m4096"));
  EXPECT_FALSE(model.tMenu.contains("m20480"));
  EXPECT_EQ(model.tMenu.find("p4096")->text, w1251("Команда"));
}

// An item takes the running number while numbering is on and its own text number otherwise.
// Numbering starts at a list header and stays off after the 0x57 item, even for later 0x52 items,
// until the next header. An item without a usable text still gets its node, with an empty text.
TEST_F(FindMenusTest, ItemTextNumbers) {
  at(0x1000)
      .open()
      .title(5)
      .header(42)
      .item(0x10, 0x51)      // running number 42
      .item(0x20)            // 43
      .item(0x30, 0x57, 7)   // 57 to 59 stop the numbering: own text 7
      .item(0x40, 0x52, 0)   // own text 0: no text
      .item(0x50, 0x52, 9)   // own text 9
      .item(0x60, 0x58, 99)  // last loaded text
      .item(0x70, 0x52, 100) // beyond the loaded texts: no text
      .header(98)
      .item(0x80) // numbering again: 98
      .item(0x90) // 99
      .item(0xA0) // 100, beyond the texts
      .close();
  run();
  EXPECT_EQ(children(model.tMenu, "m4096"),
            (Strings{"m16:t42", "m32:t43", "m48:t7", "m64:", "m80:t9", "m96:t99",
                     "m112:", "m128:t98", "m144:t99", "m160:"}));
}

// Number 500 is past the 100 loaded texts, so the text from the map remains. There is no list
// header here, hence the item uses its own text number 3.
TEST_F(FindMenusTest, TitleBeyondTheTextsLeavesTheNodeText) {
  model.tMenu.addChild("m", "m4096", w1251("Старое"));
  at(0x1000).open().title(500).item(0x2000, 0x51, 3).close();
  run();
  EXPECT_EQ(model.tMenu.find("m4096")->text, w1251("Старое"));
  EXPECT_EQ(children(model.tMenu, "m4096"), Strings{"m8192:t3"});
}

// Moving a menu under itself or under its own descendant would close a loop in the tree. The item
// pointing at 0x1000 is therefore passed over in both menus, and m8192 stays without children.
TEST_F(FindMenusTest, ItemPointingAtItsOwnMenuOrAnAncestorMovesNothing) {
  at(0x1000).open().title(5).header(42).item(0x1000, 0x51).item(0x2000, 0x53).close();
  at(0x2000).open().title(6).header(50).item(0x1000, 0x51).close();
  run();
  EXPECT_EQ(children(model.tMenu, "f"), Strings{"m4096:t5"});
  EXPECT_EQ(children(model.tMenu, "m4096"), Strings{"m8192:t6"});
  EXPECT_TRUE(children(model.tMenu, "m8192").empty());
}

TEST_F(FindMenusTest, MapMenuIsWalkedInPlace) {
  model.tMenu.addChild("m", "m4096", w1251("Старое"));
  model.tMenu.addChild("m4096", "m999", "X");
  at(0x1000).open().title(16).header(42).item(0x2000).close();
  run();
  EXPECT_EQ(parentKey(model.tMenu, "m4096"), "m");
  EXPECT_EQ(model.tMenu.find("m4096")->text, "t16");
  // The walk adds to the children a map menu already has: m999 keeps its place and the found item
  // goes behind it.
  EXPECT_EQ(children(model.tMenu, "m4096"), (Strings{"m999:X", "m8192:t42"}));
  EXPECT_TRUE(children(model.tMenu, "f").empty());
}

// In an untitled menu the first item's title number 9 wins over the list header's 42. Byte 1 of
// 0x21 or 0x1F then ends the walk after that item; with a title record already read, the same 0x21
// has no effect and both items are found.
TEST_F(FindMenusTest, UntitledMenuTakesTitleFromFirstItemWhichMayEndIt) {
  struct Case {
    const char *name;
    bool titleRecord;
    int byte1;
    const char *text;
    std::size_t items;
  };
  for (const Case c :
       {Case{"Ends21", false, 0x21, "t9", 1}, Case{"Ends1F", false, 0x1F, "t9", 1},
        Case{"Goes on", false, 0x0A, "t9", 2}, Case{"AlreadyTitled", true, 0x21, "t5", 2}}) {
    SCOPED_TRACE(c.name);
    Firmware image;
    image.bin.assign(0x8000, 0xFF);
    loadTexts(image, 100);
    Model m;
    makeRoots(m);
    Records menu(image.bin, 0x1000);
    menu.open();
    if (c.titleRecord)
      menu.title(5);
    menu.header(42).item(0x2000, 0x51, 0, c.byte1, 9).item(0x3000, 0x53).close();
    findMenus(image, m, {});
    ASSERT_TRUE(m.tMenu.contains("m4096"));
    EXPECT_EQ(m.tMenu.find("m4096")->text, c.text);
    EXPECT_EQ(children(m.tMenu, "m4096").size(), c.items);
  }
}

// The record sits between two items, so a count of 2 means the walk passed over it and 1 means it
// stopped there. An unknown opcode stops the walk when the rest of its record is zero, whereas DF
// is passed over even then.
TEST_F(FindMenusTest, RecordsBetweenItems) {
  struct Case {
    const char *name;
    std::vector<int> record;
    std::size_t items;
  };
  for (const Case &c : {Case{"Known03", {0x03, 0x01}, 2}, Case{"KnownDF", {0xDF}, 2},
                        Case{"UnknownWithData", {0x77, 0x01}, 2}, Case{"UnknownZeros", {0x77}, 1},
                        Case{"Close", {0x4D, 0x01}, 1}}) {
    SCOPED_TRACE(c.name);
    Firmware image;
    image.bin.assign(0x8000, 0xFF);
    loadTexts(image, 100);
    Model m;
    makeRoots(m);
    Records(image.bin, 0x1000)
        .open()
        .title(5)
        .header(42)
        .item(0x2000, 0x51)
        .put(c.record)
        .item(0x3000, 0x53)
        .close();
    findMenus(image, m, {});
    EXPECT_EQ(children(m.tMenu, "m4096").size(), c.items);
  }
}

TEST_F(FindMenusTest, CutOffAndOutOfRangeRecordsEndTheWalk) {
  // The second item is cut off by the end of the image.
  at(0x1000).open().title(5).header(42).item(0x2000, 0x51).item(0x3000, 0x53);
  // Four whole records remain, then 10 bytes of the second item. Its target needs bytes 8-11, of
  // which two are left.
  fw.bin.resize(0x1000 + 4 * 16 + 10);
  run();
  EXPECT_EQ(children(model.tMenu, "m4096"), Strings{"m8192:t42"});

  Firmware image;
  image.bin.assign(0x8000, 0xFF);
  loadTexts(image, 100);
  Model m;
  makeRoots(m);
  Records(image.bin, 0x1000).open().title(5).item(0x2000).item(0x80000000u).item(0x3000).close();
  // Only a list header and an impossible target: nothing found, nothing kept.
  Records(image.bin, 0x4000).open().header(42).item(0xFFFFFFF0u).item(0x5000).close();
  findMenus(image, m, {});
  EXPECT_EQ(children(m.tMenu, "f"), Strings{"m4096:t5"});
  // The target with the top bit set ends the walk, so 0x3000 behind it is not reached. The menu
  // keeps what was found before; its item has an empty text, as there is no list header and its
  // own number is 0.
  EXPECT_EQ(children(m.tMenu, "m4096"), Strings{"m8192:"});
  EXPECT_FALSE(m.tMenu.contains("m12288"));
  EXPECT_FALSE(m.tMenu.contains("m16384"));
  EXPECT_FALSE(m.tMenu.contains("m20480"));
}

TEST_F(FindMenusTest, OpenRecordAtTheVeryEnd) {
  // The open record fills the last 16 bytes, so both records that would decide about it lie
  // outside the image.
  fw.bin.assign(64, 0xFF);
  at(48).open();
  run();
  EXPECT_TRUE(children(model.tMenu, "f").empty());
  fw.bin.assign(40, 0xFF);
  at(0).open().put({0x60});
  fw.bin.resize(20); // the list header's opcode is there, the rest of it is not
  run();
  EXPECT_TRUE(children(model.tMenu, "f").empty());
}

// A new menu needs root f as its parent. Without it the menu at 0x1000 is left out together with
// its item, while m8192, known from the map, is still walked and gets its child.
TEST(FindMenus, WithoutRootFOnlyKnownMenusAreWalked) {
  Firmware fw;
  fw.bin.assign(0x8000, 0xFF);
  Model model;
  model.tMenu.addRoot("m", "M");
  model.tMenu.addChild("m", "m8192", "old");
  Records(fw.bin, 0x1000).open().title(5).item(0x3000).close();
  Records(fw.bin, 0x2000).open().title(6).item(0x4000).close();
  findMenus(fw, model, {});
  EXPECT_FALSE(model.tMenu.contains("m4096"));
  EXPECT_FALSE(model.tMenu.contains("m12288"));
  // No texts are loaded: the title cannot be looked up, the item gets no text.
  EXPECT_EQ(children(model.tMenu, "m"), Strings{"m8192:old"});
  EXPECT_EQ(children(model.tMenu, "m8192"), Strings{"m16384:"});
}

TEST(FindMenus, ProgressCallsEachHundredthOnceInOrder) {
  // With initMark 00 (a map line init=0xC8 reads as 00) a zero image is an open record at
  // every offset: every fourth offset is a candidate.
  Firmware fw;
  fw.bin.assign(0x10000, 0);
  Model model;
  makeRoots(model);
  model.marks.initMark = 0;
  std::vector<float> progress;
  findMenus(fw, model, [&](float f) { progress.push_back(f); });
  // A call is due when the rounded per mille is a multiple of ten, which gives 0, 10, ... 1000:
  // 101 values. Neighbouring candidates are about 0.06 per mille apart, so many round to the same
  // value and just the first of them may report.
  ASSERT_EQ(progress.size(), 101u);
  EXPECT_FLOAT_EQ(progress.front(), 1.0f / 65536.0f);
  for (std::size_t i = 1; i < progress.size(); ++i)
    EXPECT_LT(progress[i - 1], progress[i]);
  EXPECT_LE(progress.back(), 1.0f);
  // The last candidate is offset 65532. Its position 65533 of 65536 is 999.95 per mille and rounds
  // to 1000, so the final call comes shortly before the end.
  EXPECT_GT(progress.back(), 0.995f);
}

} // namespace
