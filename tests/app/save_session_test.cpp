// Saves within one session: the image in memory stays the image as opened, so the analysis
// after a save finds what it finds on the untouched image, a cancelled save leaves nothing
// behind, and a second save writes what the first wrote (no block twice, no growth).
#include <gtest/gtest.h>

#include <map>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "core/files.h"
#include "output/blocks.h"
#include "output/patch.h"
#include "output/patch_apply.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

struct Window {
  Window(const std::string &dir, const std::string &map) : editor(host, dir) {
    editor.model.mapPath = map;
    editor.startUp(dir + "/s.bin");
    editor.confirmLanguage();
  }
  // An item of key "вверх" renamed, as the in-place editor ends.
  void renameAnItem(const std::string &utf8) {
    Node *key = editor.model.lmenu.find(w1251("kвверх"));
    ASSERT_NE(key, nullptr);
    ASSERT_FALSE(key->children.empty());
    editor.rename(key->children.front(), w1251(utf8));
  }
  SaveOutcome save(const std::string &answer) {
    host.dialogAnswers.push_back(answer);
    host.askAnswers.push_back(true);
    editor.save();
    return editor.lastSave();
  }
  ScriptedHost host;
  Editor editor;
};

struct Folder {
  Folder() : dir(tempDir("session")) {
    writeFile(dir + "/s.bin", image);
    writeFile(dir + "/own.mnu", makeSampleMap());
  }
  Bytes image = makeSampleImage();
  std::string dir;
};

// What the analysis found: the "f" resources, as text.
std::vector<std::string> found(const Editor &e) {
  std::vector<std::string> out;
  if (const Node *f = e.model.tMenu.find("f"))
    for (const Node *c : f->children)
      out.push_back(c->key + " " + cp1251ToUtf8(c->text));
  return out;
}

} // namespace

TEST(SaveSession, AnalysisAfterASaveFindsWhatItFindsOnTheUntouchedImage) {
  Folder f;
  Window untouched(f.dir, f.dir + "/own.mnu");
  untouched.editor.analyse();
  const auto expected = found(untouched.editor);

  Window saved(f.dir, f.dir + "/own.mnu");
  saved.renameAnItem("Игры и приложения");
  ASSERT_EQ(saved.save(f.dir + "/a.dif").written.size(), 2u);
  EXPECT_EQ(saved.editor.fw.bin, f.image); // the blocks went to the files, not the image
  saved.editor.analyse();
  EXPECT_EQ(found(saved.editor), expected);
  EXPECT_FALSE(expected.empty());

  // Its map reads back whole (no slot "=0x0", no line the reader skips).
  saved.editor.writeFoundMap(f.dir + "/found.mnu");
  ASSERT_EQ(saved.editor.lastMapWritten(), f.dir + "/found.mnu");
  const auto map = readFileBytes(f.dir + "/found.mnu");
  ASSERT_TRUE(map);
  EXPECT_EQ(std::string(map->begin(), map->end()).find("=0x0\r\n"), std::string::npos);
  Window reread(f.dir, f.dir + "/found.mnu");
  EXPECT_TRUE(reread.editor.mapSkipped().empty());
}

