// The map writer: the exact bytes of the canonical form, and the choice of the file.

#include <gtest/gtest.h>

#include <filesystem>

#include "AnalysisFixture.h"
#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/asking.h"
#include "core/files.h"
#include "map/loader.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// UTF-8 lines to the file's form: Windows-1251, each line ended by CR LF.
std::string crlf(std::initializer_list<const char *> lines) {
  std::string out;
  // An empty string in the list becomes a bare CR LF, which is how the expected texts below spell
  // the blank line between two sections. The last line gets its CR LF too.
  for (const char *l : lines)
    out += w1251(l) + "\r\n";
  return out;
}

// The marks come from the defaults of a new Model and are written as hex without a 0x prefix.
// Every section header appears even with nothing under it, and a blank line follows each section
// except the last.
TEST(MapText, EmptyModelWithStartUpValues) {
  Firmware fw;
  Model model;
  EXPECT_EQ(mapText(fw, model), crlf({"[Command]",    "init=C8",
                                      "title=A9",     "menu=60",
                                      "first=51",     "next=52",
                                      "ends=53",      "retmenu=4D",
                                      "code=A",       "codetitle=2",
                                      "codemenu=242", "",
                                      "[AddBin]",     "",
                                      "[freemem]",    "",
                                      "[freetext]",   "",
                                      "[menu]",       "",
                                      "[add]",        "",
                                      "[keys]"}));
}

TEST(MapText, SmallTree) {
  Firmware fw;
  // The offset and the path pushed next form one pair by index. It comes out as 1A0000, without
  // the 0x that the other sections put before their addresses.
  fw.addBinPos.push_back(0x1A0000);
  // The reader takes the offset from behind the first "=": the label must not hold one.
  fw.addBinPath.push_back("/tmp/файл=1.bin");
  Model model;
  model.marks.initMark = 0xC9;
  model.marks.titleMark = 0xA8;
  model.insideStart = 0x1F4000;
  model.insideEnd = 0x1F8000;
  model.freeTextStart = 0x1000;
  model.freeTextEnd = 0x1100;
  makeRoots(model);
  Tree &t = model.tMenu;
  // The digits in a node key are the address in decimal, so m4660 is written as 0x1234. The root
  // "m" gets no line of its own: its children start at column zero, and each level below adds one
  // space.
  t.addChild("m", "m4660", w1251("Сообщения"));
  t.addChild("m4660", "m8192", w1251("Входящие"), std::string("1A,FF"));
  t.addChild("m8192", "m12288", w1251("Новое"));
  // A number as tag is appended after a comma just as a string is, giving 0x1000,7.
  t.addChild("m4660", "m4096", w1251("Число"), 7);
  // Menus under "f" go into the same [menu] section, after those under "m". The empty string as
  // tag must not leave a trailing comma, so the line ends at 0x5000.
  t.addChild("f", "m20480", w1251("Найдено"), std::string());
  t.addChild("p", "p69888", w1251("Календарь"), std::string("1F2,00FF,1F8,AB"));
  // The part from " > " on does not reach the file. The slot 19500 is written in hex, as 0x4C2C.
  model.lmenu.addRoot("k" + w1251("п.софт"), w1251("п.софт > Меню"), 19500);
  // The tag of a key root has to be a number to serve as its slot. This one holds text, so the key
  // is left out of [keys] altogether.
  model.lmenu.addRoot("kx", "x", std::string("not a slot"));
  model.lmenu.addRoot("k" + w1251("вверх"), w1251("вверх"), 0x1C2E34);
  // A negative slot is written as its unsigned 32-bit pattern: -1 becomes 0xFFFFFFFF.
  model.lmenu.addRoot("kneg", "neg", -1);
  // Items below a key have no place in the map: [keys] lists the roots alone, so this child must
  // leave no trace in the expected text.
  model.lmenu.addChild("k" + w1251("вверх"), "m5", "item");

  EXPECT_EQ(mapText(fw, model), crlf({"[Command]",
                                      "init=C9",
                                      "title=A8",
                                      "menu=60",
                                      "first=51",
                                      "next=52",
                                      "ends=53",
                                      "retmenu=4D",
                                      "code=A",
                                      "codetitle=2",
                                      "codemenu=242",
                                      "",
                                      "[AddBin]",
                                      "/tmp/файл_1.bin=1A0000",
                                      "",
                                      "[freemem]",
                                      "0x1F4000-0x1F8000",
                                      "",
                                      "[freetext]",
                                      "0x1000-0x1100",
                                      "",
                                      "[menu]",
                                      "Сообщения=0x1234",
                                      " Входящие=0x2000,1A,FF",
                                      "  Новое=0x3000",
                                      " Число=0x1000,7",
                                      "Найдено=0x5000",
                                      "",
                                      "[add]",
                                      "Календарь=0x11100,1F2,00FF,1F8,AB",
                                      "",
                                      "[keys]",
                                      "п.софт=0x4C2C",
                                      "вверх=0x1C2E34",
                                      "neg=0xFFFFFFFF"}));
}

