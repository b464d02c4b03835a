// The save below the window: it asks and says nothing, and its outcome says what happened.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImageBuilder.h"
#include "core/files.h"
#include "output/patch.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

TEST(SaveDif, TheOutcomeSaysHowTheSaveEnded) {
  struct Case {
    const char *name;
    const char *target; // in the image's folder; "" for none
    bool changed;       // the image in memory differs from its file
    Status status;
    const char *textHas;
    std::size_t written;
  };
  const Case cases[] = {
      {"patch", "a.dif", true, Status::Done, "", 2},
      {"whole image", "a.bin", true, Status::Done, "", 1},
      {"no change", "a.dif", false, Status::Unchanged, "Изменений бина нет", 0},
      {"over the image itself", "fw.bin", true, Status::Done, "", 1},
      {"over the map", "fw.mnu", true, Status::Refused, "файл карты ресурсов", 0},
      {"no target", "", true, Status::Cancelled, "", 0},
      {"a folder that does not exist", "missing/a.dif", true, Status::Failed,
       "Не удалось записать файл", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = tempDir("save-outcome");
    Firmware fw;
    const Bytes original = ImageBuilder(0x100, 0x11).build();
    fw.binPath = dir + "/fw.bin";
    writeFile(fw.binPath, original);
    writeFile(dir + "/fw.mnu", std::string_view("[m]\n"));
    fw.bin = original;
    if (c.changed)
      fw.bin[0x25] = 0x99;
    const std::string target = *c.target ? dir + "/" + c.target : "";
    const SaveTargets targets = saveTargets(fw, target, dir + "/fw.mnu");
    const SaveOutcome out = saveDif(fw, targets);
    EXPECT_EQ(out.status, c.status);
    EXPECT_NE(out.text.find(c.textHas), std::string::npos) << out.text;
    EXPECT_EQ(out.written.size(), c.written);
    if (c.status == Status::Failed || c.status == Status::Refused) {
      EXPECT_FALSE(out.where.empty());
    }
    if (std::string(c.name) == "over the image itself") {
      // The user's choice (the caller asked): the image is replaced, its old file kept.
      EXPECT_EQ(out.keptOpened, fw.binPath + ".bak");
      EXPECT_EQ(readFile(fw.binPath + ".bak"), original);
      EXPECT_EQ(readFile(fw.binPath), Bytes(fw.bin.begin(), fw.bin.end()));
    } else {
      EXPECT_TRUE(out.keptOpened.empty());
      EXPECT_FALSE(std::filesystem::exists(fw.binPath + ".bak"));
      EXPECT_EQ(readFile(fw.binPath), original); // the image file is only read
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(SaveDif, TheTargetsAreKnownBeforeAnythingIsWritten) {
  const std::string dir = tempDir("save-targets");
  Firmware fw;
  fw.binPath = dir + "/fw.bin";
  writeFile(fw.binPath, ImageBuilder(0xA100, 0x33).build());
  fw.bin = ImageBuilder(0xA100, 0x33).build();
  EXPECT_EQ(saveTargets(fw, dir + "/p.dif").outputs,
            (std::vector<std::string>{dir + "/p.dif", dir + "/p_cancel.dif"}));
  fw.addBinPos = {0, 0x8000};
  fw.addBinPath = {"", dir + "/extra.bin"};
  writeFile(fw.addBinPath[1], std::string_view("inserted"));
  EXPECT_EQ(saveTargets(fw, dir + "/o.bin").outputs,
            (std::vector<std::string>{dir + "/o.bin", dir + "/o_2.bin"}));
  EXPECT_EQ(saveTargets(fw, dir + "/extra.bin").status, Status::Refused);
  // Nothing was written: the image and the inserted file alone are in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  std::filesystem::remove_all(dir);
}

} // namespace
