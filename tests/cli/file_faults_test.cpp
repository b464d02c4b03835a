// What tirvol writes, and what it must leave alone: outputs that are inputs, existing files
// without --force, the patch and its undo patch as one pair, files too large to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "CliRun.h"
#include "ImageBuilder.h"
#include "output/patch.h"
#include "output/patch_apply.h"

using namespace tirvol;
using namespace tirvol::test;
namespace fs = std::filesystem;

namespace {

const char *kMap = "X100_DEMO_0521.mnu"; // the sample's map, named after its version

// The sample with a map that inserts a 3008-byte file at 0x900000, so that a whole-image
// save is split in two parts: OUT.bin and OUT_2.bin.
struct SplitSample : SampleDir {
  SplitSample() {
    Bytes map = readFile(path(kMap));
    const std::string section = "[AddBin]\r\n";
    const std::string entry = "extra.bin=900000\r\n";
    const auto at = std::search(map.begin(), map.end(), section.begin(), section.end());
    map.insert(at + static_cast<std::ptrdiff_t>(section.size()), entry.begin(), entry.end());
    writeFile(path(kMap), map);
    writeFile(path("extra.bin"), Bytes(3008, 0x5A));
    writeFile(path("e.txt"), std::string_view("rename m231904 Напомнить\n"));
  }
  [[nodiscard]] CliRun save(const std::string &image, const std::string &out,
                            const std::string &more = "") const {
    return runTirvol("save " + path(image) + mapDir() + " --insert " + path("extra.bin") +
                     " --edits " + path("e.txt") + " -o " + path(out) + more);
  }
};

// A patch of the sample with one edit, and its undo patch beside it.
CliRun savePatch(const SampleDir &s, const std::string &edit, const std::string &out,
                 const std::string &more = "") {
  writeFile(s.path("edit.txt"), std::string_view(edit));
  return runTirvol("save " + s.image() + s.mapDir() + " --edits " + s.path("edit.txt") + " -o " +
                   s.path(out) + more);
}

} // namespace

TEST(SaveOutputs, AnOutputThatIsAnInputIsRefusedEvenWithForce) {
  struct Case {
    const char *image; // the image opened (a copy of the sample)
    const char *out;
    const char *input; // the input the save would have written over
  };
  const Case cases[] = {
      {"fw_2.bin", "fw.bin", "fw_2.bin"},        // the split image's second part
      {"fw.bin", "fw.bin", "fw.bin"},            // the first part
      {"fw.bin", "extra.bin", "extra.bin"},      // the inserted file
      {"fw.bin", kMap, kMap},                    // a patch over the map
      {"p_cancel.dif", "p.dif", "p_cancel.dif"}, // the undo patch over the image
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.image) + " -o " + c.out);
    SplitSample s;
    fs::copy_file(s.image(), s.path(c.image), fs::copy_options::overwrite_existing);
    const Bytes before = readFile(s.path(c.input));
    const Bytes map = readFile(s.path(kMap));
    const CliRun r = s.save(c.image, c.out, " --force");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Нельзя записать"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(readFile(s.path(c.input)), before);
    EXPECT_EQ(readFile(s.path(kMap)), map);
    EXPECT_EQ(readFile(s.path("extra.bin")), Bytes(3008, 0x5A));
  }
}