// The two bytes are joined into one hex number. The first loses its leading zero, the second is
// padded to two digits: 02 05 gives 205, since 25 would lose the border between the bytes, and 00
// 00 gives 000.
TEST(MapText, CodemenuKeepsBothDigitsOfTheSecondByte) {
  struct Case {
    std::uint8_t first, second;
    const char *line;
  };
  for (const Case c : {Case{0x02, 0x42, "codemenu=242"}, Case{0x02, 0x05, "codemenu=205"},
                       Case{0x12, 0x00, "codemenu=1200"}, Case{0x00, 0x00, "codemenu=000"},
                       Case{0xAB, 0xCD, "codemenu=ABCD"}}) {
    SCOPED_TRACE(c.line);
    Firmware fw;
    Model model;
    model.marks.codemenuMark = {c.first, c.second};
    // The line ends on both sides make this a match of the whole line, so a longer or shorter
    // number cannot pass as the expected one.
    EXPECT_NE(mapText(fw, model).find(std::string("\r\n") + c.line + "\r\n"), std::string::npos);
  }
}

TEST(MapText, FreeRangesOnlyWhenSet) {
  Firmware fw;
  Model model;
  // A range whose start equals its end is empty and gets no line.
  model.insideStart = model.insideEnd = 0x1000;
  // A start of zero counts as not set, even though the end lies above it.
  model.freeTextStart = 0;
  model.freeTextEnd = 0x2000;
  const std::string text = mapText(fw, model);
  EXPECT_NE(text.find("[freemem]\r\n\r\n[freetext]\r\n\r\n[menu]"), std::string::npos);
}

TEST(MapText, CarriageReturnsInsideNamesCannotSplitLines) {
  Firmware fw;
  Model model;
  makeRoots(model);
  // Both the name and the tag hold a CR. Each must become a space, otherwise the rest of the name
  // would stand at the start of a line and look like a section header.
  model.tMenu.addChild("f", "m16", "a\r[addbin]", std::string("1\r2"));
  const std::string text = mapText(fw, model);
  EXPECT_NE(text.find("\r\na [addbin]=0x10,1 2\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r[addbin]"), std::string::npos);
}

TEST(MapText, DeepNestingIsWrittenWithoutRecursionAndIndentedAsTheReaderCounts) {
  Firmware fw;
  Model model;
  makeRoots(model);
  // Each node is the child of the one before, so the tree is a single chain 30000 levels deep. A
  // writer that called itself once per level would risk running out of stack here.
  constexpr int kDepth = 30000;
  std::string parent = "f";
  for (int i = 1; i <= kDepth; ++i) {
    std::string key = "m" + std::to_string(i);
    model.tMenu.addChild(parent, key, "n");
    parent = std::move(key);
  }
  const std::string text = mapText(fw, model);
  EXPECT_NE(text.find("\r\nn=0x1\r\n n=0x2\r\n"), std::string::npos);
  // The reader counts at most 255 spaces of depth.
  EXPECT_NE(text.find("\r\n" + std::string(255, ' ') + "n=0x100\r\n"), std::string::npos);
  // Node i sits at depth i - 1, so 0x100 (256) is the first with 255 spaces. The deepest node,
  // 0x7530 (30000), has the same indent because the depth is capped there.
  EXPECT_NE(text.find("\r\n" + std::string(255, ' ') + "n=0x7530\r\n"), std::string::npos);
  std::size_t longest = 0;
  // The text ends in LF, so the last step sets at to text.size() and the loop stops. On a blank
  // line the search halts at the CR and counts zero spaces.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
    longest = std::max(longest, text.find_first_not_of(' ', at) - at);
  EXPECT_EQ(longest, 255u);
}

