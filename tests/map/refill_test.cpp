#include "MapFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// A 4 KiB image with key slots at 0x10, 0x14, ... and menus built record by record.
class Refill : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    model.tMenu.addRoot("m", "m");
    model.tMenu.addRoot("p", "p");
    for (int i = 0; i < 200; ++i)
      fw.texts.push_back("t" + std::to_string(i));
  }

  // Menu records from address on: open, optional title, list header (if firstText >= 0),
  // items, close (if closed).
  void menu(std::size_t address, std::optional<int> title, int firstText,
            std::vector<std::uint32_t> targets, bool closed = true) {
    std::size_t r = address;
    image.record(r, {0xC8});
    if (title)
      image.record(r += 16, {0xA9, 0x0A, *title >> 8, *title & 0xFF, 0, 0x02});
    if (firstText >= 0)
      image.record(r += 16, {0x60, 0x0A, firstText >> 8, firstText & 0xFF, 0,
                             static_cast<int>(targets.size()), 0x02, 0x42});
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const int op = i == 0 ? 0x51 : i + 1 == targets.size() ? 0x53 : 0x52;
      image.record(r += 16, {op, 0x0A});
      image.be32(r + 8, targets[i]);
    }
    if (closed)
      image.record(r += 16, {0x4D, 0x01});
  }

  Node *key(const std::string &name, std::size_t slot, std::uint32_t address) {
    image.be32(slot, address);
    return model.lmenu.addRoot("k" + name, name, static_cast<std::int32_t>(slot));
  }

  void refill() {
    fw.bin = image.build();
    refillKeyMenus(fw, model);
  }

  std::vector<std::string> items(const std::string &name) {
    return childKeys(model.lmenu.find("k" + name));
  }

  ImageBuilder image{0x1000, 0xFF};
};

TEST_F(Refill, SlotAtAKnownResourceCopiesThatNode) {
  model.tMenu.addChild("m", "m256", "Settings", std::string("1A,01"));
  model.tMenu.addChild("p", "p512", "Calendar");
  key("a", 0x10, 256);
  key("b", 0x14, 512);
  menu(256, 3, 10, {0x800}); // a menu is there, but the map's node wins
  refill();
  ASSERT_EQ(items("a"), (std::vector<std::string>{"m256"}));
  const Node *copy = model.lmenu.find("m256");
  EXPECT_EQ(copy->text, "Settings");
  EXPECT_EQ(*tagText(copy->tag), "1A,01");
  EXPECT_EQ(model.lmenu.find("ka")->text, "a") << "no title from the image";
  EXPECT_EQ(items("b"), (std::vector<std::string>{"p512"}));
}

TEST_F(Refill, MenuOfThreeItemsWithTitle) {
  key("up", 0x10, 0x100);
  menu(0x100, 5, 120, {0x1000, 0x2000, 0x3000});
  refill();
  EXPECT_EQ(items("up"), (std::vector<std::string>{"m4096", "m8192", "m12288"}));
  EXPECT_EQ(model.lmenu.find("m4096")->text, "t120");
  EXPECT_EQ(model.lmenu.find("m8192")->text, "t121");
  EXPECT_EQ(model.lmenu.find("m12288")->text, "t122");
  EXPECT_EQ(*tagNumber(model.lmenu.find("m8192")->tag), 0x2000);
  EXPECT_EQ(model.lmenu.find("kup")->text, "up > t5");
}

TEST_F(Refill, NonMenuBytesAndUnreadableSlots) {
  key("cmd", 0x10, 0xABC);                   // 0xFF there: a command
  key("far", 0x14, 0x7FFF0000);              // beyond the image: still a command
  key("high", 0x18, 0xFFFFFFFF);             // not an address
  model.lmenu.addRoot("kout", "out", 0xFFE); // slot runs past the end
  model.lmenu.addRoot("kneg", "neg", -4);
  model.lmenu.addRoot("ktext", "text", std::string("x")); // not a number: slot 0
  image.be32(0, 0x20);
  refill();
  EXPECT_EQ(items("cmd"), (std::vector<std::string>{"m2748"}));
  EXPECT_EQ(model.lmenu.find("m2748")->text, "0xABC");
  EXPECT_EQ(*tagNumber(model.lmenu.find("m2748")->tag), 0xABC);
  EXPECT_EQ(model.lmenu.find("m" + std::to_string(0x7FFF0000))->text, "0x7FFF0000");
  EXPECT_TRUE(items("high").empty());
  EXPECT_TRUE(items("out").empty());
  EXPECT_TRUE(items("neg").empty());
  EXPECT_EQ(items("text"), (std::vector<std::string>{"m32"}));
}