TEST(SaveSession, CancelledAndRepeatedSavesWriteWhatOneSaveWrites) {
  Folder f;
  Window once(f.dir, f.dir + "/own.mnu");
  once.renameAnItem("Игры и приложения");
  ASSERT_EQ(once.save(f.dir + "/once.dif").written.size(), 2u);
  const auto patch = readFileBytes(f.dir + "/once.dif");
  const auto undo = readFileBytes(f.dir + "/once_cancel.dif");
  ASSERT_TRUE(patch && undo);

  Window session(f.dir, f.dir + "/own.mnu");
  session.renameAnItem("Игры и приложения");
  const SaveOutcome cancelled = session.save("");
  EXPECT_EQ(cancelled.status, Status::Cancelled);
  EXPECT_EQ(session.editor.fw.bin, f.image); // no trace of the cancelled save
  for (const char *name : {"/first.dif", "/second.dif"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(session.save(f.dir + name).written.size(), 2u);
    EXPECT_EQ(readFileBytes(f.dir + name), patch);
    const std::string undoName =
        std::string(name).replace(std::string(name).size() - 4, 4, "_cancel.dif");
    EXPECT_EQ(readFileBytes(f.dir + undoName), undo);
    EXPECT_EQ(session.editor.fw.bin, f.image);
  }
  // The whole image saved in the same session is the patch applied to the file on disk.
  ASSERT_EQ(session.save(f.dir + "/whole.bin").written.size(), 1u);
  const auto whole = readFileBytes(f.dir + "/whole.bin");
  ASSERT_TRUE(whole);
  Bytes patched = f.image;
  const PatchBlocks parsed = parseDif(*patch);
  ASSERT_TRUE(parsed.ok());
  (void)applyBlocks(patched, parsed.blocks);
  EXPECT_EQ(patched, *whole);
}

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(SaveSession, AFileWrittenInPlaceIsRefusedEvenWithItsOldTimesPutBack) {
  // Trusting the file's times for files written a moment ago, as these are.
  setStampMarginForTesting(0);
  Folder f;
  const std::string path = f.dir + "/s.bin";
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  Window session(f.dir, f.dir + "/own.mnu");
  session.renameAnItem("Игры и приложения");

  // Another program changes a byte in place and gives the file its old write time back: only
  // the time of the change of state tells.
  ::usleep(20'000); // past the file system's clock tick
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::uint8_t byte = f.image[f.image.size() / 2] ^ 0x5a;
  ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(f.image.size() / 2)), 1);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
  EXPECT_TRUE(session.save(f.dir + "/a.dif").written.empty());
  EXPECT_TRUE(session.editor.imageChangedOnDisk());

  // The byte put back: the times differ, the bytes are the ones opened, the save goes ahead.
  writeFile(path, f.image);
  EXPECT_FALSE(session.editor.imageChangedOnDisk());
  EXPECT_EQ(session.save(f.dir + "/a.dif").written.size(), 2u);
  setStampMarginForTesting(3'000'000'000);
}
#endif

#ifndef _WIN32
#include <filesystem>

// The window maps its image as tirvol does. Another program that cuts the file short while
// the window holds it leaves an image whose lost pages read as zeros, no fault; the image is
// no longer the file's, and no save is made from it, not even once the file is whole again.
TEST(SaveSession, AMappedImageWhoseFileIsCutShortReadsAsZerosAndIsNeverSaved) {
  Folder f;
  const std::string path = f.dir + "/s.bin";
  ScriptedHost host;
  Editor editor(host, f.dir);
  editor.mapImageFilesGuarded();
  editor.model.mapPath = f.dir + "/own.mnu";
  editor.startUp(path);
  editor.confirmLanguage();
  ASSERT_TRUE(editor.fw.bin.mapped());
  ASSERT_FALSE(editor.imageChangedOnDisk());

  const std::size_t half = f.image.size() / 2;
  std::filesystem::resize_file(path, half);
  std::size_t other = 0;
  for (std::size_t i = half; i < f.image.size(); ++i)
    other += editor.fw.bin[i] != 0;
  EXPECT_EQ(other, 0u) << "the pages past the cut read as zeros";
  EXPECT_TRUE(editor.imageChangedOnDisk());

  writeFile(path, f.image);
  EXPECT_TRUE(editor.imageChangedOnDisk());
  Node *key = editor.model.lmenu.find(w1251("kвверх"));
  ASSERT_NE(key, nullptr);
  editor.rename(key->children.front(), w1251("Игры и приложения"));
  host.dialogAnswers.push_back(f.dir + "/a.dif");
  host.askAnswers.push_back(true);
  editor.save();
  EXPECT_TRUE(editor.lastSave().written.empty());
  EXPECT_FALSE(std::filesystem::exists(f.dir + "/a.dif"));
}
#endif

#ifndef _WIN32
// An image written a moment before it was opened (a fresh download), whose times cannot
// vouch for it: saved as it was opened, and refused once another program wrote it in place,
// even with its old write time put back.
TEST(SaveSession, AFreshImageIsSavedAndRefusedOnceWrittenInPlace) {
  Folder f; // s.bin written just now
  const std::string path = f.dir + "/s.bin";
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  Window session(f.dir, f.dir + "/own.mnu");
  session.renameAnItem("Игры и приложения");
  EXPECT_FALSE(session.editor.imageChangedOnDisk());
  EXPECT_EQ(session.save(f.dir + "/a.dif").written.size(), 2u);

  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::uint8_t byte = f.image[f.image.size() / 3] ^ 0x5a;
  ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(f.image.size() / 3)), 1);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
  EXPECT_TRUE(session.editor.imageChangedOnDisk());
  EXPECT_TRUE(session.save(f.dir + "/b.dif").written.empty());
  EXPECT_FALSE(std::filesystem::exists(f.dir + "/b.dif"));
}
#endif

