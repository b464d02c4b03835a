#include <filesystem>

#include "MapFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr const char *kMapFilter = "Файл ресурсов (*.mnu)|*.mnu|Все файлы|*.*";

class MapLookup : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    imageDir = dir + "/images";
    programDir = dir + "/program";
    std::filesystem::create_directories(imageDir);
    std::filesystem::create_directories(programDir);
    model.programDir = programDir;
    fw.binPath = imageDir + "/fw.bin";
  }

  std::string imageDir;
  std::string programDir;
};

TEST_F(MapLookup, VersionNameInProgramDirectory) {
  fw.binVersion = w1251("X100_Версия");
  const std::string path = programDir + "/X100_Версия.mnu";
  writeFile(path, std::string_view("[keys]\r\n"));
  writeFile(imageDir + "/fw.mnu", std::string_view("")); // not looked at
  EXPECT_EQ(deriveMapPath(fw, model, answers()), path);
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(MapLookup, ImageNameThenProgramDirectoryThenDialog) {
  // Step 1: beside the image, with the extension replaced.
  writeFile(imageDir + "/fw.mnu", std::string_view(""));
  EXPECT_EQ(deriveMapPath(fw, model, answers()), imageDir + "/fw.mnu");
  // Step 2: that file name in the program directory.
  std::filesystem::remove(imageDir + "/fw.mnu");
  writeFile(programDir + "/fw.mnu", std::string_view(""));
  EXPECT_EQ(deriveMapPath(fw, model, answers()), programDir + "/fw.mnu");
  EXPECT_TRUE(host.dialogs.empty());
  // Step 3: the dialog; a chosen path is taken even when nothing is there.
  std::filesystem::remove(programDir + "/fw.mnu");
  host.dialogAnswers = {dir + "/chosen.mnu"};
  EXPECT_EQ(deriveMapPath(fw, model, answers()), dir + "/chosen.mnu");
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].filter, kMapFilter);
  EXPECT_EQ(host.dialogs[0].suggestedName, "fw.mnu"); // the name looked for
  EXPECT_TRUE(host.dialogs[0].openMode);
  // Cancelled: the candidate of step 2.
  EXPECT_EQ(deriveMapPath(fw, model, answers()), programDir + "/fw.mnu");
}

TEST_F(MapLookup, FirstDotOfThePathAndPathsWithoutDot) {
  fw.binPath = dir + "/fw.v2/image.bin";
  EXPECT_EQ(deriveMapPath(fw, model, answers()), programDir + "/fw.mnu");
  fw.binPath = "/nodots/image";
  EXPECT_EQ(deriveMapPath(fw, model, answers()), programDir + "/image.mnu");
}

TEST_F(MapLookup, NoMapAnywhere) {
  // Opening: the insertion pass asks once and says nothing when cancelled.
  auto report = loadMapBin(fw, model, MapPass::Insertion, answers());
  EXPECT_EQ(report.status, Status::Unchanged);
  EXPECT_EQ(report.where, programDir + "/fw.mnu");
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(model.mapPath, programDir + "/fw.mnu");
  EXPECT_TRUE(model.tMenu.empty()) << "the insertion pass makes no roots";

  // Choosing a language: the path is reused, the roots made, the map still missing.
  report = loadMapBin(fw, model, MapPass::FullLoad, answers());
  EXPECT_EQ(report.status, Status::Unchanged);
  EXPECT_EQ(report.where, programDir + "/fw.mnu");
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(model.tMenu.size(), 2u);
  EXPECT_TRUE(model.lmenu.empty());
}

TEST_F(MapLookup, FoundMapIsReusedByTheFullLoad) {
  fw.binVersion = "V1";
  writeFile(programDir + "/V1.mnu", crlf({"[keys]", "up=4"}));
  fw.bin.assign(8, 0);
  loadMapBin(fw, model, MapPass::Insertion, answers());
  EXPECT_TRUE(model.lmenu.empty()) << "the insertion pass reads [addbin] only";
  fw.binVersion = "V2"; // the path is derived once
  const auto report = loadMapBin(fw, model, MapPass::FullLoad, answers());
  EXPECT_EQ(report.status, Status::Done);
  EXPECT_EQ(model.mapPath, programDir + "/V1.mnu");
  EXPECT_EQ(report.where, model.mapPath);
  EXPECT_TRUE(model.lmenu.contains("kup"));
  EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(MapLookup, OversizedMapIsReadAsEmpty) {
  const std::string path = programDir + "/fw.mnu";
  writeFile(path, crlf({"[keys]", "up=4"}));
  std::filesystem::resize_file(path, 65 * 1024 * 1024);
  const auto report = loadMapBin(fw, model, MapPass::FullLoad, answers());
  EXPECT_EQ(report.status, Status::Failed); // there, but too large: read as empty
  EXPECT_EQ(report.where, path);
  EXPECT_TRUE(report.text.empty());
  EXPECT_TRUE(model.lmenu.empty());
  EXPECT_EQ(model.tMenu.size(), 2u);
}

TEST_F(MapLookup, WithoutLodsOnlyTheRefillRuns) {
  model.lmenu.addRoot("kup", "up", 0);
  fw.bin = ImageBuilder(16).be32(0, 8).build();
  const auto report = loadMapBin(fw, model, MapPass::Refill, answers());
  EXPECT_EQ(report.status, Status::Unchanged) << "the refill reads no map";
  EXPECT_TRUE(report.where.empty());
  EXPECT_TRUE(model.mapPath.empty());
  EXPECT_TRUE(model.tMenu.empty());
  EXPECT_EQ(childKeys(model.lmenu.find("kup")), (std::vector<std::string>{"m8"}));
  EXPECT_TRUE(host.dialogs.empty());
}

} // namespace