TEST(MapText, WrittenMapReadsBackAsTheSameMap) {
  Firmware fw;
  Model model;
  model.marks.codemenuMark = {0x02, 0x05};
  model.marks.initMark = 0xC9;
  model.insideStart = 0x1F4000;
  model.insideEnd = 0x1F8000;
  model.freeTextStart = 0x1000;
  model.freeTextEnd = 0x1100;
  makeRoots(model);
  Tree &t = model.tMenu;
  t.addChild("m", "m4660", w1251("Сообщения"));
  t.addChild("m4660", "m8192", w1251("Входящие"), std::string("1A,FF"));
  t.addChild("m8192", "m12288", w1251("Новое"));
  t.addChild("m4660", "m4096", w1251("Число"));
  // Found menus are read back under "m", after the map's own: the same lines again.
  t.addChild("f", "m20480", w1251("Найдено"));
  t.addChild("m20480", "m24576", w1251("Пункт"));
  t.addChild("p", "p69888", w1251("Календарь"), std::string("1F2,00FF"));
  model.lmenu.addRoot("k" + w1251("п.софт"), w1251("п.софт > Меню"), 19500);
  model.lmenu.addRoot("k" + w1251("вверх"), w1251("вверх"), 0x1C2E34);

  const std::string dir = tempDir("roundtrip");
  ScriptedHost host;
  const std::string path = writeMap(fw, model, host, dir + "/map.mnu").path;
  ASSERT_FALSE(path.empty());
  const std::string written = mapText(fw, model);
  EXPECT_TRUE(checkMap(written, 0).empty());

  Firmware again;
  Model loaded;
  loaded.mapPath = path;
  const MapLoadReport report = loadMapBin(again, loaded, MapPass::FullLoad);
  EXPECT_EQ(report.status, Status::Done);
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_EQ(loaded.marks.codemenuMark, (std::array<std::uint8_t, 2>{0x02, 0x05}));
  EXPECT_EQ(mapText(again, loaded), written);
}

// Each test gets its own directory, a model with one menu and one key, and a host that plays back
// scripted answers and records the dialogs, questions and messages it was shown.
class WriteMapTest : public ::testing::Test {
protected:
  WriteMapTest() : dir(tempDir("writemap")) {
    model.programDir = dir;
    makeRoots(model);
    model.tMenu.addChild("f", "m4096", w1251("Меню"));
    model.lmenu.addRoot("k" + w1251("п.софт"), w1251("п.софт"), 19500);
  }
  [[nodiscard]] std::string contents(const std::string &path) const {
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
  }
  std::string dir;
  Firmware fw;
  Model model;
  ScriptedHost host;
};

TEST_F(WriteMapTest, VersionNamesTheMapInTheProgramDirectory) {
  // The version is held in Windows-1251, while the path built from it is UTF-8, so the writer has
  // to convert the name.
  fw.binVersion = w1251("ВЕР1");
  const std::string path = writeMap(fw, model, host).path;
  EXPECT_EQ(path, dir + "/ВЕР1.mnu");
  EXPECT_EQ(contents(path), mapText(fw, model));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(WriteMapTest, SecondWriteAsksAndGivesTheSameBytes) {
  fw.binVersion = "V1";
  const std::string path = writeMap(fw, model, host).path;
  ASSERT_FALSE(path.empty());
  const std::string first = contents(path);
  host.askAnswers = {true};
  EXPECT_EQ(writeMap(fw, model, host).path, path);
  EXPECT_EQ(host.questions, Strings{path + "\nФайл существует. Переписать?|Запись файла"});
  EXPECT_EQ(contents(path), first);
}

TEST_F(WriteMapTest, NoToTheOverwriteQuestionKeepsTheFile) {
  fw.binVersion = "V1";
  const std::string path = dir + "/V1.mnu";
  writeFile(path, std::string_view("old"));
  host.askAnswers = {false};
  EXPECT_EQ(writeMap(fw, model, host).path, "");
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(contents(path), "old");
}

TEST_F(WriteMapTest, WithoutVersionCancelWritesNothing) {
  EXPECT_EQ(writeMap(fw, model, host).path, "");
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].filter, "Ресурсы|*.mnu|Все файлы|*.*");
  EXPECT_EQ(host.dialogs[0].purpose, FilePurpose::WriteMap);
  EXPECT_FALSE(host.dialogs[0].openMode); // a file to write
  EXPECT_TRUE(fw.binVersion.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(WriteMapTest, WithoutVersionTheChosenFileIsWrittenAndKept) {
  const std::string chosen = dir + "/выбранный.mnu";
  host.dialogAnswers = {chosen};
  EXPECT_EQ(writeMap(fw, model, host).path, chosen);
  EXPECT_EQ(contents(chosen), mapText(fw, model));
  // The chosen path is kept in the version field, in Windows-1251. The next write finds its target
  // there, so it shows no second dialog but does ask about overwriting.
  EXPECT_EQ(fw.binVersion, utf8ToCp1251(chosen));
  // The next press writes the same file again, after asking.
  host.askAnswers = {true};
  EXPECT_EQ(writeMap(fw, model, host).path, chosen);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.questions.size(), 1u);
}