#ifndef _WIN32
namespace {

enum class Opening { Read, Mapped, Guarded };

// An editor opening path as the window (guarded mapping), tirvol (mapping) or a plain read
// does, with the sample's own map.
struct Opened {
  Opened(Opening how, const std::string &dir, const std::string &path) : editor(host, dir) {
    if (how == Opening::Mapped)
      editor.mapImageFiles();
    else if (how == Opening::Guarded)
      editor.mapImageFilesGuarded();
    editor.model.mapPath = dir + "/own.mnu";
    editor.startUp(path);
    editor.confirmLanguage();
  }
  ScriptedHost host;
  Editor editor;
};

const char *nameOf(Opening how) {
  return how == Opening::Read ? "read" : how == Opening::Mapped ? "mapped" : "guarded";
}

} // namespace

// The blocks of earlier saves are found wherever they lie, however the image was opened and
// however long ago its file was written. One written a moment before is read through the
// mapping for its first 16 MiB and from its file beyond: a marker across that seam, or across
// two pieces read from the file, counts too.
TEST(SaveSession, EveryOpeningFindsTheSameBlocksOfEarlierSaves) {
  constexpr std::size_t kSize = std::size_t{18} << 20, kSeam = std::size_t{16} << 20;
  const std::size_t last = kSize - kBlockMarker.size();
  struct Case {
    std::vector<std::size_t> markers;
    std::array<std::int64_t, 2> found;
  };
  const Case cases[] = {
      {{kSeam - 2, last}, {kSeam - 2, static_cast<std::int64_t>(last)}},
      {{kSeam + 0x40000 - 2}, {kSeam + 0x40000 - 2, kSeam + 0x40000 - 2}},
  };
  const std::string dir = tempDir("markers");
  writeFile(dir + "/own.mnu", makeSampleMap());
  for (const Case &c : cases) {
    Bytes image = makeSampleImage(kSize); // filler above 1 MiB
    for (const std::size_t at : c.markers)
      std::copy(kBlockMarker.begin(), kBlockMarker.end(), image.begin() + static_cast<long>(at));
    for (const bool fresh : {true, false}) {
      setStampMarginForTesting(fresh ? 3'000'000'000 : 0);
      for (const Opening how : {Opening::Read, Opening::Mapped, Opening::Guarded}) {
        const std::string path = dir + "/s.bin";
        writeFile(path, image);
        Opened o(how, dir, path);
        ASSERT_TRUE(o.editor.fw.blockMarkers) << nameOf(how);
        EXPECT_EQ(*o.editor.fw.blockMarkers, c.found) << nameOf(how) << (fresh ? ", fresh" : "");
        EXPECT_FALSE(o.editor.imageChangedOnDisk()) << nameOf(how);
      }
    }
  }
  setStampMarginForTesting(3'000'000'000);
}

// A file the map inserts into the image at its opening is part of the image searched, though
// the image file itself does not hold it.
TEST(SaveSession, ABlockInAnInsertedFileIsFoundInAFreshMappedImage) {
  Folder f; // s.bin written just now
  const std::string part = f.dir + "/part.bin";
  Bytes inserted(32, 0x11);
  std::copy(kBlockMarker.begin(), kBlockMarker.end(), inserted.begin() + 8);
  writeFile(part, inserted);
  std::string map(reinterpret_cast<const char *>(makeSampleMap().data()), makeSampleMap().size());
  map += "\r\n[addbin]\r\npart.bin=C0000\r\n";
  writeFile(f.dir + "/own.mnu", map);
  ScriptedHost host;
  Editor editor(host, f.dir);
  editor.mapImageFiles();
  editor.model.mapPath = f.dir + "/own.mnu";
  host.dialogAnswers.push_back(part);
  editor.startUp(f.dir + "/s.bin");
  ASSERT_EQ(editor.fw.addBinPath.size(), 2u) << "the file was inserted";
  ASSERT_TRUE(editor.fw.blockMarkers);
  EXPECT_EQ(*editor.fw.blockMarkers, (std::array<std::int64_t, 2>{0xC0008, 0xC0008}));
}

// A fresh image, however opened, is saved as it was opened and refused once another program
// wrote it in place with its old write time put back. Where a digest of the bytes opened is
// kept (a read image, the window), the file put back as it was is saved to again.
TEST(SaveSession, AFreshImageWrittenInPlaceIsRefusedHoweverItWasOpened) {
  for (const Opening how : {Opening::Read, Opening::Mapped, Opening::Guarded}) {
    Folder f; // s.bin written just now
    const std::string path = f.dir + "/s.bin";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Opened o(how, f.dir, path);
    Node *key = o.editor.model.lmenu.find(w1251("kвверх"));
    ASSERT_NE(key, nullptr);
    o.editor.rename(key->children.front(), w1251("Игры и приложения"));
    const auto saveTo = [&o](const std::string &dif) {
      o.host.dialogAnswers.push_back(dif);
      o.host.askAnswers.push_back(true);
      o.editor.save();
      return o.editor.lastSave().written.size();
    };
    EXPECT_EQ(saveTo(f.dir + "/a.dif"), 2u) << nameOf(how);

    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::size_t at = f.image.size() / 3;
    const std::uint8_t byte = f.image[at] ^ 0x5a;
    ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(at)), 1);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    EXPECT_TRUE(o.editor.imageChangedOnDisk()) << nameOf(how);
    EXPECT_EQ(saveTo(f.dir + "/b.dif"), 0u) << nameOf(how);
    EXPECT_FALSE(std::filesystem::exists(f.dir + "/b.dif")) << nameOf(how);

    if (how != Opening::Mapped) {
      writeFile(path, f.image);
      EXPECT_FALSE(o.editor.imageChangedOnDisk()) << nameOf(how);
      EXPECT_EQ(saveTo(f.dir + "/c.dif"), 2u) << nameOf(how);
    }
  }
}

// A run that ends after its save (tirvol save) stops watching its fresh image once the save
// has looked at the file: the save goes ahead, and nothing is vouched for after it.
TEST(SaveSession, AWatchEndedAtTheSaveVouchesForThatSaveOnly) {
  Folder f; // s.bin written just now: watched
  Opened o(Opening::Mapped, f.dir, f.dir + "/s.bin");
  Node *key = o.editor.model.lmenu.find(w1251("kвверх"));
  ASSERT_NE(key, nullptr);
  o.editor.rename(key->children.front(), w1251("Игры и приложения"));
  ASSERT_FALSE(o.editor.imageChangedOnDisk());
  o.editor.endWatchAtNextSave();
  o.host.dialogAnswers.push_back(f.dir + "/a.dif");
  o.host.askAnswers.push_back(true);
  o.editor.save();
  EXPECT_EQ(o.editor.lastSave().written.size(), 2u);
  EXPECT_TRUE(o.editor.imageChangedOnDisk()) << "no watch, no digest: a later save is refused";
}
#endif