TEST(SaveOutputs, EveryExistingOutputNeedsForceBeforeAnyIsWritten) {
  SplitSample s;
  writeFile(s.path("out_2.bin"), std::string_view("second part"));
  CliRun r = s.save("s.bin", "out.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(s.path("out_2.bin") + "\ntirvol: Файл существует. Переписать? Нет"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(s.path("out.bin")));
  EXPECT_EQ(readFile(s.path("out_2.bin")),
            Bytes({'s', 'e', 'c', 'o', 'n', 'd', ' ', 'p', 'a', 'r', 't'}));
  r = s.save("s.bin", "out.bin", " --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(s.path("out.bin")));
  EXPECT_NE(fs::file_size(s.path("out_2.bin")), 11u);

  // An existing undo patch alone is asked about as well.
  writeFile(s.path("p_cancel.dif"), std::string_view("old undo"));
  r = savePatch(s, "rename m231904 Напомнить\n", "p.dif");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(s.path("p.dif")));
  EXPECT_EQ(readFile(s.path("p_cancel.dif")), Bytes({'o', 'l', 'd', ' ', 'u', 'n', 'd', 'o'}));
}

TEST(PatchPair, AReadOnlyUndoPatchKeepsBothFiles) {
  SampleDir s;
  writeFile(s.path("p.dif"), std::string_view("old patch"));
  writeFile(s.path("p_cancel.dif"), std::string_view("old undo"));
  // Permission bits on POSIX systems, the read-only attribute on Windows.
  fs::permissions(s.path("p_cancel.dif"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const CliRun r = savePatch(s, "rename m231904 Напомнить\n", "p.dif", " --force");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("только для чтения: " + s.path("p_cancel.dif")), std::string::npos) << r.err;
  EXPECT_EQ(readFile(s.path("p.dif")), Bytes({'o', 'l', 'd', ' ', 'p', 'a', 't', 'c', 'h'}));
  EXPECT_EQ(readFile(s.path("p_cancel.dif")), Bytes({'o', 'l', 'd', ' ', 'u', 'n', 'd', 'o'}));
}

TEST(PatchPair, ApplyAndCombineRefuseAnUndoPatchOfAnotherPatch) {
  SampleDir s;
  ASSERT_EQ(savePatch(s, "rename m231904 Напомнить\n", "a.dif").status, 0);
  ASSERT_EQ(savePatch(s, "delete m232032\n", "b.dif").status, 0);
  writeFile(s.path("a_cancel.dif"), readFile(s.path("b_cancel.dif")));
  CliRun r = runTirvol("apply " + s.image() + " " + s.path("a.dif") + " -o " + s.path("out.bin"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("не от патча " + s.path("a.dif")), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(s.path("out.bin")));
  r = runTirvol("combine " + s.path("a.dif") + " " + s.path("b.dif") + " -o " + s.path("c.dif"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("не от патча " + s.path("a.dif")), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(s.path("c.dif")));
}

TEST(UndoName, OnlyAFinalDifIsReplacedAndTheUndoPatchLiesBesideThePatch) {
  SampleDir s;
  writeFile(s.path("menu_cancel.dif"), std::string_view("keep"));
  CliRun r = savePatch(s, "rename m231904 Напомнить\n", "menu.dif.new");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(s.path("menu_cancel.dif")), Bytes({'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::exists(s.path("menu.dif.new_cancel.dif")));

  fs::create_directory(s.path("old.dif"));
  r = savePatch(s, "rename m231904 Напомнить\n", "old.dif/p.dif");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(s.path("old.dif/p_cancel.dif")));
  EXPECT_FALSE(fs::exists(s.path("old_cancel.dif")));
}

TEST(ApplyCombineOutputs, ExistingOutputsNeedForceAndInputsAreNeverOutputs) {
  SampleDir s;
  // Two small patches that touch different bytes, each with its undo patch.
  const Bytes image = readFile(s.image());
  const auto pair = [&](const std::string &name, std::uint32_t at) {
    writeFile(s.path(name + ".dif"), buildDif({{at, Bytes(16, 0xA5)}}));
    writeFile(s.path(name + "_cancel.dif"),
              buildDif({{at, Bytes(image.begin() + at, image.begin() + at + 16)}}));
  };
  pair("a", 0x100);
  pair("b", 0x200);
  const Bytes a = readFile(s.path("a.dif"));
  const Bytes aUndo = readFile(s.path("a_cancel.dif"));
  const std::string apply = "apply " + s.image() + " " + s.path("a.dif") + " -o ";
  const std::string combine = "combine " + s.path("a.dif") + " " + s.path("b.dif") + " -o ";

  struct Case {
    std::string args;
    int status;
  };
  const Case refused[] = {
      {apply + s.path("a.dif") + " --force", 1},
      {apply + s.path("a_cancel.dif") + " --force", 1},
      {apply + s.image() + " --force", 1},
      {combine + s.path("a.dif") + " --force", 1},
      {combine + s.path("a_cancel.dif") + " --force", 1}, // its undo would be a_cancel_cancel
      {combine + s.path("a") + " --force", 1},            // its undo patch is a_cancel.dif
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.args);
    const CliRun r = runTirvol(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("Нельзя записать"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(s.image()), image);
    EXPECT_EQ(readFile(s.path("a.dif")), a);
    EXPECT_EQ(readFile(s.path("a_cancel.dif")), aUndo);
  }

  // An existing output, and for combine an existing undo patch, needs --force.
  for (const auto &[args, kept] : {std::pair{apply + s.path("out.bin"), "out.bin"},
                                   std::pair{combine + s.path("mine.dif"), "mine.dif"},
                                   std::pair{combine + s.path("mine.dif"), "mine_cancel.dif"}}) {
    SCOPED_TRACE(args + " / " + kept);
    fs::remove(s.path("mine.dif"));
    writeFile(s.path(kept), std::string_view("mine"));
    CliRun r = runTirvol(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Файл существует. Переписать? Нет"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(s.path(kept)), Bytes({'m', 'i', 'n', 'e'}));
    r = runTirvol(args + " --force");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(s.path(kept)), Bytes({'m', 'i', 'n', 'e'}));
    fs::remove(s.path(kept));
  }
}

TEST(Apply, RefusesAPatchWithoutBlocksAndFilesOverTheLimit) {
  SampleDir s;
  writeFile(s.path("a.dif"), buildDif({{0x100, Bytes(16, 0xA5)}}));
  writeFile(s.path("empty.dif"), buildDif({}));
  CliRun r =
      runTirvol("apply " + s.image() + " " + s.path("empty.dif") + " -o " + s.path("out.bin"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("не содержит блоков"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(s.path("out.bin")));

  // Sparse files: their size is what counts, they take no room.
  const auto sparse = [&](const std::string &name, std::uintmax_t size) {
    writeFile(s.path(name), Bytes{});
    fs::resize_file(s.path(name), size);
    return s.path(name);
  };
  // The limits: an image (the same for apply and for opening), a patch file.
  const std::uint64_t image = kMaxImageSize;
  const std::uint64_t patch = kMaxPatchFileSize;
  const std::uint64_t open = kMaxImageSize;
  const std::string bigImage = sparse("big.bin", image + 1);
  const std::string bigPatch = sparse("big.dif", patch + 1);
  const std::string hugeImage = sparse("huge.bin", open + 1);
  const auto tooLarge = [](std::uint64_t limit) {
    return " слишком большой (" + std::to_string(limit + 1) + " байт, предел " +
           std::to_string(limit) + ")";
  };
  struct Case {
    std::string args;
    std::string said;
  };
  const Case cases[] = {
      {"apply " + bigImage + " " + s.path("a.dif") + " -o " + s.path("out.bin"),
       "Образ " + bigImage + tooLarge(image)},
      {"apply " + s.image() + " " + bigPatch + " -o " + s.path("out.bin"),
       "Патч " + bigPatch + tooLarge(patch)},
      {"combine " + s.path("a.dif") + " " + bigPatch + " -o " + s.path("out.dif"),
       "Патч " + bigPatch + tooLarge(patch)},
      {"info " + hugeImage + s.mapDir(), "Файл " + hugeImage + tooLarge(open)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    r = runTirvol(c.args);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s.path("out.bin")));
    EXPECT_FALSE(fs::exists(s.path("out.dif")));
  }
}

TEST(SaveOutputs, ASymbolicLinkIsWrittenThroughAndSaidSo) {
  SampleDir s;
  fs::create_directory(s.path("real"));
  writeFile(s.path("real/p.dif"), std::string_view("old"));
  std::error_code linkFailed;
  fs::create_symlink("real/p.dif", s.path("p.dif"), linkFailed);
  if (linkFailed)
    GTEST_SKIP() << "no symbolic link could be made here (Windows grants them to administrators "
                    "and in developer mode): "
                 << linkFailed.message();
  const CliRun r = savePatch(s, "rename m231904 Напомнить\n", "p.dif", " --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(s.path("p.dif")));
  const PatchBlocks written = parseDif(readFile(s.path("real/p.dif")));
  ASSERT_TRUE(written.ok());
  EXPECT_FALSE(written.blocks.empty());
  EXPECT_NE(r.err.find("Записан файл, на который указывает ссылка: " + s.path("p.dif") + " → " +
                       s.path("real/p.dif")),
            std::string::npos)
      << r.err;
}

// A patch cannot lengthen the image with zeros nobody wrote: a block that starts past the
// image's end (and past what other blocks cover) is refused, naming the patch and the block;
// so is a patch whose undo patch holds bytes past the end (made from a longer image). Before,
// both were applied: 8 MiB became 48 MiB of zeros, exit 0.
TEST(Apply, ABlockPastTheImageEndOrAShorterImageIsRefused) {
  SampleDir s;
  const Bytes image = readFile(s.image());
  writeFile(s.path("far.dif"), buildDif({{0x3000000, Bytes{'A', 'B', 'C', 'D'}}}));
  for (const char *command : {"apply", "explain"}) {
    SCOPED_TRACE(command);
    const std::string args =
        std::string(command) == "apply"
            ? "apply " + s.image() + " " + s.path("far.dif") + " -o " + s.path("out.bin")
            : "explain " + s.image() + s.mapDir() + " " + s.path("far.dif");
    const CliRun r = runTirvol(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Патч " + s.path("far.dif") +
                         " не применён: блок 1 из 1 (смещение 0x3000000, 4 байт) начинается "
                         "за концом образа (8388608 байт): образ вырос бы на 41943040 байт нулей"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(s.path("out.bin")));
    EXPECT_EQ(readFile(s.image()), image);
  }

  // The sample's patch applied to the image cut short before its last block.
  ASSERT_EQ(savePatch(s, "rename m231904 Напомнить\n", "p.dif").status, 0);
  const auto undo = parseDif(readFile(s.path("p_cancel.dif")));
  ASSERT_TRUE(undo.ok() && !undo.blocks.empty());
  const DifBlock &last = undo.blocks.back();
  ASSERT_TRUE(std::any_of(last.data.begin(), last.data.end(), [](auto b) { return b != 0; }));
  const Bytes cut(image.begin(), image.begin() + last.offset);
  writeFile(s.path("cut.bin"), cut);
  const CliRun r =
      runTirvol("apply " + s.path("cut.bin") + " " + s.path("p.dif") + " -o " + s.path("out.bin"));
  EXPECT_EQ(r.status, 1) << r.err;
  std::ostringstream end;
  end << std::hex << std::uppercase << cut.size();
  EXPECT_NE(r.err.find("Образ не совпадает с исходным для этого патча: смещение 0x" + end.str() +
                       " — образ короче исходного (" + std::to_string(cut.size()) +
                       " байт): патч отмены " + s.path("p_cancel.dif")),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(s.path("out.bin")));
  EXPECT_EQ(readFile(s.path("cut.bin")), cut);
}

// A block of an earlier save whose length runs past the image's end: the next save would put
// its blocks behind that length and grow the image with zeros (8 MiB became 17 MiB, exit 0).
// The save is refused, naming the image and the block, and writes nothing.
TEST(SaveOutputs, AnEarlierBlockWhoseLengthLiesRefusesTheSave) {
  SampleDir s;
  ASSERT_EQ(savePatch(s, "title kc Мои напоминания\n", "w.bin").status, 0);
  Bytes saved = readFile(s.path("w.bin"));
  const std::string marker("MBLK\0", 5);
  const auto found = std::find_end(saved.begin(), saved.end(), marker.begin(), marker.end());
  ASSERT_NE(found, saved.end());
  const auto at = static_cast<std::size_t>(found - saved.begin());

  // Untouched, the saved image saves again.
  writeFile(s.path("again.txt"), std::string_view("rename m231904 Напомнить\n"));
  const std::string again =
      "save " + s.path("w.bin") + s.mapDir() + " --edits " + s.path("again.txt") + " -o ";
  EXPECT_EQ(runTirvol(again + s.path("ok.dif")).status, 0);

  saved[at + 5] = 0xFF; // the length 0x00FFxxxx, some 16 MiB
  writeFile(s.path("w.bin"), saved);
  for (const char *out : {"w2.dif", "w2.bin"}) {
    SCOPED_TRACE(out);
    const CliRun r = runTirvol(again + s.path(out));
    EXPECT_EQ(r.status, 1) << r.err;
    std::ostringstream offset;
    offset << std::hex << std::uppercase << at;
    EXPECT_NE(r.err.find("Блок прошлого сохранения в образе " + s.path("w.bin") +
                         " по смещению 0x" + offset.str() + " указывает длину "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Ничего не сохранено"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s.path("w2.dif")));
    EXPECT_FALSE(fs::exists(s.path("w2_cancel.dif")));
    EXPECT_FALSE(fs::exists(s.path("w2.bin")));
    EXPECT_EQ(readFile(s.path("w.bin")), saved);
  }
}

// Free ranges of a map that name used things: `[freetext] 1-2000` (the firmware's own texts
// 1–299: "Да", "Нет", "Назад"…) and `[freemem] 0x20000-0x30000` with --inside (the key
// table). Before, texts 1… were repointed to menu names and 2009 bytes of the key table were
// overwritten. Now the numbers and the area in use are passed over, the user is told which,
// and no byte of them changes.
TEST(SaveOutputs, MapFreeRangesOverUsedThingsAreNotTaken) {
  SampleDir s;
  const Bytes original = readFile(s.image());
  const std::string map = std::string(kMap);
  const auto withSection = [&](const std::string &folder, const std::string &from,
                               const std::string &to) {
    Bytes text = readFile(s.path(map));
    const auto at = std::search(text.begin(), text.end(), from.begin(), from.end()) - text.begin();
    EXPECT_LT(static_cast<std::size_t>(at), text.size()) << from;
    text.erase(text.begin() + at, text.begin() + at + static_cast<std::ptrdiff_t>(from.size()));
    text.insert(text.begin() + at, to.begin(), to.end());
    fs::create_directory(s.path(folder));
    writeFile(s.path(folder + "/" + map), text);
    return " --map-dir " + s.path(folder);
  };
  writeFile(s.path("e.txt"), std::string_view("rename m231904 Напомнить\n"));
  const std::string save = "save " + s.image() + " --edits " + s.path("e.txt");

  const std::string texts = withSection("texts", "[freetext]\r\nend-end*2", "[freetext]\r\n1-2000");
  CliRun r = runTirvol(save + texts + " -o " + s.path("texts.bin"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Номера текстов 1–299 из свободных по карте заняты текстами прошивки — "
                       "они пропущены."),
            std::string::npos)
      << r.err;
  // The default language's pointer table is at 0x26000: texts 0–299 keep their pointers.
  const Bytes out = readFile(s.path("texts.bin"));
  ASSERT_EQ(out.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin() + 0x26000, original.begin() + 0x26000 + 4 * 300,
                         out.begin() + 0x26000));

  const std::string area =
      withSection("area", "[freemem]\r\n0x60000-0x80000", "[freemem]\r\n0x20000-0x30000");
  r = runTirvol(save + area + " --inside -o " + s.path("inside.bin"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Область для меню внутри образа 0x20000-0x30000 занята данными с 0x20001 "
                       "— меню размещены после данных."),
            std::string::npos)
      << r.err;
  // The blocks went after the data: the image is the one a save without --inside writes.
  ASSERT_EQ(runTirvol(save + area + " -o " + s.path("outside.bin")).status, 0);
  EXPECT_EQ(readFile(s.path("inside.bin")), readFile(s.path("outside.bin")));
}

// A 16 MiB image with data up to 0xDFF000, a 4 KiB gap of 0xFF and data again from
// 0xE00100: a 20 000-letter title does not fit the gap the free-space scan finds. Before, it
// was written from 0xDFF000 on over 37 648 bytes of data, exit 0; now the save is refused,
// nothing is written and the image stays as it was.
TEST(SaveOutputs, ABlockLargerThanItsGapIsRefusedNotWrittenOverData) {
  SampleDir s;
  const std::string image = s.path("big.bin");
  ASSERT_EQ(runTirvol("sample --size 16777216 --force " + image).status, 0);
  Bytes big = readFile(image);
  ASSERT_EQ(big.size(), 0x1000000u);
  std::fill(big.begin() + 0x100000, big.begin() + 0xDFF000, 0x11);
  std::fill(big.begin() + 0xDFF000, big.begin() + 0xE00100, 0xFF);
  std::fill(big.begin() + 0xE00100, big.end(), 0x33);
  writeFile(image, big);
  std::string title;
  for (int i = 0; i < 20000; ++i)
    title += "ж";
  writeFile(s.path("e.txt"), "title kc " + title + "\n");
  for (const char *out : {"p.dif", "w.bin"}) {
    SCOPED_TRACE(out);
    const CliRun r = runTirvol("save " + image + s.mapDir() + " --edits " + s.path("e.txt") +
                               " -o " + s.path(out));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Блок из 40032 байт не помещается в свободное место с 0xDFF000: байт "
                         "0xE00100 занят данными прошивки. Ничего не сохранено"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(s.path(out)));
    EXPECT_FALSE(fs::exists(s.path("p_cancel.dif")));
    EXPECT_EQ(readFile(image), big);
  }
}
