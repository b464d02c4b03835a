#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/asking.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

const char kPatchFilter[] = "Патчи|*.dif|Прошивки|*.bin|Все файлы|*.*";
const char kImageFilter[] = "Прошивки|*.bin|Все файлы|*.*";

// An image file on disk and, in memory, the same image with one changed byte.
struct SaveWorld {
  SaveWorld() : dir(tempDir("save")) {
    original = ImageBuilder(0x100, 0x11).fill(0x80, 0x80, 0xFF).build();
    fw.binPath = dir + "/fw.bin";
    writeFile(fw.binPath, original);
    fw.bin = original;
    fw.bin[0x25] = 0x99;
  }
  ~SaveWorld() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  SaveWorld(const SaveWorld &) = delete;
  SaveWorld &operator=(const SaveWorld &) = delete;
  std::string path(const std::string &name) const { return dir + "/" + name; }
  SaveOutcome save(const std::string &answer) {
    host.dialogAnswers.push_back(answer);
    return saveAsking(fw, host, std::nullopt, {}, nullptr);
  }

  std::string dir;
  Bytes original;
  Firmware fw;
  ScriptedHost host;
};

TEST(SaveAsking, WritesThePatchAndItsUndoPatch) {
  SaveWorld w;
  const SaveOutcome out = w.save(w.path("a.dif"));
  EXPECT_EQ(out.written, (std::vector<std::string>{w.path("a.dif"), w.path("a_cancel.dif")}));
  EXPECT_EQ(out.blocks, 1u);
  ASSERT_EQ(w.host.dialogs.size(), 1u);
  EXPECT_EQ(w.host.dialogs[0].filter, kPatchFilter);
  EXPECT_EQ(w.host.dialogs[0].defaultExt, "dif");
  EXPECT_FALSE(w.host.dialogs[0].openMode);
  EXPECT_EQ(w.host.dialogs[0].purpose, FilePurpose::SavePatch);
  EXPECT_EQ(w.host.dialogs[0].suggestedName, "fw.dif");
  EXPECT_TRUE(w.host.questions.empty());
  EXPECT_TRUE(w.host.messages.empty());

  const DiffResult d = diffImages(w.original, w.fw.bin);
  EXPECT_EQ(readFile(w.path("a.dif")), buildDif(d.patch));
  EXPECT_EQ(readFile(w.path("a_cancel.dif")), buildDif(d.undo));
  EXPECT_EQ(readFile(w.fw.binPath), w.original); // the image file is only read
}