TEST_F(Refill, SharedTargetsAndRunningTextNumber) {
  key("a", 0x10, 0x100);
  key("b", 0x14, 0x200);
  key("c", 0x18, 0x300);
  menu(0x100, std::nullopt, 50, {0x1000, 0x2000});
  // No list header: the items continue from the previous menu's numbering.
  menu(0x200, std::nullopt, -1, {0x2000, 0x3000});
  menu(0x300, std::nullopt, 60, {0x4000});
  refill();
  EXPECT_EQ(items("a"), (std::vector<std::string>{"m4096", "m8192"}));
  EXPECT_EQ(items("b"), (std::vector<std::string>{"m12288"})) << "m8192 belongs to a already";
  EXPECT_EQ(model.lmenu.find("m12288")->text, "t53");
  EXPECT_EQ(model.lmenu.find("m16384")->text, "t60");
  EXPECT_EQ(model.lmenu.find("kb")->text, "b");
}

TEST_F(Refill, TextsAndTargetsOutsideAreLeftOut) {
  key("a", 0x10, 0x100);
  menu(0x100, 500, 198, {0x1000, 0x2000, 0x3000, 0x80000000u});
  refill();
  // Texts 198 and 199 exist, 200 does not; the fourth target is no address.
  EXPECT_EQ(items("a"), (std::vector<std::string>{"m4096", "m8192"}));
  EXPECT_EQ(model.lmenu.find("ka")->text, "a");
}

TEST_F(Refill, WalkWithoutCloseEndsAtTheImageEnd) {
  key("a", 0x10, 0xFC0);
  menu(0xFC0, std::nullopt, 7, {0x1000, 0x2000}, false); // the last record ends at 0x1000
  refill();
  EXPECT_EQ(items("a"), (std::vector<std::string>{"m4096", "m8192"}));
}

TEST_F(Refill, SecondRefillAddsOnlyWhatIsMissing) {
  key("up", 0x10, 0x100);
  menu(0x100, 5, 120, {0x1000, 0x2000, 0x3000});
  refill();
  model.lmenu.remove("m4096");
  model.lmenu.setText(*model.lmenu.find("m8192"), "renamed");
  model.lmenu.addRoot("knew", "new", 0x14);
  image.be32(0x14, 0x400);
  refill();
  EXPECT_EQ(items("up"), (std::vector<std::string>{"m8192", "m12288", "m4096"}));
  EXPECT_EQ(model.lmenu.find("m8192")->text, "renamed");
  EXPECT_EQ(model.lmenu.find("kup")->text, "up > t5");
  EXPECT_EQ(items("new"), (std::vector<std::string>{"m1024"}));
}

TEST_F(Refill, MapOpcodesDecideWhatIsAnItem) {
  key("a", 0x10, 0x100);
  menu(0x100, std::nullopt, 10, {0x1000, 0x2000, 0x3000});
  model.marks.firstMark = 0x71; // the 51 record is no item now
  refill();
  EXPECT_EQ(items("a"), (std::vector<std::string>{"m8192", "m12288"}));
  EXPECT_EQ(model.lmenu.find("m8192")->text, "t10");
}

// A refill after the analysis meets targets it has seen under another prefix, and menus the
// analysis found at the very address a key opens.
TEST_F(Refill, AKeyLeadsToEachTargetOnceAndNeverToItsOwnMenu) {
  // Key "cmd" opens the map's command p512; the analysis has since found m512 as an item.
  model.tMenu.addChild("p", "p512", "Calendar");
  key("cmd", 0x10, 512);
  // Key "own" opens a decoded menu whose address the analysis has since found as m256.
  key("own", 0x14, 256);
  menu(256, 3, 10, {0x800, 0x900, 256}); // its last item leads back to itself
  // Key "mixed" already holds the command p3072 the user added; its menu lists it too.
  key("mixed", 0x18, 0x300);
  menu(0x300, std::nullopt, 20, {0xA00, 0xC00});
  refill();
  EXPECT_EQ(items("cmd"), (std::vector<std::string>{"p512"}));
  EXPECT_EQ(items("own"), (std::vector<std::string>{"m2048", "m2304"})) << "no item m256";

  model.tMenu.addChild("m", "m512", "found Calendar");
  model.tMenu.addChild("m", "m256", "found menu");
  model.lmenu.remove("m2048"); // deleted by the user, still in the image
  model.tMenu.addChild("p", "p3072", "Cmd");
  model.lmenu.remove("m3072");
  model.lmenu.addChild("kmixed", "p3072", "Cmd");
  refill();
  EXPECT_EQ(items("cmd"), (std::vector<std::string>{"p512"}));
  EXPECT_EQ(items("own"), (std::vector<std::string>{"m2304", "m2048"}));
  EXPECT_EQ(items("mixed"), (std::vector<std::string>{"m2560", "p3072"}));
}

// A fresh key whose address is a found menu still gets that one resource as its menu.
TEST_F(Refill, FreshKeyAtAFoundMenuGetsTheResource) {
  model.tMenu.addChild("m", "m256", "found menu");
  key("a", 0x10, 256);
  menu(256, 3, 10, {0x800});
  refill();
  EXPECT_EQ(items("a"), (std::vector<std::string>{"m256"}));
}

} // namespace