TEST_F(WriteMapTest, TargetOverrideNeedsNoDialog) {
  // The version is empty here, which would normally bring up the dialog. A target passed by the
  // caller takes precedence over it.
  const std::string target = dir + "/out.mnu";
  EXPECT_EQ(writeMap(fw, model, host, target).path, target);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(contents(target), mapText(fw, model));
}

TEST_F(WriteMapTest, FailedWriteIsReported) {
  // The directory "missing" does not exist and the writer does not create it, so opening the file
  // fails.
  const std::string target = dir + "/missing/out.mnu";
  EXPECT_EQ(writeMap(fw, model, host, target).path, "");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(target), std::string::npos);
  EXPECT_EQ(host.messages[0].caption, "Запись файла");
  EXPECT_FALSE(fileExists(target));
}

} // namespace

// The map a press replaces is often edited by hand: it is kept as NAME.mnu.bak, one level.
TEST_F(WriteMapTest, TheReplacedMapIsKeptOneLevelDeep) {
  fw.binVersion = "V1";
  const std::string path = dir + "/V1.mnu";
  const std::string backup = path + ".bak";
  EXPECT_EQ(mapBackupPath(path), backup);
  EXPECT_EQ(writeMap(fw, model, host).backup, "") << "nothing was replaced";
  EXPECT_FALSE(fileExists(backup));

  writeFile(path, std::string_view("edited by hand"));
  // The answers are used up in order by the three writes that follow: yes over the hand-edited
  // file, yes over the written map, no at the end. The write above found no file and needed none.
  host.askAnswers = {true, true, false};
  const MapWritten first = writeMap(fw, model, host);
  EXPECT_EQ(first.path, path);
  EXPECT_EQ(first.backup, backup);
  EXPECT_EQ(contents(backup), "edited by hand");
  EXPECT_EQ(contents(path), mapText(fw, model));

  const std::string previous = contents(path);
  // One more key makes the new map differ from the previous one. Without it the checks could not
  // tell the backup from the current file.
  model.lmenu.addRoot("kc", "c", 0x20);
  EXPECT_EQ(writeMap(fw, model, host).backup, backup);
  EXPECT_EQ(contents(backup), previous) << "the previous backup is replaced";
  EXPECT_NE(contents(path), previous);
  EXPECT_FALSE(fileExists(backup + ".bak"));

  const std::string kept = contents(backup);
  // The question comes before the backup is made, so a No leaves both the map and its .bak
  // untouched.
  EXPECT_EQ(writeMap(fw, model, host).path, "") << "No: nothing written, nothing moved";
  EXPECT_EQ(contents(backup), kept);
}

// A map that cannot be kept is not replaced: the old one stays as it was.
TEST_F(WriteMapTest, AMapThatCannotBeKeptIsNotReplaced) {
  const std::string path = dir + "/out.mnu";
  writeFile(path, std::string_view("old"));
  std::filesystem::create_directory(path + ".bak"); // no file can be written there
  // The overwrite is agreed to, so the empty path below comes from the failed backup and not from
  // a refusal.
  host.askAnswers = {true};
  const MapWritten r = writeMap(fw, model, host, path);
  EXPECT_EQ(r.path, "");
  EXPECT_EQ(contents(path), "old");
  ASSERT_EQ(host.messages.size(), 1u);
  // The message names the backup path, the one that could not be written, and not just the map.
  EXPECT_NE(host.messages[0].text.find(path + ".bak"), std::string::npos) << host.messages[0].text;
}

// A map is a named file: a target of ".mnu" alone (what an image without a name once gave)
// writes nothing and says why, instead of a hidden map without a name.
TEST_F(WriteMapTest, AMapWithoutANameIsNotWritten) {
  const MapWritten r = writeMap(fw, model, host, dir + "/.mnu");
  EXPECT_EQ(r.path, "");
  EXPECT_FALSE(std::filesystem::exists(dir + "/.mnu"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("нет имени"), std::string::npos) << host.messages[0].text;
}