TEST(SaveAsking, NameDecidesBetweenPatchAndWholeImage) {
  const struct {
    const char *name;
    bool whole;
  } cases[] = {{"out.bin", true}, {"out.BIN", false}, {"out.Bin", false}, {"outbin", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SaveWorld w;
    const SaveOutcome out = w.save(w.path(c.name));
    const Bytes written = readFile(w.path(c.name));
    if (c.whole) {
      EXPECT_EQ(written, w.fw.bin);
      EXPECT_EQ(out.written.size(), 1u);
    } else {
      EXPECT_EQ(std::string(written.begin(), written.begin() + 24), "SPFDSGHAPanelVoyagerX100");
      EXPECT_EQ(out.written.size(), 2u);
    }
  }
}

TEST(SaveAsking, AnExistingTargetIsReplacedOnlyAfterYes) {
  SaveWorld w;
  writeFile(w.path("a.dif"), std::string_view("old patch"));
  writeFile(w.path("a_cancel.dif"), std::string_view("old undo"));

  w.host.askAnswers = {false};
  EXPECT_TRUE(w.save(w.path("a.dif")).status == Status::Cancelled);
  EXPECT_EQ(w.host.questions,
            std::vector<std::string>{w.path("a.dif") + "\nФайл существует. "
                                                       "Переписать?|Запись файла"});
  EXPECT_EQ(readFile(w.path("a.dif")), Bytes({'o', 'l', 'd', ' ', 'p', 'a', 't', 'c', 'h'}));

  // The undo patch is asked about too, by name; a No there keeps both files.
  w.host.questions.clear();
  w.host.askAnswers = {true, false};
  EXPECT_TRUE(w.save(w.path("a.dif")).status == Status::Cancelled);
  EXPECT_EQ(w.host.questions,
            (std::vector<std::string>{
                w.path("a.dif") + "\nФайл существует. Переписать?|Запись файла",
                w.path("a_cancel.dif") + "\nФайл существует. Переписать?|Запись файла"}));
  EXPECT_EQ(readFile(w.path("a.dif")), Bytes({'o', 'l', 'd', ' ', 'p', 'a', 't', 'c', 'h'}));
  EXPECT_EQ(readFile(w.path("a_cancel.dif")), Bytes({'o', 'l', 'd', ' ', 'u', 'n', 'd', 'o'}));

  w.host.askAnswers = {true, true};
  const SaveOutcome out = w.save(w.path("a.dif"));
  EXPECT_EQ(out.written.size(), 2u);
  const DiffResult d = diffImages(w.original, w.fw.bin);
  EXPECT_EQ(readFile(w.path("a.dif")), buildDif(d.patch));
  EXPECT_EQ(readFile(w.path("a_cancel.dif")), buildDif(d.undo));
}

TEST(SaveAsking, NothingChangedWritesNothingAndKeepsEarlierPatches) {
  SaveWorld w;
  w.fw.bin = w.original;
  writeFile(w.path("a.dif"), std::string_view("old patch"));
  writeFile(w.path("a_cancel.dif"), std::string_view("old undo"));
  w.host.askAnswers = {true, true};
  const SaveOutcome out = w.save(w.path("a.dif"));
  EXPECT_EQ(out.status, Status::Unchanged);
  EXPECT_TRUE(out.written.empty());
  ASSERT_EQ(w.host.messages.size(), 1u);
  EXPECT_EQ(w.host.messages[0].text, "Изменений бина нет. Сохранение отменено");
  EXPECT_EQ(w.host.messages[0].caption, "Сохранение Dif");
  EXPECT_EQ(w.host.messages[0].icon, Icon::Information);
  EXPECT_EQ(readFile(w.path("a.dif")).size(), 9u);
  EXPECT_EQ(readFile(w.path("a_cancel.dif")).size(), 8u);

  SaveWorld fresh;
  fresh.fw.bin = fresh.original;
  fresh.save(fresh.path("b.dif"));
  EXPECT_FALSE(fileExists(fresh.path("b.dif")));
  EXPECT_FALSE(fileExists(fresh.path("b_cancel.dif")));
}

TEST(SaveAsking, WholeImageIsSplitAtInsertedFiles) {
  SaveWorld w;
  // Part 0 ends with zero groups in front of the file at 0x8000 (one zero group inside its
  // data stays); part 1 has 0x30 zero bytes in front of the file at 0xA000.
  w.fw.bin = ImageBuilder(0xA100, 0x33)
                 .fill(0x7000, 0x10, 0)
                 .fill(0x7F00, 0x100, 0)
                 .fill(0x9FD0, 0x30, 0)
                 .build();
  w.fw.addBinPos = {0, 0x8000, 0xA000};
  w.fw.addBinPath = {"", "a", "b"};
  writeFile(w.path("out_2.bin"), std::string_view("stale"));
  w.host.askAnswers = {true};
  const SaveOutcome out = w.save(w.path("out.bin"));
  EXPECT_EQ(w.host.dialogs[0].filter, kImageFilter);
  // Never the opened image's own name.
  EXPECT_EQ(w.host.dialogs[0].suggestedName, "fw_new.bin");
  // An existing part is asked about by name before anything is written.
  EXPECT_EQ(w.host.questions,
            std::vector<std::string>{w.path("out_2.bin") +
                                     "\nФайл существует. Переписать?|Запись файла"});
  EXPECT_EQ(out.written, (std::vector<std::string>{w.path("out.bin"), w.path("out_2.bin"),
                                                   w.path("out_3.bin")}));
  const ImageBuffer &bin = w.fw.bin;
  EXPECT_EQ(readFile(w.path("out.bin")), Bytes(bin.begin(), bin.begin() + 0x7F00));
  EXPECT_EQ(readFile(w.path("out_2.bin")), Bytes(bin.begin() + 0x8000, bin.begin() + 0x9FD0));
  EXPECT_EQ(readFile(w.path("out_3.bin")), Bytes(bin.begin() + 0xA000, bin.end()));
}

TEST(SaveAsking, StopsSilentlyWithoutImageOrAnswer) {
  struct Case {
    const char *name;
    void (*prepare)(SaveWorld &);
    bool dialog;
  };
  const Case cases[] = {
      {"no image", [](SaveWorld &w) { w.fw.bin.clear(); }, false},
      {"no path", [](SaveWorld &w) { w.fw.binPath.clear(); }, false},
      {"file gone", [](SaveWorld &w) { std::filesystem::remove(w.fw.binPath); }, false},
      {"dialog cancelled", [](SaveWorld &) {}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SaveWorld w;
    c.prepare(w);
    const SaveOutcome out = saveAsking(w.fw, w.host, std::nullopt, {}, nullptr); // no answer
    EXPECT_TRUE(out.status == Status::Cancelled);
    EXPECT_EQ(w.host.dialogs.size(), c.dialog ? 1u : 0u);
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.dir), {}),
              c.name == std::string("file gone") ? 0 : 1);
  }
}

TEST(SaveAsking, FailedWritesAreReportedAndLeaveOldFilesIntact) {
  {
    SCOPED_TRACE("read-only patch");
    SaveWorld w;
    writeFile(w.path("a.dif"), std::string_view("old patch"));
    writeFile(w.path("a_cancel.dif"), std::string_view("old undo"));
    ::chmod(w.path("a.dif").c_str(), 0444);
    w.host.askAnswers = {true, true};
    const SaveOutcome out = w.save(w.path("a.dif"));
    EXPECT_EQ(out.status, Status::Failed);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(readFile(w.path("a.dif")).size(), 9u);
    EXPECT_EQ(readFile(w.path("a_cancel.dif")).size(), 8u); // not written either
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0].icon, Icon::Critical);
    EXPECT_NE(w.host.messages[0].text.find("только для чтения"), std::string::npos);
  }
  {
    SCOPED_TRACE("read-only whole image");
    SaveWorld w;
    writeFile(w.path("out.bin"), std::string_view("old"));
    ::chmod(w.path("out.bin").c_str(), 0444);
    w.host.askAnswers = {true};
    w.save(w.path("out.bin"));
    EXPECT_EQ(readFile(w.path("out.bin")).size(), 3u);
    EXPECT_EQ(w.host.messages.size(), 1u);
  }
  {
    SCOPED_TRACE("folder that does not exist");
    SaveWorld w;
    const SaveOutcome out = w.save(w.path("missing/a.dif"));
    EXPECT_EQ(out.status, Status::Failed);
    EXPECT_EQ(w.host.messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(w.path("missing")));
  }
  {
    // The patch is not written alone: the pair is written as one or not at all.
    SCOPED_TRACE("undo patch cannot be written");
    SaveWorld w;
    std::filesystem::create_directory(w.path("a_cancel.dif"));
    const SaveOutcome out = w.save(w.path("a.dif"));
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(out.status, Status::Failed);
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_NE(w.host.messages[0].text.find(w.path("a_cancel.dif")), std::string::npos);
    EXPECT_FALSE(fileExists(w.path("a.dif")));
    EXPECT_TRUE(std::filesystem::is_directory(w.path("a_cancel.dif")));
  }
}

} // namespace
